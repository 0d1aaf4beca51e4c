// Special-page records and their lists: ticket forms, insert ordering, the merge of
// exception ranges (against a page-by-page model), update and clone.
#include "stock/page_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// An exception range whose fields all carry its tag, so every surviving piece shows
// which range it came from and that it kept that range's stock, sides and shift.
ExceptionPage Range(std::int32_t start, std::int32_t end, std::int32_t tag) {
  // The bounds are not checked here, so tests can also build backward ranges such as 9 to 3.
  ExceptionPage page;
  page.setStartPage(start);
  page.setEndPage(end);
  page.setLightenDarken(tag);
  // Cycles through 1, 2 and 3, so consecutive tags differ: tag 5 gives 5 % 3 + 1 = 3.
  page.setPlex(tag % 3 + 1);
  page.stock().setWeight(tag * 10);
  page.stock().setCustomName("stock " + std::to_string(tag));
  page.imageShift().shiftOption = 1;
  page.imageShift().x1 = tag;
  return page;
}

// Both ends are inclusive, so a single page has start equal to end. The defaulted comparison lets
// whole vectors of pieces be compared.
struct Piece {
  std::int32_t start, end, tag;
  bool operator==(const Piece&) const = default;
};

// Lets a failed comparison print pieces readably, for example 5-7#2 for pages 5 to 7 of tag 2.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << p.start << "-" << p.end << "#" << p.tag;
}

// The list as pieces, checking on the way that every piece kept its range's fields.
std::vector<Piece> Pieces(const ExceptionPageList& list) {
  std::vector<Piece> pieces;
  for (long i = 0; i < list.count(); ++i) {
    const ExceptionPage* page = list.pageAtIndex(i);
    // The tag is recovered from one field and the others are checked against it, so a piece that
    // mixed the fields of two ranges would fail. For tag 5 they must be plex 3, weight 50, name
    // "stock 5" and shift 5.
    const std::int32_t tag = page->lightenDarken();
    EXPECT_EQ(page->plex(), tag % 3 + 1);
    EXPECT_EQ(page->stock().weight(), tag * 10);
    EXPECT_EQ(page->stock().customName()->str(), "stock " + std::to_string(tag));
    EXPECT_EQ(page->imageShift().x1, tag);
    pieces.push_back({page->startPage(), page->endPage(), tag});
  }
  return pieces;
}

// Hands all ranges to the list in one call. The pointers need to last only for that call, because
// the list stores clones; that is why callers can pass temporaries.
void Add(ExceptionPageList& list, const std::vector<ExceptionPage>& ranges) {
  std::vector<const SpecialPage*> pages;
  for (const auto& r : ranges) pages.push_back(&r);
  ASSERT_EQ(list.add(pages), noErr);
}

// The range added last wins the pages it covers. Older ranges are trimmed, split or dropped around
// it: adding 4-6 to 1-10 leaves 1-3 and 7-10, both with the old tag.
TEST(ExceptionPageListTest, NamedMerges) {
  struct Case {
    const char* name;
    std::vector<Piece> before;
    Piece added;
    std::vector<Piece> after;
  } cases[] = {
      {"inside splits", {{1, 10, 1}}, {4, 6, 2}, {{1, 3, 1}, {4, 6, 2}, {7, 10, 1}}},
      {"covers several", {{3, 5, 1}, {8, 9, 2}}, {1, 20, 3}, {{1, 20, 3}}},
      {"same start, shorter", {{5, 10, 1}}, {5, 7, 2}, {{5, 7, 2}, {8, 10, 1}}},
      {"ends on the start", {{5, 10, 1}}, {1, 5, 2}, {{1, 5, 2}, {6, 10, 1}}},
      {"starts on the end", {{5, 10, 1}}, {10, 12, 2}, {{5, 9, 1}, {10, 12, 2}}},
      {"before", {{5, 10, 1}}, {1, 3, 2}, {{1, 3, 2}, {5, 10, 1}}},
      {"after", {{5, 10, 1}}, {12, 14, 2}, {{5, 10, 1}, {12, 14, 2}}},
      {"between", {{1, 2, 1}, {8, 9, 2}}, {4, 5, 3}, {{1, 2, 1}, {4, 5, 3}, {8, 9, 2}}},
      {"identical", {{5, 10, 1}}, {5, 10, 2}, {{5, 10, 2}}},
      {"same end", {{5, 10, 1}}, {7, 10, 2}, {{5, 6, 1}, {7, 10, 2}}},
      {"overlaps two", {{1, 5, 1}, {8, 12, 2}}, {4, 9, 3}, {{1, 3, 1}, {4, 9, 3}, {10, 12, 2}}},
      {"single page inside", {{1, 3, 1}}, {2, 2, 2}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 1}}},
      {"backward range is not added", {{5, 10, 1}}, {9, 3, 2}, {{5, 10, 1}}},
      {"backward range into an empty list", {}, {9, 3, 2}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExceptionPageList list;
    // The starting ranges of a case never overlap, so adding them one by one leaves them as
    // listed.
    for (const auto& p : c.before) Add(list, {Range(p.start, p.end, p.tag)});
    Add(list, {Range(c.added.start, c.added.end, c.added.tag)});
    EXPECT_EQ(Pieces(list), c.after);
  }
}

// The page-by-page model: each page belongs to the newest range that covers it.
std::vector<Piece> ModelPieces(const std::map<std::int32_t, std::int32_t>& owner) {
  // The map iterates in page order, so one pass can join runs. Pages 1 and 2 of tag 1, 3 of tag 2
  // and 4 of tag 1 become 1-2#1, 3-3#2 and 4-4#1.
  std::vector<Piece> pieces;
  for (const auto& [page, tag] : owner) {
    // The same tag is not enough to join: the pages must also be adjacent, or a range with a hole
    // would look whole. The empty check comes first because back() needs an element.
    if (!pieces.empty() && pieces.back().tag == tag && pieces.back().end + 1 == page)
      pieces.back().end = page;
    else
      pieces.push_back({page, page, tag});
  }
  return pieces;
}

// Compares the list with the model after every batch, so a failure shows up at the batch that
// caused it and not at the end of the run.
TEST(ExceptionPageListTest, MatchesNewestRangeWinsModel) {
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The generator depends on the seed alone, so the seed in the trace is enough to repeat a
    // failing run with the same standard library.
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    ExceptionPageList list;
    std::map<std::int32_t, std::int32_t> owner;
    std::int32_t tag = 0;
    const int batches = pick(1, 10);
    for (int b = 0; b < batches; ++b) {
      // Several ranges in one call are merged in array order.
      std::vector<ExceptionPage> ranges;
      for (int n = pick(1, 3); n > 0; --n) {
        const std::int32_t start = pick(1, 40);
        // About one range in ten is backward, ending 1 to 5 pages before its start; the rest cover
        // 1 to 16 pages. With starts up to 40, overlaps are frequent.
        const std::int32_t end = pick(0, 9) == 0 ? start - pick(1, 5) : start + pick(0, 15);
        // Each range gets a tag of its own, so the model cannot join pieces of two different
        // ranges that happen to touch.
        ranges.push_back(Range(start, end, ++tag));
        // Later ranges overwrite earlier owners. For a backward range the loop does not run, so
        // the model ignores it just as the list must.
        for (std::int32_t page = start; page <= end; ++page) owner[page] = tag;
      }
      Add(list, ranges);
      const auto pieces = Pieces(list);
      ASSERT_EQ(pieces, ModelPieces(owner));
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        ASSERT_LE(pieces[i].start, pieces[i].end);
        // Pieces must be in page order and share no page; touching ones such as 1-3 and 4-6 are
        // allowed, as 3 < 4.
        if (i > 0) ASSERT_LT(pieces[i - 1].end, pieces[i].start);
      }
    }
    // A clone re-merges the same ranges into the same list.
    auto copy = list.clone();
    // clone() returns the base type, so the cast is needed to read exception pages; it holds
    // because the source is an ExceptionPageList.
    EXPECT_EQ(Pieces(static_cast<ExceptionPageList&>(*copy)), Pieces(list));
  }
}

// Regression: adding one of the list's own pages must not trim the page being added.
TEST(ExceptionPageListTest, AddingItsOwnPageKeepsTheRange) {
  ExceptionPageList list;
  Add(list, {Range(1, 10, 1), Range(12, 15, 2)});
  // The argument points into the list, where the merge finds the old 1-10 fully covered by the new
  // one. Its range has to be taken before the old page is altered or removed.
  ASSERT_EQ(list.add(*list.pageAtIndex(0)), noErr);
  EXPECT_EQ(Pieces(list), (std::vector<Piece>{{1, 10, 1}, {12, 15, 2}}));
  // Here one page is both the page replaced and its replacement, so it must be copied before it is
  // taken out.
  ASSERT_EQ(
      list.update(list.pageAtIndex(1), {std::vector<const SpecialPage*>{list.pageAtIndex(1)}}),
      noErr);
  EXPECT_EQ(Pieces(list), (std::vector<Piece>{{1, 10, 1}, {12, 15, 2}}));
}

TEST(SpecialPageListTest, UpdateReplacesOnlyPagesInTheList) {
  ExceptionPageList list;
  Add(list, {Range(1, 10, 1), Range(20, 30, 2)});
  // Has the same values as the list's first page but is another object. Pages are found by
  // address, so update and remove must leave the list alone when given this one.
  const ExceptionPage stranger = Range(1, 10, 1);
  const ExceptionPage replacement = Range(3, 4, 3);
  const SpecialPage* pages[] = {&replacement};
  // A page that is not in the list is no error: the call returns noErr and the replacement is not
  // added either.
  EXPECT_EQ(list.update(&stranger, pages), noErr);
  EXPECT_EQ(Pieces(list), (std::vector<Piece>{{1, 10, 1}, {20, 30, 2}}));
  EXPECT_EQ(list.update(list.pageAtIndex(0), pages), noErr);
  EXPECT_EQ(Pieces(list), (std::vector<Piece>{{3, 4, 3}, {20, 30, 2}}));
  // Replacing by nothing removes the page.
  EXPECT_EQ(list.update(list.pageAtIndex(1), {}), noErr);
  EXPECT_EQ(Pieces(list), (std::vector<Piece>{{3, 4, 3}}));
  // Removing an unknown page is likewise a silent no-op.
  list.remove(&stranger);
  EXPECT_EQ(list.count(), 1);
  list.remove(list.pageAtIndex(0));
  EXPECT_EQ(list.count(), 0);
}

// The tests below use the quantity as a label, to tell apart inserts that share a start page.
Insert InsertAt(std::int32_t page, std::int32_t quantity) {
  Insert insert;
  insert.setStartPage(page);
  insert.setQuantity(quantity);
  return insert;
}

std::vector<std::pair<std::int32_t, std::int32_t>> Order(const InsertList& list) {
  std::vector<std::pair<std::int32_t, std::int32_t>> order;
  for (long i = 0; i < list.count(); ++i)
    order.emplace_back(list.pageAtIndex(i)->startPage(), list.pageAtIndex(i)->quantity());
  return order;
}

TEST(InsertListTest, SortedAndStableByArrival) {
  InsertList list;
  for (const Insert& i : {InsertAt(5, 1), InsertAt(2, 2), InsertAt(5, 3)})
    ASSERT_EQ(list.add(i), noErr);
  // The two inserts at page 5 keep their arrival order, 1 before 3, although page 2 was added
  // between them.
  EXPECT_EQ(Order(list), (decltype(Order(list)){{2, 2}, {5, 1}, {5, 3}}));

  // Many inserts in batches, as "1-" adds them: the same order a stable sort gives.
  std::mt19937 random(7);
  InsertList many;
  std::vector<std::pair<std::int32_t, std::int32_t>> arrived;
  for (int batch = 0; batch < 20; ++batch) {
    std::vector<Insert> inserts;
    for (int n = 0; n < 100; ++n) {
      // Only 31 page numbers for 2000 inserts guarantee many ties. The quantity is the arrival
      // number, read before this insert is recorded, so it is unique from 0 to 1999.
      inserts.push_back(InsertAt(std::uniform_int_distribution<int>(0, 30)(random),
                                 static_cast<std::int32_t>(arrived.size())));
      arrived.emplace_back(inserts.back().startPage(), inserts.back().quantity());
    }
    // Pointers are collected only once the batch is full, since push_back may move the elements of
    // inserts.
    std::vector<const SpecialPage*> pages;
    for (const auto& i : inserts) pages.push_back(&i);
    ASSERT_EQ(many.add(pages), noErr);
  }
  // The comparison looks at the page alone, so ties are settled by arrival, which is the rule the
  // list has to keep.
  std::stable_sort(arrived.begin(), arrived.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  EXPECT_EQ(Order(many), arrived);
  // A clone keeps that order.
  EXPECT_EQ(Order(static_cast<InsertList&>(*many.clone())), arrived);
}

// An insert may trade places only with a direct neighbour at the same start page; anything else
// would break the page order.
TEST(InsertListTest, PromoteAndDemoteStayAmongTheSamePage) {
  InsertList list;
  for (const Insert& i : {InsertAt(2, 0), InsertAt(3, 1), InsertAt(3, 2), InsertAt(4, 3)})
    ASSERT_EQ(list.add(i), noErr);
  // These pointers are used again after the moves below, so promote and demote must reorder the
  // list's pages without replacing them.
  Insert* first = list.pageAtIndex(0);
  Insert* a = list.pageAtIndex(1);
  Insert* b = list.pageAtIndex(2);
  Insert* c = list.pageAtIndex(3);
  EXPECT_FALSE(list.canPromote(first));
  EXPECT_FALSE(list.canDemote(first));
  EXPECT_FALSE(list.canPromote(a));
  EXPECT_TRUE(list.canDemote(a));
  EXPECT_TRUE(list.canPromote(b));
  EXPECT_FALSE(list.canDemote(b));
  EXPECT_FALSE(list.canPromote(c));  // page 4 cannot pass the page-3 inserts
  EXPECT_FALSE(list.canDemote(c));   // nothing after the last

  // Swaps the two page-3 inserts: quantities 1, 2 become 2, 1, and the inserts at pages 2 and 4
  // stay put.
  list.promote(b);
  EXPECT_EQ(Order(list), (decltype(Order(list)){{2, 0}, {3, 2}, {3, 1}, {4, 3}}));
  list.promote(b);  // already first at its page
  list.demote(a);   // already last at its page
  list.promote(c);
  list.demote(c);
  EXPECT_EQ(Order(list), (decltype(Order(list)){{2, 0}, {3, 2}, {3, 1}, {4, 3}}));
  list.demote(b);
  EXPECT_EQ(Order(list), (decltype(Order(list)){{2, 0}, {3, 1}, {3, 2}, {4, 3}}));

  // Page 3 would give this insert neighbours to pass, but it is not one of the list's own objects,
  // so it can move nowhere and promoting it adds nothing.
  const Insert stranger = InsertAt(3, 9);
  EXPECT_FALSE(list.canPromote(&stranger));
  EXPECT_FALSE(list.canDemote(&stranger));
  EXPECT_FALSE(list.canPromote(nullptr));
  list.promote(&stranger);
  EXPECT_EQ(list.count(), 4);
}

TEST(InsertListTest, UpdateMovesAnInsertToItsNewPage) {
  InsertList list;
  for (const Insert& i : {InsertAt(1, 1), InsertAt(5, 2), InsertAt(9, 3)})
    ASSERT_EQ(list.add(i), noErr);
  const Insert moved = InsertAt(10, 4);
  const SpecialPage* pages[] = {&moved};
  // The replacement is placed by its own page, not in the slot of the page it replaces: from first
  // at page 1 it goes to last at page 10.
  EXPECT_EQ(list.update(list.pageAtIndex(0), pages), noErr);
  EXPECT_EQ(Order(list), (decltype(Order(list)){{5, 2}, {9, 3}, {10, 4}}));
  const Insert stranger = InsertAt(5, 2);
  // The stranger equals the insert at page 5 in value only, so nothing is replaced and the count
  // stays at 3.
  EXPECT_EQ(list.update(&stranger, pages), noErr);
  EXPECT_EQ(list.count(), 3);
}

TEST(SpecialPageListTest, ListsTakeOnlyTheirOwnKind) {
  InsertList inserts;
  ExceptionPageList exceptions;
  const Cover cover;
  const ExceptionPage range = Range(1, 2, 1);
  const Insert insert = InsertAt(1, 1);
  // One array with all three kinds and a null. Each list picks out its own kind and skips the
  // rest, still returning noErr.
  const SpecialPage* pages[] = {&cover, nullptr, &range, &insert};
  ASSERT_EQ(inserts.add(pages), noErr);
  ASSERT_EQ(exceptions.add(pages), noErr);
  EXPECT_EQ(inserts.count(), 1);
  EXPECT_EQ(exceptions.count(), 1);
  // An index outside the list gives null, both below 0 and at the count itself.
  EXPECT_EQ(inserts.pageAtIndex(-1), nullptr);
  EXPECT_EQ(inserts.pageAtIndex(1), nullptr);
  EXPECT_EQ(inserts.indexOfPage(&insert), -1);  // a clone went in, not the page itself
  EXPECT_EQ(inserts.indexOfPage(inserts.pageAtIndex(0)), 0);
  EXPECT_NE(inserts.pageAtIndex(0), &insert);
}

// ---- ticket forms ----

long Number(const cf::Dictionary* form, const char* key) {
  // Starts at a number no test expects, so a lookup that leaves it unset also fails the caller's
  // comparison.
  long value = -12345;
  EXPECT_TRUE(GetCFIndexFromCFDictionary(form, key, &value)) << key;
  return value;
}

// Nothing is sorted here, so the expected lists depend on entries() running in byte order, with
// capitals ahead of "com.".
std::vector<std::string> Keys(const cf::Dictionary* form) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : form->entries()) keys.push_back(key);
  return keys;
}

TEST(SpecialPageForms, CoverAndInsert) {
  Cover cover;
  cover.setSidesImaged(kCoverSidesBoth);
  cover.stock().setSource(2);
  auto form = cover.asTicket();
  EXPECT_EQ(Keys(form.get()), (std::vector<std::string>{"SidesImaged", "StartPage", "Stock"}));
  EXPECT_EQ(Number(form.get(), "SidesImaged"), 4);
  // The start page is written even for a cover that never had one set.
  EXPECT_EQ(Number(form.get(), "StartPage"), 0);
  EXPECT_TRUE(cf::Equal(form->get("Stock"), cover.stock().asTicket().get()));
  const Cover back(form.get());
  EXPECT_TRUE(back == cover);

  Insert insert = InsertAt(7, 3);
  insert.stock().setType(kTransparencyStockType);
  form = insert.asTicket();
  EXPECT_EQ(Keys(form.get()), (std::vector<std::string>{"Quantity", "StartPage", "Stock"}));
  const Insert read(form.get());
  EXPECT_EQ(read.startPage(), 7);
  EXPECT_EQ(read.quantity(), 3);
  EXPECT_TRUE(read.stock() == insert.stock());
}

TEST(SpecialPageForms, ExceptionPageKeepsPlexUnderSidesImaged) {
  ExceptionPage plain;
  plain.setStartPage(2);
  plain.setEndPage(4);
  auto form = plain.asTicket();
  // Plex, lighten/darken and image shift were never set, so they leave no entries at all instead
  // of a stored unset value.
  EXPECT_EQ(Keys(form.get()), (std::vector<std::string>{"EndPage", "StartPage", "Stock"}));

  // Tag 5 supplies plex 3, weight 50 and shift 5; the next two lines then replace the darkness
  // with a negative number and set inches to 0, and both must survive the round trip.
  ExceptionPage full = Range(2, 4, 5);
  full.setLightenDarken(-3);
  full.imageShift().inches = 0;
  form = full.asTicket();
  EXPECT_EQ(Keys(form.get()),
            (std::vector<std::string>{"EndPage", "LightenDarken", "SidesImaged", "StartPage",
                                      "Stock", "com.ombrel.print.ImageShiftOptionsPage"}));
  EXPECT_EQ(Number(form.get(), "SidesImaged"), 5 % 3 + 1);
  EXPECT_EQ(Number(form.get(), "LightenDarken"), -3);
  auto shift = form->get<cf::Dictionary>("com.ombrel.print.ImageShiftOptionsPage");
  ASSERT_TRUE(shift);
  // The form holds ten times the value in memory: x1 is 5, X1 is 50, and reading it back gives 5
  // again.
  EXPECT_EQ(Number(shift, "X1"), 50);

  const ExceptionPage read(form.get());
  EXPECT_EQ(read.startPage(), 2);
  EXPECT_EQ(read.endPage(), 4);
  EXPECT_EQ(read.plex(), full.plex());
  EXPECT_EQ(read.lightenDarken(), -3);
  EXPECT_EQ(read.imageShift().shiftOption, 1);
  EXPECT_EQ(read.imageShift().inches, 0);
  EXPECT_EQ(read.imageShift().x1, 5);
  EXPECT_TRUE(read.stock() == full.stock());
}

TEST(SpecialPageForms, MissingAndWrongTypedEntriesKeepDefaults) {
  // Every key is present but holds a string. Even text that looks like a number must not be
  // converted, so this form has to read like a null one.
  auto wrong = cf::MutableDictionary::Create();
  for (const char* key : {"StartPage", "SidesImaged", "Quantity", "EndPage", "LightenDarken",
                          "Stock", "com.ombrel.print.ImageShiftOptionsPage"})
    wrong->set(key, cf::String::Create("3").get());
  for (const cf::Dictionary* form : {static_cast<const cf::Dictionary*>(nullptr),
                                     static_cast<const cf::Dictionary*>(wrong.get())}) {
    const Cover cover(form);
    const Insert insert(form);
    const ExceptionPage range(form);
    EXPECT_EQ(cover.startPage(), 0);
    EXPECT_EQ(cover.sidesImaged(), 1);
    EXPECT_EQ(insert.quantity(), 1);
    EXPECT_EQ(range.endPage(), 0);
    EXPECT_EQ(range.plex(), kUnsetValue);
    EXPECT_EQ(range.lightenDarken(), kUnsetValue);
    // The shift record counts as valid even though its option is unset.
    EXPECT_EQ(range.imageShift().valid, 1);
    EXPECT_EQ(range.imageShift().shiftOption, kUnsetValue);
    // A stock read from a form without one has no colour.
    EXPECT_EQ(cover.stock().color(), kUnsetValue);
  }
  // A record made in code is white.
  EXPECT_EQ(Cover().stock().color(), 1);
}

TEST(SpecialPageForms, ListFormsSkipWhatIsNotAPage) {
  // An empty list has no form at all, rather than an empty array.
  EXPECT_FALSE(InsertList().asTicket());
  EXPECT_FALSE(ExceptionPageList().asTicket());

  ExceptionPageList list;
  Add(list, {Range(8, 9, 2), Range(1, 3, 1)});
  auto form = list.asTicket();
  ASSERT_TRUE(form);
  ASSERT_EQ(form->count(), 2);
  // The range 8-9 was added first, so finding 1 at index 0 shows that the form follows page order.
  EXPECT_EQ(Number(form->at<cf::Dictionary>(0), "StartPage"), 1);

  // Stored forms may hold anything: only dictionaries are pages, backward ranges none.
  auto stored = form->mutableCopy();
  // Junk goes in both before and after the real pages, so reading must skip an entry and carry on,
  // not stop at the first bad one.
  stored->insert(0, cf::String::Create("junk").get());
  stored->append(cf::Number::CreateInteger(4).get());
  stored->append(Range(20, 10, 3).asTicket().get());
  stored->append(cf::Array::Create({}).get());
  const ExceptionPageList read(stored.get());
  EXPECT_EQ(Pieces(read), Pieces(list));
  // Writing the list again gives the original form, so none of the skipped entries leaves a trace.
  EXPECT_TRUE(cf::Equal(read.asTicket().get(), form.get()));

  InsertList inserts;
  // Both inserts are at page 4, so only their stored order can tell which comes first after
  // reading.
  for (const Insert& i : {InsertAt(4, 1), InsertAt(4, 2)}) ASSERT_EQ(inserts.add(i), noErr);
  auto insertForm = inserts.asTicket()->mutableCopy();
  insertForm->append(cf::kCFBooleanTrue);
  const InsertList readInserts(insertForm.get());
  EXPECT_EQ(Order(readInserts), Order(inserts));
  EXPECT_EQ(InsertList(static_cast<const cf::Array*>(nullptr)).count(), 0);
}

}  // namespace
