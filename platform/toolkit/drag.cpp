/*
 * Holds at most one drag in a static owner and turns pointer positions into enter, within, leave
 * and receive calls on custom views. BeginDrag and DropDrag both go through MoveDrag, so a view
 * has had dragEnter before dragReceive reaches it. These calls run view code that may end the
 * drag, so ownership and hover state change before some of them.
 */
#include "platform/toolkit/drag.h"

#include "platform/toolkit/custom_view.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/mouse.h"
#include "platform/toolkit/render.h"

namespace toolkit {

namespace {

std::unique_ptr<Drag>& Current() {
  static std::unique_ptr<Drag> drag;
  return drag;
}

// The view under the point that takes drops: the topmost view there, or a container of
// it, of a class of the system's own.
View* DropTargetAt(Window* window, double x, double y) {
  for (View* v = FindViewAt(window, x, y); v; v = v->parent())
    if (GetCustomView(v)) return v;
  return nullptr;
}

// Looks the address up among live targets without reading through it, so a pointer to a destroyed
// view can be passed.
bool Alive(const View* view) {
  return view && IsEventTargetAlive(view);
}

}  // namespace

const DragFlavor* DragItem::flavor(OSType type) const {
  for (const DragFlavor& f : flavors)
    if (f.type == type) return &f;
  return nullptr;
}

OSStatus BeginDrag(std::unique_ptr<Drag> drag, Window* window, double x, double y) {
  if (!drag || drag->items.empty() || !window || !Application::Get().owns(window) || Current())
    return paramErr;
  // Installed before the first move, because MoveDrag works on the current drag.
  Current() = std::move(drag);
  return MoveDrag(window, x, y);
}

Drag* CurrentDrag() {
  return Current().get();
}

OSStatus MoveDrag(Window* window, double x, double y) {
  Drag* drag = Current().get();
  if (!drag) return badDragRefErr;
  if (!window || !Application::Get().owns(window)) return paramErr;
  View* target = DropTargetAt(window, x, y);
  View* old = Alive(drag->over_) ? drag->over_ : nullptr;
  drag->window_ = window;
  drag->x_ = x;
  drag->y_ = y;
  if (old && old != target) {
    // Cleared before dragLeave, so a view that cancels the drag from there is not told to leave
    // twice.
    drag->over_ = nullptr;
    drag->wanted_ = false;
    if (CustomView* object = GetCustomView(old)) object->dragLeave(*drag);
  }
  // A view told of the drag may have ended it.
  if (Current().get() != drag) return noErr;
  if (!target) return noErr;
  CustomView* object = GetCustomView(target);
  if (target != old) {
    drag->over_ = target;
    drag->wanted_ = object->dragEnter(*drag);
  } else {
    object->dragWithin(*drag);
  }
  return noErr;
}

OSStatus DropDrag(Window* window, double x, double y) {
  if (!Current()) return badDragRefErr;
  if (OSStatus err = MoveDrag(window, x, y)) {
    CancelDrag();
    return err;
  }
  // Taken out first: during dragReceive no drag is current, and the view may begin another. It is
  // null here if a view ended the drag during MoveDrag, which still returns noErr.
  std::unique_ptr<Drag> drag = std::move(Current());
  if (!drag) return badDragRefErr;
  View* target = Alive(drag->over_) ? drag->over_ : nullptr;
  OSStatus result = dragNotAcceptedErr;
  if (target)
    if (CustomView* object = GetCustomView(target)) {
      result = object->dragReceive(*drag);
      // The pointer leaves with the drop, so a view that marked the hover clears it.
      if (Alive(target))
        if (CustomView* still = GetCustomView(target)) still->dragLeave(*drag);
    }
  drag->result_ = result;
  return result;
}

void CancelDrag() {
  // Emptying the slot first makes a nested CancelDrag from dragLeave do nothing.
  std::unique_ptr<Drag> drag = std::move(Current());
  if (!drag) return;
  if (Alive(drag->over_))
    if (CustomView* object = GetCustomView(drag->over_)) object->dragLeave(*drag);
}

void DrawDragFeedback(const Window& window, graphics::Context& context) {
  const Drag* drag = Current().get();
  if (!drag || drag->window() != &window || !drag->image.draw) return;
  // Shifts window coordinates past the frame and title bar: x 100 with offsetX -8 gives 92 +
  // kWindowFrame.
  const Rect box{drag->x() + drag->image.offsetX + kWindowFrame,
                 drag->y() + drag->image.offsetY + kTitleBarHeight, drag->image.size.width,
                 drag->image.size.height};
  drag->image.draw(context, box);
}

}  // namespace toolkit
