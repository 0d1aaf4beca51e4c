/*
 * Builds the dialog, then shows and summarizes each pane from index 1 on and finishes as printed;
 * a build error returns early, later ones surface through firstError.
 */
#include "host/call_sequence.h"

#include "host/print_dialog.h"

namespace host {

OSStatus RunCallSequence(const std::vector<LoadedPlugIn*>& plugins, print::Session& session,
                         std::vector<std::string>* log) {
  std::vector<std::string> ignored;
  PrintDialog dialog(session, log ? log : &ignored);
  if (OSStatus err = dialog.build(plugins)) return err;
  for (std::size_t i = 1; i < dialog.paneCount(); ++i) {
    dialog.showPane(i);
    dialog.summarize();
  }
  dialog.finish(true);
  return dialog.firstError();
}

}  // namespace host
