// Test only: what this bundle's own copies of the shared pieces hold, for a test that
// loads two bundles into one process to ask.
#include "controls/image_import.h"
#include "shell/plugin_frame.h"
#include "vocabulary/installed_options.h"

OMBREL_EXPORT print::PMPrintSession ProbeCurrentPrintSession() {
  return GetCurrentPrintSession();
}

OMBREL_EXPORT int ProbeInstalledFeature(const char* key) {
  return getInstalledFeature(key);
}

OMBREL_EXPORT bool ProbeIndexesPicture(const char* name) {
  return ImageImportManager::fsSpecs.count(name) > 0;
}
