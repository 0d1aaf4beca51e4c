// Whole-file reads and never-half-written file writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/status.h"

namespace cf {

// Reads the whole file. Returns noErr, fnfErr when it does not exist, or ioErr.
[[nodiscard]] OSStatus ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);

// Where a write to path lands: path itself, or the end of the chain of symbolic links
// it names. Returns noErr when that is a regular file or does not exist yet (its folder
// may be missing), notAFileErr for a folder, device, FIFO or socket (or a link chain
// that loops), ioErr when it cannot be examined. *target (optional) gets the final path.
[[nodiscard]] OSStatus ResolveOutputPath(const std::string& path, std::string* target);

// Writes bytes to a temporary file beside the file path names (following symbolic links,
// which stay in place) and renames it over that file, so a reader sees the old file or
// the new one, never a part. Only a regular file or a new name is replaced; anything else
// is refused with notAFileErr before anything is written. The new file gets the
// permission bits mode (0644: readable by everyone who may print, as the shared stores
// must be), whatever the umask. Returns noErr, notAFileErr or ioErr.
[[nodiscard]] OSStatus WriteFileAtomically(const std::string& path,
                                           std::span<const std::uint8_t> bytes,
                                           unsigned mode = 0644);

// A program's output: "-" writes to standard output, any other path through
// WriteFileAtomically. Returns noErr, notAFileErr or ioErr.
[[nodiscard]] OSStatus WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                       unsigned mode = 0644);

// A file written in pieces, for output too large to hold whole: the pieces go to a
// temporary file beside the file path names, which replaces that file only on Commit,
// exactly as WriteFileAtomically does. Destroying it uncommitted removes the temporary
// file, so a failed run leaves the old file as it was.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Starts the file that will replace path (WriteFileAtomically's checks and mode);
  // with standardOutput, "-" names standard output (WriteOutputFile's rule), whose
  // pieces are written as they come. Returns noErr, paramErr when already open,
  // notAFileErr or ioErr.
  [[nodiscard]] OSStatus Open(const std::string& path, unsigned mode = 0644,
                              bool standardOutput = false);
  // Whether Commit makes the new file durable before the rename even when no file had
  // the name: kAlways (the default) for anything a person made; kWhenReplacing for output
  // derived whole from inputs that stay, where a crash can lose only what a rerun gives
  // back, while an existing file is still never left lost or half written.
  enum class Durability { kAlways, kWhenReplacing };
  void SetDurability(Durability durability) { durability_ = durability; }
  // Appends bytes. Returns noErr, or ioErr (and every later call fails too).
  [[nodiscard]] OSStatus Write(std::span<const std::uint8_t> bytes);
  // Makes the file durable (as SetDurability says) and renames it over the old one.
  // Returns noErr, or ioErr
  // with the old file kept; paramErr when not open.
  [[nodiscard]] OSStatus Commit();

 private:
  void Discard();
  int fd_ = -1;
  bool failed_ = false;
  bool standardOutput_ = false;
  Durability durability_ = Durability::kAlways;
  unsigned mode_ = 0644;
  std::string temp_, target_;
};

// A short text for a failure of the functions above, naming path: "PATH: not a regular
// file ...", "PATH: cannot be written (reason)". Call it right after the failure: the
// reason is the system's last error.
std::string OutputErrorText(const std::string& path, OSStatus err);

// Keeps a file that cannot be parsed aside before anything replaces it: renames it to
// path + ".damaged", or ".damaged.1", ".damaged.2" ... so an earlier one is never
// overwritten. The new name goes to *aside. Returns noErr, fnfErr or ioErr.
[[nodiscard]] OSStatus SetAsideDamagedFile(const std::string& path, std::string* aside);

// True for a name that stays inside the folder it is looked up in: not empty, not "."
// or "..", without "/" or NUL.
bool IsPlainFileName(std::string_view name);
// True when path names a folder (a link to one counts).
bool IsFolder(const std::string& path);

// Creates the folder and its missing parents. Returns noErr or ioErr.
[[nodiscard]] OSStatus CreateFolder(const std::string& path);

}  // namespace cf
