// Setting maps: the menus they build, the keys and values they translate, and the
// invariants of the compiled-in tables against the features bundle's strings table.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "installed_options_fixture.h"
#include "shell/ticket_access.h"
#include "vocabulary/setting_maps.h"

namespace {

// Loads the features plug-in that the tests build menus from. EXPECT_TRUE records a failed load
// and its error text but does not stop the test, so an empty reference can come back; a test that
// cannot go on without the bundle has to assert the result itself.
cf::Ref<cf::Bundle> FeaturesBundle() {
  std::string error;
  auto bundle =
      cf::Bundle::Create(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
  EXPECT_TRUE(bundle) << error;
  return bundle;
}

// Collects the reference constants in menu order, so that one comparison checks the values, their
// order and which rows were left out. Items are numbered from 1, hence the loop from 1 up to and
// including the count.
std::vector<std::uint32_t> RefCons(const toolkit::Menu& menu) {
  std::vector<std::uint32_t> out;
  for (std::uint16_t i = 1; i <= menu.count(); ++i) out.push_back(menu.itemRefCon(i));
  return out;
}

TEST(SettingMaps, JobTypeMenuFollowsTheFaxOption) {
  auto bundle = FeaturesBundle();
  ASSERT_TRUE(bundle);
  {
    // Each block keeps its fixture to itself, so the options without fax are gone before the
    // second block sets up the ones with it.
    InstalledOptionsFixture options(/*fax=*/false);
    toolkit::Menu menu;
    // The result counts the rows of the map, not the items made: the gated fax row is included in
    // the 6 although the menu gets five items.
    EXPECT_EQ(PopulateMenuFromMap(bundle.get(), &menu, JobTypeMap, 0, 0), 6);
    // An item's reference constant is its row's ticket value. The order is the map's, not numeric,
    // and the fax row's 5 is the one that is absent.
    EXPECT_EQ(RefCons(menu), (std::vector<std::uint32_t>{1, 6, 8, 7, 3}));
    EXPECT_EQ(menu.itemText(2), "Secure Print");
    // The menu's reference value holds the address of the map it was filled from, which ties the
    // menu to its table.
    EXPECT_EQ(menu.referenceValue(), reinterpret_cast<std::uintptr_t>(JobTypeMap));
  }
  {
    InstalledOptionsFixture options(/*fax=*/true);
    toolkit::Menu menu;
    EXPECT_EQ(PopulateMenuFromMap(bundle.get(), &menu, JobTypeMap, 0, 0), 6);
    EXPECT_EQ(RefCons(menu), (std::vector<std::uint32_t>{1, 6, 8, 7, 3, 5}));
    EXPECT_EQ(menu.itemText(6), "LAN Fax");
  }
}

TEST(SettingMaps, ItemsCarryCommandsSeparatorsAndOverrides) {
  auto bundle = FeaturesBundle();
  toolkit::Menu menu;
  ASSERT_EQ(PopulateMenuFromMap(bundle.get(), &menu, WatermarkMap, 0, 0), 6);
  ASSERT_EQ(menu.count(), 6);
  // With 0 as the last argument each item keeps the command of its own row.
  EXPECT_EQ(menu.itemCommand(1), FourCC("OWmX"));
  // A row with the key "-" becomes a separator, yet it takes an item number and keeps its value of
  // -5. That is why New..., the fourth row, is also item 4.
  EXPECT_TRUE(menu.item(2)->separator);
  EXPECT_EQ(static_cast<std::int32_t>(menu.itemRefCon(2)), -5);
  EXPECT_EQ(menu.itemCommand(4), FourCC("OWmN"));
  // Reference constants are unsigned, so a negative row value has to be cast back to a signed
  // number before it is compared.
  EXPECT_EQ(static_cast<std::int32_t>(menu.itemRefCon(6)), -9);

  toolkit::Menu overridden;
  // A last argument other than 0 is given to every item as its command. The rows of this map have
  // no commands of their own, so the ones found below can only come from the argument.
  PopulateMenuFromMap(bundle.get(), &overridden, CoverOptionMap, 0, FourCC("OWmW"));
  ASSERT_EQ(overridden.count(), 4);
  for (std::uint16_t i = 1; i <= overridden.count(); ++i)
    EXPECT_EQ(overridden.itemCommand(i), FourCC("OWmW")) << i;

  // A null menu or a null map is answered with a count of 0 instead of being read.
  EXPECT_EQ(PopulateMenuFromMap(bundle.get(), nullptr, PlexMap, 0, 0), 0);
  EXPECT_EQ(PopulateMenuFromMap(bundle.get(), &menu, nullptr, 0, 0), 0);
}

TEST(SettingMaps, MissingTextsAndTheUnsetRow) {
  // The first key has no entry in the strings table. The second row holds the unset value, whose
  // text is chosen by the job context, so its own key "Whatever" must never show up.
  static const SettingMap map[] = {
      {"No Such Key Anywhere", 3, 0, nullptr, 0},
      {"Whatever", kUnsetValue, 0, nullptr, 0},
      {nullptr, 0, 0, nullptr, 0},
  };
  auto bundle = FeaturesBundle();
  struct Case {
    const char* name;
    const cf::Bundle* bundle;
    std::int32_t jobContext;
    const char* first;
    const char* second;
  };
  // Context 0 words the unset row as the printer's default, while 2 and 4 refer to the job's
  // setting. Without a bundle there is no table to look in, and even the unset row ends up with
  // the fallback text.
  const Case cases[] = {
      {"job", bundle.get(), 0, "STRING NOT FOUND", "Printer Default"},
      {"cover", bundle.get(), 2, "STRING NOT FOUND", "Use Job Setting"},
      {"exception range", bundle.get(), 4, "STRING NOT FOUND", "Use Job Setting"},
      {"no bundle", nullptr, 0, "STRING NOT FOUND", "STRING NOT FOUND"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toolkit::Menu menu;
    EXPECT_EQ(PopulateMenuFromMap(c.bundle, &menu, map, c.jobContext, 0), 2);
    EXPECT_EQ(menu.itemText(1), c.first);
    EXPECT_EQ(menu.itemText(2), c.second);
    // This is the unset value read as an unsigned number: the reference constant carries the same
    // 32 bits, with only the top one set.
    EXPECT_EQ(menu.itemRefCon(2), 0x80000000u);
  }
}

TEST(SettingMaps, PopupIsRefilledAndItsMaximumIsTheRowCount) {
  auto bundle = FeaturesBundle();
  // Fax is off so that the job type map has one hidden row; only then do the number of rows, 6,
  // and the number of items, 5, differ below.
  InstalledOptionsFixture options(/*fax=*/false);
  toolkit::Window* window =
      toolkit::CreateNewWindow("Popup", "", toolkit::WindowClass::kDocument, {0, 0, 200, 100});
  toolkit::View* popup = nullptr;
  ASSERT_EQ(toolkit::CreateView(window, nullptr, toolkit::ViewKind::kPopupButton, {0, 0, 150, 20},
                                &popup),
            noErr);
  EXPECT_EQ(PopulatePopupButtonFromMap(bundle.get(), popup, PlexMap, 0, 0), 3);
  // Refilling replaces the items; the maximum counts hidden rows too.
  EXPECT_EQ(PopulatePopupButtonFromMap(bundle.get(), popup, JobTypeMap, 0, 0), 6);
  EXPECT_EQ(popup->menu()->count(), 5);
  EXPECT_EQ(popup->maximum(), 6);
  EXPECT_EQ(PopulatePopupButtonFromMap(bundle.get(), nullptr, PlexMap, 0, 0), 0);
  toolkit::DisposeWindow(window);
}

TEST(SettingMaps, KeysForTicketValues) {
  // The row of value 0 sits in the middle on purpose: it ends the search, so a lookup of 2 gives
  // "Zero" and never reaches "Two", while 1 is found before the stop.
  static const SettingMap zeroInside[] = {
      {"One", 1, 0, nullptr, 0},
      {"Zero", 0, 0, nullptr, 0},
      {"Two", 2, 0, nullptr, 0},
      {nullptr, 0, 0, nullptr, 0},
  };
  struct Case {
    const char* name;
    const SettingMap* map;
    std::int32_t value;
    const char* key;  // null: none
  };
  // The search runs from the top and takes a row whose value matches or is 0. In the radio map the
  // first row is already 0, so 7 gives "Inches"; in the plex map 9 matches nothing and the end of
  // the map gives null.
  const Case cases[] = {
      {"plex short edge", PlexMap, 3, "DuplexShort"},
      {"value no row has", PlexMap, 9, nullptr},
      {"first row of value 0 stops", TabStockRadioMap, 7, "Inches"},
      {"a row of value 0 stops the search", zeroInside, 2, "Zero"},
      {"before the stop", zeroInside, 1, "One"},
      {"gated row while fax is missing", JobTypeMap, 5, nullptr},
      {"null map", nullptr, 1, nullptr},
  };
  InstalledOptionsFixture options(/*fax=*/false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* key = LocalizedKeyForTicketValue(c.map, c.value);
    if (c.key) {
      ASSERT_NE(key, nullptr);
      EXPECT_STREQ(key, c.key);
    } else {
      EXPECT_EQ(key, nullptr);
    }
  }
  // This fixture is set up while the first one is still alive, and from here on its fax state is
  // the one in force: value 5, which gave no key above, now finds its row.
  InstalledOptionsFixture fax(/*fax=*/true);
  ASSERT_NE(LocalizedKeyForTicketValue(JobTypeMap, 5), nullptr);
  EXPECT_STREQ(LocalizedKeyForTicketValue(JobTypeMap, 5), "Fax");
}

// A popup without a selection must not read outside the map.
TEST(SettingMaps, RowNumbersOutsideTheMapGiveUnset) {
  struct Case {
    std::int32_t row;
    std::int32_t value;
  };
  // Rows count from 1, as popup values do, so row 5 is the mailbox row with value 3 and row 6 the
  // fax row with value 5. Row 7 would be the closing row, whose 0 must not be taken for a ticket
  // value. INT_MIN is there because subtracting 1 from it would overflow.
  const Case cases[] = {{1, 1},
                        {5, 3},
                        {6, 5},
                        {0, kUnsetValue},
                        {7, kUnsetValue},
                        {-1, kUnsetValue},
                        {INT_MAX, kUnsetValue},
                        {INT_MIN, kUnsetValue}};
  for (const auto& c : cases) EXPECT_EQ(UIToTicket(JobTypeMap, c.row), c.value) << c.row;
  EXPECT_EQ(UIToTicket(nullptr, 1), kUnsetValue);
  // The only row of this map stores a four-character code as its value, so the expected number is
  // that code cast to a signed 32-bit integer.
  EXPECT_EQ(UIToTicket(JobNameMap, 1), static_cast<std::int32_t>(FourCC("Oujn")));
}

// One line per row: key, value, 'command' when there is one, [feature=state] when gated.
std::string Describe(const SettingMap* map) {
  std::string out;
  // The row with a null key is the only mark of a map's end, so each map passed in must have one.
  // The fax row, for example, comes out as "Fax 5 [FaxKey=1]".
  for (const SettingMap* row = map; row->key; ++row) {
    if (!out.empty()) out += "; ";
    out += std::string(row->key) + " " + std::to_string(row->value);
    if (row->command) out += " '" + FourCCText(row->command) + "'";
    if (row->feature)
      out += " [" + std::string(row->feature) + "=" + std::to_string(row->requiredState) + "]";
  }
  return out;
}

// Every row of every map, in order: a row that moves or changes its value writes a
// different ticket value for the same menu choice.
TEST(SettingMaps, RowsAreThoseOfTheVocabulary) {
  // Describe writes values as signed decimal numbers, so the four-character code has to be brought
  // into the same form to match.
  const std::string oujn = std::to_string(static_cast<std::int32_t>(FourCC("Oujn")));
  struct Case {
    const SettingMap* map;
    std::string rows;
  };
  const Case cases[] = {
      {JobTypeMap,
       "Normal 1; SecurePrint 6; SampleSet 8; DelayedPrint 7; Save to Mailbox Command 3; "
       "Fax 5 [FaxKey=1]"},
      {CoverOptionMap,
       "No Covers 1; Front Cover Only 2; Back Cover Only 3; Front and Back Covers 5"},
      {InsertOptionMap, "After Page 1; SpecialPageSummaryBefore1 2"},
      {CoverSidesImagedMap, "CoverPrinted 4; CoverBlankorPreprinted 1"},
      {PlexMap, "Simplex 1; Duplex 2; DuplexShort 3"},
      {PageBordersMap, "No Page Borders 1; Draw Page Borders 2"},
      {EnabledDisabledMap, "Enabled 1; Disabled 2"},
      {WatermarkMap,
       "NoWatermark 1 'OWmX'; - -5; Options -6 'OWmO'; New... -7 'OWmN'; Edit... -8 'OWmE'; "
       "Delete -9 'OWmD'"},
      {WatermarkOptionsMap,
       "WatermarkBackground 1 'OWmB'; WatermarkBlend 2 'OWmL'; WatermarkForeground 3 'OWmF'; "
       "- -5; WatermarkPrintOnAllPages 4 'OWmA'; WatermarmPrintOnPage1Only 5 'OWm1'"},
      {FaxResolutionMap, "Standard 1; Fine 2; Superfine 4; Ultrafine 3"},
      {FaxSendSpeedMap, "G3-Auto 4; Fixed G3 2; G4-Auto 5"},
      {ConfirmationSheetMap, "Print a Confirmation Sheet 1; Do Not Print a Confirmation Sheet 2"},
      {CoverSheetMap, "Do Not Print a Cover Sheet 1; Print a Cover Sheet... 2"},
      {CoverSheetRecipientMap,
       "Show All Recipients 1; Hide Recipient's Information 2; Show Custom Text 3"},
      {CoverSheetSenderMap, "Show Sender's Information 1; Hide Sender's Information 2"},
      {CoverSheetImageMap,
       "NoWatermark 1 'OWmX'; - -5; Cover Sheet Paper Size -6 'OWmO'; New... -7 'LFin'; "
       "Edit... -8 'LFie'; Delete -9 'LFid'"},
      {FaxCoverSizeMap, "StockSizeLetter 1 'FwmL'; StockSizeA4 4 'FwmA'"},
      {TabStockSetupMap, "None 1; 0.5\" (8.5x11\" Template) 2; 12.7 mm (A4 Template) 3; Custom 4"},
      {TabStockRadioMap, "Inches 0; Millimeters 0"},
      {JobNameMap, "UseJobName " + oujn},
      {AccountingSystemMap,
       "None 1; Send User and Account 4; Send User Only 5; Send Account Only 6; "
       "Send Billing Only 7; Send All 8"},
  };
  for (const Case& c : cases) {
    // Finds the map's name by address. A map that is not listed leaves the pointer on the closing
    // entry, whose name is null; the trace then needs its substitute text, and the check for a
    // name fails while the rows are still compared.
    const NamedSettingMap* named = kAllSettingMaps;
    while (named->name && named->map != c.map) ++named;
    SCOPED_TRACE(named->name ? named->name : "(not listed in kAllSettingMaps)");
    EXPECT_NE(named->name, nullptr);
    EXPECT_EQ(Describe(c.map), c.rows);
  }
  // The booklet orders' values are ours to choose; their keys and order are not.
  EXPECT_STREQ(BookletLayoutOrderMap[0].key, "RightToLeft");
  EXPECT_STREQ(BookletLayoutOrderMap[1].key, "LeftToRight");
  // The null key in third place holds the map to exactly two rows.
  EXPECT_EQ(BookletLayoutOrderMap[2].key, nullptr);
}

TEST(SettingMaps, BookletOrdersDifferAndTwoIsLeftToRight) {
  EXPECT_NE(BookletLayoutOrderMap[0].value, BookletLayoutOrderMap[1].value);
  // The std::string makes this a comparison of text instead of pointers. To get past the first
  // row, the lookup also needs that row's value to be neither 2 nor 0, since a 0 would end the
  // search there.
  EXPECT_EQ(LocalizedKeyForTicketValue(BookletLayoutOrderMap, 2), std::string("LeftToRight"));
}

// Every text key of every map has an English text, and values are unique wherever a
// value is read back to a row (all maps but the two-unit radio map).
TEST(SettingMaps, EveryKeyHasATextAndValuesAreUnique) {
  auto bundle = FeaturesBundle();
  ASSERT_TRUE(bundle);
  // No row of the maps spelled out above has these keys, so the walk over the maps would not
  // collect them.
  std::set<std::string> keys{"PrinterDefault", "UseJobSetting"};
  for (const NamedSettingMap* named = kAllSettingMaps; named->name; ++named) {
    SCOPED_TRACE(named->name);
    std::set<std::int32_t> values;
    int rows = 0;
    for (const SettingMap* row = named->map; row->key; ++row, ++rows) {
      // A separator's key is a marker without a text of its own, so it is not looked up; its value
      // still has to be unique within the map.
      if (std::string_view(row->key) != "-") keys.insert(row->key);
      // Inserting a value already in the set gives false, which reports the second row with that
      // value. The radio map is left out because both its rows are 0.
      if (named->map != TabStockRadioMap)
        EXPECT_TRUE(values.insert(row->value).second) << "value " << row->value;
    }
    EXPECT_GT(rows, 0);
  }
  for (const std::string& key : keys) {
    // The second argument is what comes back when the key has no entry, so finding it in the
    // result means that the text is missing.
    auto text = bundle->copyLocalizedString(key, "STRING NOT FOUND", "Localizable");
    ASSERT_TRUE(text);
    EXPECT_NE(text->str(), "STRING NOT FOUND") << key;
  }
}

}  // namespace
