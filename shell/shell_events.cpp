// The shell's event handler: panel switching, help, and the Print check.
#include "platform/toolkit/modal.h"
#include "shell/panel_shell_private.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"

namespace {

constexpr std::int32_t kJobTypeSecurePrint = 6;
constexpr std::int32_t kJobTypeLANFax = 5;
constexpr std::int32_t kSecurePasscodeMinDigits = 1;
constexpr std::int32_t kSecurePasscodeMaxDigits = 12;

PaperOutputJobStateReader gPaperOutputReader = nullptr;
PaperOutputFaxSetupRunner gPaperOutputFaxSetup = nullptr;

// The Paper/Output panel, found by its entry point: when it did not load, another panel
// has its place in the list. Null when it is not loaded.
const PanelEntry* PaperOutputPanel(const PDEShellContext* shell) {
  for (const PanelEntry& panel : shell->panels)
    if (panel.entryPoint == kPaperOutputEntryPoint) return &panel;
  return nullptr;
}

// The Print button: a secure print needs its passcode before the job may start, and a
// fax its recipients (the fax setup opens instead; the user presses Print again).
OSStatus CheckPrint(const PDEShellContext* shell) {
  const PanelEntry* paperOutput = PaperOutputPanel(shell);
  if (!paperOutput || !gPaperOutputReader) return toolkit::eventNotHandledErr;
  PaperOutputJobState state;
  gPaperOutputReader(paperOutput->context, &state);
  if (state.jobType == kJobTypeSecurePrint &&
      (!state.securePasscode || state.securePasscode->empty())) {
    (void)toolkit::ShowCautionNotice(
        LocalizedText(shell->bundle, "Invalid Secure Print Passcode Header"),
        FormatLocalizedText(shell->bundle, "Invalid Secure Print Passcode Message",
                            {kSecurePasscodeMinDigits, kSecurePasscodeMaxDigits}));
    return noErr;
  }
  if (state.jobType == kJobTypeLANFax && state.faxRecipientCount <= 0) {
    if (gPaperOutputFaxSetup) gPaperOutputFaxSetup(paperOutput->context);
    return noErr;
  }
  return toolkit::eventNotHandledErr;
}

bool IsShellView(const toolkit::View* view, std::int32_t id) {
  return view && view->controlID() == toolkit::ControlID{kShellSignature, id};
}

}  // namespace

void SetPaperOutputJobStateReader(PaperOutputJobStateReader reader) {
  gPaperOutputReader = reader;
}

void SetPaperOutputFaxSetupRunner(PaperOutputFaxSetupRunner runner) {
  gPaperOutputFaxSetup = runner;
}

OSStatus pdeShellEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* shell = static_cast<PDEShellContext*>(userData);
  // A handler of a shell that is gone leaves everything to the dialog.
  if (!event || !shell || shell != gContext) return toolkit::eventNotHandledErr;

  if (event->eventClass == toolkit::kEventClassCommand &&
      event->kind == toolkit::kEventCommandProcess) {
    switch (event->command) {
      case toolkit::kHICommandHelp:
        return DisplayHelp(shell->bundle, {}, {});
      case kNextPanelCommand:
        SelectNextPanel(shell);
        break;
      case kPreviousPanelCommand:
        SelectPreviousPanel(shell);
        break;
      default:
        break;
    }
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass == toolkit::kEventClassMenu &&
      event->kind == toolkit::kEventMenuEnableItems)
    return noErr;
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit) {
    toolkit::View* control = event->control;
    if (!control) return toolkit::eventNotHandledErr;
    if (control == shell->defaultButton) return CheckPrint(shell);
    if (IsShellView(control, kPanelPopupID)) {
      if (control->value() == lastTabIndex) return toolkit::eventNotHandledErr;
      selectPanel(control->value(), shell);
      return noErr;
    }
    if (IsShellView(control, kNextButtonID)) {
      SelectNextPanel(shell);
      return noErr;
    }
    if (IsShellView(control, kPreviousButtonID)) {
      SelectPreviousPanel(shell);
      return noErr;
    }
  }
  return toolkit::eventNotHandledErr;
}
