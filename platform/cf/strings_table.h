// Strings tables: the `"key" = "value";` text files of localised texts.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/cf/status.h"

namespace cf {

using StringsTable = std::map<std::string, std::string, std::less<>>;

// Parses UTF-8 text of entries `"key" = "value";` (or `"key";`, which maps the key to
// itself), with C and C++ comments, the escapes \" \\ \n \t \r \a \b \f \v \0NN and
// \UXXXX, and unquoted words of letters, digits and _ . - $ : /. A later entry for a key
// replaces an earlier one. On the first fault returns false with its 1-based line in
// *line and a reason in *message, and leaves *table unchanged; text that is not UTF-8
// fails at the line of its first byte that is not.
bool ParseStringsTable(std::string_view text, StringsTable* table, int* line, std::string* message);

// Reads and parses the file at path. On failure returns fnfErr, ioErr or
// coreFoundationUnknownErr, with "path:line: reason" (or "path: reason") in *error.
[[nodiscard]] OSStatus LoadStringsTable(const std::string& path, StringsTable* table,
                                        std::string* error);

}  // namespace cf
