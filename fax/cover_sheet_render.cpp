#include "fax/cover_sheet_render.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "watermark/watermark_render.h"

namespace {

// The pen and the text area are kept in 16.16 fixed point, as the page's layout rules are
// stated in it; pango's units (1/1024 point) convert to it exactly.
using Fixed = std::int32_t;
constexpr Fixed kFixedOne = 1 << 16;
constexpr int kPangoToFixed = kFixedOne / PANGO_SCALE;

Fixed ToFixed(double points) {
  return static_cast<Fixed>(std::lround(points * kFixedOne));
}
double ToPoints(Fixed value) {
  return static_cast<double>(value) / kFixedOne;
}

constexpr double kLargestPage = 14400;
constexpr double kTextSize = 12;
// 255 on the 0 to 65535 scale in each channel: black for practical purposes.
constexpr double kTextGrey = 255.0 / 65535.0;
// The text engine's default face.
constexpr char kTextFamily[] = "Sans";

// The two styles and their layouts, made on first use and kept for the process: every
// cover page and every preview reuses them.
struct CoverText {
  PangoContext* context = nullptr;
  PangoLayout* text = nullptr;   // the default style
  PangoLayout* label = nullptr;  // the label style, bold
};

PangoLayout* MakeLayout(PangoContext* context, bool bold) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, kTextFamily);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font, kTextSize * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  pango_layout_set_justify(layout, FALSE);
  pango_layout_set_justify_last_line(layout, FALSE);
  // Words first; a word wider than the line is broken between characters.
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  return layout;
}

CoverText& Shared() {
  static CoverText shared = [] {
    CoverText s;
    s.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_context_set_round_glyph_positions(s.context, FALSE);
    s.text = MakeLayout(s.context, false);
    s.label = MakeLayout(s.context, true);
    return s;
  }();
  return shared;
}

// Where the text goes on the page: y upwards from the page's bottom edge, as the pen.
struct TextArea {
  Fixed left, bottom, width;
  double pageHeight;  // to turn the pen into cairo's downward y
};

// Flows text down the area from the pen, one line at a time: each line moves the pen down
// by its ascent to its baseline and is drawn there at the area's left edge, then the pen
// moves down by its descent. The first line whose bottom would fall below the area ends
// the flow undrawn. The lines are the layout's own, so every line but an empty one
// between two line feeds holds at least one character and the flow always ends.
void RenderWrappingText(cairo_t* cr, PangoLayout* layout, const TextArea& area,
                        std::string_view text, Fixed* x, Fixed* y) {
  pango_layout_set_width(layout, std::max(1, area.width / kPangoToFixed));
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  GSList* const first = pango_layout_get_lines_readonly(layout);
  for (GSList* node = first; node; node = node->next) {
    PangoLayoutLine* line = static_cast<PangoLayoutLine*>(node->data);
    // A text ending in a line feed (as the sender block does) has no further line.
    if (node != first && line->length == 0 &&
        static_cast<std::size_t>(line->start_index) >= text.size())
      break;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    const Fixed ascent = -logical.y * kPangoToFixed;
    const Fixed descent = (logical.y + logical.height) * kPangoToFixed;
    *x = area.left;
    *y -= ascent;
    if (*y - descent < area.bottom) return;
    cairo_move_to(cr, ToPoints(*x), area.pageHeight - ToPoints(*y));
    pango_cairo_show_layout_line(cr, line);
    *y -= descent;
  }
}

bool HasText(const cf::String* s) {
  return s != nullptr && !s->empty();
}

// One block: its label in the label style, then its text, directly below each other.
void DrawBlock(cairo_t* cr, const TextArea& area, Fixed* x, Fixed* y, const cf::String* label,
               const cf::String* text) {
  CoverText& shared = Shared();
  if (HasText(label)) RenderWrappingText(cr, shared.label, area, label->view(), x, y);
  RenderWrappingText(cr, shared.text, area, text->view(), x, y);
}

void DrawFaxCoverSender(cairo_t* cr, const TextArea& area, Fixed* x, Fixed* y,
                        const cf::String* label, const cf::String* text) {
  DrawBlock(cr, area, x, y, label, text);
}
void DrawFaxCoverRecipients(cairo_t* cr, const TextArea& area, Fixed* x, Fixed* y,
                            const cf::String* label, const cf::String* text) {
  DrawBlock(cr, area, x, y, label, text);
}
void DrawFaxCoverNotes(cairo_t* cr, const TextArea& area, Fixed* x, Fixed* y,
                       const cf::String* label, const cf::String* text) {
  DrawBlock(cr, area, x, y, label, text);
}

// The picture as one layer composited at its density, so where its parts overlap they
// do not darken each other.
void DrawPicture(graphics::Context& context, const graphics::Rect& page, WatermarkData* picture) {
  const double density = std::clamp(picture->density, 0, 100) / 100.0;
  const double alpha = context.alpha();
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  cairo_push_group(cr);
  context.setAlpha(1);
  DrawWatermark(context, page, *picture);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, density);
  cairo_restore(cr);
  context.setAlpha(alpha);
}

}  // namespace

OSStatus DrawFaxCover(const graphics::PDFWriter& writer, const graphics::Rect& page,
                      const cf::String* fromLabel, const cf::String* senderText,
                      const cf::String* toLabel, const cf::String* recipientsText,
                      const cf::String* notesLabel, const cf::String* notesText,
                      WatermarkData* picture) {
  const double width = page.width, height = page.height;
  if (!writer || !(width > 2 * kFaxCoverMargin) || !(height > 2 * kFaxCoverMargin) ||
      width > kLargestPage || height > kLargestPage)
    return paramErr;
  std::unique_ptr<graphics::Context> context = graphics::Context::CreatePDF(width, height, writer);
  if (!context) return ioErr;
  const graphics::Rect media{0, 0, width, height};
  context->fillRect(media, {1, 1, 1, 1});

  cairo_t* cr = context->cairo();
  CoverText& shared = Shared();
  // The document's own font options (unhinted metrics in a PDF), so what is measured is
  // what is drawn.
  pango_cairo_update_context(cr, shared.context);
  pango_layout_context_changed(shared.text);
  pango_layout_context_changed(shared.label);
  cairo_set_source_rgb(cr, kTextGrey, kTextGrey, kTextGrey);

  const Fixed margin = ToFixed(kFaxCoverMargin);
  const TextArea area{margin, margin, ToFixed(width) - 2 * margin, height};
  const Fixed areaHeight = ToFixed(height) - 2 * margin;
  Fixed x = margin;
  Fixed y = margin + areaHeight - ToFixed(kFaxCoverTopSpace);
  if (HasText(senderText)) {
    DrawFaxCoverSender(cr, area, &x, &y, fromLabel, senderText);
    y -= ToFixed(kFaxCoverBlockSpace);
  }
  if (HasText(recipientsText)) {
    DrawFaxCoverRecipients(cr, area, &x, &y, toLabel, recipientsText);
    y -= ToFixed(kFaxCoverBlockSpace);
  }
  if (HasText(notesText)) DrawFaxCoverNotes(cr, area, &x, &y, notesLabel, notesText);

  if (picture) DrawPicture(*context, media, picture);
  return context->finish();
}
