// Arbitrary bytes as the values of the maker's features attribute, split at commas as a
// scheduler hands a 1setOf text to a filter, read back as the filter reads them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/print_job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string error;
  (void)host::FeaturesFromPieces(pieces, &error);
  return 0;
}
