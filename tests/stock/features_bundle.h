// The shipped features bundle, opened once for the stock tests (its layouts, strings and
// pictures), and a sample printer made current for it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/cf/bundle.h"
#include "tests/vocabulary/ppd_test_support.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/ppd_bridge.h"

// Borrowed; valid for the whole test program. Null, with a test failure, when the bundle
// was not built.
inline const cf::Bundle* FeaturesBundle() {
  static cf::Ref<cf::Bundle> bundle = [] {
    std::string error;
    auto b = cf::Bundle::Create(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
    EXPECT_TRUE(b) << error;
    return b;
  }();
  return bundle.get();
}

// Makes the PPD at path the session's printer and the current PPD, with its installed
// options loaded as the shell loads them; a fatal test failure when it does not open.
inline void UsePrinter(ppd_testing::CurrentSession& session, const std::string& path) {
  PPDCloseCurrent();
  UnloadInstallableOptions();
  session.setPrinter(path);
  ASSERT_NE(PPDGetCurrent(), nullptr) << path;
  (void)LoadInstallableOptions(PPDGetCurrent(), InstalledFeatures);
}
