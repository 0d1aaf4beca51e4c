// Private to the Type 42 converter and its tool: the conversion with the reason
// for a rejection, and the font's own PostScript name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/status.h"

namespace type42 {

// Why a font was rejected; 0 (noErr) when it converted. cf::StatusString says each in
// a short text.
inline constexpr OSStatus kNotTrueTypeErr = -6601;        // not an sfnt with TrueType outlines
inline constexpr OSStatus kMalformedFontErr = -6602;      // something lies outside the data
inline constexpr OSStatus kMissingTableErr = -6603;       // a table the program needs is absent
inline constexpr OSStatus kBadMagicErr = -6604;           // 'head' magic number is wrong
inline constexpr OSStatus kPostGlyphCountErr = -6605;     // 'post' and 'maxp' disagree
inline constexpr OSStatus kNameFormatErr = -6606;         // 'name' format is not 0
inline constexpr OSStatus kBadPostScriptNameErr = -6607;  // the name cannot be written as /name
inline constexpr OSStatus kUnsplittableErr = -6608;       // no way to cut the sfnt into strings

// As convertTTFtoPS42, returning why a font was rejected (output untouched then),
// or memFullErr when the program did not fit in memory.
[[nodiscard]] OSStatus ConvertTrueTypeToType42(std::span<const std::uint8_t> font,
                                               std::string_view postScriptName,
                                               std::vector<std::uint8_t>& output);

// The font's own PostScript name ('name' record 6, Windows Unicode or Macintosh
// Roman), or an empty string when it has none that is plain ASCII.
std::string FontPostScriptName(std::span<const std::uint8_t> font);

// True when `name` can be written as a PostScript literal name: 1 to 127 printable
// ASCII characters, none of them a delimiter.
bool IsWritableName(std::string_view name);

}  // namespace type42
