/*
 * Opens PDF bytes with poppler and draws single pages through cairo, scaled and centred in a box.
 * Create parses the bytes and gives the poppler document to Impl, which releases it when the
 * PDFDocument goes. Page methods fetch their page from that document on each call and release it
 * before returning. FitPageInto supplies the geometry for drawn pages and for the blank page that
 * DrawPreviewPage paints when it has no document.
 */
#include "platform/graphics/pdf_document.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>

namespace graphics {

struct PDFDocument::Impl {
  PopplerDocument* document = nullptr;
  ~Impl() {
    if (document) g_object_unref(document);
  }
};

Rect FitPageInto(Size pageSize, const Rect& box) {
  // The negated comparisons turn away NaN as well as zero and negative sides, so the divisions
  // below have a positive divisor.
  if (!(pageSize.width > 0) || !(pageSize.height > 0) || !(box.width > 0) || !(box.height > 0))
    return {};
  // The smaller ratio keeps both sides inside the box: a 612 x 792 page in a 306 x 792 box gets
  // min(0.5, 1) = 0.5, becomes 306 x 396 and starts 198 below box.y.
  const double scale = std::min(box.width / pageSize.width, box.height / pageSize.height);
  const double w = pageSize.width * scale, h = pageSize.height * scale;
  return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

std::unique_ptr<PDFDocument> PDFDocument::Create(std::span<const unsigned char> bytes,
                                                 OSStatus* status) {
  auto fail = [status](OSStatus err) {
    if (status) *status = err;
    return std::unique_ptr<PDFDocument>();
  };
  if (bytes.empty()) return fail(paramErr);
  // Poppler keeps the bytes for the document's life; GBytes holds its own copy.
  GBytes* copy = g_bytes_new(bytes.data(), bytes.size());
  if (!copy) return fail(memFullErr);
  GError* error = nullptr;
  // No password is given, so a file that needs one to open yields no document and ends as
  // kPDFDataErr.
  PopplerDocument* document = poppler_document_new_from_bytes(copy, nullptr, &error);
  g_bytes_unref(copy);
  if (error) g_error_free(error);
  if (!document) return fail(kPDFDataErr);
  // From here Impl owns the document, so the return for a document without pages releases it too.
  auto impl = std::make_unique<Impl>();
  impl->document = document;
  if (poppler_document_get_n_pages(document) < 1) return fail(kPDFDataErr);
  if (status) *status = noErr;
  return std::unique_ptr<PDFDocument>(new PDFDocument(std::move(impl)));
}

PDFDocument::PDFDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PDFDocument::~PDFDocument() = default;

int PDFDocument::pageCount() const {
  return poppler_document_get_n_pages(impl_->document);
}

Size PDFDocument::pageSize(int page) const {
  if (page < 1 || page > pageCount()) return {};
  // Poppler counts pages from 0, callers from 1. The returned page is a reference that must be
  // dropped here.
  PopplerPage* p = poppler_document_get_page(impl_->document, page - 1);
  if (!p) return {};
  Size size;
  poppler_page_get_size(p, &size.width, &size.height);
  g_object_unref(p);
  return size;
}

void PDFDocument::drawPage(Context& context, int page, const Rect& box, Rect* drawn) const {
  if (drawn) *drawn = {};
  if (page < 1 || page > pageCount()) return;
  PopplerPage* p = poppler_document_get_page(impl_->document, page - 1);
  if (!p) return;
  Size size;
  poppler_page_get_size(p, &size.width, &size.height);
  const Rect fit = FitPageInto(size, box);
  // A zero width means an empty page or box; skipping it also avoids dividing by a zero page size
  // below.
  if (fit.width > 0) {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    // After the move and the scaling, one unit is one page point and the origin is the page's
    // corner, so the clip and poppler's drawing both use page coordinates. The save and restore
    // keep this from the caller's context.
    cairo_translate(cr, fit.x, fit.y);
    cairo_scale(cr, fit.width / size.width, fit.height / size.height);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_clip(cr);
    poppler_page_render(p, cr);
    cairo_restore(cr);
    if (drawn) *drawn = fit;
  }
  g_object_unref(p);
}

void DrawPreviewPage(Context& context, const PDFDocument* document, const Rect& area,
                     double strokeWidth, Size blankPage, Rect* drawn) {
  // The margin leaves room for the outer half of the stroke: with a strokeWidth of 2 the page
  // starts at least 2 inside area and its border reaches 1 further out. An area no wider than two
  // strokes leaves inner empty, and nothing is drawn.
  Rect page;
  const Rect inner{area.x + strokeWidth, area.y + strokeWidth, area.width - 2 * strokeWidth,
                   area.height - 2 * strokeWidth};
  context.pushClip(area);
  if (document) {
    document->drawPage(context, 1, inner, &page);
  } else {
    page = FitPageInto(blankPage, inner);
    if (page.width > 0) context.fillRect(page, {1, 1, 1});
  }
  if (page.width > 0) context.strokeRect(page, {0, 0, 0}, strokeWidth);
  context.popClip();
  if (drawn) *drawn = page;
}

}  // namespace graphics
