// What a user waits for when saving one watermark into the shared store: stores of 10,
// 1,000 and 10,000 text watermarks, each save against the floor any save has to pay,
// measured in the same run and interleaved: reading the same file's bytes and rewriting
// them atomically (cf::ReadWholeFile and cf::WriteFileAtomically, which the store itself
// writes through). Counters:
//   ratio            the median save over the median raw rewrite (1: a save costs a copy)
//   save_ms, raw_ms  those medians
//   save_us_per_record
//   peak_over_file   the memory one save adds at its peak (in a process of its own:
//                    its greatest resident size less the size it had before), over the
//                    store file's size
//   raw_peak_over_file  the same for the raw rewrite
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_transfer.h"

namespace {

namespace fs = std::filesystem;

WatermarkData Record(int i, int angle) {
  WatermarkData w{};
  w.isText = 1;
  SetWatermarkField(w.textString, "Watermark number " + std::to_string(i));
  SetWatermarkField(w.fontName, "DejaVuSans");
  w.angle = angle;
  w.density = 25;
  w.scale = 100;
  w.fontSize = 72;
  w.fontColorRed = 0.75f;
  w.fontColorGreen = 0.75f;
  w.fontColorBlue = 1;
  w.fontColorAlpha = 1;
  w.wellColorBlue = 1;
  w.wellColorAlpha = 1;
  w.xOffset = 0.1f * static_cast<float>(i % 7);
  w.xPos = 280.627441;
  w.yPos = 311.049927;
  return w;
}

// A store of `count` records and the list of their names, in a folder of its own.
class Store {
 public:
  explicit Store(int count) {
    std::string pattern = (fs::temp_directory_path() / "ombrel-store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    setenv("OMBREL_SUPPORT_DIR", folder_.c_str(), 1);
    cf::SetDiagnosticSink([](std::string_view) {});
    file_ = cf::String::Create(kWatermarkStoreFile);
    // One record saved as a user would, then as many more of its stored form as asked
    // for, with their own texts and offsets, imported in one step.
    const WatermarkData first = Record(0, 45);
    cf::Ref<cf::MutableDictionary> exported;
    if (saveWatermarkData(file_.get(), &first) != noErr ||
        CopyWatermarkExport(file_.get(), nullptr, &exported, nullptr) != noErr)
      std::abort();
    const cf::Dictionary* stored = exported->get<cf::Dictionary>(WatermarkName(first));
    if (!stored) std::abort();
    auto records = cf::MutableDictionary::Create();
    auto list = cf::MutableArray::Create();
    for (int i = 0; i < count; ++i) {
      const WatermarkData w = Record(i, 45);
      auto record = stored->mutableCopy();
      record->set("textString", cf::String::Create(WatermarkName(w)).get());
      record->set("xOffset", cf::Number::CreateReal(w.xOffset, cf::kCFNumberFloat32Type).get());
      records->set(WatermarkName(w), record.get());
      list->append(cf::String::Create(WatermarkName(w)).get());
    }
    records->set(kWatermarkListKey, list.get());
    WatermarkImport result;
    if (ImportWatermarks(file_.get(), records.get(), &result) != noErr) std::abort();
    path_ = CopyPreferenceFileURL(file_.get())->str();
  }
  ~Store() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  const cf::String* file() const { return file_.get(); }
  const std::string& path() const { return path_; }

 private:
  std::string folder_, path_;
  cf::Ref<cf::String> file_;
};

bool RawRewrite(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  return cf::ReadWholeFile(path, &bytes) == noErr &&
         cf::WriteFileAtomically(path, bytes, 0664) == noErr;
}

// A field of /proc/self/status in KB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKB(const char* field) {
  long value = -1;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, field, length) == 0 && line[length] == ':')
        value = std::strtol(line + length + 1, nullptr, 10);
    }
    std::fclose(f);
  }
  return value;
}

// Run as a process of its own (see PeakKB): one operation on the store of
// OMBREL_SUPPORT_DIR after one like it, and the memory the second adds at its peak, in
// KB, on standard output. The first brings in the code and the tables every operation
// uses, which are no part of what an operation costs.
int MeasurePeak(const std::string& operation) {
  cf::SetDiagnosticSink([](std::string_view) {});
  const auto file = cf::String::Create(kWatermarkStoreFile);
  const std::string path = CopyPreferenceFileURL(file.get())->str();
  auto once = [&](int angle) {
    if (operation == "raw") return RawRewrite(path);
    WatermarkData w = Record(1, angle);
    return saveWatermarkData(file.get(), &w) == noErr;
  };
  if (!once(1)) return 1;
  const long before = StatusKB("VmRSS");
  // Linux resets the peak to the present size when asked (clear_refs, value 5).
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  if (!once(2)) return 1;
  std::printf("%ld\n", StatusKB("VmHWM") - before);
  return 0;
}

// The memory one operation ("save" or "raw") adds at its peak, in KB, measured in a new
// process so that no memory this one freed before can be used again; negative on failure.
double PeakKB(const char* operation) {
  const std::string command = std::string("OMBREL_STORE_BENCH_PEAK=") + operation + " /proc/" +
                              std::to_string(getpid()) + "/exe";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  long added = -1;
  if (!pipe || std::fscanf(pipe.get(), "%ld", &added) != 1) return -1;
  return static_cast<double>(added);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_SaveOneRecord(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Store store(count);
  using Clock = std::chrono::steady_clock;
  std::vector<double> saves, raws;
  int angle = 0;
  for (auto _ : state) {
    WatermarkData w = Record(count / 2, ++angle % 360);
    auto start = Clock::now();
    if (saveWatermarkData(store.file(), &w) != noErr) state.SkipWithError("save failed");
    const double save = std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    if (!RawRewrite(store.path())) state.SkipWithError("raw rewrite failed");
    const double raw = std::chrono::duration<double>(Clock::now() - start).count();
    saves.push_back(save);
    raws.push_back(raw);
    state.SetIterationTime(save);
  }
  const double fileKB = static_cast<double>(fs::file_size(store.path())) / 1024;
  const double peak = PeakKB("save"), rawPeak = PeakKB("raw");
  state.counters["store_KB"] = fileKB;
  state.counters["save_ms"] = Median(saves) * 1e3;
  state.counters["raw_ms"] = Median(raws) * 1e3;
  state.counters["ratio"] = Median(saves) / Median(raws);
  state.counters["save_us_per_record"] = Median(saves) * 1e6 / count;
  state.counters["peak_over_file"] = peak / fileKB;
  state.counters["raw_peak_over_file"] = rawPeak / fileKB;
}
BENCHMARK(BM_SaveOneRecord)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  if (const char* operation = std::getenv("OMBREL_STORE_BENCH_PEAK")) return MeasurePeak(operation);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
