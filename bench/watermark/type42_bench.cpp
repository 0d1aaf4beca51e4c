// Converts real fonts to Type 42 and compares the time with lcdf-typetools'
// ttftotype42 on the same files, measured in the same run. Counters:
//   ttftotype42_ms  the peer tool's median wall time for one file (process included)
//   ratio           peer time / in-process conversion time
//   ratio_tool      peer time / ombrel-type42's median wall time, both as processes
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "watermark/type42.h"
#include "watermark/type42_convert.h"

extern char** environ;

namespace {

std::vector<std::uint8_t> ReadFont(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Median wall time in seconds of running `argv` with its output going to
// /dev/null; negative when the program cannot be run.
double MedianRunSeconds(std::vector<std::string> argv, int runs) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void BM_ConvertFont(benchmark::State& state, const std::string& path) {
  const std::vector<std::uint8_t> font = ReadFont(path);
  const std::string name = type42::FontPostScriptName(font);
  std::vector<std::uint8_t> out;
  if (font.empty() || type42::ConvertTrueTypeToType42(font, name, out) != noErr) {
    state.SkipWithError(("cannot convert " + path + " (scripts/install-deps)").c_str());
    return;
  }
  const double peer = MedianRunSeconds({"ttftotype42", path, "/dev/null"}, 7);
  const double tool = MedianRunSeconds({OMBREL_TYPE42_TOOL, path}, 7);
  if (peer < 0 || tool < 0) {
    state.SkipWithError("cannot run ttftotype42 or ombrel-type42 (scripts/install-deps)");
    return;
  }

  double seconds = 0;
  for (auto _ : state) {
    out.clear();
    const auto start = std::chrono::steady_clock::now();
    const OSStatus status = type42::ConvertTrueTypeToType42(font, name, out);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(out.data());
  }
  const double ours = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * font.size()));
  state.counters["font_bytes"] = static_cast<double>(font.size());
  state.counters["ttftotype42_ms"] = peer * 1e3;
  state.counters["ombrel_type42_ms"] = tool * 1e3;
  state.counters["ratio"] = peer / ours;
  state.counters["ratio_tool"] = peer / tool;
}

BENCHMARK_CAPTURE(BM_ConvertFont, LiberationSans,
                  std::string("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertFont, DejaVuSans,
                  std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertFont, IPAGothic,
                  std::string("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
