#include "tools/pictures/accounting_pictures.h"

#include <cmath>

#include "tools/pictures/style.h"

namespace pictures {
namespace {

constexpr RGB kCard{0.96, 0.96, 0.97};
constexpr RGB kOff{0.62, 0.64, 0.68};

// An ID card with a person on it; with on, an accent badge with a tick in the corner,
// without, a grey badge with a bar.
void DrawStatus(cairo_t* cr, double w, double h, bool on) {
  const double s = std::min(w, h) / 32.0;
  cairo_scale(cr, s, s);
  cairo_rectangle(cr, 3.5, 7.5, 24, 17);
  Set(cr, kCard);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  // The person: head and shoulders.
  cairo_arc(cr, 10.5, 13.5, 2.5, 0, 2 * M_PI);
  Set(cr, on ? kInk : kOff);
  cairo_fill(cr);
  cairo_arc(cr, 10.5, 21.5, 4.5, M_PI, 2 * M_PI);
  cairo_fill(cr);
  // Lines of text.
  for (double y : {12.5, 16.5, 20.5}) {
    cairo_move_to(cr, 16, y);
    cairo_line_to(cr, 24, y);
  }
  Stroke(cr, on ? kInk : kOff);
  // The badge.
  cairo_arc(cr, 24, 24, 6, 0, 2 * M_PI);
  Set(cr, on ? kAccent : kOff);
  cairo_fill(cr);
  if (on) {
    cairo_move_to(cr, 21, 24);
    cairo_line_to(cr, 23.2, 26.4);
    cairo_line_to(cr, 27, 21.6);
  } else {
    cairo_move_to(cr, 21, 24);
    cairo_line_to(cr, 27, 24);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Stroke(cr, {1, 1, 1}, 1.8);
}

}  // namespace

std::vector<Picture> AccountingPictures() {
  return {
      {"Accounting-On.gif", 32, 32,
       [](cairo_t* cr, double w, double h) { DrawStatus(cr, w, h, true); }},
      {"Accounting-Off.gif", 32, 32,
       [](cairo_t* cr, double w, double h) { DrawStatus(cr, w, h, false); }},
  };
}

}  // namespace pictures
