// The toolkit's windows as the served page shows them, and the person's actions on the
// page played back into them.
//
// Each visible window is a picture, drawn as the screenshots draw it, with its views laid
// over it as elements that carry a role and a name (the view's title, or the text of the
// label that names it, as the scripted user finds views). The page sends actions on those
// views, named by their place in the window's tree; they are played through the same
// toolkit user actions as the scripted user's verbs, so handlers see what a real click or
// key press sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/modal.h"

namespace host {

// What the page lets a person do to a view, as bits.
enum PageVerb : unsigned {
  kPageClick = 1,    // a click: ClickView
  kPageMenu = 2,     // a menu item of its menu: ChooseMenuItemPath
  kPageTabs = 4,     // a tab: ClickTab
  kPageText = 8,     // the focus, then typing and keys into it: TypeText, PressKey
  kPageArrows = 16,  // the up or down arrow: HoldLittleArrow
  kPageSlide = 32,   // a thumb position: MoveSlider
  kPageList = 64,    // an item of its list: ChooseComboBoxItem
  kPageTime = 128,   // a time of day: ChangeClockTime
  kPageRows = 256,   // a list's row (alone, shift or command held, twice) or column header
  kPagePress = 512,  // the mouse button pressed and released on a point: PressMouse
};

// The page's form of a view kind: the accessible role of its element (empty: plain text
// or a container with no role of its own) and what a person may do to it. A kind the
// toolkit gains gets one row in the table of serve_page.cpp.
struct PageRole {
  toolkit::ViewKind kind;
  const char* role;
  unsigned verbs;
};
// The row of kind, or null when the table has none (the page then shows the view as an
// unnamed group that takes no action).
const PageRole* FindPageRole(toolkit::ViewKind kind);
// The row of a view: a view of one of the system's own classes (a colour well) is a
// button the mouse presses; any other view has its kind's row.
const PageRole* FindPageRole(const toolkit::View& view);

// The visible windows, oldest first (so the front-most is last), as page JSON text:
// {"windows":[{"index","name","title","width","height","left","top","front","views":[
// {"id","kind","role","name","x","y","w","h","enabled","focused",...}]}]}, the picture
// of each in *pictures (PNG bytes, in the same order). front is the window the person
// acts on. A password field never shows its text. Returns noErr or the renderer's error.
[[nodiscard]] OSStatus DescribeWindows(const toolkit::Window* front, std::string* json,
                                       std::vector<std::vector<std::uint8_t>>* pictures);

// One action the page sends, as JSON text: {"do": VERB, "view": ID, ...} with
//   click                    a click on the view
//   pick   "path":[n,...]    the menu item at path (item numbers from the view's menu down)
//   pick   "item":n          the item n (from 0) of a combo box's list
//   tab    "tab":n           tab n (from 1)
//   focus                    the focus to a field
//   type   "text":"..."      typing into the focused field (no view)
//   key    "key":NAME        a key (return, enter, escape, tab, backtab, backspace,
//                            delete) in the window (no view)
//   arrow  "part":"up"|"down" one step of little arrows
//   slide  "value":n         the slider's thumb to n
//   time   "time":"HH:MM:SS" a clock's time
//   row    "item":n          a click on row n (from 0) of a list, "with":"shift"|"command"
//                            extending or toggling the selection, "with":"double" twice
//   header "item":n          a click on column n's (from 0) header of a list
//   press  "x":n,"y":n       the mouse button pressed and released at (x, y) of the view
//                            (its centre when not given)
//   close                    the window's close box (no view)
// and "generation": the page's picture it was done on.
struct PageAction {
  std::uint64_t generation = 0;
  std::string verb;
  std::int64_t view = -1;  // the view's id in the page, -1 for none
  std::vector<std::uint16_t> path;
  std::int32_t number = 0;      // item, tab or value
  std::int32_t x = -1, y = -1;  // a press's point in the view; -1: its centre
  std::string text;             // typed text, key name, part, time or a row click's "with"
};
// Reads one action. False with *error (what is wrong, for the page) for text that is not
// such an action; never reads past the text.
[[nodiscard]] bool ParsePageAction(std::string_view text, PageAction* action, std::string* error);

// The page's answer to an action that did not happen: empty when it did.
struct PageOutcome {
  OSStatus status = noErr;
  std::string why;
};
// Plays an action into window, the one the person acts on (a modal loop's window). The
// first error of the toolkit action, errUnknownControl for a view the window does not
// show, paramErr for a verb the view does not take; *outcome says it in words.
OSStatus PerformPageAction(toolkit::Window* window, const PageAction& action, PageOutcome* outcome);

// The button of an alert the action presses (a kAlertStd... number), or 0 when the action
// answers no button of it: a click on one of its buttons, Return (the default button) or
// Escape (the cancel button, when it has one).
int AlertButtonOfAction(const toolkit::Window& alertWindow, const toolkit::AlertRecord& alert,
                        const PageAction& action);

}  // namespace host
