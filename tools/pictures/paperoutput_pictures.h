// The Paper/Output panel's pictures: one per job type, the two-sided choices and the
// output colour choices, each shown beside its popup.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// Every "JobType_...", "2SidedPrinting_..." and "OutputColor_..." picture, 32 by 32
// points each.
std::vector<Picture> PaperOutputPictures();

}  // namespace pictures
