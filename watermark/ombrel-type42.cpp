// ombrel-type42 FONT.ttf [POSTSCRIPT-NAME]: writes the Type 42 font program of a
// TrueType font to standard output, named after the font unless a name is given.
#include <cstdio>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "watermark/type42_convert.h"

namespace {

int Fail(const std::string& message) {
  cf::Diagnose("ombrel-type42: " + message + "\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    cf::Diagnose("usage: ombrel-type42 FONT.ttf [POSTSCRIPT-NAME]\n");
    return 2;
  }
  const std::string path = argv[1];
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

  const std::string name = argc == 3 ? argv[2] : type42::FontPostScriptName(font);
  if (name.empty()) {
    return Fail(path + ": the font has no PostScript name; give one after the file name");
  }

  std::vector<std::uint8_t> program;
  if (const OSStatus status = type42::ConvertTrueTypeToType42(font, name, program);
      status != noErr) {
    return Fail(path + ": " + std::string(type42::StatusText(status)) + " (status " +
                std::to_string(status) + ")");
  }
  if (std::fwrite(program.data(), 1, program.size(), stdout) != program.size() ||
      std::fflush(stdout) != 0) {
    return Fail("cannot write to standard output");
  }
  return 0;
}
