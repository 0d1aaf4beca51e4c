// A clean application for every test: no windows, no records, no event source; and the
// check that a layout's window has the views its code looks up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"

// Expects the named window of the layout to have a view of each id under signature.
inline void ExpectWindowHasViews(const toolkit::Layout& layout, const char* name, OSType signature,
                                 std::span<const std::int32_t> ids) {
  toolkit::Window* window = nullptr;
  ASSERT_EQ(toolkit::CreateWindowFromLayout(layout, name, &window), noErr);
  for (std::int32_t id : ids) {
    toolkit::View* view = nullptr;
    EXPECT_EQ(toolkit::FindViewByID(window, {signature, id}, &view), noErr) << id;
  }
  toolkit::DisposeWindow(window);
}

class ToolkitTest : public ::testing::Test {
 protected:
  void TearDown() override {
    auto& app = toolkit::Application::Get();
    while (!app.windows().empty()) toolkit::DisposeWindow(app.windows().back().get());
    app.clearRecords();
    app.setEventSource(nullptr);
    app.setWindowObserver(nullptr);
    // A handler left on the application would outlive the test's data.
    EXPECT_EQ(app.handlerCount(), 0u);
  }

  // A window of the test layout, shown.
  static toolkit::Window* LoadWindow(const char* name) {
    toolkit::LayoutRef layout;
    EXPECT_EQ(toolkit::CreateLayoutReferenceFromFile(
                  std::string(OMBREL_TEST_DATA) + "/layouts/toolkit_test.json", &layout),
              noErr);
    toolkit::Window* window = nullptr;
    if (layout) EXPECT_EQ(toolkit::CreateWindowFromLayout(*layout, name, &window), noErr);
    return window;
  }

  static toolkit::View* ViewOf(toolkit::Window* window, const char* sig, int id) {
    toolkit::View* v = nullptr;
    const OSType s = static_cast<OSType>(sig[0]) << 24 | static_cast<OSType>(sig[1]) << 16 |
                     static_cast<OSType>(sig[2]) << 8 | static_cast<OSType>(sig[3]);
    return window && toolkit::FindViewByID(window, {s, id}, &v) == noErr ? v : nullptr;
  }
};
