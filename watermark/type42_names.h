// Private to the Type 42 converter: glyph names for Unicode code points.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace type42 {

struct UnicodeGlyphName {
  std::uint32_t codePoint;
  std::string_view name;
};

// The Adobe Glyph List names by code point, sorted by code point; static storage.
std::span<const UnicodeGlyphName> AdobeGlyphNames();

}  // namespace type42
