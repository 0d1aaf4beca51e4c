// Any text as a typed page list: a known status, or pages that are all within limits, and
// the page-by-page answer is exactly the ranges answer spelled out.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "stock/page_ranges.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Page by page, each open range gives tens of thousands of pairs; longer texts are only
// read as ranges so a run stays within memory.
constexpr std::size_t kLongestPageByPageText = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = cf::String::Create(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!text) return 0;
  std::vector<PageRange> ranges;
  const OSStatus status = CreatePageRangesBySeparatingString(text.get(), true, &ranges);
  Check(status == noErr || status == kPageNumberLimitErr || status == kInvalidPageRangesErr ||
        status == kInvalidRangeOrderErr);
  Check((status == noErr) != ranges.empty());
  for (const PageRange& r : ranges) {
    Check(r.first >= 0 && r.count >= 1);
    Check(r.first + r.count - 1 <= kLargestPageNumber);
  }
  if (size > kLongestPageByPageText) return 0;
  std::vector<PageRange> pages;
  Check(CreatePageRangesBySeparatingString(text.get(), false, &pages) == status);
  std::vector<PageRange> expanded;
  for (const PageRange& r : ranges)
    for (std::int32_t page = r.first; page < r.first + r.count; ++page)
      expanded.push_back({page, 1});
  Check(pages == expanded);
  return 0;
}
