// The booklet dialog on the shipped bundle's layout, strings and help book, played by a
// scripted user on the sample printers: what OK hands back, what Cancel keeps, which
// window each entry point opens, and the picture of each combination.
#include "watermark/booklet_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "shell/ticket_access.h"
#include "tests/stock/features_bundle.h"
#include "tests/stock/watching_user.h"
#include "tests/vocabulary/ppd_test_support.h"
#include "toolkit_fixture.h"
#include "tools/pictures/finishing_pictures.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/ppd_bridge.h"

// Compared and printed field by field (the bundle pointer too).
bool operator==(const BookletCreationParams& a, const BookletCreationParams& b) {
  // The bundle is compared by address. Expected values built with their own call of
  // FeaturesBundle() therefore match only as long as that call keeps returning the same bundle.
  return a.bundle == b.bundle && a.fold == b.fold && a.bookletLayout == b.bookletLayout &&
         a.drawOutlines == b.drawOutlines && a.newPageSize == b.newPageSize &&
         a.gutter == b.gutter && a.creep == b.creep;
}

// Both operators stand outside the unnamed namespace, next to the type's own global scope, because
// the test macros find them there by argument-dependent lookup. Without this one a failed
// comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const BookletCreationParams& p) {
  return os << "{fold " << p.fold << ", layout " << p.bookletLayout << ", outlines "
            << p.drawOutlines << ", size " << p.newPageSize << ", gutter " << p.gutter << ", creep "
            << p.creep << "}";
}

namespace {

// Each test starts on the full-featured sample printer and can change to another one with
// UsePrinter. Run then plays a script against one of the two modal dialogs and checks what must
// hold after any of them; the hook gives a test its look at the open window.
class BookletDialog : public ToolkitTest {
 protected:
  void SetUp() override { UsePrinter("ombrel-md4410-full.ppd"); }
  // The options and the open PPD go first, then the toolkit. The print session is a member, so it
  // outlives this method and is terminated only when the fixture is destroyed.
  void TearDown() override {
    UnloadInstallableOptions();
    PPDCloseCurrent();
    ToolkitTest::TearDown();
  }
  // The leading :: is needed because this method hides the free function of the same name; without
  // it the call would look only at the member.
  void UsePrinter(const char* name) { ::UsePrinter(session_, ppd_testing::SamplePPD(name)); }
  // A starting point with everything off: fold 1 is no fold, layout 2 is no booklet layout, and
  // outlines 0 is the value of a panel where they were never set. The gutter is in points, the
  // creep in tenths of a point.
  static BookletCreationParams Params() {
    BookletCreationParams p;
    p.bundle = FeaturesBundle();
    p.fold = 1;
    p.bookletLayout = 2;
    p.drawOutlines = 0;
    p.newPageSize = kUnsetValue;
    p.gutter = 24;
    p.creep = 0;
    return p;
  }
  // Plays the script on the creation dialog, or on the options dialog when options is true, and
  // returns the dialog's status. The hook runs before each action, so it sees the window as the
  // actions before it left it.
  OSStatus Run(const std::string& script, BookletCreationParams* params, bool options = false,
               std::function<void(toolkit::Window&)> hook = nullptr) {
    auto& app = toolkit::Application::Get();
    app.clearRecords();
    windows_.clear();
    // The user must be kept in the fixture, since the application is given only a plain pointer to
    // it. The window's name is noted before the hook runs.
    user_ = std::make_unique<WatchingUser>(script, "booklet.txt",
                                           [this, hook](toolkit::Window& w, int) {
                                             windows_.push_back(w.name());
                                             if (hook) hook(w);
                                           });
    // The source has to be in place before the dialog opens: the modal call does not return until
    // the dialog ends, and its events come from here.
    app.setEventSource(user_.get());
    const OSStatus err =
        options ? RunModalBookletOptionsDialog(params) : RunModalBookletCreationDialog(params);
    // Actions left over mean that the dialog closed before the script was through.
    EXPECT_TRUE(user_->user().done()) << "actions left over";
    EXPECT_EQ(user_->user().failure(), "");
    // The next Run replaces user_ and destroys this one, so the application must let go of it
    // first.
    app.setEventSource(nullptr);
    // Whichever way the dialog ended, it must have disposed of its window.
    EXPECT_TRUE(app.windows().empty());
    return err;
  }
  // A control that the window does not have gives null, not a failure, so that a test can also ask
  // whether a control exists.
  static toolkit::View* In(toolkit::Window& window, std::int32_t id) {
    toolkit::View* view = nullptr;
    return toolkit::FindViewByID(&window, {kBookletSignature, id}, &view) == noErr ? view : nullptr;
  }

  ppd_testing::CurrentSession session_;
  std::unique_ptr<WatchingUser> user_;
  std::vector<std::string> windows_;  // the front window's name before each action
};

TEST_F(BookletDialog, CancelKeepsEveryFieldAfterClicks) {
  for (const char* finish : {"click \"Cancel\"\n", "key escape\n"}) {
    SCOPED_TRACE(finish);
    BookletCreationParams params = Params();
    const BookletCreationParams before = params;
    // The script changes the fold, the layout, the outlines and the gutter before it leaves, by
    // button in one round and by the Escape key in the other. None of this may reach the caller's
    // parameters.
    ASSERT_EQ(Run(std::string("click 'OBkl'/4\nclick 'OBkl'/7\ncheck \"Draw Page Borders\"\n"
                              "clear \"Gutter:\"\ntype \"36\" into \"Gutter:\"\n") +
                      finish,
                  &params),
              kBookletDialogCancelled);
    EXPECT_EQ(params, before);
  }
}

TEST_F(BookletDialog, OKHandsBackWhatIsShown) {
  struct Case {
    const char* name;
    BookletCreationParams start;
    const char* script;
    BookletCreationParams expected;
  };
  // Fold, layout, outlines, gutter and creep all differ from those of Params(), so a setting that
  // fell back to its starting value would be noticed.
  BookletCreationParams on = Params();
  on.bookletLayout = 1;
  on.drawOutlines = 2;
  on.fold = 43;
  on.gutter = 72;
  on.creep = 5;
  // In the first case control 4 sets fold 53, control 7 sets layout 1 and the check box sets
  // outlines 2. The typed 36 is handed back as it is, while 0.4 becomes 4 because creep is counted
  // in tenths of a point. Control 6 turns the layout off, and control 2 takes the fold away.
  const Case cases[] = {
      {"fold, staple and layout",
       Params(),
       "click 'OBkl'/4\nclick 'OBkl'/7\ncheck \"Draw Page Borders\"\nclear \"Gutter:\"\n"
       "type \"36\" into \"Gutter:\"\nclear \"Creep:\"\ntype \"0.4\" into \"Creep:\"\nclick "
       "\"OK\"\n",
       {FeaturesBundle(), 53, 1, 2, kUnsetValue, 36, 4}},
      // The disabled settings keep their values and come back as they were.
      {"layout off keeps outlines, size, gutter and creep",
       on,
       "click 'OBkl'/6\nclick \"OK\"\n",
       {FeaturesBundle(), 43, 2, 2, kUnsetValue, 72, 5}},
      {"no fold",
       on,
       "click 'OBkl'/2\nkey return\n",
       {FeaturesBundle(), 1, 1, 2, kUnsetValue, 72, 5}},
      // The panel's first outline value, 0, comes back as none.
      {"outlines never set",
       Params(),
       "click 'OBkl'/7\nclick \"OK\"\n",
       {FeaturesBundle(), 1, 1, 1, kUnsetValue, 24, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookletCreationParams params = c.start;
    ASSERT_EQ(Run(c.script, &params), noErr);
    EXPECT_EQ(params, c.expected);
  }
}

TEST_F(BookletDialog, TheSizeMenuOffersOffThenThePrintersSizes) {
  BookletCreationParams params = Params();
  // The size popup can be used only while the booklet layout is on, so the picks below depend on
  // this.
  params.bookletLayout = 1;
  std::vector<std::string> items;
  std::int32_t second = 0;
  // The script has a single action, so the hook runs once and lists the menu once; with a second
  // action the items would be added again.
  ASSERT_EQ(Run("click \"OK\"\n", &params, false,
                [&](toolkit::Window& window) {
                  toolkit::View* size = In(window, kBookletSizePopupID);
                  ASSERT_TRUE(size && size->menu());
                  for (std::uint16_t n = 1; n <= size->menu()->count(); ++n)
                    items.push_back(size->menu()->itemText(n));
                  // Item 2 is the first real size after "Off"; its reference constant is the value
                  // that choosing it must hand back.
                  second = static_cast<std::int32_t>(size->menu()->itemRefCon(2));
                }),
            noErr);
  // Stops here unless there are two sizes besides "Off", which also makes reading items[1] below
  // valid.
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0], "Off");
  EXPECT_EQ(params.newPageSize, kUnsetValue);

  // A size chosen comes back as its value; "Off" as the unset value.
  const std::string sizeName = items[1];
  // The same parameters go through both dialogs in turn: this one stores a size, so the next one
  // has something for "Off" to clear.
  ASSERT_EQ(Run("pick \"" + sizeName + "\" in \"Fit to New Size:\"\nclick \"OK\"\n", &params),
            noErr);
  EXPECT_EQ(params.newPageSize, second);
  ASSERT_EQ(Run("pick \"Off\" in \"Fit to New Size:\"\nclick \"OK\"\n", &params), noErr);
  EXPECT_EQ(params.newPageSize, static_cast<std::int32_t>(0x80000000));
}

TEST_F(BookletDialog, BookletLayoutEnablesItsSettings) {
  BookletCreationParams params = Params();
  std::vector<std::vector<bool>> looks;
  // Notes the state of the five controls before each of the three actions: as opened, after the
  // layout was turned on, and after it was turned off again. The label is among them because it
  // must be dimmed together with its field.
  auto look = [&](toolkit::Window& window) {
    std::vector<bool> enabled;
    for (std::int32_t id : {kBookletOutlinesCheckBoxID, kBookletSizePopupID, kBookletGutterFieldID,
                            kBookletCreepFieldID, kBookletGutterLabelID})
      enabled.push_back(In(window, id)->isEnabled());
    looks.push_back(enabled);
  };
  ASSERT_EQ(Run("click 'OBkl'/7\nclick 'OBkl'/6\nclick \"Cancel\"\n", &params, false, look),
            kBookletDialogCancelled);
  ASSERT_EQ(looks.size(), 3u);
  // The dialog opens with layout 2, so the settings have to be disabled before anything is
  // clicked.
  EXPECT_EQ(looks[0], std::vector<bool>(5, false));
  EXPECT_EQ(looks[1], std::vector<bool>(5, true));
  EXPECT_EQ(looks[2], std::vector<bool>(5, false));
}

TEST_F(BookletDialog, TheWindowFollowsTheEntryPointAndTheFolder) {
  struct Case {
    const char* name;
    const char* printer;
    bool options;
    const char* window;
    const char* title;
    bool radios;
  };
  const Case cases[] = {
      {"booklet creation", "ombrel-md4410-full.ppd", false, "BookletCreation", "Booklet Creation",
       true},
      {"options with the booklet finisher", "ombrel-md4410-full.ppd", true,
       "BookletFinishingOptions", "Booklet Options", true},
      {"options without a folder", "ombrel-md4410-basic.ppd", true, "BookletOptions",
       "Booklet Options", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fatal failure inside a helper leaves only the helper; the macro carries it over, so that
    // the dialog is not run on the wrong printer.
    ASSERT_NO_FATAL_FAILURE(UsePrinter(c.printer));
    BookletCreationParams params = Params();
    // Fold and staple is a choice that the window without radios cannot show, which makes it a
    // good value for seeing whether it passes through untouched.
    params.fold = 53;
    std::string title;
    bool radios = false;
    ASSERT_EQ(Run("click 'OBkl'/7\nclick \"OK\"\n", &params, c.options,
                  [&](toolkit::Window& window) {
                    title = window.title();
                    radios = In(window, kBookletFoldRadioID) != nullptr;
                  }),
              noErr);
    // One name is noted for each of the two actions, so the first is the window that the entry
    // point opened.
    ASSERT_EQ(windows_.size(), 2u);
    EXPECT_EQ(windows_[0], c.window);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(radios, c.radios);
    // Without radios the fold comes back as it went in.
    EXPECT_EQ(params.fold, 53);
    EXPECT_EQ(params.bookletLayout, 1);
  }
}

TEST_F(BookletDialog, TextsPictureAndHelp) {
  BookletCreationParams params = Params();
  params.bookletLayout = 1;
  params.fold = 53;
  std::string gutterRange, creepRange, fold;
  const std::string shot = std::string(OMBREL_BUILD_DIR) + "/booklet_window.png";
  // Asking for help must leave the dialog open, or the Cancel that follows would have no window to
  // act on. The hook runs before both actions, and the second picture replaces the first.
  ASSERT_EQ(Run("click \"?\"\nclick \"Cancel\"\n", &params, false,
                [&](toolkit::Window& window) {
                  gutterRange = In(window, kBookletGutterRangeID)->text();
                  creepRange = In(window, kBookletCreepRangeID)->text();
                  fold = In(window, kBookletFoldStapleRadioID)->title();
                  (void)toolkit::WriteWindowPNG(&window, shot);
                }),
            kBookletDialogCancelled);
  EXPECT_EQ(gutterRange, "(0 to 216 points)");
  EXPECT_EQ(creepRange, "(0.0 to 1.0 points)");
  EXPECT_EQ(fold, "Booklet Fold and Staple");
  // Run clears the application's records when it starts, so the single request expected here comes
  // from this dialog's help button.
  const auto& help = toolkit::Application::Get().helpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].page, kBookletHelpPage);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(BookletDialog, MissingArguments) {
  // No event source is set in this test, so both calls have to turn the arguments down before they
  // wait for a user.
  EXPECT_EQ(RunModalBookletCreationDialog(nullptr), paramErr);
  BookletCreationParams params;
  EXPECT_EQ(RunModalBookletOptionsDialog(&params), paramErr);  // no bundle
}

TEST(BookletPicture, NamesForEveryCombinationAreDrawn) {
  struct Case {
    std::int32_t fold, layout, outlines;
    const char* name;
  };
  // The name is put together from the settings: layout 1 adds "Booklet", fold 43 adds "Fold" and
  // 53 adds "Fold-Staple". Outlines count only with the layout, so 43, 2, 2 is plain "Fold"
  // although outlines is 2, and 1, 2, 2 is "None".
  const Case cases[] = {
      {43, 2, 2, "BookletCreation_Fold.gif"},
      {43, 1, 2, "BookletCreation_Booklet-Fold-Outlines.gif"},
      {43, 1, 1, "BookletCreation_Booklet-Fold.gif"},
      {53, 2, 1, "BookletCreation_Fold-Staple.gif"},
      {53, 1, 2, "BookletCreation_Booklet-Fold-Staple-Outlines.gif"},
      {53, 1, 1, "BookletCreation_Booklet-Fold-Staple.gif"},
      {1, 2, 2, "BookletCreation_None.gif"},
      {1, 1, 2, "BookletCreation_Booklet-Outlines.gif"},
      {1, 1, 1, "BookletCreation_Booklet.gif"},
      // The panel starts with outlines 0: no outlines, not no picture.
      {1, 1, 0, "BookletCreation_Booklet.gif"},
      {43, 1, 0, "BookletCreation_Booklet-Fold.gif"},
  };
  std::set<std::string> drawn;
  // These are the names that the picture tool really draws, so a name the dialog asks for without
  // a picture behind it is caught below.
  for (const pictures::Picture& p : pictures::BookletPictures()) drawn.insert(p.name);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookletCreationParams p;
    p.fold = c.fold;
    p.bookletLayout = c.layout;
    p.drawOutlines = c.outlines;
    EXPECT_EQ(BookletPictureName(p), c.name);
    EXPECT_TRUE(drawn.count(c.name));
  }
  // The eleven cases give nine different names, as the two with outlines 0 repeat those with 1.
  // Since each name was found in the set, a size of 9 also shows that no picture is drawn that
  // none of these cases uses.
  EXPECT_EQ(drawn.size(), 9u);
}

}  // namespace
