// A panel switch away from Layout/Watermark with a text watermark chosen, through the
// shell of the shipped bundle on the full sample printer: the panel writes its settings
// (the watermark's name, and its font program into the store unless the same font file
// is there already) and every other panel re-reads the ticket. Each round switches away
// (timed) and back (not timed). The floor, measured in the same run, is a bare copy of the
// same print-settings ticket through its property-list form. Counters: "ratio" the
// switch's time over the floor's; "store_writes" how often the store file changed after
// the first switch (0: no font conversion or store rewrite on later switches).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "host/plugin_loader.h"
#include "platform/print/pde.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/view.h"
#include "watermark/watermark_store.h"

namespace {

namespace fs = std::filesystem;

std::uint16_t ItemTitled(toolkit::View* popup, const std::string& text) {
  return popup && popup->menu() ? popup->menu()->findItemByText(text) : 0;
}

struct timespec Modified(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mtim;
}

void BM_SwitchAwayFromWatermarkPanel(benchmark::State& state) {
  char pattern[] = "/tmp/ombrel-bench-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (!folder) {
    state.SkipWithError("no temporary folder");
    return;
  }
  setenv("OMBREL_SUPPORT_DIR", folder, 1);
  const auto file = cf::String::Create(kWatermarkStoreFile);
  WatermarkData w{};
  SetWatermarkField(w.textString, "Internal Use");
  SetWatermarkField(w.fontName, "DejaVuSans");
  w.fontSize = 60;
  w.angle = 45;
  w.density = 30;
  w.wellColorAlpha = 1;
  w.isText = 1;
  auto list = cf::MutableArray::Create();
  list->append(cf::String::Create("Internal Use").get());
  if (saveWatermarkData(file.get(), &w) != noErr || saveWatermarkList(file.get(), list.get())) {
    state.SkipWithError("the store cannot be written");
    return;
  }
  const std::string store = std::string(folder) + "/Ombrel/" + kWatermarkStoreFile;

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
      shell->Open(context) != noErr) {
    state.SkipWithError("the shell did not start on the sample printer");
    return;
  }
  toolkit::View* chooser = nullptr;
  (void)toolkit::FindViewByID(window, {FourCC("Oshl"), 16}, &chooser);
  toolkit::View* watermarks = nullptr;
  (void)toolkit::FindViewByID(window, {FourCC("Obwm"), 7}, &watermarks);
  const std::uint16_t away = ItemTitled(chooser, "Paper/Output");
  const std::uint16_t here = ItemTitled(chooser, "Layout/Watermark");
  if (!away || !here || toolkit::ChooseMenuItem(chooser, here) != noErr ||
      toolkit::ChooseMenuItem(watermarks, ItemTitled(watermarks, "Internal Use")) != noErr ||
      toolkit::ChooseMenuItem(chooser, away) != noErr ||
      toolkit::ChooseMenuItem(chooser, here) != noErr) {
    state.SkipWithError("the panels cannot be chosen");
    return;
  }
  // The first switch stored the font; later ones find it there.
  const struct timespec first = Modified(store);
  int writes = 0;

  using Clock = std::chrono::steady_clock;
  Clock::duration switching{}, copying{};
  for (auto _ : state) {
    auto start = Clock::now();
    if (toolkit::ChooseMenuItem(chooser, away) != noErr) state.SkipWithError("no switch");
    switching += Clock::now() - start;

    start = Clock::now();
    std::string why;
    auto copy = print::Ticket::CreateFromPropertyList(ticket->createPropertyList().get(), &why);
    benchmark::DoNotOptimize(copy.get());
    copying += Clock::now() - start;

    state.PauseTiming();
    const struct timespec now = Modified(store);
    if (now.tv_sec != first.tv_sec || now.tv_nsec != first.tv_nsec) ++writes;
    (void)toolkit::ChooseMenuItem(chooser, here);
    state.ResumeTiming();
  }
  (void)shell->Close(context);
  (void)shell->Terminate(context, noErr);
  plugin.reset();
  toolkit::DisposeWindow(window);
  fs::remove_all(folder);
  unsetenv("OMBREL_SUPPORT_DIR");

  const double n = static_cast<double>(state.iterations());
  state.counters["switch_us"] = std::chrono::duration<double, std::micro>(switching).count() / n;
  state.counters["copy_us"] = std::chrono::duration<double, std::micro>(copying).count() / n;
  state.counters["ratio"] = static_cast<double>(switching.count()) / copying.count();
  state.counters["store_writes"] = writes;
}
BENCHMARK(BM_SwitchAwayFromWatermarkPanel)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
