// The library of cover-sheet pictures ("com.ombrel.printing.faximage.plist" beside the
// watermark store, in the same form) as the cover sheet setup changes it: each New, Edit
// and Delete is one change of the stored library, so pictures another program added or
// removed meanwhile are kept, and every change stays made whatever the dialog's result.
#pragma once

#include "platform/cf/containers.h"
#include "platform/cf/status.h"
#include "watermark/watermark_data.h"
#include "watermark/watermark_list.h"

// The library's list of names; a new, empty list when it has none (or cannot be read).
// Never null.
cf::Ref<cf::MutableArray> CopyCoverSheetLibrary();

// Fills *record with the picture stored under name, its page set to the cover paper
// (1 Letter, else A4). True when there was one; false with an all-zero record otherwise.
bool LoadCoverSheetPicture(const cf::String* name, int coverSize, WatermarkData* record);

// New: stores record and appends its name to the library. Edit: stores record under its
// (possibly new) name in the place of oldName; the record stored under oldName stays.
// Delete: removes the picture and its name. Each returns what AddWatermark,
// ReplaceWatermark and DeleteWatermark return for the library's file
// (kWatermarkNameTakenErr for a name listed already, paramErr for an empty one), with the
// library's list as stored in *list (optional).
[[nodiscard]] OSStatus NewCoverSheetPicture(const WatermarkData& record,
                                            cf::Ref<cf::MutableArray>* list);
[[nodiscard]] OSStatus EditCoverSheetPicture(const cf::String* oldName, const WatermarkData& record,
                                             cf::Ref<cf::MutableArray>* list);
[[nodiscard]] OSStatus DeleteCoverSheetPicture(const cf::String* name,
                                               cf::Ref<cf::MutableArray>* list);
