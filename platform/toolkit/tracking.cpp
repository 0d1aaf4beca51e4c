/*
 * Simulates the mouse button for the toolkit. One shared record holds the press: PressMouse fills
 * it, DragMouse updates the pointer and ReleaseMouse empties it, so calls must come in that order
 * and a second press is refused until the release. The press settles which view is tracked, and
 * the release decides whether that view is hit. A drag under way takes over both the moves and the
 * release.
 */
#include "platform/toolkit/tracking.h"

#include "platform/toolkit/actions.h"
#include "platform/toolkit/custom_view.h"
#include "platform/toolkit/drag.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/mouse.h"

namespace toolkit {

namespace {

struct Press {
  bool down = false;
  Window* window = nullptr;
  View* view = nullptr;  // the view tracking the press, or null
  ControlPartCode part = kControlNoPart;
  bool dragged = false;  // a drag started while the press was tracked
  double x = 0, y = 0;   // where the pointer is
};

Press& Current() {
  static Press press;
  return press;
}

bool Reachable(const View* view) {
  return view->isVisible() && view->isEnabled() && view->isActive();
}

bool Contains(const Rect& r, double x, double y) {
  // The right and bottom edges are outside, so adjoining views do not both contain a point on
  // their shared edge.
  return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
}

bool ClickedOnRelease(const View& view) {
  switch (view.kind()) {
    case ViewKind::kPushButton:
    case ViewKind::kBevelButton:
    case ViewKind::kCheckBox:
    case ViewKind::kRadioButton:
    case ViewKind::kImageView:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ViewCentre(const View& view, double* x, double* y) {
  *x = view.bounds().x + view.bounds().width / 2;
  *y = view.bounds().y + view.bounds().height / 2;
}

bool IsMouseButtonDown() {
  return Current().down;
}

bool MouseButtonPosition(double* x, double* y) {
  if (!Current().down) return false;
  *x = Current().x;
  *y = Current().y;
  return true;
}

OSStatus PressMouse(Window* window, double x, double y) {
  if (!window || !Application::Get().owns(window)) return errInvalidWindowRef;
  Press& press = Current();
  if (press.down) return paramErr;
  View* view = FindViewAt(window, x, y);
  // The press goes to the innermost view of a class of the system's own, if any.
  for (View* v = view; v; v = v->parent())
    if (GetCustomView(v)) {
      view = v;
      break;
    }
  // Refused before the record is written, so the button stays up and no release is due.
  if (view && !Reachable(view)) return errControlDisabled;
  // The record is filled before any view code runs, so trackPress already finds the button down.
  press = Press{true, window, nullptr, kControlNoPart, false, x, y};
  if (!view) return noErr;
  if (CustomView* object = GetCustomView(view)) {
    const ControlPartCode part = object->hitTest(x, y);
    if (part == kControlNoPart) return noErr;
    press.view = view;
    press.part = part;
    object->trackPress(part, x, y);
    return noErr;
  }
  // press.view stays null here, so the later release does nothing more to the field.
  if (view->isTextField()) return window->setFocus(view);
  if (ClickedOnRelease(*view)) press.view = view;
  return noErr;
}

OSStatus DragMouse(Window* window, double x, double y) {
  Press& press = Current();
  if (!press.down) return paramErr;
  if (!window || !Application::Get().owns(window)) return errInvalidWindowRef;
  press.x = x;
  press.y = y;
  if (CurrentDrag()) return MoveDrag(window, x, y);
  // Code run since the press may have disposed of the view, so it is checked before it is used.
  if (press.view && IsEventTargetAlive(press.view))
    if (CustomView* object = GetCustomView(press.view)) {
      object->trackMove(x, y);
      // Remembered because the drag may be over before the release, which must still not count as
      // a hit.
      if (CurrentDrag()) press.dragged = true;
    }
  return noErr;
}

OSStatus ReleaseMouse(Window* window, double x, double y) {
  Press& press = Current();
  if (!press.down) return paramErr;
  // The record is copied and emptied before any handler runs, so a hit that runs further mouse
  // input starts with the button up.
  const Press was = press;
  press = Press{};
  if (!window || !Application::Get().owns(window)) {
    CancelDrag();
    return errInvalidWindowRef;
  }
  if (CurrentDrag()) {
    // A press that became a drag is over with the drop: no hit.
    (void)DropDrag(window, x, y);
    return noErr;
  }
  if (!was.view || !IsEventTargetAlive(was.view) || was.window != window) return noErr;
  View* view = was.view;
  if (CustomView* object = GetCustomView(view)) {
    const ControlPartCode part = was.dragged ? kControlNoPart : object->trackRelease(x, y);
    if (part == kControlNoPart) return noErr;
    Event hit;
    hit.eventClass = kEventClassControl;
    hit.kind = kEventControlHit;
    hit.control = view;
    hit.window = window;
    hit.part = part;
    OSStatus result = SendEventToEventTarget(&hit, view);
    // The view's command is the fallback for an unhandled hit; the handler may have disposed of
    // the view, hence the second check.
    if (result == eventNotHandledErr && IsEventTargetAlive(view) && view->command() != 0)
      result = ProcessCommand(view, view->command());
    return result == eventNotHandledErr ? noErr : result;
  }
  if (!Contains(view->bounds(), x, y)) return noErr;
  return ClickView(view);
}

}  // namespace toolkit
