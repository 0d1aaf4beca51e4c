// A panel switch through the shell of the shipped bundle on the full-featured sample
// printer, as the user makes one with the shell's panel popup: the panel shown last
// writes its settings and every other panel re-reads the ticket. Each round goes from
// panel to panel through all the loaded ones; the time is per switch. The floor,
// measured in the same run, is a bare copy of the same print-settings ticket through its
// property-list form. Run with a plain ticket and with one that holds 1,000 more PPD
// keywords. The "ratio" counter is the switch's time over that floor.
//
// The whole dialog opening: the bundle's factory, the shell's Prologue and Initialize and
// its first Open, which opens every panel, as a ratio to bare libcups opening the same PPD
// and marking its defaults, in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <cups/ppd.h>

#include "host/plugin_loader.h"
#include "platform/print/pde.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/view.h"

namespace {

const std::string kPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";

// The Layout/Watermark panel makes its store on first use: a run keeps it in a folder of
// its own, never in the computer's shared one.
[[maybe_unused]] const bool kOwnSupportFolder = [] {
  static char folder[] = "/tmp/ombrel-bench-XXXXXX";
  if (std::getenv("OMBREL_SUPPORT_DIR") || !mkdtemp(folder)) return false;
  setenv("OMBREL_SUPPORT_DIR", folder, 1);
  std::atexit([] { std::filesystem::remove_all(folder); });
  return true;
}();

// The shell's panel popup.
toolkit::View* PanelChooser(toolkit::Window* window) {
  toolkit::View* chooser = nullptr;
  return toolkit::FindViewByID(window, {FourCC("Oshl"), 16}, &chooser) == noErr ? chooser : nullptr;
}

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

  toolkit::View* chooser = PanelChooser(window);
  const std::uint16_t panels = chooser && chooser->menu() ? chooser->menu()->count() : 0;
  if (panels < 2) {
    state.SkipWithError("the shell loaded fewer than two panels");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration switching{}, copying{};
  std::uint16_t shown = 1;
  for (auto _ : state) {
    auto start = Clock::now();
    shown = static_cast<std::uint16_t>(shown % panels + 1);
    if (toolkit::ChooseMenuItem(chooser, shown) != noErr) state.SkipWithError("no switch");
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
  state.counters["panels"] = panels;
}
BENCHMARK(BM_ShellPanelSwitch)
    ->ArgName("extra_ppd_keywords")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

void BM_DialogOpen(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration opening{}, libcups{};
  for (auto _ : state) {
    print::Session session;
    session.setCurrentPrinter({"bench", kPrinter});
    toolkit::Window* window = toolkit::CreateNewWindow(
        "Print", "Print", toolkit::WindowClass::kDocument, {0, 0, 600, 1100});
    toolkit::View* pane = nullptr;
    (void)toolkit::CreateUserPaneControl(window, {20, 20, 560, 1000}, &pane);

    auto start = Clock::now();
    std::string error;
    auto plugin =
        host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
    const print::PlugInIntfVTable* shell = plugin ? plugin->interface()->vtable : nullptr;
    print::PMPDEContext context = nullptr;
    OSType creator = 0;
    const cf::String* kind = nullptr;
    const cf::String* title = nullptr;
    std::uint32_t maxH = 0, maxV = 0;
    print::PMPDEFlags flags = 0;
    const bool opened = shell &&
                        shell->Prologue(&context, &creator, &kind, &title, &maxH, &maxV) == noErr &&
                        shell->Initialize(context, &flags, nullptr, pane, &session) == noErr &&
                        shell->Open(context) == noErr;
    opening += Clock::now() - start;
    if (!opened) state.SkipWithError(plugin ? "the shell did not open" : error.c_str());
    cf::Release(title);
    if (shell && context) {
      (void)shell->Close(context);
      (void)shell->Terminate(context, noErr);
    }
    plugin.reset();
    toolkit::DisposeWindow(window);

    start = Clock::now();
    ppd_file_t* ppd = ppdOpenFile(kPrinter.c_str());
    if (ppd) ppdMarkDefaults(ppd);
    libcups += Clock::now() - start;
    if (!ppd) state.SkipWithError("libcups cannot open the sample printer");
    ppdClose(ppd);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["open_us"] = std::chrono::duration<double, std::micro>(opening).count() / n;
  state.counters["ppd_us"] = std::chrono::duration<double, std::micro>(libcups).count() / n;
  state.counters["ratio"] = static_cast<double>(opening.count()) / libcups.count();
}
BENCHMARK(BM_DialogOpen)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
