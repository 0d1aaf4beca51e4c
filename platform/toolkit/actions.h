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
// set the items' states; then the control hit, then the item's command (with the menu
// and item). paramErr for another kind or a number out of range (also when a handler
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
// the window), then for a character that is text a text-input event, then the key-up.
// Unanswered, Return clicks the default button, Escape the cancel button, Tab moves the
// focus (backwards with shift), Backspace and Delete remove text, and text is inserted
// at the focused field's selection. Returns the first error of a click it caused.
[[nodiscard]] OSStatus PressKey(Window* window, char32_t character, std::uint32_t modifiers = 0);
// The user closes the window: a window-close event; unanswered, the window hides.
[[nodiscard]] OSStatus CloseWindowAsUser(Window* window);

}  // namespace toolkit
