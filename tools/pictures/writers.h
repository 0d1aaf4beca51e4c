// Writing drawn pictures as GIF, PNG and icon-family (.icns) files.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace pictures {

// Writes an ARGB32 surface as a GIF: colours go to a fixed palette (a 6x6x6 cube and a
// grey ramp), pixels under half opacity to the transparent entry. False with a reason
// in *error when the file cannot be written.
bool WriteGIF(cairo_surface_t* surface, const std::string& path, std::string* error);
// Writes an ARGB32 surface as PNG.
bool WritePNG(cairo_surface_t* surface, const std::string& path, std::string* error);
// Writes an icon family from members of 16, 32 and 128 pixels square (any may be null):
// 16 and 32 as RLE colour plus 8-bit mask elements, 128 as an embedded PNG.
bool WriteIconFamily(cairo_surface_t* icon16, cairo_surface_t* icon32, cairo_surface_t* icon128,
                     const std::string& path, std::string* error);

}  // namespace pictures
