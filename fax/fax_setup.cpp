/*
 * Runs the modal fax setup dialog and, nested in it, an alert for recipients whose dialing string
 * is too long. RunModalLANFaxSetup snapshots the options, recipients and prompts, fills the
 * controls from the options and runs the modal loop. While it runs, the handlers edit the caller's
 * recipient list directly, but the control values go back into the options only on OK; any ending
 * with result 2 puts both snapshots back. Each dialog keeps its state in a context on the stack,
 * whose address its event handlers and list observer hold, so these must be gone before the
 * context is.
 */
#include "fax/fax_setup.h"

#include <memory>
#include <vector>

#include "controls/image_import.h"
#include "fax/address_book_picker.h"
#include "fax/cover_sheet.h"
#include "fax/fax_dialog_support.h"
#include "fax/fax_options.h"
#include "fax/fax_preferences.h"
#include "fax/fax_text.h"
#include "fax/recipient_dialogs.h"
#include "fax/recipient_list_edits.h"
#include "fax/recipient_list_view.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/modal.h"
#include "shell/view_utilities.h"
#include "vocabulary/job_context.h"
#include "vocabulary/setting_maps.h"

namespace {

std::time_t SystemClock() {
  return std::time(nullptr);
}
// Replaced only through SetFaxSetupClock, which turns null into SystemClock, so the OK command can
// call it without a check.
FaxSetupClock gFaxSetupClock = SystemClock;

// A control that the window lacks reads as empty text, and in IsOn as off, so callers need not
// test what find returned.
std::string TextOf(const toolkit::View* field) {
  return field ? field->text() : std::string();
}

bool IsOn(const toolkit::View* box) {
  return box && box->value() != 0;
}

void SetBox(toolkit::View* box, bool on) {
  if (!box) return;
  box->setValue(on ? 1 : 0);
  box->redraw();
}

void SetText(toolkit::View* field, std::string_view text) {
  if (!field) return;
  field->setText(text);
  field->redraw();
}

// Fills a popup from a map with the texts of the "LANFax" table.
void FillFaxPopup(const cf::Bundle* bundle, toolkit::View* popup, const SettingMap* map) {
  if (!popup) return;
  (void)PopulatePopupButtonFromMap(bundle, popup, map, kJobContextJob, 0);
  // The items already exist here; the rest only replaces their texts with those of the fax table.
  toolkit::Menu* menu = popup->menu();
  if (!menu) return;
  // Menu items count from 1. Each item's reference value is the ticket value it stands for, which
  // leads to the text key through the map; an item whose value has no key keeps the text it has.
  for (std::uint16_t n = 1; n <= menu->count(); ++n)
    if (const char* key =
            LocalizedKeyForTicketValue(map, static_cast<std::int32_t>(menu->itemRefCon(n))))
      (void)menu->setItemText(n, FaxText(bundle, key));
}

// Bevel buttons show their picture; push buttons keep their title, which says more.
void GiveIcon(toolkit::View* button, const char* name) {
  if (!button || button->kind() != toolkit::ViewKind::kBevelButton) return;
  // Without a picture of that name the button is left as it is.
  if (auto icon = ImageImportManager::iconForFilename(name)) button->setImage(name, icon);
}

// ---- the dialing-limit alert

struct MaxCharactersContext {
  const cf::Bundle* bundle = nullptr;
  // Borrowed from the caller; the alert's edits and removals act on it directly.
  FaxRecipientList* list = nullptr;
  toolkit::Window* window = nullptr;
  std::unique_ptr<FaxRecipientListView> offenders;
  toolkit::View* message = nullptr;
  toolkit::View* prefixBox = nullptr;
  toolkit::View* prefix = nullptr;
  toolkit::View* cardBox = nullptr;
  toolkit::View* card = nullptr;
  toolkit::View* edit = nullptr;
  toolkit::View* remove = nullptr;
  toolkit::View* removeAll = nullptr;
  // Borrowed pointers to the list's own recipients as of the last Recount. A removal can leave
  // them dangling, so every command that may change the list calls Recount before anything reads
  // them again.
  std::vector<FaxRecipient*> over;
  toolkit::EventHandlerRef handler = 0;
  // One handler for each field that exists, removed by ValidateMaxCharacters.
  std::vector<toolkit::EventHandlerRef> fieldHandlers;
};

// Text in a field whose box is off does not count: five characters typed give 5 with the box on
// and 0 with it off, though they stay in the field.
std::size_t PrefixLength(const MaxCharactersContext& c) {
  return IsOn(c.prefixBox) ? CharacterCount(TextOf(c.prefix)) : 0;
}
std::size_t CardLength(const MaxCharactersContext& c) {
  return IsOn(c.cardBox) ? CharacterCount(TextOf(c.card)) : 0;
}

// Edit needs exactly one selected row and Remove at least one. Remove All ignores the selection
// and goes by the recipients the last Recount found.
void UpdateMaxCharactersButtons(MaxCharactersContext& c) {
  const std::size_t selected = c.offenders->selected().size();
  SetViewEnabled(c.edit, selected == 1);
  SetViewEnabled(c.remove, selected >= 1);
  SetViewEnabled(c.removeAll, !c.over.empty());
}

// Counts the recipients over the limit with the settings the alert shows now.
void Recount(MaxCharactersContext& c) {
  // Replaces the old pointers before the view shows them, so recipients just removed from the list
  // are no longer referred to.
  c.over = FindMaxCharacters(*c.list, PrefixLength(c), CardLength(c));
  c.offenders->show(c.over);
  // The three numbers fill the message in this order: prefix length, card length, limit.
  SetFaxStaticText(c.bundle, "Dialing String Too Long Description", c.message,
                   {static_cast<long>(PrefixLength(c)), static_cast<long>(CardLength(c)),
                    static_cast<long>(kFaxMaxDialingCharacters)});
  // Comes last because it reads both the new selection of the view and the new contents of over.
  UpdateMaxCharactersButtons(c);
}

// Goes by the value the box has now, so the box must already have changed when its command
// arrives. Focus moves only when the box is on, since the field is disabled otherwise.
void FollowBox(toolkit::Window* window, toolkit::View* box, toolkit::View* field) {
  SetViewEnabled(field, IsOn(box));
  if (IsOn(box) && field) (void)window->setFocus(field);
}

// Each command that can change the list or the two settings ends in Recount, which keeps the rows,
// the message and the buttons in step. Other events are reported as not handled so that the
// toolkit can pass them on.
OSStatus MaxCharactersEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                   void* userData) {
  auto* c = static_cast<MaxCharactersContext*>(userData);
  if (!toolkit::IsCommandProcessEvent(event) || !c) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kFaxEditCommand: {
      const std::vector<FaxRecipient*> selected = c->offenders->selected();
      if (selected.size() == 1)
        (void)RunModalEditFaxRecipientDialog(c->bundle, c->list, selected.front());
      // Runs whether or not the edit dialog was accepted; after a cancelled edit it finds the same
      // recipients again.
      Recount(*c);
      return noErr;
    }
    case kFaxRemoveCommand:
      (void)RemoveRecipients(c->bundle, c->list, c->offenders->selected());
      Recount(*c);
      return noErr;
    case kFaxRemoveAllCommand:
      (void)RemoveRecipients(c->bundle, c->list, c->over);
      Recount(*c);
      return noErr;
    case kFaxPrefixCommand:
      FollowBox(c->window, c->prefixBox, c->prefix);
      Recount(*c);
      return noErr;
    case kFaxCreditCardCommand:
      FollowBox(c->window, c->cardBox, c->card);
      Recount(*c);
      return noErr;
    case toolkit::kHICommandOK:
      // OK is accepted even with recipients still over the limit. It only ends the loop;
      // ValidateMaxCharacters then counts again and reports the outcome.
      return toolkit::QuitAppModalLoopForWindow(c->window);
    default:
      return toolkit::eventNotHandledErr;
  }
}

// Fills the boxes and fields first, then builds the list view, then counts, because Recount reads
// the lengths from the controls and needs the view. An error can leave the window and some
// handlers in c, which ValidateMaxCharacters cleans up.
OSStatus InitializeMaxCharacters(MaxCharactersContext& c, bool prefixOn, const std::string& prefix,
                                 bool cardOn, const std::string& card) {
  if (OSStatus err = LoadFaxWindow(c.bundle, kFaxMaxCharactersWindow, &c.window)) return err;
  toolkit::Window* window = c.window;
  auto find = [window](std::int32_t id) {
    return FindFaxView(window, kFaxMaxCharactersSignature, id);
  };
  const cf::Bundle* bundle = c.bundle;
  window->setTitle(FaxText(bundle, "Fax Recipients"));
  SetFaxStaticText(bundle, "Fax Recipients", find(kMaxCharsTitleID));
  SetFaxTitle(bundle, "Fax Dialing Options:", find(kMaxCharsGroupID));
  SetFaxTitle(bundle, "Dialing Prefix", find(kMaxCharsPrefixBoxID));
  SetFaxTitle(bundle, "Credit Card", find(kMaxCharsCardBoxID));
  SetFaxTitle(bundle, "OK Command", find(kMaxCharsOKID));
  c.message = find(kMaxCharsMessageID);
  c.prefixBox = find(kMaxCharsPrefixBoxID);
  c.prefix = find(kMaxCharsPrefixID);
  c.cardBox = find(kMaxCharsCardBoxID);
  c.card = find(kMaxCharsCardID);
  c.edit = find(kMaxCharsEditID);
  c.remove = find(kMaxCharsRemoveID);
  c.removeAll = find(kMaxCharsRemoveAllID);
  GiveIcon(c.edit, "ButtonGraphic_Edit.icns");
  GiveIcon(c.remove, "ButtonGraphic_Remove.icns");
  GiveIcon(c.removeAll, "ButtonGraphic_RemoveAll.icns");
  LimitToDialingCharacters(c.prefix, kFaxDialingPrefixMaxLength);
  LimitToDigits(c.card, kFaxCreditCardMaxDigits);
  SetBox(c.prefixBox, prefixOn);
  SetText(c.prefix, prefix);
  SetViewEnabled(c.prefix, prefixOn);
  SetBox(c.cardBox, cardOn);
  SetText(c.card, card);
  SetViewEnabled(c.card, cardOn);
  c.offenders = std::make_unique<FaxRecipientListView>(find(kMaxCharsListID), bundle,
                                                       FaxRecipientListView::Style::kRecipients);
  // Captures c by reference, so the view must be destroyed before c; ValidateMaxCharacters resets
  // it explicitly.
  c.offenders->setObserver([&c](toolkit::ListNotice notice, FaxRecipient*) {
    if (notice == toolkit::ListNotice::kSelectionChanged) UpdateMaxCharactersButtons(c);
  });
  Recount(c);
  // The typing handlers are installed only now because they call Recount, which dereferences
  // offenders.
  for (toolkit::View* field : {c.prefix, c.card}) {
    toolkit::EventHandlerRef ref = 0;
    if (!field) continue;
    // What is typed into the prefix or credit-card field counts at once.
    if (OSStatus err = FollowTyping<MaxCharactersContext, Recount>(field, &c, &ref)) return err;
    // Stored at once, so the first field's handler is still removed if the second one cannot be
    // installed.
    c.fieldHandlers.push_back(ref);
  }
  return toolkit::InstallEventHandler(
      window, MaxCharactersEventHandler,
      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, &c, &c.handler);
}

// ---- the setup dialog

struct FaxSetupContext {
  const cf::Bundle* bundle = nullptr;
  cf::MutableDictionary* options = nullptr;
  FaxRecipientList* list = nullptr;
  toolkit::Window* window = nullptr;
  // 1 for OK, 2 for cancel. Starting at 2 makes a loop that ends without Close count as cancelled.
  std::int16_t result = 2;
  std::unique_ptr<FaxRecipientListView> recipients;
  toolkit::View* tabs = nullptr;
  // In the order of the tab titles: recipients, cover sheet, options.
  toolkit::View* panes[3] = {};
  toolkit::View* properties = nullptr;
  toolkit::View* saveGroup = nullptr;
  toolkit::View* remove = nullptr;
  toolkit::View* coverPopup = nullptr;
  toolkit::View* notes = nullptr;
  toolkit::View* coverSetup = nullptr;
  toolkit::View* confirmation = nullptr;
  toolkit::View* speed = nullptr;
  toolkit::View* resolution = nullptr;
  toolkit::View* sendNow = nullptr;
  toolkit::View* sendAt = nullptr;
  toolkit::View* clock = nullptr;
  toolkit::View* prefixBox = nullptr;
  toolkit::View* prefix = nullptr;
  toolkit::View* cardBox = nullptr;
  toolkit::View* card = nullptr;
  // Held as integers, 0 or 1, because the preferences dialog writes them through pointers;
  // ControlsToValues turns them back into booleans.
  std::int32_t promptDuplicate = 1, promptRemove = 1;
  // Tells a tab switch whether the dialing check is due. List changes and the prefix and card
  // boxes set it, and a check that passes clears it. OK does not consult it and checks each time.
  bool checkDialing = true;
  toolkit::EventHandlerRef handler = 0;
  // The cover page as it stands; its picture only once the cover sheet setup chose one.
  std::unique_ptr<CoverSheetPreview> coverPreview;
  bool coverPicture = false;
  toolkit::EventHandlerRef notesHandler = 0;
};

// One setup dialog at a time.
FaxSetupContext* gFaxSetup = nullptr;

// Saving a group takes the whole list, so it depends on the list not being empty rather than on
// the selection.
void UpdateButtons(FaxSetupContext& c) {
  const std::size_t selected = c.recipients->selected().size();
  SetViewEnabled(c.properties, selected == 1);
  SetViewEnabled(c.remove, selected >= 1);
  SetViewEnabled(c.saveGroup, c.list->count() > 0);
}

// The list changed: the view shows the list again rather than being given rows of its
// own, so it never holds a recipient twice or one the list let go.
void RecipientsChanged(FaxSetupContext& c) {
  c.recipients->show(*c.list);
  // A new or changed recipient may have a number that is too long, so the next tab switch has to
  // check again.
  c.checkDialing = true;
  UpdateButtons(c);
}

// Keeps the two buttons exclusive by setting both on every change, and lets the time be edited
// only when sending later.
void UseSendTime(FaxSetupContext& c, bool later) {
  if (c.sendNow) c.sendNow->setValue(later ? 0 : 1);
  if (c.sendAt) c.sendAt->setValue(later ? 1 : 0);
  SetViewEnabled(c.clock, later);
  if (later && c.clock) (void)c.window->setFocus(c.clock);
}

void DrawCoverPreview(FaxSetupContext& c) {
  // Null before the preview is built and after a failed attach; drawing then does nothing, so
  // callers need no test.
  if (!c.coverPreview) return;
  // Taken from the field, not the options, because notes being typed reach the options from this
  // dialog only on OK.
  const cf::Ref<cf::String> notes = cf::String::Create(TextOf(c.notes));
  (void)DrawFaxCoverPreview(c.bundle, c.options, c.list, notes.get(), c.coverPicture,
                            c.coverPreview.get());
}

void RunCoverSheetSetup(FaxSetupContext& c) {
  const cf::Ref<cf::String> notes = cf::String::Create(TextOf(c.notes));
  // Item 1 means no picture and 2 or more means a picture. The flag changes only when the dialog
  // returns 1, so cancelling keeps the earlier choice.
  std::int16_t item = 1;
  if (RunModalCoverSheetSetupDialog(c.bundle, c.list, c.options, notes.get(), &item) == 1)
    c.coverPicture = item >= 2;
  DrawCoverPreview(c);
}

void UseCoverChoice(FaxSetupContext& c) {
  // In this popup 2 means a cover sheet and 1 means none. Notes and the cover sheet setup are of
  // use only with a cover sheet.
  const bool cover = GetPopupButtonTicketValue(c.coverPopup) == 2;
  SetViewEnabled(c.notes, cover);
  SetViewEnabled(c.coverSetup, cover);
}

// The counterpart of ControlsToValues; a value added to one needs its line in the other, or OK
// will not carry it through. The popups must be filled first, so that the ticket values have items
// to select.
void OptionsToControls(FaxSetupContext& c) {
  const FaxSetupValues v = ReadFaxOptions(c.options);
  // The confirmation popup uses 1 for on and 2 for off, the reverse of the cover sheet popup,
  // where 2 is on and 1 is off.
  SetPopupButtonToTicketValue(c.confirmation, v.confirmationSheet ? 1 : 2);
  SetPopupButtonToTicketValue(c.speed, v.sendSpeed);
  SetPopupButtonToTicketValue(c.resolution, v.resolution);
  if (c.clock) (void)c.clock->setTime({v.sendHour, v.sendMinute, v.sendSecond});
  UseSendTime(c, v.sendLater);
  SetBox(c.prefixBox, v.prefixOn);
  SetText(c.prefix, v.prefix);
  SetViewEnabled(c.prefix, v.prefixOn);
  SetBox(c.cardBox, v.creditCardOn);
  SetText(c.card, v.creditCard);
  SetViewEnabled(c.card, v.creditCardOn);
  SetPopupButtonToTicketValue(c.coverPopup, v.coverSheet ? 2 : 1);
  SetText(c.notes, v.notes);
  // Must follow the setting of the cover popup, whose value it reads.
  UseCoverChoice(c);
  c.promptDuplicate = v.promptDuplicate ? 1 : 0;
  c.promptRemove = v.promptRemove ? 1 : 0;
  // Makes the prompts from these options the current ones for the recipient dialogs.
  // RunModalLANFaxSetup has saved the earlier ones and puts them back at the end.
  SetFaxRecipientPrompts({v.promptDuplicate, v.promptRemove});
}

FaxSetupValues ControlsToValues(const FaxSetupContext& c) {
  FaxSetupValues v;
  // Only an explicit 2 turns the confirmation sheet off; any other value counts as on.
  v.confirmationSheet = GetPopupButtonTicketValue(c.confirmation) != 2;
  v.sendSpeed = GetPopupButtonTicketValue(c.speed);
  v.resolution = GetPopupButtonTicketValue(c.resolution);
  v.sendLater = IsOn(c.sendAt);
  // Without a clock control the values keep the time that a new FaxSetupValues starts with.
  if (c.clock) {
    v.sendHour = c.clock->time().hour;
    v.sendMinute = c.clock->time().minute;
    v.sendSecond = c.clock->time().second;
  }
  v.prefixOn = IsOn(c.prefixBox);
  v.prefix = TextOf(c.prefix);
  v.creditCardOn = IsOn(c.cardBox);
  v.creditCard = TextOf(c.card);
  v.coverSheet = GetPopupButtonTicketValue(c.coverPopup) == 2;
  v.notes = TextOf(c.notes);
  v.promptDuplicate = c.promptDuplicate != 0;
  v.promptRemove = c.promptRemove != 0;
  return v;
}

// The dialing check: true when OK must be refused. The alert's final settings come back
// into the dialog's boxes and fields.
bool CheckMaxDialingStringExceeded(FaxSetupContext& c) {
  bool prefixOn = IsOn(c.prefixBox), cardOn = IsOn(c.cardBox);
  std::string prefix = TextOf(c.prefix), card = TextOf(c.card);
  // Once the alert was shown the user looks at what it changed before anything goes:
  // this OK is refused, and the next one checks again.
  const bool alertShown = !FindMaxCharacters(*c.list, prefixOn ? CharacterCount(prefix) : 0,
                                             cardOn ? CharacterCount(card) : 0)
                               .empty();
  // Passes local copies that the alert may change, along with the list itself. This is why
  // alertShown is worked out beforehand: afterwards the count could already be clean.
  const bool passed = ValidateMaxCharacters(c.bundle, &prefixOn, &prefix, &cardOn, &card, c.list);
  // Writes back what the alert ended on. A box turned off there comes back with empty text; when
  // no alert was needed, the values return unchanged and even the text beside an unticked box
  // stays.
  SetBox(c.prefixBox, prefixOn);
  SetText(c.prefix, prefix);
  SetViewEnabled(c.prefix, prefixOn);
  SetBox(c.cardBox, cardOn);
  SetText(c.card, card);
  SetViewEnabled(c.card, cardOn);
  // The alert may have removed or edited recipients, so the rows and buttons are brought up to
  // date as well.
  c.recipients->show(*c.list);
  UpdateButtons(c);
  // Left set after a failed check, so the next tab switch shows the alert again. Example: one
  // recipient is too long and the user removes it in the alert. Then passed is true and the flag
  // is cleared, yet alertShown makes the result true; the next OK finds nobody over the limit and
  // gets false.
  if (passed) c.checkDialing = false;
  return alertShown || !passed;
}

void EditSelected(FaxSetupContext& c) {
  const std::vector<FaxRecipient*> selected = c.recipients->selected();
  // A double click arrives here without passing through the Properties button and its enabling, so
  // the selection is checked again.
  if (selected.size() != 1) return;
  if (RunModalEditFaxRecipientDialog(c.bundle, c.list, selected.front()) == 1) {
    c.recipients->show(*c.list);
    c.recipients->refresh();
    c.checkDialing = true;
    UpdateButtons(c);
  }
}

void Close(FaxSetupContext& c, std::int16_t result) {
  // The result is stored before the loop is told to quit, since RunModalLANFaxSetup reads it as
  // soon as the loop returns.
  c.result = result;
  (void)toolkit::QuitAppModalLoopForWindow(c.window);
}

// The recipient dialogs change the list themselves; the view, buttons and checking flag are
// updated only when they report a change. Unknown commands are returned as not handled.
OSStatus HandleSetupCommand(FaxSetupContext& c, FourCharCode command) {
  switch (command) {
    case kFaxAddFromBookCommand:
      if (RunModalFaxABPicker(c.bundle, c.list) == 1) RecipientsChanged(c);
      return noErr;
    case kFaxAddCommand:
      if (RunModalAddFaxRecipientDialog(c.bundle, c.list) == 1) RecipientsChanged(c);
      return noErr;
    case kFaxEditCommand:
      EditSelected(c);
      return noErr;
    case kFaxRemoveCommand:
      if (RemoveRecipients(c.bundle, c.list, c.recipients->selected())) RecipientsChanged(c);
      return noErr;
    case kFaxSaveGroupCommand:
      (void)RunModalSaveGroupDialog(c.bundle, c.list);
      // Saving gives recipients their address-book identifiers.
      c.recipients->refresh();
      return noErr;
    case kFaxSendNowCommand:
      UseSendTime(c, false);
      return noErr;
    case kFaxSendLaterCommand:
      UseSendTime(c, true);
      return noErr;
    case kFaxPrefixCommand:
      FollowBox(c.window, c.prefixBox, c.prefix);
      // Turning the prefix on or off changes the length of every dialing string, so an earlier
      // pass no longer holds.
      c.checkDialing = true;
      return noErr;
    case kFaxCreditCardCommand:
      FollowBox(c.window, c.cardBox, c.card);
      c.checkDialing = true;
      return noErr;
    case kFaxCoverSetupCommand:
      RunCoverSheetSetup(c);
      return noErr;
    case kFaxPreferencesCommand:
      if (RunModalFaxPreferencesDialog(c.bundle, &c.promptDuplicate, &c.promptRemove) == 1)
        SetFaxRecipientPrompts({c.promptDuplicate != 0, c.promptRemove != 0});
      return noErr;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(c.bundle, kFaxOptionsHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      // Every OK checks: a prefix typed longer after an earlier check passed is caught
      // here too. Nothing shows while every recipient fits.
      if (CheckMaxDialingStringExceeded(c)) return noErr;
      // Reached only when the check showed no alert, so what is written is what the user saw when
      // choosing OK. The options must be complete before Close, because result 1 skips the
      // restoring.
      WriteFaxOptions(ControlsToValues(c), gFaxSetupClock(), FaxText(c.bundle, "Notes Label"),
                      c.options);
      Close(c, 1);
      return noErr;
    case toolkit::kHICommandCancel:
      // Undoes nothing here; result 2 makes RunModalLANFaxSetup restore the options and the list.
      Close(c, 2);
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus FaxSetupEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* c = static_cast<FaxSetupContext*>(userData);
  if (!event || !c) return toolkit::eventNotHandledErr;
  if (toolkit::IsCommandProcessEvent(event)) return HandleSetupCommand(*c, event->command);
  // Choosing a tab or a cover sheet item is handled as a control hit, not as a command. Hits on
  // other controls go back to the toolkit as not handled.
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit) {
    if (event->control && event->control == c->tabs) {
      UpdateTabControl(c->tabs, 3, c->panes);
      DrawCoverPreview(*c);  // the recipients may have changed
      // The result is ignored because a tab switch is never refused: the alert only gives an early
      // chance to shorten the strings, and OK enforces the limit.
      if (c->checkDialing) (void)CheckMaxDialingStringExceeded(*c);
      return noErr;
    }
    if (event->control && event->control == c->coverPopup) {
      UseCoverChoice(*c);
      return noErr;
    }
  }
  return toolkit::eventNotHandledErr;
}

// Proceeds from finding and filling the controls to the list view, the option values and the cover
// preview, and installs the command handler last, so that no command meets a half-built context.
// On an error the caller still runs FinalizeLANFaxSetup.
OSStatus InitializeLANFaxSetup(FaxSetupContext& c) {
  if (OSStatus err = LoadFaxWindow(c.bundle, kFaxSetupWindow, &c.window)) return err;
  const cf::Bundle* bundle = c.bundle;
  toolkit::Window* window = c.window;
  auto find = [window](std::int32_t id) { return FindFaxView(window, kFaxSetupSignature, id); };
  window->setTitle(FaxText(bundle, "Fax Window Title"));
  c.tabs = find(kSetupTabsID);
  if (c.tabs)
    c.tabs->setTabs({FaxText(bundle, "Recipients"), FaxText(bundle, "Cover Sheet"),
                     FaxText(bundle, "Options")});
  c.panes[0] = find(kSetupRecipientsPaneID);
  c.panes[1] = find(kSetupCoverPaneID);
  c.panes[2] = find(kSetupOptionsPaneID);
  const std::pair<std::int32_t, const char*> titles[] = {
      {kSetupAddID, "Add Recipient..."},
      {kSetupAddFromBookID, "Add From Address Book..."},
      {kSetupPropertiesID, "Properties..."},
      {kSetupSaveGroupID, "Save as Group..."},
      {kSetupRemoveID, "Remove Command"},
      {kSetupCoverSetupID, "Cover Sheet Setup..."},
      {kSetupSendNowID, "Send Now"},
      {kSetupSendAtID, "Send At:"},
      {kSetupPrefixBoxID, "Dialing Prefix"},
      {kSetupCardBoxID, "Credit Card"},
      {kSetupHelpID, nullptr},
      {kSetupPreferencesID, "Preferences"},
      {kSetupCancelID, "Cancel Command"},
      {kSetupOKID, "OK Command"},
  };
  // A null key, as for the help button, leaves the title alone.
  for (const auto& [id, key] : titles)
    if (key) SetFaxTitle(bundle, key, find(id));
  const std::pair<std::int32_t, const char*> labels[] = {
      {kSetupCoverLabelID, "Cover Sheet:"},
      {kSetupNotesLabelID, "Notes:"},
      {kSetupConfirmationLabelID, "Confirmation Sheet:"},
      {kSetupSpeedLabelID, "Send Speed:"},
      {kSetupResolutionLabelID, "Fax Resolution:"},
      {kSetupSendTimeLabelID, "Send Time:"},
      {kSetupDialingLabelID, "Fax Dialing Options:"},
  };
  for (const auto& [id, key] : labels) SetFaxStaticText(bundle, key, find(id));
  const std::pair<std::int32_t, const char*> icons[] = {
      {kSetupAddID, "ButtonGraphic_AddFaxRecipient.icns"},
      {kSetupAddFromBookID, "ButtonGraphic_AddFromPhonebook.icns"},
      {kSetupPropertiesID, "ButtonGraphic_Edit.icns"},
      {kSetupSaveGroupID, "ButtonGraphic_SaveAsGroup.icns"},
      {kSetupRemoveID, "ButtonGraphic_Remove.icns"},
  };
  // GiveIcon passes over anything but bevel buttons, so the table may name buttons that turn out
  // to be push buttons.
  for (const auto& [id, name] : icons) GiveIcon(find(id), name);

  c.properties = find(kSetupPropertiesID);
  c.saveGroup = find(kSetupSaveGroupID);
  c.remove = find(kSetupRemoveID);
  c.coverPopup = find(kSetupCoverPopupID);
  c.notes = find(kSetupNotesID);
  c.coverSetup = find(kSetupCoverSetupID);
  c.confirmation = find(kSetupConfirmationID);
  c.speed = find(kSetupSpeedID);
  c.resolution = find(kSetupResolutionID);
  c.sendNow = find(kSetupSendNowID);
  c.sendAt = find(kSetupSendAtID);
  c.clock = find(kSetupClockID);
  c.prefixBox = find(kSetupPrefixBoxID);
  c.prefix = find(kSetupPrefixID);
  c.cardBox = find(kSetupCardBoxID);
  c.card = find(kSetupCardID);
  // Must come before OptionsToControls, which selects items by their ticket values.
  FillFaxPopup(bundle, c.confirmation, ConfirmationSheetMap);
  FillFaxPopup(bundle, c.speed, FaxSendSpeedMap);
  FillFaxPopup(bundle, c.resolution, FaxResolutionMap);
  FillFaxPopup(bundle, c.coverPopup, CoverSheetMap);
  LimitToDialingCharacters(c.prefix, kFaxDialingPrefixMaxLength);
  LimitToDigits(c.card, kFaxCreditCardMaxDigits);

  c.recipients = std::make_unique<FaxRecipientListView>(find(kSetupRecipientListID), bundle,
                                                        FaxRecipientListView::Style::kRecipients);
  // Uses c for as long as the view lives, so FinalizeLANFaxSetup destroys the view while c still
  // exists.
  c.recipients->setObserver([&c](toolkit::ListNotice notice, FaxRecipient*) {
    if (notice == toolkit::ListNotice::kItemDoubleClicked) EditSelected(c);
    if (notice == toolkit::ListNotice::kSelectionChanged) UpdateButtons(c);
  });
  c.recipients->show(*c.list);
  OptionsToControls(c);
  // Tabs count from 1, unlike the panes array: tab 1 goes with panes[0]. The next call brings the
  // panes in line with the chosen tab.
  if (c.tabs) c.tabs->setValue(1);
  UpdateTabControl(c.tabs, 3, c.panes);
  c.checkDialing = true;
  UpdateButtons(c);
  c.coverPreview = std::make_unique<CoverSheetPreview>(5);
  // A missing or unusable preview view is not an error; the dialog then runs without a preview.
  if (c.coverPreview->attach(find(kSetupCoverPreviewID)) != noErr) c.coverPreview.reset();
  DrawCoverPreview(c);
  // Notes typed show on the cover page at once.
  if (c.notes) (void)FollowTyping<FaxSetupContext, DrawCoverPreview>(c.notes, &c, &c.notesHandler);
  return toolkit::InstallEventHandler(window, FaxSetupEventHandler,
                                      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
                                       {toolkit::kEventClassControl, toolkit::kEventControlHit}},
                                      &c, &c.handler);
}

// Also works after a setup that stopped halfway: handlers that were never installed are 0 and
// skipped, and resetting an empty pointer does nothing. Handlers go first because they point at c,
// and the preview and list view go before the window whose views they use.
void FinalizeLANFaxSetup(FaxSetupContext& c) {
  if (c.handler) (void)toolkit::RemoveEventHandler(c.handler);
  if (c.notesHandler) (void)toolkit::RemoveEventHandler(c.notesHandler);
  c.coverPreview.reset();
  c.recipients.reset();
  toolkit::DisposeWindow(c.window);
  c.window = nullptr;
}

}  // namespace

void SetFaxSetupClock(FaxSetupClock clock) {
  gFaxSetupClock = clock ? clock : SystemClock;
}

// The four settings are both input and output. Returns true without showing anything when every
// recipient fits; otherwise shows the alert and returns whether they fit afterwards. A null
// pointer other than bundle gives false.
bool ValidateMaxCharacters(const cf::Bundle* bundle, bool* prefixOn, std::string* prefix,
                           bool* creditCardOn, std::string* creditCard, FaxRecipientList* list) {
  if (!prefixOn || !prefix || !creditCardOn || !creditCard || !list) return false;
  // Reads through the pointers on each call, so the last call uses the settings the alert left
  // there.
  auto count = [&] {
    return FindMaxCharacters(*list, *prefixOn ? CharacterCount(*prefix) : 0,
                             *creditCardOn ? CharacterCount(*creditCard) : 0);
  };
  if (count().empty()) return true;
  MaxCharactersContext c;
  c.bundle = bundle;
  c.list = list;
  if (InitializeMaxCharacters(c, *prefixOn, *prefix, *creditCardOn, *creditCard) == noErr)
    (void)toolkit::RunAppModalLoopForWindow(c.window);
  // If the window could not be loaded the settings stay as they came. Otherwise they are read from
  // the controls, and a box that is off clears its text: an unticked prefix returns false and an
  // empty string.
  if (c.window) {
    *prefixOn = IsOn(c.prefixBox);
    *prefix = *prefixOn ? TextOf(c.prefix) : std::string();
    *creditCardOn = IsOn(c.cardBox);
    *creditCard = *creditCardOn ? TextOf(c.card) : std::string();
  }
  // Everything that refers to c or to the window's views is released before the window is disposed
  // of.
  if (c.handler) (void)toolkit::RemoveEventHandler(c.handler);
  for (toolkit::EventHandlerRef ref : c.fieldHandlers) (void)toolkit::RemoveEventHandler(ref);
  c.offenders.reset();
  toolkit::DisposeWindow(c.window);
  // Counted again with what the alert ended on, the credit card included.
  return count().empty();
}

std::int16_t RunModalLANFaxSetup(const cf::Bundle* bundle, cf::MutableDictionary* options,
                                 FaxRecipientList* recipients) {
  // Refuses to start while another setup dialog is open, or without its arguments, and returns 2
  // with nothing touched.
  if (!bundle || !options || !recipients || gFaxSetup) return 2;
  const cf::Ref<cf::MutableDictionary> savedOptions = options->mutableCopy();
  // A deep copy. Recipients are edited in place, so a list sharing the same objects would change
  // along with them and could not restore the old values.
  const FaxRecipientList savedRecipients(*recipients);
  const FaxRecipientPrompts savedPrompts = GetFaxRecipientPrompts();
  FaxSetupContext c;
  c.bundle = bundle;
  c.options = options;
  c.list = recipients;
  gFaxSetup = &c;
  std::int16_t result = 2;
  const OSStatus err = InitializeLANFaxSetup(c);
  if (err == noErr) {
    (void)toolkit::RunAppModalLoopForWindow(c.window);
    // An initialization error with a window present skips this and leaves result at 2, so whatever
    // was begun is rolled back.
    result = c.result;
  } else if (!c.window) {
    result = 1;  // no window: nothing was shown, nothing changed
  }
  FinalizeLANFaxSetup(c);
  gFaxSetup = nullptr;
  // Put back after OK too: the prompts chosen here were in force only while the dialog ran, and OK
  // has handed them to WriteFaxOptions.
  SetFaxRecipientPrompts(savedPrompts);
  if (result == 2) {
    // The caller's own dictionary and list are refilled rather than replaced, since the caller
    // holds pointers to them.
    options->removeAll();
    for (const auto& [key, value] : savedOptions->entries()) options->set(key, value.get());
    // The restored elements are the copies, not the original objects, so a borrowed recipient
    // pointer from before the call must not be used after a cancel. Each append takes its own
    // reference, which keeps the copies alive when savedRecipients is destroyed.
    recipients->removeAll();
    for (long i = 0; i < savedRecipients.count(); ++i)
      recipients->append(savedRecipients.recipientAtIndex(i));
  }
  return result;
}
