// The Special Pages panel's button pictures and the pictures of the Covers, Inserts and
// Exceptions dialogs.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// Every "ButtonGraphic_..." icon family of the panel's buttons and every "SpclPgs_..."
// picture of the dialogs, with the dialogs' "use the printer's setting" two-sided picture
// and the image-shift picture.
std::vector<Picture> SpecialPagesPictures();

}  // namespace pictures
