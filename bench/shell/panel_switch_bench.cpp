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

#include "bench/shell/shell_dialog.h"
#include "platform/toolkit/actions.h"

namespace {

using bench_shell::Clock;

// The Layout/Watermark panel makes its store on first use: a run keeps it in a folder of
// its own, never in the computer's shared one.
[[maybe_unused]] const bool kOwnSupportFolder = [] {
  static char folder[] = "/tmp/ombrel-bench-XXXXXX";
  if (std::getenv("OMBREL_SUPPORT_DIR") || !mkdtemp(folder)) return false;
  setenv("OMBREL_SUPPORT_DIR", folder, 1);
  std::atexit([] { std::filesystem::remove_all(folder); });
  return true;
}();

void BM_ShellPanelSwitch(benchmark::State& state) {
  std::string error;
  bench_shell::ShellDialog dialog;
  if (!dialog.load(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  print::Ticket* ticket = dialog.settings();
  auto keywords = cf::MutableDictionary::Create();
  for (int i = 0; i < state.range(0); ++i)
    keywords->set("OBBench" + std::to_string(i), cf::String::Create("Choice").get());
  (void)ticket->setPPDDict("bench", keywords.get(), false);
  if (!dialog.start(/*sync=*/true)) {
    state.SkipWithError("the shell did not start on the sample printer");
    return;
  }

  // The shell's panel popup.
  toolkit::View* chooser = bench_shell::Find(dialog.window(), FourCC("Oshl"), 16);
  const std::uint16_t panels = chooser && chooser->menu() ? chooser->menu()->count() : 0;
  if (panels < 2) {
    state.SkipWithError("the shell loaded fewer than two panels");
    return;
  }
  Clock::duration switching{}, copying{};
  std::uint16_t shown = 1;
  for (auto _ : state) {
    const auto start = Clock::now();
    shown = static_cast<std::uint16_t>(shown % panels + 1);
    if (toolkit::ChooseMenuItem(chooser, shown) != noErr) state.SkipWithError("no switch");
    switching += Clock::now() - start;
    bench_shell::CopyTicket(ticket, &copying);
  }
  dialog.finish();

  bench_shell::ReportSwitch(state, switching, copying);
  state.counters["panels"] = panels;
}
BENCHMARK(BM_ShellPanelSwitch)
    ->ArgName("extra_ppd_keywords")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

void BM_DialogOpen(benchmark::State& state) {
  Clock::duration opening{}, libcups{};
  for (auto _ : state) {
    auto dialog = std::make_unique<bench_shell::ShellDialog>();

    auto start = Clock::now();
    std::string error;
    const bool loaded = dialog->load(&error);
    const bool opened = loaded && dialog->start(/*sync=*/false);
    opening += Clock::now() - start;
    if (!opened) state.SkipWithError(loaded ? "the shell did not open" : error.c_str());
    dialog.reset();

    start = Clock::now();
    ppd_file_t* ppd = ppdOpenFile(bench_shell::kFullPrinter.c_str());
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
