// Scrolling text views: a plain view of a layout (a user pane) turned into a framed,
// scrolling, multi-line text view with a focus ring and the usual editing commands,
// whose text and options are data items by tag; and the read-only summary views that
// panels and dialogs fill with one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/cf/values.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/text_view.h"
#include "platform/toolkit/view.h"

// Data items of a text view (see YASTControlSetData for their sizes).
inline constexpr OSType kYASTControlAllUnicodeTextTag = FourCC("cfst");       // cf::String*
inline constexpr OSType kYASTControlSelectedUnicodeTextTag = FourCC("selt");  // cf::String*
inline constexpr OSType kYASTControlAllTextTag = FourCC("text");              // UTF-8 bytes
inline constexpr OSType kYASTControlSelectedTextTag = FourCC("selc");         // UTF-8 bytes
inline constexpr OSType kYASTControlSelectionRangeTag = FourCC("tsel");       // int32 start, end
inline constexpr OSType kYASTControlReadOnlyTag = FourCC("rdpm");             // one byte
inline constexpr OSType kYASTControlFontSizeTag = FourCC("fsiz");             // 16.16 fixed
inline constexpr OSType kYASTControlFontStyleTag = FourCC("drca");            // one byte
inline constexpr OSType kYASTControlDoDrawFocusTag = FourCC("fdrw");          // one byte
inline constexpr OSType kYASTControlTabsAdvanceFocusTag = FourCC("ftab");     // one byte
inline constexpr OSType kYASTControlTabSizeTag = FourCC("tabs");              // int16
inline constexpr OSType kYASTControlTextVisibleTag = FourCC("yvis");          // one byte
inline constexpr OSType kYASTControlTextObjectTag = FourCC("txob");           // TextEngine*

// The code under which a view keeps its text-view state.
inline constexpr OSType kYASTControlBehavior = FourCC("YAST");

// The state of one text view, owned by its view and freed with it.
struct YASTControlVars {
  YASTControlVars() = default;
  YASTControlVars(const YASTControlVars&) = delete;
  YASTControlVars& operator=(const YASTControlVars&) = delete;
  ~YASTControlVars();  // removes both handlers

  std::unique_ptr<toolkit::TextEngine> textObject;
  toolkit::View* control = nullptr;
  toolkit::Window* window = nullptr;  // the window the window handler is installed on
  // Drawing contexts exist only while a window is drawn, so none is kept here.
  bool isFocused = false;
  bool isActive = true;
  bool scrollBarShown = false;
  bool tabMovesFocus = true;
  bool drawFocusBox = true;
  bool focusDrawn = false;
  bool isReadOnly = false;
  bool isVisible = true;
  toolkit::Rect bounds;
  toolkit::Rect frameRect;   // the bounds
  toolkit::Rect focusRect;   // the bounds inset by 1
  toolkit::Rect textRect;    // inset by 2 left, 3 top, 3 right, 2 bottom
  toolkit::Rect cursorRect;  // where the cursor is the text cursor: the focus rectangle
  toolkit::EventHandlerRef controlEvents = 0;
  toolkit::EventHandlerRef windowEvents = 0;
};

// Makes control a text view: a command of 1 if it has none, the rectangles, an empty
// editable text with word wrap and a vertical scroll bar, margins, a white background,
// and the handlers on the control and its window. noErr, also for a control that is one
// already; paramErr for a null control or a window's content view; memFullErr when
// memory runs out, with nothing of it left behind.
[[nodiscard]] OSStatus YASTControlAttachToExistingControl(toolkit::View* control);
// A new user pane with bounds in window's content view, made a text view; *control
// receives it (borrowed). On failure no pane is left. paramErr for a null argument.
[[nodiscard]] OSStatus CreateYASTControl(toolkit::Window* window, const toolkit::Rect& bounds,
                                         toolkit::View** control);
// Recomputes the rectangles and the cursor region from bounds and moves the text there.
// paramErr when view is not a text view.
[[nodiscard]] OSStatus YASTControlCalculateBounds(toolkit::View* view, const toolkit::Rect& bounds);
// The state of a text view, or null for any other view. Borrowed.
const YASTControlVars* YASTControlGetVars(const toolkit::View* view);
// Whether the point (window coordinates) hits the view: it lies in its text rectangle.
bool YASTControlHitTest(const toolkit::View* view, double x, double y);

// Sets a data item. Sizes: 'cfst' and 'selt' a cf::String* (borrowed); 'text' and
// 'selc' any number of UTF-8 bytes; 'tsel' 8 (two int32); 'rdpm', 'drca', 'fdrw',
// 'ftab', 'yvis' 1; 'fsiz' 4 (16.16 fixed points); 'tabs' 2. Text changes give
// errTextReadOnly while read-only. paramErr for the wrong size (nothing changes), a
// null argument, or a view that is not a text view; eventNotHandledErr for any other
// tag, 'txob' included.
[[nodiscard]] OSStatus YASTControlSetData(toolkit::View* view, OSType tag, std::size_t size,
                                          const void* data);
// Reads a data item into data (size bytes). 'cfst' and 'selt' store a new string the
// caller releases; 'text' and 'selc' copy what fits and *actualSize (may be null)
// receives the whole length, also with a null data to ask for it; 'tsel' 8, 'rdpm',
// 'fdrw', 'ftab' 1, 'tabs' 2, 'txob' a TextEngine* (borrowed). paramErr for the wrong
// size or a view that is not a text view; eventNotHandledErr for any other tag ('fsiz',
// 'drca' and 'yvis' are set only).
[[nodiscard]] OSStatus YASTControlGetData(toolkit::View* view, OSType tag, std::size_t size,
                                          void* data, std::size_t* actualSize = nullptr);

// Makes view (a text view already, or a plain view it turns into one) a read-only
// summary view: no focus ring, the font size in points, plain text, empty and read-only.
// Returns the first error.
[[nodiscard]] OSStatus SetupTextViewControl(toolkit::View* view, double fontSize);
// Replaces the whole text of a summary view, writable only for the change. paramErr for
// a null text; else the first error (the view is read-only again in any case).
[[nodiscard]] OSStatus UpdateSummaryTextView(toolkit::View* view, const cf::String* text);
