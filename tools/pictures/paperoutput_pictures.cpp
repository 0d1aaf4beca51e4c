/*
 * Draws the job type, two-sided and output colour pictures and lists them by file name. The
 * pictures are built up from a few shared parts: Sheet for a page, JobSheet and Badge for a page
 * with a mark in its corner, Discs for the colour choices. What is painted later covers what came
 * before, and several pictures rely on that to put paper behind a machine or a mark over a page.
 */
#include "tools/pictures/paperoutput_pictures.h"
#include "tools/pictures/style.h"

#include <cmath>

namespace pictures {
namespace {

constexpr RGB kSheet{1.0, 1.0, 1.0};
constexpr RGB kShade{0.86, 0.87, 0.90};
constexpr RGB kWarm{0.85, 0.55, 0.15};

// The drawings use fixed coordinates, so a change here resizes the canvas but not what is on it.
constexpr int kSize = 32;

// A portrait sheet with a folded corner and a few lines of text.
void Sheet(cairo_t* cr, double x, double y, double w, double h, bool lines = true) {
  const double fold = w / 4;
  cairo_move_to(cr, x + 0.5, y + 0.5);
  cairo_line_to(cr, x + w - fold, y + 0.5);
  cairo_line_to(cr, x + w - 0.5, y + fold);
  cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
  cairo_line_to(cr, x + 0.5, y + h - 0.5);
  cairo_close_path(cr);
  Set(cr, kSheet);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  cairo_move_to(cr, x + w - fold, y + 0.5);
  cairo_line_to(cr, x + w - fold, y + fold);
  cairo_line_to(cr, x + w - 0.5, y + fold);
  Stroke(cr, kInk);
  if (!lines) return;
  // Text starts 3 below the folded corner and keeps 3 from the bottom: the job sheet, y 2 and h
  // 24, gets lines at 9.5, 13, 16.5 and 20.
  for (double ly = y + fold + 3; ly < y + h - 3; ly += 3.5) {
    cairo_move_to(cr, x + 3, ly);
    cairo_line_to(cr, x + w - 4, ly);
    Stroke(cr, kShade, 1.2);
  }
}

// The job sheet every job-type picture starts from, with a badge in the lower right.
void JobSheet(cairo_t* cr) {
  Sheet(cr, 3, 2, 18, 24);
}

void Badge(cairo_t* cr, const RGB& fill) {
  // Spans 14 to 30 both ways, across the job sheet's corner at (21, 26), so the sheet must be
  // drawn first.
  cairo_arc(cr, 22, 22, 8, 0, 2 * M_PI);
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
}

void DrawNormal(cairo_t* cr, double, double) {
  JobSheet(cr);
  cairo_move_to(cr, 18, 22);
  cairo_line_to(cr, 21, 25);
  cairo_line_to(cr, 27, 18);
  Stroke(cr, kAccent, 2.2);
}

void DrawSecure(cairo_t* cr, double, double) {
  JobSheet(cr);
  // A padlock: shackle, then body.
  cairo_arc(cr, 22, 19, 3.5, M_PI, 2 * M_PI);
  Stroke(cr, kInk, 1.8);
  // The shackle's ends stop at y 19, the body's top edge, so painting the body second covers them
  // and joins the two.
  cairo_rectangle(cr, 16.5, 19, 11, 9);
  Set(cr, kWarm);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  cairo_rectangle(cr, 21.2, 22, 1.6, 3);
  Set(cr, kInk);
  cairo_fill(cr);
}

void DrawSampleSet(cairo_t* cr, double, double) {
  // Back to front, each sheet 3 further left and 2 lower; text goes on the front one, as the
  // others are mostly hidden.
  Sheet(cr, 9, 2, 18, 24, false);
  Sheet(cr, 6, 4, 18, 24, false);
  Sheet(cr, 3, 6, 18, 24);
  Badge(cr, kAccent);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11);
  Set(cr, kSheet);
  cairo_move_to(cr, 19, 26);
  cairo_show_text(cr, "1");
}

void DrawDelayed(cairo_t* cr, double, double) {
  JobSheet(cr);
  Badge(cr, kSheet);
  // The white badge serves as a clock face; both hands start at its centre, the upright one 5.5
  // long, the other about 4.5.
  cairo_move_to(cr, 22, 22);
  cairo_line_to(cr, 22, 16.5);
  cairo_move_to(cr, 22, 22);
  cairo_line_to(cr, 26, 24);
  Stroke(cr, kAccent, 1.6);
}

void DrawSaved(cairo_t* cr, double, double) {
  JobSheet(cr);
  // A folder tab and body.
  cairo_move_to(cr, 13.5, 17.5);
  cairo_line_to(cr, 19, 17.5);
  cairo_line_to(cr, 21, 19.5);
  cairo_line_to(cr, 30.5, 19.5);
  cairo_line_to(cr, 30.5, 29.5);
  cairo_line_to(cr, 13.5, 29.5);
  cairo_close_path(cr);
  Set(cr, kWarm);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
}

void DrawFax(cairo_t* cr, double, double) {
  Sheet(cr, 9, 2, 14, 14, false);
  // The machine's top edge at 13.5 covers the paper's end at 16, so the page looks fed into it.
  cairo_rectangle(cr, 3.5, 13.5, 25, 14);
  Set(cr, kShade);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col) {
      cairo_rectangle(cr, 16 + col * 4, 17 + row * 4, 2.5, 2.5);
      Set(cr, kInk);
      cairo_fill(cr);
    }
  cairo_rectangle(cr, 6, 17, 7, 7);
  Set(cr, kAccent);
  cairo_fill(cr);
}

void DrawHold(cairo_t* cr, double, double) {
  JobSheet(cr);
  Badge(cr, kWarm);
  cairo_rectangle(cr, 19, 18, 2.2, 8);
  cairo_rectangle(cr, 22.8, 18, 2.2, 8);
  Set(cr, kSheet);
  cairo_fill(cr);
}

void DrawBackgroundForm(cairo_t* cr, double, double) {
  Sheet(cr, 3, 2, 18, 24, false);
  for (double y = 10; y < 24; y += 4) {
    cairo_rectangle(cr, 5.5, y + 0.5, 13, 3);
    Stroke(cr, kAccent);
  }
  // Drawn last, from x 12, so that the form's boxes show to its left as lying behind it.
  Sheet(cr, 12, 8, 16, 21);
}

// Two sheets, front and back, with the arrow that turns the page over: about the long
// edge (a turn to the side) or the short edge (a turn upwards).
void DrawTwoSided(cairo_t* cr, bool flipShortEdge) {
  Sheet(cr, 12, 2, 16, 21, false);
  Sheet(cr, 4, 8, 16, 21);
  if (flipShortEdge) {
    // In cairo, angles grow clockwise on the screen, so this half circle bulges left, from (25,
    // 25) round to (25, 15).
    cairo_arc(cr, 25, 20, 5, M_PI / 2, 3 * M_PI / 2);
  } else {
    // The negative arc runs from pi back to 0 through the bottom, from (16, 27) round to (26, 27);
    // cairo_arc would go over the top.
    cairo_arc_negative(cr, 21, 27, 5, M_PI, 0);
  }
  Stroke(cr, kAccent, 1.8);
}

void DrawOneSided(cairo_t* cr, double, double) {
  Sheet(cr, 7, 4, 18, 24);
}

void DrawTwoSidedLong(cairo_t* cr, double, double) {
  DrawTwoSided(cr, false);
}

void DrawTwoSidedShort(cairo_t* cr, double, double) {
  DrawTwoSided(cr, true);
}

// Three overlapping discs: the inks of the output.
void Discs(cairo_t* cr, const RGB (&inks)[3]) {
  const double centres[3][2] = {{12, 12}, {20, 12}, {16, 19}};
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, centres[i][0], centres[i][1], 7, 0, 2 * M_PI);
    // At 0.85 opacity the disc beneath shows through faintly, so the order of the inks decides the
    // colours where they overlap.
    cairo_set_source_rgba(cr, inks[i].r, inks[i].g, inks[i].b, 0.85);
    cairo_fill_preserve(cr);
    Stroke(cr, kInk);
  }
}

void DrawColor(cairo_t* cr, double, double) {
  Discs(cr, {{0.0, 0.68, 0.94}, {0.93, 0.0, 0.55}, {1.0, 0.92, 0.0}});
}

void DrawBlackAndWhite(cairo_t* cr, double, double) {
  Discs(cr, {{0.15, 0.15, 0.15}, {0.55, 0.55, 0.55}, {0.85, 0.85, 0.85}});
}

// The printer's own choice: a small printer.
void DrawPrinterDefault(cairo_t* cr, double, double) {
  Sheet(cr, 10, 3, 12, 12, false);
  cairo_rectangle(cr, 4.5, 12.5, 23, 11);
  Set(cr, kShade);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  // Painted over the body's lower edge at 23.5, this sheet seems to come out of the front, while
  // the one drawn first stays behind.
  cairo_rectangle(cr, 9.5, 21.5, 13, 7);
  Set(cr, kSheet);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
  cairo_arc(cr, 24, 16, 1.2, 0, 2 * M_PI);
  Set(cr, kAccent);
  cairo_fill(cr);
}

}  // namespace

std::vector<Picture> PaperOutputPictures() {
  return {
      {"JobType_NormalPrint.gif", kSize, kSize, DrawNormal},
      {"JobType_SecurePrint.gif", kSize, kSize, DrawSecure},
      {"JobType_SampleSet.gif", kSize, kSize, DrawSampleSet},
      {"JobType_DelayPrint.gif", kSize, kSize, DrawDelayed},
      {"JobType_SavedJob.gif", kSize, kSize, DrawSaved},
      {"JobType_Fax.gif", kSize, kSize, DrawFax},
      {"JobType_HoldJob.gif", kSize, kSize, DrawHold},
      {"JobType_BackgroundForm.gif", kSize, kSize, DrawBackgroundForm},
      {"2SidedPrinting_1Sided.gif", kSize, kSize, DrawOneSided},
      {"2SidedPrinting_2Sided.gif", kSize, kSize, DrawTwoSidedLong},
      {"2SidedPrinting_2SidedFlip.gif", kSize, kSize, DrawTwoSidedShort},
      {"OutputColor_Color.gif", kSize, kSize, DrawColor},
      {"OutputColor_BlackandWhite.gif", kSize, kSize, DrawBlackAndWhite},
      {"OutputColor_PrnDef.gif", kSize, kSize, DrawPrinterDefault},
  };
}

}  // namespace pictures
