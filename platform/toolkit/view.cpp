/*
 * Implements the tree of views, the windows that hold them and the application's window list.
 * Parents own their subviews, a window owns its content view and the application owns the windows,
 * while the pointers handed to callers are borrowed. Unhandled events climb from a view through
 * its parents to the window and then the application. Handlers can change the tree or the focus
 * while they run, so state is updated before they are told and views are checked again afterwards.
 * Text fields keep their selection both in characters and in bytes, and the two must change
 * together.
 */
#include "platform/toolkit/view.h"

#include <algorithm>

#include "platform/cf/values.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/mouse.h"
#include "platform/toolkit/utf8.h"

namespace toolkit {

namespace {

struct KindName {
  ViewKind kind;
  const char* name;
};
// Serves the lookup in both directions, so a kind needs a row here to have a name.
constexpr KindName kKindNames[] = {
    {ViewKind::kContent, "Content"},           {ViewKind::kUserPane, "UserPane"},
    {ViewKind::kPushButton, "PushButton"},     {ViewKind::kBevelButton, "BevelButton"},
    {ViewKind::kPopupButton, "PopupButton"},   {ViewKind::kCheckBox, "CheckBox"},
    {ViewKind::kRadioButton, "RadioButton"},   {ViewKind::kStaticText, "StaticText"},
    {ViewKind::kEditText, "EditText"},         {ViewKind::kTabControl, "TabControl"},
    {ViewKind::kGroupBox, "GroupBox"},         {ViewKind::kImageView, "ImageView"},
    {ViewKind::kLittleArrows, "LittleArrows"}, {ViewKind::kSlider, "Slider"},
    {ViewKind::kComboBox, "ComboBox"},         {ViewKind::kClock, "Clock"},
    {ViewKind::kDataBrowser, "DataBrowser"},
};

}  // namespace

const char* ViewKindName(ViewKind kind) {
  for (const auto& k : kKindNames)
    if (k.kind == kind) return k.name;
  return "?";
}

// Content is refused because a window makes its own content view. *kind is left alone when the
// result is false.
bool ViewKindFromName(std::string_view name, ViewKind* kind) {
  for (const auto& k : kKindNames)
    if (name == k.name && k.kind != ViewKind::kContent) {
      *kind = k.kind;
      return true;
    }
  return false;
}

// ---- View

View::View(ViewKind kind, Window* window) : kind_(kind), window_(window) {
  switch (kind) {
    case ViewKind::kCheckBox:
      max_ = 2;  // on, off and mixed
      break;
    case ViewKind::kRadioButton:
      max_ = 1;
      break;
    case ViewKind::kPopupButton:
    case ViewKind::kTabControl:
      // Values of these kinds count from 1, matching the first menu item or tab.
      min_ = 1;
      break;
    case ViewKind::kDataBrowser:
      list_ = std::make_shared<ListView>(this);
      break;
    default:
      break;
  }
}

View::~View() {
  // Handlers that keep something for the view let it go while the view is whole.
  Event dispose;
  dispose.eventClass = kEventClassControl;
  dispose.kind = kEventControlDispose;
  dispose.control = this;
  // Keeps the event from climbing to the parents and the window.
  dispose.targetOnly = true;
  (void)SendEventToEventTarget(&dispose, this);
  // Children go first so each can tell the window it is leaving.
  subviews_.clear();
  // Clears the window's focus and button pointers to this view, which would otherwise dangle.
  if (window_) window_->forget(this);
}

EventTarget* View::nextTarget() const {
  if (parent_) return parent_;
  return window_;
}

bool View::isEmbedder() const {
  return kind_ == ViewKind::kContent || kind_ == ViewKind::kUserPane ||
         kind_ == ViewKind::kGroupBox || kind_ == ViewKind::kTabControl;
}

void View::setVisible(bool visible) {
  // Set before the test below, so that isVisible on the focused view sees the change. This catches
  // a focused view deep inside the one being hidden. Showing the view again does not bring the
  // focus back.
  visible_ = visible;
  if (!visible && window_ && window_->focus_ &&
      (window_->focus_ == this || !window_->focus_->isVisible()))
    window_->moveFocus(nullptr);
}

// A view's own flag is not enough: one hidden ancestor hides the whole branch. The enabled and
// active states work the same way.
bool View::isVisible() const {
  for (const View* v = this; v; v = v->parent_)
    if (!v->visible_) return false;
  return true;
}
bool View::isEnabled() const {
  for (const View* v = this; v; v = v->parent_)
    if (!v->enabled_) return false;
  return true;
}
bool View::isActive() const {
  for (const View* v = this; v; v = v->parent_)
    if (!v->active_) return false;
  return true;
}

void View::setValue(std::int32_t value) {
  // std::clamp is undefined when the low bound exceeds the high one. An empty popup has minimum 1
  // and maximum 0, so the upper bound becomes 1 and the value is 1.
  value_ = std::clamp(value, min_, std::max(min_, max_));
}
void View::setMinimum(std::int32_t minimum) {
  min_ = minimum;
  // Setting the value again pulls it into the new range.
  setValue(value_);
}
void View::setMaximum(std::int32_t maximum) {
  max_ = maximum;
  setValue(value_);
}

// Puts the caret at the end. length_ counts characters while selectionBytes_ counts bytes: one
// two-byte character gives length 1 and byte offset 2.
void View::setText(std::string_view utf8) {
  text_ = utf8;
  length_ = static_cast<std::int32_t>(CountCharacters(text_));
  selection_ = {length_, length_};
  selectionBytes_ = {text_.size(), text_.size()};
}

void View::setSelection(std::int32_t start, std::int32_t end) {
  start = std::clamp(start, 0, length_);
  end = std::clamp(end, 0, length_);
  // A reversed range collapses to a caret at start instead of being swapped.
  if (end < start) end = start;
  selection_ = {start, end};
  // The end offset is counted onward from the start offset, so the text before the selection is
  // walked once.
  const std::size_t from = ByteOffsetOfCharacter(text_, static_cast<std::size_t>(start));
  selectionBytes_ = {from, from + ByteOffsetOfCharacter(std::string_view(text_).substr(from),
                                                        static_cast<std::size_t>(end - start))};
}

// from and to must be the byte offsets of characters start and end, as the selection pair keeps
// them. Replacing characters 1 to 3 of "abcd" with one two-byte character gives length 4 + 1 - 2 =
// 3, with the caret at character 2 and byte 1 + 2 = 3.
void View::replaceText(std::size_t from, std::size_t to, std::int32_t start, std::int32_t end,
                       std::string_view utf8) {
  // The characters around the change stay as they were when the new text is whole
  // characters (it continues nothing before it and leaves nothing open after it) and,
  // for a removal, what follows does not continue a sequence either. Only text with
  // stray bytes needs counting again.
  const bool local = end <= length_ && !HasStrayBytes(utf8) &&
                     (!utf8.empty() || to == text_.size() || !IsContinuationByte(text_[to]));
  const auto inserted = static_cast<std::int32_t>(CountCharacters(utf8));
  text_.replace(from, to - from, utf8);
  const std::int32_t at = start + inserted;
  selection_ = {at, at};
  if (local) {
    length_ += inserted - (end - start);
    selectionBytes_ = {from + utf8.size(), from + utf8.size()};
  } else {
    // Stray bytes can join up: inserting A9 after a lone C3 makes one character, so the length is
    // 1 although the caret's character index is 2. The byte offset is clamped to the end, here 2.
    length_ = static_cast<std::int32_t>(CountCharacters(text_));
    const std::size_t bytes = ByteOffsetOfCharacter(text_, static_cast<std::size_t>(at));
    selectionBytes_ = {bytes, bytes};
  }
}

void View::insertText(std::string_view utf8) {
  replaceText(selectionBytes_.first, selectionBytes_.second, selection_.first, selection_.second,
              utf8);
}

// Removes the selection if there is one; a bare caret is first widened by one character in the
// direction asked. At either end of the text the range stays empty and nothing is removed.
void View::deleteText(bool backwards) {
  auto [start, end] = selection_;
  auto [from, to] = selectionBytes_;
  if (start == end) {
    // Past the end of the text (after stray bytes joined up) there is nothing to remove.
    if (backwards && start > 0) {
      --start;
      // When start is still at or past the end after the step back, from is left alone, so the
      // range has no bytes and just the caret index comes back.
      if (start < length_) from = PreviousCharacterStart(text_, from);
    }
    if (!backwards && end < length_) {
      ++end;
      to += CharacterLength(text_, to);
    }
  }
  replaceText(from, to, start, end, {});
}

// Bounds are in window coordinates, so subviews must be shifted along with their container. moveBy
// calls back into this method, which carries the shift down the whole branch. A change of size
// alone moves nothing.
void View::setBounds(const Rect& bounds) {
  const double dx = bounds.x - bounds_.x, dy = bounds.y - bounds_.y;
  bounds_ = bounds;
  for (auto& child : subviews_) child->moveBy(dx, dy);
}

void View::moveBy(double dx, double dy) {
  setBounds({bounds_.x + dx, bounds_.y + dy, bounds_.width, bounds_.height});
}

void View::setMenu(std::unique_ptr<Menu> menu) {
  menu_ = std::move(menu);
  // The menu gets its owner before menuChanged reads its item count. A null menu leaves a popup
  // with a maximum of 0.
  if (menu_) menu_->setOwner(this);
  menuChanged();
}

void View::menuChanged() {
  // A popup's maximum follows its number of items, and setMaximum also pulls back a value that
  // pointed past the last one.
  if (kind_ != ViewKind::kPopupButton) return;
  setMaximum(menu_ ? menu_->count() : 0);
}

OSStatus View::appendItem(std::string_view utf8, std::int32_t* index) {
  if (kind_ != ViewKind::kComboBox || !cf::IsValidUTF8(utf8)) return paramErr;
  items_.emplace_back(utf8);
  // The index counts from 0, as removeItem expects, unlike popup and tab values.
  if (index) *index = static_cast<std::int32_t>(items_.size() - 1);
  return noErr;
}

OSStatus View::removeItem(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return paramErr;
  // Later items move down by one, so indexes kept by a caller go stale.
  items_.erase(items_.begin() + index);
  return noErr;
}

OSStatus View::setTime(const TimeOfDay& time) {
  // The whole time is checked before it is stored, so a refused time leaves the old one in place.
  if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 ||
      time.second > 59)
    return paramErr;
  time_ = time;
  return noErr;
}

void View::setTabs(std::vector<std::string> titles) {
  tabs_ = std::move(titles);
  // With three tabs the values run from 1 to 3; fewer tabs than before pull the value back.
  setMaximum(static_cast<std::int32_t>(tabs_.size()));
}

void View::setImage(std::string name, std::shared_ptr<const graphics::Image> image) {
  imageName_ = std::move(name);
  image_ = std::move(image);
}

void View::setProperty(OSType creator, OSType tag, std::span<const std::uint8_t> bytes) {
  // Creator and tag together form the key, and setting the same pair again replaces the old bytes.
  properties_[{creator, tag}].assign(bytes.begin(), bytes.end());
}

OSStatus View::getProperty(OSType creator, OSType tag, std::vector<std::uint8_t>* bytes) const {
  auto found = properties_.find({creator, tag});
  if (found == properties_.end()) return errControlPropertyNotFound;
  // With a null bytes a caller can ask whether the property exists.
  if (bytes) *bytes = found->second;
  return noErr;
}

OSStatus View::removeProperty(OSType creator, OSType tag) {
  return properties_.erase({creator, tag}) ? noErr : errControlPropertyNotFound;
}

// Tags with a meaning for this kind of view change its real state; the rest are stored as plain
// bytes. getData tests the same tags and kinds, so what is set through one path is read back
// through the same path.
OSStatus View::setData(OSType tag, std::span<const std::uint8_t> bytes) {
  const bool textual = isTextField() || kind_ == ViewKind::kStaticText;
  // The edit text and static text tags have the same value, so one test covers both.
  if (tag == kControlEditTextTextTag && textual) {
    setText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return noErr;
  }
  if (tag == kControlLittleArrowsIncrementValueTag && kind_ == ViewKind::kLittleArrows) {
    std::int32_t step = 0;
    if (bytes.size() != sizeof(step)) return paramErr;
    // Copied with memcpy because the bytes need not be aligned for an int32.
    std::memcpy(&step, bytes.data(), sizeof(step));
    setIncrement(step);
    return noErr;
  }
  if (tag == kControlClockTimeTag && kind_ == ViewKind::kClock) {
    TimeOfDay t;
    if (bytes.size() != 3 * sizeof(std::int32_t)) return paramErr;
    std::memcpy(&t.hour, bytes.data(), 4);
    std::memcpy(&t.minute, bytes.data() + 4, 4);
    std::memcpy(&t.second, bytes.data() + 8, 4);
    return setTime(t);
  }
  if (tag == kControlEditTextSelectionTag && isTextField()) {
    std::int32_t range[2];
    if (bytes.size() != sizeof(range)) return paramErr;
    std::memcpy(range, bytes.data(), sizeof(range));
    setSelection(range[0], range[1]);
    return noErr;
  }
  if (tag == kControlEditTextPasswordTag && isTextField()) {
    if (bytes.size() != 1) return paramErr;
    password_ = bytes[0] != 0;
    return noErr;
  }
  // A known tag on another kind of view, such as a clock time on a button, also ends up here and
  // is stored unchecked.
  data_[tag].assign(bytes.begin(), bytes.end());
  return noErr;
}

OSStatus View::getData(OSType tag, std::vector<std::uint8_t>* bytes) const {
  if (!bytes) return paramErr;
  const bool textual = isTextField() || kind_ == ViewKind::kStaticText;
  if (tag == kControlEditTextTextTag && textual) {
    bytes->assign(text_.begin(), text_.end());
    return noErr;
  }
  if (tag == kControlLittleArrowsIncrementValueTag && kind_ == ViewKind::kLittleArrows) {
    bytes->resize(sizeof(increment_));
    std::memcpy(bytes->data(), &increment_, sizeof(increment_));
    return noErr;
  }
  if (tag == kControlClockTimeTag && kind_ == ViewKind::kClock) {
    const std::int32_t t[3] = {time_.hour, time_.minute, time_.second};
    bytes->resize(sizeof(t));
    std::memcpy(bytes->data(), t, sizeof(t));
    return noErr;
  }
  if (tag == kControlEditTextSelectionTag && isTextField()) {
    const std::int32_t range[2] = {selection_.first, selection_.second};
    bytes->resize(sizeof(range));
    std::memcpy(bytes->data(), range, sizeof(range));
    return noErr;
  }
  if (tag == kControlEditTextPasswordTag && isTextField()) {
    bytes->assign(1, password_ ? 1 : 0);
    return noErr;
  }
  auto found = data_.find(tag);
  // Reached for a tag that was not set on this view and has no built-in meaning for its kind.
  if (found == data_.end()) return errDataNotSupported;
  *bytes = found->second;
  return noErr;
}

// Searches the view itself, then its subviews in order, so with duplicate identifiers the first in
// tree order wins.
View* View::findByID(ControlID id) {
  if (id_ == id) return this;
  for (auto& child : subviews_)
    if (View* found = child->findByID(id)) return found;
  return nullptr;
}

void View::forEach(const std::function<void(View&)>& visit) {
  visit(*this);
  // Goes by index and reads the size each round, because visit may add subviews and that would
  // invalidate iterators.
  for (std::size_t i = 0; i < subviews_.size(); ++i) subviews_[i]->forEach(visit);
}

void View::setWindowOfTree(Window* window) {
  forEach([window](View& v) { v.window_ = window; });
}

OSStatus CreateView(Window* window, View* container, ViewKind kind, const Rect& bounds,
                    View** view) {
  // owns checks the window by address before anything in it is read.
  if (!window || !view || kind == ViewKind::kContent || !Application::Get().owns(window))
    return paramErr;
  if (!container) container = window->content();
  // The parent chain and the window pointer must agree, so a container from another window is
  // refused.
  if (container->window() != window) return paramErr;
  if (!container->isEmbedder()) return errControlIsNotEmbedder;
  std::unique_ptr<View> made(new View(kind, window));
  made->bounds_ = bounds;
  made->parent_ = container;
  *view = made.get();
  // The container owns the view from here on; *view is a borrowed pointer that lasts until the
  // view is disposed of.
  container->subviews_.push_back(std::move(made));
  return noErr;
}

OSStatus CreateUserPaneControl(Window* window, const Rect& bounds, View** pane) {
  return CreateView(window, nullptr, ViewKind::kUserPane, bounds, pane);
}

OSStatus DisposeView(View* view) {
  // A content view has no parent, so it cannot be disposed of apart from its window.
  if (!view || !view->parent_) return paramErr;
  auto& siblings = view->parent_->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& p) { return p.get() == view; });
  if (it == siblings.end()) return paramErr;
  // Taken out of the list before it is destroyed, so dispose handlers find a consistent list
  // without this view. Its parent pointer is still set.
  std::unique_ptr<View> going = std::move(*it);
  siblings.erase(it);
  going.reset();
  return noErr;
}

OSStatus EmbedView(View* view, View* container) {
  if (!view || !container || !view->parent_) return paramErr;
  if (!container->isEmbedder()) return errControlIsNotEmbedder;
  // Climbs from the container to the root. Meeting view on the way, or at the start, would mean a
  // loop of parents.
  for (const View* v = container; v; v = v->parent_)
    if (v == view) return errCantEmbedIntoSelf;
  if (view->parent_ == container) return noErr;
  auto& siblings = view->parent_->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& p) { return p.get() == view; });
  if (it == siblings.end()) return paramErr;
  // Ownership is moved out first; erasing the entry while it still held the view would destroy it.
  std::unique_ptr<View> moving = std::move(*it);
  siblings.erase(it);
  if (view->window_ != container->window_) {
    // The old window must drop its focus and button pointers to the view and its whole branch
    // before they belong to another window. The focus is cleared without an event.
    if (view->window_) moving->forEach([w = view->window_](View& v) { w->forget(&v); });
    view->setWindowOfTree(container->window_);
  }
  view->parent_ = container;
  container->subviews_.push_back(std::move(moving));
  return noErr;
}

OSStatus FindViewByID(Window* window, ControlID id, View** view) {
  if (!window || !view) return paramErr;
  View* found = window->content()->findByID(id);
  // *view is written only on success, after this test.
  if (!found) return errUnknownControl;
  *view = found;
  return noErr;
}

// ---- Window

Window::Window(std::string name, std::string title, WindowClass windowClass, const Rect& bounds)
    : name_(std::move(name)), title_(std::move(title)), class_(windowClass), bounds_(bounds) {
  content_.reset(new View(ViewKind::kContent, this));
  // The content view starts at 0, 0 because views are placed in window coordinates, whatever the
  // window's own position.
  content_->bounds_ = {0, 0, bounds.width, bounds.height};
}

Window::~Window() {
  // Views ask their window to forget them as they go; keep it whole until they have.
  content_.reset();
}

EventTarget* Window::nextTarget() const {
  return &Application::Get();
}

void Window::setBounds(const Rect& bounds) {
  bounds_ = bounds;
  // The content's size is written directly, so its subviews keep their places and sizes.
  content_->bounds_.width = bounds.width;
  content_->bounds_.height = bounds.height;
}

void Window::show() {
  // Marked visible before the observer runs, so the observer sees the window as shown.
  visible_ = true;
  Application& app = Application::Get();
  if (app.observer_) app.observer_(*this);
}

OSStatus Window::setFocus(View* view) {
  // Null is allowed and clears the focus. Neither the view's kind nor its visibility is tested
  // here.
  if (view && view->window() != this) return paramErr;
  moveFocus(view);
  return noErr;
}

void Window::moveFocus(View* view) {
  // Setting the same focus again sends no events.
  if (focus_ == view) return;
  View* old = focus_;
  // Changed before either view is told, so handlers that ask for the focus get the new one.
  focus_ = view;
  auto tell = [this](View* v, ControlPartCode part) {
    Event e;
    e.eventClass = kEventClassControl;
    e.kind = kEventControlSetFocusPart;
    e.control = v;
    e.part = part;
    e.window = this;
    (void)SendEventToEventTarget(&e, v);
  };
  // A handler may move the focus again or let views go; each is told only while the
  // news is still true.
  if (old && IsEventTargetAlive(old) && old->window() == this && focus_ != old)
    tell(old, kControlFocusNoPart);
  // If the old view's handler moved the focus to a third view, focus_ no longer equals view, and
  // the nested call has already sent its own events.
  if (view && IsEventTargetAlive(view) && focus_ == view) tell(view, kControlEditTextPart);
}

// The order is tree order, parents before their subviews. It is gathered afresh on every call, so
// hidden, disabled or new fields are taken into account.
void Window::advanceFocus(bool backwards) {
  std::vector<View*> fields;
  content_->forEach([&](View& v) {
    if ((v.isTextField() || v.takesFocus()) && v.isVisible() && v.isEnabled() && v.isActive())
      fields.push_back(&v);
  });
  if (fields.empty()) {
    moveFocus(nullptr);
    return;
  }
  auto at = std::find(fields.begin(), fields.end(), focus_);
  // No focus, or a focus on a view outside the list, starts at the first field, or at the last
  // when going backwards.
  if (at == fields.end()) {
    moveFocus(backwards ? fields.back() : fields.front());
  } else if (backwards) {
    // Wraps around: with three fields, going backwards from the first reaches the third.
    moveFocus(at == fields.begin() ? fields.back() : *(at - 1));
  } else {
    moveFocus(at + 1 == fields.end() ? fields.front() : *(at + 1));
  }
}

void Window::forget(View* view) {
  // Plain assignment rather than moveFocus, since the view may be in the middle of its destructor
  // and must not receive a focus event.
  if (focus_ == view) focus_ = nullptr;
  if (defaultButton_ == view) defaultButton_ = nullptr;
  if (cancelButton_ == view) cancelButton_ = nullptr;
}

Window* CreateNewWindow(std::string_view name, std::string_view title, WindowClass windowClass,
                        const Rect& bounds) {
  Application& app = Application::Get();
  // Added at the end, which the searches from the back treat as the front. The application owns
  // the window and the caller gets a borrowed pointer.
  app.windows_.push_back(std::unique_ptr<Window>(
      new Window(std::string(name), std::string(title), windowClass, bounds)));
  return app.windows_.back().get();
}

void DisposeWindow(Window* window) {
  auto& list = Application::Get().windows_;
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == window; });
  // The search compares addresses, so null or an already disposed window is simply not found.
  if (it == list.end()) return;
  // Out of the list before it dies, so owns is false while its views run their dispose handlers.
  // The destructor runs when this function returns, after the regions are forgotten.
  std::unique_ptr<Window> dying = std::move(*it);
  list.erase(it);
  // A later window at the same address must not inherit its regions.
  ForgetMouseTrackingRegions(window);
}

// ---- Application

Application::Application() = default;
Application::~Application() = default;

Application& Application::Get() {
  // Never destroyed: windows may outlive static destruction order in plug-ins.
  static Application* app = new Application;
  return *app;
}

// The front window is the most recently created one that is visible; showing an older window does
// not bring it forward.
Window* Application::frontWindow() const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->isVisible()) return it->get();
  return nullptr;
}

Window* Application::findWindow(std::string_view name) const {
  // When names repeat, the newest window wins, visible or not.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if ((*it)->name() == name) return it->get();
  return nullptr;
}

// Compares addresses without reading the window, so a pointer to a window already gone can be
// tested.
bool Application::owns(const Window* window) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [&](const auto& p) { return p.get() == window; });
}

// Empties the recorded alerts, help requests and beep count; windows and their state are
// untouched.
void Application::clearRecords() {
  alerts_.clear();
  help_.clear();
  beeps_ = 0;
}

}  // namespace toolkit
