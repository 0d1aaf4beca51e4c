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

// The most space a producer asks a ProgramSink for at once.
inline constexpr std::size_t kMaxProgramPiece = 4096;

// Where a program goes as it is produced. The producer writes into the space the sink
// hands out and asks for more when that runs out.
class ProgramSink {
 public:
  virtual ~ProgramSink() = default;
  // Takes the first `used` bytes of the space handed out last (0 at the first call) as
  // the next part of the program, and hands out space for at least `size` (at most
  // kMaxProgramPiece) more bytes, valid until the next call. Never empty: a sink that
  // failed keeps handing out space and reports the failure from Finish.
  virtual std::span<std::uint8_t> Space(std::size_t used, std::size_t size) = 0;
  // Takes the last `used` bytes: the program is complete. Returns noErr or the sink's
  // first failure.
  [[nodiscard]] virtual OSStatus Finish(std::size_t used) = 0;
};

// The same program as ConvertTrueTypeToType42, handed to sink as it is produced. The
// whole font is checked first: a rejected font (the reasons above) never reaches the
// sink. Returns noErr, a reason, memFullErr, or the sink's failure from Finish; after
// memFullErr the sink may hold part of a program and is never finished.
[[nodiscard]] OSStatus StreamTrueTypeToType42(std::span<const std::uint8_t> font,
                                              std::string_view postScriptName, ProgramSink& sink);

// The font's own PostScript name ('name' record 6, Windows Unicode or Macintosh
// Roman), or an empty string when it has none that is plain ASCII.
std::string FontPostScriptName(std::span<const std::uint8_t> font);

// True when `name` can be written as a PostScript literal name: 1 to 127 printable
// ASCII characters, none of them a delimiter.
bool IsWritableName(std::string_view name);

}  // namespace type42
