// The Paper/Output panel's event handling: control hits and commands of its pane, and
// the pictures beside the job type, two-sided and colour choices.
#include "controls/image_import.h"
#include "paperoutput/paper_output_private.h"
#include "platform/toolkit/actions.h"
#include "shell/view_utilities.h"
#include "stock/separators.h"
#include "stock/stock_menus.h"

namespace {

// Copies the popup's value into the job type, then brings the Setup button into line with it.
// UpdateSetupButton must run before the button is tested, or the test would answer for the
// previous job type. For example, 6 (secure) enables the button and so its dialog opens at once,
// while 1 (normal) stops after the redraw.
void ChooseJobType(PaperOutputContext* context) {
  PaperOutputControls& c = context->controls;
  context->jobType = GetPopupButtonTicketValue(c.jobTypePopup);
  UpdateSetupButton(context);
  if (c.jobTypePicture) c.jobTypePicture->redraw();
  // A job type that needs more than its name opens its setup at once.
  if (c.setupButton && c.setupButton->isLatentlyEnabled())
    (void)toolkit::SendControlHit(c.setupButton);
}

// Finds the control by comparing pointers. The caller passes no null control, so a field whose
// view was not built cannot match. A choice changes only the panel's state here; the ticket gets
// it when SyncPaperOutputToTicket runs.
void ControlHit(PaperOutputContext* context, toolkit::View* control) {
  PaperOutputControls& c = context->controls;
  if (control == c.jobTypePopup) {
    ChooseJobType(context);
  } else if (control == c.setupButton) {
    RunJobTypeSetup(context);
  } else if (control == c.twoSidedPopup) {
    // The state is set before the redraw because the picture is chosen from context->duplex, not
    // from the popup.
    context->duplex = GetPopupButtonTicketValue(control);
    if (c.twoSidedPicture) c.twoSidedPicture->redraw();
  } else if (control == c.colorPopup) {
    context->outputColor = GetPopupButtonTicketValue(control);
    if (c.colorPicture) c.colorPicture->redraw();
  } else if (control == c.destinationPopup) {
    context->outputBin = GetPopupButtonTicketValue(control);
  } else {
    (void)HandleFinishingControlHit(context, control);
  }
}

void RunSeparators(PaperOutputContext* context) {
  // The dialog works on a plain pointer to the stock, so an empty one is made for a panel that has
  // none yet.
  if (!context->separatorStock) context->separatorStock = std::make_unique<Stock>();
  std::int16_t result = kSeparatorsDialogCancel;
  if (RunModalSeparatorsDialog(context->bundle, &context->separatorType,
                               context->separatorStock.get(), &result) != noErr)
    return;
  // A cancelled dialog leaves the summary text as it is; only OK can have changed the separators
  // line.
  if (result == kSeparatorsDialogOK) ShowPaperSummary(context);
}

void Command(PaperOutputContext* context, const toolkit::Event* event) {
  const FourCharCode command = event->command;
  switch (command) {
    case kCoversCommand:
      RunCoversSetup(context);
      break;
    case kSeparatorsCommand:
      RunSeparators(context);
      break;
    // Other stock types need nothing more here, since only transparency stock has a separators
    // line in the summary.
    case kStockTypeCommand:
      // The stock menu has shown the new summary; transparencies add their separators.
      if (context->controls.paperSummary && context->jobLevelStock &&
          context->jobLevelStock->type() == kTransparencyStockType)
        (void)AppendSeparatorSummary(context->controls.paperSummary, context->bundle,
                                     context->separatorType, context->separatorStock.get());
      break;
    default:
      (void)HandleFinishingCommand(context, command, event->menu, event->commandMenuItem);
      break;
  }
  // This refresh follows every command, including those handled by other code, so the menu marks,
  // the summary and the picture keep up with whatever the command changed.
  MarkFinishingMenu(context);
  FillFinishingSummary(context);
  if (context->controls.finishingPicture) context->controls.finishingPicture->redraw();
}

// The job-type picture follows what the popup shows, while the two-sided and colour pictures
// follow the stored state. A view that is none of these three is passed on as a finishing picture.
std::string PictureName(const PaperOutputContext* context, const toolkit::View* picture) {
  const PaperOutputControls& c = context->controls;
  if (picture == c.jobTypePicture)
    return c.jobTypePopup ? JobTypePictureName(GetPopupButtonTicketValue(c.jobTypePopup)) : "";
  if (picture == c.twoSidedPicture)
    return TwoSidedPictureName(context->bookletLayout, context->duplex);
  if (picture == c.colorPicture) return OutputColorPictureName(context->outputColor);
  return FinishingPictureName(context, picture);
}

}  // namespace

// userData is the panel's context. An event that is neither a control hit with a control nor a
// processed command changes nothing.
OSStatus pdeShellPaperOutputEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                         void* userData) {
  auto* context = static_cast<PaperOutputContext*>(userData);
  if (!context || !event) return toolkit::eventNotHandledErr;
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit && event->control)
    ControlHit(context, event->control);
  else if (event->eventClass == toolkit::kEventClassCommand &&
           event->kind == toolkit::kEventCommandProcess)
    Command(context, event);
  // Every case lets the event go on to the dialog's own handlers.
  return toolkit::eventNotHandledErr;
}

OSStatus pdeShellPaperOutputDrawIconEventHandler(toolkit::EventHandlerCallRef,
                                                 toolkit::Event* event, void* userData) {
  auto* context = static_cast<PaperOutputContext*>(userData);
  if (!context || !event || !event->control || !event->context) return toolkit::eventNotHandledErr;
  // An empty name means the choice has no picture, so nothing is drawn. A hidden view is skipped
  // as well, even when it has a name.
  const std::string name = PictureName(context, event->control);
  if (!name.empty() && event->control->isVisible())
    (void)DrawImage(name.c_str(), event->control, false, event->context);
  return toolkit::eventNotHandledErr;
}
