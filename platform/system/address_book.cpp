/*
 * Keeps a vCard file in memory as person and group records and writes them back. Open() parses the
 * file, turns each card into a record and passes it to append(), which gives it a rising order
 * number and enters it in the lookup tables. records_ owns the records, while byUid_ and
 * groupsByMember_ hold plain pointers to them, so a record that leaves records_ must leave both
 * tables too. Groups report member changes through memberAdded() and memberRemoved(), which keep
 * the second table current. save() first merges in cards from a file whose stamp has changed, then
 * replaces the file and takes a new stamp.
 */
#include "platform/system/address_book.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/system/address_book_private.h"

namespace sys {

using namespace detail;

std::string FoldedCase(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .foldCase()
      .toUTF8String(out);
  return out;
}

namespace {

// The mark is the mere presence of this property: me() does not look at the value that setMe()
// writes.
constexpr char kMeProperty[] = "X-OMBREL-ME";

// Reads and parses the file; fnfErr leaves *cards empty.
OSStatus ReadCards(const std::string& path, std::vector<VCard>* cards, std::string* error) {
  std::vector<std::uint8_t> bytes;
  const OSStatus err = cf::ReadWholeFile(path, &bytes);
  if (err != noErr) return err;
  return ParseVCards(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     cards, error);
}

}  // namespace

std::string AddressBookPath() {
  auto absolute = [](const char* p) { return p && p[0] == '/'; };
  // Turns "/home/u//" into "/home/u" so that the joined path gets single slashes; the size test
  // keeps a lone "/".
  auto trimmed = [](std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  };
  // Once set, this variable decides alone: a relative value gives an empty path and does not fall
  // through to the other locations.
  if (const char* file = std::getenv("OMBREL_ADDRESS_BOOK"))
    return absolute(file) ? std::string(file) : std::string();
  constexpr char kRelative[] = "/Ombrel/contacts.vcf";
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); absolute(xdg))
    return trimmed(xdg) + kRelative;
  std::string home;
  if (const char* h = std::getenv("HOME"); absolute(h)) {
    home = trimmed(h);
  } else {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() may return -1 for no fixed limit, hence the default size. The strings of entry lie
    // in this buffer, so the folder is copied out while it is alive.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        absolute(found->pw_dir))
      home = trimmed(found->pw_dir);
  }
  if (home.empty()) return {};
  // A home of "/" is replaced by nothing, which gives /.local/share/Ombrel/contacts.vcf without a
  // doubled slash.
  return (home == "/" ? "" : home) + "/.local/share" + kRelative;
}

ABAddressBook::FileStamp ABAddressBook::Stamp(const std::string& path) {
  struct stat st {};
  FileStamp stamp;
  // A file that cannot be examined keeps the default stamp with exists false, so save() sees
  // nothing to merge.
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  // Seconds and nanoseconds become one number, 2 s and 5 ns giving 2000000005, so two writes
  // within one second can still be told apart.
  stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

cf::Ref<ABRecord> ABAddressBook::RecordFromCard(VCard card) {
  const VCardProperty* kind = card.find("KIND");
  cf::Ref<ABRecord> record;
  // Only the kind "group" makes a group; a card without KIND, or with another such as "org",
  // becomes a person.
  if (kind && EqualsIgnoringCase(Trim(DecodeVCardText(kind->value)), "group"))
    record = cf::Ref<ABRecord>::Adopt(new ABGroup(std::move(card)));
  else
    record = cf::Ref<ABRecord>::Adopt(new ABPerson(std::move(card)));
  record->inBook_ = true;
  return record;
}

std::unique_ptr<ABAddressBook> ABAddressBook::Open(const std::string& path, OSStatus* status) {
  auto set = [&](OSStatus s) {
    if (status) *status = s;
  };
  if (path.empty()) {
    set(paramErr);
    return nullptr;
  }
  std::unique_ptr<ABAddressBook> book(new ABAddressBook(path));
  // Taken before the read, so a write that lands in between leaves an outdated stamp and save()
  // reads the file again. A stamp taken afterwards would hide that write.
  book->stamp_ = Stamp(path);
  std::vector<VCard> cards;
  std::string error;
  const OSStatus err = ReadCards(path, &cards, &error);
  if (err == ioErr) {
    cf::Diagnose("ABAddressBook: " + path + ": cannot be read\n");
    set(ioErr);
    return nullptr;
  }
  if (err == coreFoundationUnknownErr) {
    cf::Diagnose("ABAddressBook: " + path + ": " + error +
                 "; the file is kept aside when the book is saved\n");
    book->damaged_ = true;
    set(err);
    return book;
  }
  // A missing file also arrives here, with no cards, and ends as an empty book with noErr.
  book->byUid_.reserve(cards.size());
  for (auto& card : cards) book->append(RecordFromCard(std::move(card)));
  set(noErr);
  return book;
}

ABAddressBook::~ABAddressBook() {
  // Groups that outlive the book stop telling it of their members.
  for (const auto& r : records_)
    if (r->typeID() == kABGroupTypeID) static_cast<ABGroup*>(r.get())->observer_ = nullptr;
}

// The order number is set before indexMembers(), which sorts by it. Numbers are not reused after a
// removal, so they keep rising along records_. try_emplace leaves the first holder of a shared
// identifier in place.
void ABAddressBook::append(cf::Ref<ABRecord> record) {
  record->inBook_ = true;
  record->bookOrder_ = nextOrder_++;
  byUid_.try_emplace(record->uniqueId(), record.get());
  if (record->typeID() == kABGroupTypeID) indexMembers(static_cast<ABGroup*>(record.get()));
  records_.push_back(std::move(record));
}

void ABAddressBook::indexMembers(ABGroup* group) {
  group->observer_ = this;
  for (const auto& id : group->memberIds()) memberAdded(group, id);
}

// An identifier that the group lists twice comes round twice; the second memberRemoved() finds
// nothing left to take out.
void ABAddressBook::unindexMembers(ABGroup* group) {
  for (const auto& id : group->memberIds()) memberRemoved(group, id);
}

void ABAddressBook::memberAdded(ABGroup* group, const std::string& uid) {
  // Kept in file order, each group once even when it lists the member twice. Reading the
  // file appends; only a member added to an older group goes in before the end.
  auto& groups = groupsByMember_[uid];
  if (groups.empty() || groups.back()->bookOrder_ < group->bookOrder_) {
    groups.push_back(group);
    return;
  }
  // The last group's order is not below this one's, so lower_bound cannot return end() and *at may
  // be read. With orders 2 and 7 present, a group of order 5 goes between them; a group already
  // present is found at its own place and not inserted again.
  auto at = std::lower_bound(
      groups.begin(), groups.end(), group,
      [](const ABGroup* a, const ABGroup* b) { return a->bookOrder_ < b->bookOrder_; });
  if (*at != group) groups.insert(at, group);
}

void ABAddressBook::memberRemoved(ABGroup* group, const std::string& uid) {
  auto found = groupsByMember_.find(uid);
  if (found == groupsByMember_.end()) return;
  std::erase(found->second, group);
  // Empty lists are dropped, so an identifier that no group lists has no entry.
  if (found->second.empty()) groupsByMember_.erase(found);
}

ABAddressBook* ABAddressBook::GetShared() {
  static std::unique_ptr<ABAddressBook> shared;
  const std::string path = AddressBookPath();
  if (path.empty()) {
    cf::Diagnose("ABAddressBook: no address-book location\n");
    shared.reset();
    return nullptr;
  }
  // A failed Open() leaves shared null, so the next call tries the file again. A changed path
  // destroys the old book without saving it.
  if (!shared || shared->path() != path) {
    OSStatus status = noErr;
    shared = Open(path, &status);
  }
  return shared.get();
}

std::vector<cf::Ref<ABPerson>> ABAddressBook::people() const {
  std::vector<cf::Ref<ABPerson>> out;
  for (const auto& r : records_)
    if (r->typeID() == kABPersonTypeID)
      out.push_back(cf::Ref<ABPerson>::Retained(static_cast<ABPerson*>(r.get())));
  return out;
}

std::vector<cf::Ref<ABGroup>> ABAddressBook::groups() const {
  std::vector<cf::Ref<ABGroup>> out;
  for (const auto& r : records_)
    if (r->typeID() == kABGroupTypeID)
      out.push_back(cf::Ref<ABGroup>::Retained(static_cast<ABGroup*>(r.get())));
  return out;
}

cf::Ref<ABRecord> ABAddressBook::recordForUniqueId(std::string_view uid) const {
  // byUid_ is keyed by the canonical form, so the argument must be brought into that form before
  // the lookup.
  const std::string id = CanonicalUID(uid);
  if (id.empty()) return nullptr;
  const auto found = byUid_.find(id);
  if (found == byUid_.end()) return nullptr;
  return cf::Ref<ABRecord>::Retained(found->second);
}

// Identifiers with no record in this book are skipped, and a member listed twice comes back twice.
std::vector<cf::Ref<ABRecord>> ABAddressBook::membersOfGroup(const ABGroup* group) const {
  std::vector<cf::Ref<ABRecord>> out;
  if (!group) return out;
  for (const auto& id : group->memberIds())
    if (auto r = recordForUniqueId(id)) out.push_back(std::move(r));
  return out;
}

std::vector<cf::Ref<ABGroup>> ABAddressBook::groupsOfRecord(const ABRecord* record) const {
  std::vector<cf::Ref<ABGroup>> out;
  if (!record) return out;
  const auto found = groupsByMember_.find(record->uniqueId());
  if (found == groupsByMember_.end()) return out;
  for (ABGroup* group : found->second) out.push_back(cf::Ref<ABGroup>::Retained(group));
  return out;
}

std::vector<cf::Ref<ABPerson>> ABAddressBook::searchPeople(std::string_view text,
                                                           ABSearchComparison how) const {
  const std::string wanted = FoldedCase(text);
  // A prefix must start the whole value: "smith" misses the formatted name "Ann Smith" but finds
  // the last name "Smith". An absent name does not match.
  auto matches = [&](const std::optional<std::string>& candidate) {
    if (!candidate) return false;
    const std::string folded = FoldedCase(*candidate);
    return how == ABSearchComparison::kPrefixCaseInsensitive
               ? folded.starts_with(wanted)
               : folded.find(wanted) != std::string::npos;
  };
  std::vector<cf::Ref<ABPerson>> out;
  for (auto& person : people()) {
    bool hit = wanted.empty() || matches(person->firstName()) || matches(person->lastName()) ||
               matches(person->formattedName()) || matches(person->organization());
    for (const ABMultiValue& mv : {person->phones(), person->emails()})
      for (std::size_t i = 0; !hit && i < mv.count(); ++i) hit = matches(mv.valueAtIndex(i));
    if (hit) out.push_back(person);
  }
  return out;
}

cf::Ref<ABPerson> ABAddressBook::me() const {
  for (auto& person : people())
    if (person->card().find(kMeProperty)) return person;
  return nullptr;
}

OSStatus ABAddressBook::setMe(const ABPerson* person) {
  ABPerson* target = nullptr;
  // The pointer is looked up before any mark is touched, so a person from elsewhere gives paramErr
  // and leaves the present mark alone.
  if (person) {
    for (const auto& r : records_)
      if (r.get() == person) target = static_cast<ABPerson*>(r.get());
    if (!target) return paramErr;
  }
  // Clears the mark on all persons, since the file may have marked several; afterwards at most the
  // target carries it.
  for (auto& p : people()) p->setRaw(kMeProperty, std::nullopt);
  if (target) target->setRaw(kMeProperty, "TRUE");
  return noErr;
}

OSStatus ABAddressBook::addPropertiesAndTypes(
    const std::vector<std::pair<std::string, ABPropertyType>>& properties) {
  // All entries are checked before the first is registered, so one bad entry means that none is
  // added.
  for (const auto& [name, type] : properties)
    if (ABPerson::CustomPropertyName(name).empty() || type != kABStringProperty) return paramErr;
  // typeOfProperty() already sees what this loop has pushed, so a name given twice in one call is
  // registered once, with its first type.
  for (const auto& entry : properties)
    if (typeOfProperty(entry.first) == kABErrorInProperty) properties_.push_back(entry);
  return noErr;
}

ABPropertyType ABAddressBook::typeOfProperty(std::string_view name) const {
  for (const auto& [registered, type] : properties_)
    if (registered == name) return type;
  return kABErrorInProperty;
}

OSStatus ABAddressBook::add(ABRecord* record) {
  if (!record || record->inBook_ || recordForUniqueId(record->uniqueId())) return paramErr;
  if (record->typeID() == kABPersonTypeID) {
    // Every custom property of a new person must have been registered by its name.
    for (const auto& p : record->card().properties) {
      // Names are compared in stored form, so a registered "Nick name" admits X-NICK-NAME. The
      // mark written by setMe() needs no registration. Cards read from the file go straight to
      // append() and do not pass through this check.
      if (!StartsWithIgnoringCase(p.name, "X-") || p.is(kMeProperty)) continue;
      const bool known = std::any_of(properties_.begin(), properties_.end(), [&](auto& entry) {
        return p.is(ABPerson::CustomPropertyName(entry.first));
      });
      if (!known) return paramErr;
    }
  }
  append(cf::Ref<ABRecord>::Retained(record));
  removed_.erase(record->uniqueId());
  return noErr;
}

OSStatus ABAddressBook::remove(ABRecord* record) {
  auto it =
      std::find_if(records_.begin(), records_.end(), [&](auto& r) { return r.get() == record; });
  if (!record || it == records_.end()) return paramErr;
  // Holds the record past the erase, which may drop the last other reference; uid below refers
  // into it.
  cf::Ref<ABRecord> keep = *it;
  records_.erase(it);
  keep->inBook_ = false;
  const std::string& uid = keep->uniqueId();
  // The table names one holder, so it changes only when that one leaves. If A and B share an
  // identifier and A came first, removing B changes nothing here, while removing A hands the entry
  // to B.
  if (auto first = byUid_.find(uid); first != byUid_.end() && first->second == keep.get()) {
    // Another card of the file may share the identifier; the next one in file order
    // answers for it now.
    auto next = std::find_if(records_.begin(), records_.end(),
                             [&](const auto& r) { return r->uniqueId() == uid; });
    if (next == records_.end())
      byUid_.erase(first);
    else
      first->second = next->get();
  }
  if (keep->typeID() == kABGroupTypeID) {
    auto* group = static_cast<ABGroup*>(keep.get());
    // unindexMembers() reads the group's member list, which stays intact. Clearing the observer
    // then keeps later edits of the removed group out of this book's table.
    unindexMembers(group);
    group->observer_ = nullptr;
  }
  // removeMember tells the index, so walk a copy of the groups that list the record.
  if (auto listing = groupsByMember_.find(uid); listing != groupsByMember_.end()) {
    const std::vector<ABGroup*> groups = listing->second;
    for (ABGroup* group : groups) (void)group->removeMember(keep.get());
  }
  // Remembered so that save() does not take the card, if still in a changed file, for one that
  // another program added.
  removed_.insert(uid);
  return noErr;
}

OSStatus ABAddressBook::save() {
  const FileStamp now = Stamp(path_);
  // An unchanged file needs no second read, and one that has vanished has nothing to merge; the
  // book is then written anew.
  if (now.exists && !(now == stamp_)) {
    // Another program wrote the file since it was read: keep the cards it added.
    std::vector<VCard> cards;
    std::string error;
    const OSStatus err = ReadCards(path_, &cards, &error);
    if (err == ioErr) {
      cf::Diagnose("ABAddressBook::save(): " + path_ + ": cannot be read\n");
      return ioErr;
    }
    // What is on disk now decides whether a damaged file must be kept aside.
    damaged_ = err == coreFoundationUnknownErr;
    if (damaged_) cf::Diagnose("ABAddressBook::save(): " + path_ + ": " + error + "\n");
    for (auto& card : cards) {
      cf::Ref<ABRecord> record = RecordFromCard(std::move(card));
      // For an identifier the book already holds, its own version wins over the one on disk. A
      // removed identifier stays removed.
      if (recordForUniqueId(record->uniqueId()) || removed_.contains(record->uniqueId())) continue;
      append(std::move(record));
    }
  }
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (!folder.empty() && cf::CreateFolder(folder) != noErr) {
    cf::Diagnose("ABAddressBook::save(): cannot create " + folder + "\n");
    return ioErr;
  }
  // Comes after the folder is known to exist and before the write, which would replace the damaged
  // file. For an unchanged file the flag still stands from Open().
  if (damaged_ && now.exists) {
    std::string aside;
    const OSStatus err = cf::SetAsideDamagedFile(path_, &aside);
    if (err != noErr) {
      cf::Diagnose("ABAddressBook::save(): cannot keep " + path_ + " aside\n");
      return err;
    }
    cf::Diagnose("ABAddressBook::save(): the damaged " + path_ + " is kept as " + aside + "\n");
  }
  std::vector<VCard> cards;
  cards.reserve(records_.size());
  for (const auto& r : records_) cards.push_back(r->card());
  const std::string text = SerializeVCards(cards);
  const OSStatus err = cf::WriteFileAtomically(
      path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (err != noErr) {
    cf::Diagnose("ABAddressBook::save(): " + path_ + ": cannot be written\n");
    return err;
  }
  // Reached only after a successful write. After a failure the old stamp and removed_ remain, so
  // the next save() can merge again; after success the new stamp lets it recognise its own file.
  damaged_ = false;
  stamp_ = Stamp(path_);
  removed_.clear();
  return noErr;
}

}  // namespace sys
