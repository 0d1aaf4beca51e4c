// What the panel-switch benchmarks share: the shipped features bundle's shell in a print
// dialog of its own on a sample printer, the floor they are measured against (a bare copy
// of the print-settings ticket through its property-list form) and their counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "host/plugin_loader.h"
#include "platform/print/pde.h"
#include "platform/toolkit/view.h"

namespace bench_shell {

inline const std::string kFullPrinter =
    std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";

using Clock = std::chrono::steady_clock;

// A print dialog's window with the pane the host gives the shell. Disposed with it.
struct DialogWindow {
  toolkit::Window* window = toolkit::CreateNewWindow(
      "Print", "Print", toolkit::WindowClass::kDocument, {0, 0, 600, 1100});
  toolkit::View* pane = nullptr;
  DialogWindow() { (void)toolkit::CreateUserPaneControl(window, {20, 20, 560, 1000}, &pane); }
  ~DialogWindow() { toolkit::DisposeWindow(window); }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
};

// The shell of the shipped bundle in a dialog on the printer, loaded by load() and started
// by start(); finish() (or the destructor) closes and terminates a started shell, then
// lets the bundle and the window go.
class ShellDialog {
 public:
  print::Session session;
  print::PMPDEContext context = nullptr;

  explicit ShellDialog(const std::string& printer = kFullPrinter)
      : window_(std::make_unique<DialogWindow>()) {
    session.setCurrentPrinter({"bench", printer});
  }
  ~ShellDialog() { finish(); }
  ShellDialog(const ShellDialog&) = delete;
  ShellDialog& operator=(const ShellDialog&) = delete;

  print::Ticket* settings() { return session.ticket(print::kPMPrintSettingsTicketName); }

  // Loads the bundle; false, with *error saying why, when it cannot be loaded.
  bool load(std::string* error) {
    plugin_ = host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", error);
    return plugin_ != nullptr;
  }
  const print::PlugInIntfVTable* shell() const { return plugin_->interface()->vtable; }

  // The shell's Prologue, Initialize and (with sync) a Sync from the ticket, its first
  // Open and a Sync to the ticket, as the dialog runs them; without sync, Initialize and
  // Open. False when any of these fails.
  bool start(bool sync) {
    if (!plugin_) return false;
    OSType creator = 0;
    const cf::String* kind = nullptr;
    const cf::String* title = nullptr;
    std::uint32_t maxH = 0, maxV = 0;
    print::PMPDEFlags flags = 0;
    (void)shell()->Prologue(&context, &creator, &kind, &title, &maxH, &maxV);
    cf::Release(title);
    if (shell()->Initialize(context, &flags, nullptr, window_->pane, &session) != noErr)
      return false;
    if (sync && shell()->Sync(context, &session, 1) != noErr) return false;
    if (shell()->Open(context) != noErr) return false;
    if (sync && shell()->Sync(context, &session, 0) != noErr) return false;
    started_ = true;
    return true;
  }
  toolkit::Window* window() const { return window_ ? window_->window : nullptr; }

  void finish() {
    if (started_) {
      (void)shell()->Close(context);
      (void)shell()->Terminate(context, noErr);
      started_ = false;
    }
    plugin_.reset();
    window_.reset();
  }

 private:
  std::unique_ptr<host::LoadedPlugIn> plugin_;
  std::unique_ptr<DialogWindow> window_;
  bool started_ = false;
};

// The view with the identifier in the window; null when there is none.
inline toolkit::View* Find(toolkit::Window* window, OSType signature, std::int32_t id) {
  toolkit::View* view = nullptr;
  return toolkit::FindViewByID(window, {signature, id}, &view) == noErr ? view : nullptr;
}

// The floor: a bare copy of the ticket through its property-list form, timed into *spent.
inline void CopyTicket(const print::Ticket* ticket, Clock::duration* spent) {
  const auto start = Clock::now();
  std::string why;
  auto copy = print::Ticket::CreateFromPropertyList(ticket->createPropertyList().get(), &why);
  benchmark::DoNotOptimize(copy.get());
  *spent += Clock::now() - start;
}

// "switch_us" and "copy_us" per round, and "ratio", the switch's time over the floor's.
inline void ReportSwitch(benchmark::State& state, Clock::duration switching,
                         Clock::duration copying) {
  const double n = static_cast<double>(state.iterations());
  state.counters["switch_us"] = std::chrono::duration<double, std::micro>(switching).count() / n;
  state.counters["copy_us"] = std::chrono::duration<double, std::micro>(copying).count() / n;
  state.counters["ratio"] = static_cast<double>(switching.count()) / copying.count();
}

}  // namespace bench_shell
