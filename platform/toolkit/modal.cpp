/*
 * Runs modal window loops and standard alerts, and passes on requests for help pages. Loops and
 * alerts both get their input from the application's event source and fail with
 * kScriptExhaustedErr when there is none. Alerts and help requests are recorded in lists held by
 * the application before they are carried out, so failed ones leave a record too. The tick waiter,
 * the help viewer and the registered help books live in function-local statics instead, and a book
 * has to be registered before a request for it can succeed.
 */
#include "platform/toolkit/modal.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "platform/graphics/context.h"

namespace toolkit {

struct Records {
  static std::vector<AlertRecord>& Alerts() { return Application::Get().alerts_; }
  static std::vector<HelpRequest>& Help() { return Application::Get().help_; }
};

// Gives an empty string while no button has been recorded as pressed.
std::string AlertRecord::pressedTitle() const {
  switch (pressed) {
    case kAlertStdAlertOKButton:
      return defaultButton;
    case kAlertStdAlertCancelButton:
      return cancelButton;
    case kAlertStdAlertOtherButton:
      return otherButton;
    default:
      return {};
  }
}

OSStatus RunAppModalLoopForWindow(Window* window) {
  Application& app = Application::Get();
  if (!window || !app.owns(window)) return errInvalidWindowRef;
  if (!window->isVisible()) window->show();
  // Counts the loops running on this window, as they may nest; QuitAppModalLoopForWindow refuses a
  // window whose count is 0.
  ++window->modalDepth_;
  // Cleared so that an earlier request can't end this loop before its first action.
  window->quitRequested_ = false;
  OSStatus result = noErr;
  while (!window->quitRequested_) {
    // Fetched anew on each pass, so a source replaced or removed by a handler is noticed.
    EventSource* source = app.eventSource();
    if (!source) {
      result = kScriptExhaustedErr;
      break;
    }
    result = source->nextAction(*window);
    // A handler may have disposed of the window while acting; the loop is over then.
    if (!app.owns(window)) return result;
    if (result != noErr) break;
  }
  // Reached only while the application still owns the window; after disposal these writes would
  // touch a dead object.
  --window->modalDepth_;
  // Clearing the flag here makes one quit request end just the innermost loop on the window.
  window->quitRequested_ = false;
  return result;
}

OSStatus QuitAppModalLoopForWindow(Window* window) {
  if (!window || !Application::Get().owns(window) || window->modalDepth_ == 0)
    return errInvalidWindowRef;
  // Only sets a flag: the loop sees it once the current action has returned.
  window->quitRequested_ = true;
  return noErr;
}

namespace {

// Lays the alert out as a window of its own so it can be looked at like any other.
Window* MakeAlertWindow(const AlertRecord& alert) {
  graphics::TextStyle bold;
  bold.bold = true;
  bold.size = 13;
  graphics::TextStyle plain;
  plain.size = 11;
  // The wider text plus 100 points, kept within 300 and 720: a text of 250 gives 350, one of 150
  // gives 300. The text views take 80 on the left and 16 on the right of that.
  const double width = std::clamp(std::max(graphics::MeasureText(alert.title, bold).width,
                                           graphics::MeasureText(alert.message, plain).width) +
                                      100,
                                  300.0, 720.0);
  Window* w = CreateNewWindow("Alert", alert.title, WindowClass::kAlert, {0, 0, width, 130});
  View* v = nullptr;
  if (CreateView(w, nullptr, ViewKind::kStaticText, {80, 16, width - 96, 20}, &v) == noErr) {
    v->setText(alert.title);
    v->setControlID({FourCC("alrt"), 1});
  }
  if (CreateView(w, nullptr, ViewKind::kStaticText, {80, 42, width - 96, 36}, &v) == noErr) {
    v->setText(alert.message);
    v->setControlID({FourCC("alrt"), 2});
  }
  // Default and cancel buttons are placed from the right edge inwards, the other button at the
  // left. At width 300 with 80-point buttons, the default starts at 204, the edge moves to 192 and
  // cancel starts at 112. A button without a title is skipped and takes no room.
  double right = width - 16;
  const std::string* titles[] = {&alert.defaultButton, &alert.cancelButton, &alert.otherButton};
  for (int i = 0; i < 3; ++i) {
    if (titles[i]->empty()) continue;
    const double bw = std::max(80.0, graphics::MeasureText(*titles[i], plain).width + 24);
    const double x = i == 2 ? 16 : right - bw;
    if (CreateView(w, nullptr, ViewKind::kPushButton, {x, 92, bw, 22}, &v) == noErr) {
      v->setTitle(*titles[i]);
      v->setControlID({FourCC("alrt"), 10 + i});
      if (i == 0) w->setDefaultButton(v);
      if (i == 1) w->setCancelButton(v);
    }
    if (i != 2) right = x - 12;
  }
  return w;
}

}  // namespace

OSStatus RunStandardAlert(AlertType type, std::string_view title, std::string_view message,
                          std::string_view defaultButton, std::string_view cancelButton,
                          std::string_view otherButton, int* itemHit) {
  // Set first, so the caller reads 0 whenever the alert fails.
  if (itemHit) *itemHit = 0;
  AlertRecord record;
  record.type = type;
  record.title = title;
  record.message = message;
  record.defaultButton = defaultButton.empty() ? "OK" : std::string(defaultButton);
  record.cancelButton = cancelButton;
  record.otherButton = otherButton;
  auto& alerts = Records::Alerts();
  alerts.push_back(record);
  // An index rather than a reference, since alerts added while this one is being answered can
  // reallocate the vector.
  const std::size_t index = alerts.size() - 1;

  Application& app = Application::Get();
  Window* window = MakeAlertWindow(record);
  window->show();
  int button = 0;
  OSStatus err =
      app.eventSource() ? app.eventSource()->answerAlert(record, &button) : kScriptExhaustedErr;
  DisposeWindow(window);
  if (err == noErr) {
    // An answer naming a button this alert doesn't show becomes paramErr. The OK button needs no
    // title test because an empty title was replaced with "OK" above.
    const bool exists = (button == kAlertStdAlertOKButton) ||
                        (button == kAlertStdAlertCancelButton && !record.cancelButton.empty()) ||
                        (button == kAlertStdAlertOtherButton && !record.otherButton.empty());
    if (!exists) err = paramErr;
  }
  if (err != noErr) return err;
  // The source may have cleared the records meanwhile.
  if (index < Records::Alerts().size()) Records::Alerts()[index].pressed = button;
  if (itemHit) *itemHit = button;
  return noErr;
}

OSStatus ShowCautionNotice(std::string_view title, std::string_view message) {
  return RunStandardAlert(AlertType::kCaution, title, message, "OK", {}, {}, nullptr);
}

// Adds to the application's count of beeps; no sound is played here.
void SysBeep() {
  ++Application::Get().beeps_;
}

namespace {
TickWaiter& Waiter() {
  static TickWaiter waiter;
  return waiter;
}
}  // namespace

// An installed waiter replaces the real sleep. Otherwise ticks become microseconds, 30 ticks
// giving 500000; the ull constant makes the product 64 bits wide, so large counts don't overflow.
void WaitTicks(std::uint32_t ticks) {
  if (Waiter()) {
    Waiter()(ticks);
    return;
  }
  // A tick is a sixtieth of a second.
  std::this_thread::sleep_for(std::chrono::microseconds(ticks * 1000000ull / 60));
}

void SetTickWaiter(TickWaiter waiter) {
  Waiter() = std::move(waiter);
}

namespace {
// Maps a help book's name to its folder; filled by RegisterHelpBook and read by Request.
std::map<std::string, std::string, std::less<>>& Books() {
  static std::map<std::string, std::string, std::less<>> books;
  return books;
}
HelpViewer& Viewer() {
  static HelpViewer viewer;
  return viewer;
}

OSStatus Request(HelpRequest request) {
  auto found = Books().find(request.book);
  if (found != Books().end()) request.folder = found->second;
  // Recorded after the folder is looked up but before the check, so a request for an unknown book
  // is kept with the error still returned.
  Records::Help().push_back(request);
  if (request.folder.empty()) return kHelpBookNotRegisteredErr;
  // With no viewer set, recording the request counts as success.
  return Viewer() ? Viewer()(request) : noErr;
}
}  // namespace

OSStatus RegisterHelpBook(const cf::Bundle* bundle) {
  if (!bundle) return paramErr;
  const auto* name = cf::Cast<cf::String>(bundle->infoValue("CFBundleHelpBookName"));
  if (!name || name->empty()) return paramErr;
  // Registering the same name again replaces the folder. The path is not checked for existence
  // here.
  Books()[name->str()] = bundle->resourcesPath() + "/Help";
  return noErr;
}

OSStatus GotoHelpPage(std::string_view book, std::string_view page, std::string_view anchor) {
  return Request({std::string(book), std::string(page), std::string(anchor), false, {}});
}

// Differs from GotoHelpPage in leaving the page empty and setting the flag to true.
OSStatus LookupHelpAnchor(std::string_view book, std::string_view anchor) {
  return Request({std::string(book), {}, std::string(anchor), true, {}});
}

OSStatus DisplayBundleHelp(const cf::Bundle* bundle, std::string_view page,
                           std::string_view anchor) {
  if (!bundle) return paramErr;
  const auto* book = cf::Cast<cf::String>(bundle->infoValue("CFBundleHelpBookName"));
  if (!book) return paramErr;
  // A page takes precedence and carries the anchor along; an anchor alone becomes a lookup, and
  // with neither the request names just the book. The bundle is not registered here, so an
  // unregistered book ends in kHelpBookNotRegisteredErr.
  if (!page.empty()) return GotoHelpPage(book->view(), page, anchor);
  if (!anchor.empty()) return LookupHelpAnchor(book->view(), anchor);
  return GotoHelpPage(book->view(), {}, {});
}

void SetHelpViewer(HelpViewer viewer) {
  Viewer() = std::move(viewer);
}

}  // namespace toolkit
