/*
 * Holds the tables behind the settings menus and converts between menu rows, ticket values and
 * localization keys. The populate functions turn a table into menu items, giving each item its
 * localized text, a command and the ticket value as reference constant. UIToTicket goes from a row
 * number to a value, and LocalizedKeyForTicketValue from a value to a key. A table row may depend
 * on an installed feature, which the menus and the key lookup respect but the row numbering
 * ignores.
 */
#include "vocabulary/setting_maps.h"

#include <string>

#include "shell/ticket_access.h"
#include "vocabulary/installed_options.h"

namespace {

// The loops stop at the null key alone; the value 0 does not end a table.
constexpr SettingMap kEnd{nullptr, 0, 0, nullptr, 0};

// Makes a row that depends on no feature: the null feature name keeps it enabled at all times.
constexpr SettingMap Row(const char* key, std::int32_t value, FourCharCode command = 0) {
  return {key, value, command, nullptr, 0};
}

// Falls back to kStringNotFound without a bundle or a text. The key is looked up as spelled in the
// table, so respelling a row asks for a different string.
std::string TextForKey(const cf::Bundle* bundle, const char* key) {
  if (!bundle) return kStringNotFound;
  auto text = bundle->copyLocalizedString(key, kStringNotFound, "Localizable");
  return text ? text->str() : std::string(kStringNotFound);
}

}  // namespace

// Fax appears only while FaxKey has state 1. Standing last, it can drop out of the menu without
// shifting the items before it against UIToTicket's row numbers.
const SettingMap JobTypeMap[] = {
    Row("Normal", 1),
    Row("SecurePrint", 6),
    Row("SampleSet", 8),
    Row("DelayedPrint", 7),
    Row("Save to Mailbox Command", 3),
    {"Fax", 5, 0, "FaxKey", 1},
    kEnd,
};

const SettingMap BookletLayoutOrderMap[] = {
    Row("RightToLeft", kBookletRightToLeft),
    Row("LeftToRight", kBookletLeftToRight),
    kEnd,
};

// Row number and value differ: row 4 has the value 5.
const SettingMap CoverOptionMap[] = {
    Row("No Covers", 1),
    Row("Front Cover Only", 2),
    Row("Back Cover Only", 3),
    Row("Front and Back Covers", 5),
    kEnd,
};

const SettingMap InsertOptionMap[] = {
    Row("After Page", 1),
    Row("SpecialPageSummaryBefore1", 2),
    kEnd,
};

const SettingMap CoverSidesImagedMap[] = {
    Row("CoverPrinted", 4),
    Row("CoverBlankorPreprinted", 1),
    kEnd,
};

const SettingMap PlexMap[] = {
    Row("Simplex", 1),
    Row("Duplex", 2),
    Row("DuplexShort", 3),
    kEnd,
};

const SettingMap PageBordersMap[] = {
    Row("No Page Borders", 1),
    Row("Draw Page Borders", 2),
    kEnd,
};

const SettingMap EnabledDisabledMap[] = {
    Row("Enabled", 1),
    Row("Disabled", 2),
    kEnd,
};

// The separator is a row too, so Options is row 3.
const SettingMap WatermarkMap[] = {
    Row("NoWatermark", 1, FourCC("OWmX")),
    Row("-", -5),
    Row("Options", -6, FourCC("OWmO")),
    Row("New...", -7, FourCC("OWmN")),
    Row("Edit...", -8, FourCC("OWmE")),
    Row("Delete", -9, FourCC("OWmD")),
    kEnd,
};

const SettingMap WatermarkOptionsMap[] = {
    Row("WatermarkBackground", 1, FourCC("OWmB")),
    Row("WatermarkBlend", 2, FourCC("OWmL")),
    Row("WatermarkForeground", 3, FourCC("OWmF")),
    Row("-", -5),
    Row("WatermarkPrintOnAllPages", 4, FourCC("OWmA")),
    Row("WatermarmPrintOnPage1Only", 5, FourCC("OWm1")),
    kEnd,
};

const SettingMap FaxResolutionMap[] = {
    Row("Standard", 1), Row("Fine", 2), Row("Superfine", 4), Row("Ultrafine", 3), kEnd,
};

const SettingMap FaxSendSpeedMap[] = {
    Row("G3-Auto", 4),
    Row("Fixed G3", 2),
    Row("G4-Auto", 5),
    kEnd,
};

const SettingMap ConfirmationSheetMap[] = {
    Row("Print a Confirmation Sheet", 1),
    Row("Do Not Print a Confirmation Sheet", 2),
    kEnd,
};

const SettingMap CoverSheetMap[] = {
    Row("Do Not Print a Cover Sheet", 1),
    Row("Print a Cover Sheet...", 2),
    kEnd,
};

const SettingMap CoverSheetRecipientMap[] = {
    Row("Show All Recipients", 1),
    Row("Hide Recipient's Information", 2),
    Row("Show Custom Text", 3),
    kEnd,
};

const SettingMap CoverSheetSenderMap[] = {
    Row("Show Sender's Information", 1),
    Row("Hide Sender's Information", 2),
    kEnd,
};

// OWmX and OWmO also occur in WatermarkMap, so these commands alone do not tell which menu was
// used.
const SettingMap CoverSheetImageMap[] = {
    Row("NoWatermark", 1, FourCC("OWmX")),
    Row("-", -5),
    Row("Cover Sheet Paper Size", -6, FourCC("OWmO")),
    Row("New...", -7, FourCC("LFin")),
    Row("Edit...", -8, FourCC("LFie")),
    Row("Delete", -9, FourCC("LFid")),
    kEnd,
};

const SettingMap FaxCoverSizeMap[] = {
    Row("StockSizeLetter", 1, FourCC("FwmL")),
    Row("StockSizeA4", 4, FourCC("FwmA")),
    kEnd,
};

const SettingMap TabStockSetupMap[] = {
    Row("None", 1),
    Row("0.5\" (8.5x11\" Template)", 2),
    Row("12.7 mm (A4 Template)", 3),
    Row("Custom", 4),
    kEnd,
};

// Both rows carry 0, so the value cannot tell inches from millimeters.
const SettingMap TabStockRadioMap[] = {
    Row("Inches", 0),
    Row("Millimeters", 0),
    kEnd,
};

const SettingMap JobNameMap[] = {
    Row("UseJobName", static_cast<std::int32_t>(FourCC("Oujn"))),
    kEnd,
};

const SettingMap AccountingSystemMap[] = {
    Row("None", 1),
    Row("Send User and Account", 4),
    Row("Send User Only", 5),
    Row("Send Account Only", 6),
    Row("Send Billing Only", 7),
    Row("Send All", 8),
    kEnd,
};

// A new map needs a row here, above the null one, to be found by name through this table.
const NamedSettingMap kAllSettingMaps[] = {
    {"JobTypeMap", JobTypeMap},
    {"BookletLayoutOrderMap", BookletLayoutOrderMap},
    {"CoverOptionMap", CoverOptionMap},
    {"InsertOptionMap", InsertOptionMap},
    {"CoverSidesImagedMap", CoverSidesImagedMap},
    {"PlexMap", PlexMap},
    {"PageBordersMap", PageBordersMap},
    {"EnabledDisabledMap", EnabledDisabledMap},
    {"WatermarkMap", WatermarkMap},
    {"WatermarkOptionsMap", WatermarkOptionsMap},
    {"FaxResolutionMap", FaxResolutionMap},
    {"FaxSendSpeedMap", FaxSendSpeedMap},
    {"ConfirmationSheetMap", ConfirmationSheetMap},
    {"CoverSheetMap", CoverSheetMap},
    {"CoverSheetRecipientMap", CoverSheetRecipientMap},
    {"CoverSheetSenderMap", CoverSheetSenderMap},
    {"CoverSheetImageMap", CoverSheetImageMap},
    {"FaxCoverSizeMap", FaxCoverSizeMap},
    {"TabStockSetupMap", TabStockSetupMap},
    {"TabStockRadioMap", TabStockRadioMap},
    {"JobNameMap", JobNameMap},
    {"AccountingSystemMap", AccountingSystemMap},
    {nullptr, nullptr},
};

bool IsSettingMapRowEnabled(const SettingMap& row) {
  if (!row.feature) return true;
  return getInstalledFeature(row.feature) == row.requiredState;
}

// Appends to what the menu already holds and returns the number of table rows, not of items:
// JobTypeMap gives 6 even when Fax is left out.
std::uint16_t PopulateMenuFromMap(const cf::Bundle* bundle, toolkit::Menu* menu,
                                  const SettingMap* map, JobContext jobContext,
                                  FourCharCode commandOverride) {
  if (!menu || !map) return 0;
  std::uint16_t rows = 0;
  for (const SettingMap* row = map; row->key; ++row) {
    ++rows;
    if (!IsSettingMapRowEnabled(*row)) continue;
    // Negative values wrap: -5 is stored as 4294967291 and must be cast back to a signed type.
    const auto refCon = static_cast<std::uint32_t>(row->value);
    if (std::string_view(row->key) == "-") {
      const std::uint16_t item = menu->appendSeparator();
      (void)menu->setItemRefCon(item, refCon);
      continue;
    }
    const char* key = row->key;
    // An unset row takes its text from the job context instead of its own key.
    if (row->value == kUnsetValue)
      key = jobContext == kJobContextJob ? "PrinterDefault" : "UseJobSetting";
    menu->appendItem(TextForKey(bundle, key), commandOverride ? commandOverride : row->command,
                     refCon);
  }
  // The menu keeps the table's address, so the table must outlive it; the static tables here do.
  menu->setReferenceValue(reinterpret_cast<std::uintptr_t>(map));
  return rows;
}

std::uint16_t PopulatePopupButtonFromMap(const cf::Bundle* bundle, toolkit::View* popup,
                                         const SettingMap* map, JobContext jobContext,
                                         FourCharCode commandOverride) {
  if (!popup) return 0;
  if (!popup->menu()) popup->setMenu(std::make_unique<toolkit::Menu>());
  // Clearing comes first because PopulateMenuFromMap only appends. With a null map the popup ends
  // up empty, with maximum 0.
  popup->menu()->removeAllItems();
  const std::uint16_t count =
      PopulateMenuFromMap(bundle, popup->menu(), map, jobContext, commandOverride);
  popup->menuChanged();
  popup->setMaximum(count);
  return count;
}

const char* LocalizedKeyForTicketValue(const SettingMap* map, std::int32_t value) {
  if (!map) return nullptr;
  for (const SettingMap* row = map; row->key; ++row) {
    // A row with value 0 matches whatever value is asked for, without a feature check, so rows
    // after it are never reached.
    if (row->value == 0) return row->key;
    // A disabled row is passed over: 5 in JobTypeMap gives null without the fax feature.
    if (row->value == value && IsSettingMapRowEnabled(*row)) return row->key;
  }
  return nullptr;
}

// Rows count from 1, including separators and disabled rows. Walking to the null key keeps a too
// large row from reading past the table; it yields kUnsetValue.
std::int32_t UIToTicket(const SettingMap* map, std::int32_t row) {
  if (!map || row < 1) return kUnsetValue;
  for (std::int32_t n = 1; map[n - 1].key; ++n)
    if (n == row) return map[n - 1].value;
  return kUnsetValue;
}
