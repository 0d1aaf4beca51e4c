/*
 * Draws the Image Options pictures and the two logos of the About dialog, and lists them by file
 * name. The option pictures use fixed coordinates in a 32 by 32 box and ignore the size passed to
 * them, while the logos place their parts from it. Related pictures share a helper and differ in
 * its argument: Landscape takes a cell size, Letter a mirror flag. Nothing is drawn until a listed
 * function is called with a cairo context.
 */
#include "tools/pictures/imageoptions_pictures.h"

#include <cmath>

#include "tools/pictures/style.h"

namespace pictures {
namespace {

constexpr RGB kSheet{1.0, 1.0, 1.0};
constexpr RGB kShade{0.86, 0.87, 0.90};
constexpr RGB kCyan{0.0, 0.68, 0.87};
constexpr RGB kMagenta{0.85, 0.10, 0.55};
constexpr RGB kYellow{0.98, 0.85, 0.10};
constexpr RGB kBlack{0.10, 0.10, 0.12};

constexpr int kSize = 32;

void Frame(cairo_t* cr, double x, double y, double w, double h, const RGB& fill) {
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
}

// A landscape with a sun over two hills, drawn fine or coarse: what print quality shows.
void Landscape(cairo_t* cr, double step) {
  Frame(cr, 3, 5, 26, 22, kSheet);
  cairo_save(cr);
  // The clip lies just inside the frame and would cut the cells of a step that does not divide 24
  // and 20; 4, 2 and 1 all do, giving 30, 120 and 480 cells.
  cairo_rectangle(cr, 4, 6, 24, 20);
  cairo_clip(cr);
  for (double x = 4; x < 28; x += step)
    for (double y = 6; y < 26; y += step) {
      const double cx = x + step / 2, cy = y + step / 2;
      // A cell is coloured by its centre alone, which makes a coarse grid look blocky: at step 4
      // the sun is just the three cells centred on (22, 8), (18, 12) and (22, 12).
      const bool sun = std::hypot(cx - 21, cy - 11) < 4;
      const bool hill = cy > 20 - 5 * std::sin((cx - 4) / 24 * M_PI);
      if (!sun && !hill) continue;
      Set(cr, sun ? kYellow : kAccent);
      cairo_rectangle(cr, x, y, step, step);
      cairo_fill(cr);
    }
  cairo_restore(cr);
}

void DrawQualityDraft(cairo_t* cr, double, double) {
  Landscape(cr, 4);
}
void DrawQualityStandard(cairo_t* cr, double, double) {
  Landscape(cr, 2);
}
void DrawQualityEnhanced(cairo_t* cr, double, double) {
  Landscape(cr, 1);
}

// A drop of ink, full or with a saving badge.
void Drop(cairo_t* cr, double level) {
  cairo_move_to(cr, 14, 3);
  cairo_curve_to(cr, 20, 12, 24, 16, 24, 21);
  cairo_arc(cr, 14, 21, 10, 0, M_PI);
  cairo_curve_to(cr, 4, 16, 8, 12, 14, 3);
  cairo_close_path(cr);
  Set(cr, kSheet);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_rectangle(cr, 0, 31 - 28 * level, 32, 32);
  Set(cr, kBlack);
  cairo_fill(cr);
  cairo_restore(cr);
  Stroke(cr, kInk);
}

void DrawTonerSaverOn(cairo_t* cr, double, double) {
  Drop(cr, 0.45);
  // A leaf: ink is saved.
  cairo_move_to(cr, 21, 30);
  cairo_curve_to(cr, 21, 22, 26, 18, 31, 18);
  cairo_curve_to(cr, 31, 25, 27, 30, 21, 30);
  Set(cr, RGB{0.25, 0.65, 0.30});
  cairo_fill_preserve(cr);
  Stroke(cr, kInk);
}
void DrawTonerSaverOff(cairo_t* cr, double, double) {
  Drop(cr, 1.0);
}

// Four ink swatches: the CMYK source.
void DrawCMYKSource(cairo_t* cr, double, double) {
  const RGB inks[] = {kCyan, kMagenta, kYellow, kBlack};
  for (int i = 0; i < 4; ++i) Frame(cr, 3 + (i % 2) * 13, 3 + (i / 2) * 13, 13, 13, inks[i]);
}

// A colour wheel over a sheet: colour corrected for output.
void DrawOutputColor(cairo_t* cr, double, double) {
  Frame(cr, 2, 8, 20, 22, kSheet);
  const RGB inks[] = {kCyan, kMagenta, kYellow};
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, 20, 12);
    // The arc joins itself to the current point with a straight line, so starting at the centre
    // and closing the path gives a pie slice of 120 degrees.
    cairo_arc(cr, 20, 12, 10, i * 2 * M_PI / 3, (i + 1) * 2 * M_PI / 3);
    cairo_close_path(cr);
    Set(cr, inks[i]);
    cairo_fill(cr);
  }
  cairo_arc(cr, 20, 12, 10, 0, 2 * M_PI);
  Stroke(cr, kInk);
}

// An "F" on a sheet, as printed or mirrored.
void Letter(cairo_t* cr, bool mirrored) {
  Frame(cr, 5, 2, 22, 28, kSheet);
  cairo_save(cr);
  if (mirrored) {
    // x becomes 32 - x, which moves the stem from 12 to 20 and the arm's end from 22 to 10. The
    // sheet spans 5 to 27, even about 16, so it needs no mirroring.
    cairo_translate(cr, 32, 0);
    cairo_scale(cr, -1, 1);
  }
  cairo_move_to(cr, 12, 25);
  cairo_line_to(cr, 12, 7);
  cairo_line_to(cr, 22, 7);
  cairo_move_to(cr, 12, 15);
  cairo_line_to(cr, 19, 15);
  // Points are transformed as they are added and the path is not part of the saved state, so the
  // letter outlives the restore and is stroked at the plain scale.
  cairo_restore(cr);
  Stroke(cr, mirrored ? kAccent : kInk, 3);
}
void DrawInvertOff(cairo_t* cr, double, double) {
  Letter(cr, false);
}
void DrawInvertMirror(cairo_t* cr, double, double) {
  Letter(cr, true);
  // The mirror's axis.
  cairo_move_to(cr, 16, 1);
  cairo_line_to(cr, 16, 31);
  const double dash[] = {2, 2};
  cairo_set_dash(cr, dash, 2, 0);
  Stroke(cr, kInk);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// A scale from light to dark.
void DrawLightenDarken(cairo_t* cr, double, double) {
  for (int i = 0; i < 5; ++i) {
    const double grey = 0.95 - i * 0.2;
    // Boxes are 6.6 wide but 5.6 apart, so the outlines of neighbours fall on the same line; the
    // greys run 0.95, 0.75, 0.55, 0.35, 0.15.
    Frame(cr, 2 + i * 5.6, 8, 6.6, 16, RGB{grey, grey, grey});
  }
}

// The maker's logo: an umbrella over the name.
void DrawCorporateLogo(cairo_t* cr, double w, double h) {
  const double cx = w / 2, top = 6, r = h * 0.38;
  cairo_arc(cr, cx, top + r, r, M_PI, 2 * M_PI);
  // Four small arcs, each r / 2 wide, run back from right to left and scallop the lower edge. At i
  // 3 the arc starts at cx + r, where the canopy ended, so the path stays unbroken.
  for (int i = 3; i >= -3; i -= 2) cairo_arc_negative(cr, cx + i * r / 4, top + r, r / 4, 0, M_PI);
  cairo_close_path(cr);
  Set(cr, kAccent);
  cairo_fill_preserve(cr);
  Stroke(cr, kInk, 1.5);
  cairo_move_to(cr, cx, top + r);
  cairo_line_to(cr, cx, h - 10);
  cairo_arc_negative(cr, cx - 4, h - 10, 4, 0, M_PI);
  Stroke(cr, kInk, 2);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, h * 0.22);
  cairo_text_extents_t extents;
  // The face and size must be set before this, as the measured width places the text about 6 units
  // from the right edge.
  cairo_text_extents(cr, "OMBREL", &extents);
  cairo_move_to(cr, w - extents.width - 6, h - 8);
  Set(cr, kInk);
  cairo_show_text(cr, "OMBREL");
}

// The suite's logo: three stacked sheets and the suite's name.
void DrawSuiteLogo(cairo_t* cr, double w, double h) {
  for (int i = 2; i >= 0; --i)
    Frame(cr, 6 + i * 5, 6 + i * 4, h * 0.45, h * 0.6, i ? kShade : kSheet);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_ITALIC, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, h * 0.3);
  // The rearmost sheet ends at 16 + 0.45 h, so the name starts 8 units clear of it at any height.
  cairo_move_to(cr, h * 0.45 + 24, h * 0.62);
  Set(cr, kAccent);
  cairo_show_text(cr, "Lumwick");
  (void)w;
}

}  // namespace

std::vector<Picture> ImageOptionsPictures() {
  return {
      {"ImageOptions_ImgQual_TonerSaver.gif", kSize, kSize, DrawQualityDraft},
      {"ImageOptions_ImgQual_Standard.gif", kSize, kSize, DrawQualityStandard},
      {"ImageOptions_ImgQual_Enhanced.gif", kSize, kSize, DrawQualityEnhanced},
      {"ImageOptions_TonerSaver_On.gif", kSize, kSize, DrawTonerSaverOn},
      {"ImageOptions_TonerSaver_Off.gif", kSize, kSize, DrawTonerSaverOff},
      {"ImageOptions_ColorCorrection_CMYKSourceColor.gif", kSize, kSize, DrawCMYKSource},
      {"ImageOptions_ColorCorrection_OutputColor.gif", kSize, kSize, DrawOutputColor},
      {"ImageOptions_InvertImage_Mirror.gif", kSize, kSize, DrawInvertMirror},
      {"ImageOptions_InvertImage_Off.gif", kSize, kSize, DrawInvertOff},
      {"ImageOptions_LightenDarken.gif", kSize, kSize, DrawLightenDarken},
  };
}

std::vector<Picture> AboutPictures() {
  return {
      {"Ombrel_Corporate_Logo.gif", 160, 64, DrawCorporateLogo},
      {"Ombrel_Lumwick_Logo.gif", 180, 48, DrawSuiteLogo},
  };
}

}  // namespace pictures
