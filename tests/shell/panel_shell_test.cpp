// The panel shell driven as a print dialog drives it, through the test copy of the
// features bundle whose panels log what reaches them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/plugin_loader.h"
#include "platform/cf/diagnostics.h"
#include "platform/cf/plist.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/modal.h"
#include "test_support.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteText;

// Signature of the shell's own views; together with an id it finds the pane, the popup and the
// arrow buttons in the window. The panels' panes carry the signature OSgb instead, with the
// panel's number as id.
constexpr OSType kShell = FourCC("Oshl");
// The job type is picked by its menu text, so this must match the item in the test panel's menu
// exactly.
constexpr char kSecurePrint[] = "Secure Print";

// Splits the test panels' log into its lines.
std::vector<std::string> Lines(const std::string& text) {
  // Only text that ends in a newline counts as a line: "a\nb\n" gives a and b, while a tail
  // without a newline is dropped. An empty log gives an empty vector.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

// A print dialog: a window with the extension's pane and Print and Cancel buttons, a
// session on a printer, and the shell loaded from the test bundle.
class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpFacts();
    WriteText(dir_ / "printer.ppd", Ppd("Ombrel"));
    session_.setCurrentPrinter({"printer", dir_ / "printer.ppd"});
    ASSERT_NO_FATAL_FAILURE(SetUpWindow());
    // The application object is shared by the whole process, so alerts and help requests from an
    // earlier test are dropped before any are counted.
    toolkit::Application::Get().clearRecords();
    // The sink captures this and collects the shell's messages. The previous sink is kept because
    // TearDown must put it back before the fixture is destroyed.
    previousSink_ = cf::SetDiagnosticSink([this](std::string_view line) { diagnostics_ += line; });
  }

  // The console user, the computer's name and a routing table whose default route goes
  // through the loopback interface.
  void SetUpFacts() {
    setenv("OMBREL_CONSOLE_USER", "alice", 1);
    // The name holds a UTF-8 letter outside ASCII, U+00FC, so the tests also see that it reaches
    // the ticket unharmed.
    setenv("OMBREL_COMPUTER_NAME", "B\xC3\xBCro-Rechner", 1);
    WriteText(dir_ / "route",
              "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
              "lo\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\n");
    setenv("OMBREL_ROUTE_TABLE", (dir_ / "route").c_str(), 1);
  }

  // Kept apart from SetUp because some tests dispose of the window and need a fresh one for a
  // second dialog. Its assertions only leave this function, so callers that must stop on failure
  // wrap it in ASSERT_NO_FATAL_FAILURE.
  void SetUpWindow() {
    window_ = toolkit::CreateNewWindow("Print", "Print", toolkit::WindowClass::kDocument,
                                       {0, 0, 600, 600});
    ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {20, 20, 560, 500}, &pane_), noErr);
    ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kPushButton,
                                  {480, 540, 80, 20}, &print_),
              noErr);
    print_->setCommand(toolkit::kHICommandOK);
    ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kPushButton,
                                  {380, 540, 80, 20}, &cancel_),
              noErr);
    window_->setDefaultButton(print_);
    window_->setCancelButton(cancel_);
    // The dialog prints when the Print button's command reaches the window.
    ASSERT_EQ(
        toolkit::InstallEventHandler(window_, CountPrints,
                                     {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}},
                                     &prints_, nullptr),
        noErr);
  }

  void TearDown() override {
    // The order matters: Terminate calls into the plug-in's code, so it has to run before the
    // plug-in is released, and the window that holds the pane goes last. A test that has already
    // terminated left context_ null and is skipped here.
    if (context_) Terminate();
    plugin_.reset();
    toolkit::DisposeWindow(window_);
    cf::SetDiagnosticSink(previousSink_);
    for (const char* name : {"OMBREL_CONSOLE_USER", "OMBREL_COMPUTER_NAME", "OMBREL_ROUTE_TABLE",
                             "OMBREL_TEST_PANELS_MISSING", "OMBREL_TEST_PANELS_FAILING"})
      unsetenv(name);
  }

  static std::string Ppd(const std::string& maker) {
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageEncoding: ISOLatin1\n"
           "*Manufacturer: \"" +
           maker + "\"\n*ModelName: \"Test\"\n";
  }

  static OSStatus CountPrints(toolkit::EventHandlerCallRef, toolkit::Event* event, void* data) {
    // Counts only the OK command and then reports the event as not handled, so counting does not
    // change how the event travels. The data pointer is the fixture's prints_.
    if (event->command == toolkit::kHICommandOK) ++*static_cast<int*>(data);
    return toolkit::eventNotHandledErr;
  }

  void Load(const std::string& bundle = std::string(SHELL_TEST_PLUGINS) +
                                        "/ombrelfeatures.plugin") {
    std::string error;
    plugin_ = host::LoadPlugIn(bundle, &error);
    ASSERT_TRUE(plugin_) << error;
    ops_ = plugin_->interface()->vtable;
    // Each entry is checked once here, so the tests can call through the table without testing for
    // null.
    ASSERT_TRUE(ops_->Prologue && ops_->Initialize && ops_->Sync && ops_->GetSummaryText &&
                ops_->Open && ops_->Close && ops_->Terminate);
    // The test panels export two plain functions to read and clear their log. The pointers belong
    // to this loaded bundle, so a test that resets plugin_ has to call Load again before it uses
    // them.
    clearLog_ = reinterpret_cast<void (*)()>(
        plugin_->bundle().functionPointerForName("TestPanelsClearLog"));
    log_ = reinterpret_cast<const char* (*)()>(
        plugin_->bundle().functionPointerForName("TestPanelsLog"));
    ASSERT_TRUE(clearLog_ && log_);
    // Starts each load with an empty log, so that lines from an earlier use of the panels cannot
    // appear in the first TakeLog.
    clearLog_();
  }

  OSStatus Prologue() {
    OSType creator = 0;
    const cf::String* kind = nullptr;
    const cf::String* title = nullptr;
    std::uint32_t maxH = 0, maxV = 0;
    const OSStatus err = ops_->Prologue(&context_, &creator, &kind, &title, &maxH, &maxV);
    // The title comes back with a reference that the caller owns, so it is adopted, not retained.
    // The kind is only copied into a string and its object is not released here.
    title_ = cf::Ref<const cf::String>::Adopt(title);
    kind_ = kind ? kind->str() : "";
    creator_ = creator;
    maxH_ = maxH;
    maxV_ = maxV;
    return err;
  }
  OSStatus Initialize() {
    print::PMPDEFlags flags = 0;
    return ops_->Initialize(context_, &flags, nullptr, pane_, &session_);
  }
  // Prologue, Initialize and Open, as the dialog does when the pane is first shown.
  void Start() {
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_EQ(Prologue(), noErr);
    ASSERT_EQ(Initialize(), noErr);
    ASSERT_EQ(ops_->Open(context_), noErr);
  }
  void Terminate() {
    EXPECT_EQ(ops_->Terminate(context_, noErr), noErr);
    // Cleared so that TearDown does not terminate the same context a second time.
    context_ = nullptr;
  }

  std::vector<std::string> TakeLog() {
    // The lines are copied into strings before the log is cleared, since log_ only lends a pointer
    // to its text. Each call therefore returns just what was logged since the last one.
    auto lines = Lines(log_());
    clearLog_();
    return lines;
  }
  toolkit::View* Find(OSType signature, std::int32_t id) {
    // Returns null when the window has no such view, so a test can check for absence with
    // EXPECT_FALSE.
    toolkit::View* view = nullptr;
    return toolkit::FindViewByID(window_, {signature, id}, &view) == noErr ? view : nullptr;
  }
  toolkit::View* Popup() { return Find(kShell, 16); }
  // The number of the one visible panel pane, 0 for none, -1 for more than one.
  int ShownPanel() {
    int shown = 0;
    for (int n = 1; n <= 4; ++n) {
      toolkit::View* pane = Find(FourCC("OSgb"), n);
      // A second visible pane turns the number into -1, and it stays -1 after that: with panes 2
      // and 3 visible the value goes 0, 2, -1. Latent visibility asks about the pane's own state
      // rather than whether the window is on screen.
      if (pane && pane->isLatentlyVisible()) shown = shown ? -1 : n;
    }
    return shown;
  }
  print::Ticket& Settings() { return *session_.ticket(print::kPMPrintSettingsTicketName); }
  std::string Entry(const char* key) {
    const cf::String* value = nullptr;
    return Settings().getString(key, &value) == noErr ? value->str() : "<none>";
  }

  TempDir dir_;
  print::Session session_;
  toolkit::Window* window_ = nullptr;
  toolkit::View* pane_ = nullptr;
  toolkit::View* print_ = nullptr;
  toolkit::View* cancel_ = nullptr;
  int prints_ = 0;
  std::string diagnostics_;
  cf::DiagnosticSink previousSink_;

  std::unique_ptr<host::LoadedPlugIn> plugin_;
  const print::PlugInIntfVTable* ops_ = nullptr;
  void (*clearLog_)() = nullptr;
  const char* (*log_)() = nullptr;
  print::PMPDEContext context_ = nullptr;
  cf::Ref<const cf::String> title_;
  std::string kind_;
  OSType creator_ = 0;
  std::uint32_t maxH_ = 0, maxV_ = 0;
};

using Lines_ = std::vector<std::string>;

TEST_F(Dialog, CallSequenceReachesEveryPanelInOrder) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(Prologue(), noErr);
  EXPECT_EQ(title_->str(), "Printer Features");
  EXPECT_EQ(kind_, "com.ombrel.print.pde.ombrelfeatureskind");
  EXPECT_EQ(creator_, FourCC("pde "));
  EXPECT_EQ(maxH_, 540u);
  EXPECT_EQ(maxV_, 491u);
  EXPECT_EQ(TakeLog(), (Lines_{"PaperOutput.Prologue", "ImageOptions.Prologue",
                               "BookletWatermark.Prologue", "Advanced.Prologue"}));

  ASSERT_EQ(Initialize(), noErr) << diagnostics_;
  // The panels are all initialised before the first one is synced. The number in the log is the
  // direction: 1 reads the ticket into the panel, 0 writes the panel into the ticket.
  EXPECT_EQ(TakeLog(),
            (Lines_{"PaperOutput.Initialize", "ImageOptions.Initialize",
                    "BookletWatermark.Initialize", "Advanced.Initialize", "PaperOutput.Sync(1)",
                    "ImageOptions.Sync(1)", "BookletWatermark.Sync(1)", "Advanced.Sync(1)"}));
  EXPECT_EQ(ShownPanel(), 0);

  // The first Open builds the chooser and shows panel 1; nobody was shown before it.
  ASSERT_EQ(ops_->Open(context_), noErr);
  // On the first Open no panel was shown before, so there is nothing to write back: the log holds
  // four reads and no Sync(0).
  EXPECT_EQ(TakeLog(), (Lines_{"PaperOutput.Open", "ImageOptions.Open", "BookletWatermark.Open",
                               "Advanced.Open", "PaperOutput.Sync(1)", "ImageOptions.Sync(1)",
                               "BookletWatermark.Sync(1)", "Advanced.Sync(1)"}));
  ASSERT_TRUE(Find(kShell, 10));
  EXPECT_EQ(Find(kShell, 10)->parent(), pane_);
  ASSERT_TRUE(Popup());
  ASSERT_EQ(Popup()->menu()->count(), 4);
  // The menu shows the panels' titles, which can differ from the names in the log: item 3 reads
  // Layout/Watermark, while its panel logs as BookletWatermark.
  EXPECT_EQ(Popup()->menu()->itemText(1), "Paper/Output");
  EXPECT_EQ(Popup()->menu()->itemText(3), "Layout/Watermark");
  EXPECT_EQ(Popup()->maximum(), 4);
  EXPECT_EQ(Popup()->value(), 1);
  EXPECT_EQ(ShownPanel(), 1);
  EXPECT_EQ(Find(FourCC("OSgb"), 1)->parent(), Find(kShell, 17));
  EXPECT_TRUE(Find(kShell, 1966)->isVisible());
  EXPECT_EQ(Find(kShell, 1967)->imageName(), "ButtonGraphic_MacDown.png");

  // The outputs start as a non-null dummy address, so the null checks below pass only if the call
  // really wrote to them.
  const cf::Array* titles = reinterpret_cast<const cf::Array*>(1);
  const cf::Array* values = reinterpret_cast<const cf::Array*>(1);
  EXPECT_EQ(ops_->GetSummaryText(context_, &titles, &values), noErr);
  EXPECT_EQ(titles, nullptr);
  EXPECT_EQ(values, nullptr);
  // Each of the four panels is asked for its summary even though the shell itself returns none.
  EXPECT_EQ(TakeLog().size(), 4u);

  EXPECT_EQ(ops_->Close(context_), noErr);
  EXPECT_EQ(TakeLog(), (Lines_{"PaperOutput.Close", "ImageOptions.Close", "BookletWatermark.Close",
                               "Advanced.Close"}));
  Terminate();
  EXPECT_EQ(TakeLog(), (Lines_{"PaperOutput.Terminate", "ImageOptions.Terminate",
                               "BookletWatermark.Terminate", "Advanced.Terminate"}));
}

TEST_F(Dialog, SwitchingWritesTheLeftPanelFirstAndRereadsTheOthers) {
  ASSERT_NO_FATAL_FAILURE(Start());
  TakeLog();
  ASSERT_EQ(toolkit::ChooseMenuItem(Popup(), 3), noErr);
  // The panel being left writes first, so the others read a ticket that already holds its values.
  // In the opposite order they would show stale settings.
  EXPECT_EQ(TakeLog(), (Lines_{"PaperOutput.Sync(0)", "ImageOptions.Sync(1)",
                               "BookletWatermark.Sync(1)", "Advanced.Sync(1)"}));
  EXPECT_EQ(ShownPanel(), 3);
  EXPECT_TRUE(Find(kShell, 15)->isLatentlyVisible());

  // The item of the panel already shown changes nothing.
  ASSERT_EQ(toolkit::ChooseMenuItem(Popup(), 3), noErr);
  // An empty log means that choosing the current item neither writes nor rereads.
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(ShownPanel(), 3);
}

TEST_F(Dialog, NextAndPreviousWrapAtBothEnds) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Step {
    const char* how;
    int shown;
  };
  // The walk starts on panel 1. Going back from 1 wraps to 4 and going forward from 4 wraps to 1;
  // both ends are crossed by button, and the backward wrap also by command.
  const Step steps[] = {{"previous", 4}, {"next", 1}, {"next", 2},         {"next cmd", 3},
                        {"next cmd", 4}, {"next", 1}, {"previous cmd", 4}, {"previous", 3}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.how);
    const std::string how = s.how;
    if (how == "next") EXPECT_EQ(toolkit::ClickView(Find(kShell, 1967)), noErr);
    if (how == "previous") EXPECT_EQ(toolkit::ClickView(Find(kShell, 1966)), noErr);
    // The arrow commands switch and still go on to the dialog.
    if (how == "next cmd")
      EXPECT_EQ(toolkit::ProcessCommand(window_, FourCC("OFup")), toolkit::eventNotHandledErr);
    // OFdn goes to the previous panel and OFup to the next, so the popup's number falls with "dn"
    // and rises with "up".
    if (how == "previous cmd")
      EXPECT_EQ(toolkit::ProcessCommand(window_, FourCC("OFdn")), toolkit::eventNotHandledErr);
    EXPECT_EQ(ShownPanel(), s.shown);
    EXPECT_EQ(Popup()->value(), s.shown);
  }
}

TEST_F(Dialog, OnePanelStaysWhereItIs) {
  // Set before Start, because the set of panels is decided while the shell starts. The value is a
  // comma-separated list of panel entry points, which leaves only Paper/Output.
  setenv("OMBREL_TEST_PANELS_MISSING",
         "GetImageOptionsPanelInterface,GetBookletWatermarkPanelInterface,"
         "GetAdvancedPanelInterface",
         1);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(Popup()->menu()->count(), 1);
  // With one panel, next and previous both wrap onto the panel itself, which has to stay visible
  // with the popup still on 1.
  EXPECT_EQ(toolkit::ClickView(Find(kShell, 1967)), noErr);
  EXPECT_EQ(ShownPanel(), 1);
  EXPECT_EQ(toolkit::ClickView(Find(kShell, 1966)), noErr);
  EXPECT_EQ(ShownPanel(), 1);
  EXPECT_EQ(Popup()->value(), 1);
}

TEST_F(Dialog, OpenAgainShowsThePanelChosenLastAndANewDialogStartsOnOne) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // A choice other than the first panel, so that reopening on panel 2 can be told apart from
  // starting over.
  ASSERT_EQ(toolkit::ChooseMenuItem(Popup(), 2), noErr);
  ASSERT_EQ(ops_->Close(context_), noErr);
  TakeLog();
  ASSERT_EQ(ops_->Open(context_), noErr);
  EXPECT_EQ(ShownPanel(), 2);
  EXPECT_EQ(Popup()->value(), 2);
  // A later Open only forwards Open, then shows the panel again.
  EXPECT_EQ(TakeLog(), (Lines_{"PaperOutput.Open", "ImageOptions.Open", "BookletWatermark.Open",
                               "Advanced.Open", "ImageOptions.Sync(0)", "PaperOutput.Sync(1)",
                               "BookletWatermark.Sync(1)", "Advanced.Sync(1)"}));
  Terminate();

  // The next dialog of this process: a new window, and panel 1 again.
  toolkit::DisposeWindow(window_);
  // The plug-in stays loaded between the two dialogs, so a panel choice remembered beyond
  // Terminate would show up here as panel 2. The old window is gone, and this call replaces the
  // pointers to it and to its views.
  ASSERT_NO_FATAL_FAILURE(SetUpWindow());
  ASSERT_EQ(Prologue(), noErr);
  ASSERT_EQ(Initialize(), noErr);
  ASSERT_EQ(ops_->Open(context_), noErr);
  EXPECT_EQ(ShownPanel(), 1);
}

// Sync writes the panel shown last after all others, so its value wins.
TEST_F(Dialog, ThePanelShownLastWinsASharedEntry) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(toolkit::ChooseMenuItem(Popup(), 2), noErr);
  TakeLog();
  ASSERT_EQ(ops_->Sync(context_, &session_, 0), noErr);
  // With panel 2 shown the order is 1, 3, 4 and then 2, not 1 to 4. Each test panel writes the
  // same entry, so whichever writes last can be read from the ticket.
  EXPECT_EQ(TakeLog(), (Lines_{"PaperOutput.Sync(0)", "BookletWatermark.Sync(0)",
                               "Advanced.Sync(0)", "ImageOptions.Sync(0)"}));
  EXPECT_EQ(Entry("com.ombrel.print.TestLastWriter"), "ImageOptions");

  // The same check with another panel shows that the winner follows the popup and is not fixed by
  // position.
  ASSERT_EQ(toolkit::ChooseMenuItem(Popup(), 1), noErr);
  ASSERT_EQ(ops_->Sync(context_, &session_, 0), noErr);
  EXPECT_EQ(Entry("com.ombrel.print.TestLastWriter"), "PaperOutput");
}

TEST_F(Dialog, WritingSyncAddsClientInformation) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Two entries are planted by hand: one that a writing sync must remove and one that it must
  // replace. The reading sync below has to leave both as they are.
  ASSERT_EQ(Settings().setBoolean("x", "com.ombrel.print.RotateBooklet180Degrees", true, false),
            noErr);
  ASSERT_EQ(Settings().setString("x", "com.ombrel.print.ClientInformation.UserName", "old", false),
            noErr);

  // Reading never touches the client information.
  ASSERT_EQ(ops_->Sync(context_, &session_, 1), noErr);
  EXPECT_EQ(Entry("com.ombrel.print.ClientInformation.UserName"), "old");
  EXPECT_FALSE(Settings().containsItem("com.ombrel.print.ControllerInformation.ControllerFamily"));
  EXPECT_TRUE(Settings().containsItem("com.ombrel.print.RotateBooklet180Degrees"));

  ASSERT_EQ(ops_->Sync(context_, &session_, 0), noErr);
  EXPECT_EQ(Entry("com.ombrel.print.ControllerInformation.ControllerFamily"), "Green");
  EXPECT_EQ(Entry("com.ombrel.print.ControllerInformation.ControllerVersion"), "7.0");
  EXPECT_EQ(Entry("com.ombrel.print.ClientInformation.UserName"), "alice");
  EXPECT_EQ(Entry("com.ombrel.print.ClientInformation.ComputerName"), "B\xC3\xBCro-Rechner");
  EXPECT_EQ(Entry("com.ombrel.print.ClientInformation.IPAddress"), "127.0.0.1");
  // The ticket records "S" as the client of this entry, and the entry stays unlocked, so a later
  // session can overwrite or remove it.
  EXPECT_EQ(Settings().clientOf("com.ombrel.print.ClientInformation.IPAddress"), "S");
  EXPECT_FALSE(Settings().isLocked("com.ombrel.print.ClientInformation.IPAddress"));
  EXPECT_FALSE(Settings().containsItem("com.ombrel.print.RotateBooklet180Degrees"));
  const cf::Dictionary* opif = nullptr;
  ASSERT_EQ(Settings().getDictionary("com.ombrel.print.OPIFOptions", &opif), noErr);
  // The count is checked with the names below, so an extra option would fail as well as an absent
  // one.
  EXPECT_EQ(opif->count(), 3);
  for (const char* key : {"OPIFOptionCovers", "OPIFOptionExceptions", "OPIFOptionInserts"})
    EXPECT_TRUE(cf::IsTrue(opif->get(key))) << key;

  // The facts are the system's at the start of the dialog session: a change while the
  // dialog is open is seen by the next one.
  setenv("OMBREL_CONSOLE_USER", "bob", 1);
  ASSERT_EQ(ops_->Sync(context_, &session_, 0), noErr);
  EXPECT_EQ(Entry("com.ombrel.print.ClientInformation.UserName"), "alice");

  // Facts that cannot be had remove what an earlier session's write left.
  struct Case {
    const char* name;
    const char* variable;
    const char* value;
    const char* key;
  };
  // The bytes C3 BF decode to U+00FF, one past the highest character accepted, U+00FE; the
  // fixture's own name with U+00FC is below it and is written. One case goes just over the limit
  // and another far over it, with characters such as U+5370.
  const Case cases[] = {
      {"a name above U+00FE", "OMBREL_COMPUTER_NAME", "\xE5\x8D\xB0\xE5\x88\xB7\xE6\xA9\x9F",
       "com.ombrel.print.ClientInformation.ComputerName"},
      {"a name with U+00FF", "OMBREL_COMPUTER_NAME", "caf\xC3\xBF",
       "com.ombrel.print.ClientInformation.ComputerName"},
      {"no default route", "OMBREL_ROUTE_TABLE", "",
       "com.ombrel.print.ClientInformation.IPAddress"},
      {"no console user", "OMBREL_CONSOLE_USER", "", "com.ombrel.print.ClientInformation.UserName"},
  };
  WriteText(dir_ / "empty-route", "Iface\tDestination\tGateway\tFlags\n");
  // A new dialog session that writes the ticket once, with the facts of now.
  auto writeInNewSession = [&] {
    // The old context has to end first, since the facts are taken once per dialog session. A
    // failed assertion only leaves the lambda, which is why its calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE.
    Terminate();
    ASSERT_EQ(Prologue(), noErr);
    ASSERT_EQ(Initialize(), noErr);
    ASSERT_EQ(ops_->Sync(context_, &session_, 0), noErr);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A first write with good facts puts the entry into the ticket. Without it the check for
    // absence would also pass if the shell merely skipped the entry and left an old one standing.
    ASSERT_NO_FATAL_FAILURE(writeInNewSession());
    ASSERT_TRUE(Settings().containsItem(c.key)) << "written before";
    // The route case cannot carry its value in the table, because the file's path is known only
    // once the temporary directory exists.
    const std::string value =
        std::string(c.variable) == "OMBREL_ROUTE_TABLE" ? dir_ / "empty-route" : c.value;
    setenv(c.variable, value.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(writeInNewSession());
    EXPECT_FALSE(Settings().containsItem(c.key));
    // Puts the good facts back so that the next case changes just one of them.
    SetUpFacts();
  }
  setenv("OMBREL_CONSOLE_USER", "bob", 1);
  ASSERT_NO_FATAL_FAILURE(writeInNewSession());
  EXPECT_EQ(Entry("com.ombrel.print.ClientInformation.UserName"), "bob");
}

TEST_F(Dialog, AForeignPrinterFailsInitializeAndTheRestIsHarmless) {
  // Replaces the file at the path that SetUp gave to the session. It has to happen before
  // Initialize, which refuses the printer for its manufacturer.
  WriteText(dir_ / "printer.ppd", Ppd("Another Maker"));
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(Prologue(), noErr);
  // Drops the four Prologue lines, so that the empty log checked below speaks only of the calls
  // after it.
  TakeLog();
  EXPECT_EQ(Initialize(), -9530);
  EXPECT_EQ(diagnostics_, "Initialize()::GetTicketFromSession() failed.\n");
  // The dialog may still open, sync and close the pane: no panel was initialised.
  EXPECT_EQ(ops_->Open(context_), noErr);
  EXPECT_EQ(ops_->Sync(context_, &session_, 1), noErr);
  EXPECT_EQ(ops_->Sync(context_, &session_, 0), noErr);
  EXPECT_EQ(ops_->Close(context_), noErr);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_FALSE(Find(kShell, 10));
  // The shell's own entries are held back too: a writing sync after a failed Initialize adds no
  // controller information.
  EXPECT_FALSE(Settings().containsItem("com.ombrel.print.ControllerInformation.ControllerFamily"));
  Terminate();
  // Terminate still reaches the four panels, because their Prologue succeeded and has to be paired
  // even though Initialize never ran.
  EXPECT_EQ(TakeLog().size(), 4u);
}

// A copy of the test bundle whose shell layout is the given text (none when null): every
// other resource and the executable are those of the test bundle.
std::string BundleWithShellLayout(const TempDir& dir, const char* layout) {
  namespace fs = std::filesystem;
  const fs::path from = fs::path(SHELL_TEST_PLUGINS) / "ombrelfeatures.plugin/Contents";
  const fs::path to = fs::path(dir.path()) / "ombrelfeatures.plugin/Contents";
  fs::create_directories(to / "Resources");
  fs::copy_file(from / "Info.plist", to / "Info.plist");
  // The executable's directory is linked, not copied, so the copy runs the same code as the test
  // bundle and differs only in its layout.
  fs::create_directory_symlink(from / "Linux", to / "Linux");
  // Resources are linked one by one rather than as a directory, since one of them must be left out
  // or replaced without touching the source bundle.
  for (const fs::directory_entry& entry : fs::directory_iterator(from / "Resources"))
    if (entry.path().filename() != "PDE_Shell.json")
      fs::create_symlink(entry.path(), to / "Resources" / entry.path().filename());
  if (layout) WriteText(to / "Resources/PDE_Shell.json", layout);
  // Steps up from Contents to the bundle's directory, which is what Load expects. The result lies
  // inside dir, so the caller has to keep dir alive while the plug-in is in use.
  return to.parent_path().string();
}

// Without its layout or its window the shell fails Initialize with its own line, and no
// panel is initialised; what the dialog calls afterwards does no harm.
TEST_F(Dialog, ABrokenShellLayoutFailsInitialize) {
  struct Case {
    const char* name;
    const char* layout;
    const char* line;
  } const cases[] = {
      {"no layout file", nullptr, "Initialize()::CreateNibReferenceWithCFBundle() failed.\n"},
      {"no window \"Window\"", R"({"windows": {"Other": {"bounds": [0, 0, 10, 10]}}})",
       "Initialize()::CreateWindowFromNib() failed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir copy;
    ASSERT_NO_FATAL_FAILURE(Load(BundleWithShellLayout(copy, c.layout)));
    ASSERT_EQ(Prologue(), noErr);
    TakeLog();
    // Messages add up in one string across the cases, so it is emptied to keep a line from the
    // previous case out of this comparison.
    diagnostics_.clear();
    EXPECT_EQ(Initialize(), -9530);
    // The shell's line comes last (the layout reader may name the file before it).
    ASSERT_GE(diagnostics_.size(), std::string(c.line).size());
    // Compares only the tail of the text. The size check before it matters because the subtraction
    // is unsigned: a text shorter than the line would give a huge start position, and substr would
    // throw.
    EXPECT_EQ(diagnostics_.substr(diagnostics_.size() - std::string(c.line).size()), c.line)
        << diagnostics_;
    EXPECT_EQ(ops_->Open(context_), noErr);
    EXPECT_EQ(ops_->Sync(context_, &session_, 0), noErr);
    EXPECT_EQ(ops_->Close(context_), noErr);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(Find(FourCC("OSgb"), 1));
    EXPECT_FALSE(
        Settings().containsItem("com.ombrel.print.ControllerInformation.ControllerFamily"));
    Terminate();
    // Released before the end of the loop body, where copy deletes the directory the plug-in was
    // loaded from. Terminate comes first because it still calls into the plug-in.
    plugin_.reset();
  }
}

TEST_F(Dialog, MissingContextsAndSessions) {
  ASSERT_NO_FATAL_FAILURE(Load());
  print::PMPDEFlags flags = 0;
  EXPECT_EQ(ops_->Initialize(nullptr, &flags, nullptr, pane_, &session_), -9530);
  EXPECT_EQ(ops_->Open(nullptr), -9530);
  EXPECT_EQ(ops_->Close(nullptr), -9530);
  // Sync answers with a code of its own, -30879, where the other entries give -9530. That holds
  // for a null context here and for a null session below.
  EXPECT_EQ(ops_->Sync(nullptr, &session_, 0), -30879);
  const cf::Array* titles = nullptr;
  const cf::Array* values = nullptr;
  EXPECT_EQ(ops_->GetSummaryText(nullptr, &titles, &values), -9530);
  EXPECT_EQ(ops_->Terminate(nullptr, noErr), -9530);
  // From here the context is real and only the session is null. The test leaves the context open,
  // and TearDown terminates it.
  ASSERT_EQ(Prologue(), noErr);
  EXPECT_EQ(ops_->Initialize(context_, &flags, nullptr, pane_, nullptr), -9530);
  EXPECT_EQ(ops_->Sync(context_, nullptr, 0), -30879);
}

// Panels that do not load leave no gaps, and the Print check finds the Paper/Output
// panel by its entry point, not by its place.
TEST_F(Dialog, PanelsThatDoNotLoadAreLeftOut) {
  struct Case {
    const char* name;
    const char* missing;
    const char* failing;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"no table",
       "GetImageOptionsPanelInterface",
       "",
       {"Paper/Output", "Layout/Watermark", "Advanced"}},
      {"failing Prologue",
       "",
       "GetBookletWatermarkPanelInterface",
       {"Paper/Output", "Image Options", "Advanced"}},
      {"no Paper/Output panel",
       "GetPaperOutputPanelInterface",
       "",
       {"Image Options", "Layout/Watermark", "Advanced"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are set in each pass, so a value from the previous case is overwritten, and
    // they are set before Start, which loads the panels.
    setenv("OMBREL_TEST_PANELS_MISSING", c.missing, 1);
    setenv("OMBREL_TEST_PANELS_FAILING", c.failing, 1);
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> titles;
    for (std::uint16_t i = 1; i <= Popup()->menu()->count(); ++i)
      titles.push_back(Popup()->menu()->itemText(i));
    EXPECT_EQ(titles, c.titles);
    // Panes are numbered without gaps: three panels use 1 to 3 even when the one left out came
    // first or in the middle, and there is no pane 4.
    EXPECT_TRUE(Find(FourCC("OSgb"), 3));
    EXPECT_FALSE(Find(FourCC("OSgb"), 4));
    TakeLog();
    prints_ = 0;
    EXPECT_EQ(toolkit::ClickView(print_), noErr);
    EXPECT_EQ(prints_, 1);
    // The loop also accepts an empty log, which the case without the Paper/Output panel needs. If
    // anything is logged, it may only be the question put to that panel, not to whichever panel
    // now has number 1.
    for (const std::string& line : TakeLog())
      EXPECT_TRUE(line == "JobStateOf(PaperOutput)") << line;
    Terminate();
    plugin_.reset();
    toolkit::DisposeWindow(window_);
    // Cleared because the window is already disposed of. SetUpWindow then gives the next pass a
    // new one, and TearDown disposes of the last.
    window_ = nullptr;
    SetUpWindow();
  }
}

TEST_F(Dialog, SecurePrintNeedsAPasscode) {
  ASSERT_NO_FATAL_FAILURE(Start());
  toolkit::View* jobType = Find(FourCC("Test"), 1);
  ASSERT_TRUE(jobType);
  ASSERT_EQ(toolkit::ChooseMenuItem(jobType, jobType->menu()->findItemByText(kSecurePrint)), noErr);
  EXPECT_EQ(toolkit::ClickView(print_), noErr);
  // The shell's check stops the command before the dialog's handler counts it, so a refused print
  // shows as 0 and not only as an alert.
  EXPECT_EQ(prints_, 0);
  // A reference to the live list, so the size check after the second click sees whether another
  // alert was added.
  const auto& alerts = toolkit::Application::Get().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].type, toolkit::AlertType::kCaution);
  EXPECT_EQ(alerts[0].title, "Secure Print needs a passcode");
  EXPECT_EQ(alerts[0].message,
            "Enter a passcode of 1 to 12 digits in the Secure Print setup before you print.");

  // With four digits the same job passes the check. The count of alerts stays at 1, so the user is
  // not warned again.
  ASSERT_EQ(toolkit::TypeText(Find(FourCC("Test"), 2), "1234"), noErr);
  EXPECT_EQ(toolkit::ClickView(print_), noErr);
  EXPECT_EQ(prints_, 1);
  EXPECT_EQ(alerts.size(), 1u);

  // Other job types print at once; once the shell is gone its handlers are too.
  ASSERT_EQ(toolkit::ChooseMenuItem(jobType, 1), noErr);
  EXPECT_EQ(toolkit::ClickView(print_), noErr);
  EXPECT_EQ(prints_, 2);
  Terminate();
  // The dialog's own handler must still count the print after Terminate. A shell handler left on
  // the window would run with a context that has ended.
  EXPECT_EQ(toolkit::ClickView(print_), noErr);
  EXPECT_EQ(prints_, 3);
}

TEST_F(Dialog, HelpAndMenuEnabling) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Start may have left records behind; clearing them ties the one help request below to this
  // command.
  toolkit::Application::Get().clearRecords();
  const OSStatus help = toolkit::ProcessCommand(window_, toolkit::kHICommandHelp);
  const auto& requests = toolkit::Application::Get().helpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].book, "Ombrel Printer Features Help");
  EXPECT_EQ(requests[0].page, "");
  EXPECT_FALSE(requests[0].lookup);
  // The shell has to claim the command, otherwise it would travel on to the dialog after the help
  // was already requested. The test accepts any other status.
  EXPECT_NE(help, toolkit::eventNotHandledErr);

  // The event is built by hand and sent straight to the shell's pane, since no menu is opened here
  // that would cause it.
  toolkit::Event enable;
  enable.eventClass = toolkit::kEventClassMenu;
  enable.kind = toolkit::kEventMenuEnableItems;
  EXPECT_EQ(toolkit::SendEventToEventTarget(&enable, Find(kShell, 10)), noErr);
  // Other commands go on to the dialog.
  EXPECT_EQ(toolkit::ProcessCommand(window_, FourCC("what")), toolkit::eventNotHandledErr);
}

// The print dialog stand-in plays a user who switches panels, is stopped once by the
// secure-print check and then prints; the ticket it writes is read back by plistutil.
TEST(Pdehost, ScenarioSwitchesPanelsAndPrints) {
  TempDir dir;
  WriteText(dir / "route",
            "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
            "lo\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\n");
  // The first print is refused for want of a passcode and "answer default" dismisses the alert.
  // Typing the passcode lets the second print through, and the switch to Advanced before it makes
  // that panel the last writer.
  WriteText(dir / "job.txt",
            "show \"Printer Features\"\n"
            "panel \"Image Options\"\n"
            "panel \"Paper/Output\"\n"
            "pick \"Secure Print\" in \"Job Type:\"\n"
            "print\n"
            "answer default\n"
            "type \"1234\" into \"Passcode:\"\n"
            "panel \"Advanced\"\n"
            "print\n");
  // Under the sanitizers: fontconfig keeps its configuration in blocks nothing points to
  // any more (tests/toolkit/font_caches.cpp).
  WriteText(dir / "lsan.supp", "leak:libfontconfig.so\n");
  // The facts are set in the command's own environment, so they reach only the child process and
  // leave this one unchanged.
  const std::string command =
      "env LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp") +
      " OMBREL_CONSOLE_USER=bob OMBREL_COMPUTER_NAME=Studio OMBREL_ROUTE_TABLE=" + (dir / "route") +
      " " + PDEHOST + " --plugins " + SHELL_TEST_PLUGINS + " --ppd " + OMBREL_TEST_DATA +
      "/ppd/ombrel-md4410.ppd --scenario " + (dir / "job.txt") + " --out " + (dir / "out.plist");
  int status = -1;
  const std::string log = RunCommand(command, &status);
  // Checked before the log is searched, with the log as message, so a scenario that stops early
  // shows how far it got.
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("alert \"Secure Print needs a passcode\""), std::string::npos) << log;

  // An independent reader parses the file first, which shows that the output is a property list
  // that other tools accept. Its XML is then parsed again here to look up single entries.
  const std::string xml = RunCommand("plistutil -f xml -i " + (dir / "out.plist"), &status);
  ASSERT_EQ(status, 0) << xml;
  std::string error;
  auto plist = cf::PropertyListCreateFromXMLData(
      std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()), &error);
  const cf::Dictionary* ticket = cf::Cast<cf::Dictionary>(plist.get());
  ASSERT_TRUE(ticket) << error;
  auto text = [&](const char* key) {
    const cf::String* value = ticket->get<cf::String>(key);
    return value ? value->str() : std::string("<none>");
  };
  EXPECT_EQ(text("com.ombrel.print.ControllerInformation.ControllerFamily"), "Green");
  EXPECT_EQ(text("com.ombrel.print.ControllerInformation.ControllerVersion"), "7.0");
  EXPECT_EQ(text("com.ombrel.print.ClientInformation.UserName"), "bob");
  EXPECT_EQ(text("com.ombrel.print.ClientInformation.ComputerName"), "Studio");
  EXPECT_EQ(text("com.ombrel.print.ClientInformation.IPAddress"), "127.0.0.1");
  const cf::Dictionary* opif = ticket->get<cf::Dictionary>("com.ombrel.print.OPIFOptions");
  ASSERT_TRUE(opif);
  for (const char* key : {"OPIFOptionCovers", "OPIFOptionExceptions", "OPIFOptionInserts"})
    EXPECT_TRUE(cf::IsTrue(opif->get(key))) << key;
  // The panel shown last wrote last; the passcode reached the ticket before Print.
  EXPECT_EQ(text("com.ombrel.print.TestLastWriter"), "Advanced");
  EXPECT_EQ(text("com.ombrel.print.TestPasscode"), "1234");
}

}  // namespace
