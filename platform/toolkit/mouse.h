// The mouse pointer: the cursor the application shows, regions of a window that report
// the pointer entering and leaving them, and the user moving the pointer.
#pragma once

#include <cstdint>

#include "platform/toolkit/view.h"

namespace toolkit {

inline constexpr OSType kEventClassMouse = FourCC("mous");
inline constexpr std::uint32_t kEventMouseMoved = 5;
inline constexpr std::uint32_t kEventMouseEntered = 8;
inline constexpr std::uint32_t kEventMouseExited = 9;
// The parameter of entered and exited events: the region's MouseTrackingRef.
inline constexpr OSType kEventParamMouseTrackingRef = FourCC("mtrf");

enum class ThemeCursor { kArrow, kPointingHand };

// The cursor shown now; the arrow until someone sets another.
ThemeCursor CurrentThemeCursor();
void SetThemeCursor(ThemeCursor cursor);

using MouseTrackingRef = std::uint64_t;
// A region of window (window coordinates): when the pointer comes into it or leaves it,
// the window gets an entered or exited event carrying *ref. paramErr for a null window
// or out argument.
[[nodiscard]] OSStatus CreateMouseTrackingRegion(Window* window, const Rect& bounds,
                                                 MouseTrackingRef* ref);
// paramErr when ref names no region (any more); regions of a disposed window are gone.
[[nodiscard]] OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef ref);

// Releases every region of window; DisposeWindow calls it.
void ForgetMouseTrackingRegions(const Window* window);

// The topmost visible view of window under (x, y), window coordinates; null for none.
View* FindViewAt(Window* window, double x, double y);

// The user moves the pointer to (x, y) in window: a mouse-moved event to the topmost
// visible view under it (and on up the chain; to the window when no view is there),
// then an exited event for each region it left and an entered event for each it came
// into. paramErr for a window that is not one.
[[nodiscard]] OSStatus MoveMouse(Window* window, double x, double y);

}  // namespace toolkit
