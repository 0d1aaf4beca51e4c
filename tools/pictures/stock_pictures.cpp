/*
 * Builds the paper pictures in two layers: bases, which show a kind of stock in one colour, and
 * overlays, which hold only the marks of a property. The layers are tied together by the shared
 * sheet and envelope coordinates, so an overlay's marks fall in the right place over a base of the
 * same size. Small painters each draw one mark, and combined overlays call several of them in turn
 * on the same context, where a line setting made by one stays in force for the next. The list
 * holds closures that paint only when called.
 */
#include "tools/pictures/stock_pictures.h"
#include "tools/pictures/style.h"

#include <cmath>
#include <string>

namespace pictures {
namespace {

constexpr RGB kHole{0.32, 0.33, 0.36};
constexpr RGB kShine{0.62, 0.78, 0.95};
constexpr RGB kRecycle{0.16, 0.58, 0.3};
constexpr RGB kBadge{0.45, 0.3, 0.7};
constexpr RGB kPrint{0.5, 0.52, 0.56};
constexpr RGB kBox{0.58, 0.42, 0.25};

constexpr int kSide = 64;
// Where the sheet lies; overlays are drawn in this frame.
constexpr double kSheetX = 14, kSheetY = 6, kSheetW = 36, kSheetH = 52, kEar = 8;
// Where the envelope lies.
constexpr double kEnvX = 6, kEnvY = 16, kEnvW = 52, kEnvH = 34;

// The name becomes part of the file name and is also what DrawBase tests to find the clear stock.
struct Shade {
  const char* name;
  RGB color;
};
constexpr Shade kShades[] = {
    {"White", {1, 1, 1}},         {"Blue", {0.6, 0.74, 0.96}},       {"Yellow", {1, 0.93, 0.36}},
    {"Green", {0.62, 0.88, 0.6}}, {"Pink", {1, 0.76, 0.84}},         {"Clear", {0.88, 0.95, 0.99}},
    {"Buff", {0.94, 0.85, 0.66}}, {"Goldenrod", {0.86, 0.65, 0.13}}, {"Red", {0.92, 0.32, 0.3}},
    {"Ivory", {1, 0.99, 0.88}},   {"Gray", {0.74, 0.75, 0.77}},      {"Orange", {1, 0.63, 0.27}},
};

// A sheet with its top right corner folded over.
void Sheet(cairo_t* cr, double x, double y, double w, double h, const RGB& fill) {
  // The outline cuts the corner off along the fold's diagonal; the second stroke adds the ear's
  // other two sides. Width and height must therefore exceed kEar.
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + w - kEar, y);
  cairo_line_to(cr, x + w, y + kEar);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, x + w - kEar, y);
  cairo_line_to(cr, x + w - kEar, y + kEar);
  cairo_line_to(cr, x + w, y + kEar);
  cairo_stroke(cr);
}

// A clear sheet shows light passing through: two pale streaks.
void ClearStreaks(cairo_t* cr, double x, double y, double w, double h) {
  // Both streaks run from lower left to upper right at fixed insets. On the standard sheet the
  // first goes from (20, 48) to (40, 20); on the flatter envelope, from (12, 40) to (48, 30).
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, x + 6, y + h - 10);
  cairo_line_to(cr, x + w - 10, y + 14);
  cairo_move_to(cr, x + 12, y + h - 6);
  cairo_line_to(cr, x + w - 4, y + 22);
  cairo_stroke(cr);
}

// Only builds the path; the caller fills or strokes it. Cairo joins the four corner arcs with
// straight sides by itself, and r must not exceed half of w or h.
void RoundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, the first arc would be joined by a line to any current point left in
  // the path.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

enum class Family { kPlain, kEnvelope, kFullCutTab, kPreCutTab, kReloaded };

void DrawBase(cairo_t* cr, Family family, const Shade& shade) {
  // Compares the text through std::string, since == on two char pointers would compare addresses.
  const bool clear = std::string(shade.name) == "Clear";
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  switch (family) {
    case Family::kEnvelope: {
      RoundedBox(cr, kEnvX, kEnvY, kEnvW, kEnvH, 2);
      Set(cr, shade.color);
      cairo_fill_preserve(cr);
      Set(cr, kInk);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      // The flap and the folds.
      cairo_move_to(cr, kEnvX + 1, kEnvY + 1);
      // The flap's point lies at (32, 35.72). The lower folds stop at x = 25.76 and 38.24, y =
      // 31.3, within about a quarter unit of the flap's edges, so they seem to run under it.
      // Change these fractions together.
      cairo_line_to(cr, kEnvX + kEnvW / 2, kEnvY + kEnvH * 0.58);
      cairo_line_to(cr, kEnvX + kEnvW - 1, kEnvY + 1);
      cairo_move_to(cr, kEnvX + 1, kEnvY + kEnvH - 1);
      cairo_line_to(cr, kEnvX + kEnvW * 0.38, kEnvY + kEnvH * 0.45);
      cairo_move_to(cr, kEnvX + kEnvW - 1, kEnvY + kEnvH - 1);
      cairo_line_to(cr, kEnvX + kEnvW * 0.62, kEnvY + kEnvH * 0.45);
      cairo_stroke(cr);
      if (clear) ClearStreaks(cr, kEnvX, kEnvY, kEnvW, kEnvH);
      // The envelope is the one family that returns here; the others go on to the common sheet
      // after the switch.
      return;
    }
    // Both tab families are painted before the sheet, which then covers the part of the tab that
    // reaches under it. Here that is one unit: the tab starts at x = 49 and the sheet ends at 50.
    case Family::kFullCutTab:
      // The whole right edge stands out as one tab.
      cairo_rectangle(cr, kSheetX + kSheetW - 1, kSheetY + kEar + 2, 6, kSheetH - kEar - 4);
      Set(cr, shade.color);
      cairo_fill_preserve(cr);
      Set(cr, kInk);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    // This tab starts at x = 47, three units under the sheet, enough to hide its rounded left
    // corners of radius 2.
    case Family::kPreCutTab:
      // One tab of a set, high on the right edge.
      RoundedBox(cr, kSheetX + kSheetW - 3, kSheetY + 14, 9, 12, 2);
      Set(cr, shade.color);
      cairo_fill_preserve(cr);
      Set(cr, kInk);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
    case Family::kReloaded:
      // A sheet behind the front one: paper that goes through the printer again.
      Sheet(cr, kSheetX + 5, kSheetY - 4, kSheetW, kSheetH, shade.color);
      break;
    case Family::kPlain:
      break;
  }
  Sheet(cr, kSheetX, kSheetY, kSheetW, kSheetH, shade.color);
  if (clear) ClearStreaks(cr, kSheetX, kSheetY, kSheetW, kSheetH);
}

// ---- Overlay pieces, in the sheet's frame.

void Holes(cairo_t* cr, double x, const double* ys, int n) {
  // ys must hold at least n centres. Each hole is filled on its own, as arcs left in one path
  // would be joined by lines.
  Set(cr, kHole);
  for (int i = 0; i < n; ++i) {
    cairo_arc(cr, x, ys[i], 2.4, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void Gloss(cairo_t* cr) {
  // The round cap stays set after this returns, so a reload arrow drawn after the gloss gets
  // rounded arc ends too.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Set(cr, kShine);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, kSheetX + 6, kSheetY + kSheetH - 8);
  cairo_line_to(cr, kSheetX + kSheetW - 8, kSheetY + 14);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, kSheetX + 14, kSheetY + kSheetH - 5);
  cairo_line_to(cr, kSheetX + kSheetW - 4, kSheetY + 26);
  cairo_stroke(cr);
  // A sparkle.
  const double cx = kSheetX + kSheetW - 9, cy = kSheetY + 16;
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, cx - 4, cy);
  cairo_line_to(cr, cx + 4, cy);
  cairo_move_to(cr, cx, cy - 4);
  cairo_line_to(cr, cx, cy + 4);
  cairo_stroke(cr);
}

// A weight with its handle, low on the right: heavy stock.
void Weight(cairo_t* cr) {
  // The weight spans x from 33.5 to 46.5, which leaves the lower left free for the reload arrow or
  // the tag.
  const double x = kSheetX + kSheetW - 16, y = kSheetY + kSheetH - 15;
  Set(cr, kInk);
  cairo_set_line_width(cr, 1.6);
  cairo_arc(cr, x + 6, y + 3, 3, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 2, y + 5);
  cairo_line_to(cr, x + 10, y + 5);
  cairo_line_to(cr, x + 12.5, y + 13);
  cairo_line_to(cr, x - 0.5, y + 13);
  cairo_close_path(cr);
  cairo_fill(cr);
}

// A round arrow, low on the left: the second pass of reloaded paper.
void ReloadArrow(cairo_t* cr) {
  const double cx = kSheetX + 9, cy = kSheetY + kSheetH - 9;
  Set(cr, kAccent);
  cairo_set_line_width(cr, 1.8);
  // Sweeps 270 degrees clockwise from -18 degrees, leaving a quarter open. The head sits at the
  // starting angle, so ax and ay must repeat the centre, radius and angle used here.
  cairo_arc(cr, cx, cy, 5, -M_PI * 0.1, M_PI * 1.4);
  cairo_stroke(cr);
  const double ax = cx + 5 * std::cos(-M_PI * 0.1), ay = cy + 5 * std::sin(-M_PI * 0.1);
  cairo_move_to(cr, ax - 3.5, ay - 1);
  cairo_line_to(cr, ax + 1, ay + 3.5);
  cairo_line_to(cr, ax + 2.5, ay - 3);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void LabelGrid(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0.38, 0.44, 0.56);
  cairo_set_line_width(cr, 1);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 2; ++col) {
      // The columns start at x = 18 and 33 and the rows at y = 17, 27, 37 and 47. The first row
      // clears the folded corner, which ends at 14, and the last ends at 54.5, inside the sheet.
      RoundedBox(cr, kSheetX + 4 + col * 15, kSheetY + 11 + row * 10, 12, 7.5, 2);
      cairo_stroke(cr);
    }
}

// A round badge with a short text in it, in the middle of the sheet.
void Badge(cairo_t* cr, const char* text, const RGB& color) {
  const double cx = kSheetX + kSheetW / 2, cy = kSheetY + kSheetH / 2 + 4;
  Set(cr, color);
  cairo_arc(cr, cx, cy, 10, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 13);
  cairo_text_extents_t e;
  // The measurement depends on the font and size chosen above, so those calls must come first.
  cairo_text_extents(cr, text, &e);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Centres the ink rather than the advance width. For a glyph 6 wide with x_bearing 1, the origin
  // goes to cx - 4 and the ink spans cx - 3 to cx + 3; y_bearing does the same for the height.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, text);
}

void Recycled(cairo_t* cr) {
  const double cx = kSheetX + kSheetW / 2, cy = kSheetY + kSheetH / 2 + 3, r = 9;
  Set(cr, kRecycle);
  cairo_set_line_width(cr, 2.4);
  for (int i = 0; i < 3; ++i) {
    // Three arcs 120 degrees apart. Each starts 0.25 radians late and is 0.7 short of a full
    // third; the arrowhead takes about 0.42 of that gap, so it does not reach the next arc.
    const double a0 = -M_PI / 2 + i * 2 * M_PI / 3 + 0.25;
    const double a1 = a0 + 2 * M_PI / 3 - 0.7;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, a0, a1);
    cairo_stroke(cr);
    // The arrowhead at the end of each arc, pointing along it.
    const double hx = cx + r * std::cos(a1), hy = cy + r * std::sin(a1);
    const double tx = -std::sin(a1), ty = std::cos(a1);  // direction of travel
    // The normal points outwards from the centre; the head's base runs 3.5 to either side along
    // it, and its tip lies 4 ahead along the tangent.
    const double nx = std::cos(a1), ny = std::sin(a1);
    cairo_move_to(cr, hx + tx * 4, hy + ty * 4);
    cairo_line_to(cr, hx + nx * 3.5, hy + ny * 3.5);
    cairo_line_to(cr, hx - nx * 3.5, hy - ny * 3.5);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
}

void PrePrinted(cairo_t* cr) {
  Set(cr, kAccent);
  cairo_rectangle(cr, kSheetX + 4, kSheetY + 5, 8, 8);
  cairo_fill(cr);
  Set(cr, kPrint);
  cairo_set_line_width(cr, 1);
  // The rules are only added to the path here; the stroke after the box draws them all. The sixth
  // lies at offset 44.5, the same height as the top of the box.
  for (int i = 0; i < 6; ++i) {
    cairo_move_to(cr, kSheetX + 4, kSheetY + 19.5 + i * 5);
    cairo_line_to(cr, kSheetX + kSheetW - 5, kSheetY + 19.5 + i * 5);
  }
  // A box for filling in.
  cairo_rectangle(cr, kSheetX + 4.5, kSheetY + 50.5 - 6, kSheetW - 10, 5);
  cairo_stroke(cr);
}

void Letterhead(cairo_t* cr) {
  Set(cr, kAccent);
  cairo_arc(cr, kSheetX + 8, kSheetY + 8, 4, 0, 2 * M_PI);
  cairo_fill(cr);
  // The bar is centred on the disc's height and ends at x = 40, short of the folded corner, which
  // begins at 42.
  cairo_rectangle(cr, kSheetX + 14, kSheetY + 6, 12, 4);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, kSheetX + 3, kSheetY + 15.5);
  cairo_line_to(cr, kSheetX + kSheetW - 3, kSheetY + 15.5);
  cairo_stroke(cr);
}

void Ordered(cairo_t* cr) {
  // Three stacked tabs numbered in order.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 9);
  for (int i = 0; i < 3; ++i) {
    const double y = kSheetY + 14 + i * 12;
    RoundedBox(cr, kSheetX + 8, y, 20, 9, 2);
    Set(cr, i == 0 ? kAccent : kBadge);
    cairo_fill(cr);
    // A one-character string with its terminator, from "1" to "3"; the sum works for single digits
    // only.
    const char text[2] = {static_cast<char>('1' + i), 0};
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, kSheetX + 15, y + 7.5);
    cairo_show_text(cr, text);
  }
}

void Rough(cairo_t* cr) {
  Set(cr, kPrint);
  // A fixed scatter of grains.
  unsigned seed = 12345;
  for (int i = 0; i < 90; ++i) {
    // A fixed seed and wrapping unsigned arithmetic give the same grains on every run. A signed
    // type would make the overflow undefined.
    seed = seed * 1103515245u + 12345u;
    // Drops the low bits, which repeat quickly in this kind of generator. The remainder keeps x
    // from 17 to 46 and y from 16 to 55, within the sheet; with 32-bit unsigned the first grain
    // has x = 35.
    const double x = kSheetX + 3 + (seed >> 8) % 30;
    seed = seed * 1103515245u + 12345u;
    const double y = kSheetY + 10 + (seed >> 8) % 40;
    cairo_rectangle(cr, x, y, 1.4, 1.4);
  }
  cairo_fill(cr);
}

void Archive(cairo_t* cr) {
  const double x = kSheetX + 6, y = kSheetY + 8;
  Set(cr, kBox);
  cairo_rectangle(cr, x, y, 18, 5);
  cairo_fill(cr);
  // The body starts one unit below the lid, and that gap is left unpainted to separate them.
  cairo_rectangle(cr, x + 1.5, y + 6, 15, 11);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, x + 6, y + 8.5, 6, 2.5);
  cairo_fill(cr);
}

void Tag(cairo_t* cr) {
  // A small label tag beside the weight: heavy labels.
  const double x = kSheetX + 5, y = kSheetY + kSheetH - 16;
  // The tag ends at x = 33, just left of the weight. It occupies the same corner as the reload
  // arrow, so the two would collide in one overlay.
  cairo_set_source_rgb(cr, 0.38, 0.44, 0.56);
  cairo_set_line_width(cr, 1.2);
  RoundedBox(cr, x, y, 14, 9, 2);
  cairo_stroke(cr);
  cairo_arc(cr, x + 3.5, y + 4.5, 1.2, 0, 2 * M_PI);
  cairo_fill(cr);
}

// The shade is copied into the closure; its name still points at a string literal, which lives as
// long as the program.
Picture Base(Family family, const char* familyName, const Shade& shade) {
  return {std::string("Paper_") + familyName + "-" + shade.name + ".gif", kSide, kSide,
          [family, shade](cairo_t* cr, double, double) { DrawBase(cr, family, shade); }};
}

// Paints no sheet of its own, only what draw adds. A name such as "Labels" gives
// "Paper_Overlay-Labels.gif".
Picture Overlay(const std::string& name, std::function<void(cairo_t*)> draw) {
  return {"Paper_Overlay-" + name + ".gif", kSide, kSide,
          [draw](cairo_t* cr, double, double) { draw(cr); }};
}

}  // namespace

std::vector<Picture> StockPictures() {
  std::vector<Picture> all;
  const struct {
    Family family;
    const char* name;
  } families[] = {{Family::kPlain, "Plain"},
                  {Family::kEnvelope, "Envelope"},
                  {Family::kFullCutTab, "FullCutTab"},
                  {Family::kPreCutTab, "Pre-CutTab"},
                  {Family::kReloaded, "Reloaded"}};
  // Five families in twelve shades give 60 bases, grouped by family.
  for (const auto& f : families)
    for (const Shade& s : kShades) all.push_back(Base(f.family, f.name, s));

  // Hole centres at y = 17, 32 and 47 on the sheet and 24, 33 and 42 on the envelope. The closures
  // below copy the arrays, as these locals are gone by the time anything is drawn.
  const double sheetHoles[] = {kSheetY + 11, kSheetY + kSheetH / 2, kSheetY + kSheetH - 11};
  const double envelopeHoles[] = {kEnvY + 8, kEnvY + kEnvH / 2, kEnvY + kEnvH - 8};
  all.push_back(Overlay("Recycled", Recycled));
  all.push_back(Overlay("Labels", LabelGrid));
  all.push_back(
      Overlay("HolePunched", [sheetHoles](cairo_t* cr) { Holes(cr, kSheetX + 5, sheetHoles, 3); }));
  all.push_back(Overlay("HolePunchedEnvelope",
                        [envelopeHoles](cairo_t* cr) { Holes(cr, kEnvX + 5, envelopeHoles, 3); }));
  all.push_back(Overlay("LightweightGloss", Gloss));
  all.push_back(Overlay("Pre-Printed", PrePrinted));
  all.push_back(Overlay("OrderedStock", Ordered));
  all.push_back(Overlay("Letterhead", Letterhead));
  for (int i = 1; i <= 7; ++i) {
    // The closure keeps its own copy of the string, so the c_str() pointer is valid while the
    // badge is drawn.
    const std::string digit = std::to_string(i);
    all.push_back(
        Overlay("Custom" + digit, [digit](cairo_t* cr) { Badge(cr, digit.c_str(), kBadge); }));
  }
  all.push_back(Overlay("Other", [](cairo_t* cr) { Badge(cr, "?", kPrint); }));
  all.push_back(Overlay("LablesHeavyweight", [](cairo_t* cr) {
    Tag(cr);
    Weight(cr);
  }));
  all.push_back(Overlay("HeavyweightReloaded", [](cairo_t* cr) {
    Weight(cr);
    ReloadArrow(cr);
  }));
  all.push_back(Overlay("LightweightGlossReloaded", [](cairo_t* cr) {
    Gloss(cr);
    ReloadArrow(cr);
  }));
  all.push_back(Overlay("HeavyweightGloss", [](cairo_t* cr) {
    Gloss(cr);
    Weight(cr);
  }));
  all.push_back(Overlay("HeavyweightGlossReloaded", [](cairo_t* cr) {
    // The gloss goes first so that its long streaks stay beneath the weight and the arrow.
    Gloss(cr);
    Weight(cr);
    ReloadArrow(cr);
  }));
  all.push_back(Overlay("RoughSurface", Rough));
  all.push_back(Overlay("Archival", Archive));
  all.push_back(Overlay("Heavyweight", Weight));
  return all;
}

}  // namespace pictures
