// Reading back what a window draws, for tests of panels and dialogs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/context.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/view.h"

namespace window_pixels {

// The pixels of the view's box as the window draws them, and how many of them differ
// from the window's background.
struct Box {
  std::vector<std::uint32_t> pixels;
  int painted = 0;
};

inline Box Pixels(toolkit::Window* window, const toolkit::View* view) {
  Box box;
  const graphics::Size size = toolkit::WindowImageSize(*window);
  auto context =
      graphics::Context::CreateBitmap(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!context || !view) return box;
  toolkit::DrawWindow(*window, *context);
  const int ox = toolkit::kWindowFrame, oy = toolkit::kTitleBarHeight + toolkit::kWindowFrame;
  const graphics::Color background = context->pixel(ox + 2, static_cast<int>(size.height) - 40);
  const toolkit::Rect b = view->bounds();
  for (int y = static_cast<int>(b.y); y < static_cast<int>(b.bottom()); ++y)
    for (int x = static_cast<int>(b.x); x < static_cast<int>(b.right()); ++x) {
      const graphics::Color p = context->pixel(ox + x, oy + y);
      box.pixels.push_back(static_cast<std::uint32_t>(p.r * 255) << 16 |
                           static_cast<std::uint32_t>(p.g * 255) << 8 |
                           static_cast<std::uint32_t>(p.b * 255));
      if (p.r != background.r || p.g != background.g || p.b != background.b) ++box.painted;
    }
  return box;
}

}  // namespace window_pixels
