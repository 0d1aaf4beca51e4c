// A full panel switch of the Paper/Output panel on the full-featured sample printer: the
// panel writes the ticket as the panel shown last, then re-reads it as every other panel
// does, with its controls built. The floor, measured in the same run, is a bare copy of
// the same print-settings ticket through its property-list form. The "ratio" counter is
// the switch's time over that floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "host/plugin_loader.h"
#include "platform/print/pde.h"
#include "platform/toolkit/view.h"

namespace {

using PanelEntryPoint = OSStatus (*)(print::PlugInIntfVTable*** holder);

void BM_PaperOutputPanelSwitch(benchmark::State& state) {
  std::string error;
  auto plugin = host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  print::Session session;
  session.setCurrentPrinter(
      {"bench", std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd"});
  toolkit::Window* window = toolkit::CreateNewWindow(
      "Print", "Print", toolkit::WindowClass::kDocument, {0, 0, 600, 1100});
  toolkit::View* shellPane = nullptr;
  toolkit::View* panelPane = nullptr;
  (void)toolkit::CreateUserPaneControl(window, {20, 20, 560, 500}, &shellPane);
  (void)toolkit::CreateUserPaneControl(window, {20, 540, 540, 451}, &panelPane);

  // The shell sets the printer up (its PPD and installed options) as the dialog shows it.
  const print::PlugInIntfVTable* shell = plugin->interface()->vtable;
  print::PMPDEContext shellContext = nullptr;
  OSType creator = 0;
  const cf::String* kind = nullptr;
  const cf::String* title = nullptr;
  std::uint32_t maxH = 0, maxV = 0;
  print::PMPDEFlags flags = 0;
  (void)shell->Prologue(&shellContext, &creator, &kind, &title, &maxH, &maxV);
  cf::Release(title);
  (void)shell->Initialize(shellContext, &flags, nullptr, shellPane, &session);
  (void)shell->Open(shellContext);

  // The panel itself, found by its entry point as the shell finds it, on a pane of its own.
  auto entry = reinterpret_cast<PanelEntryPoint>(
      plugin->bundle().functionPointerForName("GetPaperOutputPanelInterface"));
  print::PlugInIntfVTable** holder = nullptr;
  if (!entry || entry(&holder) != noErr || !holder || !*holder) {
    state.SkipWithError("no Paper/Output panel in the bundle");
    return;
  }
  const print::PlugInIntfVTable panel = **holder;
  print::PMPDEContext context = nullptr;
  (void)panel.Prologue(&context, &creator, &kind, &title, &maxH, &maxV);
  cf::Release(title);
  (void)panel.Initialize(context, &flags, nullptr, panelPane, &session);
  (void)panel.Open(context);
  (void)panel.Sync(context, &session, 0);

  print::Ticket* ticket = session.ticket(print::kPMPrintSettingsTicketName);
  using Clock = std::chrono::steady_clock;
  Clock::duration switching{}, copying{};
  for (auto _ : state) {
    auto start = Clock::now();
    if (panel.Sync(context, &session, 0) != noErr || panel.Sync(context, &session, 1) != noErr)
      state.SkipWithError("Sync failed");
    switching += Clock::now() - start;

    start = Clock::now();
    std::string why;
    auto copy = print::Ticket::CreateFromPropertyList(ticket->createPropertyList().get(), &why);
    benchmark::DoNotOptimize(copy.get());
    copying += Clock::now() - start;
  }
  (void)panel.Terminate(context, noErr);
  (void)shell->Close(shellContext);
  (void)shell->Terminate(shellContext, noErr);
  plugin.reset();
  toolkit::DisposeWindow(window);

  const double n = static_cast<double>(state.iterations());
  state.counters["switch_us"] = std::chrono::duration<double, std::micro>(switching).count() / n;
  state.counters["copy_us"] = std::chrono::duration<double, std::micro>(copying).count() / n;
  state.counters["ratio"] = static_cast<double>(switching.count()) / copying.count();
}
BENCHMARK(BM_PaperOutputPanelSwitch)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
