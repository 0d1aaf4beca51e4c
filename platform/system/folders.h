// Where the system keeps its files: the shared application-support folder and the
// user's preferences folder. Both are settings, so tests and sites can move them.
#pragma once

#include <string>

namespace sys {

// The application-support folder shared by all users: $OMBREL_SUPPORT_DIR when it is
// set, else /var/lib. Empty when the variable holds something other than an absolute
// path. The folder itself may not exist.
std::string SharedSupportFolderPath();

// The current user's preferences folder: $OMBREL_PREFERENCES_DIR when it is set (empty
// unless it is an absolute path), else $XDG_CONFIG_HOME when that is an absolute path,
// else .config in the user's home folder ($HOME, else the password database). Empty
// when no home folder is known. The folder itself may not exist.
std::string UserPreferencesFolderPath();

}  // namespace sys
