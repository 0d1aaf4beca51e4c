// The secure print, delayed print and saved job dialogs on the shipped bundle's layouts,
// strings and help book, played by a scripted user; the passcode drawn from a source the
// test fixes, the time from a fixed clock in a fixed time zone.
#include "paperoutput/job_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/history_combo.h"
#include "platform/cf/plist.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "test_support.h"
#include "tests/stock/features_bundle.h"
#include "tests/stock/watching_user.h"
#include "toolkit_fixture.h"

namespace {

// The count the dialog stores is seconds since 1904.
using testing_support::LocalInstant;
using testing_support::Wall1904;

// Sources the tests give the passcode generator: a list of draws, played in turn.
std::vector<std::uint32_t> gDraws;
// Counts calls, not list positions, so it runs on past the end of the list. Tests compare it with
// the number of draws a passcode should have cost.
std::size_t gDrawn = 0;
// Gives the listed draws in order and then repeats the last one without end. An empty list gives
// 0. After {4294962000, 4294967295, 1234} is used up, a fourth call gives 1234 again. The function
// takes no argument, so its list and its position have to be globals.
std::uint32_t ListedDraw() {
  const std::uint32_t value = gDraws.empty() ? 0 : gDraws[std::min(gDrawn, gDraws.size() - 1)];
  ++gDrawn;
  return value;
}
// Replaces the list, starts again at its first entry and installs the source in one step. The
// source stays in force for the whole process until SetPasscodeRandomSource(nullptr), so whoever
// calls this has to reset it afterwards.
void Draws(std::vector<std::uint32_t> draws) {
  gDraws = std::move(draws);
  gDrawn = 0;
  SetPasscodeRandomSource(ListedDraw);
}

// Set this before opening a dialog. FixedClock reads it on each call, so a new value takes effect
// without installing the clock again.
std::time_t gNow = 0;
std::time_t FixedClock() {
  return gNow;
}

// A passcode is 1000 plus the draw modulo 9000. Of the 4294967296 possible draws, 4294962000 make
// up 477218 full rounds of 9000. The 5296 draws left over would hit the codes 1000 to 6295 once
// more than the rest, so they are thrown away.
TEST(GeneratePasscode, IsUniformOverFourDigitsFromAnyDraw) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> draws;
    std::int32_t passcode;
    // How many draws the code may use up. It tells a rejected draw from one that was merely folded
    // into range: the unfair case needs three draws, the others one.
    std::size_t used;
  };
  const Case cases[] = {
      {"the smallest draw", {0}, 1000, 1},
      {"the last code", {8999}, 9999, 1},
      {"the codes wrap", {9000}, 1000, 1},
      {"the last fair draw", {4294961999u}, 1000 + 4294961999u % 9000, 1},
      // A draw above the last full round of codes would favour the low ones: drawn again.
      {"an unfair draw is drawn again", {4294962000u, 4294967295u, 1234}, 2234, 3},
      // What a signed source mod 9000 plus 1000 gave below 1000.
      {"the top bit set", {0x80000000u}, 1000 + 0x80000000u % 9000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also sets gDrawn back to 0, so the count checked below belongs to this case alone.
    Draws(c.draws);
    // The last fair draw, 4294961999, leaves 8999 and gives 9999. 0x80000000 is 2147483648, which
    // leaves 2648 and gives 3648. Both are worked out as unsigned numbers.
    EXPECT_EQ(GeneratePasscode(), c.passcode);
    EXPECT_EQ(gDrawn, c.used);
  }
  // A source stuck above the fair range still gives a code, and in range.
  Draws({4294967295u});
  // ListedDraw repeats its last entry for ever, so a generator that retried without a limit would
  // hang here. The code is checked for range alone, because how the generator gets out of the loop
  // is left open.
  const std::int32_t stuck = GeneratePasscode();
  EXPECT_GE(stuck, 1000);
  EXPECT_LE(stuck, 9999);

  // From here on the draws are not chosen by the test, so only the range can be checked. This also
  // keeps the listed source from leaking into later tests.
  SetPasscodeRandomSource(nullptr);
  for (int i = 0; i < 2000; ++i) {
    const std::int32_t code = GeneratePasscode();
    // ASSERT ends the test at the first code out of range, where EXPECT could report up to 2000
    // failures.
    ASSERT_GE(code, 1000);
    ASSERT_LE(code, 9999);
  }
}

TEST(DelayedPrintTime, TodayUnlessPastThenTheSameTimeTomorrowOnTheCalendar) {
  // Has to stand before the case table, whose instants are built from local dates. In a zone
  // without clock changes the spring and autumn rows would prove nothing.
  testing_support::TimeZoneScope berlin{"Europe/Berlin"};  // a zone with summer time
  struct Case {
    const char* name;
    // A real instant, unlike expected, which counts wall-clock seconds. The two differ by more
    // than a fixed offset as soon as summer time begins or ends.
    std::time_t now;
    int hour, minute;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"09:30 at 14:00 is tomorrow", LocalInstant(2027, 1, 15, 14, 0), 9, 30,
       Wall1904(2027, 1, 16, 9, 30)},
      {"16:00 at 14:00 is today", LocalInstant(2027, 1, 15, 14, 0), 16, 0,
       Wall1904(2027, 1, 15, 16, 0)},
      {"now itself is today", LocalInstant(2027, 1, 15, 14, 0), 14, 0,
       Wall1904(2027, 1, 15, 14, 0)},
      {"the last day of the year rolls into the next", LocalInstant(2027, 12, 31, 23, 0), 8, 0,
       Wall1904(2028, 1, 1, 8, 0)},
      // The clocks go forward in the night to 28 March 2027: 23 hours to the same time.
      {"before the spring change", LocalInstant(2027, 3, 27, 14, 0), 9, 30,
       Wall1904(2027, 3, 28, 9, 30)},
      // And back in the night to 31 October 2027: 25 hours.
      {"before the autumn change", LocalInstant(2027, 10, 30, 14, 0), 9, 30,
       Wall1904(2027, 10, 31, 9, 30)},
      {"after the spring change, in summer time", LocalInstant(2027, 3, 28, 14, 0), 16, 0,
       Wall1904(2027, 3, 28, 16, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is the seconds. Whether the time has passed is judged against c.now: at
    // 14:00, 09:30 moves to the next day, while 14:00 itself still counts as today.
    const std::int64_t got = DelayedPrintTimeForTimeOfDay(c.now, c.hour, c.minute, 0);
    EXPECT_EQ(got, c.expected);
    // No time of day has the value -1, so an output that was never written fails the checks below.
    std::int32_t h = -1, m = -1, s = -1;
    // The way back from the stored count has to give the chosen time of day on clock-change days
    // too. This is how a dialog can show a held time again.
    ASSERT_TRUE(TimeOfDayOfDelayedPrintTime(got, &h, &m, &s));
    EXPECT_EQ(h, c.hour);
    EXPECT_EQ(m, c.minute);
    EXPECT_EQ(s, 0);
  }
  // The same wall-clock time a day on is 23 hours away across the spring change.
  const std::int64_t tomorrow =
      DelayedPrintTimeForTimeOfDay(LocalInstant(2027, 3, 27, 14, 0), 9, 30, 0);
  // Two different measures. The instants are 23 hours apart, while the stored wall-clock count
  // moves by a full 86400. Adding 86400 seconds to the instant instead would land on 10:30 on 28
  // March, an hour late.
  EXPECT_EQ(LocalInstant(2027, 3, 28, 9, 30) - LocalInstant(2027, 3, 27, 9, 30), 23 * 3600);
  EXPECT_EQ(tomorrow - Wall1904(2027, 3, 27, 9, 30), 86400);

  // The 7s are markers. Counts at either end of the 64-bit range are refused, and after the
  // refusals the hour must still hold its marker.
  std::int32_t h = 7, m = 7, s = 7;
  EXPECT_FALSE(TimeOfDayOfDelayedPrintTime(INT64_MIN, &h, &m, &s));
  EXPECT_FALSE(TimeOfDayOfDelayedPrintTime(INT64_MAX, &h, &m, &s));
  EXPECT_EQ(h, 7);
}

// One text is put to all the rules at once, so a row shows where they part: "201" is a good
// passcode and a good name but no mailbox number, and "12ab" is good as a name alone.
TEST(JobSetupTexts, FinalTextsKeepToTheFieldsRules) {
  struct Case {
    const char* text;
    // The two passcode columns are the same rule with a limit of 12 and of 20 digits. A text of 13
    // digits fails the first and passes the second, and one of 21 fails both.
    bool passcode12, passcode20, mailbox, name;
  };
  const Case cases[] = {
      {"", false, false, false, false},
      {"1", true, true, true, true},
      {"1234", true, true, false, true},
      {"12ab", false, false, false, true},
      {"123456789012", true, true, false, true},
      {"1234567890123", false, true, false, true},
      {"123456789012345678901", false, false, false, true},
      {"200", true, true, true, true},
      {"201", true, true, false, true},
      {"007", true, true, true, true},
      {"000", true, true, true, true},
      {"99999999999999999999", false, true, false, true},
      {"Quarterly Report ~!", false, false, false, true},
      {"A name of twenty-five ch.", false, false, false, false},
      {"Caf\xc3\xa9", false, false, false, false},
      {"tab\there", false, false, false, false},
      {"-12", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidPasscode(c.text, 12), c.passcode12);
    EXPECT_EQ(IsValidPasscode(c.text, 20), c.passcode20);
    // The number is judged by its value, so "007" passes as 7. The row of twenty nines is greater
    // than a 64-bit integer can hold and must still come out as refused, not wrap round into the
    // range.
    EXPECT_EQ(IsValidMailboxNumber(c.text), c.mailbox);
    // Names may hold printable ASCII, including spaces and punctuation. The 21-character row
    // passes and the 25-character one fails. The accented letter and the tab are refused whatever
    // the length.
    EXPECT_EQ(IsValidSavedJobName(c.text), c.name);
  }
}

// Shared ground for the three dialogs: preferences in a temporary directory, a fixed draw, a fixed
// clock and Berlin time. A test hands Play a script and a call that opens a dialog, then looks at
// what the call wrote back.
class JobSetupDialog : public ToolkitTest {
 protected:
  // Runs after the members are constructed, so dir_ exists and berlin_ is already in force when
  // the local date is turned into gNow.
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "prefs");
    // Keeps the input history in this test's own directory. With the real preferences, remembered
    // names could turn up in the combo boxes and tests would see each other's entries.
    setenv("OMBREL_PREFERENCES_DIR", (dir_ / "prefs").c_str(), 1);
    // The single draw repeats, so each passcode made in these tests is 1000 + 1234 = 2234, unless
    // a test lists other draws.
    Draws({1234});
    gNow = LocalInstant(2027, 1, 15, 14, 0);
    SetJobSetupClock(FixedClock);
    ASSERT_TRUE(FeaturesBundle());
  }
  // The source, the clock and the environment variable belong to the whole process, so they are
  // put back before the next test starts.
  void TearDown() override {
    SetPasscodeRandomSource(nullptr);
    SetJobSetupClock(nullptr);
    unsetenv("OMBREL_PREFERENCES_DIR");
    ToolkitTest::TearDown();
  }
  // Plays script into whatever dialog run() opens; the run's status.
  OSStatus Play(const std::string& script, const std::function<OSStatus()>& run,
                std::function<void(toolkit::Window&, int)> hook = nullptr) {
    auto& app = toolkit::Application::Get();
    // Drops what an earlier run in the same test recorded, so Alerts() afterwards holds the alerts
    // of this run alone. Tests that loop over cases depend on it.
    app.clearRecords();
    // The hook is called before each action with that action's index. Step 0 therefore sees the
    // dialog as it opened, and a script of five actions gives five calls.
    user_ = std::make_unique<WatchingUser>(script, "job_setup.txt", std::move(hook));
    app.setEventSource(user_.get());
    // Blocks until the dialog closes. The script's events are handled inside this call, so the
    // hook runs in it as well and may use the caller's locals by reference.
    const OSStatus err = run();
    // A dialog that closes too early leaves actions unplayed. This is what proves that a dialog
    // stayed open after an alert: the script still has a Cancel to click.
    EXPECT_TRUE(user_->user().done()) << "actions left over";
    EXPECT_EQ(user_->user().failure(), "");
    // The application holds a bare pointer to the user, which the next Play replaces and destroys,
    // so it is taken out first.
    app.setEventSource(nullptr);
    // The dialog is gone with its window.
    EXPECT_TRUE(app.windows().empty());
    return err;
  }
  static const std::vector<toolkit::AlertRecord>& Alerts() {
    return toolkit::Application::Get().alerts();
  }
  // Null when the window has no view with that signature and ID. Signatures keep apart the
  // dialogs, whose IDs are separate sets of numbers.
  static toolkit::View* In(toolkit::Window& window, OSType signature, std::int32_t id) {
    toolkit::View* view = nullptr;
    return toolkit::FindViewByID(&window, {signature, id}, &view) == noErr ? view : nullptr;
  }
  // Reads the history back from the file and not from the dialog's memory, so it shows what a
  // later start of the program would find.
  std::vector<std::string> History(const char* key) const {
    auto root = cf::PropertyListCreateFromFile(dir_ / ("prefs/" + std::string(kInputHistoryFile)),
                                               nullptr, nullptr);
    std::vector<std::string> out;
    auto history = CopyInputHistory(root.get(), key);
    // The cast result is used unchecked, so each remembered entry has to be a string.
    for (const auto& item : *history) out.push_back(cf::Cast<cf::String>(item.get())->str());
    return out;
  }

  testing_support::TempDir dir_;
  testing_support::TimeZoneScope berlin_{"Europe/Berlin"};  // a zone with summer time
  std::unique_ptr<WatchingUser> user_;
};

using SecurePrintDialog = JobSetupDialog;

// The slot goes both ways: the held passcode goes in, and OK may replace it. Each case checks the
// slot and the alerts together, since a refusal shows itself by an alert and an unchanged slot.
TEST_F(SecurePrintDialog, OKHandsThePasscodeBackAndCancelKeepsTheOldOne) {
  struct Case {
    const char* name;
    // Goes into the slot before the dialog opens and fills its fields. That is why the last case
    // can confirm twelve digits with the return key alone.
    const char* held;  // null: none
    const char* script;
    const char* expected;  // null: none
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"typed twice",
       nullptr,
       "type \"4711\" into \"Passcode:\"\ntype \"4711\" into \"Confirm Passcode:\"\nclick \"OK\"\n",
       "4711",
       {}},
      {"both empty: one is made",
       nullptr,
       "click \"OK\"\nanswer \"OK\"\n",
       "2234",
       {"A passcode was made for you"}},
      {"a mismatch stays open",
       nullptr,
       "type \"1234\" into \"Passcode:\"\ntype \"1235\" into \"Confirm Passcode:\"\n"
       "click \"OK\"\nanswer \"OK\"\nclick \"Cancel\"\n",
       nullptr,
       {"Secure Print needs a passcode"}},
      {"the passcode alone is a mismatch",
       nullptr,
       "type \"1234\" into \"Passcode:\"\nclick \"OK\"\nanswer \"OK\"\nkey escape\n",
       nullptr,
       {"Secure Print needs a passcode"}},
      {"cancel keeps the held one",
       "99",
       "clear \"Passcode:\"\ntype \"1\" into \"Passcode:\"\nclick \"Cancel\"\n",
       "99",
       {}},
      {"the held one shows and is kept", "123456789012", "key return\n", "123456789012", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cf::Ref<const cf::String> slot;
    if (c.held) slot = cf::String::Create(c.held);
    // Cancel returns noErr just as OK does, so the status does not say which it was. The slot
    // does: after a mismatch and a Cancel it is still null.
    ASSERT_EQ(Play(c.script, [&] { return RunModalSecurePrintSetup(FeaturesBundle(), &slot); }),
              noErr);
    if (c.expected) {
      ASSERT_TRUE(slot);
      EXPECT_EQ(slot->str(), c.expected);
    } else {
      EXPECT_FALSE(slot);
    }
    // The sizes have to agree before the loop below may index Alerts().
    ASSERT_EQ(Alerts().size(), c.alerts.size());
    for (std::size_t i = 0; i < c.alerts.size(); ++i) EXPECT_EQ(Alerts()[i].title, c.alerts[i]);
  }
}

// The draw 5000 gives 5000 + 1000 = 6000. The same number has to turn up in the slot and in the
// notice, since the user has nothing else to read it from.
TEST_F(SecurePrintDialog, TheMadePasscodeIsShownAndFilledIn) {
  Draws({5000});
  cf::Ref<const cf::String> slot;
  std::string shown;
  ASSERT_EQ(Play("click \"OK\"\nanswer \"OK\"\n",
                 [&] { return RunModalSecurePrintSetup(FeaturesBundle(), &slot); }),
            noErr);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->str(), "6000");
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].type, toolkit::AlertType::kCaution);
  EXPECT_EQ(Alerts()[0].message,
            "A job held at the printer needs a passcode of 1 to 12 digits. Type 6000 at the "
            "printer to release the job.");
}

// Plays five actions and takes a look before each one, so looks[n] shows the state that action n-1
// left behind.
TEST_F(SecurePrintDialog, FieldsTakeTwelveDigitsOnlyAndConfirmFollowsThePasscode) {
  cf::Ref<const cf::String> slot;
  struct Look {
    std::string passcode, confirm;
    bool confirmEnabled;
  };
  std::vector<Look> looks;
  // Focus is noted once, as the dialog opens, while masked is overwritten at each step and ends
  // with the state before Cancel.
  bool masked = false, focused = false;
  const std::string shot = std::string(OMBREL_BUILD_DIR) + "/secure_print_window.png";
  auto hook = [&](toolkit::Window& window, int step) {
    toolkit::View* passcode = In(window, kSecurePrintSignature, kSecurePasscodeID);
    toolkit::View* confirm = In(window, kSecurePrintSignature, kSecureConfirmID);
    // This leaves the hook alone and not the test. The script then plays on with no look recorded,
    // and the count of looks below fails.
    ASSERT_TRUE(passcode && confirm);
    if (step == 0) focused = window.focus() == passcode;
    masked = passcode->isPassword() && confirm->isPassword();
    looks.push_back({passcode->text(), confirm->text(), confirm->isEnabled()});
    // Step 3 is the moment when both fields hold twelve digits, so the picture shows them filled
    // and masked.
    if (step == 3) EXPECT_EQ(toolkit::WriteWindowPNG(&window, shot), noErr);
  };
  ASSERT_EQ(Play(
                "type \"1234567890123\" into \"Passcode:\"\n"  // the 13th is refused
                "paste \"12ab\" into \"Confirm Passcode:\"\n"  // letters are refused
                "type \"123456789012\" into \"Confirm Passcode:\"\n"
                "clear \"Passcode:\"\n"
                "click \"Cancel\"\n",
                [&] { return RunModalSecurePrintSetup(FeaturesBundle(), &slot); }, hook),
            noErr);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(masked);
  // Guards the indexing below: one look for each of the five actions.
  ASSERT_EQ(looks.size(), 5u);
  EXPECT_FALSE(looks[0].confirmEnabled);  // no passcode yet
  // Typing stops at the limit and keeps what came before: of 1234567890123 the field holds the
  // first twelve digits.
  EXPECT_EQ(looks[1].passcode, "123456789012");
  EXPECT_TRUE(looks[1].confirmEnabled);
  // A paste is taken whole or not at all. "12ab" leaves the field empty and does not leave "12"
  // behind.
  EXPECT_EQ(looks[2].confirm, "");
  EXPECT_EQ(looks[3].confirm, "123456789012");
  EXPECT_EQ(looks[4].passcode, "");
  // Clearing the passcode disables the confirm field again, although that field still held twelve
  // digits a step earlier.
  EXPECT_FALSE(looks[4].confirmEnabled);
  // At least one beep for the thirteenth digit and one for the refused paste.
  EXPECT_GE(toolkit::Application::Get().beepCount(), 2);
  EXPECT_FALSE(slot);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

// Text put into a field past its filters is held to the same rules when confirmed.
TEST_F(SecurePrintDialog, TextPastTheFiltersIsRefusedAtOK) {
  cf::Ref<const cf::String> slot;
  auto hook = [&](toolkit::Window& window, int step) {
    // Acts before the first action, so the letters are in place when OK is clicked.
    if (step != 0) return;
    for (std::int32_t id : {kSecurePasscodeID, kSecureConfirmID})
      In(window, kSecurePrintSignature, id)->setText("12ab");
  };
  ASSERT_EQ(Play(
                "click \"OK\"\nanswer \"OK\"\nclick \"Cancel\"\n",
                [&] { return RunModalSecurePrintSetup(FeaturesBundle(), &slot); }, hook),
            noErr);
  EXPECT_FALSE(slot);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message,
            "Enter a passcode of 1 to 12 digits in the Secure Print setup before you print.");
}

// The hook copies the texts out while the window exists, since it is gone once Play returns. The
// Cancel after "?" shows that asking for help leaves the dialog open.
TEST_F(SecurePrintDialog, TextsHelpAndPicture) {
  cf::Ref<const cf::String> slot;
  std::string title, instructions, digits, picture;
  auto hook = [&](toolkit::Window& window, int) {
    title = window.title();
    instructions = In(window, kSecurePrintSignature, kSecureInstructionsID)->text();
    digits = In(window, kSecurePrintSignature, kSecurePasscodeDigitsID)->text();
  };
  ASSERT_EQ(Play(
                "click \"?\"\nclick \"Cancel\"\n",
                [&] { return RunModalSecurePrintSetup(FeaturesBundle(), &slot); }, hook),
            noErr);
  EXPECT_EQ(title, "Secure Print");
  EXPECT_NE(instructions.find("passcode"), std::string::npos);
  EXPECT_EQ(digits, "(1-12 digits)");
  const auto& help = toolkit::Application::Get().helpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].page, kSecurePrintHelpPage);
  // Asking for a page is not enough: a file of that name has to be in the built plug-in's help
  // folder.
  EXPECT_TRUE(std::filesystem::exists(std::string(OMBREL_PLUGIN_DIR) +
                                      "/ombrelfeatures.plugin/Contents/Resources/Help/" +
                                      kSecurePrintHelpPage));
}

// No script is played here, so each call has to return before a dialog could wait for input. The
// value 5 shows that the refused calls left the time alone.
TEST_F(SecurePrintDialog, MissingArgumentsAndLayout) {
  cf::Ref<const cf::String> slot;
  EXPECT_EQ(RunModalSecurePrintSetup(nullptr, &slot), paramErr);
  EXPECT_EQ(RunModalSecurePrintSetup(FeaturesBundle(), nullptr), paramErr);
  std::int64_t time = 5;
  EXPECT_EQ(RunModalDelayedPrintSetup(nullptr, &time), paramErr);
  EXPECT_EQ(RunModalDelayedPrintSetup(FeaturesBundle(), nullptr), paramErr);
  EXPECT_EQ(RunModalSavedJobDialog(nullptr), paramErr);
  EXPECT_EQ(time, 5);
}

using DelayedPrintDialog = JobSetupDialog;

// The clock control carries a time of day and no date. The held value supplies what it shows, and
// the day comes from gNow at OK: 09:30 chosen at 14:00 on 15 January is stored as 16 January, not
// as the held 10 January.
TEST_F(DelayedPrintDialog, OKStoresTheChosenTimeTodayOrTomorrowAndCancelKeepsIt) {
  struct Case {
    const char* name;
    std::time_t now;
    toolkit::View::TimeOfDay chosen;
    const char* finish;
    std::int64_t expected;
  };
  // Lies before each case's now and differs from each expected OK result, so it can stand for
  // "nothing was written".
  const std::int64_t held = Wall1904(2027, 1, 10, 18, 45);
  const Case cases[] = {
      {"09:30 at 14:00",
       LocalInstant(2027, 1, 15, 14, 0),
       {9, 30, 0},
       "click \"OK\"\n",
       Wall1904(2027, 1, 16, 9, 30)},
      {"16:00 at 14:00",
       LocalInstant(2027, 1, 15, 14, 0),
       {16, 0, 0},
       "key return\n",
       Wall1904(2027, 1, 15, 16, 0)},
      {"09:30 the day before the clocks go forward",
       LocalInstant(2027, 3, 27, 14, 0),
       {9, 30, 0},
       "click \"OK\"\n",
       Wall1904(2027, 3, 28, 9, 30)},
      {"cancel", LocalInstant(2027, 1, 15, 14, 0), {9, 30, 0}, "click \"Cancel\"\n", held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gNow = c.now;
    // Set afresh for each case, since the call writes the chosen time back into it.
    std::int64_t time = held;
    toolkit::View::TimeOfDay shown;
    auto hook = [&](toolkit::Window& window, int) {
      toolkit::View* clock = In(window, kDelayedPrintSignature, kDelayedClockID);
      ASSERT_TRUE(clock);
      // Read before the change on the next line. In the other order it would give the chosen time
      // and not the held one.
      shown = clock->time();
      // Sets the control in place of the user. Each script here has one action, so this happens
      // once, just before OK or Cancel.
      ASSERT_EQ(toolkit::ChangeClockTime(clock, c.chosen), noErr);
    };
    ASSERT_EQ(
        Play(
            c.finish, [&] { return RunModalDelayedPrintSetup(FeaturesBundle(), &time); }, hook),
        noErr);
    EXPECT_EQ(shown, (toolkit::View::TimeOfDay{18, 45, 0}));  // the held time of day
    EXPECT_EQ(time, c.expected);
  }
}

// A time of 0 is midnight on 1 January 1904, a count the dialog has to open with like any other.
TEST_F(DelayedPrintDialog, TextsHelpAndPicture) {
  std::int64_t time = 0;
  std::string title, label;
  const std::string shot = std::string(OMBREL_BUILD_DIR) + "/delayed_print_window.png";
  auto hook = [&](toolkit::Window& window, int step) {
    title = window.title();
    label = In(window, kDelayedPrintSignature, kDelayedLabelID)->text();
    if (step == 0) EXPECT_EQ(toolkit::WriteWindowPNG(&window, shot), noErr);
  };
  ASSERT_EQ(Play(
                "click \"?\"\nclick \"Cancel\"\n",
                [&] { return RunModalDelayedPrintSetup(FeaturesBundle(), &time); }, hook),
            noErr);
  EXPECT_EQ(title, "Delayed Print");
  EXPECT_EQ(label, "Time to Print:");
  ASSERT_EQ(toolkit::Application::Get().helpRequests().size(), 1u);
  EXPECT_EQ(toolkit::Application::Get().helpRequests()[0].page, kDelayedPrintHelpPage);
}

// The saved job dialog works on a whole panel context and not on one slot. Tests set fields of
// panel_, call Run, and read the same fields to see what was written back.
class SavedJobDialog : public JobSetupDialog {
 protected:
  void SetUp() override {
    // The base comes first: it sets the preferences directory, the draw and the clock, and checks
    // that the bundle loads before it is stored in panel_.
    JobSetupDialog::SetUp();
    panel_.bundle = FeaturesBundle();
    panel_.jobType = kJobTypeSaved;
  }
  OSStatus Run(const std::string& script,
               std::function<void(toolkit::Window&, int)> hook = nullptr) {
    return Play(
        script, [&] { return RunModalSavedJobDialog(&panel_); }, std::move(hook));
  }
  PaperOutputContext panel_;
};

// Two kinds of refusal. A number that is too large gets as far as OK and brings a stop alert,
// while a fourth digit or a letter never enters the field. "1234" followed by a paste of "12ab"
// therefore leaves "123" and no alert.
TEST_F(SavedJobDialog, MailboxNumbersUpTo200AreTaken) {
  struct Case {
    const char* name;
    const char* script;
    const char* mailbox;  // null: the dialog was cancelled
    std::size_t alerts;
  };
  const Case cases[] = {
      {"201 is refused",
       "type \"201\" into \"Mailbox (1-200):\"\nclick \"OK\"\nanswer \"OK\"\n"
       "clear \"Mailbox (1-200):\"\ntype \"200\"\nclick \"OK\"\n",
       "200", 1},
      {"200", "type \"200\" into \"Mailbox (1-200):\"\nclick \"OK\"\n", "200", 0},
      {"007 keeps its zeros", "type \"007\" into \"Mailbox (1-200):\"\nkey return\n", "007", 0},
      {"a 4th digit and letters are refused",
       "type \"1234\" into \"Mailbox (1-200):\"\npaste \"12ab\" into \"Mailbox (1-200):\"\n"
       "click \"OK\"\n",
       "123", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no location, so the number found afterwards comes from this run and
    // not from the last case. OK turns the flag to 0.
    panel_.noSavedJobLocation = 1;
    panel_.savedJobLocation.reset();
    ASSERT_EQ(Run(c.script), noErr);
    ASSERT_EQ(Alerts().size(), c.alerts);
    if (c.alerts) {
      EXPECT_EQ(Alerts()[0].type, toolkit::AlertType::kStop);
      EXPECT_EQ(Alerts()[0].title, "Mailbox number out of range");
      EXPECT_EQ(Alerts()[0].message, "Enter a mailbox number from 1 to 200.");
    }
    EXPECT_EQ(panel_.noSavedJobLocation, 0);
    ASSERT_TRUE(panel_.savedJobLocation);
    // Compared as text: the mailbox is kept as it was typed, so "007" does not become "7".
    EXPECT_EQ(panel_.savedJobLocation->str(), c.mailbox);
  }
}

// OK needs a mailbox number together with either a typed name or the document's name. Number
// alone: off. With "Plans": on. Name cleared: off. "Use Document Name" picked: on. Number cleared:
// off.
TEST_F(SavedJobDialog, OKWaitsForANameAndAMailbox) {
  std::vector<bool> ok;
  auto hook = [&](toolkit::Window& window, int) {
    ok.push_back(In(window, kSavedJobSignature, kSavedOKButtonID)->isEnabled());
  };
  // Together with the empty name below, this opens the dialog with nothing in the name field. With
  // useJobName at 1 the name would count as given from the start.
  panel_.useJobName = 0;
  panel_.savedJobName = cf::String::Create("");
  ASSERT_EQ(Run("type \"5\" into \"Mailbox (1-200):\"\n"
                "type \"Plans\" into \"Job Name:\"\n"
                "clear \"Job Name:\"\n"
                "pick \"Use Document Name\" in \"Job Name:\"\n"
                "clear \"Mailbox (1-200):\"\n"
                "click \"Cancel\"\n",
                hook),
            noErr);
  EXPECT_EQ(ok, (std::vector<bool>{false, false, true, false, true, false}));
  EXPECT_EQ(panel_.noSavedJobLocation, 1);  // cancelled
}

// Three runs on one context. The first is cancelled, the second confirmed, and the third shows
// what the second left in the history. The first run's names must reach neither the context nor
// the file.
TEST_F(SavedJobDialog, WritesBackOnOKAndRemembersOnlyThen) {
  panel_.useJobName = 1;
  panel_.noSavedJobLocation = 1;
  ASSERT_EQ(Run("type \"Plans\" into \"Job Name:\"\ntype \"12\" into \"Mailbox (1-200):\"\n"
                "click \"Cancel\"\n"),
            noErr);
  EXPECT_EQ(panel_.useJobName, 1);
  EXPECT_EQ(panel_.noSavedJobLocation, 1);
  // Checked before the second run, which types the same values. Later the entries could not be
  // told from ones the cancelled run had left.
  EXPECT_TRUE(History(kSavedJobNamesHistoryKey).empty());
  EXPECT_TRUE(History(kMailboxNumbersHistoryKey).empty());

  std::vector<std::string> nameItems;
  ASSERT_EQ(Run("clear \"Job Name:\"\ntype \"Plans\" into \"Job Name:\"\n"
                "type \"12\" into \"Mailbox (1-200):\"\nclick \"OK\"\n",
                [&](toolkit::Window& window, int step) {
                  if (step == 0)
                    nameItems = In(window, kSavedJobSignature, kSavedJobNameComboID)->items();
                }),
            noErr);
  // Taken as the second dialog opened: "Plans", typed in the cancelled run, is not offered.
  EXPECT_EQ(nameItems, (std::vector<std::string>{"Use Document Name"}));
  EXPECT_EQ(panel_.useJobName, 0);
  ASSERT_TRUE(panel_.savedJobName);
  EXPECT_EQ(panel_.savedJobName->str(), "Plans");
  EXPECT_EQ(panel_.noSavedJobLocation, 0);
  EXPECT_EQ(panel_.savedJobLocation->str(), "12");
  EXPECT_EQ(panel_.secureSavedJob, 0);
  EXPECT_EQ(History(kSavedJobNamesHistoryKey), (std::vector<std::string>{"Plans"}));
  EXPECT_EQ(History(kMailboxNumbersHistoryKey), (std::vector<std::string>{"12"}));

  // The remembered entries come back; the document's name row gives useJobName 1.
  ASSERT_EQ(Run("pick \"Use Document Name\" in \"Job Name:\"\nclick \"OK\"\n",
                [&](toolkit::Window& window, int step) {
                  if (step == 0)
                    nameItems = In(window, kSavedJobSignature, kSavedJobNameComboID)->items();
                }),
            noErr);
  EXPECT_EQ(nameItems, (std::vector<std::string>{"Use Document Name", "Plans"}));
  EXPECT_EQ(panel_.useJobName, 1);
  // The third run never touches the mailbox, so the 12 was carried in from the context and written
  // back unchanged.
  EXPECT_EQ(panel_.savedJobLocation->str(), "12");
}

// The rules match the secure print dialog's, but with a limit of 20 digits. In the twenty-digit
// case the 21st typed digit is dropped, so the passcode equals the confirmation and no alert
// comes.
TEST_F(SavedJobDialog, ASecureSavedJobNeedsMatchingPasscodes) {
  struct Case {
    const char* name;
    const char* held;
    const char* script;
    const char* passcode;  // null: none stored
    // Kept apart from the passcode, because turning the box off clears this flag and leaves the
    // passcode stored.
    std::int32_t secure;
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"both empty: one is made",
       nullptr,
       "check \"Secure Saved Job\"\nclick \"OK\"\nanswer \"OK\"\n",
       "2234",
       1,
       {"A passcode was made for you"}},
      {"a mismatch stays open",
       nullptr,
       "check \"Secure Saved Job\"\ntype \"12345\" into \"Passcode:\"\n"
       "type \"12346\" into \"Confirm Passcode:\"\nclick \"OK\"\nanswer \"OK\"\n"
       "clear \"Confirm Passcode:\"\ntype \"12345\" into \"Confirm Passcode:\"\nclick \"OK\"\n",
       "12345",
       1,
       {"Secure Print needs a passcode"}},
      {"twenty digits",
       nullptr,
       "check \"Secure Saved Job\"\ntype \"123456789012345678901\" into \"Passcode:\"\n"
       "type \"12345678901234567890\" into \"Confirm Passcode:\"\nclick \"OK\"\n",
       "12345678901234567890",
       1,
       {}},
      // The secure print's passcode is the saved job's: one slot, shown in both fields.
      {"the held passcode is shown and kept", "4711", "click \"OK\"\n", "4711", 1, {}},
      {"turned off, the held passcode stays",
       "4711",
       "uncheck \"Secure Saved Job\"\nclick \"OK\"\n",
       "4711",
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share panel_, so everything they may change is set again here. The mailbox 3 is
    // given beforehand because OK does not work without one.
    panel_.noSavedJobLocation = 0;
    panel_.savedJobLocation = cf::String::Create("3");
    panel_.securePasscode.reset();
    panel_.secureSavedJob = 0;
    if (c.held) {
      panel_.securePasscode = cf::String::Create(c.held);
      panel_.secureSavedJob = 1;
    }
    ASSERT_EQ(Run(c.script), noErr);
    EXPECT_EQ(panel_.secureSavedJob, c.secure);
    if (c.passcode) {
      ASSERT_TRUE(panel_.securePasscode);
      EXPECT_EQ(panel_.securePasscode->str(), c.passcode);
    } else {
      EXPECT_FALSE(panel_.securePasscode);
    }
    ASSERT_EQ(Alerts().size(), c.alerts.size());
    for (std::size_t i = 0; i < c.alerts.size(); ++i) EXPECT_EQ(Alerts()[i].title, c.alerts[i]);
    // The shared title says nothing of the limit. The message has to name this dialog's 20 digits,
    // where the secure print dialog says 12.
    if (!c.alerts.empty() && c.alerts[0] == "A passcode was made for you")
      EXPECT_EQ(Alerts()[0].message,
                "A job held at the printer needs a passcode of 1 to 20 digits. Type 2234 at the "
                "printer to release the job.");
  }
}

// The states in order: box off, all disabled; box on, passcode only; "1" typed, confirm too; digit
// deleted, confirm off; "12" typed, confirm on; box off, both off; box on again, passcode only.
TEST_F(SavedJobDialog, ThePasscodeGroupFollowsTheCheckBox) {
  struct Look {
    bool passcode, confirm, confirmLabel;
  };
  std::vector<Look> looks;
  const std::string shot = std::string(OMBREL_BUILD_DIR) + "/saved_job_window.png";
  auto hook = [&](toolkit::Window& window, int step) {
    looks.push_back({In(window, kSavedJobSignature, kSavedPasscodeID)->isEnabled(),
                     In(window, kSavedJobSignature, kSavedConfirmID)->isEnabled(),
                     In(window, kSavedJobSignature, kSavedConfirmLabelID)->isEnabled()});
    // Step 2 shows the group in use: the box is checked and the confirm field is enabled by the
    // first digit.
    if (step == 2) EXPECT_EQ(toolkit::WriteWindowPNG(&window, shot), noErr);
  };
  panel_.noSavedJobLocation = 0;
  panel_.savedJobLocation = cf::String::Create("3");
  ASSERT_EQ(Run("check \"Secure Saved Job\"\n"
                "type \"1\" into \"Passcode:\"\n"
                "key backspace\n"
                "type \"12\"\n"
                "uncheck \"Secure Saved Job\"\n"
                "check \"Secure Saved Job\"\n"  // two digits: too short to confirm
                "click \"Cancel\"\n",
                hook),
            noErr);
  ASSERT_EQ(looks.size(), 7u);
  EXPECT_FALSE(looks[0].passcode);
  EXPECT_TRUE(looks[1].passcode);
  EXPECT_FALSE(looks[1].confirm);
  EXPECT_TRUE(looks[2].confirm);
  EXPECT_TRUE(looks[2].confirmLabel);
  EXPECT_FALSE(looks[3].confirm);
  EXPECT_TRUE(looks[4].confirm);
  EXPECT_FALSE(looks[5].passcode);
  EXPECT_FALSE(looks[5].confirm);
  EXPECT_TRUE(looks[6].passcode);
  // The same two digits had enabled the confirm field when they were typed, as looks[4] shows.
  // Checking the box applies a stricter rule than typing does, so the two paths have to be kept
  // apart when either is changed.
  EXPECT_FALSE(looks[6].confirm);
  EXPECT_TRUE(std::filesystem::exists(shot));
}

// A name put into the field past its filters (a remembered one of an older version, say)
// is refused at OK; nothing is written back.
TEST_F(SavedJobDialog, ANameOutsideTheRulesIsRefusedAtOK) {
  panel_.noSavedJobLocation = 0;
  panel_.savedJobLocation = cf::String::Create("3");
  panel_.useJobName = 1;
  ASSERT_EQ(Run("click \"OK\"\nclick \"Cancel\"\n",
                [&](toolkit::Window& window, int step) {
                  if (step == 0)
                    In(window, kSavedJobSignature, kSavedJobNameComboID)->setText("Caf\xc3\xa9");
                }),
            noErr);
  EXPECT_EQ(panel_.useJobName, 1);
  // This refusal is a beep without an alert, unlike a mailbox number out of range.
  EXPECT_GE(toolkit::Application::Get().beepCount(), 1);
  EXPECT_TRUE(Alerts().empty());
}

// A run that ends before OK or Cancel (the user's source gave out) changes nothing.
TEST_F(SavedJobDialog, ARunEndingWithoutAnAnswerChangesNothing) {
  panel_.useJobName = 1;
  panel_.noSavedJobLocation = 1;
  auto& app = toolkit::Application::Get();
  WatchingUser user("type \"Plans\" into \"Job Name:\"\ntype \"12\" into \"Mailbox (1-200):\"\n",
                    "job_setup.txt", nullptr);
  app.setEventSource(&user);
  EXPECT_EQ(RunModalSavedJobDialog(&panel_), toolkit::kScriptExhaustedErr);
  // The user is a local here, so the application's pointer to it has to go before the function
  // ends.
  app.setEventSource(nullptr);
  EXPECT_EQ(panel_.useJobName, 1);
  EXPECT_EQ(panel_.noSavedJobLocation, 1);
  EXPECT_TRUE(History(kMailboxNumbersHistoryKey).empty());
  EXPECT_TRUE(app.windows().empty());
}

// The label texts matter beyond their looks: the scripts in these tests find the fields by them,
// "Mailbox (1-200):" for one.
TEST_F(SavedJobDialog, TextsAndHelp) {
  std::string title, mailbox, digits, check;
  ASSERT_EQ(Run("click \"?\"\nclick \"Cancel\"\n",
                [&](toolkit::Window& window, int) {
                  title = window.title();
                  mailbox = In(window, kSavedJobSignature, kSavedMailboxLabelID)->text();
                  digits = In(window, kSavedJobSignature, kSavedConfirmDigitsID)->text();
                  check = In(window, kSavedJobSignature, kSavedSecureCheckBoxID)->title();
                }),
            noErr);
  EXPECT_EQ(title, "Saved Job");
  EXPECT_EQ(mailbox, "Mailbox (1-200):");
  EXPECT_EQ(digits, "(1-20 digits)");
  EXPECT_EQ(check, "Secure Saved Job");
  ASSERT_EQ(toolkit::Application::Get().helpRequests().size(), 1u);
  EXPECT_EQ(toolkit::Application::Get().helpRequests()[0].page, kSavedJobHelpPage);
}

}  // namespace
