#include "vocabulary/ppd_text.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is
// none; *truncated tells whether the bytes end inside what could still become one.
std::size_t SequenceLength(std::string_view bytes, bool* truncated) {
  *truncated = false;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return 1;
  std::size_t need;
  std::uint32_t low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlongs
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= bytes.size()) {
      *truncated = true;
      return 0;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
  }
  return need;
}

}  // namespace

std::string_view PPDStringView(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

std::string PPDLenientUTF8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    bool truncated = false;
    const std::size_t n = SequenceLength(bytes, &truncated);
    if (truncated) break;  // the text was cut inside this character
    if (n == 0) {
      cf::AppendUTF8(out, 0xFFFD);
      bytes.remove_prefix(1);
      continue;
    }
    out.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  return out;
}

cf::Ref<cf::String> PPDCopyString(const char* text) {
  const std::string_view bytes = PPDStringView(text);
  if (bytes.empty()) return nullptr;
  return cf::String::Create(PPDLenientUTF8(bytes));
}
