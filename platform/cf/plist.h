// XML property lists: reading into values with mutable containers and leaves, writing.
//
// Reading and writing give the same numbers in every process locale. Integers are 64-bit
// signed; reals are doubles; dates are kept to the microsecond.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/object.h"
#include "platform/cf/status.h"

namespace cf {

// Parses an XML property list. Returns a new reference, or null with a one-line reason
// in *error (when error is not null) for anything that is not a well-formed plist.
Ref<Object> PropertyListCreateFromXMLData(std::span<const std::uint8_t> xml, std::string* error);

// The XML text of value; empty with a reason in *error when value holds something a
// property list cannot (a UUID, a bundle, nesting deeper than 512, a date out of range).
std::optional<std::string> PropertyListCreateXMLData(const Object* value, std::string* error);

// Reads and parses the file at path. Returns a new reference or null; *status (optional)
// is fnfErr for a missing file, ioErr for a read failure, coreFoundationUnknownErr for
// data that does not parse (with the reason, naming the file, in *error).
Ref<Object> PropertyListCreateFromFile(const std::string& path, OSStatus* status,
                                       std::string* error);

// Writes value as XML to path through WriteFileAtomically (file_io.h): the old file
// survives any failure, only a regular file or a new name is replaced, and the file gets
// the permission bits mode. Returns noErr, paramErr for a value a property list cannot
// hold, notAFileErr or ioErr, with the reason in *error.
[[nodiscard]] OSStatus PropertyListWriteToFile(const Object* value, const std::string& path,
                                               std::string* error, unsigned mode = 0644);

// The entries of an XML property list whose root is a dictionary, found in its text
// without building a value. Only a text exactly as PropertyListCreateXMLData writes it is
// indexed: the writer's layout, keys in order at every level, and every value in the one
// form the writer gives it. Such a text is what writing its parsed value again gives, so
// an entry copied unchanged into a new text needs neither parsing nor writing.
class PropertyListEntries {
 public:
  struct Entry {
    std::string key;
    TypeID type;                         // of the value
    std::span<const std::uint8_t> text;  // the key's line through the value's last line
  };

  // Indexes xml, which must outlive the index. False, with no entries, when xml is not a
  // dictionary in the writer's form (parse it whole then; it may still be a property
  // list). Linear in the size of xml.
  [[nodiscard]] bool Index(std::span<const std::uint8_t> xml);

  // The entries in key order.
  const std::vector<Entry>& entries() const { return entries_; }
  // The entry for key, or null. Borrowed.
  const Entry* Find(std::string_view key) const;
  // The entry's value, parsed with mutable containers and leaves. Returns a new
  // reference, or null with a reason in *error.
  static Ref<Object> CopyValue(const Entry& entry, std::string* error);

 private:
  std::vector<Entry> entries_;
};

// The new values of a dictionary's entries by key; a null value removes the entry.
using PropertyListChanges = std::map<std::string, Ref<const Object>, std::less<>>;

// Writes, as PropertyListWriteToFile does (atomically, with mode), the dictionary of
// `entries` (none: an empty one) with `changes` made to it, byte for byte what
// PropertyListWriteToFile writes for that dictionary. Unchanged entries are copied from
// their text; each changed one is written on its own, so the time is linear in the
// size of the file. Returns noErr, paramErr for a value a property list cannot hold,
// notAFileErr or ioErr, with the reason in *error.
[[nodiscard]] OSStatus PropertyListWriteEditedToFile(const PropertyListEntries& entries,
                                                     const PropertyListChanges& changes,
                                                     const std::string& path, std::string* error,
                                                     unsigned mode = 0644);

}  // namespace cf
