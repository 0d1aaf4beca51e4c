// The stock pictures: a sheet (or envelope, tab sheet, reloaded stack) in each paper
// colour, and the transparent overlays drawn over it for punching, labels, coating,
// weight and the rest. Every overlay is drawn in the frame of the sheet it goes on.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// Every "Paper_..." picture, 64 by 64 points each.
std::vector<Picture> StockPictures();

}  // namespace pictures
