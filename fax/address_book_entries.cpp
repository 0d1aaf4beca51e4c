/*
 * Turns an address book into groups of fax recipients for a picker, and filters and labels those
 * recipients for display. BuildPickerGroups makes the entries person by person through
 * AppendEntries, which takes the names from RecipientNamesFromPerson, and then spreads shared
 * references to them over the groups. The remaining functions only read finished entries:
 * FilterPickerEntries narrows a group with PickerEntryMatches, and the last two give the number
 * text and the sort key.
 */
#include "fax/address_book_entries.h"

#include <map>

#include "fax/fax_text.h"

namespace {

// An absent value becomes a null reference, while a present but empty one becomes an empty string;
// readers of an entry can meet both.
cf::Ref<const cf::String> OptionalText(const std::optional<std::string>& value) {
  if (!value) return nullptr;
  return cf::Ref<const cf::String>(cf::String::Create(*value));
}

cf::Ref<const cf::String> Text(const std::string& value) {
  return cf::Ref<const cf::String>(cf::String::Create(value));
}

// The entries of one person: one per phone number, whatever its label.
void AppendEntries(const sys::ABPerson* person, const cf::Bundle* bundle,
                   std::vector<FaxRecipientRef>* out) {
  const sys::ABMultiValue phones = person->phones();
  if (phones.count() == 0) return;
  cf::Ref<const cf::String> first, last;
  RecipientNamesFromPerson(person, &first, &last);
  const cf::Ref<const cf::String> uid = Text(person->uniqueId());
  const cf::Ref<const cf::String> organization = OptionalText(person->organization());
  const sys::ABMultiValue emails = person->emails();
  const cf::Ref<const cf::String> email =
      emails.count() ? Text(emails.primaryValue()) : cf::Ref<const cf::String>();
  // The primary number goes into every entry of the person, whereas the fax number differs from
  // entry to entry: three numbers give three entries with the same phone number.
  const cf::Ref<const cf::String> phone = Text(phones.primaryValue());
  const cf::Ref<const cf::String> mailbox =
      OptionalText(person->valueForProperty(kOMailboxABProperty));
  for (std::size_t i = 0; i < phones.count(); ++i) {
    FaxRecipientRef entry(
        new FaxRecipient(first.get(), last.get(), Text(phones.valueAtIndex(i)).get()));
    const std::string label = phones.labelAtIndex(i);
    // A number without a label leaves the entry's label unset, which PickerFaxNumberText allows
    // for.
    if (!label.empty()) entry->setFaxNumberLabel(Text(FaxText(bundle, label.c_str())).get());
    entry->setUID(uid.get());
    entry->setOrganization(organization.get());
    entry->setEmailAddress(email.get());
    entry->setPhoneNumber(phone.get());
    entry->setMailbox(mailbox.get());
    out->push_back(std::move(entry));
  }
}

// foldedSearch must be case-folded already; only text is folded here. A search for "SMI" arrives
// as "smi" and matches "Smith", but not "Goldsmith", since only the beginning counts.
bool BeginsWithFolded(const cf::String* text, const std::string& foldedSearch) {
  return text && sys::FoldedCase(text->view()).starts_with(foldedSearch);
}

}  // namespace

// A person shown as a company has the organization as first name and no last name. Either output
// may be null; one that is given is always overwritten, with null references for a null person.
void RecipientNamesFromPerson(const sys::ABPerson* person, cf::Ref<const cf::String>* first,
                              cf::Ref<const cf::String>* last) {
  cf::Ref<const cf::String> f, l;
  if (person) {
    if (person->flags() & sys::kABShowAsCompany) {
      f = OptionalText(person->organization());
    } else {
      f = OptionalText(person->firstName());
      l = OptionalText(person->lastName());
    }
  }
  if (first) *first = std::move(f);
  if (last) *last = std::move(l);
}

std::vector<FaxPickerGroup> BuildPickerGroups(const sys::ABAddressBook* book,
                                              const cf::Bundle* bundle) {
  std::vector<FaxPickerGroup> groups;
  if (!book) return groups;
  // Each person's entries are made once and shared by every group that lists it.
  std::map<std::string, std::vector<FaxRecipientRef>> byPerson;
  FaxPickerGroup all{FaxText(bundle, kAllGroup), {}};
  for (const auto& person : book->people()) {
    std::vector<FaxRecipientRef> entries;
    AppendEntries(person.get(), bundle, &entries);
    // People without a phone number never enter byPerson, so the groups below skip them too.
    if (entries.empty()) continue;
    // Copies the references before the next statement moves the vector away; the other order would
    // add nothing here.
    all.entries.insert(all.entries.end(), entries.begin(), entries.end());
    byPerson.emplace(person->uniqueId(), std::move(entries));
  }
  groups.push_back(std::move(all));
  for (const auto& group : book->groups()) {
    const std::string name = group->name();
    FaxPickerGroup* target = nullptr;
    // Groups of the same name are merged into one. The search starts at 1 because index 0 is the
    // group of all entries, which must stay apart even if a book's group bears its name.
    for (std::size_t i = 1; i < groups.size(); ++i)
      if (groups[i].name == name) target = &groups[i];
    if (!target) {
      groups.push_back({name, {}});
      // Points into the vector, so it holds only until the next push_back; each round of the loop
      // finds it anew.
      target = &groups.back();
    }
    for (const auto& member : book->membersOfGroup(group.get())) {
      const auto found = byPerson.find(member->uniqueId());
      if (found == byPerson.end()) continue;
      target->entries.insert(target->entries.end(), found->second.begin(), found->second.end());
    }
  }
  return groups;
}

// An empty search matches every entry but a null one. Otherwise one matching field is enough, the
// label included.
bool PickerEntryMatches(const FaxRecipient* entry, std::string_view search) {
  if (!entry) return false;
  if (search.empty()) return true;
  const std::string folded = sys::FoldedCase(search);
  return BeginsWithFolded(entry->lastName(), folded) ||
         BeginsWithFolded(entry->firstName(), folded) ||
         BeginsWithFolded(entry->faxNumber(), folded) ||
         BeginsWithFolded(entry->faxNumberLabel(), folded);
}

// Keeps the group's order. The pointers are borrowed from the group's references, so the result
// must not outlive the entries.
std::vector<FaxRecipient*> FilterPickerEntries(const FaxPickerGroup& group,
                                               std::string_view search) {
  std::vector<FaxRecipient*> shown;
  for (const FaxRecipientRef& entry : group.entries)
    if (PickerEntryMatches(entry.get(), search)) shown.push_back(entry.get());
  return shown;
}

// Gives "555-0100 (home)" with a label and "555-0100" when the label is null or empty.
std::string PickerFaxNumberText(const FaxRecipient* entry) {
  if (!entry || !entry->faxNumber()) return {};
  if (!entry->faxNumberLabel() || entry->faxNumberLabel()->empty())
    return entry->faxNumber()->str();
  return cf::FormatString("%@ (%@)", {entry->faxNumber(), entry->faxNumberLabel()});
}

// Companies carry their name as first name, so without a last name they sort by that.
std::string PickerNameSortKey(const FaxRecipient* entry) {
  if (!entry) return {};
  if (entry->lastName()) return entry->lastName()->str();
  return entry->firstName() ? entry->firstName()->str() : std::string();
}
