// Menus of popup and bevel buttons: items with text, command and reference value.
//
// Items are numbered from 1 as the user sees them; 0 and numbers past the count name no
// item, and every accessor answers them with a neutral value instead of failing.
//
// A menu is an event target: handlers on it see its enable-items event first, which
// then goes on to the menu holding it as a submenu, or to the view it belongs to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/fourcc.h"
#include "platform/cf/status.h"
#include "platform/toolkit/events.h"

namespace toolkit {

class Menu final : public EventTarget {
 public:
  struct Item {
    std::string text;
    FourCharCode command = 0;
    std::uint32_t refCon = 0;  // the item's reference value (a ticket value for setting menus)
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    std::unique_ptr<Menu> submenu;
  };

  Menu() = default;
  explicit Menu(std::string title) : title_(std::move(title)) {}
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  // The menu or view that holds this menu, or null.
  EventTarget* nextTarget() const override { return owner_; }
  // Set by whoever takes the menu in (a view, or a menu for its submenu).
  void setOwner(EventTarget* owner) { owner_ = owner; }

  const std::string& title() const { return title_; }
  // Appends an item and returns its number.
  std::uint16_t appendItem(std::string_view text, FourCharCode command = 0,
                           std::uint32_t refCon = 0, bool enabled = true);
  std::uint16_t appendSeparator();
  // Inserts before item (1 ... count + 1); paramErr for a number out of range.
  [[nodiscard]] OSStatus insertItem(std::uint16_t before, std::string_view text,
                                    FourCharCode command, std::uint32_t refCon);
  [[nodiscard]] OSStatus removeItem(std::uint16_t item);
  void removeAllItems() { items_.clear(); }
  std::uint16_t count() const { return static_cast<std::uint16_t>(items_.size()); }

  // The item, or null for a number out of range. Borrowed; valid until the item goes.
  Item* item(std::uint16_t number);
  const Item* item(std::uint16_t number) const;
  // Accessors by number; an item out of range gives "", 0 or false, and setters paramErr.
  std::string itemText(std::uint16_t number) const;
  std::uint32_t itemRefCon(std::uint16_t number) const;
  FourCharCode itemCommand(std::uint16_t number) const;
  bool isItemEnabled(std::uint16_t number) const;
  bool isItemChecked(std::uint16_t number) const;
  [[nodiscard]] OSStatus setItemText(std::uint16_t number, std::string_view text);
  [[nodiscard]] OSStatus setItemRefCon(std::uint16_t number, std::uint32_t refCon);
  [[nodiscard]] OSStatus setItemCommand(std::uint16_t number, FourCharCode command);
  [[nodiscard]] OSStatus setItemEnabled(std::uint16_t number, bool enabled);
  [[nodiscard]] OSStatus setItemChecked(std::uint16_t number, bool checked);
  // Gives the item a submenu (the item owns it); null removes it.
  [[nodiscard]] OSStatus setSubmenu(std::uint16_t number, std::unique_ptr<Menu> submenu);
  Menu* submenu(std::uint16_t number) const;

  // The first item (from the top) with this text, or 0. Separators never match.
  std::uint16_t findItemByText(std::string_view text) const;
  // The first item with this command, or 0.
  std::uint16_t findItemByCommand(FourCharCode command) const;

  // The menu's own reference value: a pointer-wide word the menu's builder keeps there
  // (menus filled from a map keep the map). Not owned.
  std::uintptr_t referenceValue() const { return refValue_; }
  void setReferenceValue(std::uintptr_t value) { refValue_ = value; }

 private:
  std::string title_;
  std::vector<Item> items_;
  std::uintptr_t refValue_ = 0;
  EventTarget* owner_ = nullptr;
};

}  // namespace toolkit
