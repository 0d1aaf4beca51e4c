// The Image Options panel through the real features bundle, loaded as a print dialog
// loads it, shown through the shell's panel popup; then the ticket it writes.
#include <functional>

#include "panel_dialog.h"

namespace {

constexpr OSType kPanel = FourCC("Oshl");
constexpr char kTitle[] = "Image Options";
constexpr char kInvertKey[] = "com.ombrel.print.InvertImageOptions";

// View IDs of the panel's layout.
constexpr std::int32_t kLabel = 101, kSlider = 102, kField = 103, kArrows = 104, kMinLabel = 106,
                       kMaxLabel = 107, kDefaultBox = 108, kQualityPopup = 202,
                       kQualityPicture = 203, kTonerBox = 302, kTonerPicture = 303,
                       kCMYKPopup = 402, kCMYKPicture = 403, kCorrectionPopup = 502,
                       kCorrectionPicture = 503, kPlaceholder = 602, kMirrorBox = 603,
                       kInvertPicture = 604;

cf::Ref<cf::Number> Index(long value) {
  return cf::Number::Create(cf::kCFNumberCFIndexType, &value);
}

class ImageOptions : public panel_testing::PanelDialog {
 protected:
  void Show() { ASSERT_NO_FATAL_FAILURE(ShowPanel(kTitle)); }
  toolkit::View* View(std::int32_t id) { return Find(kPanel, id); }
  void Click(std::int32_t id) {
    toolkit::View* view = View(id);
    ASSERT_TRUE(view) << id;
    ASSERT_EQ(toolkit::ClickView(view), noErr);
  }
  std::vector<int> PictureRedraws() {
    std::vector<int> counts;
    for (std::int32_t id :
         {kQualityPicture, kTonerPicture, kCMYKPicture, kCorrectionPicture, kInvertPicture})
      counts.push_back(View(id) ? View(id)->redrawCount() : -1);
    return counts;
  }
};

TEST_F(ImageOptions, OpenBuildsTheSixGroupsFromThePrintersChoices) {
  ASSERT_NO_FATAL_FAILURE(Show());
  ASSERT_TRUE(View(kSlider) && View(kField) && View(kArrows));
  EXPECT_TRUE(View(kSlider)->isVisible());
  EXPECT_EQ(View(kLabel)->text(), "Lighten/Darken:");
  EXPECT_EQ(View(kMinLabel)->text(), "-5");
  EXPECT_EQ(View(kMaxLabel)->text(), "+5");
  for (std::int32_t id : {kSlider, kArrows}) {
    EXPECT_EQ(View(id)->minimum(), -5);
    EXPECT_EQ(View(id)->maximum(), 5);
  }
  EXPECT_EQ(View(kDefaultBox), nullptr) << "the printer-default box is removed";
  EXPECT_EQ(View(kField)->text(), "0") << "the printer's default, Normal";
  // The PPD's choices in its order, each with its map value; the defaults shown.
  EXPECT_EQ(View(kQualityPopup)->menu()->count(), 3);
  EXPECT_EQ(Shown(View(kQualityPopup)), 2);
  EXPECT_EQ(View(kCMYKPopup)->menu()->count(), 4);
  EXPECT_EQ(Shown(View(kCMYKPopup)), 2);
  EXPECT_EQ(Shown(View(kCorrectionPopup)), 1);
  EXPECT_EQ(View(kTonerBox)->title(), "Conserve Dry Ink");
  EXPECT_EQ(View(kTonerBox)->value(), 0);
  // The mirror box stands where the group's second control stood.
  EXPECT_EQ(View(kPlaceholder), nullptr);
  ASSERT_TRUE(View(kMirrorBox));
  EXPECT_EQ(View(kMirrorBox)->title(), "Mirror Image");
  EXPECT_DOUBLE_EQ(View(kMirrorBox)->bounds().y, View(601)->bounds().y);
}

// Before the panel was ever shown, a write puts back what the last read found, and never
// the lighten/darken choice (the controls would have to say what it is).
TEST_F(ImageOptions, NeverOpenedPanelWritesWhatItRead) {
  ASSERT_NO_FATAL_FAILURE(PutChoices({{"OBOutputMode", "Enhanced"},
                                      {"OBCMYKColorSpace", "SNAP"},
                                      {"OBColorCorrection", "PressMatch"},
                                      {"OBEconomode", "Draft"},
                                      {"OBImageQuality", "Darken2"}}));
  auto invert = cf::MutableDictionary::Create();
  invert->set("NegativeImage", Index(1).get());
  invert->set("MirrorImage", Index(1).get());
  Put(kInvertKey, invert.get());
  ASSERT_NO_FATAL_FAILURE(Initialize());
  ASSERT_EQ(Settings().setPPDChoice(kClient, "OBImageQuality", "Lighten3"), noErr);
  Write();
  EXPECT_EQ(Choice("OBOutputMode"), "Enhanced");
  EXPECT_EQ(Choice("OBCMYKColorSpace"), "SNAP");
  EXPECT_EQ(Choice("OBColorCorrection"), "PressMatch");
  EXPECT_EQ(Choice("OBEconomode"), "Draft");
  EXPECT_EQ(Choice("OBImageQuality"), "Lighten3") << "left alone";
  EXPECT_EQ(Number(Dictionary(kInvertKey), "NegativeImage"), 1);
  EXPECT_EQ(Number(Dictionary(kInvertKey), "MirrorImage"), 1);
  EXPECT_EQ(Settings().clientOf(kInvertKey), "B");
}

TEST_F(ImageOptions, InvertImageOptionsAreOnOnlyForNumbersOtherThanZero) {
  struct Case {
    const char* name;
    cf::Ref<cf::Object> mirror;  // null: the dictionary is missing
    long written;
  };
  const Case cases[] = {
      {"missing dictionary", nullptr, 0},
      {"not a number", cf::String::Create("1"), 0},
      {"zero", Index(0), 0},
      {"seven", Index(7), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.mirror) {
      auto invert = cf::MutableDictionary::Create();
      invert->set("MirrorImage", c.mirror.get());
      Put(kInvertKey, invert.get());
    }
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(View(kMirrorBox)->value(), c.written);
    Write();
    EXPECT_EQ(Number(Dictionary(kInvertKey), "MirrorImage"), c.written);
    EXPECT_EQ(Number(Dictionary(kInvertKey), "NegativeImage"), 0);
  }
}

TEST_F(ImageOptions, TonerSaverWritesDraftOrNone) {
  ASSERT_NO_FATAL_FAILURE(Show());
  Click(kTonerBox);
  Write();
  EXPECT_EQ(Choice("OBEconomode"), "Draft");
  Click(kTonerBox);
  Write();
  EXPECT_EQ(Choice("OBEconomode"), "None");
}

TEST_F(ImageOptions, PopupsAndMirrorReachTheTicket) {
  ASSERT_NO_FATAL_FAILURE(Show());
  Choose(View(kQualityPopup), 5);
  Choose(View(kCMYKPopup), 5);
  Choose(View(kCorrectionPopup), 5);
  Click(kMirrorBox);
  Write();
  EXPECT_EQ(Choice("OBOutputMode"), "HighQuality");
  EXPECT_EQ(Choice("OBCMYKColorSpace"), "JapanColor");
  EXPECT_EQ(Choice("OBColorCorrection"), "None");
  EXPECT_EQ(Number(Dictionary(kInvertKey), "MirrorImage"), 1);
}

// The slider moves the field along at once, but the state (and the pictures drawn from
// it) waits for the next popup or box hit; a write then takes the field's value.
TEST_F(ImageOptions, SliderChangesNothingUntilTheNextHit) {
  ASSERT_NO_FATAL_FAILURE(Show());
  const std::vector<int> before = PictureRedraws();
  const std::int32_t positions[] = {1, 2, 3};
  ASSERT_EQ(toolkit::MoveSlider(View(kSlider), positions), noErr);
  EXPECT_EQ(View(kField)->text(), "3");
  EXPECT_EQ(View(kArrows)->value(), 3);
  EXPECT_EQ(PictureRedraws(), before);
  Click(kTonerBox);
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_GT(PictureRedraws()[i], before[i]) << "picture " << i;
  Write();
  EXPECT_EQ(Choice("OBImageQuality"), "Darken3");
}

// "Lighten1" carries the value a choice no map knows used to read as: the two must not
// meet. An unknown choice leaves the group off and the ticket's entry as it was.
TEST_F(ImageOptions, LightenDarkenChoicesTheMapLacksAreLeftAsTheyWere) {
  struct Case {
    const char* name;
    const char* printer;
    const char* ticketChoice;  // null: none in the ticket
    bool enabled;
    const char* field;
    const char* written;
  };
  const Case cases[] = {
      {"Lighten1 in the ticket", "ombrel-md4410-full", "Lighten1", true, "-1", "Lighten1"},
      {"unknown choice in the ticket", "ombrel-md4410-full", "Lighten9", false, nullptr,
       "Lighten9"},
      {"unknown PPD default", "ombrel-md4410-office", nullptr, false, nullptr, "<none>"},
      {"PPD without the option", "ombrel-md4410", nullptr, false, nullptr, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UsePrinter(c.printer);
    if (c.ticketChoice) ASSERT_NO_FATAL_FAILURE(PutChoices({{"OBImageQuality", c.ticketChoice}}));
    ASSERT_NO_FATAL_FAILURE(Show());
    for (std::int32_t id : {kLabel, kSlider, kField, kArrows, kMinLabel, kMaxLabel})
      EXPECT_EQ(View(id)->isEnabled(), c.enabled) << id;
    if (c.field) EXPECT_EQ(View(kField)->text(), c.field);
    Click(kTonerBox);  // a taking of the whole state
    Write();
    EXPECT_EQ(Choice("OBImageQuality"), c.written);
  }
}

// Each picture is drawn from the bundle's pictures and changes with its setting.
TEST_F(ImageOptions, PicturesFollowTheSettings) {
  ASSERT_NO_FATAL_FAILURE(Show());
  struct Case {
    const char* name;
    std::int32_t picture;
    std::function<void()> change;
  } const cases[] = {
      {"image quality", kQualityPicture, [&] { Choose(View(kQualityPopup), 3); }},
      {"toner saver", kTonerPicture, [&] { Click(kTonerBox); }},
      {"mirror", kInvertPicture, [&] { Click(kMirrorBox); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const panel_testing::Box before = panel_testing::Pixels(window_, View(c.picture));
    EXPECT_GT(before.painted, 50);
    c.change();
    const panel_testing::Box after = panel_testing::Pixels(window_, View(c.picture));
    EXPECT_GT(after.painted, 50);
    EXPECT_NE(before.pixels, after.pixels);
  }
  for (std::int32_t id : {kCMYKPicture, kCorrectionPicture})
    EXPECT_GT(panel_testing::Pixels(window_, View(id)).painted, 50) << id;
}

}  // namespace
