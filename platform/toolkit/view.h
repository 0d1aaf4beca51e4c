// Views, windows and the application: the complete model of what the user sees.
//
// Every view lives in a window, inside the window's content view or inside another view
// that embeds it, and is owned by its container. Bounds are in the coordinates of the
// view's window (origin at the top left of the content), so moving a view moves what it
// embeds along, and embedding a view elsewhere keeps it where it is on screen. Windows
// are owned by the application until DisposeWindow.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/toolkit/events.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/types.h"

namespace toolkit {

class ListView;

enum class ViewKind {
  kContent,  // a window's content view
  kUserPane,
  kPushButton,
  kBevelButton,
  kPopupButton,
  kCheckBox,
  kRadioButton,
  kStaticText,
  kEditText,
  kTabControl,
  kGroupBox,
  kImageView,
  kLittleArrows,  // a pair of arrows stepping the value
  kSlider,
  kComboBox,     // an edit field with a list of texts to choose from
  kClock,        // a time of day
  kDataBrowser,  // a list of items in columns (list_view.h)
};

// The routine a little-arrows control or slider calls while the user holds an arrow or
// drags the thumb, with the part being pressed.
using ControlActionProc = void (*)(View* view, ControlPartCode part);

// The class name of a kind as layouts spell it ("PushButton"); ViewKindFromName is its
// inverse and answers false for a name it does not know.
const char* ViewKindName(ViewKind kind);
bool ViewKindFromName(std::string_view name, ViewKind* kind);

class View final : public EventTarget {
 public:
  ~View() override;

  ViewKind kind() const { return kind_; }
  Window* window() const { return window_; }
  // The container, or null for a window's content view.
  View* parent() const { return parent_; }
  const std::vector<std::unique_ptr<View>>& subviews() const { return subviews_; }
  EventTarget* nextTarget() const override;

  ControlID controlID() const { return id_; }
  void setControlID(ControlID id) { id_ = id; }
  FourCharCode command() const { return command_; }
  void setCommand(FourCharCode command) { command_ = command; }
  // True for the kinds that hold other views (content, user pane, group box, tab control).
  bool isEmbedder() const;
  // True for the kinds the user types into: edit fields and combo boxes.
  bool isTextField() const { return kind_ == ViewKind::kEditText || kind_ == ViewKind::kComboBox; }
  // Whether Tab brings the focus to this view although it is not a text field (views of
  // the system's own classes that take keys).
  bool takesFocus() const { return takesFocus_; }
  void setTakesFocus(bool takes) { takesFocus_ = takes; }

  // Visibility, enabling and activity. The setters change the view's own state; the
  // "is" questions answer for the view as the user sees it, so a view in a hidden or
  // disabled container is hidden or disabled too. Latent states are the view's own.
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  void setVisible(bool visible);
  bool isVisible() const;
  bool isLatentlyVisible() const { return visible_; }
  void enable() { enabled_ = true; }
  void disable() { enabled_ = false; }
  bool isEnabled() const;
  bool isLatentlyEnabled() const { return enabled_; }
  void activate() { active_ = true; }
  void deactivate() { active_ = false; }
  bool isActive() const;
  bool isLatentlyActive() const { return active_; }
  // Asks for the view to be drawn again; counted so tests can see that it was.
  void redraw() { ++redraws_; }
  int redrawCount() const { return redraws_; }

  // The 32-bit value and its range. Setting the value clamps it into [minimum, maximum];
  // setting a bound clamps the value again.
  std::int32_t value() const { return value_; }
  std::int32_t minimum() const { return min_; }
  std::int32_t maximum() const { return max_; }
  void setValue(std::int32_t value);
  void setMinimum(std::int32_t minimum);
  void setMaximum(std::int32_t maximum);

  // The title of buttons, boxes and popups; the text of static and edit text.
  const std::string& title() const { return title_; }
  void setTitle(std::string_view title) { title_ = title; }
  const std::string& text() const { return text_; }
  // Replaces the text and puts the insertion point at its end.
  void setText(std::string_view utf8);
  // The selection of an edit field in characters: [start, end).
  std::pair<std::int32_t, std::int32_t> selection() const { return selection_; }
  // Clamped into the text; start after end selects nothing at end.
  void setSelection(std::int32_t start, std::int32_t end);
  // The selected part of the text (empty for an insertion point). Borrowed; valid until
  // the text changes.
  std::string_view selectedText() const {
    return std::string_view(text_).substr(selectionBytes_.first,
                                          selectionBytes_.second - selectionBytes_.first);
  }
  // Puts text in place of the selection, the insertion point after it (what typing does).
  void insertText(std::string_view utf8);
  // Removes the selection, or the character before (backwards) or after the insertion
  // point when nothing is selected.
  void deleteText(bool backwards);
  bool isPassword() const { return password_; }
  void setPassword(bool password) { password_ = password; }

  const Rect& bounds() const { return bounds_; }
  // Moves and sizes the view; what it embeds moves along by the change of origin.
  void setBounds(const Rect& bounds);
  void moveBy(double dx, double dy);

  // The menu of a popup or bevel button. Borrowed; null when the view has none.
  Menu* menu() const { return menu_.get(); }
  // Gives the view a menu (the view owns it). A popup's maximum becomes its item count
  // and its value is clamped into that range.
  void setMenu(std::unique_ptr<Menu> menu);
  // Popups: after the menu changed, the maximum follows the item count.
  void menuChanged();
  // Bevel buttons: the menu item last chosen (0 for none).
  std::uint16_t menuValue() const { return menuValue_; }
  void setMenuValue(std::uint16_t item) { menuValue_ = item; }

  // Little arrows and sliders: the step of one arrow click (0: none given, a step of 1),
  // and the routine called while an arrow is held or the thumb moves (null for none).
  std::int32_t increment() const { return increment_; }
  void setIncrement(std::int32_t increment) { increment_ = increment < 0 ? 0 : increment; }
  ControlActionProc actionProc() const { return action_; }
  void setActionProc(ControlActionProc proc) { action_ = proc; }

  // The list of a combo box, in order. appendItem gives paramErr for text that is not
  // UTF-8 or a view that is not a combo box, and *index (may be null) the new item's
  // index (from 0); removeItem gives paramErr for an index out of range.
  const std::vector<std::string>& items() const { return items_; }
  [[nodiscard]] OSStatus appendItem(std::string_view utf8, std::int32_t* index = nullptr);
  [[nodiscard]] OSStatus removeItem(std::int32_t index);

  // The time of day of a clock: hour 0-23, minute and second 0-59.
  struct TimeOfDay {
    std::int32_t hour = 0, minute = 0, second = 0;
    bool operator==(const TimeOfDay&) const = default;
  };
  const TimeOfDay& time() const { return time_; }
  // paramErr (and no change) for a time out of range.
  [[nodiscard]] OSStatus setTime(const TimeOfDay& time);

  // The tab titles of a tab control; the maximum follows their count.
  const std::vector<std::string>& tabs() const { return tabs_; }
  void setTabs(std::vector<std::string> titles);

  // The picture of an image view or bevel button: its name (for the record and as a stand-in
  // when nothing decoded) and the decoded picture, if any.
  const std::string& imageName() const { return imageName_; }
  const std::shared_ptr<const graphics::Image>& image() const { return image_; }
  void setImage(std::string name, std::shared_ptr<const graphics::Image> image);

  // The list of a list view (ListViewOf in list_view.h); null for other kinds. Borrowed.
  ListView* listView() const { return list_.get(); }

  // Control properties: bytes the system keeps on a view under (creator, tag).
  void setProperty(OSType creator, OSType tag, std::span<const std::uint8_t> bytes);
  // Copies the property into *bytes. errControlPropertyNotFound when there is none.
  [[nodiscard]] OSStatus getProperty(OSType creator, OSType tag,
                                     std::vector<std::uint8_t>* bytes) const;
  [[nodiscard]] OSStatus removeProperty(OSType creator, OSType tag);
  // The same for plain values (a context pointer, a number): the bytes of *value.
  template <class T>
  void setPropertyValue(OSType creator, OSType tag, const T& value) {
    setProperty(creator, tag, std::span(reinterpret_cast<const std::uint8_t*>(&value), sizeof(T)));
  }
  // errControlPropertyNotFound when missing, paramErr when its size is not that of T.
  template <class T>
  [[nodiscard]] OSStatus getPropertyValue(OSType creator, OSType tag, T* value) const {
    std::vector<std::uint8_t> bytes;
    if (OSStatus err = getProperty(creator, tag, &bytes)) return err;
    if (bytes.size() != sizeof(T) || !value) return paramErr;
    std::memcpy(value, bytes.data(), sizeof(T));
    return noErr;
  }

  // Control data by tag. The text tag carries the text as UTF-8, the selection tag two
  // native int32 (start, end), the password tag one byte; other tags are kept as given.
  // Reading a tag never set gives errDataNotSupported.
  [[nodiscard]] OSStatus setData(OSType tag, std::span<const std::uint8_t> bytes);
  [[nodiscard]] OSStatus getData(OSType tag, std::vector<std::uint8_t>* bytes) const;

  // The first view with this identifier in this view's tree (itself included), depth
  // first in embedding order; null when there is none.
  View* findByID(ControlID id);
  // Every view of the tree, depth first, this one first.
  void forEach(const std::function<void(View&)>& visit);

  // The state of a behaviour that code outside the toolkit gives a plain view (a text
  // view's engine, say), under a code naming the behaviour; replaces any earlier one.
  // The view owns it and frees it as it goes: after its subviews, while its handlers
  // are still installed.
  void setBehaviorState(OSType kind, std::shared_ptr<void> state) {
    behaviorKind_ = kind;
    behavior_ = std::move(state);
  }
  // The state kept under kind, or null. Borrowed.
  void* behaviorState(OSType kind) const {
    return behavior_ && behaviorKind_ == kind ? behavior_.get() : nullptr;
  }

 private:
  friend class Window;
  friend OSStatus EmbedView(View*, View*);
  friend OSStatus DisposeView(View*);
  friend OSStatus CreateView(Window*, View*, ViewKind, const Rect&, View**);
  View(ViewKind kind, Window* window);
  void setWindowOfTree(Window* window);
  // Puts utf8 in place of bytes [from, to), which hold characters [start, end), and the
  // insertion point after it.
  void replaceText(std::size_t from, std::size_t to, std::int32_t start, std::int32_t end,
                   std::string_view utf8);

  ViewKind kind_;
  Window* window_;
  View* parent_ = nullptr;
  std::vector<std::unique_ptr<View>> subviews_;
  ControlID id_;
  FourCharCode command_ = 0;
  Rect bounds_;
  bool visible_ = true, enabled_ = true, active_ = true, password_ = false, takesFocus_ = false;
  int redraws_ = 0;
  std::int32_t value_ = 0, min_ = 0, max_ = 0;
  std::string title_, text_;
  std::pair<std::int32_t, std::int32_t> selection_{0, 0};
  // What the character counts above come to in bytes: the length of text_ in characters
  // and the byte offsets of the selection, kept along so an edit costs what it changes.
  std::int32_t length_ = 0;
  std::pair<std::size_t, std::size_t> selectionBytes_{0, 0};
  std::unique_ptr<Menu> menu_;
  std::uint16_t menuValue_ = 0;
  std::int32_t increment_ = 0;
  ControlActionProc action_ = nullptr;
  std::vector<std::string> items_;
  TimeOfDay time_;
  std::vector<std::string> tabs_;
  std::string imageName_;
  std::shared_ptr<const graphics::Image> image_;
  std::map<std::pair<OSType, OSType>, std::vector<std::uint8_t>> properties_;
  std::map<OSType, std::vector<std::uint8_t>> data_;
  std::shared_ptr<ListView> list_;
  OSType behaviorKind_ = 0;
  std::shared_ptr<void> behavior_;  // last, so it goes first
};

// Makes a view of kind with bounds (window coordinates) inside container, or inside the
// window's content view when container is null. *view receives it (borrowed). paramErr
// for no window, a container of another window or no out argument;
// errControlIsNotEmbedder when the container holds no views.
[[nodiscard]] OSStatus CreateView(Window* window, View* container, ViewKind kind,
                                  const Rect& bounds, View** view);
// A user pane (it embeds other views) in the window's content view.
[[nodiscard]] OSStatus CreateUserPaneControl(Window* window, const Rect& bounds, View** pane);
// Moves view into container, keeping its bounds, also from another window. paramErr for
// a null argument or a content view; errControlIsNotEmbedder; errCantEmbedIntoSelf when
// container is view or lies inside it.
[[nodiscard]] OSStatus EmbedView(View* view, View* container);
// Removes view from its container and destroys it with what it embeds; pointers to them
// are invalid afterwards. paramErr for a null view or a content view.
[[nodiscard]] OSStatus DisposeView(View* view);
// Finds a view by identifier in a window. errUnknownControl when it has none.
[[nodiscard]] OSStatus FindViewByID(Window* window, ControlID id, View** view);

enum class WindowClass { kDocument, kMovableModal, kSheet, kAlert };

class Window final : public EventTarget {
 public:
  ~Window() override;
  EventTarget* nextTarget() const override;

  const std::string& name() const { return name_; }  // its name in its layout
  const std::string& title() const { return title_; }
  void setTitle(std::string_view title) { title_ = title; }
  WindowClass windowClass() const { return class_; }
  // The size of the content (its origin is where the window stands on screen).
  const Rect& bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  View* content() const { return content_.get(); }

  bool isVisible() const { return visible_; }
  // Showing tells the application's observers (screenshots, the scripted user).
  void show();
  void hide() { visible_ = false; }

  View* defaultButton() const { return defaultButton_; }
  View* cancelButton() const { return cancelButton_; }
  void setDefaultButton(View* button) { defaultButton_ = button; }
  void setCancelButton(View* button) { cancelButton_ = button; }

  // The view with the keyboard focus, or null.
  View* focus() const { return focus_; }
  // paramErr for a view of another window; null clears the focus. When the focus moves,
  // the view losing it gets a focus event with kControlFocusNoPart, then the view gaining
  // it one with kControlEditTextPart.
  [[nodiscard]] OSStatus setFocus(View* view);
  // Moves the focus to the next (or previous) visible, enabled text field or view that
  // takes the focus, wrapping.
  void advanceFocus(bool backwards);

  bool isInModalLoop() const { return modalDepth_ > 0; }

 private:
  friend class Application;
  friend class View;
  friend Window* CreateNewWindow(std::string_view, std::string_view, WindowClass, const Rect&);
  friend OSStatus RunAppModalLoopForWindow(Window*);
  friend OSStatus QuitAppModalLoopForWindow(Window*);
  friend OSStatus EmbedView(View*, View*);
  Window(std::string name, std::string title, WindowClass windowClass, const Rect& bounds);
  void forget(View* view);  // a view of this window is going away or leaving it
  void moveFocus(View* view);

  std::string name_, title_;
  WindowClass class_;
  Rect bounds_;
  bool visible_ = false;
  std::unique_ptr<View> content_;
  View* defaultButton_ = nullptr;
  View* cancelButton_ = nullptr;
  View* focus_ = nullptr;
  int modalDepth_ = 0;
  bool quitRequested_ = false;
};

// A new, hidden window owned by the application. name is how scripts and layouts know it.
Window* CreateNewWindow(std::string_view name, std::string_view title, WindowClass windowClass,
                        const Rect& bounds);
// Destroys the window and its views; pointers to them are invalid afterwards. A null or
// unknown window is ignored.
void DisposeWindow(Window* window);

class EventSource;

enum class AlertType { kStop, kNote, kCaution, kPlain };

// Button numbers of alerts, as RunStandardAlert reports them.
inline constexpr int kAlertStdAlertOKButton = 1;
inline constexpr int kAlertStdAlertCancelButton = 2;
inline constexpr int kAlertStdAlertOtherButton = 3;

struct AlertRecord {
  AlertType type = AlertType::kCaution;
  std::string title, message;
  std::string defaultButton, cancelButton, otherButton;  // empty: the alert has no such button
  int pressed = 0;                                       // a button number, 0 while unanswered
  // The title of the button pressed.
  std::string pressedTitle() const;
};

// One request to the help system.
struct HelpRequest {
  std::string book;     // the help book's name
  std::string page;     // a path inside the book; empty for the start page or an anchor lookup
  std::string anchor;   // empty for none
  bool lookup = false;  // an anchor looked up in the whole book
  std::string folder;   // where the registered book lives; empty when it is not registered
};

// The application: the end of every event chain, owner of the windows, and the record
// of what the user was shown (alerts, beeps, help requests).
class Application final : public EventTarget {
 public:
  static Application& Get();
  EventTarget* nextTarget() const override { return nullptr; }

  // Every window, oldest first. Borrowed.
  const std::vector<std::unique_ptr<Window>>& windows() const { return windows_; }
  // The frontmost visible window: the newest of the visible ones, or null.
  Window* frontWindow() const;
  // The window with this name, newest first; null when none.
  Window* findWindow(std::string_view name) const;
  bool owns(const Window* window) const;

  // Who plays the user inside modal loops and alerts. Not owned; null for none, in which
  // case a modal loop ends at once with kScriptExhaustedErr.
  EventSource* eventSource() const { return source_; }
  void setEventSource(EventSource* source) { source_ = source; }

  // Called whenever a window is shown, so a host can take pictures of it. Empty for none.
  using WindowObserver = std::function<void(Window&)>;
  void setWindowObserver(WindowObserver observer) { observer_ = std::move(observer); }

  const std::vector<AlertRecord>& alerts() const { return alerts_; }
  int beepCount() const { return beeps_; }
  const std::vector<HelpRequest>& helpRequests() const { return help_; }
  // Forgets the alerts, beeps and help requests recorded so far.
  void clearRecords();

 private:
  friend Window* CreateNewWindow(std::string_view, std::string_view, WindowClass, const Rect&);
  friend void DisposeWindow(Window*);
  friend class Window;
  friend void SysBeep();
  friend struct Records;
  Application();
  ~Application() override;
  std::vector<std::unique_ptr<Window>> windows_;
  EventSource* source_ = nullptr;
  WindowObserver observer_;
  int beeps_ = 0;
  std::vector<AlertRecord> alerts_;
  std::vector<HelpRequest> help_;
};

}  // namespace toolkit
