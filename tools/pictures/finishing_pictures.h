// The finishing pictures of the Paper/Output panel: staples, holes and folds on a sheet,
// each shown beside the finishing menu or the staple and punch popups.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// Every "OfficeFinishing_..." picture and the half-sheet Z-fold, 32 by 32 points each.
std::vector<Picture> FinishingPictures();
// Every "BookletCreation_..." picture of the booklet dialog, 64 by 64 points each.
std::vector<Picture> BookletPictures();

}  // namespace pictures
