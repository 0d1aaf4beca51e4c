// The user's preference files: property lists in the user's preferences folder whose
// root is a dictionary, read whole and changed by one locked read-modify-write, as
// several dialogs of several programs may save into one file at once.
#pragma once

#include <functional>

#include "platform/cf/containers.h"
#include "platform/cf/dictionary_file.h"
#include "platform/cf/status.h"

// The property list in file (a plain file name) of the user's preferences folder, with
// mutable containers and leaves; a new empty dictionary when the file is missing, cannot
// be read or holds no dictionary. Returns a new reference; null only when the
// preferences folder is not found or file is not a plain name.
cf::Ref<cf::MutableDictionary> CopyUserPreferences(const cf::String* file);

// Writes plist (a dictionary) as XML into file of the user's preferences folder,
// keeping a file that does not parse aside as NAME.damaged first. True on success; on
// failure says "WriteUserPreferences() failed (N)" on standard error and returns false.
bool WriteUserPreferences(const cf::String* file, const cf::Object* plist);

// Changes file of the user's preferences folder in one locked read-modify-write: edit
// gets the file's root as it is now (empty when the file is missing or damaged) and
// changes what it owns; every other entry is written back as it was read. An edit that
// returns cf::kDictionaryFileUnchanged leaves the file untouched. A damaged file is kept
// aside before it is replaced; a file that cannot be read is never replaced. Returns
// noErr, fnfErr for no preferences folder or a name that is not plain, edit's error,
// ioErr or the write's error; a failed write says "WriteUserPreferences() failed (N)".
[[nodiscard]] OSStatus UpdateUserPreferences(
    const cf::String* file, const std::function<OSStatus(cf::MutableDictionary& root)>& edit);
