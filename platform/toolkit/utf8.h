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
std::string EncodeCharacter(char32_t c);

}  // namespace toolkit
