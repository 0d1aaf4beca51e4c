// The booklet dialog: booklet layout on or off with its page borders, the booklet fold
// finishing, a new page size to fit the pages to, the gutter and the creep. Opened from
// the Paper/Output panel (booklet creation) and the Layout/Watermark panel (booklet
// options); it works on a copy and hands the result back only on OK.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/print/ticket.h"
#include "platform/toolkit/types.h"

// The booklet parameters, passed in and out.
struct BookletCreationParams {
  const cf::Bundle* bundle = nullptr;
  std::int32_t fold = 1;           // 1 none, 43 booklet fold, 53 booklet fold and staple
  std::int32_t bookletLayout = 2;  // 1 on, 2 off
  std::int32_t drawOutlines = 1;   // 2 page borders drawn; any other value: none
  std::int32_t newPageSize = 0;    // a page-size ticket value, or kUnsetValue for none
  std::int32_t gutter = 24;        // points
  std::int32_t creep = 0;          // tenths of a point
};

// The values of a booklet's fold and of its layout.
inline constexpr std::int32_t kBookletNoFold = 1;
inline constexpr std::int32_t kBookletFold = 43;
inline constexpr std::int32_t kBookletFoldStaple = 53;
inline constexpr std::int32_t kBookletOn = 1;
inline constexpr std::int32_t kBookletOff = 2;

// The booklet fields of a panel that opens this dialog (a record with int32 fold,
// bookletLayout, drawOutlines, newPageSize, gutter and creep) as the dialog's parameters
// with the bundle, and the parameters back into those fields.
template <class Fields>
BookletCreationParams BookletParamsFrom(const cf::Bundle* bundle, const Fields& fields) {
  BookletCreationParams params;
  params.bundle = bundle;
  params.fold = fields.fold;
  params.bookletLayout = fields.bookletLayout;
  params.drawOutlines = fields.drawOutlines;
  params.newPageSize = fields.newPageSize;
  params.gutter = fields.gutter;
  params.creep = fields.creep;
  return params;
}
template <class Fields>
void TakeBookletParams(const BookletCreationParams& params, Fields* fields) {
  fields->fold = params.fold;
  fields->bookletLayout = params.bookletLayout;
  fields->drawOutlines = params.drawOutlines;
  fields->newPageSize = params.newPageSize;
  fields->gutter = params.gutter;
  fields->creep = params.creep;
}

// The print settings entries of a booklet, read and written by both panels that open
// this dialog. A booklet prints two-sided on the short edge, written as both duplex
// entries, and its fold is a finishing operation.
inline constexpr char kBookletDrawOutlinesKey[] = "com.ombrel.print.BookletDrawOutlines";
inline constexpr char kBookletForceNewSizeKey[] = "com.ombrel.print.BookletForceNewSize";
inline constexpr char kGutterKey[] = "com.ombrel.print.Gutter";
inline constexpr char kCreepKey[] = "com.ombrel.print.Creep";
inline constexpr char kFinishingDuplexKey[] = "com.ombrel.print.FinishingDuplex";
inline constexpr char kPMDuplexingKey[] = "com.apple.print.PrintSettings.PMDuplexing";
inline constexpr char kFinishingOptionsKey[] = "com.ombrel.print.FinishingOptions";

// The layout and its windows, and the signature of their views.
inline constexpr char kBookletCreationNib[] = "BookletCreation";
inline constexpr char kBookletCreationWindow[] = "BookletCreation";
inline constexpr char kBookletFinishingOptionsWindow[] = "BookletFinishingOptions";
inline constexpr char kBookletOptionsWindow[] = "BookletOptions";
inline constexpr OSType kBookletSignature = FourCC("OBkl");

// The views of the three windows (a window may lack any of them).
inline constexpr std::int32_t kBookletFinishingGroupID = 1;
inline constexpr std::int32_t kBookletNoFoldRadioID = 2;
inline constexpr std::int32_t kBookletFoldRadioID = 3;
inline constexpr std::int32_t kBookletFoldStapleRadioID = 4;
inline constexpr std::int32_t kBookletLayoutGroupID = 5;
inline constexpr std::int32_t kBookletLayoutOffRadioID = 6;
inline constexpr std::int32_t kBookletLayoutOnRadioID = 7;
inline constexpr std::int32_t kBookletOutlinesCheckBoxID = 8;
inline constexpr std::int32_t kBookletSizeLabelID = 9;
inline constexpr std::int32_t kBookletSizePopupID = 10;
inline constexpr std::int32_t kBookletGutterLabelID = 11;
inline constexpr std::int32_t kBookletGutterFieldID = 12;
inline constexpr std::int32_t kBookletGutterArrowsID = 13;
inline constexpr std::int32_t kBookletGutterRangeID = 14;
inline constexpr std::int32_t kBookletCreepLabelID = 15;
inline constexpr std::int32_t kBookletCreepFieldID = 16;
inline constexpr std::int32_t kBookletCreepArrowsID = 17;
inline constexpr std::int32_t kBookletCreepRangeID = 18;
inline constexpr std::int32_t kBookletPictureID = 19;
inline constexpr std::int32_t kBookletOKButtonID = 20;
inline constexpr std::int32_t kBookletCancelButtonID = 21;

// The dialog's help page, and its answer when the user cancels.
inline constexpr char kBookletHelpPage[] = "Paper_Output/Finishing/M_Booklet_Creation_Overview.htm";
inline constexpr OSStatus kBookletDialogCancelled = -1;

// The booklet creation dialog (window "BookletCreation"). 0 after OK, with every field
// but the bundle written back; kBookletDialogCancelled after Cancel, nothing changed;
// paramErr for null params or bundle; the layout's or window's error when they cannot
// be loaded; else the modal loop's error.
[[nodiscard]] OSStatus RunModalBookletCreationDialog(BookletCreationParams* params);
// The booklet options dialog: window "BookletFinishingOptions" when a fold feature is
// installed ("BookletFoldKey", "BiFoldMultiple", "BiFoldStapleMultiple"), else
// "BookletOptions", which offers no fold. Codes as above.
[[nodiscard]] OSStatus RunModalBookletOptionsDialog(BookletCreationParams* params);

// The picture of the parameters.
std::string BookletPictureName(const BookletCreationParams& params);

// The booklet's new page size from the ticket: the job-level stock's size when the ticket
// says the booklet forces one. False, with *size kept, otherwise.
bool ReadBookletNewPageSize(const print::Ticket* ticket, std::int32_t* size);
