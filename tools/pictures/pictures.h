// The pictures of the features bundle, drawn at build time.
//
// Each picture is one row: its exact file name (whose extension picks the format: .gif,
// .png or .icns), its size, and the function that draws it into a box of that size.
// Icon families are drawn once per member size into a square box.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace pictures {

struct Picture {
  std::string name;
  int width, height;
  std::function<void(cairo_t* cr, double width, double height)> draw;
};

// Every picture of the features bundle.
std::vector<Picture> FeaturesPictures();

// Draws the picture and encodes it in the format its name gives into *bytes. False with
// a reason naming the picture in *error.
bool EncodePicture(const Picture& picture, std::string* bytes, std::string* error);

// Draws the picture and writes it under directory/name through WritePictureFile
// (writers.h). False with a reason in *error.
bool WritePicture(const Picture& picture, const std::string& directory, std::string* error);

}  // namespace pictures
