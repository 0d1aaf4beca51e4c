// Finding and loading printer dialog extension bundles, as a print dialog does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/print/pde.h"

namespace host {

// One loaded extension: its bundle, its factory's instance and its extension interface.
// Destroying it releases the interface and then the instance.
class LoadedPlugIn {
 public:
  LoadedPlugIn(cf::Ref<cf::Bundle> bundle, std::string factoryID, void* instance,
               print::PlugInIntf* interface);
  ~LoadedPlugIn();
  LoadedPlugIn(const LoadedPlugIn&) = delete;
  LoadedPlugIn& operator=(const LoadedPlugIn&) = delete;

  const cf::Bundle& bundle() const { return *bundle_; }
  const std::string& factoryID() const { return factoryID_; }
  print::PlugInIntf* interface() const { return interface_; }
  // The IUnknown instance the factory made. Borrowed.
  void* instance() const { return instance_; }
  print::PMPlugInAPIVersion apiVersion() const;

 private:
  cf::Ref<cf::Bundle> bundle_;
  std::string factoryID_;
  void* instance_;
  print::PlugInIntf* interface_;
};

// Loads the bundle at path: reads Info.plist, finds the factory declared for the printer
// dialog extension type, loads the executable, calls the factory and asks the instance
// for the extension interface. Null with one line saying what is wrong in *error.
std::unique_ptr<LoadedPlugIn> LoadPlugIn(const std::string& bundlePath, std::string* error);

struct LoadResult {
  std::vector<std::unique_ptr<LoadedPlugIn>> plugins;
  // One line per bundle that failed: "NAME.plugin: what is wrong".
  std::vector<std::string> errors;
};

// Loads every *.plugin bundle in folder, in name order; a bad bundle does not stop the
// others.
LoadResult LoadPlugIns(const std::string& folder);

}  // namespace host
