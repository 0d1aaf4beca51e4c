/*
 * Lets a person drive the print dialog from a browser tab while the toolkit model stays on the
 * dialog's own thread. That thread and the HTTP threads meet in PageServer::Impl, under one mutex
 * and one condition variable. Each time the dialog wants an action it publishes pictures under a
 * new generation number and sleeps; a request naming that generation queues the action, wakes the
 * dialog and waits for the next generation. Start brings up the listener and the signal watcher,
 * RunServedDialog runs the dialog, finish delivers the outcome, and the destructor stops and joins
 * the threads.
 */
#include "host/serve.h"

#include <httplib.h>
#include <signal.h>
#include <sys/random.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/print_dialog.h"
#include "host/serve_assets.h"
#include "host/serve_page.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr char kTokenHeader[] = "X-Pdehost-Token";
constexpr char kDriverHeader[] = "X-Pdehost-Driver";
// Bytes of randomness in the token and in a driver's name.
constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kDriverBytes = 16;
// An action body is a small JSON object.
constexpr std::size_t kMaxBody = 16384;
// How long a request for an action waits for the dialog to answer before it reports the
// state as it is (the page asks again).
constexpr auto kActionWait = std::chrono::seconds(60);

// Writes two lowercase digits per byte, so 32 bytes give 64 characters. On failure *out is left as
// it was and errno tells why.
bool RandomHex(std::size_t bytes, std::string* out) {
  std::vector<unsigned char> raw(bytes);
  std::size_t got = 0;
  while (got < bytes) {
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest until the buffer is full.
    const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out->clear();
  for (unsigned char c : raw) {
    *out += kHex[c >> 4];
    *out += kHex[c & 15];
  }
  return true;
}

// Equal texts, in a time that depends only on their lengths.
bool SameSecret(std::string_view a, std::string_view b) {
  // Without this check the loop could read past the end of the shorter b.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool IsLoopback(std::string_view peer) {
  if (peer.starts_with("::ffff:")) peer.remove_prefix(7);
  return peer.starts_with("127.") || peer == "::1";
}

}  // namespace

// The first test that fails names the refusal, so the token is compared only for requests that
// pass the address tests.
Refusal CheckRequest(const RequestFacts& r, std::string_view token, int port) {
  if (!IsLoopback(r.peer)) return Refusal::kNotLoopback;
  const std::string self = ":" + std::to_string(port);
  if (r.host != "127.0.0.1" + self && r.host != "localhost" + self) return Refusal::kForeignHost;
  // Browsers leave Origin out of ordinary page loads, so an empty one is accepted.
  if (!r.origin.empty() && r.origin != "http://127.0.0.1" + self &&
      r.origin != "http://localhost" + self)
    return Refusal::kForeignOrigin;
  // An empty server token refuses everything; otherwise a request without a token would match it.
  if (token.empty() || !SameSecret(r.token, token)) return Refusal::kNoToken;
  return Refusal::kNone;
}

const char* RefusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::kNone:
      return "";
    case Refusal::kNotLoopback:
      return "The print dialog is served to this computer only.\n";
    case Refusal::kForeignHost:
      return "The print dialog answers only requests addressed to it by its own address.\n";
    case Refusal::kForeignOrigin:
      return "The print dialog answers only its own page, not pages of other sites.\n";
    case Refusal::kNoToken:
      return "Open the print dialog with the address pdehost printed: this one lacks its "
             "token.\n";
  }
  return "";
}

struct PageServer::Impl {
  // The person at the page, as the dialog's event source; runs on the dialog's thread.
  class Person final : public toolkit::EventSource {
   public:
    explicit Person(Impl* impl) : impl_(impl) {}
    // Publishing comes first because /action accepts one action per generation. An action that
    // cannot be performed does not end the dialog: its reason becomes the notice and the modal
    // loop asks again.
    OSStatus nextAction(toolkit::Window& window) override {
      impl_->publish(&window);
      PageAction action;
      if (!impl_->take(&action)) return userCanceledErr;
      PageOutcome outcome;
      (void)PerformPageAction(&window, action, &outcome);
      impl_->setNotice(outcome.why);
      return noErr;
    }
    // Repeats until an action hits one of the alert's buttons. Each round publishes again, even if
    // nothing changed, because the generation just used accepts no second action.
    OSStatus answerAlert(const toolkit::AlertRecord& alert, int* button) override {
      if (!button) return paramErr;
      toolkit::Window* shown = toolkit::Application::Get().frontWindow();
      for (;;) {
        impl_->publish(shown);
        PageAction action;
        if (!impl_->take(&action)) return userCanceledErr;
        if (shown) *button = AlertButtonOfAction(*shown, alert, action);
        if (*button != 0) {
          impl_->setNotice("");
          return noErr;
        }
        impl_->setNotice("Answer \"" + alert.title + "\" first: press one of its buttons.");
      }
    }

   private:
    Impl* impl_;
  };

  Person person{this};
  httplib::Server http;
  std::thread listener, signals;
  std::atomic<bool> signalsOn{false};
  std::atomic<bool> listenEnded{false};
  // The signal mask of the thread that called Start. The destructor restores it on the thread it
  // runs on, so both should be the same thread.
  sigset_t savedMask{};
  // Port and token are set before the listener thread starts and do not change afterwards, so they
  // are read without the mutex.
  int port = 0;
  std::string token;

  // Guards the fields from generation down to driverSeen; changed is notified when one that a
  // waiter tests has changed.
  std::mutex m;
  std::condition_variable changed;
  // 0 means nothing has been published. acceptedGeneration starts at 0 too, so an action that
  // arrives before the first picture is refused as already used.
  std::uint64_t generation = 0;
  std::string windows = "{\"windows\":[]}";  // DescribeWindows' text
  std::vector<std::vector<std::uint8_t>> pictures;
  std::string notice;
  std::deque<PageAction> pending;
  std::uint64_t acceptedGeneration = 0;  // the picture the last action taken was done on
  bool stopping = false;
  bool finished = false, finishedOK = false, finishSeen = false;
  std::string finishMessage;
  std::string driver;
  Clock::time_point driverSeen;

  void setNotice(std::string text) {
    std::lock_guard lock(m);
    notice = std::move(text);
  }
  // On the dialog's thread: a new picture of the model for the page.
  void publish(const toolkit::Window* front) {
    std::string text;
    std::vector<std::vector<std::uint8_t>> shots;
    // The drawing is done before the mutex is taken, so requests are not held up by it. setNotice
    // locks the same mutex, which is not recursive, so it too must be called before the lock
    // below.
    if (OSStatus err = DescribeWindows(front, &text, &shots)) {
      text = "{\"windows\":[]}";
      setNotice("The dialog cannot be drawn: " + cf::StatusString(err));
    }
    std::lock_guard lock(m);
    windows = std::move(text);
    pictures = std::move(shots);
    ++generation;
    changed.notify_all();
  }
  // On the dialog's thread: the next action, or false once stopped.
  bool take(PageAction* action) {
    std::unique_lock lock(m);
    changed.wait(lock, [&] { return stopping || !pending.empty(); });
    // Stopping wins over queued actions, which are then never performed.
    if (stopping) return false;
    *action = std::move(pending.front());
    pending.pop_front();
    return true;
  }

  // The state as the page reads it; m is held.
  std::string stateText() {
    json head = {{"generation", generation}, {"notice", notice}};
    // The final state carries no windows. Handing it out counts as the page having seen it, which
    // releases the wait in finish.
    if (finished) {
      head["state"] = "done";
      head["ok"] = finishedOK;
      head["message"] = finishMessage;
      finishSeen = true;
      changed.notify_all();
      // With the replace handler, text that is not valid UTF-8 gets substitute characters; by
      // default dump would throw.
      return head.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    head["state"] = stopping ? "stopped" : "open";
    std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
    // Joins two JSON objects as text: the head loses its closing brace and windows its opening
    // one, so {"state":"open"} and {"windows":[]} become {"state":"open","windows":[]}. This needs
    // windows to be a non-empty object.
    text.pop_back();
    return text + "," + windows.substr(1);
  }
  // Whether the request comes from the tab that drives the dialog; m is held. Otherwise
  // res says so.
  bool fromDriver(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_header_value(kDriverHeader);
    // An unset driver matches nobody, not even a request without the header. A match also renews
    // the lease, so each such request keeps the tab in charge.
    if (!driver.empty() && SameSecret(id, driver)) {
      driverSeen = Clock::now();
      return true;
    }
    busy(res);
    return false;
  }
  static void busy(httplib::Response& res) {
    res.status = 409;
    res.set_content(json({{"state", "busy"},
                          {"message",
                           "This print dialog is being used in another tab or window. One "
                           "person drives it at a time: use that one, or close it and try "
                           "again here."}})
                        .dump(),
                    "application/json");
  }
  // Nobody driving counts as lapsed, so the first claim succeeds. The steady clock keeps changes
  // of the system time from shortening or extending the lease.
  bool leaseLapsed() const {
    return driver.empty() || Clock::now() - driverSeen > std::chrono::seconds(kDriverLeaseSeconds);
  }

  void routes() {
    http.set_payload_max_length(kMaxBody);
    // A tab left open keeps its connection; the server must still end at once when asked.
    http.set_keep_alive_timeout(1);
    http.set_default_headers({{"Cache-Control", "no-store"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"},
                              {"X-Frame-Options", "DENY"},
                              {"Cross-Origin-Resource-Policy", "same-origin"}});
    // Runs before routing, so the page, its script and the pictures pass the same check as the
    // actions. Handled ends the request with the 403 set here.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      RequestFacts facts{req.remote_addr, req.get_header_value("Host"),
                         req.get_header_value("Origin"), req.get_header_value(kTokenHeader)};
      // A browser cannot add a header when it opens an address or loads an image, so the token may
      // also come in the query. The header wins when both are present.
      if (facts.token.empty()) facts.token = req.get_param_value("token");
      const Refusal refusal = CheckRequest(facts, token, port);
      if (refusal == Refusal::kNone) return httplib::Server::HandlerResponse::Unhandled;
      res.status = 403;
      res.set_content(RefusalText(refusal), "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    });
    http.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      std::string page = kServedPageHTML;
      // Replaces each 9-character placeholder. The loop ends because the token is hex digits and
      // cannot contain the placeholder itself.
      for (std::size_t at; (at = page.find("{{TOKEN}}")) != std::string::npos;)
        page.replace(at, 9, token);
      res.set_header("Content-Security-Policy",
                     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                     "connect-src 'self'; base-uri 'none'; form-action 'none'; "
                     "frame-ancestors 'none'");
      res.set_content(page, "text/html; charset=utf-8");
    });
    http.Get("/page.js", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kServedPageScript, "text/javascript; charset=utf-8");
    });
    http.Get("/page.css", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kServedPageStyle, "text/css; charset=utf-8");
    });
    http.Get("/favicon.ico",
             [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    http.Get("/picture", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m);
      const std::string g = req.get_param_value("g"), w = req.get_param_value("w");
      // The size serves as "not found". Both parameters are compared as text, so a malformed
      // number simply matches nothing, and a picture of an older generation gives 404 instead of a
      // newer image.
      std::size_t index = pictures.size();
      if (g == std::to_string(generation)) {
        for (std::size_t i = 0; i < pictures.size(); ++i)
          if (w == std::to_string(i)) index = i;
      }
      if (index >= pictures.size()) {
        res.status = 404;
        res.set_content("That picture is gone: the dialog has changed since.\n", "text/plain");
        return;
      }
      const auto& png = pictures[index];
      res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    // The driving tab may claim again and keeps its name. After the lease has lapsed a claim makes
    // a new name, so the former tab's requests no longer match and are answered as busy.
    http.Post("/claim", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(m);
      const std::string id = req.get_header_value(kDriverHeader);
      const bool mine = !driver.empty() && SameSecret(id, driver);
      if (!mine && !leaseLapsed()) return busy(res);
      if (!mine && !RandomHex(kDriverBytes, &driver)) {
        res.status = 500;
        res.set_content("{\"state\":\"error\",\"message\":\"no random number\"}",
                        "application/json");
        return;
      }
      driverSeen = Clock::now();
      res.set_content(json({{"driver", driver}}).dump(), "application/json");
    });
    http.Get("/state", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(m);
      if (!fromDriver(req, res)) return;
      // A page opened while the dialog is still being built gets its first picture.
      changed.wait_for(lock, kActionWait, [&] { return generation > 0 || stopping || finished; });
      res.set_content(stateText(), "application/json");
    });
    http.Post("/action", [this](const httplib::Request& req, httplib::Response& res) {
      PageAction action;
      std::string why;
      // Parsed before the mutex is taken, but a bad body is reported only once the sender is known
      // to be the driver, so another tab cannot change the notice.
      const bool parsed = ParsePageAction(req.body, &action, &why);
      std::unique_lock lock(m);
      if (!fromDriver(req, res)) return;
      if (!parsed) {
        res.status = 400;
        notice = "The page sent an action the dialog does not know: " + why;
        res.set_content(stateText(), "application/json");
        return;
      }
      // A double click shows the need for the last test: the first action on generation 5 sets
      // acceptedGeneration to 5, and the second, also naming 5, is refused until the dialog
      // publishes 6.
      if (finished || stopping || action.generation != generation ||
          acceptedGeneration == generation) {
        // The person acted on a picture that is no longer the dialog's: show them this one.
        res.status = 409;
        if (!finished && !stopping) notice = "The dialog changed before that; here it is now.";
        res.set_content(stateText(), "application/json");
        return;
      }
      acceptedGeneration = generation;
      pending.push_back(std::move(action));
      changed.notify_all();
      // Read while m is still held. The dialog cannot publish until the wait releases the mutex,
      // so the change cannot be missed.
      const std::uint64_t before = generation;
      changed.wait_for(lock, kActionWait,
                       [&] { return generation != before || finished || stopping; });
      // The wait can last 60 seconds, longer than the 20-second lease, so the lease is renewed
      // when the answer goes out.
      driverSeen = Clock::now();
      res.set_content(stateText(), "application/json");
    });
  }

  void watchSignals() {
    // Set before the thread starts, or its loop could see false and end at once.
    signalsOn = true;
    signals = std::thread([this] {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGINT);
      sigaddset(&set, SIGTERM);
      // The wait ends every 200 ms so that the loop notices signalsOn being cleared; the join in
      // the destructor takes about that long at most.
      const timespec wait{0, 200 * 1000 * 1000};
      while (signalsOn) {
        if (sigtimedwait(&set, nullptr, &wait) > 0) {
          std::lock_guard lock(m);
          stopping = true;
          changed.notify_all();
        }
      }
    });
  }
};

PageServer::PageServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<PageServer> PageServer::Start(int port, std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (!RandomHex(kTokenBytes, &impl->token)) {
    if (error) *error = "no random token can be made: " + std::string(std::strerror(errno));
    return nullptr;
  }
  impl->routes();
  if (port == 0) {
    impl->port = impl->http.bind_to_any_port("127.0.0.1");
  } else if (impl->http.bind_to_port("127.0.0.1", port)) {
    impl->port = port;
  }
  // Covers both ways of binding: a fixed port that cannot be had leaves port at 0, and
  // bind_to_any_port gives a negative number when it fails.
  if (impl->port <= 0) {
    if (error)
      *error = port == 0 ? "no free port on 127.0.0.1"
                         : "port " + std::to_string(port) + " on 127.0.0.1 cannot be had (" +
                               std::strerror(errno) + ")";
    return nullptr;
  }
  // The server's threads and this one leave SIGINT and SIGTERM to the watcher, which
  // stops the dialog cleanly instead of the process dying with the ticket half done.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // New threads inherit the mask, so this must precede the listener and the watcher. sigtimedwait
  // also needs the signals blocked to receive them reliably.
  pthread_sigmask(SIG_BLOCK, &set, &impl->savedMask);
  // The Impl stays at its address when the unique_ptr is moved below, so the thread can keep this
  // pointer.
  Impl* raw = impl.get();
  impl->listener = std::thread([raw] {
    raw->http.listen_after_bind();
    // Lets the wait below end when listening fails at once and is_running never becomes true.
    raw->listenEnded = true;
  });
  impl->watchSignals();
  // Stopping a server that has not started listening yet would not stop it: wait until
  // it listens.
  while (!impl->http.is_running() && !impl->listenEnded)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Wrapped before the last check so that returning null runs the destructor, which joins both
  // threads. Destroying a std::thread that is still joinable would end the process.
  auto server = std::unique_ptr<PageServer>(new PageServer(std::move(impl)));
  if (!server->impl_->http.is_running()) {
    if (error) *error = "127.0.0.1:" + std::to_string(server->impl_->port) + " does not listen";
    return nullptr;
  }
  return server;
}

PageServer::~PageServer() {
  // Comes first to wake the handlers waiting on changed; otherwise the listener's join could wait
  // out their 60 seconds.
  stop();
  impl_->http.stop();
  if (impl_->listener.joinable()) impl_->listener.join();
  impl_->signalsOn = false;
  if (impl_->signals.joinable()) impl_->signals.join();
  // Restored only after the watcher has been joined, so it has the signals to itself until then.
  pthread_sigmask(SIG_SETMASK, &impl_->savedMask, nullptr);
}

int PageServer::port() const {
  return impl_->port;
}

std::string PageServer::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}

toolkit::EventSource* PageServer::person() {
  return &impl_->person;
}

void PageServer::finish(bool ok, const std::string& message, int lingerMs) {
  std::unique_lock lock(impl_->m);
  impl_->finished = true;
  impl_->finishedOK = ok;
  impl_->finishMessage = message;
  impl_->finishSeen = false;
  // The new generation makes any action still on its way stale and wakes requests waiting for the
  // dialog's answer, which then carry the final state.
  ++impl_->generation;
  impl_->changed.notify_all();
  // Ends early once a page has fetched the final state or the server is stopping. With no page
  // open it lasts the full lingerMs.
  impl_->changed.wait_for(lock, std::chrono::milliseconds(lingerMs),
                          [&] { return impl_->finishSeen || impl_->stopping; });
}

// Nothing sets the flag back, so a stopped server cannot run another dialog. Calling this again
// has no further effect.
void PageServer::stop() {
  std::lock_guard lock(impl_->m);
  impl_->stopping = true;
  impl_->changed.notify_all();
}

bool PageServer::stopped() const {
  std::lock_guard lock(impl_->m);
  return impl_->stopping;
}

OSStatus RunServedDialog(const std::vector<LoadedPlugIn*>& plugins, print::Session& session,
                         PageServer& server, ServedResult* result) {
  if (!result) return paramErr;
  toolkit::Application& app = toolkit::Application::Get();
  PrintDialog dialog(session, &result->log);
  app.setEventSource(server.person());
  OSStatus err = dialog.build(plugins);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(dialog.window());
  // Settled before finish, which is called on failure and cancellation too, then with false.
  const bool printed = err == noErr && dialog.outcome() == PrintDialog::Outcome::kPrinted;
  dialog.finish(printed);
  if (err == userCanceledErr)
    result->failure = "stopped before Print or Cancel";
  else if (err != noErr)
    result->failure = "the print dialog ended with " + cf::StatusString(err);
  // Looked at only when the dialog itself ended well, so a stop or a dialog error keeps its own
  // status and text.
  if (err == noErr && dialog.firstError() != noErr) {
    err = dialog.firstError();
    result->failure = "an extension failed: " + cf::StatusString(err) + " (see above)";
  }
  result->printed = printed && err == noErr;
  // The person belongs to the server, which may be destroyed before the application asks for
  // another event.
  app.setEventSource(nullptr);
  return err;
}

}  // namespace host
