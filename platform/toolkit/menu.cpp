/*
 * Keeps a menu's items in one vector and answers for them by number, counted from 1. Reads and
 * setters go through item(), which turns a number into a pointer or null, so the range check for
 * them sits there. The searches run the other way, from a text or command to a number, with 0 for
 * no match. Inserting or removing shifts the numbers of the items behind, so a number kept from
 * earlier may then name another item.
 */
#include "platform/toolkit/menu.h"

namespace toolkit {

std::uint16_t Menu::appendItem(std::string_view text, FourCharCode command, std::uint32_t refCon,
                               bool enabled) {
  Item item;
  item.text = text;
  item.command = command;
  item.refCon = refCon;
  item.enabled = enabled;
  items_.push_back(std::move(item));
  return count();
}

// Text stays empty and command 0; being disabled, the item makes isItemEnabled answer false.
std::uint16_t Menu::appendSeparator() {
  Item item;
  item.separator = true;
  item.enabled = false;
  items_.push_back(std::move(item));
  return count();
}

OSStatus Menu::insertItem(std::uint16_t before, std::string_view text, FourCharCode command,
                          std::uint32_t refCon) {
  // One past the last number is allowed and appends: with 3 items, before 4 inserts at begin() +
  // 3, the end.
  if (before < 1 || before > items_.size() + 1) return paramErr;
  Item item;
  item.text = text;
  item.command = command;
  item.refCon = refCon;
  items_.insert(items_.begin() + (before - 1), std::move(item));
  return noErr;
}

OSStatus Menu::removeItem(std::uint16_t number) {
  if (!item(number)) return paramErr;
  // Erasing also destroys the submenu the item owns, so pointers to it dangle afterwards.
  items_.erase(items_.begin() + (number - 1));
  return noErr;
}

// Number 0 must be refused before the subtraction, which would otherwise index outside the vector.
Menu::Item* Menu::item(std::uint16_t number) {
  return number >= 1 && number <= items_.size() ? &items_[number - 1] : nullptr;
}
const Menu::Item* Menu::item(std::uint16_t number) const {
  return number >= 1 && number <= items_.size() ? &items_[number - 1] : nullptr;
}

std::string Menu::itemText(std::uint16_t n) const {
  return item(n) ? item(n)->text : std::string();
}
std::uint32_t Menu::itemRefCon(std::uint16_t n) const {
  return item(n) ? item(n)->refCon : 0;
}
FourCharCode Menu::itemCommand(std::uint16_t n) const {
  return item(n) ? item(n)->command : 0;
}
bool Menu::isItemEnabled(std::uint16_t n) const {
  return item(n) && item(n)->enabled;
}
bool Menu::isItemChecked(std::uint16_t n) const {
  return item(n) && item(n)->checked;
}
Menu* Menu::submenu(std::uint16_t n) const {
  return item(n) ? item(n)->submenu.get() : nullptr;
}

// Each use below defines one setter that changes a single field, or returns paramErr and changes
// nothing.
#define OMBREL_MENU_SETTER(name, type, field)    \
  OSStatus Menu::name(std::uint16_t n, type v) { \
    Item* i = item(n);                           \
    if (!i) return paramErr;                     \
    i->field = v;                                \
    return noErr;                                \
  }
OMBREL_MENU_SETTER(setItemRefCon, std::uint32_t, refCon)
OMBREL_MENU_SETTER(setItemCommand, FourCharCode, command)
OMBREL_MENU_SETTER(setItemEnabled, bool, enabled)
OMBREL_MENU_SETTER(setItemChecked, bool, checked)
#undef OMBREL_MENU_SETTER

OSStatus Menu::setItemText(std::uint16_t n, std::string_view text) {
  Item* i = item(n);
  if (!i) return paramErr;
  i->text = text;
  return noErr;
}

OSStatus Menu::setSubmenu(std::uint16_t n, std::unique_ptr<Menu> submenu) {
  Item* i = item(n);
  if (!i) return paramErr;
  // A submenu already there is destroyed by this assignment.
  i->submenu = std::move(submenu);
  // The owner link lets events on the submenu go on to this menu through nextTarget().
  if (i->submenu) i->submenu->setOwner(this);
  return noErr;
}

// Without the separator test, a search for empty text would stop at a separator.
std::uint16_t Menu::findItemByText(std::string_view text) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].separator && items_[i].text == text) return static_cast<std::uint16_t>(i + 1);
  return 0;
}

std::uint16_t Menu::findItemByCommand(FourCharCode command) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].separator && items_[i].command == command)
      return static_cast<std::uint16_t>(i + 1);
  return 0;
}

}  // namespace toolkit
