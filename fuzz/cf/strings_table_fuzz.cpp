// Any bytes as a strings table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/strings_table.h"
#include "platform/cf/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cf::StringsTable table;
  int line = 0;
  std::string message;
  if (cf::ParseStringsTable(std::string_view(reinterpret_cast<const char*>(data), size), &table,
                            &line, &message)) {
    for (const auto& [key, value] : table)
      if (!cf::IsValidUTF8(key) || !cf::IsValidUTF8(value)) __builtin_trap();
  } else if (line < 1 || message.empty()) {
    __builtin_trap();
  }
  return 0;
}
