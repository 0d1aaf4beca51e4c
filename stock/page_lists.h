// Special pages (covers, inserts, exception page ranges), their ticket forms, and the
// ordered lists that hold inserts and exception ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "imageoptions/image_shift.h"
#include "platform/cf/containers.h"
#include "platform/cf/status.h"
#include "stock/stock.h"

// Keys of the special-page ticket forms.
inline constexpr char kSpecialPageStartPageKey[] = "StartPage";
inline constexpr char kSpecialPageStockKey[] = "Stock";
inline constexpr char kCoverSidesImagedKey[] = "SidesImaged";
inline constexpr char kInsertQuantityKey[] = "Quantity";
inline constexpr char kExceptionEndPageKey[] = "EndPage";
inline constexpr char kExceptionImageShiftKey[] = "com.ombrel.print.ImageShiftOptionsPage";
// An exception range keeps its sides under the same key text as a cover.
inline constexpr char kExceptionPlexKey[] = "SidesImaged";
inline constexpr char kExceptionLightenDarkenKey[] = "LightenDarken";

// Print-settings entries of the lists and the client that writes them.
inline constexpr char kInsertListKey[] = "com.ombrel.print.SpecialPages.InsertList";
inline constexpr char kExceptionListKey[] = "com.ombrel.print.SpecialPages.ExceptionList";
inline constexpr char kFrontCoverKey[] = "com.ombrel.print.SpecialPages.FrontCover";
inline constexpr char kBackCoverKey[] = "com.ombrel.print.SpecialPages.BackCover";
inline constexpr char kSpecialPagesClient[] = "com.ombrel.print";

// Which sides of a cover sheet carry printed pages.
inline constexpr std::int32_t kCoverSidesNone = 1;
inline constexpr std::int32_t kCoverSidesFront = 2;
inline constexpr std::int32_t kCoverSidesBack = 3;
inline constexpr std::int32_t kCoverSidesBoth = 4;

// A page of the job that differs from the rest: where it is and its stock.
class SpecialPage {
 public:
  virtual ~SpecialPage();
  // The ticket form: a new dictionary owned by the caller, null only if it cannot be made.
  virtual cf::Ref<cf::MutableDictionary> asTicket() const;
  // A new copy of the same kind, owned by the caller.
  virtual std::unique_ptr<SpecialPage> clone() const = 0;

  std::int32_t startPage() const { return startPage_; }
  void setStartPage(std::int32_t page) { startPage_ = page; }
  Stock& stock() { return stock_; }
  const Stock& stock() const { return stock_; }

 protected:
  SpecialPage() = default;
  SpecialPage(const SpecialPage&) = default;
  SpecialPage& operator=(const SpecialPage&) = default;
  // Reads "StartPage" and "Stock" of a form (borrowed, may be null).
  explicit SpecialPage(const cf::Dictionary* form);

 private:
  std::int32_t startPage_ = 0;
  Stock stock_;
};

// A front or back cover sheet.
class Cover : public SpecialPage {
 public:
  Cover() = default;
  Cover(const Cover&) = default;
  Cover& operator=(const Cover&) = default;
  // Reads a ticket form (borrowed, may be null); wrong-type entries keep the defaults.
  explicit Cover(const cf::Dictionary* form);
  ~Cover() override;
  cf::Ref<cf::MutableDictionary> asTicket() const override;
  std::unique_ptr<SpecialPage> clone() const override;

  // Equal sides imaged and equal stocks; the start page is not compared.
  bool operator==(const Cover& other) const;

  std::int32_t sidesImaged() const { return sidesImaged_; }
  void setSidesImaged(std::int32_t sides) { sidesImaged_ = sides; }

 private:
  std::int32_t sidesImaged_ = kCoverSidesNone;
};

// Sheets put in after page startPage (0: before page 1).
class Insert : public SpecialPage {
 public:
  Insert() = default;
  Insert(const Insert&) = default;
  Insert& operator=(const Insert&) = default;
  explicit Insert(const cf::Dictionary* form);
  ~Insert() override;
  cf::Ref<cf::MutableDictionary> asTicket() const override;
  std::unique_ptr<SpecialPage> clone() const override;

  std::int32_t quantity() const { return quantity_; }
  void setQuantity(std::int32_t quantity) { quantity_ = quantity; }

 private:
  std::int32_t quantity_ = 1;
};

// Pages startPage to endPage (inclusive) printed differently from the job.
class ExceptionPage : public SpecialPage {
 public:
  ExceptionPage();
  ExceptionPage(const ExceptionPage&) = default;
  ExceptionPage& operator=(const ExceptionPage&) = default;
  explicit ExceptionPage(const cf::Dictionary* form);
  ~ExceptionPage() override;
  cf::Ref<cf::MutableDictionary> asTicket() const override;
  std::unique_ptr<SpecialPage> clone() const override;

  std::int32_t endPage() const { return endPage_; }
  void setEndPage(std::int32_t page) { endPage_ = page; }
  // A plex map value (1 simplex, 2 duplex, 3 duplex short edge) or unset for the job's.
  std::int32_t plex() const { return plex_; }
  void setPlex(std::int32_t plex) { plex_ = plex; }
  IS_Options& imageShift() { return imageShift_; }
  const IS_Options& imageShift() const { return imageShift_; }
  std::int32_t lightenDarken() const { return lightenDarken_; }
  void setLightenDarken(std::int32_t level) { lightenDarken_ = level; }

 private:
  std::int32_t endPage_ = 0;
  std::int32_t plex_ = kUnsetValue;
  IS_Options imageShift_;
  std::int32_t lightenDarken_ = kUnsetValue;
};

// An ordered list that owns its pages. Pages handed to add are borrowed and cloned.
class SpecialPageList {
 public:
  SpecialPageList(const SpecialPageList&) = delete;
  SpecialPageList& operator=(const SpecialPageList&) = delete;
  virtual ~SpecialPageList();

  long count() const { return static_cast<long>(pages_.size()); }
  // The page at index (borrowed, owned by the list), or null outside 0 to count-1 or when
  // it is not of the list's kind.
  virtual SpecialPage* pageAtIndex(long index) const;
  // The position of that very page, or -1.
  virtual long indexOfPage(const SpecialPage* page) const;
  // Adds a clone of each page by the list's rule; null pages and pages of another kind
  // are skipped. Returns noErr.
  [[nodiscard]] virtual OSStatus add(std::span<const SpecialPage* const> pages) = 0;
  [[nodiscard]] OSStatus add(const SpecialPage& page) {
    const SpecialPage* one[] = {&page};
    return add(one);
  }
  // A new list holding clones of every page, added again by the list's rule.
  virtual std::unique_ptr<SpecialPageList> clone() const = 0;

  // Deletes that very page; a page not in the list is ignored.
  void remove(const SpecialPage* page);
  // Deletes every page.
  void clear() { pages_.clear(); }
  // Replaces old by the pages given (cloned). Nothing happens, with noErr, when old is
  // not in the list; when adding fails old goes back where it was and the status is
  // returned.
  [[nodiscard]] OSStatus update(const SpecialPage* old, std::span<const SpecialPage* const> pages);
  // An array of the pages' forms in list order, owned by the caller; null for an empty
  // list.
  cf::Ref<cf::MutableArray> asTicket() const;

 protected:
  SpecialPageList() = default;
  std::vector<std::unique_ptr<SpecialPage>> pages_;
};

// Inserts sorted by start page; inserts at the same page keep the order they came in,
// which promote and demote change.
class InsertList : public SpecialPageList {
 public:
  InsertList() = default;
  // Reads a list form (borrowed, may be null); elements that are not dictionaries are
  // skipped.
  explicit InsertList(const cf::Array* form);
  ~InsertList() override;

  Insert* pageAtIndex(long index) const override;
  using SpecialPageList::add;
  [[nodiscard]] OSStatus add(std::span<const SpecialPage* const> pages) override;
  std::unique_ptr<SpecialPageList> clone() const override;

  // True when the insert just before (or after) this one is at the same page.
  bool canPromote(const Insert* insert) const;
  bool canDemote(const Insert* insert) const;
  // Moves the insert one place earlier (later) among those at its page; otherwise nothing.
  void promote(const Insert* insert);
  void demote(const Insert* insert);
};

// Exception ranges sorted by start page and never overlapping: a range added later wins
// wherever it overlaps, and the ranges it cuts keep everything but their trimmed ends.
class ExceptionPageList : public SpecialPageList {
 public:
  ExceptionPageList() = default;
  // Reads a list form (borrowed, may be null); elements that are not dictionaries, and
  // ranges that start after they end, are skipped.
  explicit ExceptionPageList(const cf::Array* form);
  ~ExceptionPageList() override;

  ExceptionPage* pageAtIndex(long index) const override;
  using SpecialPageList::add;
  // A range that starts after it ends is not added.
  [[nodiscard]] OSStatus add(std::span<const SpecialPage* const> pages) override;
  std::unique_ptr<SpecialPageList> clone() const override;

 private:
  void merge(std::unique_ptr<ExceptionPage> range);
};
