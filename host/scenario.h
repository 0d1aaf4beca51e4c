// The print dialog window and the scenario of user actions played into it.
//
// A scenario is the scripted user's text (platform/toolkit/script.h) with the print
// dialog's own verbs added:
//
//   show "Pane"      choose a pane in the dialog's pane menu (a plug-in's title)
//   panel "Panel"    choose a panel in the shown pane's panel chooser (its first popup
//                    that has that item)
//   print            press Print
//   cancel           press Cancel
//
// The dialog runs modally until Print or Cancel ends it; a scenario that ends first, an
// action that cannot be done and actions left after the dialog closed fail the run with
// "FILE:LINE: what".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/plugin_loader.h"

namespace host {

struct ScenarioOptions {
  std::string file;            // the scenario's name in messages
  std::string screenshotsDir;  // empty: no pictures
};

struct ScenarioResult {
  bool printed = false;                  // false: cancelled, or the run failed
  std::string failure;                   // "FILE:LINE: what" when the run failed
  std::vector<std::string> log;          // one line per extension operation ("Title: Open: 0")
  std::vector<std::string> screenshots;  // the pictures written, in order
};

// Shows the print dialog with one pane per plug-in (Prologue, Initialize with the pane,
// Sync to read), plays the scenario, and on Print closes the shown pane and has every
// plug-in write the ticket (Sync) before Terminate; on Cancel nothing is written.
// paramErr with result->failure for a scenario that does not parse; otherwise the first
// failing action's status, or noErr.
[[nodiscard]] OSStatus RunScenario(const std::vector<LoadedPlugIn*>& plugins,
                                   print::Session& session, std::string_view scenario,
                                   const ScenarioOptions& options, ScenarioResult* result);

}  // namespace host
