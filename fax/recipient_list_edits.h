// Adding recipients to and removing them from a job's list the way every fax dialog does:
// with the duplicate and removal questions while they are switched on.
#pragma once

#include <cstdint>
#include <vector>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"

// Whether the two questions are asked (both on until the fax setup says otherwise). The
// fax setup dialog sets them from its options while it runs.
struct FaxRecipientPrompts {
  bool duplicate = true;
  bool remove = true;
};
FaxRecipientPrompts GetFaxRecipientPrompts();
void SetFaxRecipientPrompts(const FaxRecipientPrompts& prompts);

// Whether recipient may join list: true unless the duplicate question is on, the list
// already holds the same recipient (FaxRecipientList::containsRecipient) and the user
// answers No. False for a null argument.
bool ConfirmAddingRecipient(const cf::Bundle* bundle, const FaxRecipientList* list,
                            const FaxRecipient* recipient);
// Appends recipient (the list takes its own reference) once ConfirmAddingRecipient
// agreed; true when it was added.
bool AddRecipient(const cf::Bundle* bundle, FaxRecipientList* list, FaxRecipient* recipient);
// Removes every recipient of selected (borrowed from list) from list once the removal
// question, when on, was answered Remove; true when removed. Nothing is asked or removed
// for an empty selection.
bool RemoveRecipients(const cf::Bundle* bundle, FaxRecipientList* list,
                      const std::vector<FaxRecipient*>& selected);
