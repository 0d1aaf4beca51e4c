// The LAN fax setup dialog: the job's recipients, the cover-sheet choice and notes, and
// the transmission options (confirmation sheet, speed, resolution, send time, dialing
// prefix and credit card), with the dialing-string limit enforced before OK.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"
#include "platform/toolkit/types.h"

inline constexpr char kFaxSetupWindow[] = "Setup";
inline constexpr OSType kFaxSetupSignature = FourCC("LFst");
inline constexpr std::int32_t kSetupTabsID = 1;
inline constexpr std::int32_t kSetupRecipientsPaneID = 10;
inline constexpr std::int32_t kSetupRecipientListID = 11;
inline constexpr std::int32_t kSetupAddID = 12;
inline constexpr std::int32_t kSetupAddFromBookID = 13;
inline constexpr std::int32_t kSetupPropertiesID = 14;
inline constexpr std::int32_t kSetupSaveGroupID = 15;
inline constexpr std::int32_t kSetupRemoveID = 16;
inline constexpr std::int32_t kSetupCoverPaneID = 20;
inline constexpr std::int32_t kSetupCoverLabelID = 21;
inline constexpr std::int32_t kSetupCoverPopupID = 22;
inline constexpr std::int32_t kSetupNotesLabelID = 23;
inline constexpr std::int32_t kSetupNotesID = 24;
inline constexpr std::int32_t kSetupCoverSetupID = 25;
inline constexpr std::int32_t kSetupCoverPreviewID = 26;
inline constexpr std::int32_t kSetupOptionsPaneID = 30;
inline constexpr std::int32_t kSetupConfirmationLabelID = 31;
inline constexpr std::int32_t kSetupConfirmationID = 32;
inline constexpr std::int32_t kSetupSpeedLabelID = 33;
inline constexpr std::int32_t kSetupSpeedID = 34;
inline constexpr std::int32_t kSetupResolutionLabelID = 35;
inline constexpr std::int32_t kSetupResolutionID = 36;
inline constexpr std::int32_t kSetupSendTimeLabelID = 37;
inline constexpr std::int32_t kSetupSendNowID = 38;
inline constexpr std::int32_t kSetupSendAtID = 39;
inline constexpr std::int32_t kSetupClockID = 40;
inline constexpr std::int32_t kSetupDialingLabelID = 41;
inline constexpr std::int32_t kSetupPrefixBoxID = 42;
inline constexpr std::int32_t kSetupPrefixID = 43;
inline constexpr std::int32_t kSetupCardBoxID = 44;
inline constexpr std::int32_t kSetupCardID = 45;
inline constexpr std::int32_t kSetupHelpID = 50;
inline constexpr std::int32_t kSetupPreferencesID = 51;
inline constexpr std::int32_t kSetupCancelID = 52;
inline constexpr std::int32_t kSetupOKID = 53;

inline constexpr char kFaxMaxCharactersWindow[] = "MaxCharacters";
inline constexpr OSType kFaxMaxCharactersSignature = FourCC("LFmx");
inline constexpr std::int32_t kMaxCharsMessageID = 1;
inline constexpr std::int32_t kMaxCharsTitleID = 2;
inline constexpr std::int32_t kMaxCharsListID = 3;
inline constexpr std::int32_t kMaxCharsEditID = 4;
inline constexpr std::int32_t kMaxCharsRemoveID = 5;
inline constexpr std::int32_t kMaxCharsRemoveAllID = 6;
inline constexpr std::int32_t kMaxCharsGroupID = 7;
inline constexpr std::int32_t kMaxCharsPrefixBoxID = 8;
inline constexpr std::int32_t kMaxCharsPrefixID = 9;
inline constexpr std::int32_t kMaxCharsCardBoxID = 10;
inline constexpr std::int32_t kMaxCharsCardID = 11;
inline constexpr std::int32_t kMaxCharsOKID = 12;

// The commands of the two windows.
inline constexpr FourCharCode kFaxAddFromBookCommand = FourCC("LFab");
inline constexpr FourCharCode kFaxAddCommand = FourCC("LFad");
inline constexpr FourCharCode kFaxEditCommand = FourCC("LFed");
inline constexpr FourCharCode kFaxRemoveCommand = FourCC("LFrm");
inline constexpr FourCharCode kFaxRemoveAllCommand = FourCC("LFra");
inline constexpr FourCharCode kFaxSaveGroupCommand = FourCC("LFsg");
inline constexpr FourCharCode kFaxSendNowCommand = FourCC("LFsn");
inline constexpr FourCharCode kFaxSendLaterCommand = FourCC("LFsl");
inline constexpr FourCharCode kFaxPrefixCommand = FourCC("LFdp");
inline constexpr FourCharCode kFaxCreditCardCommand = FourCC("LFcc");
inline constexpr FourCharCode kFaxCoverCommand = FourCC("LFco");
inline constexpr FourCharCode kFaxCoverSetupCommand = FourCC("LFcv");
inline constexpr FourCharCode kFaxPreferencesCommand = FourCC("LFpr");

inline constexpr char kFaxOptionsHelpPage[] = "Paper_Output/JobType/Fax/M_Fax_Options_overview.htm";

// Where the dialog takes the time from; null puts the system clock back.
using FaxSetupClock = std::time_t (*)();
void SetFaxSetupClock(FaxSetupClock clock);

// Runs the setup dialog on the caller's options and recipients, both edited in place: 1
// after OK (the options then hold the dialog's values), 2 after Cancel or a user who
// broke off (both exactly as they were before, the recipients in their order). 1, with
// nothing changed, when the window cannot be loaded; 2 for a null argument. OK is
// refused while a recipient's dialing string is over the limit: the limit alert shows
// them, and every OK checks again.
std::int16_t RunModalLANFaxSetup(const cf::Bundle* bundle, cf::MutableDictionary* options,
                                 FaxRecipientList* recipients);

// The dialing-limit check of OK: with the prefix and credit-card digits given (each
// counted while its box is on), shows the limit alert when any recipient of list is over
// the limit; the alert's boxes and fields come back through the arguments (a box that is
// off empties its text). True when, with the final settings, no recipient is over.
bool ValidateMaxCharacters(const cf::Bundle* bundle, bool* prefixOn, std::string* prefix,
                           bool* creditCardOn, std::string* creditCard, FaxRecipientList* list);
