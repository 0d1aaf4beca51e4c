// The PPD constraints a ticket's choices break, as the printer's driver would find them.
#pragma once

#include <string>
#include <vector>

#include "platform/cf/containers.h"

namespace host {

// One broken constraint: two options whose chosen choices the PPD says cannot go
// together.
struct PPDConflict {
  std::string option1, choice1, option2, choice2;
};

// Opens the PPD at path with libcups, marks its defaults and then every entry of
// choices (main keyword to choice keyword, as a ticket's PPD dictionary holds them;
// entries the PPD does not have are skipped), and answers each *UIConstraints pair whose
// two options are both marked as it forbids (a constraint without a choice forbids any
// choice but None, False and Off), once per pair. False with *error when the PPD cannot
// be opened.
bool FindPPDConflicts(const std::string& ppdPath, const cf::Dictionary* choices,
                      std::vector<PPDConflict>* conflicts, std::string* error);

}  // namespace host
