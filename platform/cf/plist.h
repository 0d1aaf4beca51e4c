// XML property lists: reading into values with mutable containers and leaves, writing.
//
// Reading and writing give the same numbers in every process locale. Integers are 64-bit
// signed; reals are doubles; dates are kept to the microsecond.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

}  // namespace cf
