// The print dialog served as a page on the local machine, for a person to use with mouse
// and keyboard.
//
// The server listens on 127.0.0.1 only and answers only requests that come from the
// loopback address, name its own address as their Host (and, when they carry one, as
// their Origin) and carry the one-time token of the URL it prints, so no page of another
// site can read or drive the dialog. One browser tab drives the dialog at a time: the
// first to claim it, until it has not been heard from for a while; any other is told so.
//
// The toolkit model is only ever touched on the thread that runs the dialog: the
// server's threads hand the person's actions over and wait for the pictures that follow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin_loader.h"
#include "platform/print/session.h"
#include "platform/toolkit/modal.h"

namespace host {

// The dialog ended because the server stopped (a signal, or stop()) before Print or Cancel.
inline constexpr OSStatus userCanceledErr = -128;

// Why a request is refused before it is read.
enum class Refusal { kNone, kNotLoopback, kForeignHost, kForeignOrigin, kNoToken };

// The facts CheckRequest weighs: the peer's address, the Host and Origin headers (empty
// when absent) and the token the request carries (query or header; empty when none).
struct RequestFacts {
  std::string peer, host, origin, token;
};
// Whether a request may be answered by the server on port with this token. The token is
// compared in constant time.
Refusal CheckRequest(const RequestFacts& request, std::string_view token, int port);
// The words the refused request is answered with.
const char* RefusalText(Refusal refusal);

// How long a tab keeps the dialog without a word from it, and how often the page
// speaks up while it is open.
inline constexpr int kDriverLeaseSeconds = 20;

class PageServer {
 public:
  // Listens on 127.0.0.1:port (0: a free port) with a new random token. Null with *error
  // when the port cannot be had or no random token can be made.
  static std::unique_ptr<PageServer> Start(int port, std::string* error);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  int port() const;
  // The page's address with its token: http://127.0.0.1:PORT/?token=...
  std::string url() const;

  // The person as the toolkit's event source: each request for an action shows the
  // windows to the page and waits for the person. userCanceledErr once stop() was called
  // (or SIGINT or SIGTERM came while watchSignals() is on). Borrowed; lives as long as
  // the server.
  toolkit::EventSource* person();
  // What the page says once the dialog is over (the ticket's path, the job's number, or
  // what went wrong); then waits up to lingerMs for the page to have seen it.
  void finish(bool ok, const std::string& message, int lingerMs);
  // Ends any wait for the person; the dialog then ends with userCanceledErr.
  void stop();
  bool stopped() const;
  // SIGINT and SIGTERM stop the server instead of ending the process (while it lives).
  void watchSignals();

 private:
  struct Impl;
  explicit PageServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

struct ServedResult {
  bool printed = false;          // false: cancelled, stopped, or the run failed
  std::string failure;           // what went wrong, when the run failed
  std::vector<std::string> log;  // one line per extension operation ("Title: Open: 0")
};

// Shows the print dialog with one pane per plug-in, as a scenario run does, to the person
// at the page until they press Print or Cancel; on Print every plug-in writes the ticket.
// userCanceledErr when the server was stopped first; the first failing extension's
// status; else noErr.
[[nodiscard]] OSStatus RunServedDialog(const std::vector<LoadedPlugIn*>& plugins,
                                       print::Session& session, PageServer& server,
                                       ServedResult* result);

}  // namespace host
