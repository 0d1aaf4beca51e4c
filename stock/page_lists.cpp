/*
 * Keeps covers, inserts and exception ranges as records, and turns them into dictionaries and
 * arrays and back. Each record class handles its own fields and leaves the shared ones to its
 * base. The lists own their pages and store clones of what they are given. Adding an insert places
 * it by start page, while adding an exception range trims, splits or drops the older ranges it
 * meets, so that the newest wins. Reading a form, cloning a list and updating a page all go
 * through add and so follow the same placing rules.
 */
#include "stock/page_lists.h"

#include <algorithm>
#include <iterator>

namespace {

// An entry that cannot be read leaves *field alone, so whatever the field held before serves as
// the default.
void ReadNumber(const cf::Dictionary* form, std::string_view key, std::int32_t* field) {
  GetCFIndexFromCFDictionary(form, key, field);
}

void WriteNumber(cf::MutableDictionary* form, std::string_view key, std::int32_t value) {
  WriteTicketValue(form, key, value);
}

// Accepts a null form because the SpecialPage constructor calls it in its initializer list, before
// any test could be made.
const cf::Dictionary* StockForm(const cf::Dictionary* form) {
  return form ? form->get<cf::Dictionary>(kSpecialPageStockKey) : nullptr;
}

// Calls each on every dictionary element of a list form; anything else is skipped.
template <class Each>
void ForEachForm(const cf::Array* form, Each each) {
  if (!form) return;
  for (const auto& element : *form)
    if (auto dictionary = cf::Cast<cf::Dictionary>(element.get())) each(dictionary);
}

}  // namespace

// ---- records ----

SpecialPage::SpecialPage(const cf::Dictionary* form) : stock_(StockForm(form)) {
  ReadNumber(form, kSpecialPageStartPageKey, &startPage_);
}

SpecialPage::~SpecialPage() = default;

cf::Ref<cf::MutableDictionary> SpecialPage::asTicket() const {
  auto form = cf::MutableDictionary::Create();
  auto stock = stock_.asTicket();
  // The form comes with its stock or not at all; the derived asTicket methods pass this null on.
  if (!form || !stock) return nullptr;
  WriteNumber(form.get(), kSpecialPageStartPageKey, startPage_);
  form->set(kSpecialPageStockKey, stock.get());
  return form;
}

Cover::Cover(const cf::Dictionary* form) : SpecialPage(form) {
  ReadNumber(form, kCoverSidesImagedKey, &sidesImaged_);
}

Cover::~Cover() = default;

cf::Ref<cf::MutableDictionary> Cover::asTicket() const {
  auto form = SpecialPage::asTicket();
  if (form) WriteNumber(form.get(), kCoverSidesImagedKey, sidesImaged_);
  return form;
}

// Copies the full Cover for callers that hold only a SpecialPage pointer; a copy made as the base
// type would lose sidesImaged_.
std::unique_ptr<SpecialPage> Cover::clone() const {
  return std::make_unique<Cover>(*this);
}

// The start page is left out of the comparison. SyncCovers relies on this equality to decide
// whether a booklet's back cover is written as "None".
bool Cover::operator==(const Cover& other) const {
  return sidesImaged_ == other.sidesImaged_ && stock() == other.stock();
}

Insert::Insert(const cf::Dictionary* form) : SpecialPage(form) {
  ReadNumber(form, kInsertQuantityKey, &quantity_);
}

Insert::~Insert() = default;

cf::Ref<cf::MutableDictionary> Insert::asTicket() const {
  auto form = SpecialPage::asTicket();
  if (form) WriteNumber(form.get(), kInsertQuantityKey, quantity_);
  return form;
}

std::unique_ptr<SpecialPage> Insert::clone() const {
  return std::make_unique<Insert>(*this);
}

ExceptionPage::ExceptionPage() {
  ImageShiftInitialize(nullptr, nullptr, &imageShift_);
}

ExceptionPage::ExceptionPage(const cf::Dictionary* form) : SpecialPage(form) {
  // Done before the null test, so that a page made from a null form has initialised shift options
  // too.
  ImageShiftInitialize(nullptr, nullptr, &imageShift_);
  if (!form) return;
  if (auto shift = form->get<cf::Dictionary>(kExceptionImageShiftKey))
    ImageShiftSetOptionsFromTicket(&imageShift_, shift);
  ReadNumber(form, kExceptionEndPageKey, &endPage_);
  ReadNumber(form, kExceptionPlexKey, &plex_);
  ReadNumber(form, kExceptionLightenDarkenKey, &lightenDarken_);
}

ExceptionPage::~ExceptionPage() = default;

cf::Ref<cf::MutableDictionary> ExceptionPage::asTicket() const {
  auto form = SpecialPage::asTicket();
  if (!form) return nullptr;
  WriteNumber(form.get(), kExceptionEndPageKey, endPage_);
  if (auto shift = ImageShiftCreateTicketFromOptions(&imageShift_, kJobContextException))
    form->set(kExceptionImageShiftKey, shift.get());
  // An unset plex or lighten/darken value is expressed by a missing key, so kUnsetValue is not
  // written for either.
  if (plex_ != kUnsetValue) WriteNumber(form.get(), kExceptionPlexKey, plex_);
  if (lightenDarken_ != kUnsetValue)
    WriteNumber(form.get(), kExceptionLightenDarkenKey, lightenDarken_);
  return form;
}

std::unique_ptr<SpecialPage> ExceptionPage::clone() const {
  return std::make_unique<ExceptionPage>(*this);
}

// ---- lists ----

SpecialPageList::~SpecialPageList() = default;

// The pointer is borrowed and good only until the page leaves the list, which in an
// ExceptionPageList can happen on an add.
SpecialPage* SpecialPageList::pageAtIndex(long index) const {
  if (index < 0 || index >= count()) return nullptr;
  return pages_[static_cast<std::size_t>(index)].get();
}

// Compares addresses, not contents. Since add stores clones, the object that a caller passed to
// add is not found here.
long SpecialPageList::indexOfPage(const SpecialPage* page) const {
  if (!page) return -1;
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].get() == page) return static_cast<long>(i);
  return -1;
}

void SpecialPageList::remove(const SpecialPage* page) {
  const long index = indexOfPage(page);
  // Erasing destroys the page, so the caller's pointer is dead afterwards.
  if (index >= 0) pages_.erase(pages_.begin() + index);
}

OSStatus SpecialPageList::update(const SpecialPage* old,
                                 std::span<const SpecialPage* const> pages) {
  // The new pages go where add places them, not necessarily at this index; an empty span just
  // removes the old page.
  const long index = indexOfPage(old);
  if (index < 0) return noErr;
  // Kept alive until the new pages are in: they may be copies of it, or it itself.
  std::unique_ptr<SpecialPage> taken = std::move(pages_[static_cast<std::size_t>(index)]);
  // The slot is null after the move and must go before add runs, because add reads the listed
  // pages through their pointers.
  pages_.erase(pages_.begin() + index);
  const OSStatus status = add(pages);
  // The index is still the old place only if a failing add leaves the list unchanged, so an add
  // must do that.
  if (status != noErr) pages_.insert(pages_.begin() + index, std::move(taken));
  return status;
}

cf::Ref<cf::MutableArray> SpecialPageList::asTicket() const {
  // Null also stands for an empty list, so it does not by itself mean a failure.
  if (pages_.empty()) return nullptr;
  auto array = cf::MutableArray::Create();
  if (!array) return nullptr;
  // A page whose form cannot be made is left out, and the rest are still written.
  for (const auto& page : pages_)
    if (auto form = page->asTicket()) array->append(form.get());
  return array;
}

InsertList::InsertList(const cf::Array* form) {
  ForEachForm(form, [this](const cf::Dictionary* dictionary) {
    const Insert insert(dictionary);
    (void)add(insert);
  });
}

InsertList::~InsertList() = default;

Insert* InsertList::pageAtIndex(long index) const {
  return dynamic_cast<Insert*>(SpecialPageList::pageAtIndex(index));
}

OSStatus InsertList::add(std::span<const SpecialPage* const> pages) {
  for (const SpecialPage* page : pages) {
    // Pages of another type are passed over without an error, so noErr does not prove that
    // anything was added.
    auto insert = dynamic_cast<const Insert*>(page);
    if (!insert) continue;
    // After every insert at the same page or before it, so equal pages keep their order.
    auto at = std::upper_bound(pages_.begin(), pages_.end(), insert->startPage(),
                               [](std::int32_t start, const std::unique_ptr<SpecialPage>& p) {
                                 // With start pages 1, 3, 3, 5, a new 3 goes in at index 3, just
                                 // before the 5.
                                 return start < p->startPage();
                               });
    pages_.insert(at, insert->clone());
  }
  return noErr;
}

std::unique_ptr<SpecialPageList> InsertList::clone() const {
  auto copy = std::make_unique<InsertList>();
  // Adding in list order puts each insert behind its equals, so an order made by promote or demote
  // survives the copy.
  for (const auto& page : pages_) (void)copy->add(*page);
  return copy;
}

bool InsertList::canPromote(const Insert* insert) const {
  const long index = indexOfPage(insert);
  // The index test comes first: a null or unlisted insert gives -1 and is not dereferenced.
  return index > 0 && pages_[index - 1]->startPage() == insert->startPage();
}

bool InsertList::canDemote(const Insert* insert) const {
  const long index = indexOfPage(insert);
  return index >= 0 && index + 1 < count() && pages_[index + 1]->startPage() == insert->startPage();
}

// Swapping only neighbours with the same start page keeps the list sorted, as the binary search in
// add needs. The pointers are swapped, so the Insert objects stay at their addresses.
void InsertList::promote(const Insert* insert) {
  if (!canPromote(insert)) return;
  const long index = indexOfPage(insert);
  std::swap(pages_[index - 1], pages_[index]);
}

void InsertList::demote(const Insert* insert) {
  if (!canDemote(insert)) return;
  const long index = indexOfPage(insert);
  std::swap(pages_[index], pages_[index + 1]);
}

// Later elements win over earlier ones: 1-10 followed by 4-6 becomes 1-3, 4-6, 7-10.
ExceptionPageList::ExceptionPageList(const cf::Array* form) {
  ForEachForm(form, [this](const cf::Dictionary* dictionary) {
    const ExceptionPage range(dictionary);
    (void)add(range);
  });
}

ExceptionPageList::~ExceptionPageList() = default;

ExceptionPage* ExceptionPageList::pageAtIndex(long index) const {
  return dynamic_cast<ExceptionPage*>(SpecialPageList::pageAtIndex(index));
}

OSStatus ExceptionPageList::add(std::span<const SpecialPage* const> pages) {
  for (const SpecialPage* page : pages) {
    auto range = dynamic_cast<const ExceptionPage*>(page);
    // A backward range covers no page; merging one would never end.
    if (!range || range->startPage() > range->endPage()) continue;
    // Cloned first: the page may be one of this list's own, which the merge trims.
    merge(std::make_unique<ExceptionPage>(*range));
  }
  return noErr;
}

// Walks the ranges from the lowest, cutting each one that meets the new range, until the new one
// fits before a later range or at the end. It relies on the list being sorted and free of overlap,
// and on start not being above end.
void ExceptionPageList::merge(std::unique_ptr<ExceptionPage> added) {
  const std::int32_t start = added->startPage(), end = added->endPage();
  std::size_t j = 0;
  for (;;) {
    if (j >= pages_.size()) {
      pages_.push_back(std::move(added));
      return;
    }
    // The cast holds because add stores only ExceptionPage objects. An erase below destroys e, so
    // it is fetched anew in each round.
    auto& e = static_cast<ExceptionPage&>(*pages_[j]);
    if (start > e.endPage()) {
      ++j;
    } else if (start < e.startPage()) {
      if (end < e.startPage()) {
        pages_.insert(pages_.begin() + static_cast<long>(j), std::move(added));
        return;
      }
      // A new 5-12 cuts an old 10-20 to 13-20. j stays, so the next round finds the new range in
      // front and inserts it; after an erase, j already names the following range. Since end is
      // below e's end, end + 1 cannot overflow.
      if (end < e.endPage())
        e.setStartPage(end + 1);  // e now lies after the new range
      else
        pages_.erase(pages_.begin() + static_cast<long>(j));  // covered entirely
    } else if (start == e.startPage()) {
      // For a shared start, a new 10-12 cuts 10-20 to 13-20, while a new 10-25 removes it and goes
      // on to the next range.
      if (end < e.endPage())
        e.setStartPage(end + 1);
      else
        pages_.erase(pages_.begin() + static_cast<long>(j));
    } else if (end < e.endPage()) {
      // The new range lies inside e: split e around it.
      auto tail = std::make_unique<ExceptionPage>(e);
      // An old 1-10 with a new 4-6 gives e 1-3 and a tail 7-10. The tail is copied before e is
      // cut, so both keep the old settings, and the next round inserts the new range between them.
      tail->setStartPage(end + 1);
      e.setEndPage(start - 1);
      pages_.insert(pages_.begin() + static_cast<long>(j + 1), std::move(tail));
      ++j;
    } else {
      // The new range starts inside e and reaches its end or beyond: 8-15 cuts 1-10 to 1-7. As
      // start is above e's start, e keeps at least one page.
      e.setEndPage(start - 1);
      ++j;
    }
  }
}

std::unique_ptr<SpecialPageList> ExceptionPageList::clone() const {
  auto copy = std::make_unique<ExceptionPageList>();
  // Listed ranges do not overlap, so these adds cut nothing and each range lands at the end.
  for (const auto& page : pages_) (void)copy->add(*page);
  return copy;
}
