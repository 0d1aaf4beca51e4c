// Any bytes as the text of a dictionary in the writer's form (PropertyListEntries):
// whatever is indexed must be exactly what the writer writes for its value, each entry
// must read back as that value's entry, and an edit written from the index must be what
// the writer writes for the edited dictionary. Whatever the writer writes must be indexed
// unless it holds what the index leaves to the full parser, and written entry by entry it
// is what the writer writes whole.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "platform/cf/containers.h"
#include "platform/cf/plist.h"

namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What the index leaves to the full parser even when the writer wrote it.
bool LeftToTheParser(const std::string& xml) {
  if (xml.find("<date>") != std::string::npos) return true;
  std::size_t tabs = 0;
  for (unsigned char c : xml) {
    if (c < 0x20 && c != '\t' && c != '\n') return true;
    tabs = c == '\t' ? tabs + 1 : 0;
    if (tabs > 30) return true;
  }
  return false;
}

std::string ScratchFile() {
  const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
  std::string pattern = (base / "ombrel-entries-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  return pattern + "/edited.plist";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string scratch = ScratchFile();
  const std::span<const std::uint8_t> input(data, size);
  auto value = cf::PropertyListCreateFromXMLData(input, nullptr);
  cf::PropertyListEntries index;
  if (index.Index(input)) {
    const auto* dict = cf::Cast<cf::Dictionary>(value.get());
    if (!dict) __builtin_trap();  // indexed, yet not a dictionary the parser takes
    const auto xml = cf::PropertyListCreateXMLData(dict, nullptr);
    if (!xml || Bytes(*xml).size() != size || std::memcmp(xml->data(), data, size) != 0)
      __builtin_trap();  // indexed, yet not what the writer writes for it
    if (static_cast<cf::CFIndex>(index.entries().size()) != dict->count()) __builtin_trap();
    for (const auto& entry : index.entries()) {
      auto read = cf::PropertyListEntries::CopyValue(entry, nullptr);
      if (!read || !cf::Equal(read.get(), dict->get(entry.key)) || read->typeID() != entry.type ||
          index.Find(entry.key) != &entry)
        __builtin_trap();
    }
    // An edit: the first entry removed, the last replaced, a new one added.
    cf::PropertyListChanges changes;
    auto edited = dict->mutableCopy();
    if (!index.entries().empty()) {
      changes[index.entries().front().key] = nullptr;
      edited->remove(index.entries().front().key);
      const std::string& last = index.entries().back().key;
      auto replacement = cf::Number::CreateInteger(static_cast<std::int64_t>(size));
      changes[last] = replacement;
      edited->set(last, replacement.get());
    }
    auto added = cf::String::Create("added & <new>");
    changes["m"] = added;
    edited->set("m", added.get());
    std::string error;
    if (cf::PropertyListWriteEditedToFile(index, changes, scratch, &error) != noErr)
      __builtin_trap();
    std::ifstream in(scratch, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    if (got != cf::PropertyListCreateXMLData(edited.get(), nullptr)) __builtin_trap();
  } else if (auto* dict = cf::Cast<cf::Dictionary>(value.get())) {
    const auto xml = cf::PropertyListCreateXMLData(dict, nullptr);
    cf::PropertyListEntries again;
    if (xml && !again.Index(Bytes(*xml)) && !LeftToTheParser(*xml))
      __builtin_trap();  // the writer's own text is not indexed
    // Written entry by entry from nothing, it is what the writer writes whole.
    cf::PropertyListChanges all;
    for (const auto& [key, entry] : dict->entries()) all.emplace(key, entry);
    const bool written = cf::PropertyListWriteEditedToFile(cf::PropertyListEntries(), all, scratch,
                                                           nullptr) == noErr;
    if (written != xml.has_value()) __builtin_trap();
    if (written) {
      std::ifstream in(scratch, std::ios::binary);
      if (std::string((std::istreambuf_iterator<char>(in)), {}) != *xml) __builtin_trap();
    }
  }
  return 0;
}
