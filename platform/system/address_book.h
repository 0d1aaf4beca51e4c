// The user's address book: persons and groups kept as vCards (version 4.0, with 3.0
// cards read and kept as they are) in one file at the address-book location.
//
// Every card keeps all of its properties and parameters, known or not, in their order,
// so a book read from another program is written back without losing anything; only the
// properties a caller changes are rewritten. Saving writes a new file that replaces the
// old one; a file that does not parse is kept aside as NAME.damaged before it is
// replaced. Failures are reported on standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/object.h"
#include "platform/cf/status.h"

namespace sys {

// ---- vCard text -----------------------------------------------------------------------

struct VCardParameter {
  std::string name;                 // as written; "TYPE" for a bare 3.0 type word
  std::vector<std::string> values;  // unquoted and decoded
};

// One content line, unfolded. rawParams and value are kept exactly as read (value still
// escaped) so an untouched property is written back as it came.
struct VCardProperty {
  std::string group;      // the "item1" of "item1.TEL", or empty
  std::string name;       // as written
  std::string rawParams;  // ";TYPE=work,fax" or empty
  std::vector<VCardParameter> params;
  std::string value;

  // A new property from decoded parameters (quoted when they need it) and a raw value.
  static VCardProperty Make(std::string name, std::vector<VCardParameter> params,
                            std::string rawValue);
  bool is(std::string_view upperName) const;
  // The values of every parameter named upperName (case-insensitive), in order, split at
  // commas.
  std::vector<std::string> parameterValues(std::string_view upperName) const;
};

// The properties between BEGIN:VCARD and END:VCARD (neither of which is kept).
struct VCard {
  std::vector<VCardProperty> properties;
  const VCardProperty* find(std::string_view upperName) const;
};

// Parses vCard text: CRLF, LF or CR line ends, folded lines (also folded inside a UTF-8
// sequence), quoted and caret-encoded parameter values, 3.0 bare type words. Any number
// of cards. Returns noErr, or coreFoundationUnknownErr with "line N: reason" in *error
// for text that is not UTF-8 once unfolded, a line that is not a content line, a property
// outside a card, nested or unterminated cards. *cards is untouched on failure.
[[nodiscard]] OSStatus ParseVCards(std::string_view text, std::vector<VCard>* cards,
                                   std::string* error);
// The cards as vCard text: CRLF line ends, lines folded at 75 octets but never inside a
// UTF-8 sequence.
std::string SerializeVCards(const std::vector<VCard>& cards);

// Text values: "\\" "\," "\;" "\n" unescaped (other escapes keep their character).
std::string DecodeVCardText(std::string_view raw);
std::string EncodeVCardText(std::string_view text);
// The components of a structured value (N, ORG), split at unescaped semicolons, decoded.
std::vector<std::string> SplitVCardComponents(std::string_view raw);

// ---- records --------------------------------------------------------------------------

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
};

enum class ABSearchComparison { kPrefixCaseInsensitive, kContainsCaseInsensitive };

// ---- the book -------------------------------------------------------------------------

// The address-book file: $OMBREL_ADDRESS_BOOK when set (empty unless an absolute path),
// else Ombrel/contacts.vcf in $XDG_DATA_HOME when that is an absolute path, else in
// .local/share of the home folder. Empty when no home folder is known.
std::string AddressBookPath();

class ABAddressBook {
 public:
  // Reads the book at path. A missing file gives an empty book. A file that does not
  // parse gives an empty book that keeps the file aside when it saves (said on standard
  // error). Returns null, with ioErr in *status, only when the file cannot be read; a
  // book is returned with noErr or coreFoundationUnknownErr (damaged) in *status.
  static std::unique_ptr<ABAddressBook> Open(const std::string& path, OSStatus* status);
  // The book at AddressBookPath(), opened on first use and opened again when that path
  // changes. Borrowed; valid until the path changes. Null when there is no location or
  // the file cannot be read.
  static ABAddressBook* GetShared();

  ABAddressBook(const ABAddressBook&) = delete;
  ABAddressBook& operator=(const ABAddressBook&) = delete;

  const std::string& path() const { return path_; }
  // True when the file read did not parse (it will be kept aside by the next save).
  bool isDamaged() const { return damaged_; }

  // The records, in file order; new references.
  std::vector<cf::Ref<ABPerson>> people() const;
  std::vector<cf::Ref<ABGroup>> groups() const;
  // The record with this unique identifier (with or without "urn:uuid:", either case for
  // a UUID); a new reference, or null.
  cf::Ref<ABRecord> recordForUniqueId(std::string_view uid) const;
  // The members of group that are in this book, in member order; new references.
  std::vector<cf::Ref<ABRecord>> membersOfGroup(const ABGroup* group) const;
  // The groups that list record as a member; new references.
  std::vector<cf::Ref<ABGroup>> groupsOfRecord(const ABRecord* record) const;

  // Persons whose first, last, formatted or organisation name, e-mail address or phone
  // number matches text (all of them for an empty text); new references.
  std::vector<cf::Ref<ABPerson>> searchPeople(std::string_view text, ABSearchComparison how) const;

  // The user's own card (marked X-OMBREL-ME); a new reference, or null.
  cf::Ref<ABPerson> me() const;
  // Marks person (which must be in this book) as the user's own card, or clears the mark
  // for null. Returns noErr or paramErr.
  [[nodiscard]] OSStatus setMe(const ABPerson* person);

  // Registers custom person properties by name. Returns paramErr for a name that cannot
  // be stored or an unknown type; a name registered before keeps its type.
  [[nodiscard]] OSStatus addPropertiesAndTypes(
      const std::vector<std::pair<std::string, ABPropertyType>>& properties);
  // The type of a registered person property; kABErrorInProperty when unknown.
  ABPropertyType typeOfProperty(std::string_view name) const;

  // Adds a record. Returns noErr; paramErr for null, for a record already in a book or a
  // UID this book already holds, and for a person with a custom property that is not
  // registered.
  [[nodiscard]] OSStatus add(ABRecord* record);
  // Removes a record and its MEMBER entries in groups. paramErr when it is not here.
  [[nodiscard]] OSStatus remove(ABRecord* record);

  // Writes the book (creating its folder). A damaged file is kept aside first; a book
  // whose file could not be read is never saved (ioErr). Cards that another program
  // added to the file since it was read are kept. Returns noErr, ioErr or the error of
  // keeping the damaged file aside.
  [[nodiscard]] OSStatus save();

 private:
  explicit ABAddressBook(std::string path) : path_(std::move(path)) {}
  struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp Stamp(const std::string& path);
  static cf::Ref<ABRecord> RecordFromCard(VCard card);

  std::string path_;
  bool damaged_ = false;
  FileStamp stamp_;
  std::vector<cf::Ref<ABRecord>> records_;
  std::vector<std::string> removed_;  // unique identifiers removed since the last read
  std::vector<std::pair<std::string, ABPropertyType>> properties_;
};

}  // namespace sys
