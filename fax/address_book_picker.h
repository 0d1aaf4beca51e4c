// The address-book picker: the user's address book by group, searched by the start of a
// name or number, from which recipients are added to a job's list.
#pragma once

#include <cstdint>
#include <string>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/toolkit/types.h"

inline constexpr char kFaxABPickerNib[] = "LANFAX";
inline constexpr char kFaxABPickerWindow[] = "Picker";
inline constexpr OSType kFaxPickerSignature = FourCC("LFpk");
inline constexpr std::int32_t kPickerGroupsID = 1;
inline constexpr std::int32_t kPickerEntriesID = 2;
inline constexpr std::int32_t kPickerSearchID = 3;
inline constexpr std::int32_t kPickerCancelID = 4;
inline constexpr std::int32_t kPickerAddID = 5;
inline constexpr FourCharCode kPickerGroupColumn = FourCC("LFgr");

// The address of a person's card in the address-book application: "addressbook://" and
// the unique identifier, percent-encoded.
std::string AddressBookURLForUID(std::string_view uid);

// Runs the picker on the shared address book: 1 when recipients were added to list (or
// the user added none) and the picker closed, 2 when cancelled (or the window cannot be
// loaded, or an argument is null). More than kFaxMaxRecipients in all are refused with
// an alert; a double click on an entry opens its card through the URL opener.
std::int16_t RunModalFaxABPicker(const cf::Bundle* bundle, FaxRecipientList* list);
