// Importing an export of 1,000, 10,000 and 100,000 text watermarks into an empty store,
// against a floor measured in the same run: parsing the same file and writing its bytes
// into the store's folder, which any import has to do. The "ratio" counter is the import
// time over that floor; it stays flat while the import is linear in the store's size.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/cf/plist.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_transfer.h"

namespace {

namespace fs = std::filesystem;

// The XML of an export holding count text watermarks and the list of their names.
std::string ExportXML(int count) {
  std::string records, list;
  for (int i = 0; i < count; ++i) {
    const std::string name = "Watermark number " + std::to_string(i);
    list += "<string>" + name + "</string>";
    records += "<key>" + name + "</key><dict><key>textString</key><string>" + name +
               "</string><key>filename</key><string></string><key>filePath</key><string></string>"
               "<key>fontName</key><string>ArialMT</string>";
    for (const char* key :
         {"xOffset", "yOffset", "fontColorRed", "fontColorGreen", "fontColorBlue", "fontColorAlpha",
          "wellColorRed", "wellColorGreen", "wellColorBlue", "wellColorAlpha", "xPos", "yPos"})
      records += std::string("<key>") + key + "</key><real>0.75</real>";
    for (const char* key : {"angle", "density", "scale", "units", "fontSize"})
      records += std::string("<key>") + key + "</key><integer>45</integer>";
    records += "</dict>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + records +
         "<key>" + kWatermarkListKey + "</key><array>" + list + "</array></dict></plist>\n";
}

void BM_ImportIntoEmptyStore(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string pattern = (fs::temp_directory_path() / "ombrel-import-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  const std::string folder = pattern;
  setenv("OMBREL_SUPPORT_DIR", folder.c_str(), 1);
  cf::SetDiagnosticSink([](std::string_view) {});
  const auto file = cf::String::Create(kWatermarkStoreFile);
  const std::string xml = ExportXML(count);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(xml.data()),
                                            xml.size());
  const std::string copy = folder + "/copy.plist";

  using Clock = std::chrono::steady_clock;
  Clock::duration importing{}, floor{};
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder + "/Ombrel");
    fs::remove(copy);
    state.ResumeTiming();

    auto start = Clock::now();
    auto plist = cf::PropertyListCreateFromXMLData(bytes, nullptr);
    WatermarkImport result;
    if (!plist || ImportWatermarks(file.get(), plist.get(), &result) != noErr ||
        result.records != count)
      state.SkipWithError("import failed");
    importing += Clock::now() - start;

    start = Clock::now();
    auto parsed = cf::PropertyListCreateFromXMLData(bytes, nullptr);
    if (!parsed || cf::WriteFileAtomically(copy, bytes) != noErr)
      state.SkipWithError("copy failed");
    floor += Clock::now() - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["import_s"] = std::chrono::duration<double>(importing).count() / n;
  state.counters["floor_s"] = std::chrono::duration<double>(floor).count() / n;
  state.counters["ratio"] = static_cast<double>(importing.count()) / floor.count();
  cf::SetDiagnosticSink({});
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_ImportIntoEmptyStore)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
