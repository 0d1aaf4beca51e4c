/*
 * Builds percent-encoded URL text and hands a URL to an external opener program. Both encoders
 * share one byte-by-byte routine and differ in whether a slash survives. Opening blocks until the
 * child ends and turns its exit into a status code.
 */
#include "platform/system/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace sys {

namespace {

void Encode(std::string_view text, bool keepSlash, std::string* out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Unsigned, so bytes from 0x80 up give a valid index into kHex: C3 A9 becomes "%C3%A9".
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == '-' || u == '.' || u == '_' || u == '~' || (keepSlash && u == '/');
    if (plain) {
      *out += c;
    } else {
      *out += '%';
      *out += kHex[u >> 4];
      *out += kHex[u & 15];
    }
  }
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  std::string out;
  Encode(text, false, &out);
  return out;
}

std::string FileURLForPath(std::string_view path, std::string_view fragment) {
  if (path.empty() || path[0] != '/') return {};
  std::string url = "file://";
  Encode(path, true, &url);
  if (!fragment.empty()) {
    url += '#';
    Encode(fragment, false, &url);
  }
  return url;
}

OSStatus OpenURL(std::string_view url) {
  if (url.empty() || url[0] == '-') return paramErr;
  for (const char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return paramErr;
  const char* opener = std::getenv("OMBREL_URL_OPENER");
  std::string program = opener && *opener ? opener : "xdg-open";
  std::string argument(url);
  // argv borrows the two strings' buffers, so both must outlive the spawn call.
  std::vector<char*> argv = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return fnfErr;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    if (errno != EINTR) return ioErr;
  }
  // posix_spawnp may report a program it could not run as an exit with 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return fnfErr;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? noErr : ioErr;
}

}  // namespace sys
