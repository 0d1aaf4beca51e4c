// Colour swatches: small colour wells (view class "com.ombrel.colorswatch") that show a
// colour in a bevel frame. A click, or the space bar while the well has the focus, opens
// the colour picker; a colour can be dragged out of a well onto another or dropped onto
// it from elsewhere. Every change of colour by the user sends the well's command to its
// window, so a dialog reacts as it does to a button.
#pragma once

#include <cstdint>

#include "platform/toolkit/custom_view.h"
#include "platform/toolkit/standard_dialogs.h"

inline constexpr char kColorSwatchClassID[] = "com.ombrel.colorswatch";
// The view's kind, as its 'kind' data item gives it.
inline constexpr OSType kColorSwatchKind = FourCC("cSwh");
// Data items: the colour (6 bytes, an RGBColor) read and written; the kind (8 bytes, the
// signature and kind) read only.
inline constexpr OSType kColorSwatchColorTag = FourCC("colr");
inline constexpr OSType kColorSwatchKindTag = FourCC("kind");
// The flavour of a colour in a drag: the 6 bytes of an RGBColor.
inline constexpr OSType kColorSwatchFlavor = FourCC("colr");
// The colour area: the bounds inset by 5 on every side. The whole view is
// toolkit::kControlButtonPart.
inline constexpr toolkit::ControlPartCode kColorSwatchColorPart = 26;

// Registers the class (once), makes a well of colour in window's content view with frame
// (window coordinates). *view receives it (borrowed). paramErr for a null window or out
// argument; else the toolkit's error.
[[nodiscard]] OSStatus HIColorSwatchCreate(toolkit::Window* window, const toolkit::Rect& frame,
                                           const toolkit::RGBColor& colour, toolkit::View** view);
// Reads the colour. paramErr for a null argument; the data item's error for a view that
// is not a well.
[[nodiscard]] OSStatus HIColorSwatchGetColor(toolkit::View* view, toolkit::RGBColor* colour);
// Sets the colour and redraws the well; sends no command. Errors as above.
[[nodiscard]] OSStatus HIColorSwatchSetColor(toolkit::View* view, const toolkit::RGBColor& colour);

// Whether the well is highlighted (pressed) or has a droppable colour over it now.
bool HIColorSwatchIsHighlighted(const toolkit::View* view);
bool HIColorSwatchIsHovered(const toolkit::View* view);
