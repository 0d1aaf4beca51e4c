// Popups kept in step with ticket values, help requests, tab panes and panes assembled
// from template views.
#include <gtest/gtest.h>

#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "shell/view_utilities.h"
#include "test_support.h"

using namespace toolkit;

namespace {

// Gives each test an empty window and helpers to fill it. Application is shared by the whole
// process, so what a test leaves there would be seen by the next one.
class ViewUtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = CreateNewWindow("Pane", "Pane", WindowClass::kDocument, {0, 0, 400, 300});
  }
  void TearDown() override {
    // Disposing a window takes it off the list being read, so the loop asks for the last one
    // afresh each time instead of iterating.
    auto& app = Application::Get();
    while (!app.windows().empty()) DisposeWindow(app.windows().back().get());
    app.clearRecords();
  }
  // Without a parent the view goes straight into the window. EXPECT is used because gtest's ASSERT
  // macros need a function that returns void.
  View* Make(ViewKind kind, const Rect& r, View* in = nullptr) {
    View* v = nullptr;
    EXPECT_EQ(CreateView(window, in, kind, r, &v), noErr);
    return v;
  }
  // A popup whose items carry these reference values (-1 stands for a separator).
  View* Popup(std::initializer_list<std::int64_t> refs) {
    View* popup = Make(ViewKind::kPopupButton, {10, 10, 200, 22});
    auto menu = std::make_unique<Menu>();
    for (std::int64_t ref : refs) {
      // The references are 64 bits wide, so the marker -1 cannot be confused with the unsigned
      // reference 4294967295.
      if (ref == -1) {
        menu->appendSeparator();
      } else {
        // Menu references are unsigned: the ticket value -3 is carried as 4294967293.
        menu->appendItem("Item " + std::to_string(ref), 0, static_cast<std::uint32_t>(ref));
      }
    }
    popup->setMenu(std::move(menu));
    return popup;
  }
  Window* window = nullptr;
};

TEST_F(ViewUtilitiesTest, PopupsFollowTicketValues) {
  struct Case {
    const char* name;
    std::int32_t value;
    bool found;
    std::int32_t selection;  // afterwards; it starts at 2
  } cases[] = {
      {"a value an item carries", 7, true, 4},
      {"two items carry it: the first wins", 5, true, 1},
      {"no item carries it: the selection stays", 42, false, 2},
      {"a negative ticket value", -3, true, 6},
      {"0 is a value like any other", 0, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Item positions count from 1, so 7 is at position 4, the two 5s are at 1 and 5, and -3 is at
    // 6.
    View* popup = Popup({5, 1, 0, 7, 5, static_cast<std::uint32_t>(-3)});
    // Position 2 is the expected result only in the case where nothing is found, so a successful
    // case has to move the selection.
    popup->setValue(2);
    EXPECT_EQ(SetPopupButtonToTicketValue(popup, c.value), c.found);
    EXPECT_EQ(popup->value(), c.selection);
    // The reference must come back signed: 4294967293 is read as -3 again.
    if (c.found) EXPECT_EQ(GetPopupButtonTicketValue(popup), c.value);
  }
  EXPECT_FALSE(SetPopupButtonToTicketValue(nullptr, 1));
  // 0 is the answer when there is nothing to read, yet an item may carry 0 as well, so the result
  // alone does not tell the two apart.
  EXPECT_EQ(GetPopupButtonTicketValue(nullptr), 0);
  // A popup without a menu, or with an empty one, has no ticket value.
  View* bare = Make(ViewKind::kPopupButton, {});
  EXPECT_FALSE(SetPopupButtonToTicketValue(bare, 0));
  EXPECT_EQ(GetPopupButtonTicketValue(bare), 0);
  View* empty = Popup({});
  // Asking for 0, the value the getter falls back to, still fails because no item carries it.
  EXPECT_FALSE(SetPopupButtonToTicketValue(empty, 0));
  EXPECT_EQ(GetPopupButtonTicketValue(empty), 0);
}

TEST_F(ViewUtilitiesTest, HelpGoesToTheBundlesBook) {
  testing_support::TempDir dir;
  // Writes a minimal bundle on disk, with bookEntry placed as raw XML in its Info.plist. That lets
  // one helper make a bundle with a help book, without one, or with a book name of the wrong type.
  auto makeBundle = [&](const std::string& name, const std::string& bookEntry) {
    const std::string path = dir / (name + ".plugin");
    testing_support::WriteText(path + "/Contents/Info.plist",
                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                               "<key>CFBundleIdentifier</key><string>com.example." +
                                   name + "</string>" + bookEntry + "</dict></plist>");
    std::string error;
    auto bundle = cf::Bundle::Create(path, &error);
    EXPECT_TRUE(bundle) << error;
    return bundle;
  };
  auto withBook =
      makeBundle("help", "<key>CFBundleHelpBookName</key><string>Example Help</string>");
  auto withoutBook = makeBundle("nohelp", "");
  auto numberBook = makeBundle("numberhelp", "<key>CFBundleHelpBookName</key><integer>3</integer>");

  // No book, a book name that is not a string, no bundle: -50 and nothing asked.
  EXPECT_EQ(DisplayHelp(withoutBook.get(), "a.htm", ""), paramErr);
  EXPECT_EQ(DisplayHelp(numberBook.get(), {}, {}), paramErr);
  EXPECT_EQ(DisplayHelp(nullptr, {}, {}), paramErr);
  EXPECT_TRUE(Application::Get().helpRequests().empty());

  // Before the book is registered the help system's refusal comes back.
  EXPECT_EQ(DisplayHelp(withBook.get(), {}, {}), kHelpBookNotRegisteredErr);
  ASSERT_EQ(RegisterHelpBook(withBook.get()), noErr);
  // Drops anything the refused request may have recorded, so the checks below see requests made
  // after registration.
  Application::Get().clearRecords();

  struct Case {
    const char* name;
    const char* page;
    const char* anchor;
    // The folder is left empty here because it depends on the temporary directory; it is checked
    // separately against the bundle's resources path.
    HelpRequest expected;
  } cases[] = {
      {"neither: the start page", "", "", {"Example Help", "", "", false, {}}},
      {"a page",
       "Special_Pages/Add_Inserts/m_add_inserts_page.htm",
       "",
       {"Example Help", "Special_Pages/Add_Inserts/m_add_inserts_page.htm", "", false, {}}},
      {"a page at an anchor",
       "Paper/paper.htm",
       "tray",
       {"Example Help", "Paper/paper.htm", "tray", false, {}}},
      {"only an anchor: looked up", "", "stapling", {"Example Help", "", "stapling", true, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DisplayHelp(withBook.get(), c.page, c.anchor), noErr);
    // back() on an empty list is undefined, so the test stops here if nothing was recorded.
    ASSERT_FALSE(Application::Get().helpRequests().empty());
    const HelpRequest& r = Application::Get().helpRequests().back();
    EXPECT_EQ(r.book, c.expected.book);
    EXPECT_EQ(r.page, c.expected.page);
    EXPECT_EQ(r.anchor, c.expected.anchor);
    // Lookup is set only when there is an anchor and no page. With a page given, the anchor is
    // just a place within it.
    EXPECT_EQ(r.lookup, c.expected.lookup);
    EXPECT_EQ(r.folder, withBook->resourcesPath() + "/Help");
  }

  // The viewer's answer is the help system's result.
  SetHelpViewer([](const HelpRequest&) -> OSStatus { return fnfErr; });
  EXPECT_EQ(DisplayHelp(withBook.get(), "missing.htm", ""), fnfErr);
  // The viewer set above serves the whole process, so it is taken out again before other tests ask
  // for help.
  SetHelpViewer(nullptr);
}

TEST_F(ViewUtilitiesTest, EmbedAndShowControlShowsOnlyWhatItEmbedded) {
  View* pane = Make(ViewKind::kUserPane, {0, 0, 200, 100});
  View* button = Make(ViewKind::kPushButton, {10, 10, 80, 20});
  // Hidden first, so being visible afterwards is the function's doing.
  button->hide();
  EXPECT_EQ(EmbedAndShowControl(button, pane), noErr);
  EXPECT_EQ(button->parent(), pane);
  EXPECT_TRUE(button->isVisible());
  // Showing the button does not ask for a redraw of it; a caller that needs one at once has to
  // request it.
  EXPECT_EQ(button->redrawCount(), 0);
  // Into a view that holds nothing: the embedding's error, and it stays hidden.
  View* text = Make(ViewKind::kStaticText, {0, 120, 100, 20});
  View* box = Make(ViewKind::kCheckBox, {0, 150, 100, 20});
  // The box starts hidden too. If the function showed it before checking the embedding, the
  // failure would leave a visible control outside the pane it was meant for.
  box->hide();
  EXPECT_EQ(EmbedAndShowControl(box, text), errControlIsNotEmbedder);
  EXPECT_FALSE(box->isLatentlyVisible());
  EXPECT_EQ(EmbedAndShowControl(nullptr, pane), paramErr);
}

// The tab's value counts from 1 and the panes from 0, so value 2 shows panes[1]. A pane that is
// not chosen is disabled and inactive as well as hidden.
TEST_F(ViewUtilitiesTest, UpdateTabControlShowsOnlyTheChosenPane) {
  View* tabs = Make(ViewKind::kTabControl, {0, 0, 300, 200});
  tabs->setTabs({"One", "Two", "Three"});
  View* panes[3];
  // The panes are embedded in the tab control and overlap exactly, so a pane left visible would
  // cover or show through another.
  for (auto& p : panes) p = Make(ViewKind::kUserPane, {10, 30, 280, 160}, tabs);
  struct Case {
    const char* name;
    std::int32_t chosen;
    int shown;  // the pane index shown, -1 for none
  } cases[] = {{"the second tab", 2, 1}, {"the first tab", 1, 0}, {"the last tab", 3, 2}};
  // The cases run on the same panes, in the order 2, 1, 3, so each step has to hide the pane the
  // step before showed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tabs->setValue(c.chosen);
    // Read after setValue, so a redraw caused by changing the value is not counted. The one
    // expected below covers the whole switch, not one per pane.
    const int redraws = tabs->redrawCount();
    UpdateTabControl(tabs, 3, panes);
    for (int i = 0; i < 3; ++i) {
      const bool on = i == c.shown;
      EXPECT_EQ(panes[i]->isVisible(), on) << i;
      EXPECT_EQ(panes[i]->isEnabled(), on) << i;
      EXPECT_EQ(panes[i]->isActive(), on) << i;
    }
    EXPECT_EQ(tabs->redrawCount(), redraws + 1);
  }
  // A missing pane is passed over; the others still follow the tab.
  View* withGap[3] = {panes[0], nullptr, panes[2]};
  // The last case left the third pane showing, so this checks that work continues past the gap and
  // hides it.
  tabs->setValue(1);
  UpdateTabControl(tabs, 3, withGap);
  EXPECT_TRUE(panes[0]->isVisible());
  EXPECT_FALSE(panes[2]->isVisible());
  // Without a tab control there is no value to follow, and the call must return without a crash.
  UpdateTabControl(nullptr, 3, panes);
}

TEST_F(ViewUtilitiesTest, AppendViewFromWindowAndUnpackKeepsARunningOffset) {
  LayoutRef layout;
  ASSERT_EQ(CreateLayoutReferenceFromFile(
                std::string(OMBREL_TEST_DATA) + "/layouts/toolkit_test.json", &layout),
            noErr);
  Window* templ = nullptr;
  ASSERT_EQ(CreateWindowFromLayout(*layout, "Template", &templ), noErr);
  View* container = Make(ViewKind::kUserPane, {20, 50, 300, 200});

  // Passed in as the place for the next group and raised by that group's height, so it must keep
  // its value between calls: 0, then 40, then 40 + 30 = 70.
  float offset = 0;
  // Tmpl/1 is 40 high at (0, 0); its views sit at (10, 5) and (120, 5) inside it.
  ASSERT_EQ(AppendViewFromWindowAndUnpack(container, templ, {FourCC("Tmpl"), 1}, &offset), noErr);
  EXPECT_EQ(offset, 40);
  // Tmpl/2 is 30 high at (0, 100); it lands right under the first one.
  ASSERT_EQ(AppendViewFromWindowAndUnpack(container, templ, {FourCC("Tmpl"), 2}, &offset), noErr);
  EXPECT_EQ(offset, 70);

  // Positions are the container's origin (20, 50) plus the offset plus the place within the
  // template view. View 11 is at 20 + 10 = 30 and 50 + 0 + 5 = 55. View 21 is at y = 50 + 40 + 4 =
  // 94, so the template view's own y of 100 drops out.
  const struct {
    std::int32_t id;
    Rect bounds;
  } expected[] = {{11, {30, 55, 100, 20}}, {12, {140, 55, 100, 20}}, {21, {30, 94, 100, 22}}};
  // Three, not five: the inner views are embedded directly and the two template views do not come
  // along. Stopping here also keeps the index below in range.
  ASSERT_EQ(container->subviews().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].id);
    const View& v = *container->subviews()[i];
    EXPECT_EQ(v.controlID(), (ControlID{FourCC("Tmpl"), expected[i].id}));
    EXPECT_EQ(v.bounds(), expected[i].bounds);
    // The views were created in the template window, so moving them has to change their window as
    // well as their parent.
    EXPECT_EQ(v.window(), window);
  }
  // The template views themselves are left behind, empty.
  View* emptied = nullptr;
  ASSERT_EQ(FindViewByID(templ, {FourCC("Tmpl"), 1}, &emptied), noErr);
  EXPECT_TRUE(emptied->subviews().empty());

  // A view the template lacks: its error, and the offset stays.
  EXPECT_EQ(AppendViewFromWindowAndUnpack(container, templ, {FourCC("Tmpl"), 9}, &offset),
            errUnknownControl);
  EXPECT_EQ(offset, 70);
  EXPECT_EQ(AppendViewFromWindowAndUnpack(nullptr, templ, {FourCC("Tmpl"), 1}, &offset), paramErr);
}

TEST_F(ViewUtilitiesTest, TranslateViewMovesTheFrameAndWhatItHolds) {
  View* pane = Make(ViewKind::kUserPane, {10, 10, 100, 100});
  View* inside = Make(ViewKind::kCheckBox, {20, 20, 50, 20}, pane);
  // Bounds are in shared window coordinates, so what the pane holds must be shifted by the same
  // amount: 10 + 5 = 15 and 10 - 3 = 7 for the pane, 25 and 17 for the checkbox.
  TranslateView(pane, 5, -3);
  EXPECT_EQ(pane->bounds(), (Rect{15, 7, 100, 100}));
  EXPECT_EQ(inside->bounds(), (Rect{25, 17, 50, 20}));
  TranslateView(nullptr, 5, 5);
}

}  // namespace

TEST_F(ViewUtilitiesTest, LoadWindowFromLayoutAnswersTheLayoutsOrTheWindowsError) {
  testing_support::TempDir dir;
  const std::string path = dir / "layouts.plugin";
  testing_support::WriteText(path + "/Contents/Info.plist",
                             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>com.example.layouts</string>"
                             "</dict></plist>");
  // The file's name is the layout name and the key under "windows" is the window name; the cases
  // below get one or the other wrong. Bounds are x, y, width and height.
  testing_support::WriteText(
      path + "/Contents/Resources/Small.json",
      R"({"windows": {"Dialog": {"title": "Small", "bounds": [0, 0, 200, 100], "views": [)"
      R"({"class": "StaticText", "signature": "Test", "id": 7, "bounds": [10, 10, 80, 20]}]}}})");
  std::string error;
  auto bundle = cf::Bundle::Create(path, &error);
  ASSERT_TRUE(bundle) << error;
  // Counted before the first load, so it includes the fixture's window but not the one loaded
  // next.
  const std::size_t windows = Application::Get().windows().size();

  Window* loaded = nullptr;
  ASSERT_EQ(LoadWindowFromLayout(bundle.get(), "Small", "Dialog", &loaded), noErr);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->title(), "Small");
  EXPECT_NE(FindViewInWindow(loaded, {FourCC("Test"), 7}), nullptr);
  // An ID the window lacks gives null, so the result has to be checked before use.
  EXPECT_EQ(FindViewInWindow(loaded, {FourCC("Test"), 8}), nullptr);
  EXPECT_EQ(FindViewInWindow(nullptr, {FourCC("Test"), 7}), nullptr);
  // Brings the number of windows back to the one counted above; without it the comparison in each
  // case would fail.
  DisposeWindow(loaded);

  // A missing layout or window leaves the out argument and the application as they were.
  struct Case {
    const char* name;
    const cf::Bundle* bundle;
    const char* layout;
    const char* window;
    OSStatus expected;
  };
  const Case cases[] = {
      {"no such layout", bundle.get(), "Absent", "Dialog", kLayoutFileNotFoundErr},
      {"no such window", bundle.get(), "Small", "Other", kLayoutObjectNotFoundErr},
      {"no bundle", nullptr, "Small", "Dialog", paramErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This local hides the fixture's member of the same name, so the failed loads cannot overwrite
    // the fixture's window.
    Window* window = nullptr;
    EXPECT_EQ(LoadWindowFromLayout(c.bundle, c.layout, c.window, &window), c.expected);
    EXPECT_EQ(window, nullptr);
    // A failed load must not leave a partly built window in the application's list.
    EXPECT_EQ(Application::Get().windows().size(), windows);
  }
}

TEST_F(ViewUtilitiesTest, DisposeViewAndContentsTakesWhatTheViewHolds) {
  View* pane = Make(ViewKind::kUserPane, {0, 0, 200, 100});
  View* group = Make(ViewKind::kUserPane, {10, 10, 150, 60}, pane);
  View* button = Make(ViewKind::kPushButton, {10, 10, 80, 20}, group);
  // Counted after the views are made, because disposing moves the view into a window of its own
  // and the count must be the same once that is gone.
  const std::size_t windows = Application::Get().windows().size();
  DisposeViewAndContents(group);
  // Both pointers are dangling from here and serve only to ask whether their view is still alive.
  // The button goes although only the group was named.
  EXPECT_FALSE(IsEventTargetAlive(group));
  EXPECT_FALSE(IsEventTargetAlive(button));
  EXPECT_TRUE(IsEventTargetAlive(pane));
  // The pane survives and no longer lists the group, so it holds no pointer to a freed view.
  EXPECT_TRUE(pane->subviews().empty());
  // The window it went through went with it.
  EXPECT_EQ(Application::Get().windows().size(), windows);
  DisposeViewAndContents(nullptr);
}
