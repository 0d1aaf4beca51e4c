// TrueType to Type 42 conversion: turns the bytes of a TrueType font into a
// PostScript Type 42 font program that a printer can load.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Appends the Type 42 program of `font`, named `postScriptName`, to `output`.
// All or nothing: a font that is rejected (not TrueType, malformed, or a name
// that cannot be written) leaves `output` exactly as it was.
void convertTTFtoPS42(std::span<const std::uint8_t> font, std::string_view postScriptName,
                      std::vector<std::uint8_t>& output);

// The bytes of the first table tagged `tag` (four characters) in `font`, or none when
// the tag is absent or the table directory or that entry lies outside the data.
// The span borrows from `font`.
std::optional<std::span<const std::uint8_t>> find_table(std::string_view tag,
                                                        std::span<const std::uint8_t> font);

// The 258 glyph names of the standard Macintosh glyph order, by 'post' name index.
extern const std::array<std::string_view, 258> macGlyphEncoding;

// Adobe's StandardEncoding by character code, ".notdef" for unassigned codes.
extern const std::array<std::string_view, 256> StandardEncodings;
