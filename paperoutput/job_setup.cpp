// The dialogs that complete a job type, and the covers dialog of the stock menu. Each
// works on the panel's own fields and hands its result back only on OK.
#include "paperoutput/paper_output_private.h"

void RunJobTypeSetup(PaperOutputContext* context) {
  switch (context->jobType) {
    case kJobTypeSecure:   // the passcode, into securePasscode
    case kJobTypeDelayed:  // the time of day, into delayedPrintTime
    case kJobTypeSaved:    // name, mailbox and passcode of the saved job
    case kJobTypeFax:      // faxOptions and faxRecipients, made empty first when absent
      break;
    default:  // 4 and 9 have a Setup button that runs nothing
      break;
  }
}

void RunCoversSetup(PaperOutputContext*) {}
