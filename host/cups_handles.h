// Owners of libcups' handles, and its strings, which may be null. Private to the host.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

#include <memory>
#include <string>

namespace host {

struct PPDCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PPDFile = std::unique_ptr<ppd_file_t, PPDCloser>;

struct IPPDeleter {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IPPMessage = std::unique_ptr<ipp_t, IPPDeleter>;

struct HTTPCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using HTTPConnection = std::unique_ptr<http_t, HTTPCloser>;

// libcups' strings may be null.
inline std::string CupsText(const char* s) {
  return s ? s : "";
}

}  // namespace host
