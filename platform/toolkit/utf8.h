// UTF-8 stepping for text the user types (private to the toolkit). Bytes that are not
// well-formed UTF-8 count as one character each, so no input can run past the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit {

// The length in bytes of the character starting at text[at] (1 for a stray byte); 0 at
// the end.
std::size_t CharacterLength(std::string_view text, std::size_t at);
// The code point of the character at text[at]; U+FFFD for a stray byte.
char32_t CharacterAt(std::string_view text, std::size_t at);
std::size_t CountCharacters(std::string_view text);
// The byte offset of character number index (clamped to the end).
std::size_t ByteOffsetOfCharacter(std::string_view text, std::size_t index);
// Where the character before text[at] starts, for an at where a character starts (or the
// end of text); 0 for 0. Looks at no more than four bytes.
std::size_t PreviousCharacterStart(std::string_view text, std::size_t at);
// True when some byte of text is a character of its own without being ASCII: a stray
// continuation byte or a lead byte whose sequence is cut short.
bool HasStrayBytes(std::string_view text);
// True for the bytes 0x80 to 0xBF, which continue a sequence.
inline bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
std::string EncodeCharacter(char32_t c);

}  // namespace toolkit
