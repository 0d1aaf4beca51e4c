// Any bytes as a drag from another application: items of flavours of any type and size,
// dropped on a colour well. The well takes a colour only from a 'colr' flavour of exactly
// six bytes (the first such item), refuses the rest without a change, and answers its
// data items for any size asked.
//
// Input: a run of flavours, each a byte for the item it starts (odd: a new item), four
// bytes of type, a byte of length and that many bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "controls/color_swatch.h"
#include "platform/toolkit/drag.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  toolkit::Window* window =
      toolkit::CreateNewWindow("Wells", "Wells", toolkit::WindowClass::kDocument, {0, 0, 100, 60});
  toolkit::View* well = nullptr;
  const toolkit::RGBColor start{1, 2, 3};
  Check(HIColorSwatchCreate(window, {10, 10, 40, 30}, start, &well) == noErr);
  window->show();

  auto drag = std::make_unique<toolkit::Drag>();
  const toolkit::DragFlavor* expected = nullptr;
  for (std::size_t at = 0; at + 6 <= size;) {
    if ((data[at] & 1) || drag->items.empty()) drag->items.push_back({});
    toolkit::DragFlavor f;
    f.type = static_cast<OSType>(data[at + 1]) << 24 | static_cast<OSType>(data[at + 2]) << 16 |
             static_cast<OSType>(data[at + 3]) << 8 | data[at + 4];
    const std::size_t n = std::min<std::size_t>(data[at + 5], size - at - 6);
    f.bytes.assign(data + at + 6, data + at + 6 + n);
    drag->items.back().flavors.push_back(std::move(f));
    at += 6 + n;
  }
  for (const auto& item : drag->items)
    if (const toolkit::DragFlavor* f = item.flavor(kColorSwatchFlavor); f && f->bytes.size() == 6) {
      expected = f;
      break;
    }
  toolkit::RGBColor wanted = start;
  if (expected) std::memcpy(&wanted, expected->bytes.data(), 6);
  if (!drag->items.empty()) {
    Check(toolkit::BeginDrag(std::move(drag), window, 5, 5) == noErr);
    Check(toolkit::MoveDrag(window, 30, 25) == noErr);
    const OSStatus dropped = toolkit::DropDrag(window, 30, 25);
    Check(dropped == (expected ? noErr : toolkit::dragNotAcceptedErr));
  }
  toolkit::RGBColor now;
  Check(HIColorSwatchGetColor(well, &now) == noErr);
  Check(now == wanted);
  // Data items of every size: only the exact one is taken.
  std::uint8_t bytes[16] = {};
  for (std::size_t n = 0; n <= sizeof bytes; ++n) {
    std::size_t actual = 0;
    const OSStatus got = toolkit::GetControlData(well, 0, kColorSwatchColorTag, n, bytes, &actual);
    Check(got == (n == 6 ? noErr : toolkit::errDataSizeMismatch) && actual == 6);
    Check(toolkit::SetControlData(well, 0, kColorSwatchColorTag, n, bytes) ==
          (n == 6 ? noErr : toolkit::errDataSizeMismatch));
  }
  toolkit::DisposeWindow(window);
  return 0;
}
