// Loads arbitrary bytes as the shared watermark store (and as a user preference file) and
// runs every reading operation over what it finds; one input in sixteen is also saved
// into, which exercises keeping a damaged store aside.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf/diagnostics.h"
#include "watermark/watermark_store.h"

namespace {

namespace fs = std::filesystem;

struct Folders {
  Folders() {
    // Memory-backed when there is one, as every save is flushed to disk.
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string pattern = (base / "ombrel-store-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    root = pattern;
    fs::create_directories(root + "/Ombrel");
    setenv("OMBREL_SUPPORT_DIR", root.c_str(), 1);
    setenv("OMBREL_PREFERENCES_DIR", root.c_str(), 1);
    cf::SetDiagnosticSink([](std::string_view) {});
  }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string root;
};

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folders folders;
  const std::string store = folders.root + "/Ombrel/" + kWatermarkStoreFile;
  Write(store, data, size);
  auto file = cf::String::Create(kWatermarkStoreFile);

  cf::Ref<cf::MutableArray> list;
  if (loadWatermarkList(file.get(), &list)) {
    for (const auto& item : *list) {
      WatermarkData w{};
      loadWatermarkData(file.get(), cf::Cast<cf::String>(item.get()), &w);
      auto font = cf::MutableData::Create();
      loadFontData(file.get(), cf::String::Create(WatermarkField(w.fontName)).get(), font.get());
      // A record as it was loaded goes back in (or is refused with a reason).
      if (size % 16 == 0 && !WatermarkName(w).empty()) (void)saveWatermarkData(file.get(), &w);
    }
  }
  if (size % 16 == 1) {
    WatermarkData w{};
    w.isText = 1;
    SetWatermarkField(w.textString, "Fuzz");
    (void)saveWatermarkData(file.get(), &w);
  }
  fs::remove(store + ".damaged");

  const std::string prefs = folders.root + "/prefs.plist";
  Write(prefs, data, size);
  auto prefsFile = cf::String::Create("prefs.plist");
  auto dict = CopyUserPreferences(prefsFile.get());
  if (!dict) abort();  // never null while the folder exists
  return 0;
}
