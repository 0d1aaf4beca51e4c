// Typed page lists as ranges and pages, the alerts of special-page edits, and the cells
// of the special-pages list, with the bundle's strings.
#include "stock/page_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stock/features_bundle.h"
#include "toolkit_fixture.h"
#include "vocabulary/localization.h"
#include "vocabulary/setting_maps.h"

// How a failed comparison shows a range.
std::ostream& operator<<(std::ostream& out, const PageRange& r) {
  // The second number is a count, not a last page: {4, 3} prints as (4, 3) and means pages 4 to 6.
  return out << "(" << r.first << ", " << r.count << ")";
}

namespace {

using Ranges = std::vector<PageRange>;

// The ranges spelled out as single pages.
Ranges Pages(const Ranges& ranges) {
  // Order and repeats survive, since nothing is sorted or merged: {1, 3} and {2, 3} become 1, 2,
  // 3, 2, 3, 4. The page stops before first + count, so a range of count 1 gives one page and an
  // empty list gives an empty list.
  Ranges pages;
  for (const PageRange& r : ranges)
    for (std::int32_t page = r.first; page < r.first + r.count; ++page) pages.push_back({page, 1});
  return pages;
}

// One typed text with its expected outcome. The ranges stay empty for an error status, because the
// call has to clear the result then.
struct ParseCase {
  const char* name;
  const char* text;
  OSStatus status;
  Ranges ranges;  // as ranges; page by page they are spelled out
};

// A range without a first page starts at 1, so -5 gives {1, 5}; one without a last page runs to
// 99999, so 5- gives a count of 99999 - 5 + 1 = 99995. In 3-5-7 the first range has used up the 5,
// so the rest reads as -7, {1, 7}. The wrapping numbers are 2^32 + 1 and 2^32 + 5: a 32-bit sum
// would take them for pages 1 and 5. Where a full-width five follows 3-, no ASCII digit follows
// the dash, so the range is open: 99999 - 3 + 1 = 99997.
const ParseCase kParseCases[] = {
    {"empty", "", kInvalidPageRangesErr, {}},
    {"commas only", ",,,", kInvalidPageRangesErr, {}},
    {"lone dash", "-", kInvalidPageRangesErr, {}},
    {"double dash", "3--5", kInvalidPageRangesErr, {}},
    {"dash then comma", "4,-,5", kInvalidPageRangesErr, {}},
    {"spaces only", "   ", kInvalidPageRangesErr, {}},
    {"reversed", "7-3", kInvalidRangeOrderErr, {}},
    {"reversed after good ranges", "1, 2-4, 9-8", kInvalidRangeOrderErr, {}},
    {"above the limit", "100000", kPageNumberLimitErr, {}},
    {"range ending above the limit", "1-100000", kPageNumberLimitErr, {}},
    {"twenty digits", "12345678901234567890", kPageNumberLimitErr, {}},
    {"wraps to 1 in 32 bits", "4294967297", kPageNumberLimitErr, {}},
    {"wraps to 5 in 32 bits", "2-4294967301", kPageNumberLimitErr, {}},
    {"limit", "99999", noErr, {{99999, 1}}},
    {"leading zeros", "0000000000000000000007", noErr, {{7, 1}}},
    {"dash first", "-5", noErr, {{1, 5}}},
    {"open", "5-", noErr, {{5, 99995}}},
    {"chained dashes", "3-5-7", noErr, {{3, 3}, {1, 7}}},
    {"spaced numbers", "1 2", noErr, {{1, 1}, {2, 1}}},
    {"page and range", "2, 4-6", noErr, {{2, 1}, {4, 3}}},
    {"page zero", "0", noErr, {{0, 1}}},
    {"range from zero", "0-3", noErr, {{0, 4}}},
    {"overlaps kept", "1-3,2-4", noErr, {{1, 3}, {2, 3}}},
    {"out of order kept", "9, 1", noErr, {{9, 1}, {1, 1}}},
    {"same page twice", "4,4", noErr, {{4, 1}, {4, 1}}},
    {"letters skipped", "p4x", noErr, {{4, 1}}},
    {"one-page range", "6-6", noErr, {{6, 1}}},
    // Only ASCII digits make numbers: Arabic-Indic one two, full-width five.
    {"foreign digits only", "\xd9\xa1\xd9\xa2", kInvalidPageRangesErr, {}},
    {"foreign digit ends a run",
     "1\xd9\xa3"
     "2",
     noErr,
     {{1, 1}, {2, 1}}},
    {"full-width last page", "3-\xef\xbc\x95", noErr, {{3, 99997}}},
};

TEST(PageRangesTest, ParsesTypedLists) {
  for (const ParseCase& c : kParseCases) {
    for (const bool asRanges : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (asRanges ? " as ranges" : " page by page"));
      auto text = cf::String::Create(c.text);
      // Whatever was there before must not survive an error.
      Ranges ranges = {{42, 42}};
      EXPECT_EQ(CreatePageRangesBySeparatingString(text.get(), asRanges, &ranges), c.status);
      // The page-by-page expectation is worked out from the ranges, so 2, 4-6 has to give {2, 1},
      // {4, 1}, {5, 1}, {6, 1}. After an error both forms are empty, which proves that {42, 42}
      // was cleared.
      EXPECT_EQ(ranges, asRanges ? c.ranges : Pages(c.ranges));
    }
  }
}

// Regression: a pasted run of open ranges read page by page once asked for a pair per
// page without end (gigabytes); past ten open ranges' worth the pages are only counted.
TEST(PageRangesTest, PageByPageStopsAtTenOpenRanges) {
  // Each 1-, is an open range over pages 1 to 99999, so ten of them hold 10 * 99999 = 999990
  // pages. The comma left at the end adds nothing and is no error.
  auto repeat = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "1-,";
    return cf::String::Create(text);
  };
  Ranges ranges;
  ASSERT_EQ(CreatePageRangesBySeparatingString(repeat(10).get(), false, &ranges), noErr);
  EXPECT_EQ(ranges.size(), static_cast<std::size_t>(kMostPagesOfAText));
  auto over = repeat(11);
  // ranges still holds the 999990 pages of the call before, so an empty result shows that they
  // were cleared and not merely left unfilled.
  EXPECT_EQ(CreatePageRangesBySeparatingString(over.get(), false, &ranges), kPageNumberLimitErr);
  EXPECT_TRUE(ranges.empty());
  // One page more than the ten ranges, wherever it stands, is one too many.
  auto onePageMore = cf::String::Create(repeat(10)->str() + "7");
  // Here the extra page is the last number of the text, with no comma after it: 999990 + 1. A
  // count checked only at commas would let it through.
  EXPECT_EQ(CreatePageRangesBySeparatingString(onePageMore.get(), false, &ranges),
            kPageNumberLimitErr);
  auto spacedPageMore = cf::String::Create(repeat(10)->str() + "7 8");
  EXPECT_EQ(CreatePageRangesBySeparatingString(spacedPageMore.get(), false, &ranges),
            kPageNumberLimitErr);
  // A mistake after the limit is told as the mistake, as it is when read as ranges.
  auto mistake = cf::String::Create(over->str() + "3--5");
  // The parser cannot return as soon as the count is exceeded: it has to read on, still looking
  // for mistakes, and an invalid text wins over too many pages.
  EXPECT_EQ(CreatePageRangesBySeparatingString(mistake.get(), false, &ranges),
            kInvalidPageRangesErr);
  // As ranges the same text is eleven ranges.
  ASSERT_EQ(CreatePageRangesBySeparatingString(over.get(), true, &ranges), noErr);
  // Eleven entries are cheap to hold, so the limit on pages does not apply in this mode; the
  // overlapping ranges are kept as eleven equal ones, {1, 99999} each.
  EXPECT_EQ(ranges, Ranges(11, PageRange{1, kLargestPageNumber}));
}

TEST(PageRangesTest, MissingTextOrResultIsAParameterError) {
  auto text = cf::String::Create("1");
  Ranges ranges = {{42, 42}};
  EXPECT_EQ(CreatePageRangesBySeparatingString(nullptr, true, &ranges), paramErr);
  EXPECT_EQ(CreatePageRangesBySeparatingString(text.get(), false, nullptr), paramErr);
}

// Presses the default button of every alert.
class OkUser final : public toolkit::EventSource {
 public:
  OSStatus nextAction(toolkit::Window&) override { return toolkit::kScriptExhaustedErr; }
  OSStatus answerAlert(const toolkit::AlertRecord&, int* button) override {
    *button = toolkit::kAlertStdAlertOKButton;
    return noErr;
  }
};

class PageRangeAlertsTest : public ToolkitTest {
 protected:
  // The application is given a plain pointer, so the user is a member of the fixture and lives
  // through the whole test.
  void SetUp() override { toolkit::Application::Get().setEventSource(&user_); }
  OkUser user_;
};

TEST_F(PageRangeAlertsTest, EachStatusShowsItsAlert) {
  const cf::Bundle* bundle = FeaturesBundle();
  ASSERT_TRUE(bundle);
  struct Case {
    OSStatus status;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {kPageNumberLimitErr, "Page Number Limit Title", "Page Number Limit"},
      {kInvalidPageRangesErr, "Invalid Pages Title", "Invalid Page Ranges"},
      {kInvalidRangeOrderErr, "Invalid Ranges Title", "Invalid Range Order"},
      {kInvalidPageNumbersErr, "Invalid Page Numbers Title", "Invalid Page Numbers Message"},
      {kPageRangeConflictErr, "PageRangeConflictTitle", "PageRangeConflictMessage"},
  };
  auto& app = toolkit::Application::Get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Records pile up in the shared application, so they are cleared before each case; otherwise
    // the count of one would hold for the first status only.
    app.clearRecords();
    SpecialPagesUserNotification(c.status, bundle);
    ASSERT_EQ(app.alerts().size(), 1u);
    const toolkit::AlertRecord& alert = app.alerts()[0];
    EXPECT_EQ(alert.type, toolkit::AlertType::kCaution);
    // The expected title comes from the same bundle lookup as the shown one. With a key missing
    // from the bundle both could be the not-found text and compare equal, so that is ruled out
    // first.
    EXPECT_NE(alert.title, kStringNotFound);
    EXPECT_EQ(alert.title, LocalizedText(bundle, c.title));
    EXPECT_NE(alert.message, kStringNotFound);
    EXPECT_EQ(alert.message, FormatLocalizedText(bundle, c.message, {5}));
    EXPECT_EQ(alert.defaultButton, "OK");
    EXPECT_EQ(alert.cancelButton, "");
    EXPECT_EQ(alert.otherButton, "");
    EXPECT_EQ(alert.pressed, toolkit::kAlertStdAlertOKButton);
  }
  // The limit is told as its five digits, not left as a placeholder.
  app.clearRecords();
  SpecialPagesUserNotification(kPageNumberLimitErr, bundle);
  ASSERT_EQ(app.alerts().size(), 1u);
  // The comparison in the loop would also pass if both sides kept a raw placeholder, so the digit
  // and the missing percent sign are checked directly.
  EXPECT_NE(app.alerts()[0].message.find('5'), std::string::npos);
  EXPECT_EQ(app.alerts()[0].message.find('%'), std::string::npos);
}

TEST_F(PageRangeAlertsTest, OtherStatusesShowNothing) {
  auto& app = toolkit::Application::Get();
  for (const OSStatus status : {noErr, paramErr, OSStatus{999}, OSStatus{1004}}) {
    SCOPED_TRACE(status);
    SpecialPagesUserNotification(status, FeaturesBundle());
    EXPECT_TRUE(app.alerts().empty());
  }
}

// A cell that was never set reads (null), so it cannot pass for the empty page text of a cover of
// neither side. EXPECT is used because a fatal assertion cannot leave a function that returns a
// value.
std::string Cell(const SpecialPagesListSource& source, const SpecialPage& page,
                 FourCharCode column) {
  cf::Ref<cf::String> text;
  EXPECT_EQ(SpecialPagesListItemDataCallback(source, &page, column, &text), noErr);
  return text ? text->str() : "(null)";
}

TEST(SpecialPagesListTest, CellTexts) {
  const cf::Bundle* bundle = FeaturesBundle();
  ASSERT_TRUE(bundle);
  // The three covers are built alike, so the list can tell front from back only by comparing the
  // page's address with the two in the source. stray matches neither and gets an empty page text.
  Cover front, back, stray;
  const SpecialPagesListSource source{bundle, &front, &back};
  Insert before, after;
  after.setStartPage(7);
  ExceptionPage one, many;
  one.setStartPage(4);
  one.setEndPage(4);
  many.setStartPage(4);
  many.setEndPage(9);
  struct Case {
    const char* name;
    const SpecialPage* page;
    std::string pageText;
    const char* typeKey;
  };
  const Case cases[] = {
      {"front cover", &front, LocalizedText(bundle, "SpecialPageSummaryFront"),
       "SpecialPageSummaryCover"},
      {"back cover", &back, LocalizedText(bundle, "SpecialPageSummaryBack"),
       "SpecialPageSummaryCover"},
      {"cover of neither side", &stray, "", "SpecialPageSummaryCover"},
      {"insert before page 1", &before, LocalizedText(bundle, "SpecialPageSummaryBefore1"),
       "SpecialPageSummaryInsert"},
      {"insert after a page", &after, "7", "SpecialPageSummaryInsert"},
      {"one-page exception", &one, "4", "SpecialPageSummaryException"},
      {"exception range", &many, "4-9", "SpecialPageSummaryException"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cell(source, *c.page, kSpecialPagesPageColumn), c.pageText);
    EXPECT_EQ(Cell(source, *c.page, kSpecialPagesTypeColumn), LocalizedText(bundle, c.typeKey));
    EXPECT_NE(Cell(source, *c.page, kSpecialPagesTypeColumn), kStringNotFound);
    EXPECT_EQ(Cell(source, *c.page, kSpecialPagesAttributesColumn),
              CopySpecialPageSummary(*c.page, bundle)->str());
  }
  for (const char* key : {"SpecialPageSummaryFront", "SpecialPageSummaryBack"})
    EXPECT_NE(LocalizedText(bundle, key), kStringNotFound) << key;
}

TEST(SpecialPagesListTest, UnknownColumnOrMissingArgumentFails) {
  Insert insert;
  const SpecialPagesListSource source{FeaturesBundle(), nullptr, nullptr};
  cf::Ref<cf::String> text;
  EXPECT_EQ(SpecialPagesListItemDataCallback(source, &insert, FourCC("NAME"), &text),
            toolkit::errDataBrowserPropertyNotFound);
  EXPECT_FALSE(text);
  EXPECT_EQ(SpecialPagesListItemDataCallback(source, nullptr, kSpecialPagesPageColumn, &text),
            paramErr);
  EXPECT_EQ(SpecialPagesListItemDataCallback(source, &insert, kSpecialPagesPageColumn, nullptr),
            paramErr);
}

// Without a printer the stock adds no words of its own, so the summary is the name and
// what the kind of page says.
TEST(SpecialPagesListTest, SummaryOfEachKind) {
  const cf::Bundle* bundle = FeaturesBundle();
  ASSERT_TRUE(bundle);
  // The paper name is its label, a space and the custom name; a further part follows after a
  // semicolon and a space.
  const std::string name = LocalizedText(bundle, "Paper Name Label") + " Bond";
  Cover cover;
  cover.setSidesImaged(kCoverSidesBoth);
  cover.stock().setCustomName("Bond");
  Insert insert;
  insert.setQuantity(3);
  insert.stock().setCustomName("Bond");
  // plain sets nothing of its own and so has an empty summary; duplex differs from it by the plex
  // alone, so its summary is just that text, with no semicolon in front.
  ExceptionPage plain, duplex;
  duplex.setPlex(2);
  struct Case {
    const char* name;
    const SpecialPage* page;
    std::string summary;
  };
  const Case cases[] = {
      {"named cover", &cover,
       name + "; " +
           LocalizedText(bundle, LocalizedKeyForTicketValue(CoverSidesImagedMap, kCoverSidesBoth))},
      {"named insert", &insert,
       name + "; " + LocalizedText(bundle, "InsertSummaryQuantity") + " [3]"},
      {"exception of the job's sides", &plain, ""},
      {"two-sided exception", &duplex,
       LocalizedText(bundle, LocalizedKeyForTicketValue(PlexMap, 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CopySpecialPageSummary(*c.page, bundle)->str(), c.summary);
    // A key missing from the bundle could put the not-found text on both sides and still compare
    // equal.
    EXPECT_EQ(c.summary.find(kStringNotFound), std::string::npos);
  }
}

}  // namespace
