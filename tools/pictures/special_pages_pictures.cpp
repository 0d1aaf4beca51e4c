/*
 * Turns fixed names and a few flags into picture rows whose drawing is deferred: nothing is
 * painted until a row's draw function runs. Button icons go through one wrapper that hands their
 * painter a single side length, so their shapes are mostly fractions of it, while the dialog
 * pictures use fixed coordinates that suit only their stated size. Sheets are painted from back to
 * front, with badges and crosses last, because later paint hides earlier. Line settings carry over
 * from step to step within one drawing.
 */
#include "tools/pictures/special_pages_pictures.h"

#include <cmath>
#include <string>

#include "tools/pictures/style.h"

namespace pictures {
namespace {

constexpr RGB kPaper{1, 1, 1};
constexpr RGB kCover{0.55, 0.7, 0.95};  // a cover or insert sheet
constexpr RGB kLines{0.62, 0.64, 0.68};
constexpr RGB kRemove{0.84, 0.25, 0.22};

// A sheet at (x, y) of size w by h, optionally with lines of text.
void Sheet(cairo_t* cr, double x, double y, double w, double h, const RGB& fill, bool text) {
  // The half-unit shift puts the edges on pixel centres when x and y are whole numbers, so a
  // one-unit outline fills one pixel row instead of blurring over two.
  cairo_rectangle(cr, x + 0.5, y + 0.5, w, h);
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  if (!text) return;
  Set(cr, kLines);
  for (int i = 0; i < 4; ++i) {
    const double ly = y + h * (0.22 + 0.16 * i);
    // Stops before a line would touch the bottom edge of a small sheet. With h = 9.28 (0.58 of a
    // 16-unit box) the fourth line would start 2.78 above the edge, less than the 3.5 needed, so
    // three are drawn.
    if (ly + 1.5 > y + h - 2) break;
    cairo_rectangle(cr, x + w * 0.18, ly, w * (i == 3 ? 0.4 : 0.64), std::max(1.0, h * 0.05));
    cairo_fill(cr);
  }
}

// The badge in the lower right of an add button.
void Plus(cairo_t* cr, double s) {
  // The centre is set back by the radius plus one, which keeps the disc one unit inside the box:
  // at s = 128, r is 25.6, the centre 101.4 and the far edge 127.
  const double r = s * 0.2, cx = s - r - 1, cy = s - r - 1;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  Set(cr, kAccent);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, std::max(1.0, s * 0.07));
  cairo_move_to(cr, cx - r * 0.55, cy);
  cairo_line_to(cr, cx + r * 0.55, cy);
  cairo_move_to(cr, cx, cy - r * 0.55);
  cairo_line_to(cr, cx, cy + r * 0.55);
  cairo_stroke(cr);
}

void Cross(cairo_t* cr, double cx, double cy, double r, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Set(cr, kRemove);
  cairo_move_to(cr, cx - r, cy - r);
  cairo_line_to(cr, cx + r, cy + r);
  cairo_move_to(cr, cx + r, cy - r);
  cairo_line_to(cr, cx - r, cy + r);
  cairo_stroke(cr);
}

// An arrow pointing up (or down) through the middle of the box.
void Arrow(cairo_t* cr, double s, bool up) {
  // y grows downwards, so d = 1 puts the tip at 0.12s and the foot at 0.88s, and d = -1 mirrors
  // every point about the middle.
  const double d = up ? 1 : -1, cx = s / 2, cy = s / 2;
  cairo_move_to(cr, cx, cy - d * s * 0.38);
  cairo_line_to(cr, cx + s * 0.3, cy - d * s * 0.02);
  cairo_line_to(cr, cx + s * 0.12, cy - d * s * 0.02);
  cairo_line_to(cr, cx + s * 0.12, cy + d * s * 0.38);
  cairo_line_to(cr, cx - s * 0.12, cy + d * s * 0.38);
  cairo_line_to(cr, cx - s * 0.12, cy - d * s * 0.02);
  cairo_line_to(cr, cx - s * 0.3, cy - d * s * 0.02);
  cairo_close_path(cr);
  Set(cr, kAccent);
  cairo_fill_preserve(cr);
  // The outline thins with the icon but never below one unit: 4 at s = 128, 1 at 32 and under.
  Stroke(cr, kInk, std::max(1.0, s / 32));
}

// Only the width is passed on, as the side of a square box. A painter must scale by it, because
// the same function serves each member size of the family.
Picture Icon(const std::string& name, std::function<void(cairo_t*, double)> draw) {
  return {"ButtonGraphic_" + name + ".icns", 128, 128,
          [draw](cairo_t* cr, double w, double) { draw(cr, w); }};
}

std::vector<Picture> ButtonPictures() {
  std::vector<Picture> all;
  all.push_back(Icon("AddCovers", [](cairo_t* cr, double s) {
    Sheet(cr, s * 0.3, s * 0.12, s * 0.5, s * 0.64, kPaper, true);
    Sheet(cr, s * 0.16, s * 0.2, s * 0.5, s * 0.64, kCover, false);
    Plus(cr, s);
  }));
  all.push_back(Icon("AddInserts", [](cairo_t* cr, double s) {
    // Each sheet steps 0.1s left and 0.08s down from the one before, which leaves the coloured
    // insert visible between the two pages.
    Sheet(cr, s * 0.34, s * 0.08, s * 0.46, s * 0.58, kPaper, true);
    Sheet(cr, s * 0.24, s * 0.16, s * 0.46, s * 0.58, kCover, false);
    Sheet(cr, s * 0.14, s * 0.24, s * 0.46, s * 0.58, kPaper, true);
    Plus(cr, s);
  }));
  all.push_back(Icon("AddExceptions", [](cairo_t* cr, double s) {
    Sheet(cr, s * 0.14, s * 0.1, s * 0.5, s * 0.66, kPaper, true);
    cairo_rectangle(cr, s * 0.2, s * 0.36, s * 0.38, s * 0.16);
    // The band is painted over the text at 0.8 opacity, so the lines beneath still show through.
    cairo_set_source_rgba(cr, 1, 0.85, 0.2, 0.8);
    cairo_fill(cr);
    Plus(cr, s);
  }));
  all.push_back(Icon("Edit", [](cairo_t* cr, double s) {
    Sheet(cr, s * 0.16, s * 0.1, s * 0.56, s * 0.76, kPaper, true);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s * 0.12);
    Set(cr, kAccent);
    cairo_move_to(cr, s * 0.42, s * 0.78);
    cairo_line_to(cr, s * 0.86, s * 0.3);
    cairo_stroke(cr);
  }));
  all.push_back(Icon("Delete", [](cairo_t* cr, double s) {
    Sheet(cr, s * 0.2, s * 0.1, s * 0.56, s * 0.76, kPaper, true);
    Cross(cr, s * 0.62, s * 0.66, s * 0.18, s * 0.1);
  }));
  all.push_back(Icon("DeleteAll", [](cairo_t* cr, double s) {
    Sheet(cr, s * 0.3, s * 0.06, s * 0.5, s * 0.66, kPaper, true);
    Sheet(cr, s * 0.16, s * 0.16, s * 0.5, s * 0.66, kPaper, true);
    Cross(cr, s * 0.62, s * 0.66, s * 0.2, s * 0.12);
  }));
  all.push_back(Icon("Undo", [](cairo_t* cr, double s) {
    cairo_set_line_width(cr, s * 0.12);
    Set(cr, kAccent);
    // Angles grow clockwise on screen, so this runs from 198 degrees, at the left, over the top to
    // 54 degrees at the lower right. It starts near (0.27s, 0.48s), inside the triangle filled
    // below, which hides the blunt end of the stroke.
    cairo_arc(cr, s * 0.52, s * 0.56, s * 0.26, M_PI * 1.1, M_PI * 2.3);
    cairo_stroke(cr);
    cairo_move_to(cr, s * 0.1, s * 0.42);
    cairo_line_to(cr, s * 0.4, s * 0.42);
    cairo_line_to(cr, s * 0.2, s * 0.7);
    cairo_close_path(cr);
    cairo_fill(cr);
  }));
  all.push_back(Icon("Move_Up", [](cairo_t* cr, double s) { Arrow(cr, s, true); }));
  all.push_back(Icon("Move_Down", [](cairo_t* cr, double s) { Arrow(cr, s, false); }));
  return all;
}

// A document seen from the side as a stack of pages, with a front and a back cover.
void Document(cairo_t* cr, bool front, bool back) {
  // A missing cover leaves its place empty; the two pages stay where they are, so the pictures of
  // the set line up with each other.
  if (back) Sheet(cr, 22, 6, 34, 44, kCover, false);
  Sheet(cr, 17, 10, 34, 44, kPaper, true);
  Sheet(cr, 12, 14, 34, 44, kPaper, true);
  if (front) Sheet(cr, 7, 18, 34, 42, kCover, false);
}

// The flags are captured by value because the draw function outlives this call.
Picture CoverOption(const char* name, bool front, bool back) {
  return {std::string("SpclPgs_CoversOptions_") + name + ".gif", 64, 64,
          [front, back](cairo_t* cr, double, double) { Document(cr, front, back); }};
}

// A cover sheet turned so both its sides show, each blank or printed.
Picture CoverPrinting(const char* name, bool front, bool back) {
  return {std::string("SpclPgs_CoversPrinting-") + name + ".gif", 48, 48,
          [front, back](cairo_t* cr, double, double) {
            Sheet(cr, 4, 6, 18, 36, kCover, false);
            Sheet(cr, 26, 6, 18, 36, kCover, false);
            Set(cr, kInk);
            for (int side = 0; side < 2; ++side) {
              // Side 0 is the left panel and follows front; side 1 is the right panel and follows
              // back. An unprinted side keeps its bare sheet.
              if (!(side == 0 ? front : back)) continue;
              const double x = side == 0 ? 4 : 26;
              for (int i = 0; i < 5; ++i) {
                cairo_rectangle(cr, x + 4, 12 + i * 5, i == 4 ? 6 : 11, 1.5);
                cairo_fill(cr);
              }
            }
          }};
}

// Pages with an insert sheet after page 2, or before the first.
Picture InsertOption(const char* name, bool before) {
  return {std::string("SpclPgs_InsertsOptions-") + name + ".gif", 64, 64,
          [before](cairo_t* cr, double, double) {
            // When before is false, the insert is painted straight after the second page and takes
            // a step of its own.
            const bool insertAt[3] = {false, !before, false};
            // Both variants fill the same four places, (22, 6), (16, 12), (10, 18) and (4, 24).
            // The insert takes the third place when before is false, and the fourth, in front of
            // all the pages, when it is true.
            double x = 22, y = 6;
            for (int i = 0; i < 3; ++i, x -= 6, y += 6) {
              Sheet(cr, x, y, 30, 40, kPaper, true);
              if (insertAt[i]) {
                x -= 6;
                y += 6;
                Sheet(cr, x, y, 30, 40, kCover, false);
              }
            }
            if (before) Sheet(cr, x, y, 30, 40, kCover, false);
          }};
}

}  // namespace

std::vector<Picture> SpecialPagesPictures() {
  std::vector<Picture> all = ButtonPictures();
  all.push_back(CoverOption("None", false, false));
  all.push_back(CoverOption("FrontOnly", true, false));
  all.push_back(CoverOption("BackOnly", false, true));
  all.push_back(CoverOption("Different", true, true));
  all.push_back(CoverPrinting("Blank", false, false));
  all.push_back(CoverPrinting("FrontSide", true, false));
  all.push_back(CoverPrinting("BackSide", false, true));
  all.push_back(CoverPrinting("BothSides", true, true));
  all.push_back(InsertOption("AfterPage(s)", false));
  all.push_back(InsertOption("BeforePage1", true));
  // The printer's own two-sided setting: a sheet with a question mark.
  all.push_back({"2SidedPrinting_PrnDef.gif", 32, 32, [](cairo_t* cr, double, double) {
                   Sheet(cr, 7, 3, 18, 25, kPaper, false);
                   Set(cr, kAccent);
                   cairo_set_line_width(cr, 2.5);
                   // The hook runs clockwise from 198 to 405 degrees. The next call continues the
                   // same path from the arc's end, so hook and stem are stroked as one line.
                   cairo_arc(cr, 16, 12, 4, M_PI * 1.1, M_PI * 2.25);
                   cairo_line_to(cr, 16, 19);
                   cairo_stroke(cr);
                   cairo_rectangle(cr, 14.8, 21.5, 2.5, 2.5);
                   cairo_fill(cr);
                 }});
  // A page whose print moved right, away from the tab edge.
  all.push_back({"ImageOptions_ImageShift.gif", 64, 64, [](cairo_t* cr, double, double) {
                   Sheet(cr, 8, 6, 40, 52, kPaper, false);
                   // 48.5 is the sheet's right edge (8 + 0.5 + 40), so the tab and the page share
                   // that line.
                   cairo_rectangle(cr, 48.5, 14.5, 8, 12);
                   Set(cr, kCover);
                   cairo_fill_preserve(cr);
                   Stroke(cr, kInk);
                   Set(cr, kLines);
                   for (int i = 0; i < 6; ++i) {
                     // The text starts at x = 20, where the tip of the arrow below also ends; move
                     // both together.
                     cairo_rectangle(cr, 20, 14 + i * 7, i == 5 ? 14 : 24, 2);
                     cairo_fill(cr);
                   }
                   Set(cr, kAccent);
                   cairo_set_line_width(cr, 2);
                   cairo_move_to(cr, 10, 54);
                   cairo_line_to(cr, 19, 54);
                   cairo_stroke(cr);
                   cairo_move_to(cr, 20, 54);
                   cairo_line_to(cr, 15, 51);
                   cairo_line_to(cr, 15, 57);
                   cairo_close_path(cr);
                   cairo_fill(cr);
                 }});
  return all;
}

}  // namespace pictures
