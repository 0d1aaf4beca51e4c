// Any bytes as an XML property list: parse, and write back what parsed.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/cf/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto value = cf::PropertyListCreateFromXMLData(std::span<const std::uint8_t>(data, size), &error);
  if (value) {
    auto xml = cf::PropertyListCreateXMLData(value.get(), &error);
    if (xml) {
      auto again = cf::PropertyListCreateFromXMLData(
          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(xml->data()),
                                        xml->size()),
          &error);
      if (!again) __builtin_trap();  // what we write must read back
    }
  }
  return 0;
}
