// Any bytes as stored special-page lists and stocks read back: reading never fails, the
// lists keep their order, and what they write reads back to the same form.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/cf/plist.h"
#include "stock/page_lists.h"

namespace {

// __builtin_trap ends the process at once, so a broken rule shows up as a crash on the input that
// caused it.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// One array is read as both kinds of list, whichever key it came from, so each reader also meets
// records meant for the other.
void CheckLists(const cf::Array* form) {
  const InsertList inserts(form);
  for (long i = 1; i < inserts.count(); ++i)
    Check(inserts.pageAtIndex(i - 1)->startPage() <= inserts.pageAtIndex(i)->startPage());
  auto insertForm = inserts.asTicket();
  // The form written from the first read is what must survive another read and write; the input
  // itself is not compared.
  Check(cf::Equal(InsertList(insertForm.get()).asTicket().get(), insertForm.get()));

  const ExceptionPageList ranges(form);
  for (long i = 0; i < ranges.count(); ++i) {
    Check(ranges.pageAtIndex(i)->startPage() <= ranges.pageAtIndex(i)->endPage());
    // Inserts may share a start page, but ranges may not touch: after 1-3, a range starting at 3
    // traps and one starting at 4 passes.
    if (i > 0) Check(ranges.pageAtIndex(i - 1)->endPage() < ranges.pageAtIndex(i)->startPage());
  }
  auto rangeForm = ranges.asTicket();
  Check(cf::Equal(ExceptionPageList(rangeForm.get()).asTicket().get(), rangeForm.get()));
  auto copy = ranges.clone();
  Check(cf::Equal(copy->asTicket().get(), rangeForm.get()));
}

void CheckRecords(const cf::Dictionary* form) {
  const Stock stock(form);
  // Stock is compared by value with ==, Cover and ExceptionPage below through their written forms.
  Check(Stock(stock.asTicket().get()) == stock);
  const Cover cover(form);
  auto coverForm = cover.asTicket();
  Check(cf::Equal(Cover(coverForm.get()).asTicket().get(), coverForm.get()));
  const ExceptionPage range(form);
  auto rangeForm = range.asTicket();
  Check(cf::Equal(ExceptionPage(rangeForm.get()).asTicket().get(), rangeForm.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value =
      cf::PropertyListCreateFromXMLData(std::span<const std::uint8_t>(data, size), nullptr);
  if (auto array = cf::Cast<cf::Array>(value.get())) CheckLists(array);
  if (auto dictionary = cf::Cast<cf::Dictionary>(value.get())) {
    CheckRecords(dictionary);
    CheckLists(dictionary->get<cf::Array>(kInsertListKey));
    CheckLists(dictionary->get<cf::Array>(kExceptionListKey));
  }
  return 0;
}
