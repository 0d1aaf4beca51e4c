// Types 4,000 and 32,000 characters (one in four of two bytes) into an edit field one key
// at a time, through the same key path as the user (TypeText, PressKey, the text-input
// event, the field's insertion), against appending the same characters one at a time to
// a std::string in the same run. Counters:
//   typing_ms  one field filled by typing
//   append_ms  the same characters appended to a string
//   ratio      typing time / append time; it stays flat when each key costs the same
//              however long the text already is
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/utf8.h"
#include "platform/toolkit/view.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Text(std::int64_t characters) {
  std::string text;
  for (std::int64_t i = 0; i < characters; ++i) text += i % 4 == 3 ? "\xC3\xA9" : "a";
  return text;
}

void BM_TypeIntoField(benchmark::State& state) {
  const std::string text = Text(state.range(0));
  toolkit::Window* window =
      toolkit::CreateNewWindow("Bench", "Bench", toolkit::WindowClass::kDocument, {0, 0, 300, 100});
  window->show();
  toolkit::View* field = nullptr;
  if (toolkit::CreateView(window, nullptr, toolkit::ViewKind::kEditText, {10, 10, 200, 22},
                          &field) != noErr) {
    state.SkipWithError("no field");
    return;
  }
  Clock::duration typing{}, appending{};
  for (auto _ : state) {
    field->setText("");
    auto start = Clock::now();
    if (toolkit::TypeText(field, text) != noErr) state.SkipWithError("typing failed");
    typing += Clock::now() - start;
    if (field->text() != text) state.SkipWithError("the field holds something else");

    start = Clock::now();
    std::string floor;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t n = toolkit::CharacterLength(text, at);
      floor.append(text, at, n);
      benchmark::DoNotOptimize(floor.data());
      at += n;
    }
    appending += Clock::now() - start;
  }
  toolkit::DisposeWindow(window);
  const double n = static_cast<double>(state.iterations());
  state.counters["typing_ms"] = std::chrono::duration<double, std::milli>(typing).count() / n;
  state.counters["append_ms"] = std::chrono::duration<double, std::milli>(appending).count() / n;
  state.counters["ratio"] = static_cast<double>(typing.count()) / appending.count();
  state.counters["characters"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TypeIntoField)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
