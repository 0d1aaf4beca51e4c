// Opening a URL with the user's preferred application (a help page in the browser).
#pragma once

#include <string>
#include <string_view>

#include "platform/cf/status.h"

namespace sys {

// Runs the URL opener with url as its only argument and waits for it: the program named
// by $OMBREL_URL_OPENER when that is set (tests point it at a recorder), else xdg-open.
// The program is started directly with an argument vector, never through a shell, so
// nothing in the URL is interpreted. paramErr for an empty URL, one that starts with '-'
// (it would read as an option) or one holding control characters; fnfErr when the
// program cannot be started; ioErr when it ends with a failure; else noErr.
[[nodiscard]] OSStatus OpenURL(std::string_view url);

// text with every byte outside letters, digits and "-._~" written as %XX, so it can
// stand as one part of a URL whatever it holds.
std::string PercentEncode(std::string_view text);

// The file: URL of an absolute path, every byte outside letters, digits, "-._~/" written
// as %XX, with "#fragment" added when fragment is not empty (encoded the same way).
// Empty for a path that is not absolute.
std::string FileURLForPath(std::string_view path, std::string_view fragment = {});

}  // namespace sys
