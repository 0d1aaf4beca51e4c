// The Paper/Output panel: the job type, the job-level stock with its covers and
// separators, two-sided printing, output colour and destination, and the finishing of
// the job. The first of the shell's built-in panels, reached through its entry point.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/print/pde.h"
#include "platform/toolkit/view.h"
#include "shell/panel_shell.h"
#include "shell/plugin_frame.h"
#include "stock/page_lists.h"
#include "stock/stock.h"
#include "stock/stock_menus.h"

// Job types (JobTypeMap values, and those a ticket may carry besides).
inline constexpr std::int32_t kJobTypeNormal = 1;
inline constexpr std::int32_t kJobTypeHold = 2;
inline constexpr std::int32_t kJobTypeSaved = 3;
inline constexpr std::int32_t kJobTypeFax = 5;
inline constexpr std::int32_t kJobTypeSecure = 6;
inline constexpr std::int32_t kJobTypeDelayed = 7;
inline constexpr std::int32_t kJobTypeSampleSet = 8;
inline constexpr std::int32_t kJobTypeBackgroundForm = 9;

// The panel's layout, its template window and the signature of its views.
inline constexpr char kPaperOutputLayout[] = "Paper_Output";
inline constexpr char kPaperOutputWindow[] = "Panel";
inline constexpr OSType kPaperOutputSignature = FourCC("Opap");

// The view groups of the layout, in the order they are stacked into the pane.
inline constexpr std::int32_t kJobTypeGroupID = 100;
inline constexpr std::int32_t kPaperGroupID = 200;
inline constexpr std::int32_t kTwoSidedGroupID = 300;
inline constexpr std::int32_t kDestinationGroupID = 400;
inline constexpr std::int32_t kFinishingMenuGroupID = 500;
inline constexpr std::int32_t kStapleGroupID = 600;
inline constexpr std::int32_t kPunchGroupID = 700;
inline constexpr std::int32_t kClosingGroupID = 800;

// The views of the groups.
inline constexpr std::int32_t kJobTypeLabelID = 1;
inline constexpr std::int32_t kJobTypePopupID = 2;
inline constexpr std::int32_t kSetupButtonID = 3;
inline constexpr std::int32_t kJobTypePictureID = 4;
inline constexpr std::int32_t kPaperSummaryLabelID = 10;
inline constexpr std::int32_t kPaperSummaryID = 11;
inline constexpr std::int32_t kStockMenuButtonID = 12;
inline constexpr std::int32_t kStockPictureID = 13;
inline constexpr std::int32_t kTwoSidedLabelID = 20;
inline constexpr std::int32_t kTwoSidedPopupID = 21;
inline constexpr std::int32_t kTwoSidedPictureID = 22;
inline constexpr std::int32_t kColorLabelID = 23;
inline constexpr std::int32_t kColorPopupID = 24;
inline constexpr std::int32_t kColorPictureID = 25;
inline constexpr std::int32_t kDestinationLabelID = 30;
inline constexpr std::int32_t kDestinationPopupID = 31;
inline constexpr std::int32_t kFinishingLabelID = 50;
inline constexpr std::int32_t kFinishingMenuButtonID = 51;
inline constexpr std::int32_t kFinishingPictureID = 52;
inline constexpr std::int32_t kStapleLabelID = 60;
inline constexpr std::int32_t kStaplePopupID = 61;
inline constexpr std::int32_t kStaplePictureID = 62;
inline constexpr std::int32_t kPunchLabelID = 70;
inline constexpr std::int32_t kPunchPopupID = 71;
inline constexpr std::int32_t kPunchPictureID = 72;
inline constexpr std::int32_t kFinishingSummaryID = 81;

// Commands the panel handles: the two items it adds to the stock menu.
inline constexpr FourCharCode kCoversCommand = FourCC("SPac");
inline constexpr FourCharCode kSeparatorsCommand = FourCC("Osep");
// The command every job-type item carries (left to others).
inline constexpr FourCharCode kJobTypeCommand = FourCC("Ojob");

// The panel's controls; null until the first Open builds them (the two summary views
// also between a Close and the next Open).
struct PaperOutputControls {
  toolkit::View* pane = nullptr;
  toolkit::View* jobTypePopup = nullptr;
  toolkit::View* setupButton = nullptr;
  toolkit::View* paperSummary = nullptr;
  toolkit::View* stockMenuButton = nullptr;
  toolkit::View* twoSidedPopup = nullptr;
  toolkit::View* twoSidedLabel = nullptr;
  toolkit::View* colorPopup = nullptr;
  toolkit::View* colorLabel = nullptr;
  toolkit::View* staplePopup = nullptr;
  toolkit::View* stapleLabel = nullptr;
  toolkit::View* staplePicture = nullptr;
  toolkit::View* punchPopup = nullptr;
  toolkit::View* punchLabel = nullptr;
  toolkit::View* punchPicture = nullptr;
  toolkit::View* destinationPopup = nullptr;
  toolkit::View* finishingSummary = nullptr;
  toolkit::View* finishingMenuButton = nullptr;
  toolkit::View* finishingLabel = nullptr;
  toolkit::View* jobTypePicture = nullptr;
  toolkit::View* twoSidedPicture = nullptr;
  toolkit::View* finishingPicture = nullptr;
  toolkit::View* colorPicture = nullptr;
  toolkit::View* stockPicture = nullptr;
};

// The panel's state, one per panel instance, from its Prologue to its Terminate.
struct PaperOutputContext {
  std::uint8_t opened = 0;  // 1 for good once the first Open built the controls
  const cf::Bundle* bundle = nullptr;
  cf::Ref<const cf::String> title;
  toolkit::Window* window = nullptr;
  print::PMPrintSession session = nullptr;  // not owned
  std::int32_t jobType = 0;
  std::int32_t outputColor = 0;
  std::int32_t orientation = 0;
  std::uint8_t hasStapler = 0;
  std::uint8_t hasPuncher = 0;
  std::uint8_t hasBookletFolder = 0;
  std::int32_t separatorType = 0;
  std::unique_ptr<Stock> separatorStock;
  PaperOutputControls controls;
  toolkit::Rect paperSummaryBounds;
  toolkit::Rect finishingSummaryBounds;
  toolkit::EventHandlerRef eventHandler = 0;
  std::vector<toolkit::EventHandlerRef> pictureHandlers;
  StockMenuBinding stockMenuBinding;
  std::unique_ptr<Stock> jobLevelStock;
  std::uint8_t stockMenuReady = 0;
  std::int32_t jobTypeMediaType = 0;
  cf::Ref<const cf::String> savedJobName;
  cf::Ref<const cf::String> savedJobLocation;
  std::uint8_t useJobName = 1;
  std::uint8_t noSavedJobLocation = 1;
  std::int32_t secureSavedJob = 0;
  std::int32_t saveDisposition = 0;
  cf::Ref<cf::MutableDictionary> faxOptions;
  std::unique_ptr<FaxRecipientList> faxRecipients;
  cf::Ref<const cf::String> securePasscode;
  std::int64_t delayedPrintTime = 0;  // seconds since 1 January 1904, local clock
  // The finishing state.
  std::int32_t finishingOptions = 0;
  std::int32_t singleStaple = 0;
  std::int32_t dualStaple = 0;
  std::int32_t multipleStaple = 0;
  std::int32_t fold = 0;
  std::int32_t bindValue = 0;
  std::int32_t punch = 0;
  std::int32_t finishingOffset = 0;
  std::int32_t offsetEnableSubset = 0;
  std::int32_t offsetPagesPerSubset = 1;
  std::int32_t slipSheet = 0;
  cf::Ref<const cf::String> finishingCustom;
  std::int32_t duplex = 0;
  std::int32_t outputBin = 1;
  std::int32_t bookletLayout = 2;  // 1 on, 2 off
  std::int32_t drawOutlines = 0;
  std::int32_t gutter = 24;
  std::int32_t creep = 0;
  std::int32_t newPageSize = kUnsetValue;
  cf::Ref<cf::MutableDictionary> jobTypeDictionary;
  std::unique_ptr<Cover> frontCover;
  std::unique_ptr<Cover> backCover;
};

// The panel's entry point: *holder receives a new holder of the panel's table (see
// MakePanelInterface). Also tells the shell how to read the job type and passcode.
OMBREL_EXPORT OSStatus GetPaperOutputPanelInterface(PanelInterface*** holder);

// Whether the Setup button is enabled for the job type: 3, 4, 5, 6, 7 and 9.
bool JobTypeHasSetup(std::int32_t jobType);

// Appends "- Separators: TRAY" (the separator tray's PPD choice text) to the summary
// view's text on a line of its own, for blank and printed separators only; a tray
// without a choice text adds nothing. paramErr for a null view or bundle.
[[nodiscard]] OSStatus AppendSeparatorSummary(toolkit::View* view, const cf::Bundle* bundle,
                                              std::int32_t separatorType,
                                              const Stock* separatorStock);

// The picture names of the job type, two-sided and colour pictures; empty for none.
const char* JobTypePictureName(std::int32_t jobType);
const char* TwoSidedPictureName(std::int32_t bookletLayout, std::int32_t duplex);
const char* OutputColorPictureName(std::int32_t outputColor);
