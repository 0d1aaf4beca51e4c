/*
 * Reads a PPD's installed hardware once into a map of option to choice, then answers questions by
 * matching a table of feature rows against that map. The map and the table pointer are shared
 * state, set by the load and cleared together by the unload. A load that gets past its argument
 * checks but finds no options still holds both, so it too needs an unload before the next load.
 * Before a load the questions answer as if nothing were installed.
 */
#include "vocabulary/installed_options.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "vocabulary/ppd_text.h"

// Rows with the same key are alternatives, and one choice may serve several keys: "HolePunch24"
// satisfies both the dual and the quadruple punch. The row order decides which name is found
// first.
const InstalledFeatureMap InstalledFeatures[] = {
    {"DualPunchKey", "OBHolePunchUnit", "HolePunch24", "2HolePunch"},
    {"TriplePunchKey", "OBHolePunchUnit", "HolePunch3", "3HolePunch"},
    {"QuadruplePunchKey", "OBHolePunchUnit", "HolePunch24", "4HolePunch"},
    {"QuadruplePunchKey", "OBHolePunchUnit", "HolePunch4", "4HolePunch"},
    {"FaxKey", "OBFax", "True", nullptr},
    {"SingleStapleKey", "OBFinisher", "BClass", "1 Staple"},
    {"SingleStapleKey", "OBFinisher", "CClass", "1 Staple"},
    {"SingleStapleKey", "OBFinisher", "CClassBooklet", "1 Staple"},
    {"DualStapleKey", "OBFinisher", "BClass", "2 Staples"},
    {"DualStapleKey", "OBFinisher", "CClass", "2 Staples"},
    {"DualStapleKey", "OBFinisher", "CClassBooklet", "2 Staples"},
    {"BookletFoldKey", "OBFinisher", "CClassBooklet", nullptr},
    {"PostPrintInserterKey", "Option9", "True", "Tray 6 Inserter Value"},
    {"JobStorage", "Option8", "True", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {

constexpr char kInstallableOptionsGroup[] = "InstallableOptions";
constexpr char kStringNotFound[] = "STRING NOT FOUND";

// Option keyword to installed choice, from LoadInstallableOptions to the unload.
std::unique_ptr<std::map<std::string, std::string, std::less<>>> gInstalledOptions;
// Borrowed, not copied: the table has to outlive the load.
const InstalledFeatureMap* gFeatureTable = nullptr;

// A row that names an option but has no choice is never satisfied. The comparison is exact,
// including case.
bool IsSatisfied(const InstalledFeatureMap& row) {
  if (!row.option) return true;
  const char* choice = nullptr;
  return row.choice && getInstallableOptionValue(row.option, &choice) &&
         std::strcmp(choice, row.choice) == 0;
}

}  // namespace

bool LoadInstallableOptions(ppd_file_t* ppd, const InstalledFeatureMap* table) {
  if (gInstalledOptions || gFeatureTable || !ppd || !table) return false;
  gFeatureTable = table;
  // Sets the marks that the loop below reads, replacing any the caller had made in this PPD.
  ppdMarkDefaults(ppd);
  gInstalledOptions = std::make_unique<std::map<std::string, std::string, std::less<>>>();

  const ppd_group_t* group = nullptr;
  for (int i = 0; ppd->groups && i < ppd->num_groups; ++i) {
    if (PPDStringView(ppd->groups[i].name) == kInstallableOptionsGroup) {
      group = &ppd->groups[i];
      break;
    }
  }
  if (!group || !group->options) return false;
  for (int i = 0; i < group->num_options; ++i) {
    const ppd_option_t& option = group->options[i];
    for (int j = 0; option.choices && j < option.num_choices; ++j) {
      if (!option.choices[j].marked) continue;
      const std::string keyword = PPDLenientUTF8(PPDStringView(option.keyword));
      const std::string choice = PPDLenientUTF8(PPDStringView(option.choices[j].choice));
      // The first entry wins if a keyword turns up twice, since emplace doesn't overwrite.
      if (!keyword.empty()) gInstalledOptions->emplace(keyword, choice);
      break;
    }
  }
  return !gInstalledOptions->empty();
}

void UnloadInstallableOptions() {
  gInstalledOptions.reset();
  gFeatureTable = nullptr;
}

int getInstalledFeature(const char* key) {
  if (!key || !gFeatureTable) return 0;
  for (const InstalledFeatureMap* row = gFeatureTable; row->key; ++row)
    if (std::strcmp(row->key, key) == 0 && IsSatisfied(*row)) return 1;
  return 0;
}

// The pointer handed out stays good because the map isn't changed between the load and the unload.
bool getInstallableOptionValue(const char* option, const char** choice) {
  if (!option || !choice || !gInstalledOptions) return false;
  auto it = gInstalledOptions->find(std::string_view(option));
  if (it == gInstalledOptions->end()) return false;
  *choice = it->second.c_str();
  return true;
}

cf::Ref<cf::String> CopyLocalizedStringForInstalledFeatureFromPlugin(const char* key,
                                                                     const cf::Bundle* bundle) {
  if (!key || !bundle || !gFeatureTable) return nullptr;
  // Differs from getInstalledFeature in that a satisfied row without a name is passed over and the
  // search goes on. With "OBFax" at "True", "FaxKey" counts as installed yet has no name, so the
  // result is null.
  for (const InstalledFeatureMap* row = gFeatureTable; row->key; ++row) {
    if (std::strcmp(row->key, key) != 0) continue;
    if (!row->option) {
      // An always-installed row ends the search.
      return row->nameKey ? bundle->copyLocalizedString(row->nameKey, kStringNotFound, "")
                          : nullptr;
    }
    if (row->nameKey && IsSatisfied(*row))
      return bundle->copyLocalizedString(row->nameKey, kStringNotFound, "");
  }
  return nullptr;
}

// Each part is added only when its option was recorded with a listed choice. "ThreeTraysHiCap"
// with "CClass" adds "HCap_CFin" to the prefix; with nothing loaded the name is the prefix and
// ".gif" alone.
cf::Ref<cf::String> CopyDeviceMimicFilename() {
  std::string name = "Mimic_GR_Tolvane_";
  const char* trays = nullptr;
  if (getInstallableOptionValue("OBPaperTrays", &trays) &&
      std::strcmp(trays, "ThreeTraysHiCap") == 0)
    name += "HCap_";
  const char* finisher = nullptr;
  if (getInstallableOptionValue("OBFinisher", &finisher)) {
    const std::string_view f = finisher;
    if (f == "SCT" || f == "OCT")
      name += "Catch";
    else if (f == "BClass")
      name += "BFin";
    else if (f == "CClass")
      name += "CFin";
    else if (f == "CClassBooklet")
      name += "CFinBK";
  }
  return cf::String::Create(name + ".gif");
}
