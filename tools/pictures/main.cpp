// ombrel-pictures: draws the bundle pictures into a folder.
//
//   ombrel-pictures [--bundle NAME] OUTDIR    writes every picture of a bundle
//   ombrel-pictures [--bundle NAME] --list    prints their file names
//   ombrel-pictures --help                    prints the usage
//
// Every picture is drawn and encoded before the first file is written, and every file
// name is checked, so a run that fails leaves the folder as it was.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cf/file_io.h"
#include "tools/pictures/accounting_pictures.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/writers.h"

namespace {

constexpr char kUsage[] =
    "usage: ombrel-pictures [--bundle NAME] OUTDIR\n"
    "       ombrel-pictures [--bundle NAME] --list\n"
    "       ombrel-pictures --help\n"
    "Draws every picture of a bundle into the folder OUTDIR (made when missing), or\n"
    "lists their file names.\n"
    "  --bundle  ombrelfeatures (the default) or accounting\n";

int BadUsage(const std::string& text) {
  std::fprintf(stderr, "ombrel-pictures: %s\n%s", text.c_str(), kUsage);
  return 2;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "ombrel-pictures: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::string bundle = "ombrelfeatures";
  int first = 1;
  if (argc >= 2 && std::string(argv[1]) == "--bundle") {
    if (argc < 3) return BadUsage("--bundle needs NAME");
    bundle = argv[2];
    if (bundle != "ombrelfeatures" && bundle != "accounting")
      return BadUsage("no bundle " + bundle + " (the bundles are ombrelfeatures and accounting)");
    first = 3;
  }
  if (argc != first + 1)
    return BadUsage(argc < first + 1 ? "no folder given" : "more than one folder given");
  const std::string folder = argv[first];
  if (folder == "-") return BadUsage("the pictures go into a folder, not to standard output");
  if (folder.size() > 1 && folder[0] == '-' && folder != "--list")
    return BadUsage("unknown option " + folder);
  const auto all =
      bundle == "accounting" ? pictures::AccountingPictures() : pictures::FeaturesPictures();
  if (folder == "--list") {
    for (const auto& p : all) std::printf("%s\n", p.name.c_str());
    return 0;
  }
  // Checked before anything is drawn: the pictures go into a folder (or a link to one).
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    return Fail(folder + ": not a folder (the pictures are written into a folder)");

  std::vector<std::string> encoded(all.size());
  std::string error;
  int failures = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!pictures::EncodePicture(all[i], &encoded[i], &error)) {
      Fail(error);
      ++failures;
    }
  }
  if (failures) return Fail("nothing was written");

  if (cf::CreateFolder(folder) != noErr) return Fail(folder + ": cannot create the folder");
  for (const auto& picture : all) {
    const std::string path = folder + "/" + picture.name;
    if (const OSStatus err = cf::ResolveOutputPath(path, nullptr); err != noErr) {
      Fail(cf::OutputErrorText(path, err));
      ++failures;
    }
  }
  if (failures) return Fail("nothing was written");
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!pictures::WritePictureFile(folder + "/" + all[i].name, encoded[i], &error)) {
      Fail(error);
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
