#include "platform/system/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace sys {
namespace {

constexpr char kDefaultSupportFolder[] = "/var/lib";

// The variable's value, or none when it is unset.
const char* Variable(const char* name) {
  return std::getenv(name);
}

bool IsAbsolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

// Trailing slashes dropped, so callers can append "/name" (the root stays "/").
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  if (const char* home = Variable("HOME"); home && IsAbsolute(home)) return Trimmed(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && IsAbsolute(found->pw_dir))
    return Trimmed(found->pw_dir);
  return {};
}

}  // namespace

std::string SharedSupportFolderPath() {
  // A relative setting would make the store depend on the working folder; it is refused
  // rather than quietly replaced by the real shared folder.
  if (const char* dir = Variable("OMBREL_SUPPORT_DIR"))
    return IsAbsolute(dir) ? Trimmed(dir) : std::string();
  return kDefaultSupportFolder;
}

std::string UserPreferencesFolderPath() {
  if (const char* dir = Variable("OMBREL_PREFERENCES_DIR"))
    return IsAbsolute(dir) ? Trimmed(dir) : std::string();
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  if (const char* xdg = Variable("XDG_CONFIG_HOME"); xdg && IsAbsolute(xdg)) return Trimmed(xdg);
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return home == "/" ? "/.config" : home + "/.config";
}

}  // namespace sys
