// Stock menus: the pop-up menus that offer the printer's sizes, colours and types (and
// for covers and inserts the post-print inserter), the stock button that carries them,
// and the handlers that apply a chosen item to a stock and show the result in its
// summary view and picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/view.h"
#include "stock/stock.h"

// Commands of the stock menus and of the controls of windows that show a stock.
inline constexpr FourCharCode kStockSizeCommand = FourCC("Ssiz");
inline constexpr FourCharCode kStockColorCommand = FourCC("Sclr");
inline constexpr FourCharCode kStockTypeCommand = FourCC("Styp");
inline constexpr FourCharCode kStockSourceCommand = FourCC("Ssrc");
inline constexpr FourCharCode kStockDefaultsCommand = FourCC("Sdef");
inline constexpr FourCharCode kStockAdvancedCommand = FourCC("Sadv");

// One stock button (or picture) and what it edits. The caller owns the stock, the views
// and the binding itself, which must stay put from Initialize to Finalize.
struct StockMenuBinding {
  const cf::Bundle* bundle = nullptr;
  Stock* stock = nullptr;
  std::int32_t dialogMode = 0;  // 0 add, 1 edit
  JobContext context = kJobContextJob;
  toolkit::View* summaryControl = nullptr;  // may be null
  toolkit::View* pictureControl = nullptr;  // may be null
  toolkit::Menu* menu = nullptr;            // the button's menu, owned by the button
  std::vector<toolkit::EventHandlerRef> handlers;
};

// Fill menu with the current printer's choices of "PageSize", "MediaType" or
// "MediaColor" (commands 'Ssiz', 'Styp', 'Sclr'; constraints not applied). For special
// pages each gets a "UseJobSetting" item (value kUnsetValue) on top, the type menu loses
// "SystemDefault" and "Unspecified" and the colour menu "Unspecified"; covers see the
// "Custom" size disabled. Return the item count; 0 for a null menu.
int PopulateStockSizeMenu(toolkit::Menu* menu, const cf::Bundle* bundle, JobContext context);
int PopulateStockTypeMenu(toolkit::Menu* menu, const cf::Bundle* bundle, JobContext context);
int PopulateStockColorMenu(toolkit::Menu* menu, const cf::Bundle* bundle, JobContext context);

// Empties menu and builds the stock button's menu: "OtherSize" (all but the job),
// "OtherColor" and "OtherType" with their submenus, the advanced selection ('Sadv')
// between two separators, and for covers and inserts the installed post-print inserter
// ('Ssrc', value 10). Nothing for a null menu.
void PopulateStockMenu(toolkit::Menu* menu, const cf::Bundle* bundle, JobContext context,
                       StockMenuBinding* binding);

// Fills the button's menu (giving it one), installs StockMenuCommandEventHandler on it
// and StockIconEventHandler on the binding's picture view, if any. With a null button
// only the picture handler is installed. paramErr for a null binding; else the first
// error of an installation.
[[nodiscard]] OSStatus InitializeStockMenuButton(toolkit::View* button, StockMenuBinding* binding);
// Removes every handler the binding installed. Nothing for a null binding.
void FinalizeStockMenuButton(StockMenuBinding* binding);
// The same for a pop-up button that offers sizes only.
[[nodiscard]] OSStatus InitializeStockSizeMenuButton(toolkit::View* popup,
                                                     StockMenuBinding* binding);
void FinalizeStockSizeMenuButton(StockMenuBinding* binding);

// Applies 'Ssiz', 'Sclr', 'Styp', 'Ssrc', 'Sdef' and 'Sadv' to the binding's stock
// (userData); the "Custom" size and 'Sadv' run their dialogs (stock_setup.h) modally
// first. Then it refreshes the summary and the picture, and leaves the command unhandled
// so menu tracking completes. A command without its menu item gives
// toolkit::eventParameterNotFoundErr and leaves the stock alone. The enable-items event
// of the binding's menus is answered noErr, so item states set here stay. A dialog whose
// own controls post 'Sdef' or 'Sadv' installs it on its window with the binding.
OSStatus StockMenuCommandEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                                      void* userData);
// Draws the binding's stock picture (userData) when its view is drawn, then leaves the
// draw to the view's own drawing.
OSStatus StockIconEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                               void* userData);
