// Transparency separators: the sheets put between the transparencies of a job, blank or
// printed, from a tray of their own. The choice and the tray are kept in the ticket's PPD
// dictionary; the separators dialog edits both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/print/ticket.h"
#include "platform/toolkit/types.h"
#include "stock/stock.h"

// The PPD main keywords of the separators.
inline constexpr char kSeparatorsPrintKeyword[] = "OBSlipSheetPrint";
inline constexpr char kSeparatorsSourceKeyword[] = "OBSlipSheetSource";

// Separator choices (SlipSheetMap values).
inline constexpr std::int32_t kSeparatorsNone = 1;
inline constexpr std::int32_t kSeparatorsBlank = 2;
inline constexpr std::int32_t kSeparatorsPrinted = 3;

// Results of the separators dialog.
inline constexpr std::int16_t kSeparatorsDialogOK = 1;
inline constexpr std::int16_t kSeparatorsDialogCancel = 2;

// The layout, its window and what the dialog finds in it.
inline constexpr char kSeparatorsLayoutName[] = "Separators";
inline constexpr char kSeparatorsWindowName[] = "Separators";
inline constexpr OSType kSeparatorsSignature = FourCC("OSep");
inline constexpr std::int32_t kSeparatorsChoicePopupID = 1;
inline constexpr std::int32_t kSeparatorsTrayPopupID = 2;
inline constexpr std::int32_t kSeparatorsPictureID = 3;
inline constexpr std::int32_t kSeparatorsNoteID = 4;
inline constexpr std::int32_t kSeparatorsChoiceLabelID = 5;
inline constexpr std::int32_t kSeparatorsTrayLabelID = 6;
inline constexpr std::int32_t kSeparatorsOKButtonID = 7;
inline constexpr std::int32_t kSeparatorsCancelButtonID = 8;
inline constexpr std::int32_t kSeparatorsDefaultsButtonID = 9;

// Commands of the dialog: the choice changed, and the Defaults button.
inline constexpr FourCharCode kSeparatorsChoiceCommand = FourCC("SepO");
inline constexpr FourCharCode kSeparatorsDefaultsCommand = FourCC("Sdef");

// The dialog's help page in the bundle's help book.
inline constexpr char kSeparatorsHelpPage[] =
    "Paper_Output/Paper/Transparency_Separators/idh_transparency_separator_options.htm";

// Reads the separators from the ticket (borrowed): *separatorType becomes the value of
// the ticket's OBSlipSheetPrint choice, else of the current PPD's default, else 1;
// *separatorStock is replaced by a new default stock whose source, for a choice other
// than 1, is the value of the OBSlipSheetSource choice (-1 when there is none). paramErr
// for a null argument, with nothing changed; else noErr.
[[nodiscard]] OSStatus SyncSeparatorsFromTicket(const print::Ticket* ticket,
                                                std::int32_t* separatorType,
                                                std::unique_ptr<Stock>* separatorStock);

// Writes OBSlipSheetPrint for separatorType and, for a choice other than 1, the
// OBSlipSheetSource choice of the stock's source; nothing else of the stock. A value
// without a choice (or a null stock) writes nothing for it. Always noErr.
[[nodiscard]] OSStatus SyncSeparatorsToTicket(print::Ticket* ticket, std::int32_t separatorType,
                                              const Stock* separatorStock);

// The picture of a separator choice: "Paper_TransparencySeparators_NoSeps.gif" for 1, the
// blank (2) or printed (3) separators in the stock's colour; empty for any other choice.
std::string SeparatorsPictureName(std::int32_t separatorType, const Stock& separatorStock);

// Runs the separators dialog of the bundle's "Separators" layout on the current printer's
// choices. On OK stores the choice and, unless it is 1, the tray as the stock's source;
// *result becomes kSeparatorsDialogOK, otherwise kSeparatorsDialogCancel with both left
// as they were. paramErr for a null argument; a layout or window that cannot be loaded
// returns its error; else the modal loop's result.
[[nodiscard]] OSStatus RunModalSeparatorsDialog(const cf::Bundle* bundle,
                                                std::int32_t* separatorType, Stock* separatorStock,
                                                std::int16_t* result);
