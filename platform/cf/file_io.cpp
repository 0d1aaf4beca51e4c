#include "platform/cf/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace cf {
namespace {
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

OSStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  if (!bytes) return paramErr;
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return errno == ENOENT || errno == ENOTDIR ? fnfErr : ioErr;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ioErr;
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ioErr;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  *bytes = std::move(data);
  return noErr;
}

OSStatus WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                             unsigned mode) {
  std::string temp = path + ".XXXXXX";
  Fd f{::mkstemp(temp.data())};
  if (f.fd < 0) return ioErr;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fchmod(f.fd, static_cast<mode_t>(mode)) == 0 && ::fsync(f.fd) == 0;
  ok = ::close(std::exchange(f.fd, -1)) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return ioErr;
  }
  return noErr;
}

OSStatus SetAsideDamagedFile(const std::string& path, std::string* aside) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? fnfErr : ioErr;
  for (int i = 0; i < 10000; ++i) {
    std::string name = path + ".damaged";
    if (i > 0) name += "." + std::to_string(i);
    // link() fails if the name exists, so an earlier damaged file is never replaced.
    if (::link(path.c_str(), name.c_str()) == 0) {
      if (::unlink(path.c_str()) != 0) return ioErr;
      if (aside) *aside = name;
      return noErr;
    }
    if (errno != EEXIST) return ioErr;
  }
  return ioErr;
}

OSStatus CreateFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return ec || !std::filesystem::is_directory(path) ? ioErr : noErr;
}

}  // namespace cf
