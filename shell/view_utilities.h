// Popup buttons kept in step with ticket values, help, and the layout chores that
// several panels repeat.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cf/bundle.h"
#include "platform/toolkit/view.h"

// Selects the first item (from the top) of the popup's menu whose reference value is
// value. True when one was found; false, with the selection unchanged, when none was or
// the popup is null or has no menu.
bool SetPopupButtonToTicketValue(toolkit::View* popup, std::int32_t value);
// The reference value of the popup's selected item; 0 for a null popup or no selection.
std::int32_t GetPopupButtonTicketValue(const toolkit::View* popup);

// Opens the bundle's help book (its "CFBundleHelpBookName"): at page (with the anchor,
// if any) when there is a page, else looks the anchor up in the book, else opens the
// start page. An empty text counts as none. paramErr without a bundle or a book name
// that is a string; otherwise the help system's result.
[[nodiscard]] OSStatus DisplayHelp(const cf::Bundle* bundle, std::string_view page,
                                   std::string_view anchor);

// Embeds control in container and, when that worked, makes it visible (without drawing
// it). Returns the embedding's result.
[[nodiscard]] OSStatus EmbedAndShowControl(toolkit::View* control, toolkit::View* container);

// Shows the pane of the chosen tab (the tab control's value, from 1) activated, visible
// and enabled; every other pane is hidden, disabled and deactivated. Then redraws the
// tab control. A null tab control or pane list does nothing; null panes are skipped.
void UpdateTabControl(toolkit::View* tabControl, int paneCount, toolkit::View* const* panes);

// Finds the view with identifier id in the template window, moves it by the difference
// between the container's and its own bounds origins plus *offset downwards, adds its
// height to *offset, and moves each view it holds into the container, in order, stopping
// at the first error. Returns the finding's or the first embedding's error; paramErr for
// a null argument.
[[nodiscard]] OSStatus AppendViewFromWindowAndUnpack(toolkit::View* container,
                                                     toolkit::Window* templateWindow,
                                                     toolkit::ControlID id, float* offset);

// Moves the view's frame by (dx, dy); nothing for a null view.
void TranslateView(toolkit::View* view, float dx, float dy);

// The view with identifier id in window; null when there is none or window is null.
// Borrowed; the window owns it.
toolkit::View* FindViewInWindow(toolkit::Window* window, toolkit::ControlID id);

// Enables or disables the view and, unless told not to, redraws it; a null view does
// nothing.
void SetViewEnabled(toolkit::View* view, bool enabled, bool redraw = true);

// Sets a check box or radio button on (1) or off (0) and redraws it; a null control does
// nothing. IsControlOn: false for a null control.
void SetControlOn(toolkit::View* control, bool on);
bool IsControlOn(const toolkit::View* control);

// Creates *window from the window named windowName of the bundle's layout layoutName; the
// layout is let go either way. Returns the layout's or the window's creation error; the
// caller disposes the window.
[[nodiscard]] OSStatus LoadWindowFromLayout(const cf::Bundle* bundle, std::string_view layoutName,
                                            std::string_view windowName, toolkit::Window** window);

// The view goes with everything it holds, and their handlers with them: it is moved into a
// window of its own, which is disposed; a view that cannot be moved is only hidden. A null
// view does nothing.
void DisposeViewAndContents(toolkit::View* view);
