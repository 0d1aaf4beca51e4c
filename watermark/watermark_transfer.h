// Carrying watermarks from one computer's store to another's. An export has the store's
// own layout (a list of names, one record per name, the font programs they use), so a
// site can give every computer the same watermarks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/containers.h"
#include "platform/cf/status.h"

// A new dictionary in the store's layout holding the records named in names (every name of
// the store's list when names is null, every record when the store has no list), those
// names as its list and the font programs the records use. Names without a record are
// left out and added to *missing (when not null). Returns noErr, paramErr for a null
// argument, or fnfErr when the store is missing or cannot be read.
[[nodiscard]] OSStatus CopyWatermarkExport(const cf::String* file, const cf::Array* names,
                                           cf::Ref<cf::MutableDictionary>* exported,
                                           std::vector<std::string>* missing);

struct WatermarkImport {
  int records = 0;      // records stored
  int fonts = 0;        // font programs stored
  int names = 0;        // names appended to the store's list
  std::string problem;  // why the import was refused
};

// An export checked whole, ready to merge into a store: its records in their stored
// form, its font programs, and the names for the store's list in the export's order.
struct WatermarkImportSet {
  std::vector<std::pair<std::string, cf::Ref<cf::MutableDictionary>>> records;
  std::vector<std::pair<std::string, cf::Ref<const cf::Data>>> fonts;
  std::vector<std::string> order;
};

// Checks every entry of an export (a property list already read) into *set, touching no
// store: each record has every key of its kind and is named by its text or its file, each
// font program is named and not empty, the list names only records of the file. Returns
// noErr, or paramErr with the first fault in *problem (optional) and *set left empty.
[[nodiscard]] OSStatus CheckWatermarkExport(const cf::Object* exported, WatermarkImportSet* set,
                                            std::string* problem);

// The import file as ombrel-watermarks reads it: parses the bytes of an XML property list
// and checks it as CheckWatermarkExport does. Returns noErr; coreFoundationUnknownErr for
// bytes that are not a property list; paramErr for an export with a fault; the reason in
// *problem (optional).
[[nodiscard]] OSStatus ParseWatermarkImport(std::span<const std::uint8_t> xml,
                                            WatermarkImportSet* set, std::string* problem);

// Merges a checked set into the store in one step: records and font programs replace
// those of the same name and names not yet in the store's list are appended to it. A name
// that holds an entry of another kind in the store refuses the whole set (paramErr, the
// reason in result->problem) and leaves the store untouched. Other errors are those of
// reading or writing the store.
[[nodiscard]] OSStatus MergeWatermarkImport(const cf::String* file, const WatermarkImportSet& set,
                                            WatermarkImport* result);

// CheckWatermarkExport, then MergeWatermarkImport: an export with any fault is refused
// whole (paramErr, the reason in result->problem) and the store is left untouched.
[[nodiscard]] OSStatus ImportWatermarks(const cf::String* file, const cf::Object* exported,
                                        WatermarkImport* result);
