// The best size of a control for its current content, measured with the text engine in
// the fonts the controls are drawn with.
#pragma once

#include "platform/toolkit/view.h"

namespace toolkit {

// *best receives the view's bounds with its origin kept and the width and height that
// fit its title, text or menu items (whole points). Views without text of their own
// (panes, pictures, tabs) answer their current bounds. paramErr for a null argument.
[[nodiscard]] OSStatus GetBestControlRect(const View* view, Rect* best);

}  // namespace toolkit
