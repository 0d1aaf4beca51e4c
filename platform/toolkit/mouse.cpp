/*
 * Keeps one cursor value and one table of window regions for the whole process, and turns a
 * pointer move into events. MoveMouse walks the content tree for the view under the point and
 * sends it the moved event. It then compares each region's remembered state with the new point and
 * tells the window which ones changed.
 */
#include "platform/toolkit/mouse.h"

#include <map>

#include "platform/toolkit/modal.h"

namespace toolkit {
namespace {

struct Region {
  Window* window;
  Rect bounds;
  bool inside = false;
};

ThemeCursor gCursor = ThemeCursor::kArrow;
std::map<MouseTrackingRef, Region> gRegions;
// Counts up and is not wound back by a release, so an old ref does not come to name a newer
// region.
MouseTrackingRef gNextRegion = 1;

// The right and bottom edges are outside: x 0 with width 10 holds 0 but not 10, so adjoining
// rectangles never share a point.
bool Contains(const Rect& r, double x, double y) {
  return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
}

// The last (topmost) visible view of the tree under the point, or null.
View* ViewAt(View* view, double x, double y) {
  if (!view->isVisible()) return nullptr;
  for (auto it = view->subviews().rbegin(); it != view->subviews().rend(); ++it)
    if (View* hit = ViewAt(it->get(), x, y)) return hit;
  // The content view itself is not a hit, so empty window area gives null.
  return view->kind() != ViewKind::kContent && Contains(view->bounds(), x, y) ? view : nullptr;
}

}  // namespace

ThemeCursor CurrentThemeCursor() {
  return gCursor;
}

void SetThemeCursor(ThemeCursor cursor) {
  gCursor = cursor;
}

OSStatus CreateMouseTrackingRegion(Window* window, const Rect& bounds, MouseTrackingRef* ref) {
  if (!window || !ref) return paramErr;
  *ref = gNextRegion++;
  gRegions[*ref] = Region{window, bounds};
  return noErr;
}

OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef ref) {
  return gRegions.erase(ref) ? noErr : paramErr;
}

void ForgetMouseTrackingRegions(const Window* window) {
  std::erase_if(gRegions, [window](const auto& entry) { return entry.second.window == window; });
}

View* FindViewAt(Window* window, double x, double y) {
  return window ? ViewAt(window->content(), x, y) : nullptr;
}

OSStatus MoveMouse(Window* window, double x, double y) {
  if (!window || !Application::Get().owns(window)) return paramErr;
  Event moved;
  moved.eventClass = kEventClassMouse;
  moved.kind = kEventMouseMoved;
  moved.window = window;
  View* under = ViewAt(window->content(), x, y);
  moved.control = under;
  (void)SendEventToEventTarget(&moved, under ? static_cast<EventTarget*>(under) : window);
  // Copied first: a handler may make or release regions.
  std::vector<std::pair<MouseTrackingRef, bool>> changes;
  for (auto& [ref, region] : gRegions) {
    if (region.window != window) continue;
    const bool inside = Contains(region.bounds, x, y);
    if (inside != region.inside) changes.emplace_back(ref, inside);
    // Stored before any event goes out, so a handler that moves the pointer again compares against
    // this position.
    region.inside = inside;
  }
  for (const auto& [ref, entered] : changes) {
    // An earlier handler may have disposed of the window.
    if (!Application::Get().owns(window)) break;
    Event event;
    event.eventClass = kEventClassMouse;
    event.kind = entered ? kEventMouseEntered : kEventMouseExited;
    event.window = window;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&ref);
    event.parameters[kEventParamMouseTrackingRef].assign(bytes, bytes + sizeof ref);
    (void)SendEventToEventTarget(&event, window);
  }
  return noErr;
}

}  // namespace toolkit
