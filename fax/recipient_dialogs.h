// The add-recipient and edit-recipient dialogs, in which the user types a recipient, and
// the save-group dialog, which keeps the whole list as an address-book group.
#pragma once

#include <cstdint>
#include <string>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/toolkit/types.h"

inline constexpr char kFaxRecipientWindow[] = "Recipient";
inline constexpr OSType kFaxRecipientSignature = FourCC("LFrc");
inline constexpr std::int32_t kRecipientPictureID = 1;
inline constexpr std::int32_t kRecipientNameLabelID = 2;
inline constexpr std::int32_t kRecipientNameID = 3;
inline constexpr std::int32_t kRecipientNameRequiredID = 4;
inline constexpr std::int32_t kRecipientFaxLabelID = 5;
inline constexpr std::int32_t kRecipientFaxID = 6;
inline constexpr std::int32_t kRecipientFaxRequiredID = 7;
inline constexpr std::int32_t kRecipientOrganizationLabelID = 8;
inline constexpr std::int32_t kRecipientOrganizationID = 9;
inline constexpr std::int32_t kRecipientPhoneLabelID = 10;
inline constexpr std::int32_t kRecipientPhoneID = 11;
inline constexpr std::int32_t kRecipientEmailLabelID = 12;
inline constexpr std::int32_t kRecipientEmailID = 13;
inline constexpr std::int32_t kRecipientMailboxLabelID = 14;
inline constexpr std::int32_t kRecipientMailboxID = 15;
inline constexpr std::int32_t kRecipientSaveToBookID = 16;
inline constexpr std::int32_t kRecipientHelpID = 17;
inline constexpr std::int32_t kRecipientCancelID = 18;
inline constexpr std::int32_t kRecipientOKID = 19;

// What the user typed into a recipient dialog.
struct FaxRecipientFields {
  std::string name, faxNumber, organization, phoneNumber, emailAddress, mailbox;
};
// The "LANFax" key of the message saying what a required field lacks ("Name Required
// Message", then "Fax Number Required Message"), or null when nothing is missing.
const char* MissingRecipientFieldMessage(const FaxRecipientFields& fields);
// Puts the fields into recipient: the name becomes the first name and the last name is
// cleared; the other fields are set as typed (an empty field gives an empty string).
void ApplyRecipientFields(const FaxRecipientFields& fields, FaxRecipient* recipient);

// The add-recipient dialog: 1 when a recipient was added to list (and, with "Save To
// Address Book" on, to the address book), 2 when cancelled, 0 when the window cannot be
// loaded or an argument is null. A list of kFaxMaxRecipients takes no more.
std::int16_t RunModalAddFaxRecipientDialog(const cf::Bundle* bundle, FaxRecipientList* list);
// The edit-recipient dialog on recipient, an element of list: 1 when it was changed, 2
// when cancelled (the recipient as it was), 0 as above. The recipient keeps its place
// in the list; one the user declines as a duplicate of another gets its values back.
std::int16_t RunModalEditFaxRecipientDialog(const cf::Bundle* bundle, FaxRecipientList* list,
                                            FaxRecipient* recipient);

inline constexpr char kFaxGroupWindow[] = "Group";
inline constexpr OSType kFaxGroupSignature = FourCC("LFgp");
inline constexpr std::int32_t kGroupNameLabelID = 1;
inline constexpr std::int32_t kGroupNameID = 2;
inline constexpr std::int32_t kGroupNameRequiredID = 3;
inline constexpr std::int32_t kGroupMembersLabelID = 4;
inline constexpr std::int32_t kGroupMembersID = 5;
inline constexpr std::int32_t kGroupHelpID = 6;
inline constexpr std::int32_t kGroupCancelID = 7;
inline constexpr std::int32_t kGroupSaveID = 8;
inline constexpr char kFaxGroupHelpPage[] =
    "Paper_Output/JobType/Fax/idh_add_to_apple_address_book.htm";

// The save-group dialog: "Save" keeps list as an address-book group of the name typed
// (FaxRecipientList::saveAsABGroupWithName, which also adds recipients without a uid as
// persons) and closes; an empty name is refused with a notice, an empty list does
// nothing, a book that cannot be saved leaves the dialog open. 2 when the window cannot
// be loaded or an argument is null, else 0.
std::int16_t RunModalSaveGroupDialog(const cf::Bundle* bundle, FaxRecipientList* list);
