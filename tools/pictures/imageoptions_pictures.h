// The pictures of the Image Options panel (beside its settings) and of the About dialog
// (the maker's logo and the suite's logo).
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// Every "ImageOptions_..." picture, 32 by 32 points each.
std::vector<Picture> ImageOptionsPictures();
// "Ombrel_Corporate_Logo.gif" and "Ombrel_Lumwick_Logo.gif".
std::vector<Picture> AboutPictures();

}  // namespace pictures
