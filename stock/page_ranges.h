// Typed page lists ("1, 3, 5-9") as page ranges, the statuses of special-page edits and
// their alerts, and the texts that describe a special page in the special-pages list.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/fourcc.h"
#include "platform/cf/status.h"
#include "platform/cf/values.h"
#include "platform/toolkit/types.h"
#include "stock/page_lists.h"

// The highest page a text may name; an open range ("5-") ends here.
inline constexpr std::int32_t kLargestPageNumber = 99999;
// The most single pages one text may name page by page: ten open ranges' worth.
inline constexpr std::int32_t kMostPagesOfAText = 10 * kLargestPageNumber;

// Statuses of page texts and special-page edits.
inline constexpr OSStatus kPageNumberLimitErr = 1000;     // a number above kLargestPageNumber
inline constexpr OSStatus kInvalidPageRangesErr = 1001;   // malformed, or names no page
inline constexpr OSStatus kInvalidRangeOrderErr = 1002;   // a range that ends before it starts
inline constexpr OSStatus kInvalidPageNumbersErr = 1003;  // an exception range at page 0
inline constexpr OSStatus kPageRangeConflictErr = 1234;   // a list refused conflicting pages

// Columns of the special-pages list.
inline constexpr FourCharCode kSpecialPagesPageColumn = FourCC("PAGE");
inline constexpr FourCharCode kSpecialPagesTypeColumn = FourCC("TYPE");
inline constexpr FourCharCode kSpecialPagesAttributesColumn = FourCC("ATTR");

// First page and number of pages.
struct PageRange {
  std::int32_t first = 0;
  std::int32_t count = 0;
  bool operator==(const PageRange&) const = default;
};

// Parses text into *ranges in the order the text gives them: one range per range typed
// when asRanges, else one single page per page, ascending within a range. Only the ASCII
// digits 0-9 make numbers; every other character but "," and "-" is skipped. On success
// *ranges is non-empty; on any error it is emptied. paramErr when text or ranges is null,
// else noErr, kPageNumberLimitErr (also for more than kMostPagesOfAText pages page by
// page), kInvalidPageRangesErr or kInvalidRangeOrderErr.
[[nodiscard]] OSStatus CreatePageRangesBySeparatingString(const cf::String* text, bool asRanges,
                                                          std::vector<PageRange>* ranges);

// Shows the caution alert for status with its localised title and message and an OK
// button, and waits for it to be dismissed. Statuses without an alert show nothing.
void SpecialPagesUserNotification(OSStatus status, const cf::Bundle* bundle);

// A new string describing a special page's attributes, the parts joined by "; ". A part
// whose text cannot be found is left out.
cf::Ref<cf::String> CopySpecialPageSummary(const SpecialPage& page, const cf::Bundle* bundle);

// What the special-pages list shows its cells from. Covers are borrowed, may be null.
struct SpecialPagesListSource {
  const cf::Bundle* bundle = nullptr;
  const Cover* frontCover = nullptr;
  const Cover* backCover = nullptr;
};

// The text of page's cell in column, a new string in *text. paramErr when page or text
// is null, toolkit::errDataBrowserPropertyNotFound for a column the list does not have, else noErr.
[[nodiscard]] OSStatus SpecialPagesListItemDataCallback(const SpecialPagesListSource& source,
                                                        const SpecialPage* page,
                                                        FourCharCode column,
                                                        cf::Ref<cf::String>* text);
