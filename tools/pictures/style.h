// The house style of the bundle's pictures: flat fills, one outline ink, one accent
// colour, shared by every picture source so the pictures look of one family.
#pragma once

#include <cairo.h>

namespace pictures {

struct RGB {
  double r, g, b;
};

// Outlines and lines of text.
inline constexpr RGB kInk{0.27, 0.29, 0.33};
// Arrows, badges and whatever the picture is about.
inline constexpr RGB kAccent{0.16, 0.45, 0.76};

// Makes c the source colour.
inline void Set(cairo_t* cr, const RGB& c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Strokes the current path in c.
inline void Stroke(cairo_t* cr, const RGB& c, double width = 1) {
  Set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

}  // namespace pictures
