// Fax recipients and recipient lists: their print-settings ticket form, their link with
// the user's address book, and the texts made from them (dialing strings, display names,
// the sender block of a cover sheet).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cf/containers.h"
#include "platform/system/address_book.h"

// Keys of a recipient's ticket dictionary.
inline constexpr char kFaxRecipientFirstNameProperty[] = "FirstName";
inline constexpr char kFaxRecipientLastNameProperty[] = "LastName";
inline constexpr char kFaxRecipientFaxNumberProperty[] = "FaxNumber";
inline constexpr char kFaxRecipientFaxNumberLabelProperty[] = "FaxNumberLabel";
inline constexpr char kFaxRecipientOrganizationProperty[] = "Organization";
inline constexpr char kFaxRecipientPhoneNumberProperty[] = "PhoneNumber";
inline constexpr char kFaxRecipientEmailAddressProperty[] = "EmailAddress";
inline constexpr char kFaxRecipientMailboxProperty[] = "Mailbox";
inline constexpr char kFaxRecipientUIDProperty[] = "UID";

// The custom person property that holds a recipient's mailbox.
inline constexpr char kOMailboxABProperty[] = "com.ombrel.mailbox";

// The characters a dialing string may hold (capital S and A to D only).
inline constexpr char kFaxDialingCharacters[] = "0123456789*#=:!,/S$<>ABCD";

// The set of the dialing characters, built once when the module loads.
class FaxCharacterSet {
 public:
  constexpr explicit FaxCharacterSet(const char* members) {
    for (const char* c = members; *c; ++c) members_[static_cast<unsigned char>(*c) & 0x7F] = true;
  }
  // True for a code point in the set; anything past ASCII is not.
  bool contains(std::uint32_t codePoint) const { return codePoint < 128 && members_[codePoint]; }

 private:
  bool members_[128] = {};
};
// Borrowed; always valid.
const FaxCharacterSet& FaxDialingCharacterSet();

// One recipient. Reference counted (1 at construction): a recipient made with new is freed
// by FaxRecipientRelease when its last reference goes. Every string field may be null.
class FaxRecipient {
 public:
  FaxRecipient() = default;
  FaxRecipient(const cf::String* firstName, const cf::String* lastName,
               const cf::String* faxNumber);
  // The same nine values, with a count of 1.
  FaxRecipient(const FaxRecipient& other);
  // As fromTicket.
  explicit FaxRecipient(const cf::Dictionary* ticket);
  ~FaxRecipient() = default;
  // Copies the nine values, not the count.
  FaxRecipient& operator=(const FaxRecipient& other);

  // Borrowed values, valid until the field is set again. Setters keep a reference to the
  // new value (null clears the field).
  const cf::String* firstName() const { return firstName_.get(); }
  void setFirstName(const cf::String* value) { firstName_ = Keep(value); }
  const cf::String* lastName() const { return lastName_.get(); }
  void setLastName(const cf::String* value) { lastName_ = Keep(value); }
  const cf::String* faxNumber() const { return faxNumber_.get(); }
  void setFaxNumber(const cf::String* value) { faxNumber_ = Keep(value); }
  const cf::String* faxNumberLabel() const { return faxNumberLabel_.get(); }
  void setFaxNumberLabel(const cf::String* value) { faxNumberLabel_ = Keep(value); }
  const cf::String* organization() const { return organization_.get(); }
  void setOrganization(const cf::String* value) { organization_ = Keep(value); }
  const cf::String* phoneNumber() const { return phoneNumber_.get(); }
  void setPhoneNumber(const cf::String* value) { phoneNumber_ = Keep(value); }
  const cf::String* emailAddress() const { return emailAddress_.get(); }
  void setEmailAddress(const cf::String* value) { emailAddress_ = Keep(value); }
  const cf::String* mailbox() const { return mailbox_.get(); }
  void setMailbox(const cf::String* value) { mailbox_ = Keep(value); }
  const cf::String* uid() const { return uid_.get(); }
  void setUID(const cf::String* value) { uid_ = Keep(value); }

  // A new dictionary holding the fields that are not null; null only when it cannot be
  // made.
  cf::Ref<cf::MutableDictionary> toTicket() const;
  // Sets every field from the dictionary: a missing key, or a value that is not a
  // string, makes the field null. A null dictionary changes nothing.
  void fromTicket(const cf::Dictionary* ticket);

  // The shared address book's record with this uid (a new reference); null when uid is
  // null, there is no book or no such record.
  cf::Ref<sys::ABRecord> abRecord() const;
  // Adds the recipient to the shared address book as a new person (its first name, fax
  // number as work fax, and phone number, e-mail address, organisation and mailbox when
  // they are neither null nor empty) and saves the book; on success sets uid to the new
  // person's identifier. False, with the book as it was, when the person cannot be added
  // or the book cannot be saved.
  bool commitToAddressBook();

  std::int32_t retainCount() const { return refs_; }

 private:
  friend FaxRecipient* FaxRecipientRetain(FaxRecipient* recipient);
  friend void FaxRecipientRelease(FaxRecipient* recipient);
  static cf::Ref<const cf::String> Keep(const cf::String* value) {
    return cf::Ref<const cf::String>::Retained(value);
  }

  cf::Ref<const cf::String> firstName_, lastName_, faxNumber_, faxNumberLabel_, organization_,
      phoneNumber_, emailAddress_, mailbox_, uid_;
  std::int32_t refs_ = 1;
};

// Adds one to the count; returns recipient (null passes through).
FaxRecipient* FaxRecipientRetain(FaxRecipient* recipient);
// Subtracts one and deletes the recipient at 0; null is ignored. Only for recipients made
// with new.
void FaxRecipientRelease(FaxRecipient* recipient);

// The callbacks a recipient list retains and releases its elements with.
const void* FaxRecipientRetainCallback(const void* value);
void FaxRecipientReleaseCallback(const void* value);

// An owning handle of one recipient reference.
class FaxRecipientRef {
 public:
  FaxRecipientRef() = default;
  // Takes over the reference of a new recipient.
  explicit FaxRecipientRef(FaxRecipient* adopted) : p_(adopted) {}
  FaxRecipientRef(const FaxRecipientRef& other) : p_(FaxRecipientRetain(other.p_)) {}
  FaxRecipientRef& operator=(FaxRecipientRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~FaxRecipientRef() { FaxRecipientRelease(p_); }
  FaxRecipient* get() const { return p_; }
  FaxRecipient* operator->() const { return p_; }
  FaxRecipient& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  FaxRecipient* p_ = nullptr;
};

// An ordered list of recipients holding one reference to each element. Duplicates are
// allowed; callers test for them with containsRecipient.
class FaxRecipientList {
 public:
  FaxRecipientList() = default;
  // A deep copy: a new recipient with the same values for each element, in order.
  FaxRecipientList(const FaxRecipientList& other);
  // As fromTicket.
  explicit FaxRecipientList(const cf::Array* ticket);
  FaxRecipientList& operator=(const FaxRecipientList& other);
  ~FaxRecipientList();

  long count() const { return static_cast<long>(items_.size()); }
  // Borrowed (not retained); null for an index out of range.
  FaxRecipient* recipientAtIndex(long index) const;
  // Each ignores an index out of range and a null recipient; the list takes its own
  // reference.
  void removeAtIndex(long index);
  void removeAll();
  void insertAtIndex(FaxRecipient* recipient, long index);
  void append(FaxRecipient* recipient);
  // Removes every element that is this very object.
  void remove(const FaxRecipient* recipient);

  // True when an element has the same firstName, lastName and faxNumber: each null in
  // both or equal strings in both (a null never matches an empty string).
  bool containsRecipient(const FaxRecipient* recipient) const;

  // A new array of the elements' ticket dictionaries, in order.
  cf::Ref<cf::MutableArray> toTicket() const;
  // Empties the list, then appends a new recipient for each dictionary of the array
  // (other values are skipped). A null array changes nothing.
  void fromTicket(const cf::Array* ticket);

  // Saves the list as a new group of the shared address book, first adding each
  // recipient without a uid as a person (commitToAddressBook). True when the book was
  // saved; on failure the group is taken out of the book again.
  bool saveAsABGroupWithName(const cf::String* name);

 private:
  struct CallBacks {
    const void* (*retain)(const void*);
    void (*release)(const void*);
  };
  static constexpr CallBacks kCallBacks = {FaxRecipientRetainCallback, FaxRecipientReleaseCallback};
  std::vector<FaxRecipient*> items_;
};

// A new string of the characters of number that are dialing characters, in order; empty
// for null.
cf::Ref<cf::String> CopyDialingStringFromFaxNumber(const cf::String* number);

// A new string: the first and last names that are not null, joined by one space; empty for
// none or a null recipient.
cf::Ref<cf::String> DisplayNameFromRecipient(const FaxRecipient* recipient);

// A new string for a cover sheet's sender block: name, organization and email each on a
// line of its own when not empty, then "phoneLabel : phone" and "faxLabel : fax" lines
// when the number is not empty; every line ends in a line feed. Nulls count as empty.
cf::Ref<cf::String> CreateLANFaxSenderInformation(
    const cf::String* name, const cf::String* organization, const cf::String* email,
    const cf::String* phoneLabel, const cf::String* phone, const cf::String* faxLabel,
    const cf::String* fax);
