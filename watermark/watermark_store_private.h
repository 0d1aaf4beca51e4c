// Pieces of the watermark store shared by its own sources (the store and the transfer of
// watermarks between stores); not for callers outside watermark/.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cf/containers.h"
#include "platform/cf/dictionary_file.h"
#include "platform/cf/plist.h"
#include "platform/cf/status.h"
#include "watermark/watermark_data.h"

// Returned by an edit that found nothing to change: the store is not rewritten.
inline constexpr OSStatus kStoreUnchanged = cf::kDictionaryFileUnchanged;

// The store as one operation sees it: the entries of its root dictionary, each parsed only
// when it is asked for. A store in the form the writer gives it (every store this code
// wrote) is indexed and edited in place: a save writes the entries it changes anew and
// copies the others as they were read. Any other store is parsed whole and rewritten whole
// in the writer's form, as every store used to be. Either way the file written is the
// same. Not copyable: the index borrows from the bytes it holds.
class StoreRoot {
 public:
  enum class ReadResult { kRead, kNotAPropertyList, kNotADictionary };

  StoreRoot() = default;
  StoreRoot(StoreRoot&&) = default;
  StoreRoot& operator=(StoreRoot&&) = default;
  StoreRoot(const StoreRoot&) = delete;
  StoreRoot& operator=(const StoreRoot&) = delete;

  // Takes the bytes of a store file; an empty root and the parser's reason in *reason
  // when they are not a property list or its root is no dictionary.
  ReadResult Read(std::vector<std::uint8_t> bytes, std::string* reason);

  // The kind of the entry under key, found without parsing it; none when there is none.
  std::optional<cf::TypeID> kind(std::string_view key) const;
  // The value under key, parsed when first asked for, or null. Borrowed: valid until key
  // is set or removed.
  const cf::Object* get(std::string_view key);
  template <class T>
  const T* get(std::string_view key) {
    return cf::Cast<T>(get(key));
  }
  // Stores value (retained) under key; a null value removes the entry.
  void set(std::string_view key, const cf::Object* value);
  void remove(std::string_view key) { set(key, nullptr); }
  // Every key in key order, with the kind of its value.
  std::vector<std::pair<std::string_view, cf::TypeID>> keys() const;
  // The whole root, every entry parsed. Returns a new reference.
  cf::Ref<cf::MutableDictionary> CopyDictionary();
  // Writes the root with the changes made to it, as PropertyListWriteToFile writes.
  [[nodiscard]] OSStatus Write(const std::string& path, std::string* reason, unsigned mode) const;

 private:
  std::vector<std::uint8_t> bytes_;  // of an indexed store
  cf::PropertyListEntries index_;
  cf::PropertyListChanges changes_;  // every entry, for a store parsed whole
  std::map<std::string, cf::Ref<cf::Object>, std::less<>> parsed_;  // of index_ entries
};

using StoreEdit = std::function<OSStatus(StoreRoot& root)>;

// One locked read-modify-write of the store: reads the root, runs edit on it and, when
// edit returns noErr, writes the store anew. A missing or damaged store starts from an
// empty root when startIfMissing is true (a damaged one is kept aside first), else the
// result is fnfErr and nothing is written. A store that exists but cannot be read is never
// replaced. Failures are reported on standard error, as caller() lines.
[[nodiscard]] OSStatus UpdateWatermarkStore(std::string_view caller, const cf::String* file,
                                            bool startIfMissing, const StoreEdit& edit);

// Reads the store's root into *root; false when the store is missing, unreadable, does
// not parse or holds no dictionary (the faults said on standard error).
bool CopyWatermarkStoreRoot(std::string_view caller, const cf::String* file, StoreRoot* root);

// The store's root for a tool that words its own lines: nothing is said on standard
// error and the folder is never created. Returns noErr with the root in *root; fnfErr
// when there is no store yet; ioErr when it cannot be read; coreFoundationUnknownErr when
// it does not parse or holds no dictionary; paramErr for a null root, a file that is not a
// plain name or a support folder that is not found. On failure *problem (optional) names
// the file and the fault; *path (optional) gets the store's path whenever it is known.
[[nodiscard]] OSStatus ReadWatermarkStore(const cf::String* file, StoreRoot* root,
                                          std::string* path, std::string* problem);

// The export of a store's root already read (see CopyWatermarkExport): only the records
// it holds are parsed. Returns a new reference; never null.
cf::Ref<cf::MutableDictionary> CreateWatermarkExport(StoreRoot& store, const cf::Array* names,
                                                     std::vector<std::string>* missing);

// The names of a store's records: those of its list that have a record, in the list's
// order, then the records the list leaves out, in name order. Parses only the list.
std::vector<std::string> WatermarkNames(StoreRoot& store);

// The stored form of a record: every key of a watermark dictionary. Null (with the fault
// in *problem) for text that is not UTF-8 or numbers a property list cannot hold.
cf::Ref<cf::MutableDictionary> CreateWatermarkDictionary(const WatermarkData& record,
                                                         std::string* problem);

// Copies the entries of a stored record into *record; keys that are missing or hold a
// value of the wrong kind leave their field as it was and are named in *problems (when
// not null). Sets isText from the texts.
void FillWatermarkData(const cf::Dictionary& stored, WatermarkData* record,
                       std::vector<std::string>* problems);

// Every key of a watermark dictionary, in the order of the record.
const std::vector<std::string_view>& WatermarkDictionaryKeys();

// Quotes a name for a diagnostic line.
std::string Quoted(std::string_view text);
