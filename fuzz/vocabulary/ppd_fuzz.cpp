// Arbitrary bytes as the current printer's PPD. libcups opens PPDs by path, so each input
// is written to a file of this process first; the bridge then opens it as the session's
// printer, the installed options are loaded from it, and every choice map's menu,
// default, choice texts and ticket values are asked for, as the panels ask for them.
#include <cups/ppd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/cf/diagnostics.h"
#include "platform/print/session.h"
#include "platform/toolkit/menu.h"
#include "shell/plugin_frame.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

namespace {

namespace fs = std::filesystem;

// The file every input is written to, in memory when there is such a folder; removed
// when the fuzzer ends.
struct InputFile {
  InputFile() {
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    path = (base / ("ombrel-ppd-fuzz-" + std::to_string(::getpid()) + ".ppd")).string();
  }
  ~InputFile() { std::remove(path.c_str()); }
  std::string path;
};

const std::string& InputPath() {
  static const InputFile file;
  return file.path;
}

bool Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Every question the bridge answers about one main keyword.
void AskAbout(ppd_file_t* ppd, print::Ticket* ticket, const PPDMainKeywordMapRow& row) {
  toolkit::Menu menu;
  (void)PPDPopulateMenuWithChoices(&menu, ppd, row.keyword, 0, false);
  (void)PPDPopulateMenuWithChoices(&menu, ppd, row.keyword, 0, true);
  for (const PPDChoiceMap* choice = row.map; choice->choice; ++choice) {
    (void)PPDCopyChoiceText(ppd, row.keyword, choice->choice);
    (void)PPDChoiceForTicketValue(row.keyword, choice->value);
  }
  std::int32_t value = kPPDNoValue;
  PPDGetTicketValueForChoiceOrDefault(ppd, ticket, row.keyword, &value);
  // The default as the ticket's choice, read back through the map.
  if (auto choice = PPDCopyDefaultChoice(ppd, row.keyword)) {
    PPDSetCurrentChoice(ticket, row.keyword, choice->str().c_str());
    (void)PPDCopyCurrentChoice(ticket, row.keyword);
    PPDGetTicketValueForChoiceOrDefault(ppd, ticket, row.keyword, &value);
  }
}

}  // namespace

// libcups (2.4) loses the memory of a keyword's earlier value when a file repeats it
// (*NickName, a *Default line; a bare ppdOpenFile and ppdClose show it), so its parser's
// own allocations are left out of the leak check. The bridge's hold on the file is
// checked by the unit tests under the sanitizers.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_ppdOpen\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Unknown choices and missing options are reported; that is not a fault here.
  cf::SetDiagnosticSink([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!Write(InputPath(), data, size)) return 0;
  print::Session session;
  session.setCurrentPrinter({"fuzz", InputPath()});
  (void)OmbrelPDEInitialize(nullptr, nullptr, nullptr, nullptr, &session);

  if (ppd_file_t* ppd = PPDGetCurrent()) {
    (void)PPDGetEncoding(ppd);
    double limits[4];
    GetMediaLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    (void)LoadInstallableOptions(ppd, InstalledFeatures);
    for (const InstalledFeatureMap* row = InstalledFeatures; row->key; ++row)
      (void)getInstalledFeature(row->key);
    for (int g = 0; ppd->groups && g < ppd->num_groups; ++g) {
      const ppd_group_t& group = ppd->groups[g];
      for (int o = 0; group.options && o < group.num_options; ++o) {
        const char* choice = nullptr;
        (void)getInstallableOptionValue(group.options[o].keyword, &choice);
      }
    }
    (void)CopyDeviceMimicFilename();
    // The setting maps offer rows by the installed options.
    for (const NamedSettingMap* named = kAllSettingMaps; named->map; ++named) {
      toolkit::Menu menu;
      (void)PopulateMenuFromMap(nullptr, &menu, named->map, kJobContextJob, 0);
    }
    print::Ticket* ticket = session.ticket(print::kPMPrintSettingsTicketName);
    if (auto dict = cf::MutableDictionary::Create())
      (void)ticket->setPPDDict("fuzz", dict.get(), false);
    for (const PPDMainKeywordMapRow* row = MainKeywordMap; row->keyword; ++row)
      AskAbout(ppd, ticket, *row);
    UnloadInstallableOptions();
  }
  PPDCloseCurrent();
  (void)OmbrelPDETerminate(nullptr, 0);
  return 0;
}
