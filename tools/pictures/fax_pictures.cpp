/*
 * Draws the fax buttons as one shared fax machine with a round badge over its lower right, so the
 * pictures differ only in badge and size. Each table entry carries a callback that derives a scale
 * from the box it is given, then paints the machine and after it the badge. That order matters,
 * since the badge covers part of the body. Coordinates are in units of a 32-point square and are
 * multiplied by the scale by hand.
 */
#include "tools/pictures/fax_pictures.h"

#include <cmath>

#include "tools/pictures/style.h"

namespace pictures {
namespace {

constexpr RGB kBody{0.9, 0.91, 0.93};
constexpr RGB kPaper{1, 1, 1};
constexpr RGB kRemove{0.82, 0.22, 0.2};

enum class Badge { kPlus, kBook, kPencil, kGroup, kMinus, kMinusTwice };

// A fax machine in the lower left of a w by h box (units of a 32-point square).
void Machine(cairo_t* cr, double s) {
  cairo_rectangle(cr, 5 * s, 4 * s, 14 * s, 10 * s);  // the sheet coming out
  Set(cr, kPaper);
  // Keeps the rectangle as the current path so the outline can follow it; cairo_fill would clear
  // it.
  cairo_fill_preserve(cr);
  Stroke(cr, kInk, s);
  for (int i = 0; i < 3; ++i) {
    // Lines fall at y = 7, 9.5 and 12, all above the body's top edge at 13.
    cairo_move_to(cr, 7 * s, (7 + 2.5 * i) * s);
    cairo_line_to(cr, 17 * s, (7 + 2.5 * i) * s);
  }
  Stroke(cr, kInk, 0.8 * s);
  // Painted after the sheet, whose bottom edge at 14 it hides, so the paper seems to come out of
  // the machine.
  cairo_rectangle(cr, 2 * s, 13 * s, 22 * s, 14 * s);  // the body
  Set(cr, kBody);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk, 1.2 * s);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      // The keys end at x = 15.5, clear of the badge, which starts at 24 - 7 = 17.
      cairo_rectangle(cr, (5 + 4 * col) * s, (17 + 4 * row) * s, 2.5 * s, 2.5 * s);
      Set(cr, kInk);
      cairo_fill(cr);
    }
}

void DrawBadge(cairo_t* cr, double s, Badge badge) {
  const double cx = 24 * s, cy = 22 * s, r = 7 * s;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  Set(cr, badge == Badge::kMinus || badge == Badge::kMinusTwice ? kRemove : kAccent);
  cairo_fill(cr);
  // Colour and line width set here hold for every case below, fills included.
  Set(cr, kPaper);
  cairo_set_line_width(cr, 2 * s);
  switch (badge) {
    case Badge::kPlus:
      cairo_move_to(cr, cx - 4 * s, cy);
      cairo_line_to(cr, cx + 4 * s, cy);
      cairo_move_to(cr, cx, cy - 4 * s);
      cairo_line_to(cr, cx, cy + 4 * s);
      cairo_stroke(cr);
      break;
    case Badge::kBook:
      cairo_rectangle(cr, cx - 3.5 * s, cy - 4 * s, 7 * s, 8 * s);
      cairo_stroke(cr);
      break;
    case Badge::kPencil:
      cairo_move_to(cr, cx - 4 * s, cy + 4 * s);
      cairo_line_to(cr, cx + 4 * s, cy - 4 * s);
      cairo_stroke(cr);
      break;
    case Badge::kGroup:
      cairo_arc(cr, cx - 2 * s, cy, 2 * s, 0, 2 * M_PI);
      cairo_fill(cr);
      // The fill above emptied the path, so no line joins the two circles.
      cairo_arc(cr, cx + 2.5 * s, cy, 2 * s, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case Badge::kMinus:
      cairo_move_to(cr, cx - 4 * s, cy);
      cairo_line_to(cr, cx + 4 * s, cy);
      cairo_stroke(cr);
      break;
    case Badge::kMinusTwice:
      cairo_move_to(cr, cx - 4 * s, cy - 2 * s);
      cairo_line_to(cr, cx + 4 * s, cy - 2 * s);
      cairo_move_to(cr, cx - 4 * s, cy + 2 * s);
      cairo_line_to(cr, cx + 4 * s, cy + 2 * s);
      cairo_stroke(cr);
      break;
  }
}

Picture Button(const char* name, int side, Badge badge) {
  // Captures badge by value because the callback outlives this call. A 48-point box gives s = 1.5.
  return {name, side, side, [badge](cairo_t* cr, double w, double h) {
            const double s = std::min(w, h) / 32;
            Machine(cr, s);
            DrawBadge(cr, s, badge);
          }};
}

}  // namespace

std::vector<Picture> FaxPictures() {
  return {
      Button("ButtonGraphic_AddFaxRecipient.icns", 32, Badge::kPlus),
      Button("ButtonGraphic_AddFaxRecipient.gif", 48, Badge::kPlus),
      Button("ButtonGraphic_AddFromPhonebook.icns", 32, Badge::kBook),
      Button("ButtonGraphic_Edit.icns", 32, Badge::kPencil),
      Button("ButtonGraphic_SaveAsGroup.icns", 32, Badge::kGroup),
      Button("ButtonGraphic_Remove.icns", 32, Badge::kMinus),
      Button("ButtonGraphic_RemoveAll.icns", 32, Badge::kMinusTwice),
  };
}

}  // namespace pictures
