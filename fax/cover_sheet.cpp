/*
 * Runs the cover sheet setup dialog and draws the cover page preview, both there and for callers
 * with options alone. The dialog's state is one CoverSheetContext: commands and typing change its
 * controls or fields, ControlsToSettings gathers them, and UpdateCoverPreview renders the
 * resulting texts and picture. CoverSheetPreview keeps the page as PDF bytes in memory, written by
 * render and read back by its draw handler, so attach must come before render. The options
 * dictionary can change while the dialog is open, so RunModalCoverSheetSetupDialog copies it first
 * and puts it back unless the answer is OK.
 */
#include "fax/cover_sheet.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fax/cover_sheet_library.h"
#include "fax/cover_sheet_render.h"
#include "fax/fax_dialog_support.h"
#include "fax/fax_options.h"
#include "fax/fax_text.h"
#include "platform/cf/diagnostics.h"
#include "platform/graphics/pdf_document.h"
#include "platform/system/address_book.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/render.h"
#include "shell/view_utilities.h"
#include "vocabulary/job_context.h"
#include "vocabulary/setting_maps.h"
#include "watermark/watermark_editor.h"
#include "watermark/watermark_list.h"

namespace {

constexpr std::size_t kPreviewBufferSize = 32768;
// Reference value of the picture menu's paper-size row.
constexpr std::uint32_t kPaperSizeRow = static_cast<std::uint32_t>(-6);
constexpr std::int16_t kEditorOK = 1;

// ---- the dialog

struct CoverSheetContext {
  const cf::Bundle* bundle = nullptr;
  toolkit::Window* window = nullptr;
  std::int16_t result = 2;
  // Borrowed from the caller and edited in place: the sender's card data may go in while the
  // dialog is open, the other settings on OK.
  cf::MutableDictionary* options = nullptr;
  const FaxRecipientList* recipients = nullptr;
  const cf::String* notes = nullptr;
  CoverSheetLabels labels;
  int coverSize = kCoverSizeLetter;
  // A menu item number counted from 1, not an index into the list; SelectedIndex turns it into
  // one.
  std::int16_t pictureItem = kNoCoverPictureItem;
  // Record of the chosen picture, meaningful only while pictureLoaded is true.
  WatermarkData picture{};
  bool pictureLoaded = false;
  // The menu's picture items carry indexes into this array, so array and menu have to be replaced
  // together, as ShowLibrary does.
  cf::Ref<cf::MutableArray> list;  // the library's names, as the menu shows them
  toolkit::View* recipientPopup = nullptr;
  toolkit::View* customText = nullptr;
  toolkit::View* senderPopup = nullptr;
  toolkit::View* senderLabels[5] = {};
  toolkit::View* senderFields[5] = {};  // name, fax, organisation, phone, e-mail
  toolkit::View* picturePopup = nullptr;
  std::unique_ptr<CoverSheetPreview> preview;
  std::vector<toolkit::EventHandlerRef> handlers;
};

// Index into senderFields and kSenderFieldKeys. The table of control numbers in
// InitializeCoverSheetSetup follows the same order, so a change here must be made in all of them.
enum SenderField { kName, kFax, kOrganization, kPhone, kEmail };
constexpr const char* kSenderFieldKeys[] = {
    kFaxSenderNameProperty, kFaxSenderFaxNumberProperty, kFaxSenderOrganizationProperty,
    kFaxSenderPhoneNumberProperty, kFaxSenderEmailAddressProperty};

std::string TextOf(const toolkit::View* view) {
  return view ? view->text() : std::string();
}

void SetText(toolkit::View* field, std::string_view text) {
  if (!field) return;
  field->setText(text);
  field->redraw();
}

// A window without the popup acts as if fallback were chosen.
int PopupValue(const toolkit::View* popup, int fallback) {
  return popup ? static_cast<int>(popup->value()) : fallback;
}

// Fills a popup from a map with the texts of the "LANFax" table, row by row.
void FillFromMap(const cf::Bundle* bundle, toolkit::Menu* menu, const SettingMap* map) {
  // The map's rows are appended, so their texts start after the items already there: item 1 in an
  // empty menu.
  const std::uint16_t first = static_cast<std::uint16_t>(menu->count() + 1);
  (void)PopulateMenuFromMap(bundle, menu, map, kJobContextJob, 0);
  std::uint16_t n = first;
  for (const SettingMap* row = map; row->key && n <= menu->count(); ++row) {
    // A disabled row takes no item number, while a separator takes one but keeps its text. For the
    // rows A, a disabled B, "-" and C in an empty menu, A is item 1, the separator item 2 and C
    // item 3.
    if (!IsSettingMapRowEnabled(*row)) continue;
    if (std::string_view(row->key) != "-") (void)menu->setItemText(n, FaxText(bundle, row->key));
    ++n;
  }
}

void FillPopup(const cf::Bundle* bundle, toolkit::View* popup, const SettingMap* map) {
  if (!popup) return;
  if (!popup->menu()) popup->setMenu(std::make_unique<toolkit::Menu>());
  popup->menu()->removeAllItems();
  FillFromMap(bundle, popup->menu(), map);
  // The maximum follows the item count, so it has to be set before a value is chosen in the popup.
  popup->setMaximum(popup->menu()->count());
  popup->menuChanged();
}

toolkit::Menu* PictureMenu(const CoverSheetContext& c) {
  return c.picturePopup ? c.picturePopup->menu() : nullptr;
}

// Negative when the chosen item stands for no picture of the library.
long SelectedIndex(const CoverSheetContext& c) {
  return CoverPictureIndexForItem(PictureMenu(c), c.pictureItem, c.list.get());
}

std::string SelectedName(const CoverSheetContext& c) {
  return CoverPictureName(c.list.get(), SelectedIndex(c));
}

// The picture menu: the map's rows, the library's names after the first row (each with
// its list index), and the paper sizes under their row.
void BuildPictureMenu(CoverSheetContext& c) {
  toolkit::View* popup = c.picturePopup;
  if (!popup) return;
  if (!popup->menu()) popup->setMenu(std::make_unique<toolkit::Menu>());
  toolkit::Menu* menu = popup->menu();
  menu->removeAllItems();
  FillFromMap(c.bundle, menu, CoverSheetImageMap);
  // Name 0 becomes item 2, name 1 item 3 and so on, which pushes the map's remaining rows down.
  // The reference value holds the list index, so later lookups don't depend on the position.
  for (cf::CFIndex i = 0; i < c.list->count(); ++i)
    (void)menu->insertItem(static_cast<std::uint16_t>(2 + i), WatermarkNameAt(c.list.get(), i),
                           kCoverPictureCommand, static_cast<std::uint32_t>(i));
  // The paper-size row is found by its reference value, since its position depends on how many
  // names were inserted. Picture items are ruled out by their command, as their reference values
  // are list indexes.
  for (std::uint16_t n = 1; n <= menu->count(); ++n)
    if (menu->itemRefCon(n) == kPaperSizeRow && menu->itemCommand(n) != kCoverPictureCommand) {
      auto sizes = std::make_unique<toolkit::Menu>();
      FillFromMap(c.bundle, sizes.get(), FaxCoverSizeMap);
      (void)menu->setSubmenu(n, std::move(sizes));
      break;
    }
  popup->setMaximum(menu->count());
  popup->menuChanged();
}

// The popup shows the chosen picture, never a command row the user picked.
void ShowPictureItem(CoverSheetContext& c) {
  if (!c.picturePopup) return;
  c.picturePopup->setValue(c.pictureItem);
  c.picturePopup->redraw();
}

// Brings the menu in line with the context: Edit and Delete work only with a picture chosen, the
// current paper size has the check mark, and the popup shows the chosen item again.
void MarkPictureMenu(CoverSheetContext& c) {
  toolkit::Menu* menu = PictureMenu(c);
  if (!menu) return;
  const bool chosen = c.pictureItem != kNoCoverPictureItem;
  for (FourCharCode command : {kCoverEditPictureCommand, kCoverDeletePictureCommand})
    if (std::uint16_t n = menu->findItemByCommand(command)) (void)menu->setItemEnabled(n, chosen);
  for (std::uint16_t n = 1; n <= menu->count(); ++n)
    if (toolkit::Menu* sizes = menu->submenu(n))
      for (std::uint16_t s = 1; s <= sizes->count(); ++s)
        (void)sizes->setItemChecked(s, CoverSizeForCommand(sizes->itemCommand(s)) == c.coverSize);
  ShowPictureItem(c);
}

// Loads the record of the selected picture as the current one; none for item 1 or a
// picture the library no longer has.
void LoadSelectedPicture(CoverSheetContext& c) {
  // Cleared first, so that a failed load cannot leave the previous picture's record in use.
  c.picture = WatermarkData{};
  c.pictureLoaded = false;
  const std::string name = SelectedName(c);
  if (name.empty()) return;
  const cf::Ref<cf::String> key = cf::String::Create(name);
  c.pictureLoaded = key && LoadCoverSheetPicture(key.get(), c.coverSize, &c.picture);
}

// Rebuilds the menu from list and selects the picture named name there (item 1 when it
// is gone), with its record.
void ShowLibrary(CoverSheetContext& c, cf::Ref<cf::MutableArray> list, std::string_view name) {
  // A null list keeps the present one, which is how the dialog shows its first menu.
  if (list) c.list = std::move(list);
  BuildPictureMenu(c);
  c.pictureItem = kNoCoverPictureItem;
  // The name is looked up in the new list because the old item number and index may now mean
  // another picture. A name at index 2 has reference value 2 and is found as item 4.
  const cf::CFIndex index = name.empty() ? -1 : FindWatermarkName(c.list.get(), name);
  for (std::uint16_t n = 2; index >= 0 && PictureMenu(c) && n <= PictureMenu(c)->count(); ++n)
    if (PictureMenu(c)->itemCommand(n) == kCoverPictureCommand &&
        PictureMenu(c)->itemRefCon(n) == static_cast<std::uint32_t>(index))
      c.pictureItem = static_cast<std::int16_t>(n);
  LoadSelectedPicture(c);
  MarkPictureMenu(c);
}

// Takes the picture from pictureItem and not from the popup, whose value may be a command row the
// user has just picked. Missing popups count as sender shown and all recipients.
CoverSheetSettings ControlsToSettings(const CoverSheetContext& c) {
  CoverSheetSettings s;
  s.senderPopup = PopupValue(c.senderPopup, kCoverSenderShown);
  s.senderName = TextOf(c.senderFields[kName]);
  s.senderFaxNumber = TextOf(c.senderFields[kFax]);
  s.senderOrganization = TextOf(c.senderFields[kOrganization]);
  s.senderPhoneNumber = TextOf(c.senderFields[kPhone]);
  s.senderEmailAddress = TextOf(c.senderFields[kEmail]);
  s.recipientPopup = PopupValue(c.recipientPopup, kCoverRecipientsAll);
  s.customRecipientText = TextOf(c.customText);
  s.pictureIndex = SelectedIndex(c);
  s.coverSize = c.coverSize;
  return s;
}

// Renders the page from the controls as they stand, without writing to the options. It does
// nothing when the preview could not be attached.
void UpdateCoverPreview(CoverSheetContext& c) {
  if (!c.preview) return;
  const CoverSheetSettings settings = ControlsToSettings(c);
  const auto notesLabel = cf::String::Create(FaxText(c.bundle, "Notes Label"));
  const CoverSheetTexts texts =
      CreateCoverSheetTexts(settings, c.labels, c.recipients, notesLabel.get(), c.notes);
  const bool withPicture = c.pictureItem >= 2 && c.pictureLoaded;
  if (withPicture) {
    // Choosing another paper size does not reload the record, so its page dimensions are set
    // afresh from the current size before each drawing.
    const graphics::Rect page = CoverPageForSize(c.coverSize);
    c.picture.pageWidth = page.width;
    c.picture.pageHeight = page.height;
  }
  (void)c.preview->render(texts, withPicture ? &c.picture : nullptr);
}

// The sender's controls as the sender popup says: shown, from the dictionary (with the
// user's own card when it names nobody yet); hidden, disabled and emptied.
void ShowSender(CoverSheetContext& c) {
  const bool shown = PopupValue(c.senderPopup, kCoverSenderShown) == kCoverSenderShown;
  for (toolkit::View* label : c.senderLabels) SetViewEnabled(label, shown);
  for (toolkit::View* field : c.senderFields) SetViewEnabled(field, shown);
  if (!shown) {
    // Hiding empties the fields. What was typed is not in the dictionary until OK, so showing the
    // sender again brings back the stored values and not the typed ones.
    for (toolkit::View* field : c.senderFields) SetText(field, "");
    return;
  }
  (void)FillSenderFromOwnCard(sys::ABAddressBook::GetShared(), kCoverSenderShown, c.options);
  for (std::size_t i = 0; i < std::size(c.senderFields); ++i) {
    const cf::String* value = c.options->get<cf::String>(kSenderFieldKeys[i]);
    // A missing or empty value leaves the field's text as it is.
    if (value && !value->empty()) SetText(c.senderFields[i], value->view());
  }
}

// The free text can be edited only while the recipient popup stands on the custom choice.
void ShowRecipientChoice(CoverSheetContext& c) {
  SetViewEnabled(c.customText,
                 PopupValue(c.recipientPopup, kCoverRecipientsAll) == kCoverRecipientsCustom);
}

WatermarkData NewRecord(int coverSize) {
  WatermarkData record{};
  const graphics::Rect page = CoverPageForSize(coverSize);
  record.pageWidth = page.width;
  record.pageHeight = page.height;
  return record;
}

// Runs the editor on a copy of record; true, with record changed, after OK.
bool RunEditor(CoverSheetContext& c, WatermarkData* record) {
  // The editor works on a copy, so Cancel or a failure leaves the caller's record untouched.
  WatermarkData edited = *record;
  std::int16_t answer = 2;
  if (OSStatus err = RunModalWatermarkEditorDialog(
          c.bundle, &edited, c.window, FaxText(c.bundle, "Image Editor Title"), &answer)) {
    cf::Diagnose("RunModalWatermarkEditorDialog() failed (" + std::to_string(err) + ")\n");
    return false;
  }
  if (answer != kEditorOK) return false;
  *record = edited;
  return true;
}

// A picture the library refuses (a name it has already, or none) is said so; the record
// stays unsaved.
void SayRefused(CoverSheetContext& c, OSStatus err, std::string_view name) {
  if (err == kWatermarkNameTakenErr)
    FaxNotice(c.bundle, "Cover Picture Name Taken Header", "Cover Picture Name Taken Message",
              {std::string(name).c_str()});
  else
    FaxNotice(c.bundle, "Cover Picture Not Saved Header", "Cover Picture Not Saved Message",
              {std::string(name).c_str()});
}

void NewPicture(CoverSheetContext& c) {
  WatermarkData record = NewRecord(c.coverSize);
  if (!RunEditor(c, &record)) return;
  const std::string name(WatermarkName(record));
  cf::Ref<cf::MutableArray> list;
  // Success without a list counts as a failure too, since the menu could not be rebuilt from it.
  // The menu and the choice then stay as they were.
  if (OSStatus err = NewCoverSheetPicture(record, &list); err != noErr || !list) {
    SayRefused(c, err, name);
    return;
  }
  ShowLibrary(c, std::move(list), name);
}

void EditPicture(CoverSheetContext& c) {
  // The name is copied out before the list is replaced below; it is the one thing that still
  // identifies the picture afterwards.
  const std::string oldName = SelectedName(c);
  if (oldName.empty()) return;
  // Other programs may have changed the library meanwhile: the menu shows it again, so
  // every item's reference value points into the list it was built from.
  ShowLibrary(c, CopyCoverSheetLibrary(), oldName);
  // If the picture has gone from the library meanwhile, ShowLibrary has chosen item 1 and loaded
  // nothing, so there is no record to edit.
  if (!c.pictureLoaded) return;
  WatermarkData record = c.picture;
  if (!RunEditor(c, &record)) return;
  const std::string name(WatermarkName(record));
  // The stored picture is addressed by its old name, because the user may have renamed it in the
  // editor. The new name travels in the record and is the one selected afterwards.
  const cf::Ref<cf::String> key = cf::String::Create(oldName);
  cf::Ref<cf::MutableArray> list;
  if (OSStatus err = EditCoverSheetPicture(key.get(), record, &list); err != noErr || !list) {
    SayRefused(c, err, name);
    return;
  }
  ShowLibrary(c, std::move(list), name);
}

void DeletePicture(CoverSheetContext& c) {
  const std::string name = SelectedName(c);
  if (name.empty()) return;
  // Any answer but the OK button keeps the picture.
  if (FaxAlert(c.bundle, "Delete Cover Sheet Header", "Delete Cover Sheet Message", {name.c_str()},
               "Yes Command", "No Command") != toolkit::kAlertStdAlertOKButton)
    return;
  const cf::Ref<cf::String> key = cf::String::Create(name);
  cf::Ref<cf::MutableArray> list;
  // After a failed deletion the library is read again, so the menu shows what is really there. The
  // empty name then puts the choice back on item 1.
  if (DeleteCoverSheetPicture(key.get(), &list) != noErr || !list) list = CopyCoverSheetLibrary();
  ShowLibrary(c, std::move(list), {});
}

void Close(CoverSheetContext& c, std::int16_t result) {
  c.result = result;
  (void)toolkit::QuitAppModalLoopForWindow(c.window);
}

// Cases that break change what the page shows and fall through to the preview update at the end;
// those that return leave the page alone.
OSStatus HandleCommand(CoverSheetContext& c, const toolkit::Event& event) {
  switch (event.command) {
    case FourCC("FwmL"):
    case FourCC("FwmA"):
      // Both size commands come here, and the command itself tells which size is meant.
      c.coverSize = CoverSizeForCommand(event.command);
      MarkPictureMenu(c);
      break;
    case kCoverPictureCommand:
      c.pictureItem = static_cast<std::int16_t>(event.commandMenuItem);
      // An item that names no entry of the library (a stale menu) chooses nothing.
      if (SelectedIndex(c) < 0) c.pictureItem = kNoCoverPictureItem;
      LoadSelectedPicture(c);
      MarkPictureMenu(c);
      break;
    case kCoverNoPictureCommand:
      c.pictureItem = kNoCoverPictureItem;
      LoadSelectedPicture(c);
      MarkPictureMenu(c);
      break;
    case kCoverNewPictureCommand:
      NewPicture(c);
      // Picking a command row moved the popup to that row, so the menu is marked again even when
      // the editor was cancelled or the picture refused.
      MarkPictureMenu(c);
      break;
    case kCoverEditPictureCommand:
      if (c.pictureItem != kNoCoverPictureItem) EditPicture(c);
      MarkPictureMenu(c);
      break;
    case kCoverDeletePictureCommand:
      if (c.pictureItem != kNoCoverPictureItem) DeletePicture(c);
      MarkPictureMenu(c);
      break;
    case kCoverRecipientCommand:
      ShowRecipientChoice(c);
      break;
    // Nothing to store: the text is read from the control when the preview is updated.
    case kCoverCustomTextCommand:
      break;
    case kCoverSenderCommand:
      ShowSender(c);
      break;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(c.bundle, kCoverSheetHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      if (WriteCoverSheetOptions(ControlsToSettings(c), c.labels, c.list.get(), c.options) != noErr)
        return noErr;  // a text that cannot be stored: the dialog stays
      Close(c, 1);
      return noErr;
    case toolkit::kHICommandCancel:
      Close(c, 2);
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
  UpdateCoverPreview(c);
  return noErr;
}

// Takes command events as they come and turns hits on the recipient and sender popups into the
// matching commands, so both ways share HandleCommand.
OSStatus CoverSheetEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                void* userData) {
  auto* c = static_cast<CoverSheetContext*>(userData);
  if (!event || !c) return toolkit::eventNotHandledErr;
  if (toolkit::IsCommandProcessEvent(event)) return HandleCommand(*c, *event);
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit && event->control) {
    // The hit only puts the chosen picture back on show; the row that was picked takes effect
    // through its own command event.
    if (event->control == c->picturePopup) {
      ShowPictureItem(*c);
      return noErr;
    }
    toolkit::Event command;
    command.eventClass = toolkit::kEventClassCommand;
    command.kind = toolkit::kEventCommandProcess;
    if (event->control == c->recipientPopup) command.command = kCoverRecipientCommand;
    if (event->control == c->senderPopup) command.command = kCoverSenderCommand;
    // Stays zero for a hit on another control, which is then passed on as not handled.
    if (command.command) return HandleCommand(*c, command);
  }
  return toolkit::eventNotHandledErr;
}

// Builds the dialog in an order that matters: popups are filled before they get values, the
// library is read before the options that refer to it, and the controls are set before the first
// preview.
OSStatus InitializeCoverSheetSetup(CoverSheetContext& c) {
  if (OSStatus err = LoadFaxWindow(c.bundle, kCoverSheetWindow, &c.window)) return err;
  const cf::Bundle* bundle = c.bundle;
  toolkit::Window* window = c.window;
  auto find = [window](std::int32_t id) { return FindFaxView(window, kCoverSheetSignature, id); };
  window->setTitle(FaxText(bundle, "Cover Sheet"));
  const std::pair<std::int32_t, const char*> labels[] = {
      {kCoverRecipientLabelID, "Recipient's Information:"},
      {kCoverSenderLabelID, "Sender's Information:"},
      {kCoverNameLabelID, "Name:"},
      {kCoverFaxLabelID, "Fax Number:"},
      {kCoverOrganizationLabelID, "Organization:"},
      {kCoverPhoneLabelID, "Telephone Number:"},
      {kCoverEmailLabelID, "E-mail Address:"},
      {kCoverImageLabelID, "Cover Sheet Image:"},
  };
  for (const auto& [id, key] : labels) SetFaxStaticText(bundle, key, find(id));
  SetFaxTitle(bundle, "OK Command", find(kCoverOKID));
  SetFaxTitle(bundle, "Cancel Command", find(kCoverCancelID));

  c.recipientPopup = find(kCoverRecipientPopupID);
  c.customText = find(kCoverCustomTextID);
  c.senderPopup = find(kCoverSenderPopupID);
  c.picturePopup = find(kCoverPicturePopupID);
  // Label and field numbers in the order of SenderField, name first and e-mail last.
  const std::int32_t senderIDs[][2] = {{kCoverNameLabelID, kCoverNameID},
                                       {kCoverFaxLabelID, kCoverFaxID},
                                       {kCoverOrganizationLabelID, kCoverOrganizationID},
                                       {kCoverPhoneLabelID, kCoverPhoneID},
                                       {kCoverEmailLabelID, kCoverEmailID}};
  for (std::size_t i = 0; i < std::size(senderIDs); ++i) {
    c.senderLabels[i] = find(senderIDs[i][0]);
    c.senderFields[i] = find(senderIDs[i][1]);
  }
  FillPopup(bundle, c.recipientPopup, CoverSheetRecipientMap);
  FillPopup(bundle, c.senderPopup, CoverSheetSenderMap);

  c.list = CopyCoverSheetLibrary();
  // The list is passed along because the picture comes back as an index into it.
  const CoverSheetSettings settings = ReadCoverSheetOptions(c.options, c.list.get());
  if (c.senderPopup) c.senderPopup->setValue(settings.senderPopup);
  if (c.recipientPopup) c.recipientPopup->setValue(settings.recipientPopup);
  if (settings.recipientPopup == kCoverRecipientsCustom)
    SetText(c.customText, settings.customRecipientText);
  ShowRecipientChoice(c);
  // Must be set before ShowLibrary, which loads the picture's record for this size and checks it
  // in the menu.
  c.coverSize = settings.coverSize;
  ShowLibrary(c, nullptr, CoverPictureName(c.list.get(), settings.pictureIndex));
  // Reads the sender popup, so it follows the setting of that popup's value.
  ShowSender(c);

  c.preview = std::make_unique<CoverSheetPreview>(1);
  // The dialog can do without a preview: if attaching fails it is dropped, and later updates
  // return at once.
  if (OSStatus err = c.preview->attach(find(kCoverPreviewID)); err != noErr) c.preview.reset();
  UpdateCoverPreview(c);

  std::vector<toolkit::View*> fields(std::begin(c.senderFields), std::end(c.senderFields));
  fields.push_back(c.customText);
  for (toolkit::View* field : fields) {
    toolkit::EventHandlerRef ref = 0;
    // What is typed into a field shows on the page at once.
    if (field && FollowTyping<CoverSheetContext, UpdateCoverPreview>(field, &c, &ref) == noErr)
      c.handlers.push_back(ref);
  }
  toolkit::EventHandlerRef ref = 0;
  if (OSStatus err = toolkit::InstallEventHandler(
          window, CoverSheetEventHandler,
          {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
           {toolkit::kEventClassControl, toolkit::kEventControlHit}},
          &c, &ref))
    return err;
  c.handlers.push_back(ref);
  return noErr;
}

// Handlers go first because they point at the context, then the preview, whose draw handler sits
// on a view of the window, and the window last. It also serves a setup that failed partway.
void FinalizeCoverSheetSetup(CoverSheetContext& c) {
  for (toolkit::EventHandlerRef ref : c.handlers) (void)toolkit::RemoveEventHandler(ref);
  c.handlers.clear();
  c.preview.reset();
  toolkit::DisposeWindow(c.window);
  c.window = nullptr;
}

void RestoreOptions(cf::MutableDictionary* options, const cf::Dictionary* saved) {
  // The dictionary is emptied and refilled in place because the caller holds this same object.
  // Emptying it first also removes keys the dialog added.
  options->removeAll();
  for (const auto& [key, value] : saved->entries()) options->set(key, value.get());
}

}  // namespace

// ---- the preview

CoverSheetPreview::~CoverSheetPreview() {
  // The draw handler reads the buffer, so it is removed before the buffer's writer is released.
  detach();
  MemoryConsumerReleaseInfo(&writer_);
}

OSStatus CoverSheetPreview::attach(toolkit::View* view) {
  if (!view) return paramErr;
  // Attaching again moves the preview to the new view, so there is never a second draw handler
  // left on the old one.
  detach();
  // The buffer is created once and kept through later attachments. If the handler below cannot be
  // installed the buffer stays ready, and render works without a view.
  if (!ready_) {
    if (OSStatus err = CreateMemoryConsumer(kPreviewBufferSize, &buffer_, &writer_)) return err;
    ready_ = true;
  }
  if (OSStatus err = toolkit::InstallEventHandler(
          view, DrawHandler, {{toolkit::kEventClassControl, toolkit::kEventControlDraw}}, this,
          &handler_))
    return err;
  view_ = view;
  return noErr;
}

// Leaves the buffer and the page in it alone; only the link to the view is undone.
void CoverSheetPreview::detach() {
  if (handler_) (void)toolkit::RemoveEventHandler(handler_);
  handler_ = 0;
  view_ = nullptr;
}

OSStatus CoverSheetPreview::render(const CoverSheetTexts& texts, WatermarkData* picture) {
  if (!ready_) return paramErr;
  // Each rendering starts an empty buffer, so the page read back is this one alone.
  ResetMemoryConsumer(&writer_);
  MemoryConsumerState* writer = &writer_;
  const OSStatus err = DrawFaxCover(
      [writer](const unsigned char* bytes, std::size_t count) {
        // A short write is reported as a failure to the drawing code, not as a smaller page.
        return MemoryConsumerPutBytes(writer, bytes, count) == count;
      },
      texts.page, texts.fromLabel.get(), texts.sender.get(), texts.toLabel.get(),
      texts.recipients.get(), texts.notesLabel.get(), texts.notes.get(), picture);
  // Half a page is not kept: the emptied buffer makes the draw handler paint a blank sheet.
  if (err != noErr) ResetMemoryConsumer(&writer_);
  if (view_) view_->redraw();
  return err;
}

// Paints white first, then the page on top, so an empty buffer or bytes that make no document
// leave a blank sheet and still count as handled.
OSStatus CoverSheetPreview::DrawHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                        void* self) {
  auto* preview = static_cast<CoverSheetPreview*>(self);
  if (!preview || !event || !event->control || !event->context) return toolkit::eventNotHandledErr;
  const toolkit::Rect& b = event->control->bounds();
  // The view's bounds are shifted by the window frame and title bar to get drawing coordinates: a
  // view at x 10, y 20 is drawn at 10 plus the frame and 20 plus the title bar.
  const graphics::Rect area{b.x + toolkit::kWindowFrame, b.y + toolkit::kTitleBarHeight, b.width,
                            b.height};
  graphics::Context& c = *event->context;
  c.fillRect(area, {1, 1, 1});
  preview->drawn_ = {};
  if (!preview->ready_ || preview->buffer_.written == 0) return noErr;
  const auto document = graphics::PDFDocument::Create(
      std::span<const unsigned char>(preview->buffer_.bytes.get(), preview->buffer_.written));
  if (!document) return noErr;
  graphics::DrawPreviewPage(c, document.get(), area, preview->strokeWidth_, {}, &preview->drawn_);
  return noErr;
}

// ---- entry points

std::int16_t RunModalCoverSheetSetupDialog(const cf::Bundle* bundle,
                                           const FaxRecipientList* recipients,
                                           cf::MutableDictionary* options, const cf::String* notes,
                                           std::int16_t* pictureItem) {
  if (!bundle || !options) return 0;
  // Copied before the setup starts, because showing the sender may already write to the options.
  const cf::Ref<cf::MutableDictionary> saved = options->mutableCopy();
  CoverSheetContext c;
  c.bundle = bundle;
  c.options = options;
  c.recipients = recipients;
  c.notes = notes;
  c.labels = LoadCoverSheetLabels(bundle);
  const OSStatus err = InitializeCoverSheetSetup(c);
  // Stays 2 when the setup fails after the window was loaded; 0 is kept for a window that could
  // not be loaded at all.
  std::int16_t result = 2;
  if (err == noErr) {
    (void)toolkit::RunAppModalLoopForWindow(c.window);
    result = c.result;
  } else if (!c.window) {
    result = 0;  // no window: nothing was shown
  }
  const std::int16_t item = c.pictureItem;
  FinalizeCoverSheetSetup(c);
  // The sender taken from the user's card went into the dictionary as the dialog opened;
  // Cancel (and a window that never opened) gives back the dictionary as it came.
  if (result != 1) RestoreOptions(options, saved.get());
  // The caller's item number is written only after OK, so after Cancel it keeps its old value.
  if (result == 1 && pictureItem) *pictureItem = item;
  return result;
}

OSStatus DrawFaxCoverPreview(const cf::Bundle* bundle, const cf::Dictionary* options,
                             const FaxRecipientList* recipients, const cf::String* notes,
                             bool withPicture, CoverSheetPreview* preview) {
  if (!preview) return paramErr;
  // No library list is given here, so the picture is found further down by the name stored in the
  // options and not by its index.
  CoverSheetSettings settings = ReadCoverSheetOptions(options, nullptr);
  // Unlike the cover sheet setup, which offers them, this page shows the sender and the
  // recipients only once they were asked for.
  if (!options || !cf::IsTrue(options->get(kFaxCoverShowSenderProperty)))
    settings.senderPopup = kCoverSenderHidden;
  // It is enough that a number is stored; its value is not tested here.
  if (!options || !options->get<cf::Number>(kFaxCoverShowRecipientsProperty))
    settings.recipientPopup = kCoverRecipientsHidden;
  const auto notesLabel = cf::String::Create(FaxText(bundle, "Notes Label"));
  const CoverSheetTexts texts = CreateCoverSheetTexts(settings, LoadCoverSheetLabels(bundle),
                                                      recipients, notesLabel.get(), notes);
  WatermarkData picture{};
  const cf::String* name =
      options ? options->get<cf::String>(kFaxCoverWatermarkNameProperty) : nullptr;
  // A picture that is unwanted, unnamed or cannot be loaded is left out, and the page is drawn
  // with its texts alone.
  const bool drawn =
      withPicture && name && LoadCoverSheetPicture(name, settings.coverSize, &picture);
  return preview->render(texts, drawn ? &picture : nullptr);
}
