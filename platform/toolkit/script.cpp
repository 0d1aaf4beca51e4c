/*
 * Reads a text of user actions and plays them on windows. ParseScript cuts each line into words,
 * and CheckWords fixes the shape of the toolkit's verbs, so that ScriptedUser can index the words
 * without testing again. nextAction and answerAlert feed modal loops and alerts from one shared
 * list of actions, in order; perform finds the view an action names and calls the matching
 * user-level function. The first failure is kept with its file and line, and these calls return it
 * from then on.
 */
#include "platform/toolkit/script.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/tracking.h"

namespace toolkit {

namespace {

// A verb added here also needs a rule in CheckWords, which accepts any words for a verb it does
// not know, and a branch in perform. The verb \"answer\" is listed so that it parses, but only
// answerAlert acts on it.
const char* const kToolkitVerbs[] = {
    "click", "check",   "uncheck",     "pick",          "tab",         "type",
    "paste", "clear",   "key",         "close",         "answer",      "press",
    "drag",  "release", "shift-click", "command-click", "double-click"};

// The modifiers of the verbs that click list rows.
struct RowVerb {
  const char* verb;
  std::uint32_t modifiers;
  bool twice;
};
constexpr RowVerb kRowVerbs[] = {{"click", 0, false},
                                 {"shift-click", kShiftKeyModifier, false},
                                 {"command-click", kCmdKeyModifier, false},
                                 {"double-click", 0, true}};

struct Key {
  const char* name;
  char32_t code;
  std::uint32_t modifiers;
};
// CheckWords spells these names out in its message, so the two have to change together.
constexpr Key kKeys[] = {{"return", kReturnCharCode, 0},
                         {"enter", 3, 0},
                         {"escape", kEscapeCharCode, 0},
                         {"tab", kTabCharCode, 0},
                         {"backtab", kTabCharCode, kShiftKeyModifier},
                         {"backspace", kBackspaceCharCode, 0},
                         {"delete", kDeleteCharCode, 0},
                         {"space", U' ', 0}};

// Writes a word the way a script would, for messages: an ID as 'SIGN'/5, anything else in double
// quotes.
std::string Describe(const ScriptWord& w) {
  if (w.kind == ScriptWord::kID)
    return "'" + FourCCText(w.id.signature) + "'/" + std::to_string(w.id.id);
  return "\"" + w.text + "\"";
}

// Splits one line into words; false with *error on a malformed word.
bool Tokenize(std::string_view line, std::vector<ScriptWord>* words, std::string* error) {
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A carriage return counts as a blank, so lines ending in CR LF parse like those ending in LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      // Only a '#' where a word would start opens a comment. Inside quotes or in the middle of a
      // bare word, as in a#b, it is an ordinary character.
      break;
    } else if (c == ':') {
      // A colon is a word of its own even when it touches its neighbours, so ParseScript finds it
      // right after the window's name.
      words->push_back({ScriptWord::kBare, ":", {}});
      ++i;
    } else if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
            *error = "only \\\" and \\\\ may follow a backslash in a quoted text";
            return false;
          }
          text += line[i++];
        } else {
          text += d;
        }
      }
      if (!closed) {
        *error = "a quoted text is not closed";
        return false;
      }
      words->push_back({ScriptWord::kText, std::move(text), {}});
    } else if (c == '\'') {
      // 'SIGN'/ID
      if (!(i + 6 < line.size() && line[i + 5] == '\'' && line[i + 6] == '/')) {
        *error = "a view is named as 'SIGN'/ID, with four characters between the quotes";
        return false;
      }
      // The test above also made sure that a character follows the slash, so these reads stay
      // inside the line. The signature is four bytes taken as they are.
      const std::string_view sig = line.substr(i + 1, 4);
      std::size_t j = i + 7;
      const bool negative = j < line.size() && line[j] == '-';
      if (negative) ++j;
      std::int64_t n = 0;
      std::size_t digits = 0;
      // Reading stops at 11 digits, so n cannot overflow 64 bits however long the number is. The
      // eleventh digit only serves to fail the check below.
      while (j < line.size() && line[j] >= '0' && line[j] <= '9' && digits < 11) {
        n = n * 10 + (line[j] - '0');
        ++j;
        ++digits;
      }
      if (negative) n = -n;
      // 2147483648 has ten digits and is turned down by the range, while -2147483648 passes. The
      // number must also end at a blank, a colon or the line's end, so 12x is an error and is not
      // read as 12.
      if (digits == 0 || digits > 10 || n < INT32_MIN || n > INT32_MAX ||
          (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ':' &&
           line[j] != '\r')) {
        *error = "the ID after 'SIGN'/ must be a 32-bit whole number";
        return false;
      }
      ScriptWord w;
      w.kind = ScriptWord::kID;
      // The first character goes into the highest byte: 'ABCD' becomes 0x41424344. The unsigned
      // casts keep a byte above 127 from spreading its sign over the other bytes.
      w.id.signature = static_cast<OSType>(static_cast<unsigned char>(sig[0])) << 24 |
                       static_cast<OSType>(static_cast<unsigned char>(sig[1])) << 16 |
                       static_cast<OSType>(static_cast<unsigned char>(sig[2])) << 8 |
                       static_cast<unsigned char>(sig[3]);
      w.id.id = static_cast<std::int32_t>(n);
      words->push_back(w);
      i = j;
    } else {
      // The character at i is none of those that stop this loop, so each pass takes at least one
      // and the outer loop moves on.
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != ':' &&
             line[j] != '"' && line[j] != '\r')
        ++j;
      words->push_back({ScriptWord::kBare, std::string(line.substr(i, j - i)), {}});
      i = j;
    }
  }
  return true;
}

bool IsBare(const ScriptWord& w, std::string_view text) {
  return w.kind == ScriptWord::kBare && w.text == text;
}
// A bare word counts as text too, so a one-word title may go without quotes. Only an ID does not.
bool IsText(const ScriptWord& w) {
  return w.kind != ScriptWord::kID;
}

// Where a pick finds its item: the item numbers from the popup's menu down. The text is
// an item of the menu itself or, failing that, of exactly one of its submenus at any
// depth; "A > B" names the way through the submenus.
struct MenuPath {
  bool found = false;
  // Counts each submenu that has the text, though path keeps only the first. With found false, 0
  // means no such item and more than 1 means an ambiguous one, which perform reports differently.
  int matches = 0;
  std::vector<std::uint16_t> path;
};

void FindInSubmenus(const Menu& menu, std::string_view text, std::vector<std::uint16_t>& way,
                    MenuPath* result) {
  // Looks only inside submenus, since FindMenuPath has already tried the items of menu itself. The
  // numbers in way lead to the menu in hand; each push is matched by a pop, so the caller gets way
  // back unchanged.
  for (std::uint16_t i = 1; i <= menu.count(); ++i) {
    const Menu* sub = menu.submenu(i);
    if (!sub) continue;
    way.push_back(i);
    if (const std::uint16_t n = sub->findItemByText(text)) {
      if (++result->matches == 1) {
        result->found = true;
        result->path = way;
        result->path.push_back(n);
      }
    }
    // Goes deeper even after a hit, because a second match further down makes the text ambiguous.
    FindInSubmenus(*sub, text, way, result);
    way.pop_back();
  }
}

MenuPath FindMenuPath(const Menu& menu, std::string_view text) {
  MenuPath result;
  // Splits at the first arrow and looks the rest up from the submenu, so \"A > B > C\" recurses
  // twice. If \"A\" is item 2 and \"B\" is item 3 of its submenu, the path is {2, 3}. A text with
  // an arrow is always read as a way and is not compared whole with an item.
  if (const std::size_t arrow = text.find(" > "); arrow != std::string_view::npos) {
    const std::uint16_t n = menu.findItemByText(text.substr(0, arrow));
    const Menu* sub = n ? menu.submenu(n) : nullptr;
    if (!sub) return result;
    MenuPath rest = FindMenuPath(*sub, text.substr(arrow + 3));
    if (!rest.found) return rest;
    rest.path.insert(rest.path.begin(), n);
    return rest;
  }
  // An item of the menu itself wins at once, even when submenus hold the same text.
  if (const std::uint16_t n = menu.findItemByText(text)) {
    result.found = true;
    result.matches = 1;
    result.path = {n};
    return result;
  }
  std::vector<std::uint16_t> way;
  FindInSubmenus(menu, text, way, &result);
  if (result.matches > 1) result.found = false;
  return result;
}

// Whether the words name a list row or column: row R [in L], column "Title" [in L].
bool IsListForm(const std::vector<ScriptWord>& w) {
  // Leaves the second word unchecked, since a row may be a number or a text and a column only a
  // quoted title; CheckWords sees to that.
  return (w.size() == 2 || w.size() == 4) && (IsBare(w[0], "row") || IsBare(w[0], "column")) &&
         (w.size() == 2 || IsBare(w[2], "in"));
}

// Checks the words of a toolkit verb; a message when they do not fit.
std::string CheckWords(const ScriptAction& a) {
  const auto& w = a.words;
  const std::string& v = a.verb;
  if (v == "shift-click" || v == "command-click" || v == "double-click")
    return IsListForm(w) && IsBare(w[0], "row") && IsText(w[1])
               ? ""
               : v + " takes a list row: " + v + " row 2 or " + v + " row \"Text\" in 'SIGN'/ID";
  // Must come before the one-view rule for click below. Only the bare words row and column start a
  // list click; a view with the title \"row\" can still be clicked by quoting it.
  if (v == "click" && !w.empty() && (IsBare(w[0], "row") || IsBare(w[0], "column"))) {
    if (!IsListForm(w) || !IsText(w[1]) ||
        (IsBare(w[0], "column") && w[1].kind != ScriptWord::kText))
      return "click takes a list row or column: click row 2, click row \"Text\", click column "
             "\"Title\", each optionally followed by in 'SIGN'/ID";
    return "";
  }
  if (v == "click" || v == "check" || v == "uncheck" || v == "clear")
    return w.size() == 1 ? "" : v + " takes one view: " + v + " \"Title\" or " + v + " 'SIGN'/ID";
  if (v == "pick") {
    if ((w.size() == 1 || w.size() == 3) && IsText(w[0]) && (w.size() == 1 || IsBare(w[1], "in")))
      return "";
    return "pick takes an item's text and, if needed, the popup: pick \"Item\" in \"Popup\"";
  }
  if (v == "tab") return w.size() == 1 && IsText(w[0]) ? "" : "tab takes the tab's title";
  if (v == "type" || v == "paste") {
    if ((w.size() == 1 || w.size() == 3) && IsText(w[0]) && (w.size() == 1 || IsBare(w[1], "into")))
      return "";
    return v + " takes a text and, if needed, the field: " + v + " \"text\" into \"Label:\"";
  }
  // The name has to be bare: key tab is accepted, key \"tab\" is not.
  if (v == "key") {
    if (w.size() == 1 && w[0].kind == ScriptWord::kBare)
      for (const auto& k : kKeys)
        if (w[0].text == k.name) return "";
    return "key takes one of return, enter, escape, tab, backtab, backspace, delete, space";
  }
  if (v == "close") return w.empty() ? "" : "close takes no words";
  if (v == "press") return w.size() == 1 ? "" : "press takes one view: press 'SIGN'/ID";
  if (v == "drag")
    return w.size() == 2 && IsBare(w[0], "to") ? "" : "drag takes a view: drag to 'SIGN'/ID";
  if (v == "release") return w.empty() ? "" : "release takes no words";
  // Whether the alert has such a button is known only once it is open, so answerAlert checks the
  // title.
  if (v == "answer")
    return w.size() == 1 && IsText(w[0])
               ? ""
               : "answer takes a button title, or default, cancel or other";
  return "";
}

// Bits, so that one search can accept several sorts of view, and one view can be of several sorts.
enum Want : unsigned {
  kClickable = 1,
  kMenus = 2,
  kFields = 4,
  kTabs = 8,
  kPanes = 16,
  kLists = 32
};

// Whether v is of one of the sorts in want. A bevel button can be clicked or picked from, and a
// combo box typed into or picked from. Kinds under default cannot be found by title or label, only
// by ID.
bool Wanted(const View& v, unsigned want) {
  switch (v.kind()) {
    case ViewKind::kPushButton:
    case ViewKind::kCheckBox:
    case ViewKind::kRadioButton:
    case ViewKind::kImageView:
      return want & kClickable;
    case ViewKind::kBevelButton:
      return want & (kClickable | kMenus);
    case ViewKind::kPopupButton:
      return want & kMenus;
    case ViewKind::kEditText:
      return want & kFields;
    case ViewKind::kComboBox:
      return want & (kFields | kMenus);
    case ViewKind::kTabControl:
      return want & kTabs;
    case ViewKind::kUserPane:
      return want & kPanes;
    case ViewKind::kDataBrowser:
      return want & kLists;
    default:
      return false;
  }
}

}  // namespace

// How well label fits as the label of v; smaller is better and infinity means not at all. Beside
// it on the same row the gap counts as it is; below it 1000 is added, so a view alongside wins
// over one underneath at ordinary distances. For a label at x 10 with width 60, a field on its row
// at x 78 scores 8, while one 4 below scores 1004. The view must start at or past the label's
// middle, and an overlap beyond that counts as gap 0.
double LabelDistance(const Rect& label, const Rect& v) {
  const bool sameRow = v.y < label.bottom() && label.y < v.bottom();
  const bool sameColumn = v.x < label.right() && label.x < v.right();
  if (sameRow && v.x >= label.x + label.width / 2) return std::max(0.0, v.x - label.right());
  if (sameColumn && v.y >= label.y + label.height / 2)
    return std::max(0.0, v.y - label.bottom()) + 1000;
  return std::numeric_limits<double>::infinity();
}

// Either out argument may be null. Both are left as they were when the name is unknown.
bool KeyByName(std::string_view name, char32_t* character, std::uint32_t* modifiers) {
  for (const auto& k : kKeys)
    if (name == k.name) {
      if (character) *character = k.code;
      if (modifiers) *modifiers = k.modifiers;
      return true;
    }
  return false;
}

bool IsToolkitVerb(std::string_view verb) {
  return std::any_of(std::begin(kToolkitVerbs), std::end(kToolkitVerbs),
                     [&](const char* v) { return verb == v; });
}

// Appends to *actions and stops at the first bad line, so after an error the actions of the lines
// before it are in the list already. Only a null actions fails without setting *error.
OSStatus ParseScript(std::string_view text, std::string_view file,
                     const std::vector<std::string>& hostVerbs, std::vector<ScriptAction>* actions,
                     std::string* error) {
  if (!actions) return paramErr;
  int lineNumber = 0;
  std::size_t at = 0;
  // Captures lineNumber by reference, so the message names the line being read at the time, as in
  // file:3: followed by the reason.
  auto failed = [&](const std::string& what) {
    if (error) *error = std::string(file) + ":" + std::to_string(lineNumber) + ": " + what;
    return paramErr;
  };
  // With \"<=\" a text that ends in a newline gives one more, empty line, which is skipped below.
  // Without a final newline, end is the text's size and at moves one past it, which ends the loop.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    ++lineNumber;
    at = end + 1;
    std::vector<ScriptWord> words;
    std::string why;
    if (!Tokenize(line, &words, &why)) return failed(why);
    if (words.empty()) continue;
    ScriptAction action;
    action.line = lineNumber;
    std::size_t first = 0;
    // The prefix is three words, in, the name and the colon, so the action starts at word 3.
    if (IsBare(words[0], "in")) {
      if (words.size() < 3 || !IsText(words[1]) || !IsBare(words[2], ":"))
        return failed("a window is named as in \"Window\": followed by an action");
      action.window = words[1].text;
      first = 3;
    }
    // A line that holds nothing but a window prefix ends up here with first equal to the number of
    // words, so the size test has to come first.
    if (first >= words.size() || words[first].kind != ScriptWord::kBare || words[first].text == ":")
      return failed("expected an action");
    action.verb = words[first].text;
    action.words.assign(words.begin() + static_cast<std::ptrdiff_t>(first) + 1, words.end());
    // A colon inside quotes is part of a text word and does not count here.
    for (const auto& w : action.words)
      if (IsBare(w, ":")) return failed("a ':' belongs only after the window name");
    // A toolkit verb is checked as such even if the host lists the same name. The words after a
    // host's own verb are not checked here, so the host has to do that itself.
    if (IsToolkitVerb(action.verb)) {
      if (std::string why2 = CheckWords(action); !why2.empty()) return failed(why2);
    } else if (std::find(hostVerbs.begin(), hostVerbs.end(), action.verb) == hostVerbs.end()) {
      return failed("unknown action \"" + action.verb + "\"");
    }
    actions->push_back(std::move(action));
  }
  return noErr;
}

ScriptedUser::ScriptedUser(std::string file, std::vector<ScriptAction> actions)
    : file_(std::move(file)), actions_(std::move(actions)) {}

OSStatus ScriptedUser::fail(int line, OSStatus status, const std::string& what) {
  if (failureStatus_ == noErr) {
    failureStatus_ = status;
    failure_ = file_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
  }
  return failureStatus_;
}

// Checks the next action while it is still in the list and takes it only when it fits this window.
// A mismatch is an error rather than a skip, because the script and the application no longer
// agree on what is in front.
OSStatus ScriptedUser::nextAction(Window& window) {
  if (failureStatus_ != noErr) return failureStatus_;
  if (done())
    return fail(0, kScriptExhaustedErr,
                "the script ended while window \"" + window.name() + "\" waited for the user");
  const ScriptAction& a = *peek();
  if (a.verb == "answer")
    return fail(a.line, kScriptMismatchErr,
                "no alert is open; window \"" + window.name() + "\" is in front");
  if (!IsToolkitVerb(a.verb))
    return fail(a.line, kScriptMismatchErr,
                a.verb + " cannot be done while window \"" + window.name() + "\" runs modally");
  if (!a.window.empty() && a.window != window.name())
    return fail(
        a.line, kScriptMismatchErr,
        "the action is for window \"" + a.window + "\", but \"" + window.name() + "\" is in front");
  // Taken before it is performed: the action may open an alert or another modal loop, which asks
  // this object for the next one before perform returns.
  const ScriptAction& taken = take();
  return perform(taken, &window);
}

OSStatus ScriptedUser::answerAlert(const AlertRecord& alert, int* button) {
  if (failureStatus_ != noErr) return failureStatus_;
  if (!button) return paramErr;
  if (done())
    return fail(0, kScriptExhaustedErr,
                "the script ended while the alert \"" + alert.title + "\" waited for an answer");
  const ScriptAction& a = *peek();
  // An open alert must be answered before anything else, just as nextAction refuses an answer
  // while a window waits.
  if (a.verb != "answer")
    return fail(a.line, kScriptMismatchErr,
                "the alert \"" + alert.title + "\" is open, but the next action is " + a.verb);
  take();
  const ScriptWord& w = a.words[0];
  // The bare words default, cancel and other name a button by its role, the last two only if the
  // alert has that button. All other words, and the same words in quotes, are compared with the
  // button titles. The empty titles are ruled out first because they stand for buttons left out.
  if (IsBare(w, "default")) {
    *button = kAlertStdAlertOKButton;
  } else if (IsBare(w, "cancel") && !alert.cancelButton.empty()) {
    *button = kAlertStdAlertCancelButton;
  } else if (IsBare(w, "other") && !alert.otherButton.empty()) {
    *button = kAlertStdAlertOtherButton;
  } else if (w.text == alert.defaultButton) {
    *button = kAlertStdAlertOKButton;
  } else if (!alert.cancelButton.empty() && w.text == alert.cancelButton) {
    *button = kAlertStdAlertCancelButton;
  } else if (!alert.otherButton.empty() && w.text == alert.otherButton) {
    *button = kAlertStdAlertOtherButton;
  } else {
    return fail(a.line, paramErr,
                "the alert \"" + alert.title + "\" has no button \"" + w.text + "\"");
  }
  return noErr;
}

// What the user could have named instead: the titles of the visible views of the kinds
// wanted, or the labels of those without a title, for messages (" (it has "A", "B")").
std::string NamesShown(Window* window, unsigned want) {
  std::vector<std::string> names;
  std::vector<const View*> labels;
  window->content()->forEach([&](View& v) {
    if (v.isVisible() && v.kind() == ViewKind::kStaticText && !v.text().empty())
      labels.push_back(&v);
  });
  window->content()->forEach([&](View& v) {
    if (!v.isVisible() || !Wanted(v, want)) return;
    std::string name = v.title();
    // A view without a title goes by its nearest label, measured as find does it, so the names
    // offered are ones a script could use.
    if (name.empty()) {
      double best = std::numeric_limits<double>::infinity();
      for (const View* label : labels)
        if (const double d = LabelDistance(label->bounds(), v.bounds()); d < best) {
          best = d;
          name = label->text();
        }
    }
    // Each name is listed once, however many views share it.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  });
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + ("\"" + n + "\"");
  return text.empty() ? "" : " (it has " + text + ")";
}

// The index of the combo box's list item with that text, or -1.
std::int32_t ComboItem(const View& v, std::string_view text) {
  // Other kinds give -1, so a caller can ask about any view without testing it first. The index
  // counts from 0, while menu items count from 1.
  if (v.kind() != ViewKind::kComboBox) return -1;
  for (std::size_t i = 0; i < v.items().size(); ++i)
    if (v.items()[i] == text) return static_cast<std::int32_t>(i);
  return -1;
}

// The items of a combo box's list, for messages.
std::string ItemsOf(const View& combo) {
  std::string text;
  for (const std::string& item : combo.items())
    text += (text.empty() ? "" : ", ") + ("\"" + item + "\"");
  return text.empty() ? "" : " (it has " + text + ")";
}

// The items of a menu, for messages.
std::string ItemsOf(const Menu* menu) {
  std::string text;
  // A null menu ends the loop at once and gives an empty text. Separators and items without text
  // are left out.
  for (std::uint16_t i = 1; menu && i <= menu->count(); ++i)
    if (!menu->item(i)->separator && !menu->item(i)->text.empty())
      text += (text.empty() ? "" : ", ") + ("\"" + menu->item(i)->text + "\"");
  return text.empty() ? "" : " (it has " + text + ")";
}

// Turns a word into a visible view, by ID, then by title, then by nearest label. A failure is
// recorded and leaves *view untouched; what names the missing thing in the message.
OSStatus ScriptedUser::find(const ScriptAction& a, const ScriptWord& w, Window* window, View** view,
                            const char* what) {
  // The verb decides which sorts of view count, so a label shared by a popup and a field leads
  // pick to one and type to the other.
  unsigned want = kClickable;
  if (!a.words.empty() && IsListForm(a.words)) want = kLists;
  if (a.verb == "pick") want = kMenus;
  if (a.verb == "type" || a.verb == "paste" || a.verb == "clear") want = kFields;
  if (a.verb == "press" || a.verb == "drag") want = kClickable | kFields | kPanes;
  // An ID is exact, so the sort of view is not tested here. Callers that need a certain kind check
  // it themselves.
  if (w.kind == ScriptWord::kID) {
    View* v = window->content()->findByID(w.id);
    if (!v)
      return fail(a.line, errUnknownControl,
                  "window \"" + window->name() + "\" has no view " + Describe(w));
    if (!v->isVisible()) return fail(a.line, errUnknownControl, Describe(w) + " is hidden");
    *view = v;
    return noErr;
  }
  View* byTitle = nullptr;
  std::vector<View*> labels;
  window->content()->forEach([&](View& v) {
    if (!v.isVisible()) return;
    // The first match in tree order wins when several views share a title. Labels are collected in
    // the same walk but are used only if no title fits.
    if (!byTitle && Wanted(v, want) && v.title() == w.text) byTitle = &v;
    if (v.kind() == ViewKind::kStaticText && v.text() == w.text) labels.push_back(&v);
  });
  if (byTitle) {
    *view = byTitle;
    return noErr;
  }
  // All labels with the text compete, and the view with the smallest distance to one of them wins.
  // On a tie the earlier one stays.
  View* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (View* label : labels) {
    window->content()->forEach([&](View& v) {
      if (!v.isVisible() || !Wanted(v, want)) return;
      const double d = LabelDistance(label->bounds(), v.bounds());
      // Infinity is not less than infinity, so a view neither beside nor below a label is never
      // chosen.
      if (d < bestDistance) {
        bestDistance = d;
        best = &v;
      }
    });
  }
  if (!best)
    return fail(a.line, errUnknownControl,
                "window \"" + window->name() + "\" shows no " + what + " " + Describe(w) +
                    " (by title or label)" + NamesShown(window, want));
  *view = best;
  return noErr;
}

// Carries out one action on window and returns noErr or the recorded failure. It checks the window
// and its name itself and so does not depend on nextAction having done so.
OSStatus ScriptedUser::perform(const ScriptAction& a, Window* window) {
  if (failureStatus_ != noErr) return failureStatus_;
  if (!window || !Application::Get().owns(window))
    return fail(a.line, errInvalidWindowRef, "no window is open for " + a.verb);
  if (!a.window.empty() && a.window != window->name())
    return fail(a.line, kScriptMismatchErr,
                "the action is for window \"" + a.window + "\", but \"" + window->name() +
                    "\" is in front");
  if (!IsToolkitVerb(a.verb) || a.verb == "answer")
    return fail(a.line, kScriptMismatchErr, a.verb + " is not an action on a window");
  auto result = [&](OSStatus err, const std::string& doing) {
    // An event that nobody handled is no failure: a user may click something that does nothing.
    if (err == noErr || err == eventNotHandledErr) return noErr;
    // A failure already recorded deeper down (in a loop this action opened) stays first.
    if (failureStatus_ != noErr) return failureStatus_;
    if (err == errControlDisabled) return fail(a.line, err, doing + ": it is disabled");
    return fail(a.line, err, doing + " failed: " + cf::StatusString(err));
  };
  const std::string& verb = a.verb;
  View* v = nullptr;
  if (verb == "close")
    return result(CloseWindowAsUser(window), "closing \"" + window->name() + "\"");
  if (verb == "key") {
    char32_t code = 0;
    std::uint32_t modifiers = 0;
    // A name missing from the key table falls through to the failure at the very end.
    if (KeyByName(a.words[0].text, &code, &modifiers))
      return result(PressKey(window, code, modifiers), "key " + a.words[0].text);
  }
  if (verb == "press" || verb == "drag") {
    // The view is the last word in both forms: press has one word, drag has to and the view.
    if (OSStatus err = find(a, a.words.back(), window, &v, "view")) return err;
    double x = 0, y = 0;
    ViewCentre(*v, &x, &y);
    if (verb == "press") return result(PressMouse(window, x, y), "press " + Describe(a.words[0]));
    return result(DragMouse(window, x, y), "drag to " + Describe(a.words[1]));
  }
  if (verb == "release") {
    double x = 0, y = 0;
    // The button comes up where the pointer was left, so after press and drag the release happens
    // at the last drag's target.
    if (!MouseButtonPosition(&x, &y))
      return fail(a.line, paramErr, "release: the mouse button is not down (press first)");
    return result(ReleaseMouse(window, x, y), "release");
  }
  // The table also holds the plain click, so the words decide: without the list form the loop
  // passes it over, and the button code below handles it.
  for (const RowVerb& rowVerb : kRowVerbs) {
    if (verb != rowVerb.verb || !IsListForm(a.words)) continue;
    const bool byColumn = IsBare(a.words[0], "column");
    const std::string& name = a.words[1].text;
    // A bare word is a row number and a quoted one is cell text, so row 2 is the second row and
    // row \"2\" is the row that shows a 2.
    const bool byNumber = a.words[1].kind == ScriptWord::kBare;
    // How many rows (or columns) of list the words name, and the first of them.
    auto match = [&](const ListView& list, long* row, FourCharCode* property) {
      // Counts all matches but fills in only the first, so the caller can tell a unique name from
      // an ambiguous one.
      int count = 0;
      if (byColumn) {
        for (const ListColumn& c : list.columns())
          if (c.title == name && count++ == 0) *property = c.property;
        return count;
      }
      if (byNumber) {
        // The limit is tested before each multiplication, so n stays near ten million at most and
        // cannot overflow. A bare word with anything but digits in it matches nothing. Scripts
        // count rows from 1 and the list from 0, so row 2 is stored as 1.
        long n = 0;
        for (char ch : name) {
          if (ch < '0' || ch > '9' || n > 1000000) return 0;
          n = n * 10 + (ch - '0');
        }
        if (n < 1 || static_cast<std::size_t>(n) > list.rows().size()) return 0;
        *row = n - 1;
        return 1;
      }
      for (std::size_t r = 0; r < list.rows().size(); ++r) {
        // A row counts once even when several of its cells show the text.
        bool hit = false;
        for (const ListColumn& c : list.columns())
          hit = hit || list.cellText(list.rows()[r], c.property) == name;
        if (hit && count++ == 0) *row = static_cast<long>(r);
      }
      return count;
    };
    const std::string shown = byColumn   ? "column \"" + name + "\""
                              : byNumber ? "row " + name
                                         : "row \"" + name + "\"";
    // Either the one list the script names, or each visible list in which the words match. Without
    // a name, more than one such list is an error, since choosing one would be a guess.
    std::vector<View*> lists;
    if (a.words.size() == 4) {
      if (OSStatus err = find(a, a.words[3], window, &v, "list")) return err;
      if (!ListViewOf(v)) return fail(a.line, paramErr, Describe(a.words[3]) + " is not a list");
      lists.push_back(v);
    } else {
      window->content()->forEach([&](View& c) {
        long row = 0;
        FourCharCode property = 0;
        if (c.isVisible() && ListViewOf(&c) && match(*ListViewOf(&c), &row, &property) > 0)
          lists.push_back(&c);
      });
      if (lists.size() > 1)
        return fail(a.line, paramErr,
                    std::to_string(lists.size()) + " lists have " + shown + "; name one: " + verb +
                        " " + (byColumn ? "column" : "row") + " ... in 'SIGN'/ID");
    }
    long row = 0;
    FourCharCode property = 0;
    // Runs the match again on the chosen list, because the search above threw its row and property
    // away and a list named by the script has not been matched yet.
    const int matches = lists.empty() ? 0 : match(*ListViewOf(lists[0]), &row, &property);
    if (matches == 0)
      return fail(a.line, errUnknownControl,
                  "no list of window \"" + window->name() + "\" has " + shown);
    if (matches > 1)
      return fail(a.line, paramErr,
                  std::to_string(matches) + " rows have \"" + name +
                      "\"; name the row by its number: " + verb + " row 2");
    ListView& list = *ListViewOf(lists[0]);
    if (byColumn) return result(list.clickHeader(property), verb + " " + shown);
    const auto at = static_cast<std::size_t>(row);
    return result(rowVerb.twice ? list.doubleClickRow(at) : list.clickRow(at, rowVerb.modifiers),
                  verb + " " + shown);
  }
  if (verb == "click" || verb == "check" || verb == "uncheck") {
    if (OSStatus err = find(a, a.words[0], window, &v, "button")) return err;
    if (verb != "click") {
      if (v->kind() != ViewKind::kCheckBox)
        return fail(a.line, paramErr, Describe(a.words[0]) + " is not a check box");
      // A box already in the state asked for is left alone, so its handlers do not run.
      if ((v->value() == 1) == (verb == "check")) return noErr;
    }
    return result(ClickView(v), verb + " " + Describe(a.words[0]));
  }
  if (verb == "pick") {
    const std::string& item = a.words[0].text;
    if (a.words.size() == 3) {
      if (OSStatus err = find(a, a.words[2], window, &v, "popup")) return err;
    } else {
      std::vector<View*> having;
      window->content()->forEach([&](View& c) {
        // Counts an item found in several submenus as well. Such a popup is chosen here, and the
        // check on matches below then asks for the way.
        if (c.isVisible() && Wanted(c, kMenus) &&
            ((c.menu() && FindMenuPath(*c.menu(), item).matches > 0) || ComboItem(c, item) >= 0))
          having.push_back(&c);
      });
      if (having.empty())
        return fail(a.line, errUnknownControl,
                    "no popup of window \"" + window->name() + "\" has \"" + item + "\"");
      if (having.size() > 1)
        return fail(a.line, paramErr,
                    std::to_string(having.size()) + " popups have \"" + item +
                        "\"; name one: pick \"" + item + "\" in \"Popup\"");
      v = having[0];
    }
    // A combo box has a flat list with an index from 0, so the menu path below does not apply to
    // it.
    if (v->kind() == ViewKind::kComboBox) {
      const std::int32_t index = ComboItem(*v, item);
      if (index < 0)
        return fail(a.line, errUnknownControl,
                    "the combo box has no item \"" + item + "\"" + ItemsOf(*v));
      return result(ChooseComboBoxItem(v, index), "pick \"" + item + "\"");
    }
    // A view without a menu, which an ID can lead to, gives an empty result and ends as a missing
    // item.
    const MenuPath found = v->menu() ? FindMenuPath(*v->menu(), item) : MenuPath{};
    // Has to come before the test of found, which is false for an ambiguous item too and would
    // report it as missing.
    if (found.matches > 1)
      return fail(a.line, paramErr,
                  std::to_string(found.matches) + " submenus have \"" + item +
                      "\"; name the way: pick \"Submenu > " + item + "\"");
    if (!found.found)
      return fail(a.line, errUnknownControl,
                  "the popup has no item \"" + item + "\"" + ItemsOf(v->menu()));
    return result(ChooseMenuItemPath(v, found.path), "pick \"" + item + "\"");
  }
  if (verb == "tab") {
    const std::string& title = a.words[0].text;
    View* tabs = nullptr;
    std::int32_t number = 0;
    window->content()->forEach([&](View& c) {
      // The walk cannot be broken off, so once a tab is found the remaining views return at once
      // and the first match stays.
      if (tabs || !c.isVisible() || c.kind() != ViewKind::kTabControl) return;
      for (std::size_t i = 0; i < c.tabs().size(); ++i)
        if (c.tabs()[i] == title) {
          tabs = &c;
          // Tabs are numbered from 1, so the first title gives 1.
          number = static_cast<std::int32_t>(i + 1);
          return;
        }
    });
    if (!tabs)
      return fail(a.line, errUnknownControl,
                  "window \"" + window->name() + "\" shows no tab \"" + title + "\"");
    return result(ClickTab(tabs, number), "tab \"" + title + "\"");
  }
  if (verb == "type" || verb == "paste" || verb == "clear") {
    // The field is the only word of clear but the third of type \"x\" into \"Name:\", hence index
    // 0 or 2. Without into, the text goes to the view that has the focus, which must be a text
    // field.
    if (verb == "clear" || a.words.size() == 3) {
      if (OSStatus err = find(a, a.words[verb == "clear" ? 0 : 2], window, &v, "field")) return err;
    } else {
      v = window->focus();
      if (!v || !v->isTextField())
        return fail(a.line, errUnknownControl,
                    "no field of window \"" + window->name() + "\" has the focus");
    }
    if (verb == "clear") {
      // Refused before the focus moves, so a disabled field leaves the window's focus where it
      // was.
      if (!v->isEnabled() || !v->isActive())
        return fail(a.line, errControlDisabled, "clear: the field is disabled");
      if (OSStatus err = window->setFocus(v)) return result(err, "clear");
      // Asks for everything from 0 to the largest position, whatever the length of the text. The
      // Backspace that follows deletes by a key press, as a user would, rather than by setting the
      // text.
      v->setSelection(0, std::numeric_limits<std::int32_t>::max());
      return result(PressKey(window, kBackspaceCharCode), "clear");
    }
    if (verb == "paste")
      return result(PasteText(v, a.words[0].text), "paste \"" + a.words[0].text + "\"");
    return result(TypeText(v, a.words[0].text), "type \"" + a.words[0].text + "\"");
  }
  // Reached only when no branch above took the action.
  return fail(a.line, paramErr, "unknown action \"" + verb + "\"");
}

}  // namespace toolkit
