// The Accounting panel's event handler, the checks of the codes and the prompt dialog.
#include "accounting/accounting_private.h"
#include "controls/input_limit.h"
#include "platform/system/host_facts.h"
#include "platform/toolkit/modal.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"

namespace {

// Answers the user's actions in the panel, in the prompt dialog and on the print dialog's default
// button with one handler, which tells them apart by the context it gets as user data. Input-limit
// events update a code's state and the enabling, while hits go to ControlHit, which changes the
// context and then refills the controls from it. A press of Print leads to the modal prompt or to
// the check of the default codes, and the returned status decides whether the print goes on. The
// prompt works on a context of its own and copies its codes to the panel's only after OK.
constexpr std::int32_t kIDMinimum = 1;
// The minimums and maximums here only fill in the alerts. The checks take their limits from
// LimitsOfCode, so a limit changed there must be changed here too.
constexpr std::int32_t kIDMaximum = 32;
constexpr std::int32_t kBillingIDMaximum = 24;
constexpr std::int32_t kPasscodeMinimum = 4;
constexpr std::int32_t kPasscodeMaximum = 12;

constexpr char kStatusOnImage[] = "Accounting-On.gif";
constexpr char kStatusOffImage[] = "Accounting-Off.gif";

bool IsInputState(const toolkit::Event* event) {
  return event->eventClass == kEventClassInputLimit &&
         (event->kind == kEventInputEmpty || event->kind == kEventInputTooShort ||
          event->kind == kEventInputLongEnough);
}

bool IsControl(const toolkit::View* view, std::int32_t id) {
  return view && view->controlID() == toolkit::ControlID{kAccountingSignature, id};
}

void Alert(const cf::Bundle* bundle, const char* titleKey, const char* messageKey,
           std::int32_t minimum, std::int32_t maximum) {
  (void)toolkit::RunStandardAlert(toolkit::AlertType::kCaution, LocalizedText(bundle, titleKey),
                                  FormatLocalizedText(bundle, messageKey, {minimum, maximum}), "",
                                  "", "", nullptr);
}

// The ID's state from its field's final text, which a paste or the system may have put
// there past the typing filters. False, after the alert, when it is no code.
bool CheckID(AccountingContext* context, AccountingCode code, std::int32_t maximum) {
  // No null test here: ValidateAccountingCodes calls this only for a field that exists. A pasted
  // billing ID of 30 characters is over the 24 allowed and gets kEventInputTooShort like any
  // refused text; an ID of spaces alone is trimmed to nothing and gets kEventInputEmpty. Both end
  // in the alert.
  toolkit::View* field = context->controls.fields[code];
  context->codes[code].state = AccountingInputStateForText(code, field->text());
  if (context->codes[code].state == kEventInputLongEnough) return true;
  Alert(context->bundle, "Default Codes Required Header", "Default Codes Required Message",
        kIDMinimum, maximum);
  return false;
}

// False, after the alert, for a passcode that is neither empty nor 4 to 12 characters
// the field takes.
bool CheckPasscode(AccountingContext* context, AccountingCode code) {
  toolkit::View* field = context->controls.fields[code];
  if (!field) return true;
  context->codes[code].state = AccountingInputStateForText(code, field->text());
  // An empty passcode passes, as a passcode is optional: "123" fails, "1234" and "" do not. Spaces
  // count as characters here, since only IDs are trimmed.
  if (context->codes[code].state != kEventInputTooShort) return true;
  Alert(context->bundle, "Invalid Passcode Header", "Invalid Passcode Message", kPasscodeMinimum,
        kPasscodeMaximum);
  return false;
}

// The print dialog's Print: with prompt on the prompt dialog asks for the codes, else
// the default codes are checked. noErr stops the print.
OSStatus DefaultButtonHit(AccountingContext* context) {
  if (context->system != kAccountingNone && context->promptEveryJob != 0) {
    RunModalAccountingPrompt(context);
    // The click goes on to the button's own handling. The codes are in the panel's context by now,
    // where a later Sync finds them for the ticket.
    if (context->dialogResult == kPromptOK) return toolkit::eventNotHandledErr;
    (void)toolkit::RunStandardAlert(
        toolkit::AlertType::kCaution,
        LocalizedText(context->bundle, "Accounting Codes Required Header"),
        LocalizedText(context->bundle, "Accounting Codes Required Message"), "", "", "", nullptr);
    return noErr;
  }
  // With kAccountingNone no code is in use, so the check passes without looking at a field.
  return ValidateAccountingCodes(context) ? toolkit::eventNotHandledErr : noErr;
}

// The codes in the fields before a change of system or of prompt, so they come back.
void KeepTypedCodes(AccountingContext* context) {
  // With prompt on the fields were emptied by FillAccountingControls, and holding them would
  // replace the kept codes with empty text. Callers must come here before they change the system
  // or promptEveryJob, because both decide what is held.
  if (context->promptEveryJob == 0) HoldTypedCodes(context);
}

OSStatus ControlHit(AccountingContext* context, toolkit::View* control) {
  AccountingControls& c = context->controls;
  if (context->defaultButton && control == context->defaultButton) return DefaultButtonHit(context);
  if (context->mode == kPromptMode && control == c.ok) {
    // A failed check leaves the modal loop running, so the user can correct the code. The result
    // is set before the loop is told to quit, because RunModalAccountingPrompt reads it as soon as
    // the loop returns.
    if (ValidateAccountingCodes(context)) {
      context->dialogResult = kPromptOK;
      (void)toolkit::QuitAppModalLoopForWindow(context->window);
    }
    return toolkit::eventNotHandledErr;
  }
  if (context->mode == kPromptMode && control == c.cancel) {
    context->dialogResult = kPromptCancel;
    (void)toolkit::QuitAppModalLoopForWindow(context->window);
    return toolkit::eventNotHandledErr;
  }
  if (control == c.systemPopup && c.systemPopup) {
    KeepTypedCodes(context);
    const std::int32_t system = GetPopupButtonTicketValue(c.systemPopup);
    // A popup value that is no system leaves the old one in force, and the refill sets the popup
    // back to it.
    if (IsAccountingSystem(system)) context->system = system;
    FillAccountingControls(context);
  } else if (control == c.promptRadio && c.promptRadio) {
    KeepTypedCodes(context);
    context->promptEveryJob = 1;
    if (c.defaultCodesRadio) c.defaultCodesRadio->setValue(0);
    FillAccountingControls(context);
  } else if (control == c.defaultCodesRadio && c.defaultCodesRadio) {
    context->promptEveryJob = 0;
    // Default codes start from the user at the console, as a ticket without one does.
    AccountingCodeValue& user = context->codes[kUserIDCode];
    // The test is on held, not on the text, so a user ID the user has emptied on purpose is not
    // filled in again.
    if (!user.held) {
      if (std::optional<std::string> name = sys::CopyConsoleUserName(); name && !name->empty()) {
        user.text = *name;
        user.held = true;
      }
    }
    if (c.promptRadio) c.promptRadio->setValue(0);
    FillAccountingControls(context);
  } else if ((control == c.maskUser && c.maskUser) || (control == c.maskAccount && c.maskAccount)) {
    // Stored at the click, because the prompt takes its masking from the context and each refill
    // sets the checkboxes from it.
    ReadAccountingControls(context);
  }
  return toolkit::eventNotHandledErr;
}

}  // namespace

// Returns eventNotHandledErr in nearly all cases, so the controls' standard handling still
// follows. The exceptions are the drawn status icon, which returns the drawing's status, and a
// Print that is stopped with noErr.
OSStatus AccountingEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                void* userData) {
  auto* context = static_cast<AccountingContext*>(userData);
  if (!event || !context) return toolkit::eventNotHandledErr;
  if (IsInputState(event)) {
    for (int i = 0; i < kAccountingCodeCount; ++i) {
      if (event->control && event->control == context->controls.fields[i]) {
        // The state of an ID governs its passcode field: typing the first character of a user ID
        // brings kEventInputLongEnough and enables the passcode, and deleting it disables the
        // passcode again.
        context->codes[i].state = event->kind;
        ApplyAccountingEnabling(context);
      }
    }
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass != toolkit::kEventClassControl || !event->control)
    return toolkit::eventNotHandledErr;
  if (event->kind == toolkit::kEventControlDraw) {
    if (!IsControl(event->control, kStatusIconID) || !event->context)
      return toolkit::eventNotHandledErr;
    return DrawImage(context->system == kAccountingNone ? kStatusOffImage : kStatusOnImage,
                     event->control, false, event->context);
  }
  if (event->kind == toolkit::kEventControlHit) return ControlHit(context, event->control);
  return toolkit::eventNotHandledErr;
}

bool ValidateAccountingCodes(AccountingContext* context) {
  AccountingControls& c = context->controls;
  const std::int32_t system = context->system;
  if (AccountingSystemUsesCode(system, kUserIDCode) && c.fields[kUserIDCode]) {
    // The ID's result waits until the passcode is checked too, so an empty ID with a
    // three-character passcode gives both alerts in one pass and leaves both states up to date.
    const bool id = CheckID(context, kUserIDCode, kIDMaximum);
    if (!CheckPasscode(context, kUserPasscodeCode)) return false;
    if (!id) return false;
  }
  if (AccountingSystemUsesCode(system, kAccountIDCode) && c.fields[kAccountIDCode] &&
      !CheckID(context, kAccountIDCode, kIDMaximum))
    return false;
  if (AccountingSystemUsesCode(system, kBillingIDCode) && c.fields[kBillingIDCode]) {
    const bool id = CheckID(context, kBillingIDCode, kBillingIDMaximum);
    if (!CheckPasscode(context, kBillingPasscodeCode)) return false;
    if (!id) return false;
  }
  return true;
}

void RunModalAccountingPrompt(AccountingContext* panel) {
  // Set before anything can fail, so a window that does not load or a loop that ends in an error
  // counts as a cancel and leaves the panel's codes untouched.
  panel->dialogResult = kPromptCancel;
  const char* name = AccountingPromptWindowName(panel->system);
  toolkit::Window* window = nullptr;
  if (!name || LoadWindowFromLayout(panel->bundle, kAccountingLayout, name, &window) != noErr)
    return;

  AccountingContext prompt;
  prompt.bundle = panel->bundle;
  prompt.mode = kPromptMode;
  prompt.window = window;
  prompt.system = panel->system;
  prompt.promptEveryJob = 1;
  prompt.maskUserID = panel->maskUserID;
  prompt.maskAccountID = panel->maskAccountID;
  for (AccountingCodeValue& code : prompt.codes) code.state = kEventInputEmpty;
  // Must be true before BuildAccountingControls, whose closing FillAccountingControls otherwise
  // returns without doing anything.
  prompt.opened = true;
  BuildAccountingControls(&prompt, window->content());
  SetLocalizedWindowTitle(prompt.bundle, "Accounting Codes", window);
  // The IDs are still empty and their passcode fields therefore disabled, so the focus lands on
  // the first ID the system uses.
  for (toolkit::View* field : prompt.controls.fields) {
    if (field && field->isEnabled()) {
      (void)window->setFocus(field);
      break;
    }
  }
  if (toolkit::InstallEventHandler(window, AccountingEventHandler,
                                   {{toolkit::kEventClassControl, toolkit::kEventControlHit},
                                    {kEventClassInputLimit, kEventInputEmpty},
                                    {kEventClassInputLimit, kEventInputTooShort},
                                    {kEventClassInputLimit, kEventInputLongEnough}},
                                   &prompt, &prompt.windowHandler) == noErr &&
      toolkit::RunAppModalLoopForWindow(window) == noErr && prompt.dialogResult == kPromptOK) {
    // The fields go away with the window, so their texts are taken before it is disposed of.
    ReadAccountingControls(&prompt);
    for (int i = 0; i < kAccountingCodeCount; ++i) {
      panel->codes[i].text = prompt.codes[i].text;
      // Held even when empty: a passcode the user left out is then written as empty text, whereas
      // a code that is not held would leave an earlier job's entry in the ticket.
      panel->codes[i].held = true;
    }
    panel->dialogResult = kPromptOK;
  }
  // The handler points at the local prompt context, so it must be removed before this function
  // returns.
  if (prompt.windowHandler) (void)toolkit::RemoveEventHandler(prompt.windowHandler);
  toolkit::DisposeWindow(window);
}
