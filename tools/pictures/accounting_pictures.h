// The pictures of the accounting bundle: the Accounting panel's status icon.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// "Accounting-On.gif" (codes go with every job) and "Accounting-Off.gif" (none do),
// 32 by 32 points each.
std::vector<Picture> AccountingPictures();

}  // namespace pictures
