// PDF documents read back from their bytes, for showing their pages in a picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/cf/status.h"
#include "platform/graphics/context.h"

namespace graphics {

// Why a document was refused (besides paramErr for no bytes and memFullErr).
inline constexpr OSStatus kPDFDataErr = -8981;  // not a PDF, damaged, or without pages

// The rectangle, inside box, of a page of pageSize fitted into it: as large as it fits
// with its proportions kept, centred. All zero for an empty page or box.
Rect FitPageInto(Size pageSize, const Rect& box);

class PDFDocument {
 public:
  // A document of a copy of bytes; null when they hold no readable PDF with at least one
  // page, the reason in *status (noErr with a document) when status is not null.
  static std::unique_ptr<PDFDocument> Create(std::span<const unsigned char> bytes,
                                             OSStatus* status = nullptr);
  ~PDFDocument();
  PDFDocument(const PDFDocument&) = delete;
  PDFDocument& operator=(const PDFDocument&) = delete;

  int pageCount() const;
  // The size in points of page number page (from 1); all zero for a page out of range.
  Size pageSize(int page) const;
  // Draws page number page into context, its media box fitted into box (FitPageInto, no
  // rotation), clipped to the media box. Nothing for a page out of range. *drawn
  // (optional) receives the rectangle the media box took.
  void drawPage(Context& context, int page, const Rect& box, Rect* drawn = nullptr) const;

 private:
  struct Impl;
  explicit PDFDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A preview of a one-page document: page 1 fitted into area inside a margin of
// strokeWidth, its media box stroked in black at that width (half of it over the page),
// all clipped to area. Without a document, a white page of blankPage is shown in its
// place (nothing for an all-zero size). *drawn (optional) receives the media box's
// rectangle, all zero when nothing was drawn.
void DrawPreviewPage(Context& context, const PDFDocument* document, const Rect& area,
                     double strokeWidth, Size blankPage = {}, Rect* drawn = nullptr);

}  // namespace graphics
