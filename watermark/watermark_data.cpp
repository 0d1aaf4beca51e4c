#include "watermark/watermark_data.h"

#include <cstring>

std::string_view WatermarkName(const WatermarkData& record) {
  return record.isText == 1 ? WatermarkField(record.textString) : WatermarkField(record.filename);
}

std::size_t CopyTruncatedUTF8(std::string_view text, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  std::size_t n = text.find('\0');
  if (n == std::string_view::npos) n = text.size();
  if (n > size - 1) {
    n = size - 1;
    // Back up over continuation bytes so the cut falls before a lead byte, never
    // inside a multi-byte character.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(buffer, text.data(), n);
  std::memset(buffer + n, 0, size - n);
  return n;
}
