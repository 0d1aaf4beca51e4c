// The user's address book: the persons and groups of one vCard file at the address-book
// location (version 4.0 written, 3.0 cards read and kept as they are), looked up by unique
// identifier, group and text. Includes the codec (vcard.h) and the records
// (address_book_records.h) it is made of.
//
// Saving writes a new file that replaces the old one; a file that does not parse is kept
// aside as NAME.damaged before it is replaced. Failures are reported on standard error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/cf/object.h"
#include "platform/cf/status.h"
#include "platform/system/address_book_records.h"
#include "platform/system/vcard.h"

namespace sys {

// The text with its case folded (full Unicode folding), as searchPeople compares names:
// two texts that differ only in case fold to the same bytes.
std::string FoldedCase(std::string_view text);

// How searchPeople compares its text with names, numbers and addresses.
enum class ABSearchComparison { kPrefixCaseInsensitive, kContainsCaseInsensitive };

// The address-book file: $OMBREL_ADDRESS_BOOK when set (empty unless an absolute path),
// else Ombrel/contacts.vcf in $XDG_DATA_HOME when that is an absolute path, else in
// .local/share of the home folder. Empty when no home folder is known.
std::string AddressBookPath();

class ABAddressBook final : private ABMemberObserver {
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

  ~ABAddressBook();
  ABAddressBook(const ABAddressBook&) = delete;
  ABAddressBook& operator=(const ABAddressBook&) = delete;

  const std::string& path() const { return path_; }
  // True when the file read did not parse (it will be kept aside by the next save).
  bool isDamaged() const { return damaged_; }

  // The records, in file order; new references.
  std::vector<cf::Ref<ABPerson>> people() const;
  std::vector<cf::Ref<ABGroup>> groups() const;
  // The record with this unique identifier (with or without "urn:uuid:", either case for
  // a UUID), the first in file order when cards share it; a new reference, or null. The
  // records are indexed by identifier, so no lookup scans the book.
  cf::Ref<ABRecord> recordForUniqueId(std::string_view uid) const;
  // The members of group that are in this book, in member order; new references.
  std::vector<cf::Ref<ABRecord>> membersOfGroup(const ABGroup* group) const;
  // The groups of this book that list record as a member, in file order; new references.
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
  // Puts record at the end of the book and into the indexes.
  void append(cf::Ref<ABRecord> record);
  // Takes the group's members into (or out of) the index of groups by member.
  void indexMembers(ABGroup* group);
  void unindexMembers(ABGroup* group);
  void memberAdded(ABGroup* group, const std::string& uid) override;
  void memberRemoved(ABGroup* group, const std::string& uid) override;

  std::string path_;
  bool damaged_ = false;
  FileStamp stamp_;
  std::vector<cf::Ref<ABRecord>> records_;
  std::uint64_t nextOrder_ = 0;
  // The first record of each unique identifier, and the groups (in file order) that list
  // each member identifier; both borrow from records_.
  std::unordered_map<std::string, ABRecord*> byUid_;
  std::unordered_map<std::string, std::vector<ABGroup*>> groupsByMember_;
  std::unordered_set<std::string> removed_;  // unique identifiers removed since the last read
  std::vector<std::pair<std::string, ABPropertyType>> properties_;
};

}  // namespace sys
