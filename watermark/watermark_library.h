// A library of named watermarks as its dialogs change it: one picture or text added,
// renamed or removed at a time, each change applied to the list of names and the records
// as they are in the store at that moment (under the store's lock), never by saving a
// list held in memory. So what another program added or removed since the dialog read
// the list is kept, and no name is listed twice. Works on either store file (the
// watermarks or the cover-sheet pictures).
#pragma once

#include "platform/cf/containers.h"
#include "platform/cf/status.h"
#include "watermark/watermark_data.h"

// A name the library's list already holds (the platform's duplicate-name code).
inline constexpr OSStatus kWatermarkNameTakenErr = -48;

// The library after a change: its list of names as stored (strings only, in list order),
// and the list index of the name the change added or renamed (-1 for a removal). Filled
// in whenever the store was read, a refused change included; list is null when the store
// could not be read or the change could not be written.
struct WatermarkLibraryState {
  cf::Ref<cf::MutableArray> list;
  long index = -1;
};

// Stores record under its name and appends the name to the list, in one step. Returns
// noErr with the library in *state (optional); paramErr for a record without a name, with
// text that is not UTF-8 or numbers that are not finite, or a name that holds the list or
// a font program; kWatermarkNameTakenErr, with nothing changed, when the list holds the
// name already; or the error of reading or writing the store.
[[nodiscard]] OSStatus AddWatermarkToLibrary(const cf::String* file, const WatermarkData& record,
                                             WatermarkLibraryState* state);

// Stores record under its name and puts that name in the list where oldName stands, in
// one step. The record of oldName stays in the store unless removeOld is true (and the
// name changed). Returns noErr with the library in *state (optional); fnfErr, with
// nothing changed, when the store or its list no longer holds oldName; paramErr as for
// AddWatermarkToLibrary or a null oldName; kWatermarkNameTakenErr when another entry of
// the list holds the new name.
[[nodiscard]] OSStatus RenameWatermarkInLibrary(const cf::String* file, const cf::String* oldName,
                                                const WatermarkData& record, bool removeOld,
                                                WatermarkLibraryState* state);

// Removes the record stored under name and the name from the list, in one step; noErr
// (with nothing written) when neither holds it any longer. Returns noErr with the library
// in *state (optional); fnfErr when the store is missing or damaged; paramErr for a null
// or empty name or one that holds a font program; or the error of writing the store.
[[nodiscard]] OSStatus RemoveWatermarkFromLibrary(const cf::String* file, const cf::String* name,
                                                  WatermarkLibraryState* state);
