/*
 * Draws a small colour well and turns mouse, keyboard and drag input into changes of one stored
 * RGBColor. A press and release inside the colour area leads to hit(), which asks the picker for a
 * colour; a press that moves becomes an outgoing drag instead. User changes end in announce(),
 * after the new colour is stored and a redraw requested, while setData() only stores and redraws.
 * Incoming drags are parsed once by DragColour(), whose result sits in a global shared by the
 * wells of this class. The functions at the end wrap the view's data items and read its state
 * through SwatchOf().
 */
#include "controls/color_swatch.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/drag.h"

namespace {

using toolkit::ControlPartCode;
using toolkit::Drag;
using toolkit::Rect;
using toolkit::RGBColor;

// Colours are copied as raw bytes into and out of init data, drag flavours and data items, so
// padding or a wider component would break all of those exchanges at once.
static_assert(sizeof(RGBColor) == 6, "a colour is three 16-bit components");

constexpr double kColorInset = 5;
constexpr double kHoverInset = 2;
constexpr double kDragImageSize = 10;

// Maps the full 16-bit range onto 0 to 1: 65535 gives exactly 1.0 and 0 gives 0.0.
graphics::Color ToDrawing(const RGBColor& c) {
  return {c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0};
}

// The size stops at zero: a width of 30 with d = 5 gives 20, but a width of 8 gives 0, not -2. A
// negative d grows the rectangle, which the focus ring in draw() relies on.
Rect Inset(const Rect& r, double d) {
  return {r.x + d, r.y + d, std::max(0.0, r.width - 2 * d), std::max(0.0, r.height - 2 * d)};
}

// Left and top edges count as inside, right and bottom edges do not, so a rectangle of zero width
// or height contains no point.
bool Contains(const Rect& r, double x, double y) {
  return x >= r.x && x < r.right() && y >= r.y && y < r.bottom();
}

// What the class remembers of the last drag it examined: whether it carried a colour and
// which. A drag is asked about again on every move; its items do not change meanwhile.
struct LastDrag {
  // Serves only as an identity to compare against; it is not dereferenced through this field.
  const Drag* drag = nullptr;
  bool acceptable = false;
  RGBColor colour;
};
LastDrag gLastDrag;

// Gives the colour of the first item whose flavour has exactly the size of an RGBColor; items
// without the flavour or with another size are passed over. The result is kept even when nothing
// fits, so a refused drag is not searched again. On false, *colour holds a default RGBColor and is
// not to be used.
bool DragColour(const Drag& drag, RGBColor* colour) {
  if (gLastDrag.drag != &drag) {
    gLastDrag = LastDrag{&drag, false, {}};
    for (const toolkit::DragItem& item : drag.items) {
      const toolkit::DragFlavor* f = item.flavor(kColorSwatchFlavor);
      if (f && f->bytes.size() == sizeof(RGBColor)) {
        std::memcpy(&gLastDrag.colour, f->bytes.data(), sizeof(RGBColor));
        gLastDrag.acceptable = true;
        break;
      }
    }
  }
  *colour = gLastDrag.colour;
  return gLastDrag.acceptable;
}

// The cache recognises a drag by address alone, and a later Drag may be allocated at the same
// address. Clearing the entry when a drag leaves makes the next question read the items afresh.
void ForgetDrag(const Drag& drag) {
  if (gLastDrag.drag == &drag) gLastDrag = LastDrag{};
}

class ColorSwatch final : public toolkit::CustomView {
 public:
  explicit ColorSwatch(toolkit::View* view) : CustomView(view) {}

  const RGBColor& colour() const { return colour_; }
  bool highlighted() const { return highlighted_; }
  bool hovered() const { return hover_; }

  // Init data of another size is ignored without an error, and the well keeps its default colour.
  OSStatus initialize(std::span<const std::uint8_t> initData) override {
    if (initData.size() == sizeof(RGBColor)) std::memcpy(&colour_, initData.data(), sizeof colour_);
    return noErr;
  }

  void draw(graphics::Context& c, const Rect& r) override {
    const toolkit::View& v = *view();
    const bool live = v.isEnabled() && v.isActive();
    // A small bevel button: pressed while highlighted, greyed while inactive.
    const graphics::Color face = highlighted_ ? graphics::Color{0.72, 0.74, 0.8}
                                 : live       ? graphics::Color{0.95, 0.95, 0.96}
                                              : graphics::Color{0.9, 0.9, 0.9};
    c.fillRoundedRect(r, 3, face);
    c.strokeRoundedRect(
        r, 3, live ? graphics::Color{0.45, 0.45, 0.5} : graphics::Color{0.75, 0.75, 0.78});
    graphics::Color fill = ToDrawing(colour_);
    // Blends the colour halfway to white while the well is disabled or inactive: a component of
    // 0.2 is drawn as 0.6, and 1.0 stays 1.0. The stored colour is untouched.
    if (!live) fill = {0.5 + fill.r / 2, 0.5 + fill.g / 2, 0.5 + fill.b / 2};
    c.fillRect(Inset(r, kColorInset), fill);
    c.strokeRect(Inset(r, kColorInset), {0.3, 0.3, 0.3});
    if (focused_ == toolkit::kControlButtonPart)
      c.strokeRoundedRect(Inset(r, -0.5), 3, {0.35, 0.6, 0.95}, 2);
    if (hover_) c.strokeRect(Inset(r, kHoverInset), {0.35, 0.6, 0.95}, 2);
  }

  // The colour area is tested first because it lies within the bounds. With bounds of 30 by 20 at
  // the origin it spans x from 5 to 25 and y from 5 to 15: (10, 10) is the colour part, (2, 10)
  // the button part and (30, 10) no part.
  ControlPartCode hitTest(double x, double y) override {
    const Rect b = view()->bounds();
    if (Contains(Inset(b, kColorInset), x, y)) return kColorSwatchColorPart;
    return Contains(b, x, y) ? toolkit::kControlButtonPart : toolkit::kControlNoPart;
  }
  Rect partBounds(ControlPartCode part) const override {
    if (part == kColorSwatchColorPart) return Inset(view()->bounds(), kColorInset);
    return CustomView::partBounds(part);
  }

  // A press on the frame around the colour area is ignored. The press point is kept so that
  // trackMove() can tell a real movement from a repeated report of the same position.
  void trackPress(ControlPartCode part, double x, double y) override {
    pressed_ = part == kColorSwatchColorPart;
    if (!pressed_) return;
    highlighted_ = true;
    pressX_ = x;
    pressY_ = y;
    view()->redraw();
  }
  // There is no distance threshold: the first position that differs from the press point starts
  // the drag. Clearing pressed_ beforehand makes a later trackRelease() report no part, so one
  // gesture cannot be both a drag and a click.
  void trackMove(double x, double y) override {
    if (!pressed_ || (x == pressX_ && y == pressY_)) return;
    // Moving with the button down takes the colour along instead of clicking.
    pressed_ = false;
    highlighted_ = false;
    view()->redraw();
    auto drag = std::make_unique<Drag>();
    // dragEnter() and dragReceive() compare this with their own view, which keeps a well from
    // accepting its own colour.
    drag->source = view();
    toolkit::DragItem item;
    item.reference = 1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&colour_);
    item.flavors.push_back({kColorSwatchFlavor, {bytes, bytes + sizeof colour_}});
    drag->items.push_back(std::move(item));
    drag->image.size = {kDragImageSize, kDragImageSize};
    // Minus half of kDragImageSize in both directions.
    drag->image.offsetX = -5;
    drag->image.offsetY = -5;
    // The colour is captured by value, so the image keeps showing what was picked up even if the
    // well changes or goes away during the drag.
    drag->image.draw = [fill = ToDrawing(colour_)](graphics::Context& c, const Rect& box) {
      c.fillRect(box, fill);
      c.strokeRect(box, {0, 0, 0});
    };
    (void)toolkit::BeginDrag(std::move(drag), view()->window(), x, y);
  }
  // Counts as a click only if the press began in the colour area, did not become a drag, and ends
  // in the colour area again. The press state is cleared in every case.
  ControlPartCode trackRelease(double x, double y) override {
    const bool was = pressed_;
    pressed_ = false;
    if (highlighted_) {
      highlighted_ = false;
      view()->redraw();
    }
    return was && hitTest(x, y) == kColorSwatchColorPart ? kColorSwatchColorPart
                                                         : toolkit::kControlNoPart;
  }

  // A click: the colour picker, and the command when the user chose a colour.
  OSStatus hit(ControlPartCode) override {
    RGBColor picked;
    bool chosen = false;
    if (OSStatus err = toolkit::GetColor("", colour_, &picked, &chosen)) return err;
    if (!chosen) return noErr;
    colour_ = picked;
    view()->redraw();
    return announce();
  }

  // The well has a single focusable part, so moving on in either direction takes the focus if it
  // had none and gives it up if it had it: Next from no part gives the button part, and Next again
  // gives no part. Any other part code clears the focus.
  ControlPartCode setFocusPart(ControlPartCode part) override {
    const bool through =
        part == toolkit::kControlFocusNextPart || part == toolkit::kControlFocusPrevPart;
    const ControlPartCode was = focused_;
    focused_ =
        part == toolkit::kControlButtonPart || (through && focused_ == toolkit::kControlFocusNoPart)
            ? toolkit::kControlButtonPart
            : toolkit::kControlFocusNoPart;
    if (focused_ != was) view()->redraw();
    return focused_;
  }
  bool takesFocus() const override { return true; }

  OSStatus keyDown(char32_t character, std::uint32_t) override {
    // Other keys are reported as not handled, so the caller can tell them from a consumed one. For
    // the space bar that code is turned into noErr below, since the key has been used by then.
    if (character != U' ') return toolkit::eventNotHandledErr;
    const OSStatus err = hit(kColorSwatchColorPart);
    return err == toolkit::eventNotHandledErr ? noErr : err;
  }

  OSStatus getData(OSType tag, ControlPartCode, std::span<std::uint8_t> data,
                   std::size_t* actualSize) override {
    if (tag == kColorSwatchColorTag) return copyOut(&colour_, sizeof colour_, data, actualSize);
    if (tag == kColorSwatchKindTag) {
      const OSType kind[2] = {kColorSwatchKind, kColorSwatchKind};
      return copyOut(kind, sizeof kind, data, actualSize);
    }
    return toolkit::eventNotHandledErr;
  }
  OSStatus setData(OSType tag, ControlPartCode, std::span<const std::uint8_t> data) override {
    if (tag != kColorSwatchColorTag) return toolkit::eventNotHandledErr;
    if (data.size() != sizeof colour_) return toolkit::errDataSizeMismatch;
    std::memcpy(&colour_, data.data(), sizeof colour_);
    view()->redraw();
    return noErr;
  }

  graphics::Size optimalSize() const override { return {30, 20}; }
  graphics::Size minimumSize() const override { return {20, 20}; }

  bool dragEnter(Drag& drag) override {
    RGBColor c;
    if (drag.source == view() || !DragColour(drag, &c)) return false;
    hover_ = true;
    view()->redraw();
    return true;
  }
  // Forgets the drag even when it was refused and no hover frame is showing, because dragEnter()
  // caches refusals too.
  void dragLeave(Drag& drag) override {
    ForgetDrag(drag);
    if (!hover_) return;
    hover_ = false;
    view()->redraw();
  }
  // The colour is stored before announce(), so a command handler that reads the well sees the
  // dropped colour.
  OSStatus dragReceive(Drag& drag) override {
    RGBColor c;
    if (drag.source == view() || !DragColour(drag, &c)) return toolkit::dragNotAcceptedErr;
    colour_ = c;
    hover_ = false;
    view()->redraw();
    const OSStatus err = announce();
    return err == toolkit::eventNotHandledErr ? noErr : err;
  }

 private:
  // A null data pointer asks for the size only. Otherwise the buffer must match the size exactly;
  // on a mismatch *actualSize still tells the caller what is needed.
  static OSStatus copyOut(const void* item, std::size_t size, std::span<std::uint8_t> data,
                          std::size_t* actualSize) {
    if (actualSize) *actualSize = size;
    if (data.data() == nullptr) return noErr;
    if (data.size() != size) return toolkit::errDataSizeMismatch;
    std::memcpy(data.data(), item, size);
    return noErr;
  }
  // The colour changed by the user's doing: the well's command goes to its window.
  OSStatus announce() {
    if (view()->command() == 0) return noErr;
    const OSStatus err = toolkit::ProcessCommand(view(), view()->command());
    return err == toolkit::eventNotHandledErr ? noErr : err;
  }

  RGBColor colour_;
  // highlighted_ is what draw() shows, while pressed_ records that the current press may still
  // become a click.
  bool highlighted_ = false, hover_ = false, pressed_ = false;
  ControlPartCode focused_ = toolkit::kControlFocusNoPart;
  double pressX_ = 0, pressY_ = 0;
};

// On lack of memory this returns a null pointer instead of throwing.
std::unique_ptr<toolkit::CustomView> MakeSwatch(toolkit::View* view) {
  return std::unique_ptr<toolkit::CustomView>(new (std::nothrow) ColorSwatch(view));
}

// The class ID must match before the cast, as the static_cast itself checks nothing. A null or
// foreign view gives null, which the public queries report as false.
const ColorSwatch* SwatchOf(const toolkit::View* view) {
  if (!view || toolkit::GetViewClassID(view) != kColorSwatchClassID) return nullptr;
  return static_cast<const ColorSwatch*>(toolkit::GetCustomView(view));
}

}  // namespace

OSStatus HIColorSwatchCreate(toolkit::Window* window, const toolkit::Rect& frame,
                             const toolkit::RGBColor& colour, toolkit::View** view) {
  if (!window || !view) return paramErr;
  if (!toolkit::IsViewClassRegistered(kColorSwatchClassID))
    if (OSStatus err =
            toolkit::RegisterViewClass(kColorSwatchClassID, toolkit::kHIViewClassID, MakeSwatch))
      return err;
  // The colour travels as init data, which initialize() copies into the new well.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&colour);
  return toolkit::CreateCustomView(window, nullptr, kColorSwatchClassID, frame,
                                   {bytes, sizeof colour}, view);
}

OSStatus HIColorSwatchGetColor(toolkit::View* view, toolkit::RGBColor* colour) {
  if (!view || !colour) return paramErr;
  return toolkit::GetControlData(view, toolkit::kControlNoPart, kColorSwatchColorTag,
                                 sizeof *colour, colour, nullptr);
}

OSStatus HIColorSwatchSetColor(toolkit::View* view, const toolkit::RGBColor& colour) {
  if (!view) return paramErr;
  return toolkit::SetControlData(view, toolkit::kControlNoPart, kColorSwatchColorTag, sizeof colour,
                                 &colour);
}

bool HIColorSwatchIsHighlighted(const toolkit::View* view) {
  const ColorSwatch* s = SwatchOf(view);
  return s && s->highlighted();
}

bool HIColorSwatchIsHovered(const toolkit::View* view) {
  const ColorSwatch* s = SwatchOf(view);
  return s && s->hovered();
}
