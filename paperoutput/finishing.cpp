// Finishing in the Paper/Output panel: where its state, controls, menu marks, summary
// and pictures join the panel. The panel carries the finishing state as the ticket gave
// it; until the finishing choices are offered here, the finishing controls of the layout
// stay as the layout has them and nothing of finishing is written.
#include "paperoutput/paper_output_private.h"

void ReadFinishingState(PaperOutputContext*, const print::Ticket*) {}

void WriteFinishingState(PaperOutputContext*, print::Ticket*) {}

void BuildFinishingControls(PaperOutputContext*) {}

void MarkFinishingMenu(PaperOutputContext*) {}

void FillFinishingSummary(PaperOutputContext*) {}

const char* FinishingPictureName(const PaperOutputContext*, const toolkit::View*) {
  return "";
}

bool HandleFinishingControlHit(PaperOutputContext*, toolkit::View*) {
  return false;
}

bool HandleFinishingCommand(PaperOutputContext*, FourCharCode) {
  return false;
}
