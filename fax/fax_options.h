// The fax options dictionary ("com.ombrel.print.FaxOptions") as the fax setup dialog reads
// and writes it, the moment a fax is sent at, and the dialing-string limit.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "fax/fax_recipient.h"
#include "platform/cf/containers.h"

// Keys of the fax options dictionary that the setup dialog reads and writes.
inline constexpr char kFaxPrintConfirmationSheetProperty[] = "ConfirmationSheet";
inline constexpr char kFaxSendSpeedProperty[] = "SendSpeed";
inline constexpr char kFaxResolutionProperty[] = "Resolution";
inline constexpr char kFaxSendTimeProperty[] = "SendTime";
inline constexpr char kFaxDialingPrefixProperty[] = "DialingPrefix";
inline constexpr char kFaxCreditCardProperty[] = "CreditCard";
inline constexpr char kFaxPrintCoverSheetProperty[] = "CoverSheet";
inline constexpr char kFaxCoverSheetNotesProperty[] = "CoverSheetNotes";
inline constexpr char kFaxCoverLocalizedNotesLabel[] = "LocalizedNotesLabel";
inline constexpr char kFaxPromptDuplicateProperty[] = "PromptDuplicate";
inline constexpr char kFaxPromptRemoveProperty[] = "PromptRemove";

// The longest dialing string a recipient may have: its number's dialing characters plus
// the prefix and the credit-card digits.
inline constexpr std::size_t kFaxMaxDialingCharacters = 50;
inline constexpr std::int32_t kFaxDialingPrefixMaxLength = 4;
inline constexpr std::int32_t kFaxCreditCardMaxDigits = 16;
inline constexpr std::int32_t kFaxNumberMaxLength = 50;
inline constexpr std::int32_t kFaxMailboxMaxDigits = 4;
// The most recipients one job may have.
inline constexpr long kFaxMaxRecipients = 1000;

// The options as the dialog's controls hold them.
struct FaxSetupValues {
  bool confirmationSheet = true;
  std::int32_t sendSpeed = 4;   // a FaxSendSpeedMap value
  std::int32_t resolution = 2;  // a FaxResolutionMap value
  bool sendLater = false;       // "Send At:" rather than "Send Now"
  // The time of day to send at; 00:00:00 when none was stored.
  std::int32_t sendHour = 0, sendMinute = 0, sendSecond = 0;
  bool prefixOn = false;
  std::string prefix;
  bool creditCardOn = false;
  std::string creditCard;
  bool coverSheet = false;
  std::string notes;
  bool promptDuplicate = true;
  bool promptRemove = true;
  bool operator==(const FaxSetupValues&) const = default;
};

// The values of a dictionary, each missing (or mistyped) entry giving its default. A
// null dictionary gives the defaults.
FaxSetupValues ReadFaxOptions(const cf::Dictionary* options);

// Writes values into options (null does nothing). "SendTime" becomes the next moment the
// local clock shows the chosen time of day, counted from now; "DialingPrefix" and
// "CreditCard" are written only while their box is on and their text is not empty, else
// removed; notes that are not empty are written with notesLabel, empty notes remove both
// entries. Other keys (a cover sheet's own) are left alone.
void WriteFaxOptions(const FaxSetupValues& values, std::time_t now, const std::string& notesLabel,
                     cf::MutableDictionary* options);

// The number of characters (code points) of text.
std::size_t CharacterCount(std::string_view text);

// Whether the recipient's dialing string with a prefix and credit-card digits of these
// lengths is longer than kFaxMaxDialingCharacters.
bool ExceedsDialingLimit(const FaxRecipient* recipient, std::size_t prefixLength,
                         std::size_t creditCardLength);
// The recipients of list that exceed the limit, in list order. Borrowed from the list.
std::vector<FaxRecipient*> FindMaxCharacters(const FaxRecipientList& list, std::size_t prefixLength,
                                             std::size_t creditCardLength);
