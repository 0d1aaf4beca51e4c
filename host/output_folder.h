// Folders a run writes numbered files into (pictures, preview documents).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/cf/status.h"

namespace host {

// Makes folder (and its parents) and removes the regular files in it that ours (may be
// empty: none) says an earlier run wrote there, so old files never sit beside new ones;
// other files stay.
// ioErr with *why naming the folder or file (what says what the folder holds, "the
// pictures'") when it cannot be made, read or cleared, or is no folder.
[[nodiscard]] OSStatus PrepareOutputFolder(const std::string& folder,
                                           const std::function<bool(const std::string&)>& ours,
                                           std::string_view what, std::string* why);

}  // namespace host
