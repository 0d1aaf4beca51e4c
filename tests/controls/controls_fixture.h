// The test window of the controls (tests/data/layouts/controls_test.json), shown, with
// beeps and ticks counted and a locale set per test.
#pragma once

#include <string>

#include "platform/cf/locale.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/script.h"
#include "toolkit_fixture.h"

// Base for tests on a window loaded from a layout file. SetUp replaces the tick waiter and the
// locale, which outlast a single test, so TearDown puts both back.
class ControlsTest : public ToolkitTest {
 protected:
  void SetUp() override {
    cf::SetCurrentLocale("en_US");
    // Waits are added up in ticks instead of being slept through. The function captures this
    // fixture, so it must be removed before the fixture goes.
    toolkit::SetTickWaiter([this](std::uint32_t n) { ticks += static_cast<int>(n); });
    toolkit::LayoutRef layout;
    ASSERT_EQ(toolkit::CreateLayoutReferenceFromFile(
                  std::string(OMBREL_TEST_DATA) + "/layouts/controls_test.json", &layout),
              noErr);
    ASSERT_EQ(toolkit::CreateWindowFromLayout(*layout, "Controls", &window), noErr);
    window->show();
  }
  void TearDown() override {
    toolkit::SetTickWaiter(nullptr);
    // Undoes the en_US that SetUp chose for predictable number formats.
    cf::SetCurrentLocale("");
    ToolkitTest::TearDown();
  }
  toolkit::View* Find(const char* sig, int id) { return ViewOf(window, sig, id); }
  static int Beeps() { return toolkit::Application::Get().beepCount(); }

  toolkit::Window* window = nullptr;
  int ticks = 0;
};
