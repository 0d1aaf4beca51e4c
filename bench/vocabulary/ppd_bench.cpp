// Opening the full-featured sample printer's PPD as the current printer and loading its
// installed options, against bare ppdOpenFile plus ppdMarkDefaults of the same file in
// the same run. The "ratio" counter is the first time over that floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/print/session.h"
#include "shell/plugin_frame.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/ppd_bridge.h"

namespace {

void BM_OpenCurrentPPDAndLoadInstalledOptions(benchmark::State& state) {
  const std::string path = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";
  print::Session session;
  session.setCurrentPrinter({"bench", path});
  (void)OmbrelPDEInitialize(nullptr, nullptr, nullptr, nullptr, &session);

  using Clock = std::chrono::steady_clock;
  Clock::duration bridge{}, bare{};
  for (auto _ : state) {
    auto start = Clock::now();
    ppd_file_t* ppd = PPDGetCurrent();
    if (!ppd || !LoadInstallableOptions(ppd, InstalledFeatures)) state.SkipWithError("no options");
    benchmark::DoNotOptimize(getInstalledFeature("BookletFoldKey"));
    UnloadInstallableOptions();
    PPDCloseCurrent();
    bridge += Clock::now() - start;

    start = Clock::now();
    ppd_file_t* floor = ppdOpenFile(path.c_str());
    if (!floor) state.SkipWithError("ppdOpenFile failed");
    ppdMarkDefaults(floor);
    ppdClose(floor);
    bare += Clock::now() - start;
  }
  (void)OmbrelPDETerminate(nullptr, 0);
  const double n = static_cast<double>(state.iterations());
  state.counters["bridge_us"] = std::chrono::duration<double, std::micro>(bridge).count() / n;
  state.counters["bare_us"] = std::chrono::duration<double, std::micro>(bare).count() / n;
  state.counters["ratio"] = static_cast<double>(bridge.count()) / bare.count();
}
BENCHMARK(BM_OpenCurrentPPDAndLoadInstalledOptions)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
