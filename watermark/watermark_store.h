// The watermark store: one XML property list in the Ombrel folder of the shared
// application-support folder, holding the list of watermark names, one record per name
// and the Type 42 font programs of watermark fonts. Whatever prints a job reads it, so
// its file names, keys and value types are fixed. The cover-sheet pictures of the fax
// dialogs live in a second file of the same form.
//
// Every change is one locked read-modify-write of the whole file, written to a new file
// that replaces the old one. Only the entries a change touches are parsed and written
// anew; the others are copied as they were read, so a save costs about what copying the
// file costs. A store that does not parse is kept aside as NAME.damaged before a new one
// replaces it. Failures are reported on standard error.
//
// The Ombrel folder, when this code makes it, is group-writable and set-group-ID (02775)
// and the store and lock files in it are 0664, whatever the umask: every member of the
// folder's group may save, and new files take the folder's group.
#pragma once

#include <string>

#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"
#include "platform/cf/status.h"
#include "watermark/user_preferences.h"
#include "watermark/watermark_data.h"

inline constexpr char kWatermarkStoreFile[] = "com.ombrel.printing.watermarks.plist";
inline constexpr char kFaxImageStoreFile[] = "com.ombrel.printing.faximage.plist";
// The root key of the list of names, in menu order.
inline constexpr char kWatermarkListKey[] = "WatermarkListEntries";

// The path of file (a plain file name, never a path) in the Ombrel folder, creating the
// folder when missing. Returns a new reference, or null when the support folder is not
// found, the folder cannot be created or file is not a plain name.
cf::Ref<cf::String> CopyPreferenceFileURL(const cf::String* file);

// The whole store parsed, with mutable containers and leaves. Returns a new reference, or
// null when the file is missing, unreadable or does not parse (the last said on standard
// error).
cf::Ref<cf::Object> CopyXMLData(const cf::String* file);

// True with a new array of the stored names in *list; false when the store has no list.
bool loadWatermarkList(const cf::String* file, cf::Ref<cf::MutableArray>* list);

// Stores list (an array of strings) as the list of names. Does nothing for a null
// argument. Returns noErr, paramErr, or the error of reading or writing the store.
[[nodiscard]] OSStatus saveWatermarkList(const cf::String* file, const cf::Array* list);

// Fills *record from the record stored under name and returns true; a key missing from
// the stored record leaves its field as it was. When there is no such record, zero-fills
// *record and returns false.
bool loadWatermarkData(const cf::String* file, const cf::String* name, WatermarkData* record);

// Stores *record under its name, replacing a record of that name; the list is not
// changed. Returns noErr; paramErr for a record without a name, with text that is not
// UTF-8 or numbers that are not finite, and for a name that holds the list or a font
// program; or the error of reading or writing the store.
[[nodiscard]] OSStatus saveWatermarkData(const cf::String* file, const WatermarkData* record);

// Removes the record stored under name (and nothing else). Returns noErr (also when there
// was no such record); fnfErr, with nothing done, when the store is missing or damaged;
// paramErr for a name that holds the list or a font; or the error of writing the store.
[[nodiscard]] OSStatus removeWatermarkData(const cf::String* file, const cf::String* name);

// Stores data (a Type 42 font program) under the font's PostScript name, replacing an
// earlier program. Does nothing when the store is missing or damaged (fnfErr). Returns
// noErr; paramErr for a null argument, an empty name or a name that holds a watermark or
// the list; or the error of reading or writing the store.
[[nodiscard]] OSStatus storeFontData(const cf::String* file, const cf::String* fontName,
                                     const cf::Data* data);

// Appends the font program stored under fontName to *data; true when there was one.
bool loadFontData(const cf::String* file, const cf::String* fontName, cf::MutableData* data);

// Writes the three built-in text watermarks, their texts taken from the bundle's
// Localizable table ("STRING NOT FOUND" when missing or without a bundle), and the list
// of their names into the watermark store. Returns noErr or the first failure.
[[nodiscard]] OSStatus CreateDefaultWatermarks(const cf::Bundle* bundle);
