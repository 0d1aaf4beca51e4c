/*
 * Ties popup items to ticket numbers through their reference values, and finds, moves, embeds,
 * switches and disposes views. The layout helpers work in stages: a window is created from a
 * bundle's layout, a view is found in it by identifier, and its contents move into a container,
 * with a running offset that places the next group lower.
 */
#include "shell/view_utilities.h"

#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"

bool SetPopupButtonToTicketValue(toolkit::View* popup, std::int32_t value) {
  if (!popup || !popup->menu()) return false;
  const toolkit::Menu& menu = *popup->menu();
  // Menu items count from 1, as the popup's value does, so i can be set as the value directly.
  for (std::uint16_t i = 1; i <= menu.count(); ++i) {
    if (static_cast<std::int32_t>(menu.itemRefCon(i)) == value) {
      popup->setValue(i);
      return true;
    }
  }
  return false;
}

std::int32_t GetPopupButtonTicketValue(const toolkit::View* popup) {
  // The range is tested before the narrowing below, which would turn 65537 into item 1. An item
  // whose reference value is 0 gives the same result as no selection.
  if (!popup || !popup->menu() || popup->value() < 1 || popup->value() > 0xFFFF) return 0;
  return static_cast<std::int32_t>(
      popup->menu()->itemRefCon(static_cast<std::uint16_t>(popup->value())));
}

OSStatus DisplayHelp(const cf::Bundle* bundle, std::string_view page, std::string_view anchor) {
  return toolkit::DisplayBundleHelp(bundle, page, anchor);
}

OSStatus EmbedAndShowControl(toolkit::View* control, toolkit::View* container) {
  const OSStatus err = toolkit::EmbedView(control, container);
  if (err == noErr) control->show();
  return err;
}

void UpdateTabControl(toolkit::View* tabControl, int paneCount, toolkit::View* const* panes) {
  if (!tabControl || !panes) return;
  const std::int32_t chosen = tabControl->value();
  for (int i = 0; i < paneCount; ++i) {
    toolkit::View* pane = panes[i];
    if (!pane) continue;
    // Panes count from 0 and tabs from 1, so value 2 shows panes[1]; a value outside 1 to
    // paneCount hides them all.
    if (i + 1 == chosen) {
      pane->activate();
      pane->show();
      pane->enable();
    } else {
      pane->hide();
      pane->disable();
      pane->deactivate();
    }
  }
  tabControl->redraw();
}

OSStatus AppendViewFromWindowAndUnpack(toolkit::View* container, toolkit::Window* templateWindow,
                                       toolkit::ControlID id, float* offset) {
  if (!container || !templateWindow || !offset) return paramErr;
  toolkit::View* view = nullptr;
  if (OSStatus err = toolkit::FindViewByID(templateWindow, id, &view)) return err;
  const toolkit::Rect from = view->bounds();
  const toolkit::Rect to = container->bounds();
  // With the container at y 10, the view at y 50 and an offset of 30, the view moves by -10 to y
  // 40, which is 30 below the container's top.
  TranslateView(view, static_cast<float>(to.x - from.x),
                static_cast<float>(to.y - from.y) + *offset);
  *offset += static_cast<float>(from.height);
  // Embedding takes each one out of the list, so always move the first that is left.
  while (!view->subviews().empty()) {
    // An error here undoes nothing: *offset has already grown and the views embedded before stay
    // in the container.
    if (OSStatus err = toolkit::EmbedView(view->subviews().front().get(), container)) return err;
  }
  return noErr;
}

void TranslateView(toolkit::View* view, float dx, float dy) {
  if (view) view->moveBy(dx, dy);
}

toolkit::View* FindViewInWindow(toolkit::Window* window, toolkit::ControlID id) {
  toolkit::View* view = nullptr;
  return toolkit::FindViewByID(window, id, &view) == noErr ? view : nullptr;
}

void SetViewEnabled(toolkit::View* view, bool enabled, bool redraw) {
  if (!view) return;
  if (enabled)
    view->enable();
  else
    view->disable();
  if (redraw) view->redraw();
}

void SetControlOn(toolkit::View* control, bool on) {
  if (!control) return;
  control->setValue(on ? 1 : 0);
  control->redraw();
}

bool IsControlOn(const toolkit::View* control) {
  // Any value but 0 counts as on, not just the 1 that SetControlOn writes.
  return control && control->value() != 0;
}

OSStatus LoadWindowFromLayout(const cf::Bundle* bundle, std::string_view layoutName,
                              std::string_view windowName, toolkit::Window** window) {
  toolkit::LayoutRef layout;
  if (OSStatus err = toolkit::CreateLayoutReferenceWithBundle(bundle, layoutName, &layout))
    return err;
  return toolkit::CreateWindowFromLayout(*layout, windowName, window);
}

// Pointers to the view or to anything it holds must not be used after this call.
void DisposeViewAndContents(toolkit::View* view) {
  if (!view) return;
  toolkit::Window* scratch =
      toolkit::CreateNewWindow("", "", toolkit::WindowClass::kDocument, view->bounds());
  if (toolkit::EmbedView(view, scratch->content()) != noErr) view->hide();
  toolkit::DisposeWindow(scratch);
}
