/*
 * Turns a plain view into a scrolling text view by hanging a state object and two event handlers
 * on it, and offers its text and options as tagged data items. ControlEvents serves the view and
 * WindowEvents its window. Both get the state as user data, call Sync first to catch up with
 * window, bounds, focus and activation, and then draw, type or run an editing command through the
 * state's text engine. Setting a data item passes through Sync too, while reading one takes the
 * state as it stands. The summary functions at the end work through those data items.
 */
#include "controls/text_view.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/toolkit/modal.h"

using toolkit::Event;
using toolkit::EventHandlerCallRef;
using toolkit::Rect;
using toolkit::TextEngine;
using toolkit::View;
using toolkit::Window;

namespace {

constexpr FourCharCode kClearCommand = FourCC("clea");
constexpr FourCharCode kCopyCommand = FourCC("copy");
constexpr FourCharCode kCutCommand = FourCC("cut ");
constexpr FourCharCode kPasteCommand = FourCC("past");
constexpr FourCharCode kRedoCommand = FourCC("redo");
constexpr FourCharCode kSelectAllCommand = FourCC("sall");
constexpr FourCharCode kUndoCommand = FourCC("undo");

// Text sits inside the text rectangle by these margins.
constexpr TextEngine::Margins kTextMargins{2, 3, 2, 1};

constexpr graphics::Color kFrameInk{0.55, 0.55, 0.58};
constexpr graphics::Color kInactiveFrameInk{0.78, 0.78, 0.8};
constexpr graphics::Color kFocusRing{0.35, 0.6, 0.95, 0.8};

// Width and height stop at 0: a rectangle 4 wide with insets 2 and 3 gets width 0, not -1. The
// origin still moves in by the full inset.
Rect Inset(const Rect& r, double left, double top, double right, double bottom) {
  return {r.x + left, r.y + top, std::max(0.0, r.width - left - right),
          std::max(0.0, r.height - top - bottom)};
}

// Null for a null view and for one with no state under this code. The cast is unchecked, so
// nothing but a YASTControlVars may be stored under kYASTControlBehavior.
YASTControlVars* VarsOf(View* view) {
  return view ? static_cast<YASTControlVars*>(view->behaviorState(kYASTControlBehavior)) : nullptr;
}

// Derives all the rectangles together so that they cannot drift apart. Bounds at (10, 10) sized
// 200 x 100 give a focus rectangle at (11, 11) sized 198 x 98 and a text rectangle at (12, 13)
// sized 195 x 95. vars.bounds is the copy Sync compares to notice a move.
void CalculateBounds(YASTControlVars& vars, const Rect& bounds) {
  vars.bounds = bounds;
  vars.frameRect = bounds;
  vars.focusRect = Inset(bounds, 1, 1, 1, 1);
  vars.textRect = Inset(bounds, 2, 3, 3, 2);
  vars.cursorRect = vars.focusRect;
  // Null on the first call, when a view is being attached: the engine is then built from the
  // textRect worked out here.
  if (vars.textObject) vars.textObject->setFrame(vars.textRect);
}

OSStatus ControlEvents(EventHandlerCallRef, Event* event, void* userData);
// Declared ahead because InstallWindowHandler needs its address, while its body calls Sync, which
// calls InstallWindowHandler.
OSStatus WindowEvents(EventHandlerCallRef, Event* event, void* userData);

// ControlEvents branches on these classes; a class added here needs a case there as well.
const std::vector<toolkit::EventTypeSpec> kControlEventTypes = {
    {toolkit::kEventClassControl, toolkit::kEventControlDraw},
    {toolkit::kEventClassKeyboard, toolkit::kEventRawKeyDown},
    {toolkit::kEventClassTextInput, toolkit::kEventTextInputUnicodeForKeyEvent},
    {toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
};
const std::vector<toolkit::EventTypeSpec> kWindowEventTypes = {
    {toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
    {toolkit::kEventClassMenu, toolkit::kEventMenuEnableItems},
};

// A view outside any window is no error: the null window is recorded, and Sync installs the
// handler once there is one. The handler keeps the address of vars, so vars must stay in place
// until the handler is removed.
OSStatus InstallWindowHandler(YASTControlVars& vars) {
  vars.window = vars.control->window();
  if (!vars.window) return noErr;
  return toolkit::InstallEventHandler(vars.window, WindowEvents, kWindowEventTypes, &vars,
                                      &vars.windowEvents);
}

// The toolkit tells views nothing of focus, activation, moves or a change of window, so
// the view catches up with them before it handles anything.
void Sync(YASTControlVars& vars) {
  // The window is settled first, because the focus test below reads vars.window.
  View* c = vars.control;
  if (c->window() != vars.window) {
    (void)toolkit::RemoveEventHandler(vars.windowEvents);
    // 0 stands for no handler, which is what remains when the view has left its window for none.
    vars.windowEvents = 0;
    (void)InstallWindowHandler(vars);
  }
  if (!(c->bounds() == vars.bounds)) CalculateBounds(vars, c->bounds());
  // Without a window the view counts as unfocused. So after Sync a true isFocused also means that
  // vars.window is set, which KeyDown relies on when it advances the focus.
  const bool focused = vars.window && vars.window->focus() == c;
  const bool active = c->isActive() && c->isEnabled();
  // Only a real change may ask for a redraw: draw events pass through here too, and an
  // unconditional redraw would make each draw request the next.
  if (focused != vars.isFocused || active != vars.isActive) {
    vars.isFocused = focused;
    vars.isActive = active;
    // The engine is told of focus only while the view is also active and enabled; isFocused itself
    // stays true for a focused view that is inactive.
    vars.textObject->setFocus(focused && active);
    // The scroll bar shows only while the view is active and has the focus.
    vars.scrollBarShown = focused && active;
    vars.textObject->setScrollBarShown(vars.scrollBarShown);
    c->redraw();
  }
}

void Draw(YASTControlVars& vars, graphics::Context& context) {
  const Rect at = toolkit::ViewDrawingBounds(*vars.control);
  // The rectangles are stored in the coordinates of the view's bounds, and dx and dy shift them to
  // where drawing takes place. With bounds at (10, 10) and drawing bounds at (0, 0) both are -10.
  const double dx = at.x - vars.control->bounds().x, dy = at.y - vars.control->bounds().y;
  const Rect frame{vars.focusRect.x + dx, vars.focusRect.y + dy, vars.focusRect.width,
                   vars.focusRect.height};
  // Painted back to front: the fill would cover the text if it came later, and the frame and focus
  // ring go on top.
  context.fillRect(frame, vars.textObject->background());  // the strip around the text too
  vars.textObject->draw(context, dx, dy);
  context.strokeRect(frame, vars.isActive ? kFrameInk : kInactiveFrameInk);
  vars.focusDrawn = vars.drawFocusBox && vars.isFocused && vars.isActive;
  if (vars.focusDrawn) {
    const Rect ring{vars.frameRect.x + dx + 1, vars.frameRect.y + dy + 1,
                    std::max(0.0, vars.frameRect.width - 2),
                    std::max(0.0, vars.frameRect.height - 2)};
    context.strokeRect(ring, kFocusRing, 2);
  }
}

// Asks the engine what is possible at this moment, for instance with the present selection. A
// command added here must be added to IsEditCommand and Perform too.
bool CanPerform(const TextEngine& text, FourCharCode command) {
  switch (command) {
    case kClearCommand:
      return text.canClear();
    case kCopyCommand:
      return text.canCopy();
    case kCutCommand:
      return text.canCut();
    case kPasteCommand:
      return text.canPaste();
    case kRedoCommand:
      return text.canRedo();
    case kSelectAllCommand:
      return text.canSelectAll();
    case kUndoCommand:
      return text.canUndo();
    default:
      return false;
  }
}

// Tells a foreign command from an editing command that is merely unavailable. CanPerform answers
// false to both, but WindowEvents must disable the second and leave the first alone.
bool IsEditCommand(FourCharCode command) {
  switch (command) {
    case kClearCommand:
    case kCopyCommand:
    case kCutCommand:
    case kPasteCommand:
    case kRedoCommand:
    case kSelectAllCommand:
    case kUndoCommand:
      return true;
    default:
      return false;
  }
}

// An editing command that is unavailable now is reported as not handled, like a foreign one, so
// that it can go on to other handlers. Once a command is tried, the engine's own status is
// returned, and the view is redrawn even if it failed.
OSStatus Perform(YASTControlVars& vars, FourCharCode command) {
  TextEngine& text = *vars.textObject;
  if (!IsEditCommand(command) || !CanPerform(text, command)) return toolkit::eventNotHandledErr;
  OSStatus err = noErr;
  switch (command) {
    case kClearCommand:
      err = text.clear();
      break;
    case kCopyCommand:
      err = text.copy();
      break;
    case kCutCommand:
      err = text.cut();
      break;
    case kPasteCommand:
      err = text.paste();
      break;
    case kRedoCommand:
      err = text.redo();
      break;
    case kSelectAllCommand:
      err = text.selectAll();
      break;
    case kUndoCommand:
      err = text.undo();
      break;
  }
  vars.control->redraw();
  return err;
}

// Handles the keys that need more than inserting their character. A refusal by a read-only text
// still returns noErr: the beep is the answer, and the key goes no further.
OSStatus KeyDown(YASTControlVars& vars, const Event& event) {
  if (!vars.isFocused) return toolkit::eventNotHandledErr;
  TextEngine& text = *vars.textObject;
  OSStatus err = noErr;
  switch (event.character) {
    case toolkit::kTabCharCode:
      if (vars.tabMovesFocus) {
        // The argument is true with Shift held, which makes Shift-Tab go backwards.
        vars.window->advanceFocus((event.modifiers & toolkit::kShiftKeyModifier) != 0);
        vars.control->redraw();
        return noErr;
      }
      err = text.type("\t");
      break;
    case toolkit::kReturnCharCode:
      // A read-only text leaves Return to the dialog's default button.
      if (vars.isReadOnly) return toolkit::eventNotHandledErr;
      err = text.type("\n");
      break;
    case toolkit::kBackspaceCharCode:
    case toolkit::kDeleteCharCode:
      // Backspace passes true and forward Delete false; nothing else tells the two apart here.
      err = text.deleteText(event.character == toolkit::kBackspaceCharCode);
      break;
    default:
      return toolkit::eventNotHandledErr;  // text comes as text input, Escape goes on
  }
  if (err == toolkit::errTextReadOnly) toolkit::SysBeep();
  vars.control->redraw();
  return noErr;
}

OSStatus ControlEvents(EventHandlerCallRef, Event* event, void* userData) {
  auto& vars = *static_cast<YASTControlVars*>(userData);
  Sync(vars);
  switch (event->eventClass) {
    case toolkit::kEventClassControl:
      if (event->kind != toolkit::kEventControlDraw || !event->context) break;
      Draw(vars, *event->context);
      return noErr;
    case toolkit::kEventClassKeyboard:
      return KeyDown(vars, *event);
    case toolkit::kEventClassTextInput:
      // Text that arrives without the focus is passed on, not typed.
      if (!vars.isFocused) break;
      if (vars.textObject->type(event->text) == toolkit::errTextReadOnly) toolkit::SysBeep();
      vars.control->redraw();
      return noErr;
    case toolkit::kEventClassCommand:
      // A command sent to the view itself needs no focus; WindowEvents does ask for it, since a
      // window's command may be meant for another view.
      return Perform(vars, event->command);
    default:
      break;
  }
  return toolkit::eventNotHandledErr;
}

// The editing commands of the window's menus act on the view while it has the focus.
OSStatus WindowEvents(EventHandlerCallRef, Event* event, void* userData) {
  auto& vars = *static_cast<YASTControlVars*>(userData);
  Sync(vars);
  // Several text views can share a window, each with its own handler on it. Only the focused one
  // may act, or they would all run the command and overwrite each other's menu states.
  if (!vars.isFocused) return toolkit::eventNotHandledErr;
  if (event->eventClass == toolkit::kEventClassCommand) return Perform(vars, event->command);
  if (event->eventClass == toolkit::kEventClassMenu && event->menu) {
    toolkit::Menu& menu = *event->menu;
    // Menu items count from 1, so the last one is count() itself.
    for (std::uint16_t i = 1; i <= menu.count(); ++i)
      if (IsEditCommand(menu.itemCommand(i)))
        (void)menu.setItemEnabled(i, CanPerform(*vars.textObject, menu.itemCommand(i)));
  }
  return toolkit::eventNotHandledErr;  // other items are for others to update
}

// Serves the items of fixed size, arrays included: the selection range is one value of 8 bytes.
// The size must match exactly. memcpy is used because a void pointer promises no alignment.
template <class T>
OSStatus Put(const T& value, std::size_t size, void* data) {
  if (size != sizeof(T) || !data) return paramErr;
  std::memcpy(data, &value, sizeof(T));
  return noErr;
}

// The reverse of Put. On a mismatch *value is left alone, so the caller can return before it has
// changed anything.
template <class T>
OSStatus Take(std::size_t size, const void* data, T* value) {
  if (size != sizeof(T) || !data) return paramErr;
  std::memcpy(value, data, sizeof(T));
  return noErr;
}

// A 5-byte text read into a 3-byte buffer copies 3 bytes and sets *actualSize to 5. No terminating
// zero is added, and the cut counts bytes, not characters.
OSStatus PutBytes(const std::string& bytes, std::size_t size, void* data, std::size_t* actualSize) {
  if (actualSize) *actualSize = bytes.size();
  if (data) std::memcpy(data, bytes.data(), std::min(size, bytes.size()));
  return noErr;
}

// Size and data are checked before the string is made, because leak() gives up ownership: from
// then on only the stored pointer can release it.
OSStatus PutString(const std::string& utf8, std::size_t size, void* data) {
  if (size != sizeof(cf::String*) || !data) return paramErr;
  cf::String* made = cf::String::Create(utf8).leak();
  if (!made) return memFullErr;
  std::memcpy(data, &made, sizeof(made));
  return noErr;
}

}  // namespace

YASTControlVars::~YASTControlVars() {
  // Either may be gone with its target already; removing it again is harmless.
  if (controlEvents) (void)toolkit::RemoveEventHandler(controlEvents);
  // Both handlers hold a plain pointer to this object, so they have to go before its memory does.
  if (windowEvents) (void)toolkit::RemoveEventHandler(windowEvents);
}

// The order of steps matters: the rectangles come before the engine that is built from textRect,
// and the engine before the handlers, whose Sync uses it without a null test. The view receives
// the state last, when nothing more can fail by status.
OSStatus YASTControlAttachToExistingControl(View* control) {
  if (!control || control->kind() == toolkit::ViewKind::kContent) return paramErr;
  // Attaching again must not install a second pair of handlers or replace the text and options
  // already there.
  if (VarsOf(control)) return noErr;
  try {
    auto vars = std::make_shared<YASTControlVars>();
    vars->control = control;
    CalculateBounds(*vars, control->bounds());
    vars->textObject = std::make_unique<TextEngine>(vars->textRect);
    vars->textObject->setMargins(kTextMargins);
    vars->textObject->setBackground({1, 1, 1});
    vars->isActive = control->isActive() && control->isEnabled();
    // Until it is made, vars removes whatever it installed when it goes.
    if (OSStatus err = toolkit::InstallEventHandler(control, ControlEvents, kControlEventTypes,
                                                    vars.get(), &vars->controlEvents))
      return err;
    if (OSStatus err = InstallWindowHandler(*vars)) return err;
    if (control->command() == 0) control->setCommand(1);
    // Moving the shared_ptr hands over ownership without moving the object, so the address given
    // to both handlers stays valid.
    control->setBehaviorState(kYASTControlBehavior, std::move(vars));
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

// *control is written only on success; after an error the caller's variable keeps its former
// value.
OSStatus CreateYASTControl(Window* window, const Rect& bounds, View** control) {
  if (!window || !control) return paramErr;
  View* pane = nullptr;
  if (OSStatus err = toolkit::CreateUserPaneControl(window, bounds, &pane)) return err;
  if (OSStatus err = YASTControlAttachToExistingControl(pane)) {
    // Views go with their window: move the pane into one of its own and dispose of it.
    Window* bin = toolkit::CreateNewWindow("", "", toolkit::WindowClass::kDocument, bounds);
    (void)toolkit::EmbedView(pane, bin->content());
    toolkit::DisposeWindow(bin);
    return err;
  }
  *control = pane;
  return noErr;
}

// Takes bounds as given, even if they differ from the view's own. Sync does compare the two, so
// differing bounds last only until the next event or YASTControlSetData call.
OSStatus YASTControlCalculateBounds(View* view, const Rect& bounds) {
  YASTControlVars* vars = VarsOf(view);
  if (!vars) return paramErr;
  CalculateBounds(*vars, bounds);
  return noErr;
}

// Does not call Sync, so window, focus and rectangles are as they were last recorded. The
// const_cast only serves VarsOf; the result is const again.
const YASTControlVars* YASTControlGetVars(const View* view) {
  return VarsOf(const_cast<View*>(view));
}

// The left and top edges belong to the text, the right and bottom ones do not: with a text
// rectangle at x = 12 and 195 wide, 12 hits and 207 misses. The strip between frame and text
// misses too.
bool YASTControlHitTest(const View* view, double x, double y) {
  const YASTControlVars* vars = YASTControlGetVars(view);
  if (!vars) return false;
  const Rect& r = vars->textRect;
  return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
}

// Items of fixed size are read through Take before anything is set, so a wrong size returns early
// with the item unchanged. An engine error falls through to the end and is returned without a
// redraw.
OSStatus YASTControlSetData(View* view, OSType tag, std::size_t size, const void* data) {
  YASTControlVars* vars = VarsOf(view);
  if (!vars) return paramErr;
  Sync(*vars);
  TextEngine& text = *vars->textObject;
  OSStatus err = noErr;
  switch (tag) {
    case kYASTControlAllUnicodeTextTag:
    case kYASTControlSelectedUnicodeTextTag: {
      const cf::String* string = nullptr;
      // data points to a pointer to the string, not to the string itself, hence the size of a
      // pointer.
      if ((err = Take(size, data, &string))) return err;
      if (!string) return paramErr;
      err = tag == kYASTControlAllUnicodeTextTag ? text.setText(string->str())
                                                 : text.replaceSelection(string->str());
      break;
    }
    case kYASTControlAllTextTag:
    case kYASTControlSelectedTextTag: {
      if (size > 0 && !data) return paramErr;
      // A null data with size 0 is accepted and stands for an empty text.
      const std::string_view bytes(static_cast<const char*>(data), data ? size : 0);
      err = tag == kYASTControlAllTextTag ? text.setText(bytes) : text.replaceSelection(bytes);
      break;
    }
    case kYASTControlSelectionRangeTag: {
      std::int32_t range[2];
      if ((err = Take(size, data, &range))) return err;
      text.setSelection(range[0], range[1]);
      break;
    }
    case kYASTControlReadOnlyTag: {
      std::uint8_t on = 0;
      if ((err = Take(size, data, &on))) return err;
      // Kept beside the engine's own setting because KeyDown consults it for Return and
      // YASTControlGetData reports it.
      vars->isReadOnly = on != 0;
      text.setReadOnly(vars->isReadOnly);
      break;
    }
    case kYASTControlFontSizeTag: {
      std::int32_t fixed = 0;
      if ((err = Take(size, data, &fixed))) return err;
      // Undoes the 16.16 scaling: 819200 / 65536 = 12.5 points.
      err = text.setFontSize(fixed / 65536.0);
      break;
    }
    case kYASTControlFontStyleTag: {
      std::uint8_t style = 0;
      if ((err = Take(size, data, &style))) return err;
      text.setStyle(style);
      break;
    }
    case kYASTControlDoDrawFocusTag: {
      std::uint8_t on = 0;
      if ((err = Take(size, data, &on))) return err;
      vars->drawFocusBox = on != 0;
      break;
    }
    case kYASTControlTabsAdvanceFocusTag: {
      std::uint8_t on = 0;
      if ((err = Take(size, data, &on))) return err;
      vars->tabMovesFocus = on != 0;
      break;
    }
    case kYASTControlTabSizeTag: {
      std::int16_t width = 0;
      if ((err = Take(size, data, &width))) return err;
      text.setTabWidth(width);
      break;
    }
    case kYASTControlTextVisibleTag: {
      std::uint8_t on = 0;
      if ((err = Take(size, data, &on))) return err;
      vars->isVisible = on != 0;
      text.setTextVisible(vars->isVisible);
      break;
    }
    default:
      return toolkit::eventNotHandledErr;
  }
  if (err == noErr) view->redraw();
  return err;
}

// Needs no Sync, since none of these items depends on the window, the bounds or the focus.
OSStatus YASTControlGetData(View* view, OSType tag, std::size_t size, void* data,
                            std::size_t* actualSize) {
  YASTControlVars* vars = VarsOf(view);
  if (!vars) return paramErr;
  const TextEngine& text = *vars->textObject;
  switch (tag) {
    case kYASTControlAllUnicodeTextTag:
      return PutString(text.text(), size, data);
    case kYASTControlSelectedUnicodeTextTag:
      return PutString(text.selectedText(), size, data);
    case kYASTControlAllTextTag:
      return PutBytes(text.text(), size, data, actualSize);
    case kYASTControlSelectedTextTag:
      return PutBytes(text.selectedText(), size, data, actualSize);
    case kYASTControlSelectionRangeTag: {
      const std::int32_t range[2] = {text.selection().first, text.selection().second};
      return Put(range, size, data);
    }
    case kYASTControlReadOnlyTag:
      return Put(static_cast<std::uint8_t>(vars->isReadOnly), size, data);
    case kYASTControlDoDrawFocusTag:
      return Put(static_cast<std::uint8_t>(vars->drawFocusBox), size, data);
    case kYASTControlTabsAdvanceFocusTag:
      return Put(static_cast<std::uint8_t>(vars->tabMovesFocus), size, data);
    case kYASTControlTabSizeTag:
      return Put(text.tabWidth(), size, data);
    // The live engine, still owned by the view's state. Changes made directly through it do not
    // pass the redraw at the end of YASTControlSetData.
    case kYASTControlTextObjectTag:
      return Put(vars->textObject.get(), size, data);
    default:
      return toolkit::eventNotHandledErr;
  }
}

namespace {

OSStatus SetByte(View* view, OSType tag, std::uint8_t value) {
  return YASTControlSetData(view, tag, 1, &value);
}

}  // namespace

// Every setting is tried even after one has failed; keep remembers only the first error.
OSStatus SetupTextViewControl(View* view, double fontSize) {
  if (OSStatus err = YASTControlAttachToExistingControl(view)) return err;
  // 12 points become 12 * 65536 = 786432.
  const auto fixed = static_cast<std::int32_t>(fontSize * 65536.0);
  cf::Ref<cf::String> empty = cf::String::Create("");
  const cf::String* text = empty.get();
  OSStatus first = noErr;
  auto keep = [&first](OSStatus err) {
    if (first == noErr) first = err;
  };
  keep(SetByte(view, kYASTControlDoDrawFocusTag, 0));
  keep(YASTControlSetData(view, kYASTControlFontSizeTag, sizeof(fixed), &fixed));
  keep(SetByte(view, kYASTControlFontStyleTag, 0));
  // The view may be read-only from an earlier setup, and the engine then refuses a new text. So
  // the flag is lifted before the text is emptied and set again last.
  keep(SetByte(view, kYASTControlReadOnlyTag, 0));
  keep(YASTControlSetData(view, kYASTControlAllUnicodeTextTag, sizeof(text), &text));
  keep(SetByte(view, kYASTControlReadOnlyTag, 1));
  return first;
}

// Read-only is set again even if the text could not be replaced, and the earlier error wins over a
// later one. A view that is not a text view fails at the first SetByte, so the text step is
// skipped and paramErr comes back.
OSStatus UpdateSummaryTextView(View* view, const cf::String* text) {
  if (!text) return paramErr;
  OSStatus first = SetByte(view, kYASTControlReadOnlyTag, 0);
  if (first == noErr)
    first = YASTControlSetData(view, kYASTControlAllUnicodeTextTag, sizeof(text), &text);
  const OSStatus again = SetByte(view, kYASTControlReadOnlyTag, 1);
  return first != noErr ? first : again;
}
