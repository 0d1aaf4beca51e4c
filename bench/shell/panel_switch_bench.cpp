// A panel switch through the shell of the shipped bundle on the full-featured sample
// printer, as the print dialog makes one: the shell's Sync writing (every panel writes,
// the panel shown last after the others, then the client information) and its Sync
// reading (every panel re-reads the ticket), with every loaded panel open on its pane.
// The floor, measured in the same run, is a bare copy of the same print-settings ticket
// through its property-list form. Run with a plain ticket and with one that holds 1,000
// more PPD keywords. The "ratio" counter is the switch's time over that floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "host/plugin_loader.h"
#include "platform/print/pde.h"
#include "platform/toolkit/view.h"

namespace {

void BM_ShellPanelSwitch(benchmark::State& state) {
  std::string error;
  auto plugin = host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  print::Session session;
  session.setCurrentPrinter(
      {"bench", std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd"});
  print::Ticket* ticket = session.ticket(print::kPMPrintSettingsTicketName);
  auto keywords = cf::MutableDictionary::Create();
  for (int i = 0; i < state.range(0); ++i)
    keywords->set("OBBench" + std::to_string(i), cf::String::Create("Choice").get());
  (void)ticket->setPPDDict("bench", keywords.get(), false);

  toolkit::Window* window = toolkit::CreateNewWindow(
      "Print", "Print", toolkit::WindowClass::kDocument, {0, 0, 600, 1100});
  toolkit::View* pane = nullptr;
  (void)toolkit::CreateUserPaneControl(window, {20, 20, 560, 1000}, &pane);
  const print::PlugInIntfVTable* shell = plugin->interface()->vtable;
  print::PMPDEContext context = nullptr;
  OSType creator = 0;
  const cf::String* kind = nullptr;
  const cf::String* title = nullptr;
  std::uint32_t maxH = 0, maxV = 0;
  print::PMPDEFlags flags = 0;
  (void)shell->Prologue(&context, &creator, &kind, &title, &maxH, &maxV);
  cf::Release(title);
  if (shell->Initialize(context, &flags, nullptr, pane, &session) != noErr ||
      shell->Sync(context, &session, 1) != noErr || shell->Open(context) != noErr ||
      shell->Sync(context, &session, 0) != noErr) {
    state.SkipWithError("the shell did not start on the sample printer");
    return;
  }

  using Clock = std::chrono::steady_clock;
  Clock::duration switching{}, copying{};
  for (auto _ : state) {
    auto start = Clock::now();
    if (shell->Sync(context, &session, 0) != noErr || shell->Sync(context, &session, 1) != noErr)
      state.SkipWithError("Sync failed");
    switching += Clock::now() - start;

    start = Clock::now();
    std::string why;
    auto copy = print::Ticket::CreateFromPropertyList(ticket->createPropertyList().get(), &why);
    benchmark::DoNotOptimize(copy.get());
    copying += Clock::now() - start;
  }
  (void)shell->Close(context);
  (void)shell->Terminate(context, noErr);
  plugin.reset();
  toolkit::DisposeWindow(window);

  const double n = static_cast<double>(state.iterations());
  state.counters["switch_us"] = std::chrono::duration<double, std::micro>(switching).count() / n;
  state.counters["copy_us"] = std::chrono::duration<double, std::micro>(copying).count() / n;
  state.counters["ratio"] = static_cast<double>(switching.count()) / copying.count();
}
BENCHMARK(BM_ShellPanelSwitch)
    ->ArgName("extra_ppd_keywords")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
