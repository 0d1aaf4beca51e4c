// The shipped features bundle, opened once for the stock tests (its layouts, strings and
// pictures).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/cf/bundle.h"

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
