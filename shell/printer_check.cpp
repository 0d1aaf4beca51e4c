// The printer the shell serves: the maker's, with its installed options.
#include "shell/panel_shell_private.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/ppd_text.h"

namespace {
constexpr char kMaker[] = "Ombrel";
}

bool CheckPrinterAndLoadOptions() {
  ppd_file_t* ppd = PPDGetCurrent();
  if (!ppd || PPDStringView(ppd->manufacturer) != kMaker) return false;
  (void)LoadInstallableOptions(ppd, InstalledFeatures);
  return true;
}

void ReleasePrinter() {
  PPDCloseCurrent();
  UnloadInstallableOptions();
}
