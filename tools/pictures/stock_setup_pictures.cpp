#include "tools/pictures/stock_setup_pictures.h"

#include <cmath>

#include "tools/pictures/style.h"

namespace pictures {
namespace {

constexpr RGB kPaper{1, 1, 1};
constexpr RGB kTab{0.93, 0.86, 0.62};
constexpr RGB kText{0.55, 0.57, 0.6};

// An information sign: a filled disc with a white "i", scaled to the box.
void DrawInfo(cairo_t* cr, double w, double h) {
  const double side = std::min(w, h);
  const double r = side / 2 - std::max(0.5, side / 32);
  cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
  Set(cr, kAccent);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The dot and the stem.
  cairo_arc(cr, w / 2, h / 2 - r * 0.45, r * 0.14, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_rectangle(cr, w / 2 - r * 0.12, h / 2 - r * 0.18, r * 0.24, r * 0.68);
  cairo_fill(cr);
}

// A sheet of pre-cut tab stock with its tabs down the right edge; the page's text moved
// right from where the document puts it (dashed) onto the tab, with the shift marked
// by an arrow across the top.
void DrawTabShift(cairo_t* cr, double, double) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double x = 14, y = 18, w = 78, h = 72;
  // Tabs, the second one standing out as this sheet's own.
  for (int i = 0; i < 4; ++i) {
    const double ty = y + 4 + i * 17;
    cairo_rectangle(cr, x + w, ty, 12, 14);
    Set(cr, i == 1 ? kTab : kPaper);
    cairo_fill_preserve(cr);
    Stroke(cr, kInk);
  }
  cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
  Set(cr, kPaper);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  // Where the document puts the text, dashed.
  const double dashes[] = {2, 2};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_rectangle(cr, x + 8.5, y + 8.5, w - 30, h - 16);
  Stroke(cr, kText);
  cairo_set_dash(cr, nullptr, 0, 0);
  // The text moved right, its heading reaching the tab.
  const double shift = 14;
  Set(cr, kInk);
  cairo_rectangle(cr, x + 8 + shift, y + 23, w - 22, 4);
  cairo_fill(cr);
  for (int i = 0; i < 6; ++i) {
    cairo_rectangle(cr, x + 8 + shift, y + 33 + i * 6, i == 5 ? 24 : w - 32, 2);
    cairo_fill(cr);
  }
  // The shift: an arrow from the old left edge to the new one.
  Set(cr, kAccent);
  cairo_set_line_width(cr, 1.5);
  const double ay = y - 8;
  cairo_move_to(cr, x + 8, ay - 4);
  cairo_line_to(cr, x + 8, ay + 4);
  cairo_move_to(cr, x + 8, ay);
  cairo_line_to(cr, x + 8 + shift - 1, ay);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 8 + shift, ay);
  cairo_line_to(cr, x + 8 + shift - 5, ay - 3.5);
  cairo_line_to(cr, x + 8 + shift - 5, ay + 3.5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

}  // namespace

std::vector<Picture> StockSetupPictures() {
  return {{"NamedPaper_Info.icns", 32, 32, DrawInfo},
          {"Paper_Pre-CutTabs_TabMarginShift.gif", 120, 96, DrawTabShift}};
}

}  // namespace pictures
