// Any text as a typed page list: a known status, or pages that are all within limits, and
// the page-by-page answer is exactly the ranges answer spelled out, or refused when it
// would name more pages than one text may.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "stock/page_ranges.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Page by page, answers up to this many pages are compared pair by pair; longer ones by
// their size.
constexpr std::int64_t kComparedPages = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = cf::String::Create(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!text) return 0;
  std::vector<PageRange> ranges;
  const OSStatus status = CreatePageRangesBySeparatingString(text.get(), true, &ranges);
  Check(status == noErr || status == kPageNumberLimitErr || status == kInvalidPageRangesErr ||
        status == kInvalidRangeOrderErr);
  Check((status == noErr) != ranges.empty());
  std::int64_t total = 0;
  for (const PageRange& r : ranges) {
    Check(r.first >= 0 && r.count >= 1);
    Check(r.first + r.count - 1 <= kLargestPageNumber);
    total += r.count;
  }
  // Page by page the same text gives the same answer spelled out, unless a text that is
  // otherwise right names more pages than one text may.
  std::vector<PageRange> pages;
  const OSStatus pageStatus = CreatePageRangesBySeparatingString(text.get(), false, &pages);
  if (total > kMostPagesOfAText) {
    Check(pageStatus == kPageNumberLimitErr && pages.empty());
    return 0;
  }
  Check(pageStatus == status);
  Check(static_cast<std::int64_t>(pages.size()) == total);
  if (total > kComparedPages) return 0;
  std::vector<PageRange> expanded;
  for (const PageRange& r : ranges)
    for (std::int32_t page = r.first; page < r.first + r.count; ++page)
      expanded.push_back({page, 1});
  Check(pages == expanded);
  return 0;
}
