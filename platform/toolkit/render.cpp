/*
 * Paints a window into a graphics context and, on request, into a bitmap for PNG. DrawWindow lays
 * down the background, title bar and frame, then DrawTree walks the views from the content down,
 * parents before children. Each view but the content is first offered to its event handlers;
 * DrawOwn paints what they leave, choosing by kind and taking its greyed or normal colours from a
 * Look. Drag feedback comes last, on top. Both PNG functions go through DrawWindow, so they show
 * the same picture.
 */
#include "platform/toolkit/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/toolkit/drag.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/utf8.h"

namespace toolkit {

namespace {

using graphics::Align;
using graphics::Color;
using graphics::Context;
using graphics::TextStyle;

constexpr Color kInk{0.1, 0.1, 0.1};
constexpr Color kGreyInk{0.62, 0.62, 0.62};
constexpr Color kFrame{0.55, 0.55, 0.58};
constexpr Color kGreyFrame{0.78, 0.78, 0.8};
constexpr Color kFace{0.95, 0.95, 0.96};
constexpr Color kWhite{1, 1, 1};
constexpr Color kAccent{0.16, 0.42, 0.86};
constexpr Color kGreyAccent{0.62, 0.72, 0.88};
constexpr Color kWindowBack{0.925, 0.925, 0.925};

// Settles normal or grey once for a view, so the painting code need not test its state at each
// colour.
struct Look {
  bool live;  // enabled and active, as the user sees it
  Color ink() const { return live ? kInk : kGreyInk; }
  Color frame() const { return live ? kFrame : kGreyFrame; }
  Color accent() const { return live ? kAccent : kGreyAccent; }
  TextStyle text(double size = 12, Align align = Align::kLeft, bool bold = false) const {
    TextStyle s;
    s.size = size;
    s.align = align;
    s.bold = bold;
    s.color = ink();
    return s;
  }
};

// Takes dx off the left and the right and dy off the top and the bottom. The size stops at zero
// while the origin still moves: a width of 4 inset by 3 becomes 0, at x + 3.
Rect Inset(const Rect& r, double dx, double dy) {
  return {r.x + dx, r.y + dy, std::max(0.0, r.width - 2 * dx), std::max(0.0, r.height - 2 * dy)};
}

// Value 0 is an empty box, 1 a tick and 2 a dash for the mixed state. A round button shows its dot
// for 1 only.
void Check(Context& c, const Rect& box, std::int32_t value, const Look& look, bool round) {
  if (round) {
    c.fillEllipse(box, kWhite);
    c.strokeEllipse(box, look.frame());
    // 30% off each side leaves a dot of 40%: 5.6 across in a box of 14.
    if (value == 1) c.fillEllipse(Inset(box, box.width * 0.3, box.height * 0.3), look.accent());
    return;
  }
  c.fillRoundedRect(box, 2, value ? look.accent() : kWhite);
  c.strokeRoundedRect(box, 2, value ? look.accent() : look.frame());
  if (value == 1) {
    // Two strokes that meet at 42% of the width, 3 above the bottom. In a box of 14 at the origin
    // they run (3, 7) to (5.88, 11) to (11, 3).
    c.line(box.x + 3, box.y + box.height * 0.5, box.x + box.width * 0.42, box.bottom() - 3, kWhite,
           2);
    c.line(box.x + box.width * 0.42, box.bottom() - 3, box.right() - 3, box.y + 3, kWhite, 2);
  } else if (value == 2) {
    c.line(box.x + 3, box.y + box.height / 2, box.right() - 3, box.y + box.height / 2, kWhite, 2);
  }
}

void Picture(Context& c, const View& v, const Rect& r, const Look& look) {
  if (v.image()) {
    c.drawImage(*v.image(), r);
    return;
  }
  // A picture that is not there is shown as a crossed box with its name.
  c.strokeRect(r, look.frame());
  c.line(r.x, r.y, r.right(), r.bottom(), kGreyFrame);
  c.line(r.right(), r.y, r.x, r.bottom(), kGreyFrame);
  if (!v.imageName().empty())
    c.drawText(v.imageName(), Inset(r, 2, 2), look.text(9, Align::kCenter));
}

void PopupArrows(Context& c, const Rect& r, const Look& look) {
  // The block ends 2 short of the right edge: it starts 18 before it and is 16 wide.
  const Rect a{r.right() - 18, r.y + 2, 16, r.height - 4};
  c.fillRoundedRect(a, 3, look.accent());
  const double cx = a.x + a.width / 2, cy = a.y + a.height / 2;
  c.line(cx - 3, cy - 2, cx, cy - 5, kWhite, 1.5);
  c.line(cx, cy - 5, cx + 3, cy - 2, kWhite, 1.5);
  c.line(cx - 3, cy + 2, cx, cy + 5, kWhite, 1.5);
  c.line(cx, cy + 5, cx + 3, cy + 2, kWhite, 1.5);
}

// The tabs of a tab control drawn in r, in order: side by side, centred at its top.
std::vector<Rect> TabPlaces(const View& v, const Rect& r) {
  // Both the drawing and TabBounds take their places from here, so a click aimed at a tab meets
  // what was drawn. The height matches the 24 in DrawOwn, and the text size below matches the one
  // the titles are drawn in.
  constexpr double th = 24;
  TextStyle s;
  s.size = 12;
  double total = 0;
  std::vector<double> widths;
  for (const auto& t : v.tabs()) widths.push_back(graphics::MeasureText(t, s).width + 20);
  for (double tw : widths) total += tw;
  // Tabs wider than the control start at its left edge and run on past the right. In a control 300
  // wide, tabs of 200 in total start 50 in; tabs of 400 start at 0.
  double x = r.x + std::max(0.0, (r.width - total) / 2);
  std::vector<Rect> places;
  for (double tw : widths) {
    places.push_back({x, r.y, tw, th});
    x += tw;
  }
  return places;
}

// Paints one view without its children. The rectangle r is the view's place in the picture;
// bounds() is in window coordinates and would miss the title bar and frame offset.
void DrawOwn(Context& c, View& v, const Rect& r) {
  const Window* w = v.window();
  const Look look{v.isEnabled() && v.isActive()};
  switch (v.kind()) {
    // These have no look of their own; a user pane shows what a draw handler or its subviews
    // paint.
    case ViewKind::kContent:
    case ViewKind::kUserPane:
      break;
    case ViewKind::kPushButton: {
      // The accent fill needs both the default role and a live view. A disabled default button is
      // white with grey text like any other.
      const bool isDefault = w && w->defaultButton() == &v;
      c.fillRoundedRect(r, 5, isDefault && look.live ? kAccent : kWhite);
      c.strokeRoundedRect(r, 5, isDefault && look.live ? kAccent : look.frame());
      TextStyle s = look.text(12, Align::kCenter);
      if (isDefault && look.live) s.color = kWhite;
      c.drawText(v.title(), r, s);
      break;
    }
    case ViewKind::kBevelButton: {
      c.fillRect(r, v.value() ? Color{0.82, 0.86, 0.94} : kFace);
      c.strokeRect(r, look.frame());
      // Room kept at the right for the menu arrow, so neither picture nor title runs under it.
      const double arrow = v.menu() ? 14 : 0;
      if (!v.imageName().empty()) {
        Picture(c, v, Inset({r.x, r.y, r.width - arrow, r.height}, 3, 3), look);
        // A picture has no grey ink of its own: a veil of the face shows it disabled.
        if (!look.live) c.fillRect(Inset(r, 1, 1), {kFace.r, kFace.g, kFace.b, 0.6});
      } else {
        c.drawText(v.title(), {r.x, r.y, r.width - arrow, r.height}, look.text(12, Align::kCenter));
      }
      if (v.menu()) {
        const double cx = r.right() - 8, cy = r.y + r.height / 2;
        c.line(cx - 3, cy - 1.5, cx, cy + 2, look.ink(), 1.5);
        c.line(cx, cy + 2, cx + 3, cy - 1.5, look.ink(), 1.5);
      }
      break;
    }
    case ViewKind::kPopupButton: {
      Rect body = r;
      if (!v.title().empty()) {
        // The title stands left of the popup and takes its measured width plus 6. The body gets
        // the rest, down to no width at all when the title uses everything.
        const double lw = graphics::MeasureText(v.title(), look.text()).width + 6;
        c.drawText(v.title(), {r.x, r.y, lw, r.height}, look.text());
        body = {r.x + lw, r.y, std::max(0.0, r.width - lw), r.height};
      }
      c.fillRoundedRect(body, 4, kWhite);
      c.strokeRoundedRect(body, 4, look.frame());
      // The clamp comes before the cast because a 16-bit cast would wrap: 65537 would show item 1
      // and -1 item 65535.
      const std::string current =
          v.menu() ? v.menu()->itemText(static_cast<std::uint16_t>(std::clamp(v.value(), 0, 65535)))
                   : "";
      // Of the 30 taken off, 8 are the left margin and 22 keep the text clear of the arrow block,
      // which starts 18 before the right edge.
      c.drawText(current, {body.x + 8, body.y, std::max(0.0, body.width - 30), body.height},
                 look.text());
      PopupArrows(c, body, look);
      break;
    }
    case ViewKind::kCheckBox:
    case ViewKind::kRadioButton: {
      // The box is at most 14 high and centred in the row: in a height of 20 it starts 3 down. The
      // title begins 6 after the box's size.
      const double s = std::min(14.0, r.height);
      Check(c, {r.x + 1, r.y + (r.height - s) / 2, s, s}, v.value(), look,
            v.kind() == ViewKind::kRadioButton);
      c.drawText(v.title(), {r.x + s + 6, r.y, std::max(0.0, r.width - s - 6), r.height},
                 look.text());
      break;
    }
    case ViewKind::kStaticText: {
      TextStyle s = look.text();
      s.wrap = r.height > 24;
      c.drawText(v.text(), r, s);
      break;
    }
    case ViewKind::kEditText:
    case ViewKind::kComboBox: {
      // The arrow button takes 20, but never more than half of a narrow box: a width of 30 gives
      // it 15.
      const double button = v.kind() == ViewKind::kComboBox ? std::min(20.0, r.width / 2) : 0;
      const Rect field{r.x, r.y, r.width - button, r.height};
      c.fillRect(field, kWhite);
      // The focus ring stays inside the field: drawing is clipped to its bounds.
      if (w && w->focus() == &v) {
        c.strokeRect(field, {0.35, 0.6, 0.95}, 2);
      } else {
        c.strokeRect(field, look.frame());
      }
      std::string shown = v.text();
      // One bullet for each counted character, not for each byte, so the number of dots matches
      // what was typed. The text itself does not reach the context.
      if (v.isPassword()) {
        shown.clear();
        for (std::size_t i = CountCharacters(v.text()); i > 0; --i) shown += "\u2022";
      }
      // A field taller than a line (notes) shows its text wrapped from the top.
      TextStyle style = look.text();
      style.wrap = v.kind() == ViewKind::kEditText && r.height > 32;
      c.drawText(shown, style.wrap ? Inset(field, 4, 4) : Inset(field, 4, 1), style);
      if (button > 0) {
        const Rect b{field.right(), r.y, button, r.height};
        c.fillRoundedRect(b, 3, look.accent());
        const double cx = b.x + b.width / 2, cy = b.y + b.height / 2;
        c.line(cx - 4, cy - 2, cx, cy + 2, kWhite, 1.5);
        c.line(cx, cy + 2, cx + 4, cy - 2, kWhite, 1.5);
      }
      break;
    }
    case ViewKind::kLittleArrows: {
      const double half = r.height / 2;
      for (int i = 0; i < 2; ++i) {
        const Rect part{r.x, r.y + i * half, r.width, half};
        c.fillRoundedRect(part, 3, kWhite);
        c.strokeRoundedRect(part, 3, look.frame());
        const double cx = part.x + part.width / 2, cy = part.y + part.height / 2;
        // Values of y grow downwards, so a negative d lifts the tip above the two arms.
        const double d = i == 0 ? -2 : 2;  // the tip points up, then down
        c.line(cx - 3.5, cy - d, cx, cy + d, look.ink(), 1.5);
        c.line(cx, cy + d, cx + 3.5, cy - d, look.ink(), 1.5);
      }
      break;
    }
    case ViewKind::kSlider: {
      const double cy = r.y + r.height / 2;
      // The track stops 7 short of either end, which is the thumb's radius. At the minimum and
      // maximum the thumb then still fits in r, to which the drawing is clipped.
      const double x0 = r.x + 7, x1 = r.right() - 7;
      c.fillRoundedRect({x0, cy - 2, std::max(0.0, x1 - x0), 4}, 2, kGreyFrame);
      // Taken as doubles, so a very wide range cannot overflow an integer. An empty range puts the
      // thumb at the left end. With r at x 0 and 114 wide, a range of 10 to 20 and value 15, the
      // track runs from 7 to 107 and the thumb's centre is at 57.
      const double span = static_cast<double>(v.maximum()) - v.minimum();
      const double at = span > 0 ? (static_cast<double>(v.value()) - v.minimum()) / span : 0;
      const double tx = x0 + at * std::max(0.0, x1 - x0);
      c.fillRoundedRect({x0, cy - 2, tx - x0, 4}, 2, look.accent());
      const Rect thumb{tx - 7, cy - 7, 14, 14};
      c.fillEllipse(thumb, kWhite);
      c.strokeEllipse(thumb, look.frame());
      break;
    }
    case ViewKind::kClock: {
      c.fillRect(r, kWhite);
      c.strokeRect(r, w && w->focus() == &v ? Color{0.35, 0.6, 0.95} : look.frame());
      // Two digits a field need eight characters and the terminator; snprintf cuts anything
      // longer.
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(v.time().hour),
                    static_cast<int>(v.time().minute), static_cast<int>(v.time().second));
      c.drawText(text, Inset(r, 4, 1), look.text());
      break;
    }
    case ViewKind::kTabControl: {
      const double th = 24;
      // The pane starts halfway down the tabs, so they straddle its top edge. They are painted
      // after it and cover the line.
      const Rect pane{r.x, r.y + th / 2, r.width, std::max(0.0, r.height - th / 2)};
      c.fillRect(pane, {0.9, 0.9, 0.91});
      c.strokeRect(pane, look.frame());
      const auto& tabs = v.tabs();
      const std::vector<Rect> places = TabPlaces(v, r);
      for (std::size_t i = 0; i < tabs.size(); ++i) {
        const Rect& tab = places[i];
        // The value counts tabs from 1, so 0 leaves none chosen.
        const bool chosen = static_cast<std::int32_t>(i + 1) == v.value();
        c.fillRoundedRect(tab, 4, chosen ? look.accent() : kWhite);
        c.strokeRoundedRect(tab, 4, chosen ? look.accent() : look.frame());
        TextStyle s = look.text(12, Align::kCenter);
        if (chosen) s.color = kWhite;
        c.drawText(tabs[i], tab, s);
      }
      break;
    }
    case ViewKind::kGroupBox: {
      // Half of the title's 16 high strip, so the frame's top line passes through the middle of
      // the title.
      const double top = v.title().empty() ? 0 : 8;
      c.strokeRoundedRect({r.x, r.y + top, r.width, std::max(0.0, r.height - top)}, 4,
                          look.frame());
      if (!v.title().empty()) {
        const TextStyle s = look.text(11, Align::kLeft, true);
        const double tw = graphics::MeasureText(v.title(), s).width;
        // A patch in the window's background colour breaks the frame line where the title goes. It
        // must come after the frame and before the text.
        c.fillRect({r.x + 8, r.y, tw + 8, 16}, kWindowBack);
        c.drawText(v.title(), {r.x + 12, r.y, tw + 2, 16}, s);
      }
      break;
    }
    case ViewKind::kImageView:
      Picture(c, v, r, look);
      break;
    case ViewKind::kDataBrowser:
      // A data browser without a list behind it stays blank.
      if (const ListView* list = ListViewOf(&v)) list->draw(c, r, look.live);
      break;
  }
}

// Draws v and then its subviews, which lie on top. The same ox and oy go down to each level
// because bounds are window coordinates, not relative to the parent. A view hidden here takes its
// whole subtree with it. Handlers run while the tree is being walked.
void DrawTree(Context& c, View& v, double ox, double oy) {
  if (!v.isLatentlyVisible()) return;
  const Rect r{ox + v.bounds().x, oy + v.bounds().y, v.bounds().width, v.bounds().height};
  Event draw;
  draw.eventClass = kEventClassControl;
  draw.kind = kEventControlDraw;
  draw.control = &v;
  draw.context = &c;
  draw.window = v.window();
  c.pushClip(r);
  // The content view gets no draw event. For the others, a handler that draws something but
  // answers with anything except noErr has the standard look painted over it.
  if (v.kind() == ViewKind::kContent || SendEventToEventTarget(&draw, &v) != noErr)
    DrawOwn(c, v, r);
  c.popClip();
  // A tab control or box may show what it holds past its own edges only within its
  // window; children draw in their own bounds.
  for (std::size_t i = 0; i < v.subviews().size(); ++i) DrawTree(c, *v.subviews()[i], ox, oy);
}

}  // namespace

std::vector<Rect> TabBounds(const View& tabControl) {
  if (tabControl.kind() != ViewKind::kTabControl) return {};
  return TabPlaces(tabControl, tabControl.bounds());
}

graphics::Size WindowImageSize(const Window& window) {
  // Fractions are rounded up so that the last partial row and column are kept: content of 300.5 by
  // 200 gives 303 by 224.
  return {std::ceil(window.bounds().width) + 2 * kWindowFrame,
          std::ceil(window.bounds().height) + kTitleBarHeight + 2 * kWindowFrame};
}

void DrawWindow(Window& window, Context& c) {
  const graphics::Size size = WindowImageSize(window);
  c.fillRect({0, 0, size.width, size.height}, kWindowBack);
  const Rect bar{0, 0, size.width, static_cast<double>(kTitleBarHeight)};
  c.fillRect(bar, {0.85, 0.85, 0.87});
  c.line(0, kTitleBarHeight - 0.5, size.width, kTitleBarHeight - 0.5, kFrame);
  // Alerts and sheets carry no title bar buttons.
  if (window.windowClass() != WindowClass::kAlert && window.windowClass() != WindowClass::kSheet) {
    for (int i = 0; i < 3; ++i)
      c.fillEllipse({8.0 + i * 18, 5, 12, 12},
                    i == 0 ? Color{0.93, 0.4, 0.36} : Color{0.78, 0.78, 0.8});
  }
  TextStyle title;
  title.align = Align::kCenter;
  title.size = 12;
  title.bold = true;
  // The 70 kept free on each side clears the buttons, the last of which ends at 8 + 36 + 12 = 56,
  // and keeps the title centred.
  c.drawText(window.title(),
             {70, 0, std::max(0.0, size.width - 140), static_cast<double>(kTitleBarHeight)}, title);
  c.strokeRect({0, 0, size.width, size.height}, kFrame);
  // The outer limit for all views: children are not clipped to their parents, so this clip is what
  // keeps them off the title bar and frame.
  c.pushClip({kWindowFrame, kTitleBarHeight, window.bounds().width, window.bounds().height});
  DrawTree(c, *window.content(), kWindowFrame, kTitleBarHeight);
  c.popClip();
  // Follows popClip, so the feedback is not cut at the content's edge.
  DrawDragFeedback(window, c);
}

// Draw handlers run during this call, since it paints through DrawWindow. The owns test comes
// before anything is read from window.
OSStatus WindowPNG(Window* window, std::vector<std::uint8_t>* bytes) {
  if (!window || !bytes || !Application::Get().owns(window)) return paramErr;
  const graphics::Size size = WindowImageSize(*window);
  // The size is whole already, so the casts cut nothing off.
  auto context = Context::CreateBitmap(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!context) return memFullErr;
  DrawWindow(*window, *context);
  return context->encodePNG(bytes);
}

OSStatus WriteWindowPNG(Window* window, const std::string& path) {
  if (!window || !Application::Get().owns(window)) return paramErr;
  const graphics::Size size = WindowImageSize(*window);
  auto context = Context::CreateBitmap(static_cast<int>(size.width), static_cast<int>(size.height));
  if (!context) return memFullErr;
  DrawWindow(*window, *context);
  return context->writePNG(path);
}

}  // namespace toolkit
