// Bundles on disk: NAME.plugin/Contents/{Info.plist, Linux/EXECUTABLE, Resources/}.
//
// Every bundle object is known by its identifier while it is alive, so code inside a
// plug-in finds its own bundle the way the host opened it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cf/containers.h"
#include "platform/cf/status.h"
#include "platform/cf/strings_table.h"

namespace cf {

class Bundle final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Bundle;
  // Opens the bundle folder at path and reads its Contents/Info.plist. Returns a new
  // reference, or null with a one-line reason in *error (no Info.plist, one that does
  // not parse or is not a dictionary, no string CFBundleIdentifier).
  static Ref<Bundle> Create(const std::string& path, std::string* error);
  // The live bundle with this identifier (the most recently opened). Borrowed; null when
  // none is open.
  static const Bundle* GetWithIdentifier(std::string_view identifier);

  TypeID typeID() const override { return kTypeID; }
  std::string description() const override { return identifier_ + " (" + path_ + ")"; }

  const std::string& path() const { return path_; }
  const std::string& identifier() const { return identifier_; }
  // The Info.plist dictionary. Borrowed.
  const Dictionary* infoDictionary() const { return info_.get(); }
  // The value of an Info.plist key, or null. Borrowed.
  const Object* infoValue(std::string_view key) const { return info_->get(key); }
  std::string resourcesPath() const { return path_ + "/Contents/Resources"; }
  // Contents/Linux/ plus CFBundleExecutable; empty when the key is missing.
  std::string executablePath() const;

  // Loads the executable with dlopen (once). Returns noErr or fnfErr with the loader's
  // reason in *error.
  [[nodiscard]] OSStatus load(std::string* error) const;
  // The address of an exported function, loading the executable first; null if either
  // fails or the name is not exported.
  void* functionPointerForName(std::string_view name) const;

  // The path of a resource file "name" in Resources/, looked for first in the current
  // language's NAME.lproj folder, then the development region's, then Resources/
  // itself. Empty when there is none.
  std::string pathForResource(std::string_view name) const;

  // The text for key in the strings table (without ".strings"; "Localizable" when empty)
  // of the current language, else of the development region. When the key is in neither,
  // the fallback when it is not empty, else the key itself. A table that does not parse
  // is reported once on standard error (file and line) and counts as empty.
  Ref<String> copyLocalizedString(std::string_view key, std::string_view fallback,
                                  std::string_view table) const;

 private:
  Bundle(std::string path, Ref<Dictionary> info, std::string identifier);
  ~Bundle() override;
  const StringsTable* table(const std::string& lproj, std::string_view name) const;
  std::string developmentRegion() const;

  std::string path_;
  Ref<Dictionary> info_;
  std::string identifier_;
  mutable void* handle_ = nullptr;
  mutable std::map<std::string, std::optional<StringsTable>, std::less<>> tables_;
};

}  // namespace cf
