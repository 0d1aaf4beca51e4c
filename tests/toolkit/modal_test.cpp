// Modal loops driven by the scripted user; alerts, notices and beeps as recorded.
#include <string>
#include <vector>

#include "platform/toolkit/script.h"
#include "toolkit_fixture.h"

using namespace toolkit;

namespace {

// A dialog's context, as panels keep one: what ended it and what an alert answered.
struct DialogContext {
  // Open sets this after loading the window, and DialogCommands needs it to name the loop that it
  // ends.
  Window* window = nullptr;
  // Stays 0 until OK or Cancel is handled, so the tests read 0 as "no command ended the dialog".
  FourCharCode result = 0;
  int alertAnswer = 0;
  // Starts at 1, not at noErr, so a noErr found here can only have come from RunStandardAlert.
  OSStatus alertStatus = 1;
};

// OK and Cancel end the loop with their command; Help asks a question first.
OSStatus DialogCommands(EventHandlerCallRef, Event* e, void* data) {
  auto* d = static_cast<DialogContext*>(data);
  switch (e->command) {
    case kHICommandOK:
    case kHICommandCancel:
      d->result = e->command;
      // Quitting only tells the window's loop to end. The status of that request becomes the
      // handler's own result.
      return QuitAppModalLoopForWindow(d->window);
    case kHICommandHelp:
      // The alert runs inside this handler, so the dialog's loop is still waiting below it. Both
      // draw on the same event source: the script action after the click on Help goes to the
      // alert, and the dialog gets the ones after that.
      d->alertStatus =
          RunStandardAlert(AlertType::kCaution, "Passcode too short", "A passcode has four digits.",
                           "Fix", "Ignore", "", &d->alertAnswer);
      // Comes after the alert has returned, whatever its status, so one click on Help adds one
      // beep.
      SysBeep();
      return noErr;
    default:
      return eventNotHandledErr;
  }
}

// Holds one dialog and the user who works it. The toolkit is given plain pointers to both members,
// the context as handler data and the user as event source, so they live in the fixture and not in
// the helpers that set them up.
class ModalTest : public ToolkitTest {
 protected:
  void SetUp() override { Open(); }
  // A fresh dialog in place of the last one.
  void Open() {
    // Must come before the context is reset, since the context holds the fixture's only pointer to
    // the old window. In the first Open that pointer is still null.
    DisposeWindow(dialog.window);
    // Assigns in place: the address given to the handler stays the same while result, answer and
    // status go back to their starting values.
    dialog = DialogContext{};
    dialog.window = LoadWindow("Dialog");
    ASSERT_NE(dialog.window, nullptr);
    ASSERT_EQ(InstallEventHandler(dialog.window, DialogCommands,
                                  {{kEventClassCommand, kEventCommandProcess}}, &dialog, nullptr),
              noErr);
  }
  // Parses the script (which must parse) and makes it the application's event source.
  void Play(const std::string& text) {
    std::vector<ScriptAction> actions;
    std::string error;
    // The empty list means that no host verbs are known, so a script played here can use only the
    // built-in actions.
    ASSERT_EQ(ParseScript(text, "s.txt", {}, &actions, &error), noErr) << error;
    // Replacing the user destroys the previous one, which the application may still point to. The
    // next statement must follow before any loop runs.
    user = std::make_unique<ScriptedUser>("s.txt", std::move(actions));
    Application::Get().setEventSource(user.get());
  }
  DialogContext dialog;
  std::unique_ptr<ScriptedUser> user;
};

// Both scripts fill the same three controls but name them differently. The first uses labels for
// the field and popup and an ID for the checkbox, the second an ID for the field and the title for
// the checkbox. The same checks on views 11, 13 and 14 then show that both ways lead to the same
// views.
TEST_F(ModalTest, AScriptFillsTheDialogAndEndsItWithOKOrCancel) {
  struct Case {
    const char* name;
    const char* script;
    FourCharCode result;
  } cases[] = {
      {"OK by its title",
       "# what a user does\n"
       "in \"Dialog\": type \"1234\" into \"Passcode:\"\n"
       "pick \"Secure Print\" in \"Job Type:\"\n"
       "check 'Test'/14\n"
       "click \"OK\"\n",
       kHICommandOK},
      {"Cancel by escape",
       "type \"1234\" into 'Test'/11\n"
       "pick \"Secure Print\"\n"
       "check \"Staple\"\n"
       "key escape\n",
       kHICommandCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh dialog the second case would start with the passcode typed, the item picked
    // and the box checked by the first, and its checks would prove nothing.
    Open();
    Play(c.script);
    EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), noErr) << user->failure();
    EXPECT_EQ(dialog.result, c.result);
    EXPECT_TRUE(user->done());
    EXPECT_FALSE(dialog.window->isInModalLoop());
    EXPECT_EQ(ViewOf(dialog.window, "Test", 11)->text(), "1234");
    // The popup's value is the position of the chosen item, counted from 1: "Secure Print" is the
    // third.
    EXPECT_EQ(ViewOf(dialog.window, "Test", 13)->value(), 3);
    EXPECT_EQ(ViewOf(dialog.window, "Test", 14)->value(), 1);
  }
}

// The one action types text and sends no command that ends the dialog. The loop then asks for
// another action, finds none and returns an error instead of waiting forever.
TEST_F(ModalTest, ARunDryScriptEndsTheLoopWithAnError) {
  Play("type \"12\" into \"Passcode:\"\n");
  EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), kScriptExhaustedErr);
  // This message names the file but no line, because no single action is at fault.
  EXPECT_EQ(user->failure(), "s.txt: the script ended while window \"Dialog\" waited for the user");
  EXPECT_EQ(dialog.result, 0u);
  EXPECT_FALSE(dialog.window->isInModalLoop());
  // Without any event source the loop ends at once, too.
  Application::Get().setEventSource(nullptr);
  // Runs the same window a second time, so an exhausted script must have left it able to enter a
  // loop again.
  EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), kScriptExhaustedErr);
}

// The status tells the kinds of failure apart: a control that is not there or not shown, one that
// is disabled, and an action meant for something other than what is in front. Blank lines count,
// so the click after the leading newline in the first case is reported as s.txt:2.
TEST_F(ModalTest, ActionsThatCannotBeDoneFailWithTheirLine) {
  struct Case {
    const char* name;
    const char* script;
    OSStatus status;
    const char* failure;
  } cases[] = {
      {"no such button", "\nclick \"Apply\"\n", errUnknownControl,
       "s.txt:2: window \"Dialog\" shows no button \"Apply\" (by title or label) (it has "
       "\"Staple\", \"Portrait\", \"Landscape\", \"Punch\", \"Help\", \"Cancel\", \"OK\")"},
      {"no such view", "type \"x\" into 'Test'/99\n", errUnknownControl,
       "s.txt:1: window \"Dialog\" has no view 'Test'/99"},
      {"a disabled radio button", "click \"Landscape\"\n", errControlDisabled,
       "s.txt:1: click \"Landscape\": it is disabled"},
      {"a disabled item", "pick \"Fax\"\n", errControlDisabled,
       "s.txt:1: pick \"Fax\": it is disabled"},
      {"another window", "in \"Secure Print\": click \"OK\"\n", kScriptMismatchErr,
       "s.txt:1: the action is for window \"Secure Print\", but \"Dialog\" is in front"},
      {"an answer without an alert", "answer \"OK\"\n", kScriptMismatchErr,
       "s.txt:1: no alert is open; window \"Dialog\" is in front"},
      {"a hidden pane's view", "click 'Test'/25\n", errUnknownControl,
       "s.txt:1: 'Test'/25 is hidden"},
  };
  // The cases share the dialog from SetUp. That works because each script fails at its single
  // action, so no command reaches DialogCommands and result is still 0 at every check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Play(c.script);
    EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), c.status);
    EXPECT_EQ(user->failure(), c.failure);
    EXPECT_EQ(dialog.result, 0u);
  }
}

// A stock button offers colours and types in submenus: a pick finds an item of a
// submenu, says when two submenus have it, and then takes the way "Submenu > Item".
TEST_F(ModalTest, APickReachesItemsOfSubmenus) {
  View* button = nullptr;
  ASSERT_EQ(
      CreateView(dialog.window, nullptr, ViewKind::kBevelButton, Rect{200, 10, 220, 120}, &button),
      noErr);
  button->setTitle("Stock");
  auto menu = std::make_unique<Menu>("Stock");
  menu->appendItem("Color");
  menu->appendItem("Type");
  auto colors = std::make_unique<Menu>("Color");
  // "White" is put in both submenus on purpose, while "Yellow" is in one only. The picks below
  // depend on that difference.
  colors->appendItem("White", 'Sclr', 1);
  colors->appendItem("Yellow", 'Sclr', 3);
  auto types = std::make_unique<Menu>("Type");
  types->appendItem("Plain", 'Styp', 1);
  types->appendItem("White", 'Styp', 9);
  // Items count from 1, so 1 is "Color" and 2 is "Type", in the order they were appended.
  ASSERT_EQ(menu->setSubmenu(1, std::move(colors)), noErr);
  ASSERT_EQ(menu->setSubmenu(2, std::move(types)), noErr);
  button->setMenu(std::move(menu));
  struct Chosen {
    std::vector<std::string> seen;
  } chosen;
  // Notes menus as they open and commands that carry a menu, in one list so that their order can
  // be compared. It returns eventNotHandledErr so that it only listens and the events go on to
  // other handlers.
  auto record = [](EventHandlerCallRef, Event* e, void* data) -> OSStatus {
    auto* c = static_cast<Chosen*>(data);
    if (e->eventClass == kEventClassMenu)
      c->seen.push_back("open " + e->menu->title());
    else if (e->menu)
      c->seen.push_back(e->menu->title() + " " + std::to_string(e->commandMenuItem));
    return eventNotHandledErr;
  };
  ASSERT_EQ(InstallEventHandler(button, record,
                                {{kEventClassCommand, kEventCommandProcess},
                                 {kEventClassMenu, kEventMenuEnableItems}},
                                &chosen, nullptr),
            noErr);

  // "Yellow" is found without naming its submenu and gives item 2 of Color. "Type > White" gives
  // item 2 of Type. The bare "White" fits both submenus, so the third pick fails, ends the loop
  // with paramErr and adds nothing to what was seen.
  Play("pick \"Yellow\"\npick \"Type > White\" in \"Stock\"\npick \"White\" in \"Stock\"\n");
  EXPECT_EQ(RunAppModalLoopForWindow(dialog.window), paramErr);
  EXPECT_EQ(user->failure(),
            "s.txt:3: 2 submenus have \"White\"; name the way: pick \"Submenu > White\"");
  // Both menus on the way open before the command goes out with the submenu's item.
  EXPECT_EQ(chosen.seen, (std::vector<std::string>{"open Stock", "open Color", "Color 2",
                                                   "open Stock", "open Type", "Type 2"}));
  // Yellow's way went through top item 1, and the later way through "Type" replaced it with 2. The
  // failed third pick leaves that value alone.
  EXPECT_EQ(button->menuValue(), 2) << "the button remembers the top item of the last way";
}

// Follows one nested alert from start to end: the click runs the handler, the answer closes the
// alert inside it, and the last click reaches the dialog again once the handler has returned.
TEST_F(ModalTest, AnAlertIsRecordedWithItsAnswer) {
  Play(
      "click \"Help\"\n"
      "answer \"Ignore\"\n"
      "click \"OK\"\n");
  ASSERT_EQ(RunAppModalLoopForWindow(dialog.window), noErr) << user->failure();
  EXPECT_EQ(dialog.alertStatus, noErr);
  // "Ignore" was passed as the second button's title, so pressing it is reported as the cancel
  // button.
  EXPECT_EQ(dialog.alertAnswer, kAlertStdAlertCancelButton);
  const auto& alerts = Application::Get().alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Passcode too short");
  EXPECT_EQ(alerts[0].message, "A passcode has four digits.");
  EXPECT_EQ(alerts[0].defaultButton, "Fix");
  EXPECT_EQ(alerts[0].pressedTitle(), "Ignore");
  EXPECT_EQ(Application::Get().beepCount(), 1);
  EXPECT_EQ(dialog.result, kHICommandOK);
  // The alert's window is gone once answered.
  EXPECT_EQ(Application::Get().findWindow("Alert"), nullptr);
}

// The alert can fail because no action is left, because the next action is not an answer, or
// because the answer names a button it lacks. In each case the record is kept with 0 as the
// pressed button.
TEST_F(ModalTest, AnAlertWithoutAnAnswerFailsAndIsStillRecorded) {
  struct Case {
    const char* name;
    const char* script;
    const char* failure;
  } cases[] = {
      {"the script ends", "click \"Help\"\n",
       "s.txt: the script ended while the alert \"Passcode too short\" waited for an answer"},
      {"the next action is a click", "click \"Help\"\nclick \"OK\"\n",
       "s.txt:2: the alert \"Passcode too short\" is open, but the next action is click"},
      {"no such button", "click \"Help\"\nanswer \"Maybe\"\n",
       "s.txt:2: the alert \"Passcode too short\" has no button \"Maybe\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Records belong to the application and outlast a loop. Without clearing, the second case
    // would find two alerts where one is expected.
    Application::Get().clearRecords();
    Play(c.script);
    // The alert's failure stays the first and unwinds the dialog's loop too.
    EXPECT_NE(RunAppModalLoopForWindow(dialog.window), noErr);
    EXPECT_EQ(user->failure(), c.failure);
    EXPECT_NE(dialog.alertStatus, noErr);
    EXPECT_EQ(dialog.alertAnswer, 0);
    ASSERT_EQ(Application::Get().alerts().size(), 1u);
    EXPECT_EQ(Application::Get().alerts()[0].pressed, 0);
  }
}

// The notice is shown directly, without running the dialog's loop, so it takes its answer straight
// from the script. The words default and cancel stand without quotes and choose a button by its
// role, not its title.
TEST_F(ModalTest, ACautionNoticeHasOneButton) {
  Play("answer default\n");
  EXPECT_EQ(ShowCautionNotice("Stock", "The stock was changed."), noErr);
  ASSERT_EQ(Application::Get().alerts().size(), 1u);
  const AlertRecord& notice = Application::Get().alerts()[0];
  EXPECT_EQ(notice.type, AlertType::kCaution);
  EXPECT_EQ(notice.message, "The stock was changed.");
  EXPECT_EQ(notice.defaultButton, "OK");
  EXPECT_TRUE(notice.cancelButton.empty());
  EXPECT_EQ(notice.pressed, kAlertStdAlertOKButton);
  // "cancel" names no button of a notice.
  Play("answer cancel\n");
  EXPECT_EQ(ShowCautionNotice("Stock", "Again."), paramErr);
}

TEST_F(ModalTest, ScriptsThatDoNotParseNameTheirLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"unknown action", "click \"OK\"\n\nfrobnicate \"x\"\n",
       "s.txt:3: unknown action \"frobnicate\""},
      {"open quote", "type \"12", "s.txt:1: a quoted text is not closed"},
      {"bad ID", "click 'Test'/x\n", "s.txt:1: the ID after 'SIGN'/ must be a 32-bit whole number"},
      {"ID out of range", "click 'Test'/99999999999\n",
       "s.txt:1: the ID after 'SIGN'/ must be a 32-bit whole number"},
      {"short signature", "click 'Tst'/1\n",
       "s.txt:1: a view is named as 'SIGN'/ID, with four characters between the quotes"},
      {"missing words", "pick\n",
       "s.txt:1: pick takes an item's text and, if needed, the popup: pick \"Item\" in \"Popup\""},
      {"unknown key", "key f1\n",
       "s.txt:1: key takes one of return, enter, escape, tab, backtab, backspace, delete, space"},
      {"window without action", "in \"Dialog\":\n", "s.txt:1: expected an action"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptAction> actions;
    std::string error;
    EXPECT_EQ(ParseScript(c.text, "s.txt", {}, &actions, &error), paramErr);
    EXPECT_EQ(error, c.error);
  }
  // A host's own verbs parse when the host names them; their words are the host's.
  std::vector<ScriptAction> actions;
  std::string error;
  ASSERT_EQ(ParseScript("show \"Pane\"  # the printer's pane\nprint\n", "s.txt", {"show", "print"},
                        &actions, &error),
            noErr)
      << error;
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].verb, "show");
  // The one word is "Pane". The verb is kept apart, and the comment adds no words, nor does its
  // apostrophe open a quoted text.
  EXPECT_EQ(actions[0].words.size(), 1u);
  EXPECT_EQ(actions[1].line, 2);
}

}  // namespace
