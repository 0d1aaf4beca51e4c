// Picture files: decoders for GIF, PNG, JPEG, TIFF, BMP and icon-family (.icns) files.
//
// Decoding is gdk-pixbuf's, but for icon families, whose PNG and 24-bit RLE members are
// read here (gdk-pixbuf passes over the common 128-pixel PNG member). A decoder is
// chosen by the file's content, never its name.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/context.h"

namespace graphics {

enum class ImageFormat { kGIF, kPNG, kJPEG, kTIFF, kBMP, kIconFamily };

// Pictures wider or higher than this are refused.
inline constexpr int kMaxImageSide = 16384;

// A decoder opened for one picture file (the platform's graphics importer).
class ImageDecoder {
 public:
  // A decoder for the file at path; null when it cannot be read, is none of the formats
  // above, or is larger than kMaxImageSide.
  static std::unique_ptr<ImageDecoder> Open(const std::string& path);

  ImageFormat format() const { return format_; }
  const std::string& path() const { return path_; }
  // The picture's natural size in pixels (of an icon family: its largest member).
  int width() const { return width_; }
  int height() const { return height_; }
  // The file's first picture (the largest member of an icon family), decoded now; null
  // when the data does not decode. A new image owned by the caller.
  std::shared_ptr<const Image> decode() const;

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
