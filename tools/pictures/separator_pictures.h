// The transparency-separator pictures: a fanned stack of transparencies, alone or with a
// blank or printed paper sheet after each, the paper in each colour a stock can have.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// Every "Paper_TransparencySeparators_..." picture, 64 by 64 points each.
std::vector<Picture> SeparatorPictures();

}  // namespace pictures
