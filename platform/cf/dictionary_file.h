// Property-list files that several programs change at once: an advisory lock beside the
// file, one locked read-modify-write of the whole file, a file that does not parse kept
// aside before anything replaces it, and the new file written whole or not at all.
#pragma once

#include <functional>
#include <string>

#include "platform/cf/containers.h"
#include "platform/cf/status.h"

namespace cf {

// Holds an exclusive advisory lock on path + ".lock" (made with mode when missing,
// whatever the umask) from construction to destruction. The file itself cannot carry
// the lock, as every write replaces it with a new file.
class FileLock {
 public:
  FileLock(const std::string& path, unsigned mode);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }
  int error() const { return error_; }  // errno of the failure while not held

 private:
  int fd_ = -1;
  int error_ = 0;
};

enum class PropertyListFileState { kPresent, kMissing, kUnreadable, kDamaged };

struct PropertyListFileRead {
  PropertyListFileState state = PropertyListFileState::kMissing;
  Ref<Object> root;    // kPresent only, with mutable containers and leaves
  std::string reason;  // the parser's, for kDamaged
};

// Reads and parses the file at path; says nothing anywhere.
PropertyListFileRead ReadPropertyListFile(const std::string& path);

// Returned by an edit that found nothing to change: the file is not rewritten.
inline constexpr OSStatus kDictionaryFileUnchanged = 1;

// What UpdateDictionaryFile met on its way, so each caller words its own lines.
struct DictionaryFileReport {
  enum Kind {
    kLockFailed,   // error: errno
    kRead,         // read: what was found; notADictionary: parsed, but not a dictionary
    kAsideFailed,  // a damaged file could not be kept aside
    kSetAside,     // aside: where the damaged file now is
    kWriteFailed,  // status and reason of the write
  } kind = kRead;
  const PropertyListFileRead* read = nullptr;
  bool notADictionary = false;
  int error = 0;
  OSStatus status = noErr;
  std::string aside, reason;
};
using DictionaryFileReporter = std::function<void(const DictionaryFileReport&)>;
using DictionaryEdit = std::function<OSStatus(MutableDictionary& root)>;

// One locked read-modify-write of the file at path: reads its root dictionary, runs edit
// on it and, when edit returns noErr, writes the whole file anew with mode. A missing
// file, one that does not parse or one whose root is not a dictionary starts from an
// empty root when startIfMissing is true (a damaged one is kept aside as
// path.damaged first), else the result is fnfErr and nothing is written. A file that
// exists but cannot be read is never replaced (ioErr). Returns noErr (also when edit
// returns kDictionaryFileUnchanged), ioErr for a lock or set-aside failure, edit's error,
// or the write's. report (may be empty) hears of each step as it happens.
[[nodiscard]] OSStatus UpdateDictionaryFile(const std::string& path, unsigned mode,
                                            bool startIfMissing, const DictionaryEdit& edit,
                                            const DictionaryFileReporter& report);

}  // namespace cf
