// Encoding drawn pictures as GIF, PNG and icon-family (.icns) files, and writing them.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace pictures {

// Encodes an ARGB32 surface as a GIF into *bytes: colours go to a fixed palette (a 6x6x6
// cube and a grey ramp), pixels under half opacity to the transparent entry. False with
// a reason in *error.
bool EncodeGIF(cairo_surface_t* surface, std::string* bytes, std::string* error);
// Encodes an ARGB32 surface as PNG into *bytes. False with a reason in *error.
bool EncodePNG(cairo_surface_t* surface, std::string* bytes, std::string* error);
// Encodes an icon family into *bytes from members of 16, 32 and 128 pixels square (any
// may be null): 16 and 32 as RLE colour plus 8-bit mask elements, 128 as an embedded
// PNG. False with a reason in *error for a member of the wrong size.
bool EncodeIconFamily(cairo_surface_t* icon16, cairo_surface_t* icon32, cairo_surface_t* icon128,
                      std::string* bytes, std::string* error);

// Writes bytes to path through cf::WriteFileAtomically (never half-written; only a
// regular file or a new name is replaced). False with a line naming path in *error.
bool WritePictureFile(const std::string& path, const std::string& bytes, std::string* error);

// Encode, then WritePictureFile; false with a line naming path in *error.
bool WriteGIF(cairo_surface_t* surface, const std::string& path, std::string* error);
bool WritePNG(cairo_surface_t* surface, const std::string& path, std::string* error);
bool WriteIconFamily(cairo_surface_t* icon16, cairo_surface_t* icon32, cairo_surface_t* icon128,
                     const std::string& path, std::string* error);

}  // namespace pictures
