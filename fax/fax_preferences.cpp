/*
 * Runs a modal dialog with two on/off settings around one context object on the stack of the
 * calling function. The values are copied into the context, shown in the window's views, and read
 * back by the command handler when OK arrives. The handler also records the result and ends the
 * modal loop, after which the window is torn down and the caller's variables are updated. The
 * handler holds a pointer to the context, so it has to be removed before that function returns.
 */
#include "fax/fax_preferences.h"

#include "fax/fax_dialog_support.h"
#include "fax/fax_text.h"
#include "platform/toolkit/modal.h"
#include "shell/view_utilities.h"

namespace {

struct FaxPreferencesContext {
  const cf::Bundle* bundle = nullptr;
  toolkit::Window* window = nullptr;
  toolkit::View* duplicate = nullptr;
  toolkit::View* remove = nullptr;
  std::int32_t promptDuplicate = 1, promptRemove = 1;
  // Starts as Cancel, so a loop that ends without an OK command leaves the caller's values alone.
  std::int16_t result = 2;
  toolkit::EventHandlerRef handler = 0;
};

OSStatus FaxPreferencesEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                    void* userData) {
  auto* context = static_cast<FaxPreferencesContext*>(userData);
  // Commands not dealt with here are reported as unhandled, which lets the toolkit offer them to
  // other handlers.
  if (!toolkit::IsCommandProcessEvent(event) || !context) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      // The views are read only on OK, so changes made before a Cancel never reach the context. A
      // view that was not found counts as off, and a nonzero value becomes 1.
      context->promptDuplicate = context->duplicate && context->duplicate->value() ? 1 : 0;
      context->promptRemove = context->remove && context->remove->value() ? 1 : 0;
      context->result = 1;
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case toolkit::kHICommandCancel:
      context->result = 2;
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(context->bundle, kFaxRecipientsHelpPage, {});
      // Help does not quit the loop; the dialog stays open with its result unchanged.
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

// May fail before or after the window exists. It cleans up nothing itself, so the caller runs
// FinalizeFaxPreferences in either case.
OSStatus InitializeFaxPreferences(FaxPreferencesContext& context) {
  if (OSStatus err = LoadFaxWindow(context.bundle, kFaxPreferencesWindow, &context.window))
    return err;
  const cf::Bundle* bundle = context.bundle;
  auto find = [&](std::int32_t id) {
    return FindFaxView(context.window, kFaxPreferencesSignature, id);
  };
  context.window->setTitle(FaxText(bundle, "Fax Preferences Dialog Title"));
  SetFaxTitle(bundle, "User Preferences", find(kFaxPrefsGroupID));
  SetFaxTitle(bundle, "Prompt Duplicate Recipient", find(kFaxPrefsDuplicateID));
  SetFaxTitle(bundle, "Prompt Remove Recipient", find(kFaxPrefsRemoveID));
  SetFaxTitle(bundle, "OK Command", find(kFaxPrefsOKID));
  SetFaxTitle(bundle, "Cancel Command", find(kFaxPrefsCancelID));
  context.duplicate = find(kFaxPrefsDuplicateID);
  context.remove = find(kFaxPrefsRemoveID);
  // The views are set before the handler is installed, so an OK finds the starting values in them
  // even if the user touched nothing.
  if (context.duplicate) context.duplicate->setValue(context.promptDuplicate ? 1 : 0);
  if (context.remove) context.remove->setValue(context.promptRemove ? 1 : 0);
  return toolkit::InstallEventHandler(
      context.window, FaxPreferencesEventHandler,
      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &context, &context.handler);
}

// Also called after a failed start, when handler can still be 0. The handler goes first, while the
// window it is installed on still exists.
void FinalizeFaxPreferences(FaxPreferencesContext& context) {
  if (context.handler) (void)toolkit::RemoveEventHandler(context.handler);
  toolkit::DisposeWindow(context.window);
  context.window = nullptr;
  context.handler = 0;
}

}  // namespace

std::int16_t RunModalFaxPreferencesDialog(const cf::Bundle* bundle, std::int32_t* promptDuplicate,
                                          std::int32_t* promptRemove) {
  if (!bundle || !promptDuplicate || !promptRemove) return 0;
  FaxPreferencesContext context;
  context.bundle = bundle;
  // Work on copies, so the caller's variables stay as they were unless the result is 1.
  context.promptDuplicate = *promptDuplicate;
  context.promptRemove = *promptRemove;
  if (InitializeFaxPreferences(context) != noErr) {
    FinalizeFaxPreferences(context);
    return 0;
  }
  // A user who broke off the loop chose nothing.
  if (toolkit::RunAppModalLoopForWindow(context.window) != noErr) context.result = 2;
  FinalizeFaxPreferences(context);
  if (context.result == 1) {
    *promptDuplicate = context.promptDuplicate;
    *promptRemove = context.promptRemove;
  }
  return context.result;
}
