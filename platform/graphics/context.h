// Drawing contexts: rectangles, lines, text and pictures, into a bitmap written out as PNG
// or into a one-page PDF document handed to a writer.
//
// Coordinates are points with the origin at the top left and y growing downwards, one
// point per pixel at scale 1. Text is laid out by pango with fonts found by fontconfig.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/status.h"

typedef struct _cairo cairo_t;

namespace graphics {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

struct Size {
  double width = 0, height = 0;
};

// The pixels of a picture: either memory of their own or the decoder's buffer they were
// converted in, which they keep alive (so a decoded picture need not be copied).
// Move-only, as a copy would share the pixels.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // count pixels, all 0, in memory of their own; throws std::bad_alloc as new does.
  explicit PixelBuffer(std::size_t count);
  // count pixels at data, which stays valid while owner lives.
  PixelBuffer(std::uint32_t* data, std::size_t count, std::shared_ptr<void> owner)
      : owner_(std::move(owner)), data_(data), size_(count) {}
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t* data() { return data_; }
  const std::uint32_t* data() const { return data_; }
  std::uint32_t& operator[](std::size_t i) { return data_[i]; }
  std::uint32_t operator[](std::size_t i) const { return data_[i]; }

 private:
  std::shared_ptr<void> owner_;
  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// A decoded picture: premultiplied 32-bit ARGB pixels in native byte order, row by row.
struct Image {
  int width = 0, height = 0;
  PixelBuffer pixels;
};

// Reads a PNG file. Null when the file cannot be read or is not a PNG.
std::shared_ptr<const Image> ReadPNG(const std::string& path);

enum class Align { kLeft, kCenter, kRight };

struct TextStyle {
  std::string family = "DejaVu Sans";
  double size = 12;  // points
  bool bold = false;
  Color color;
  Align align = Align::kLeft;
  // Wrap at the box's width and start at its top instead of one centred line.
  bool wrap = false;
};

// The size text takes on one line in style. Empty text measures 0 wide and a line high.
Size MeasureText(std::string_view utf8, const TextStyle& style);

// Where a PDF context's bytes go, in order; false fails the document.
using PDFWriter = std::function<bool(const unsigned char* bytes, std::size_t count)>;

// Told the bytes of every PDF document a context of this process completes (a host that
// keeps the previews the bundles render); borrowed for the call. Empty for none, which
// is the default; a context made while there is none tells nothing.
using PDFDocumentObserver = std::function<void(std::span<const unsigned char> document)>;
void SetPDFDocumentObserver(PDFDocumentObserver observer);

// A bitmap (white until something is drawn) or a PDF page (blank) to draw into.
class Context {
 public:
  // A context of width x height points at scale (pixels per point). Null for a size
  // below 1 or above 8192 pixels, or when the surface cannot be made.
  static std::unique_ptr<Context> CreateBitmap(int width, int height, double scale = 1);
  // A one-page PDF document of width x height points whose bytes go to write as they are
  // produced. Null for a size not above 0 or above 14400 points, or when the surface cannot
  // be made. The document is complete after finish().
  static std::unique_ptr<Context> CreatePDF(double width, double height, PDFWriter write);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The exact size in points (a PDF page need not be whole points).
  Size size() const { return size_; }

  // The opacity that renderers drawing through cairo() apply to what they draw (0 to 1;
  // other values are clamped); the shapes above do not use it.
  void setAlpha(double alpha);
  double alpha() const { return alpha_; }
  // The cairo context, for renderers that draw with cairo and pango directly (y downwards,
  // points). Owned by this context.
  cairo_t* cairo();
  // Completes the document: noErr, or ioErr when cairo or the PDF writer failed. Nothing
  // drawn afterwards reaches the document. For a bitmap it only flushes.
  [[nodiscard]] OSStatus finish();

  void fillRect(const Rect& r, const Color& c);
  void strokeRect(const Rect& r, const Color& c, double lineWidth = 1);
  void fillRoundedRect(const Rect& r, double radius, const Color& c);
  void strokeRoundedRect(const Rect& r, double radius, const Color& c, double lineWidth = 1);
  void fillEllipse(const Rect& r, const Color& c);
  void strokeEllipse(const Rect& r, const Color& c, double lineWidth = 1);
  void line(double x0, double y0, double x1, double y1, const Color& c, double lineWidth = 1);
  // One line of text in the box: aligned horizontally by the style, centred vertically,
  // cut off at the box's edges.
  void drawText(std::string_view utf8, const Rect& box, const TextStyle& style);
  // The picture scaled to fit the box, keeping its proportions, centred.
  void drawImage(const Image& image, const Rect& box);

  // Restricts drawing to r (intersected with the current clip) until the matching pop.
  void pushClip(const Rect& r);
  void popClip();

  // The colour of the pixel at (x, y) in device pixels; transparent outside.
  Color pixel(int x, int y) const;
  // The bitmap as PNG bytes in *bytes (replaced). noErr, paramErr for null, or ioErr.
  [[nodiscard]] OSStatus encodePNG(std::vector<std::uint8_t>* bytes) const;
  // Writes the bitmap as PNG through a temporary file. noErr or ioErr.
  [[nodiscard]] OSStatus writePNG(const std::string& path) const;

 private:
  struct Impl;
  explicit Context(std::unique_ptr<Impl> impl, int width, int height);
  std::unique_ptr<Impl> impl_;
  int width_, height_;
  Size size_;
  double alpha_ = 1;
};

}  // namespace graphics
