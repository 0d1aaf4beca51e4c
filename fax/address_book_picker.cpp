/*
 * Runs a modal window in which the user picks people from the address book, and copies the chosen
 * ones into a job's recipient list. The state is one context on the stack of RunModalFaxABPicker,
 * which the event handlers and group-list callbacks reach by address, so FinalizePicker has to
 * unhook them before that function returns. A change of group or search text leads to FillEntries,
 * which hands the right list pointers borrowed from the context's groups. The OK command goes
 * through AcceptPicker, and Close records the answer and ends the loop.
 */
#include "fax/address_book_picker.h"

#include <memory>
#include <vector>

#include "fax/address_book_entries.h"
#include "fax/fax_dialog_support.h"
#include "fax/fax_options.h"
#include "fax/fax_text.h"
#include "fax/recipient_list_edits.h"
#include "fax/recipient_list_view.h"
#include "platform/system/open_url.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/modal.h"

namespace {

struct FaxABPickerContext {
  const cf::Bundle* bundle = nullptr;
  FaxRecipientList* list = nullptr;
  toolkit::Window* window = nullptr;
  toolkit::ListView* groupList = nullptr;
  toolkit::View* search = nullptr;
  std::unique_ptr<FaxRecipientListView> entries;
  // Owns the entries whose bare pointers the right list is given, so the vector must not be
  // changed once entries are shown.
  std::vector<FaxPickerGroup> groups;
  // Starts as the cancelled answer, which is also what the caller gets when the window fails to
  // open.
  std::int16_t result = 2;
  std::vector<toolkit::EventHandlerRef> handlers;
};

// Group rows are numbered from 1 in the order of the groups.
std::vector<const FaxPickerGroup*> SelectedGroups(const FaxABPickerContext& context) {
  std::vector<const FaxPickerGroup*> out;
  if (!context.groupList) return out;
  // Item 1 is groups[0]. An item outside the range is passed over, so no bad index reaches the
  // vector.
  for (toolkit::ListItemID item : context.groupList->selection())
    if (item >= 1 && item <= context.groups.size()) out.push_back(&context.groups[item - 1]);
  return out;
}

// The right list: the entries of the one group selected that match the search.
void FillEntries(FaxABPickerContext& context) {
  const auto selected = SelectedGroups(context);
  std::vector<FaxRecipient*> shown;
  // With no group or several groups selected the right list is emptied, and the search text then
  // has no effect.
  if (selected.size() == 1)
    shown = FilterPickerEntries(*selected.front(),
                                context.search ? context.search->text() : std::string());
  context.entries->show(shown);
}

// With one group selected, the highlighted entries are added or, when none is highlighted, all
// those the search left showing. With several groups the search is ignored and their full contents
// are joined, so an entry that sits in two of them appears twice.
std::vector<FaxRecipient*> EntriesToAdd(const FaxABPickerContext& context) {
  const auto selected = SelectedGroups(context);
  if (selected.size() == 1) {
    std::vector<FaxRecipient*> chosen = context.entries->selected();
    return chosen.empty() ? context.entries->shown() : chosen;
  }
  std::vector<FaxRecipient*> all;
  for (const FaxPickerGroup* group : selected)
    for (const FaxRecipientRef& entry : group->entries) all.push_back(entry.get());
  return all;
}

void Close(FaxABPickerContext& context, std::int16_t result) {
  context.result = result;
  (void)toolkit::QuitAppModalLoopForWindow(context.window);
}

void AcceptPicker(FaxABPickerContext& context) {
  const std::vector<FaxRecipient*> toAdd = EntriesToAdd(context);
  const long count = static_cast<long>(toAdd.size());
  // The limit is checked for the whole batch before anything is added. Were the maximum 50, with
  // 48 in the list, then 3 more would give 51 and be refused, and the notice would be handed 3, 50
  // and the 2 places left.
  if (count + context.list->count() > kFaxMaxRecipients) {
    FaxNotice(context.bundle, "Max Recipients Header", "Max Recipients Message",
              {count, kFaxMaxRecipients, kFaxMaxRecipients - context.list->count()});
    return;
  }
  // The job's list gets recipients of its own: the picker's entries go with the picker.
  if (count == 1) {
    FaxRecipientRef copy(new FaxRecipient(*toAdd.front()));
    // A single recipient that is not accepted leaves the picker open. In a batch, one refusal does
    // not stop the others and the picker closes all the same; an empty batch also closes with 1.
    if (!AddRecipient(context.bundle, context.list, copy.get())) return;
  } else {
    for (FaxRecipient* entry : toAdd) {
      FaxRecipientRef copy(new FaxRecipient(*entry));
      (void)AddRecipient(context.bundle, context.list, copy.get());
    }
  }
  Close(context, 1);
}

OSStatus PickerEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* context = static_cast<FaxABPickerContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !context) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      AcceptPicker(*context);
      return noErr;
    case toolkit::kHICommandCancel:
      Close(*context, 2);
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

void OpenCard(const FaxRecipient* entry) {
  if (!entry || !entry->uid()) return;
  (void)sys::OpenURL(AddressBookURLForUID(entry->uid()->view()));
}

// Builds the window and its lists. It may fail halfway, and the caller then still runs
// FinalizePicker, so each handler is recorded as soon as it is installed.
OSStatus InitializePicker(FaxABPickerContext& context) {
  if (OSStatus err = LoadFaxWindow(context.bundle, kFaxABPickerWindow, &context.window)) return err;
  const cf::Bundle* bundle = context.bundle;
  toolkit::Window* window = context.window;
  auto find = [window](std::int32_t id) { return FindFaxView(window, kFaxPickerSignature, id); };
  window->setTitle(FaxText(bundle, "Add From Address Book Title"));
  SetFaxTitle(bundle, "Add Command", find(kPickerAddID));
  SetFaxTitle(bundle, "Cancel Command", find(kPickerCancelID));
  context.search = find(kPickerSearchID);
  context.groupList = toolkit::ListViewOf(find(kPickerGroupsID));
  context.entries = std::make_unique<FaxRecipientListView>(find(kPickerEntriesID), bundle,
                                                           FaxRecipientListView::Style::kPicker);
  context.groups = BuildPickerGroups(sys::ABAddressBook::GetShared(), bundle);
  // Without an address book there is still an empty "All" group, so the item 1 selected below
  // exists.
  if (context.groups.empty()) context.groups.push_back({FaxText(bundle, kAllGroup), {}});

  if (toolkit::ListView* groups = context.groupList) {
    (void)groups->setColumnTitle(kPickerGroupColumn, FaxText(bundle, "Group"));
    // The callback holds a reference to the context and looks the name up when asked, so the
    // groups must keep their order while the list is in use.
    groups->setItemDataProc([&context](toolkit::ListItemID item, FourCharCode, std::string* out) {
      if (item < 1 || item > context.groups.size()) return paramErr;
      *out = context.groups[item - 1].name;
      return noErr;
    });
    std::vector<toolkit::ListItemID> items;
    for (std::size_t i = 1; i <= context.groups.size(); ++i) items.push_back(i);
    groups->addItems(items);
    (void)groups->setSort(kPickerGroupColumn, true);
    // The selection goes by item number, not by row, so it means "All" wherever the sort puts that
    // name.
    const toolkit::ListItemID all = 1;
    groups->setSelection({&all, 1}, toolkit::ListSelect::kAssign);
    groups->setNotificationProc([&context](toolkit::ListNotice notice, toolkit::ListItemID) {
      if (notice == toolkit::ListNotice::kSelectionChanged) FillEntries(context);
    });
  }
  context.entries->setObserver([](toolkit::ListNotice notice, FaxRecipient* entry) {
    if (notice == toolkit::ListNotice::kItemDoubleClicked) OpenCard(entry);
  });
  // The notification is hooked up only after the first selection was made, so the right list is
  // filled here by hand.
  FillEntries(context);
  if (context.search) (void)window->setFocus(context.search);

  toolkit::EventHandlerRef ref = 0;
  if (OSStatus err = toolkit::InstallEventHandler(
          window, PickerEventHandler,
          {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &context, &ref))
    return err;
  context.handlers.push_back(ref);
  if (context.search) {
    // Every change of the search text refills the list once the field has taken it.
    if (OSStatus err =
            FollowTyping<FaxABPickerContext, FillEntries>(context.search, &context, &ref))
      return err;
    context.handlers.push_back(ref);
  }
  return noErr;
}

// Also runs after a failed start, when the window or the group list may be null. The callbacks go
// first because they use the context, then the entries view, and last the window that holds the
// controls.
void FinalizePicker(FaxABPickerContext& context) {
  for (toolkit::EventHandlerRef ref : context.handlers) (void)toolkit::RemoveEventHandler(ref);
  if (context.groupList) {
    context.groupList->setNotificationProc(nullptr);
    context.groupList->setItemDataProc(nullptr);
  }
  context.entries.reset();
  toolkit::DisposeWindow(context.window);
  context.window = nullptr;
}

}  // namespace

std::string AddressBookURLForUID(std::string_view uid) {
  return "addressbook://" + sys::PercentEncode(uid);
}

std::int16_t RunModalFaxABPicker(const cf::Bundle* bundle, FaxRecipientList* list) {
  // Null arguments give the same answer as Cancel, before any window is loaded.
  if (!bundle || !list) return 2;
  FaxABPickerContext context;
  context.bundle = bundle;
  context.list = list;
  // A user who broke off the loop keeps what was added before.
  if (InitializePicker(context) == noErr) (void)toolkit::RunAppModalLoopForWindow(context.window);
  FinalizePicker(context);
  return context.result;
}
