/*
 * Turns a plug-in bundle on disk into a live object and runs its whole lifetime. LoadPlugIns
 * gathers the ".plugin" entries of a folder and hands each path to LoadPlugIn, which goes from
 * Info.plist to executable, factory, instance and interface, and stops at the first step that
 * fails. A success passes the bundle reference, the instance and the interface to a LoadedPlugIn,
 * whose destructor gives them back.
 */
#include "host/plugin_loader.h"

#include <algorithm>
#include <filesystem>

namespace host {

LoadedPlugIn::LoadedPlugIn(cf::Ref<cf::Bundle> bundle, std::string factoryID, void* instance,
                           print::PlugInIntf* interface)
    : bundle_(std::move(bundle)),
      factoryID_(std::move(factoryID)),
      instance_(instance),
      interface_(interface) {}

// Members are destroyed after this body, so the plug-in's Release functions run while bundle_
// still holds the bundle their code came from.
LoadedPlugIn::~LoadedPlugIn() {
  if (interface_ && interface_->vtable && interface_->vtable->Release)
    interface_->vtable->Release(&interface_);
  if (instance_) {
    auto* unknown = *static_cast<print::IUnknownVTbl**>(instance_);
    if (unknown && unknown->Release) unknown->Release(instance_);
  }
}

// Needs a non-null interface and table, which LoadPlugIn checks before it builds the object. A
// plug-in without GetAPIVersion yields the zeroed version.
print::PMPlugInAPIVersion LoadedPlugIn::apiVersion() const {
  print::PMPlugInAPIVersion version{};
  if (interface_->vtable->GetAPIVersion) interface_->vtable->GetAPIVersion(interface_, &version);
  return version;
}

std::unique_ptr<LoadedPlugIn> LoadPlugIn(const std::string& bundlePath, std::string* error) {
  const std::string name = std::filesystem::path(bundlePath).filename().string();
  auto fail = [&](const std::string& why) -> std::unique_ptr<LoadedPlugIn> {
    if (error) *error = name + ": " + why;
    return nullptr;
  };
  std::string why;
  auto bundle = cf::Bundle::Create(bundlePath, &why);
  if (!bundle) return fail(why);

  // The factory declared for the extension type, and the function it is exported as.
  auto types = bundle->infoDictionary()->get<cf::Dictionary>("CFPlugInTypes");
  auto factories = bundle->infoDictionary()->get<cf::Dictionary>("CFPlugInFactories");
  auto declared = types ? types->get<cf::Array>(print::kPMPDEPlugInTypeID) : nullptr;
  if (!declared || !factories)
    return fail("Info.plist declares no factory for the printer dialog extension type");
  const cf::String* factoryID = nullptr;
  const cf::String* functionName = nullptr;
  // The first usable entry wins. An entry is passed over when it is not a string, has no function
  // name under CFPlugInFactories, or does not parse as a UUID.
  for (const auto& entry : *declared) {
    auto id = cf::Cast<cf::String>(entry.get());
    auto fn = id ? factories->get<cf::String>(id->view()) : nullptr;
    if (fn && cf::UUID::CreateFromString(id->view())) {
      factoryID = id;
      functionName = fn;
      break;
    }
  }
  if (!factoryID)
    return fail("Info.plist names no factory function for the printer dialog extension type");

  // Info.plist is checked first, so a bundle without a usable declaration is refused before its
  // executable is loaded.
  if (bundle->load(&why) != noErr) return fail(why);
  auto factory = reinterpret_cast<print::PlugInFactoryFunction>(
      bundle->functionPointerForName(functionName->view()));
  if (!factory) return fail("no factory function " + functionName->str() + " in the executable");

  auto type = cf::UUID::CreateFromString(print::kPMPDEPlugInTypeID);
  void* instance = factory(nullptr, type.get());
  if (!instance) return fail("the factory " + functionName->str() + " returned no instance");
  auto* unknown = *static_cast<print::IUnknownVTbl**>(instance);
  if (!unknown || !unknown->QueryInterface || !unknown->Release)
    return fail("the factory's instance has no IUnknown table");

  void* interface = nullptr;
  auto iid = cf::UUID::CreateFromString(print::kPMPDEInterfaceID);
  const print::HRESULT result = unknown->QueryInterface(instance, iid->bytes(), &interface);
  auto* extension = static_cast<print::PlugInIntf*>(interface);
  if (result != print::S_OK || !extension || !extension->vtable) {
    // No LoadedPlugIn exists yet to release the instance, so this path must do it.
    unknown->Release(instance);
    return fail("the printer dialog extension interface is not offered");
  }
  // std::move is only a cast here: factoryID is copied to a string before the constructor takes
  // the bundle whose dictionary it was read from.
  return std::make_unique<LoadedPlugIn>(std::move(bundle), factoryID->str(), instance, extension);
}

LoadResult LoadPlugIns(const std::string& folder) {
  LoadResult result;
  std::error_code ec;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".plugin") paths.push_back(entry.path().string());
  if (ec) {
    result.errors.push_back(folder + ": cannot be read (" + ec.message() + ")");
    return result;
  }
  // Directory order is unspecified, so sorting makes the load order repeatable. The comparison is
  // bytewise: "B.plugin" comes before "a.plugin".
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::string error;
    if (auto plugin = LoadPlugIn(path, &error)) {
      result.plugins.push_back(std::move(plugin));
    } else {
      result.errors.push_back(error);
    }
  }
  return result;
}

}  // namespace host
