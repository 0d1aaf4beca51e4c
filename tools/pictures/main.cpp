// ombrel-pictures: draws the bundle pictures into a folder.
//
//   ombrel-pictures OUTDIR          writes every picture
//   ombrel-pictures --list          prints their file names
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/pictures/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ombrel-pictures OUTDIR | --list\n");
    return 2;
  }
  const std::string arg = argv[1];
  const auto all = pictures::FeaturesPictures();
  if (arg == "--list") {
    for (const auto& p : all) std::printf("%s\n", p.name.c_str());
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(arg, ec);
  int failures = 0;
  std::string error;
  for (const auto& picture : all) {
    if (!pictures::WritePicture(picture, arg, &error)) {
      std::fprintf(stderr, "ombrel-pictures: %s\n", error.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
