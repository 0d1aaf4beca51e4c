/*
 * Fills the stock menus from the printer's PPD choices and applies what the user picks to a stock
 * record. The initialize functions attach a filled menu to a button or popup and install event
 * handlers that receive the binding as their user data. A chosen command reaches
 * StockMenuCommandEventHandler, which changes the binding's stock and then refreshes the summary
 * and the picture; StockIconEventHandler draws that picture. The handlers hold a plain pointer to
 * the binding, so it must stay alive at the same address until a finalize function has removed
 * them.
 */
#include "stock/stock_menus.h"

#include <memory>

#include "controls/image_import.h"
#include "stock/stock_setup.h"
#include "stock/stock_summary.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

using toolkit::Event;
using toolkit::EventHandlerCallRef;
using toolkit::Menu;
using toolkit::View;

namespace {

constexpr char kPostPrintInserterKey[] = "PostPrintInserterKey";
// These values name PPD choices that the type and colour menus of special pages leave out.
constexpr std::int32_t kSystemDefaultType = 23;
constexpr std::int32_t kUnspecifiedType = 34;
constexpr std::int32_t kUnspecifiedColor = 22;
// The stock menus open the advanced selection outside the stock library.
constexpr std::int32_t kNamedPaperContextStockMenu = 1;

bool IsSpecialPage(JobContext context) {
  return context == kJobContextCover || context == kJobContextInsert ||
         context == kJobContextException;
}

// Menu items carry ticket values as their reference value, kUnsetValue included.
std::uint32_t RefCon(std::int32_t value) {
  // The casts to unsigned and back keep all 32 bits, so a negative value survives: -1 travels as
  // 0xFFFFFFFF and is read as -1 again.
  return static_cast<std::uint32_t>(value);
}
std::int32_t Value(std::uint32_t refCon) {
  return static_cast<std::int32_t>(refCon);
}

// Gives the first matching position. Menu items count from 1, which leaves 0 free to mean that no
// item has the value; separators are passed over because they stand for no choice.
std::uint16_t FindItemByValue(const Menu& menu, std::int32_t value) {
  for (std::uint16_t i = 1; i <= menu.count(); ++i)
    if (!menu.item(i)->separator && Value(menu.itemRefCon(i)) == value) return i;
  return 0;
}

// Goes in at position 1 and moves every other item down by one, so callers finish their work with
// item positions before calling it.
void InsertUseJobSetting(Menu* menu, const cf::Bundle* bundle, FourCharCode command) {
  (void)menu->insertItem(1, LocalizedText(bundle, "UseJobSetting"), command, RefCon(kUnsetValue));
}

// The installed inserter's localised name, or null when there is none.
cf::Ref<cf::String> InserterName(const cf::Bundle* bundle) {
  if (!bundle || !getInstalledFeature(kPostPrintInserterKey)) return nullptr;
  cf::Ref<cf::String> name =
      CopyLocalizedStringForInstalledFeatureFromPlugin(kPostPrintInserterKey, bundle);
  // A failed lookup can come back as the kStringNotFound text rather than as null; treating it
  // like an empty name keeps that text out of the menu.
  if (!name || name->str().empty() || name->str() == kStringNotFound) return nullptr;
  return name;
}

bool IsOurMenu(const StockMenuBinding& binding, const Menu* menu) {
  if (!menu || !binding.menu) return false;
  if (menu == binding.menu) return true;
  // Looks one level down, which is as deep as PopulateStockMenu nests. Items without a submenu
  // cannot match, since menu is known not to be null here.
  for (std::uint16_t i = 1; i <= binding.menu->count(); ++i)
    if (binding.menu->submenu(i) == menu) return true;
  return false;
}

// Reads the chosen item's value; false when the event does not name an item.
bool ChosenValue(const Event& event, std::int32_t* value) {
  // The range is tested before the cast to 16 bits, so an index beyond the menu is refused instead
  // of being cut down to the number of some other item.
  if (!event.menu || event.commandMenuItem < 1 || event.commandMenuItem > event.menu->count())
    return false;
  const auto item = static_cast<std::uint16_t>(event.commandMenuItem);
  *value = Value(event.menu->itemRefCon(item));
  return true;
}

// A library stock chosen by its attributes again is no longer that library stock.
void ForgetLibraryName(Stock& stock) {
  stock.setCustomName("");
  stock.setCustomNameOnly(false);
}

// Both controls are optional. The picture is only asked to redraw; its images are chosen from the
// stock when the draw event arrives.
void Refresh(const StockMenuBinding& binding) {
  if (binding.summaryControl)
    (void)ShowStockSummary(binding.bundle, binding.summaryControl, binding.stock, binding.context);
  if (binding.pictureControl) binding.pictureControl->redraw();
}

// Command events carry the user's choice, while the enable-items events arrive for the menus
// themselves.
const std::vector<toolkit::EventTypeSpec> kCommandEvents = {
    {toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
    {toolkit::kEventClassMenu, toolkit::kEventMenuEnableItems},
};
const std::vector<toolkit::EventTypeSpec> kDrawEvents = {
    {toolkit::kEventClassControl, toolkit::kEventControlDraw},
};

OSStatus Install(toolkit::EventTarget* target, toolkit::EventHandlerProc proc,
                 const std::vector<toolkit::EventTypeSpec>& types, StockMenuBinding* binding) {
  toolkit::EventHandlerRef ref = 0;
  if (OSStatus err = toolkit::InstallEventHandler(target, proc, types, binding, &ref)) return err;
  // Recorded only after a successful install, so finalizing removes exactly the handlers that
  // exist.
  binding->handlers.push_back(ref);
  return noErr;
}

OSStatus InstallPictureHandler(StockMenuBinding* binding) {
  // A binding without a picture is a normal case and counts as success.
  if (!binding->pictureControl) return noErr;
  return Install(binding->pictureControl, StockIconEventHandler, kDrawEvents, binding);
}

}  // namespace

int PopulateStockSizeMenu(Menu* menu, const cf::Bundle* bundle, JobContext context) {
  if (!menu) return 0;
  menu->removeAllItems();
  (void)PPDPopulateMenuWithChoices(menu, PPDGetCurrent(), "PageSize", kStockSizeCommand, false);
  // Covers show the custom size but cannot choose it. This must come before InsertUseJobSetting,
  // which would shift the position just found; a PPD without that choice gives 0 and nothing is
  // disabled.
  if (context == kJobContextCover)
    if (std::uint16_t custom = FindItemByValue(*menu, kCustomPageSize))
      (void)menu->setItemEnabled(custom, false);
  if (IsSpecialPage(context)) InsertUseJobSetting(menu, bundle, kStockSizeCommand);
  return menu->count();
}

int PopulateStockTypeMenu(Menu* menu, const cf::Bundle* bundle, JobContext context) {
  if (!menu) return 0;
  menu->removeAllItems();
  (void)PPDPopulateMenuWithChoices(menu, PPDGetCurrent(), "MediaType", kStockTypeCommand, false);
  if (IsSpecialPage(context)) {
    // A special page takes the job's type rather than the printer's default.
    if (std::uint16_t item = FindItemByValue(*menu, kSystemDefaultType))
      (void)menu->removeItem(item);
    // Looked up afresh, because the removal above may have moved it: with value 23 at item 2 and
    // 34 at item 5, the latter is at item 4 by now.
    if (std::uint16_t item = FindItemByValue(*menu, kUnspecifiedType)) (void)menu->removeItem(item);
    InsertUseJobSetting(menu, bundle, kStockTypeCommand);
  }
  return menu->count();
}

int PopulateStockColorMenu(Menu* menu, const cf::Bundle* bundle, JobContext context) {
  if (!menu) return 0;
  menu->removeAllItems();
  (void)PPDPopulateMenuWithChoices(menu, PPDGetCurrent(), "MediaColor", kStockColorCommand, false);
  if (IsSpecialPage(context)) {
    // Removed before the job-setting item is put in, so the position found is still the right one.
    if (std::uint16_t item = FindItemByValue(*menu, kUnspecifiedColor))
      (void)menu->removeItem(item);
    InsertUseJobSetting(menu, bundle, kStockColorCommand);
  }
  return menu->count();
}

// For a job the result is colour, type, separator, advanced selection, separator: five items. A
// cover or insert has the size submenu in front, making six, and a seventh for the post-print
// inserter when a name for it is found.
void PopulateStockMenu(Menu* menu, const cf::Bundle* bundle, JobContext context,
                       StockMenuBinding*) {
  if (!menu) return;
  menu->removeAllItems();
  auto withSubmenu = [&](const char* key, FourCharCode command,
                         int (*fill)(Menu*, const cf::Bundle*, JobContext)) {
    // The submenu is filled while still owned here and then handed to the parent menu. The parent
    // item has the same command as the choices inside it, so the command handler has to tell the
    // two apart.
    auto submenu = std::make_unique<Menu>(LocalizedText(bundle, key));
    fill(submenu.get(), bundle, context);
    const std::uint16_t item = menu->appendItem(LocalizedText(bundle, key), command);
    (void)menu->setSubmenu(item, std::move(submenu));
  };
  if (context != kJobContextJob) withSubmenu("OtherSize", kStockSizeCommand, PopulateStockSizeMenu);
  withSubmenu("OtherColor", kStockColorCommand, PopulateStockColorMenu);
  withSubmenu("OtherType", kStockTypeCommand, PopulateStockTypeMenu);
  // The advanced selection stands alone between the two separators.
  menu->appendSeparator();
  menu->appendItem(LocalizedText(bundle, "Advanced Paper Selection Menu"), kStockAdvancedCommand);
  menu->appendSeparator();
  if (context == kJobContextCover || context == kJobContextInsert)
    if (cf::Ref<cf::String> name = InserterName(bundle))
      menu->appendItem(name->str(), kStockSourceCommand, RefCon(kStockSourcePostPrintInserter));
}

// Either control may be missing: without a button only the picture handler is installed.
// binding->menu is borrowed from the button and is valid only as long as the button keeps that
// menu.
OSStatus InitializeStockMenuButton(View* button, StockMenuBinding* binding) {
  if (!binding) return paramErr;
  if (button) {
    if (!button->menu()) button->setMenu(std::make_unique<Menu>());
    binding->menu = button->menu();
    PopulateStockMenu(binding->menu, binding->bundle, binding->context, binding);
    button->menuChanged();
    // Submenus are no event targets of their own here: the button's handler sees their
    // commands and enable-items requests.
    if (OSStatus err = Install(button, StockMenuCommandEventHandler, kCommandEvents, binding))
      return err;
  }
  // If this fails, the command handler is already listed in the binding, so
  // FinalizeStockMenuButton can still remove it.
  return InstallPictureHandler(binding);
}

void FinalizeStockMenuButton(StockMenuBinding* binding) {
  if (!binding) return;
  for (toolkit::EventHandlerRef ref : binding->handlers) (void)toolkit::RemoveEventHandler(ref);
  // Emptying the list lets a second call do nothing instead of removing the same handlers again.
  binding->handlers.clear();
}

// Here the popup's own menu is the list of sizes, with no submenus, yet its choices go through the
// same command handler as those of the full stock menu.
OSStatus InitializeStockSizeMenuButton(View* popup, StockMenuBinding* binding) {
  if (!binding) return paramErr;
  if (popup) {
    if (!popup->menu()) popup->setMenu(std::make_unique<Menu>());
    binding->menu = popup->menu();
    PopulateStockSizeMenu(binding->menu, binding->bundle, binding->context);
    popup->menuChanged();
    if (OSStatus err = Install(popup, StockMenuCommandEventHandler, kCommandEvents, binding))
      return err;
  }
  return InstallPictureHandler(binding);
}

void FinalizeStockSizeMenuButton(StockMenuBinding* binding) {
  FinalizeStockMenuButton(binding);
}

OSStatus StockMenuCommandEventHandler(EventHandlerCallRef, Event* event, void* userData) {
  auto* binding = static_cast<StockMenuBinding*>(userData);
  if (!event || !binding) return toolkit::eventNotHandledErr;
  // Claims the request only for the bound menu and its direct submenus; others are left to the
  // remaining handlers. This needs no stock, so it comes before the test for one.
  if (event->eventClass == toolkit::kEventClassMenu &&
      event->kind == toolkit::kEventMenuEnableItems)
    return IsOurMenu(*binding, event->menu) ? noErr : toolkit::eventNotHandledErr;
  if (event->eventClass != toolkit::kEventClassCommand || !binding->stock)
    return toolkit::eventNotHandledErr;
  Stock& stock = *binding->stock;
  const FourCharCode command = event->command;
  // The defaults and advanced commands are not in this list: they carry no value, so they work
  // without a valid menu item in the event.
  const bool takesValue = command == kStockSizeCommand || command == kStockColorCommand ||
                          command == kStockTypeCommand || command == kStockSourceCommand;
  std::int32_t value = 0;
  if (takesValue) {
    if (!ChosenValue(*event, &value)) return toolkit::eventParameterNotFoundErr;
    // The item that opens a submenu stands for no value of its own.
    if (event->menu->submenu(static_cast<std::uint16_t>(event->commandMenuItem)))
      return toolkit::eventNotHandledErr;
  }
  switch (command) {
    case kStockSizeCommand:
      // Choosing by size, colour or type replaces a choice by source, so these three commands
      // clear the source, while the source command leaves the other attributes alone.
      stock.setSource(kUnsetValue);
      if (value == kCustomPageSize) {
        // The dialog works on copies, so the record's dimensions change only after OK.
        std::int32_t width = stock.width();
        std::int32_t length = stock.length();
        std::int16_t result = kStockSetupCancel;
        // A dialog that cannot run leaves the size as it was, as Cancel does.
        if (RunModalCustomStockSizeDialog(binding->bundle, &result, &width, &length) == noErr &&
            result == kStockSetupOK) {
          stock.setSize(kCustomPageSize);
          stock.setWidth(width);
          stock.setLength(length);
        }
      } else {
        // The "UseJobSetting" item comes this way too, storing the unset value. Moving from a
        // custom size to a listed one also drops the old width and length inside setSize.
        stock.setSize(value);
      }
      ForgetLibraryName(stock);
      break;
    case kStockColorCommand:
      stock.setSource(kUnsetValue);
      stock.setColor(value);
      ForgetLibraryName(stock);
      break;
    case kStockTypeCommand:
      stock.setSource(kUnsetValue);
      stock.setType(value);
      // Picking type 2 sets colour 6 whatever the colour was before. Picking another type later
      // leaves the colour at 6 until it is changed by a command of its own.
      if (value == kTransparencyStockType) stock.setColor(kClearStockColor);
      ForgetLibraryName(stock);
      break;
    case kStockSourceCommand:
      stock.setSource(value);
      break;
    case kStockDefaultsCommand:
      DefaultStock(stock, binding->context);
      break;
    case kStockAdvancedCommand: {
      std::int16_t result = kStockSetupCancel;
      // The dialog is given the record itself, not a copy, so nothing is copied back here; only OK
      // drops the library name.
      if (RunModalAdvancedStockSelection(binding->bundle, binding->dialogMode, binding->context,
                                         kNamedPaperContextStockMenu, &stock, &result) == noErr &&
          result == kStockSetupOK)
        ForgetLibraryName(stock);
      break;
    }
    default:
      // Leaves before Refresh, so commands that belong to others cause no redraw.
      return toolkit::eventNotHandledErr;
  }
  Refresh(*binding);
  return toolkit::eventNotHandledErr;  // the button's own menu tracking completes
}

OSStatus StockIconEventHandler(EventHandlerCallRef, Event* event, void* userData) {
  auto* binding = static_cast<StockMenuBinding*>(userData);
  if (!event || !binding || !event->control || !event->context) return toolkit::eventNotHandledErr;
  // The call without a name comes first and is made even when the binding has no stock. The
  // stock's pictures follow in the order StockPictureNames lists them, so that order decides what
  // is drawn last.
  View* view = event->control;
  (void)DrawImage(nullptr, view, false, event->context);
  if (binding->stock)
    for (const std::string& name : StockPictureNames(*binding->stock))
      (void)DrawImage(name.c_str(), view, true, event->context);
  // Reported as not handled even after drawing, so the event goes on to the handlers after this
  // one.
  return toolkit::eventNotHandledErr;
}
