// From a person's action in the served page to the new picture there, as a ratio to
// drawing the same window to PNG alone, measured in the same run. The window is the print
// dialog with the shipped bundle's pane on Paper/Output; the action, posted as the page
// posts it, picks the other item of its "Output Color:" popup each time; it is done when
// the dialog's answer and the new picture have arrived over the loopback. Counters:
//   action_ms  one action until its new picture has arrived
//   png_ms     WindowPNG of the same window
//   ratio      action_ms / png_ms (the target is 2 or less)
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "host/plugin_loader.h"
#include "host/print_dialog.h"
#include "host/serve.h"
#include "platform/toolkit/render.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr int kActions = 40;

// The id of the front window's view with this name, and the item numbers of two texts of
// its menu; false when the page does not show it.
bool FindPopup(const json& state, const std::string& name, const std::string& a,
               const std::string& b, int* id, int* itemA, int* itemB) {
  for (const json& w : state["windows"])
    for (const json& v : w["views"]) {
      if (v["name"] != name || !v.contains("menu")) continue;
      *id = v["id"];
      for (std::size_t i = 0; i < v["menu"].size(); ++i) {
        if (v["menu"][i]["text"] == a) *itemA = static_cast<int>(i + 1);
        if (v["menu"][i]["text"] == b) *itemB = static_cast<int>(i + 1);
      }
      return *itemA > 0 && *itemB > 0;
    }
  return false;
}

int FindButton(const json& state, const std::string& name) {
  for (const json& w : state["windows"])
    for (const json& v : w["views"])
      if (v["name"] == name && v["role"] == "button") return v["id"];
  return -1;
}

void BM_ActionToPicture(benchmark::State& state) {
  std::string error;
  auto plugin = host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    print::Session session;
    session.setCurrentPrinter(
        {"bench", std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd"});
    std::vector<std::string> log;
    host::PrintDialog dialog(session, &log);
    if (dialog.build({plugin.get()}) != noErr || dialog.showPane(1) != noErr) {
      state.SkipWithError("the print dialog cannot be built");
      return;
    }
    toolkit::Window* window = dialog.window();
    window->show();

    // The floor: the same window, drawn and encoded.
    std::vector<std::uint8_t> png;
    auto start = Clock::now();
    for (int i = 0; i < kActions; ++i) {
      if (toolkit::WindowPNG(window, &png) != noErr) state.SkipWithError("no picture");
      benchmark::DoNotOptimize(png.data());
    }
    const Clock::duration drawing = Clock::now() - start;

    auto server = host::PageServer::Start(0, &error);
    if (!server) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::string token = server->url().substr(server->url().find("token=") + 6);
    toolkit::Application::Get().setEventSource(server->person());
    Clock::duration acting{};
    std::string failure;
    // The page, on a thread of its own; the dialog stays on this one.
    std::thread page([&] {
      httplib::Client client("127.0.0.1", server->port());
      httplib::Headers headers = {{"X-Pdehost-Token", token}};
      auto claimed = client.Post("/claim", headers, "", "text/plain");
      if (!claimed || claimed->status != 200) {
        failure = "the page cannot claim the dialog";
        server->stop();
        return;
      }
      headers.emplace("X-Pdehost-Driver", json::parse(claimed->body)["driver"].get<std::string>());
      json now;
      // The first picture comes once the dialog waits for the person.
      for (int tries = 0; tries < 500; ++tries) {
        auto got = client.Get("/state", headers);
        if (got && got->status == 200) now = json::parse(got->body);
        if (!now.is_null() && !now["windows"].empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      int id = -1, color = 0, gray = 0;
      if (!FindPopup(now, "Output Color:", "Color", "Black and White", &id, &color, &gray)) {
        failure = "the page shows no \"Output Color:\" popup";
        server->stop();
        return;
      }
      for (int i = 0; i < kActions && failure.empty(); ++i) {
        const json action = {{"do", "pick"},
                             {"view", id},
                             {"path", {i % 2 ? color : gray}},
                             {"generation", now["generation"]}};
        const auto t0 = Clock::now();
        auto answer = client.Post("/action", headers, action.dump(), "application/json");
        if (!answer || answer->status != 200) {
          failure = "an action was refused";
          break;
        }
        now = json::parse(answer->body);
        auto picture = client.Get("/picture?token=" + token + "&g=" +
                                  std::to_string(now["generation"].get<std::uint64_t>()) + "&w=0");
        if (!picture || picture->status != 200 || picture->body.size() < 8) {
          failure = "the new picture did not come";
          break;
        }
        acting += Clock::now() - t0;
      }
      const json cancel = {
          {"do", "click"}, {"view", FindButton(now, "Cancel")}, {"generation", now["generation"]}};
      auto answer = client.Post("/action", headers, cancel.dump(), "application/json");
      if (!answer || answer->status != 200) server->stop();
    });
    const OSStatus err = toolkit::RunAppModalLoopForWindow(window);
    // The page's Cancel waits for what became of the dialog.
    server->finish(true, "Cancelled.", 0);
    page.join();
    toolkit::Application::Get().setEventSource(nullptr);
    if (!failure.empty() || err != noErr) {
      state.SkipWithError(failure.empty() ? "the dialog did not end with Cancel" : failure.c_str());
      return;
    }
    state.counters["action_ms"] =
        std::chrono::duration<double, std::milli>(acting).count() / kActions;
    state.counters["png_ms"] =
        std::chrono::duration<double, std::milli>(drawing).count() / kActions;
    state.counters["ratio"] = static_cast<double>(acting.count()) / drawing.count();
  }
}
BENCHMARK(BM_ActionToPicture)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
