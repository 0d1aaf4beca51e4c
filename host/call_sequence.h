// Driving a loaded extension through the print dialog's call sequence.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_loader.h"

namespace host {

// Calls Prologue, Initialize (with parentPane and the session), Sync to read the ticket,
// Open, Close, Sync to write the ticket, and Terminate, as a dialog does for one pane
// shown once and then printed. Operations the extension leaves empty are skipped. A
// failing Prologue or Initialize ends the sequence (Terminate still follows a started
// Initialize). Each step adds one line to *log ("Sync(write): 0"). Returns the first
// error, or 0.
OSStatus RunCallSequence(const LoadedPlugIn& plugin, print::Session& session,
                         print::ControlRef parentPane, std::vector<std::string>* log);

}  // namespace host
