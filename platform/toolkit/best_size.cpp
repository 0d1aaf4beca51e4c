/*
 * Works out how large a control must be by measuring its text and adding fixed room for the parts
 * drawn around it. The answer starts as the current bounds, so the origin and any dimension a kind
 * does not set pass through unchanged.
 */
#include "platform/toolkit/best_size.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

// Controls draw their text in the toolkit's 12-point face (render.cpp).
graphics::Size Measure(std::string_view text) {
  graphics::TextStyle style;
  style.size = 12;
  const graphics::Size s = graphics::MeasureText(text, style);
  // Rounded up, so a text 41.2 points wide gets 42 and is not cut short.
  return {std::ceil(s.width), std::ceil(s.height)};
}

}  // namespace

OSStatus GetBestControlRect(const View* view, Rect* best) {
  if (!view || !best) return paramErr;
  Rect r = view->bounds();
  switch (view->kind()) {
    case ViewKind::kStaticText: {
      const graphics::Size s = Measure(view->text());
      r.width = s.width;
      r.height = s.height;
      break;
    }
    case ViewKind::kEditText: {
      const graphics::Size s = Measure(view->text());
      r.width = s.width + 8;
      // Text 15 points high would give 21, so the floor of 22 applies; taller text grows the
      // field.
      r.height = std::max(22.0, s.height + 6);
      break;
    }
    case ViewKind::kPushButton:
      r.width = Measure(view->title()).width + 28;
      r.height = 20;
      break;
    case ViewKind::kBevelButton:
      r.width = Measure(view->title()).width + 16 + (view->menu() ? 14 : 0);
      r.height = 20;
      break;
    case ViewKind::kCheckBox:
    case ViewKind::kRadioButton:
      r.width = Measure(view->title()).width + 20;
      r.height = 18;
      break;
    case ViewKind::kPopupButton: {
      // The label, then a body wide enough for the widest item and the arrows.
      double label = view->title().empty() ? 0 : Measure(view->title()).width + 6;
      double widest = 0;
      if (const Menu* menu = view->menu())
        for (std::uint16_t i = 1; i <= menu->count(); ++i)
          widest = std::max(widest, Measure(menu->itemText(i)).width);
      // A title 40 wide (46 with its gap) and a widest item of 60 give 46 + 60 + 38 = 144.
      r.width = label + widest + 38;
      r.height = 20;
      break;
    }
    case ViewKind::kGroupBox:
      // A group box can only widen to fit its title; it keeps its height and any extra width.
      r.width = std::max(r.width, Measure(view->title()).width + 16);
      break;
    default:
      break;
  }
  *best = r;
  return noErr;
}

}  // namespace toolkit
