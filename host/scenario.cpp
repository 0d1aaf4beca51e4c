#include "host/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"

namespace host {

namespace {

using toolkit::ControlID;
using toolkit::Rect;
using toolkit::ScriptAction;
using toolkit::View;
using toolkit::ViewKind;
using toolkit::Window;

constexpr OSType kHostSignature = FourCC("pdeh");
constexpr OSType kPaneSignature = FourCC("pdeP");
constexpr char kDialogName[] = "Print";
constexpr char kHostPaneTitle[] = "Copies & Pages";
const std::vector<std::string> kHostVerbs = {"show", "panel", "print", "cancel"};

struct Pane {
  LoadedPlugIn* plugin = nullptr;  // null for the dialog's own pane
  print::PMPDEContext context = nullptr;
  std::string title;
  View* view = nullptr;
};

enum class Outcome { kNone, kPrinted, kCancelled };

class PrintDialog {
 public:
  PrintDialog(print::Session& session, ScenarioResult* result)
      : session_(session), result_(result) {}
  ~PrintDialog() { toolkit::DisposeWindow(window_); }

  // Runs Prologue for each plug-in (those that fail are left out) and builds the window
  // with a pane for each; then Initialize and Sync(read).
  OSStatus build(const std::vector<LoadedPlugIn*>& plugins);
  // Closes the shown pane and ends every plug-in, writing the ticket first when printed.
  void finish(bool write);
  OSStatus showPane(std::size_t index);

  Window* window() const { return window_; }
  View* popup() const { return popup_; }
  View* printButton() const { return print_; }
  View* cancelButton() const { return cancel_; }
  const Pane& shown() const { return panes_[shown_]; }
  const std::vector<Pane>& panes() const { return panes_; }
  Outcome outcome() const { return outcome_; }

 private:
  static OSStatus Commands(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data);
  static OSStatus PopupHit(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data);
  OSStatus note(const Pane& pane, const char* step, OSStatus err) {
    result_->log.push_back(pane.title + ": " + step + ": " + std::to_string(err));
    return err;
  }
  View* make(ViewKind kind, const Rect& r, ControlID id, View* in = nullptr) {
    View* v = nullptr;
    if (toolkit::CreateView(window_, in, kind, r, &v) != noErr) return nullptr;
    v->setControlID(id);
    return v;
  }

  print::Session& session_;
  ScenarioResult* result_;
  Window* window_ = nullptr;
  View* popup_ = nullptr;
  View* print_ = nullptr;
  View* cancel_ = nullptr;
  std::vector<Pane> panes_;
  std::size_t shown_ = 0;
  Outcome outcome_ = Outcome::kNone;
};

OSStatus PrintDialog::Commands(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data) {
  auto* d = static_cast<PrintDialog*>(data);
  if (e->command == toolkit::kHICommandOK || e->command == toolkit::kHICommandCancel) {
    d->outcome_ = e->command == toolkit::kHICommandOK ? Outcome::kPrinted : Outcome::kCancelled;
    return toolkit::QuitAppModalLoopForWindow(d->window_);
  }
  return toolkit::eventNotHandledErr;
}

OSStatus PrintDialog::PopupHit(toolkit::EventHandlerCallRef, toolkit::Event*, void* data) {
  auto* d = static_cast<PrintDialog*>(data);
  const std::int32_t item = d->popup_->value();
  if (item < 1 || static_cast<std::size_t>(item) > d->panes_.size()) return noErr;
  return d->showPane(static_cast<std::size_t>(item - 1));
}

OSStatus PrintDialog::build(const std::vector<LoadedPlugIn*>& plugins) {
  double paneWidth = 480, paneHeight = 300;
  panes_.push_back({nullptr, nullptr, kHostPaneTitle, nullptr});
  for (LoadedPlugIn* plugin : plugins) {
    const print::PlugInIntfVTable& ops = *plugin->interface()->vtable;
    Pane pane{plugin, nullptr, plugin->bundle().identifier(), nullptr};
    if (!ops.Prologue) continue;
    OSType creator = 0;
    const cf::String* kind = nullptr;
    const cf::String* title = nullptr;
    std::uint32_t maxH = 0, maxV = 0;
    const OSStatus err = ops.Prologue(&pane.context, &creator, &kind, &title, &maxH, &maxV);
    // The title is the dialog's copy to release; the kind stays the extension's.
    cf::Ref<const cf::String> ownedTitle = cf::Ref<const cf::String>::Adopt(title);
    if (title && !title->empty()) pane.title = title->str();
    if (note(pane, "Prologue", err) != noErr) continue;
    paneWidth = std::max(paneWidth, std::min(1200.0, static_cast<double>(maxH)));
    paneHeight = std::max(paneHeight, std::min(900.0, static_cast<double>(maxV)));
    panes_.push_back(std::move(pane));
  }

  const double width = paneWidth + 40;
  const double buttons = 80 + paneHeight + 16;
  window_ = toolkit::CreateNewWindow(kDialogName, kDialogName, toolkit::WindowClass::kMovableModal,
                                     {0, 0, width, buttons + 38});
  if (View* label = make(ViewKind::kStaticText, {20, 14, 64, 20}, {kHostSignature, 10}))
    label->setText("Printer:");
  if (View* name = make(ViewKind::kStaticText, {88, 14, width - 108, 20}, {kHostSignature, 11}))
    name->setText(session_.currentPrinter() ? session_.currentPrinter()->name : "");
  popup_ = make(ViewKind::kPopupButton, {20, 44, 260, 22}, {kHostSignature, 1});
  auto menu = std::make_unique<toolkit::Menu>();
  for (const Pane& pane : panes_) menu->appendItem(pane.title);
  popup_->setMenu(std::move(menu));
  popup_->setValue(1);
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    const ControlID id = i == 0 ? ControlID{kHostSignature, 100}
                                : ControlID{kPaneSignature, static_cast<std::int32_t>(i)};
    panes_[i].view = make(ViewKind::kUserPane, {20, 80, paneWidth, paneHeight}, id);
    if (i > 0) panes_[i].view->hide();
  }
  if (View* copies =
          make(ViewKind::kStaticText, {30, 92, 60, 20}, {kHostSignature, 101}, panes_[0].view))
    copies->setText("Copies:");
  if (View* field =
          make(ViewKind::kEditText, {94, 90, 60, 22}, {kHostSignature, 102}, panes_[0].view))
    field->setText("1");
  if (View* help = make(ViewKind::kPushButton, {20, buttons, 28, 22}, {kHostSignature, 4})) {
    help->setTitle("?");
    help->setCommand(toolkit::kHICommandHelp);
  }
  cancel_ = make(ViewKind::kPushButton, {width - 200, buttons, 84, 22}, {kHostSignature, 3});
  cancel_->setTitle("Cancel");
  cancel_->setCommand(toolkit::kHICommandCancel);
  print_ = make(ViewKind::kPushButton, {width - 104, buttons, 84, 22}, {kHostSignature, 2});
  print_->setTitle("Print");
  print_->setCommand(toolkit::kHICommandOK);
  window_->setDefaultButton(print_);
  window_->setCancelButton(cancel_);
  if (OSStatus err = toolkit::InstallEventHandler(
          window_, Commands, {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, this,
          nullptr))
    return err;
  if (OSStatus err = toolkit::InstallEventHandler(
          popup_, PopupHit, {{toolkit::kEventClassControl, toolkit::kEventControlHit}}, this,
          nullptr))
    return err;

  // A plug-in whose Initialize fails is ended at once and its pane stays empty.
  for (std::size_t i = 1; i < panes_.size(); ++i) {
    Pane& pane = panes_[i];
    const print::PlugInIntfVTable& ops = *pane.plugin->interface()->vtable;
    print::PMPDEFlags flags = 0;
    if (ops.Initialize &&
        note(pane, "Initialize",
             ops.Initialize(pane.context, &flags, nullptr, pane.view, &session_)) != noErr) {
      if (ops.Terminate) note(pane, "Terminate", ops.Terminate(pane.context, noErr));
      pane.plugin = nullptr;
      continue;
    }
    if (ops.Sync) note(pane, "Sync(read)", ops.Sync(pane.context, &session_, 1));
  }
  return noErr;
}

OSStatus PrintDialog::showPane(std::size_t index) {
  if (index >= panes_.size() || index == shown_) return noErr;
  Pane& old = panes_[shown_];
  if (old.plugin && old.plugin->interface()->vtable->Close)
    note(old, "Close", old.plugin->interface()->vtable->Close(old.context));
  old.view->hide();
  shown_ = index;
  popup_->setValue(static_cast<std::int32_t>(index + 1));
  Pane& pane = panes_[index];
  pane.view->show();
  if (pane.plugin && pane.plugin->interface()->vtable->Open)
    return note(pane, "Open", pane.plugin->interface()->vtable->Open(pane.context));
  return noErr;
}

void PrintDialog::finish(bool write) {
  Pane& current = panes_[shown_];
  if (current.plugin && current.plugin->interface()->vtable->Close)
    note(current, "Close", current.plugin->interface()->vtable->Close(current.context));
  for (Pane& pane : panes_) {
    if (!pane.plugin) continue;
    const print::PlugInIntfVTable& ops = *pane.plugin->interface()->vtable;
    if (write && ops.Sync) note(pane, "Sync(write)", ops.Sync(pane.context, &session_, 0));
  }
  for (Pane& pane : panes_) {
    if (!pane.plugin) continue;
    const print::PlugInIntfVTable& ops = *pane.plugin->interface()->vtable;
    if (ops.Terminate) note(pane, "Terminate", ops.Terminate(pane.context, noErr));
    pane.plugin = nullptr;
  }
}

// Pictures of windows, numbered in the order they were taken.
class Camera {
 public:
  Camera(std::string folder, ScenarioResult* result)
      : folder_(std::move(folder)), result_(result) {}
  void shoot(Window& window) {
    if (folder_.empty()) return;
    std::string name;
    for (const char c : window.name())
      name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    char number[16];
    std::snprintf(number, sizeof number, "%03d-", ++count_);
    const std::string path = folder_ + "/" + number + name + ".png";
    if (toolkit::WriteWindowPNG(&window, path) == noErr) {
      result_->screenshots.push_back(path);
    } else {
      std::fprintf(stderr, "pdehost: %s: the picture cannot be written\n", path.c_str());
    }
  }

 private:
  std::string folder_;
  ScenarioResult* result_;
  int count_ = 0;
};

// The scripted user with the dialog's own verbs.
class ScenarioPlayer final : public toolkit::EventSource {
 public:
  ScenarioPlayer(toolkit::ScriptedUser& user, PrintDialog& dialog, Camera& camera)
      : user_(user), dialog_(dialog), camera_(camera) {}

  OSStatus nextAction(Window& window) override {
    if (user_.failureStatus() != noErr) return user_.failureStatus();
    const ScriptAction* next = user_.peek();
    if (next && ClosesWindows(next->verb)) camera_.shoot(window);
    if (!next || toolkit::IsToolkitVerb(next->verb)) return user_.nextAction(window);
    if (&window != dialog_.window() || (!next->window.empty() && next->window != kDialogName))
      return user_.fail(next->line, toolkit::kScriptMismatchErr,
                        next->verb + " is an action of the print dialog, but window \"" +
                            window.name() + "\" is in front");
    const ScriptAction& a = user_.take();
    const OSStatus err = perform(a);
    if (err == noErr && (a.verb == "show" || a.verb == "panel") &&
        toolkit::Application::Get().owns(&window))
      camera_.shoot(window);
    return err;
  }
  OSStatus answerAlert(const toolkit::AlertRecord& alert, int* button) override {
    return user_.answerAlert(alert, button);
  }

 private:
  static bool ClosesWindows(const std::string& verb) {
    return verb == "click" || verb == "key" || verb == "close" || verb == "print" ||
           verb == "cancel";
  }
  OSStatus done(const ScriptAction& a, OSStatus err, const std::string& doing) {
    if (err == noErr || user_.failureStatus() != noErr) return user_.failureStatus();
    if (err == toolkit::errControlDisabled)
      return user_.fail(a.line, err, doing + ": it is disabled");
    return user_.fail(a.line, err, doing + " failed (" + std::to_string(err) + ")");
  }
  OSStatus perform(const ScriptAction& a) {
    if (a.verb == "print") return done(a, toolkit::ClickView(dialog_.printButton()), "print");
    if (a.verb == "cancel") return done(a, toolkit::ClickView(dialog_.cancelButton()), "cancel");
    const std::string& title = a.words[0].text;
    if (a.verb == "show") {
      const std::uint16_t item = dialog_.popup()->menu()->findItemByText(title);
      if (item == 0) {
        std::string names;
        for (const auto& pane : dialog_.panes()) names += (names.empty() ? "" : ", ") + pane.title;
        return user_.fail(a.line, toolkit::errUnknownControl,
                          "the print dialog has no pane \"" + title + "\" (it has " + names + ")");
      }
      return done(a, toolkit::ChooseMenuItem(dialog_.popup(), item), "show \"" + title + "\"");
    }
    // panel: the first popup of the shown pane that offers the panel.
    View* chooser = nullptr;
    dialog_.shown().view->forEach([&](View& v) {
      if (!chooser && v.isVisible() && v.kind() == ViewKind::kPopupButton && v.menu() &&
          v.menu()->findItemByText(title))
        chooser = &v;
    });
    if (!chooser)
      return user_.fail(
          a.line, toolkit::errUnknownControl,
          "the pane \"" + dialog_.shown().title + "\" has no panel \"" + title + "\"");
    return done(a, toolkit::ChooseMenuItem(chooser, chooser->menu()->findItemByText(title)),
                "panel \"" + title + "\"");
  }

  toolkit::ScriptedUser& user_;
  PrintDialog& dialog_;
  Camera& camera_;
};

// The words of the dialog's verbs; a message when they do not fit.
std::string CheckHostWords(const ScriptAction& a) {
  if (a.verb == "show" || a.verb == "panel")
    return a.words.size() == 1 && a.words[0].kind != toolkit::ScriptWord::kID
               ? ""
               : a.verb + " takes a title: " + a.verb + " \"Title\"";
  if (a.verb == "print" || a.verb == "cancel")
    return a.words.empty() ? "" : a.verb + " takes no words";
  return "";
}

}  // namespace

OSStatus RunScenario(const std::vector<LoadedPlugIn*>& plugins, print::Session& session,
                     std::string_view scenario, const ScenarioOptions& options,
                     ScenarioResult* result) {
  if (!result) return paramErr;
  std::vector<ScriptAction> actions;
  if (OSStatus err =
          toolkit::ParseScript(scenario, options.file, kHostVerbs, &actions, &result->failure))
    return err;
  for (const auto& a : actions) {
    if (std::string why = CheckHostWords(a); !why.empty()) {
      result->failure = options.file + ":" + std::to_string(a.line) + ": " + why;
      return paramErr;
    }
  }
  if (!options.screenshotsDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshotsDir, ec);
  }

  toolkit::Application& app = toolkit::Application::Get();
  Camera camera(options.screenshotsDir, result);
  app.setWindowObserver([&](Window& w) { camera.shoot(w); });
  toolkit::ScriptedUser user(options.file, std::move(actions));
  PrintDialog dialog(session, result);
  ScenarioPlayer player(user, dialog, camera);
  app.setEventSource(&player);

  OSStatus err = dialog.build(plugins);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(dialog.window());
  if (err == noErr && !user.done())
    err = user.fail(user.peek()->line, toolkit::kScriptMismatchErr,
                    "the print dialog was closed before this action");
  if (err != noErr && user.failure().empty())
    (void)user.fail(0, err, "the print dialog ended with " + std::to_string(err));
  result->printed = err == noErr && dialog.outcome() == Outcome::kPrinted;
  dialog.finish(result->printed);
  result->failure = user.failure();
  app.setEventSource(nullptr);
  app.setWindowObserver(nullptr);
  return err;
}

}  // namespace host
