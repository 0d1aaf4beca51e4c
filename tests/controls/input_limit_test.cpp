// Input limiting: lengths in UTF-16 units with the selection replaced, character sets,
// editing keys, pastes, the empty / too short / long enough notices, one handler per
// field, and the character set let go with the field.
#include "controls/input_limit.h"

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "platform/cf/fourcc.h"
#include "platform/toolkit/actions.h"

using toolkit::View;

namespace {

// The fixture doubles as the recorder: every notice raised in its window is appended to notices,
// and noticeFrom keeps the sender of the latest one. Tests that act more than once compare running
// totals unless they clear them first.
class LimitTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    field = Find("Limt", 1);
    ASSERT_NE(field, nullptr);
    // The handler sits on the window rather than on field, so the same recorder also catches
    // notices sent by the combo box in a later test.
    ASSERT_EQ(toolkit::InstallEventHandler(window, Record,
                                           {{kEventClassInputLimit, kEventInputEmpty},
                                            {kEventClassInputLimit, kEventInputTooShort},
                                            {kEventClassInputLimit, kEventInputLongEnough}},
                                           this, nullptr),
              noErr);
  }
  static OSStatus Record(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data) {
    // Record is static, so the fixture arrives through the data pointer given at installation. The
    // kind is kept as four-character text, which lets failures print ICno for empty, ICfw for too
    // short and ICso for long enough.
    auto* self = static_cast<LimitTest*>(data);
    self->noticeFrom = e->control;
    self->notices.push_back(FourCCText(e->kind));
    return noErr;
  }
  View* field = nullptr;
  View* noticeFrom = nullptr;  // the event's control
  std::vector<std::string> notices;
};

using Notices = std::vector<std::string>;

// A minimum or maximum of 0 means no limit. With a minimum of four and "12" in the field, typing 3
// makes three units and gives ICfw, then 4 makes four and gives ICso. Refused keys give a beep and
// no notice.
TEST_F(LimitTest, KeystrokesAreCheckedAgainstLengthAndCharacters) {
  auto pageRange = cf::CharacterSet::CreateWithCharactersInString("0123456789, -");
  struct Case {
    const char* name;
    std::int32_t minimum, maximum;
    const cf::CharacterSet* set;
    const char* text;
    std::int32_t selStart, selEnd;
    const char* typed;  // "\b" is Backspace
    const char* after;
    int beeps;
    Notices notices;
  } cases[] = {
      {"a fifth digit is refused", 0, 4, nullptr, "1234", 4, 4, "5", "1234", 1, {}},
      {"a digit replacing a selected one fits",
       0,
       4,
       nullptr,
       "1234",
       1,
       2,
       "9",
       "1934",
       0,
       {"ICso"}},
      {"backspace in a full field", 0, 4, nullptr, "1234", 4, 4, "\b", "123", 0, {"ICso"}},
      {"a letter in a page range", 0, 0, pageRange.get(), "1", 1, 1, "a", "1", 1, {}},
      {"a space in a page range", 0, 0, pageRange.get(), "1", 1, 1, " ", "1 ", 0, {"ICso"}},
      {"deleting the last character", 0, 0, nullptr, "1", 1, 1, "\b", "", 0, {"ICno"}},
      {"typing the first", 0, 0, nullptr, "", 0, 0, "7", "7", 0, {"ICso"}},
      {"a minimum of four", 4, 0, nullptr, "12", 2, 2, "34", "1234", 0, {"ICfw", "ICso"}},
      {"outside the basic plane counts two",
       0,
       4,
       nullptr,
       "12",
       2,
       2,
       "\xF0\x9F\x98\x80x",
       "12\xF0\x9F\x98\x80",
       1,
       {"ICso"}},
      {"an accent counts one", 0, 3, nullptr, "ab", 2, 2, "\xC3\xA9", "ab\xC3\xA9", 0, {"ICso"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Beeps and notices are cleared for each row. They are cleared before the limits and text are
    // set, so the rows expecting no notice also prove that those steps send none.
    toolkit::Application::Get().clearRecords();
    notices.clear();
    LimitInputLengthAndCharacters(field, c.minimum, c.maximum, c.set);
    // PressKey is given the window, not the field, so Backspace reaches the field through the
    // focus. The selection is set after the text because its offsets refer to the new text.
    ASSERT_EQ(window->setFocus(field), noErr);
    field->setText(c.text);
    field->setSelection(c.selStart, c.selEnd);
    for (const char* k = c.typed; *k;) {
      if (*k == '\b') {
        ASSERT_EQ(toolkit::PressKey(window, toolkit::kBackspaceCharCode), noErr);
        ++k;
      } else {
        // The UTF-8 lead byte gives the character's length, so each character is typed whole. The
        // four-byte one takes two UTF-16 units: "12" plus it fills a maximum of 4, and the x after
        // it is refused.
        const std::size_t n = (static_cast<unsigned char>(*k) >= 0xF0)   ? 4
                              : (static_cast<unsigned char>(*k) >= 0xE0) ? 3
                              : (static_cast<unsigned char>(*k) >= 0xC0) ? 2
                                                                         : 1;
        ASSERT_EQ(toolkit::TypeText(field, std::string(k, n)), noErr);
        k += n;
      }
    }
    EXPECT_EQ(field->text(), c.after);
    EXPECT_EQ(Beeps(), c.beeps);
    EXPECT_EQ(notices, c.notices);
    // noticeFrom is not reset between rows, so it is checked only where this row sent a notice.
    if (!c.notices.empty()) EXPECT_EQ(noticeFrom, field);
  }
}

TEST_F(LimitTest, APasteIsCutToTheRoomLeftOrRefusedForItsCharacters) {
  auto digits = cf::CharacterSet::CreateDecimalDigits();
  LimitInputLengthAndCharacters(field, 0, 4, digits.get());
  field->setText("12");
  // Two of four units are taken, so "3456" is cut to "34", with a beep for the part dropped.
  ASSERT_EQ(toolkit::PasteText(field, "3456"), noErr);
  EXPECT_EQ(field->text(), "1234");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(notices, Notices{"ICso"}) << "one notice for the whole paste";
  field->setText("");
  // There is room for all three characters here, but one wrong character refuses the whole paste
  // instead of leaving "12". The beep count of 2 includes the earlier paste.
  ASSERT_EQ(toolkit::PasteText(field, "12a"), noErr);
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(Beeps(), 2);

  // The scripted user pastes the same way.
  std::vector<toolkit::ScriptAction> actions;
  ASSERT_EQ(toolkit::ParseScript("paste \"98765\" into \"Pages:\"", "s", {}, &actions, nullptr),
            noErr);
  toolkit::ScriptedUser user("s", actions);
  ASSERT_EQ(user.perform(actions[0], window), noErr);
  EXPECT_EQ(field->text(), "9876");
}

TEST_F(LimitTest, LimitingTwiceInstallsOneHandler) {
  auto digits = cf::CharacterSet::CreateDecimalDigits();
  LimitInputLengthAndCharacters(field, 0, 3, digits.get());
  LimitInputLengthAndCharacters(field, 2, 4, digits.get());
  // The 1 is below the new minimum of 2 and gives ICfw; the x is refused. A second handler would
  // show up as a second beep or notice.
  ASSERT_EQ(toolkit::TypeText(field, "1x"), noErr);
  EXPECT_EQ(field->text(), "1");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(notices, Notices{"ICfw"}) << "the second call's minimum, one notice per key";
  ASSERT_EQ(toolkit::TypeText(field, "234"), noErr);
  EXPECT_EQ(field->text(), "1234") << "the second call's maximum";
  // Limits off again: any character, any length.
  LimitInputLengthAndCharacters(field, 0, 0, nullptr);
  ASSERT_EQ(toolkit::TypeText(field, "ab"), noErr);
  EXPECT_EQ(field->text(), "1234ab");
}

TEST_F(LimitTest, AChosenComboItemCountsAsContent) {
  View* combo = Find("Cmbo", 2);
  ASSERT_EQ(combo->appendItem("12"), noErr);
  // The item "12" is shorter than the minimum of 3, yet the notice expected is ICso: a chosen item
  // is not measured against the minimum.
  LimitInputLengthAndCharacters(combo, 3, 3, nullptr);
  ASSERT_EQ(toolkit::ChooseComboBoxItem(combo, 0), noErr);
  EXPECT_EQ(combo->text(), "12");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "ICso");
  EXPECT_EQ(noticeFrom, combo);
}

TEST_F(LimitTest, TheCharacterSetIsHeldByTheFieldAndLetGoWithIt) {
  auto set = cf::CharacterSet::CreateDecimalDigits();
  LimitInputLengthAndCharacters(field, 0, 0, set.get());
  LimitInputLengthAndCharacters(field, 0, 0, set.get());
  // One reference is the test's own and one is the field's. Setting the same set twice must not
  // add a third.
  EXPECT_EQ(set->retainCount(), 2);
  // Text the system puts in is not filtered; a dialog's confirm step checks it.
  field->setText("12a");
  EXPECT_FALSE(FieldTextWithinLimits(field));
  field->setText("12");
  EXPECT_TRUE(FieldTextWithinLimits(field));
  // Disposing of the window takes field with it, so only the set, kept alive by the test's own
  // reference, may be read afterwards.
  toolkit::DisposeWindow(window);
  window = nullptr;
  EXPECT_EQ(set->retainCount(), 1);
}

}  // namespace
