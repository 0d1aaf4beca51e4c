// Drag and drop of typed data between views: a drag carries items, each with data in one
// or more flavours, and a picture that follows the pointer. Views of the system's own
// classes (custom_view.h) are told when a drag enters, moves within, leaves or is dropped
// on them, and say whether they take it.
//
// One drag at a time: it starts from a press being tracked (or from a test standing in
// for another application) and ends with the release that drops it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

inline constexpr OSStatus dragNotAcceptedErr = -1857;  // the view under the drop refused it
inline constexpr OSStatus cantGetFlavorErr = -1854;    // an item lacks the flavour asked for
inline constexpr OSStatus badDragRefErr = -1850;       // no drag is under way

struct DragFlavor {
  OSType type = 0;
  std::vector<std::uint8_t> bytes;
};

struct DragItem {
  std::uint32_t reference = 0;
  std::vector<DragFlavor> flavors;
  // The first flavour of that type, or null. Borrowed.
  const DragFlavor* flavor(OSType type) const;
};

// The picture shown under the pointer: size points, its top left at the pointer moved by
// offset, drawn by draw into the box it is given.
struct DragImage {
  graphics::Size size;
  double offsetX = 0, offsetY = 0;
  std::function<void(graphics::Context&, const Rect&)> draw;
};

class Drag {
 public:
  std::vector<DragItem> items;
  DragImage image;
  View* source = nullptr;  // the view it started from; null for another application

  // Where the pointer is (window coordinates of window) and the view it is over.
  Window* window() const { return window_; }
  double x() const { return x_; }
  double y() const { return y_; }
  View* over() const { return over_; }
  // Whether the view under the pointer said it would take the drop.
  bool dropWanted() const { return wanted_; }
  // What the drop came to once it ended: noErr taken, dragNotAcceptedErr refused.
  OSStatus result() const { return result_; }

 private:
  friend OSStatus MoveDrag(Window*, double, double);
  friend OSStatus DropDrag(Window*, double, double);
  friend void CancelDrag();
  Window* window_ = nullptr;
  double x_ = 0, y_ = 0;
  View* over_ = nullptr;
  bool wanted_ = false;
  OSStatus result_ = dragNotAcceptedErr;
};

// Starts drag with the pointer at (x, y) of window. paramErr for a null drag or window,
// a drag without items, or while another drag is under way.
[[nodiscard]] OSStatus BeginDrag(std::unique_ptr<Drag> drag, Window* window, double x, double y);
// The drag under way, or null. Borrowed.
Drag* CurrentDrag();
// The pointer moves to (x, y) of window with the drag: the view it leaves is told, then
// the view it comes to (enter) or stays over (within). badDragRefErr with no drag.
[[nodiscard]] OSStatus MoveDrag(Window* window, double x, double y);
// The drag is dropped at (x, y): the view there receives it. Returns the drop's result
// (noErr, dragNotAcceptedErr for no view that takes drops or a view that refused it, or
// the view's error); the drag is over either way. badDragRefErr with no drag.
[[nodiscard]] OSStatus DropDrag(Window* window, double x, double y);
// Ends the drag under way, if any, without a drop.
void CancelDrag();
// Draws the picture of a drag under way over window, into a picture of the window made by
// DrawWindow. Nothing when no drag is over window.
void DrawDragFeedback(const Window& window, graphics::Context& context);

}  // namespace toolkit
