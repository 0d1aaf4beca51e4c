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

// Opens the PPD at path; null with "PATH: the PPD cannot be read (why, line N)" in *error.
inline PPDFile OpenPPD(const std::string& path, std::string* error) {
  PPDFile ppd(ppdOpenFile(path.c_str()));
  if (!ppd) {
    int line = 0;
    const ppd_status_t status = ppdLastError(&line);
    *error = path + ": the PPD cannot be read (" + CupsText(ppdErrorString(status)) + ", line " +
             std::to_string(line) + ")";
  }
  return ppd;
}

}  // namespace host
