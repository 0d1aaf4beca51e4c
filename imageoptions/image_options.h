// The Image Options panel: lighten/darken, image quality, toner saver, CMYK source colour,
// output colour correction and the invert-image options, with pictures that follow them.
// The second of the shell's built-in panels, reached through its entry point.
#pragma once

#include <cups/ppd.h>

#include <cstdint>
#include <vector>

#include "imageoptions/invert_image.h"
#include "platform/cf/bundle.h"
#include "platform/print/pde.h"
#include "platform/toolkit/view.h"
#include "shell/panel_shell.h"
#include "shell/plugin_frame.h"

// The panel's layout, its template window and the signature of its views.
inline constexpr char kImageOptionsLayout[] = "ImageOptionsPanel";
inline constexpr char kImageOptionsWindow[] = "ImageOptionsPanel";
inline constexpr OSType kImageOptionsSignature = FourCC("Oshl");

// The view groups, in the order they are stacked into the pane.
inline constexpr std::int32_t kLightenDarkenGroupID = 100;
inline constexpr std::int32_t kImageQualityGroupID = 200;
inline constexpr std::int32_t kTonerSaverGroupID = 300;
inline constexpr std::int32_t kCMYKGroupID = 400;
inline constexpr std::int32_t kCorrectionGroupID = 500;
inline constexpr std::int32_t kInvertImageGroupID = 600;

// The views of the groups.
inline constexpr std::int32_t kLightenDarkenLabelID = 101;
inline constexpr std::int32_t kLightenDarkenSliderID = 102;
inline constexpr std::int32_t kLightenDarkenFieldID = 103;
inline constexpr std::int32_t kLightenDarkenArrowsID = 104;
inline constexpr std::int32_t kLightenDarkenPictureID = 105;
inline constexpr std::int32_t kLightenDarkenMinLabelID = 106;
inline constexpr std::int32_t kLightenDarkenMaxLabelID = 107;
inline constexpr std::int32_t kLightenDarkenDefaultBoxID = 108;
inline constexpr std::int32_t kImageQualityLabelID = 201;
inline constexpr std::int32_t kImageQualityPopupID = 202;
inline constexpr std::int32_t kImageQualityPictureID = 203;
inline constexpr std::int32_t kTonerSaverLabelID = 301;
inline constexpr std::int32_t kTonerSaverBoxID = 302;
inline constexpr std::int32_t kTonerSaverPictureID = 303;
inline constexpr std::int32_t kCMYKLabelID = 401;
inline constexpr std::int32_t kCMYKPopupID = 402;
inline constexpr std::int32_t kCMYKPictureID = 403;
inline constexpr std::int32_t kCorrectionLabelID = 501;
inline constexpr std::int32_t kCorrectionPopupID = 502;
inline constexpr std::int32_t kCorrectionPictureID = 503;
inline constexpr std::int32_t kInvertImageGroupLabelID = 601;
inline constexpr std::int32_t kInvertImagePlaceholderID = 602;
inline constexpr std::int32_t kMirrorImageBoxID = 603;
inline constexpr std::int32_t kInvertImagePictureID = 604;

// The lighten/darken range.
inline constexpr std::int32_t kLightenDarkenMin = -5;
inline constexpr std::int32_t kLightenDarkenMax = 5;

// The panel's controls; null until the first Open builds them (or when the layout lacks
// them).
struct ImageOptionsControls {
  toolkit::View* lightenDarkenLabel = nullptr;
  toolkit::View* lightenDarkenSlider = nullptr;
  toolkit::View* lightenDarkenField = nullptr;
  toolkit::View* lightenDarkenArrows = nullptr;
  toolkit::View* lightenDarkenPicture = nullptr;
  toolkit::View* lightenDarkenMinLabel = nullptr;
  toolkit::View* lightenDarkenMaxLabel = nullptr;
  toolkit::View* imageQualityLabel = nullptr;
  toolkit::View* imageQualityPopup = nullptr;
  toolkit::View* imageQualityPicture = nullptr;
  toolkit::View* tonerSaverLabel = nullptr;
  toolkit::View* tonerSaverBox = nullptr;
  toolkit::View* tonerSaverPicture = nullptr;
  toolkit::View* cmykLabel = nullptr;
  toolkit::View* cmykPopup = nullptr;
  toolkit::View* cmykPicture = nullptr;
  toolkit::View* correctionLabel = nullptr;
  toolkit::View* correctionPopup = nullptr;
  toolkit::View* correctionPicture = nullptr;
  toolkit::View* invertImagePicture = nullptr;
  toolkit::View* invertImageLabel = nullptr;
  toolkit::View* mirrorBox = nullptr;
};

// The panel's state, one per panel instance, from its Prologue to its Terminate. The
// numbers are ticket values of their PPD option's map; imageQuality is kUnsetValue while
// neither the ticket nor the PPD gives a choice the map knows.
struct ImageOptionsContext {
  std::uint8_t opened = 0;
  const cf::Bundle* bundle = nullptr;
  cf::Ref<const cf::String> title;
  toolkit::View* pane = nullptr;
  ppd_file_t* ppd = nullptr;  // borrowed, the current PPD
  std::int32_t imageQuality = 0;
  std::int32_t outputMode = 0;
  std::int32_t economode = 0;
  std::int32_t cmykSourceColor = 0;
  std::int32_t colorCorrection = 0;
  ImageOptionsControls controls;
  InvertImageContext invertImage;
  II_Options invertOptions;
  toolkit::EventHandlerRef eventHandler = 0;
  std::vector<toolkit::EventHandlerRef> pictureHandlers;
};

// The panel's entry point: *holder receives a new holder of the panel's table (see
// MakePanelInterface).
OMBREL_EXPORT OSStatus GetImageOptionsPanelInterface(PanelInterface*** holder);

// The pictures beside the settings, by the state; empty for none.
const char* ImageQualityPictureName(std::int32_t outputMode);
const char* TonerSaverPictureName(std::int32_t economode);
const char* CMYKSourceColorPictureName(std::int32_t cmykSourceColor);
const char* ColorCorrectionPictureName(std::int32_t colorCorrection);
const char* InvertImagePictureName(const II_Options& options);
