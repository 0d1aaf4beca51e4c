// What a user waits for: ombrel-type42 converting a font into a file, as a whole process,
// against lcdf-typetools' ttftotype42 doing the same to a file beside it, measured in the
// same run and interleaved so both see the same machine. Counters (times are medians of
// whole processes, start-up and output included):
//   ratio             ttftotype42's time over ombrel-type42's, each writing a new file
//                     (above 1: we are faster)
//   ratio_over        the same, each replacing the file its run before wrote
//   ttftotype42_ms, ombrel_type42_ms, ttftotype42_over_ms, ombrel_type42_over_ms
//   hex_floor_ratio   for scale: ttftotype42's time over hex_floor's (a new file each),
//                     the least a tool does (bench/watermark/hex_floor.cpp)
//   in_process_ms     only as extra information: the conversion alone, in this process,
//                     into a buffer it reuses (no start-up, no output, no page faults)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "watermark/type42.h"
#include "watermark/type42_convert.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wall time in seconds of running argv with standard output and error going to
// /dev/null; negative when it cannot be run or fails.
double RunSeconds(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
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
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Lines that a command prints; empty when it cannot be run.
std::vector<std::string> Lines(const char* command) {
  std::vector<std::string> lines;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
  if (!pipe) return lines;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe.get())) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The font at the usual Debian path, else the first file fontconfig knows for family.
std::string FontOf(const std::string& path, const char* family) {
  if (fs::exists(path)) return path;
  const std::string command = std::string("fc-list '") + family + "' file 2>/dev/null";
  for (std::string line : Lines(command.c_str())) {
    if (line.ends_with(':')) line.pop_back();
    if (line.ends_with(".ttf")) return line;
  }
  return path;
}

// The smallest TrueType font file installed.
std::string SmallestTrueTypeFont() {
  std::string best;
  std::uintmax_t bestSize = 0;
  for (std::string line : Lines("fc-list : file 2>/dev/null")) {
    if (line.ends_with(':')) line.pop_back();
    if (!line.ends_with(".ttf")) continue;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(line, ec);  // through links
    if (ec) continue;
    if (best.empty() || size < bestSize) best = line, bestSize = size;
  }
  return best;
}

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "ombrel-type42-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void BM_ToolAgainstTtftotype42(benchmark::State& state, const std::string& path) {
  const std::vector<std::uint8_t> font = ReadFile(path);
  const std::string name = type42::FontPostScriptName(font);
  std::vector<std::uint8_t> expected;
  if (font.empty() || type42::ConvertTrueTypeToType42(font, name, expected) != noErr) {
    state.SkipWithError(("cannot convert " + path + " (scripts/install-deps)").c_str());
    return;
  }
  Scratch scratch;
  const std::string peerOut = scratch / "peer.t42", toolOut = scratch / "tool.t42";
  const std::vector<std::string> peer = {"ttftotype42", path, peerOut};
  const std::vector<std::string> tool = {OMBREL_TYPE42_TOOL, "-o", toolOut, path};
  const std::vector<std::string> floor = {OMBREL_HEX_FLOOR, path, scratch / "floor.hex"};
  // One run each first, so both find the font and their libraries in the page cache
  // and every timed run replaces a file of its own size.
  if (RunSeconds(peer) < 0 || RunSeconds(tool) < 0 || RunSeconds(floor) < 0) {
    state.SkipWithError("cannot run ttftotype42 or ombrel-type42 (scripts/install-deps)");
    return;
  }
  if (ReadFile(toolOut) != expected) {
    state.SkipWithError("the tool's output is not the converter's");
    return;
  }

  // Each iteration runs both twice: into a new file (the output removed beforehand,
  // untimed) and over the file of the run before, which costs the file system the old
  // file's blocks, whichever way a tool replaces it.
  std::vector<double> peerNew, toolNew, peerOver, toolOver, floorNew;
  for (auto _ : state) {
    fs::remove(peerOut);
    fs::remove(toolOut);
    const double pn = RunSeconds(peer), tn = RunSeconds(tool);
    const double po = RunSeconds(peer), to = RunSeconds(tool);
    fs::remove(scratch / "floor.hex");
    const double fn = RunSeconds(floor);
    if (pn < 0 || tn < 0 || po < 0 || to < 0 || fn < 0) {
      state.SkipWithError("a run failed");
      return;
    }
    peerNew.push_back(pn);
    toolNew.push_back(tn);
    peerOver.push_back(po);
    toolOver.push_back(to);
    floorNew.push_back(fn);
    state.SetIterationTime(tn);
  }

  std::vector<std::uint8_t> out;
  std::vector<double> inProcess;
  for (int i = 0; i < 5; ++i) {
    out.clear();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(type42::ConvertTrueTypeToType42(font, name, out));
    inProcess.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  state.SetLabel(fs::path(path).filename().string());
  state.counters["font_KB"] = static_cast<double>(font.size()) / 1024;
  state.counters["program_KB"] = static_cast<double>(expected.size()) / 1024;
  state.counters["ttftotype42_ms"] = Median(peerNew) * 1e3;
  state.counters["ombrel_type42_ms"] = Median(toolNew) * 1e3;
  state.counters["ratio"] = Median(peerNew) / Median(toolNew);
  state.counters["ttftotype42_over_ms"] = Median(peerOver) * 1e3;
  state.counters["ombrel_type42_over_ms"] = Median(toolOver) * 1e3;
  state.counters["ratio_over"] = Median(peerOver) / Median(toolOver);
  state.counters["hex_floor_ratio"] = Median(peerNew) / Median(floorNew);
  state.counters["in_process_ms"] = Median(inProcess) * 1e3;
}

void Register(const char* label, const std::string& path) {
  benchmark::RegisterBenchmark(("BM_ToolAgainstTtftotype42/" + std::string(label)).c_str(),
                               BM_ToolAgainstTtftotype42, path)
      ->UseManualTime()
      ->Iterations(21)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register("DejaVuSans",
           FontOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans:style=Book"));
  Register("DejaVuSansMono", FontOf("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                    "DejaVu Sans Mono:style=Book"));
  Register("DejaVuSerif",
           FontOf("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "DejaVu Serif:style=Book"));
  Register("LiberationSans",
           FontOf("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                  "Liberation Sans:style=Regular"));
  Register("IPAGothic", FontOf("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "IPAGothic"));
  Register("SmallestInstalled", SmallestTrueTypeFont());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
