/*
 * Builds the finishing and booklet pictures and draws them with cairo. A Finishing value says what
 * the sheet carries, and Flat, Folded and Booklet pair a file name with a lambda that keeps its
 * own copy of that value, so nothing is drawn until the picture's draw function is called.
 * DrawFlat reads the staples and holes, DrawFolded the fold, its text and its booklet staples.
 * Coordinates are for a 32 by 32 box; Booklet doubles the scale to fill its larger canvas.
 */
#include "tools/pictures/finishing_pictures.h"

#include <cmath>
#include <string>

#include "tools/pictures/style.h"

namespace pictures {
namespace {

constexpr RGB kSheet{1.0, 1.0, 1.0};
constexpr RGB kShade{0.86, 0.87, 0.90};
constexpr RGB kMetal{0.45, 0.47, 0.52};
constexpr int kSize = 32;

// What the sheet carries: staples along its left edge, holes beside them, a fold.
enum class Staples { kNone, kOne, kTwo, kMany };
enum class Fold { kNone, kC, kZ, kZHalf, kBooklet };

struct Finishing {
  // Initialisers below such as {s.staples, h.holes} go by position, so staples and holes must stay
  // the first two members; the designated ones need their fields in declared order too.
  Staples staples = Staples::kNone;
  int holes = 0;
  Fold fold = Fold::kNone;
  bool bookletStaple = false;
  bool layout = false;  // two pages side by side on the sheet
};

void SheetAt(cairo_t* cr, double x, double y, double w, double h) {
  // The half-unit inset puts the outline on pixel centres, where a thin line stays sharp: x 6 and
  // w 20 give edges at 6.5 and 25.5.
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  Set(cr, kSheet);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
}

void TextLines(cairo_t* cr, double x, double y, double w, double h) {
  for (double ly = y + 4; ly < y + h - 2; ly += 3.5) {
    cairo_move_to(cr, x, ly);
    cairo_line_to(cr, x + w, ly);
    Stroke(cr, kShade, 1.2);
  }
}

void Staple(cairo_t* cr, double x, double y, bool vertical) {
  if (vertical) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y + 5);
  } else {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + 5, y);
  }
  Stroke(cr, kMetal, 1.8);
}

void Hole(cairo_t* cr, double x, double y) {
  cairo_arc(cr, x, y, 1.4, 0, 2 * M_PI);
  Set(cr, kInk);
  cairo_fill(cr);
}

void DrawFlat(cairo_t* cr, const Finishing& f) {
  SheetAt(cr, 6, 3, 20, 26);
  TextLines(cr, 12, 6, 11, 22);
  switch (f.staples) {
    case Staples::kOne:
      // A single staple goes slantwise over the top left corner, so it is drawn here and not by
      // Staple, which draws upright or level ones.
      cairo_move_to(cr, 8, 9);
      cairo_line_to(cr, 12, 5);
      Stroke(cr, kMetal, 1.8);
      break;
    case Staples::kTwo:
      Staple(cr, 9, 8, true);
      Staple(cr, 9, 19, true);
      break;
    case Staples::kMany:
      // The staples are 5 long and start 6 apart, at 5, 11, 17 and 23, so the last ends at 28,
      // inside the sheet.
      for (double y : {6.0, 12.0, 18.0, 24.0}) Staple(cr, 9, y - 1, true);
      break;
    case Staples::kNone:
      break;
  }
  // Holes sit between the staples and the text.
  const double span = 18;
  // Holes spread evenly from y 7 to 25: two give 7 and 25, three give 7, 16 and 25, four give 7,
  // 13, 19 and 25. One hole would sit at 16; testing for more than one avoids dividing by zero.
  for (int i = 0; i < f.holes; ++i)
    Hole(cr, 10.5 + (f.staples == Staples::kNone ? 0 : 0.5),
         7 + (f.holes > 1 ? span * i / (f.holes - 1) : span / 2));
}

// A sheet folded as the fold says, seen from its edge on the sheet's face.
void DrawFolded(cairo_t* cr, const Finishing& f) {
  // Staples and holes are ignored here, and Fold::kNone draws nothing, so a flat sheet has to go
  // through DrawFlat.
  switch (f.fold) {
    case Fold::kC: {
      SheetAt(cr, 4, 6, 24, 20);
      cairo_move_to(cr, 12, 6);
      cairo_line_to(cr, 12, 26);
      cairo_move_to(cr, 20, 6);
      cairo_line_to(cr, 20, 26);
      Stroke(cr, kAccent, 1.2);
      cairo_move_to(cr, 8, 28.5);
      cairo_curve_to(cr, 4, 28.5, 4, 30.5, 8, 30.5);
      cairo_line_to(cr, 24, 30.5);
      Stroke(cr, kInk, 1);
      break;
    }
    case Fold::kZ:
    case Fold::kZHalf: {
      // The half fold puts its creases in the left part, at 8 and 12, and leaves the right part,
      // from 16, as a flat page with text. The full fold spreads them to 12 and 20.
      const double w = f.fold == Fold::kZHalf ? 12 : 24;
      SheetAt(cr, 4, 6, w, 20);
      cairo_move_to(cr, 4 + w / 3, 6);
      cairo_line_to(cr, 4 + w / 3, 26);
      cairo_move_to(cr, 4 + 2 * w / 3, 6);
      cairo_line_to(cr, 4 + 2 * w / 3, 26);
      Stroke(cr, kAccent, 1.2);
      if (f.fold == Fold::kZHalf) {
        SheetAt(cr, 16, 6, 12, 20);
        TextLines(cr, 18, 9, 8, 16);
      }
      cairo_move_to(cr, 6, 28);
      cairo_line_to(cr, 14, 31);
      cairo_line_to(cr, 22, 28);
      cairo_line_to(cr, 28, 31);
      Stroke(cr, kInk, 1);
      break;
    }
    case Fold::kBooklet: {
      // An open booklet: two pages meeting at the fold.
      cairo_move_to(cr, 16, 8);
      cairo_line_to(cr, 3, 5);
      cairo_line_to(cr, 3, 27);
      cairo_line_to(cr, 16, 30);
      cairo_line_to(cr, 29, 27);
      cairo_line_to(cr, 29, 5);
      cairo_close_path(cr);
      Set(cr, kSheet);
      cairo_fill_preserve(cr);
      Stroke(cr, kInk);
      // The crease goes on after the fill, which would cover it, and the staples come later still
      // to lie on top of it.
      cairo_move_to(cr, 16, 8);
      cairo_line_to(cr, 16, 30);
      Stroke(cr, kAccent, 1.4);
      if (f.layout) {
        TextLines(cr, 6, 8, 7, 18);
        TextLines(cr, 19, 8, 7, 18);
      }
      if (f.bookletStaple)
        for (double y : {12.0, 22.0}) Staple(cr, 16, y, true);
      break;
    }
    case Fold::kNone:
      break;
  }
}

void DrawBookletLayout(cairo_t* cr) {
  SheetAt(cr, 2, 7, 28, 19);
  cairo_move_to(cr, 16, 7);
  cairo_line_to(cr, 16, 26);
  Stroke(cr, kShade, 1);
  TextLines(cr, 5, 9, 8, 16);
  TextLines(cr, 19, 9, 8, 16);
}

Picture Flat(std::string name, Finishing f) {
  return {std::move(name), kSize, kSize, [f](cairo_t* cr, double, double) { DrawFlat(cr, f); }};
}

Picture Folded(std::string name, Finishing f) {
  return {std::move(name), kSize, kSize, [f](cairo_t* cr, double, double) { DrawFolded(cr, f); }};
}

// The booklet dialog's pictures: the same drawings twice the size, with page borders
// drawn around the two pages when asked.
Picture Booklet(std::string name, Finishing f, bool layout, bool outlines) {
  // The layout parameter and f.layout are separate: the parameter picks the flat two-page drawing
  // and allows the borders, while f.layout puts text on the open booklet. BookletPictures sets
  // both together.
  return {std::move(name), 2 * kSize, 2 * kSize,
          [f, layout, outlines](cairo_t* cr, double, double) {
            cairo_scale(cr, 2, 2);
            if (f.fold == Fold::kNone) {
              if (layout)
                DrawBookletLayout(cr);
              else
                DrawFlat(cr, f);
            } else {
              DrawFolded(cr, f);
            }
            if (layout && outlines) {
              // The borders mirror each other about the centre line at 16: x 4 gives 4 to 14 and
              // 18 to 28, x 5 gives 5 to 15 and 17 to 27.
              const double x = f.fold == Fold::kNone ? 4 : 5;
              cairo_rectangle(cr, x, 9, 10, 15);
              cairo_rectangle(cr, 32 - x - 10, 9, 10, 15);
              Stroke(cr, kAccent, 0.6);
            }
          }};
}

}  // namespace

std::vector<Picture> BookletPictures() {
  std::vector<Picture> all;
  // A null part stands for no fold and must be tested before it joins a string. It yields
  // BookletCreation_None.gif, BookletCreation_Booklet.gif and
  // BookletCreation_Booklet-Outlines.gif.
  const struct {
    const char* part;
    Finishing finishing;
  } folds[] = {{nullptr, {}},
               {"Fold", {.fold = Fold::kBooklet}},
               {"Fold-Staple", {.fold = Fold::kBooklet, .bookletStaple = true}}};
  for (const auto& f : folds) {
    all.push_back(Booklet(std::string("BookletCreation_") + (f.part ? f.part : "None") + ".gif",
                          f.finishing, false, false));
    Finishing withLayout = f.finishing;
    withLayout.layout = true;
    const std::string base =
        std::string("BookletCreation_Booklet") + (f.part ? std::string("-") + f.part : "");
    all.push_back(Booklet(base + ".gif", withLayout, true, false));
    all.push_back(Booklet(base + "-Outlines.gif", withLayout, true, true));
  }
  return all;
}

std::vector<Picture> FinishingPictures() {
  std::vector<Picture> all;
  all.push_back(Flat("OfficeFinishing_None.gif", {}));
  const struct {
    const char* part;
    Staples staples;
  } staples[] = {{"1St", Staples::kOne}, {"2St", Staples::kTwo}, {"4St", Staples::kMany}};
  const struct {
    const char* part;
    int holes;
  } holes[] = {{"2Hp", 2}, {"3Hp", 3}, {"4Hp", 4}};
  // Each staple choice is made alone and with every hole choice, 3 times 4 pictures, with names
  // such as OfficeFinishing_2St&3Hp.gif.
  for (const auto& s : staples) {
    all.push_back(Flat(std::string("OfficeFinishing_") + s.part + ".gif", {s.staples}));
    for (const auto& h : holes)
      all.push_back(Flat(std::string("OfficeFinishing_") + s.part + "&" + h.part + ".gif",
                         {s.staples, h.holes}));
  }
  for (const auto& h : holes)
    all.push_back(
        Flat(std::string("OfficeFinishing_") + h.part + ".gif", {Staples::kNone, h.holes}));
  all.push_back(Folded("OfficeFinishing_CFold.gif", {.fold = Fold::kC}));
  all.push_back(Folded("OfficeFinishing_ZFold.gif", {.fold = Fold::kZ}));
  all.push_back(Folded("ProductionFinishing_ZFold_Half_Left.gif", {.fold = Fold::kZHalf}));
  all.push_back(Folded("OfficeFinishing_Bklt_Fold.gif", {.fold = Fold::kBooklet}));
  all.push_back(
      Folded("OfficeFinishing_Bklt_Fold_Layout.gif", {.fold = Fold::kBooklet, .layout = true}));
  all.push_back(Folded("OfficeFinishing_BKlt_Fold&Stple.gif",
                       {.fold = Fold::kBooklet, .bookletStaple = true}));
  all.push_back(Folded("OfficeFinishing_Bklt_Fold&Stpl_Layout.gif",
                       {.fold = Fold::kBooklet, .bookletStaple = true, .layout = true}));
  all.push_back({"OfficeFinishing_Bklt_Layout.gif", kSize, kSize,
                 [](cairo_t* cr, double, double) { DrawBookletLayout(cr); }});
  return all;
}

}  // namespace pictures
