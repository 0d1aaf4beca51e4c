// Help pages of a bundle's help book as files, opened in the user's browser.
#pragma once

#include <string>

#include "platform/toolkit/view.h"

namespace host {

// The file a help request stands for, inside the book's folder: the page (a relative
// path without ".." parts), else for an anchor lookup the first page, in name order,
// that defines the anchor (id= or name=), else the start page (index.html or
// index.htm). Empty, with one line in *error, when there is no such file.
std::string HelpFileForRequest(const toolkit::HelpRequest& request, std::string* error);

// Opens the request's file (at its anchor) with sys::OpenURL. fnfErr, with the reason in
// *error, when there is no file; otherwise OpenURL's result.
[[nodiscard]] OSStatus OpenHelpRequest(const toolkit::HelpRequest& request, std::string* error);

}  // namespace host
