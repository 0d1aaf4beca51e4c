/*
 * Holds fax recipients as reference-counted records of text fields, together with lists of them,
 * and converts both to dictionaries and arrays and back. A list takes its own reference to a
 * recipient on insertion and gives it up on removal, so a recipient can outlive the list, while
 * copying a list makes new recipients. Recipients and whole lists can also be put into the user's
 * address book, where the uid ties a recipient to its person. The remaining functions build the
 * texts for dialing, for display and for the sender block.
 */
#include "fax/fax_recipient.h"

#include <string>

#include "platform/cf/format.h"

namespace {

// The shared dialing set, made when the module loads (before any other initialiser can
// ask for it).
constinit const FaxCharacterSet gFaxDialingCharacterSet(kFaxDialingCharacters);

bool IsEmpty(const cf::String* s) {
  return !s || s->empty();
}

// Null in both, or equal strings in both.
bool SameField(const cf::String* a, const cf::String* b) {
  // With a null on either side, the pointers are equal only when both are null. A null field and
  // an empty one therefore differ.
  if (!a || !b) return a == b;
  return a->str() == b->str();
}

cf::Ref<cf::String> Str(std::string_view text) {
  return cf::String::Create(text);
}

}  // namespace

const FaxCharacterSet& FaxDialingCharacterSet() {
  return gFaxDialingCharacterSet;
}

// ---- recipient

FaxRecipient::FaxRecipient(const cf::String* firstName, const cf::String* lastName,
                           const cf::String* faxNumber)
    : firstName_(Keep(firstName)), lastName_(Keep(lastName)), faxNumber_(Keep(faxNumber)) {}

FaxRecipient::FaxRecipient(const FaxRecipient& other) {
  *this = other;
}

FaxRecipient::FaxRecipient(const cf::Dictionary* ticket) {
  fromTicket(ticket);
}

// The copy constructor comes through here too, so a new field has to be added here as well as in
// toTicket and fromTicket. refs_ is left out on purpose: it counts the holders of this object, and
// those do not change with its contents.
FaxRecipient& FaxRecipient::operator=(const FaxRecipient& other) {
  firstName_ = other.firstName_;
  lastName_ = other.lastName_;
  faxNumber_ = other.faxNumber_;
  faxNumberLabel_ = other.faxNumberLabel_;
  organization_ = other.organization_;
  phoneNumber_ = other.phoneNumber_;
  emailAddress_ = other.emailAddress_;
  mailbox_ = other.mailbox_;
  uid_ = other.uid_;
  return *this;
}

// Null fields get no key, while empty strings are stored as they are, so the difference survives a
// round trip through fromTicket. Null when the dictionary cannot be made.
cf::Ref<cf::MutableDictionary> FaxRecipient::toTicket() const {
  auto dict = cf::MutableDictionary::Create();
  if (!dict) return nullptr;
  const std::pair<const char*, const cf::String*> fields[] = {
      {kFaxRecipientFirstNameProperty, firstName()},
      {kFaxRecipientLastNameProperty, lastName()},
      {kFaxRecipientFaxNumberProperty, faxNumber()},
      {kFaxRecipientFaxNumberLabelProperty, faxNumberLabel()},
      {kFaxRecipientOrganizationProperty, organization()},
      {kFaxRecipientPhoneNumberProperty, phoneNumber()},
      {kFaxRecipientEmailAddressProperty, emailAddress()},
      {kFaxRecipientMailboxProperty, mailbox()},
      {kFaxRecipientUIDProperty, uid()},
  };
  for (const auto& [key, value] : fields)
    if (value) dict->set(key, value);
  return dict;
}

// Replaces rather than merges: a missing entry passes null to its setter instead of skipping it.
// Only a null ticket leaves the recipient untouched.
void FaxRecipient::fromTicket(const cf::Dictionary* ticket) {
  if (!ticket) return;
  auto get = [&](const char* key) { return ticket->get<cf::String>(key); };
  setFirstName(get(kFaxRecipientFirstNameProperty));
  setLastName(get(kFaxRecipientLastNameProperty));
  setFaxNumber(get(kFaxRecipientFaxNumberProperty));
  setFaxNumberLabel(get(kFaxRecipientFaxNumberLabelProperty));
  setOrganization(get(kFaxRecipientOrganizationProperty));
  setPhoneNumber(get(kFaxRecipientPhoneNumberProperty));
  setEmailAddress(get(kFaxRecipientEmailAddressProperty));
  setMailbox(get(kFaxRecipientMailboxProperty));
  setUID(get(kFaxRecipientUIDProperty));
}

// Null for a recipient without a uid or when the shared address book cannot be had.
cf::Ref<sys::ABRecord> FaxRecipient::abRecord() const {
  if (!uid()) return nullptr;
  sys::ABAddressBook* book = sys::ABAddressBook::GetShared();
  return book ? book->recordForUniqueId(uid()->view()) : nullptr;
}

// Makes a new person on each call without looking at the uid, so callers check uid() first, as
// saveAsABGroupWithName does, or the book gets a second entry for the same recipient. False means
// the uid was not changed.
bool FaxRecipient::commitToAddressBook() {
  sys::ABAddressBook* book = sys::ABAddressBook::GetShared();
  if (!book) return false;
  auto person = sys::ABPerson::Create();
  if (firstName()) person->setFirstName(firstName()->view());

  // Dialogs hand over empty strings for fields the user left blank; those are not put
  // into the user's address book any more than null ones.
  sys::ABMultiValue phones;
  if (!IsEmpty(faxNumber())) phones.add(faxNumber()->view(), sys::kABPhoneWorkFAXLabel);
  if (!IsEmpty(phoneNumber())) phones.add(phoneNumber()->view(), sys::kABWorkLabel);
  if (phones.count()) person->setPhones(phones);
  if (!IsEmpty(emailAddress())) {
    sys::ABMultiValue emails;
    emails.add(emailAddress()->view(), sys::kABWorkLabel);
    person->setEmails(emails);
  }
  if (!IsEmpty(organization())) person->setOrganization(organization()->view());
  if (!IsEmpty(mailbox())) {
    // The mailbox is not a built-in property, so the book has to know it before a person can carry
    // a value for it. It is declared the first time and found on later calls. A failure returns
    // before the person is added, leaving nothing to undo.
    if (book->typeOfProperty(kOMailboxABProperty) == sys::kABErrorInProperty &&
        book->addPropertiesAndTypes({{kOMailboxABProperty, sys::kABStringProperty}}) != noErr)
      return false;
    person->setValueForProperty(kOMailboxABProperty, mailbox()->view());
  }

  if (book->add(person.get()) != noErr) return false;
  // A person only in memory would be written later by whatever saves next, while this
  // recipient never learnt its uid; so an unsaved person is taken out again.
  if (book->save() != noErr) {
    (void)book->remove(person.get());
    return false;
  }
  // Set only after the save succeeded, so a failed attempt leaves the recipient without a uid and
  // it can be tried again.
  setUID(Str(person->uniqueId()).get());
  return true;
}

// ---- reference counting

FaxRecipient* FaxRecipientRetain(FaxRecipient* recipient) {
  if (recipient) ++recipient->refs_;
  return recipient;
}

// Deletes the recipient with its last reference; the caller must not use the pointer afterwards
// unless it holds another one.
void FaxRecipientRelease(FaxRecipient* recipient) {
  if (recipient && --recipient->refs_ == 0) delete recipient;
}

const void* FaxRecipientRetainCallback(const void* value) {
  // The callback signature is const, but retaining changes the count, hence the cast.
  return FaxRecipientRetain(static_cast<FaxRecipient*>(const_cast<void*>(value)));
}

void FaxRecipientReleaseCallback(const void* value) {
  FaxRecipientRelease(static_cast<FaxRecipient*>(const_cast<void*>(value)));
}

// ---- list

FaxRecipientList::FaxRecipientList(const FaxRecipientList& other) {
  *this = other;
}

FaxRecipientList::FaxRecipientList(const cf::Array* ticket) {
  fromTicket(ticket);
}

FaxRecipientList& FaxRecipientList::operator=(const FaxRecipientList& other) {
  // Without this check removeAll would empty the very list about to be copied.
  if (this == &other) return *this;
  removeAll();
  for (const FaxRecipient* r : other.items_) {
    // Each recipient is duplicated, so editing one in the copy does not change the original list.
    // append takes the list's own reference, which keeps the new recipient alive when the local
    // one ends with this pass.
    FaxRecipientRef copy(new FaxRecipient(*r));
    append(copy.get());
  }
  return *this;
}

FaxRecipientList::~FaxRecipientList() {
  removeAll();
}

FaxRecipient* FaxRecipientList::recipientAtIndex(long index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

void FaxRecipientList::removeAtIndex(long index) {
  if (index < 0 || index >= count()) return;
  // The pointer is taken out of the list before the release, since the release may delete the
  // recipient and items_ must not hold a dead pointer.
  FaxRecipient* r = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  kCallBacks.release(r);
}

void FaxRecipientList::removeAll() {
  std::vector<FaxRecipient*> items;
  // After the swap the list is already empty while its recipients are released, so none of them
  // can be reached through it once deleted.
  items.swap(items_);
  for (FaxRecipient* r : items) kCallBacks.release(r);
}

void FaxRecipientList::insertAtIndex(FaxRecipient* recipient, long index) {
  // An index equal to count() is valid and appends: with 3 recipients, 3 adds at the end and 4 is
  // ignored. Duplicates are accepted here; a caller that does not want them asks containsRecipient
  // first.
  if (!recipient || index < 0 || index > count()) return;
  items_.insert(items_.begin() + index,
                static_cast<FaxRecipient*>(const_cast<void*>(kCallBacks.retain(recipient))));
}

void FaxRecipientList::append(FaxRecipient* recipient) {
  insertAtIndex(recipient, count());
}

void FaxRecipientList::remove(const FaxRecipient* recipient) {
  // Goes backwards because removeAtIndex shifts later entries down, which a forward loop would
  // skip. Entries are matched by pointer, so an equal recipient held as another object stays,
  // while the same object listed twice goes twice.
  for (long i = count(); i-- > 0;)
    if (items_[static_cast<std::size_t>(i)] == recipient) removeAtIndex(i);
}

// Compares contents, not pointers, and only the names and the fax number: two entries that differ
// just in email or organization count as the same recipient.
bool FaxRecipientList::containsRecipient(const FaxRecipient* recipient) const {
  if (!recipient) return false;
  for (const FaxRecipient* r : items_) {
    if (SameField(r->firstName(), recipient->firstName()) &&
        SameField(r->lastName(), recipient->lastName()) &&
        SameField(r->faxNumber(), recipient->faxNumber()))
      return true;
  }
  return false;
}

cf::Ref<cf::MutableArray> FaxRecipientList::toTicket() const {
  auto array = cf::MutableArray::Create();
  if (!array) return nullptr;
  // A recipient whose dictionary cannot be made is left out, so the array can be shorter than the
  // list.
  for (const FaxRecipient* r : items_)
    if (auto dict = r->toTicket()) array->append(dict.get());
  return array;
}

void FaxRecipientList::fromTicket(const cf::Array* ticket) {
  if (!ticket) return;
  // The old recipients go even if the array holds nothing usable; a null array has already
  // returned and keeps them. Entries that are not dictionaries are skipped.
  removeAll();
  for (const auto& value : *ticket) {
    const auto* dict = cf::Cast<cf::Dictionary>(value.get());
    if (!dict) continue;
    FaxRecipientRef r(new FaxRecipient(dict));
    append(r.get());
  }
}

// True means the group was saved, not that it holds every recipient. People committed on the way
// are saved one by one and stay in the book even when the group is taken out again.
bool FaxRecipientList::saveAsABGroupWithName(const cf::String* name) {
  sys::ABAddressBook* book = sys::ABAddressBook::GetShared();
  if (!book) return false;
  auto group = sys::ABGroup::Create();
  if (!group) return false;
  group->setName(name ? name->view() : std::string_view());
  if (book->add(group.get()) != noErr) return false;
  for (FaxRecipient* r : items_) {
    // Only a recipient with a record can be a member, so one without a uid is committed first. If
    // that fails, the uid is still null, abRecord gives null, and the recipient is passed over
    // without stopping the rest.
    if (!r->uid()) (void)r->commitToAddressBook();
    if (auto record = r->abRecord()) group->addMember(record.get());
  }
  if (book->save() != noErr) {
    // Left in memory the group would be written by the next save, and a second attempt
    // would make a second group of the same name.
    (void)book->remove(group.get());
    return false;
  }
  return true;
}

// ---- texts

cf::Ref<cf::String> CopyDialingStringFromFaxNumber(const cf::String* number) {
  // Stays empty for a null number, so that case gives an empty string. Kept characters stay in
  // their order.
  std::string out;
  if (number) {
    // Bytes of multi-byte UTF-8 sequences are all past ASCII, so none is kept.
    for (unsigned char c : number->view())
      if (gFaxDialingCharacterSet.contains(c)) out += static_cast<char>(c);
  }
  return Str(out);
}

cf::Ref<cf::String> DisplayNameFromRecipient(const FaxRecipient* recipient) {
  std::string name;
  if (recipient) {
    if (recipient->firstName()) name = recipient->firstName()->str();
    if (recipient->lastName()) {
      // The space goes in only when both names are present: "Ada" and "Roe" give "Ada Roe", while
      // a null first name gives just "Roe".
      if (recipient->firstName()) name += ' ';
      name += recipient->lastName()->str();
    }
  }
  return Str(name);
}

cf::Ref<cf::String> CreateLANFaxSenderInformation(
    const cf::String* name, const cf::String* organization, const cf::String* email,
    const cf::String* phoneLabel, const cf::String* phone, const cf::String* faxLabel,
    const cf::String* fax) {
  // Each part that is present ends with its own line feed and blank parts leave no empty line.
  // Name "Ada", phone label "Phone" and phone "555" alone give "Ada", then "Phone : 555", with a
  // line feed after the last line too, which whoever draws the text has to allow for.
  std::string text;
  for (const cf::String* line : {name, organization, email})
    if (!IsEmpty(line)) text += line->str() + "\n";
  const auto empty = Str("");
  // The number decides whether there is a line. A null label is replaced by the empty string
  // because the format needs an object for each %@.
  auto labelled = [&](const cf::String* label, const cf::String* number) {
    if (IsEmpty(number)) return;
    text += cf::FormatString("%@ : %@", {label ? label : empty.get(), number}) + "\n";
  };
  labelled(phoneLabel, phone);
  labelled(faxLabel, fax);
  return Str(text);
}
