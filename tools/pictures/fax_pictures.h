// The button pictures of the fax dialogs: a fax machine with a badge saying what the
// button does to the recipient list.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// Every "ButtonGraphic_..." picture of the fax setup, the dialing-limit alert and the
// recipient dialogs (icon families, and the GIF of the recipient dialogs).
std::vector<Picture> FaxPictures();

}  // namespace pictures
