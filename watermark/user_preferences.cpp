/*
 * Turns a plain file name into a path in the user's preferences folder, then reads that property
 * list or changes it. Both directions stop when PreferencesPath returns an empty string. Reading
 * falls back to an empty dictionary, so callers can edit the result directly. Writing goes through
 * cf::UpdateDictionaryFile, and replacing a whole file is just an edit that empties the root and
 * refills it.
 */
#include "watermark/user_preferences.h"

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/cf/plist.h"
#include "platform/system/folders.h"

namespace {

// The user's own files: readable by others as preference files usually are.
constexpr unsigned kPreferencesFileMode = 0644;

void Say(std::string_view caller, const std::string& text) {
  cf::Diagnose(std::string(caller) + "(): " + text + "\n");
}

// Empty when there is no usable path. A bad name is reported here under the caller's name, while a
// folder that is not found adds no message.
std::string PreferencesPath(std::string_view caller, const cf::String* file) {
  if (!file || !cf::IsPlainFileName(file->view())) {
    Say(caller, "the preference file name " +
                    (file ? "\"" + file->str() + "\"" : std::string("(null)")) +
                    " is not a plain file name");
    return {};
  }
  const std::string folder = sys::UserPreferencesFolderPath();
  if (folder.empty() || !cf::IsFolder(folder)) return {};
  return folder + "/" + file->str();
}

}  // namespace

cf::Ref<cf::MutableDictionary> CopyUserPreferences(const cf::String* file) {
  const std::string path = PreferencesPath("CopyUserPreferences", file);
  if (path.empty()) return nullptr;
  OSStatus status = noErr;
  std::string reason;
  auto value = cf::PropertyListCreateFromFile(path, &status, &reason);
  // The caller gets a reference of its own, as value gives up its reference on return.
  if (auto dict = cf::CastMutable<cf::MutableDictionary>(value.get()))
    return cf::Ref<cf::MutableDictionary>::Retained(dict);
  // A file that parses to, say, an array comes back with a value but no reason, so one is supplied
  // here. A missing file is an ordinary start and stays silent.
  if (value) reason = path + ": the root is not a dictionary";
  if (status != fnfErr) Say("CopyUserPreferences", reason + "; starting from empty preferences");
  return cf::MutableDictionary::Create();
}

OSStatus UpdateUserPreferences(const cf::String* file,
                               const std::function<OSStatus(cf::MutableDictionary& root)>& edit) {
  const std::string path = PreferencesPath("WriteUserPreferences", file);
  // A path problem wins over a missing edit: fnfErr first, then paramErr.
  OSStatus err = path.empty() ? fnfErr : (edit ? noErr : paramErr);
  if (err == noErr) {
    auto report = [&](const cf::DictionaryFileReport& r) {
      // A file that the next read would not take as preferences is kept aside, not lost.
      if (r.kind == cf::DictionaryFileReport::kSetAside)
        Say("WriteUserPreferences",
            path + " could not be read as preferences; kept it as " + r.aside);
      if (r.kind == cf::DictionaryFileReport::kAsideFailed)
        Say("WriteUserPreferences", "cannot keep " + path + " aside; it was left unchanged");
    };
    err = cf::UpdateDictionaryFile(path, kPreferencesFileMode, true, edit, report);
  }
  if (err != noErr) cf::Diagnose("WriteUserPreferences() failed (" + std::to_string(err) + ")\n");
  return err;
}

bool WriteUserPreferences(const cf::String* file, const cf::Object* plist) {
  const cf::Dictionary* values = cf::Cast<cf::Dictionary>(plist);
  if (!values) {
    cf::Diagnose("WriteUserPreferences() failed (" + std::to_string(paramErr) + ")\n");
    return false;
  }
  // The root is emptied first, so keys that plist lacks disappear from the file instead of being
  // merged.
  return UpdateUserPreferences(file, [&](cf::MutableDictionary& root) {
           root.removeAll();
           for (const auto& [key, value] : values->entries()) root.set(key, value.get());
           return noErr;
         }) == noErr;
}
