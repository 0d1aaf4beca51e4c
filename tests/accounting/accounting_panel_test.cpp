// The Accounting panel through the real accounting bundle, loaded as the print dialog
// loads it and shown in the dialog stand-in: what it reads from the ticket, what it
// shows, what Print does with the codes, and what it writes back, entry by entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/plugin_loader.h"
#include "host/print_dialog.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/script.h"

namespace {

constexpr OSType kSig = FourCC("OPDE");
constexpr char kClient[] = "test";
constexpr char kSystem[] = "com.ombrel.Act.On";
constexpr char kPrompt[] = "com.ombrel.Act.Prm";
constexpr char kMaskUser[] = "com.ombrel.Act.CU";
constexpr char kMaskAccount[] = "com.ombrel.Act.CA";
constexpr char kUserID[] = "com.ombrel.Act.UID";
constexpr char kUserPass[] = "com.ombrel.Act.UP";
constexpr char kAccountID[] = "com.ombrel.Act.AID";
constexpr char kBillingID[] = "com.ombrel.Act.BC";
constexpr char kBillingPass[] = "com.ombrel.Act.BP";
constexpr const char* kCodeKeys[] = {kUserID, kUserPass, kAccountID, kBillingID, kBillingPass};

// Control IDs of the panel's layout.
constexpr std::int32_t kPopup = 201, kPromptRadio = 300, kMaskUserBox = 301, kMaskAccountBox = 302,
                       kUserField = 402, kUserPassField = 404, kAccountField = 406,
                       kBillingField = 408, kCodesGroup = 500, kNoAccountingText = 501;

class AccountingPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("OMBREL_CONSOLE_USER", "tester", 1);
    std::string error;
    plugin_ = host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/accounting.plugin", &error);
    ASSERT_TRUE(plugin_) << error;
    session_.setCurrentPrinter(
        {"md4410", std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd"});
    toolkit::Application::Get().clearRecords();
  }
  void TearDown() override {
    toolkit::Application::Get().setEventSource(nullptr);
    dialog_.reset();
    plugin_.reset();
  }

  print::Ticket& Settings() { return *session_.ticket(print::kPMPrintSettingsTicketName); }
  void PutInt(const char* key, std::int32_t value) {
    ASSERT_EQ(Settings().setSInt32(kClient, key, value, false), noErr) << key;
  }
  void PutText(const char* key, const char* value) {
    ASSERT_EQ(Settings().setString(kClient, key, value, false), noErr) << key;
  }
  std::optional<std::string> Text(const char* key) {
    const cf::String* value = nullptr;
    if (Settings().getString(key, &value) != noErr) return std::nullopt;
    return value->str();
  }
  std::optional<std::int32_t> Int(const char* key) {
    std::int32_t value = 0;
    if (Settings().getSInt32(key, &value) != noErr) return std::nullopt;
    return value;
  }

  // The dialog with the accounting pane, built (Prologue, Initialize, Sync) and, when
  // open is true, showing the pane (Open).
  void Build(bool open = true) {
    dialog_ = std::make_unique<host::PrintDialog>(session_, &log_);
    ASSERT_EQ(dialog_->build({plugin_.get()}), noErr);
    ASSERT_EQ(dialog_->paneCount(), 2u);
    ASSERT_EQ(dialog_->paneTitle(1), "Accounting");
    if (open) ASSERT_EQ(dialog_->showPane(1), noErr);
    ASSERT_EQ(dialog_->firstError(), noErr);
  }
  toolkit::View* View(std::int32_t id) {
    toolkit::View* view = nullptr;
    (void)toolkit::FindViewByID(dialog_->window(), {kSig, id}, &view);
    return view;
  }
  // Who plays the user in the prompt and the alerts, from script text.
  void Script(const char* text) {
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    ASSERT_EQ(toolkit::ParseScript(text, "t.txt", {}, &actions, &error), noErr) << error;
    user_ = std::make_unique<toolkit::ScriptedUser>("t.txt", std::move(actions));
    toolkit::Application::Get().setEventSource(user_.get());
  }
  // Presses Print; true when the dialog went on to print.
  bool Print() {
    (void)toolkit::ClickView(dialog_->printButton());
    if (user_) {
      EXPECT_EQ(user_->failure(), "");
      EXPECT_TRUE(user_->done());
    }
    return dialog_->outcome() == host::PrintDialog::Outcome::kPrinted;
  }
  // The dialog writes the ticket and ends the extension.
  void Finish() { dialog_->finish(true); }
  std::vector<toolkit::AlertRecord> Alerts() { return toolkit::Application::Get().alerts(); }

  print::Session session_;
  std::unique_ptr<host::LoadedPlugIn> plugin_;
  std::unique_ptr<host::PrintDialog> dialog_;
  std::unique_ptr<toolkit::ScriptedUser> user_;
  std::vector<std::string> log_;
};

TEST_F(AccountingPanel, AnEmptyTicketIsNoAccountingAndWritesOnlyTheFourSettings) {
  for (const char* key : kCodeKeys) PutText(key, "stale");
  Build();
  EXPECT_EQ(View(kPopup)->menu()->item(static_cast<std::uint16_t>(View(kPopup)->value()))->text,
            "None");
  EXPECT_FALSE(View(kCodesGroup)->isVisible());
  EXPECT_TRUE(View(kNoAccountingText)->isVisible());
  EXPECT_TRUE(Print());
  Finish();
  for (const char* key : {kSystem, kPrompt, kMaskUser, kMaskAccount}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Int(key), 1);
    EXPECT_EQ(Settings().clientOf(key), "com.pmvendor.printingmanager");
  }
  for (const char* key : kCodeKeys) EXPECT_FALSE(Text(key)) << key;
}

// A value that is no accounting system reads as none, so nothing is sent on its word.
TEST_F(AccountingPanel, AnUnknownSystemReadsAsNone) {
  PutInt(kSystem, 3);
  PutInt(kPrompt, 7);
  PutText(kAccountID, "ACCT");
  Build();
  EXPECT_TRUE(View(kNoAccountingText)->isVisible());
  EXPECT_TRUE(Print());
  Finish();
  EXPECT_EQ(Int(kSystem), 1);
  EXPECT_EQ(Int(kPrompt), 1);
  EXPECT_FALSE(Text(kAccountID));
}

// A code the ticket takes in 511 characters is never cut to fit: the entry stays whole.
TEST_F(AccountingPanel, ACodeTooLongForTheTicketIsNeverCut) {
  const std::string longID(600, 'x');
  PutInt(kSystem, 6);
  PutInt(kPrompt, 0);
  PutText(kAccountID, longID.c_str());
  Build(false);
  EXPECT_TRUE(Print());
  Finish();
  EXPECT_EQ(Text(kAccountID), longID);
}

TEST_F(AccountingPanel, SwitchingFromAllToAccountOnlyKeepsOnlyTheAccountID) {
  PutInt(kSystem, 8);
  PutInt(kPrompt, 0);
  PutText(kUserID, "ursula");
  PutText(kUserPass, "u8c4");
  PutText(kAccountID, "ACCT-42");
  PutText(kBillingID, "B-7");
  PutText(kBillingPass, "b7x5");
  Build();
  EXPECT_EQ(View(kUserField)->text(), "ursula");
  ASSERT_EQ(toolkit::ChooseMenuItem(View(kPopup), 4), noErr);  // Send Account Only
  EXPECT_FALSE(View(kUserField)->isEnabled());
  EXPECT_TRUE(View(kAccountField)->isEnabled());
  EXPECT_TRUE(Print());
  Finish();
  EXPECT_EQ(Int(kSystem), 6);
  EXPECT_EQ(Text(kAccountID), "ACCT-42");
  for (const char* key : {kUserID, kUserPass, kBillingID, kBillingPass})
    EXPECT_FALSE(Text(key)) << key;
}

// The checks at Print with default codes, each with the alert it shows.
TEST_F(AccountingPanel, DefaultCodesAreCheckedAtPrint) {
  struct Case {
    const char* name;
    std::int32_t system;
    std::vector<std::pair<const char*, const char*>> entries;
    const char* title;    // the alert; null for none, and the job prints
    const char* message;  // what the alert's message holds
  };
  const Case cases[] = {
      {"a user ID of spaces", 5, {{kUserID, "   "}}, "Accounting codes are missing.", "1 to 32"},
      {"a passcode of three characters",
       5,
       {{kUserID, "bob"}, {kUserPass, "abc"}},
       "The passcode is not valid.",
       "4 to 12"},
      {"an empty passcode", 5, {{kUserID, "bob"}, {kUserPass, ""}}, nullptr, nullptr},
      {"no account ID", 6, {}, "Accounting codes are missing.", "1 to 32"},
      {"a billing ID of 25 characters",
       7,
       {{kBillingID, "ABCDEFGHIJKLMNOPQRSTUVWXY"}},
       "Accounting codes are missing.",
       "1 to 24"},
      {"a stored billing ID", 7, {{kBillingID, "B-7"}}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(
        session_.replaceTicket(print::kPMPrintSettingsTicketName,
                               std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType)),
        noErr);
    toolkit::Application::Get().clearRecords();
    PutInt(kSystem, c.system);
    PutInt(kPrompt, 0);
    for (const auto& [key, value] : c.entries) PutText(key, value);
    Build();
    if (c.title) Script("answer \"OK\"\n");
    EXPECT_EQ(Print(), c.title == nullptr);
    if (c.title) {
      ASSERT_EQ(Alerts().size(), 1u);
      EXPECT_EQ(Alerts()[0].title, c.title);
      EXPECT_NE(Alerts()[0].message.find(c.message), std::string::npos) << Alerts()[0].message;
    } else {
      EXPECT_TRUE(Alerts().empty());
    }
    Finish();
    dialog_.reset();
    user_.reset();
    toolkit::Application::Get().setEventSource(nullptr);
  }
  EXPECT_EQ(Text(kBillingID), "B-7");
}

// Text the system put into a field never went through the typing filters: the check at
// Print reads the fields' final texts.
TEST_F(AccountingPanel, TheCheckReadsTheFieldsFinalTexts) {
  PutInt(kSystem, 5);
  PutInt(kPrompt, 0);
  PutText(kUserID, "bob");
  Build();
  View(kUserPassField)->setText("abc");
  Script("answer \"OK\"\n");
  EXPECT_FALSE(Print());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].title, "The passcode is not valid.");

  toolkit::Application::Get().clearRecords();
  View(kUserPassField)->setText("");
  View(kUserField)->setText(std::string(33, 'x'));
  Script("answer \"OK\"\n");
  EXPECT_FALSE(Print());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].title, "Accounting codes are missing.");
}

// The codes travel as ASCII: a character past it is refused when typed or pasted, and
// one that came in the ticket is neither shown nor written back damaged.
TEST_F(AccountingPanel, AnIDWithACharacterPastASCIIIsRefused) {
  PutInt(kSystem, 4);
  PutInt(kPrompt, 0);
  PutText(kUserID, "jos\xc3\xa9");
  PutText(kAccountID, "ACCT");
  Build();
  EXPECT_EQ(View(kUserField)->text(), "");
  for (std::int32_t id : {kUserField, kAccountField, kUserPassField}) {
    SCOPED_TRACE(id);
    toolkit::View* field = View(id);
    const std::string before = field->text();
    const int beeps = toolkit::Application::Get().beepCount();
    if (id == kUserPassField) ASSERT_EQ(toolkit::TypeText(View(kUserField), "bob"), noErr);
    EXPECT_EQ(toolkit::TypeText(field, "\xc3\xa9"), noErr);
    EXPECT_EQ(toolkit::PasteText(field, "x\xc3\xa9y"), noErr);
    EXPECT_EQ(field->text(), before);
    EXPECT_EQ(toolkit::Application::Get().beepCount(), beeps + 2);
  }
  dialog_->finish(false);
  dialog_.reset();
  // Never opened: the ticket's code that is not ASCII stays as it was.
  Build(false);
  EXPECT_TRUE(Print());
  Finish();
  EXPECT_EQ(Text(kUserID), "jos\xc3\xa9");
  EXPECT_EQ(Text(kAccountID), "ACCT");
}

TEST_F(AccountingPanel, WithNoUserIDTheConsoleUserIsTheDefault) {
  PutInt(kSystem, 5);
  PutInt(kPrompt, 0);
  Build();
  EXPECT_EQ(View(kUserField)->text(), "tester");
  EXPECT_TRUE(View(kUserField)->isEnabled());
  // No passcode yet: it can be typed once the ID is long enough.
  EXPECT_TRUE(View(kUserPassField)->isEnabled());
  ASSERT_EQ(toolkit::TypeText(View(kUserPassField), "9876"), noErr);
  EXPECT_TRUE(Print());
  Finish();
  EXPECT_EQ(Text(kUserID), "tester");
  EXPECT_EQ(Text(kUserPass), "9876");
}

// Prompt on loads no codes; turning to default codes starts from the console user too.
TEST_F(AccountingPanel, DefaultCodesChosenInThePanelStartFromTheConsoleUser) {
  PutInt(kSystem, 5);
  Build();
  EXPECT_EQ(View(kUserField)->text(), "");
  ASSERT_EQ(toolkit::ClickView(View(400)), noErr);
  EXPECT_EQ(View(kUserField)->text(), "tester");
  EXPECT_TRUE(View(kUserPassField)->isEnabled());
  EXPECT_TRUE(Print());
  Finish();
  EXPECT_EQ(Int(kPrompt), 0);
  EXPECT_EQ(Text(kUserID), "tester");
}

// A stored passcode of fewer than four characters counts as too short, as a typed one.
TEST_F(AccountingPanel, AStoredShortPasscodeIsTooShort) {
  PutInt(kSystem, 7);
  PutInt(kPrompt, 0);
  PutText(kBillingID, "B-7");
  PutText(kBillingPass, "ab");
  Build();
  EXPECT_EQ(View(410)->text(), "ab");
  Script("answer \"OK\"\n");
  EXPECT_FALSE(Print());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].title, "The passcode is not valid.");
}

TEST_F(AccountingPanel, MaskingTheAccountIDWritesOnlyItsKey) {
  PutInt(kSystem, 4);
  PutInt(kPrompt, 1);
  PutInt(kMaskUser, 0);
  PutInt(kMaskAccount, 0);
  Build();
  EXPECT_TRUE(View(kMaskAccountBox)->isEnabled());
  EXPECT_EQ(View(kMaskAccountBox)->value(), 0);
  EXPECT_EQ(View(kMaskUserBox)->value(), 0);
  ASSERT_EQ(toolkit::ClickView(View(kMaskAccountBox)), noErr);
  Finish();
  EXPECT_EQ(Int(kMaskAccount), 1);
  EXPECT_EQ(Int(kMaskUser), 0);
  EXPECT_EQ(Int(kPrompt), 1);
}

// With prompt on, Print opens the window named for the system; its OK checks the codes
// and is not the print dialog's Print: the dialog prints only once the prompt is done.
TEST_F(AccountingPanel, PromptAtPrint) {
  PutInt(kSystem, 5);
  Build();
  EXPECT_EQ(View(kPromptRadio)->value(), 1);
  EXPECT_FALSE(View(kUserField)->isEnabled());

  Script("in \"PromptUser\": click \"Cancel\"\nanswer \"OK\"\n");
  EXPECT_FALSE(Print());
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].title, "The job was not printed.");

  toolkit::Application::Get().clearRecords();
  Script(
      "in \"PromptUser\": click \"OK\"\n"
      "answer \"OK\"\n"
      "in \"PromptUser\": type \"ursula\" into \"User ID:\"\n"
      "in \"PromptUser\": type \"abc\" into \"Passcode:\"\n"
      "in \"PromptUser\": click \"OK\"\n"
      "answer \"OK\"\n"
      "in \"PromptUser\": type \"d\" into \"Passcode:\"\n"
      "in \"PromptUser\": click \"OK\"\n");
  EXPECT_TRUE(Print());
  ASSERT_EQ(Alerts().size(), 2u);
  EXPECT_EQ(Alerts()[0].title, "Accounting codes are missing.");
  EXPECT_EQ(Alerts()[1].title, "The passcode is not valid.");
  EXPECT_EQ(toolkit::Application::Get().findWindow("PromptUser"), nullptr);
  Finish();
  EXPECT_EQ(Text(kUserID), "ursula");
  EXPECT_EQ(Text(kUserPass), "abcd");
  EXPECT_EQ(Int(kPrompt), 1);
}

// The prompt's fields: passcodes always masked, an ID masked as the panel says.
TEST_F(AccountingPanel, ThePromptMasksWhatThePanelSays) {
  struct Case {
    std::int32_t maskUser, maskAccount;
  };
  for (const Case& c : {Case{1, 0}, Case{0, 1}}) {
    SCOPED_TRACE(c.maskUser);
    ASSERT_EQ(
        session_.replaceTicket(print::kPMPrintSettingsTicketName,
                               std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType)),
        noErr);
    PutInt(kSystem, 8);
    PutInt(kMaskUser, c.maskUser);
    PutInt(kMaskAccount, c.maskAccount);
    Build();
    struct Probe final : toolkit::EventSource {
      OSStatus nextAction(toolkit::Window& window) override {
        for (std::int32_t id : {402, 404, 406, 408, 410}) {
          toolkit::View* field = window.content()->findByID({kSig, id});
          masked.push_back(field && field->isPassword());
        }
        return toolkit::ClickView(window.content()->findByID({kSig, 2}));
      }
      OSStatus answerAlert(const toolkit::AlertRecord&, int* button) override {
        *button = 1;
        return noErr;
      }
      std::vector<bool> masked;
    } probe;
    toolkit::Application::Get().setEventSource(&probe);
    EXPECT_FALSE(Print());
    const std::vector<bool> expected = {c.maskUser == 1, true, c.maskAccount == 1, false, true};
    EXPECT_EQ(probe.masked, expected);
    toolkit::Application::Get().setEventSource(nullptr);
    dialog_.reset();
  }
}

// Terminate removes the handler it put on the dialog's Print, which outlives the panel:
// a later click (another printer in the same dialog) reaches nothing of it.
TEST_F(AccountingPanel, AfterTerminatePrintReachesNothingOfThePanel) {
  PutInt(kSystem, 5);
  Build();
  EXPECT_GT(dialog_->printButton()->handlerCount(), 0u);
  ASSERT_EQ(dialog_->showPane(0), noErr);
  ASSERT_EQ(dialog_->showPane(1), noErr);
  dialog_->finish(false);
  EXPECT_EQ(dialog_->printButton()->handlerCount(), 0u);
  EXPECT_TRUE(Print());
}

TEST_F(AccountingPanel, AChangedSystemOrPromptKeepsTheTypedCodes) {
  PutInt(kSystem, 8);
  PutInt(kPrompt, 0);
  PutText(kUserID, "");
  Build();
  ASSERT_EQ(toolkit::TypeText(View(kUserField), "ursula"), noErr);
  ASSERT_EQ(toolkit::TypeText(View(kBillingField), "B-7"), noErr);
  ASSERT_EQ(toolkit::ChooseMenuItem(View(kPopup), 4), noErr);  // Send Account Only
  ASSERT_EQ(toolkit::ClickView(View(kPromptRadio)), noErr);
  EXPECT_EQ(View(kUserField)->text(), "");
  ASSERT_EQ(toolkit::ClickView(View(400)), noErr);
  ASSERT_EQ(toolkit::ChooseMenuItem(View(kPopup), 6), noErr);  // Send All
  EXPECT_EQ(View(kUserField)->text(), "ursula");
  EXPECT_EQ(View(kBillingField)->text(), "B-7");
}

TEST(AccountingSync, WithoutContextOrSessionAnswersTheSessionError) {
  std::string error;
  auto plugin = host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/accounting.plugin", &error);
  ASSERT_TRUE(plugin) << error;
  const print::PlugInIntfVTable& ops = *plugin->interface()->vtable;
  print::PMPDEContext context = nullptr;
  const cf::String* title = nullptr;
  ASSERT_EQ(ops.Prologue(&context, nullptr, nullptr, &title, nullptr, nullptr), noErr);
  cf::Release(title);
  print::Session session;
  EXPECT_EQ(ops.Sync(context, nullptr, 0), -30879);
  EXPECT_EQ(ops.Sync(nullptr, &session, 1), -30879);
  EXPECT_EQ(ops.Sync(context, &session, 1), noErr);
  EXPECT_EQ(ops.Terminate(context, noErr), noErr);
  EXPECT_EQ(ops.Terminate(nullptr, noErr), -9530);
}

}  // namespace
