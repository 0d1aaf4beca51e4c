// The pictures of the stock setup dialogs: the sign that marks the attributes of a
// library paper the advanced selection cannot change, and the tab stock whose printed
// image is shifted onto its tabs.
#pragma once

#include <vector>

#include "tools/pictures/pictures.h"

namespace pictures {

// "NamedPaper_Info.icns" (an icon family, drawn square at each member size) and
// "Paper_Pre-CutTabs_TabMarginShift.gif" (120 by 96 points).
std::vector<Picture> StockSetupPictures();

}  // namespace pictures
