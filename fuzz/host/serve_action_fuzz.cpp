// Arbitrary bytes as one action of the served page: read, and when it reads as an action,
// played into a window with a view of every kind, as the server plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/serve_page.h"

namespace {

toolkit::Window* MakeWindow() {
  toolkit::Window* w = toolkit::CreateNewWindow("Fuzz", "Fuzz", toolkit::WindowClass::kMovableModal,
                                                {0, 0, 400, 400});
  w->show();
  double y = 0;
  for (int k = 1; std::string_view(toolkit::ViewKindName(static_cast<toolkit::ViewKind>(k))) != "?";
       ++k) {
    toolkit::View* v = nullptr;
    if (toolkit::CreateView(w, nullptr, static_cast<toolkit::ViewKind>(k), {10, y, 100, 20}, &v) !=
        noErr)
      continue;
    y += 22;
    v->setMaximum(10);
    auto menu = std::make_unique<toolkit::Menu>();
    menu->appendItem("One");
    menu->appendSeparator();
    (void)menu->setSubmenu(menu->appendItem("More"), std::make_unique<toolkit::Menu>());
    if (v->kind() == toolkit::ViewKind::kPopupButton ||
        v->kind() == toolkit::ViewKind::kBevelButton)
      v->setMenu(std::move(menu));
    if (v->kind() == toolkit::ViewKind::kTabControl) v->setTabs({"A", "B"});
    if (v->kind() == toolkit::ViewKind::kComboBox) (void)v->appendItem("item");
  }
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static toolkit::Window* window = MakeWindow();
  host::PageAction action;
  std::string error;
  if (!host::ParsePageAction(std::string_view(reinterpret_cast<const char*>(data), size), &action,
                             &error))
    return 0;
  // Closing would only hide the window; it stays shown for the next input.
  host::PageOutcome outcome;
  (void)host::PerformPageAction(window, action, &outcome);
  window->show();
  return 0;
}
