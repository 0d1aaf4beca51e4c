// What the newer controls and the text path give handlers: focus gained and lost, the
// standard insertion seen by a handler that passes text on, editing keys and pastes as
// text input, disposal, arrows, sliders and combo boxes, and the scripted user's paste.
#include <string>
#include <vector>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/script.h"
#include "toolkit_fixture.h"

using namespace toolkit;

namespace {

class InputTest : public ToolkitTest {
 protected:
  void SetUp() override {
    window = CreateNewWindow("W", "Input", WindowClass::kDocument, {0, 0, 300, 200});
    ASSERT_EQ(CreateView(window, nullptr, ViewKind::kEditText, {10, 10, 100, 22}, &a), noErr);
    ASSERT_EQ(CreateView(window, nullptr, ViewKind::kComboBox, {10, 40, 100, 22}, &b), noErr);
    window->show();
  }
  // Static so that it fits the handler signature; the fixture comes in through data, which Watch
  // fills with this. Focus and disposal are noted and declined, while text is passed on first and
  // noted afterwards with the field's content before and after, as in "a text >x".
  static OSStatus Record(EventHandlerCallRef next, Event* e, void* data) {
    auto* self = static_cast<InputTest*>(data);
    std::string line = e->control == self->a ? "a" : e->control == self->b ? "b" : "?";
    if (e->eventClass == kEventClassTextInput) {
      // The field's own insertion runs when the handler passes the text on.
      const std::string before = e->control->text();
      const OSStatus r = CallNextEventHandler(next, e);
      line += " text " + before + ">" + e->control->text();
      self->seen.push_back(line);
      // The standard insertion has already run inside the call above, so its own status is handed
      // back and not eventNotHandledErr.
      return r;
    }
    // The part is zero when the focus leaves the view and not zero when it arrives.
    if (e->kind == kEventControlSetFocusPart) line += e->part ? " gained" : " lost";
    if (e->kind == kEventControlDispose) line += " disposed";
    self->seen.push_back(line);
    return eventNotHandledErr;
  }
  void Watch(View* v) {
    ASSERT_EQ(InstallEventHandler(v, Record,
                                  {{kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
                                   {kEventClassControl, kEventControlSetFocusPart},
                                   {kEventClassControl, kEventControlDispose}},
                                  this, nullptr),
              noErr);
  }
  Window* window = nullptr;
  View *a = nullptr, *b = nullptr;
  std::vector<std::string> seen;
};

TEST_F(InputTest, HandlersSeeFocusTextEditingKeysPastesAndDisposal) {
  Watch(a);
  Watch(b);
  ASSERT_EQ(TypeText(a, "x"), noErr);
  ASSERT_EQ(PressKey(window, kBackspaceCharCode), noErr);
  ASSERT_EQ(PasteText(b, "pasted"), noErr);
  ASSERT_EQ(PressKey(window, kTabCharCode), noErr);
  b->hide();
  // Typing into a and pasting into b each move the focus first. A paste arrives as one text event
  // however long it is. Tab goes from b, the last field, round to a; hiding b after that adds
  // nothing, because b no longer has the focus.
  std::vector<std::string> expected = {"a gained", "a text >x",      "a text x>", "a lost",
                                       "b gained", "b text >pasted", "b lost",    "a gained"};
  EXPECT_EQ(seen, expected);
  seen.clear();
  // Field a still has the focus, so dropping it here accounts for "a lost"; the two disposal lines
  // then come from DisposeWindow.
  ASSERT_EQ(window->setFocus(nullptr), noErr);
  DisposeWindow(window);
  EXPECT_EQ(seen, (std::vector<std::string>{"a lost", "a disposed", "b disposed"}))
      << "disposal reaches the view's own handlers only";
}

TEST_F(InputTest, ArrowsSlidersAndComboBoxesActAsUsersExpect) {
  View *arrows = nullptr, *slider = nullptr;
  ASSERT_EQ(CreateView(window, nullptr, ViewKind::kLittleArrows, {}, &arrows), noErr);
  ASSERT_EQ(CreateView(window, nullptr, ViewKind::kSlider, {}, &slider), noErr);
  arrows->setMaximum(10);
  const std::int32_t increment = 4;
  // The increment travels as the four raw bytes of a 32-bit integer, in the machine's own byte
  // order.
  ASSERT_EQ(arrows->setData(kControlLittleArrowsIncrementValueTag,
                            std::span(reinterpret_cast<const std::uint8_t*>(&increment), 4)),
            noErr);
  // Five steps of 4 would add 20, more than the maximum of 10 allows.
  ASSERT_EQ(HoldLittleArrow(arrows, kControlUpButtonPart, 5), noErr);
  EXPECT_EQ(arrows->value(), 10) << "stepped by 4, kept within the range";
  // The action procs capture nothing and reach this list as a static. It outlives the test body,
  // so it is cleared before each use.
  static std::vector<ControlPartCode> parts;
  parts.clear();
  arrows->setActionProc([](View*, ControlPartCode part) { parts.push_back(part); });
  ASSERT_EQ(HoldLittleArrow(arrows, kControlDownButtonPart, 2), noErr);
  EXPECT_EQ(parts, (std::vector<ControlPartCode>{kControlDownButtonPart, kControlDownButtonPart}));
  // The indicator belongs to a slider and is no arrow to hold, so the call is refused as a wrong
  // argument.
  EXPECT_EQ(HoldLittleArrow(arrows, kControlIndicatorPart), paramErr);
  slider->setMaximum(100);
  slider->setActionProc([](View* v, ControlPartCode part) {
    // Part and value are added into one number, which shows that the slider's value is already
    // updated when the proc runs.
    parts.push_back(static_cast<ControlPartCode>(part + v->value()));
  });
  parts.clear();
  // The proc is called once for each point of the path. The 500 lies past the maximum and is held
  // at 100, hence the second expected entry.
  const std::int32_t path[] = {30, 500};
  ASSERT_EQ(MoveSlider(slider, path), noErr);
  EXPECT_EQ(parts, (std::vector<ControlPartCode>{kControlIndicatorPart + 30,
                                                 kControlIndicatorPart + 100}));

  ASSERT_EQ(b->appendItem("Report"), noErr);
  ASSERT_EQ(b->appendItem("Budget"), noErr);
  // The byte FF cannot occur in UTF-8, so the text is refused.
  EXPECT_EQ(b->appendItem("\xFF"), paramErr);
  EXPECT_EQ(a->appendItem("x"), paramErr) << "only combo boxes have a list";
  std::vector<ScriptAction> actions;
  std::string error;
  // The paste line of the script names its field by this signature and id, so they must be set
  // before that action is performed.
  b->setControlID({FourCC("Cmbo"), 1});
  ASSERT_EQ(ParseScript("pick \"Budget\"\npaste \"Q3 \" into 'Cmbo'/1", "s", {}, &actions, &error),
            noErr)
      << error;
  ScriptedUser user("s", actions);
  ASSERT_EQ(user.perform(actions[0], window), noErr) << user.failure();
  EXPECT_EQ(b->text(), "Budget");
  ASSERT_EQ(user.perform(actions[1], window), noErr) << user.failure();
  // The paste goes in after the picked text and does not replace it.
  EXPECT_EQ(b->text(), "BudgetQ3 ");
  // Parsing fails before anything is performed, and the message starts with the script's name and
  // the line number.
  EXPECT_EQ(ParseScript("paste", "s", {}, &actions, &error), paramErr);
  EXPECT_EQ(error,
            "s:1: paste takes a text and, if needed, the field: paste \"text\" into \"Label:\"");
}

}  // namespace
