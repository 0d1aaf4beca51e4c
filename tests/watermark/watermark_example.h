// What the watermark example tests share: an example played by pdehost with a new
// watermark store, and the store it left, read as any property-list reader reads it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/cf/plist.h"
#include "test_support.h"

// Plays examples/<example> in pdehost with empty preferences and support folders of dir,
// its screenshots in dir/shots and its ticket in dir/ticket.plist; env (variables) goes
// first. What pdehost wrote, with its exit status in *status.
inline std::string PlayWatermarkExample(const testing_support::TempDir& dir, const std::string& env,
                                        const std::string& example, int* status) {
  std::filesystem::create_directories(dir / "prefs");
  std::filesystem::create_directories(dir / "support");
  return testing_support::RunCommand(
      "env " + testing_support::LeakSuppressionsForCommands() + env + " OMBREL_PREFERENCES_DIR=" +
          (dir / "prefs") + " OMBREL_SUPPORT_DIR=" + (dir / "support") + " " + PDEHOST +
          " --plugins " + OMBREL_PLUGIN_DIR + " --scenario " + OMBREL_SOURCE_DIR + "/examples/" +
          example + " --screenshots " + (dir / "shots") + " --out " + (dir / "ticket.plist"),
      status);
}

// The watermark store the run left in dir; null, with *error, when it does not parse.
inline cf::Ref<cf::Object> ReadWatermarkStore(const testing_support::TempDir& dir,
                                              std::string* error) {
  const std::string text =
      testing_support::ReadText(dir / "support/Ombrel/com.ombrel.printing.watermarks.plist");
  return cf::PropertyListCreateFromXMLData(
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error);
}
