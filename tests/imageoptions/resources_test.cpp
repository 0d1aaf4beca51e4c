// The shipped resources of the two panels and the About dialog agree with the code:
// every view the code looks up is in its layout, every text key is in the strings
// table, and every picture the code names is drawn by the picture generator.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "imageoptions/about.h"
#include "imageoptions/advanced.h"
#include "imageoptions/image_options.h"
#include "platform/cf/bundle.h"
#include "platform/toolkit/layout.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "tools/pictures/pictures.h"

namespace {

// Compares names and numbers compiled into the code with what the built bundle and the picture
// generator provide. One test loads each panel's layout and looks for the view IDs, another asks
// the bundle for the texts, and the last collects picture names from the code's own functions. The
// lists of IDs and keys are kept by hand, so a view or text newly used by the code is covered only
// once it is added here.
const std::string kBundle = std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin";

// One layout file, named without its folder and .json ending, with the window inside it and the
// IDs expected there under one signature.
struct LayoutCase {
  const char* layout;
  const char* window;
  OSType signature;
  std::vector<std::int32_t> ids;
};

TEST(PanelResources, EveryViewTheCodeLooksUpIsInItsLayout) {
  const LayoutCase cases[] = {
      {"ImageOptionsPanel",
       kImageOptionsWindow,
       kImageOptionsSignature,
       {kLightenDarkenGroupID,
        kImageQualityGroupID,
        kTonerSaverGroupID,
        kCMYKGroupID,
        kCorrectionGroupID,
        kInvertImageGroupID,
        kLightenDarkenLabelID,
        kLightenDarkenSliderID,
        kLightenDarkenFieldID,
        kLightenDarkenArrowsID,
        kLightenDarkenPictureID,
        kLightenDarkenMinLabelID,
        kLightenDarkenMaxLabelID,
        kLightenDarkenDefaultBoxID,
        kImageQualityLabelID,
        kImageQualityPopupID,
        kImageQualityPictureID,
        kTonerSaverLabelID,
        kTonerSaverBoxID,
        kTonerSaverPictureID,
        kCMYKLabelID,
        kCMYKPopupID,
        kCMYKPictureID,
        kCorrectionLabelID,
        kCorrectionPopupID,
        kCorrectionPictureID,
        kInvertImageGroupLabelID,
        kInvertImagePlaceholderID,
        kMirrorImageBoxID,
        kInvertImagePictureID}},
      {"AdvancedPanel",
       kAdvancedWindow,
       kAdvancedSignature,
       {kBookletOrderGroupID, kBannerGroupID, kRequestOffsetGroupID, kFeedEdgeGroupID,
        kAboutGroupID, kBookletOrderLabelID, kBookletOrderPopupID, kBannerLabelID, kBannerPopupID,
        kRequestOffsetLabelID, kRequestOffsetPopupID, kFeedEdgeLabelID, kFeedEdgePopupID,
        kAboutButtonID}},
      {"AboutPanel",
       kAboutWindow,
       kAboutSignature,
       {kAboutCloseButtonID, kAboutNameID, kAboutVersionID, kAboutCopyrightID, kAboutTrademarkID,
        kAboutMakerLogoID, kAboutDevicePictureID, kAboutSuiteLogoID, kAboutRightsID}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.layout);
    toolkit::LayoutRef layout;
    std::string error;
    ASSERT_EQ(toolkit::CreateLayoutReferenceFromFile(
                  kBundle + "/Contents/Resources/" + c.layout + ".json", &layout, &error),
              noErr)
        << error;
    // A fatal failure inside the helper only returns from the helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(ExpectWindowHasViews(*layout, c.window, c.signature, c.ids));
  }
}

TEST(PanelResources, EveryTextKeyIsInTheStringsTable) {
  std::string error;
  const cf::Ref<cf::Bundle> bundle = cf::Bundle::Create(kBundle, &error);
  ASSERT_TRUE(bundle) << error;
  for (const char* key :
       {"ImageOptions", "Lighten/Darken:", "Image Quality:", "Toner Saver:", "Conserve Dry Ink",
        "CMYK Source Color:", "Output Color Correction:", "Invert Image Label",
        "Mirror Image Title", "Advanced", "Booklet Image Order", "Banner Sheet", "Request Offset",
        "Bypass Feed Edge Label", "About", "Version Label", "Registered Trademark Notice",
        "All Rights Reserved Notice", "Close"}) {
    SCOPED_TRACE(key);
    // The second argument is what comes back for a key the table lacks, so getting "<missing>"
    // marks an absent text.
    const cf::Ref<cf::String> text = bundle->copyLocalizedString(key, "<missing>", "Localizable");
    ASSERT_TRUE(text);
    EXPECT_NE(text->str(), "<missing>");
  }
  EXPECT_NE(
      bundle->copyLocalizedString("NSHumanReadableCopyright", "<missing>", "InfoPlist")->str(),
      "<missing>");
  // The cast gives null both when the key is absent and when its value is not a string.
  EXPECT_TRUE(dynamic_cast<const cf::String*>(bundle->infoValue(kMakerURLInfoKey)));
}

TEST(PanelResources, EveryPictureTheCodeNamesIsDrawn) {
  // The comparison runs one way: a name used by the code must be drawn, but a drawn picture that
  // no code names is not reported.
  std::set<std::string> drawn;
  for (const auto& picture : pictures::FeaturesPictures()) drawn.insert(picture.name);
  std::set<std::string> named = {"ImageOptions_LightenDarken.gif", "Ombrel_Corporate_Logo.gif",
                                 "Ombrel_Lumwick_Logo.gif"};
  // The range is swept instead of listing the valid choices. For a value without a picture the
  // functions must return an empty string, not null, since the first character is read.
  for (std::int32_t value = -1; value <= 8; ++value)
    for (const char* name : {ImageQualityPictureName(value), TonerSaverPictureName(value),
                             CMYKSourceColorPictureName(value), ColorCorrectionPictureName(value)})
      if (*name) named.insert(name);
  // All four combinations of the two flags are asked for.
  for (std::uint8_t negative : {0, 1})
    for (std::uint8_t mirror : {0, 1}) named.insert(InvertImagePictureName({1, negative, mirror}));
  for (const std::string& name : named) EXPECT_TRUE(drawn.count(name)) << name;
  // The set drops repeated names. The fixed count catches what the loop above cannot: a function
  // that starts returning an empty string for a choice would otherwise just shorten the list and
  // pass.
  EXPECT_EQ(named.size(), 12u);
}

}  // namespace
