// Localised texts with arguments, number texts by locale, and best control sizes.
#include <gtest/gtest.h>

#include "platform/cf/locale.h"
#include "platform/toolkit/best_size.h"
#include "test_support.h"
#include "vocabulary/localization.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteText;

// A bundle with a strings table of the test's own.
cf::Ref<cf::Bundle> BundleWithStrings(const TempDir& dir, const std::string& strings) {
  WriteText(dir / "T.plugin/Contents/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>test.localization</string>"
            "<key>CFBundleDevelopmentRegion</key><string>en</string></dict></plist>");
  WriteText(dir / "T.plugin/Contents/Resources/en.lproj/Localizable.strings", strings);
  std::string error;
  auto bundle = cf::Bundle::Create(dir / "T.plugin", &error);
  // An ASSERT here would not compile, because it returns without a value from a function that must
  // return one. On failure the caller gets an empty reference.
  EXPECT_TRUE(bundle) << error;
  return bundle;
}

class Localization : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = toolkit::CreateNewWindow("L", "", toolkit::WindowClass::kDocument, {0, 0, 400, 300});
    ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kStaticText,
                                  {100, 50, 40, 16}, &text_),
              noErr);
  }
  void TearDown() override {
    toolkit::DisposeWindow(window_);
    // The current locale is global, so one set by a test would otherwise carry over into the next.
    cf::SetCurrentLocale("");
  }
  toolkit::Window* window_ = nullptr;
  toolkit::View* text_ = nullptr;
};

TEST_F(Localization, TextsTakeTheirArguments) {
  TempDir dir;
  auto bundle = BundleWithStrings(dir,
                                  "\"Digits\" = \"%d to %d digits\";\n"
                                  "\"Named\" = \"Stock %@\";\n"
                                  "\"Title\" = \"Edit %@\";\n");
  auto name = cf::String::Create("Letter");
  SetLocalizedStaticText(bundle.get(), "Digits", text_, {1, 12});
  EXPECT_EQ(text_->text(), "1 to 12 digits");
  EXPECT_EQ(text_->redrawCount(), 1);
  SetLocalizedControlTitle(bundle.get(), "Named", text_, {name});
  EXPECT_EQ(text_->title(), "Stock Letter");
  SetLocalizedWindowTitle(bundle.get(), "Title", window_, {name});
  EXPECT_EQ(window_->title(), "Edit Letter");
  // A key without a translation still replaces the text and redraws. This is the second redraw
  // counted at the end of the test; setting a title on the same view adds none.
  SetLocalizedStaticText(bundle.get(), "Missing", text_);
  EXPECT_EQ(text_->text(), "STRING NOT FOUND");

  // Nothing happens without a bundle, a key or a target.
  SetLocalizedStaticText(nullptr, "Digits", text_, {3, 4});
  SetLocalizedStaticText(bundle.get(), nullptr, text_, {3, 4});
  SetLocalizedStaticText(bundle.get(), "Digits", nullptr, {3, 4});
  SetLocalizedWindowTitle(bundle.get(), "Title", nullptr);
  EXPECT_EQ(text_->text(), "STRING NOT FOUND");
  EXPECT_EQ(text_->redrawCount(), 2);
}

// A translation whose placeholders do not match the arguments the code passes must not
// read past them: extra placeholders format as nothing, others are converted.
TEST_F(Localization, TranslationsWithOtherPlaceholdersStaySafe) {
  TempDir dir;
  // The arguments 1 and 12 go to %@ and %s in turn, whatever type these ask for. %9$@ asks for a
  // ninth argument, and %ld and %f come after the last one, so they give nothing; %n stays as
  // plain text. The spaces around the empty placeholders remain, hence three before %n and two
  // after it.
  auto bundle = BundleWithStrings(dir, "\"Digits\" = \"%@ bis %s, %9$@ %ld %n %f Ziffern\";\n");
  SetLocalizedStaticText(bundle.get(), "Digits", text_, {1, 12});
  EXPECT_EQ(text_->text(), "1 bis 12,   %n  Ziffern");
}

TEST_F(Localization, NumberTextsFollowTheLocale) {
  struct Case {
    const char* locale;
    std::int32_t value;
    int decimals;
    const char* text;
  };
  // The value counts units of the last decimal place: 254 with 2 decimals is 254 / 100, or 2.54,
  // and with 1 decimal it is 25.4. Missing places are filled with zeros, so 1 with 3 decimals is
  // 0.001.
  const Case cases[] = {
      {"en_US", 5, 0, "5"},
      {"en_US", -150, 2, "-1.50"},
      {"en_US", 254, 2, "2.54"},
      {"de_DE", 254, 2, "2,54"},
      {"de_DE", 254, 1, "25,4"},
      {"de_DE", -150, 2, "-1,50"},
      {"en_US", 123456, 2, "1,234.56"},
      {"en_US", 1, 3, "0.001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.value));
    cf::SetCurrentLocale(c.locale);
    auto text = CreateLocalizedCFStringFromNumberWithDecimals(c.value, c.decimals);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->str(), c.text);
  }
  EXPECT_FALSE(CreateLocalizedCFStringFromNumberWithDecimals(5, -1));
}

TEST_F(Localization, BestRectPlacesAndShifts) {
  text_->setText("A label of some length");
  toolkit::Rect best;
  ASSERT_EQ(toolkit::GetBestControlRect(text_, &best), noErr);
  // The cases need a text wider than the 40 units of the control, or nothing would have to grow.
  ASSERT_GT(best.width, 40);
  const int bw = static_cast<int>(best.width);
  const int bh = static_cast<int>(best.height);
  const toolkit::Rect start{100, 50, 40, 16};
  struct Case {
    const char* name;
    std::uint32_t flags;
    toolkit::Rect want;
  };
  // Flag bits 1, 2, 4 and 8 keep the left, right, top and bottom edge. Keeping the right edge
  // gives x = 100 + 40 - bw. With neither edge kept the growth is split in whole units: a bw of
  // 141 would give 100 + (40 - 141) / 2 = 50. With both side edges and the top kept, the width
  // stays 40 and the height grows for wrapping: a bw of 140 and a bh of 16 would give 16 + 56 =
  // 72.
  const Case cases[] = {
      {"left and top kept", 1 | 4, {100, 50, double(bw), double(bh)}},
      {"right and bottom kept", 2 | 8, {140.0 - bw, 66.0 - bh, double(bw), double(bh)}},
      {"centred",
       0,
       {double(100 + (40 - bw) / 2), double(50 + (16 - bh) / 2), double(bw), double(bh)}},
      {"both edges: the text wraps", 1 | 2 | 4 | 8, {100, 50, 40, 16}},
      {"both horizontal edges, top kept", 1 | 2 | 4, {100, 50, 40, double(bh + bh * bw / 40)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each call changes the bounds, so without this reset a case would start from the result of
    // the one before.
    text_->setBounds(start);
    EXPECT_EQ(SetControlBestRect(text_, c.flags, nullptr, nullptr), noErr);
    EXPECT_EQ(text_->bounds(), c.want);
  }

  // A row of controls: each moves by the growth of the ones before it.
  text_->setBounds({100, 50, static_cast<double>(bw - 30), 16});
  // The shift of 10 stands for growth earlier in the row, so x goes from 100 to 110. The control
  // is 30 narrower than its best width, and its own growth is added for the next one: 10 + 30 =
  // 40.
  std::int32_t shift = 10;
  EXPECT_EQ(SetControlBestRect(text_, 1, &shift, nullptr), noErr);
  EXPECT_EQ(text_->bounds().x, 110);
  EXPECT_EQ(shift, 40);
  // A null control is skipped with noErr and adds nothing to the shift, whereas GetBestControlRect
  // answers paramErr for a null view.
  EXPECT_EQ(SetControlBestRect(nullptr, 1, &shift, nullptr), noErr);
  EXPECT_EQ(shift, 40);
}

TEST_F(Localization, BestSizeGrowsWithTheText) {
  toolkit::View* button = nullptr;
  ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kPushButton, {0, 0, 10, 10},
                                &button),
            noErr);
  toolkit::Rect shortBest, longBest;
  button->setTitle("OK");
  ASSERT_EQ(toolkit::GetBestControlRect(button, &shortBest), noErr);
  button->setTitle("A much longer button title");
  ASSERT_EQ(toolkit::GetBestControlRect(button, &longBest), noErr);
  EXPECT_GT(longBest.width, shortBest.width + 50);
  EXPECT_EQ(longBest.height, 20);
  EXPECT_EQ(toolkit::GetBestControlRect(nullptr, &longBest), paramErr);
}

}  // namespace
