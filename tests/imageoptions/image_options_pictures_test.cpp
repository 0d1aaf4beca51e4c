// Which picture stands beside each Image Options setting.
#include <gtest/gtest.h>

#include <string>

#include "imageoptions/image_options.h"

namespace {

// Each name is worked out while the table is built, so the loop below just compares two strings,
// and the trace tells which setting was wrong.
TEST(ImageOptionsPictures, FollowTheSettingsValues) {
  struct Case {
    const char* name;
    std::string picture, expected;
  };
  // Different values can share a picture: qualities 1 and 4 both give the toner saver one. A value
  // without a picture gives an empty name, as quality 0 and CMYK -1 do. Toner saver has no such
  // case, and an unread 0 counts as off. For the inverted image the last two numbers are negative
  // and mirror: {1, 0, 1} gives the mirror picture, while {1, 1, 1} falls back to the off picture.
  const Case cases[] = {
      {"toner-saver quality", ImageQualityPictureName(1), "ImageOptions_ImgQual_TonerSaver.gif"},
      {"high speed", ImageQualityPictureName(4), "ImageOptions_ImgQual_TonerSaver.gif"},
      {"high quality is standard", ImageQualityPictureName(5), "ImageOptions_ImgQual_Standard.gif"},
      {"high resolution", ImageQualityPictureName(6), "ImageOptions_ImgQual_Enhanced.gif"},
      {"no quality", ImageQualityPictureName(0), ""},
      {"toner saver on", TonerSaverPictureName(1), "ImageOptions_TonerSaver_On.gif"},
      {"toner saver off", TonerSaverPictureName(2), "ImageOptions_TonerSaver_Off.gif"},
      {"toner saver unread", TonerSaverPictureName(0), "ImageOptions_TonerSaver_Off.gif"},
      {"CMYK", CMYKSourceColorPictureName(5), "ImageOptions_ColorCorrection_CMYKSourceColor.gif"},
      {"CMYK unknown", CMYKSourceColorPictureName(-1), ""},
      {"correction off", ColorCorrectionPictureName(5),
       "ImageOptions_ColorCorrection_OutputColor.gif"},
      {"standard correction shows none", ColorCorrectionPictureName(6), ""},
      {"mirror", InvertImagePictureName({1, 0, 1}), "ImageOptions_InvertImage_Mirror.gif"},
      {"mirror and negative", InvertImagePictureName({1, 1, 1}),
       "ImageOptions_InvertImage_Off.gif"},
      {"negative only", InvertImagePictureName({1, 1, 0}), "ImageOptions_InvertImage_Off.gif"},
      {"neither", InvertImagePictureName({1, 0, 0}), "ImageOptions_InvertImage_Off.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.picture, c.expected);
  }
}

}  // namespace
