// Parses arbitrary bytes as a routing table in the form of /proc/net/route. An interface
// found is one whole field of the text; reading the same bytes from the file the host
// facts are pointed at gives the same answer.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/system/host_facts.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    // Memory-backed when there is one.
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string pattern = (base / "ombrel-route-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    root = pattern;
    path = root + "/route";
    setenv("OMBREL_ROUTE_TABLE", path.c_str(), 1);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string root, path;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto parsed = sys::PrimaryInterfaceFromRouteTable(text);
  if (parsed) {
    if (parsed->empty() || text.find(*parsed) == std::string_view::npos) abort();
    for (char c : *parsed)
      if (IsSpace(c)) abort();
  }
  std::ofstream(folder.path, std::ios::binary | std::ios::trunc) << text;
  if (sys::CopyPrimaryInterfaceName() != parsed) abort();
  return 0;
}
