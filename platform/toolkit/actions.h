// What a user does to a window, with the standard behaviour of the controls.
//
// Each action sends the events a real click or key press would, through the handlers of
// the view, its containers, its window and the application; where every handler leaves
// the event alone, the control behaves as users expect. A view the user cannot reach
// (hidden, disabled or inactive) refuses with errControlDisabled and nothing is sent.
// The user actions answer noErr when every handler left their events alone, else the
// first handler's answer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/toolkit/view.h"

namespace toolkit {

// Sends a control hit for view; when no handler answers and the view has a command,
// sends that command as a process-command event. Returns the first answer other than
// eventNotHandledErr, else eventNotHandledErr.
[[nodiscard]] OSStatus SendControlHit(View* view);
// Sends a process-command event to target and on up the chain.
[[nodiscard]] OSStatus ProcessCommand(EventTarget* target, FourCharCode command,
                                      Menu* menu = nullptr, std::uint32_t item = 0);

// Clicks a push button, bevel button, check box (toggles), radio button (turns it on) or
// image view, then sends the control hit and command as SendControlHit does. Popups and
// tabs have their own actions below; other kinds give paramErr.
[[nodiscard]] OSStatus ClickView(View* view);
// Chooses a menu item of a popup (which then shows it) or bevel button. The menu's
// enable-items event goes first (to the menu, then the view and on up), so handlers can
// set the items' states; then the item's command, when it has one (with the menu and
// item), then the control hit; a command that fails stops there. paramErr for another kind or a number out of range (also when a handler
// took the menu away); errControlDisabled for a disabled item or separator.
[[nodiscard]] OSStatus ChooseMenuItem(View* view, std::uint16_t item);
// Chooses an item of a submenu of the view's menu: path holds the item numbers from the
// view's menu down, the last one the item chosen. Every menu on the way gets the
// enable-items event before it opens; the popup shows (or the bevel button remembers)
// the top item; the command goes with the submenu and its item. Errors as above, for
// any menu on the way; a path of one number is ChooseMenuItem.
[[nodiscard]] OSStatus ChooseMenuItemPath(View* view, std::span<const std::uint16_t> path);
// Clicks tab number tab (from 1) of a tab control, then sends the control hit.
[[nodiscard]] OSStatus ClickTab(View* tabControl, std::int32_t tab);
// Gives an edit field the focus and types text into it, one character at a time (a key
// press each, see PressKey). paramErr for a view that is not an edit field.
[[nodiscard]] OSStatus TypeText(View* field, std::string_view utf8);
// Presses and releases one key in window: a raw key-down event to the focused view (or
// the window), then for a character that is text, and for Backspace and Delete, a
// text-input event, then the key-up. Unanswered, Return clicks the default button,
// Escape the cancel button, Tab moves the focus (backwards with shift); a text-input
// event every handler passes on inserts its text at the focused field's selection, or
// removes text for Backspace and Delete. Returns the first error of a click it caused.
[[nodiscard]] OSStatus PressKey(Window* window, char32_t character, std::uint32_t modifiers = 0);
// Sends a text-input event with utf8 (character: its first code point) to the focused
// view, or the window, with the focused text field as its control and, for a field,
// the insertion (or the removal, for the editing keys) as its standard behaviour.
// Returns the answer of the handler that took the event, else that of the standard
// behaviour; eventNotHandledErr when nothing took it.
[[nodiscard]] OSStatus SendTextInput(Window* window, std::string_view utf8, char32_t character,
                                     std::uint32_t modifiers);
// The user pastes text into a field: the field gets the focus, then the whole text goes
// as one text-input event, through the same handlers as typing. paramErr for a view that
// is not a text field.
[[nodiscard]] OSStatus PasteText(View* field, std::string_view utf8);
// Holds an arrow (kControlUpButtonPart or kControlDownButtonPart) of a little-arrows
// control for steps repeats: each calls the action routine with the part or, without
// one, steps the value by the increment (1 when none), within the range. Then the
// control hit. paramErr for another kind, part, or fewer than 1 step.
[[nodiscard]] OSStatus HoldLittleArrow(View* arrows, ControlPartCode part, int steps = 1);
// Drags a slider's thumb through positions: each is set (clamped) and the action routine
// called with kControlIndicatorPart; then the control hit. paramErr for another kind or
// no positions.
[[nodiscard]] OSStatus MoveSlider(View* slider, std::span<const std::int32_t> positions);
// Chooses item index (from 0) of a combo box's list: the item becomes the field's text,
// then the item-selected event goes to the combo box. paramErr for another kind or an
// index out of range.
[[nodiscard]] OSStatus ChooseComboBoxItem(View* combo, std::int32_t index);
// Sets a clock to a time of day as the user does, then sends the control hit. paramErr
// for another kind or a time out of range.
[[nodiscard]] OSStatus ChangeClockTime(View* clock, const View::TimeOfDay& time);
// The user closes the window: a window-close event; unanswered, the window hides.
[[nodiscard]] OSStatus CloseWindowAsUser(Window* window);

}  // namespace toolkit
