// The Covers, Inserts and Exceptions dialogs: application-modal dialogs that create and
// edit special pages on a private copy and change the caller's records only on OK.
// The Inserts and Exceptions dialogs also save the Special Pages panel's undo state
// before they change a list and rebuild its list afterwards, when a panel lives.
#pragma once

#include <cstdint>
#include <memory>

#include "imageoptions/image_shift.h"
#include "platform/cf/bundle.h"
#include "platform/print/ticket.h"
#include "platform/toolkit/types.h"
#include "stock/page_lists.h"

// Dialog modes.
inline constexpr std::int32_t kDialogModeAdd = 0;
inline constexpr std::int32_t kDialogModeEdit = 1;

// Dialog results.
inline constexpr std::int16_t kSpecialPagesDialogOK = 1;
inline constexpr std::int16_t kSpecialPagesDialogCancel = 2;

// The windows of the "SpecialPages" layout and the signature of their views.
inline constexpr char kCoversWindow[] = "Basic Covers";
inline constexpr char kInsertsWindow[] = "Inserts";
inline constexpr char kExceptionsWindow[] = "Office Exceptions";
inline constexpr OSType kSpecialPagesDialogSignature = FourCC("OSpd");

// Views of the Covers dialog.
inline constexpr std::int32_t kCoverOptionPopupID = 1;
inline constexpr std::int32_t kCoverOptionPictureID = 2;
inline constexpr std::int32_t kCoverOptionLabelID = 3;
// Front cover views; the back cover's are these plus kBackCoverOffset.
inline constexpr std::int32_t kCoverStockButtonID = 10;
inline constexpr std::int32_t kCoverStockSummaryID = 11;
inline constexpr std::int32_t kCoverStockPictureID = 12;
inline constexpr std::int32_t kCoverSidesPopupID = 13;
inline constexpr std::int32_t kCoverSidesPictureID = 14;
inline constexpr std::int32_t kCoverTrayPopupID = 15;
inline constexpr std::int32_t kCoverPaperLabelID = 16;
inline constexpr std::int32_t kCoverSourceLabelID = 17;
inline constexpr std::int32_t kBackCoverOffset = 10;
// Views every dialog has.
inline constexpr std::int32_t kSpecialPagesJobStockSummaryID = 40;
inline constexpr std::int32_t kSpecialPagesJobStockPictureID = 41;
inline constexpr std::int32_t kSpecialPagesJobStockLabelID = 42;
inline constexpr std::int32_t kSpecialPagesDialogOKButtonID = 43;
inline constexpr std::int32_t kSpecialPagesDialogCancelButtonID = 44;
inline constexpr std::int32_t kSpecialPagesDialogDefaultsButtonID = 45;
inline constexpr std::int32_t kSpecialPagesPagesFieldID = 50;
inline constexpr std::int32_t kSpecialPagesPagesLabelID = 51;
inline constexpr std::int32_t kSpecialPagesPagesInstructionsID = 52;
inline constexpr std::int32_t kSpecialPagesPageStockButtonID = 53;
inline constexpr std::int32_t kSpecialPagesPageStockSummaryID = 54;
inline constexpr std::int32_t kSpecialPagesPageStockPictureID = 55;
inline constexpr std::int32_t kSpecialPagesPaperSummaryLabelID = 56;
// The Inserts dialog.
inline constexpr std::int32_t kInsertOptionPopupID = 60;
inline constexpr std::int32_t kInsertOptionPictureID = 61;
inline constexpr std::int32_t kSpecialPagesQuantityFieldID = 62;
inline constexpr std::int32_t kSpecialPagesQuantityArrowsID = 63;
inline constexpr std::int32_t kSpecialPagesQuantityLabelID = 64;
// The Exceptions dialog.
inline constexpr std::int32_t kExceptionTabsID = 70;
inline constexpr std::int32_t kExceptionPaperPaneID = 71;
inline constexpr std::int32_t kExceptionImagePaneID = 72;
inline constexpr std::int32_t kExceptionSidesPopupID = 73;
inline constexpr std::int32_t kExceptionSidesPictureID = 74;
inline constexpr std::int32_t kExceptionSidesLabelID = 75;
inline constexpr std::int32_t kSpecialPagesImageShiftLabelID = 76;
inline constexpr std::int32_t kSpecialPagesImageShiftButtonID = 77;
inline constexpr std::int32_t kSpecialPagesImageShiftPictureID = 78;
inline constexpr std::int32_t kSpecialPagesPageColorPopupID = 79;
inline constexpr std::int32_t kSpecialPagesLightenDarkenSliderID = 80;

// Commands of the dialogs.
inline constexpr FourCharCode kCoverOptionCommand = FourCC("Copt");
inline constexpr FourCharCode kCoverSidesCommand = FourCC("Csid");
inline constexpr FourCharCode kInsertOptionCommand = FourCC("Iopt");
inline constexpr FourCharCode kExceptionPlexCommand = FourCC("Eplx");
inline constexpr FourCharCode kImageShiftSetupCommand = FourCC("Eish");
// The Defaults buttons; not 'Sdef', which the stock menus use for a stock's defaults.
inline constexpr FourCharCode kSpecialPagesDefaultsCommand = FourCC("SPdf");

// The help pages of the dialogs.
inline constexpr char kCoversHelpPage[] = "Paper_Output/Paper/m_covers.htm";
inline constexpr char kInsertsHelpPage[] = "Special_Pages/Add_Inserts/m_add_inserts_page.htm";
inline constexpr char kExceptionsHelpPage[] =
    "Special_Pages/Add_Exceptions/m_add_exceptions_pages.htm";

// The two MediaType values of tab stock, whose choice opens the tab stock setup.
inline constexpr std::int32_t kPreCutTabMediaType = 24;
inline constexpr std::int32_t kFullCutTabMediaType = 33;

// Runs the Covers dialog on copies of *frontCover and *backCover (either may hold none).
// On OK each is replaced as the dialog ended: a cover the caller had takes the dialog's
// start page, stock and sides; one it lacked is handed over; none frees the caller's.
// Cancel changes nothing. result may be null; else it receives kSpecialPagesDialogOK or
// kSpecialPagesDialogCancel. paramErr without a bundle or cover pointers; a layout that
// cannot be loaded returns its error with nothing changed; else the modal loop's status.
// jobStock is borrowed and may be null (its summary then shows empty).
[[nodiscard]] OSStatus RunModalCoversDialog(const cf::Bundle* bundle, std::int32_t mode,
                                            const Stock* jobStock,
                                            std::unique_ptr<Cover>* frontCover,
                                            std::unique_ptr<Cover>* backCover,
                                            std::int16_t* result);

// Runs the Inserts dialog: in add mode the OK adds one insert per page typed to list, in
// edit mode it replaces insert (which must be in list) by them. paramErr without a
// bundle, list or result, or without an insert in edit mode; layout errors as above.
[[nodiscard]] OSStatus RunModalInsertsDialog(const cf::Bundle* bundle, std::int32_t mode,
                                             const Stock* jobStock, InsertList* list,
                                             const Insert* insert, std::int16_t* result);

// Runs the Exceptions dialog: in add mode the OK adds one range per range typed to list,
// in edit mode it replaces page (which must be in list) by them. ticket is the job's
// print settings (borrowed, may be null); the dialog itself reads nothing from it. paramErr
// without a bundle, list or result, or without a page in edit mode; layout errors as
// above.
[[nodiscard]] OSStatus RunModalExceptionsDialog(const cf::Bundle* bundle, std::int32_t mode,
                                                const Stock* jobStock, print::Ticket* ticket,
                                                ExceptionPageList* list, const ExceptionPage* page,
                                                std::int16_t* result);

// The tab stock setup the Exceptions dialog opens when a tab stock type is chosen (and
// from its image-shift Setup button): it edits the range's image-shift options for the
// stock and answers a dialog result. RunModalTabStockSetupDialog unless another is
// installed (tests watch it this way); null puts that one back.
using TabStockSetupRunner = OSStatus (*)(const cf::Bundle* bundle, const Stock* stock,
                                         IS_Options* imageShift, std::int16_t* result);
void SetTabStockSetupRunner(TabStockSetupRunner runner);
