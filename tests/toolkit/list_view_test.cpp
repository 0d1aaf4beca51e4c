// The list view: columns from layouts, rows through the item-data callback, the user's
// selection with its order and anchor, sorting, drawing and the scripted row clicks.
#include "platform/toolkit/list_view.h"

#include <map>
#include <string>
#include <vector>

#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "toolkit_fixture.h"

using namespace toolkit;

namespace {

// The first list has three columns, each with a different truncation, the first by default; the
// second has one column and single selection. The text above the first list serves as its label,
// by which the script test finds it.
constexpr char kLayout[] = R"({"windows": {"Lists": {"title": "Lists", "bounds": [0, 0, 420, 200],
  "views": [
    {"class": "StaticText", "bounds": [10, 4, 100, 16], "text": "Recipients:"},
    {"class": "DataBrowser", "signature": "List", "id": 1, "bounds": [10, 22, 400, 94],
     "columns": [{"property": "NAME", "title": "Name", "width": 120, "sortable": true},
                 {"property": "NUMB", "title": "Number", "width": 80, "truncation": "middle"},
                 {"property": "NOTE", "title": "Note", "width": 200, "truncation": "none"}]},
    {"class": "DataBrowser", "signature": "List", "id": 2, "bounds": [10, 120, 400, 70],
     "singleSelection": true, "columns": [{"property": "NAME", "title": "Name"}]}]}}})";

struct Row {
  std::string name, number, note;
};

// The lists hold just item ids. Their texts live in rows and are fetched through the item-data
// callback, so a test changes what a list shows by changing rows and then telling the list.
// Notices from both lists land in one vector.
class ListViewTest : public ToolkitTest {
 protected:
  void SetUp() override {
    LayoutRef layout;
    std::string error;
    ASSERT_EQ(CreateLayoutReferenceFromText(kLayout, "lists.json", "", &layout, &error), noErr)
        << error;
    ASSERT_EQ(CreateWindowFromLayout(*layout, "Lists", &window), noErr);
    window->show();
    list = ListViewOf(ViewOf(window, "List", 1));
    single = ListViewOf(ViewOf(window, "List", 2));
    // Stops the setup here if a list is missing, since the loop below calls methods through both
    // pointers.
    ASSERT_NE(list, nullptr);
    ASSERT_NE(single, nullptr);
    // The callbacks go in before the items are added, so a list that needs a text while adding can
    // already ask for it.
    for (ListView* l : {list, single}) {
      l->setItemDataProc([this](ListItemID item, FourCharCode property, std::string* text) {
        // find is used because indexing the map would create an empty row for an unknown id and
        // hide the error.
        const auto found = rows.find(item);
        if (found == rows.end()) return paramErr;
        // A property that matches none of the three leaves the text as it came in and still
        // reports success.
        if (property == 'NAME') *text = found->second.name;
        if (property == 'NUMB') *text = found->second.number;
        if (property == 'NOTE') *text = found->second.note;
        return noErr;
      });
      l->setNotificationProc([this](ListNotice notice, ListItemID item) {
        notices.push_back({notice, item});
      });
    }
    const ListItemID items[] = {1, 2, 3, 4, 5};
    list->addItems(items);
    single->addItems(items);
  }

  std::size_t SelectionNotices() const {
    std::size_t n = 0;
    // The comparison is a bool and adds 1 or 0 to the count.
    for (const auto& [notice, item] : notices) n += notice == ListNotice::kSelectionChanged;
    return n;
  }

  std::vector<ListItemID> RowItems(const ListView& l) const { return l.rows(); }

  // Plays script into the window; the status of the first failing action.
  OSStatus Play(const std::string& text, std::string* failure = nullptr) {
    std::vector<ScriptAction> actions;
    std::string error;
    // A script that does not parse marks the test as failed but does not end it; a fatal check is
    // not possible in a function that returns a status.
    EXPECT_EQ(ParseScript(text, "s.txt", {}, &actions, &error), noErr) << error;
    ScriptedUser user("s.txt", std::move(actions));
    while (!user.done()) {
      // take removes the action from the user's queue before it is performed, so the loop ends
      // when the queue is empty. The first failing status ends it early, and failure is written in
      // that case alone.
      if (OSStatus err = user.perform(user.take(), window)) {
        if (failure) *failure = user.failure();
        return err;
      }
    }
    return noErr;
  }

  Window* window = nullptr;
  ListView* list = nullptr;
  ListView* single = nullptr;
  // The names are picked for sorting: two equal ones, one in lower case, and two whose numbers
  // order differently as digits than as text. The phone numbers are all different, so a script can
  // name a single row by them.
  std::map<ListItemID, Row> rows = {{1, {"Ann", "555-0101", "front desk"}},
                                    {2, {"bob", "555-0102", ""}},
                                    {3, {"Cid 10", "555-0103", ""}},
                                    {4, {"Cid 9", "555-0104", ""}},
                                    {5, {"Ann", "555-0199", "second line"}}};
  std::vector<std::pair<ListNotice, ListItemID>> notices;
};

TEST_F(ListViewTest, ALayoutGivesTheListItsColumns) {
  ASSERT_EQ(list->columns().size(), 3u);
  EXPECT_EQ(list->columns()[0].title, "Name");
  EXPECT_TRUE(list->columns()[0].sortable);
  EXPECT_EQ(list->column('NUMB')->width, 80);
  EXPECT_EQ(list->column('NUMB')->truncation, ListTruncation::kMiddle);
  EXPECT_EQ(list->column('NOTE')->truncation, ListTruncation::kNone);
  EXPECT_EQ(list->column('NAME')->truncation, ListTruncation::kEnd);
  EXPECT_TRUE(list->allowsMultipleSelection());
  EXPECT_FALSE(single->allowsMultipleSelection());
  // A view that is not a list gives null and not an error.
  EXPECT_EQ(ListViewOf(window->content()), nullptr);

  // A column that does not exist is reported by its own error code, while adding a second NAME or
  // a column with property 0 below is a wrong argument.
  EXPECT_EQ(list->setColumnWidth('ATTR', 450), errDataBrowserPropertyNotFound);
  EXPECT_EQ(list->setColumnTitle('NOTE', "Remarks"), noErr);
  EXPECT_EQ(list->column('NOTE')->title, "Remarks");
  EXPECT_EQ(list->addColumn({'NAME', "Again"}), paramErr);
  EXPECT_EQ(list->addColumn({0, "None"}), paramErr);

  struct Case {
    const char* name;
    const char* view;
    const char* message;
  } cases[] = {
      {"columns on a button", R"({"class": "PushButton", "bounds": [0,0,1,1], "columns": []})",
       "only list views"},
      {"a truncation it does not know",
       R"({"class": "DataBrowser", "bounds": [0,0,1,1],
           "columns": [{"property": "NAME", "truncation": "start"}]})",
       "expected \"end\", \"middle\" or \"none\""},
      {"the same column twice",
       R"({"class": "DataBrowser", "bounds": [0,0,1,1],
           "columns": [{"property": "NAME"}, {"property": "NAME"}]})",
       "a second such column"},
      {"a column without its code",
       R"({"class": "DataBrowser", "bounds": [0,0,1,1], "columns": [{"title": "Name"}]})",
       "needs \"property\""},
      {"a negative width",
       R"({"class": "DataBrowser", "bounds": [0,0,1,1],
           "columns": [{"property": "NAME", "width": -4}]})",
       "a negative width"},
      {"a key a column does not have",
       R"({"class": "DataBrowser", "bounds": [0,0,1,1],
           "columns": [{"property": "NAME", "wide": 4}]})",
       "unknown key \"wide\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutRef layout;
    std::string error;
    // Each case supplies a single view; the window around it is the same, so the error can come
    // from the view alone.
    const std::string text =
        std::string(R"({"windows": {"W": {"bounds": [0,0,10,10], "views": [)") + c.view + "]}}}";
    EXPECT_EQ(CreateLayoutReferenceFromText(text, "bad.json", "", &layout, &error),
              kLayoutMalformedErr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(ListViewTest, ClicksKeepTheOrderOfSelectionAndTheAnchor) {
  struct Click {
    // Rows count from 0 while the item ids start at 1, so in the unsorted list a click on row 1
    // selects item 2.
    std::size_t row;
    std::uint32_t modifiers;
  };
  // The selection is compared in order, not as a set. In the case with two shift-clicks, row 2
  // sets the anchor on item 3, the first shift-click selects 3, 4, 5, and the second starts again
  // from the anchor and gives 3, 2. In the case of shift after command, item 1 drops out because
  // the extension from item 4 replaces the earlier selection.
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::vector<ListItemID> selection;
    ListItemID anchor;
  } cases[] = {
      {"a click selects the row alone", {{1, 0}, {3, 0}}, {4}, 4},
      {"shift extends down from the anchor", {{1, 0}, {3, kShiftKeyModifier}}, {2, 3, 4}, 2},
      {"shift extends up, nearest the anchor first",
       {{3, 0}, {0, kShiftKeyModifier}},
       {4, 3, 2, 1},
       4},
      {"a second shift-click replaces the extension",
       {{2, 0}, {4, kShiftKeyModifier}, {1, kShiftKeyModifier}},
       {3, 2},
       3},
      {"command adds rows in the order clicked",
       {{4, 0}, {0, kCmdKeyModifier}, {2, kCmdKeyModifier}},
       {5, 1, 3},
       3},
      {"command on a selected row removes it",
       {{4, 0}, {0, kCmdKeyModifier}, {0, kCmdKeyModifier}},
       {5},
       5},
      {"shift after command extends from the row command added",
       {{0, 0}, {3, kCmdKeyModifier}, {4, kShiftKeyModifier}},
       {4, 5},
       4},
      {"shift without an anchor selects the row alone", {{2, kShiftKeyModifier}}, {3}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning an empty selection also clears the anchor. The last case depends on this: without
    // it, shift would extend from the anchor of the case before.
    list->setSelection({}, ListSelect::kAssign);
    for (const Click& k : c.clicks) EXPECT_EQ(list->clickRow(k.row, k.modifiers), noErr);
    EXPECT_EQ(list->selection(), c.selection);
    EXPECT_EQ(list->anchor(), c.anchor);
  }
  // Five items have the row indexes 0 to 4, so 5 is the first one out of range.
  EXPECT_EQ(list->clickRow(5, 0), paramErr);

  // A list of single selection keeps one row whatever is held.
  EXPECT_EQ(single->clickRow(0, 0), noErr);
  EXPECT_EQ(single->clickRow(2, kCmdKeyModifier), noErr);
  EXPECT_EQ(single->clickRow(4, kShiftKeyModifier), noErr);
  EXPECT_EQ(single->selection(), std::vector<ListItemID>{5});
  const ListItemID two[] = {1, 2};
  single->setSelection(two, ListSelect::kAssign);
  // Assigning two items to a list of single selection keeps the last one given.
  EXPECT_EQ(single->selection(), std::vector<ListItemID>{2});

  // The user cannot reach a disabled list.
  ViewOf(window, "List", 1)->disable();
  EXPECT_EQ(list->clickRow(0, 0), errControlDisabled);
  EXPECT_EQ(list->clickHeader('NAME'), errControlDisabled);
}

TEST_F(ListViewTest, TheOwnerIsToldOfEverySelectionChangeAndMayRebuildWhileTold) {
  EXPECT_EQ(list->clickRow(0, 0), noErr);
  EXPECT_EQ(list->clickRow(0, 0), noErr);  // the same row again changes nothing
  EXPECT_EQ(SelectionNotices(), 1u);
  // Item 99 is not in the list and is dropped without an error. The added items follow the one
  // already selected, the last of them becomes the anchor, and the whole batch sends one notice.
  const ListItemID more[] = {3, 4, 99};
  list->setSelection(more, ListSelect::kAdd);
  EXPECT_EQ(list->selection(), (std::vector<ListItemID>{1, 3, 4}));
  EXPECT_EQ(list->anchor(), 4u);
  EXPECT_EQ(SelectionNotices(), 2u);

  // Removing selected items takes them out of the selection and says so; the anchor
  // moves to the last selected item left.
  const ListItemID gone[] = {4};
  list->removeItems(gone);
  EXPECT_EQ(list->selection(), (std::vector<ListItemID>{1, 3}));
  EXPECT_EQ(list->anchor(), 3u);
  EXPECT_FALSE(list->contains(4));
  EXPECT_EQ(SelectionNotices(), 3u);
  const ListItemID unselected[] = {2};
  list->removeItems(unselected);
  // Item 2 was not selected, so its removal leaves the selection alone and sends no selection
  // notice.
  EXPECT_EQ(SelectionNotices(), 3u);

  // An owner that rebuilds the whole list when told (as a panel does) is safe.
  list->setNotificationProc([this](ListNotice notice, ListItemID) {
    // The rebuild changes the selection itself and can bring the callback back in here. Once the
    // new single row is in place, this check makes such a nested call return at once.
    if (notice != ListNotice::kSelectionChanged || list->itemCount() == 1) return;
    // A copy is needed, because removeAllItems empties the selection before it is assigned again
    // below.
    const std::vector<ListItemID> kept = list->selection();
    list->removeAllItems();
    const ListItemID one[] = {5};
    list->addItems(one);
    list->setSelection(kept, ListSelect::kAssign);
  });
  // The rows are now 1, 3, 5 with 1 and 3 selected. The command-click takes item 1 out, so the
  // owner keeps 3 and tries to select it in a list that holds just 5. Nothing is selected in the
  // end, and there is no anchor.
  EXPECT_EQ(list->clickRow(0, kCmdKeyModifier), noErr);
  EXPECT_EQ(list->rows(), std::vector<ListItemID>{5});
  EXPECT_TRUE(list->selection().empty());
  EXPECT_EQ(list->anchor(), kNoListItem);
}

TEST_F(ListViewTest, AHeaderClickSortsByTheColumnAndASecondReversesIt) {
  EXPECT_EQ(list->rows(), (std::vector<ListItemID>{1, 2, 3, 4, 5}));
  EXPECT_EQ(list->clickHeader('NAME'), noErr);
  // Digits by their number, equal texts in the order they were added.
  EXPECT_EQ(list->rows(), (std::vector<ListItemID>{1, 5, 4, 3, 2}));
  EXPECT_EQ(list->sortProperty(), 'NAME');
  EXPECT_TRUE(list->sortAscending());
  EXPECT_EQ(list->clickHeader('NAME'), noErr);
  // This is not the first order read backwards: the two equal names stay as 1, 5, because the
  // direction turns the comparison and not the finished list.
  EXPECT_EQ(list->rows(), (std::vector<ListItemID>{2, 3, 4, 1, 5}));
  EXPECT_FALSE(list->sortAscending());
  // A column that is not sortable leaves the order alone.
  EXPECT_EQ(list->clickHeader('NUMB'), noErr);
  EXPECT_EQ(list->sortProperty(), 'NAME');
  EXPECT_EQ(list->clickHeader('XXXX'), paramErr);
  std::size_t sorts = 0;
  for (const auto& [notice, item] : notices) sorts += notice == ListNotice::kSortChanged;
  // Just the two clicks on NAME count; the click on the unsortable column succeeds without a
  // notice, and the unknown column is refused.
  EXPECT_EQ(sorts, 2u);

  // New items take their sorted place; changed texts once the owner says so.
  rows[6] = {"Abe", "555-0106", ""};
  const ListItemID six[] = {6};
  list->addItems(six);
  EXPECT_EQ(list->rows().back(), 6u);
  // Changing the map alone does not move the row. After updateItems the former "bob" sorts as
  // "Aaron", ahead of "Abe", and so becomes the last row in descending order.
  rows[2].name = "Aaron";
  list->updateItems();
  EXPECT_EQ(list->rows().back(), 2u);

  // An owner's own order wins over the texts.
  list->setCompareProc([](ListItemID a, ListItemID b, FourCharCode) { return a < b; });
  // The owner may sort by a column the user cannot sort by: clicking the NUMB header did nothing
  // above, but setSort takes it. The compare proc ignores the property and orders by id.
  EXPECT_EQ(list->setSort('NUMB', true), noErr);
  EXPECT_EQ(list->rows(), (std::vector<ListItemID>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(list->setSort('ATTR', true), errDataBrowserPropertyNotFound);
  // Property 0 means sorting by no column, which is accepted, unlike the unknown property before
  // it.
  EXPECT_EQ(list->setSort(0, true), noErr);
  EXPECT_EQ(list->rows(), (std::vector<ListItemID>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ListViewTest, TextTooWideForItsCellIsShortenedAsTheColumnSays) {
  graphics::TextStyle style;
  style.size = 11;
  const std::string text = "Front Cover; Printed on both sides; Blue; Card stock";
  // Half the full width is certain to be too narrow, whatever font the machine provides, so both
  // modes have to cut.
  const double width = graphics::MeasureText(text, style).width / 2;
  const std::string end = TruncateText(text, width, style, ListTruncation::kEnd);
  const std::string middle = TruncateText(text, width, style, ListTruncation::kMiddle);
  EXPECT_LE(graphics::MeasureText(end, style).width, width);
  EXPECT_LE(graphics::MeasureText(middle, style).width, width);
  // rfind from position 0 tests for a prefix without searching the rest of the text.
  EXPECT_EQ(end.rfind("Front Cover", 0), 0u);
  // The ellipsis is one character but three bytes in UTF-8, so the last three bytes are compared.
  EXPECT_EQ(end.substr(end.size() - 3), "\u2026");
  EXPECT_EQ(middle.rfind("Front", 0), 0u);
  EXPECT_EQ(middle.substr(middle.size() - 5), "stock");
  EXPECT_NE(middle.find("\u2026"), std::string::npos);
  EXPECT_EQ(TruncateText(text, width, style, ListTruncation::kNone), text);
  EXPECT_EQ(TruncateText("short", 200, style, ListTruncation::kEnd), "short");
  // Even a cell without any width gets the ellipsis, so here the result is wider than the cell.
  EXPECT_EQ(TruncateText(text, 0, style, ListTruncation::kEnd), "\u2026");
}

TEST_F(ListViewTest, TheWindowShowsTheHeaderAndTheSelectedRows) {
  EXPECT_EQ(list->clickRow(1, 0), noErr);
  const graphics::Size size = WindowImageSize(*window);
  auto c =
      graphics::Context::CreateBitmap(static_cast<int>(size.width), static_cast<int>(size.height));
  ASSERT_NE(c, nullptr);
  DrawWindow(*window, *c);
  const Rect b = ViewOf(window, "List", 1)->bounds();
  // The image includes the window's frame and title bar, while a view's bounds start at the
  // content, so both offsets are added to reach the list's pixels.
  const double ox = kWindowFrame + b.x, oy = kTitleBarHeight + b.y;
  // Selected row 2 is filled with the accent colour at its right end, row 1 is not.
  const double rowY = oy + ListView::kHeaderHeight + ListView::kRowHeight * 1.5;
  const graphics::Color selected =
      c->pixel(static_cast<int>(ox + b.width - 20), static_cast<int>(rowY));
  const graphics::Color plain =
      c->pixel(static_cast<int>(ox + b.width - 20), static_cast<int>(rowY - ListView::kRowHeight));
  // Colour parts run from 0 to 1. The test asks for clearly more blue than red and not for an
  // exact accent colour.
  EXPECT_GT(selected.b, selected.r + 0.3);
  EXPECT_NEAR(plain.r, 1, 0.01);
  // The header has ink of its titles in the first column, and the rows text.
  int ink = 0;
  for (int x = 0; x < 60; ++x)
    for (int y = 4; y < 16; ++y) {
      const graphics::Color p = c->pixel(static_cast<int>(ox) + 4 + x, static_cast<int>(oy) + y);
      ink += p.r < 0.5;
    }
  EXPECT_GT(ink, 20);
}

TEST_F(ListViewTest, AScriptClicksRowsByNumberOrCellTextAndHeadersByTitle) {
  // Only the first list has a number column, so its cells need no list named.
  EXPECT_EQ(Play("click row \"bob\" in \"Recipients:\"\n"
                 "shift-click row 4 in 'List'/1\n"
                 "command-click row \"555-0199\"\n"),
            noErr);
  EXPECT_EQ(list->selection(), (std::vector<ListItemID>{2, 3, 4, 5}));
  // The Number column is not sortable, so the header click leaves the rows as they are. "Cid 9"
  // appears in both lists, which is why the second action names its list.
  EXPECT_EQ(Play("click column \"Number\" in 'List'/1\ndouble-click row \"Cid 9\" in 'List'/1\n"),
            noErr);
  EXPECT_EQ(list->selection(), std::vector<ListItemID>{4});
  // The double-click selects the row first and then reports itself, so its own notice is the last
  // one.
  EXPECT_EQ(notices.back(), (std::pair{ListNotice::kItemDoubleClicked, ListItemID{4}}));

  // These scripts parse well and fail when performed. Items 1 and 5 are both called Ann, and both
  // lists have a second row; the user reports the count and does not pick one.
  struct Case {
    const char* name;
    const char* script;
    const char* message;
  } cases[] = {
      {"two rows have the text", "click row \"Ann\" in 'List'/1\n", "2 rows have \"Ann\""},
      {"two lists have the row", "click row 2\n", "2 lists have row 2"},
      {"no such row", "click row 9 in 'List'/1\n", "has row 9"},
      {"no list by that label", "click row 1 in \"Senders:\"\n", "shows no list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string failure;
    EXPECT_NE(Play(c.script, &failure), noErr);
    EXPECT_NE(failure.find(c.message), std::string::npos) << failure;
  }

  // These fail in the parser, before a window is involved: a modifier on something that is not a
  // row, a row without number or text, a column given by number and not by title, and "on" in
  // place of "in".
  for (const char* bad : {"shift-click \"OK\"\n", "click row\n", "click column 2\n",
                          "double-click row 1 on 'List'/1\n"}) {
    SCOPED_TRACE(bad);
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_EQ(ParseScript(bad, "s.txt", {}, &actions, &error), paramErr);
  }
}

}  // namespace
