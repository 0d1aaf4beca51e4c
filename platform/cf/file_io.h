// Whole-file reads and never-half-written file writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/cf/status.h"

namespace cf {

// Reads the whole file. Returns noErr, fnfErr when it does not exist, or ioErr.
[[nodiscard]] OSStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);

// Writes bytes to a temporary file beside path and renames it over path, so a reader
// sees the old file or the new one, never a part. The new file gets the permission
// bits mode (0644: readable by everyone who may print, as the shared stores must be).
// Returns noErr or ioErr.
[[nodiscard]] OSStatus WriteFileAtomically(const std::string& path,
                                           std::span<const std::uint8_t> bytes,
                                           unsigned mode = 0644);

// Keeps a file that cannot be parsed aside before anything replaces it: renames it to
// path + ".damaged", or ".damaged.1", ".damaged.2" ... so an earlier one is never
// overwritten. The new name goes to *aside. Returns noErr, fnfErr or ioErr.
[[nodiscard]] OSStatus SetAsideDamagedFile(const std::string& path, std::string* aside);

// Creates the folder and its missing parents. Returns noErr or ioErr.
[[nodiscard]] OSStatus CreateFolder(const std::string& path);

}  // namespace cf
