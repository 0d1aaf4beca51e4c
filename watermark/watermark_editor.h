// The watermark editor: the modal dialog in which the user makes or changes one watermark
// record, a text in a font, size, colour, angle and density or a picture at a scale, placed
// at an offset from the page centre, with a preview of the page. The Layout/Watermark
// panel opens it for watermarks, the fax cover sheet dialog for its pictures; each gives
// its own title.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cf/bundle.h"
#include "platform/toolkit/view.h"
#include "watermark/watermark_data.h"
#include "watermark/watermark_render.h"

inline constexpr char kWatermarkEditorNib[] = "WatermarkEditor";
inline constexpr char kWatermarkEditorWindow[] = "Editor";
inline constexpr OSType kWatermarkEditorSignature = FourCC("OWed");
inline constexpr char kWatermarkEditorHelpPage[] =
    "Layout_Watermark/Watermark/M_Watermark_Editor.htm";

// The views of the window "Editor".
enum WatermarkEditorViewID : std::int32_t {
  kWEdTextRadioID = 1,
  kWEdPictureRadioID = 2,
  kWEdTextFieldID = 3,
  kWEdShowFontsID = 4,
  kWEdSwatchID = 5,
  kWEdAngleFieldID = 6,
  kWEdAngleArrowsID = 7,
  kWEdAngleSliderID = 8,
  kWEdFileFieldID = 9,
  kWEdChoosePictureID = 10,
  kWEdScaleFieldID = 11,
  kWEdScaleArrowsID = 12,
  kWEdScaleSliderID = 13,
  kWEdDensityFieldID = 14,
  kWEdDensityArrowsID = 15,
  kWEdDensitySliderID = 16,
  kWEdPositionGroupID = 17,
  kWEdHorizontalLabelID = 18,
  kWEdHorizontalFieldID = 19,
  kWEdHorizontalArrowsID = 20,
  kWEdVerticalLabelID = 21,
  kWEdVerticalFieldID = 22,
  kWEdVerticalArrowsID = 23,
  kWEdCenterID = 24,
  kWEdInchesRadioID = 25,
  kWEdMillimetersRadioID = 26,
  kWEdPreviewID = 27,
  kWEdOKID = 28,
  kWEdCancelID = 29,
  kWEdHelpID = 30,
  kWEdTextLabelID = 31,
  kWEdFontLabelID = 32,
  kWEdColorLabelID = 33,
  kWEdAngleLabelID = 34,
  kWEdFileLabelID = 35,
  kWEdScaleLabelID = 36,
  kWEdDensityLabelID = 37,
};

// The editor's commands.
inline constexpr OSType kWEdSwatchCommand = FourCC("Oswh");
inline constexpr OSType kWEdChoosePictureCommand = FourCC("OwCF");
inline constexpr OSType kWEdCenterCommand = FourCC("OwmC");
inline constexpr OSType kWEdFontCommand = FourCC("OwmF");
inline constexpr OSType kWEdTextCommand = FourCC("OwmT");
inline constexpr OSType kWEdPictureCommand = FourCC("OwmP");
inline constexpr OSType kWEdUnitsCommand = FourCC("OwmU");
inline constexpr OSType kWEdHelpCommand = FourCC("Ohlp");

inline constexpr std::int32_t kUnitsInches = 0;
inline constexpr std::int32_t kUnitsMillimeters = 1;

// One run of the editor. The record is the caller's throughout.
struct WatermarkEditor {
  const cf::Bundle* bundle = nullptr;
  toolkit::Window* window = nullptr;
  std::int16_t result = 2;
  WatermarkData* record = nullptr;
  std::int32_t currentUnits = kUnitsInches;
  std::int32_t localeUnits = kUnitsInches;
  toolkit::View* views[kWEdDensityLabelID + 1] = {};
  MemoryBuffer previewBuffer;
  MemoryConsumerState previewConsumer;
  int documentsRendered = 0;  // preview documents made so far
  toolkit::EventHandlerRef handler = 0;
  toolkit::EventHandlerRef previewHandler = 0;
};

// Runs the editor on record (its pageWidth and pageHeight set by the caller) over parent
// (may be null) with the window titled title. *result is 1 after OK, 2 after Cancel; the
// record holds the values shown in both cases. paramErr for a null result or record (then
// nothing is shown); the error of loading the layout (then *result is not set); else the
// modal loop's error.
[[nodiscard]] OSStatus RunModalWatermarkEditorDialog(const cf::Bundle* bundle,
                                                     WatermarkData* record, toolkit::Window* parent,
                                                     std::string_view title, std::int16_t* result);
// Resets record to a new text watermark (ArialMT 72 points, blue, angle 45, scale 100,
// density 25, centred, the locale's unit) and shows it, when the editor has controls.
void setDefaultValues(WatermarkEditor* editor, WatermarkData* record);
// Takes the controls into the record and renders the preview document when a value
// changed, or always when unconditional.
void renderWatermarkIfNecessary(WatermarkEditor* editor, bool unconditional);

// The unit of the current locale: inches for the U.S. measurement system, else millimetres.
std::int32_t LocaleWatermarkUnits();
// An offset in inches as the offset controls show it: tenths of an inch or whole
// millimetres, to the nearest.
std::int32_t WatermarkOffsetToShown(float inches, std::int32_t units);
// What the controls show, back in inches.
float WatermarkShownToOffset(std::int32_t shown, std::int32_t units);
// Half of a page length in points in the display unit, truncated: the range of an offset.
std::int32_t WatermarkOffsetRange(double points, std::int32_t units);
// A shown offset in the other unit, to the nearest; the same unit changes nothing.
std::int32_t ConvertShownOffset(std::int32_t shown, std::int32_t from, std::int32_t to);

// Takes a chosen picture file into the record: filename the display name cut at a whole
// UTF-8 character, filePath the path. paramErr, with the record unchanged, for a path that
// does not fit the record whole (a cut path could name another file) or one with a NUL.
[[nodiscard]] OSStatus SetWatermarkPictureFile(WatermarkData* record, std::string_view displayName,
                                               std::string_view path);
