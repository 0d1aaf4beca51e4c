// The watermark record: a text or picture laid over the pages of a job, copied by value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A plain fixed-size record; value-initialise it (WatermarkData w{}) before use. All
// zero is the state without any watermark. Strings are UTF-8 and NUL-terminated.
struct WatermarkData {
  char textString[512];  // the text of a text watermark; empty for a picture
  char filename[512];    // display name of the picture file
  char filePath[8192];   // POSIX path of the picture file
  char fontName[512];    // PostScript name of the text font
  float xOffset;         // inches from the page centre, positive to the right
  float yOffset;         // inches, positive upwards
  float fontColorRed, fontColorGreen, fontColorBlue, fontColorAlpha;
  float wellColorRed, wellColorGreen, wellColorBlue, wellColorAlpha;  // the drawing colour
  std::int32_t angle;                                                 // degrees, counter-clockwise
  std::int32_t density;   // opacity of a text watermark in percent
  std::int32_t scale;     // size of a picture watermark in percent of its pixel size
  std::int32_t units;     // offsets shown in 0 inches or 1 millimetres
  std::int32_t fontSize;  // points
  std::int32_t isText;    // 1 text, 0 picture; derived on load, not stored
  double pageHeight;      // points; set by the caller, not stored
  double pageWidth;
  double xPos;  // drawing origin of the text on the page, written by the renderer
  double yPos;
};

// The text of a fixed-size field up to its NUL (or its whole size when it has none).
// Borrows from the field.
template <std::size_t N>
std::string_view WatermarkField(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// The record's name, its key in the store: textString for a text watermark (isText 1),
// else filename. Borrows from the record.
std::string_view WatermarkName(const WatermarkData& record);

// Copies text into a buffer of size bytes, NUL-terminated, cut at the last whole UTF-8
// character that fits (and at an embedded NUL); zero-fills the rest. Returns the number of
// bytes kept. A size of 0 writes nothing.
std::size_t CopyTruncatedUTF8(std::string_view text, char* buffer, std::size_t size);

template <std::size_t N>
std::size_t SetWatermarkField(char (&field)[N], std::string_view text) {
  return CopyTruncatedUTF8(text, field, N);
}
