// Saving one watermark into a large shared store (50 watermarks and five 1 MB font
// programs), against reading and writing the same file's bytes unparsed in the same run.
// The "ratio" counter is the save time over that floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/cf/file_io.h"
#include "watermark/watermark_store.h"

namespace {

namespace fs = std::filesystem;

class LargeStore {
 public:
  LargeStore() {
    std::string pattern = (fs::temp_directory_path() / "ombrel-store-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder_ = pattern;
    setenv("OMBREL_SUPPORT_DIR", folder_.c_str(), 1);
    file_ = cf::String::Create(kWatermarkStoreFile);
    auto list = cf::MutableArray::Create();
    for (int i = 0; i < 50; ++i) {
      WatermarkData w = Record(i, 0);
      list->append(cf::String::Create(WatermarkField(w.textString)).get());
      if (saveWatermarkData(file_.get(), &w) != noErr) std::abort();
    }
    if (saveWatermarkList(file_.get(), list.get()) != noErr) std::abort();
    std::mt19937 random(42);  // font programs are not compressible text
    for (int f = 0; f < 5; ++f) {
      std::vector<std::uint8_t> bytes(1 << 20);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      auto name = cf::String::Create("BenchFont-" + std::to_string(f));
      if (storeFontData(file_.get(), name.get(), cf::Data::Create(bytes).get()) != noErr)
        std::abort();
    }
    path_ = CopyPreferenceFileURL(file_.get())->str();
  }
  ~LargeStore() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  static WatermarkData Record(int i, int angle) {
    WatermarkData w{};
    w.isText = 1;
    SetWatermarkField(w.textString, "Watermark number " + std::to_string(i));
    SetWatermarkField(w.fontName, "BenchFont-" + std::to_string(i % 5));
    w.angle = angle;
    w.density = 25;
    w.scale = 100;
    w.fontSize = 72;
    w.wellColorBlue = 1;
    w.wellColorAlpha = 1;
    w.xPos = 280.627441;
    w.yPos = 311.049927;
    return w;
  }

  const cf::String* file() const { return file_.get(); }
  const std::string& path() const { return path_; }

 private:
  std::string folder_, path_;
  cf::Ref<cf::String> file_;
};

void BM_SaveOneRecordIntoLargeStore(benchmark::State& state) {
  LargeStore store;
  using Clock = std::chrono::steady_clock;
  Clock::duration saving{}, copying{};
  int angle = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    WatermarkData w = LargeStore::Record(7, ++angle);
    if (saveWatermarkData(store.file(), &w) != noErr) state.SkipWithError("save failed");
    saving += Clock::now() - start;

    start = Clock::now();
    std::vector<std::uint8_t> bytes;
    if (cf::ReadWholeFile(store.path(), &bytes) != noErr ||
        cf::WriteFileAtomically(store.path(), bytes) != noErr)
      state.SkipWithError("copy failed");
    copying += Clock::now() - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["save_ms"] = std::chrono::duration<double, std::milli>(saving).count() / n;
  state.counters["raw_ms"] = std::chrono::duration<double, std::milli>(copying).count() / n;
  state.counters["ratio"] = static_cast<double>(saving.count()) / copying.count();
  state.counters["store_MB"] = static_cast<double>(fs::file_size(store.path())) / (1 << 20);
}
BENCHMARK(BM_SaveOneRecordIntoLargeStore)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
