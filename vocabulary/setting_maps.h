// Setting maps: constant tables that tie menu rows to ticket values, localised text keys,
// menu commands and the installed printer options that gate them, and the menus built
// from them.
#pragma once

#include <cstdint>

#include "platform/cf/bundle.h"
#include "platform/cf/fourcc.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/view.h"
#include "vocabulary/job_context.h"

// One row. A row with a null key ends a map; a row whose key is "-" is a separator line.
// A row with a feature is offered only while getInstalledFeature(feature) equals
// requiredState. The value kUnsetValue labels the row "PrinterDefault" for the job
// itself and "UseJobSetting" for a cover, insert or exception page, whatever its key.
struct SettingMap {
  const char* key;
  std::int32_t value;
  FourCharCode command;  // 0 for none
  const char* feature;   // null: always offered
  std::uint8_t requiredState;
};

// What the strings table gives for a key it lacks.
inline constexpr char kStringNotFound[] = "STRING NOT FOUND";

extern const SettingMap JobTypeMap[];
extern const SettingMap BookletLayoutOrderMap[];
extern const SettingMap CoverOptionMap[];
extern const SettingMap InsertOptionMap[];
extern const SettingMap CoverSidesImagedMap[];
extern const SettingMap PlexMap[];
extern const SettingMap PageBordersMap[];
extern const SettingMap EnabledDisabledMap[];
extern const SettingMap WatermarkMap[];
extern const SettingMap WatermarkOptionsMap[];
extern const SettingMap FaxResolutionMap[];
extern const SettingMap FaxSendSpeedMap[];
extern const SettingMap ConfirmationSheetMap[];
extern const SettingMap CoverSheetMap[];
extern const SettingMap CoverSheetRecipientMap[];
extern const SettingMap CoverSheetSenderMap[];
extern const SettingMap CoverSheetImageMap[];
extern const SettingMap FaxCoverSizeMap[];
extern const SettingMap TabStockSetupMap[];
extern const SettingMap TabStockRadioMap[];
extern const SettingMap JobNameMap[];
extern const SettingMap AccountingSystemMap[];

// The booklet image orders; the Advanced panel assumes kBookletLeftToRight when the
// ticket holds none.
inline constexpr std::int32_t kBookletRightToLeft = 1;
inline constexpr std::int32_t kBookletLeftToRight = 2;

// Every map above with its name, ending with a null entry (for checks over all maps).
struct NamedSettingMap {
  const char* name;
  const SettingMap* map;
};
extern const NamedSettingMap kAllSettingMaps[];

// Whether the row is offered with the installed options loaded now.
bool IsSettingMapRowEnabled(const SettingMap& row);

// Appends one item per enabled row of map to menu, with the row's localised text
// ("STRING NOT FOUND" when the bundle lacks it or is null), commandOverride when it is
// not 0 or else the row's command, and the row's value as reference value; records map
// as the menu's reference value. jobContext kJobContextJob is the job itself; the
// others serve a cover, insert or exception page. Returns the number of rows walked,
// offered or not; 0 for a null menu or map.
std::uint16_t PopulateMenuFromMap(const cf::Bundle* bundle, toolkit::Menu* menu,
                                  const SettingMap* map, JobContext jobContext,
                                  FourCharCode commandOverride);
// Empties the popup's menu (giving it one if it has none), fills it with
// PopulateMenuFromMap and sets the popup's maximum to the returned count, which it
// returns. 0 for a null popup.
std::uint16_t PopulatePopupButtonFromMap(const cf::Bundle* bundle, toolkit::View* popup,
                                         const SettingMap* map, JobContext jobContext,
                                         FourCharCode commandOverride);

// The key (owned by the map) of the first enabled row carrying value. The search stops
// at the first row whose value is 0 and gives its key; null when nothing matched or
// map is null.
const char* LocalizedKeyForTicketValue(const SettingMap* map, std::int32_t value);

// The value of row number row (from 1, over all rows, offered or not); kUnsetValue for
// a row number outside the map or a null map.
std::int32_t UIToTicket(const SettingMap* map, std::int32_t row);
