/*
 * Steps through UTF-8 text by character and encodes single code points. CharacterLength sets where
 * characters begin and end, and the counting, offset and decoding functions build on it, so they
 * agree even on malformed text.
 */
#include "platform/toolkit/utf8.h"

namespace toolkit {

std::size_t CharacterLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto c = static_cast<unsigned char>(text[at]);
  std::size_t n = 1;
  // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 lie past U+10FFFF, so they
  // keep length 1.
  if (c >= 0xC2 && c <= 0xDF)
    n = 2;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4;
  if (at + n > text.size()) return 1;
  for (std::size_t i = 1; i < n; ++i)
    if (!IsContinuationByte(text[at + i])) return 1;
  return n;
}

char32_t CharacterAt(std::string_view text, std::size_t at) {
  const std::size_t n = CharacterLength(text, at);
  if (n == 0) return 0;
  const auto c = static_cast<unsigned char>(text[at]);
  if (n == 1) return c < 0x80 ? c : 0xFFFD;
  // The shift leaves the lead byte's payload bits: for C3 A9, n is 2, the mask is 0x1F, and 3 << 6
  // | 0x29 gives U+00E9.
  char32_t v = c & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i)
    v = (v << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return v;
}

std::size_t CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at)) ++count;
  return count;
}

std::size_t ByteOffsetOfCharacter(std::string_view text, std::size_t index) {
  std::size_t at = 0;
  for (; index > 0 && at < text.size(); --index) at += CharacterLength(text, at);
  return at;
}

// In "a" followed by E2 82 AC with at = 4, back = 3 reaches E2, whose length is also 3, so the
// result is 1. With C3 A9 80 and at = 3, C3 has length 2, not 3, so the last byte stands alone and
// the result is 2.
std::size_t PreviousCharacterStart(std::string_view text, std::size_t at) {
  if (at == 0) return 0;
  // Only the first byte of a character is not a continuation byte, so the nearest such
  // byte within a sequence's reach starts the last character if its sequence ends at at;
  // otherwise the byte before at stands alone.
  for (std::size_t back = 1; back <= 4 && back <= at; ++back)
    if (!IsContinuationByte(text[at - back]))
      return CharacterLength(text, at - back) == back ? at - back : at - 1;
  return at - 1;
}

bool HasStrayBytes(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = CharacterLength(text, at);
    if (n == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return true;
    at += n;
  }
  return false;
}

std::string EncodeCharacter(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Surrogates have no UTF-8 form. The recursion ends at once, since 0xFFFD takes this same
    // branch and passes the test.
    if (c >= 0xD800 && c <= 0xDFFF) return EncodeCharacter(0xFFFD);
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    return EncodeCharacter(0xFFFD);
  }
  return out;
}

}  // namespace toolkit
