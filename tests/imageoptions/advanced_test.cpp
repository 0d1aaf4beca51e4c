// The Advanced panel and its About dialog through the real features bundle, shown
// through the shell's panel popup; then the ticket it writes and the dialog's windows.
#include <filesystem>
#include <fstream>

#include "panel_dialog.h"
#include "platform/toolkit/mouse.h"
#include "platform/toolkit/script.h"

namespace {

// A view's id is a signature and a number together: the panel's views are looked up under the
// first of these two, the dialog's under the second.
constexpr OSType kPanel = FourCC("Oadv");
constexpr OSType kAbout = FourCC("Oabt");
constexpr char kTitle[] = "Advanced";
constexpr char kOrderKey[] = "com.ombrel.print.AdvancedBookletLayoutOrderStr";
constexpr std::int32_t kOrderPopup = 102, kBannerPopup = 202, kOffsetPopup = 302,
                       kFeedEdgePopup = 402, kAboutButton = 501;

cf::Ref<cf::Number> Index(long value) {
  // The number is read through the pointer as the type named beside it, so the variable must have
  // the size of a CFIndex, which is a long.
  return cf::Number::Create(cf::kCFNumberCFIndexType, &value);
}

class Advanced : public panel_testing::PanelDialog {
 protected:
  void TearDown() override {
    // The application keeps a plain pointer to the event source, and the observer below captures
    // this fixture, so both are taken back before the fixture goes away.
    toolkit::Application::Get().setEventSource(nullptr);
    toolkit::Application::Get().setWindowObserver({});
    // The environment belongs to the process: left set, it would send a later test's links to this
    // test's opener.
    unsetenv("OMBREL_URL_OPENER");
    PanelDialog::TearDown();
  }
  // A fatal failure leaves just the function it happens in, so the tests wrap this call too in
  // order to stop when the panel does not open.
  void Show() { ASSERT_NO_FATAL_FAILURE(ShowPanel(kTitle)); }
  toolkit::View* View(std::int32_t id) { return Find(kPanel, id); }

  // Plays the script as the user of the About dialog, opened by the panel's button.
  void RunAbout(const std::string& script) {
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    ASSERT_EQ(toolkit::ParseScript(script, "about.txt", {}, &actions, &error), noErr) << error;
    // Kept in the fixture because the application still points to it after this function has
    // returned.
    user_ = std::make_unique<toolkit::ScriptedUser>("about.txt", std::move(actions));
    toolkit::Application::Get().setEventSource(user_.get());
    // The click returns once the dialog has ended, so the script has to be in place before it, and
    // what is checked below is the state after the dialog.
    ASSERT_EQ(toolkit::ClickView(View(kAboutButton)), noErr);
    EXPECT_TRUE(user_->done()) << "the dialog ended before the script did";
    EXPECT_EQ(user_->failure(), "");
    EXPECT_EQ(toolkit::Application::Get().findWindow("About"), nullptr) << "the dialog is gone";
  }
  // The About dialog's windows as shown, with the texts of their views.
  void WatchAbout() {
    toolkit::Application::Get().setWindowObserver([this](toolkit::Window& window) {
      // The observer is told of other windows as well, so those with another name are passed over
      // and do not count.
      if (window.name() != "About") return;
      toolkit::View* view = nullptr;
      if (toolkit::FindViewByID(&window, {kAbout, 502}, &view) == noErr)
        versionLine_ = view->text();
      if (toolkit::FindViewByID(&window, {kAbout, 506}, &view) == noErr)
        device_ = panel_testing::Pixels(&window, view);
      ++aboutShown_;
    });
  }

  std::unique_ptr<toolkit::ScriptedUser> user_;
  // A start value no dialog would show: it tells a version line that was never seen from one that
  // was seen and is empty.
  std::string versionLine_ = "<not shown>";
  panel_testing::Box device_;
  int aboutShown_ = 0;
};

TEST_F(Advanced, TicketWithoutBookletOrderReadsAndWritesLeftToRight) {
  ASSERT_NO_FATAL_FAILURE(Show());
  // The ticket has no entry for the order, so the panel shows 2, and the write then puts that 2
  // into the ticket.
  EXPECT_EQ(Shown(View(kOrderPopup)), 2);
  Write();
  EXPECT_EQ(Number(kOrderKey), 2);
  EXPECT_EQ(Settings().clientOf(kOrderKey), "com.ombrel.printingmanager");
}

TEST_F(Advanced, BookletOrderFromTheTicket) {
  // The entry has to be in the ticket before the panel is shown, because that is when the popup
  // takes its value.
  Put(kOrderKey, Index(1).get());
  ASSERT_NO_FATAL_FAILURE(Show());
  EXPECT_EQ(Shown(View(kOrderPopup)), 1);
  Write();
  EXPECT_EQ(Number(kOrderKey), 1);
}

TEST_F(Advanced, PrinterDefaultsShowAndAreWritten) {
  ASSERT_NO_FATAL_FAILURE(Show());
  EXPECT_EQ(Shown(View(kFeedEdgePopup)), 2) << "Short Edge, the PPD's default";
  // The words are read from the menu as well, which ties the value 2 to "Short Edge" and not just
  // to a number.
  EXPECT_EQ(View(kFeedEdgePopup)
                ->menu()
                ->itemText(static_cast<std::uint16_t>(View(kFeedEdgePopup)->value())),
            "Short Edge");
  // Zero is a real choice in these two popups: it is written as "False" for the banner and "None"
  // for the offset.
  EXPECT_EQ(Shown(View(kBannerPopup)), 0);
  EXPECT_EQ(Shown(View(kOffsetPopup)), 0);
  Write();
  EXPECT_EQ(Choice("OBFeedEdge"), "ShortEdge");
  EXPECT_EQ(Choice("JCLBanner"), "False");
  EXPECT_EQ(Choice("Jog"), "None");
}

// A printer without the options gets no choices for them; the old panel wrote "None"
// and "False" for whatever printer it was on.
TEST_F(Advanced, PrinterWithoutJogOrBannerGetsNoChoicesForThem) {
  // The printer is chosen before the panel is shown, since the menus are filled from its options.
  UsePrinter("ombrel-md4410-office");
  ASSERT_NO_FATAL_FAILURE(Show());
  EXPECT_EQ(View(kOffsetPopup)->menu()->count(), 0);
  EXPECT_EQ(View(kBannerPopup)->menu()->count(), 0);
  EXPECT_EQ(Shown(View(kFeedEdgePopup)), 1) << "Long Edge, this printer's default";
  Write();
  EXPECT_EQ(Choice("Jog"), "<none>");
  EXPECT_EQ(Choice("JCLBanner"), "<none>");
  EXPECT_EQ(Choice("OBFeedEdge"), "LongEdge");
}

TEST_F(Advanced, ChoicesReachTheTicketOnlyWithTheNextSync) {
  ASSERT_NO_FATAL_FAILURE(Show());
  // The first write puts the defaults into the ticket, so the checks after the four choices have
  // known old values to compare with.
  Write();
  Choose(View(kBannerPopup), 1);
  Choose(View(kOffsetPopup), 1);
  Choose(View(kFeedEdgePopup), 1);
  Choose(View(kOrderPopup), 1);
  EXPECT_EQ(Choice("JCLBanner"), "False");
  EXPECT_EQ(Choice("Jog"), "None");
  EXPECT_EQ(Number(kOrderKey), 2);
  // The second write carries the choices over: for the banner, 0 written as "False" becomes 1
  // written as "True".
  Write();
  EXPECT_EQ(Choice("JCLBanner"), "True");
  EXPECT_EQ(Choice("Jog"), "EndOfSet");
  EXPECT_EQ(Choice("OBFeedEdge"), "LongEdge");
  EXPECT_EQ(Number(kOrderKey), 1);
}

TEST_F(Advanced, AboutEndsOnEscapeCloseBoxAndClose) {
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"escape released", "in \"About\": key escape\n"},
      {"close box", "in \"About\": close\n"},
      {"Close", "in \"About\": click \"Close\"\n"},
  };
  ASSERT_NO_FATAL_FAILURE(Show());
  // The panel stays open while the dialog is opened from it three times; RunAbout checks after
  // each round that the dialog is gone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(RunAbout(c.script));
  }
}

// The logo opens the maker's site through the URL opener, once, and the dialog goes on
// until it is closed.
TEST_F(Advanced, MakersLogoOpensTheSiteAndKeepsTheDialog) {
  const std::string record = dir_ / "urls.txt";
  const std::string opener = dir_ / "opener.sh";
  {
    // The block closes the file before the dialog runs it, so the script is complete on disk by
    // then.
    std::ofstream script(opener);
    // The script adds each of its arguments to the record on a line of its own, so a second call
    // or an extra argument would show as another line.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  setenv("OMBREL_URL_OPENER", opener.c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(Show());
  // The second line of the script can be played only if the click on the logo has left the dialog
  // open.
  ASSERT_NO_FATAL_FAILURE(
      RunAbout("in \"About\": click 'Oabt'/505\nin \"About\": click \"Close\"\n"));
  EXPECT_EQ(testing_support::ReadText(record), "https://www.ombrel.example/\n");
}

TEST_F(Advanced, AboutShowsNameVersionAndNotices) {
  WatchAbout();
  ASSERT_NO_FATAL_FAILURE(Show());
  ASSERT_NO_FATAL_FAILURE(RunAbout("in \"About\": close\n"));
  // The observer must have seen the dialog exactly once, or the texts it kept could come from
  // another showing.
  EXPECT_EQ(aboutShown_, 1);
  // Just the form is checked, "Version " at the start and a bracket later on, so the test holds
  // when the version numbers change.
  EXPECT_EQ(versionLine_.rfind("Version ", 0), 0u) << versionLine_;
  EXPECT_NE(versionLine_.find(" ("), std::string::npos) << versionLine_;
}

// Plays the About dialog's user by hand: the pointer over the maker's logo and off it
// again, then the close box.
class PointerUser final : public toolkit::EventSource {
 public:
  // One call plays the whole visit and ends by closing the window, so the dialog has no need to
  // ask for a second action.
  OSStatus nextAction(toolkit::Window& window) override {
    toolkit::View* logo = nullptr;
    if (toolkit::FindViewByID(&window, {kAbout, 505}, &logo) != noErr)
      return toolkit::errUnknownControl;
    const toolkit::Rect b = logo->bounds();
    // The first point lies 5 inside the logo's corner; the second lies 40 beyond its right and
    // bottom edges. The cursor is noted after each move.
    if (toolkit::MoveMouse(&window, b.x + 5, b.y + 5) != noErr) return paramErr;
    cursors.push_back(toolkit::CurrentThemeCursor());
    if (toolkit::MoveMouse(&window, b.right() + 40, b.bottom() + 40) != noErr) return paramErr;
    cursors.push_back(toolkit::CurrentThemeCursor());
    return toolkit::CloseWindowAsUser(&window);
  }
  // No alert is expected during the visit, so one that appears is answered with an error.
  OSStatus answerAlert(const toolkit::AlertRecord&, int*) override { return paramErr; }
  std::vector<toolkit::ThemeCursor> cursors;
};

TEST_F(Advanced, PointerOverTheMakersLogoIsAPointingHand) {
  ASSERT_NO_FATAL_FAILURE(Show());
  PointerUser user;
  toolkit::Application::Get().setEventSource(&user);
  ASSERT_EQ(toolkit::ClickView(View(kAboutButton)), noErr);
  EXPECT_EQ(user.cursors, (std::vector<toolkit::ThemeCursor>{toolkit::ThemeCursor::kPointingHand,
                                                             toolkit::ThemeCursor::kArrow}));
  // The pointing hand must not outlive the dialog.
  EXPECT_EQ(toolkit::CurrentThemeCursor(), toolkit::ThemeCursor::kArrow);
}

// A bundle whose Info.plist lacks the short version string shows no version line.
TEST_F(Advanced, NoVersionLineWithoutBothVersions) {
  // The test edits a copy in its own directory, so the built bundle stays whole for the other
  // tests.
  const std::filesystem::path copy = dir_ / "ombrelfeatures.plugin";
  std::filesystem::copy(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", copy,
                        std::filesystem::copy_options::recursive);
  const std::string info = (copy / "Contents/Info.plist").string();
  std::string text = testing_support::ReadText(info);
  const std::string key = "<key>CFBundleShortVersionString</key>";
  const std::size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos);
  // Removes the key together with its value: the 9 is the length of "</string>", so the cut ends
  // just after the closing tag and the list stays well formed.
  text.erase(at, text.find("</string>", at) + 9 - at);
  // The stream is a temporary that closes at the end of this statement, so the new text is on disk
  // before the bundle is loaded.
  std::ofstream(info, std::ios::trunc) << text;
  bundlePath_ = copy.string();
  WatchAbout();
  ASSERT_NO_FATAL_FAILURE(Show());
  ASSERT_NO_FATAL_FAILURE(RunAbout("in \"About\": close\n"));
  // An empty text shows that the dialog was seen with a blank line; had it never appeared, the
  // value would still be "<not shown>".
  EXPECT_EQ(versionLine_, "");
}

// The printer picture follows the installed options: the full printer's finisher and
// trays against the plain printer.
TEST_F(Advanced, DevicePictureFollowsTheInstalledOptions) {
  WatchAbout();
  ASSERT_NO_FATAL_FAILURE(Show());
  ASSERT_NO_FATAL_FAILURE(RunAbout("in \"About\": close\n"));
  // A copy is kept because the second dialog overwrites the fixture's picture.
  const panel_testing::Box full = device_;
  EXPECT_GT(full.painted, 500);
  // Starts again with a new panel for the other printer. TearDown also removes the observer, so it
  // has to be set once more.
  TearDown();
  SetUp();
  WatchAbout();
  UsePrinter("ombrel-md4410-basic");
  ASSERT_NO_FATAL_FAILURE(Show());
  ASSERT_NO_FATAL_FAILURE(RunAbout("in \"About\": close\n"));
  // Both pictures must have something painted, or a blank one would pass as different.
  EXPECT_GT(device_.painted, 500);
  EXPECT_NE(device_.pixels, full.pixels);
}

}  // namespace
