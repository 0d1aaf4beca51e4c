#include "tools/pictures/separator_pictures.h"
#include "tools/pictures/style.h"

#include <string>

namespace pictures {
namespace {

constexpr RGB kFilm{0.84, 0.93, 0.99};   // a transparency
constexpr RGB kPrint{0.28, 0.42, 0.62};  // what the job prints on it
constexpr RGB kCopy{0.55, 0.57, 0.6};    // a printed separator's copy of that

constexpr int kSide = 64;
// Four sheets fanned from the top left, the last one in front.
constexpr double kSheetW = 30, kSheetH = 38;
constexpr double kSheetX[] = {4, 11, 18, 25};
constexpr double kSheetY[] = {4, 9, 14, 19};

struct Shade {
  const char* name;
  RGB color;
};
// The paper colours of the stock pictures (a separator is never clear).
constexpr Shade kShades[] = {
    {"White", {1, 1, 1}},
    {"Blue", {0.6, 0.74, 0.96}},
    {"Yellow", {1, 0.93, 0.36}},
    {"Green", {0.62, 0.88, 0.6}},
    {"Pink", {1, 0.76, 0.84}},
    {"Buff", {0.94, 0.85, 0.66}},
    {"Goldenrod", {0.86, 0.65, 0.13}},
    {"Red", {0.92, 0.32, 0.3}},
    {"Ivory", {1, 0.99, 0.88}},
    {"Gray", {0.74, 0.75, 0.77}},
    {"Orange", {1, 0.63, 0.27}},
};

void Sheet(cairo_t* cr, double x, double y, const RGB& fill) {
  cairo_rectangle(cr, x + 0.5, y + 0.5, kSheetW, kSheetH);
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A heading and a few lines of text, in the lower right of the sheet where the sheet in
// front does not hide them.
void Lines(cairo_t* cr, double x, double y, const RGB& ink) {
  Set(cr, ink);
  cairo_rectangle(cr, x + 10, y + 8, 14, 3);
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) {
    cairo_rectangle(cr, x + 10, y + 15 + i * 5, i == 3 ? 10 : 16, 1.5);
    cairo_fill(cr);
  }
}

// A transparency: pale film with the job's print and a streak of light.
void Film(cairo_t* cr, double x, double y) {
  Sheet(cr, x, y, kFilm);
  Lines(cr, x, y, kPrint);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x + 4, y + kSheetH - 4);
  cairo_line_to(cr, x + 9, y + kSheetH - 12);
  cairo_stroke(cr);
}

enum class Separators { kNone, kBlank, kPrinted };

// Transparencies alone, or each followed by a separator sheet.
void DrawStack(cairo_t* cr, Separators separators, const RGB& paper) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < 4; ++i) {
    const bool separator = separators != Separators::kNone && i % 2 == 1;
    if (!separator) {
      Film(cr, kSheetX[i], kSheetY[i]);
      continue;
    }
    Sheet(cr, kSheetX[i], kSheetY[i], paper);
    if (separators == Separators::kPrinted) Lines(cr, kSheetX[i], kSheetY[i], kCopy);
  }
}

Picture Stack(const std::string& name, Separators separators, const RGB& paper) {
  return {"Paper_TransparencySeparators_" + name + ".gif", kSide, kSide,
          [separators, paper](cairo_t* cr, double, double) { DrawStack(cr, separators, paper); }};
}

}  // namespace

std::vector<Picture> SeparatorPictures() {
  std::vector<Picture> all;
  all.push_back(Stack("NoSeps", Separators::kNone, kFilm));
  for (const Shade& s : kShades) {
    all.push_back(Stack(std::string("BlnkSeps-") + s.name, Separators::kBlank, s.color));
    all.push_back(Stack(std::string("PrntdSeps-") + s.name, Separators::kPrinted, s.color));
  }
  return all;
}

}  // namespace pictures
