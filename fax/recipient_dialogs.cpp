/*
 * Runs the modal form that adds or edits a recipient and the one that saves the list as a group.
 * Each run keeps its state in a context struct local to the Run function, and the command handler
 * gets that struct's address as user data, so the handler must be removed before the function
 * returns. Adding and editing share the window, the fields and the handler; a non-null recipient
 * in the context selects editing. OK reads the fields, checks the required ones, then the limits,
 * then changes the list; a refusal at a step leaves the window open with the typed text.
 */
#include "fax/recipient_dialogs.h"

#include <algorithm>
#include <memory>

#include "controls/image_import.h"
#include "controls/input_limit.h"
#include "fax/fax_dialog_support.h"
#include "fax/fax_options.h"
#include "fax/fax_preferences.h"
#include "fax/fax_text.h"
#include "fax/recipient_list_edits.h"
#include "fax/recipient_list_view.h"
#include "platform/toolkit/modal.h"
#include "shell/view_utilities.h"

namespace {

struct RecipientDialogContext {
  const cf::Bundle* bundle = nullptr;
  FaxRecipientList* list = nullptr;
  FaxRecipient* recipient = nullptr;  // the one edited; null when adding
  toolkit::Window* window = nullptr;
  toolkit::View* name = nullptr;
  toolkit::View* fax = nullptr;
  toolkit::View* organization = nullptr;
  toolkit::View* phone = nullptr;
  toolkit::View* email = nullptr;
  toolkit::View* mailbox = nullptr;
  toolkit::View* saveToBook = nullptr;
  // Starts as 2, so a loop that ends without Close having run counts as cancelled.
  std::int16_t result = 2;
  // Stays 0 until the handler is installed, which is how the cleanup knows whether there is one to
  // remove.
  toolkit::EventHandlerRef handler = 0;
};

// A field the window lacks reads as empty, so a missing name or fax view ends in the
// required-field notice.
std::string TextOf(const toolkit::View* field) {
  return field ? field->text() : std::string();
}

// The braces fill the struct by position, so this order must match its declaration: all six
// members are strings, and a swap would still compile.
FaxRecipientFields FieldsOf(const RecipientDialogContext& context) {
  return {TextOf(context.name),  TextOf(context.fax),   TextOf(context.organization),
          TextOf(context.phone), TextOf(context.email), TextOf(context.mailbox)};
}

// Text the system put into a field never went through its filters: the fax number and
// the mailbox are held to their limits here, and the field that is wrong gets the focus.
// What the dialog itself showed of the recipient edited (an address-book number with
// its spaces and plus sign) passes as it is.
bool FieldsWithinLimits(RecipientDialogContext& context) {
  const FaxRecipient* r = context.recipient;
  const std::pair<toolkit::View*, const cf::String*> fields[] = {
      {context.fax, r ? r->faxNumber() : nullptr}, {context.mailbox, r ? r->mailbox() : nullptr}};
  for (const auto& [field, shown] : fields) {
    // The comparison is exact and covers the whole text: a stored "+1 555 0100" left alone is
    // skipped, but after one changed character the entire number is checked. When adding, shown is
    // null and both fields are checked.
    if (!field || (shown && field->text() == shown->view())) continue;
    if (!FieldTextWithinLimits(field)) {
      toolkit::SysBeep();
      (void)context.window->setFocus(field);
      return false;
    }
  }
  return true;
}

bool SaveToBookChosen(const RecipientDialogContext& context) {
  return context.saveToBook && context.saveToBook->value() != 0;
}

// The result is stored here because RunRecipientDialog reads it from the context once the loop has
// ended.
void Close(RecipientDialogContext& context, std::int16_t result) {
  context.result = result;
  (void)toolkit::QuitAppModalLoopForWindow(context.window);
}

void AcceptAdd(RecipientDialogContext& context) {
  const FaxRecipientFields fields = FieldsOf(context);
  if (const char* missing = MissingRecipientFieldMessage(fields)) {
    FaxNotice(context.bundle, "Required Field Header", missing);
    return;
  }
  if (!FieldsWithinLimits(context)) return;
  // Tested before a recipient is created; a list already at kFaxMaxRecipients is refused, one
  // below it still takes this entry.
  if (context.list->count() >= kFaxMaxRecipients) {
    FaxNotice(context.bundle, "Alert Header", "Max Recipients Message", {1, kFaxMaxRecipients, 0L});
    return;
  }
  // This reference lasts until the function returns, so a recipient that AddRecipient turns down
  // is let go without further code.
  FaxRecipientRef recipient(new FaxRecipient());
  ApplyRecipientFields(fields, recipient.get());
  if (!AddRecipient(context.bundle, context.list, recipient.get())) return;
  // The outcome is ignored on purpose of order: the recipient is already in the list, so a failed
  // address-book save changes neither that nor the result of 1.
  if (SaveToBookChosen(context)) (void)recipient->commitToAddressBook();
  Close(context, 1);
}

// Edits the object itself: new values are applied, the recipient is taken out for the duplicate
// test, and it goes back in whether or not the test accepts it.
void AcceptEdit(RecipientDialogContext& context) {
  const FaxRecipientFields fields = FieldsOf(context);
  if (const char* missing = MissingRecipientFieldMessage(fields)) {
    FaxNotice(context.bundle, "Required Field Header", missing);
    return;
  }
  if (!FieldsWithinLimits(context)) return;
  FaxRecipientList* list = context.list;
  // Taking the recipient out lets go of the list's reference, which may be its last: it
  // is held here until it is back in the list.
  const FaxRecipientRef held(FaxRecipientRetain(context.recipient));
  // The count is the fallback place, which puts a recipient not found in the list at its end.
  long place = list->count();
  for (long i = 0; i < list->count(); ++i)
    if (list->recipientAtIndex(i) == held.get()) {
      place = i;
      break;
    }
  // A copy of the values, taken before the fields are applied, so that a declined duplicate can be
  // undone.
  const FaxRecipient before(*held);
  ApplyRecipientFields(fields, held.get());
  list->remove(held.get());
  // The duplicate test runs against the others only.
  const bool accepted = ConfirmAddingRecipient(context.bundle, list, held.get());
  // Assigns into the same object rather than replacing it, so pointers to the recipient, such as
  // the one in the context, still refer to the list's element.
  if (!accepted) *held = before;
  // The list is one shorter after the removal. With five recipients, index 2 goes back to 2 and
  // the last one, index 4, to 4; a place of 5 from a failed search is cut to the current count.
  list->insertAtIndex(held.get(), std::min(place, list->count()));
  if (!accepted) return;
  if (SaveToBookChosen(context)) (void)held->commitToAddressBook();
  Close(context, 1);
}

OSStatus RecipientDialogEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                     void* userData) {
  auto* context = static_cast<RecipientDialogContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !context) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      if (context->recipient)
        AcceptEdit(*context);
      else
        AcceptAdd(*context);
      // Returned even when the entry was refused: the command has been dealt with, and only Close
      // ends the dialog.
      return noErr;
    case toolkit::kHICommandCancel:
      Close(*context, 2);
      return noErr;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(context->bundle, kFaxRecipientsHelpPage, {});
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

// A null value clears the field, so an unset property shows as empty text.
void SetField(toolkit::View* field, const cf::String* value) {
  if (field) field->setText(value ? value->view() : std::string_view());
}

// Loads the window, labels it, finds the fields and fills them when editing. On an error it
// returns at once and leaves the cleanup to RunRecipientDialog.
OSStatus InitializeRecipientDialog(RecipientDialogContext& context) {
  if (OSStatus err = LoadFaxWindow(context.bundle, kFaxRecipientWindow, &context.window))
    return err;
  const cf::Bundle* bundle = context.bundle;
  toolkit::Window* window = context.window;
  auto find = [window](std::int32_t id) { return FindFaxView(window, kFaxRecipientSignature, id); };
  window->setTitle(FaxText(
      bundle, context.recipient ? "Fax Recipient Dialog Title" : "Add Fax Recipient Dialog Title"));
  SetFaxStaticText(bundle, "Name:", find(kRecipientNameLabelID));
  SetFaxStaticText(bundle, "Fax Number:", find(kRecipientFaxLabelID));
  SetFaxStaticText(bundle, "Organization:", find(kRecipientOrganizationLabelID));
  SetFaxStaticText(bundle, "Telephone Number:", find(kRecipientPhoneLabelID));
  SetFaxStaticText(bundle, "E-mail Address:", find(kRecipientEmailLabelID));
  SetFaxStaticText(bundle, "Mailbox:", find(kRecipientMailboxLabelID));
  SetFaxStaticText(bundle, "(Required)", find(kRecipientNameRequiredID));
  SetFaxStaticText(bundle, "(Required)", find(kRecipientFaxRequiredID));
  SetFaxTitle(bundle, "Save To Address Book", find(kRecipientSaveToBookID));
  SetFaxTitle(bundle, "OK Command", find(kRecipientOKID));
  SetFaxTitle(bundle, "Cancel Command", find(kRecipientCancelID));
  context.name = find(kRecipientNameID);
  context.fax = find(kRecipientFaxID);
  context.organization = find(kRecipientOrganizationID);
  context.phone = find(kRecipientPhoneID);
  context.email = find(kRecipientEmailID);
  context.mailbox = find(kRecipientMailboxID);
  context.saveToBook = find(kRecipientSaveToBookID);
  LimitToDialingCharacters(context.fax, kFaxNumberMaxLength);
  LimitToDigits(context.mailbox, kFaxMailboxMaxDigits);
  if (const FaxRecipient* r = context.recipient) {
    // The form has a single name field, so it shows the display name; on OK the whole text becomes
    // the first name.
    const cf::Ref<cf::String> name = DisplayNameFromRecipient(r);
    SetField(context.name, name.get());
    SetField(context.fax, r->faxNumber());
    SetField(context.organization, r->organization());
    SetField(context.phone, r->phoneNumber());
    SetField(context.email, r->emailAddress());
    SetField(context.mailbox, r->mailbox());
  }
  if (context.name) (void)window->setFocus(context.name);
  // A window without the picture view still opens, but a picture that fails to initialize stops
  // the dialog.
  if (toolkit::View* picture = find(kRecipientPictureID))
    if (OSStatus err = InitializeIcon(picture)) return err;
  // Installed last, so each earlier error return leaves context.handler at 0. The context is
  // passed by address and must outlive the handler.
  return toolkit::InstallEventHandler(
      window, RecipientDialogEventHandler,
      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &context, &context.handler);
}

std::int16_t RunRecipientDialog(RecipientDialogContext& context) {
  const OSStatus err = InitializeRecipientDialog(context);
  std::int16_t result = 0;
  if (err == noErr) {
    result = toolkit::RunAppModalLoopForWindow(context.window) == noErr ? context.result : 2;
    // A user who broke off after the recipient was taken keeps it: the result says so.
    if (result == 2 && context.result == 1) result = 1;
  }
  // Both outcomes pass through this cleanup, since initialization can fail with the window already
  // loaded, for instance at the picture. The handler goes first, while the window it is attached
  // to still exists.
  if (context.handler) (void)toolkit::RemoveEventHandler(context.handler);
  toolkit::DisposeWindow(context.window);
  return result;
}

// Holds no result, unlike the recipient context: saving and cancelling are not told apart to the
// caller.
struct SaveGroupContext {
  const cf::Bundle* bundle = nullptr;
  FaxRecipientList* list = nullptr;
  toolkit::Window* window = nullptr;
  toolkit::View* name = nullptr;
  std::unique_ptr<FaxRecipientListView> members;
  toolkit::EventHandlerRef handler = 0;
};

void SaveGroup(SaveGroupContext& context) {
  // Checked before the name, so with an empty list Save does nothing and gives no notice, even
  // when the name is missing too.
  if (context.list->count() == 0) return;
  const std::string name = TextOf(context.name);
  if (name.empty()) {
    FaxNotice(context.bundle, "Required Field Header", "Group Name Required Message");
    return;
  }
  // The temporary string lives until the call returns, which is as long as the raw pointer from
  // get() is needed here.
  if (!context.list->saveAsABGroupWithName(cf::String::Create(name).get())) return;
  (void)toolkit::QuitAppModalLoopForWindow(context.window);
}

OSStatus SaveGroupEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                               void* userData) {
  auto* context = static_cast<SaveGroupContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !context) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      SaveGroup(*context);
      return noErr;
    case toolkit::kHICommandCancel:
      // Cancel passes on the status of the quit call, whereas Save reports noErr whatever came of
      // it.
      return toolkit::QuitAppModalLoopForWindow(context->window);
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(context->bundle, kFaxGroupHelpPage, {});
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus InitializeSaveGroup(SaveGroupContext& context) {
  if (OSStatus err = LoadFaxWindow(context.bundle, kFaxGroupWindow, &context.window)) return err;
  const cf::Bundle* bundle = context.bundle;
  toolkit::Window* window = context.window;
  auto find = [window](std::int32_t id) { return FindFaxView(window, kFaxGroupSignature, id); };
  window->setTitle(FaxText(bundle, "Save To Address Book"));
  SetFaxStaticText(bundle, "Group Name:", find(kGroupNameLabelID));
  SetFaxStaticText(bundle, "(Required)", find(kGroupNameRequiredID));
  SetFaxStaticText(bundle, "Members:", find(kGroupMembersLabelID));
  SetFaxTitle(bundle, "Save", find(kGroupSaveID));
  SetFaxTitle(bundle, "Cancel Command", find(kGroupCancelID));
  context.name = find(kGroupNameID);
  // The list view is built on a view of this window, so it has to be destroyed before the window
  // is.
  context.members = std::make_unique<FaxRecipientListView>(
      find(kGroupMembersID), bundle, FaxRecipientListView::Style::kRecipients);
  context.members->show(*context.list);
  if (context.name) (void)window->setFocus(context.name);
  return toolkit::InstallEventHandler(
      window, SaveGroupEventHandler, {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}},
      &context, &context.handler);
}

}  // namespace

// The name is tested first, so with both fields empty the user is told about the name alone. The
// result is a literal key that the caller must not free.
const char* MissingRecipientFieldMessage(const FaxRecipientFields& fields) {
  if (fields.name.empty()) return "Name Required Message";
  if (fields.faxNumber.empty()) return "Fax Number Required Message";
  return nullptr;
}

void ApplyRecipientFields(const FaxRecipientFields& fields, FaxRecipient* recipient) {
  if (!recipient) return;
  // Returns an owning reference; each temporary below lasts until its setter has returned.
  auto text = [](const std::string& s) { return cf::String::Create(s); };
  recipient->setFirstName(text(fields.name).get());
  // The typed name already holds the full name. Keeping an old last name "Lee" beside a first name
  // "Ann Lee" would leave the surname in twice.
  recipient->setLastName(nullptr);
  recipient->setFaxNumber(text(fields.faxNumber).get());
  recipient->setOrganization(text(fields.organization).get());
  recipient->setPhoneNumber(text(fields.phoneNumber).get());
  recipient->setEmailAddress(text(fields.emailAddress).get());
  recipient->setMailbox(text(fields.mailbox).get());
}

// Leaves context.recipient null, which gives the window its adding title and sends OK to
// AcceptAdd.
std::int16_t RunModalAddFaxRecipientDialog(const cf::Bundle* bundle, FaxRecipientList* list) {
  if (!bundle || !list) return 0;
  RecipientDialogContext context;
  context.bundle = bundle;
  context.list = list;
  return RunRecipientDialog(context);
}

std::int16_t RunModalEditFaxRecipientDialog(const cf::Bundle* bundle, FaxRecipientList* list,
                                            FaxRecipient* recipient) {
  if (!bundle || !list || !recipient) return 0;
  RecipientDialogContext context;
  context.bundle = bundle;
  context.list = list;
  context.recipient = recipient;
  return RunRecipientDialog(context);
}

// A null argument gives 2 here, not the 0 of the recipient dialogs, because 0 means that this
// window was loaded and run.
std::int16_t RunModalSaveGroupDialog(const cf::Bundle* bundle, FaxRecipientList* list) {
  if (!bundle || !list) return 2;
  SaveGroupContext context;
  context.bundle = bundle;
  context.list = list;
  std::int16_t result = 0;
  // The loop's own status is dropped, so the result stays 0 however the loop ended.
  if (InitializeSaveGroup(context) == noErr)
    (void)toolkit::RunAppModalLoopForWindow(context.window);
  else
    result = 2;
  if (context.handler) (void)toolkit::RemoveEventHandler(context.handler);
  // Destroyed explicitly, because the context itself would release it only on return, after the
  // window is gone.
  context.members.reset();
  toolkit::DisposeWindow(context.window);
  return result;
}
