/*
 * Translates between the toolkit's live windows and the browser page: windows go out as JSON with
 * one PNG each, and the page's JSON actions come back as toolkit calls. DescribeWindows writes the
 * views with their ids and verbs, ParsePageAction checks the form of an action without touching a
 * window, and PerformPageAction finds the view again and acts on it. Both directions read the same
 * role table, so a verb is offered and accepted by the same bits. An id is only a position in the
 * window's tree, so it holds while the tree keeps its shape; the generation is parsed here but
 * compared by no function here.
 */
#include "host/serve_page.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/custom_view.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "platform/toolkit/tracking.h"
#include "platform/toolkit/utf8.h"

namespace host {

namespace {

using nlohmann::json;
using toolkit::View;
using toolkit::ViewKind;
using toolkit::Window;

// One row per kind of the toolkit. Roles are those of WAI-ARIA, so screen readers and
// tests find a view as they would find the same control in any page.
constexpr PageRole kPageRoles[] = {
    {ViewKind::kContent, "", 0},
    {ViewKind::kUserPane, "", 0},
    {ViewKind::kPushButton, "button", kPageClick},
    {ViewKind::kBevelButton, "button", kPageClick | kPageMenu},
    {ViewKind::kPopupButton, "combobox", kPageMenu},
    {ViewKind::kCheckBox, "checkbox", kPageClick},
    {ViewKind::kRadioButton, "radio", kPageClick},
    {ViewKind::kStaticText, "", 0},
    {ViewKind::kEditText, "textbox", kPageText},
    {ViewKind::kTabControl, "tablist", kPageTabs},
    {ViewKind::kGroupBox, "group", 0},
    {ViewKind::kImageView, "img", kPageClick},
    {ViewKind::kLittleArrows, "spinbutton", kPageArrows},
    {ViewKind::kSlider, "slider", kPageSlide},
    {ViewKind::kComboBox, "combobox", kPageText | kPageList},
    {ViewKind::kClock, "spinbutton", kPageTime},
    {ViewKind::kDataBrowser, "grid", kPageRows},
};

// The most items a path into submenus may name; menus are never nested deeper.
constexpr std::size_t kMaxPathLength = 8;
// The most text one action types.
constexpr std::size_t kMaxTypedBytes = 4096;

// Calls itself for each submenu, with depth 0 for the top menu. The items keep the menu's own
// order and none is left out, because the page numbers them by position and sends those numbers
// back as the path that PerformPageAction follows.
json MenuJSON(const toolkit::Menu& menu, int depth) {
  json items = json::array();
  // Menu items are numbered from 1, the same numbering the page's paths use.
  for (std::uint16_t i = 1; i <= menu.count(); ++i) {
    const toolkit::Menu::Item* item = menu.item(i);
    // A separator is sent as a row of its own and still uses up a number: in Open, separator,
    // Quit, the page must send 3 for Quit. It is reported as not enabled whatever the item says.
    json row = {{"text", item->text},
                {"enabled", item->enabled && !item->separator},
                {"checked", item->checked},
                {"separator", item->separator}};
    // Stops where a path could no longer reach. Depths 0 to 7 are written, which makes eight
    // levels, and a choice on the deepest one needs a path of eight numbers, just what
    // ParsePageAction accepts. An item whose submenu is cut off here is sent as a plain item.
    if (item->submenu && depth + 1 < static_cast<int>(kMaxPathLength))
      row["submenu"] = MenuJSON(*item->submenu, depth + 1);
    items.push_back(std::move(row));
  }
  return items;
}

// The views the labels of the window name: for each visible label, the nearest control
// beside or under it, as the scripted user finds "Label:".
std::vector<std::pair<const View*, std::string>> LabelNames(Window& window) {
  // A label beside a text that shows a value ("Printer:" and the printer's name) names
  // that text, not the control under both: texts are candidates too, and get no name.
  std::vector<View*> labels, candidates;
  // One walk fills both lists. Hidden views take no part, an empty text can be a candidate but not
  // a label, and controls without verbs, such as a group box, are passed over so that they cannot
  // draw a label away from something usable.
  window.content()->forEach([&](View& v) {
    if (!v.isVisible()) return;
    if (v.kind() == ViewKind::kStaticText) {
      if (!v.text().empty()) labels.push_back(&v);
      candidates.push_back(&v);
    } else if (const PageRole* role = FindPageRole(v); role && role->verbs != 0) {
      candidates.push_back(&v);
    }
  });
  // names and distances run in parallel: entry i of one belongs to entry i of the other, so both
  // must grow together.
  std::vector<std::pair<const View*, std::string>> names;
  std::vector<double> distances;
  for (const View* label : labels) {
    const View* best = nullptr;
    // Starting from infinity lets the first acceptable candidate win whatever its finite distance,
    // and leaves best null when no candidate is acceptable.
    double bestDistance = std::numeric_limits<double>::infinity();
    // A text over a view names it only when it reads as a label ("Passcode:"); a value
    // shown over a popup (the printer's name) does not.
    const bool labelText = label->text().ends_with(':');
    // The label is itself among the candidates and has to be kept from naming itself. A text
    // without a final colon can win only with a distance below 1000, while one with a colon has no
    // such limit. The comparison is strict, so of two equally near candidates the one met first in
    // the walk stays.
    for (const View* v : candidates)
      if (const double d = toolkit::LabelDistance(label->bounds(), v->bounds());
          v != label && d < bestDistance && (labelText || d < 1000)) {
        bestDistance = d;
        best = v;
      }
    // When the nearest candidate is another text, the label names nothing at all; it does not fall
    // back to the second nearest.
    if (!best || best->kind() == ViewKind::kStaticText) continue;
    // A view named by two labels keeps the nearer one.
    bool placed = false;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i].first == best) {
        // If labels at distances 12 and 5 both choose the same view, the second replaces the first
        // and 5 becomes the distance to beat. At equal distances the earlier label stays.
        if (bestDistance < distances[i]) {
          names[i].second = label->text();
          distances[i] = bestDistance;
        }
        placed = true;
      }
    if (!placed) {
      names.emplace_back(best, label->text());
      distances.push_back(bestDistance);
    }
  }
  // The pointers refer to views of this window, so the result is good only until the tree changes;
  // DescribeWindows uses it up within the same pass.
  return names;
}

// A list's columns (left to right, x from the view's left) and the rows it shows (y from
// the view's top), with their cells' texts and whether they are selected.
json ListJSON(const toolkit::ListView& list) {
  // The order of the columns matters beyond this array: the page places cell i of a row at the x
  // and width of column i.
  json columns = json::array();
  double x = 0;
  for (const toolkit::ListColumn& c : list.columns()) {
    // At most the column being sorted by gets a direction; the others get null, which the page
    // takes as a reason to leave aria-sort off.
    columns.push_back({{"title", c.title},
                       {"x", x},
                       {"w", c.width},
                       {"sortable", c.sortable},
                       {"sorted", list.sortProperty() == c.property
                                      ? json(list.sortAscending() ? "ascending" : "descending")
                                      : json(nullptr)}});
    // x is the running sum of the widths before it: widths of 120, 60 and 80 give x values of 0,
    // 120 and 180.
    x += c.width;
  }
  json rows = json::array();
  const std::size_t first = list.firstVisibleRow();
  // Both limits are needed, since a list scrolled near its end has fewer rows left than fit. With
  // first at 10, eight rows visible and twelve in all, only rows 10 and 11 are written.
  for (std::size_t r = first; r < list.rows().size() && r < first + list.visibleRowCount(); ++r) {
    const toolkit::ListItemID item = list.itemAtRow(r);
    json cells = json::array();
    for (const toolkit::ListColumn& c : list.columns())
      cells.push_back(list.cellText(item, c.property));
    // The row number counts from the top of the whole list, while y counts from the first row
    // shown. With first at 10, row 12 is drawn two row heights below the header, yet the page
    // sends back 12, which is what clickRow and doubleClickRow are given.
    rows.push_back({{"row", r},
                    {"y", toolkit::ListView::kHeaderHeight +
                              static_cast<double>(r - first) * toolkit::ListView::kRowHeight},
                    {"h", toolkit::ListView::kRowHeight},
                    {"selected", list.isSelected(item)},
                    {"cells", std::move(cells)}});
  }
  // rowCount is the length of the whole list, not of the rows array, so a screen reader can tell
  // how much lies outside the part shown.
  return {{"columns", std::move(columns)},
          {"rows", std::move(rows)},
          {"rowCount", list.rows().size()},
          {"multiple", list.allowsMultipleSelection()}};
}

// Writes the fields shared by each kind first, then those that only some kinds have. The id and
// the label come from the caller, because both depend on the walk over the whole window and cannot
// be worked out from the view alone.
json ViewJSON(const View& v, std::int64_t id, const std::string& label, const Window& window) {
  const PageRole* role = FindPageRole(v);
  std::string name = v.title();
  if (v.kind() == ViewKind::kStaticText) name = v.text();
  // The view's own words win over a label beside it, and the picture's name is the last resort.
  // Cutting at the last dot turns "logo.png" into "logo"; with no dot, rfind gives npos and substr
  // keeps the whole name.
  if (name.empty()) name = label;
  // A picture says what it shows by its file's name at least.
  if (name.empty() && !v.imageName().empty())
    name = v.imageName().substr(0, v.imageName().rfind('.'));
  // A kind without a row in the role table goes out as a plain group with no verbs, so it is still
  // drawn but takes no action. The position is the view's own within the window's content; the
  // page adds the window's left and top to it.
  json out = {{"id", id},
              {"kind", toolkit::ViewKindName(v.kind())},
              {"role", role ? role->role : "group"},
              {"name", name},
              {"x", v.bounds().x},
              {"y", v.bounds().y},
              {"w", v.bounds().width},
              {"h", v.bounds().height},
              {"enabled", v.isEnabled() && v.isActive()},
              {"focused", window.focus() == &v}};
  json verbs = json::array();
  const unsigned bits = role ? role->verbs : 0;
  // Two bits share the verb "pick": a menu is answered with a path and a combo box list with an
  // item number, and PerformPageAction tells them apart by whether the path is empty. The bit for
  // rows appears twice because it allows both "row" and "header".
  static constexpr std::pair<unsigned, const char*> kVerbNames[] = {
      {kPageClick, "click"},  {kPageMenu, "pick"},   {kPageTabs, "tab"},   {kPageText, "focus"},
      {kPageArrows, "arrow"}, {kPageSlide, "slide"}, {kPageList, "pick"},  {kPageTime, "time"},
      {kPageRows, "row"},     {kPageRows, "header"}, {kPagePress, "press"}};
  // The menu verb is held back when the view has no menu right now. A bevel button without one is
  // therefore offered only "click", and a popup without one gets no verb at all.
  for (const auto& [bit, verb] : kVerbNames)
    if ((bits & bit) && !(bit == kPageMenu && !v.menu())) verbs.push_back(verb);
  out["verbs"] = std::move(verbs);
  switch (v.kind()) {
    case ViewKind::kCheckBox:
    case ViewKind::kRadioButton:
      // 1 is on, 2 is mixed and other values count as off. The page turns the result into text for
      // aria-checked, where "true", "false" and "mixed" are the words expected.
      out["checked"] = v.value() == 2 ? json("mixed") : json(v.value() == 1);
      break;
    case ViewKind::kPopupButton:
      // The popup's value is the number of the chosen menu item. The page gets that item's text
      // and finds the current row of the opened menu by comparing texts.
      if (v.menu()) out["text"] = v.menu()->itemText(static_cast<std::uint16_t>(v.value()));
      break;
    case ViewKind::kEditText:
    case ViewKind::kComboBox:
      // A passcode stays in the model: the page gets only its length.
      if (v.isPassword())
        out["secret"] = toolkit::CountCharacters(v.text());
      else
        out["text"] = v.text();
      // The page sends back a position in this array counted from 0, unlike menu items, which
      // count from 1.
      if (v.kind() == ViewKind::kComboBox) out["items"] = v.items();
      break;
    case ViewKind::kTabControl: {
      json tabs = json::array();
      // These rectangles are in the same coordinates as the view's bounds, so the page subtracts
      // the view's corner before placing a tab inside it.
      const std::vector<toolkit::Rect> places = toolkit::TabBounds(v);
      // Stops at the shorter of the two lists, so a title without a rectangle is left out. A tab
      // control's value counts from 1: value 2 marks the tab at i = 1.
      for (std::size_t i = 0; i < v.tabs().size() && i < places.size(); ++i)
        tabs.push_back({{"title", v.tabs()[i]},
                        {"selected", static_cast<std::int32_t>(i + 1) == v.value()},
                        {"x", places[i].x},
                        {"y", places[i].y},
                        {"w", places[i].width},
                        {"h", places[i].height}});
      out["tabs"] = std::move(tabs);
      break;
    }
    case ViewKind::kLittleArrows:
    case ViewKind::kSlider:
      // The page needs all three numbers to turn a click into a slider position. A click halfway
      // along a slider from 0 to 200 is sent as 100.
      out["value"] = v.value();
      out["min"] = v.minimum();
      out["max"] = v.maximum();
      break;
    case ViewKind::kDataBrowser:
      // update merges the list's keys into the view's own object, so the names ListJSON uses must
      // stay distinct from the names written above. A browser without a list behind it goes out
      // with no rows or columns.
      if (const toolkit::ListView* list = toolkit::ListViewOf(&v)) out.update(ListJSON(*list));
      break;
    case ViewKind::kClock: {
      // "HH:MM:SS" takes eight characters and a terminator. The page splits this text at the
      // colons, steps one part and returns the same form, which ParseTime insists on.
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(v.time().hour),
                    static_cast<int>(v.time().minute), static_cast<int>(v.time().second));
      out["text"] = text;
      break;
    }
    default:
      break;
  }
  // Written for whatever kind of view has a menu, outside the switch, since a popup and a bevel
  // button can both have one.
  if (v.menu()) out["menu"] = MenuJSON(*v.menu(), 0);
  return out;
}

// The view with the page's id: its place in the window's tree, depth first.
View* ViewByID(Window* window, std::int64_t id) {
  // Stays null when the id is past the last view, so callers have to test the result.
  View* found = nullptr;
  std::int64_t at = 0;
  window->content()->forEach([&](View& v) {
    // The counter has to rise for each view visited, hidden ones too, exactly as in
    // DescribeWindows. Skipping a view in one of the two walks would shift the later ids and send
    // clicks to the wrong control.
    if (at++ == id) found = &v;
  });
  return found;
}

// Accepts only the eight-character form with colons at positions 2 and 5: "09:30:05" gives 9, 30
// and 5, while "9:30:05" is refused for its length. Only the form is checked, not whether the
// numbers fit a clock, and time is left untouched on failure.
bool ParseTime(std::string_view text, toolkit::View::TimeOfDay* time) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  std::int32_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The three parts begin at offsets 0, 3 and 6.
    const char* begin = text.data() + i * 3;
    const auto [end, ec] = std::from_chars(begin, begin + 2, parts[i]);
    // from_chars stops quietly at the first character that is no part of a number, so "1x" would
    // pass as 1 without the test that both characters were used.
    if (ec != std::errc() || end != begin + 2) return false;
  }
  *time = {parts[0], parts[1], parts[2]};
  return true;
}

}  // namespace

// A custom view is recognised before its kind is looked at, so whatever its kind it becomes a
// button that takes a press at a point. The row returned for it names kUserPane, so callers should
// read the kind from the view and not from the row. The pointer refers to static data and stays
// valid.
const PageRole* FindPageRole(const View& view) {
  static constexpr PageRole kClassView = {ViewKind::kUserPane, "button", kPagePress};
  if (toolkit::GetCustomView(&view)) return &kClassView;
  return FindPageRole(view.kind());
}

// Returns null for a kind without a row. ViewJSON and PerformPageAction both take that to mean no
// verbs, so a kind added to the toolkit is shown but inert until it gets a row.
const PageRole* FindPageRole(ViewKind kind) {
  for (const PageRole& row : kPageRoles)
    if (row.kind == kind) return &row;
  return nullptr;
}

// Fills text with one object per visible window and pictures with the PNG of each. If a window
// cannot be drawn, its error is returned at once: text is then unchanged and pictures holds only
// those finished before it. A null front marks no window as the front one, which leaves the page
// without clickable views. Bytes in titles or texts that are not valid UTF-8 are replaced on
// output, where dump would otherwise throw.
OSStatus DescribeWindows(const Window* front, std::string* text,
                         std::vector<std::vector<std::uint8_t>>* pictures) {
  if (!text || !pictures) return paramErr;
  pictures->clear();
  json windows = json::array();
  for (const auto& owned : toolkit::Application::Get().windows()) {
    Window& w = *owned;
    // A hidden window gets neither a picture nor an entry, which keeps the two lists in step.
    if (!w.isVisible()) continue;
    std::vector<std::uint8_t> png;
    // The picture comes first, so a failure leaves before any entry for this window is written.
    if (OSStatus err = toolkit::WindowPNG(&w, &png)) return err;
    pictures->push_back(std::move(png));
    const auto names = LabelNames(w);
    json views = json::array();
    std::int64_t id = 0;
    // The number is taken before the test that may skip the view. If the second of four views is
    // hidden, the page sees the ids 0, 2 and 3 at most, and ViewByID still finds the right views.
    w.content()->forEach([&](View& v) {
      const std::int64_t mine = id++;
      if (v.kind() == ViewKind::kContent || !v.isVisible()) return;
      std::string label;
      // Matching is by address, and LabelNames lists a view at most once, so there is no second
      // label to choose between.
      for (const auto& [named, text] : names)
        if (named == &v) label = text;
      views.push_back(ViewJSON(v, mine, label, w));
    });
    const graphics::Size size = toolkit::WindowImageSize(w);
    // index is the size of the array before this entry is added, which equals the place of this
    // window's PNG in pictures. With three windows and the second hidden, the entries are 0 and 1.
    // left and top are the frame and title bar drawn in the picture, which the page adds to each
    // view's position to reach the right spot.
    windows.push_back({{"index", windows.size()},
                       {"name", w.name()},
                       {"title", w.title()},
                       {"width", size.width},
                       {"height", size.height},
                       {"left", toolkit::kWindowFrame},
                       {"top", toolkit::kTitleBarHeight},
                       {"front", &w == front},
                       // Dialogs close by their buttons; only a document window's close
                       // box takes a click.
                       {"closable", w.windowClass() == toolkit::WindowClass::kDocument},
                       {"views", std::move(views)}});
  }
  *text =
      json({{"windows", std::move(windows)}}).dump(-1, ' ', false, json::error_handler_t::replace);
  return noErr;
}

// Checks form and ranges only; whether the view exists and takes the verb is left to
// PerformPageAction. Keys it does not know are ignored. On failure the action may be partly filled
// and must not be used, and error, which may be null, says why.
bool ParsePageAction(std::string_view text, PageAction* action, std::string* error) {
  // Returns false in each case, so a check can report and leave in one statement.
  auto bad = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!action) return bad("no action");
  *action = PageAction();
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // the next line tests.
  const json doc = json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return bad("an action is a JSON object");
  // A key that is absent counts as success and leaves out alone, so the value set before the call
  // acts as the default. Fractions such as 1.5, texts and numbers outside low to high are refused.
  auto whole = [&](const char* key, std::int64_t low, std::int64_t high,
                   std::int64_t* out) -> bool {
    const auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_number_integer()) return false;
    // JSON allows unsigned numbers above the signed range, and a plain cast would turn
    // 18446744073709551615 into -1. Capping it first gives 9223372036854775807, which the range
    // test then refuses wherever high is smaller.
    const std::int64_t n =
        it->is_number_unsigned()
            ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                  it->get<std::uint64_t>(),
                  static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
            : it->get<std::int64_t>();
    if (n < low || n > high) return false;
    *out = n;
    return true;
  };
  const auto verb = doc.find("do");
  if (verb == doc.end() || !verb->is_string()) return bad("an action says what to do in \"do\"");
  action->verb = verb->get<std::string>();
  // An action without a generation is taken as generation 0.
  std::int64_t generation = 0;
  if (!whole("generation", 0, std::numeric_limits<std::int64_t>::max(), &generation))
    return bad("\"generation\" is a whole number");
  action->generation = static_cast<std::uint64_t>(generation);
  // Negative ids are refused here, because PerformPageAction reads a negative view as one that was
  // not given.
  if (!whole("view", 0, std::numeric_limits<std::int32_t>::max(), &action->view))
    return bad("\"view\" is a view's id");
  // The three keys share one field, as a verb needs only one of them. If several are sent the last
  // in this list wins: an item of 3 with a value of 9 leaves 9. With none of them the number is 0.
  std::int64_t number = 0;
  for (const char* key : {"item", "tab", "value"})
    if (!whole(key, std::numeric_limits<std::int32_t>::min(),
               std::numeric_limits<std::int32_t>::max(), &number))
      return bad(std::string("\"") + key + "\" is a 32-bit whole number");
  action->number = static_cast<std::int32_t>(number);
  // -1 means not given and cannot be sent, since the lowest value accepted is 0. A press without a
  // point then lands in the middle of the view.
  std::int64_t x = -1, y = -1;
  if (!whole("x", 0, 32767, &x) || !whole("y", 0, 32767, &y))
    return bad("\"x\" and \"y\" are points of the view, 0 to 32767");
  action->x = static_cast<std::int32_t>(x);
  action->y = static_cast<std::int32_t>(y);
  // These keys share one field too, and the later one in this list wins if an action has more than
  // one.
  for (const char* key : {"text", "key", "part", "time", "with"}) {
    const auto it = doc.find(key);
    if (it == doc.end()) continue;
    if (!it->is_string()) return bad(std::string("\"") + key + "\" is a text");
    action->text = it->get<std::string>();
  }
  // The limit counts bytes, not characters, and covers key names and times as well as typed text,
  // because they all arrive in the same field.
  if (action->text.size() > kMaxTypedBytes || toolkit::HasStrayBytes(action->text))
    return bad("the text is not UTF-8 of at most " + std::to_string(kMaxTypedBytes) + " bytes");
  // A missing path stays empty, which is how a combo box pick is told from a menu pick. An empty
  // array is refused so that it cannot pass for a missing one.
  if (const auto it = doc.find("path"); it != doc.end()) {
    if (!it->is_array() || it->empty() || it->size() > kMaxPathLength)
      return bad("\"path\" lists 1 to " + std::to_string(kMaxPathLength) + " item numbers");
    // The upper limit is the largest number the 16-bit path entries can hold, so the cast below
    // loses nothing.
    for (const json& n : *it) {
      if (!n.is_number_integer() || n.get<std::int64_t>() < 1 || n.get<std::int64_t>() > 65535)
        return bad("\"path\" lists item numbers from 1");
      action->path.push_back(static_cast<std::uint16_t>(n.get<std::int64_t>()));
    }
  }
  // Tested last, so a malformed field is reported before an unknown verb. A new verb needs an
  // entry here as well as a branch in PerformPageAction, or it is refused before it gets there.
  static const char* const kVerbs[] = {"click", "pick", "tab",   "focus", "type",   "key",  "arrow",
                                       "slide", "time", "close", "row",   "header", "press"};
  for (const char* v : kVerbs)
    if (action->verb == v) return true;
  return bad("unknown action \"" + action->verb + "\"");
}

// Carries out one parsed action and returns the same status it stores in outcome, which may be
// null. It looks neither at the action's generation nor at whether the window is in front, so the
// caller has to settle both first. The order matters: window-wide verbs come before the view
// lookup, because they carry no view.
OSStatus PerformPageAction(Window* window, const PageAction& a, PageOutcome* outcome) {
  PageOutcome ignored;
  PageOutcome& out = outcome ? *outcome : ignored;
  out = PageOutcome();
  // Each result passes through here so that the status and its explanation agree. An event that no
  // handler took counts as success, since a click or key that changes nothing is no failure to the
  // page. why stays empty on success.
  auto said = [&](OSStatus err, const std::string& doing) {
    out.status = err == toolkit::eventNotHandledErr ? noErr : err;
    if (out.status == toolkit::errControlDisabled)
      out.why = doing + ": it is disabled";
    else if (out.status != noErr)
      out.why = doing + " failed: " + cf::StatusString(out.status);
    return out.status;
  };
  // An earlier action may have closed the window, so the pointer is looked up among the
  // application's windows before it is used.
  if (!window || !toolkit::Application::Get().owns(window))
    return said(toolkit::errInvalidWindowRef, a.verb);
  if (a.verb == "close") return said(toolkit::CloseWindowAsUser(window), "closing the window");
  if (a.verb == "key") {
    char32_t code = 0;
    std::uint32_t modifiers = 0;
    // Only names the toolkit knows are taken; a single letter from the keyboard arrives as "type"
    // instead.
    if (!toolkit::KeyByName(a.text, &code, &modifiers))
      return said(paramErr, "the key \"" + a.text + "\"");
    return said(toolkit::PressKey(window, code, modifiers), "the key " + a.text);
  }
  if (a.verb == "type") {
    View* focus = window->focus();
    // A text field takes the whole text in one call. The page joins keystrokes that queued up, so
    // this may be several characters at once.
    if (focus && focus->isTextField()) return said(toolkit::TypeText(focus, a.text), "typing");
    // Keys with no field to land in still reach the window's handlers.
    for (std::size_t at = 0; at < a.text.size();) {
      // Goes to the window one character at a time, as a handler may act on each. The first error
      // ends the loop and the rest of the text is dropped.
      if (OSStatus err = toolkit::PressKey(window, toolkit::CharacterAt(a.text, at)))
        return said(err, "typing");
      // A key press can close the window, and pressing another key would then use a window that is
      // gone. Stopping early is still reported as success.
      if (!toolkit::Application::Get().owns(window)) break;
      // Moves on by the character's length in bytes, so that a two-byte letter such as é is
      // pressed once and not split.
      at += toolkit::CharacterLength(a.text, at);
    }
    return said(noErr, "typing");
  }
  // A negative id means the action named no view, and it is refused just like an id that matches
  // nothing.
  View* v = a.view >= 0 ? ViewByID(window, a.view) : nullptr;
  // Hidden views and the content view have ids but are not sent to the page, so an action on one
  // of them is refused here.
  if (!v || !v->isVisible() || v->kind() == ViewKind::kContent) {
    out.status = toolkit::errUnknownControl;
    out.why = "window \"" + window->name() + "\" shows no such view";
    return out.status;
  }
  const PageRole* role = FindPageRole(*v);
  const unsigned verbs = role ? role->verbs : 0;
  const std::string what = std::string(toolkit::ViewKindName(v->kind())) +
                           (v->title().empty() ? "" : " \"" + v->title() + "\"");
  // Each branch below needs its verb's bit from the role table. An action that the view was not
  // offered therefore falls through to the error at the end, even when its verb is known.
  auto takes = [&](unsigned bit) { return (verbs & bit) != 0; };
  if (a.verb == "click" && takes(kPageClick))
    return said(toolkit::ClickView(v), "clicking " + what);
  // The page sends the numbers from the top menu down: 2, then 3, is the third item in the submenu
  // of the second.
  if (a.verb == "pick" && takes(kPageMenu) && v->menu() && !a.path.empty())
    return said(toolkit::ChooseMenuItemPath(v, a.path), "choosing from " + what);
  // The number is a position in the items array from 0, and the empty path keeps a menu choice
  // from landing here.
  if (a.verb == "pick" && takes(kPageList) && a.path.empty())
    return said(toolkit::ChooseComboBoxItem(v, a.number), "choosing from " + what);
  // Tab numbers count from 1, as the page sends its index plus one.
  if (a.verb == "tab" && takes(kPageTabs)) return said(toolkit::ClickTab(v, a.number), "the tab");
  if (a.verb == "focus" && takes(kPageText)) {
    // A disabled or inactive field is turned away before setFocus, so the focus stays where it
    // was.
    if (!v->isEnabled() || !v->isActive()) return said(toolkit::errControlDisabled, what);
    return said(window->setFocus(v), "focusing " + what);
  }
  // A text other than "up" or "down" fails this condition and ends in the general error below.
  if (a.verb == "arrow" && takes(kPageArrows) && (a.text == "up" || a.text == "down"))
    return said(toolkit::HoldLittleArrow(v, a.text == "up" ? toolkit::kControlUpButtonPart
                                                           : toolkit::kControlDownButtonPart),
                "the arrow of " + what);
  if (a.verb == "slide" && takes(kPageSlide)) {
    // MoveSlider takes a series of positions; one action from the page is a series of one. The
    // span points at this local, which lives until the call returns.
    const std::int32_t position = a.number;
    return said(toolkit::MoveSlider(v, std::span(&position, 1)), "moving " + what);
  }
  if (a.verb == "time" && takes(kPageTime)) {
    toolkit::View::TimeOfDay time;
    if (!ParseTime(a.text, &time)) return said(paramErr, "the time \"" + a.text + "\"");
    return said(toolkit::ChangeClockTime(v, time), "setting " + what);
  }
  if (a.verb == "press" && takes(kPagePress)) {
    // The page measures from the view's corner and the mouse calls take window points, so the
    // view's origin is added. Points past the far edge are pulled back to it: in a view 100 wide,
    // an x of 250 becomes 100.
    const toolkit::Rect& r = v->bounds();
    const double x = r.x + (a.x >= 0 ? std::min<double>(a.x, r.width) : r.width / 2);
    const double y = r.y + (a.y >= 0 ? std::min<double>(a.y, r.height) : r.height / 2);
    // A failed press is not followed by a release. Both calls use x and y worked out beforehand,
    // so the release does not need the view, which the press may have changed.
    if (OSStatus err = toolkit::PressMouse(window, x, y)) return said(err, "pressing " + what);
    return said(toolkit::ReleaseMouse(window, x, y), "pressing " + what);
  }
  if ((a.verb == "row" || a.verb == "header") && takes(kPageRows)) {
    toolkit::ListView* list = toolkit::ListViewOf(v);
    // The sign is tested before the cast below, which would turn -1 into an enormous row number.
    if (!list || a.number < 0) return said(paramErr, a.verb + " on " + what);
    const auto n = static_cast<std::size_t>(a.number);
    if (a.verb == "header") {
      // Columns count from 0, and the index is checked here because it is used on the list's own
      // array right after.
      if (n >= list->columns().size()) return said(paramErr, "a column of " + what);
      return said(list->clickHeader(list->columns()[n].property), "sorting " + what);
    }
    // A double click comes before the modifiers, since "double" is no modifier and would be
    // refused by the tests below.
    if (a.text == "double") return said(list->doubleClickRow(n), "opening a row of " + what);
    std::uint32_t modifiers = 0;
    if (a.text == "shift")
      modifiers = toolkit::kShiftKeyModifier;
    else if (a.text == "command")
      modifiers = toolkit::kCmdKeyModifier;
    else if (!a.text.empty())
      return said(paramErr, "a row click with \"" + a.text + "\"");
    // With an empty text the modifiers are 0, which is a plain click.
    return said(list->clickRow(n, modifiers), "selecting in " + what);
  }
  // Reached when the view does not take the verb or when the verb's other fields do not fit it,
  // such as a menu pick without a path.
  return said(paramErr, a.verb + " on " + what);
}

// Tells which alert button an action stands for, without pressing it or changing the window. 0
// means that the action answers nothing, so the alert should stay up.
int AlertButtonOfAction(const Window& alertWindow, const toolkit::AlertRecord& alert,
                        const PageAction& action) {
  if (action.verb == "key") {
    if (action.text == "return" || action.text == "enter") return toolkit::kAlertStdAlertOKButton;
    // Escape counts only when the alert has a cancel button; otherwise it falls through to 0 and
    // the user has to choose.
    if (action.text == "escape" && !alert.cancelButton.empty())
      return toolkit::kAlertStdAlertCancelButton;
    return 0;
  }
  if (action.verb != "click" || action.view < 0) return 0;
  // ViewByID takes a window it may change, hence the cast, but its walk only counts and compares.
  // It uses the same ids as DescribeWindows.
  const View* v = ViewByID(const_cast<Window*>(&alertWindow), action.view);
  if (!v || v->kind() != ViewKind::kPushButton || !v->isVisible()) return 0;
  // The default and cancel buttons are known by address, so their titles do not matter. The
  // default one is tested first, so a button holding both places counts as OK.
  if (v == alertWindow.defaultButton()) return toolkit::kAlertStdAlertOKButton;
  if (v == alertWindow.cancelButton()) return toolkit::kAlertStdAlertCancelButton;
  // The third button has no pointer in the window and is recognised by its title. The test for an
  // empty name keeps an untitled button from matching an alert that has no third button.
  if (!alert.otherButton.empty() && v->title() == alert.otherButton)
    return toolkit::kAlertStdAlertOtherButton;
  return 0;
}

}  // namespace host
