// Shared vocabulary of the dialog toolkit: status codes, control identifiers, event
// classes and kinds, data tags and the standard commands.
#pragma once

#include <cstdint>

#include "platform/cf/fourcc.h"
#include "platform/cf/status.h"
#include "platform/graphics/context.h"

namespace toolkit {

class View;
class Window;
class Menu;

using Rect = graphics::Rect;

// A view is found by its signature (four characters) and a number.
struct ControlID {
  OSType signature = 0;
  std::int32_t id = 0;
  bool operator==(const ControlID&) const = default;
};

// Status codes.
inline constexpr OSStatus eventNotHandledErr = -9874;   // a handler leaves the event to the next
inline constexpr OSStatus eventLoopQuitErr = -9876;     // a modal loop was asked to end
inline constexpr OSStatus errInvalidWindowRef = -5600;  // no window, or one not shown
inline constexpr OSStatus errControlPropertyNotFound = -5603;
inline constexpr OSStatus errDataNotSupported = -30582;  // a data tag the view does not have
inline constexpr OSStatus errUnknownControl = -30584;    // no view with that identifier
inline constexpr OSStatus errControlIsNotEmbedder = -30590;
inline constexpr OSStatus errCantEmbedIntoSelf = -30594;  // the container is inside the view
inline constexpr OSStatus errControlDisabled = -30597;    // a click on a hidden or disabled view
inline constexpr OSStatus kLayoutFileNotFoundErr = -10960;
inline constexpr OSStatus kLayoutWrongTypeErr = -10961;  // a layout that does not describe windows
inline constexpr OSStatus kLayoutObjectNotFoundErr = -10962;
inline constexpr OSStatus kLayoutMalformedErr = -10963;  // a layout that does not parse
inline constexpr OSStatus kScriptExhaustedErr = -9880;   // the scripted user has no action left
inline constexpr OSStatus kScriptMismatchErr = -9881;    // the next action is for another window
inline constexpr OSStatus kHelpBookNotRegisteredErr = -10791;
inline constexpr OSStatus errDataBrowserPropertyNotFound = -4979;  // a list column it lacks
// An event lacks a parameter its handler needs (a command without its menu item).
inline constexpr OSStatus eventParameterNotFoundErr = -9870;

// Event classes and kinds.
inline constexpr OSType kEventClassControl = FourCC("cntl");
inline constexpr std::uint32_t kEventControlHit = 1;
inline constexpr std::uint32_t kEventControlDraw = 4;
// The view gains (part other than kControlFocusNoPart) or loses the keyboard focus; sent
// after the focus moved, to the view losing it first.
inline constexpr std::uint32_t kEventControlSetFocusPart = 7;
// The view is going away; sent to its own handlers only, while it is still whole.
inline constexpr std::uint32_t kEventControlDispose = 1001;
// A combo box's list item was chosen; its text is the field's text now.
inline constexpr OSType kEventClassHIComboBox = FourCC("hicb");
inline constexpr std::uint32_t kEventComboBoxListItemSelected = 1;
inline constexpr OSType kEventClassCommand = FourCC("cmds");
inline constexpr std::uint32_t kEventCommandProcess = 1;
inline constexpr OSType kEventClassTextInput = FourCC("text");
inline constexpr std::uint32_t kEventTextInputUnicodeForKeyEvent = 2;
inline constexpr OSType kEventClassKeyboard = FourCC("keyb");
inline constexpr std::uint32_t kEventRawKeyDown = 1;
inline constexpr std::uint32_t kEventRawKeyUp = 3;
inline constexpr OSType kEventClassMenu = FourCC("menu");
inline constexpr std::uint32_t kEventMenuEnableItems = 8;
inline constexpr OSType kEventClassWindow = FourCC("wind");
inline constexpr std::uint32_t kEventWindowClose = 72;

// The standard commands of dialogs.
inline constexpr FourCharCode kHICommandOK = FourCC("ok  ");
inline constexpr FourCharCode kHICommandCancel = FourCC("not!");
inline constexpr FourCharCode kHICommandHelp = FourCC("help");

// Control data tags (part 0 is the whole view).
inline constexpr OSType kControlEditTextTextTag = FourCC("text");       // UTF-8 bytes
inline constexpr OSType kControlStaticTextTextTag = FourCC("text");     // UTF-8 bytes
inline constexpr OSType kControlEditTextSelectionTag = FourCC("sele");  // two int32: start, end
inline constexpr OSType kControlEditTextPasswordTag = FourCC("pasw");   // one byte: 0 or 1

// Little arrows: the increment of one step (int32; absent or 0: a step of 1).
inline constexpr OSType kControlLittleArrowsIncrementValueTag = FourCC("incr");
// Clocks: the time of day as three int32, hour (0-23), minute and second (0-59).
inline constexpr OSType kControlClockTimeTag = FourCC("time");

// Parts of controls, as action routines and focus events name them.
using ControlPartCode = std::int16_t;
inline constexpr ControlPartCode kControlNoPart = 0;
inline constexpr ControlPartCode kControlFocusNoPart = 0;
inline constexpr ControlPartCode kControlEditTextPart = 5;
inline constexpr ControlPartCode kControlUpButtonPart = 20;
inline constexpr ControlPartCode kControlDownButtonPart = 21;
inline constexpr ControlPartCode kControlIndicatorPart = 129;

// Character codes of the keys that have a meaning of their own.
inline constexpr char32_t kTabCharCode = 9;
inline constexpr char32_t kReturnCharCode = 13;
inline constexpr char32_t kEscapeCharCode = 27;
inline constexpr char32_t kBackspaceCharCode = 8;
inline constexpr char32_t kDeleteCharCode = 127;
inline constexpr std::uint32_t kCmdKeyModifier = 0x0100;
inline constexpr std::uint32_t kShiftKeyModifier = 0x0200;

}  // namespace toolkit
