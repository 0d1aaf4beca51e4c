// The stock setup dialogs: the advanced stock selection (size, colour and type of a
// private copy of a stock), the custom stock size (width and length in inches or
// millimetres, within the printer's limits) and the tab stock setup (the tab margin
// shift of a range on tab stock, kept in its image-shift options). Each works on a copy
// and hands the result back only on OK.
#pragma once

#include <cstdint>

#include "imageoptions/image_shift.h"
#include "platform/cf/bundle.h"
#include "platform/graphics/context.h"
#include "platform/toolkit/types.h"
#include "stock/stock.h"

// Results of the three dialogs.
inline constexpr std::int16_t kStockSetupOK = 1;
inline constexpr std::int16_t kStockSetupCancel = 2;

// ---- Advanced stock selection

inline constexpr char kAdvancedStockSelectionNib[] = "AdvancedStockSelection";
inline constexpr char kAdvancedStockSelectionWindow[] = "AdvancedStockSelection";
inline constexpr char kStockLibraryStockSelectionWindow[] = "StockLibraryStockSelection";
inline constexpr OSType kAdvancedStockSignature = FourCC("OAsk");
inline constexpr std::int32_t kAdvancedSizeLabelID = 1;
inline constexpr std::int32_t kAdvancedSizePopupID = 2;
inline constexpr std::int32_t kAdvancedColorLabelID = 3;
inline constexpr std::int32_t kAdvancedColorPopupID = 4;
inline constexpr std::int32_t kAdvancedTypeLabelID = 5;
inline constexpr std::int32_t kAdvancedTypePopupID = 6;
inline constexpr std::int32_t kAdvancedPictureID = 7;
// The attributes a library stock carries but this dialog cannot change, each a label
// and its marker picture.
inline constexpr std::int32_t kAdvancedPunchedLabelID = 9;
inline constexpr std::int32_t kAdvancedPunchedMarkID = 10;
inline constexpr std::int32_t kAdvancedDescriptionLabelID = 11;
inline constexpr std::int32_t kAdvancedDescriptionMarkID = 12;
inline constexpr std::int32_t kAdvancedWeightLabelID = 13;
inline constexpr std::int32_t kAdvancedWeightMarkID = 14;
inline constexpr std::int32_t kAdvancedOKButtonID = 15;
inline constexpr std::int32_t kAdvancedCancelButtonID = 16;
inline constexpr std::int32_t kAdvancedDefaultsButtonID = 17;
inline constexpr std::int32_t kAdvancedHelpButtonID = 18;

inline constexpr char kAdvancedStockHelpPage[] = "paper_output/paper/db_adv_paper_select_d.htm";
// The marker of the attributes that cannot be changed here.
inline constexpr char kNamedPaperInfoPicture[] = "NamedPaper_Info.icns";
// The help tag of a control, as UTF-8 text, kept under (kHelpTagCreator, kHelpTagTag).
inline constexpr OSType kHelpTagCreator = FourCC("OPDE");
inline constexpr OSType kHelpTagTag = FourCC("htag");

// Edits a copy of *stock for context (Stock's job contexts): a non-zero namedPaperContext
// shows window "AdvancedStockSelection", zero "StockLibraryStockSelection" with the
// attributes it cannot change marked. On OK *result is kStockSetupOK and *stock is
// assigned from the copy; otherwise kStockSetupCancel and *stock is left. dialogMode is
// the caller's (0 add, 1 edit). paramErr for a null bundle, stock or result; the
// layout's or window's error when they cannot be loaded; else the modal loop's result.
[[nodiscard]] OSStatus RunModalAdvancedStockSelection(const cf::Bundle* bundle,
                                                      std::int32_t dialogMode, JobContext context,
                                                      std::int32_t namedPaperContext, Stock* stock,
                                                      std::int16_t* result);

// ---- Custom stock size

inline constexpr char kCustomStockSizeNib[] = "CustomStockSize";
inline constexpr char kCustomStockSizeWindow[] = "Custom";
inline constexpr OSType kCustomSizeSignature = FourCC("OCsz");
inline constexpr std::int32_t kCustomWidthLabelID = 1;
inline constexpr std::int32_t kCustomWidthFieldID = 2;
inline constexpr std::int32_t kCustomWidthArrowsID = 3;
inline constexpr std::int32_t kCustomWidthUnitID = 4;
inline constexpr std::int32_t kCustomLengthLabelID = 5;
inline constexpr std::int32_t kCustomLengthFieldID = 6;
inline constexpr std::int32_t kCustomLengthArrowsID = 7;
inline constexpr std::int32_t kCustomLengthUnitID = 8;
inline constexpr std::int32_t kCustomUnitsLabelID = 9;
inline constexpr std::int32_t kCustomInchesRadioID = 10;
inline constexpr std::int32_t kCustomMillimetersRadioID = 11;
inline constexpr std::int32_t kCustomPreviewID = 12;
inline constexpr std::int32_t kCustomOKButtonID = 13;
inline constexpr std::int32_t kCustomCancelButtonID = 14;
inline constexpr std::int32_t kCustomDefaultsButtonID = 15;
// The unit radio buttons' command, and the Defaults button's.
inline constexpr FourCharCode kCustomUnitCommand = FourCC("UNIT");
inline constexpr FourCharCode kCustomDefaultsCommand = FourCC("Sdef");

// Display units of custom sizes (the radio buttons' numbers); 0 before the first use.
enum class SizeUnit : std::int32_t { kNone = 0, kInches = 1, kMillimeters = 2 };

// The unit the next custom size dialog shows: the last one chosen in this process, else
// the current locale's ("U.S." inches, any other millimetres).
SizeUnit CustomStockSizeUnit();
// Forgets the unit chosen, so the next dialog starts from the locale's again.
void ResetCustomStockSizeUnit();
// A stored length (hundredths of a millimetre) as the field shows it in unit (hundredths
// of an inch or tenths of a millimetre), and back. kNone is treated as millimetres.
std::int32_t CustomSizeFieldFromStored(std::int32_t stored, SizeUnit unit);
std::int32_t CustomSizeStoredFromField(std::int32_t field, SizeUnit unit);
// A field value converted as the unit buttons convert it, to the nearest integer.
std::int32_t CustomSizeFieldToUnit(std::int32_t field, SizeUnit to);
// A PPD limit in points as a field limit in unit, to the nearest integer.
std::int32_t CustomSizeLimitFromPoints(double points, SizeUnit unit);
// Where the preview sheet of width by length (field values) is drawn in preview: one
// scale for both sides, so the largest size the fields allow just fills it, centred.
// False, with *sheet untouched, when a maximum is 0 or less (a printer that gives no
// limits) or a value is negative: nothing is drawn then.
bool CustomSizePreviewSheet(const graphics::Rect& preview, std::int32_t width, std::int32_t length,
                            std::int32_t maxWidth, std::int32_t maxLength, graphics::Rect* sheet);

// Edits *width and *length (hundredths of a millimetre; kUnsetValue takes the locale's
// default, 8.5 by 11 inches or A4) within the current printer's custom size limits. On
// OK *result is kStockSetupOK and both are replaced; otherwise kStockSetupCancel and both
// are left. OK with a field out of range or at 0 shows the "Invalid Paper Size" notice
// and keeps the dialog open. paramErr (-50) when any argument is null; the layout's or
// window's error when they cannot be loaded; else the modal loop's result.
[[nodiscard]] OSStatus RunModalCustomStockSizeDialog(const cf::Bundle* bundle, std::int16_t* result,
                                                     std::int32_t* width, std::int32_t* length);

// ---- Tab stock setup

inline constexpr char kStockTypeSetupNib[] = "StockTypeSetupDialogs";
inline constexpr char kTabStockSetupWindow[] = "TabStockSetup";
inline constexpr OSType kTabStockSignature = FourCC("OTab");
inline constexpr std::int32_t kTabShiftLabelID = 1;
inline constexpr std::int32_t kTabShiftPopupID = 2;
inline constexpr std::int32_t kTabCustomFieldID = 3;
inline constexpr std::int32_t kTabCustomArrowsID = 4;
inline constexpr std::int32_t kTabInchesRadioID = 5;
inline constexpr std::int32_t kTabMillimetersRadioID = 6;
inline constexpr std::int32_t kTabPictureID = 7;
inline constexpr std::int32_t kTabOKButtonID = 8;
inline constexpr std::int32_t kTabCancelButtonID = 9;
inline constexpr std::int32_t kTabHelpButtonID = 10;
inline constexpr FourCharCode kTabShiftCommand = FourCC("TabS");
inline constexpr FourCharCode kTabUnitCommand = FourCC("UNIT");

inline constexpr char kTabStockHelpPage[] =
    "Special_Pages/Add_Exceptions/M_Tab_Mrgin_Shift_Setup.htm";
inline constexpr char kTabMarginShiftPicture[] = "Paper_Pre-CutTabs_TabMarginShift.gif";

// Rows of TabStockSetupMap.
inline constexpr std::int32_t kTabShiftNone = 1;
inline constexpr std::int32_t kTabShiftLetterTemplate = 2;
inline constexpr std::int32_t kTabShiftA4Template = 3;
inline constexpr std::int32_t kTabShiftCustom = 4;
// Both templates shift the tabs by 13 mm.
inline constexpr std::int32_t kTabTemplateShift = 13;

// A shift in whole millimetres as the inch field shows it (tenths of an inch), and an
// inch field value as whole millimetres; halves are added away from zero and the result
// truncated, with 2.5 mm to the tenth of an inch.
std::int32_t TabShiftTenthsOfInchFromMillimeters(std::int32_t millimeters);
std::int32_t TabShiftMillimetersFromTenthsOfInch(std::int32_t tenths);

// Edits the tab margin shift of options for a range printed on stock (borrowed, may be
// null; it is not changed). On OK *result is kStockSetupOK and options are written: no
// shift clears the option; a template or a custom shift sets option 1 and the shift in
// whole millimetres with the inch flag cleared. Otherwise kStockSetupCancel and nothing
// is written. paramErr for a null bundle, options or result; the layout's or window's
// error when they cannot be loaded; else the modal loop's result.
[[nodiscard]] OSStatus RunModalTabStockSetupDialog(const cf::Bundle* bundle, const Stock* stock,
                                                   IS_Options* options, std::int16_t* result);
