/*
 * Changes a property-list dictionary file in one locked pass. UpdateDictionaryFile takes the lock,
 * reads and classifies the file, runs the caller's edit on the root in memory, moves a damaged
 * original aside and writes the result. The lock object lives until the function returns, so it
 * covers the whole sequence. It is advisory, so it holds back only programs that take the same
 * lock.
 */
#include "platform/cf/dictionary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cf/file_io.h"
#include "platform/cf/plist.h"

namespace cf {

FileLock::FileLock(const std::string& path, unsigned mode) {
  const std::string lockPath = path + ".lock";
  // Read-only is enough for flock, so a lock file made by another user still serves;
  // one made here gets the file's mode whatever the umask, so the others can open it.
  fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
               static_cast<mode_t>(mode));
  // O_EXCL makes success here mean that this call created the file, so only its creator sets the
  // mode. EEXIST leads to a plain open instead.
  if (fd_ >= 0) {
    if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
      error_ = errno;
      ::close(fd_);
      fd_ = -1;
      return;
    }
  } else if (errno == EEXIST) {
    fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  int rc;
  // Waits until the current holder lets go; a signal can interrupt the wait, which is then started
  // again.
  do rc = ::flock(fd_, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

PropertyListFileRead ReadPropertyListFile(const std::string& path) {
  PropertyListFileRead read;
  std::vector<std::uint8_t> bytes;
  const OSStatus err = ReadWholeFile(path, &bytes);
  // The state keeps its default, kMissing.
  if (err == fnfErr) return read;
  if (err != noErr) {
    read.state = PropertyListFileState::kUnreadable;
    return read;
  }
  read.root = PropertyListCreateFromXMLData(bytes, &read.reason);
  read.state = read.root ? PropertyListFileState::kPresent : PropertyListFileState::kDamaged;
  return read;
}

OSStatus UpdateDictionaryFile(const std::string& path, unsigned mode, bool startIfMissing,
                              const DictionaryEdit& edit, const DictionaryFileReporter& report) {
  auto tell = [&](DictionaryFileReport r) {
    if (report) report(r);
  };
  if (!edit) return paramErr;
  FileLock lock(path, mode);
  if (!lock.held()) {
    DictionaryFileReport r;
    r.kind = DictionaryFileReport::kLockFailed;
    r.error = lock.error();
    tell(r);
    return ioErr;
  }
  const PropertyListFileRead read = ReadPropertyListFile(path);
  Ref<MutableDictionary> root;
  // The cast only borrows from read.root, so root takes a reference of its own. It stays null for
  // a value of another type, which notADictionary relies on below.
  if (read.state == PropertyListFileState::kPresent)
    root = Ref<MutableDictionary>::Retained(CastMutable<MutableDictionary>(read.root.get()));
  bool damaged = read.state == PropertyListFileState::kDamaged;
  {
    DictionaryFileReport r;
    r.read = &read;
    r.notADictionary = read.state == PropertyListFileState::kPresent && !root;
    damaged = damaged || r.notADictionary;
    tell(r);
  }
  // Must come before the empty root is made: an unreadable file also leaves root null and would
  // otherwise be handled like a missing one.
  if (read.state == PropertyListFileState::kUnreadable) return ioErr;
  if (!root) {
    if (!startIfMissing) return fnfErr;
    root = MutableDictionary::Create();
  }
  // The edit runs before anything on disk is touched, so an edit that fails or changes nothing
  // leaves even a damaged file in its place.
  const OSStatus edited = edit(*root);
  if (edited == kDictionaryFileUnchanged) return noErr;
  if (edited != noErr) return edited;
  if (damaged) {
    // What was in the file may still be recovered by hand; it is never simply overwritten.
    DictionaryFileReport r;
    if (SetAsideDamagedFile(path, &r.aside) != noErr) {
      r.kind = DictionaryFileReport::kAsideFailed;
      tell(r);
      return ioErr;
    }
    r.kind = DictionaryFileReport::kSetAside;
    tell(r);
  }
  DictionaryFileReport r;
  r.status = PropertyListWriteToFile(root.get(), path, &r.reason, mode);
  if (r.status != noErr) {
    r.kind = DictionaryFileReport::kWriteFailed;
    tell(r);
  }
  return r.status;
}

}  // namespace cf
