// The records of the address book: persons and groups, each one vCard. A record keeps
// every property of its card, known or not, in its order; only the properties a caller
// changes are rewritten.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/object.h"
#include "platform/system/vcard.h"

namespace sys {

// Labels of phone numbers and e-mail addresses. A label of any other text is kept as a
// type word of its own.
inline constexpr char kABWorkLabel[] = "work";
inline constexpr char kABHomeLabel[] = "home";
inline constexpr char kABOtherLabel[] = "other";
inline constexpr char kABPhoneWorkFAXLabel[] = "work fax";
inline constexpr char kABPhoneHomeFAXLabel[] = "home fax";
inline constexpr char kABPhoneFAXLabel[] = "fax";
inline constexpr char kABPhoneMobileLabel[] = "mobile";
inline constexpr char kABPhonePagerLabel[] = "pager";

// Person flags: bit 0 marks a card that stands for a company (KIND:org).
inline constexpr std::int32_t kABShowAsCompany = 1;

// Types of custom person properties.
enum ABPropertyType : std::int32_t { kABErrorInProperty = 0, kABStringProperty = 1 };

// Record kinds outside the core value types.
inline constexpr cf::TypeID kABPersonTypeID = static_cast<cf::TypeID>(0x4150);
inline constexpr cf::TypeID kABGroupTypeID = static_cast<cf::TypeID>(0x4147);

// A list of labelled values (phone numbers, e-mail addresses) with one primary entry.
class ABMultiValue {
 public:
  std::size_t count() const { return entries_.size(); }
  // Value and label of entry index; empty for an index out of range.
  std::string valueAtIndex(std::size_t index) const;
  std::string labelAtIndex(std::size_t index) const;
  void add(std::string_view value, std::string_view label);
  // The primary entry: the one marked preferred, else the first. -1 when empty.
  long primaryIndex() const;
  // False for an index out of range.
  bool setPrimaryIndex(std::size_t index);
  // The primary entry's value; empty when there is none.
  std::string primaryValue() const;

 private:
  friend class ABPerson;
  struct Entry {
    std::string value;
    std::string label;
    std::optional<VCardProperty> source;  // the line it was read from, written back unchanged
    bool sourcePrimary = false;           // it was the primary entry when read
  };
  std::vector<Entry> entries_;
  long primary_ = -1;
};

class ABRecord : public cf::Object {
 public:
  // The card's UID without a "urn:uuid:" prefix (a UUID in upper case). Never empty.
  const std::string& uniqueId() const { return uid_; }
  std::string description() const override;
  // The card as it will be written. Borrowed.
  const VCard& card() const { return card_; }
  // True while the record belongs to a book.
  bool isInAddressBook() const { return inBook_; }

 protected:
  explicit ABRecord(VCard card);
  // The decoded value of the first property called upperName; none when absent.
  std::optional<std::string> text(std::string_view upperName) const;
  // Replaces the first property called upperName (in place) with a new raw value, or adds
  // one before the custom properties; an empty optional removes every such property.
  void setRaw(std::string_view upperName, std::optional<std::string> rawValue);
  VCard card_;
  std::string uid_;

 private:
  friend class ABAddressBook;
  bool inBook_ = false;
  std::uint64_t bookOrder_ = 0;  // rises with the place in the book that holds it
};

class ABPerson final : public ABRecord {
 public:
  static constexpr cf::TypeID kTypeID = kABPersonTypeID;
  // A new person with a fresh UID and no name.
  static cf::Ref<ABPerson> Create();
  cf::TypeID typeID() const override { return kTypeID; }

  // The given and family names of N; none when absent or empty.
  std::optional<std::string> firstName() const;
  std::optional<std::string> lastName() const;
  // The formatted name (FN); none when absent.
  std::optional<std::string> formattedName() const;
  // Setting a name rewrites N and, unless FN was written by someone else, FN.
  void setFirstName(std::optional<std::string_view> name);
  void setLastName(std::optional<std::string_view> name);
  std::optional<std::string> organization() const;
  void setOrganization(std::optional<std::string_view> organization);

  ABMultiValue phones() const;
  void setPhones(const ABMultiValue& phones);
  ABMultiValue emails() const;
  void setEmails(const ABMultiValue& emails);

  std::int32_t flags() const;
  void setFlags(std::int32_t flags);

  // A custom property by its registered name ("com.ombrel.mailbox"), stored as the X-
  // property of that name in upper case with every other character than a letter or
  // digit turned into a hyphen (X-COM-OMBREL-MAILBOX).
  std::optional<std::string> valueForProperty(std::string_view name) const;
  // False, with nothing changed, for a name that is empty or holds no letter or digit.
  bool setValueForProperty(std::string_view name, std::optional<std::string_view> value);
  // The X- property name that stands for name; empty when name cannot be stored.
  static std::string CustomPropertyName(std::string_view name);

 private:
  explicit ABPerson(VCard card) : ABRecord(std::move(card)) {}
  friend class ABAddressBook;
  ABMultiValue values(std::string_view upperName) const;
  void setValues(std::string_view upperName, const ABMultiValue& values);
  void setNameComponent(std::size_t index, std::optional<std::string_view> value);
  std::string computedName() const;
};

class ABGroup;

// Told of every change of a group's members while the group is in a book, so the book's
// index of groups by member follows; uid is the member's uniqueId().
class ABMemberObserver {
 public:
  virtual void memberAdded(ABGroup* group, const std::string& uid) = 0;
  virtual void memberRemoved(ABGroup* group, const std::string& uid) = 0;

 protected:
  ~ABMemberObserver() = default;
};

class ABGroup final : public ABRecord {
 public:
  static constexpr cf::TypeID kTypeID = kABGroupTypeID;
  // A new group (KIND:group) with a fresh UID and no name.
  static cf::Ref<ABGroup> Create();
  cf::TypeID typeID() const override { return kTypeID; }

  // The group's name (its FN); empty when absent.
  std::string name() const;
  void setName(std::string_view name);
  // The unique identifiers of the members, in order, as uniqueId() gives them.
  std::vector<std::string> memberIds() const;
  // Adds a MEMBER entry for record. False for null, for the group itself and for a
  // record that is already a member.
  bool addMember(const ABRecord* record);
  // False when record was not a member.
  bool removeMember(const ABRecord* record);

 private:
  explicit ABGroup(VCard card) : ABRecord(std::move(card)) {}
  friend class ABAddressBook;
  ABMemberObserver* observer_ = nullptr;  // the book holding the group; not owned
};

}  // namespace sys
