/*
 * Turns user gestures into toolkit events. A control action checks its arguments, then whether the
 * view can be reached, updates the control's value or text, and only then sends the event, so
 * handlers see the new state. Clicks end in a control hit, which falls back to the view's command
 * when no handler answers. Typing runs through PressKey, which sends the raw key events and passes
 * text and editing keys on to SendTextInput, while pasting enters at SendTextInput directly.
 * Handlers may close the window, so several paths ask the Application whether it still owns it
 * before going on.
 */
#include "platform/toolkit/actions.h"

#include <algorithm>

#include "platform/toolkit/modal.h"
#include "platform/toolkit/utf8.h"

namespace toolkit {

namespace {

// What the user did happened whether or not a handler took notice.
OSStatus UserResult(OSStatus result) {
  // Just the not-handled answer becomes success; an error a handler returned still reaches the
  // caller.
  return result == eventNotHandledErr ? noErr : result;
}

// The caller must have checked view for null. The states are read afresh at each call, so a view
// disabled by an earlier handler is refused the next time.
bool Reachable(const View* view) {
  return view->isVisible() && view->isEnabled() && view->isActive();
}

// The bare hit, without the fallback to the view's command. ChooseMenuItemPath uses it directly
// because it has already sent the item's own command; SendControlHit adds the fallback for the
// others.
OSStatus Hit(View* view) {
  Event hit;
  hit.eventClass = kEventClassControl;
  hit.kind = kEventControlHit;
  hit.control = view;
  hit.window = view->window();
  return SendEventToEventTarget(&hit, view);
}

}  // namespace

// A null menu and item 0, the defaults SendControlHit relies on, tell a handler that the command
// came from a control and not from a menu.
OSStatus ProcessCommand(EventTarget* target, FourCharCode command, Menu* menu, std::uint32_t item) {
  if (!target) return paramErr;
  Event e;
  e.eventClass = kEventClassCommand;
  e.kind = kEventCommandProcess;
  e.command = command;
  e.menu = menu;
  e.commandMenuItem = item;
  return SendEventToEventTarget(&e, target);
}

OSStatus SendControlHit(View* view) {
  if (!view) return paramErr;
  // Any answer but eventNotHandledErr ends it here, success as well as error, so a view whose hit
  // handler returns noErr does not send its command.
  const OSStatus hit = Hit(view);
  if (hit != eventNotHandledErr) return hit;
  // Command 0 means the view has none, and the caller learns that nobody took the hit.
  if (view->command() == 0) return eventNotHandledErr;
  return ProcessCommand(view, view->command());
}

// Check boxes and radio buttons change value before the hit, so a hit handler reads the new state.
// They test Reachable before setValue, because a refused click must leave the value alone.
OSStatus ClickView(View* view) {
  if (!view) return paramErr;
  switch (view->kind()) {
    case ViewKind::kPushButton:
    case ViewKind::kBevelButton:
    case ViewKind::kImageView:
      break;
    case ViewKind::kCheckBox:
      if (!Reachable(view)) return errControlDisabled;
      view->setValue(view->value() == 1 ? 0 : 1);  // mixed turns on, as a click does
      break;
    case ViewKind::kRadioButton:
      if (!Reachable(view)) return errControlDisabled;
      view->setValue(1);
      break;
    default:
      return paramErr;
  }
  // For push buttons, bevel buttons and image views this is the first test; check boxes and radio
  // buttons are asked again after their value was set.
  if (!Reachable(view)) return errControlDisabled;
  return UserResult(SendControlHit(view));
}

OSStatus ChooseMenuItem(View* view, std::uint16_t item) {
  // The span points at the parameter itself, which lives until the call returns.
  return ChooseMenuItemPath(view, std::span<const std::uint16_t>(&item, 1));
}

// Walks down one menu per path number, then acts on the last. With path {3, 2} it opens the view's
// menu, checks item 3, opens that item's submenu and checks item 2; the control's value becomes 3,
// while the command goes out with the submenu and item 2.
OSStatus ChooseMenuItemPath(View* view, std::span<const std::uint16_t> path) {
  if (!view || !view->menu() || path.empty()) return paramErr;
  if (view->kind() != ViewKind::kPopupButton && view->kind() != ViewKind::kBevelButton)
    return paramErr;
  if (!Reachable(view)) return errControlDisabled;
  Window* window = view->window();
  // Kept to notice, after each round of handlers, that the view has been given another menu.
  Menu* const top = view->menu();
  Menu* menu = top;
  for (std::size_t level = 0;; ++level) {
    // Tested before the event, so a number out of range does not open this menu.
    if (!menu->item(path[level])) return paramErr;
    // The menu opens: its handlers may set the items' states first.
    Event enable;
    enable.eventClass = kEventClassMenu;
    enable.kind = kEventMenuEnableItems;
    enable.menu = menu;
    enable.control = view;
    enable.window = window;
    (void)SendEventToEventTarget(&enable, menu);
    // A handler may have changed the menus or let the view go.
    if (!Application::Get().owns(window) || view->menu() != top) return paramErr;
    // Looked up again because the handlers may have rebuilt the items since the first test.
    const Menu::Item* chosen = menu->item(path[level]);
    if (!chosen) return paramErr;
    // This holds for the items on the way too: a disabled parent item blocks its whole submenu.
    if (!chosen->enabled || chosen->separator) return errControlDisabled;
    // Leaves with menu still being the one that holds the chosen item, as the command event needs.
    if (level + 1 == path.size()) break;
    menu = menu->submenu(path[level]);
    if (!menu) return paramErr;
  }
  const std::uint16_t item = path.back();
  // Copied out before the value changes and further handlers run, so the item itself is not needed
  // later.
  const FourCharCode command = menu->item(item)->command;
  if (view->kind() == ViewKind::kPopupButton) {
    // The control numbers the items of its top menu, hence the first number of the path and not
    // the last.
    view->setValue(path.front());
  } else {
    view->setMenuValue(path.front());
  }
  // An item that carries a command delivers the command first, then the control hit, as
  // the platform's popups do; a handler that fails the command stops the hit.
  if (command != 0) {
    const OSStatus processed = ProcessCommand(view, command, menu, item);
    // A command nobody handled does not stop the hit; only a real error does.
    if (processed != noErr && processed != eventNotHandledErr) return processed;
    // With the window gone the view must not be touched again, and the choice itself has been
    // made.
    if (!Application::Get().owns(window)) return noErr;
  }
  return UserResult(Hit(view));
}

OSStatus ClickTab(View* tabControl, std::int32_t tab) {
  if (!tabControl || tabControl->kind() != ViewKind::kTabControl) return paramErr;
  // The maximum serves as the number of tabs: with 4 tabs, 0 and 5 are refused.
  if (tab < 1 || tab > tabControl->maximum()) return paramErr;
  if (!Reachable(tabControl)) return errControlDisabled;
  tabControl->setValue(tab);
  return UserResult(SendControlHit(tabControl));
}

// The field matters only for the first focus; after that each character goes to whatever has the
// focus in the window. A tab character in the text is a Tab key press, so the characters after it
// can land in another view. The first error ends the typing, including errInvalidWindowRef when a
// key closed the window.
OSStatus TypeText(View* field, std::string_view utf8) {
  if (!field || !field->isTextField()) return paramErr;
  if (!Reachable(field)) return errControlDisabled;
  Window* window = field->window();
  if (OSStatus err = window->setFocus(field)) return err;
  for (std::size_t at = 0; at < utf8.size();) {
    // The step is the character's length in bytes, so a two-byte "é" is one key press.
    const std::size_t n = CharacterLength(utf8, at);
    if (OSStatus err = PressKey(window, CharacterAt(utf8, at))) return err;
    at += n;
  }
  return noErr;
}

OSStatus SendTextInput(Window* window, std::string_view utf8, char32_t character,
                       std::uint32_t modifiers) {
  if (!window || !Application::Get().owns(window)) return errInvalidWindowRef;
  View* focus = window->focus();
  Event text;
  text.eventClass = kEventClassTextInput;
  text.kind = kEventTextInputUnicodeForKeyEvent;
  text.text = utf8;
  text.character = character;
  text.modifiers = modifiers;
  text.window = window;
  // A focused view that is not a text field still receives the event, but with no control and no
  // standard insertion.
  text.control = focus && focus->isTextField() ? focus : nullptr;
  if (text.control) {
    // A field takes what reaches it: an editing key edits, anything else is inserted as
    // it stands (a handler may have changed it on the way).
    text.standard = [field = text.control](Event& e) -> OSStatus {
      // Handlers run before this and may have disposed of the field the lambda captured.
      if (!IsEventTargetAlive(field)) return eventNotHandledErr;
      // Only a text of exactly one byte counts as an editing key; the same byte inside longer text
      // is inserted with the rest.
      if (e.text.size() == 1 && (e.text[0] == kBackspaceCharCode || e.text[0] == kDeleteCharCode)) {
        field->deleteText(e.text[0] == kBackspaceCharCode);
      } else {
        field->insertText(e.text);
      }
      return noErr;
    };
  }
  EventTarget* target = focus ? static_cast<EventTarget*>(focus) : window;
  const OSStatus result = SendEventToEventTarget(&text, target);
  if (result != eventNotHandledErr) return result;
  // Works on the same event the handlers saw, so text they replaced is what gets inserted.
  return RunStandardBehavior(&text);
}

OSStatus PasteText(View* field, std::string_view utf8) {
  if (!field || !field->isTextField()) return paramErr;
  if (!Reachable(field)) return errControlDisabled;
  Window* window = field->window();
  if (OSStatus err = window->setFocus(field)) return err;
  if (window->focus() != field) return noErr;  // a focus handler sent the focus elsewhere
  // Empty text has no first character to report, so nothing is sent, though the focus has already
  // moved.
  if (utf8.empty()) return noErr;
  return UserResult(SendTextInput(window, utf8, CharacterAt(utf8, 0), 0));
}

OSStatus HoldLittleArrow(View* arrows, ControlPartCode part, int steps) {
  if (!arrows || arrows->kind() != ViewKind::kLittleArrows || steps < 1) return paramErr;
  if (part != kControlUpButtonPart && part != kControlDownButtonPart) return paramErr;
  if (!Reachable(arrows)) return errControlDisabled;
  Window* window = arrows->window();
  for (int i = 0; i < steps; ++i) {
    // Fetched at each step, so a routine that is replaced during the hold takes effect at once.
    // When there is one, changing the value is left to it.
    if (ControlActionProc proc = arrows->actionProc()) {
      proc(arrows, part);
      // The routine may have closed the window.
      if (!Application::Get().owns(window) || !IsEventTargetAlive(arrows)) return noErr;
    } else {
      const std::int64_t step = arrows->increment() > 0 ? arrows->increment() : 1;
      // Computed in 64 bits so that a value near the 32-bit limit cannot overflow before the
      // clamp. At 98 with increment 5 and maximum 100, next is 103 and the value becomes 100.
      const std::int64_t next = arrows->value() + (part == kControlUpButtonPart ? step : -step);
      arrows->setValue(static_cast<std::int32_t>(
          std::clamp<std::int64_t>(next, arrows->minimum(), arrows->maximum())));
    }
  }
  return UserResult(SendControlHit(arrows));
}

OSStatus MoveSlider(View* slider, std::span<const std::int32_t> positions) {
  if (!slider || slider->kind() != ViewKind::kSlider || positions.empty()) return paramErr;
  if (!Reachable(slider)) return errControlDisabled;
  Window* window = slider->window();
  for (const std::int32_t position : positions) {
    slider->setValue(position);
    // The value is set first, so the routine reads the new position. The hit follows once, after
    // the last position, and is dropped if the routine closed the window or disposed of the
    // slider.
    if (ControlActionProc proc = slider->actionProc()) {
      proc(slider, kControlIndicatorPart);
      if (!Application::Get().owns(window) || !IsEventTargetAlive(slider)) return noErr;
    }
  }
  return UserResult(SendControlHit(slider));
}

OSStatus ChooseComboBoxItem(View* combo, std::int32_t index) {
  if (!combo || combo->kind() != ViewKind::kComboBox) return paramErr;
  if (index < 0 || static_cast<std::size_t>(index) >= combo->items().size()) return paramErr;
  if (!Reachable(combo)) return errControlDisabled;
  // Set before the event so that a handler reads the chosen text. No control hit follows, unlike
  // for the other controls.
  combo->setText(combo->items()[static_cast<std::size_t>(index)]);
  Event chosen;
  chosen.eventClass = kEventClassHIComboBox;
  chosen.kind = kEventComboBoxListItemSelected;
  chosen.control = combo;
  chosen.window = combo->window();
  return UserResult(SendEventToEventTarget(&chosen, combo));
}

OSStatus ChangeClockTime(View* clock, const View::TimeOfDay& time) {
  if (!clock || clock->kind() != ViewKind::kClock) return paramErr;
  if (!Reachable(clock)) return errControlDisabled;
  // setTime judges the time; one it refuses returns its error and no hit is sent.
  if (OSStatus err = clock->setTime(time)) return err;
  return UserResult(SendControlHit(clock));
}

OSStatus PressKey(Window* window, char32_t character, std::uint32_t modifiers) {
  if (!window || !Application::Get().owns(window)) return errInvalidWindowRef;
  // Asked anew for each event: after Tab, the key-up goes to the newly focused view, not to the
  // one that got the key-down.
  auto target = [&]() -> EventTarget* {
    if (View* f = window->focus()) return f;
    return window;
  };
  Event down;
  down.eventClass = kEventClassKeyboard;
  down.kind = kEventRawKeyDown;
  down.character = character;
  down.modifiers = modifiers;
  down.window = window;
  OSStatus result = noErr;
  // Any answer from a handler suppresses the standard action, and that answer is not returned;
  // result carries only what a button click gives.
  if (SendEventToEventTarget(&down, target()) == eventNotHandledErr) {
    switch (character) {
      case kReturnCharCode:
        // An unreachable button is passed over quietly, so Return then gives noErr and not
        // errControlDisabled.
        if (View* b = window->defaultButton(); b && Reachable(b)) result = ClickView(b);
        break;
      case kEscapeCharCode:
        if (View* b = window->cancelButton(); b && Reachable(b)) result = ClickView(b);
        break;
      case kTabCharCode:
        window->advanceFocus(modifiers & kShiftKeyModifier);
        break;
      case kBackspaceCharCode:
      case kDeleteCharCode:
        // Editing keys reach text filters as text input too, so they see every change.
        (void)SendTextInput(window, std::string(1, static_cast<char>(character)), character,
                            modifiers);
        break;
      default:
        // Other control characters, below 0x20, produce the key-down and key-up but no text.
        if (character >= 0x20)
          (void)SendTextInput(window, EncodeCharacter(character), character, modifiers);
        break;
    }
  }
  // A click may have closed the window; the key is released all the same.
  if (!Application::Get().owns(window)) return UserResult(result);
  Event up = down;
  up.kind = kEventRawKeyUp;
  (void)SendEventToEventTarget(&up, target());
  return UserResult(result);
}

// A handler keeps the window open by answering the event, even with noErr. Unanswered, the window
// is hidden and not destroyed, provided a handler has not already disposed of it.
OSStatus CloseWindowAsUser(Window* window) {
  if (!window || !Application::Get().owns(window)) return errInvalidWindowRef;
  Event close;
  close.eventClass = kEventClassWindow;
  close.kind = kEventWindowClose;
  close.window = window;
  const OSStatus result = SendEventToEventTarget(&close, window);
  if (result == eventNotHandledErr && Application::Get().owns(window)) window->hide();
  return UserResult(result);
}

}  // namespace toolkit
