/*
 * Puts the user's answer between a fax dialog and its recipient list. Adding runs the duplicate
 * check and then appends; removing asks one question for the whole batch and then takes the
 * recipients out. Both consult one pair of switches shared by the whole program, so a change made
 * through the setter governs the next call from any dialog. A refusal returns false with the list
 * untouched.
 */
#include "fax/recipient_list_edits.h"

#include <algorithm>

#include "fax/fax_dialog_support.h"
#include "platform/toolkit/view.h"

namespace {
FaxRecipientPrompts gPrompts;
}

FaxRecipientPrompts GetFaxRecipientPrompts() {
  return gPrompts;
}

void SetFaxRecipientPrompts(const FaxRecipientPrompts& prompts) {
  gPrompts = prompts;
}

bool ConfirmAddingRecipient(const cf::Bundle* bundle, const FaxRecipientList* list,
                            const FaxRecipient* recipient) {
  if (!list || !recipient) return false;
  // With the question off the list is not searched at all, and a duplicate is appended without a
  // word.
  if (!gPrompts.duplicate || !list->containsRecipient(recipient)) return true;
  const cf::Ref<cf::String> name = DisplayNameFromRecipient(recipient);
  // Held in a local because number may borrow from it until the alert returns.
  const cf::Ref<cf::String> empty = cf::String::Create("");
  const cf::String* number = recipient->faxNumber() ? recipient->faxNumber() : empty.get();
  // The number fills the first place and the name the second, the reverse of the one-recipient
  // removal message.
  const int hit = FaxAlert(bundle, "Duplicate Recipient Header", "Duplicate Recipient Message",
                           {number, name.get()}, "Yes Command", "No Command");
  return hit == toolkit::kAlertStdAlertOKButton;
}

bool AddRecipient(const cf::Bundle* bundle, FaxRecipientList* list, FaxRecipient* recipient) {
  if (!ConfirmAddingRecipient(bundle, list, recipient)) return false;
  list->append(recipient);
  return true;
}

bool RemoveRecipients(const cf::Bundle* bundle, FaxRecipientList* list,
                      const std::vector<FaxRecipient*>& chosen) {
  // Each recipient once, in the order chosen.
  std::vector<FaxRecipient*> selected;
  // Chosen {A, null, B, A} becomes {A, B}, so the alert counts 2.
  for (FaxRecipient* r : chosen)
    if (r && std::find(selected.begin(), selected.end(), r) == selected.end())
      selected.push_back(r);
  if (!list || selected.empty()) return false;
  if (gPrompts.remove) {
    int hit = 0;
    if (selected.size() == 1) {
      const cf::Ref<cf::String> name = DisplayNameFromRecipient(selected.front());
      const cf::Ref<cf::String> empty = cf::String::Create("");
      const cf::String* number =
          selected.front()->faxNumber() ? selected.front()->faxNumber() : empty.get();
      hit = FaxAlert(bundle, "Remove One Recipient Header", "Remove One Recipient Message",
                     {name.get(), number}, "Remove Command", "Cancel Command");
    } else {
      hit = FaxAlert(bundle, "Remove Multiple Recipients Header",
                     "Remove Multiple Recipients Message", {static_cast<long>(selected.size())},
                     "Remove Command", "Cancel Command");
    }
    if (hit != toolkit::kAlertStdAlertOKButton) return false;
  }
  // The selection borrows from the list: each is held while the list lets it go, so none
  // is used after the list freed it.
  std::vector<FaxRecipientRef> held;
  for (FaxRecipient* r : selected) held.emplace_back(FaxRecipientRetain(r));
  // A second pass, so that every reference is taken before the first removal.
  for (const FaxRecipientRef& r : held) list->remove(r.get());
  return true;
}
