// The list of watermark names a panel shows, and the changes a user makes to it. Each
// change is one locked edit of the store that re-reads the list there, applies the one
// insertion, rename or removal by name and saves, so names other users added meanwhile
// are kept.
#pragma once

#include <string_view>

#include "platform/cf/containers.h"
#include "platform/cf/status.h"
#include "watermark/watermark_data.h"

// A new watermark's name is already in the list (compared without regard to case).
inline constexpr OSStatus kWatermarkNameTakenErr = -6621;

// True when a and b are the same text without regard to case (full Unicode case folding).
bool WatermarkNamesMatch(std::string_view a, std::string_view b);

// The index of the first name of list matching name without regard to case; -1 for none
// or a null list.
cf::CFIndex FindWatermarkName(const cf::Array* list, std::string_view name);

// The name at index of list, or empty for an index out of range or an entry that is no
// string. Borrowed from the list.
std::string_view WatermarkNameAt(const cf::Array* list, cf::CFIndex index);

// Saves record as a new watermark at the end of the stored list (the store is made when
// missing). paramErr for a record without a name or that cannot be stored (also a name
// that holds a font program or the list), kWatermarkNameTakenErr, or the store's error;
// nothing changes then. On noErr *list (optional) receives a new copy of the list saved.
[[nodiscard]] OSStatus AddWatermark(const cf::String* file, const WatermarkData& record,
                                    cf::Ref<cf::MutableArray>* list);

// Replaces the watermark named oldName by record: the record is saved under its name and,
// when that changed, the old record goes and the list entry is renamed in place. fnfErr
// when the stored list lacks oldName; kWatermarkNameTakenErr when the new name is another
// watermark's; paramErr as for AddWatermark. *list as above.
[[nodiscard]] OSStatus ReplaceWatermark(const cf::String* file, std::string_view oldName,
                                        const WatermarkData& record,
                                        cf::Ref<cf::MutableArray>* list);

// Removes the watermark named name (exactly) from the list and its record from the store.
// noErr also when it was gone already; fnfErr when there is no store. *list as above.
[[nodiscard]] OSStatus DeleteWatermark(const cf::String* file, std::string_view name,
                                       cf::Ref<cf::MutableArray>* list);
