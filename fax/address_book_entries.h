// What the address-book picker offers: one recipient per phone number of each person of
// the user's address book, gathered into the "All" group and the book's own groups, and
// the search that narrows a group's entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/system/address_book.h"

// The key of the group that holds every person.
inline constexpr char kAllGroup[] = "All";

// The names a recipient takes from a person: its first and last name, or for a company
// card (flag bit 0) its organisation as first name and no last name. Either may come
// back null; null out-arguments are skipped.
void RecipientNamesFromPerson(const sys::ABPerson* person, cf::Ref<const cf::String>* first,
                              cf::Ref<const cf::String>* last);

struct FaxPickerGroup {
  std::string name;
  std::vector<FaxRecipientRef> entries;  // in book order, number by number
};

// The picker's groups: first the localised "All" with every person that has a phone
// number, then each group of the book by name (groups of the same name merged) with the
// entries of its member persons, in file order. Each entry's label is the "LANFax" text
// of the number's label. An empty list for a null book.
std::vector<FaxPickerGroup> BuildPickerGroups(const sys::ABAddressBook* book,
                                              const cf::Bundle* bundle);

// Whether an entry's last name, first name, fax number or fax-number label begins with
// search, compared without regard to case. An empty search matches everything.
bool PickerEntryMatches(const FaxRecipient* entry, std::string_view search);

// The entries of group that match search, in order. Borrowed from the group.
std::vector<FaxRecipient*> FilterPickerEntries(const FaxPickerGroup& group,
                                               std::string_view search);

// The text of an entry's "Fax Number" column: "number (label)", or the number alone
// when it has no label.
std::string PickerFaxNumberText(const FaxRecipient* entry);
// The key the picker sorts entries by name on: the last name, or the first when there is
// none.
std::string PickerNameSortKey(const FaxRecipient* entry);
