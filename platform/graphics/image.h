// Picture files: decoders for GIF, PNG, JPEG, TIFF, BMP and icon-family (.icns) files.
//
// Decoding is gdk-pixbuf's, but for icon families, whose PNG and 24-bit RLE members are
// read here (gdk-pixbuf passes over the common 128-pixel PNG member). A decoder is
// chosen by the file's content, never its name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cf/status.h"
#include "platform/graphics/context.h"

namespace graphics {

enum class ImageFormat { kGIF, kPNG, kJPEG, kTIFF, kBMP, kIconFamily };

// Pictures wider or higher than kMaxImageSide, or of more than kMaxImagePixels pixels,
// are refused before their pixels are decoded. A decoded pixel takes four bytes; a
// cover-sheet or watermark picture of a whole A3 page at 300 dpi has 17 million pixels,
// one of 5000 x 7000 has 35 million.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 40'000'000;

// Why a picture was refused (besides paramErr for an empty path, fnfErr for a file that
// cannot be read and memFullErr).
inline constexpr OSStatus kImageFormatErr = -8971;    // none of the formats above
inline constexpr OSStatus kImageTooLargeErr = -8972;  // over kMaxImageSide or kMaxImagePixels
inline constexpr OSStatus kImageDataErr = -8973;      // damaged, or holds no picture

// An English sentence for a status of ImageDecoder; static storage.
std::string_view ImageStatusText(OSStatus status);

// A decoder opened for one picture file (the platform's graphics importer).
class ImageDecoder {
 public:
  // A decoder for the file at path, having read no more than its header (all of an icon
  // family); null when the file cannot be read, is none of the formats above, or is
  // larger than the bounds, with the reason in *status (noErr with a decoder) when
  // status is not null.
  static std::unique_ptr<ImageDecoder> Open(const std::string& path, OSStatus* status = nullptr);

  ImageFormat format() const { return format_; }
  const std::string& path() const { return path_; }
  // The picture's natural size in pixels (of an icon family: its largest member).
  int width() const { return width_; }
  int height() const { return height_; }
  // The file's first picture (the largest member of an icon family), decoded now; null
  // when the data does not decode or the file has grown beyond the bounds since Open,
  // with the reason in *status as above. A new image owned by the caller. Pixels with
  // an alpha channel are converted in the decoder's own buffer, which the image keeps.
  std::shared_ptr<const Image> decode(OSStatus* status = nullptr) const;

 private:
  ImageDecoder(std::string path, ImageFormat format, int width, int height)
      : path_(std::move(path)), format_(format), width_(width), height_(height) {}
  std::string path_;
  ImageFormat format_;
  int width_, height_;
};

// The first picture of a file of any of the formats above; null when there is none.
std::shared_ptr<const Image> ReadImage(const std::string& path);

}  // namespace graphics
