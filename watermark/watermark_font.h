// The font program of a watermark's font on this system: the font file fontconfig knows
// under a PostScript name, and the TrueType face inside it as a standalone font.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/status.h"

// Why a face was refused (cf::StatusString says each in a short text).
inline constexpr OSStatus kFontNotFoundErr = -6611;     // fontconfig knows no such name
inline constexpr OSStatus kCFFOutlinesErr = -6612;      // PostScript (CFF) outlines
inline constexpr OSStatus kNotAnSfntErr = -6613;        // neither sfnt nor collection
inline constexpr OSStatus kFaceOutsideFileErr = -6614;  // a table or face lies outside
inline constexpr OSStatus kNoSuchFaceErr = -6615;       // the collection has no such face

// Font files larger than this are not read.
inline constexpr std::size_t kMaxFontFileSize = 64u << 20;

// Where a font lives: its file and the face's index in it (0 outside collections).
struct FontLocation {
  std::string path;
  int face = 0;
};

// The file and face of the installed font whose PostScript name is exactly name; of
// several, a TrueType file before a CFF one before others, then the first by path. noErr, paramErr
// for an empty name, kFontNotFoundErr.
[[nodiscard]] OSStatus FindFontByPostScriptName(std::string_view name, FontLocation* location);

// The face of font bytes as a standalone TrueType font: the bytes themselves for a plain
// sfnt (face must be 0), else the face's tables copied out of a TrueType collection.
// Only TrueType outlines are taken: kCFFOutlinesErr for CFF, kNotAnSfntErr for anything
// else that is no sfnt, kNoSuchFaceErr, kFaceOutsideFileErr, memFullErr. *sfnt is
// replaced only on noErr.
[[nodiscard]] OSStatus ExtractTrueTypeFace(std::span<const std::uint8_t> bytes, int face,
                                           std::vector<std::uint8_t>* sfnt);

// Reads the face at location (a regular file of at most kMaxFontFileSize bytes) through
// ExtractTrueTypeFace. Its codes, and fnfErr, notAFileErr or ioErr for the file.
[[nodiscard]] OSStatus ReadTrueTypeFace(const FontLocation& location,
                                        std::vector<std::uint8_t>* sfnt);
