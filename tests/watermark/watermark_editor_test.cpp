// The watermark editor on the shipped bundle's layouts and strings, played by a scripted
// user: what a new record opens with, offsets in both units and back, the ranges of a
// page, the modes, the font panel, the colour well, choosing a picture, and the codes.
#include "watermark/watermark_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/locale.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "platform/toolkit/standard_dialogs.h"
#include "tests/stock/features_bundle.h"
#include "tests/stock/watching_user.h"
#include "toolkit_fixture.h"
#include "watermark/font_panel.h"

namespace {

// The page size is in points, 72 to the inch, so Letter is 8.5 by 11 inches. The offset ranges
// expected below are half of these sides.
constexpr double kLetterWidth = 612, kLetterHeight = 792;

// Shared ground for the editor tests: records on a Letter page, and Run, which plays a script
// against the modal dialog. The locale is fixed because a new record takes its unit from it; the
// empty locale set in TearDown keeps one test's choice from reaching the next.
class WatermarkEditorTest : public ToolkitTest {
 protected:
  void SetUp() override { cf::SetCurrentLocale("en_US"); }
  void TearDown() override {
    cf::SetCurrentLocale("");
    ToolkitTest::TearDown();
  }
  // Everything but the page size is zero or empty, which the editor treats as a new record and
  // fills with its defaults.
  static WatermarkData Letter() {
    WatermarkData r{};
    r.pageWidth = kLetterWidth;
    r.pageHeight = kLetterHeight;
    return r;
  }
  // A complete record, so the editor keeps these values instead of its defaults. The vertical
  // offset and the font colour stay zero, and some tests rely on that.
  static WatermarkData Text(const char* text, float x, std::int32_t units) {
    WatermarkData r = Letter();
    SetWatermarkField(r.textString, text);
    SetWatermarkField(r.fontName, "DejaVuSans");
    r.fontSize = 48;
    r.angle = 30;
    r.scale = 100;
    r.density = 50;
    // Opaque red: green and blue keep the zero from Letter.
    r.wellColorRed = r.wellColorAlpha = 1;
    r.xOffset = x;
    r.units = units;
    r.isText = 1;
    return r;
  }
  // Runs the editor with the script; the result, or -1 when none was given.
  std::int16_t Run(const std::string& script, WatermarkData* record,
                   std::function<void(toolkit::Window&)> hook = nullptr,
                   OSStatus expected = noErr) {
    // The dialog runs its own event loop inside the call, so the scripted user has to be in place
    // as the event source beforehand.
    auto& app = toolkit::Application::Get();
    user_ = std::make_unique<WatchingUser>(script, "editor",
                                           [hook = std::move(hook)](toolkit::Window& window, int) {
                                             // The hook runs before each scripted action with the
                                             // window that action is aimed at. A value it
                                             // overwrites each time therefore ends as the state
                                             // just before the last action, and a list it appends
                                             // to gets one entry per action.
                                             if (hook) hook(window);
                                           });
    app.setEventSource(user_.get());
    // OK gives 1 and Cancel gives 2, so -1 can only mean that the dialog stored nothing.
    std::int16_t result = -1;
    EXPECT_EQ(RunModalWatermarkEditorDialog(FeaturesBundle(), record, nullptr, "Watermark Editor",
                                            &result),
              expected);
    // Actions left over mean the dialog closed earlier than the script expected, which the result
    // alone would not reveal.
    EXPECT_TRUE(user_->user().done()) << "actions left over";
    EXPECT_EQ(user_->user().failure(), "");
    // The application holds a plain pointer to user_, so it is cleared here, before the next Run
    // replaces that object.
    app.setEventSource(nullptr);
    EXPECT_TRUE(app.windows().empty());
    return result;
  }
  // Looks up only ids under the editor's signature and gives null when there is no such view. The
  // hook also sees the font panel, the file dialog and the colour picker, so a hook whose script
  // opens one of those must check the window's name before using the result.
  static toolkit::View* In(toolkit::Window& w, std::int32_t id) {
    toolkit::View* v = nullptr;
    return toolkit::FindViewByID(&w, {kWatermarkEditorSignature, id}, &v) == noErr ? v : nullptr;
  }

  // A member rather than a local of Run, so the scripted user lives until the next Run or the end
  // of the test.
  std::unique_ptr<WatchingUser> user_;
};

// The range is half the page, cut to whole steps: 8.5 inches gives 4.25, or 42 steps of a tenth of
// an inch, and 215.9 mm gives 107.95, or 107 steps of a millimetre. British English is listed to
// show that the region decides the unit, not the language.
TEST_F(WatermarkEditorTest, ANewRecordOpensWithTheDefaultsInTheLocalesUnit) {
  struct Case {
    const char* locale;
    std::int32_t units;
    std::int32_t horizontalMax;
  } cases[] = {{"en_US", kUnitsInches, 42},
               {"de_DE", kUnitsMillimeters, 107},
               {"en_GB", kUnitsMillimeters, 107}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    cf::SetCurrentLocale(c.locale);
    WatermarkData r = Letter();
    bool okEnabled = true;
    std::string title;
    const std::int16_t result = Run("click \"Cancel\"\n", &r, [&](toolkit::Window& w) {
      title = w.title();
      okEnabled = In(w, kWEdOKID)->isEnabled();
      EXPECT_EQ(In(w, kWEdHorizontalArrowsID)->maximum(), c.horizontalMax);
      // Choosing the radio button this way needs kUnitsInches to be zero and kUnitsMillimeters to
      // be anything else.
      EXPECT_EQ(In(w, c.units ? kWEdMillimetersRadioID : kWEdInchesRadioID)->value(), 1);
      // Angle belongs to text and scale to pictures. The layout holds both sets of controls, and a
      // new record opens in text mode.
      EXPECT_TRUE(In(w, kWEdAngleArrowsID)->isVisible());
      EXPECT_FALSE(In(w, kWEdScaleArrowsID)->isVisible());
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(title, "Watermark Editor");
    EXPECT_FALSE(okEnabled) << "a watermark without a name cannot be confirmed";
    // The dialog was cancelled, yet the caller's record now holds the defaults: filling in a new
    // record is not undone by Cancel.
    EXPECT_EQ(WatermarkField(r.fontName), "ArialMT");
    EXPECT_EQ(r.fontSize, 72);
    EXPECT_EQ(r.wellColorRed, 0);
    EXPECT_EQ(r.wellColorGreen, 0);
    EXPECT_EQ(r.wellColorBlue, 1);
    EXPECT_EQ(r.wellColorAlpha, 1);
    EXPECT_EQ(r.angle, 45);
    EXPECT_EQ(r.scale, 100);
    EXPECT_EQ(r.density, 25);
    EXPECT_EQ(r.xOffset, 0);
    EXPECT_EQ(r.yOffset, 0);
    EXPECT_EQ(r.units, c.units);
    EXPECT_EQ(r.isText, 1);
    EXPECT_EQ(r.pageWidth, kLetterWidth) << "the caller's page stays";
  }
}

// The arrows count tenths of an inch or whole millimetres, while the record keeps inches. OK
// writes back the shown step even if nothing was edited: 1.5 inches is 38.1 mm, shows as 38 and is
// saved as 38 / 25.4, about 1.496. For -0.15 inches the step is -1.5, which rounds to -2 and is
// saved as -0.2; truncating would give -1.
TEST_F(WatermarkEditorTest, OffsetsShowInTheirUnitAndSaveBack) {
  struct Case {
    const char* name;
    float offset;
    std::int32_t units;
    std::int32_t shown;
    float saved;
  } cases[] = {
      {"1.5 in shown in inches", 1.5f, kUnitsInches, 15, 1.5f},
      {"1.5 in shown in millimetres", 1.5f, kUnitsMillimeters, 38, 38 / 25.4f},
      {"-0.15 in rounds, not truncates", -0.15f, kUnitsInches, -2, -0.2f},
      {"38 mm stays 38 mm", 38 / 25.4f, kUnitsMillimeters, 38, 38 / 25.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatermarkData r = Text("Draft", c.offset, c.units);
    std::int32_t shown = 0;
    ASSERT_EQ(Run("click \"OK\"\n", &r,
                  [&](toolkit::Window& w) { shown = In(w, kWEdHorizontalArrowsID)->value(); }),
              1);
    EXPECT_EQ(shown, c.shown);
    EXPECT_NEAR(r.xOffset, c.saved, 1e-6);
    EXPECT_EQ(r.units, c.units);
  }
}

// Saving may round an offset once, but a value that already is a whole step must survive the trip
// through float inches exactly, or the watermark would creep each time the editor is confirmed.
TEST_F(WatermarkEditorTest, EveryMillimetreValueReopensUnchanged) {
  for (std::int32_t mm = -150; mm <= 150; ++mm) {
    const float saved = WatermarkShownToOffset(mm, kUnitsMillimeters);
    ASSERT_EQ(WatermarkOffsetToShown(saved, kUnitsMillimeters), mm);
  }
  for (std::int32_t tenths = -60; tenths <= 60; ++tenths)
    ASSERT_EQ(WatermarkOffsetToShown(WatermarkShownToOffset(tenths, kUnitsInches), kUnitsInches),
              tenths);
  // Through the editor on a page wide enough for the whole range: open, OK, open again.
  WatermarkData r = Text("Draft", -150 / 25.4f, kUnitsMillimeters);
  // 1190 points are about 419.8 mm, so the arrows reach 209 each way and -150 lies inside. Letter
  // would stop at 107.
  r.pageWidth = r.pageHeight = 1190;
  // The record is not reset between rounds: the second opens what the first one saved, so any
  // drift would show there.
  for (int round = 0; round < 2; ++round) {
    std::int32_t shown = 0;
    ASSERT_EQ(Run("click \"OK\"\n", &r,
                  [&](toolkit::Window& w) { shown = In(w, kWEdHorizontalArrowsID)->value(); }),
              1);
    EXPECT_EQ(shown, -150);
  }
}

// Switching units converts the shown step, and going back and forth must not drift: -2 inches is
// -50.8 mm and shows as -51, which is -2.008 inches and shows as -20 again. The second click on
// Millimeters must do nothing; converting again would read 38 as 3.8 inches and show 97.
TEST_F(WatermarkEditorTest, LetterRangesAndUnitSwitching) {
  struct Range {
    std::int32_t h, v;
  };
  WatermarkData r = Text("Draft", 1.5f, kUnitsInches);
  r.yOffset = -2;
  std::vector<Range> ranges;
  std::vector<std::pair<std::int32_t, std::int32_t>> shown;
  const std::int16_t result =
      Run("click \"Millimeters\"\nclick \"Millimeters\"\nclick \"Inches\"\nclick "
          "\"Millimeters\"\nclick \"OK\"\n",
          &r, [&](toolkit::Window& w) {
            // Entry 0 is the editor as it opened and entry i is its state after i clicks. The last
            // click, OK, closes the window, so five actions give five entries.
            ranges.push_back(
                {In(w, kWEdHorizontalArrowsID)->maximum(), In(w, kWEdVerticalArrowsID)->maximum()});
            EXPECT_EQ(In(w, kWEdHorizontalArrowsID)->minimum(), -ranges.back().h);
            EXPECT_EQ(In(w, kWEdVerticalArrowsID)->minimum(), -ranges.back().v);
            shown.emplace_back(In(w, kWEdHorizontalArrowsID)->value(),
                               In(w, kWEdVerticalArrowsID)->value());
          });
  ASSERT_EQ(result, 1);
  // Fatal, because the loop below indexes five entries of both lists.
  ASSERT_EQ(ranges.size(), 5u);
  // Inches, millimetres, millimetres again (no change), inches, millimetres.
  const Range expectedRanges[] = {{42, 55}, {107, 139}, {107, 139}, {42, 55}, {107, 139}};
  const std::pair<std::int32_t, std::int32_t> expectedShown[] = {
      {15, -20}, {38, -51}, {38, -51}, {15, -20}, {38, -51}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ranges[i].h, expectedRanges[i].h);
    EXPECT_EQ(ranges[i].v, expectedRanges[i].v);
    EXPECT_EQ(shown[i], expectedShown[i]);
  }
  EXPECT_EQ(r.units, kUnitsMillimeters);
  // The saved offsets come from the millimetres last shown, not from the 1.5 and -2 inches the
  // record began with.
  EXPECT_NEAR(r.xOffset, 38 / 25.4, 1e-6);
  EXPECT_NEAR(r.yOffset, -51 / 25.4, 1e-6);
}

// Adds a folder with one real picture in it. The process id in the folder's name keeps test
// programs running at the same time apart.
class PictureFiles : public WatermarkEditorTest {
 protected:
  void SetUp() override {
    WatermarkEditorTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("wed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    picture = (folder / "logo.png").string();
    auto c = graphics::Context::CreateBitmap(40, 20);
    c->fillRect({0, 0, 40, 20}, {0.2, 0.6, 0.2});
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
    // picture.
    ASSERT_EQ(c->writePNG(picture), noErr);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form does not throw, and a folder that the test has already removed is no
    // error.
    std::filesystem::remove_all(folder, ec);
    WatermarkEditorTest::TearDown();
  }
  std::filesystem::path folder;
  std::string picture;
};

// The mode at the moment of OK decides what is kept. Text typed before a detour through picture
// mode comes back, while the file chosen on the way is dropped from the record.
TEST_F(PictureFiles, TextPictureTextKeepsTheTextAndLosesTheFile) {
  WatermarkData r = Letter();
  std::vector<bool> okEnabled;
  const std::string script =
      "type \"Hello\" into 'OWed'/3\nclick \"Picture\"\nclick \"Choose...\"\n"
      "in \"FileOpen\": type \"" +
      picture +
      "\" into \"File:\"\n"
      "in \"FileOpen\": click \"Open\"\nclick \"Text\"\nclick \"OK\"\n";
  ASSERT_EQ(Run(script, &r,
                [&](toolkit::Window& w) {
                  // Actions in the file dialog run the hook too. Skipping them leaves five
                  // entries, one for each action on the editor itself.
                  if (w.name() == kWatermarkEditorWindow)
                    okEnabled.push_back(In(w, kWEdOKID)->isEnabled());
                }),
            1);
  EXPECT_EQ(WatermarkField(r.textString), "Hello");
  EXPECT_EQ(WatermarkField(r.filename), "");
  EXPECT_EQ(r.isText, 1);
  // Before typing: no name; after: a name; picture mode without a file: none; with one: a
  // name; back in text mode: the text again.
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true, false, true, true}));
}

// The first Open is refused with a beep and leaves the file dialog up, which is why the script
// clears the field before it enters the real picture. Scale is cleared as well, so that 50
// replaces the default 100 instead of joining it.
TEST_F(PictureFiles, AChosenPictureTakesItsNameAndPath) {
  WatermarkData r = Letter();
  const std::string script =
      "click \"Picture\"\nclick \"Choose...\"\n"
      "in \"FileOpen\": type \"" +
      (folder / "notes.txt").string() +
      "\" into \"File:\"\n"
      "in \"FileOpen\": click \"Open\"\n"
      "in \"FileOpen\": clear \"File:\"\n"
      "in \"FileOpen\": type \"" +
      picture +
      "\" into \"File:\"\n"
      "in \"FileOpen\": click \"Open\"\n"
      "clear \"Scale:\"\ntype \"50\" into \"Scale:\"\nclick \"OK\"\n";
  {
    // The text file has to exist, so that it is refused for its kind and not for being absent.
    std::FILE* f = std::fopen((folder / "notes.txt").c_str(), "w");
    std::fclose(f);
  }
  // The application object is shared by the whole test program, so the beeps are compared with a
  // count taken beforehand.
  const int beeps = toolkit::Application::Get().beepCount();
  ASSERT_EQ(Run(script, &r), 1);
  EXPECT_EQ(toolkit::Application::Get().beepCount(), beeps + 1) << "a text file is no picture";
  EXPECT_EQ(WatermarkField(r.filename), "logo.png");
  EXPECT_EQ(WatermarkField(r.filePath), picture);
  EXPECT_EQ(WatermarkField(r.textString), "");
  EXPECT_EQ(r.isText, 0);
  EXPECT_EQ(r.scale, 50);
  EXPECT_EQ(WatermarkName(r), "logo.png");
}

// A picture that does not decode is still the record's file; the preview shows the page
// white.
TEST_F(PictureFiles, AnUnreadablePictureIsKeptAndPreviewedWhite) {
  const std::string bad = (folder / "broken.png").string();
  {
    std::FILE* f = std::fopen(bad.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
  }
  WatermarkData r = Letter();
  // Stays -1 if the editor is never drawn, so the check for zero at the end cannot pass by
  // accident.
  int coloured = -1;
  const std::string script =
      "click \"Picture\"\nclick \"Choose...\"\n"
      "in \"FileOpen\": type \"" +
      bad +
      "\" into \"File:\"\n"
      "in \"FileOpen\": click \"Open\"\nclick \"OK\"\n";
  ASSERT_EQ(Run(script, &r,
                [&](toolkit::Window& w) {
                  // The count starts again at each drawing of the editor, so the one that remains
                  // is from just before OK, when the broken file is already chosen.
                  if (w.name() != kWatermarkEditorWindow) return;
                  const graphics::Size size = toolkit::WindowImageSize(w);
                  auto c = graphics::Context::CreateBitmap(static_cast<int>(size.width),
                                                           static_cast<int>(size.height));
                  toolkit::DrawWindow(w, *c);
                  const toolkit::Rect p = In(w, kWEdPreviewID)->bounds();
                  coloured = 0;
                  // The margin of 40 keeps the preview's frame and the page's edges out of the
                  // count; every third pixel each way is enough to find a drawing.
                  for (int y = static_cast<int>(p.y) + 40; y < p.bottom() - 40; y += 3)
                    for (int x = static_cast<int>(p.x) + 40; x < p.right() - 40; x += 3) {
                      // View bounds are relative to the window's content, but the drawn image
                      // includes the frame and the title bar, so both are added.
                      const graphics::Color px =
                          c->pixel(x + toolkit::kWindowFrame, y + toolkit::kTitleBarHeight);
                      if (px.r < 0.98 || px.g < 0.98 || px.b < 0.98) ++coloured;
                    }
                }),
            1);
  EXPECT_EQ(WatermarkField(r.filename), "broken.png");
  EXPECT_EQ(WatermarkField(r.filePath), bad);
  EXPECT_EQ(coloured, 0) << "the page inside the frame is white";
}

TEST_F(PictureFiles, APathLongerThanTheRecordTakesIsRefusedWithANotice) {
  // A folder tree deeper than the record's 8192 bytes, made one short step at a time.
  std::string path = folder.string();
  // The whole path is longer than the system accepts in one call. Each level is therefore made and
  // opened relative to a descriptor of its parent, which keeps every name passed in short.
  int dir = ::open(path.c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  // 200 bytes stay below the usual limit of 255 for one name; with the slash each level adds 201
  // to the path.
  const std::string step(200, 'd');
  while (path.size() < 8300) {
    ASSERT_EQ(::mkdirat(dir, step.c_str(), 0700), 0);
    const int next = ::openat(dir, step.c_str(), O_PATH | O_DIRECTORY);
    ::close(dir);
    // The parent is closed only after the child has been opened through it, so one descriptor is
    // held at a time however deep the tree gets.
    dir = next;
    ASSERT_GE(dir, 0);
    path += "/" + step;
  }
  const int file = ::openat(dir, "deep.png", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(file, 0);
  ::close(file);
  ::close(dir);
  path += "/deep.png";
  // The toolkit must be able to see the file despite its long path. Otherwise the file dialog
  // could turn it down as missing, and the editor's own length check would never be reached.
  ASSERT_TRUE(toolkit::IsExistingRegularFile(path));

  WatermarkData r = Letter();
  const std::string script =
      "click \"Picture\"\nclick \"Choose...\"\n"
      "in \"FileOpen\": paste \"" +
      path +
      "\" into \"File:\"\n"
      "in \"FileOpen\": click \"Open\"\nanswer \"OK\"\nclick \"Cancel\"\n";
  // The notice does not end the editor: after it is answered the script still needs Cancel, hence
  // 2.
  ASSERT_EQ(Run(script, &r), 2);
  ASSERT_EQ(toolkit::Application::Get().alerts().size(), 1u);
  EXPECT_EQ(toolkit::Application::Get().alerts()[0].title, "The picture cannot be used");
  // Both fields stay empty, so a refused path leaves no name behind without its file.
  EXPECT_EQ(WatermarkField(r.filename), "");
  EXPECT_EQ(WatermarkField(r.filePath), "");
  // The tree is removed one level at a time too (remove_all would hit the path limit).
  std::string rm = "rm -rf '" + folder.string() + "'";
  EXPECT_EQ(std::system(rm.c_str()), 0);
}

// The display name keeps at most 511 bytes and is shortened to fit, but never inside a UTF-8
// character. The path is not shortened: a cut path would name another file, so one that does not
// fit is an error.
TEST(WatermarkPictureFile, TheDisplayNameIsCutAtAWholeCharacter) {
  struct Case {
    const char* name;
    std::string display;
    std::size_t kept;
  } cases[] = {
      {"two-byte characters",
       std::string(300, 'x').substr(0, 1) +
           [] {
             std::string s;
             // Two bytes each. With the single x in front the name is 601 bytes long, and 1 + 255
             // * 2 = 511 fills the field exactly at the end of a character.
             for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
             return s;
           }(),
       511},
      {"a character across the end",
       [] {
         // The three-byte character after these would have just one byte inside the limit of 511,
         // so it is dropped whole and 510 remain.
         std::string s(510, 'a');
         return s + "\xE2\x82\xAC";
       }(),
       510},
      {"a name that fits", "logo.png", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatermarkData r{};
    ASSERT_EQ(SetWatermarkPictureFile(&r, c.display, "/p/logo.png"), noErr);
    EXPECT_EQ(WatermarkField(r.filename).size(), c.kept);
    EXPECT_EQ(WatermarkField(r.filename), std::string_view(c.display).substr(0, c.kept));
    EXPECT_EQ(WatermarkField(r.filePath), "/p/logo.png");
  }
  WatermarkData r{};
  // The path field has 8192 bytes including the terminating zero, so 8191 characters are the
  // longest that fit.
  EXPECT_EQ(SetWatermarkPictureFile(&r, "x.png", std::string(8192, '/')), paramErr);
  EXPECT_EQ(SetWatermarkPictureFile(&r, "x.png", std::string(8191, '/')), noErr);
}

// The picker's fields run from 0 to 255 and the record's from 0 to 1, so 255 is saved as 1. Blue
// is left alone and keeps the zero of the starting red.
TEST_F(WatermarkEditorTest, TheColourWellSetsWellAndFontColours) {
  WatermarkData r = Text("Draft", 0, kUnitsInches);
  const std::string script =
      "press 'OWed'/5\nrelease\n"
      "in \"ColorPicker\": clear \"Red:\"\nin \"ColorPicker\": type \"0\" into \"Red:\"\n"
      "in \"ColorPicker\": clear \"Green:\"\nin \"ColorPicker\": type \"255\" into \"Green:\"\n"
      "in \"ColorPicker\": click \"OK\"\nclick \"OK\"\n";
  ASSERT_EQ(Run(script, &r), 1);
  EXPECT_EQ(r.wellColorRed, 0);
  EXPECT_EQ(r.wellColorGreen, 1);
  EXPECT_EQ(r.wellColorBlue, 0);
  EXPECT_EQ(r.wellColorAlpha, 1);
  // The font colour was all zero in the record, alpha included, so these values can only have come
  // from the well.
  EXPECT_EQ(r.fontColorRed, 0);
  EXPECT_EQ(r.fontColorGreen, 1);
  EXPECT_EQ(r.fontColorBlue, 0);
  EXPECT_EQ(r.fontColorAlpha, 1);
}

TEST_F(WatermarkEditorTest, TheFontPanelChangesFontAndSizeOnlyOnOK) {
  const std::vector<InstalledFont> fonts = CopyInstalledFonts();
  ASSERT_FALSE(fonts.empty());
  // Points into the fonts vector, which must stay alive and unchanged while it is used.
  const InstalledFont* other = nullptr;
  for (const InstalledFont& f : fonts)
    if (f.postScriptName == "DejaVuSerif") other = &f;
  ASSERT_NE(other, nullptr) << "the tests' fonts include DejaVu Serif";
  // Both cases make the same changes in the panel and confirm the editor; they differ only in how
  // the panel is closed. With Cancel, the typed 96 and the picked font must not reach the record.
  struct Case {
    const char* name;
    std::string finish;
    const char* font;
    std::int32_t size;
  } cases[] = {
      {"cancel", "in \"FontPanel\": click \"Cancel\"\n", "DejaVuSans", 48},
      {"ok", "in \"FontPanel\": click \"OK\"\n", "DejaVuSerif", 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatermarkData r = Text("Draft", 0, kUnitsInches);
    std::string label;
    // The panel lists fonts by display name, while the record and the editor's label use the
    // PostScript name, so the script picks by one and the checks compare the other.
    const std::string script =
        "click \"Font...\"\nin \"FontPanel\": pick \"" + other->name +
        "\"\n"
        "in \"FontPanel\": clear \"Size:\"\nin \"FontPanel\": type \"96\" into \"Size:\"\n" +
        c.finish + "click \"OK\"\n";
    ASSERT_EQ(Run(script, &r,
                  [&](toolkit::Window& w) {
                    // The last value taken is from just before the editor's OK, after the panel
                    // has closed.
                    if (w.name() == kWatermarkEditorWindow) label = In(w, kWEdFontLabelID)->text();
                  }),
              1);
    EXPECT_EQ(WatermarkField(r.fontName), c.font);
    EXPECT_EQ(r.fontSize, c.size);
    EXPECT_EQ(label, std::string(c.font) + " " + std::to_string(c.size) + " pt");
  }
}

// Names compare piece by piece, with a run of digits taken as one number: 2 comes before 10, and
// 02 equals 2. The first difference decides, so A9 Bold precedes A10 whatever follows the number,
// and a name that is the start of another comes first. The result is exactly -1, 0 or 1.
TEST(FontPanelOrder, DigitRunsCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"Font 2", "Font 10", -1},
      {"Font 10", "Font 2", 1},
      {"Font 02", "Font 2", 0},
      {"Font", "Font 1", -1},
      {"A9 Bold", "A10", -1},
      {"Sans", "Serif", -1},
      {"Bodoni 72 Oldstyle", "Bodoni 72 Book", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(CompareFontNames(c.a, c.b), c.order);
  }
  const std::vector<InstalledFont> fonts = CopyInstalledFonts();
  // Neighbours may compare equal, since names that differ only in leading zeros do, so the check
  // is for not greater.
  for (std::size_t i = 1; i < fonts.size(); ++i)
    EXPECT_LE(CompareFontNames(fonts[i - 1].name, fonts[i].name), 0) << fonts[i].name;
}

// The calls without a result or a record must fail before any window opens: no scripted user is
// set here that could close one.
TEST_F(WatermarkEditorTest, ResultAndStatusCodes) {
  WatermarkData r = Letter();
  EXPECT_EQ(RunModalWatermarkEditorDialog(FeaturesBundle(), &r, nullptr, "T", nullptr), paramErr);
  // A value the dialog does not give, so a result left untouched can be told from OK or Cancel.
  std::int16_t result = 99;
  EXPECT_EQ(RunModalWatermarkEditorDialog(FeaturesBundle(), nullptr, nullptr, "T", &result),
            paramErr);
  // A bundle without the editor's layout.
  std::string error;
  const std::filesystem::path bare = std::filesystem::temp_directory_path() /
                                     ("wed-bare-" + std::to_string(::getpid()) + ".plugin");
  std::filesystem::create_directories(bare / "Contents/Resources");
  {
    std::FILE* f = std::fopen((bare / "Contents/Info.plist").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.example.bare</string></dict></plist>\n",
        f);
    std::fclose(f);
  }
  auto other = cf::Bundle::Create(bare.string(), &error);
  // Removed before the assertion, so the folder is gone even when the bundle could not be created.
  // Its Resources folder was empty, so there was no layout to find in any case.
  std::filesystem::remove_all(bare);
  ASSERT_TRUE(other) << error;
  {
    EXPECT_EQ(RunModalWatermarkEditorDialog(other.get(), &r, nullptr, "T", &result),
              toolkit::kLayoutFileNotFoundErr);
    EXPECT_EQ(result, 99) << "no result without the dialog";
  }
  // Help opens the editor's page of the bundle's book.
  toolkit::Application::Get().clearRecords();
  // Help leaves the editor open, so the script still has to cancel. The records are cleared first
  // so that exactly one request is counted.
  ASSERT_EQ(Run("click \"?\"\nclick \"Cancel\"\n", &r), 2);
  ASSERT_EQ(toolkit::Application::Get().helpRequests().size(), 1u);
  EXPECT_EQ(toolkit::Application::Get().helpRequests()[0].page, kWatermarkEditorHelpPage);
  // Return confirms only once there is a name; the title is the caller's.
  std::string title;
  // The first Return has to be ignored. If it closed the editor, the remaining actions would be
  // left over and Run would report them.
  ASSERT_EQ(Run("key return\ntype \"Secret\" into 'OWed'/3\nkey return\n", &r,
                [&](toolkit::Window& w) { title = w.title(); }),
            1);
  EXPECT_EQ(WatermarkField(r.textString), "Secret");
}

}  // namespace

namespace {

// The editor, its font panel and the colour picker as pictures (kept in the build folder),
// and the preview measured: the page is white where no watermark is and the text's colour
// is in it.
TEST_F(WatermarkEditorTest, ThePreviewShowsTheWatermarkOnThePage) {
  // At full density, without rotation and in a large size, the text gives plenty of pixels in the
  // pure colour; a lower density would blend it with the white page.
  WatermarkData r = Text("Draft", 0, kUnitsInches);
  r.wellColorRed = 1;
  r.wellColorGreen = r.wellColorBlue = 0;
  r.density = 100;
  r.fontSize = 120;
  r.angle = 0;
  int shot = 0;
  int reddish = 0, white = 0;
  ASSERT_EQ(Run("click \"Font...\"\nin \"FontPanel\": click \"Cancel\"\npress 'OWed'/5\nrelease\n"
                "in \"ColorPicker\": click \"Cancel\"\nclick \"OK\"\n",
                &r,
                [&](toolkit::Window& w) {
                  // A fatal assertion inside the hook leaves only the hook, so the script plays on
                  // to its end. The running number keeps the pictures in order and prevents one
                  // from overwriting another.
                  ASSERT_EQ(toolkit::WriteWindowPNG(&w, std::string(OMBREL_BUILD_DIR) + "/editor-" +
                                                            std::to_string(++shot) + "-" +
                                                            w.name() + ".png"),
                            noErr);
                  // The counters are never reset, so only the first drawing, the editor as it
                  // opened, is measured.
                  if (w.name() != kWatermarkEditorWindow || shot > 1) return;
                  const graphics::Size size = toolkit::WindowImageSize(w);
                  auto c = graphics::Context::CreateBitmap(static_cast<int>(size.width),
                                                           static_cast<int>(size.height));
                  toolkit::DrawWindow(w, *c);
                  const toolkit::Rect p = In(w, kWEdPreviewID)->bounds();
                  for (int y = static_cast<int>(p.y); y < p.bottom(); y += 2)
                    for (int x = static_cast<int>(p.x); x < p.right(); x += 2) {
                      const graphics::Color px =
                          c->pixel(x + toolkit::kWindowFrame, y + toolkit::kTitleBarHeight);
                      // The limits are loose enough to take in the slightly blended pixels at the
                      // edges of the letters.
                      if (px.r > 0.8 && px.g < 0.3 && px.b < 0.3) ++reddish;
                      if (px.r > 0.99 && px.g > 0.99 && px.b > 0.99) ++white;
                    }
                }),
            1);
  EXPECT_GT(reddish, 50) << "the text is drawn in the well's colour";
  EXPECT_GT(white, reddish) << "on a white page";
}

}  // namespace

namespace {

// The shipped layouts hold every view the editor and the font panel look up, and the
// strings table every key they title them with.
TEST(WatermarkEditorResources, EveryViewAndKeyIsShipped) {
  const cf::Bundle* bundle = FeaturesBundle();
  ASSERT_TRUE(bundle);
  struct Layout {
    const char* file;
    const char* window;
    OSType signature;
    std::vector<std::int32_t> ids;
  } layouts[] = {
      {kWatermarkEditorNib, kWatermarkEditorWindow, kWatermarkEditorSignature, {}},
      {kFontPanelNib, kFontPanelWindow, kFontPanelSignature, {1, 2, 3, 4, 5, 6, 7}},
  };
  // The editor's ids are taken as one unbroken run, so each number between these two must exist in
  // the layout. An id added after the last one is checked only if this bound moves with it.
  for (std::int32_t id = kWEdTextRadioID; id <= kWEdDensityLabelID; ++id)
    layouts[0].ids.push_back(id);
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.file);
    toolkit::LayoutRef layout;
    ASSERT_EQ(toolkit::CreateLayoutReferenceWithBundle(bundle, l.file, &layout), noErr);
    toolkit::Window* window = nullptr;
    ASSERT_EQ(toolkit::CreateWindowFromLayout(*layout, l.window, &window), noErr);
    for (std::int32_t id : l.ids) {
      toolkit::View* view = nullptr;
      EXPECT_EQ(toolkit::FindViewByID(window, {l.signature, id}, &view), noErr) << id;
    }
    // The window is built but never run, so no dialog code closes it and the test has to dispose
    // of it.
    toolkit::DisposeWindow(window);
  }
  for (const char* key : {"Watermark Editor",
                          "Text",
                          "Picture",
                          "ShowFonts",
                          "ChoosePicture",
                          "Angle",
                          "Scale",
                          "Density",
                          "Position",
                          "Horizontal",
                          "Vertical",
                          "Center",
                          "Inches",
                          "Millimeters",
                          "OK Command",
                          "Cancel Command",
                          "Picture Path Too Long",
                          "Picture Path Too Long Message",
                          "Font Panel Title",
                          "Font:",
                          "Size:"}) {
    // The second argument is what comes back for an unknown key, so a missing entry can be told
    // from one whose text equals its key. A null string is counted as missing too.
    const auto text = bundle->copyLocalizedString(key, "<missing>", "");
    EXPECT_NE(text ? text->str() : "<missing>", "<missing>") << key;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(bundle->resourcesPath() + "/Help/" +
                                               kWatermarkEditorHelpPage));
}

}  // namespace
