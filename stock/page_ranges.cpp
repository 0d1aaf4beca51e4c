#include "stock/page_ranges.h"

#include <algorithm>
#include <string>

#include "platform/cf/format.h"
#include "platform/toolkit/modal.h"
#include "stock/stock_summary.h"
#include "vocabulary/localization.h"
#include "vocabulary/setting_maps.h"

namespace {

enum class RangeState { kStart, kDashFirst, kOpen, kNumber };

struct Alert {
  OSStatus status;
  const char* title;
  const char* message;
};

constexpr Alert kAlerts[] = {
    {kPageNumberLimitErr, "Page Number Limit Title", "Page Number Limit"},
    {kInvalidPageRangesErr, "Invalid Pages Title", "Invalid Page Ranges"},
    {kInvalidRangeOrderErr, "Invalid Ranges Title", "Invalid Range Order"},
    {kInvalidPageNumbersErr, "Invalid Page Numbers Title", "Invalid Page Numbers Message"},
    {kPageRangeConflictErr, "PageRangeConflictTitle", "PageRangeConflictMessage"},
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The key's text, or nothing when the strings table lacks it.
std::string Localized(const cf::Bundle* bundle, const char* key) {
  std::string text = key ? LocalizedText(bundle, key) : std::string();
  return text == kStringNotFound ? std::string() : text;
}

// Pasted text may hold digits of other scripts; only ASCII digits count, so a number is
// never made of values the user cannot see. Stops adding once past the limit, so a long
// run cannot wrap around to a small page that would pass.
std::int32_t ReadNumber(const std::string& text, std::size_t* at) {
  std::int32_t value = 0;
  while (*at < text.size() && IsDigit(text[*at])) {
    if (value <= kLargestPageNumber) value = value * 10 + (text[*at] - '0');
    ++*at;
  }
  return value;
}

}  // namespace

OSStatus CreatePageRangesBySeparatingString(const cf::String* text, bool asRanges,
                                            std::vector<PageRange>* ranges) {
  if (!text || !ranges) return paramErr;
  ranges->clear();
  const std::string& s = text->str();
  std::vector<PageRange> found;
  RangeState state = RangeState::kStart;
  std::int32_t first = 1;
  std::int32_t last = kLargestPageNumber;
  // Page by page, a pasted text of open ranges would ask for gigabytes, a pair per page:
  // past the limit the pages are only counted, so the text is still read to its end and
  // a mistake in it is told before the limit is.
  std::int64_t pageCount = 0;
  auto emit = [&] {
    if (asRanges) {
      found.push_back({first, last - first + 1});
    } else {
      pageCount += last - first + 1;
      if (pageCount > kMostPagesOfAText) {
        std::vector<PageRange>().swap(found);
      } else {
        // An open range is tens of thousands of pages: one allocation, not a dozen
        // regrowths. Growth stays geometric, so many single pages still cost one push each.
        const auto needed = static_cast<std::size_t>(pageCount);
        if (needed > found.capacity()) found.reserve(std::max(needed, 2 * found.capacity()));
        for (std::int32_t page = first; page <= last; ++page) found.push_back({page, 1});
      }
    }
    state = RangeState::kStart;
    first = 1;
    last = kLargestPageNumber;
  };
  // One step past the text reads as a ",", so whatever is pending is emitted.
  std::size_t at = 0;
  while (at <= s.size()) {
    const char c = at < s.size() ? s[at] : ',';
    if (IsDigit(c) && at < s.size()) {
      if (state == RangeState::kNumber) {
        last = first;
        emit();
        continue;  // the digit starts the next range
      }
      const std::int32_t value = ReadNumber(s, &at);
      if (value > kLargestPageNumber) return kPageNumberLimitErr;
      if (state == RangeState::kStart) {
        first = value;
        state = RangeState::kNumber;
      } else {
        last = value;
        if (first > last) return kInvalidRangeOrderErr;
        emit();
      }
      continue;
    }
    if (c == ',') {
      if (state == RangeState::kOpen) {
        emit();
      } else if (state == RangeState::kNumber) {
        last = first;
        emit();
      } else if (state == RangeState::kDashFirst) {
        return kInvalidPageRangesErr;
      }
    } else if (c == '-') {
      if (state == RangeState::kStart) {
        state = RangeState::kDashFirst;
      } else if (state == RangeState::kNumber) {
        state = RangeState::kOpen;
      } else {
        return kInvalidPageRangesErr;
      }
    }
    ++at;
  }
  if (pageCount > kMostPagesOfAText) return kPageNumberLimitErr;
  if (found.empty()) return kInvalidPageRangesErr;
  *ranges = std::move(found);
  return noErr;
}

void SpecialPagesUserNotification(OSStatus status, const cf::Bundle* bundle) {
  for (const Alert& alert : kAlerts) {
    if (alert.status != status) continue;
    const std::string title = LocalizedText(bundle, alert.title);
    // The limit is told as its number of digits.
    const std::string message =
        status == kPageNumberLimitErr
            ? FormatLocalizedText(bundle, alert.message,
                                  {static_cast<int>(std::to_string(kLargestPageNumber).size())})
            : LocalizedText(bundle, alert.message);
    // Nothing is left to do when the alert cannot be shown; the dialog stays as it was.
    (void)toolkit::RunStandardAlert(toolkit::AlertType::kCaution, title, message, "", "", "",
                                    nullptr);
    return;
  }
}

cf::Ref<cf::String> CopySpecialPageSummary(const SpecialPage& page, const cf::Bundle* bundle) {
  std::vector<std::string> parts;
  const Stock& stock = page.stock();
  const std::string name = stock.customName() ? stock.customName()->str() : std::string();
  if (!name.empty()) {
    const std::string label = Localized(bundle, "Paper Name Label");
    if (!label.empty()) parts.push_back(cf::FormatString("%@ %@", {label, name}));
  }
  JobContext context = kJobContextCover;
  if (const auto* cover = dynamic_cast<const Cover*>(&page)) {
    const std::string sides =
        Localized(bundle, LocalizedKeyForTicketValue(CoverSidesImagedMap, cover->sidesImaged()));
    if (!sides.empty()) parts.push_back(sides);
  } else if (const auto* insert = dynamic_cast<const Insert*>(&page)) {
    context = kJobContextInsert;
    const std::string label = Localized(bundle, "InsertSummaryQuantity");
    if (!label.empty()) parts.push_back(cf::FormatString("%@ [%d]", {label, insert->quantity()}));
  } else if (const auto* range = dynamic_cast<const ExceptionPage*>(&page)) {
    context = kJobContextException;
    if (range->plex() != kUnsetValue) {
      const std::string plex =
          Localized(bundle, LocalizedKeyForTicketValue(PlexMap, range->plex()));
      if (!plex.empty()) parts.push_back(plex);
    }
  }
  // The name was told above with its own label; the rest is the stock's own summary.
  Stock unnamed = stock;
  unnamed.setCustomName(std::string_view());
  cf::Ref<cf::String> rest = GenerateStockSummary(bundle, context, unnamed, "; ");
  if (rest && !rest->str().empty()) parts.push_back(rest->str());
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) joined += "; ";
    joined += part;
  }
  return cf::String::Create(joined);
}

OSStatus SpecialPagesListItemDataCallback(const SpecialPagesListSource& source,
                                          const SpecialPage* page, FourCharCode column,
                                          cf::Ref<cf::String>* text) {
  if (!page || !text) return paramErr;
  const cf::Bundle* bundle = source.bundle;
  const auto* cover = dynamic_cast<const Cover*>(page);
  const auto* insert = dynamic_cast<const Insert*>(page);
  const auto* range = dynamic_cast<const ExceptionPage*>(page);
  if (column == kSpecialPagesPageColumn) {
    std::string cell;
    if (cover) {
      // A cover is front or back by being the panel's cover of that side.
      if (cover == source.frontCover) cell = LocalizedText(bundle, "SpecialPageSummaryFront");
      if (cover == source.backCover) cell = LocalizedText(bundle, "SpecialPageSummaryBack");
    } else if (insert) {
      cell = insert->startPage() == 0 ? LocalizedText(bundle, "SpecialPageSummaryBefore1")
                                      : cf::FormatString("%d", {insert->startPage()});
    } else if (range) {
      cell = range->startPage() == range->endPage()
                 ? cf::FormatString("%d", {range->startPage()})
                 : cf::FormatString("%d-%d", {range->startPage(), range->endPage()});
    }
    *text = cf::String::Create(cell);
    return noErr;
  }
  if (column == kSpecialPagesTypeColumn) {
    const char* key = cover    ? "SpecialPageSummaryCover"
                      : insert ? "SpecialPageSummaryInsert"
                      : range  ? "SpecialPageSummaryException"
                               : nullptr;
    *text = cf::String::Create(key ? LocalizedText(bundle, key) : std::string());
    return noErr;
  }
  if (column == kSpecialPagesAttributesColumn) {
    *text = CopySpecialPageSummary(*page, bundle);
    return noErr;
  }
  return toolkit::errDataBrowserPropertyNotFound;
}
