#include "platform/toolkit/actions.h"

#include "platform/toolkit/modal.h"
#include "platform/toolkit/utf8.h"

namespace toolkit {

namespace {

// What the user did happened whether or not a handler took notice.
OSStatus UserResult(OSStatus result) {
  return result == eventNotHandledErr ? noErr : result;
}

bool Reachable(const View* view) {
  return view->isVisible() && view->isEnabled() && view->isActive();
}

OSStatus Hit(View* view) {
  Event hit;
  hit.eventClass = kEventClassControl;
  hit.kind = kEventControlHit;
  hit.control = view;
  hit.window = view->window();
  return SendEventToEventTarget(&hit, view);
}

}  // namespace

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
  const OSStatus hit = Hit(view);
  if (hit != eventNotHandledErr) return hit;
  if (view->command() == 0) return eventNotHandledErr;
  return ProcessCommand(view, view->command());
}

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
  if (!Reachable(view)) return errControlDisabled;
  return UserResult(SendControlHit(view));
}

OSStatus ChooseMenuItem(View* view, std::uint16_t item) {
  return ChooseMenuItemPath(view, std::span<const std::uint16_t>(&item, 1));
}

OSStatus ChooseMenuItemPath(View* view, std::span<const std::uint16_t> path) {
  if (!view || !view->menu() || path.empty()) return paramErr;
  if (view->kind() != ViewKind::kPopupButton && view->kind() != ViewKind::kBevelButton)
    return paramErr;
  if (!Reachable(view)) return errControlDisabled;
  Window* window = view->window();
  Menu* const top = view->menu();
  Menu* menu = top;
  for (std::size_t level = 0;; ++level) {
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
    const Menu::Item* chosen = menu->item(path[level]);
    if (!chosen) return paramErr;
    if (!chosen->enabled || chosen->separator) return errControlDisabled;
    if (level + 1 == path.size()) break;
    menu = menu->submenu(path[level]);
    if (!menu) return paramErr;
  }
  const std::uint16_t item = path.back();
  const FourCharCode command = menu->item(item)->command;
  if (view->kind() == ViewKind::kPopupButton) {
    view->setValue(path.front());
  } else {
    view->setMenuValue(path.front());
  }
  const OSStatus hit = Hit(view);
  if (hit != eventNotHandledErr) return hit;
  if (command == 0) return noErr;
  return UserResult(ProcessCommand(view, command, menu, item));
}

OSStatus ClickTab(View* tabControl, std::int32_t tab) {
  if (!tabControl || tabControl->kind() != ViewKind::kTabControl) return paramErr;
  if (tab < 1 || tab > tabControl->maximum()) return paramErr;
  if (!Reachable(tabControl)) return errControlDisabled;
  tabControl->setValue(tab);
  return UserResult(SendControlHit(tabControl));
}

OSStatus TypeText(View* field, std::string_view utf8) {
  if (!field || field->kind() != ViewKind::kEditText) return paramErr;
  if (!Reachable(field)) return errControlDisabled;
  Window* window = field->window();
  if (OSStatus err = window->setFocus(field)) return err;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t n = CharacterLength(utf8, at);
    if (OSStatus err = PressKey(window, CharacterAt(utf8, at))) return err;
    at += n;
  }
  return noErr;
}

OSStatus PressKey(Window* window, char32_t character, std::uint32_t modifiers) {
  if (!window || !Application::Get().owns(window)) return errInvalidWindowRef;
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
  if (SendEventToEventTarget(&down, target()) == eventNotHandledErr) {
    switch (character) {
      case kReturnCharCode:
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
        if (View* f = window->focus(); f && f->kind() == ViewKind::kEditText)
          f->deleteText(character == kBackspaceCharCode);
        break;
      default:
        if (character >= 0x20) {
          Event text;
          text.eventClass = kEventClassTextInput;
          text.kind = kEventTextInputUnicodeForKeyEvent;
          text.text = EncodeCharacter(character);
          text.character = character;
          text.modifiers = modifiers;
          text.window = window;
          if (SendEventToEventTarget(&text, target()) == eventNotHandledErr)
            if (View* f = window->focus(); f && f->kind() == ViewKind::kEditText)
              f->insertText(text.text);
        }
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
