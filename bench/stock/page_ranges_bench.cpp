// Reads the open range "1-" page by page, which gives one pair for each of the 99,999
// pages, against pushing the same pairs into a vector in the same run. Counters:
//   parse_ms  the text parsed into single pages
//   fill_ms   the same pairs pushed one at a time into a vector
//   ratio     parse time / fill time; it stays near 1 when each page costs a push
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "stock/page_ranges.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_OpenRangePageByPage(benchmark::State& state) {
  auto text = cf::String::Create("1-");
  Clock::duration parsing{}, filling{};
  for (auto _ : state) {
    auto start = Clock::now();
    std::vector<PageRange> pages;
    if (CreatePageRangesBySeparatingString(text.get(), false, &pages) != noErr)
      state.SkipWithError("the parse failed");
    benchmark::DoNotOptimize(pages.data());
    parsing += Clock::now() - start;
    if (pages.size() != static_cast<std::size_t>(kLargestPageNumber))
      state.SkipWithError("not one pair a page");

    start = Clock::now();
    std::vector<PageRange> floor;
    for (std::int32_t page = 1; page <= kLargestPageNumber; ++page) floor.push_back({page, 1});
    benchmark::DoNotOptimize(floor.data());
    filling += Clock::now() - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(parsing).count() / n;
  state.counters["fill_ms"] = std::chrono::duration<double, std::milli>(filling).count() / n;
  state.counters["ratio"] = static_cast<double>(parsing.count()) / filling.count();
}
BENCHMARK(BM_OpenRangePageByPage)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
