/*
 * Draws shapes, text and images with cairo and Pango onto a 32-bit bitmap or a PDF stream.
 * CreateBitmap and CreatePDF set up the surface and drawing context in Impl, and the drawing
 * methods work on these in user coordinates. Cairo remembers its first error and ignores later
 * drawing, so those methods return nothing and finish reports the outcome. PDF bytes pass through
 * WritePDFBytes to the caller's writer, with a copy kept when a process-wide observer is set.
 * Bitmaps can be read back with pixel or encoded as PNG.
 */
#include "platform/graphics/context.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/cf/file_io.h"

namespace graphics {
namespace {

// These deleters let the early returns below release whatever handles were already made.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;
using FontPtr = std::unique_ptr<PangoFontDescription, FontDeleter>;

void SetColor(cairo_t* cr, const Color& c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void RoundedPath(cairo_t* cr, const Rect& r, double radius) {
  // Keeps opposite corners from overlapping: a 40 by 20 rectangle with radius 15 gets radius 10,
  // which makes its short ends half circles.
  radius = std::max(0.0, std::min({radius, r.width / 2, r.height / 2}));
  // Starts afresh, so no line is drawn from an earlier current point to the first arc.
  cairo_new_sub_path(cr);
  // With y growing downwards, increasing angles run clockwise. The arcs go from the top right
  // corner round to the top left, and cairo joins each to the next with a straight side.
  cairo_arc(cr, r.right() - radius, r.y + radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, r.right() - radius, r.bottom() - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, r.x + radius, r.bottom() - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, r.x + radius, r.y + radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
}

LayoutPtr MakeLayout(cairo_t* cr, std::string_view utf8, const TextStyle& style) {
  LayoutPtr layout(pango_cairo_create_layout(cr));
  FontPtr font(pango_font_description_new());
  pango_font_description_set_family(font.get(), style.family.c_str());
  // An absolute size is in device units and so does not depend on the font map's resolution. Pango
  // counts in 1/PANGO_SCALE units, and sizes below 1 are raised to 1.
  pango_font_description_set_absolute_size(font.get(), std::max(1.0, style.size) * PANGO_SCALE);
  pango_font_description_set_weight(font.get(),
                                    style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font.get());
  // Pango wants valid UTF-8; the text arrives from outside, so anything else is shown
  // with replacement characters rather than handed on.
  std::string text(utf8);
  // Given a length, g_utf8_validate refuses NUL bytes too, so those are also replaced.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    text = fixed;
    g_free(fixed);
  }
  pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
  // Line breaks do not start new lines in this mode; drawText turns it off for wrapped text.
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  return layout;
}

// Cairo delivers the PNG in pieces, so each call appends to what came before.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

namespace {
// Cairo holds this object's address as the stream's closure, so it must stay in place while the
// surface lives.
struct PDFSink {
  PDFWriter write;
  bool failed = false;
  bool observed = false;  // a copy is kept for the document observer
  std::vector<unsigned char> copy;
};

PDFDocumentObserver& DocumentObserver() {
  static PDFDocumentObserver observer;
  return observer;
}

// After one failed write the writer is not called again. Only bytes it accepted go into the
// observer's copy.
cairo_status_t WritePDFBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<PDFSink*>(closure);
  if (sink->failed || !sink->write(data, length)) {
    sink->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  if (sink->observed) sink->copy.insert(sink->copy.end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

struct Context::Impl {
  // Declared first so it outlives the surface, which writes to it when destroyed.
  PDFSink sink;
  SurfacePtr surface;
  CairoPtr cr;
  bool finished = false;
};

PixelBuffer::PixelBuffer(std::size_t count)
    : owner_(std::shared_ptr<std::uint32_t[]>(new std::uint32_t[count]())), size_(count) {
  data_ = static_cast<std::uint32_t*>(owner_.get());
}

// The source is left with a null pointer and size 0, so it does not refer to pixels it no longer
// owns.
PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : owner_(std::move(other.owner_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  owner_ = std::move(other.owner_);
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

// Returns null for a file cairo cannot read as PNG. The pixels have their colours premultiplied by
// alpha, the form drawImage expects.
std::shared_ptr<const Image> ReadPNG(const std::string& path) {
  SurfacePtr png(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Redraw into a known format so the pixels are always 32-bit ARGB.
  const int w = cairo_image_surface_get_width(png.get());
  const int h = cairo_image_surface_get_height(png.get());
  if (w <= 0 || h <= 0) return nullptr;
  SurfacePtr argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  if (cairo_surface_status(argb.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  {
    // The block ends the drawing context before the pixels are read directly.
    CairoPtr cr(cairo_create(argb.get()));
    cairo_set_source_surface(cr.get(), png.get(), 0, 0);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(argb.get());
  auto image = std::make_shared<Image>();
  image->width = w;
  image->height = h;
  image->pixels = PixelBuffer(static_cast<std::size_t>(w) * h);
  const int stride = cairo_image_surface_get_stride(argb.get());
  const unsigned char* data = cairo_image_surface_get_data(argb.get());
  // Rows are copied singly because cairo's stride may include padding, while the image's rows are
  // packed at w * 4 bytes.
  for (int y = 0; y < h; ++y)
    std::memcpy(&image->pixels[static_cast<std::size_t>(y) * w],
                data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4);
  return image;
}

// The one-pixel surface only supplies a context for the layout; nothing is drawn. Text is measured
// as a single line even when style.wrap is set.
Size MeasureText(std::string_view utf8, const TextStyle& style) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  CairoPtr cr(cairo_create(surface.get()));
  LayoutPtr layout = MakeLayout(cr.get(), utf8, style);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}

std::unique_ptr<Context> Context::CreateBitmap(int width, int height, double scale) {
  // Written as a negation so that NaN is refused as well.
  if (!(scale > 0) || scale > 8) return nullptr;
  const double pw = width * scale, ph = height * scale;
  if (width < 1 || height < 1 || pw > 8192 || ph > 8192) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->surface.reset(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph)));
  if (cairo_surface_status(impl->surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  impl->cr.reset(cairo_create(impl->surface.get()));
  // Callers keep drawing in unscaled units: at scale 2, a 300 by 200 context has 600 by 400
  // pixels.
  cairo_scale(impl->cr.get(), scale, scale);
  // A new ARGB surface is transparent; this makes the background opaque white.
  cairo_set_source_rgb(impl->cr.get(), 1, 1, 1);
  cairo_paint(impl->cr.get());
  return std::unique_ptr<Context>(new Context(std::move(impl), width, height));
}

std::unique_ptr<Context> Context::CreatePDF(double width, double height, PDFWriter write) {
  if (!(width > 0) || !(height > 0) || width > 14400 || height > 14400 || !write) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->sink.write = std::move(write);
  // Decided once, at creation: an observer set later is not told of this document, as its bytes
  // were not kept.
  impl->sink.observed = static_cast<bool>(DocumentObserver());
  // The sink's address stays valid because Impl is on the heap and only the pointer to it moves
  // into the Context.
  impl->surface.reset(
      cairo_pdf_surface_create_for_stream(WritePDFBytes, &impl->sink, width, height));
  if (cairo_surface_status(impl->surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  impl->cr.reset(cairo_create(impl->surface.get()));
  if (cairo_status(impl->cr.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  auto context =
      std::unique_ptr<Context>(new Context(std::move(impl), static_cast<int>(std::lround(width)),
                                           static_cast<int>(std::lround(height))));
  // The constructor took rounded sizes; this restores the exact ones, so a width of 595.28 is kept
  // beside the rounded 595.
  context->size_ = {width, height};
  return context;
}

Context::Context(std::unique_ptr<Impl> impl, int width, int height)
    : impl_(std::move(impl)),
      width_(width),
      height_(height),
      size_{double(width), double(height)} {}
// Defined here, where Impl is complete, as unique_ptr needs in order to delete it.
Context::~Context() = default;

void Context::setAlpha(double alpha) {
  // NaN would pass through clamp unchanged, so it is turned into 1 first.
  alpha_ = std::isnan(alpha) ? 1 : std::clamp(alpha, 0.0, 1.0);
}

cairo_t* Context::cairo() {
  return impl_->cr.get();
}

// Completes the output on the first call; later calls skip that and only report the status again.
OSStatus Context::finish() {
  cairo_surface_t* s = impl_->surface.get();
  if (!impl_->finished) {
    impl_->finished = true;
    if (cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_PDF) {
      // Both calls can send bytes to the writer, so the errors are checked after them.
      cairo_show_page(impl_->cr.get());
      cairo_surface_finish(s);
    } else {
      cairo_surface_flush(s);
    }
  }
  if (impl_->sink.failed || cairo_status(impl_->cr.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    return ioErr;
  // Reached only when every write succeeded, so the observer sees complete documents. It must
  // still be set at this point to be told.
  if (impl_->sink.observed && DocumentObserver()) {
    impl_->sink.observed = false;  // told once, however often finish is called
    DocumentObserver()(impl_->sink.copy);
    impl_->sink.copy.clear();
  }
  return noErr;
}

// Replaces the observer for the whole process; an empty function turns observing off.
void SetPDFDocumentObserver(PDFDocumentObserver observer) {
  DocumentObserver() = std::move(observer);
}

void Context::fillRect(const Rect& r, const Color& c) {
  cairo_t* cr = impl_->cr.get();
  SetColor(cr, c);
  cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  cairo_fill(cr);
}

void Context::strokeRect(const Rect& r, const Color& c, double lineWidth) {
  cairo_t* cr = impl_->cr.get();
  SetColor(cr, c);
  cairo_set_line_width(cr, lineWidth);
  // Inset by half a line so a one-point frame lands on whole pixels inside r.
  const double h = lineWidth / 2;
  // A 10 by 10 frame at the origin with a line of 1 becomes a 9 by 9 path at 0.5, whose stroke
  // covers exactly 0 to 10.
  cairo_rectangle(cr, r.x + h, r.y + h, std::max(0.0, r.width - lineWidth),
                  std::max(0.0, r.height - lineWidth));
  cairo_stroke(cr);
}

void Context::fillRoundedRect(const Rect& r, double radius, const Color& c) {
  cairo_t* cr = impl_->cr.get();
  SetColor(cr, c);
  RoundedPath(cr, r, radius);
  cairo_fill(cr);
}

void Context::strokeRoundedRect(const Rect& r, double radius, const Color& c, double lineWidth) {
  cairo_t* cr = impl_->cr.get();
  SetColor(cr, c);
  cairo_set_line_width(cr, lineWidth);
  const double h = lineWidth / 2;
  // The radius applies to the middle of the line, so the outer corner is rounder by half a line.
  RoundedPath(cr, {r.x + h, r.y + h, r.width - lineWidth, r.height - lineWidth}, radius);
  cairo_stroke(cr);
}

void Context::fillEllipse(const Rect& r, const Color& c) {
  // A zero scale would make the matrix singular and put the cairo context into an error state.
  if (r.width <= 0 || r.height <= 0) return;
  cairo_t* cr = impl_->cr.get();
  SetColor(cr, c);
  cairo_save(cr);
  cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
  cairo_scale(cr, r.width / 2, r.height / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
  // The path is not part of the saved state, so the unit circle, already scaled to an ellipse,
  // survives the restore.
  cairo_restore(cr);
  cairo_fill(cr);
}

void Context::strokeEllipse(const Rect& r, const Color& c, double lineWidth) {
  // No ellipse is drawn when the line would fill the box, since the radii below would not be
  // positive.
  if (r.width <= lineWidth || r.height <= lineWidth) return;
  cairo_t* cr = impl_->cr.get();
  SetColor(cr, c);
  cairo_save(cr);
  cairo_translate(cr, r.x + r.width / 2, r.y + r.height / 2);
  // The path is inset by half a line: a 20 by 10 box with a line of 2 gets radii 9 and 4, and the
  // stroke reaches the box's edges.
  cairo_scale(cr, (r.width - lineWidth) / 2, (r.height - lineWidth) / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
  // The matrix is restored before stroking; otherwise the pen would be stretched too and the line
  // would vary in thickness.
  cairo_restore(cr);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke(cr);
}

// The line is centred on its end points, without the inset of strokeRect: at y = 5 a width of 1
// covers 4.5 to 5.5.
void Context::line(double x0, double y0, double x1, double y1, const Color& c, double lineWidth) {
  cairo_t* cr = impl_->cr.get();
  SetColor(cr, c);
  cairo_set_line_width(cr, lineWidth);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// Wrapped text starts at the top of the box, while a single line is centred vertically. Both are
// clipped to the box.
void Context::drawText(std::string_view utf8, const Rect& box, const TextStyle& style) {
  if (utf8.empty() || box.width <= 0 || box.height <= 0) return;
  cairo_t* cr = impl_->cr.get();
  LayoutPtr layout = MakeLayout(cr, utf8, style);
  if (style.wrap) {
    pango_layout_set_single_paragraph_mode(layout.get(), FALSE);
    // Pango aligns lines within this width, so wrapped text is placed at box.x whatever its
    // alignment.
    pango_layout_set_width(layout.get(), static_cast<int>(box.width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    const PangoAlignment a = style.align == Align::kCenter  ? PANGO_ALIGN_CENTER
                             : style.align == Align::kRight ? PANGO_ALIGN_RIGHT
                                                            : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout.get(), a);
  }
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout.get(), &w, &h);
  if (style.wrap) {
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    SetColor(cr, style.color);
    cairo_move_to(cr, box.x, box.y);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
    return;
  }
  double x = box.x;
  if (style.align == Align::kCenter) x = box.x + (box.width - w) / 2;
  if (style.align == Align::kRight) x = box.right() - w;
  // Text wider than the box keeps its start visible: 80 wide, centred in a box of 50 at x = 10, it
  // would begin at -5 and is moved to 10.
  x = std::max(x, box.x);
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  SetColor(cr, style.color);
  cairo_move_to(cr, x, box.y + (box.height - h) / 2);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

void Context::drawImage(const Image& image, const Rect& box) {
  // The pixel count must match the dimensions, since cairo is given a bare pointer and would read
  // past a shorter buffer.
  if (image.width <= 0 || image.height <= 0 || box.width <= 0 || box.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return;
  // The surface borrows the image's pixels. Cairo's interface wants a non-const pointer, but the
  // surface is used only as a source.
  SurfacePtr source(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
      CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4));
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) return;
  // The smaller ratio fits the whole image with its proportions kept: 200 by 100 in a 100 by 100
  // box is drawn 100 by 50, with 25 free above and below.
  const double s = std::min(box.width / image.width, box.height / image.height);
  cairo_t* cr = impl_->cr.get();
  cairo_save(cr);
  cairo_translate(cr, box.x + (box.width - image.width * s) / 2,
                  box.y + (box.height - image.height * s) / 2);
  cairo_scale(cr, s, s);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  cairo_paint(cr);
  // Also drops the source, so the context stops referring to the borrowed pixels.
  cairo_restore(cr);
}

// Narrows the current clip, as cairo intersects the two. The whole drawing state is saved, so each
// call needs one matching popClip.
void Context::pushClip(const Rect& r) {
  cairo_t* cr = impl_->cr.get();
  cairo_save(cr);
  cairo_rectangle(cr, r.x, r.y, std::max(0.0, r.width), std::max(0.0, r.height));
  cairo_clip(cr);
}

void Context::popClip() {
  // A restore without a matching save puts the cairo context into a lasting error, which finish
  // then returns as ioErr.
  cairo_restore(impl_->cr.get());
}

// Coordinates are surface pixels, not user units: at scale 2 the point (10, 10) is pixel (20, 20).
// Positions outside the bitmap read as transparent.
Color Context::pixel(int x, int y) const {
  cairo_surface_t* s = impl_->surface.get();
  cairo_surface_flush(s);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) ||
      y >= cairo_image_surface_get_height(s))
    return {0, 0, 0, 0};
  const unsigned char* row = cairo_image_surface_get_data(s) +
                             static_cast<std::size_t>(y) * cairo_image_surface_get_stride(s);
  std::uint32_t v;
  std::memcpy(&v, row + static_cast<std::size_t>(x) * 4, 4);
  const double a = ((v >> 24) & 0xFF) / 255.0;
  if (a == 0) return {0, 0, 0, 0};
  // Stored colours are premultiplied, so they are divided by alpha: a red of 64 with alpha 128
  // gives 0.5. Zero alpha was handled above to avoid dividing by it.
  return {((v >> 16) & 0xFF) / 255.0 / a, ((v >> 8) & 0xFF) / 255.0 / a, (v & 0xFF) / 255.0 / a, a};
}

OSStatus Context::encodePNG(std::vector<std::uint8_t>* bytes) const {
  if (!bytes) return paramErr;
  // AppendBytes only adds, so earlier contents must go first. After ioErr the vector may hold part
  // of an image.
  bytes->clear();
  cairo_surface_flush(impl_->surface.get());
  if (cairo_surface_write_to_png_stream(impl_->surface.get(), AppendBytes, bytes) !=
      CAIRO_STATUS_SUCCESS)
    return ioErr;
  return noErr;
}

// The image is encoded in memory first, so an encoding failure leaves the file at path untouched.
OSStatus Context::writePNG(const std::string& path) const {
  std::vector<std::uint8_t> bytes;
  if (OSStatus err = encodePNG(&bytes)) return err;
  return cf::WriteFileAtomically(path, bytes);
}

}  // namespace graphics
