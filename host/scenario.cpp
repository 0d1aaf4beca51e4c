/*
 * Plays a script of user actions into a modal print dialog and reduces the run to one status and
 * one failure text. RunScenario checks the whole script before the dialog is built, then lends the
 * application an event source and a window observer until it returns. The modal loop asks
 * ScenarioPlayer for actions; it performs the host's verbs itself and leaves the toolkit's verbs
 * to the ScriptedUser. Player and observer share one Camera, whose write error stays set and is
 * collected at the next action or after the loop.
 */
#include "host/scenario.h"

#include "host/output_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "host/print_dialog.h"
#include "platform/cf/file_io.h"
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

constexpr char kDialogName[] = "Print";
// A verb added here also needs its word check in CheckHostWords and a branch in perform, which
// treats whatever is not print, cancel or show as panel.
const std::vector<std::string> kHostVerbs = {"show", "panel", "print", "cancel"};

// Pictures of windows, numbered in the order they were taken. A picture that cannot be
// written fails the run.
class Camera {
 public:
  Camera(std::string folder, ScenarioResult* result)
      : folder_(std::move(folder)), result_(result) {}
  // After the first failed write this does nothing, so err_ and why_ keep describing that failure
  // and no later picture is tried.
  void shoot(Window& window) {
    if (folder_.empty() || err_ != noErr) return;
    std::string name;
    // Other characters become '_', so a window "Page 1/2" gives "Page_1_2" and a slash cannot add
    // a folder to the path. The cast matters because isalnum is undefined for negative char
    // values.
    for (const char c : window.name())
      name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    char number[16];
    std::snprintf(number, sizeof number, "%03d-", ++count_);
    const std::string path = folder_ + "/" + number + name + ".png";
    err_ = toolkit::WriteWindowPNG(&window, path);
    if (err_ == noErr)
      result_->screenshots.push_back(path);
    else
      why_ = cf::OutputErrorText(path, err_);
  }
  // The first picture that could not be written, or noErr.
  OSStatus error() const { return err_; }
  const std::string& why() const { return why_; }

 private:
  std::string folder_;
  // Borrowed: the result has to outlive the camera.
  ScenarioResult* result_;
  int count_ = 0;
  OSStatus err_ = noErr;
  std::string why_;
};

// The scripted user with the dialog's own verbs.
class ScenarioPlayer final : public toolkit::EventSource {
 public:
  ScenarioPlayer(toolkit::ScriptedUser& user, PrintDialog& dialog, Camera& camera)
      : user_(user), dialog_(dialog), camera_(camera) {}

  // An earlier failure is returned again before anything else, so no action is performed once the
  // run has failed.
  OSStatus nextAction(Window& window) override {
    if (user_.failureStatus() != noErr) return user_.failureStatus();
    if (camera_.error() != noErr) return user_.fail(0, camera_.error(), camera_.why());
    const ScriptAction* next = user_.peek();
    // The picture comes before the action because the window may be gone afterwards.
    if (next && ClosesWindows(next->verb)) camera_.shoot(window);
    // The action was only peeked at, so user_.nextAction still finds it. It also decides what
    // happens when the script has run out.
    if (!next || toolkit::IsToolkitVerb(next->verb)) return user_.nextAction(window);
    // The host's verbs press parts of the dialog, so its window must be the one asking, and a
    // window named in the script must be "Print". A mismatch fails before the action is taken.
    if (&window != dialog_.window() || (!next->window.empty() && next->window != kDialogName))
      return user_.fail(next->line, toolkit::kScriptMismatchErr,
                        next->verb + " is an action of the print dialog, but window \"" +
                            window.name() + "\" is in front");
    const ScriptAction& a = user_.take();
    const OSStatus err = perform(a);
    // These verbs change what the window shows, so they are pictured afterwards. The window is
    // looked up by address first, since the action may have closed it.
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
  // A failure already recorded while the action ran wins over err, so its line and text are not
  // overwritten.
  OSStatus done(const ScriptAction& a, OSStatus err, const std::string& doing) {
    if (err == noErr || user_.failureStatus() != noErr) return user_.failureStatus();
    if (err == toolkit::errControlDisabled)
      return user_.fail(a.line, err, doing + ": it is disabled");
    return user_.fail(a.line, err, doing + " failed: " + cf::StatusString(err));
  }
  OSStatus perform(const ScriptAction& a) {
    if (a.verb == "print") return done(a, toolkit::ClickView(dialog_.printButton()), "print");
    if (a.verb == "cancel") return done(a, toolkit::ClickView(dialog_.cancelButton()), "cancel");
    // CheckHostWords has guaranteed exactly one word for show and panel. Print and cancel have
    // none, so they must be handled above this line.
    const std::string& title = a.words[0].text;
    if (a.verb == "show") {
      // Item numbers start at 1; 0 means no item has that title.
      const std::uint16_t item = dialog_.paneMenu()->menu()->findItemByText(title);
      if (item == 0)
        return user_.fail(
            a.line, toolkit::errUnknownControl,
            "the print dialog has no pane \"" + title + "\" (it has " + dialog_.paneTitles() + ")");
      return done(a, toolkit::ChooseMenuItem(dialog_.paneMenu(), item), "show \"" + title + "\"");
    }
    // panel: the first popup of the shown pane that offers the panel.
    View* chooser = nullptr;
    const std::size_t shown = dialog_.shownPane();
    // The walk goes on after a match, so the test of chooser is what keeps the first one.
    dialog_.paneView(shown)->forEach([&](View& v) {
      if (!chooser && v.isVisible() && v.kind() == ViewKind::kPopupButton && v.menu() &&
          v.menu()->findItemByText(title))
        chooser = &v;
    });
    if (!chooser) {
      // The panels there are: the items of the pane's first visible popup.
      std::string names;
      dialog_.paneView(shown)->forEach([&](View& v) {
        // Once a popup has given names the later ones are skipped. A popup holding only separators
        // gives none, so the next visible one is tried.
        if (!names.empty() || !v.isVisible() || v.kind() != ViewKind::kPopupButton || !v.menu())
          return;
        for (std::uint16_t i = 1; i <= v.menu()->count(); ++i)
          if (!v.menu()->item(i)->separator)
            names += (names.empty() ? "" : ", ") + v.menu()->item(i)->text;
      });
      return user_.fail(a.line, toolkit::errUnknownControl,
                        "the pane \"" + dialog_.paneTitle(shown) + "\" has no panel \"" + title +
                            "\"" + (names.empty() ? "" : " (it has " + names + ")"));
    }
    return done(a, toolkit::ChooseMenuItem(chooser, chooser->menu()->findItemByText(title)),
                "panel \"" + title + "\"");
  }

  toolkit::ScriptedUser& user_;
  PrintDialog& dialog_;
  Camera& camera_;
};

// Makes the folder of the pictures, without the pictures an earlier run left there
// ("001-Print.png" ...), so old pictures never sit beside new ones. Other files stay.
OSStatus PrepareScreenshotFolder(const std::string& folder, std::string* why) {
  return PrepareOutputFolder(
      folder,
      [](const std::string& name) {
        // The length is tested first, which makes the four indexes valid. "001-.png" has 8
        // characters and is kept; "001-Print.png" has 13 and matches.
        return name.size() > 8 && std::isdigit(static_cast<unsigned char>(name[0])) &&
               std::isdigit(static_cast<unsigned char>(name[1])) &&
               std::isdigit(static_cast<unsigned char>(name[2])) && name[3] == '-' &&
               name.ends_with(".png");
      },
      "the pictures'", why);
}

// The words of the dialog's verbs; a message when they do not fit.
std::string CheckHostWords(const ScriptAction& a) {
  // The count is tested before words[0] is read. A word of kind kID is refused because the verbs
  // look items up by title.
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
  // Checking every action up front means a bad last line fails the run before the first action is
  // played.
  for (const auto& a : actions) {
    if (std::string why = CheckHostWords(a); !why.empty()) {
      result->failure = options.file + ":" + std::to_string(a.line) + ": " + why;
      return paramErr;
    }
  }
  // This comes after the script checks, so a script that is refused leaves the pictures of the
  // previous run in place.
  if (!options.screenshotsDir.empty()) {
    if (OSStatus err = PrepareScreenshotFolder(options.screenshotsDir, &result->failure))
      return err;
  }

  toolkit::Application& app = toolkit::Application::Get();
  Camera camera(options.screenshotsDir, result);
  app.setWindowObserver([&](Window& w) { camera.shoot(w); });
  toolkit::ScriptedUser user(options.file, std::move(actions));
  PrintDialog dialog(session, &result->log);
  ScenarioPlayer player(user, dialog, camera);
  app.setEventSource(&player);

  OSStatus err = dialog.build(plugins);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(dialog.window());
  // The player reports a camera error only when asked for another action, so one from the last
  // action is picked up here.
  if (err == noErr && camera.error() != noErr) err = user.fail(0, camera.error(), camera.why());
  if (err == noErr && !user.done())
    err = user.fail(user.peek()->line, toolkit::kScriptMismatchErr,
                    "the print dialog was closed before this action");
  // The error came from the dialog rather than from an action, so no text exists yet. A text
  // already recorded is more precise and stays.
  if (err != noErr && user.failure().empty())
    (void)user.fail(0, err, "the print dialog ended with " + cf::StatusString(err));
  // Decided before finish, which needs it: any failure so far counts as not printed.
  const bool printed = err == noErr && dialog.outcome() == PrintDialog::Outcome::kPrinted;
  dialog.finish(printed);
  // A picture of the last window may still have failed.
  if (err == noErr && camera.error() != noErr) err = user.fail(0, camera.error(), camera.why());
  // Extension errors come last, so they never replace the failure of an action or a picture.
  if (err == noErr && dialog.firstError() != noErr) {
    err = dialog.firstError();
    (void)user.fail(0, err, "an extension failed: " + cf::StatusString(err) + " (see above)");
  }
  // A dialog ended by Print still reports false here if a picture or an extension failed during
  // finish.
  result->printed = printed && err == noErr;
  result->failure = user.failure();
  // The application holds references to the local player and camera, so both must be detached
  // before they go out of scope. The early returns above happen before either is attached.
  app.setEventSource(nullptr);
  app.setWindowObserver(nullptr);
  return err;
}

}  // namespace host
