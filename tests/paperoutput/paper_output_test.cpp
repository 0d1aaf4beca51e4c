// The Paper/Output panel through the real features bundle, loaded as a print dialog loads
// it: the shell in a dialog window with a session on a sample printer, then the ticket
// the panel writes, entry by entry.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "controls/text_view.h"
#include "host/plugin_loader.h"
#include "platform/cf/diagnostics.h"
#include "platform/graphics/context.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "test_support.h"
#include "tests/imageoptions/panel_dialog.h"
#include "tests/toolkit/window_pixels.h"

namespace {

constexpr OSType kPanel = FourCC("Opap");
constexpr char kJobTypeKey[] = "com.ombrel.print.JobType";
constexpr char kStockKey[] = "com.ombrel.print.JobLevelStock";
constexpr char kBookletKey[] = "com.ombrel.print.BookletLayout";
constexpr char kForceNewSizeKey[] = "com.ombrel.print.BookletForceNewSize";
constexpr char kFinishingDuplexKey[] = "com.ombrel.print.FinishingDuplex";
// The two-sided choice is stored as a number under two keys, this one and kFinishingDuplexKey. The
// tests check that they agree after a write, and that this one is read when the other cannot be
// used.
constexpr char kPMDuplexingKey[] = "com.apple.print.PrintSettings.PMDuplexing";

// View IDs of the panel's layout.
constexpr std::int32_t kJobTypePopup = 2, kSetupButton = 3, kJobTypePicture = 4, kPaperSummary = 11,
                       kStockButton = 12, kTwoSidedPopup = 21, kColorPicture = 25, kColorPopup = 24,
                       kTwoSidedPicture = 22, kFinishingGroupButton = 51, kStaplePopup = 61,
                       kPunchPopup = 71, kFinishingSummary = 81;

// Makes numbers of the CFIndex type, while the panel writes the job type as a 32-bit number.
// Tickets fed through this also show that the panel reads a number whatever its stored width.
cf::Ref<cf::Number> Index(long value) {
  return cf::Number::Create(cf::kCFNumberCFIndexType, &value);
}

// The print dialog around the features bundle, showing the Paper/Output panel first.
class PaperOutput : public panel_testing::PanelDialog {
 protected:
  // Initializes the panel just once, so a test may put entries in the ticket and call this, or
  // call Initialize first and open later. Entries meant for the first read have to be in the
  // ticket before either call.
  void Open() {
    if (!context_) ASSERT_NO_FATAL_FAILURE(Initialize());
    ASSERT_EQ(ops_->Open(context_), noErr);
    // Without the layout each later Find would give null, so the test stops here with a clear
    // message.
    ASSERT_TRUE(Find(kJobTypePopup)) << "the panel's layout did not load";
  }
  toolkit::View* Find(std::int32_t id) { return PanelDialog::Find(kPanel, id); }
  // Chooses the popup item that carries the ticket value.
  void Choose(std::int32_t id, std::int32_t value) { PanelDialog::Choose(Find(id), value); }
  // Gives the ticket value carried by the selected item, not its position in the menu. -1 stands
  // for a view that is missing or has no menu.
  std::int32_t Shown(std::int32_t id) {
    toolkit::View* popup = Find(id);
    return popup && popup->menu() ? static_cast<std::int32_t>(popup->menu()->itemRefCon(
                                        static_cast<std::uint16_t>(popup->value())))
                                  : -1;
  }
  std::string SummaryText(std::int32_t id) {
    toolkit::View* view = Find(id);
    const cf::String* text = nullptr;
    if (!view ||
        YASTControlGetData(view, kYASTControlAllUnicodeTextTag, sizeof text, &text) != noErr)
      return "<none>";
    const std::string out = text ? text->str() : "";
    // The view hands out a string the caller has to release, so the text is copied first.
    cf::Release(text);
    return out;
  }

  const cf::Dictionary* JobType() { return Dictionary(kJobTypeKey); }
  const cf::Dictionary* Stock() { return Dictionary(kStockKey); }
  // False both for an entry that is absent and for one stored as false. Tests that need the
  // difference ask containsItem as well.
  bool Flag(const char* key) {
    bool value = false;
    return Settings().getBoolean(key, &value) == noErr && value;
  }
};

// Now on the local clock in seconds since 1904, as the delayed-print time counts.
long Now1904() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // 2082844800 is the 24107 days from 1904 to 1970 in seconds. tm_gmtoff turns the instant into
  // local wall-clock time: an hour east of UTC, 3600 is added.
  return static_cast<long>(now) + local.tm_gmtoff + 2082844800L;
}

// An empty ticket gets a full set of defaults. The delayed print time is a day from now, read at
// some moment during Initialize, so it is held between two readings of the clock and not compared
// with one.
TEST_F(PaperOutput, TicketWithoutJobTypeGetsTheNewDictionary) {
  const long before = Now1904();
  ASSERT_NO_FATAL_FAILURE(Initialize());
  const long after = Now1904();
  // The dictionary reaches the ticket here. Initialize alone reads the ticket and sets the panel's
  // fields.
  Write();
  const cf::Dictionary* job = JobType();
  ASSERT_TRUE(job);
  EXPECT_EQ(Number(job, "MediaType"), 1);
  EXPECT_EQ(Number(job, "JobType"), 1);
  EXPECT_TRUE(cf::IsTrue(job->get("UseJobName")));
  EXPECT_GE(Number(job, "DelayedPrintTime"), before + 86400);
  EXPECT_LE(Number(job, "DelayedPrintTime"), after + 86400);
  for (const char* absent : {"SavedJobName", "SavedJobLocation", "SaveDisposition"})
    EXPECT_FALSE(job->contains(absent)) << absent;
  // The stored widths: the job type as a 32-bit number, the time as a 64-bit one.
  EXPECT_EQ(job->get<cf::Number>("JobType")->type(), cf::kCFNumberSInt32Type);
  EXPECT_EQ(job->get<cf::Number>("DelayedPrintTime")->type(), cf::kCFNumberSInt64Type);
  EXPECT_EQ(Settings().clientOf(kJobTypeKey), "com.ombrel.printingmanager");
}

// Job type 3 is the saved job. Its disposition survives a write, and the first write after the
// change to type 1 takes it out of the dictionary.
TEST_F(PaperOutput, SaveDispositionOnlyForSavedJobs) {
  auto job = cf::MutableDictionary::Create();
  job->set("JobType", Index(3).get());
  job->set("SaveDisposition", Index(2).get());
  job->set("Unknown Entry", cf::String::Create("kept").get());
  Put(kJobTypeKey, job.get());
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Shown(kJobTypePopup), 3);
  EXPECT_TRUE(Find(kSetupButton)->isLatentlyEnabled());
  Write();
  EXPECT_EQ(Number(JobType(), "SaveDisposition"), 2);

  // Changes the panel alone. The ticket still says 3 until the Write below.
  Choose(kJobTypePopup, 1);
  Write();
  EXPECT_FALSE(JobType()->contains("SaveDisposition"));
  EXPECT_EQ(Number(JobType(), "JobType"), 1);
  // Entries the panel does not know go back as they came.
  EXPECT_EQ(JobType()->get<cf::String>("Unknown Entry")->str(), "kept");
}

// The name and the flag are stored side by side, and the flag decides. With UseJobName true the
// name is left out, even though the ticket that was read had one.
TEST_F(PaperOutput, SavedJobNameFollowsUseJobName) {
  struct Case {
    const char* name;
    bool useJobName;
    bool written;
  } const cases[] = {{"own name", false, true}, {"document's name", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto job = cf::MutableDictionary::Create();
    job->set("JobType", Index(3).get());
    job->set("UseJobName", cf::Boolean::Get(c.useJobName));
    job->set("SavedJobName", cf::String::Create("Quarterly Report").get());
    Put(kJobTypeKey, job.get());
    // Just the first case needs this. Later cases reach the panel through Put and Read on the same
    // context.
    if (!context_) ASSERT_NO_FATAL_FAILURE(Initialize());
    Read();
    Write();
    EXPECT_EQ(JobType()->contains("SavedJobName"), c.written);
    if (c.written) EXPECT_EQ(JobType()->get<cf::String>("SavedJobName")->str(), "Quarterly Report");
    EXPECT_EQ(cf::IsTrue(JobType()->get("UseJobName")), c.useJobName);
  }
}

// A passcode stays in the ticket only while the job type uses it.
TEST_F(PaperOutput, PasscodeWrittenOnlyWhileTheJobTypeUsesIt) {
  struct Case {
    const char* name;
    long jobType;
    bool kept;
  } const cases[] = {{"secure print", 6, true},
                     {"secure saved job", 3, true},
                     {"normal print", 1, false},
                     {"delayed print", 7, false},
                     {"sample set", 8, false}};
  ASSERT_NO_FATAL_FAILURE(Initialize());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto job = cf::MutableDictionary::Create();
    job->set("JobType", Index(c.jobType).get());
    job->set("SecurePrintPassword", cf::String::Create("4711").get());
    Put(kJobTypeKey, job.get());
    // Put changes just the ticket. Without this Read the panel would write back the fields of the
    // case before.
    Read();
    Write();
    EXPECT_EQ(JobType()->contains("SecurePrintPassword"), c.kept);
  }
}

// The same rule reached by way of the popup: the passcode was valid when read and has to go when
// the user turns to type 8, with no new read in between.
TEST_F(PaperOutput, LeavingSecurePrintRemovesThePasscode) {
  auto job = cf::MutableDictionary::Create();
  job->set("JobType", Index(6).get());
  job->set("SecurePrintPassword", cf::String::Create("4711").get());
  Put(kJobTypeKey, job.get());
  ASSERT_NO_FATAL_FAILURE(Open());
  Write();
  // Shows that the passcode was there first, so that its absence below is the work of the change.
  EXPECT_EQ(JobType()->get<cf::String>("SecurePrintPassword")->str(), "4711");
  Choose(kJobTypePopup, 8);
  Write();
  EXPECT_FALSE(JobType()->contains("SecurePrintPassword"));
}

// The job types with a dialog of their own enable Setup. The cases switch between on and off at
// each step, starting from off, so a button that failed to follow would be caught in either
// direction.
TEST_F(PaperOutput, SetupFollowsTheJobType) {
  ASSERT_NO_FATAL_FAILURE(Open());
  toolkit::View* setup = Find(kSetupButton);
  EXPECT_FALSE(setup->isLatentlyEnabled());  // normal print
  struct Case {
    std::int32_t jobType;
    bool enabled;
  } const cases[] = {{6, true}, {1, false}, {7, true}, {8, false}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jobType);
    Choose(kJobTypePopup, c.jobType);
    EXPECT_EQ(setup->isLatentlyEnabled(), c.enabled);
  }
}

// Without the fax feature the popup offers no fax, but a ticket's fax job keeps its
// Setup button.
TEST_F(PaperOutput, FaxJobFromTheTicketEnablesSetupWithoutTheFaxFeature) {
  UsePrinter("ombrel-md4410-basic");
  auto job = cf::MutableDictionary::Create();
  job->set("JobType", Index(5).get());
  Put(kJobTypeKey, job.get());
  ASSERT_NO_FATAL_FAILURE(Open());
  // Menu items count from 1, so 0 means that no item has the text.
  EXPECT_EQ(Find(kJobTypePopup)->menu()->findItemByText("LAN Fax"), 0);
  EXPECT_TRUE(Find(kSetupButton)->isLatentlyEnabled());
  Write();
  // The popup cannot show this job type, yet the write has to keep it. Taking the value from the
  // popup's item would lose it.
  EXPECT_EQ(Number(JobType(), "JobType"), 5);
}

// The ticket asks for booklet layout and the short edge, 3, at once. Booklet layout wins: the
// popup shows 2 and is disabled, and the write puts 2 under both keys and DuplexNoTumble in the
// printer choices.
TEST_F(PaperOutput, BookletLayoutFixesTwoSidedLongEdge) {
  Put(kBookletKey, cf::kCFBooleanTrue);
  Put(kFinishingDuplexKey, Index(3).get());
  ASSERT_NO_FATAL_FAILURE(Open());
  toolkit::View* twoSided = Find(kTwoSidedPopup);
  EXPECT_EQ(Shown(kTwoSidedPopup), 2);
  EXPECT_FALSE(twoSided->isLatentlyEnabled());
  // Re-reading the ticket (as the first panel switch of a dialog does) must not bring
  // back the short edge the popup does not show.
  Read();
  EXPECT_EQ(Shown(kTwoSidedPopup), 2);
  Write();
  EXPECT_EQ(Number(kFinishingDuplexKey), 2);
  EXPECT_EQ(Number(kPMDuplexingKey), 2);
  EXPECT_EQ(Choice("Duplex"), "DuplexNoTumble");
}

// The two-sided entries come from views that exist once the panel has been opened. A job printed
// without opening it must not get a two-sided setting nobody chose, while the stock is written
// from the panel's defaults.
TEST_F(PaperOutput, NeverOpenedPanelWritesNoTwoSidedEntries) {
  ASSERT_NO_FATAL_FAILURE(Initialize());
  Write();
  EXPECT_FALSE(Settings().containsItem(kFinishingDuplexKey));
  EXPECT_FALSE(Settings().containsItem(kPMDuplexingKey));
  EXPECT_EQ(Choice("Duplex"), "<none>");
  // Everything else the panel keeps is there.
  ASSERT_TRUE(Stock());
  EXPECT_EQ(Choice("MediaColor"), "White");
}

// Three choices go into the printer's own words: two-sided 3 becomes DuplexTumble, colour 1
// Grayscale and destination 2 Top. The two-sided choice is stored as a number as well.
TEST_F(PaperOutput, TwoSidedColourAndDestinationReachTheTicket) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Choose(kTwoSidedPopup, 3);
  Choose(24, 1);
  Choose(31, 2);
  Write();
  EXPECT_EQ(Choice("Duplex"), "DuplexTumble");
  EXPECT_EQ(Number(kFinishingDuplexKey), 3);
  EXPECT_EQ(Choice("OBColorMode"), "Grayscale");
  EXPECT_EQ(Choice("OutputBin"), "Top");
}

// A value the panel's maps have no row for goes back as it came: never as -1.
TEST_F(PaperOutput, ValuesTheMapsDoNotHaveGoBackUnchanged) {
  struct Case {
    const char* name;
    const char* duplexChoice;  // in the PPD dictionary, or null
    std::int32_t pmDuplexing;  // 0: none
    const char* wantChoice;
    std::int32_t wantNumber;  // 0: none written
  } cases[] = {
      {"a Duplex choice of no row", "Simplex", 0, "Simplex", 0},
      {"a two-sided number of no row", nullptr, 7, "<none>", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)session_->replaceTicket(
        print::kPMPrintSettingsTicketName,
        std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType));
    // "Chute" goes into both cases as a second value to be kept, so the output bin is tested
    // alongside the two-sided entries.
    cf::Ref<cf::MutableDictionary> choices = cf::MutableDictionary::Create();
    if (c.duplexChoice) choices->set("Duplex", cf::String::Create(c.duplexChoice).get());
    choices->set("OutputBin", cf::String::Create("Chute").get());
    ASSERT_EQ(Settings().setPPDDict(kClient, choices.get(), false), noErr);
    if (c.pmDuplexing)
      ASSERT_EQ(Settings().setSInt32(kClient, kPMDuplexingKey, c.pmDuplexing, false), noErr);
    ASSERT_NO_FATAL_FAILURE(Open());
    // A second read on top of the one at opening must not lose the remembered values either.
    Read();
    Write();
    EXPECT_EQ(Choice("Duplex"), c.wantChoice);
    EXPECT_EQ(Choice("OutputBin"), "Chute");
    for (const char* key : {kPMDuplexingKey, kFinishingDuplexKey}) {
      SCOPED_TRACE(key);
      if (c.wantNumber)
        EXPECT_EQ(Number(key), c.wantNumber);
      else
        EXPECT_FALSE(Settings().containsItem(key));
    }
    // Ends this panel and clears the pointer, so the next case's Open initializes a new one. A
    // remembered value of the first case could otherwise reach the second ticket.
    EXPECT_EQ(ops_->Terminate(context_, noErr), noErr);
    context_ = nullptr;
  }
}

// The job-level stock is written first; the booklet step then takes its size out, or
// puts the booklet's new size in.
TEST_F(PaperOutput, BookletSizeEditsTheWrittenStock) {
  struct Case {
    const char* name;
    bool forceNewSize;
    long size;
    bool sizeWritten;
  } const cases[] = {{"size kept", false, 5, false}, {"new size", true, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stock = cf::MutableDictionary::Create();
    stock->set("Size", Index(c.size).get());
    stock->set("Color", Index(1).get());
    Put(kStockKey, stock.get());
    Put(kBookletKey, cf::kCFBooleanTrue);
    Put(kForceNewSizeKey, cf::Boolean::Get(c.forceNewSize));
    // The panel is initialized in the first case alone. The second case puts its entries in and
    // reads them with the panel already running.
    if (!context_) ASSERT_NO_FATAL_FAILURE(Initialize());
    Read();
    Write();
    ASSERT_TRUE(Stock());
    EXPECT_EQ(Stock()->contains("Size"), c.sizeWritten);
    if (c.sizeWritten) EXPECT_EQ(Number(Stock(), "Size"), c.size);
    EXPECT_EQ(Number(Stock(), "Color"), 1);
    EXPECT_EQ(Flag(kForceNewSizeKey), c.forceNewSize);
    EXPECT_EQ(Settings().clientOf(kForceNewSizeKey), "B");
    // The ticket started without a gutter or a creep, so these are the panel's defaults for a
    // booklet: 24 and 0.
    EXPECT_EQ(Number("com.ombrel.print.Gutter"), 24);
    EXPECT_EQ(Number("com.ombrel.print.Creep"), 0);
  }
}

// The booklet entries a ticket carries come back as they were: border, gutter, creep and
// the booklet's own size; with booklet layout off only the layout flag is written.
TEST_F(PaperOutput, BookletEntriesComeBackAsTheTicketGaveThem) {
  struct Case {
    const char* name;
    bool booklet;
    long outlines, gutter, creep;
  } const cases[] = {{"booklet on", true, 1, 36, 3}, {"booklet off", false, 1, 36, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stock = cf::MutableDictionary::Create();
    stock->set("Size", Index(7).get());
    Put(kStockKey, stock.get());
    Put(kBookletKey, cf::Boolean::Get(c.booklet));
    Put(kForceNewSizeKey, cf::kCFBooleanTrue);
    Put("com.ombrel.print.BookletDrawOutlines", Index(c.outlines).get());
    Put("com.ombrel.print.Gutter", Index(c.gutter).get());
    Put("com.ombrel.print.Creep", Index(c.creep).get());
    if (!context_) ASSERT_NO_FATAL_FAILURE(Initialize());
    Read();
    // What the write gives back comes from the panel, not from what the ticket still holds.
    for (const char* key : {"com.ombrel.print.BookletDrawOutlines", "com.ombrel.print.Gutter",
                            "com.ombrel.print.Creep", kForceNewSizeKey})
      (void)Settings().releaseItem(key);
    Write();
    // Flag gives false for a missing entry too, so the booklet-off case needs this to show that
    // the flag was written as false.
    EXPECT_TRUE(Settings().containsItem(kBookletKey));
    EXPECT_EQ(Flag(kBookletKey), c.booklet);
    if (c.booklet) {
      EXPECT_EQ(Number("com.ombrel.print.BookletDrawOutlines"), c.outlines);
      EXPECT_EQ(Number("com.ombrel.print.Gutter"), c.gutter);
      EXPECT_EQ(Number("com.ombrel.print.Creep"), c.creep);
      EXPECT_TRUE(Flag(kForceNewSizeKey));
      EXPECT_EQ(Number(Stock(), "Size"), 7);
      EXPECT_EQ(Settings().clientOf("com.ombrel.print.Gutter"), "B");
      EXPECT_EQ(Settings().clientOf("com.ombrel.print.BookletDrawOutlines"),
                "com.ombrel.printingmanager");
    } else {
      for (const char* key : {"com.ombrel.print.BookletDrawOutlines", "com.ombrel.print.Gutter",
                              "com.ombrel.print.Creep", kForceNewSizeKey})
        EXPECT_FALSE(Settings().containsItem(key)) << key;
    }
  }
}

// A pane the host has deactivated (the panel is not shown) leaves the booklet entries to
// the panel that is.
TEST_F(PaperOutput, DeactivatedPaneWritesNoBookletEntries) {
  Put(kBookletKey, cf::kCFBooleanTrue);
  ASSERT_NO_FATAL_FAILURE(Open());
  toolkit::View* pane = pane_->findByID({FourCC("OSgb"), 1});
  ASSERT_TRUE(pane);
  pane->deactivate();
  for (const char* key : {kBookletKey, "com.ombrel.print.Gutter", kForceNewSizeKey})
    (void)Settings().releaseItem(key);
  Write();
  for (const char* key : {kBookletKey, "com.ombrel.print.Gutter", kForceNewSizeKey})
    EXPECT_FALSE(Settings().containsItem(key)) << key;
  // The rest is written all the same.
  EXPECT_TRUE(JobType());
  // Long edge, as booklet layout demands: the deactivated pane still counts for the two-sided
  // entries.
  EXPECT_EQ(Number(kFinishingDuplexKey), 2);

  pane->activate();
  Write();
  EXPECT_TRUE(Flag(kBookletKey));
  EXPECT_EQ(Number("com.ombrel.print.Gutter"), 24);
}

// The shell's Print check reads the job type and passcode of this panel: a secure print
// without a passcode is stopped with a notice, everything else prints.
TEST_F(PaperOutput, PrintChecksTheSecurePasscode) {
  struct Case {
    const char* name;
    long jobType;
    const char* passcode;  // null: none in the ticket
    bool prints;
  } const cases[] = {{"secure print without passcode", 6, nullptr, false},
                     {"secure print with an empty passcode", 6, "", false},
                     {"secure print with passcode", 6, "4711", true},
                     {"normal print", 1, nullptr, true},
                     {"sample set", 8, nullptr, true}};
  toolkit::View* print = window_->defaultButton();
  ASSERT_TRUE(print);
  // Makes the click send the command that the Print check watches for.
  print->setCommand(toolkit::kHICommandOK);
  int prints = 0;
  ASSERT_EQ(toolkit::InstallEventHandler(
                window_,
                [](toolkit::EventHandlerCallRef, toolkit::Event* event, void* data) {
                  // Counts and then reports the event as not handled, so the handler observes
                  // without ending the command's way to others.
                  if (event->command == toolkit::kHICommandOK) ++*static_cast<int*>(data);
                  return OSStatus{toolkit::eventNotHandledErr};
                },
                {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &prints, nullptr),
            noErr);
  ASSERT_NO_FATAL_FAILURE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto job = cf::MutableDictionary::Create();
    job->set("JobType", Index(c.jobType).get());
    if (c.passcode) job->set("SecurePrintPassword", cf::String::Create(c.passcode).get());
    Put(kJobTypeKey, job.get());
    // The panel is open the whole time, so each case's job type and passcode have to be read from
    // the ticket before the click.
    Read();
    toolkit::Application::Get().clearRecords();
    prints = 0;
    EXPECT_EQ(toolkit::ClickView(print), noErr);
    EXPECT_EQ(prints, c.prints ? 1 : 0);
    const auto& alerts = toolkit::Application::Get().alerts();
    // The count is asserted first, since the next line takes alerts[0] when the print was stopped.
    ASSERT_EQ(alerts.size(), c.prints ? 0u : 1u);
    if (!c.prints) EXPECT_EQ(alerts[0].title, "Secure Print needs a passcode");
  }
}

// An entry of the wrong type reads as absent: the field takes its read default.
TEST_F(PaperOutput, WrongTypedEntriesReadAsAbsent) {
  auto job = cf::MutableDictionary::Create();
  job->set("JobType", cf::String::Create("6").get());
  job->set("UseJobName", cf::String::Create("no").get());
  job->set("SavedJobName", Index(12).get());
  job->set("SecurePrintPassword", Index(1234).get());
  job->set("MediaType", cf::kCFBooleanTrue);
  job->set("DelayedPrintTime", cf::String::Create("tomorrow").get());
  job->set("SaveDisposition", cf::String::Create("keep").get());
  Put(kJobTypeKey, job.get());
  Put(kBookletKey, Index(1).get());
  Put(kFinishingDuplexKey, cf::String::Create("3").get());
  // This one has the right type. kFinishingDuplexKey holds the text "3" and cannot be used, so the
  // popup has to take its 3 from here.
  Put(kPMDuplexingKey, Index(3).get());
  Put("com.ombrel.print.FaxOptions", cf::String::Create("none").get());
  Put("com.ombrel.print.FaxRecipientList", cf::MutableDictionary::Create().get());
  Put(kStockKey, cf::String::Create("Letter").get());
  const long before = Now1904();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Shown(kJobTypePopup), 1);
  EXPECT_TRUE(Find(kTwoSidedPopup)->isLatentlyEnabled());  // booklet layout off
  EXPECT_EQ(Shown(kTwoSidedPopup), 3);                     // from PMDuplexing
  Write();
  const cf::Dictionary* written = JobType();
  EXPECT_EQ(Number(written, "JobType"), 1);
  EXPECT_EQ(Number(written, "MediaType"), 1);
  EXPECT_TRUE(cf::IsTrue(written->get("UseJobName")));
  EXPECT_FALSE(written->contains("SecurePrintPassword"));
  // The text "tomorrow" is not used, so the default of a day from now applies. The lower bound
  // allows five seconds of slack.
  EXPECT_GE(Number(written, "DelayedPrintTime"), before + 86400 - 5);
  EXPECT_FALSE(Flag(kBookletKey));
  EXPECT_EQ(Number(kFinishingDuplexKey), 3);
  // The fax entries were not taken, so none were given back.
  const cf::String* options = nullptr;
  // The text put in above is still there, so the write neither replaced nor removed an entry it
  // could not read.
  EXPECT_EQ(Settings().getString("com.ombrel.print.FaxOptions", &options), noErr);
  ASSERT_TRUE(Stock());
  EXPECT_EQ(Number(Stock(), "Size"), 1);  // the default stock: Letter
}

// Here the whole job type entry has the wrong type, not just a value in it. The write replaces it
// with a fresh dictionary, since there are no unknown entries to carry over.
TEST_F(PaperOutput, JobTypeEntryThatIsNoDictionaryStartsANewOne) {
  Put(kJobTypeKey, cf::String::Create("SecurePrint").get());
  ASSERT_NO_FATAL_FAILURE(Initialize());
  Write();
  ASSERT_TRUE(JobType());
  EXPECT_EQ(Number(JobType(), "JobType"), 1);
}

// Close removes the two summary views and Open builds them again in the same place, with the same
// parent and text. The rest of the panel stays, so a command or a read can arrive while there is
// no summary to fill.
TEST_F(PaperOutput, CloseAndOpenRecreateTheSummaryViews) {
  ASSERT_NO_FATAL_FAILURE(Open());
  toolkit::View* summary = Find(kPaperSummary);
  ASSERT_TRUE(summary && Find(kFinishingSummary));
  // The bounds are copied, because the view behind the pointer does not outlive the Close below.
  const toolkit::Rect paperBounds = summary->bounds();
  const toolkit::Rect finishingBounds = Find(kFinishingSummary)->bounds();
  const std::string shown = SummaryText(kPaperSummary);
  EXPECT_NE(shown.find("- White"), std::string::npos) << shown;

  ASSERT_EQ(ops_->Close(context_), noErr);
  EXPECT_FALSE(Find(kPaperSummary));
  EXPECT_FALSE(Find(kFinishingSummary));
  // A stock command between Close and Open changes the stock, not a view that is gone.
  toolkit::View* stockButton = Find(kStockButton);
  ASSERT_TRUE(stockButton && stockButton->menu());
  // The stock types sit in a submenu under the item with this command. Its position is looked up,
  // as it depends on what else the menu holds.
  const std::uint16_t typeItem = stockButton->menu()->findItemByCommand(FourCC("Styp"));
  ASSERT_NE(typeItem, 0);
  toolkit::Menu* types = stockButton->menu()->submenu(typeItem);
  ASSERT_TRUE(types);
  std::uint16_t transparency = 0;
  // Finds the item by the value it carries, 2 for transparency, since the item order may follow
  // the printer.
  for (std::uint16_t n = 1; n <= types->count(); ++n)
    if (types->itemRefCon(n) == 2) transparency = n;
  ASSERT_NE(transparency, 0);
  (void)toolkit::ProcessCommand(stockButton, FourCC("Styp"), types, transparency);
  Read();  // a reading Sync finds no summary view to fill either

  ASSERT_EQ(ops_->Open(context_), noErr);
  ASSERT_TRUE(Find(kPaperSummary));
  EXPECT_EQ(Find(kPaperSummary)->bounds().x, paperBounds.x);
  EXPECT_EQ(Find(kPaperSummary)->bounds().y, paperBounds.y);
  EXPECT_EQ(Find(kPaperSummary)->bounds().width, paperBounds.width);
  EXPECT_EQ(Find(kPaperSummary)->bounds().height, paperBounds.height);
  EXPECT_EQ(Find(kFinishingSummary)->bounds().y, finishingBounds.y);
  EXPECT_EQ(Find(kPaperSummary)->parent(), pane_->findByID({FourCC("OSgb"), 1}));
  // The transparency chosen while closed is gone again: it was never written, and the Read took
  // the stock from the ticket once more. So the text equals the one from before the Close.
  EXPECT_EQ(SummaryText(kPaperSummary), shown);
  // The stock menu shows its next choice in the new view.
  (void)toolkit::ProcessCommand(stockButton, FourCC("Styp"), types, transparency);
  // The pointer to the button is still good after Close and Open. Had the panel kept a pointer to
  // the old summary view, this choice would not show here.
  EXPECT_NE(SummaryText(kPaperSummary).find("Transparenc"), std::string::npos)
      << SummaryText(kPaperSummary);
}

// Chooses the stock button's submenu item (of the item with command) carrying value, as
// menu tracking does: the command goes to the button with the submenu and item.
void ChooseStock(toolkit::View* button, FourCharCode command, std::uint32_t value) {
  // A failure in this helper ends the helper alone, so its callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(button && button->menu());
  toolkit::Menu* submenu = button->menu()->submenu(button->menu()->findItemByCommand(command));
  ASSERT_TRUE(submenu);
  for (std::uint16_t n = 1; n <= submenu->count(); ++n)
    if (submenu->itemRefCon(n) == value) {
      (void)toolkit::ProcessCommand(button, command, submenu, n);
      // Leaves at the first match, so reaching the end of the loop means that no item has the
      // value.
      return;
    }
  FAIL() << "no stock item with value " << value;
}

// The separators come from the printer choices in the ticket, but the summary names them for
// transparencies alone. Tray3 shows as "Tray 3" while type 2 is chosen and vanishes with type 1.
TEST_F(PaperOutput, StockMenuChoicesAndTheSeparatorsLine) {
  auto ppd = cf::MutableDictionary::Create();
  ppd->set("OBSlipSheetPrint", cf::String::Create("Blank").get());
  ppd->set("OBSlipSheetSource", cf::String::Create("Tray3").get());
  ASSERT_EQ(Settings().setPPDDict(kClient, ppd.get(), false), noErr);
  ASSERT_NO_FATAL_FAILURE(Open());
  toolkit::View* button = Find(kStockButton);
  // The panel's own items follow the stock menus.
  ASSERT_TRUE(button && button->menu());
  EXPECT_NE(button->menu()->findItemByCommand(FourCC("SPac")), 0);
  EXPECT_NE(button->menu()->findItemByCommand(FourCC("Osep")), 0);
  EXPECT_EQ(SummaryText(kPaperSummary).find("Separators"), std::string::npos);

  ASSERT_NO_FATAL_FAILURE(ChooseStock(button, FourCC("Styp"), 2));  // Transparency
  const std::string summary = SummaryText(kPaperSummary);
  EXPECT_NE(summary.find("\n- Separators: Tray 3"), std::string::npos) << summary;
  ASSERT_NO_FATAL_FAILURE(ChooseStock(button, FourCC("Styp"), 1));  // back to plain paper
  EXPECT_EQ(SummaryText(kPaperSummary).find("Separators"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(ChooseStock(button, FourCC("Sclr"), 2));  // Blue
  Write();
  EXPECT_EQ(Choice("MediaColor"), "Blue");
  EXPECT_EQ(Choice("MediaType"), "Standard");
  EXPECT_EQ(Number(Stock(), "Color"), 2);
  // The summary no longer mentions separators for plain paper, yet their choices still go back to
  // the ticket. Hiding the line must not drop the values.
  EXPECT_EQ(Choice("OBSlipSheetPrint"), "Blank");
  EXPECT_EQ(Choice("OBSlipSheetSource"), "Tray3");
}

// The view groups follow the installed finishing hardware: the finishing menu for a
// booklet finisher, else the staple and punch popups for what is installed.
struct FinisherCase {
  const char* name;
  const char* finisher;  // the installed OBFinisher
  const char* punch;     // the installed OBHolePunchUnit
  // Which of the three views should exist. The finishing menu takes the place of both popups, so
  // in no case are all three there.
  bool finishingMenu, staple, punchPopup;
  std::vector<std::string> items;    // of the finishing menu, else of the staple popup
  std::vector<std::string> punches;  // of the punch popup
  // The whole text, compared exactly. The fold line belongs to the booklet finisher, and with no
  // finisher at all the text is empty.
  const char* summary;
};

// The item texts of a popup's or bevel button's menu, "-" for a separator.
std::vector<std::string> ItemsOf(const toolkit::View* view) {
  std::vector<std::string> out;
  const toolkit::Menu* menu = view ? view->menu() : nullptr;
  // A missing view or menu gives an empty list, so a case without a popup can be compared with {}
  // and needs no check of its own.
  for (std::uint16_t n = 1; menu && n <= menu->count(); ++n)
    out.push_back(menu->item(n)->separator ? "-" : menu->itemText(n));
  return out;
}

class FinishingGroups : public PaperOutput, public ::testing::WithParamInterface<FinisherCase> {};

// Takes one printer description, swaps the installed finisher and punch unit in its text, and
// opens the panel on the result. The panel decides on its views as it opens, so all this comes
// before Open.
TEST_P(FinishingGroups, FollowTheInstalledFinisher) {
  const FinisherCase& c = GetParam();
  std::string ppd = testing_support::ReadText(panel_testing::Printer("ombrel-md4410-full"));
  auto install = [&](const std::string& option, const std::string& choice) {
    const std::string line = "*Default" + option + ": ";
    const std::size_t at = ppd.find(line);
    ASSERT_NE(at, std::string::npos);
    // Replaces the line up to its end, whatever choice stood there. The default of an installable
    // option is what counts as installed.
    ppd.replace(at, ppd.find('\n', at) - at, line + choice);
  };
  install("OBFinisher", c.finisher);
  install("OBHolePunchUnit", c.punch);
  // The edited text goes into the test's own directory, and the sample file stays as it is for the
  // other cases.
  testing_support::WriteText(dir_ / "printer.ppd", ppd);
  session_->setCurrentPrinter({"printer", dir_ / "printer.ppd"});
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(Find(kFinishingGroupButton) != nullptr, c.finishingMenu);
  EXPECT_EQ(Find(kStaplePopup) != nullptr, c.staple);
  EXPECT_EQ(Find(kPunchPopup) != nullptr, c.punchPopup);
  // The expected items belong to whichever view the case should have. With no finisher this looks
  // for the staple popup, finds none and compares an empty list with {}.
  EXPECT_EQ(ItemsOf(Find(c.finishingMenu ? kFinishingGroupButton : kStaplePopup)), c.items);
  EXPECT_EQ(ItemsOf(Find(kPunchPopup)), c.punches);
  EXPECT_EQ(SummaryText(kFinishingSummary), c.summary);
  // The groups around them are there whatever is installed.
  EXPECT_TRUE(Find(kStockButton));
  EXPECT_TRUE(Find(kFinishingSummary));
}

// Four printers: a booklet finisher with one menu for everything, a finisher with a staple popup
// and a punch popup, a stapler without a punch, and no finisher. The case names become part of the
// test names, so they have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Printers, FinishingGroups,
    ::testing::Values(FinisherCase{"booklet",
                                   "CClassBooklet",
                                   "HolePunch24",
                                   true,
                                   false,
                                   false,
                                   {"No Staple", "1 Staple", "2 Staples", "-", "No Hole Punch",
                                    "2-Hole Punch", "4-Hole Punch", "-", "Booklet Creation..."},
                                   {},
                                   "- No Staple\n- No Hole Punch\n- No Fold\n"},
                      FinisherCase{"office",
                                   "BClass",
                                   "HolePunch3",
                                   false,
                                   true,
                                   true,
                                   {"None", "1 Staple", "2 Staples"},
                                   {"None", "3-Hole Punch"},
                                   "- No Staple\n- No Hole Punch\n"},
                      FinisherCase{"stapler",
                                   "CClass",
                                   "None",
                                   false,
                                   true,
                                   false,
                                   {"None", "1 Staple", "2 Staples"},
                                   {},
                                   "- No Staple\n"},
                      FinisherCase{"none", "None", "None", false, false, false, {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

using window_pixels::Box;
using window_pixels::Pixels;

// Each picture is drawn from the bundle's pictures and changes with its choice.
TEST_F(PaperOutput, PicturesFollowTheChoices) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct Case {
    const char* name;
    std::int32_t picture, popup, value;
  } const cases[] = {{"job type", kJobTypePicture, kJobTypePopup, 6},
                     {"two-sided", kTwoSidedPicture, kTwoSidedPopup, 3},
                     {"colour", kColorPicture, kColorPopup, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Box before = Pixels(window_, Find(c.picture));
    // Two empty areas would also be equal in shape, so each picture first has to show more than 50
    // painted pixels. The comparison then proves that another picture is drawn.
    EXPECT_GT(before.painted, 50);
    Choose(c.popup, c.value);
    const Box after = Pixels(window_, Find(c.picture));
    EXPECT_GT(after.painted, 50);
    EXPECT_NE(before.pixels, after.pixels);
  }
}

// Choosing a job type that needs more opens its dialog at once, and what the dialog
// hands back reaches the ticket at the next writing Sync; Setup opens it again.
TEST_F(PaperOutput, TheJobTypesDialogOpensAtOnceAndFillsTheTicket) {
  // The saved job dialog remembers what was typed, and this sends its history to the test's
  // directory.
  setenv("OMBREL_PREFERENCES_DIR", dir_.path().c_str(), 1);
  struct Case {
    const char* name;
    std::int32_t jobType;
    const char* script;
    const char* key;  // a string entry of the job type, or null
    const char* value;
  };
  const Case cases[] = {
      {"secure print", 6,
       "in \"SecurePrint\": type \"4711\" into \"Passcode:\"\n"
       "type \"4711\" into \"Confirm Passcode:\"\nclick \"OK\"\n",
       "SecurePrintPassword", "4711"},
      {"saved job", 3,
       "in \"withPasscode\": type \"Plans\" into \"Job Name:\"\n"
       "type \"17\" into \"Mailbox (1-200):\"\nclick \"OK\"\n",
       "SavedJobLocation", "17"},
      {"delayed print", 7, "in \"DelayedPrint\": click \"OK\"\n", nullptr, nullptr},
      {"setup opens the secure print dialog again", 6,
       "in \"SecurePrint\": key escape\nin \"SecurePrint\": click \"Cancel\"\n",
       "SecurePrintPassword", "4711"},
  };
  ASSERT_NO_FATAL_FAILURE(Open());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    ASSERT_EQ(toolkit::ParseScript(c.script, "t.txt", {}, &actions, &error), noErr) << error;
    toolkit::ScriptedUser user("t.txt", std::move(actions));
    // Has to be in place before the popup changes, because the dialog opens inside Choose and
    // waits there for its events.
    toolkit::Application::Get().setEventSource(&user);
    // Goes by way of normal print, so that the next choice is always a change of job type, even
    // when the popup already shows the wanted one.
    Choose(kJobTypePopup, 1);
    Choose(kJobTypePopup, c.jobType);
    // Actions left after the first dialog are meant for Setup. In the last case the escape key
    // closes the dialog Choose opened, and this click opens the second one for Cancel.
    if (!user.done()) EXPECT_EQ(toolkit::ClickView(Find(kSetupButton)), noErr);
    toolkit::Application::Get().setEventSource(nullptr);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(user.failure(), "");
    Write();
    EXPECT_EQ(Number(JobType(), "JobType"), c.jobType);
    if (c.key) {
      // In the last case both dialogs are cancelled and 4711 is still expected. The panel has kept
      // it since the first case, although the delayed print in between wrote a ticket without it.
      const cf::String* value = JobType()->get<cf::String>(c.key);
      ASSERT_TRUE(value);
      EXPECT_EQ(value->str(), c.value);
    }
  }
  unsetenv("OMBREL_PREFERENCES_DIR");
}

// The finishing menu of the booklet finisher: each choice is checked, summarised and
// written, and a choice clears what it excludes.
TEST_F(PaperOutput, FinishingMenuChoicesReachTheTicket) {
  ASSERT_NO_FATAL_FAILURE(Open());
  toolkit::View* menu = Find(kFinishingGroupButton);
  ASSERT_TRUE(menu && menu->menu());
  auto choose = [&](const char* text) {
    // The assertion stops a text that is not found from being passed on as item 0.
    const std::uint16_t item = menu->menu()->findItemByText(text);
    ASSERT_NE(item, 0) << text;
    ASSERT_EQ(toolkit::ChooseMenuItem(menu, item), noErr);
  };
  auto checked = [&] {
    std::vector<std::string> out;
    for (std::uint16_t n = 1; n <= menu->menu()->count(); ++n)
      if (menu->menu()->isItemChecked(n)) out.push_back(menu->menu()->itemText(n));
    // Collects all checked items in menu order, so an item left checked by mistake shows as an
    // extra entry.
    return out;
  };
  EXPECT_EQ(checked(), (std::vector<std::string>{"No Staple", "No Hole Punch"}));
  ASSERT_NO_FATAL_FAILURE(choose("2 Staples"));
  ASSERT_NO_FATAL_FAILURE(choose("4-Hole Punch"));
  EXPECT_EQ(checked(), (std::vector<std::string>{"2 Staples", "4-Hole Punch"}));
  EXPECT_EQ(SummaryText(kFinishingSummary), "- 2 Staples\n- 4-Hole Punch\n- No Fold\n");
  Write();
  EXPECT_EQ(Choice("StapleLocation"), "DualPortrait");  // portrait pages
  EXPECT_EQ(Choice("OBPunch"), "4HolePunch");
  EXPECT_EQ(Number("com.ombrel.print.FinishingOptions"), 30);
  ASSERT_NO_FATAL_FAILURE(choose("No Staple"));
  Write();
  EXPECT_EQ(Choice("StapleLocation"), "None");
  EXPECT_EQ(Choice("OBPunch"), "4HolePunch");

  // A landscape page turns the staple and the holes with it.
  ASSERT_NO_FATAL_FAILURE(choose("1 Staple"));
  print::Ticket* format = session_->ticket(print::kPMPageFormatTicketName);
  ASSERT_TRUE(format);
  // Changes the page format ticket behind the panel's back, as a page setup would. Until the next
  // read the panel has no news of it.
  ASSERT_EQ(
      format->setValue(kClient, "com.apple.print.PageFormat.PMOrientation", Index(2).get(), false),
      noErr);
  // Puts "1 Staple" in the ticket first. Without this the Read below would bring back the "None"
  // written earlier, and the choice would be lost.
  Write();
  Read();
  Write();
  // The user's choice stays one staple, and just its name for the printer turns from portrait to
  // landscape. The read below maps the landscape names back to the same two menu items.
  EXPECT_EQ(Choice("StapleLocation"), "SingleLandscape");
  EXPECT_EQ(Choice("OBPunch"), "4HolePunchLandscape");
  Read();
  EXPECT_EQ(checked(), (std::vector<std::string>{"1 Staple", "4-Hole Punch"}));
}

// Booklet creation from the finishing menu: the booklet dialog's answer makes the job a
// folded, stapled booklet printed on the short edge; a staple afterwards undoes it.
TEST_F(PaperOutput, BookletCreationTurnsTheJobIntoABooklet) {
  ASSERT_NO_FATAL_FAILURE(Open());
  toolkit::View* menu = Find(kFinishingGroupButton);
  ASSERT_TRUE(menu && menu->menu());
  std::vector<toolkit::ScriptAction> actions;
  std::string error;
  ASSERT_EQ(toolkit::ParseScript("in \"BookletCreation\": click 'OBkl'/4\nclick 'OBkl'/7\n"
                                 "click \"OK\"\n",
                                 "b.txt", {}, &actions, &error),
            noErr)
      << error;
  toolkit::ScriptedUser user("b.txt", std::move(actions));
  // Installed before the menu item is chosen, since that choice opens the dialog and waits for
  // events.
  toolkit::Application::Get().setEventSource(&user);
  ASSERT_EQ(toolkit::ChooseMenuItem(menu, menu->menu()->findItemByText("Booklet Creation...")),
            noErr);
  toolkit::Application::Get().setEventSource(nullptr);
  EXPECT_TRUE(user.done());
  EXPECT_EQ(user.failure(), "");

  std::vector<std::string> checked;
  for (std::uint16_t n = 1; n <= menu->menu()->count(); ++n)
    if (menu->menu()->isItemChecked(n)) checked.push_back(menu->menu()->itemText(n));
  // Booklet creation excludes both groups, so even "No Staple" and "No Hole Punch" lose their
  // check marks.
  EXPECT_EQ(checked, (std::vector<std::string>{"Booklet Creation..."}));
  EXPECT_EQ(SummaryText(kFinishingSummary), "- Booklet Fold and Staple\n- Booklet Layout\n");
  EXPECT_FALSE(Find(kTwoSidedPopup)->isLatentlyEnabled());
  EXPECT_EQ(Shown(kTwoSidedPopup), 2);
  Write();
  EXPECT_TRUE(Flag(kBookletKey));
  EXPECT_EQ(Number("com.ombrel.print.FinishingOptions"), 24);
  EXPECT_EQ(Number("com.ombrel.print.FinishingBindValue"), 1);
  // The popup shows 2 and is disabled, yet 3 is written: a folded booklet is printed on the short
  // edge. Booklet layout without the finisher's fold writes the 2 it shows, so the value cannot
  // simply be taken from the popup.
  EXPECT_EQ(Number(kFinishingDuplexKey), 3);
  EXPECT_EQ(Choice("Duplex"), "DuplexTumble");
  EXPECT_EQ(Choice("OBFold"), "BiFoldStaple");
  // The staples belong to the fold, BiFoldStaple. A staple location beside it would ask for a
  // second staple.
  EXPECT_EQ(Choice("StapleLocation"), "None");
  EXPECT_EQ(Number("com.ombrel.print.Gutter"), 24);

  // A corner staple and a booklet exclude each other, so this choice takes back all that booklet
  // creation set: the layout flag, the fold, the short edge and the lock on the two-sided popup.
  ASSERT_EQ(toolkit::ChooseMenuItem(menu, menu->menu()->findItemByText("1 Staple")), noErr);
  EXPECT_TRUE(Find(kTwoSidedPopup)->isLatentlyEnabled());
  Write();
  EXPECT_FALSE(Flag(kBookletKey));
  EXPECT_EQ(Number("com.ombrel.print.FinishingOptions"), 4);
  EXPECT_EQ(Number(kFinishingDuplexKey), 2);
  EXPECT_EQ(Choice("OBFold"), "None");
  EXPECT_EQ(Choice("StapleLocation"), "SinglePortrait");
}

}  // namespace
