// Parses arbitrary bytes as vCard text. What parses must be written and read back to the
// same properties; it is then opened as an address book and every reading operation runs
// over its persons and groups.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf/diagnostics.h"
#include "platform/system/address_book.h"

namespace {

namespace fs = std::filesystem;

// The entry point holds one static instance, so the folder is made on the first input, shared by
// all later ones and removed when the process exits normally.
struct Folder {
  Folder() {
    // Memory-backed when there is one.
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string pattern = (base / "ombrel-vcard-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the string itself, so the pattern must be writable and
    // root can be taken from it only afterwards.
    if (!mkdtemp(pattern.data())) abort();
    root = pattern;
    cf::SetDiagnosticSink([](std::string_view) {});
  }
  ~Folder() {
    // With an error code remove_all reports a failed deletion instead of throwing, and an
    // exception leaving a destructor would end the process.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string root;
};

// Cards and properties are matched by position, so a changed order counts as a difference. The
// sizes are compared first, which keeps the indexing of b in range.
bool SameProperties(const std::vector<sys::VCard>& a, const std::vector<sys::VCard>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].properties.size() != b[i].properties.size()) return false;
    for (std::size_t j = 0; j < a[i].properties.size(); ++j) {
      const auto& p = a[i].properties[j];
      const auto& q = b[i].properties[j];
      if (p.group != q.group || p.name != q.name || p.rawParams != q.rawParams ||
          p.value != q.value)
        return false;
    }
  }
  return true;
}

void ReadEverything(const sys::ABAddressBook& book) {
  std::size_t sink = 0;
  for (const auto& person : book.people()) {
    sink += person->firstName().value_or("").size() + person->lastName().value_or("").size();
    sink += person->organization().value_or("").size() + person->formattedName().has_value();
    for (const auto& values : {person->phones(), person->emails()}) {
      for (std::size_t i = 0; i < values.count(); ++i)
        sink += values.valueAtIndex(i).size() + values.labelAtIndex(i).size();
      // This is asked even when the count is 0, so a person without phones or emails covers the
      // empty case.
      sink += values.primaryValue().size();
    }
    sink += static_cast<std::size_t>(person->flags());
    sink += person->valueForProperty("com.ombrel.mailbox").value_or("").size();
    sink += book.groupsOfRecord(person.get()).size();
  }
  for (const auto& group : book.groups()) {
    sink += group->name().size() + book.membersOfGroup(group.get()).size();
    for (const auto& id : group->memberIds()) sink += book.recordForUniqueId(id) != nullptr;
  }
  sink += book.searchPeople("a", sys::ABSearchComparison::kContainsCaseInsensitive).size();
  sink += book.me() != nullptr;
  if (sink == 0xFFFFFFFF) abort();  // keeps the reads from being optimised away
}

// The book's indexed lookups against a scan of its groups.
void CheckLookups(const sys::ABAddressBook& book) {
  const auto groups = book.groups();
  for (const auto& person : book.people()) {
    // Both lists hold pointers and are compared in order: the lookup must return the very same
    // group objects, in the order of groups().
    std::vector<const sys::ABGroup*> expected, found;
    for (const auto& group : groups) {
      const auto ids = group->memberIds();
      // A group is expected once even if its member list names the person twice.
      if (std::find(ids.begin(), ids.end(), person->uniqueId()) != ids.end())
        expected.push_back(group.get());
    }
    for (const auto& group : book.groupsOfRecord(person.get())) found.push_back(group.get());
    if (found != expected) abort();
    const auto again = book.recordForUniqueId(person->uniqueId());
    // A lookup that finds nothing is let through; only a record with a different id aborts.
    if (again && again->uniqueId() != person->uniqueId()) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<sys::VCard> cards;
  std::string error;
  if (sys::ParseVCards(text, &cards, &error) != noErr) {
    if (error.empty()) abort();  // every refusal says why
    return 0;
  }
  std::vector<sys::VCard> again;
  if (sys::ParseVCards(sys::SerializeVCards(cards), &again, &error) != noErr ||
      !SameProperties(cards, again))
    abort();

  const std::string path = folder.root + "/contacts.vcf";
  // The stream is a temporary, closed at the end of this statement, so the whole text is in the
  // file before Open reads it. The input is written, not its serialised form, so the book must
  // accept whatever ParseVCards accepted.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  OSStatus status = noErr;
  auto book = sys::ABAddressBook::Open(path, &status);
  if (!book || status != noErr) abort();
  ReadEverything(*book);
  CheckLookups(*book);
  // The index follows the book as records and members go.
  const auto people = book->people();
  const auto groups = book->groups();
  // With a single person and a single group, front and back are the same, so the membership is
  // added and then taken out again. Refusals of these two calls are ignored, unlike those of the
  // removals further down.
  if (!people.empty() && !groups.empty()) {
    (void)groups.back()->addMember(people.front().get());
    (void)groups.front()->removeMember(people.back().get());
    CheckLookups(*book);
    // The person goes first, while the groups still exist, and then the first group; the last
    // check compares the lookups with what is left.
    if (book->remove(people.front().get()) != noErr || book->remove(groups.front().get()) != noErr)
      abort();
    CheckLookups(*book);
  }
  return 0;
}
