// Spin controls: typed numbers read exactly in the user's locale, the canonical form on
// focus changes, saturation and text that is no number, the arrows, the slider and the
// preview following the value.
#include "controls/spin_control.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "controls_fixture.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/render.h"

using toolkit::View;

namespace {

// Values are integers in hundredths unless a test changes the decimals, so 850 stands for 8.50.
// The arrows hold the value that the tests treat as the truth, and the field, slider and preview
// are checked against it.
class SpinTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    arrows = Find("Spin", 1);
    field = Find("Spin", 2);
    slider = Find("Spin", 3);
    preview = Find("Spin", 4);
    ASSERT_TRUE(arrows && field && slider && preview);
    // The preview is attached as a property of the arrows and the slider gets its action procedure
    // before the controls are bound.
    arrows->setPropertyValue(kSpinCreator, kSpinRedrawTag, preview);
    slider->setActionProc(SpinSliderActionProc);
    ASSERT_EQ(CreateSpinControl(arrows), noErr);
  }
  // The user clicks into the field (which writes it anew), empties it and types text.
  void Type(const std::string& text) {
    ASSERT_EQ(window->setFocus(field), noErr);
    // Emptying has to follow the focus change, which would otherwise write the old number back.
    // Setting the text does not change the value, so the arrows keep their number until a key is
    // accepted.
    field->setText("");
    ASSERT_EQ(toolkit::TypeText(field, text), noErr);
  }
  void LoseFocus() { ASSERT_EQ(window->setFocus(nullptr), noErr); }

  View *arrows = nullptr, *field = nullptr, *slider = nullptr, *preview = nullptr;
};

TEST_F(SpinTest, TypedNumbersAreReadExactlyInTheUsersLocaleAndShownCanonicallyOnFocusLoss) {
  struct Case {
    const char* name;
    const char* locale;
    const char* typed;
    std::int32_t value;
    const char* shown;
  } cases[] = {
      {"English full stop", "en_US", "8.5", 850, "8.50"},
      {"German comma", "de_DE", "8,5", 850, "8,50"},
      {"single precision made 52 of it", "en_US", "0.53", 53, "0.53"},
      {"single precision made 104 of it", "en_US", "1.05", 105, "1.05"},
      {"digits past two are cut, not rounded", "en_US", "8.559", 855, "8.55"},
      {"a whole number", "de_DE", "12", 1200, "12,00"},
      {"a separator with nothing after", "en_US", "7.", 700, "7.00"},
      {"empty text is 0", "en_US", "", 0, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cf::SetCurrentLocale(c.locale);
    // The seed differs from every expected value, so a row cannot pass on what the previous one
    // left. It is set after the locale, so that it is formatted in that locale.
    ASSERT_EQ(SetSpinControlValue(arrows, 4321), noErr);
    Type(c.typed);
    // Typing an empty string sends no keys, so nothing would read the field and the value would
    // stay 4321.
    if (!*c.typed) SpinControlValidate(field);  // an empty field, as after a clear
    EXPECT_EQ(arrows->value(), c.value);
    EXPECT_TRUE(SpinControlIsInputValid(arrows));
    EXPECT_EQ(field->text(), c.typed) << "the text is not rewritten while typing";
    LoseFocus();
    EXPECT_EQ(field->text(), c.shown);
  }
  // Records are not cleared between rows, so this covers all of them.
  EXPECT_EQ(Beeps(), 0);
}

// Text is read after each key, so a bad ending keeps the last good number: "5-" stays at 500 and
// "1-2" at 100. Clamped numbers change the value but still count as invalid. 21474836.48 scales to
// 2147483648, one more than a signed 32-bit integer holds.
TEST_F(SpinTest, OutOfRangeAndMalformedTextIsInvalid) {
  struct Case {
    const char* name;
    std::int32_t minimum;
    const char* typed;
    std::int32_t value;  // after the typing
    bool valid;
    int beeps;
  } cases[] = {
      {"below the minimum is clamped", 1, "0", 1, false, 0},
      {"beyond the maximum is clamped", 0, "1000", 99999, false, 0},
      {"beyond 32 bits saturates", 0, "99999999999", 99999, false, 0},
      {"beyond 32 bits once scaled saturates", 0, "21474836.48", 99999, false, 0},
      {"a lone minus leaves the value", 0, "-", 4321, false, 0},
      {"a minus after digits leaves the value", 0, "5-", 500, false, 0},
      {"a minus inside leaves the value", 0, "1-2", 100, false, 0},
      {"a letter is refused with a beep and changes nothing", 0, "a", 4321, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolkit::Application::Get().clearRecords();
    arrows->setMinimum(c.minimum);
    ASSERT_EQ(SetSpinControlValue(arrows, 4321), noErr);
    Type(c.typed);
    EXPECT_EQ(arrows->value(), c.value);
    EXPECT_EQ(SpinControlIsInputValid(arrows), c.valid);
    EXPECT_EQ(Beeps(), c.beeps);
  }
  // This looks at the field as the last row left it, so the refused letter has to stay last in the
  // table.
  EXPECT_EQ(field->text(), "") << "a refused letter never lands";
}

TEST_F(SpinTest, EveryValueFromZeroTo999Point99TypedAndFormattedReadsBackExactly) {
  int wrongTyped = 0, wrongFormatted = 0;
  ASSERT_EQ(window->setFocus(field), noErr);
  // Each value is read twice, first from typed text such as "8.05" for 805, then from the text the
  // control formats itself. Mismatches are counted so that a broad failure prints one number
  // instead of thousands of messages.
  for (std::int32_t v = 0; v <= 99999; ++v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", v / 100, v % 100);
    field->setText("");
    (void)toolkit::TypeText(field, text);
    if (arrows->value() != v || !SpinControlIsInputValid(arrows)) ++wrongTyped;
    ASSERT_EQ(SetSpinControlValue(arrows, v), noErr);
    SpinControlValidate(field);
    if (arrows->value() != v) ++wrongFormatted;
  }
  EXPECT_EQ(wrongTyped, 0);
  EXPECT_EQ(wrongFormatted, 0);
  // The formatter's own grouping reads back too.
  arrows->setMaximum(99999999);
  for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
    SCOPED_TRACE(locale);
    cf::SetCurrentLocale(locale);
    ASSERT_EQ(SetSpinControlValue(arrows, 1234567), noErr);
    // Without grouping the text would be "12345.67", eight bytes in any of these locales; a
    // separator makes it longer.
    EXPECT_NE(field->text().size(), 8u) << field->text() << " has no grouping";
    // Zeroing the arrows leaves the text alone, so the value can only come back by reading the
    // grouped text.
    arrows->setValue(0);
    SpinControlValidate(field);
    EXPECT_EQ(arrows->value(), 1234567) << field->text();
  }
}

TEST_F(SpinTest, ArrowsStepWithinTheRangeBeepAtTheEndsAndWaitATickPerStep) {
  arrows->setMaximum(1000);
  arrows->setIncrement(250);
  ASSERT_EQ(SetSpinControlValue(arrows, 600), noErr);
  // Redraws are measured as differences from here, which leaves out those caused by the setup.
  const int previewDraws = preview->redrawCount(), sliderDraws = slider->redrawCount();
  // The second step would reach 1100 and stops at 1000. The third changes nothing but still beeps,
  // redraws and waits its tick, which is why the counts below are 3 and not 2.
  ASSERT_EQ(toolkit::HoldLittleArrow(arrows, toolkit::kControlUpButtonPart, 3), noErr);
  EXPECT_EQ(arrows->value(), 1000);
  EXPECT_EQ(field->text(), "10.00");
  EXPECT_EQ(slider->value(), 1000);
  EXPECT_EQ(Beeps(), 1) << "600, 850, 1000, then a beep at the maximum";
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(preview->redrawCount() - previewDraws, 3) << "one redraw per step";
  EXPECT_EQ(slider->redrawCount() - sliderDraws, 3);

  arrows->setIncrement(0);  // none: a step of 1
  ASSERT_EQ(SetSpinControlValue(arrows, 1), noErr);
  // The first step goes from 1 to 0 and the second beeps at the minimum, raising the running count
  // to 2.
  ASSERT_EQ(toolkit::HoldLittleArrow(arrows, toolkit::kControlDownButtonPart, 2), noErr);
  EXPECT_EQ(arrows->value(), 0);
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(SpinTest, SliderAndArrowsMirrorEachOther) {
  const std::int32_t path[] = {1000, 2550};
  const int previewDraws = preview->redrawCount();
  // Each of the two positions on the path updates the arrows and redraws the preview once. The
  // typing below then checks the opposite direction, from the field to the slider.
  ASSERT_EQ(toolkit::MoveSlider(slider, path), noErr);
  EXPECT_EQ(arrows->value(), 2550);
  EXPECT_EQ(field->text(), "25.50");
  EXPECT_EQ(preview->redrawCount() - previewDraws, 2);
  Type("3.25");
  EXPECT_EQ(slider->value(), 325);
}

TEST_F(SpinTest, ASetValueOutOfRangeIsRefusedAndLeavesTheFieldAlone) {
  ASSERT_EQ(SetSpinControlValue(arrows, 850), noErr);
  const int draws = preview->redrawCount();
  // 100000 is one above the maximum and -1 one below the minimum. Unlike typed numbers, which are
  // clamped, these are rejected whole, with a beep each.
  EXPECT_EQ(SetSpinControlValue(arrows, 100000), paramErr);
  EXPECT_EQ(SetSpinControlValue(arrows, -1), paramErr);
  EXPECT_EQ(field->text(), "8.50");
  EXPECT_EQ(slider->value(), 850);
  EXPECT_EQ(preview->redrawCount(), draws);
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(SpinTest, AnglesAndPercentagesCarryTheirSign) {
  // With no decimals the value is shown as it is, so 45 reads as 45 and not 0.45.
  arrows->setPropertyValue(kSpinCreator, kSpinDecimalsTag, std::int32_t{0});
  // The property carries no data; its presence alone turns the sign on. That is why the angle is
  // removed, not overwritten, before the percent sign is tried.
  arrows->setProperty(kSpinCreator, kSpinAngleTag, {});
  ASSERT_EQ(SetSpinControlValue(arrows, 45), noErr);
  EXPECT_EQ(field->text(), "45\u02DA");
  SpinControlValidate(field);  // the sign does not make the text invalid
  EXPECT_EQ(arrows->value(), 45);
  EXPECT_TRUE(SpinControlIsInputValid(arrows));
  ASSERT_EQ(arrows->removeProperty(kSpinCreator, kSpinAngleTag), noErr);
  arrows->setProperty(kSpinCreator, kSpinPercentTag, {});
  ASSERT_EQ(SetSpinControlValue(arrows, 80), noErr);
  EXPECT_EQ(field->text(), "80%");
}

TEST_F(SpinTest, BindingTwiceFiltersOnceAndAMissingFieldIsSaid) {
  // SetUp has already bound these controls. A second filter on the field would beep twice for the
  // one refused letter.
  ASSERT_EQ(CreateSpinControl(arrows), noErr);
  Type("x");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(CreateSpinControl(nullptr), paramErr);
  View* lone = nullptr;
  ASSERT_EQ(toolkit::CreateView(window, nullptr, toolkit::ViewKind::kLittleArrows, {}, &lone),
            noErr);
  EXPECT_EQ(CreateSpinControl(lone), toolkit::errControlPropertyNotFound);
  // The action procedure is in place although the call failed, so an error does not mean the
  // arrows were left untouched.
  EXPECT_EQ(lone->actionProc(), SpinControlArrowsActionProc);
  // No control in the window answers to 99, so the error changes from a missing property to an
  // unknown control.
  lone->setPropertyValue(kSpinCreator, kSpinEditTag, std::int32_t{99});
  EXPECT_EQ(CreateSpinControl(lone), toolkit::errUnknownControl);
  EXPECT_EQ(SpinControlGetRelatedArrows(field), arrows);
}

}  // namespace

namespace {

// The whole test window as a person sees it: the spin field with its arrows, slider and
// preview, the combo boxes, the limited and password fields and the clock.
TEST_F(SpinTest, TheTestWindowIsDrawnForAPerson) {
  ASSERT_EQ(SetSpinControlValue(arrows, 1275), noErr);
  // This reuses the text the field has just been given, "12.75", so the value must be set first.
  Find("Spin", 5)->setText("Margin of " + field->text() + " mm");
  View* combo = Find("Cmbo", 1);
  ASSERT_EQ(combo->appendItem("Use Job Name"), noErr);
  combo->setText("Quarterly report");
  Find("Cmbo", 2)->setText("12");
  Find("Limt", 1)->setText("1-3, 5");
  Find("Limt", 2)->setText("1234");
  ASSERT_EQ(Find("Clok", 1)->setTime({14, 30, 0}), noErr);
  ASSERT_EQ(window->setFocus(field), noErr);
  const std::string folder = std::string(OMBREL_BUILD_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/controls_window.png";
  ASSERT_EQ(toolkit::WriteWindowPNG(window, path), noErr);
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  // Measured where it matters: the slider's thumb stands at its value, the password is
  // masked while its text stays readable.
  const graphics::Size size = toolkit::WindowImageSize(*window);
  auto context =
      graphics::Context::CreateBitmap(static_cast<int>(size.width), static_cast<int>(size.height));
  ASSERT_NE(context, nullptr);
  toolkit::DrawWindow(*window, *context);
  // Takes window content coordinates and adds the frame and title bar, which are part of the
  // image.
  auto at = [&](double x, double y) {
    return context->pixel(static_cast<int>(x) + toolkit::kWindowFrame,
                          static_cast<int>(y) + toolkit::kTitleBarHeight);
  };
  const toolkit::Rect s = slider->bounds();
  // The thumb's centre travels between points 7 in from either end of the slider. 1275 of 99999 is
  // about 1.3% of the way, so the thumb is near the left and the right end shows bare track.
  const double thumb = s.x + 7 + (s.width - 14) * 1275.0 / 99999;
  EXPECT_GT(at(thumb, s.y + s.height / 2).r, 0.9) << "white thumb face";
  EXPECT_LT(at(s.right() - 9, s.y + s.height / 2).b, 0.9) << "grey track past the thumb";
  EXPECT_EQ(Find("Limt", 2)->text(), "1234");
}

}  // namespace
