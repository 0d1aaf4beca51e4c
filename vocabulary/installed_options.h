// Installed options: the hardware the printer's PPD says is installed, the named
// features that depend on it, and the file name of the printer picture.
//
// The options are read once from the PPD's "InstallableOptions" group and live until
// UnloadInstallableOptions. Everything runs on the main thread.
#pragma once

#include <cups/ppd.h>

#include "platform/cf/bundle.h"
#include "platform/cf/values.h"

// One row of a feature table; a row with a null key ends the table. A feature is
// installed when any of its rows is satisfied: the row has no option, or the installed
// options hold exactly its choice for its option.
struct InstalledFeatureMap {
  const char* key;
  const char* option;  // null: always installed
  const char* choice;
  const char* nameKey;  // key of the feature's name in "Localizable", or null
};

// The features of the maker's printers.
extern const InstalledFeatureMap InstalledFeatures[];

// Marks the PPD's defaults and records, for each option of its group named exactly
// "InstallableOptions", the option's marked choice. Remembers table for the questions
// below. False when something is already loaded (nothing changes then), for a null PPD
// or table, or when no option was recorded.
bool LoadInstallableOptions(ppd_file_t* ppd, const InstalledFeatureMap* table);
// Forgets the options and the table.
void UnloadInstallableOptions();

// 1 when a row of the loaded table for key is satisfied, else 0 (also for a null key or
// nothing loaded).
int getInstalledFeature(const char* key);
// True with the installed choice in *choice (borrowed; valid until the unload) when the
// option was recorded; false otherwise, *choice untouched.
bool getInstallableOptionValue(const char* option, const char** choice);

// A new string: the localised name of the first satisfied row for key that has a name
// key ("STRING NOT FOUND" when the table lacks it). A row without an option ends the
// search with its name, or null when it has none. Null for a null argument or no row.
cf::Ref<cf::String> CopyLocalizedStringForInstalledFeatureFromPlugin(const char* key,
                                                                     const cf::Bundle* bundle);

// A new string: the file name of the printer picture for the installed trays and
// finisher, "Mimic_GR_Tolvane_[HCap_][Catch|BFin|CFin|CFinBK].gif".
cf::Ref<cf::String> CopyDeviceMimicFilename();
