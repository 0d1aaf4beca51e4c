/*
 * Reads whole regular files and replaces files through a temporary one renamed over the target, so
 * other programs find the old contents or the new, not a part. An AtomicFileWriter is used in the
 * order Open, Write as often as needed, Commit; destroying it before Commit removes the temporary
 * file. The two write functions wrap that sequence and differ in whether "-" means standard
 * output. OutputErrorText words a failure from errno, which is why clean-up steps restore it.
 */
#include "platform/cf/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

bool IsPlainFileName(std::string_view name) {
  // The explicit length 2 keeps the NUL in the search set; as a plain C string it would end after
  // the slash.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

OSStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  if (!bytes) return paramErr;
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  // A path that runs through something other than a folder counts as missing too; other failures,
  // such as denied permission, are ioErr.
  if (f.fd < 0) return errno == ENOENT || errno == ENOTDIR ? fnfErr : ioErr;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return ioErr;
  std::vector<std::uint8_t> data;
  // The size is only a hint: the loop reads to the end of the file, even if it has grown since.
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

OSStatus ResolveOutputPath(const std::string& path, std::string* target) {
  if (path.empty()) return paramErr;
  std::string current = path;
  // As many links as the kernel itself follows before it gives up with ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      // A name that does not exist is a valid target, also when a link led to it: the new file is
      // then made where the link points.
      if (errno != ENOENT) return ioErr;
      if (target) *target = current;
      return noErr;
    }
    if (S_ISREG(st.st_mode)) {
      if (target) *target = current;
      return noErr;
    }
    if (!S_ISLNK(st.st_mode)) return notAFileErr;
    // readlink cuts off silently, so one spare byte shows it: a completely filled buffer means the
    // link grew after lstat.
    std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return ioErr;
    link.resize(static_cast<std::size_t>(n));
    if (link.empty()) return notAFileErr;
    // A relative link is relative to the folder that holds it.
    if (link[0] != '/') {
      // A link /a/b that points to c becomes /a/c.
      const std::size_t slash = current.rfind('/');
      if (slash != std::string::npos) link = current.substr(0, slash + 1) + link;
    }
    current = std::move(link);
  }
  return notAFileErr;
}

OSStatus WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                             unsigned mode) {
  AtomicFileWriter file;
  if (const OSStatus err = file.Open(path, mode); err != noErr) return err;
  if (const OSStatus err = file.Write(bytes); err != noErr) return err;
  return file.Commit();
}

OSStatus WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                         unsigned mode) {
  AtomicFileWriter file;
  if (const OSStatus err = file.Open(path, mode, true); err != noErr) return err;
  if (const OSStatus err = file.Write(bytes); err != noErr) return err;
  return file.Commit();
}

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

void AtomicFileWriter::Discard() {
  // Standard output is not the writer's to close, and it has no temporary file to remove.
  if (fd_ < 0 || standardOutput_) {
    fd_ = -1;
    return;
  }
  // The reason of the failure that led here outlives the clean-up.
  const int saved = errno;
  ::close(std::exchange(fd_, -1));
  ::unlink(temp_.c_str());
  errno = saved;
}

OSStatus AtomicFileWriter::Open(const std::string& path, unsigned mode, bool standardOutput) {
  if (fd_ >= 0) return paramErr;
  failed_ = false;
  mode_ = mode;
  standardOutput_ = standardOutput && path == "-";
  if (standardOutput_) {
    // Whatever the program put through stdio before goes first.
    if (std::fflush(stdout) != 0) return ioErr;
    fd_ = STDOUT_FILENO;
    return noErr;
  }
  if (const OSStatus err = ResolveOutputPath(path, &target_); err != noErr) return err;
  // The temporary file sits beside the target because rename cannot cross file systems. mkostemp
  // replaces the X's in place, so temp_ then holds the real name.
  temp_ = target_ + ".XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  return fd_ < 0 ? ioErr : noErr;
}

OSStatus AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || failed_) return ioErr;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The failure sticks, so a later Commit cannot put a file with a gap in place.
      failed_ = true;
      return ioErr;
    }
    done += static_cast<std::size_t>(n);
  }
  return noErr;
}

OSStatus AtomicFileWriter::Commit() {
  if (fd_ < 0) return paramErr;
  if (standardOutput_) {
    fd_ = -1;
    return failed_ ? ioErr : noErr;
  }
  struct stat existing {};
  // Unless durability is kAlways, only a replacement is flushed, as a new name has no earlier
  // contents to lose. The flush precedes the rename so the name does not come to stand for data
  // not yet on disk.
  const bool flush = durability_ == Durability::kAlways || ::lstat(target_.c_str(), &existing) == 0;
  bool ok =
      !failed_ && ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0 && (!flush || ::fsync(fd_) == 0);
  // close comes first in the expression so that it runs even when ok is already false; it can also
  // report a late write error.
  ok = ::close(std::exchange(fd_, -1)) == 0 && ok;
  if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    errno = saved;
    return ioErr;
  }
  return noErr;
}

std::string OutputErrorText(const std::string& path, OSStatus err) {
  const std::string name = path == "-" ? "standard output" : path;
  if (err == notAFileErr)
    return name + ": not a regular file (only a regular file or a new name is replaced)";
  if (err == paramErr) return "no output file named";
  // Must still be the errno of the failed call; when it is zero the reason is left out.
  const int saved = errno;
  return name + ": cannot be written" +
         (saved ? std::string(" (") + std::strerror(saved) + ")" : "");
}

OSStatus SetAsideDamagedFile(const std::string& path, std::string* aside) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? fnfErr : ioErr;
  for (int i = 0; i < 10000; ++i) {
    // The names tried are path.damaged, path.damaged.1, path.damaged.2 and so on.
    std::string name = path + ".damaged";
    if (i > 0) name += "." + std::to_string(i);
    // link() fails if the name exists, so an earlier damaged file is never replaced.
    if (::link(path.c_str(), name.c_str()) == 0) {
      // The old name goes only after the new one exists, so the contents are never without a name.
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
  // Folders that already exist are no error here.
  std::filesystem::create_directories(path, ec);
  return ec || !std::filesystem::is_directory(path) ? ioErr : noErr;
}

}  // namespace cf
