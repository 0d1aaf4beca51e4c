// The scripted user: a plain-text list of user actions, one per line, played into
// windows and alerts as they appear.
//
//   # comments and blank lines are skipped
//   in "Secure Print": type "1234" into "Passcode:"
//   click "OK"
//   answer "Cancel"
//
// A line is an optional window prefix (in NAME:) and a verb with its words. A word is
// bare, a "quoted text" (\" and \\ inside), or a view by signature and ID ('Oshl'/16).
// Verbs the toolkit plays:
//
//   click C              click a push or bevel button, check box, radio button or picture
//   check C, uncheck C   click a check box only when that changes it
//   pick "Item" [in C]   choose the item with that visible text of a popup or bevel
//                        button (without C: the only one in the window that has it),
//                        or of one of its submenus ("Submenu > Item" names the way),
//                        or of a combo box's list
//   tab "Title"          choose the tab with that title
//   type "text" [into C] type into a field (without C: the focused one)
//   paste "text" [into C] paste into a field: the whole text as one input, which the
//                        field's filters see as they see typing
//   clear C              empty a field (select all, then delete)
//   key K                press return, enter, escape, tab, backtab, backspace, delete
//                        or space
//   press C              press the mouse button on the centre of a view (any kind)
//   drag to C            move the pointer, the button held, to the centre of a view
//   release              let the button go where the pointer is
//   close                close the window
//   answer B             press button B of the next alert: its title, or default,
//                        cancel or other
//   click row R [in L]   click a row of a list view: R is the row's number (from 1,
//                        as shown) or the "text" of one of its cells; without L, the
//                        only list of the window that has such a row
//   shift-click row R [in L], command-click row R [in L], double-click row R [in L]
//                        the same with shift (extend from the anchor) or command
//                        (add or remove the row) held, or twice
//   click column "Title" [in L]  click a list's column header (sorts by a sortable one)
//
// C and L name a view by its title, by the text of the label beside it (for fields,
// popups and lists: the nearest one to the right of or below a static text), or by
// 'SIGN'/ID.
// Hidden views are never found. A host adds verbs of its own (ParseScript's hostVerbs).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/modal.h"

namespace toolkit {

struct ScriptWord {
  enum Kind { kBare, kText, kID } kind = kBare;
  std::string text;  // bare and quoted words
  ControlID id;      // 'SIGN'/ID words
};

struct ScriptAction {
  int line = 0;
  std::string window;  // from "in NAME:"; empty for whatever window is in front
  std::string verb;
  std::vector<ScriptWord> words;
};

// Parses script text. Every verb must be one of the toolkit's or of hostVerbs, with the
// words it takes. On error: paramErr, with "file:line: what" in
// *error, and *actions holds what came before.
[[nodiscard]] OSStatus ParseScript(std::string_view text, std::string_view file,
                                   const std::vector<std::string>& hostVerbs,
                                   std::vector<ScriptAction>* actions, std::string* error);

class ScriptedUser final : public EventSource {
 public:
  ScriptedUser(std::string file, std::vector<ScriptAction> actions);

  // Plays the next action into the modal window. kScriptExhaustedErr when none is left,
  // kScriptMismatchErr when it is for another window, an alert or the host.
  OSStatus nextAction(Window& window) override;
  // Takes the next action, which must be "answer".
  OSStatus answerAlert(const AlertRecord& alert, int* button) override;

  bool done() const { return next_ >= actions_.size(); }
  // The next action, or null. Borrowed.
  const ScriptAction* peek() const { return done() ? nullptr : &actions_[next_]; }
  // Consumes the next action (done() must be false).
  const ScriptAction& take() { return actions_[next_++]; }
  // Plays one toolkit verb into window (the action's named window must be it). The errors
  // of the control, or errUnknownControl when a view cannot be found.
  OSStatus perform(const ScriptAction& action, Window* window);

  // Records the first failure as "file:line: what" (a line of 0 leaves the line out) and
  // returns status. Once failed, every later request fails with the same status, so
  // nested loops unwind.
  OSStatus fail(int line, OSStatus status, const std::string& what);
  const std::string& failure() const { return failure_; }
  OSStatus failureStatus() const { return failureStatus_; }
  const std::string& file() const { return file_; }

 private:
  OSStatus find(const ScriptAction& a, const ScriptWord& w, Window* window, View** view,
                const char* what);
  std::string file_;
  std::vector<ScriptAction> actions_;
  std::size_t next_ = 0;
  std::string failure_;
  OSStatus failureStatus_ = noErr;
};

// Whether verb is one the toolkit plays itself.
bool IsToolkitVerb(std::string_view verb);
// The key a "key" word names (return, enter, escape, tab, backtab, backspace, delete):
// its character code and modifiers. False for any other name.
bool KeyByName(std::string_view name, char32_t* character, std::uint32_t* modifiers);
// How far a view lies from a static-text label that names it: beside it (to its right,
// on the same row) or, counted as farther, under it; infinite for any other place. The
// nearest view to a label is the one the label names.
double LabelDistance(const Rect& label, const Rect& view);

}  // namespace toolkit
