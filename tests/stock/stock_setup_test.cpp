// The stock setup dialogs played by a scripted user on the bundle's layouts, strings,
// pictures and help book: the advanced stock selection per context, the custom size in
// U.S. and metric locales with the printer's limits, the tab stock setup, and the stock
// buttons that open them.
#include "stock/stock_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "controls/spin_control.h"
#include "platform/cf/locale.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "shell/view_utilities.h"
#include "stock/stock_menus.h"
#include "tests/stock/features_bundle.h"
#include "tests/stock/watching_user.h"
#include "tests/vocabulary/ppd_test_support.h"
#include "toolkit_fixture.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"
#include "window_pixels.h"

using toolkit::View;
using toolkit::Window;

namespace {

// Given as a width or length, this makes the custom size dialog open at its default size. In a
// stock or a shift it means that nothing is chosen.
constexpr std::int32_t kUnset = kUnsetValue;

// A stored size is in hundredths of a millimetre, while the field counts hundredths of an inch or
// tenths of a millimetre. So 21590 is 850 (8.50 inches) in one unit and 2159 (215.9 mm) in the
// other.
TEST(CustomSizeUnits, ConversionsAndLimitsRoundToTheNearest) {
  using U = SizeUnit;
  struct Case {
    const char* name;
    std::int32_t stored;  // hundredths of a mm
    U unit;
    std::int32_t field, back;  // as the field shows it, and that field stored again
  };
  const Case cases[] = {
      {"letter width", 21590, U::kInches, 850, 21590},
      {"letter length", 27940, U::kInches, 1100, 27940},
      {"A4 width", 21000, U::kMillimeters, 2100, 21000},
      {"tenths of a millimetre are cut, not rounded", 21059, U::kMillimeters, 2105, 21050},
      {"below a hundredth of an inch", 1, U::kInches, 0, 0},
      {"hundredths of an inch round to the nearest", 127, U::kInches, 5, 127},
      {"zero", 0, U::kInches, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CustomSizeFieldFromStored(c.stored, c.unit), c.field);
    // The way back starts from the field and not from the stored value, so what the field cannot
    // show is lost: 21059 shows as 2105 and returns as 21050, and 1 shows as 0 inches and returns
    // as 0.
    EXPECT_EQ(CustomSizeStoredFromField(c.field, c.unit), c.back);
  }
  // 8.50 inches typed is the letter width; a huge field does not wrap.
  EXPECT_EQ(CustomSizeStoredFromField(850, U::kInches), 21590);
  // A tenth of a millimetre is ten stored units and a hundredth of an inch is 25.4, so both
  // products exceed 32 bits. The result has to stop at the largest value; a wrapped one would come
  // out as an arbitrary, possibly negative size.
  EXPECT_EQ(CustomSizeStoredFromField(2147483647, U::kMillimeters), 2147483647);
  EXPECT_EQ(CustomSizeStoredFromField(2147483647, U::kInches), 2147483647);

  // The conversion is told just the target unit, so the field is taken to be in the other one.
  // Rounding makes a round trip inexact: 2100 tenths of a millimetre is 826.77 hundredths of an
  // inch, shown as 827, and 827 is 2100.58 tenths, shown as 2101. A single hundredth of an inch is
  // 2.54 tenths, hence 3, and the sign is kept.
  const struct {
    std::int32_t field;
    U to;
    std::int32_t converted;
  } switches[] = {{2159, U::kInches, 850}, {850, U::kMillimeters, 2159},
                  {2100, U::kInches, 827}, {827, U::kMillimeters, 2101},
                  {1, U::kMillimeters, 3}, {-850, U::kMillimeters, -2159}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.field);
    EXPECT_EQ(CustomSizeFieldToUnit(s.field, s.to), s.converted);
  }
  // The full sample printer: 216 to 864 points wide, 360 to 1296 long.
  const struct {
    // There are 72 points to the inch, so 216 points are 3 inches: 300 in the inch field, 762
    // (76.2 mm) in the metric one. The two small values sit on either side of a half: 0.35 points
    // is 0.486 hundredths of an inch and gives 0, while 0.37 is 0.514 and gives 1.
    double points;
    U unit;
    std::int32_t limit;
  } limits[] = {
      {216, U::kInches, 300},      {864, U::kInches, 1200},      {1296, U::kInches, 1800},
      {216, U::kMillimeters, 762}, {864, U::kMillimeters, 3048}, {1296, U::kMillimeters, 4572},
      {0.35, U::kInches, 0},       {0.37, U::kInches, 1},        {0, U::kMillimeters, 0}};
  for (const auto& l : limits) {
    SCOPED_TRACE(l.points);
    EXPECT_EQ(CustomSizeLimitFromPoints(l.points, l.unit), l.limit);
  }
}

// The scale comes from the printer's largest size, not from the size being drawn, so a smaller
// sheet looks smaller in the preview. One scale serves both directions, and the sheet is centred
// in the preview.
TEST(CustomSizeUnits, ThePreviewSheetKeepsItsProportionsAndNeedsMaximums) {
  const graphics::Rect preview{100, 50, 90, 120};
  struct Case {
    const char* name;
    std::int32_t width, length, maxWidth, maxLength;
    bool drawn;
    graphics::Rect sheet;
  };
  // With a largest size of 1200 by 1800 in a 90 by 120 preview, the width needs 1200/90 = 13.3
  // units to the pixel and the length 1800/120 = 15. The larger number wins so that both fit: the
  // largest sheet is 80 by 120, and its left edge is at 100 + (90 - 80)/2 = 105. Letter is divided
  // by the same 15.
  const Case cases[] = {
      {"the largest size fills the shorter way", 1200, 1800, 1200, 1800, true, {105, 50, 80, 120}},
      {"letter on the full sample printer",
       850,
       1100,
       1200,
       1800,
       true,
       {100 + (90 - 850 / 15.0) / 2, 50 + (120 - 1100 / 15.0) / 2, 850 / 15.0, 1100 / 15.0}},
      {"a value above its maximum is drawn at the maximum",
       5000,
       1800,
       1200,
       1800,
       true,
       {105, 50, 80, 120}},
      {"no width maximum", 850, 1100, 0, 1800, false, {}},
      {"no length maximum", 850, 1100, 1200, 0, false, {}},
      {"negative maximums", 850, 1100, -5, -5, false, {}},
      {"a negative value", -1, 1100, 1200, 1800, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The odd starting values show whether the function wrote to the rectangle. When it returns
    // false they have to be there still, so a caller must test the result before using the sheet.
    graphics::Rect sheet{1, 2, 3, 4};
    EXPECT_EQ(CustomSizePreviewSheet(preview, c.width, c.length, c.maxWidth, c.maxLength, &sheet),
              c.drawn);
    const graphics::Rect want = c.drawn ? c.sheet : graphics::Rect{1, 2, 3, 4};
    EXPECT_DOUBLE_EQ(sheet.x, want.x);
    EXPECT_DOUBLE_EQ(sheet.y, want.y);
    EXPECT_DOUBLE_EQ(sheet.width, want.width);
    EXPECT_DOUBLE_EQ(sheet.height, want.height);
  }
  // The sizes here are valid, so it is the null result pointer alone that makes the answer false.
  EXPECT_FALSE(CustomSizePreviewSheet(preview, 1, 1, 1, 1, nullptr));
}

// The tab shift counts 25 mm to the inch, not 25.4, so a tenth is 2.5 mm. The table shows it: 20
// tenths are 50 mm, where 25.4 would give 51. In the other direction 13 mm is 5.2 tenths, hence 5,
// 2 mm is 0.8, hence 1, and 1 mm is 0.4, hence 0.
TEST(TabShiftUnits, HalvesGoAwayFromZero) {
  const struct {
    std::int32_t mm, tenths;
  } toInches[] = {{13, 5}, {25, 10}, {-25, -10}, {-13, -5}, {0, 0}, {50, 20}, {1, 0}, {2, 1}};
  for (const auto& c : toInches) {
    SCOPED_TRACE(c.mm);
    EXPECT_EQ(TabShiftTenthsOfInchFromMillimeters(c.mm), c.tenths);
  }
  // Here the halves matter: 1 tenth is 2.5 mm and becomes 3, -1 becomes -3, and 5 tenths are 12.5
  // mm and become 13. Rounding the same way on both sides of zero keeps a shift and its opposite
  // equal in size.
  const struct {
    std::int32_t tenths, mm;
  } toMillimeters[] = {{10, 25}, {-10, -25}, {5, 13},  {-5, -13},
                       {1, 3},   {-1, -3},   {20, 50}, {0, 0}};
  for (const auto& c : toMillimeters) {
    SCOPED_TRACE(c.tenths);
    EXPECT_EQ(TabShiftMillimetersFromTenthsOfInch(c.tenths), c.mm);
  }
  // Values from a ticket may be anything; they saturate rather than wrap.
  EXPECT_EQ(TabShiftMillimetersFromTenthsOfInch(2147483647), 2147483647);
  // The smallest 32-bit value is spelled as a subtraction because 2147483648 does not fit an int
  // before the minus is applied. Divided by 2.5 it is -858993459.2, which rounds to the number
  // expected here.
  EXPECT_EQ(TabShiftTenthsOfInchFromMillimeters(-2147483647 - 1), -858993459);
}

// The view with the identifier in the window; a test failure when there is none.
View* Find(Window& w, OSType signature, std::int32_t id) {
  // A failed lookup is recorded but does not stop the test, and the pointer stays null. The
  // callers that read the view at once therefore depend on the identifier being in the window.
  View* v = nullptr;
  EXPECT_EQ(toolkit::FindViewByID(&w, {signature, id}, &v), noErr) << id;
  return v;
}

// The current printer, its installed options, and the locale put back afterwards.
class SetupFixture : public ToolkitTest {
 protected:
  // The locale is set before the unit is reset, because after a reset the custom size dialog opens
  // in the unit of the current locale. The unit outlives a dialog, so without the reset a test
  // would start in whatever unit an earlier one had chosen.
  void SetUp() override {
    UsePrinter(ppd_testing::SamplePPD("ombrel-md4410-full.ppd"));
    cf::SetCurrentLocale("en_US");
    ResetCustomStockSizeUnit();
  }
  // Locale, size unit, installed options and current printer are shared state outside the fixture,
  // so they are undone here, before the toolkit's own teardown.
  void TearDown() override {
    cf::SetCurrentLocale("");
    ResetCustomStockSizeUnit();
    UnloadInstallableOptions();
    PPDCloseCurrent();
    ToolkitTest::TearDown();
  }
  // The leading :: reaches the free function of the same name. Without it the member would hide
  // that function, and the call with two arguments would not compile.
  void UsePrinter(const std::string& path) { ::UsePrinter(session_, path); }
  // Plays script into whatever the dialog run opens; look sees the front window before
  // each action. Every action must be used and none may fail.
  void Play(const std::string& script, const std::function<OSStatus()>& run,
            std::function<void(Window&)> look = nullptr) {
    // The wrapper lets callers leave look out: calling an empty std::function would throw. The
    // user is kept in a member because the application is handed a bare pointer to it, which has
    // to stay valid as long as it is the event source.
    user_ = std::make_unique<WatchingUser>(script, "setup.txt", [look](Window& w, int) {
      if (look) look(w);
    });
    // The event source has to be in place before run is called, since run does not return until
    // the script has closed the dialog. It is taken away again at the end, so that the next call
    // can replace the user without leaving the application a stale pointer.
    toolkit::Application::Get().setEventSource(user_.get());
    EXPECT_EQ(run(), noErr);
    EXPECT_TRUE(user_->user().done()) << "actions left over";
    EXPECT_EQ(user_->user().failure(), "");
    toolkit::Application::Get().setEventSource(nullptr);
  }
  static std::string Shown(const View* popup) {
    if (!popup || !popup->menu() || popup->value() < 1) return "(none)";
    return popup->menu()->itemText(static_cast<std::uint16_t>(popup->value()));
  }
  // The lookup returns a marker text for an unknown key, and the check turns that into a failure
  // naming the key. This is why some tests call it and drop the result: the call alone proves that
  // the text is in the bundle.
  static std::string Text(const cf::Bundle* bundle, const char* key) {
    const std::string text = LocalizedText(bundle, key);
    EXPECT_NE(text, kStringNotFound) << key;
    return text;
  }
  // Creating a folder that already exists is no error, so the tests can call this repeatedly. A
  // picture of the same name is written again, which leaves the one from the last call.
  static void Screenshot(Window& window, const std::string& name) {
    const std::string folder = std::string(OMBREL_BUILD_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(toolkit::WriteWindowPNG(&window, folder + "/" + name), noErr);
  }

  ppd_testing::CurrentSession session_;
  std::unique_ptr<WatchingUser> user_;
};

// ---- Custom stock size

using CustomSizeTest = SetupFixture;

// What the custom size dialog shows at one moment. The texts are as the user reads them, while the
// limits are in field units: 1200 is 12.00 inches, and 3048 is 304.8 mm.
struct SizeLook {
  std::string width, length, unit;
  bool inches = false, millimeters = false;
  std::int32_t minWidth = 0, maxWidth = 0, minLength = 0, maxLength = 0;
};

// Takes its snapshot from the open window, as the views are gone once the dialog closes. The texts
// come from the fields and the limits from the arrows beside them, and the two unit labels are
// checked against each other on the way.
SizeLook LookAtSize(Window& w) {
  SizeLook look;
  View* width = nullptr;
  View* length = nullptr;
  (void)toolkit::FindViewByID(&w, {kCustomSizeSignature, kCustomWidthArrowsID}, &width);
  (void)toolkit::FindViewByID(&w, {kCustomSizeSignature, kCustomLengthArrowsID}, &length);
  auto view = [&](std::int32_t id) {
    View* v = nullptr;
    (void)toolkit::FindViewByID(&w, {kCustomSizeSignature, id}, &v);
    return v;
  };
  look.width = view(kCustomWidthFieldID)->text();
  look.length = view(kCustomLengthFieldID)->text();
  look.unit = view(kCustomWidthUnitID)->text();
  EXPECT_EQ(look.unit, view(kCustomLengthUnitID)->text());
  look.inches = view(kCustomInchesRadioID)->value() == 1;
  look.millimeters = view(kCustomMillimetersRadioID)->value() == 1;
  look.minWidth = width->minimum();
  look.maxWidth = width->maximum();
  look.minLength = length->minimum();
  look.maxLength = length->maximum();
  return look;
}

// Width and length go in and come out in stored units whatever unit the dialog shows. An unset
// size opens as letter in the U.S. locale and as A4 in the metric ones.
TEST_F(CustomSizeTest, OpensInTheLocalesUnitWithItsDefaultAndThePrintersLimits) {
  struct Case {
    const char* name;
    const char* locale;
    std::int32_t width, length;
    SizeLook look;
    std::int32_t okWidth, okLength;  // what OK hands back at once
  };
  // The limits follow from the printer's points: 360 points of length are 5 inches, so 500 or
  // 1270, and 1296 are 18 inches, so 1800 or 4572. In the last case 400 mm is cut to the widest
  // 304.8 and 100 mm raised to the shortest 127.0, and OK hands back those values although nothing
  // was typed.
  const Case cases[] = {
      {"U.S., nothing set",
       "en_US",
       kUnset,
       kUnset,
       {"8.50", "11.00", "Inches", true, false, 300, 1200, 500, 1800},
       21590,
       27940},
      {"metric, nothing set",
       "en_AU",
       kUnset,
       kUnset,
       {"210.0", "297.0", "Millimeters", false, true, 762, 3048, 1270, 4572},
       21000,
       29700},
      {"metric with a decimal comma",
       "de_DE",
       kUnset,
       kUnset,
       {"210,0", "297,0", "Millimeters", false, true, 762, 3048, 1270, 4572},
       21000,
       29700},
      {"a size of its own",
       "en_US",
       25400,
       30480,
       {"10.00", "12.00", "Inches", true, false, 300, 1200, 500, 1800},
       25400,
       30480},
      // A stored size beyond the printer's limits opens at the nearest it can print.
      {"beyond the limits",
       "en_AU",
       40000,
       10000,
       {"304.8", "127.0", "Millimeters", false, true, 762, 3048, 1270, 4572},
       30480,
       12700},
  };
  const cf::Bundle* bundle = FeaturesBundle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cf::SetCurrentLocale(c.locale);
    // Needed for each case: the unit left by the case before would otherwise win over the new
    // locale.
    ResetCustomStockSizeUnit();
    std::vector<SizeLook> looks;
    std::string title;
    std::int32_t width = c.width, length = c.length;
    std::int16_t result = 0;
    Play(
        "in \"Custom\": click \"OK\"\n",
        [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); },
        [&](Window& w) {
          looks.push_back(LookAtSize(w));
          title = w.title();
        });
    // The script has one action, so there is one look. The check stops the test before looks[0] is
    // read from an empty list.
    ASSERT_EQ(looks.size(), 1u);
    const SizeLook& l = looks[0];
    EXPECT_EQ(l.width, c.look.width);
    EXPECT_EQ(l.length, c.look.length);
    EXPECT_EQ(l.unit, c.look.unit);
    EXPECT_EQ(l.inches, c.look.inches);
    EXPECT_EQ(l.millimeters, c.look.millimeters);
    EXPECT_EQ(l.minWidth, c.look.minWidth);
    EXPECT_EQ(l.maxWidth, c.look.maxWidth);
    EXPECT_EQ(l.minLength, c.look.minLength);
    EXPECT_EQ(l.maxLength, c.look.maxLength);
    EXPECT_EQ(title, Text(bundle, "Custom Size Setup"));
    EXPECT_EQ(result, kStockSetupOK);
    EXPECT_EQ(width, c.okWidth);
    EXPECT_EQ(length, c.okLength);
  }
}

// Sizes typed in either unit have to come back as the same stored size, and switching the unit
// must not change it: 8.50 inches becomes 215.9 mm, and both are stored as 21590.
TEST_F(CustomSizeTest, TypedValuesUnitSwitchesAndDefaults) {
  struct Case {
    const char* name;
    const char* script;
    std::int16_t result;
    std::int32_t width, length;
    const char* shownLast;  // the width field before the last action
  };
  // The last column also shows when a typed text is tidied. 8.5 still stands as typed because OK
  // is the next action, while 210 has become 210.0 since the script went on to the length field.
  // Switching the unit rewrites the field as well, so 215.9 ends as 8.50.
  const Case cases[] = {
      {"8.50 inches typed", "clear \"Width:\"\ntype \"8.5\" into \"Width:\"\nclick \"OK\"\n",
       kStockSetupOK, 21590, 27940, "8.5"},
      {"switched to millimetres", "click \"Millimeters\"\nclick \"OK\"\n", kStockSetupOK, 21590,
       27940, "215.9"},
      {"millimetres typed, back to inches",
       "click \"Millimeters\"\nclear \"Width:\"\ntype \"215.9\" into \"Width:\"\n"
       "click \"Inches\"\nclick \"OK\"\n",
       kStockSetupOK, 21590, 27940, "8.50"},
      {"clicking the unit shown changes nothing", "click \"Inches\"\nclick \"OK\"\n", kStockSetupOK,
       21590, 27940, "8.50"},
      {"A4 in millimetres",
       "click \"Millimeters\"\nclear \"Width:\"\ntype \"210\" into "
       "\"Width:\"\nclear \"Length:\"\ntype \"297\" into \"Length:\"\nclick \"OK\"\n",
       kStockSetupOK, 21000, 29700, "210.0"},
      {"defaults after typing",
       "clear \"Width:\"\ntype \"4\" into \"Width:\"\n"
       "click \"Defaults\"\nclick \"OK\"\n",
       kStockSetupOK, 21590, 27940, "8.50"},
      {"cancel keeps what came in",
       "clear \"Width:\"\ntype \"4\" into \"Width:\"\nclick \"Cancel\"\n", kStockSetupCancel, 20000,
       25000, "4"},
  };
  const cf::Bundle* bundle = FeaturesBundle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCustomStockSizeUnit();
    // The cancel case starts from a size of its own, so that a write on Cancel would be noticed;
    // the others start unset and open at the letter size. The case is recognised by its name, so a
    // new name in the table has to be repeated in the comparison below.
    std::int32_t width = 20000, length = 25000;
    if (std::string(c.name) != "cancel keeps what came in") width = length = kUnset;
    std::int16_t result = 0;
    std::string last;
    // The variable is overwritten at each look, so it ends with what the field showed just before
    // the closing click.
    Play(
        c.script, [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); },
        [&](Window& w) { last = LookAtSize(w).width; });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(last, c.shownLast);
  }
  std::int16_t result = 0;
  std::int32_t width = 0, length = 0;
  // These calls are made outside Play, with no scripted user to close a dialog, so a null argument
  // has to be turned down with paramErr before any user is needed.
  EXPECT_EQ(RunModalCustomStockSizeDialog(nullptr, &result, &width, &length), paramErr);
  EXPECT_EQ(RunModalCustomStockSizeDialog(bundle, nullptr, &width, &length), paramErr);
  EXPECT_EQ(RunModalCustomStockSizeDialog(bundle, &result, nullptr, &length), paramErr);
  EXPECT_EQ(RunModalCustomStockSizeDialog(bundle, &result, &width, nullptr), paramErr);
}

TEST_F(CustomSizeTest, TheUnitChosenIsTheUnitOfTheNextDialog) {
  const cf::Bundle* bundle = FeaturesBundle();
  std::int32_t width = kUnset, length = kUnset;
  std::int16_t result = 0;
  EXPECT_EQ(CustomStockSizeUnit(), SizeUnit::kInches);
  Play("click \"Millimeters\"\nclick \"Cancel\"\n",
       [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); });
  // Cancel discards the size but not the unit, so width and length are still unset for the next
  // dialog. That is what makes it open at the default size.
  EXPECT_EQ(result, kStockSetupCancel);
  EXPECT_EQ(CustomStockSizeUnit(), SizeUnit::kMillimeters);
  // Still in the U.S. locale, the next dialog shows millimetres, and its default size is
  // still the locale's letter size.
  std::vector<SizeLook> looks;
  Play(
      "click \"OK\"\n",
      [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); },
      [&](Window& w) { looks.push_back(LookAtSize(w)); });
  ASSERT_EQ(looks.size(), 1u);
  EXPECT_EQ(looks[0].unit, "Millimeters");
  EXPECT_EQ(looks[0].width, "215.9");
  EXPECT_EQ(width, 21590);
  // Defaults bring the locale's unit back for the next one too.
  Play("click \"Defaults\"\nclick \"Cancel\"\n",
       [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); });
  EXPECT_EQ(CustomStockSizeUnit(), SizeUnit::kInches);
}

// A refused OK leaves the dialog open with the offending field corrected, so the last OK of the
// script succeeds without more typing. The limits are 3 to 12 inches for the width and 5 to 18 for
// the length, which 99 and 0 both miss.
TEST_F(CustomSizeTest, AnOutOfRangeSizeShowsTheNoticeAndStaysOpen) {
  const cf::Bundle* bundle = FeaturesBundle();
  std::int32_t width = kUnset, length = kUnset;
  std::int16_t result = 0;
  std::vector<SizeLook> looks;
  Play(
      "clear \"Width:\"\ntype \"99\" into \"Width:\"\nclick \"OK\"\nanswer \"OK\"\n"
      "clear \"Length:\"\ntype \"0\" into \"Length:\"\nclick \"OK\"\nanswer \"OK\"\n"
      "click \"OK\"\n",
      [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); },
      [&](Window& w) { looks.push_back(LookAtSize(w)); });
  const auto& alerts = toolkit::Application::Get().alerts();
  ASSERT_EQ(alerts.size(), 2u);
  for (const toolkit::AlertRecord& alert : alerts) {
    EXPECT_EQ(alert.type, toolkit::AlertType::kCaution);
    EXPECT_EQ(alert.title, Text(bundle, "Invalid Paper Size Header"));
    EXPECT_EQ(alert.message, Text(bundle, "Invalid Paper Size Message"));
  }
  // After each notice the field shows the nearest size the printer takes.
  ASSERT_EQ(looks.size(), 7u);
  // The script has nine actions but seven looks, since the two answers to the notice are not seen
  // by look. Counting from 0, look 3 comes just after the first notice and look 6 just after the
  // second. 99 inches has become 12.00, stored as 30480, and 0 has become 5.00, stored as 12700.
  EXPECT_EQ(looks[3].width, "12.00");
  EXPECT_EQ(looks[6].length, "5.00");
  EXPECT_EQ(result, kStockSetupOK);
  EXPECT_EQ(width, 30480);
  EXPECT_EQ(length, 12700);
}

// A printer that offers custom sizes but names no limits: the fields can only hold 0,
// OK refuses it, and the preview draws nothing rather than dividing by the maximums.
TEST_F(CustomSizeTest, APrinterWithoutLimitsDrawsNoPreview) {
  // The first half is the control: with a printer that has limits the same preview must paint more
  // than 500 pixels. Without it, a count of 0 in the second half could just as well mean that the
  // preview was not being measured.
  const cf::Bundle* bundle = FeaturesBundle();
  std::vector<int> painted;
  auto look = [&](Window& w) {
    View* preview = Find(w, kCustomSizeSignature, kCustomPreviewID);
    painted.push_back(window_pixels::Pixels(&w, preview).painted);
  };
  std::int32_t width = kUnset, length = kUnset;
  std::int16_t result = 0;
  Play(
      "click \"Cancel\"\n",
      [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); }, look);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_GT(painted[0], 500) << "the full sample printer shows its sheet";

  ppd_testing::InlinePPDFile ppd(ppd_testing::InlinePPD(
      "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: Letter\n"
      "*PageSize Letter/US Letter: \"\"\n*CloseUI: *PageSize\n"
      "*CustomPageSize True: \"pop pop pop\"\n"
      "*ParamCustomPageSize Width: 1 points 0 0\n*ParamCustomPageSize Height: 2 points 0 0\n"));
  UsePrinter(ppd.path());
  // The values start at 1 so that the zeros checked next can only have come from the call. The
  // custom size entries of the inline printer give 0 as both ends of their ranges.
  double limits[4] = {1, 1, 1, 1};
  GetMediaLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
  ASSERT_EQ(limits[2], 0);
  ASSERT_EQ(limits[3], 0);
  painted.clear();
  std::vector<SizeLook> looks;
  // OK is refused because the fields hold 0, the notice is answered, and Cancel is then the way
  // out. The answer is not seen by look, so there are two looks and one alert, and the unset width
  // and length stay as they were.
  Play(
      "click \"OK\"\nanswer \"OK\"\nclick \"Cancel\"\n",
      [&] { return RunModalCustomStockSizeDialog(bundle, &result, &width, &length); },
      [&](Window& w) {
        look(w);
        looks.push_back(LookAtSize(w));
      });
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[0], 0);
  EXPECT_EQ(looks[0].maxWidth, 0);
  EXPECT_EQ(looks[0].width, "0.00");
  EXPECT_EQ(toolkit::Application::Get().alerts().size(), 1u);
  EXPECT_EQ(result, kStockSetupCancel);
  EXPECT_EQ(width, kUnset);
  EXPECT_EQ(length, kUnset);
}

// ---- Tab stock setup

using TabStockTest = SetupFixture;

struct TabLook {
  std::string shift, field;
  bool fieldEnabled = false, inches = false;
  std::int32_t maximum = 0;
};

TabLook LookAtTab(Window& w) {
  auto view = [&](std::int32_t id) { return Find(w, kTabStockSignature, id); };
  TabLook look;
  View* popup = view(kTabShiftPopupID);
  look.shift = popup->menu()->itemText(static_cast<std::uint16_t>(popup->value()));
  look.field = view(kTabCustomFieldID)->text();
  // The field, its arrows and the inches button are expected to be enabled together, so one flag
  // stands for the three and is true when none of them is disabled.
  look.fieldEnabled = view(kTabCustomFieldID)->isEnabled() &&
                      view(kTabCustomArrowsID)->isEnabled() && view(kTabInchesRadioID)->isEnabled();
  look.inches = view(kTabInchesRadioID)->value() == 1;
  // The two values differ when exactly one of the unit buttons is on, so both on and both off fail
  // here.
  EXPECT_NE(look.inches, view(kTabMillimetersRadioID)->value() == 1);
  look.maximum = view(kTabCustomArrowsID)->maximum();
  return look;
}

// Builds the options for a test from the initialised defaults. The shift x1 is in millimetres, and
// an option of 1 turns it on while unset means no shift. The value in y1 is there to be found
// unchanged after OK.
IS_Options Shift(std::int32_t option, std::int32_t x1) {
  IS_Options o;
  ImageShiftInitialize(nullptr, nullptr, &o);
  o.shiftOption = option;
  o.x1 = x1;
  o.y1 = 7;  // not the setup's to change
  return o;
}

TEST_F(TabStockTest, OpensOnTheShiftInTheLocalesUnit) {
  const std::string letter = "0.5\" (8.5x11\" Template)", a4 = "12.7 mm (A4 Template)";
  struct Case {
    const char* name;
    const char* locale;
    IS_Options options;
    TabLook look;
  };
  // 13 mm has no text of its own: it opens as the letter template in the U.S. locale and as the A4
  // template in a metric one. -13 mm matches neither and is a custom shift. 80 mm is shown as 50,
  // the end of the range, yet Cancel still leaves 80 in the options.
  const Case cases[] = {
      {"no shift, U.S.", "en_US", Shift(kUnset, 0), {"None", "0.0", false, true, 20}},
      {"no shift, metric", "de_DE", Shift(kUnset, 0), {"None", "0", false, false, 50}},
      {"13 mm, U.S.", "en_US", Shift(1, 13), {letter, "0.5", false, true, 20}},
      {"13 mm, metric", "de_DE", Shift(1, 13), {a4, "13", false, false, 50}},
      {"25 mm, U.S.", "en_US", Shift(1, 25), {"Custom", "1.0", true, true, 20}},
      {"25 mm, metric", "de_DE", Shift(1, 25), {"Custom", "25", true, false, 50}},
      {"-25 mm, U.S.", "en_US", Shift(1, -25), {"Custom", "-1.0", true, true, 20}},
      {"-13 mm is no template", "de_DE", Shift(1, -13), {"Custom", "-13", true, false, 50}},
      {"beyond the field's range", "de_DE", Shift(1, 80), {"Custom", "50", true, false, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cf::SetCurrentLocale(c.locale);
    IS_Options options = c.options;
    std::int16_t result = 0;
    std::vector<TabLook> looks;
    std::string title;
    Play(
        "in \"TabStockSetup\": click \"Cancel\"\n",
        [&] { return RunModalTabStockSetupDialog(FeaturesBundle(), nullptr, &options, &result); },
        [&](Window& w) {
          looks.push_back(LookAtTab(w));
          title = w.title();
        });
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].shift, c.look.shift);
    EXPECT_EQ(looks[0].field, c.look.field);
    EXPECT_EQ(looks[0].fieldEnabled, c.look.fieldEnabled);
    EXPECT_EQ(looks[0].inches, c.look.inches);
    EXPECT_EQ(looks[0].maximum, c.look.maximum);
    EXPECT_EQ(title, Text(FeaturesBundle(), "Tab Stock Setup"));
    // Cancel writes nothing.
    EXPECT_EQ(result, kStockSetupCancel);
    EXPECT_EQ(options.shiftOption, c.options.shiftOption);
    EXPECT_EQ(options.x1, c.options.x1);
    EXPECT_EQ(options.inches, c.options.inches);
  }
}

TEST_F(TabStockTest, OKWritesWholeMillimetresWithTheInchFlagCleared) {
  struct Case {
    const char* name;
    const char* locale;
    IS_Options options;
    const char* script;
    std::int32_t option, x1;
    const char* fieldLast;
  };
  // Picking a template stores 13 but leaves the disabled field alone, so it still reads 1.0 or 0.
  // Picking None unsets the option and keeps x1 at 25. In the last case 3 inches is over the
  // maximum, so the first OK merely brings the field back to 2.0, and the second stores 20 tenths
  // as 50 mm.
  const Case cases[] = {
      {"custom 1.0 inch", "en_US", Shift(kUnset, 0),
       "pick \"Custom\"\nclear 'OTab'/3\ntype \"1.0\" into 'OTab'/3\nclick \"OK\"\n", 1, 25, "1.0"},
      {"custom -1.0 inch", "en_US", Shift(kUnset, 0),
       "pick \"Custom\"\nclear 'OTab'/3\ntype \"-1\" into 'OTab'/3\nclick \"OK\"\n", 1, -25, "-1"},
      {"custom in millimetres", "de_DE", Shift(kUnset, 0),
       "pick \"Custom\"\nclear 'OTab'/3\ntype \"7\" into 'OTab'/3\nclick \"OK\"\n", 1, 7, "7"},
      {"-1.0 inch switched to millimetres", "en_US", Shift(1, -25),
       "click \"Millimeters\"\nclick \"OK\"\n", 1, -25, "-25"},
      {"-25 mm switched to inches and back", "de_DE", Shift(1, -25),
       "click \"Inches\"\nclick \"Millimeters\"\nclick \"OK\"\n", 1, -25, "-25"},
      {"the letter template", "de_DE", Shift(kUnset, 0),
       "pick \"0.5\\\" (8.5x11\\\" Template)\"\nclick \"OK\"\n", 1, 13, "0"},
      {"the A4 template from a custom shift", "en_US", Shift(1, 25),
       "pick \"12.7 mm (A4 Template)\"\nclick \"OK\"\n", 1, 13, "1.0"},
      {"none clears the option", "en_US", Shift(1, 25), "pick \"None\"\nclick \"OK\"\n", kUnset, 25,
       "1.0"},
      {"return accepts what is shown", "en_US", Shift(1, 13), "key return\n", 1, 13, "0.5"},
      {"out of range is brought back before it is taken", "en_US", Shift(kUnset, 0),
       "pick \"Custom\"\nclear 'OTab'/3\ntype \"3\" into 'OTab'/3\nclick \"OK\"\nclick \"OK\"\n", 1,
       50, "2.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cf::SetCurrentLocale(c.locale);
    IS_Options options = c.options;
    // The flag is set beforehand because OK has to clear it: x1 is written in millimetres even
    // when the dialog shows inches. With None the flag is not compared.
    options.inches = 1;
    std::int16_t result = 0;
    std::string last;
    Play(
        c.script,
        [&] { return RunModalTabStockSetupDialog(FeaturesBundle(), nullptr, &options, &result); },
        [&](Window& w) { last = LookAtTab(w).field; });
    EXPECT_EQ(result, kStockSetupOK);
    EXPECT_EQ(options.shiftOption, c.option);
    EXPECT_EQ(options.x1, c.x1);
    if (c.option != kUnset) EXPECT_EQ(options.inches, 0);
    EXPECT_EQ(options.y1, 7);
    EXPECT_EQ(options.valid, 1);
    EXPECT_EQ(last, c.fieldLast);
  }
  IS_Options options;
  std::int16_t result = 0;
  // Bundle, options and result are required. The second argument, the stock, may be null, as it is
  // in the dialogs played above.
  EXPECT_EQ(RunModalTabStockSetupDialog(nullptr, nullptr, &options, &result), paramErr);
  EXPECT_EQ(RunModalTabStockSetupDialog(FeaturesBundle(), nullptr, nullptr, &result), paramErr);
  EXPECT_EQ(RunModalTabStockSetupDialog(FeaturesBundle(), nullptr, &options, nullptr), paramErr);
}

TEST_F(TabStockTest, CustomOnlyEnablesTheFieldAndHelpOpensItsPage) {
  // The help book is registered before the dialog runs, so that the question mark has a book in
  // which to open its page.
  ASSERT_EQ(toolkit::RegisterHelpBook(FeaturesBundle()), noErr);
  IS_Options options = Shift(kUnset, 0);
  std::int16_t result = 0;
  std::vector<TabLook> looks;
  Play(
      "pick \"Custom\"\npick \"None\"\nclick \"?\"\nclick \"Cancel\"\n",
      [&] { return RunModalTabStockSetupDialog(FeaturesBundle(), nullptr, &options, &result); },
      [&](Window& w) { looks.push_back(LookAtTab(w)); });
  // Each look comes before its action, so look 1 shows the effect of picking Custom and look 2
  // that of picking None. Help neither closes the dialog nor uses up the look for Cancel.
  ASSERT_EQ(looks.size(), 4u);
  EXPECT_FALSE(looks[0].fieldEnabled);
  EXPECT_TRUE(looks[1].fieldEnabled);
  EXPECT_FALSE(looks[2].fieldEnabled);
  const auto& help = toolkit::Application::Get().helpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].page, kTabStockHelpPage);
  EXPECT_TRUE(std::filesystem::is_regular_file(help[0].folder + "/" + help[0].page));
  EXPECT_EQ(options.shiftOption, kUnset);
}

// ---- Advanced stock selection

using AdvancedStockTest = SetupFixture;

// What the advanced selection shows at one moment. The picture and help tag stay empty when the
// views carry no such property, which is what the window without attributes is expected to give.
struct AdvancedLook {
  std::string size, color, type;
  bool sizeEnabled = false, sizeLabelEnabled = false;
  int sizeItems = 0;
  bool attributesShown = false, attributesEnabled = true;
  std::string markPicture, helpTag;
};

AdvancedLook LookAtAdvanced(Window& w) {
  auto view = [&](std::int32_t id) { return Find(w, kAdvancedStockSignature, id); };
  AdvancedLook look;
  // A popup may have no menu, or a value that points at no item; both read as (none). The job's
  // size popup is the first kind of case to expect, with its 0 items and its disabled label.
  auto shown = [](const View* p) {
    return p->menu() && p->value() >= 1 && p->value() <= p->menu()->count()
               ? p->menu()->itemText(static_cast<std::uint16_t>(p->value()))
               : std::string("(none)");
  };
  look.size = shown(view(kAdvancedSizePopupID));
  look.color = shown(view(kAdvancedColorPopupID));
  look.type = shown(view(kAdvancedTypePopupID));
  look.sizeEnabled = view(kAdvancedSizePopupID)->isEnabled();
  look.sizeLabelEnabled = view(kAdvancedSizeLabelID)->isEnabled();
  const toolkit::Menu* sizes = view(kAdvancedSizePopupID)->menu();
  look.sizeItems = sizes ? sizes->count() : 0;
  // Six views make up the attributes. Comparing "all visible" with "some visible" catches a window
  // that shows just part of them, and a single enabled view is enough to make the enabled flag
  // true.
  bool allShown = true, anyShown = false, anyEnabled = false;
  for (std::int32_t id :
       {kAdvancedPunchedLabelID, kAdvancedPunchedMarkID, kAdvancedDescriptionLabelID,
        kAdvancedDescriptionMarkID, kAdvancedWeightLabelID, kAdvancedWeightMarkID}) {
    View* v = view(id);
    allShown = allShown && v->isVisible();
    anyShown = anyShown || v->isVisible();
    anyEnabled = anyEnabled || v->isEnabled();
  }
  EXPECT_EQ(allShown, anyShown) << "the attributes are shown or hidden together";
  look.attributesShown = allShown;
  look.attributesEnabled = anyEnabled;
  std::vector<std::uint8_t> bytes;
  // The picture's name is stored with two bytes to the character. Keeping the first byte of each
  // pair gives the plain name as long as it is ASCII and the low byte comes first. The help tag
  // below is read byte by byte instead.
  if (view(kAdvancedWeightMarkID)->getProperty(kImagePropertyCreator, kImagePropertyTag, &bytes) ==
      noErr)
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) look.markPicture += char(bytes[i]);
  bytes.clear();
  if (view(kAdvancedDescriptionLabelID)->getProperty(kHelpTagCreator, kHelpTagTag, &bytes) == noErr)
    look.helpTag.assign(bytes.begin(), bytes.end());
  return look;
}

TEST_F(AdvancedStockTest, ControlsPerContextAndWindow) {
  const cf::Bundle* bundle = FeaturesBundle();
  struct Case {
    const char* name;
    JobContext context;
    std::int32_t namedPaper;
    const char* window;
    AdvancedLook look;
  };
  // A job has no size to choose here, so its size popup is empty and disabled, while the special
  // pages offer 11 items starting with the job's setting. A named paper value of 0 opens the
  // library window, where the attributes are visible but disabled.
  const Case cases[] = {
      {"job",
       kJobContextJob,
       1,
       kAdvancedStockSelectionWindow,
       {"(none)", "White", "Plain", false, false, 0, false, true, "", ""}},
      {"cover",
       kJobContextCover,
       1,
       kAdvancedStockSelectionWindow,
       {"Use Job Setting", "White", "Plain", true, true, 11, false, true, "", ""}},
      {"exception",
       kJobContextException,
       1,
       kAdvancedStockSelectionWindow,
       {"Use Job Setting", "White", "Plain", true, true, 11, false, true, "", ""}},
      {"job, library stock",
       kJobContextJob,
       0,
       kStockLibraryStockSelectionWindow,
       {"(none)", "White", "Plain", false, false, 0, true, false, kNamedPaperInfoPicture,
        LocalizedText(bundle, "Unsupported Attributes")}},
      {"insert, library stock",
       kJobContextInsert,
       0,
       kStockLibraryStockSelectionWindow,
       {"Use Job Setting", "White", "Plain", true, true, 11, true, false, kNamedPaperInfoPicture,
        LocalizedText(bundle, "Unsupported Attributes")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stock stock;
    stock.setType(1);
    std::vector<AdvancedLook> looks;
    std::string name, title;
    std::int16_t result = 0;
    Play(
        "click \"Cancel\"\n",
        [&] {
          return RunModalAdvancedStockSelection(bundle, 1, c.context, c.namedPaper, &stock,
                                                &result);
        },
        [&](Window& w) {
          looks.push_back(LookAtAdvanced(w));
          name = w.name();
          title = w.title();
        });
    ASSERT_EQ(looks.size(), 1u);
    const AdvancedLook& l = looks[0];
    EXPECT_EQ(name, c.window);
    EXPECT_EQ(title, Text(bundle, "Advanced Paper Selection Title"));
    EXPECT_EQ(l.size, c.look.size);
    EXPECT_EQ(l.color, c.look.color);
    EXPECT_EQ(l.type, c.look.type);
    EXPECT_EQ(l.sizeEnabled, c.look.sizeEnabled);
    EXPECT_EQ(l.sizeLabelEnabled, c.look.sizeLabelEnabled);
    EXPECT_EQ(l.sizeItems, c.look.sizeItems);
    EXPECT_EQ(l.attributesShown, c.look.attributesShown);
    // Where the attributes are hidden, their enabled state is not compared, so the true in those
    // rows of the table has no effect.
    if (l.attributesShown) EXPECT_FALSE(l.attributesEnabled);
    EXPECT_EQ(l.markPicture, c.look.markPicture);
    EXPECT_EQ(l.helpTag, c.look.helpTag);
    EXPECT_EQ(result, kStockSetupCancel);
  }
}

TEST_F(AdvancedStockTest, ChoicesEditACopyThatOKHandsBack) {
  const cf::Bundle* bundle = FeaturesBundle();
  struct Case {
    const char* name;
    JobContext context;
    const char* script;
    std::int16_t result;
    std::int32_t size, color, type;
    const char* colorLast;  // the colour popup before the last action
  };
  // Transparency also sets the colour, to 6, and the colour popup is then left without a choice.
  // Defaults depend on the context: a special page goes back to unset, meaning the job's setting,
  // while the job itself gets size, colour and type 1.
  const Case cases[] = {
      {"transparency makes the job's stock clear", kJobContextJob,
       "pick \"Transparency\" in \"Paper Type:\"\nclick \"OK\"\n", kStockSetupOK, kUnset, 6, 2,
       "(none)"},
      {"a cover on yellow card stock", kJobContextCover,
       "pick \"A4\" in \"Paper Size:\"\npick \"Yellow\" in \"Paper Color:\"\n"
       "pick \"Card Stock\" in \"Paper Type:\"\nclick \"OK\"\n",
       kStockSetupOK, 4, 3, 12, "Yellow"},
      {"cancel after choosing", kJobContextInsert,
       "pick \"A3\" in \"Paper Size:\"\npick \"Pink\" in \"Paper Color:\"\nclick \"Cancel\"\n",
       kStockSetupCancel, 1, 2, 13, "Pink"},
      {"defaults for a special page use the job's setting", kJobContextException,
       "click \"Defaults\"\nclick \"OK\"\n", kStockSetupOK, kUnset, kUnset, kUnset,
       "Use Job Setting"},
      {"defaults for the job", kJobContextJob, "click \"Defaults\"\nclick \"OK\"\n", kStockSetupOK,
       1, 1, 1, "White"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stock stock;
    // The job starts without a size, as its dialog cannot choose one; the first case checks that
    // it is still unset after OK.
    stock.setSize(c.context == kJobContextJob ? kUnset : 1);
    stock.setColor(2);
    stock.setType(13);
    stock.setCustomName("Bond");
    const Stock before = stock;
    std::int16_t result = 0;
    std::string last;
    Play(
        c.script,
        [&] { return RunModalAdvancedStockSelection(bundle, 0, c.context, 1, &stock, &result); },
        [&](Window& w) { last = LookAtAdvanced(w).color; });
    EXPECT_EQ(result, c.result);
    if (c.result == kStockSetupCancel) {
      // On Cancel the whole stock is compared with the copy taken before the dialog. The loop then
      // moves on, so the remaining columns of that row are not used.
      EXPECT_TRUE(stock == before);
      continue;
    }
    EXPECT_EQ(stock.size(), c.size);
    EXPECT_EQ(stock.color(), c.color);
    EXPECT_EQ(stock.type(), c.type);
    EXPECT_EQ(last, c.colorLast);
  }
  std::int16_t result = 0;
  Stock stock;
  EXPECT_EQ(RunModalAdvancedStockSelection(nullptr, 0, 0, 1, &stock, &result), paramErr);
  EXPECT_EQ(RunModalAdvancedStockSelection(bundle, 0, 0, 1, nullptr, &result), paramErr);
  EXPECT_EQ(RunModalAdvancedStockSelection(bundle, 0, 0, 1, &stock, nullptr), paramErr);
}

TEST_F(AdvancedStockTest, LabelsButtonsAndHelpComeFromTheBundle) {
  const cf::Bundle* bundle = FeaturesBundle();
  ASSERT_EQ(toolkit::RegisterHelpBook(bundle), noErr);
  std::map<std::int32_t, std::string> texts;
  auto read = [&](Window& w) {
    for (std::int32_t id :
         {kAdvancedSizeLabelID, kAdvancedColorLabelID, kAdvancedTypeLabelID, kAdvancedOKButtonID,
          kAdvancedCancelButtonID, kAdvancedDefaultsButtonID}) {
      // A label keeps its words in its text and a button in its title, so the kind of the view
      // decides which one is read.
      View* v = Find(w, kAdvancedStockSignature, id);
      texts[id] = v->kind() == toolkit::ViewKind::kStaticText ? v->text() : v->title();
    }
  };
  Stock stock;
  std::int16_t result = 0;
  Play(
      "click \"?\"\nclick \"Cancel\"\n",
      [&] {
        return RunModalAdvancedStockSelection(bundle, 1, kJobContextCover, 0, &stock, &result);
      },
      read);
  const std::map<std::int32_t, const char*> keys = {
      {kAdvancedSizeLabelID, "Paper Size Label"},  {kAdvancedColorLabelID, "Paper Color Label"},
      {kAdvancedTypeLabelID, "Paper Type Label"},  {kAdvancedOKButtonID, "OK Command"},
      {kAdvancedCancelButtonID, "Cancel Command"}, {kAdvancedDefaultsButtonID, "Defaults"}};
  for (const auto& [id, key] : keys) EXPECT_EQ(texts[id], Text(bundle, key)) << key;
  // These keys are not compared with a view. Looking them up is the test, as Text fails for a key
  // that the bundle lacks.
  for (const char* key : {"Punched Paper Label", "Description Label", "Paper Weight Label",
                          "Unsupported Attributes", "Advanced Paper Selection Menu"})
    Text(bundle, key);
  const auto& help = toolkit::Application::Get().helpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].page, kAdvancedStockHelpPage);
  EXPECT_TRUE(std::filesystem::is_regular_file(help[0].folder + "/" + help[0].page));
}

// The texts of the custom size and tab setup windows, and the pictures they name.
TEST_F(AdvancedStockTest, TheOtherDialogsTextsAndPicturesAreInTheBundle) {
  const cf::Bundle* bundle = FeaturesBundle();
  for (const char* key : {"Custom Size Setup", "Width:", "Length:", "Units Label", "Inches",
                          "Millimeters", "Invalid Paper Size Header", "Invalid Paper Size Message",
                          "Tab Stock Setup", "Tab Margin Shift:", "OK", "Cancel"})
    Text(bundle, key);
  for (const char* picture : {kNamedPaperInfoPicture, kTabMarginShiftPicture})
    EXPECT_TRUE(std::filesystem::is_regular_file(bundle->resourcesPath() + "/" + picture))
        << picture;
  // The object looks unused but has to stay: the two lookups are static and take only a file name,
  // so the folder they search is the one this manager was built with.
  ImageImportManager images(bundle->resourcesPath());
  EXPECT_NE(ImageImportManager::iconForFilename(kNamedPaperInfoPicture), nullptr);
  EXPECT_NE(ImageImportManager::imageForFilename(kTabMarginShiftPicture), nullptr);
}

// ---- Stock buttons

// A test window with a stock button in each special-page context it serves, as the
// covers and exceptions dialogs have them; choosing a tab stock for the exception range
// opens the tab stock setup, as the exceptions dialog does.
class StockButtonsWindow : public SetupFixture {
 protected:
  // The bindings point at the stocks inside this fixture, so a choice on a button can be checked
  // directly on the matching stock. Each binding is filled in before its button is initialised
  // with it. Index 0 is the cover and index 1 the exception range.
  void SetUp() override {
    SetupFixture::SetUp();
    window_ = toolkit::CreateNewWindow("Stock Buttons", "Stock Buttons",
                                       toolkit::WindowClass::kMovableModal, {0, 0, 320, 120});
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kBevelButton,
                                    {20, 20.0 + 40 * i, 140, 24}, &buttons_[i]),
                noErr);
      buttons_[i]->setTitle(i == 0 ? "Cover Paper" : "Exception Paper");
      bindings_[i].bundle = FeaturesBundle();
      bindings_[i].stock = &stocks_[i];
      bindings_[i].dialogMode = 0;
      bindings_[i].context = i == 0 ? kJobContextCover : kJobContextException;
      stocks_[i].setColor(kUnset);
      // Installed first, so it runs after the stock menus' handler changed the stock.
      if (i == 1)
        ASSERT_EQ(toolkit::InstallEventHandler(
                      buttons_[1], TabTypeHandler,
                      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, this, &tab_),
                  noErr);
      ASSERT_EQ(InitializeStockMenuButton(buttons_[i], &bindings_[i]), noErr);
    }
  }
  // The menus and the handler are detached while the window system still exists. The handler was
  // given this fixture as its data, so it must not outlive it.
  void TearDown() override {
    for (StockMenuBinding& b : bindings_) FinalizeStockMenuButton(&b);
    (void)toolkit::RemoveEventHandler(tab_);
    SetupFixture::TearDown();
  }
  static OSStatus TabTypeHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* data) {
    auto* self = static_cast<StockButtonsWindow*>(data);
    // By the time this runs the menus' handler has stored the new type, so the stock can be asked
    // for it instead of the event. The tab setup then runs inside the menu choice, and one script
    // can cover both.
    const std::int32_t type = self->stocks_[1].type();
    if (event->command == kStockTypeCommand && (type == 4 || type == 24 || type == 33))
      (void)RunModalTabStockSetupDialog(FeaturesBundle(), &self->stocks_[1], &self->shift_,
                                        &self->tabResult_);
    // Reporting the event as not handled lets it travel on to other handlers, even when the tab
    // setup was opened.
    return toolkit::eventNotHandledErr;
  }
  // Plays script into the dialogs the button's choice opens.
  void Choose(int button, const std::vector<std::uint16_t>& path, const std::string& script,
              std::function<void(Window&)> look = nullptr) {
    Play(
        script, [&] { return toolkit::ChooseMenuItemPath(buttons_[button], path); },
        std::move(look));
  }
  // Without an item the path has one step, for a command at the top of the menu. With one it has
  // two, the submenu's entry and the item in it. A missing submenu gives 0 as the second step,
  // which is no item, as items count from 1.
  std::vector<std::uint16_t> PathTo(int button, const char* parent, const char* item) {
    toolkit::Menu* menu = buttons_[button]->menu();
    const std::uint16_t top = menu->findItemByText(parent);
    if (!item) return {top};
    toolkit::Menu* sub = menu->submenu(top);
    return {top, sub ? sub->findItemByText(item) : std::uint16_t{0}};
  }

  // The bundle's pictures, so the dialogs draw them for the screenshots.
  ImageImportManager images_{FeaturesBundle()->resourcesPath()};
  Window* window_ = nullptr;
  View* buttons_[2] = {};
  Stock stocks_[2];
  StockMenuBinding bindings_[2];
  toolkit::EventHandlerRef tab_ = 0;
  IS_Options shift_ = Shift(kUnset, 0);
  std::int16_t tabResult_ = 0;
};

// The steps build on each other: stock 1 keeps its values from one dialog to the next, and the
// size unit chosen in one custom size dialog is still in force in the following ones.
TEST_F(StockButtonsWindow, CustomSizeAdvancedStockAndTabSetupThroughTheButtons) {
  const std::string advanced = "Advanced Paper Selection...";
  // The cover's advanced selection, drawn for a person, sets a yellow library stock's
  // colour and forgets its name.
  stocks_[0].setCustomName("Library Gloss");
  stocks_[0].setCustomNameOnly(true);
  Choose(0, PathTo(0, advanced.c_str(), nullptr),
         "in \"AdvancedStockSelection\": pick \"Yellow\" in \"Paper Color:\"\nclick \"OK\"\n",
         [&](Window& w) {
           // The picture is written again before each action in this window, so the file ends up
           // showing the dialog with Yellow already picked.
           if (w.name() == kAdvancedStockSelectionWindow)
             Screenshot(w, "advanced_stock_selection_window.png");
         });
  EXPECT_EQ(stocks_[0].color(), 3);
  EXPECT_EQ(stocks_[0].customName()->str(), "");
  EXPECT_FALSE(stocks_[0].customNameOnly());

  // The exception range's custom size, in millimetres.
  stocks_[1].setSource(3);
  stocks_[1].setCustomName("Library Gloss");
  Choose(1, PathTo(1, "Size", "Custom"),
         "in \"Custom\": click \"Millimeters\"\nclear \"Width:\"\ntype \"200\" into \"Width:\"\n"
         "clear \"Length:\"\ntype \"250.5\" into \"Length:\"\nclick \"OK\"\n",
         [&](Window& w) {
           // The name is tested first because LookAtSize reads views that exist only in the custom
           // size window. Waiting for 250.5 in the length field delays the picture until both
           // values have been typed.
           if (w.name() == kCustomStockSizeWindow && LookAtSize(w).length == "250.5")
             Screenshot(w, "custom_stock_size_window.png");
         });
  EXPECT_EQ(stocks_[1].size(), kCustomPageSize);
  // 200 mm is stored as 20000 and 250.5 mm as 25050. The source and custom name set above have to
  // be gone, since the stock is now described by its size.
  EXPECT_EQ(stocks_[1].width(), 20000);
  EXPECT_EQ(stocks_[1].length(), 25050);
  EXPECT_EQ(stocks_[1].source(), kUnset);
  EXPECT_EQ(stocks_[1].customName()->str(), "");

  // A cancelled custom size keeps the size, yet the stock is chosen by its attributes now.
  stocks_[1].setSize(4);
  stocks_[1].setSource(2);
  stocks_[1].setCustomName("Library Gloss");
  Choose(1, PathTo(1, "Size", "Custom"), "in \"Custom\": click \"Cancel\"\n");
  EXPECT_EQ(stocks_[1].size(), 4);
  EXPECT_EQ(stocks_[1].source(), kUnset);
  EXPECT_EQ(stocks_[1].customName()->str(), "");

  // The custom size is offered inside the advanced selection too, one dialog over the
  // other.
  Choose(1, PathTo(1, advanced.c_str(), nullptr),
         "in \"AdvancedStockSelection\": pick \"Custom\" in \"Paper Size:\"\n"
         "in \"Custom\": click \"OK\"\nin \"AdvancedStockSelection\": click \"OK\"\n");
  EXPECT_EQ(stocks_[1].size(), kCustomPageSize);
  // The inner dialog was accepted untouched, and the result is the locale's letter width rather
  // than the 20000 typed in the earlier step.
  EXPECT_EQ(stocks_[1].width(), 21590);

  // Tab stock on the exception range opens the tab setup.
  Choose(1, PathTo(1, "Type", "Tab Stock"),
         "in \"TabStockSetup\": pick \"Custom\"\nclear 'OTab'/3\ntype \"1.0\" into 'OTab'/3\n"
         "click \"OK\"\n",
         [&](Window& w) {
           if (w.name() == kTabStockSetupWindow && LookAtTab(w).field == "1.0")
             Screenshot(w, "tab_stock_setup_window.png");
         });
  EXPECT_EQ(stocks_[1].type(), 24);
  EXPECT_EQ(tabResult_, kStockSetupOK);
  EXPECT_EQ(shift_.shiftOption, 1);
  // 1.0 inch is ten tenths of 2.5 mm, hence 25.
  EXPECT_EQ(shift_.x1, 25);
  EXPECT_EQ(shift_.inches, 0);
  for (const char* shot : {"advanced_stock_selection_window.png", "custom_stock_size_window.png",
                           "tab_stock_setup_window.png"})
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::string(OMBREL_BUILD_DIR) + "/screenshots/" + shot))
        << shot;
}

// Every view the dialogs look up is in the layouts they load.
TEST(StockSetupLayouts, HoldEveryViewTheDialogsUse) {
  // Loads the windows straight from the layouts, without running a dialog, so a view missing from
  // a layout is reported by its identifier.
  const cf::Bundle* bundle = FeaturesBundle();
  struct Case {
    const char* nib;
    const char* window;
    OSType signature;
    // The identifiers between these two are tried one after another, so the constants of a dialog
    // have to stay consecutive. A gap needs an exception like the one for 8 in the loop.
    std::int32_t first, last;
  };
  const Case cases[] = {
      {kAdvancedStockSelectionNib, kAdvancedStockSelectionWindow, kAdvancedStockSignature,
       kAdvancedSizeLabelID, kAdvancedHelpButtonID},
      {kAdvancedStockSelectionNib, kStockLibraryStockSelectionWindow, kAdvancedStockSignature,
       kAdvancedSizeLabelID, kAdvancedHelpButtonID},
      {kCustomStockSizeNib, kCustomStockSizeWindow, kCustomSizeSignature, kCustomWidthLabelID,
       kCustomDefaultsButtonID},
      {kStockTypeSetupNib, kTabStockSetupWindow, kTabStockSignature, kTabShiftLabelID,
       kTabHelpButtonID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    toolkit::LayoutRef layout;
    ASSERT_EQ(toolkit::CreateLayoutReferenceWithBundle(bundle, c.nib, &layout), noErr);
    Window* w = nullptr;
    ASSERT_EQ(toolkit::CreateWindowFromLayout(*layout, c.window, &w), noErr);
    // The layout is released as soon as the window exists; the views are looked up in the window
    // afterwards and do not need it.
    toolkit::DisposeLayoutReference(&layout);
    for (std::int32_t id = c.first; id <= c.last; ++id) {
      if (c.signature == kAdvancedStockSignature && id == 8) continue;  // not used
      (void)Find(*w, c.signature, id);
    }
    toolkit::DisposeWindow(w);
  }
}

}  // namespace
