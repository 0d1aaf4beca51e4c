// Drawing windows as the user would see them, and writing them out as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/context.h"
#include "platform/toolkit/view.h"

namespace toolkit {

// Height of the title bar drawn above a window's content, and the frame around it.
inline constexpr int kTitleBarHeight = 22;
inline constexpr int kWindowFrame = 1;

// Draws the window (frame, title bar and every visible view) into context, whose size
// should be WindowImageSize. A view whose draw event a handler answers with noErr is left
// to that handler. Disabled and inactive views are drawn greyed.
void DrawWindow(Window& window, graphics::Context& context);
// Where the tabs of a tab control are drawn, in window coordinates, one per tab in order;
// empty for another kind.
std::vector<Rect> TabBounds(const View& tabControl);
// The size in points of the picture of a window.
graphics::Size WindowImageSize(const Window& window);
// Draws the window into a new bitmap and encodes it as PNG into *bytes (replaced).
// paramErr for a null window or out argument, memFullErr when the bitmap cannot be made,
// else the encoder's result.
[[nodiscard]] OSStatus WindowPNG(Window* window, std::vector<std::uint8_t>* bytes);
// Draws the window into a new bitmap and writes it to path. paramErr for a null window,
// memFullErr when the bitmap cannot be made, else the write's result.
[[nodiscard]] OSStatus WriteWindowPNG(Window* window, const std::string& path);

}  // namespace toolkit
