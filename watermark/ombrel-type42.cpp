// ombrel-type42 [-o OUTPUT] FONT.ttf [POSTSCRIPT-NAME]: writes the Type 42 font program
// of a TrueType font to OUTPUT (standard output when it is "-" or not given), named
// after the font unless a name is given. Nothing is written unless the font converts.
#include <cstdio>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/cf/status.h"
#include "watermark/type42_convert.h"

namespace {

constexpr char kUsage[] =
    "usage: ombrel-type42 [-o OUTPUT] FONT.ttf [POSTSCRIPT-NAME]\n"
    "       ombrel-type42 --help\n"
    "Writes the Type 42 font program of a TrueType font to OUTPUT, or to standard output\n"
    "when OUTPUT is - or not given. The program is named after the font unless a name is\n"
    "given.\n";

int Fail(const std::string& message) {
  cf::Diagnose("ombrel-type42: " + message + "\n");
  return 1;
}

int BadUsage(const std::string& message) {
  cf::Diagnose("ombrel-type42: " + message + "\n" + kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string output = "-";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-o") {
      if (i + 1 == argc || !*argv[i + 1]) return BadUsage("-o needs OUTPUT");
      output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return BadUsage("unknown option " + arg);
    } else {
      args.push_back(arg);
    }
  }
  if (args.empty()) return BadUsage("no font file given");
  if (args.size() > 2) return BadUsage("more than a font file and a PostScript name given");
  // A device, a FIFO or a folder is refused before the font is read.
  if (output != "-") {
    if (const OSStatus err = cf::ResolveOutputPath(output, nullptr); err != noErr)
      return Fail(cf::OutputErrorText(output, err));
  }
  const std::string path = args[0];
  std::ifstream file(path, std::ios::binary);
  if (!file) return Fail(path + ": cannot open the file");
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  file.seekg(0, std::ios::beg);
  if (size < 0) return Fail(path + ": cannot read the file");
  // Not zero-filled first: a font of several megabytes is read straight in.
  const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size));
  if (!file.read(reinterpret_cast<char*>(bytes.get()), size)) {
    return Fail(path + ": cannot read the file");
  }
  const std::span<const std::uint8_t> font(bytes.get(), static_cast<std::size_t>(size));

  const std::string name = args.size() == 2 ? args[1] : type42::FontPostScriptName(font);
  if (name.empty()) {
    return Fail(path + ": the font has no PostScript name; give one after the file name");
  }

  std::vector<std::uint8_t> program;
  if (const OSStatus status = type42::ConvertTrueTypeToType42(font, name, program);
      status != noErr) {
    return Fail(path + ": " + cf::StatusString(status));
  }
  if (const OSStatus err = cf::WriteOutputFile(output, program); err != noErr)
    return Fail(cf::OutputErrorText(output, err));
  return 0;
}
