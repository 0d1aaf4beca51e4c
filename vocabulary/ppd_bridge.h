// The bridge to the current printer's PPD: choices in the ticket's PPD dictionary, the
// choice maps between choice keywords and ticket values, choice texts and menus of a
// PPD option's choices.
//
// Keyword arguments may be null; every function then answers as it says below.
#pragma once

#include <cups/ppd.h>

#include <cstdint>

#include "platform/cf/fourcc.h"
#include "platform/cf/values.h"
#include "platform/print/ticket.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/view.h"

// "No value": the answer for a choice no map knows. (LightenDarkenMap's "Lighten1"
// carries the same number as an ordinary value.)
inline constexpr std::int32_t kPPDNoValue = -1;
// The longest PPD path the bridge opens, in bytes (the terminator not counted).
inline constexpr std::size_t kPPDMaxPathBytes = 1023;
// The client identifier of the bridge's writes to the PPD dictionary.
inline constexpr char kPPDClientID[] = "com.ombrel.printingmanager";

// One row of a choice map; a row with a null choice ends the table.
struct PPDChoiceMap {
  const char* choice;
  std::int32_t value;
};
// One row of MainKeywordMap; a row with a null keyword ends the table.
struct PPDMainKeywordMapRow {
  const char* keyword;
  const PPDChoiceMap* map;
};

extern const PPDMainKeywordMapRow MainKeywordMap[];
extern const PPDChoiceMap BannerPageMap[], RequestOffsetMap[], JCLTrueGrayGraphicsMap[],
    JCLTrueGrayImagesMap[], LightenDarkenMap[], MediaColorMap[], MediaTypeMap[], PPDDuplexMap[],
    JCLPrintQualityMap[], OBRGBColorSpaceMap[], OBCMYKColorSpaceMap[], JCLColorCorrectionMap[],
    PageSizeMap[], OutputBinMap[], OBFoldMap[], OBPunchMap[], OBStapleMap[], DraftModeMap[],
    PPDOutputOptionMap[], PPDResolutionMap[], ColorModeMap[], InputSlotMap[], FeedEdgeMap[],
    SlipSheetMap[];

// The choice map of a main keyword (first row of MainKeywordMap that matches); null when
// the keyword is null or not in the table. Borrowed, static.
const PPDChoiceMap* PPDChoiceMapForKeyword(const char* mainKeyword);

// The current printer's PPD: the cached one, else the one opened now from the current
// print session's current printer. Null when there is no session, printer or path, the
// path is longer than kPPDMaxPathBytes, or libcups cannot open the file. Borrowed; valid
// until PPDCloseCurrent.
ppd_file_t* PPDGetCurrent();
// Closes the cached PPD, if any; the next PPDGetCurrent opens it again.
void PPDCloseCurrent();

// Platform text-encoding identifiers of PPD language encodings.
using TextEncoding = std::uint32_t;
inline constexpr TextEncoding kTextEncodingMacRoman = 0;
inline constexpr TextEncoding kTextEncodingISOLatin1 = 513;
inline constexpr TextEncoding kTextEncodingISOLatin2 = 514;
inline constexpr TextEncoding kTextEncodingISOLatin5 = 521;
inline constexpr TextEncoding kTextEncodingShiftJIS = 2561;
inline constexpr TextEncoding kTextEncodingUTF8 = 134217984;
// The encoding named by the PPD file's own LanguageEncoding line; Mac Roman for any
// other name, none, or a null PPD. (Texts read through libcups are UTF-8 whatever this
// says: libcups converts them.)
TextEncoding PPDGetEncoding(const ppd_file_t* ppd);

// A new copy of the choice stored for mainKeyword in the ticket's PPD dictionary; null
// when an argument, the dictionary or the entry is missing, or the entry is no string.
cf::Ref<cf::String> PPDCopyCurrentChoice(const print::Ticket* ticket, const char* mainKeyword);
// Stores choice for mainKeyword in the ticket's PPD dictionary, replacing any. Nothing
// happens for a null argument or a ticket without a PPD dictionary.
void PPDSetCurrentChoice(print::Ticket* ticket, const char* mainKeyword, const char* choice);

// The choice of the first row carrying value in mainKeyword's choice map (static, not to
// be freed); null when the keyword has no map or no row carries the value.
const char* PPDChoiceForTicketValue(const char* mainKeyword, std::int32_t value);

// *value becomes the ticket value of the ticket's choice for mainKeyword, else of the
// PPD's default choice, or kPPDNoValue when the map lacks the keyword or the choice.
// With neither choice (or a null keyword or value pointer) *value is left untouched.
void PPDGetTicketValueForChoiceOrDefault(ppd_file_t* ppd, const print::Ticket* ticket,
                                         const char* mainKeyword, std::int32_t* value);

// What the lookup below found.
enum class PPDChoiceLookup : std::uint8_t {
  kNoChoice,       // neither the ticket nor the PPD has a choice (or an argument is null)
  kUnknownChoice,  // a choice the keyword's map lacks (or a keyword without a map)
  kKnownChoice,    // a choice of the map: its value is in *value
};
// The same lookup, with *lookup (required) telling a choice the map lacks apart from one
// whose value happens to be kPPDNoValue ("Lighten1"): *value changes only for
// kKnownChoice. A null lookup pointer does nothing.
void PPDGetTicketValueForChoiceOrDefault(ppd_file_t* ppd, const print::Ticket* ticket,
                                         const char* mainKeyword, std::int32_t* value,
                                         PPDChoiceLookup* lookup);

// Stores the choice for value in the ticket's PPD dictionary, only when the PPD offers
// mainKeyword and the keyword's map has a row for value. True when it was stored.
bool PPDSetCurrentChoiceForTicketValue(ppd_file_t* ppd, print::Ticket* ticket,
                                       const char* mainKeyword, std::int32_t value);

// A new string with the option's default choice keyword; null when the PPD, keyword,
// option or default is missing.
cf::Ref<cf::String> PPDCopyDefaultChoice(ppd_file_t* ppd, const char* mainKeyword);
// A new string with the choice's display text (its keyword when the text is empty); null
// when an argument, the option or the choice is missing.
cf::Ref<cf::String> PPDCopyChoiceText(ppd_file_t* ppd, const char* mainKeyword, const char* choice);

// Replaces the menu's items by the option's choices that mainKeyword's map knows, in PPD
// order, with their texts, the command and their ticket values as reference values.
// With checkConstraints the PPD's defaults are marked first and a choice whose marking
// conflicts is left out (the marks stay changed). Unknown choices and a missing option
// are reported on standard error. Returns the menu's item count; 0 with nothing changed
// for a null argument.
int PPDPopulateMenuWithChoices(toolkit::Menu* menu, ppd_file_t* ppd, const char* mainKeyword,
                               FourCharCode command, bool checkConstraints);
// Fills the popup's menu as above (command 0) and makes its maximum the item count,
// which it returns; 0 for a null argument or a popup without a menu.
int PPDPopulatePopupWithChoices(toolkit::View* popup, ppd_file_t* ppd, const char* mainKeyword,
                                bool checkConstraints);
// As PPDPopulatePopupWithChoices, giving a popup without a menu a new one first (even when
// there is no PPD); 0 for a null popup.
int PPDFillPopupWithChoices(toolkit::View* popup, ppd_file_t* ppd, const char* mainKeyword,
                            bool checkConstraints);

// The current PPD's custom page-size limits in points; 432, 432, 864 and 864 without a
// PPD. Null out arguments are skipped.
void GetMediaLimits(double* minWidth, double* minHeight, double* maxWidth, double* maxHeight);
