// Fuzzes the TrueType to Type 42 converter with arbitrary font bytes: it must
// never read outside them, and a rejected font must leave the buffer untouched.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "watermark/type42.h"
#include "watermark/type42_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    cf::SetDiagnosticSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::vector<std::uint8_t> font(data, data + size);  // exact bounds for the sanitizer

  std::vector<std::uint8_t> out = {'x'};
  const OSStatus status = type42::ConvertTrueTypeToType42(font, "FuzzFont", out);
  const std::string_view text(reinterpret_cast<const char*>(out.data()), out.size());
  if (status != noErr && text != "x") std::abort();
  if (status == noErr && (!text.starts_with("x%!PS-TrueTypeFont-") ||
                          !text.ends_with("FontName currentdict end definefont pop\n"))) {
    std::abort();
  }

  (void)find_table("glyf", font);
  const std::string name = type42::FontPostScriptName(font);
  if (!name.empty()) {
    std::vector<std::uint8_t> named;
    convertTTFtoPS42(font, name, named);
  }
  return 0;
}
