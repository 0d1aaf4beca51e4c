// View classes of the system's own: a class registered once by its identifier, whose
// instances are plain views (user panes) that an object of the class draws, hit-tests,
// tracks, focuses, answers data requests for and sizes. The object is made when the view
// is made and destroyed with it, while the view is still whole.
//
// Points are in window coordinates, as view bounds are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/toolkit/view.h"

namespace toolkit {

class Drag;

// Status codes of view classes and their data.
inline constexpr OSStatus errDataSizeMismatch = -30591;        // a data item of another size
inline constexpr OSStatus hiObjectClassExistsErr = -22080;     // a class registered already
inline constexpr OSStatus hiObjectClassNotFoundErr = -22082;   // no class of that identifier
inline constexpr OSStatus hiObjectCannotSubclassErr = -22083;  // a base the toolkit lacks

// The base class every registered class derives from.
inline constexpr char kHIViewClassID[] = "com.apple.hiview";

// Parts and focus requests of custom views.
inline constexpr ControlPartCode kControlButtonPart = 10;     // a view that acts as one button
inline constexpr ControlPartCode kControlFocusNextPart = -1;  // focus moves on through
inline constexpr ControlPartCode kControlFocusPrevPart = -2;  // the window, either way

// The object behind one view of a registered class. Its destructor is the class's
// destruct step; the view stays valid while it runs.
class CustomView {
 public:
  explicit CustomView(View* view) : view_(view) {}
  CustomView(const CustomView&) = delete;
  CustomView& operator=(const CustomView&) = delete;
  virtual ~CustomView() = default;

  View* view() const { return view_; }

  // After construction, with the bytes the creator passed (may be empty). An error
  // undoes the view.
  virtual OSStatus initialize(std::span<const std::uint8_t> initData) {
    (void)initData;
    return noErr;
  }
  // Draws the view into bounds (where it stands in the window picture).
  virtual void draw(graphics::Context& context, const Rect& bounds) {
    (void)context;
    (void)bounds;
  }
  // The part under the point, or kControlNoPart.
  virtual ControlPartCode hitTest(double x, double y) {
    (void)x;
    (void)y;
    return kControlNoPart;
  }
  // The bounds of a part in window coordinates; empty for a part the view lacks.
  virtual Rect partBounds(ControlPartCode part) const {
    return part == kControlButtonPart ? view_->bounds() : Rect{};
  }
  // A mouse press on part, then each move with the button held, then the release: the
  // part the press ends on (kControlNoPart: no hit). The default tracks like a button.
  virtual void trackPress(ControlPartCode part, double x, double y) {
    (void)x;
    (void)y;
    tracked_ = part;
  }
  virtual void trackMove(double x, double y) { (void)x, (void)y; }
  virtual ControlPartCode trackRelease(double x, double y) { return hitTest(x, y) ? tracked_ : 0; }
  // The view was hit on part (after tracking, or from the keyboard). noErr when it acted;
  // eventNotHandledErr lets the toolkit send the view's command.
  virtual OSStatus hit(ControlPartCode part) {
    (void)part;
    return eventNotHandledErr;
  }
  // Asked to focus part (a part, kControlFocusNoPart to give the focus up, or a focus
  // request of the window's traversal); answers the part focused now (kControlFocusNoPart:
  // none).
  virtual ControlPartCode setFocusPart(ControlPartCode part) {
    (void)part;
    return kControlFocusNoPart;
  }
  // Whether the window's traversal offers the view the focus.
  virtual bool takesFocus() const { return false; }
  // A key pressed while the view has the focus. eventNotHandledErr lets it go on.
  virtual OSStatus keyDown(char32_t character, std::uint32_t modifiers) {
    (void)character;
    (void)modifiers;
    return eventNotHandledErr;
  }
  // Data by tag. getData copies into data when it is at least the item's size (a null data
  // asks only for the size) and gives the item's size in *actualSize (may be null).
  // eventNotHandledErr for a tag the class lacks.
  virtual OSStatus getData(OSType tag, ControlPartCode part, std::span<std::uint8_t> data,
                           std::size_t* actualSize) {
    (void)tag, (void)part, (void)data, (void)actualSize;
    return eventNotHandledErr;
  }
  virtual OSStatus setData(OSType tag, ControlPartCode part, std::span<const std::uint8_t> data) {
    (void)tag, (void)part, (void)data;
    return eventNotHandledErr;
  }
  virtual graphics::Size optimalSize() const {
    return {view_->bounds().width, view_->bounds().height};
  }
  virtual graphics::Size minimumSize() const { return {0, 0}; }
  // A drag comes over the view, moves within it, leaves it, or is dropped on it. enter
  // answers whether the view would take the drop; receive noErr when it took it, else
  // an error (dragNotAcceptedErr).
  virtual bool dragEnter(Drag& drag) {
    (void)drag;
    return false;
  }
  virtual void dragWithin(Drag& drag) { (void)drag; }
  virtual void dragLeave(Drag& drag) { (void)drag; }
  virtual OSStatus dragReceive(Drag& drag);

 private:
  View* view_;
  ControlPartCode tracked_ = kControlNoPart;
};

// Makes the object of a class for a new view. Returns null when memory runs out.
using CustomViewFactory = std::unique_ptr<CustomView> (*)(View* view);

// Registers a class under classID, derived from baseClassID (kHIViewClassID or a class
// registered before). paramErr for an empty identifier or null factory;
// hiObjectClassExistsErr when classID is registered; hiObjectCannotSubclassErr for an
// unknown base.
[[nodiscard]] OSStatus RegisterViewClass(std::string_view classID, std::string_view baseClassID,
                                         CustomViewFactory factory);
bool IsViewClassRegistered(std::string_view classID);

// Makes a view of the class with bounds inside container (null: the window's content
// view); *view receives it (borrowed). hiObjectClassNotFoundErr for a class not
// registered, memFullErr, CreateView's errors, or initialize's error (no view is left).
[[nodiscard]] OSStatus CreateCustomView(Window* window, View* container, std::string_view classID,
                                        const Rect& bounds, std::span<const std::uint8_t> initData,
                                        View** view);
// The object behind view, or null for a view of no registered class. Borrowed.
CustomView* GetCustomView(const View* view);
// The class identifier of view, or empty.
std::string GetViewClassID(const View* view);

// Data by tag of any view: a custom view's class answers; other views keep their data
// as View::setData does. GetControlData copies at most size bytes when data is not null,
// and *actualSize (may be null) receives the item's size. paramErr for a null view.
[[nodiscard]] OSStatus SetControlData(View* view, ControlPartCode part, OSType tag,
                                      std::size_t size, const void* data);
[[nodiscard]] OSStatus GetControlData(View* view, ControlPartCode part, OSType tag,
                                      std::size_t size, void* data, std::size_t* actualSize);

// The view's optimal and minimum sizes: its class's answers, else its bounds' size and 0.
graphics::Size GetViewOptimalSize(const View* view);
graphics::Size GetViewMinimumSize(const View* view);

// Moves the keyboard focus of view's window: asks view's class to focus part and gives
// the view the window's focus when it answers a part, or takes it away when it answers
// none. For plain views: part kControlFocusNoPart clears the focus, any other gives it.
// paramErr for a null view.
[[nodiscard]] OSStatus SetKeyboardFocus(View* view, ControlPartCode part);

}  // namespace toolkit
