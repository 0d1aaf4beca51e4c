// Spin controls: a little-arrows control holding a 32-bit value with its range, bound to
// an edit field that shows the value as a decimal number of the user's locale, scaled
// by a number of digits after the point. Typing, the arrows and an optional slider all
// end in the arrows' value; the field, a mirroring control and a preview follow it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/toolkit/events.h"
#include "platform/toolkit/view.h"

// The binding's control properties, under the creator 'SPIN'. On the arrows:
inline constexpr OSType kSpinCreator = FourCC("SPIN");
inline constexpr OSType kSpinEditTag = FourCC("edit");      // int32: the field's ID number
inline constexpr OSType kSpinDecimalsTag = FourCC("decs");  // int32: digits after the point
inline constexpr OSType kSpinAngleTag = FourCC("angl");     // present: text ends with U+02DA
inline constexpr OSType kSpinPercentTag = FourCC("perc");   // present: text ends with "%"
inline constexpr OSType kSpinValidTag = FourCC("vald");     // bool: the last text was valid
inline constexpr OSType kSpinOtherTag = FourCC("othr");     // int32: a mirroring control
inline constexpr OSType kSpinRedrawTag = FourCC("xdrw");    // View*: redrawn on each change
// On the field and a slider: the arrows' ID number (same signature).
inline constexpr OSType kSpinArrowsTag = FourCC("arro");

// The degree sign of angles (U+02DA, ring above).
inline constexpr char kSpinDegreeSign[] = "\u02DA";

// Binds arrows to the field its 'edit' names: installs the spin handler on the field
// (once) and makes SpinControlArrowsActionProc the arrows' action routine (in any case).
// paramErr without arrows; else the status of finding the field
// (errControlPropertyNotFound, errUnknownControl) or noErr.
[[nodiscard]] OSStatus CreateSpinControl(toolkit::View* arrows);
// Does nothing: the handlers live and go with the controls. Returns noErr.
[[nodiscard]] OSStatus DisposeSpinControl(toolkit::View* arrows);
// Sets the value and brings the preview, the field (formatted in the current locale,
// input valid again) and the mirroring control up to date. paramErr, with a beep and
// nothing else changed, when the arrows clamp the value (out of range) or are null.
[[nodiscard]] OSStatus SetSpinControlValue(toolkit::View* arrows, std::int32_t value);
// True only when 'vald' is present and true.
bool SpinControlIsInputValid(const toolkit::View* arrows);
// The arrows named by the field's 'arro', or null. Borrowed.
toolkit::View* SpinControlGetRelatedArrows(const toolkit::View* field);
// Whether typed text may enter a spin field: all of it editing keys, or all of it
// digits, the locale's decimal separator and minus sign.
bool SpinControlValidateInput(std::string_view utf8);
// Reads the field's text into the arrows' value (clamped): empty text is 0; 'vald' says
// whether the number was in range. Text that is not a number leaves the value as it was
// and marks the input invalid; a number beyond 32 bits saturates and is invalid.
void SpinControlValidate(toolkit::View* field);
// The arrows' action routine: one step up or down within the range (a beep at either
// end), then a tick's wait, so a held arrow repeats steadily.
void SpinControlArrowsActionProc(toolkit::View* arrows, toolkit::ControlPartCode part);
// A bound slider's action routine: the arrows take the slider's value.
void SpinSliderActionProc(toolkit::View* slider, toolkit::ControlPartCode part);
// Filters text input to a spin field and validates what lands in it. For dialogs that
// bind their fields themselves.
OSStatus SpinControlTextInputEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                                          void* userData);
// The field's handler: text input as above; on gaining or losing the focus the field is
// written again in its canonical form.
OSStatus SpinControlEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                                 void* userData);
