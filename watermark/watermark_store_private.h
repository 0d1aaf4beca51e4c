// Pieces of the watermark store shared by its own sources (the store and the transfer of
// watermarks between stores); not for callers outside watermark/.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/containers.h"
#include "platform/cf/dictionary_file.h"
#include "platform/cf/status.h"
#include "watermark/watermark_data.h"

// Returned by an edit that found nothing to change: the store is not rewritten.
inline constexpr OSStatus kStoreUnchanged = cf::kDictionaryFileUnchanged;

using StoreEdit = std::function<OSStatus(cf::MutableDictionary& root)>;

// One locked read-modify-write of the store: reads the root, runs edit on it and, when
// edit returns noErr, writes the whole store anew. A missing or damaged store starts
// from an empty root when startIfMissing is true (a damaged one is kept aside first),
// else the result is fnfErr and nothing is written. A store that exists but cannot be
// read is never replaced. Failures are reported on standard error, as caller() lines.
[[nodiscard]] OSStatus UpdateWatermarkStore(std::string_view caller, const cf::String* file,
                                            bool startIfMissing, const StoreEdit& edit);

// The store's root dictionary, or null when the store is missing, unreadable, does not
// parse or holds no dictionary (the faults said on standard error). Returns a new
// reference.
cf::Ref<cf::MutableDictionary> CopyWatermarkStoreRoot(std::string_view caller,
                                                      const cf::String* file);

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
