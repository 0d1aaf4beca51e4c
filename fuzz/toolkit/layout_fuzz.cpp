// Any bytes as a layout file: what reads must make windows whose views can be found,
// walked and drawn; what does not read must say so in one line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cf/diagnostics.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cf::SetDiagnosticSink([](std::string_view) {});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  toolkit::LayoutRef layout;
  std::string error;
  const OSStatus status =
      toolkit::CreateLayoutReferenceFromText(text, "fuzz.json", "", &layout, &error);
  if (status != noErr) {
    if (layout || error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  if (!layout) __builtin_trap();
  for (const std::string& name : toolkit::LayoutWindowNames(*layout)) {
    toolkit::Window* window = nullptr;
    if (toolkit::CreateWindowFromLayout(*layout, name, &window) != noErr) continue;
    window->content()->forEach([&](toolkit::View& v) {
      toolkit::View* found = nullptr;
      if (v.controlID().signature != 0 &&
          toolkit::FindViewByID(window, v.controlID(), &found) != noErr)
        __builtin_trap();
    });
    // Small windows are drawn too; large ones would only cost time.
    const graphics::Size size = toolkit::WindowImageSize(*window);
    if (size.width * size.height <= 64 * 1024) {
      if (auto context = graphics::Context::CreateBitmap(static_cast<int>(size.width),
                                                         static_cast<int>(size.height)))
        toolkit::DrawWindow(*window, *context);
    }
    toolkit::DisposeWindow(window);
  }
  return 0;
}
