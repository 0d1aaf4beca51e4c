// A print dialog around the real features bundle, for the tests of one panel of the
// shell: a window with the extension's pane and Print and Cancel, a session on a sample
// printer, the shell's operations, and a way to show a panel by its title.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/plugin_loader.h"
#include "platform/print/session.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/render.h"
#include "test_support.h"
#include "tests/toolkit/window_pixels.h"

namespace panel_testing {

using window_pixels::Box;
using window_pixels::Pixels;

inline std::string Printer(const char* name) {
  return std::string(OMBREL_TEST_DATA) + "/ppd/" + name + ".ppd";
}

class PanelDialog : public ::testing::Test {
 protected:
  static constexpr char kClient[] = "test";

  void SetUp() override {
    window_ = toolkit::CreateNewWindow("Print", "Print", toolkit::WindowClass::kDocument,
                                       {0, 0, 600, 600});
    ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {20, 20, 560, 500}, &pane_), noErr);
    toolkit::View* print = nullptr;
    toolkit::View* cancel = nullptr;
    ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kPushButton,
                                  {480, 540, 80, 20}, &print),
              noErr);
    ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kPushButton,
                                  {380, 540, 80, 20}, &cancel),
              noErr);
    window_->setDefaultButton(print);
    window_->setCancelButton(cancel);
    setenv("OMBREL_CONSOLE_USER", "tester", 1);
    setenv("OMBREL_COMPUTER_NAME", "Studio", 1);
    session_ = std::make_unique<print::Session>();
    UsePrinter("ombrel-md4410-full");
  }
  void TearDown() override {
    if (context_) EXPECT_EQ(ops_->Terminate(context_, noErr), noErr);
    context_ = nullptr;
    plugin_.reset();
    toolkit::DisposeWindow(window_);
  }

  void UsePrinter(const char* name) { session_->setCurrentPrinter({name, Printer(name)}); }
  print::Ticket& Settings() { return *session_->ticket(print::kPMPrintSettingsTicketName); }
  void Put(const char* key, const cf::Object* value) {
    ASSERT_EQ(Settings().setValue(kClient, key, value, false), noErr) << key;
  }
  // Puts PPD choices into the ticket's PPD dictionary, as another printer's dialog left them.
  void PutChoices(std::initializer_list<std::pair<const char*, const char*>> choices) {
    for (auto [keyword, choice] : choices)
      ASSERT_EQ(Settings().setPPDChoice(kClient, keyword, choice), noErr) << keyword;
  }

  // Prologue and Initialize, as the dialog does before the pane is first shown.
  void Initialize() {
    std::string error;
    plugin_ = host::LoadPlugIn(bundlePath_.empty()
                                   ? std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin"
                                   : bundlePath_,
                               &error);
    ASSERT_TRUE(plugin_) << error;
    ops_ = plugin_->interface()->vtable;
    OSType creator = 0;
    const cf::String* kind = nullptr;
    const cf::String* title = nullptr;
    std::uint32_t maxH = 0, maxV = 0;
    ASSERT_EQ(ops_->Prologue(&context_, &creator, &kind, &title, &maxH, &maxV), noErr);
    cf::Release(title);
    print::PMPDEFlags flags = 0;
    ASSERT_EQ(ops_->Initialize(context_, &flags, nullptr, pane_, session_.get()), noErr);
  }
  // Opens the extension's pane and shows the panel with this title through the shell's
  // panel popup.
  void ShowPanel(const std::string& title) {
    if (!context_) ASSERT_NO_FATAL_FAILURE(Initialize());
    ASSERT_EQ(ops_->Open(context_), noErr);
    toolkit::View* chooser = nullptr;
    ASSERT_EQ(toolkit::FindViewByID(window_, {FourCC("Oshl"), 16}, &chooser), noErr);
    ASSERT_TRUE(chooser->menu());
    for (std::uint16_t n = 1; n <= chooser->menu()->count(); ++n)
      if (chooser->menu()->itemText(n) == title) {
        ASSERT_EQ(toolkit::ChooseMenuItem(chooser, n), noErr);
        return;
      }
    FAIL() << "no panel titled " << title;
  }
  // What the dialog does when it needs the settings: every panel writes.
  void Write() { ASSERT_EQ(ops_->Sync(context_, session_.get(), 0), noErr); }
  void Read() { ASSERT_EQ(ops_->Sync(context_, session_.get(), 1), noErr); }

  toolkit::View* Find(OSType signature, std::int32_t id) {
    toolkit::View* view = nullptr;
    return toolkit::FindViewByID(window_, {signature, id}, &view) == noErr ? view : nullptr;
  }
  // Chooses the popup item that carries the ticket value.
  void Choose(toolkit::View* popup, std::int32_t value) {
    ASSERT_TRUE(popup && popup->menu());
    for (std::uint16_t n = 1; n <= popup->menu()->count(); ++n)
      if (static_cast<std::int32_t>(popup->menu()->itemRefCon(n)) == value) {
        ASSERT_EQ(toolkit::ChooseMenuItem(popup, n), noErr);
        return;
      }
    FAIL() << "no item with value " << value;
  }
  // The ticket value of the popup's item shown; -999 for none.
  static std::int32_t Shown(const toolkit::View* popup) {
    return popup && popup->menu() && popup->value() > 0
               ? static_cast<std::int32_t>(
                     popup->menu()->itemRefCon(static_cast<std::uint16_t>(popup->value())))
               : -999;
  }
  std::string Choice(const char* keyword) {
    const cf::Dictionary* ppd = nullptr;
    const cf::String* choice =
        Settings().getPPDDict(&ppd) == noErr && ppd ? ppd->get<cf::String>(keyword) : nullptr;
    return choice ? choice->str() : "<none>";
  }
  const cf::Dictionary* Dictionary(const char* key) {
    const cf::Dictionary* d = nullptr;
    return Settings().getDictionary(key, &d) == noErr ? d : nullptr;
  }
  static long Number(const cf::Dictionary* d, const char* key) {
    const cf::Number* n = d ? d->get<cf::Number>(key) : nullptr;
    return n && n->int64Value() ? static_cast<long>(*n->int64Value()) : -999;
  }
  long Number(const char* key) {
    const cf::Number* n = nullptr;
    return Settings().getNumber(key, &n) == noErr && n->int64Value()
               ? static_cast<long>(*n->int64Value())
               : -999;
  }

  std::string bundlePath_;  // empty: the bundle of the build
  testing_support::TempDir dir_;
  std::unique_ptr<print::Session> session_;
  toolkit::Window* window_ = nullptr;
  toolkit::View* pane_ = nullptr;
  std::unique_ptr<host::LoadedPlugIn> plugin_;
  const print::PlugInIntfVTable* ops_ = nullptr;
  print::PMPDEContext context_ = nullptr;
};

}  // namespace panel_testing
