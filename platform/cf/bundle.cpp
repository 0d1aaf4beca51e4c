/*
 * Represents a bundle directory: checks its Info.plist, loads its executable and finds its
 * resources and localized strings. Create is the way in and gives a bundle only when the plist is
 * a dictionary with an identifier. The executable is loaded on the first request for a function,
 * and string tables are read on first use and then remembered. Lookups try the current language
 * before the development region. Living bundles are also listed process-wide, so they can be found
 * by identifier.
 */
#include "platform/cf/bundle.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/locale.h"
#include "platform/cf/plist.h"

namespace cf {
namespace {

// The list is built on first use, so it exists whenever a constructor needs it. It holds plain
// pointers and keeps no bundle alive; the destructor takes each one out.
std::vector<const Bundle*>& LiveBundles() {
  static std::vector<const Bundle*> bundles;
  return bundles;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A resource name must stay inside the bundle.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  // Checks each part between slashes. In "en/../x" the second part is ".." and the name is
  // refused, while "a..b" passes. After the last part, start is one past the size and the loop
  // ends.
  std::size_t start = 0;
  while (start <= name.size()) {
    const auto end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  // A NUL would cut the path short once it is passed on as a C string.
  return name.find('\0') == std::string_view::npos;
}

}  // namespace

Bundle::Bundle(std::string path, Ref<Dictionary> info, std::string identifier)
    : path_(std::move(path)), info_(std::move(info)), identifier_(std::move(identifier)) {
  LiveBundles().push_back(this);
}

Bundle::~Bundle() {
  auto& live = LiveBundles();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // The executable stays loaded: code and objects it made may still be in use.
}

Ref<Bundle> Bundle::Create(const std::string& rawPath, std::string* error) {
  // Trailing slashes are dropped so the joined paths have single ones; a lone "/" is kept.
  std::string path = rawPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::string infoPath = path + "/Contents/Info.plist";
  OSStatus status = noErr;
  std::string reason;
  auto info = PropertyListCreateFromFile(infoPath, &status, &reason);
  if (!info) {
    if (error) *error = status == fnfErr ? "no Contents/Info.plist" : reason;
    return nullptr;
  }
  // Cast gives null for a plist whose root is another type, which the check below turns into an
  // error.
  auto dict = Ref<Dictionary>::Retained(const_cast<Dictionary*>(Cast<Dictionary>(info.get())));
  if (!dict) {
    if (error) *error = "Contents/Info.plist is not a dictionary";
    return nullptr;
  }
  auto id = dict->get<String>("CFBundleIdentifier");
  if (!id || id->empty()) {
    if (error) *error = "Contents/Info.plist has no CFBundleIdentifier";
    return nullptr;
  }
  return Ref<Bundle>::Adopt(new Bundle(path, std::move(dict), id->str()));
}

const Bundle* Bundle::GetWithIdentifier(std::string_view identifier) {
  // Searches from the newest, so of two living bundles with the same identifier the later one is
  // found. The pointer is not retained and is valid only while that bundle lives.
  const auto& live = LiveBundles();
  for (auto it = live.rbegin(); it != live.rend(); ++it)
    if ((*it)->identifier_ == identifier) return *it;
  return nullptr;
}

std::string Bundle::executablePath() const {
  auto name = info_->get<String>("CFBundleExecutable");
  // The name must be a plain file name; a slash would lead out of the Linux directory. An empty
  // result means there is no usable name.
  if (!name || !IsSafeName(name->view()) || name->view().find('/') != std::string_view::npos)
    return {};
  return path_ + "/Contents/Linux/" + name->str();
}

OSStatus Bundle::load(std::string* error) const {
  // A loaded executable is not loaded again. After a failure handle_ stays null, so the next call
  // tries afresh.
  if (handle_) return noErr;
  const std::string exe = executablePath();
  if (exe.empty()) {
    if (error) *error = "Info.plist names no CFBundleExecutable";
    return fnfErr;
  }
  if (!IsFile(exe)) {
    if (error) *error = "no executable at Contents/Linux/" + exe.substr(exe.rfind('/') + 1);
    return fnfErr;
  }
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
  // the bundle's symbols from satisfying those of libraries loaded later.
  handle_ = ::dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    if (error) *error = why ? why : "the executable cannot be loaded";
    return fnfErr;
  }
  return noErr;
}

void* Bundle::functionPointerForName(std::string_view name) const {
  if (load(nullptr) != noErr) return nullptr;
  return ::dlsym(handle_, std::string(name).c_str());
}

std::string Bundle::developmentRegion() const {
  auto region = info_->get<String>("CFBundleDevelopmentRegion");
  // The region becomes part of a directory name, so an unusable one falls back to "en". The older
  // name "English" is mapped to "en" as well.
  std::string r = region && IsSafeName(region->view()) ? region->str() : "en";
  if (r == "English") r = "en";
  return r;
}

std::string Bundle::pathForResource(std::string_view name) const {
  if (!IsSafeName(name)) return {};
  const std::string resources = resourcesPath();
  const std::string n(name);
  // With language "fr" and region "en" the order is fr.lproj, en.lproj, then the resources
  // directory itself. An empty string means none has the file.
  for (const std::string& lproj : {CurrentLocale().language, developmentRegion()}) {
    const std::string p = resources + "/" + lproj + ".lproj/" + n;
    if (IsFile(p)) return p;
  }
  const std::string p = resources + "/" + n;
  return IsFile(p) ? p : std::string();
}

const StringsTable* Bundle::table(const std::string& lproj, std::string_view name) const {
  const std::string key = lproj + "/" + std::string(name);
  auto it = tables_.find(key);
  if (it == tables_.end()) {
    // An empty value is stored too, so a missing or unreadable table is tried once per bundle. A
    // missing file is normal and stays silent; other errors are reported that one time.
    std::optional<StringsTable> loaded;
    const std::string file =
        resourcesPath() + "/" + lproj + ".lproj/" + std::string(name) + ".strings";
    StringsTable t;
    std::string error;
    const OSStatus err = LoadStringsTable(file, &t, &error);
    if (err == noErr) {
      loaded = std::move(t);
    } else if (err != fnfErr) {
      Diagnose(error + "\n");
    }
    it = tables_.emplace(key, std::move(loaded)).first;
  }
  return it->second ? &*it->second : nullptr;
}

Ref<String> Bundle::copyLocalizedString(std::string_view key, std::string_view fallback,
                                        std::string_view tableName) const {
  if (tableName.empty()) tableName = "Localizable";
  if (IsSafeName(tableName)) {
    // A key missing from the first language's table is still looked up in the development
    // region's. If neither has it, the fallback is returned, or the key itself when the fallback
    // is empty.
    for (const std::string& lproj : {CurrentLocale().language, developmentRegion()}) {
      if (!IsSafeName(lproj)) continue;
      if (const StringsTable* t = table(lproj, tableName)) {
        auto found = t->find(key);
        if (found != t->end()) return String::Create(found->second);
      }
    }
  }
  return String::Create(fallback.empty() ? key : fallback);
}

}  // namespace cf
