// The mouse button: a press, moves with the button held, and the release, as the user
// makes them. A press on a view of the system's own classes (custom_view.h) is tracked by
// its class and a release on the part pressed hits it; a press on a button, check box,
// radio button or picture clicks it on release inside it; a press on a text field gives
// it the focus. While a drag is under way (drag.h) the moves and the release carry it.
#pragma once

#include "platform/toolkit/view.h"

namespace toolkit {

// The button goes down at (x, y) of window. errInvalidWindowRef for a window that is not
// one; paramErr while the button is down already; errControlDisabled for a view the user
// cannot reach (and the press is not held).
[[nodiscard]] OSStatus PressMouse(Window* window, double x, double y);
// The pointer moves to (x, y) with the button down. paramErr when it is not down.
[[nodiscard]] OSStatus DragMouse(Window* window, double x, double y);
// The button comes up at (x, y): the drag under way is dropped there, else the view
// pressed is hit (its class's hit, or its command) when the release is on it. paramErr
// when the button is not down; otherwise noErr, or the error of what the hit did (a
// refused drop is no error of the user's).
[[nodiscard]] OSStatus ReleaseMouse(Window* window, double x, double y);
bool IsMouseButtonDown();
// Where the pointer is while the button is down: true with the point, else false.
bool MouseButtonPosition(double* x, double* y);

// The centre of view in window coordinates.
void ViewCentre(const View& view, double* x, double* y);

}  // namespace toolkit
