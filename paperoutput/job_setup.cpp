// The dialogs that complete a job type, and the covers dialog of the stock menu. Each
// works on the panel's own fields and hands its result back only on OK.
#include "paperoutput/job_setup.h"

#include <sys/random.h>

#include <random>
#include <string>

#include "controls/history_combo.h"
#include "controls/image_import.h"
#include "controls/input_limit.h"
#include "fax/fax_setup.h"
#include "paperoutput/paper_output_private.h"
#include "platform/cf/character_set.h"
#include "platform/cf/format.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/modal.h"
#include "shell/local_time.h"
#include "shell/view_utilities.h"
#include "stock/special_pages_dialogs.h"
#include "vocabulary/localization.h"
#include "vocabulary/setting_maps.h"

namespace {

// The shortest passcode both dialogs ask for. It sets the field limits and also fills the digit
// hints and notices, so the text on screen and the rule change together.
constexpr std::int32_t kPasscodeMinDigits = 1;
// The saved job's confirmation opens once a passcode is long enough to be worth keeping.
constexpr std::size_t kSavedConfirmOpensAt = 4;
// The number the job-name combo gives for its "use the document name" row.
const std::int32_t kUseJobNameValue = static_cast<std::int32_t>(FourCC("Oujn"));

// Reads 32 bits from the kernel's random source. A failed or short read falls through to
// std::random_device, which is built on first need and then kept for later calls.
std::uint32_t SystemRandom() {
  std::uint32_t value = 0;
  if (::getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  static std::random_device device;
  return static_cast<std::uint32_t>(device());
}

std::time_t SystemClock() {
  return std::time(nullptr);
}

// Both sources sit behind replaceable function pointers, so a caller can make passcodes and print
// times predictable. They are shared by the whole process, and a replacement stays until it is set
// again.
PasscodeRandomSource gPasscodeRandom = SystemRandom;
JobSetupClock gJobSetupClock = SystemClock;

// A field the layout lacks reads as empty text, so the checks treat it like a field left blank.
std::string TextOf(const toolkit::View* field) {
  return field ? field->text() : std::string();
}

void SetText(toolkit::View* field, std::string_view text) {
  if (!field) return;
  field->setText(text);
  field->redraw();
}

// A notice whose texts show their key when the strings table lacks them.
void Notice(const cf::Bundle* bundle, toolkit::AlertType type, const char* titleKey,
            const char* messageKey, std::initializer_list<cf::FormatArg> args) {
  const cf::Ref<cf::String> title = bundle->copyLocalizedString(titleKey, "", "");
  // The message is looked up as a format and then filled with args. Callers pass the same limit
  // constants that their checks use, so a notice quotes the limits in force.
  const cf::Ref<cf::String> format = bundle->copyLocalizedString(messageKey, "", "");
  const cf::Ref<cf::String> message = cf::StringCreateWithFormat(format ? format->str() : "", args);
  (void)toolkit::RunStandardAlert(type, title ? title->str() : titleKey,
                                  message ? message->str() : messageKey, "", "", "", nullptr);
}

// Makes the layout's picture view draw the picture its layout names.
OSStatus ShowLayoutPicture(toolkit::View* picture) {
  // A layout without the picture view is accepted, but a view that cannot be initialized gives an
  // error, and the dialogs then give up opening.
  return picture ? InitializeIcon(picture) : noErr;
}

// Used for passcode and confirmation fields alike, so both accept the same characters and lengths.
// The accept functions still check the final text themselves.
void LimitToDigits(toolkit::View* field, std::int32_t maxDigits) {
  const cf::Ref<cf::CharacterSet> digits = cf::CharacterSet::CreateDecimalDigits();
  LimitInputLengthAndCharacters(field, kPasscodeMinDigits, maxDigits, digits.get());
}

// Gathers the three input notices so that the handlers can deal with them before they look at
// commands. The kind is tested along with the class because other classes may use the same kind
// numbers.
bool IsInputNotice(const toolkit::Event* event) {
  return event->eventClass == kEventClassInputLimit &&
         (event->kind == kEventInputEmpty || event->kind == kEventInputTooShort ||
          event->kind == kEventInputLongEnough);
}

// ---- Secure print ----

struct SecurePrintContext {
  // Borrowed from the caller, as is the slot below; both must outlive the modal loop.
  const cf::Bundle* bundle = nullptr;
  // The caller's passcode. Setup reads it to prefill the fields, and RunModalSecurePrintSetup
  // replaces it after the loop, so a cancelled dialog leaves it as it was.
  cf::Ref<const cf::String>* slot = nullptr;
  // Belongs to the dialog and is disposed of in FinalizeSecurePrintSetup. The views below are
  // found in it and must not be used after that.
  toolkit::Window* window = nullptr;
  toolkit::View* passcode = nullptr;
  toolkit::View* confirm = nullptr;
  // Zero means no handler is installed, which is how the finalizer knows whether there is one to
  // remove when setup stopped early.
  toolkit::EventHandlerRef handler = 0;
  cf::Ref<const cf::String> result;  // handed to the slot once the loop ended on OK
};

// Handles OK. A rejected entry returns without ending the loop, so the dialog stays open with the
// typed text for correction. An accepted one is stored in the context, not in the caller's slot,
// before the loop is told to quit.
void AcceptSecurePrint(SecurePrintContext& context) {
  std::string passcode = TextOf(context.passcode);
  const std::string confirm = TextOf(context.confirm);
  // Text put in by a paste or by the system never went through the field's filters, so
  // the final texts are held to the same rules here.
  if (passcode != confirm ||
      (!passcode.empty() && !IsValidPasscode(passcode, kSecurePasscodeMaxDigits))) {
    Notice(context.bundle, toolkit::AlertType::kCaution, "Invalid Secure Print Passcode Header",
           "Invalid Secure Print Passcode Message", {kPasscodeMinDigits, kSecurePasscodeMaxDigits});
    return;
  }
  // The two texts are equal by now, so an empty passcode means both fields are blank. A code is
  // generated instead of refusing: a draw giving 4827 is put into both fields and named in the
  // notice, so the user learns it before the dialog closes.
  if (passcode.empty()) {
    const std::int32_t generated = GeneratePasscode();
    passcode = std::to_string(generated);
    SetText(context.passcode, passcode);
    SetText(context.confirm, passcode);
    Notice(context.bundle, toolkit::AlertType::kCaution, "Passcode Required Header",
           "Passcode Required Message", {kPasscodeMinDigits, kSecurePasscodeMaxDigits, generated});
  }
  // Setting the result is what marks the dialog as confirmed. It has to happen before the loop
  // quits, because the caller looks at it next.
  context.result = cf::String::Create(passcode);
  (void)toolkit::QuitAppModalLoopForWindow(context.window);
}

// userData is the SecurePrintContext that was registered when the handler was installed, so that
// context must stay in place until the handler is removed.
OSStatus SecurePrintEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                 void* userData) {
  auto* context = static_cast<SecurePrintContext*>(userData);
  if (!event || !context) return toolkit::eventNotHandledErr;
  if (IsInputNotice(event)) {
    // Nothing to confirm while there is no passcode.
    if (event->control == context->passcode)
      SetViewEnabled(context->confirm, event->kind != kEventInputEmpty);
    // The notice is only observed here. Reporting it as not handled lets it travel on to other
    // handlers.
    return toolkit::eventNotHandledErr;
  }
  if (!toolkit::IsCommandProcessEvent(event)) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      AcceptSecurePrint(*context);
      return noErr;
    case toolkit::kHICommandCancel:
      // Quits with the result still empty, which RunModalSecurePrintSetup takes as no change.
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case kJobSetupHelpCommand:
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(context->bundle, kSecurePrintHelpPage, {});
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

// Prepares the window in a fixed order: load it, label it, find and limit the fields, prefill
// them, and install the handler last. An error at any step is returned with the context partly
// filled, and the caller then runs the finalizer.
OSStatus InitializeSecurePrintSetup(SecurePrintContext& context) {
  if (OSStatus err = LoadWindowFromLayout(context.bundle, kSecurePrintNib, kSecurePrintWindow,
                                          &context.window))
    return err;
  toolkit::Window* window = context.window;
  const cf::Bundle* bundle = context.bundle;
  // Views are addressed by the dialog's signature plus an id. A view may be missing, so the uses
  // in this function either test for null or go through helpers that get the pointer as it is.
  auto find = [window](std::int32_t id) {
    return FindViewInWindow(window, {kSecurePrintSignature, id});
  };
  SetLocalizedWindowTitle(bundle, "SecurePrintSetupTitle", window);
  SetLocalizedStaticText(bundle, "Green Secure Print Instructions", find(kSecureInstructionsID));
  SetLocalizedStaticText(bundle, "Passcode:", find(kSecurePasscodeLabelID));
  SetLocalizedStaticText(bundle, "ConfirmPasscode:", find(kSecureConfirmLabelID));
  for (std::int32_t id : {kSecurePasscodeDigitsID, kSecureConfirmDigitsID})
    SetLocalizedStaticText(bundle, "Min-Max Digits", find(id),
                           {kPasscodeMinDigits, kSecurePasscodeMaxDigits});
  SetLocalizedControlTitle(bundle, "OK Command", find(kSecureOKButtonID));
  SetLocalizedControlTitle(bundle, "Cancel Command", find(kSecureCancelButtonID));

  context.passcode = find(kSecurePasscodeID);
  context.confirm = find(kSecureConfirmID);
  LimitToDigits(context.passcode, kSecurePasscodeMaxDigits);
  LimitToDigits(context.confirm, kSecurePasscodeMaxDigits);
  // A passcode from an earlier run goes into both fields, so pressing OK without typing confirms
  // the same code again.
  const cf::String* held = context.slot->get();
  if (held) {
    SetText(context.passcode, held->str());
    SetText(context.confirm, held->str());
  }
  // Set by hand because the handler is not installed yet and so cannot react to the prefilled
  // text. From then on the input notices keep the confirmation in step with the passcode.
  SetViewEnabled(context.confirm, held != nullptr);
  if (context.passcode) (void)window->setFocus(context.passcode);
  if (OSStatus err = ShowLayoutPicture(find(kSecurePictureID))) return err;

  return toolkit::InstallEventHandler(window, SecurePrintEventHandler,
                                      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
                                       {kEventClassInputLimit, kEventInputEmpty},
                                       {kEventClassInputLimit, kEventInputTooShort},
                                       {kEventClassInputLimit, kEventInputLongEnough}},
                                      &context, &context.handler);
}

// The handler goes first, so that disposing of the window cannot call into a context being taken
// down. Resetting the context also drops the result, so the caller must have copied it before this
// runs.
void FinalizeSecurePrintSetup(SecurePrintContext& context) {
  if (context.handler) (void)toolkit::RemoveEventHandler(context.handler);
  toolkit::DisposeWindow(context.window);
  context = SecurePrintContext{};
}

// ---- Delayed print ----

struct DelayedPrintContext {
  const cf::Bundle* bundle = nullptr;
  // The stored print time of the caller, read to preset the clock and written by
  // RunModalDelayedPrintSetup after an accepted run.
  std::int64_t* slot = nullptr;
  toolkit::Window* window = nullptr;
  toolkit::View* clock = nullptr;
  toolkit::EventHandlerRef handler = 0;
  // A separate flag is needed because the result is a plain number, with no value set aside to
  // mean that nothing was chosen.
  bool accepted = false;
  std::int64_t result = 0;
};

OSStatus DelayedPrintEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                  void* userData) {
  auto* context = static_cast<DelayedPrintContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !context) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      // Without a clock view there is no time to take, so OK then closes the dialog like Cancel
      // and the stored time stays.
      if (context->clock) {
        const toolkit::View::TimeOfDay& time = context->clock->time();
        // The current time is read when OK is pressed, not when the dialog opened, so a dialog
        // left standing for an hour is still worked out against the present moment.
        context->result =
            DelayedPrintTimeForTimeOfDay(gJobSetupClock(), time.hour, time.minute, time.second);
        context->accepted = true;
      }
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case toolkit::kHICommandCancel:
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case kJobSetupHelpCommand:
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(context->bundle, kDelayedPrintHelpPage, {});
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

// Follows the same order as the secure print setup: window, texts, preset value, picture, and the
// handler last.
OSStatus InitializeDelayedPrintSetup(DelayedPrintContext& context) {
  if (OSStatus err = LoadWindowFromLayout(context.bundle, kDelayedPrintNib, kDelayedPrintWindow,
                                          &context.window))
    return err;
  toolkit::Window* window = context.window;
  const cf::Bundle* bundle = context.bundle;
  auto find = [window](std::int32_t id) {
    return FindViewInWindow(window, {kDelayedPrintSignature, id});
  };
  SetLocalizedWindowTitle(bundle, "DelayedPrint", window);
  SetLocalizedStaticText(bundle, "TimeToPrint:", find(kDelayedLabelID));
  SetLocalizedControlTitle(bundle, "OK Command", find(kDelayedOKButtonID));
  SetLocalizedControlTitle(bundle, "Cancel Command", find(kDelayedCancelButtonID));
  context.clock = find(kDelayedClockID);
  toolkit::View::TimeOfDay time;
  // The clock is preset only when the stored time converts to a time of day. Otherwise setTime is
  // not called and the clock keeps what it already shows.
  if (context.clock &&
      TimeOfDayOfDelayedPrintTime(*context.slot, &time.hour, &time.minute, &time.second))
    (void)context.clock->setTime(time);
  if (OSStatus err = ShowLayoutPicture(find(kDelayedPictureID))) return err;
  return toolkit::InstallEventHandler(
      window, DelayedPrintEventHandler,
      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &context, &context.handler);
}

// Removes the handler before the window and the context it uses go away. The accepted flag and the
// result are cleared too, so they have to be read beforehand.
void FinalizeDelayedPrintSetup(DelayedPrintContext& context) {
  if (context.handler) (void)toolkit::RemoveEventHandler(context.handler);
  toolkit::DisposeWindow(context.window);
  context = DelayedPrintContext{};
}

// ---- Saved job ----

struct SavedJobContext {
  // Borrowed. Setup reads the earlier choices from it, and WriteBackSavedJob alone writes the new
  // ones, which keeps a cancelled dialog from changing the panel halfway.
  PaperOutputContext* panel = nullptr;
  toolkit::Window* window = nullptr;
  toolkit::View* jobName = nullptr;
  toolkit::View* mailbox = nullptr;
  toolkit::View* secure = nullptr;
  toolkit::View* passcodeLabel = nullptr;
  toolkit::View* passcode = nullptr;
  toolkit::View* passcodeDigits = nullptr;
  toolkit::View* confirmLabel = nullptr;
  toolkit::View* confirm = nullptr;
  toolkit::View* confirmDigits = nullptr;
  toolkit::View* ok = nullptr;
  // Tells the finalizer that setup got as far as the combo boxes. If the window failed to load
  // they were never initialized and must not be finalized.
  bool combosReady = false;
  // Decides both whether the panel is written and whether the combo boxes remember their entries.
  bool accepted = false;
  toolkit::EventHandlerRef handler = 0;
  // What OK hands back, written into the panel once the loop ended.
  cf::Ref<const cf::String> nameResult, mailboxResult, passcodeResult;
  // Mirrors the check box at the moment of OK; passcodeResult is filled only when this is true.
  bool secureOn = false;
};

// Turns the results into panel fields, where an empty result is itself a choice. No name text
// means the document's name is used, and no mailbox text means no location is held.
void WriteBackSavedJob(const SavedJobContext& context) {
  PaperOutputContext* panel = context.panel;
  if (context.nameResult) {
    panel->savedJobName = context.nameResult;
    panel->useJobName = 0;
  } else {
    // The flag alone changes. An earlier typed name stays in the panel, and the dialog's setup
    // gives the flag precedence over it.
    panel->useJobName = 1;
  }
  if (context.mailboxResult) {
    panel->savedJobLocation = context.mailboxResult;
    panel->noSavedJobLocation = 0;
  } else {
    panel->noSavedJobLocation = 1;
  }
  panel->secureSavedJob = context.secureOn ? 1 : 0;
  // An unsecured job leaves the passcode alone, because the secure job type keeps its passcode in
  // the same panel field and clearing it would lose that one too.
  if (context.secureOn) panel->securePasscode = context.passcodeResult;
}

// The label, field and digit hint switch as one group. The confirmation has its own function
// because it can stay off while the passcode is already on.
void EnablePasscode(SavedJobContext& context, bool enabled) {
  SetViewEnabled(context.passcodeLabel, enabled);
  SetViewEnabled(context.passcode, enabled);
  SetViewEnabled(context.passcodeDigits, enabled);
}

void EnableConfirm(SavedJobContext& context, bool enabled) {
  SetViewEnabled(context.confirmLabel, enabled);
  SetViewEnabled(context.confirm, enabled);
  SetViewEnabled(context.confirmDigits, enabled);
}

// Returns an empty reference for a missing combo box as well as for a failed read, so callers have
// a single no-value case to handle.
cf::Ref<cf::Object> ComboValue(toolkit::View* combo) {
  cf::Ref<cf::Object> value;
  if (!combo || OComboBoxCopyValue(combo, &value) != noErr) return {};
  return value;
}

// The combo box answers with a string for typed text and with a number for a row of its map. The
// document-name choice is therefore recognized by type and value, and a typed name can never be
// mistaken for it.
bool IsUseJobName(const cf::Object* value) {
  const auto* number = cf::Cast<cf::Number>(value);
  const auto n = number ? number->int64Value() : std::nullopt;
  return n && *n == kUseJobNameValue;
}

// OK is offered while there is a job name (typed, or the document's) and a mailbox.
void UpdateSavedJobOK(SavedJobContext& context) {
  const cf::Ref<cf::Object> name = ComboValue(context.jobName);
  const cf::Ref<cf::Object> mailbox = ComboValue(context.mailbox);
  const auto* nameText = cf::Cast<cf::String>(name.get());
  const auto* mailboxText = cf::Cast<cf::String>(mailbox.get());
  const bool nameValid = (nameText && !nameText->str().empty()) || IsUseJobName(name.get());
  // This asks only that a mailbox was entered, not that it is in range. A number above the limit
  // still enables OK and is turned down with a notice in AcceptSavedJob.
  SetViewEnabled(context.ok, nameValid && mailboxText && !mailboxText->str().empty());
}

// Checks the mailbox, the name and the passcode in that order. Each failure returns with the loop
// still running and no result stored, so the user corrects one thing at a time and nothing
// half-checked reaches the panel.
void AcceptSavedJob(SavedJobContext& context) {
  const cf::Bundle* bundle = context.panel->bundle;
  const cf::Ref<cf::Object> mailbox = ComboValue(context.mailbox);
  if (!mailbox) return;
  const auto* mailboxText = cf::Cast<cf::String>(mailbox.get());
  if (mailboxText && !IsValidMailboxNumber(mailboxText->str())) {
    Notice(bundle, toolkit::AlertType::kStop, "Invalid Mailbox Headline",
           "Invalid Mailbox Number Error", {1, kMailboxMaxNumber});
    return;
  }
  const cf::Ref<cf::Object> name = ComboValue(context.jobName);
  // Null when the document-name row is chosen. The name check below is then skipped, and the name
  // result later stays empty.
  const auto* nameText = cf::Cast<cf::String>(name.get());
  if (nameText && !IsValidSavedJobName(nameText->str())) {
    // No notice speaks of names; the field that is wrong gets the focus.
    toolkit::SysBeep();
    if (context.jobName) (void)context.window->setFocus(context.jobName);
    return;
  }
  const bool secure = context.secure && context.secure->value() != 0;
  std::string passcode = TextOf(context.passcode);
  if (secure) {
    const std::string confirm = TextOf(context.confirm);
    // A code is generated only when both fields are blank. With "1234" in one and nothing in the
    // other the user has begun a passcode, so that goes to the mismatch notice below.
    if (passcode.empty() && confirm.empty()) {
      const std::int32_t generated = GeneratePasscode();
      passcode = std::to_string(generated);
      SetText(context.passcode, passcode);
      SetText(context.confirm, passcode);
      Notice(bundle, toolkit::AlertType::kCaution, "Passcode Required Header",
             "Passcode Required Message",
             {kPasscodeMinDigits, kSavedJobPasscodeMaxDigits, generated});
    } else if (passcode != confirm || !IsValidPasscode(passcode, kSavedJobPasscodeMaxDigits)) {
      Notice(bundle, toolkit::AlertType::kCaution, "Invalid Secure Print Passcode Header",
             "Invalid Secure Print Passcode Message",
             {kPasscodeMinDigits, kSavedJobPasscodeMaxDigits});
      return;
    }
  }

  // The results are filled after every check has passed. They are new strings, so they do not
  // depend on the combo boxes, which are finalized before the dialog ends.
  if (nameText) context.nameResult = cf::String::Create(nameText->str());
  if (mailboxText) context.mailboxResult = cf::String::Create(mailboxText->str());
  context.secureOn = secure;
  if (secure) context.passcodeResult = cf::String::Create(passcode);
  context.accepted = true;
  (void)toolkit::QuitAppModalLoopForWindow(context.window);
}

// Called when the check box is hit. The passcode text is left in place when the box is cleared, so
// ticking it again brings back what was typed.
void SecureCheckBoxChanged(SavedJobContext& context) {
  if (context.secure && context.secure->value() != 0) {
    EnablePasscode(context, true);
    // The length counts here: with "1234" already in the field the confirmation opens at once,
    // while with "123" it stays off.
    EnableConfirm(context, TextOf(context.passcode).size() >= kSavedConfirmOpensAt);
    if (context.passcode) (void)context.window->setFocus(context.passcode);
  } else {
    EnablePasscode(context, false);
    EnableConfirm(context, false);
  }
}

// Routes three kinds of event: input notices keep the enabled states current, a hit on the check
// box switches the passcode fields, and commands end the dialog or show help.
OSStatus SavedJobEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* context = static_cast<SavedJobContext*>(userData);
  if (!event || !context) return toolkit::eventNotHandledErr;
  if (IsInputNotice(event)) {
    if (event->control == context->passcode) {
      EnableConfirm(*context, event->kind == kEventInputLongEnough);
    } else if (event->control == context->jobName || event->control == context->mailbox) {
      // An empty name or mailbox is enough to turn OK off. Any other notice needs the full test,
      // since the other combo box may still be empty.
      if (event->kind == kEventInputEmpty)
        SetViewEnabled(context->ok, false);
      else
        UpdateSavedJobOK(*context);
    }
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit) {
    // Hits on other controls are passed on unhandled, so that they still lead to their usual
    // commands.
    if (!event->control || event->control != context->secure) return toolkit::eventNotHandledErr;
    SecureCheckBoxChanged(*context);
    return noErr;
  }
  if (!toolkit::IsCommandProcessEvent(event)) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      // The default button answers return even while it is disabled.
      if (context->ok && !context->ok->isEnabled()) return noErr;
      AcceptSavedJob(*context);
      return noErr;
    case toolkit::kHICommandCancel:
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case kJobSetupHelpCommand:
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(context->panel->bundle, kSavedJobHelpPage, {});
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

// Besides loading and labelling, this brings the panel's choices into the controls. The combo
// boxes must be initialized before their values are set, and the check box must be set before the
// passcode fields are enabled from it.
OSStatus InitializeSavedJobDialog(SavedJobContext& context) {
  const cf::Bundle* bundle = context.panel->bundle;
  if (OSStatus err = LoadWindowFromLayout(bundle, kSavedJobNib, kSavedJobWindow, &context.window))
    return err;
  toolkit::Window* window = context.window;
  auto find = [window](std::int32_t id) {
    return FindViewInWindow(window, {kSavedJobSignature, id});
  };
  SetLocalizedWindowTitle(bundle, "Save to Mailbox Title", window);
  SetLocalizedStaticText(bundle, "Job Name:", find(kSavedJobNameLabelID));
  SetLocalizedStaticText(bundle, "Mailbox Number Label", find(kSavedMailboxLabelID),
                         {1, kMailboxMaxNumber});
  SetLocalizedStaticText(bundle, "Passcode:", find(kSavedPasscodeLabelID));
  SetLocalizedStaticText(bundle, "ConfirmPasscode:", find(kSavedConfirmLabelID));
  for (std::int32_t id : {kSavedPasscodeDigitsID, kSavedConfirmDigitsID})
    SetLocalizedStaticText(bundle, "Min-Max Digits", find(id),
                           {kPasscodeMinDigits, kSavedJobPasscodeMaxDigits});
  SetLocalizedControlTitle(bundle, "SecureSavedJob:", find(kSavedSecureCheckBoxID));
  SetLocalizedControlTitle(bundle, "OK", find(kSavedOKButtonID));
  SetLocalizedControlTitle(bundle, "Cancel", find(kSavedCancelButtonID));

  context.jobName = find(kSavedJobNameComboID);
  context.mailbox = find(kSavedMailboxComboID);
  context.secure = find(kSavedSecureCheckBoxID);
  context.passcodeLabel = find(kSavedPasscodeLabelID);
  context.passcode = find(kSavedPasscodeID);
  context.passcodeDigits = find(kSavedPasscodeDigitsID);
  context.confirmLabel = find(kSavedConfirmLabelID);
  context.confirm = find(kSavedConfirmID);
  context.confirmDigits = find(kSavedConfirmDigitsID);
  context.ok = find(kSavedOKButtonID);

  // A job name is printable ASCII; a mailbox, digits.
  std::string printable;
  // Runs from the space (0x20) to the tilde (0x7E), the same range IsValidSavedJobName accepts.
  // Change the two together, or the field would admit names that OK then refuses.
  for (char c = 0x20; c < 0x7F; ++c) printable += c;
  const cf::Ref<cf::CharacterSet> nameCharacters =
      cf::CharacterSet::CreateWithCharactersInString(printable);
  const cf::Ref<cf::CharacterSet> digits = cf::CharacterSet::CreateDecimalDigits();
  const cf::Ref<cf::String> nameKey = cf::String::Create(kSavedJobNamesHistoryKey);
  const cf::Ref<cf::String> mailboxKey = cf::String::Create(kMailboxNumbersHistoryKey);
  // The options hold plain pointers to the keys and character sets made above, so those references
  // must stay alive until both initialize calls have been made.
  OComboBoxOptions nameOptions;
  nameOptions.bundle = bundle;
  nameOptions.map = JobNameMap;
  nameOptions.historyKey = nameKey.get();
  nameOptions.historyLimit = kSavedJobHistorySize;
  nameOptions.maxLength = kSavedJobNameMaxLength;
  nameOptions.allowedCharacters = nameCharacters.get();
  OComboBoxOptions mailboxOptions;
  mailboxOptions.bundle = bundle;
  mailboxOptions.historyKey = mailboxKey.get();
  mailboxOptions.historyLimit = kSavedJobHistorySize;
  mailboxOptions.maxLength = kMailboxMaxDigits;
  mailboxOptions.allowedCharacters = digits.get();
  if (context.jobName) (void)OComboBoxInitializeWithMapAndHistory(context.jobName, &nameOptions);
  if (context.mailbox) (void)OComboBoxInitializeWithMapAndHistory(context.mailbox, &mailboxOptions);
  // Set once both calls were made, whatever they returned, so the finalizer covers the case where
  // just one of the combo boxes exists.
  context.combosReady = true;
  LimitToDigits(context.passcode, kSavedJobPasscodeMaxDigits);
  LimitToDigits(context.confirm, kSavedJobPasscodeMaxDigits);

  const PaperOutputContext* panel = context.panel;
  if (context.jobName) {
    // The document-name choice is tested first because the panel can still hold an older typed
    // name beside it.
    if (panel->useJobName == 1) {
      const cf::Ref<cf::Number> useJobName = cf::Number::CreateInteger(kUseJobNameValue);
      (void)OComboBoxSetValue(context.jobName, useJobName.get());
    } else if (panel->savedJobName) {
      (void)OComboBoxSetValue(context.jobName, panel->savedJobName.get());
    }
  }
  // With no mailbox held, the job cannot be saved yet, so OK starts out disabled until an input
  // notice reports one.
  if (panel->noSavedJobLocation == 1)
    SetViewEnabled(context.ok, false);
  else if (context.mailbox && panel->savedJobLocation)
    (void)OComboBoxSetValue(context.mailbox, panel->savedJobLocation.get());
  if (context.secure) context.secure->setValue(panel->secureSavedJob ? 1 : 0);
  // Filled in even when the job is not secure, so that ticking the box offers the passcode the
  // panel already holds.
  if (panel->securePasscode) {
    SetText(context.passcode, panel->securePasscode->str());
    SetText(context.confirm, panel->securePasscode->str());
  }
  // Read back from the check box and not from the panel, so a layout without the box counts as
  // unsecured, just as it does in AcceptSavedJob.
  const bool secure = context.secure && context.secure->value() != 0;
  EnablePasscode(context, secure);
  EnableConfirm(context, secure);
  if (context.jobName) (void)window->setFocus(context.jobName);

  // Installed after all values are in place. Events caused by filling the controls do not reach
  // this handler, which is why the enabled states are set explicitly above.
  return toolkit::InstallEventHandler(window, SavedJobEventHandler,
                                      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
                                       {toolkit::kEventClassControl, toolkit::kEventControlHit},
                                       {kEventClassInputLimit, kEventInputEmpty},
                                       {kEventClassInputLimit, kEventInputTooShort},
                                       {kEventClassInputLimit, kEventInputLongEnough}},
                                      &context, &context.handler);
}

// The combo boxes remember what was typed only when the dialog was confirmed.
void FinalizeSavedJobDialog(SavedJobContext& context) {
  if (context.handler) (void)toolkit::RemoveEventHandler(context.handler);
  // The combo boxes are finalized while their window still exists; after it is disposed of, the
  // view pointers are no longer usable.
  if (context.combosReady) {
    if (context.jobName) (void)OComboBoxFinalize(context.jobName, context.accepted);
    if (context.mailbox) (void)OComboBoxFinalize(context.mailbox, context.accepted);
  }
  toolkit::DisposeWindow(context.window);
  context = SavedJobContext{};
}

// Empty text counts as all digits, so both callers rule it out before they get here.
bool AllDigits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

// A null source restores the system one, so the pointer can be called without a check.
void SetPasscodeRandomSource(PasscodeRandomSource source) {
  gPasscodeRandom = source ? source : SystemRandom;
}

// As with the random source, null brings back the system clock.
void SetJobSetupClock(JobSetupClock clock) {
  gJobSetupClock = clock ? clock : SystemClock;
}

std::int32_t GeneratePasscode() {
  // The largest multiple of 9000 that 32 bits hold: drawing below it keeps every code
  // equally likely. A source stuck above it still ends, a little unevenly.
  constexpr std::uint64_t kSpan = 9000;
  // 2^32 / 9000 is 477218 in whole numbers, which makes the limit 4294962000. The top 5296 values
  // are drawn again; keeping them would make the codes 1000 to 6295 slightly more likely than the
  // rest.
  constexpr std::uint64_t kFair = ((std::uint64_t{1} << 32) / kSpan) * kSpan;
  std::uint64_t draw = gPasscodeRandom();
  for (int tries = 0; draw >= kFair && tries < 64; ++tries) draw = gPasscodeRandom();
  // The remainder lies between 0 and 8999, so the code always has four digits and never a leading
  // zero: a draw of 12345 leaves 3345 and gives 4345.
  return static_cast<std::int32_t>(1000 + draw % kSpan);
}

// The current time is an argument, so the caller chooses the clock; the dialog passes the
// replaceable one.
std::int64_t DelayedPrintTimeForTimeOfDay(std::time_t now, std::int32_t hour, std::int32_t minute,
                                          std::int32_t second) {
  return LocalTimeForNextTimeOfDay(now, hour, minute, second);
}

// The way back, used to preset the clock view. A false return tells the dialog to leave the clock
// alone.
bool TimeOfDayOfDelayedPrintTime(std::int64_t time, std::int32_t* hour, std::int32_t* minute,
                                 std::int32_t* second) {
  return TimeOfDayOfLocalTime(time, hour, minute, second);
}

// Works on text, so leading zeros count as digits: with a maximum of 4, "0007" passes, while
// "12345", "12a" and empty text fail.
bool IsValidPasscode(std::string_view text, std::int32_t maxDigits) {
  return !text.empty() && text.size() <= static_cast<std::size_t>(maxDigits) && AllDigits(text);
}

bool IsValidMailboxNumber(std::string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(kMailboxMaxDigits) || !AllDigits(text))
    return false;
  // At most three digits, so the number cannot overflow.
  std::int32_t value = 0;
  // Builds the value digit by digit, so leading zeros do no harm: "042" goes through 0 and 4 to
  // 42.
  for (char c : text) value = value * 10 + (c - '0');
  return value <= kMailboxMaxNumber;
}

bool IsValidSavedJobName(std::string_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(kSavedJobNameMaxLength)) return false;
  // Bytes of non-ASCII characters fail on either kind of char: where it is signed they are
  // negative and below 0x20, where it is unsigned they are above 0x7E. What passes is one byte per
  // character, so the length test counts characters.
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The three modal functions share one course: fill a context on the stack, set up the window, run
// the loop, hand over the result, and finalize. The loop blocks until a handler quits it, so the
// context outlives every event that uses it.
OSStatus RunModalSecurePrintSetup(const cf::Bundle* bundle, cf::Ref<const cf::String>* passcode) {
  if (!bundle || !passcode) return paramErr;
  SecurePrintContext context;
  context.bundle = bundle;
  context.slot = passcode;
  OSStatus err = InitializeSecurePrintSetup(context);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(context.window);
  // An empty result means the dialog was cancelled, so the caller's passcode stays. This must come
  // before the finalizer, which clears the context.
  if (err == noErr && context.result) *passcode = context.result;
  // Runs after a failed setup as well, because the window may already have been loaded when a
  // later step gave up.
  FinalizeSecurePrintSetup(context);
  return err;
}

OSStatus RunModalDelayedPrintSetup(const cf::Bundle* bundle, std::int64_t* time) {
  if (!bundle || !time) return paramErr;
  DelayedPrintContext context;
  context.bundle = bundle;
  context.slot = time;
  OSStatus err = InitializeDelayedPrintSetup(context);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(context.window);
  // Needs the flag as well as a loop that ended without error; otherwise the caller keeps its
  // earlier time.
  if (err == noErr && context.accepted) *time = context.result;
  FinalizeDelayedPrintSetup(context);
  return err;
}

OSStatus RunModalSavedJobDialog(PaperOutputContext* panel) {
  if (!panel || !panel->bundle) return paramErr;
  SavedJobContext context;
  context.panel = panel;
  OSStatus err = InitializeSavedJobDialog(context);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(context.window);
  // An error also takes back the acceptance. Otherwise the finalizer would let the combo boxes
  // remember entries that never reached the panel.
  if (err != noErr) context.accepted = false;
  // Comes before the finalizer, which resets the context and with it the panel pointer and the
  // results.
  if (context.accepted) WriteBackSavedJob(context);
  FinalizeSavedJobDialog(context);
  return err;
}

// Opens the dialog that fits the current job type. The context must not be null. The dialogs'
// status is dropped: on a cancel or an error the secure, delayed and saved fields simply keep
// their earlier values.
void RunJobTypeSetup(PaperOutputContext* context) {
  switch (context->jobType) {
    case kJobTypeSecure:
      (void)RunModalSecurePrintSetup(context->bundle, &context->securePasscode);
      break;
    case kJobTypeDelayed:
      (void)RunModalDelayedPrintSetup(context->bundle, &context->delayedPrintTime);
      break;
    case kJobTypeSaved:
      (void)RunModalSavedJobDialog(context);
      break;
    case kJobTypeFax:
      RunLANFaxSetup(context);
      break;
    default:  // 4 and 9 have a Setup button that runs nothing
      break;
  }
}

// The fax dialog works on objects the panel keeps, so they are created on first use and reused
// later. They remain even if the dialog is cancelled, so their presence does not show that a fax
// was set up.
void RunLANFaxSetup(PaperOutputContext* context) {
  if (!context->faxOptions) context->faxOptions = cf::MutableDictionary::Create();
  if (!context->faxRecipients) context->faxRecipients = std::make_unique<FaxRecipientList>();
  (void)RunModalLANFaxSetup(context->bundle, context->faxOptions.get(),
                            context->faxRecipients.get());
}

void RunCoversSetup(PaperOutputContext* context) {
  if (!context) return;
  // One existing cover, front or back, is enough to open the dialog for editing; with neither it
  // opens for adding.
  const std::int32_t mode =
      context->frontCover || context->backCover ? kDialogModeEdit : kDialogModeAdd;
  // The covers are replaced on OK; the dialog's result is not needed here.
  (void)RunModalCoversDialog(context->bundle, mode, context->jobLevelStock.get(),
                             &context->frontCover, &context->backCover, nullptr);
}
