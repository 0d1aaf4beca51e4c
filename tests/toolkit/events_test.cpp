// Event dispatch and the standard behaviour of the controls.
#include <string>
#include <vector>

#include "platform/toolkit/actions.h"
#include "toolkit_fixture.h"

using namespace toolkit;

namespace {

// What each handler saw, in order: "name:class/kind" plus the command for commands.
struct Trace {
  std::vector<std::string> seen;
  OSStatus answer = eventNotHandledErr;
};

// Install hands the address of a Tap to InstallEventHandler, and Record reads it afresh at each
// call. A test can therefore change answer after installing, and the next event gets the new
// status. The Tap has to stay alive for as long as its handler may run.
struct Tap {
  const char* name;
  Trace* trace;
  OSStatus answer;
};

// Turns an event into one line of text, so that a whole dispatch can be compared as a list of
// strings. A Tap named "w" that sees the command 'ok  ' of kind 1 adds "w:cmds/1:ok  ". The Tap's
// own answer goes back to the dispatcher and decides whether the event travels on.
OSStatus Record(EventHandlerCallRef, Event* e, void* data) {
  auto* tap = static_cast<Tap*>(data);
  std::string line =
      std::string(tap->name) + ":" + FourCCText(e->eventClass) + "/" + std::to_string(e->kind);
  if (e->eventClass == kEventClassCommand) line += ":" + FourCCText(e->command);
  if (e->eventClass == kEventClassTextInput) line += ":" + e->text;
  tap->trace->seen.push_back(line);
  return tap->answer;
}

// Window and menu events are not listed here, so a Tap installed with this list stays silent while
// a window closes or a menu opens.
const std::vector<EventTypeSpec> kAll = {{kEventClassControl, kEventControlHit},
                                         {kEventClassCommand, kEventCommandProcess},
                                         {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                         {FourCC("OPDE"), 7}};

class EventsTest : public ToolkitTest {
 protected:
  void SetUp() override { window = LoadWindow("Dialog"); }
  EventHandlerRef Install(EventTarget* target, Tap* tap) {
    EventHandlerRef ref = 0;
    // EXPECT and not ASSERT, because the fatal form returns without a value and so does not
    // compile in a function that returns the reference.
    EXPECT_EQ(InstallEventHandler(target, Record, kAll, tap, &ref), noErr);
    return ref;
  }
  Window* window = nullptr;
  Trace trace;
};

// Class and kind must both match: the second event fails on its class, the third on its kind
// alone. A null event is answered with false.
TEST(CommandEvents, OnlyAProcessCommandIsOne) {
  Event process;
  process.eventClass = kEventClassCommand;
  process.kind = kEventCommandProcess;
  Event hit;
  hit.eventClass = kEventClassControl;
  hit.kind = kEventControlHit;
  Event otherKind = process;
  otherKind.kind = kEventCommandProcess + 1;  // a command class kind of no meaning
  EXPECT_TRUE(IsCommandProcessEvent(&process));
  EXPECT_FALSE(IsCommandProcessEvent(&hit));
  EXPECT_FALSE(IsCommandProcessEvent(&otherKind));
  EXPECT_FALSE(IsCommandProcessEvent(nullptr));
}

TEST_F(EventsTest, EventsClimbFromTheViewToTheApplicationUntilAnswered) {
  View* bevel = ViewOf(window, "Test", 21);  // inside the group box
  Tap onView{"view", &trace, eventNotHandledErr}, onBox{"box", &trace, eventNotHandledErr},
      onWindow{"window", &trace, eventNotHandledErr}, onApp{"app", &trace, noErr};
  Install(bevel, &onView);
  Install(ViewOf(window, "Test", 20), &onBox);
  Install(window, &onWindow);
  // The reference is kept because the handler sits on the application, not on this test's window,
  // and its data points to a local that ends with the test. It has to be removed before then.
  const EventHandlerRef appRef = Install(&Application::Get(), &onApp);
  Event e;
  e.eventClass = FourCC("OPDE");  // a class of the system's own
  e.kind = 7;
  EXPECT_EQ(SendEventToEventTarget(&e, bevel), noErr);
  EXPECT_EQ(trace.seen,
            (std::vector<std::string>{"view:OPDE/7", "box:OPDE/7", "window:OPDE/7", "app:OPDE/7"}));
  ASSERT_EQ(RemoveEventHandler(appRef), noErr);
  // A reference is good for one removal; the second attempt finds nothing to remove and reports
  // paramErr.
  EXPECT_EQ(RemoveEventHandler(appRef), paramErr);
  // An answer on the way up stops the climb.
  trace.seen.clear();
  onBox.answer = noErr;
  EXPECT_EQ(SendEventToEventTarget(&e, bevel), noErr);
  EXPECT_EQ(trace.seen, (std::vector<std::string>{"view:OPDE/7", "box:OPDE/7"}));
  // Unknown event types pass every handler by.
  Event other;
  other.eventClass = FourCC("none");
  trace.seen.clear();
  EXPECT_EQ(SendEventToEventTarget(&other, bevel), eventNotHandledErr);
  EXPECT_TRUE(trace.seen.empty());
}

TEST_F(EventsTest, NewestHandlerFirstAndCallNextReachesTheOlder) {
  View* ok = ViewOf(window, "Test", 1);
  // The 5 comes back from the older handler through CallNextEventHandler and out of
  // SendEventToEventTarget unchanged, so one number shows the whole return path.
  Tap older{"older", &trace, 5};
  Install(ok, &older);
  // The wrapper captures nothing and gets a null data pointer, so it reaches the trace through a
  // static. It is set on each run because the trace belongs to the fixture object, which is new
  // for each test.
  static Trace* sTrace;
  sTrace = &trace;
  auto wrapper = [](EventHandlerCallRef next, Event* e, void*) -> OSStatus {
    sTrace->seen.push_back("newer");
    // The older handler runs inside this call, which is why its line stands between the wrapper's
    // two lines in the expected trace.
    const OSStatus r = CallNextEventHandler(next, e);
    sTrace->seen.push_back("newer got " + std::to_string(r));
    return r;
  };
  ASSERT_EQ(InstallEventHandler(ok, wrapper, kAll, nullptr, nullptr), noErr);
  Event e;
  e.eventClass = FourCC("OPDE");
  e.kind = 7;
  EXPECT_EQ(SendEventToEventTarget(&e, ok), 5);
  EXPECT_EQ(trace.seen, (std::vector<std::string>{"newer", "older:OPDE/7", "newer got 5"}));
}

// The handler destroys the window and then declines the event, so the dispatcher has to carry on
// after its target is gone. The expected noErr shows that closing still ends normally.
TEST_F(EventsTest, AHandlerMayDisposeOfItsWindowMidDispatch) {
  auto disposer = [](EventHandlerCallRef, Event* e, void*) -> OSStatus {
    DisposeWindow(e->window);
    return eventNotHandledErr;
  };
  ASSERT_EQ(InstallEventHandler(window, disposer, {{kEventClassWindow, kEventWindowClose}}, nullptr,
                                nullptr),
            noErr);
  Tap onApp{"app", &trace, eventNotHandledErr};
  const EventHandlerRef appRef = Install(&Application::Get(), &onApp);
  EXPECT_EQ(CloseWindowAsUser(window), noErr);
  // The window is already disposed of, so the pointer serves here just as a value to look up and
  // must not be dereferenced.
  EXPECT_FALSE(Application::Get().owns(window));
  EXPECT_EQ(RemoveEventHandler(appRef), noErr);
}

TEST_F(EventsTest, StandardControlsSendWhatUsersExpect) {
  Tap onWindow{"w", &trace, eventNotHandledErr};
  Install(window, &onWindow);
  // act is a plain function pointer, so the lambdas capture nothing and look up their view in the
  // window they are given.
  struct Case {
    const char* name;
    OSStatus (*act)(Window*);
    std::vector<std::string> expected;
  } cases[] = {
      {"push button: hit, then its command",
       [](Window* w) { return ClickView(ViewOf(w, "Test", 1)); },
       {"w:cntl/1", "w:cmds/1:ok  "}},
      // A menu item that carries a command: the command first, then the control hit.
      {"popup: the item's command, then the hit",
       [](Window* w) { return ChooseMenuItem(ViewOf(w, "Test", 13), 3); },
       {"w:cmds/1:JSec", "w:cntl/1"}},
      {"bevel menu: the item's command, then the hit",
       [](Window* w) { return ChooseMenuItem(ViewOf(w, "Test", 21), 2); },
       {"w:cmds/1:Pun3", "w:cntl/1"}},
      {"check box without a command: only the hit",
       [](Window* w) { return ClickView(ViewOf(w, "Test", 14)); },
       {"w:cntl/1"}},
      {"return presses the default button",
       [](Window* w) { return PressKey(w, kReturnCharCode); },
       {"w:cntl/1", "w:cmds/1:ok  "}},
      {"escape presses the cancel button",
       [](Window* w) { return PressKey(w, kEscapeCharCode); },
       {"w:cntl/1", "w:cmds/1:not!"}},
      {"typing sends text input per character",
       [](Window* w) { return TypeText(ViewOf(w, "Test", 11), "4\xC3\xA9"); },
       {"w:text/2:4", "w:text/2:\xC3\xA9"}},
  };
  // The rows run in order on one window and their effects add up; the checks after the loop read
  // the values the rows left behind. Clearing the trace keeps each comparison to the events of its
  // own row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.seen.clear();
    EXPECT_EQ(c.act(window), noErr);
    EXPECT_EQ(trace.seen, c.expected);
  }
  // Menu values are item numbers counted from 1, so choosing item 3 leaves 3 here and item 2
  // leaves 2 below.
  EXPECT_EQ(ViewOf(window, "Test", 13)->value(), 3);
  EXPECT_EQ(ViewOf(window, "Test", 21)->menuValue(), 2);
  EXPECT_EQ(ViewOf(window, "Test", 14)->value(), 1);
  // The typed text is three bytes of UTF-8 but two characters, hence two text events in the table.
  // Both characters arrive in the field because the window's handler declines the events.
  EXPECT_EQ(ViewOf(window, "Test", 11)->text(), "4\xC3\xA9");
}

TEST_F(EventsTest, UnreachableControlsRefuseAndSendNothing) {
  Tap onWindow{"w", &trace, eventNotHandledErr};
  Install(window, &onWindow);
  View* popup = ViewOf(window, "Test", 13);
  EXPECT_EQ(ChooseMenuItem(popup, 4), errControlDisabled);  // a disabled item
  EXPECT_EQ(ChooseMenuItem(popup, 2), errControlDisabled);  // the separator
  // Item 9 does not exist, which is a wrong argument, while the two items above exist but cannot
  // be chosen.
  EXPECT_EQ(ChooseMenuItem(popup, 9), paramErr);
  EXPECT_EQ(ClickView(ViewOf(window, "Test", 16)), errControlDisabled);  // disabled radio
  // The button itself is not hidden, just the box around it; a click must be refused for that
  // reason too.
  ViewOf(window, "Test", 20)->hide();
  EXPECT_EQ(ClickView(ViewOf(window, "Test", 21)), errControlDisabled);  // in a hidden box
  EXPECT_TRUE(trace.seen.empty());
  // A refused choice leaves the value where it was, at the item the popup started with.
  EXPECT_EQ(popup->value(), 1);
  EXPECT_EQ(ViewOf(window, "Test", 16)->value(), 0);
}

// The event for enabling items goes to the menu, then to the button that owns it, then up to the
// box, and it runs before the chosen item is checked. A handler on the way can so change the
// outcome of the choice being made.
TEST_F(EventsTest, AMenuAsksItsHandlersBeforeItOpens) {
  View* bevel = ViewOf(window, "Test", 21);  // inside the group box
  // The box turns the first item off whenever the menu opens.
  auto disableFirst = [](EventHandlerCallRef, Event* e, void*) -> OSStatus {
    if (e->menu) (void)e->menu->setItemEnabled(1, false);
    return noErr;
  };
  ASSERT_EQ(InstallEventHandler(ViewOf(window, "Test", 20), disableFirst,
                                {{kEventClassMenu, kEventMenuEnableItems}}, nullptr, nullptr),
            noErr);
  Tap onMenu{"menu", &trace, eventNotHandledErr};
  const std::vector<EventTypeSpec> menuEvents = {{kEventClassMenu, kEventMenuEnableItems}};
  ASSERT_EQ(InstallEventHandler(bevel->menu(), Record, menuEvents, &onMenu, nullptr), noErr);
  EXPECT_EQ(ChooseMenuItem(bevel, 1), errControlDisabled);
  EXPECT_EQ(bevel->menuValue(), 0);
  // Record on the menu came first and declined, which let the event reach the box. Its single line
  // also shows that the refused choice asked once.
  EXPECT_EQ(trace.seen, (std::vector<std::string>{"menu:menu/8"}));
  EXPECT_EQ(ChooseMenuItem(bevel, 2), noErr);
  EXPECT_EQ(bevel->menuValue(), 2);
  // Answered on the menu, the event goes no further and the item stays as it is.
  onMenu.answer = noErr;
  // The box has turned the item off twice by now, so it is turned on again by hand. With the menu
  // answering noErr the box is not asked, and the item is still enabled when it is chosen.
  ASSERT_EQ(bevel->menu()->setItemEnabled(1, true), noErr);
  EXPECT_EQ(ChooseMenuItem(bevel, 1), noErr);
  EXPECT_EQ(bevel->menuValue(), 1);
  // A submenu's events go on to the menu holding it.
  Menu* menu = bevel->menu();
  // The menu takes ownership of the inner one through the unique_ptr; the inner menu is reached
  // through submenu from then on.
  ASSERT_EQ(menu->setSubmenu(1, std::make_unique<Menu>("Inner")), noErr);
  EXPECT_EQ(menu->submenu(1)->nextTarget(), menu);
  EXPECT_EQ(menu->nextTarget(), bevel);
}

TEST_F(EventsTest, ATextHandlerCanRefuseCharacters) {
  // Digits only, as input limiting does it; editing keys come as text input and pass.
  auto digits = [](EventHandlerCallRef, Event* e, void*) -> OSStatus {
    const bool editing = e->character == kBackspaceCharCode || e->character == kDeleteCharCode;
    // The answers read the wrong way round at first sight: eventNotHandledErr lets the field
    // insert the character, and noErr swallows it.
    return editing || (e->character >= '0' && e->character <= '9') ? eventNotHandledErr : noErr;
  };
  View* field = ViewOf(window, "Test", 11);
  ASSERT_EQ(InstallEventHandler(field, digits,
                                {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}},
                                nullptr, nullptr),
            noErr);
  field->setText("12");
  field->setSelection(1, 1);
  // Typing starts between the 1 and the 2: "a" and "b" are swallowed, "3" goes in, and "12"
  // becomes "132". A swallowed character still counts as handled, so the status is noErr.
  // Backspace then removes the 3.
  EXPECT_EQ(TypeText(field, "a3b"), noErr);
  EXPECT_EQ(field->text(), "132");
  EXPECT_EQ(PressKey(window, kBackspaceCharCode), noErr);
  EXPECT_EQ(field->text(), "12");
  EXPECT_EQ(window->focus(), field);
}

TEST_F(EventsTest, TabMovesTheFocusAmongReachableFields) {
  Window* w = CreateNewWindow("F", "Fields", WindowClass::kDocument, {0, 0, 200, 200});
  View *a, *b, *c;
  ASSERT_EQ(CreateView(w, nullptr, ViewKind::kEditText, {}, &a), noErr);
  ASSERT_EQ(CreateView(w, nullptr, ViewKind::kEditText, {}, &b), noErr);
  ASSERT_EQ(CreateView(w, nullptr, ViewKind::kEditText, {}, &c), noErr);
  // With b disabled the ring is a and c: Tab goes to a, to c and round to a again, and with shift
  // it goes back round to c.
  b->disable();
  EXPECT_EQ(PressKey(w, kTabCharCode), noErr);
  EXPECT_EQ(w->focus(), a);
  EXPECT_EQ(PressKey(w, kTabCharCode), noErr);
  EXPECT_EQ(w->focus(), c);
  EXPECT_EQ(PressKey(w, kTabCharCode), noErr);
  EXPECT_EQ(w->focus(), a);
  EXPECT_EQ(PressKey(w, kTabCharCode, kShiftKeyModifier), noErr);
  EXPECT_EQ(w->focus(), c);
  c->hide();
  // Hiding the focused field leaves the window without a focus; it does not pass to a, although a
  // is reachable.
  EXPECT_EQ(w->focus(), nullptr);
}

}  // namespace
