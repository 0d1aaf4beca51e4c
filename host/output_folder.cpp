/*
 * Creates the folder if needed, then goes through its direct entries and removes the files that
 * ours claims. The first failure ends the work, so some files may be gone by then.
 */
#include "host/output_folder.h"

#include <filesystem>
#include <system_error>

namespace host {

OSStatus PrepareOutputFolder(const std::string& folder,
                             const std::function<bool(const std::string&)>& ours,
                             std::string_view what, std::string* why) {
  const std::string noun = std::string(what) + " folder";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    *why = folder + ": " + noun + " cannot be made" + (ec ? " (" + ec.message() + ")" : "");
    return ioErr;
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // Tested in this order so that remove is reached only for a regular file that ours has
    // claimed.
    if (ours && ours(entry.path().filename().string()) && entry.is_regular_file(ec) &&
        !std::filesystem::remove(entry.path(), ec)) {
      *why = entry.path().string() + ": a file of an earlier run cannot be removed";
      return ioErr;
    }
  }
  if (ec) {
    *why = folder + ": " + noun + " cannot be read (" + ec.message() + ")";
    return ioErr;
  }
  return noErr;
}

}  // namespace host
