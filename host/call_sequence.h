// Driving loaded extensions through the print dialog's call sequence, without a user.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_loader.h"

namespace host {

// Builds the print dialog (not shown) with a pane for each plug-in, as a scenario's
// dialog: Prologue, Initialize with the pane and Sync to read the ticket; then shows
// each plug-in's pane in turn (Open, GetSummaryText, Close) and prints: the dialog
// writes its copies, every plug-in writes the ticket (Sync) and is ended (Terminate).
// Operations an extension leaves empty are skipped; a failing Prologue or Initialize
// leaves that plug-in out. Each operation adds one line to *log ("Title: Open: 0").
// Returns noErr when every operation succeeded, else the first error.
[[nodiscard]] OSStatus RunCallSequence(const std::vector<LoadedPlugIn*>& plugins,
                                       print::Session& session, std::vector<std::string>* log);

}  // namespace host
