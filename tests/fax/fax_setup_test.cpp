// The fax setup dialog, its dialing-limit alert, the address-book picker and the
// save-group dialog on the shipped bundle's layouts and strings, with the fixture address
// book, a fixed clock in a time zone with summer time, and a scripted user.
#include "fax/fax_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fax/address_book_picker.h"
#include "fax/fax_options.h"
#include "fax/recipient_dialogs.h"
#include "fax/recipient_list_edits.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/script.h"
#include "test_support.h"
#include "tests/stock/features_bundle.h"
#include "tests/stock/watching_user.h"
#include "toolkit_fixture.h"

namespace {

// The reference returned owns the string, so S(...).get() inside a call is good only until the end
// of that full expression.
cf::Ref<cf::String> S(const std::string& text) {
  return cf::String::Create(text);
}
// A missing string becomes visible text, so a comparison fails with a readable difference instead
// of dereferencing null.
std::string Str(const cf::String* s) {
  return s ? s->str() : "(null)";
}
// A null first or last name is handed on as null, not as an empty string; that is how the tests
// make a recipient with a single name. The temporaries from S live until the constructor has
// returned.
FaxRecipientRef Recipient(const char* first, const char* last, const std::string& fax) {
  return FaxRecipientRef(new FaxRecipient(first ? S(first).get() : nullptr,
                                          last ? S(last).get() : nullptr, S(fax).get()));
}
// "name: number" of each recipient, in order.
std::vector<std::string> Names(const FaxRecipientList& list) {
  std::vector<std::string> out;
  for (long i = 0; i < list.count(); ++i)
    out.push_back(DisplayNameFromRecipient(list.recipientAtIndex(i))->str() + ": " +
                  Str(list.recipientAtIndex(i)->faxNumber()));
  return out;
}

using testing_support::LocalInstant;
using testing_support::Wall1904;

// The clock hook takes a plain function, which can capture nothing, so the time sits in a global
// that a test may change between two runs of the dialog.
std::time_t gNow = 0;
std::time_t FixedClock() {
  return gNow;
}

// gtest builds a new fixture object for each test, so the options and the list start empty and the
// address book is a fresh copy. A test fills them, plays a script through Play or RunSetup and
// reads both back. Within one test they carry over from run to run unless the test resets them,
// and some tests rely on that.
class FaxSetup : public ToolkitTest {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body but still call TearDown, which therefore
    // has to cope with a SetUp that stopped halfway.
    ASSERT_TRUE(FeaturesBundle());
    // The zone comes before the first local instant, so that the fixed time and the dialog's own
    // calendar arithmetic are both on Berlin time.
    zone_.emplace("Europe/Berlin");
    gNow = LocalInstant(2027, 1, 15, 14, 0);
    SetFaxSetupClock(FixedClock);
    // A copy, because saving a group writes to the book; the fixture in the source tree has to
    // stay as it is for the other tests.
    std::filesystem::copy_file(std::string(OMBREL_TEST_DATA) + "/addressbook/fax-contacts.vcf",
                               dir_ / "contacts.vcf");
    setenv("OMBREL_ADDRESS_BOOK", (dir_ / "contacts.vcf").c_str(), 1);
    options_ = cf::MutableDictionary::Create();
  }
  void TearDown() override {
    // These settings belong to the process and would reach the next test. The URL opener is set by
    // a single test, and clearing it here also covers that test ending early.
    SetFaxSetupClock(nullptr);
    unsetenv("OMBREL_ADDRESS_BOOK");
    unsetenv("OMBREL_URL_OPENER");
    zone_.reset();
    ToolkitTest::TearDown();
  }
  // Runs a modal dialog with the script as its user and returns the dialog's result. The alert
  // records are cleared first, so what AlertTitles gives afterwards belongs to this run alone. The
  // hook sees the window while the dialog is still open, which is the one chance to look at views
  // that are gone once run returns.
  template <class Run>
  auto Play(const std::string& script, Run run, std::function<void(toolkit::Window&)> hook = {}) {
    auto& app = toolkit::Application::Get();
    app.clearRecords();
    // The default hook is an empty std::function, and calling that would throw, hence the test
    // inside. Capturing by reference works because the user is destroyed before the hook parameter
    // is.
    WatchingUser user(script, "setup.txt", [&hook](toolkit::Window& window, int) {
      if (hook) hook(window);
    });
    app.setEventSource(&user);
    const auto result = run();
    // EXPECT and not ASSERT: gtest's ASSERT macros return void, which does not compile in a
    // function with a result, and the event source below has to be taken out even after a failure.
    EXPECT_TRUE(user.user().done()) << "actions left over";
    EXPECT_EQ(user.user().failure(), "");
    // The user is a local object, so the application must let go of its address before this
    // function returns.
    app.setEventSource(nullptr);
    EXPECT_TRUE(app.windows().empty());
    return result;
  }
  // The dialog works on the fixture's own options and list, so its effects are read from those
  // members afterwards. In these tests a result of 1 means OK and 2 means Cancel.
  std::int16_t RunSetup(const std::string& script,
                        std::function<void(toolkit::Window&)> hook = {}) {
    return Play(
        script, [&] { return RunModalLANFaxSetup(FeaturesBundle(), options_.get(), &list_); },
        std::move(hook));
  }
  static std::vector<std::string> AlertTitles() {
    std::vector<std::string> out;
    for (const auto& a : toolkit::Application::Get().alerts()) out.push_back(a.title);
    return out;
  }
  // An absent key reads as "(none)", which a table of cases can name as the expected value just
  // like a real string.
  std::string Text(const char* key) const {
    const auto* s = options_->get<cf::String>(key);
    return s ? s->str() : "(none)";
  }
  // Gives -1 both for an absent key and for a number that has no 64-bit integer value; none of the
  // values expected in these tests is negative.
  std::int64_t Number(const char* key) const {
    const auto* n = options_->get<cf::Number>(key);
    return n && n->int64Value() ? *n->int64Value() : -1;
  }
  // Three answers: 1, 0, and -1 for absent. A test can so tell an option stored as false from one
  // that was not written.
  int Boolean(const char* key) const {
    const auto* b = options_->get<cf::Boolean>(key);
    return b ? b->value() : -1;
  }

  testing_support::TempDir dir_;
  // Optional so that SetUp can start the zone and TearDown can end it at a chosen moment, before
  // the base class cleans up.
  std::optional<testing_support::TimeZoneScope> zone_;
  cf::Ref<cf::MutableDictionary> options_;
  FaxRecipientList list_;
};

// The script makes each kind of change before it cancels: two recipients added, one closed with OK
// and one with return, an existing one edited and an option picked. Cancel has to undo edits
// already accepted in the inner dialogs.
TEST_F(FaxSetup, CancelPutsTheListAndTheOptionsBackAsTheyWere) {
  options_->set(kFaxResolutionProperty, cf::Number::CreateInteger(2, cf::kCFNumberLongType).get());
  options_->set("ShowSender", cf::Boolean::Get(true));
  list_.append(Recipient("Grace", nullptr, "5550199").get());
  list_.append(Recipient("Ada", "Byron", "5550101").get());
  // Taken before the run, since the dialog is given options_ itself and a later copy could not
  // show what changed.
  const cf::Ref<cf::MutableDictionary> before = options_->mutableCopy();
  EXPECT_EQ(
      RunSetup("click \"Add Recipient…\"\n"
               "in \"Recipient\": type \"Lin\" into 'LFrc'/3\ntype \"5550142\" into 'LFrc'/6\n"
               "click \"OK\"\n"
               "click \"Add Recipient…\"\n"
               "type \"Tom\" into 'LFrc'/3\ntype \"5550143\" into 'LFrc'/6\nkey return\n"
               // Ada edited too: her values come back as well.
               "click row \"Ada Byron\" in 'LFst'/11\nclick \"Properties…\"\n"
               "clear 'LFrc'/6\ntype \"1\" into 'LFrc'/6\nkey return\n"
               "tab \"Options\"\npick \"Superfine\" in 'LFst'/36\n"
               "click \"Cancel\"\n"),
      2);
  // Compares numbers and order as well as names, so Ada has to be back at 5550101 and the two
  // added recipients have to be gone.
  EXPECT_EQ(Names(list_), (std::vector<std::string>{"Grace: 5550199", "Ada Byron: 5550101"}));
  // Comparing whole dictionaries also catches a key that the dialog added, not just a changed
  // resolution.
  EXPECT_TRUE(options_->equals(*before));
}

// The first run only looks at the popups and cancels; the second changes two of them and presses
// OK. Resolution and the duplicate prompt are not touched by the script, yet they are in the
// dictionary afterwards, because OK writes the shown defaults too.
TEST_F(FaxSetup, OKWritesWhatThePopupsShow) {
  options_->set(kFaxSendSpeedProperty, cf::Number::CreateInteger(5, cf::kCFNumberLongType).get());
  list_.append(Recipient("Grace", nullptr, "5550199").get());
  EXPECT_EQ(RunSetup("tab \"Options\"\nclick \"Cancel\"\n",
                     [](toolkit::Window& w) {
                       // Gives the text of the popup's current item, taking the control's value as
                       // the item number. A view that is not found gives an empty string, which
                       // then fails the comparison with the expected text.
                       auto shown = [&](std::int32_t id) {
                         toolkit::View* v = nullptr;
                         if (toolkit::FindViewByID(&w, {kFaxSetupSignature, id}, &v) != noErr)
                           return std::string();
                         return v->menu()->itemText(static_cast<std::uint16_t>(v->value()));
                       };
                       EXPECT_EQ(shown(kSetupSpeedID), "G4 (Auto)");
                       EXPECT_EQ(shown(kSetupConfirmationID), "Print a Confirmation Sheet");
                       EXPECT_EQ(shown(kSetupResolutionID), "Fine");
                     }),
            2);
  EXPECT_EQ(RunSetup("tab \"Options\"\npick \"G3 (Fixed)\" in 'LFst'/34\n"
                     "pick \"Do Not Print a Confirmation Sheet\" in 'LFst'/32\nclick \"OK\"\n"),
            1);
  EXPECT_EQ(Number(kFaxSendSpeedProperty), 2);
  EXPECT_EQ(Boolean(kFaxPrintConfirmationSheetProperty), 0);
  // Nobody picked a resolution: 2 is what the default item "Fine" stands for.
  EXPECT_EQ(Number(kFaxResolutionProperty), 2);
  EXPECT_EQ(Boolean(kFaxPromptDuplicateProperty), 1);
  EXPECT_FALSE(options_->contains(kFaxSendTimeProperty));

  // The run above stored false. With the key gone, a plain OK has to fall back to the default and
  // write true, without the Options tab being opened.
  options_->remove(kFaxPrintConfirmationSheetProperty);
  EXPECT_EQ(RunSetup("click \"OK\"\n"), 1);
  EXPECT_EQ(Boolean(kFaxPrintConfirmationSheetProperty), 1);
}

// The chosen time of day is combined with the fixed clock's date, and a time already past moves to
// the next day. The expected moments are wall-clock values, so the change to summer time must not
// shift them.
TEST_F(FaxSetup, SendAtATimeBeforeNowIsTomorrowOnTheLocalClock) {
  list_.append(Recipient("Grace", nullptr, "5550199").get());
  struct Case {
    const char* name;
    std::time_t now;
    toolkit::View::TimeOfDay time;
    std::int64_t expected;
  };
  // In the second case the night has 23 hours. Adding 86400 seconds to the instant of 07:15 on 27
  // March would give 08:15 on the 28th, while the job has to go at 07:15.
  const Case cases[] = {
      {"09:30 at 14:00",
       LocalInstant(2027, 1, 15, 14, 0),
       {9, 30, 0},
       Wall1904(2027, 1, 16, 9, 30)},
      {"the night the clocks go forward",
       LocalInstant(2027, 3, 27, 22, 0),
       {7, 15, 0},
       Wall1904(2027, 3, 28, 7, 15)},
      {"later today", LocalInstant(2027, 1, 15, 14, 0), {18, 0, 0}, Wall1904(2027, 1, 15, 18, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gNow = c.now;
    // A send time left by the case before would be shown by the clock, and the hook expects
    // midnight when the clock is first enabled.
    options_->removeAll();
    // Lets the hook set the clock once. A second pass would find the case's time in place of
    // 00:00:00 and fail the check, and it would write the time again.
    bool set = false;
    EXPECT_EQ(RunSetup("tab \"Options\"\nclick \"Send At:\"\nclick \"OK\"\n",
                       [&](toolkit::Window& w) {
                         toolkit::View* clock = nullptr;
                         if (set || toolkit::FindViewByID(&w, {kFaxSetupSignature, kSetupClockID},
                                                          &clock) != noErr)
                           return;
                         // The clock is disabled until the script has clicked "Send At:", so
                         // earlier calls of the hook leave here and the time is set just before
                         // OK.
                         if (!clock->isEnabled()) return;
                         EXPECT_EQ(clock->time(), (toolkit::View::TimeOfDay{0, 0, 0}));
                         EXPECT_EQ(toolkit::ChangeClockTime(clock, c.time), noErr);
                         set = true;
                       }),
              1);
    EXPECT_EQ(Number(kFaxSendTimeProperty), c.expected);
  }
  // "Send Now" takes the moment out again.
  EXPECT_EQ(RunSetup("tab \"Options\"\nclick \"Send Now\"\nclick \"OK\"\n"), 1);
  // The last case left its moment in the options, so the key being absent shows that it was
  // removed and not merely left unwritten.
  EXPECT_FALSE(options_->contains(kFaxSendTimeProperty));
}

// The limit applies to prefix, number and credit card together, counting dialing characters only.
// The long number is 51 characters as written, "(" + 8 + ") " + 40, but 48 count, so a prefix of
// two digits just fits and one of three does not.
TEST_F(FaxSetup, EveryOKHoldsDialingStringsToFiftyCharacters) {
  const std::string digits48(48, '5');
  list_.append(Recipient("Short", nullptr, "5550199").get());
  // 48 dialing characters among spaces and brackets.
  list_.append(
      Recipient("Long", nullptr, "(" + digits48.substr(0, 8) + ") " + digits48.substr(8)).get());
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> alerts;  // recorded notices, not the limit window
    // The recipients the limit window lists before each action there: counted again as
    // the user changes the prefix, the card or the list.
    std::vector<std::size_t> listed;
    const char* prefix;  // "(none)" when absent
    const char* card;
  };
  // Each value in listed is the row count before one action in the limit window. With prefix "123"
  // the sum is 48 + 3 = 51, so one recipient is listed; once the box is cleared the sum is 48, and
  // with "1" typed it is 49, which gives 1, 0, 0. OK in that window leads back to the setup
  // dialog, so these scripts press OK there once more.
  const Case cases[] = {
      {"48 and no prefix", "click \"OK\"\n", {}, {}, "(none)", "(none)"},
      {"48 and 2: exactly 50",
       "tab \"Options\"\ncheck 'LFst'/42\ntype \"12\" into 'LFst'/43\nclick \"OK\"\n",
       {},
       {},
       "12",
       "(none)"},
      {"48 and 3: the alert, fixed there, then the next OK",
       "tab \"Options\"\ncheck 'LFst'/42\ntype \"123\" into 'LFst'/43\nclick \"OK\"\n"
       "in \"MaxCharacters\": clear 'LFmx'/9\ntype \"1\" into 'LFmx'/9\nclick \"OK\"\n"
       "in \"Setup\": click \"OK\"\n",
       {},
       {1, 0, 0},
       "1",
       "(none)"},
      {"a prefix lengthened after a passed check",
       "tab \"Options\"\ncheck 'LFst'/42\ntype \"1\" into 'LFst'/43\ntab \"Recipients\"\n"
       "tab \"Options\"\ntype \"23\" into 'LFst'/43\nclick \"OK\"\n"
       "in \"MaxCharacters\": uncheck 'LFmx'/8\nclick \"OK\"\n"
       "in \"Setup\": click \"OK\"\n",
       {},
       {1, 0},
       "(none)",
       "(none)"},
      // The credit card counts, and what the alert leaves it at is kept.
      {"the credit card kept from the alert",
       "tab \"Options\"\ncheck 'LFst'/42\ntype \"12\" into 'LFst'/43\ncheck 'LFst'/44\n"
       "type \"9\" into 'LFst'/45\nclick \"OK\"\n"
       "in \"MaxCharacters\": uncheck 'LFmx'/8\nclick \"OK\"\n"
       "in \"Setup\": click \"OK\"\n",
       {},
       {1, 0},
       "(none)",
       "9"},
      {"the long one removed in the alert",
       "tab \"Options\"\ncheck 'LFst'/42\ntype \"1234\" into 'LFst'/43\nclick \"OK\"\n"
       "in \"MaxCharacters\": click \"Remove All\"\nanswer \"Remove\"\nclick \"OK\"\n"
       "in \"Setup\": click \"OK\"\n",
       {"Remove this recipient?"},
       {1, 0},
       "1234",
       "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    options_->removeAll();
    // The last case removes a recipient, so each case works on the list and puts the copy back at
    // its end.
    FaxRecipientList saved(list_);
    std::vector<std::size_t> listed;
    std::string message;
    EXPECT_EQ(
        RunSetup(
            c.script,
            [&](toolkit::Window& w) {
              // The hook is called for the setup window too, whose views have other signatures and
              // whose list must not be counted.
              if (w.name() != kFaxMaxCharactersWindow) return;
              toolkit::View* text = nullptr;
              (void)toolkit::FindViewByID(&w, {kFaxMaxCharactersSignature, kMaxCharsMessageID},
                                          &text);
              if (text && message.empty()) message = text->text();
              toolkit::View* list = nullptr;
              (void)toolkit::FindViewByID(&w, {kFaxMaxCharactersSignature, kMaxCharsListID}, &list);
              ASSERT_TRUE(list);
              listed.push_back(toolkit::ListViewOf(list)->itemCount());
            }),
        1);
    EXPECT_EQ(listed, c.listed);
    // Checked just where the limit window opened. The space before 50 keeps a number such as 150
    // from matching.
    if (!listed.empty()) EXPECT_NE(message.find(" 50 characters"), std::string::npos) << message;
    EXPECT_EQ(AlertTitles(), c.alerts);
    EXPECT_EQ(Text(kFaxDialingPrefixProperty), c.prefix);
    EXPECT_EQ(Text(kFaxCreditCardProperty), c.card);
    list_ = saved;
  }
}

// Values go in through the dictionary and come out through it, changed by four parts of the
// dialog. The duplicate prompt is off from the start, the removal prompt is switched off along the
// way, and the script answers no question, so an alert that did come up would break the run.
TEST_F(FaxSetup, TheDialogsOptionsAndPromptsReachTheDictionary) {
  options_->set(kFaxDialingPrefixProperty, S("9").get());
  options_->set(kFaxPrintCoverSheetProperty, cf::Boolean::Get(true));
  options_->set(kFaxCoverSheetNotesProperty, S("Call before sending").get());
  options_->set(kFaxCoverLocalizedNotesLabel, S("Notes:").get());
  options_->set(kFaxPromptDuplicateProperty, cf::Boolean::Get(false));
  list_.append(Recipient("Grace", nullptr, "5550199").get());
  // A duplicate goes in without a question; the emptied notes and the cleared prefix box
  // leave the dictionary; the preferences switch the removal question off.
  EXPECT_EQ(RunSetup("click \"Add Recipient…\"\ntype \"Grace\" into 'LFrc'/3\n"
                     "type \"5550199\" into 'LFrc'/6\nclick \"OK\"\n"
                     "tab \"Cover Sheet\"\nclear 'LFst'/24\n"
                     "tab \"Options\"\nuncheck 'LFst'/42\n"
                     "click \"Preferences…\"\nuncheck 'LFpf'/3\nclick \"OK\"\n"
                     "tab \"Recipients\"\nclick row 1 in 'LFst'/11\nclick \"Remove\"\n"
                     "click \"OK\"\n"),
            1);
  EXPECT_TRUE(AlertTitles().empty());
  // The list held two equal entries for a while, and removing row 1 leaves one of them.
  EXPECT_EQ(Names(list_), std::vector<std::string>{"Grace: 5550199"});
  EXPECT_FALSE(options_->contains(kFaxDialingPrefixProperty));
  EXPECT_FALSE(options_->contains(kFaxCoverSheetNotesProperty));
  // The label goes together with the notes, although the script emptied only the notes.
  EXPECT_FALSE(options_->contains(kFaxCoverLocalizedNotesLabel));
  EXPECT_EQ(Boolean(kFaxPrintCoverSheetProperty), 1);
  EXPECT_EQ(Boolean(kFaxPromptDuplicateProperty), 0);
  EXPECT_EQ(Boolean(kFaxPromptRemoveProperty), 0);
  // The questions are the dialog's own: afterwards they are asked again.
  EXPECT_TRUE(GetFaxRecipientPrompts().duplicate);
  EXPECT_TRUE(GetFaxRecipientPrompts().remove);
}

// Edits Grace, renames Ada, sorts by name and then removes two selected rows, so the list view has
// to follow its recipients through replacement, reordering and removal.
TEST_F(FaxSetup, EditingAndRemovingThroughTheListNeverUseAFreedRecipient) {
  // The list holds the only reference to each recipient.
  list_.append(Recipient("Ada", "Byron", "5550101").get());
  list_.append(Recipient("Grace", nullptr, "5550199").get());
  list_.append(Recipient("Lin", nullptr, "5550142").get());
  EXPECT_EQ(
      RunSetup("click row \"Grace\" in 'LFst'/11\nclick \"Properties…\"\n"
               "clear 'LFrc'/6\ntype \"5550200\" into 'LFrc'/6\nkey return\n"
               "double-click row \"Ada Byron\" in 'LFst'/11\n"
               "in \"Recipient\": clear 'LFrc'/3\ntype \"Ada King\" into 'LFrc'/3\nkey return\n"
               "in \"Setup\": click column \"Name\" in 'LFst'/11\n"
               "click row \"Lin\" in 'LFst'/11\ncommand-click row \"Ada King\" in 'LFst'/11\n"
               "click \"Remove\"\nanswer \"Remove\"\nclick \"OK\"\n",
               [](toolkit::Window& w) {
                 toolkit::View* v = nullptr;
                 // FindViewByID gives noErr, which is zero, on success, so a non-zero result means
                 // that the list is not there and the hook leaves.
                 if (w.name() != kFaxSetupWindow ||
                     toolkit::FindViewByID(&w, {kFaxSetupSignature, kSetupRecipientListID}, &v))
                   return;
                 // One row per recipient, however often it was edited.
                 EXPECT_LE(toolkit::ListViewOf(v)->itemCount(), 3u);
               }),
      1);
  EXPECT_EQ(AlertTitles(), std::vector<std::string>{"Remove these recipients?"});
  EXPECT_EQ(Names(list_), std::vector<std::string>{"Grace: 5550200"});
  // One reference is the list's own. A higher count would mean that the dialog kept a recipient
  // after it closed.
  EXPECT_EQ(list_.recipientAtIndex(0)->retainCount(), 1);
}

// Covers what Add takes: the hits of a search when no row is selected, a selected row, or the
// members of selected groups. Whatever was in the list before is cut off before comparing, so
// added names the new recipients alone.
TEST_F(FaxSetup, ThePickerAddsFromTheAddressBookByGroup) {
  struct Case {
    const char* name;
    const char* script;
    std::int16_t result;
    // A value of -1 is a marker, not a count: the list then starts with Bea's own entry, so that
    // adding her makes a duplicate.
    long before;  // recipients in the list already
    std::vector<std::string> added;
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"one entry of the search",
       "type \"lindg\"\nclick \"Add\"\n",
       1,
       0,
       {"Bea Lindgren: +46 31 555 44 00"},
       {}},
      {"a selected entry",
       "type \"weiß\"\nclick row 2 in 'LFpk'/2\nclick \"Add\"\n",
       1,
       0,
       {"Jürgen Weiß: +49 30 555 7721"},
       {}},
      {"two groups, group by group",
       "click row \"Suppliers\" in 'LFpk'/1\ncommand-click row \"Night Shift\" in 'LFpk'/1\n"
       "click \"Add\"\n",
       1,
       0,
       {"Åsa Lindqvist: +46 8 555 012 30", "Åsa Lindqvist: +46 8 555 019 99",
        "Åsa Lindqvist: +46 70 555 01 31", "Brightwater Print Cooperative: +1 (503) 555-0148",
        "Jürgen Weiß: +49 30 555 7720", "Jürgen Weiß: +49 30 555 7721", "健二 渡辺: 03-5555-0199"},
       {}},
      {"over the limit",
       "click \"Add\"\nanswer default\nclick \"Cancel\"\n",
       2,
       995,
       {},
       {"Too many recipients"}},
      {"a declined duplicate keeps the picker open",
       "type \"lindg\"\nclick \"Add\"\nanswer \"No\"\nclick \"Cancel\"\n",
       2,
       -1,
       {},
       {"This recipient is already in the list"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaxRecipientList list;
    for (long i = 0; i < c.before; ++i)
      list.append(Recipient("R", nullptr, std::to_string(i)).get());
    if (c.before < 0) list.append(Recipient("Bea", "Lindgren", "+46 31 555 44 00").get());
    const long held = list.count();
    EXPECT_EQ(Play(c.script, [&] { return RunModalFaxABPicker(FeaturesBundle(), &list); }),
              c.result);
    std::vector<std::string> names = Names(list);
    // New recipients go to the end, so dropping the first held names leaves the added ones in the
    // order they were added.
    names.erase(names.begin(), names.begin() + held);
    EXPECT_EQ(names, c.added);
    EXPECT_EQ(AlertTitles(), c.alerts);
  }
  const auto& alerts = toolkit::Application::Get().alerts();
  // The records are cleared at the start of each run, so this one alert belongs to the last case.
  ASSERT_EQ(alerts.size(), 1u);

  // The same overflow again, this time for the wording: 995 + 8 = 1003 is over 1000, so the
  // message offers 1000 - 995 = 5 more.
  FaxRecipientList full;
  for (long i = 0; i < 995; ++i) full.append(Recipient("R", nullptr, std::to_string(i)).get());
  EXPECT_EQ(Play("click \"Add\"\nanswer default\nclick \"Cancel\"\n",
                 [&] { return RunModalFaxABPicker(FeaturesBundle(), &full); }),
            2);
  ASSERT_EQ(toolkit::Application::Get().alerts().size(), 1u);
  EXPECT_EQ(toolkit::Application::Get().alerts()[0].message,
            "You chose 8 recipients, but a fax job may have at most 1000 recipients. You can add "
            "5 more.");
}

TEST_F(FaxSetup, ADoubleClickOpensTheCardThroughTheURLOpener) {
  const std::string log = dir_ / "opened.txt";
  const std::string opener = dir_ / "opener.sh";
  // Appends each argument on a line of its own, so the log shows how many arguments came and
  // whether the opener ran more than once.
  testing_support::WriteText(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n");
  // The opener is started as a program, so it needs the execute bit that a newly written text file
  // lacks.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  setenv("OMBREL_URL_OPENER", opener.c_str(), 1);
  FaxRecipientList list;
  EXPECT_EQ(Play("type \"brig\"\ndouble-click row 1 in 'LFpk'/2\nclick \"Cancel\"\n",
                 [&] { return RunModalFaxABPicker(FeaturesBundle(), &list); }),
            2);
  EXPECT_EQ(testing_support::ReadText(log), "addressbook://6A1F3C2E-8B4D-4E5F-9A0B-1C2D3E4F5A03\n");
  // Space, slash and question mark are escaped because they would otherwise end or split the
  // identifier within the URL.
  EXPECT_EQ(AddressBookURLForUID("a b/c?d"), "addressbook://a%20b%2Fc%3Fd");
  EXPECT_EQ(list.count(), 0);
}

// The first Save has no name and must raise the alert and leave the dialog open; the second one
// succeeds, and success here is a result of 0, unlike the other dialogs.
TEST_F(FaxSetup, SavingAsAGroupNeedsANameAndAddsTheTypedRecipients) {
  list_.append(Recipient("Lin", nullptr, "5550142").get());
  list_.append(Recipient("Tom", nullptr, "5550143").get());
  EXPECT_EQ(Play("click \"Save\"\nanswer default\ntype \"Evening\" into 'LFgp'/2\nclick \"Save\"\n",
                 [&] { return RunModalSaveGroupDialog(FeaturesBundle(), &list_); }),
            0);
  EXPECT_EQ(AlertTitles(), std::vector<std::string>{"A required field is empty"});
  // Starts at a non-zero value. The book is then read again from its file, so the check is on what
  // was saved and not on an object in memory.
  OSStatus status = 1;
  auto book = sys::ABAddressBook::Open(dir_ / "contacts.vcf", &status);
  ASSERT_TRUE(book);
  std::vector<std::string> members;
  for (const auto& group : book->groups())
    if (group->name() == "Evening")
      for (const auto& m : book->membersOfGroup(group.get()))
        members.push_back(cf::Cast<sys::ABPerson>(m.get())->firstName().value_or(""));
  EXPECT_EQ(members, (std::vector<std::string>{"Lin", "Tom"}));
  // The recipients were typed and had no uid; after the save the one in the list carries that of
  // its new entry.
  EXPECT_TRUE(list_.recipientAtIndex(0)->uid());
}

}  // namespace
