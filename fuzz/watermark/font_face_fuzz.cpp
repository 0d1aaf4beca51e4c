// Fuzzes the face extraction of watermark fonts with arbitrary bytes and face numbers:
// it must never read outside them, a refused face leaves the output untouched, and an
// extracted face is an sfnt with TrueType outlines that the converter takes or refuses
// whole.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "watermark/type42_convert.h"
#include "watermark/watermark_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    cf::SetDiagnosticSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  const int face = data[0] % 4;
  const std::vector<std::uint8_t> font(data + 1, data + size);  // exact bounds
  std::vector<std::uint8_t> sfnt = {'x'};
  const OSStatus status = ExtractTrueTypeFace(font, face, &sfnt);
  if (status != noErr) {
    if (sfnt != std::vector<std::uint8_t>{'x'}) std::abort();
    return 0;
  }
  if (sfnt.size() < 12) std::abort();
  const std::uint32_t version = std::uint32_t(sfnt[0]) << 24 | std::uint32_t(sfnt[1]) << 16 |
                                std::uint32_t(sfnt[2]) << 8 | sfnt[3];
  if (version != 0x00010000 && version != 0x74727565) std::abort();
  std::vector<std::uint8_t> program;
  (void)type42::ConvertTrueTypeToType42(sfnt, "FuzzFont", program);
  return 0;
}
