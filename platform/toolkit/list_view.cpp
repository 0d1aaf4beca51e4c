/*
 * Keeps a list of item IDs with its columns, sorting, selection and scrolling, and draws it.
 * items_ holds the IDs in the order they were added, rows_ the same IDs in the order shown, and
 * selection_ the chosen ones in the order they were chosen. Cell texts are not stored: cellText
 * asks the owner's data_ callback whenever a text is needed for sorting or drawing. Changes to the
 * items or the sorting go through resort, which rebuilds rows_ and corrects the scroll position.
 * The owner is told through tell after the lists have been updated, since its callback may change
 * them again.
 */
#include "platform/toolkit/list_view.h"

#include <algorithm>
#include <cmath>

#include "platform/cf/values.h"
#include "platform/toolkit/utf8.h"
#include "platform/toolkit/view.h"

namespace toolkit {

namespace {

using graphics::Color;

// Each grey colour replaces its namesake when draw is called with live false.
constexpr Color kInk{0.1, 0.1, 0.1};
constexpr Color kGreyInk{0.62, 0.62, 0.62};
constexpr Color kFrame{0.55, 0.55, 0.58};
constexpr Color kGreyFrame{0.78, 0.78, 0.8};
constexpr Color kHeader{0.93, 0.93, 0.94};
constexpr Color kStripe{0.96, 0.97, 0.99};
constexpr Color kWhite{1, 1, 1};
constexpr Color kAccent{0.16, 0.42, 0.86};
constexpr Color kGreyAccent{0.8, 0.83, 0.88};
constexpr double kCellInset = 4;
constexpr double kScrollBarWidth = 12;
constexpr char kEllipsis[] = "\u2026";

// Tests ASCII digits directly, so the locale has no say and bytes of UTF-8 characters are simply
// not digits.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Orders texts as people read them: runs of digits by their number ("2" before "10"),
// everything else byte by byte.
bool NaturalLess(std::string_view a, std::string_view b) {
  // For "file2" and "file10" the first four characters match, then the runs "2" and "10" are
  // compared as numbers and "file2" comes first.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Leading zeros are skipped, so "007" and "7" count as equal and comparing goes on behind
      // them.
      std::size_t i0 = i, j0 = j;
      while (i0 < a.size() && a[i0] == '0') ++i0;
      while (j0 < b.size() && b[j0] == '0') ++j0;
      std::size_t i1 = i0, j1 = j0;
      while (i1 < a.size() && IsDigit(a[i1])) ++i1;
      while (j1 < b.size() && IsDigit(b[j1])) ++j1;
      // Without leading zeros the longer run is the larger number, and runs of equal length
      // compare like text. No run is converted to an integer, so a long one cannot overflow.
      if (i1 - i0 != j1 - j0) return i1 - i0 < j1 - j0;
      if (const int c = a.substr(i0, i1 - i0).compare(b.substr(j0, j1 - j0)); c != 0) return c < 0;
      i = i1;
      j = j1;
      continue;
    }
    // Compared as unsigned, so that bytes of UTF-8 characters come after ASCII whether char is
    // signed or not.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // One text has ended with all equal so far. The one with less left comes first, as "ab" before
  // "abc"; with nothing left in either, neither is less.
  return a.size() - i < b.size() - j;
}

}  // namespace

std::string TruncateText(std::string_view utf8, double width, const graphics::TextStyle& style,
                         ListTruncation how) {
  // A text that fits is returned whole, and kNone returns it whole at any width.
  if (how == ListTruncation::kNone || graphics::MeasureText(utf8, style).width <= width)
    return std::string(utf8);
  const std::size_t count = CountCharacters(utf8);
  // Counts in characters and converts to byte offsets, so a multi-byte character is not cut apart.
  auto piece = [&](std::size_t from, std::size_t n) {
    const std::size_t start = ByteOffsetOfCharacter(utf8, from);
    const std::size_t end = ByteOffsetOfCharacter(utf8, from + n);
    return std::string(utf8.substr(start, end - start));
  };
  auto shortened = [&](std::size_t keep) {
    if (how == ListTruncation::kEnd) return piece(0, keep) + kEllipsis;
    // The front gets the odd character: keeping 5 of "abcdefghij" takes 3 from the start and 2
    // from the end, giving "abc", the ellipsis and "ij".
    const std::size_t head = (keep + 1) / 2;
    return piece(0, head) + kEllipsis + piece(count - (keep - head), keep - head);
  };
  // The most characters that still fit, found by halving.
  std::size_t lo = 0, hi = count;
  while (lo < hi) {
    // Rounded up so that the search moves on. With lo 3 and hi 4, rounding down would try 3 again
    // and never end.
    const std::size_t mid = (lo + hi + 1) / 2;
    if (graphics::MeasureText(shortened(mid), style).width <= width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // With no character fitting, lo is 0 and the ellipsis alone is returned, even where it is wider
  // than the cell.
  return shortened(lo);
}

// Points into columns_, so the result must not be used after a column is added or removed.
const ListColumn* ListView::column(FourCharCode property) const {
  for (const ListColumn& c : columns_)
    if (c.property == property) return &c;
  return nullptr;
}

OSStatus ListView::addColumn(ListColumn column) {
  // Property 0 is refused because it stands for "not sorted" in sortProperty_. The test is written
  // as !(width >= 0) so that NaN fails too.
  if (column.property == 0 || this->column(column.property) || !(column.width >= 0) ||
      !cf::IsValidUTF8(column.title))
    return paramErr;
  columns_.push_back(std::move(column));
  view_->redraw();
  return noErr;
}

OSStatus ListView::removeColumn(FourCharCode property) {
  const auto found = std::find_if(columns_.begin(), columns_.end(),
                                  [&](const ListColumn& c) { return c.property == property; });
  if (found == columns_.end()) return errDataBrowserPropertyNotFound;
  columns_.erase(found);
  // The rows must not stay sorted by a column that is gone, so they return to the order in which
  // they were added.
  if (sortProperty_ == property) {
    sortProperty_ = 0;
    resort();
  }
  view_->redraw();
  return noErr;
}

OSStatus ListView::setColumnTitle(FourCharCode property, std::string_view utf8) {
  // The lookup is shared with const callers. Casting const away is allowed here, as this method is
  // not const and owns the column.
  ListColumn* c = const_cast<ListColumn*>(column(property));
  if (!c) return errDataBrowserPropertyNotFound;
  if (!cf::IsValidUTF8(utf8)) return paramErr;
  c->title = utf8;
  view_->redraw();
  return noErr;
}

OSStatus ListView::setColumnWidth(FourCharCode property, double width) {
  ListColumn* c = const_cast<ListColumn*>(column(property));
  if (!c) return errDataBrowserPropertyNotFound;
  if (!(width >= 0)) return paramErr;
  c->width = width;
  view_->redraw();
  return noErr;
}

OSStatus ListView::setColumnTruncation(FourCharCode property, ListTruncation truncation) {
  ListColumn* c = const_cast<ListColumn*>(column(property));
  if (!c) return errDataBrowserPropertyNotFound;
  c->truncation = truncation;
  view_->redraw();
  return noErr;
}

bool ListView::contains(ListItemID item) const {
  return item != kNoListItem && std::find(items_.begin(), items_.end(), item) != items_.end();
}

// -1 when the item is not in the list, hence the signed type.
long ListView::rowOfItem(ListItemID item) const {
  const auto found = std::find(rows_.begin(), rows_.end(), item);
  return item != kNoListItem && found != rows_.end() ? static_cast<long>(found - rows_.begin())
                                                     : -1;
}

std::string ListView::cellText(ListItemID item, FourCharCode property) const {
  std::string text;
  // A missing callback, an error from it and invalid UTF-8 all give an empty text, so sorting and
  // drawing need no error handling.
  if (!data_ || data_(item, property, &text) != noErr || !cf::IsValidUTF8(text)) return {};
  return text;
}

void ListView::addItems(std::span<const ListItemID> items) {
  bool added = false;
  for (const ListItemID item : items) {
    // items_ grows inside the loop, so an ID given twice in one call is added once.
    if (item == kNoListItem || contains(item)) continue;
    items_.push_back(item);
    added = true;
  }
  if (added) resort();
}

void ListView::removeItems(std::span<const ListItemID> items) {
  const auto gone = [&](ListItemID item) {
    return std::find(items.begin(), items.end(), item) != items.end();
  };
  const std::size_t before = items_.size();
  std::erase_if(items_, gone);
  if (items_.size() == before) return;
  const std::size_t selected = selection_.size();
  std::erase_if(selection_, gone);
  // The anchor must stay in the list, as shift-clicks measure from it; the last selected item
  // takes over.
  if (gone(anchor_)) anchor_ = selection_.empty() ? kNoListItem : selection_.back();
  resort();
  // Selected items were only removed here, so comparing the counts is enough to see a change.
  if (selection_.size() != selected) tell(ListNotice::kSelectionChanged);
}

void ListView::removeAllItems() {
  // Remembered before clearing, so that the owner hears of a selection change only when there was
  // a selection.
  const bool hadSelection = !selection_.empty();
  items_.clear();
  rows_.clear();
  selection_.clear();
  anchor_ = kNoListItem;
  firstRow_ = 0;
  view_->redraw();
  if (hadSelection) tell(ListNotice::kSelectionChanged);
}

// For when the data behind the items has changed: the sort texts are asked for anew.
void ListView::updateItems() {
  resort();
}

void ListView::resort() {
  // Starts from the order of adding each time, which is also the result when no sort is set.
  rows_ = items_;
  if (sortProperty_ != 0) {
    // Texts are asked once per item, not once per comparison.
    std::vector<std::string> texts;
    if (!compare_) {
      texts.reserve(items_.size());
      for (const ListItemID item : items_) texts.push_back(cellText(item, sortProperty_));
    }
    // Sorts positions and not the IDs themselves, so that texts[i] keeps belonging to items_[i].
    std::vector<std::size_t> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto less = [&](std::size_t a, std::size_t b) {
      return compare_ ? compare_(items_[a], items_[b], sortProperty_)
                      : NaturalLess(texts[a], texts[b]);
    };
    // Descending swaps the arguments and does not reverse the result, so equal items keep the
    // order of adding in both directions.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return ascending_ ? less(a, b) : less(b, a);
    });
    for (std::size_t i = 0; i < order.size(); ++i) rows_[i] = items_[order[i]];
  }
  const std::size_t fit = visibleRowCount();
  // Keeps the last page full: with 30 rows and room for 10, the first row shown is at most 20.
  // When all rows fit, it returns to 0.
  firstRow_ = rows_.size() > fit ? std::min(firstRow_, rows_.size() - fit) : 0;
  view_->redraw();
}

// The callback runs last and may change this list, so callers must not rely on rows or iterators
// they held before.
void ListView::tell(ListNotice notice, ListItemID item) {
  view_->redraw();
  // A copy, so an owner that replaces its callback while being told stays safe.
  if (ListNotificationProc notify = notify_) notify(notice, item);
}

bool ListView::isSelected(ListItemID item) const {
  return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

void ListView::setSelection(std::span<const ListItemID> items, ListSelect how) {
  // Copied to find out at the end whether anything changed; a different order counts as a change.
  const std::vector<ListItemID> before = selection_;
  ListItemID lastAdded = kNoListItem;
  auto add = [&](ListItemID item) {
    // In single selection each new item replaces the one before, so of several given items the
    // last valid one remains.
    if (!multiple_) selection_.clear();
    selection_.push_back(item);
    lastAdded = item;
  };
  if (how == ListSelect::kAssign) selection_.clear();
  for (const ListItemID item : items) {
    if (!contains(item)) continue;
    const auto at = std::find(selection_.begin(), selection_.end(), item);
    const bool selected = at != selection_.end();
    // Remove and toggle drop a selected item. All other cases fall through to adding, where an
    // item already selected keeps its place.
    if (how == ListSelect::kRemove || (how == ListSelect::kToggle && selected)) {
      if (selected) selection_.erase(at);
    } else if (!selected) {
      add(item);
    }
  }
  // The anchor follows the item added last. If nothing was added, it stays while still selected,
  // and otherwise moves to the last selected item.
  if (lastAdded != kNoListItem) {
    anchor_ = lastAdded;
  } else if (!isSelected(anchor_)) {
    anchor_ = selection_.empty() ? kNoListItem : selection_.back();
  }
  if (selection_ != before) tell(ListNotice::kSelectionChanged);
}

void ListView::setAllowsMultipleSelection(bool multiple) {
  multiple_ = multiple;
  if (!multiple_ && selection_.size() > 1) {
    // A copy is needed, because setSelection clears selection_ before it reads the span.
    const ListItemID keep = selection_.back();
    setSelection(std::span(&keep, 1), ListSelect::kAssign);
  }
}

OSStatus ListView::setSort(FourCharCode property, bool ascending) {
  // 0 is let through, as it turns sorting off.
  if (property != 0 && !column(property)) return errDataBrowserPropertyNotFound;
  if (property == sortProperty_ && ascending == ascending_) return noErr;
  sortProperty_ = property;
  ascending_ = ascending;
  resort();
  tell(ListNotice::kSortChanged);
  return noErr;
}

std::size_t ListView::visibleRowCount() const {
  const double room = view_->bounds().height - kHeaderHeight;
  // Counts whole rows. A view lower than its header gives 0, as a negative number must not be
  // converted to an unsigned one.
  return room > 0 ? static_cast<std::size_t>(std::floor(room / kRowHeight)) : 0;
}

void ListView::revealRow(std::size_t row) {
  if (row >= rows_.size()) return;
  // At least 1, or else a view too low for a row would scroll past the row it should show.
  const std::size_t fit = std::max<std::size_t>(1, visibleRowCount());
  if (row < firstRow_) firstRow_ = row;
  // Scrolls as little as possible: with room for 10 and row 12 wanted, rows 3 to 12 are shown.
  if (row >= firstRow_ + fit) firstRow_ = row + 1 - fit;
  view_->redraw();
}

bool ListView::reachable() const {
  return view_->isVisible() && view_->isEnabled() && view_->isActive();
}

OSStatus ListView::clickRow(std::size_t row, std::uint32_t modifiers) {
  if (row >= rows_.size()) return paramErr;
  if (!reachable()) return errControlDisabled;
  // Taken before any notice goes out, since the owner may reorder the rows.
  const ListItemID item = rows_[row];
  revealRow(row);
  const long anchorRow = rowOfItem(anchor_);
  // Shift wins over Command when both are held. Without an anchor in the list, a shift-click goes
  // on to the cases below.
  if (multiple_ && (modifiers & kShiftKeyModifier) && anchorRow >= 0) {
    // The rows from the anchor to this one: those selected keep their place in the
    // order, the others follow from the anchor's side; the anchor stays.
    const std::size_t from = static_cast<std::size_t>(anchorRow);
    const int step = row >= from ? 1 : -1;
    std::vector<ListItemID> range;
    // Runs towards the clicked row from either side: anchor 5 and row 2 give 5, 4, 3, 2. The test
    // comes after adding, so both ends are included and r does not step below 0.
    for (std::size_t r = from;; r += step) {
      range.push_back(rows_[r]);
      if (r == row) break;
    }
    const std::vector<ListItemID> before = selection_;
    std::vector<ListItemID> next;
    // Items selected outside the range are dropped here.
    for (const ListItemID s : selection_)
      if (std::find(range.begin(), range.end(), s) != range.end()) next.push_back(s);
    for (const ListItemID r : range)
      if (std::find(next.begin(), next.end(), r) == next.end()) next.push_back(r);
    // Set directly, because setSelection would move the anchor to the item added last.
    selection_ = std::move(next);
    if (selection_ != before) tell(ListNotice::kSelectionChanged);
    return noErr;
  }
  if (multiple_ && (modifiers & kCmdKeyModifier)) {
    setSelection(std::span(&item, 1), ListSelect::kToggle);
    return noErr;
  }
  setSelection(std::span(&item, 1), ListSelect::kAssign);
  return noErr;
}

OSStatus ListView::doubleClickRow(std::size_t row) {
  // Counts as a plain click first, so the row is selected and the owner hears of that before the
  // double click.
  if (OSStatus err = clickRow(row, 0)) return err;
  // The first click may have changed the rows through the owner.
  if (row < rows_.size()) tell(ListNotice::kItemDoubleClicked, rows_[row]);
  return noErr;
}

OSStatus ListView::clickHeader(FourCharCode property) {
  const ListColumn* c = column(property);
  if (!c) return paramErr;
  if (!reachable()) return errControlDisabled;
  if (!c->sortable) return noErr;
  // A second click on the sorted column turns the direction round; another column starts
  // ascending.
  return setSort(property, sortProperty_ == property ? !ascending_ : true);
}

void ListView::draw(graphics::Context& c, const Rect& r, bool live) const {
  const Color ink = live ? kInk : kGreyInk;
  c.fillRect(r, kWhite);
  graphics::TextStyle text;
  text.size = 11;
  text.color = ink;
  graphics::TextStyle header = text;
  header.bold = true;
  const bool scrolls = rows_.size() > visibleRowCount();
  // Columns and rows end here, which leaves the scroll bar's strip free.
  const double right = r.right() - (scrolls ? kScrollBarWidth : 0);
  // Header: titles, the sort arrow, a rule between columns.
  const Rect head{r.x, r.y, r.width, kHeaderHeight};
  c.fillRect(head, kHeader);
  c.line(r.x, head.bottom() - 0.5, r.right(), head.bottom() - 0.5, live ? kFrame : kGreyFrame);
  double x = r.x;
  for (const ListColumn& col : columns_) {
    const double w = std::max(0.0, std::min(col.width, right - x));
    if (w <= 0) break;
    const bool sorted = col.property == sortProperty_;
    // Room taken from the title, so that it is shortened before it reaches the arrow.
    const double arrow = sorted ? 12 : 0;
    const Rect cell{x + kCellInset, r.y, std::max(0.0, w - 2 * kCellInset - arrow), kHeaderHeight};
    c.drawText(TruncateText(col.title, cell.width, header, ListTruncation::kEnd), cell, header);
    if (sorted) {
      const double ax = x + w - kCellInset - 5, ay = r.y + kHeaderHeight / 2;
      const double d = ascending_ ? -2.5 : 2.5;  // the tip points up for ascending
      c.line(ax - 3.5, ay - d, ax, ay + d, ink, 1.5);
      c.line(ax, ay + d, ax + 3.5, ay - d, ink, 1.5);
    }
    c.line(x + w - 0.5, r.y + 3, x + w - 0.5, r.y + kHeaderHeight - 3, kGreyFrame);
    x += col.width;
  }
  // Rows from the first one shown.
  const std::size_t fit = visibleRowCount();
  // One more than the whole rows, for a row that is partly visible at the bottom.
  for (std::size_t i = 0; i < fit + 1 && firstRow_ + i < rows_.size(); ++i) {
    const ListItemID item = rows_[firstRow_ + i];
    const Rect row{r.x, head.bottom() + i * kRowHeight, right - r.x, kRowHeight};
    const bool selected = isSelected(item);
    if (selected) {
      c.fillRect(row, live ? kAccent : kGreyAccent);
    } else if ((firstRow_ + i) % 2 == 1) {
      c.fillRect(row, kStripe);
    }
    graphics::TextStyle s = text;
    if (selected && live) s.color = kWhite;
    x = r.x;
    for (const ListColumn& col : columns_) {
      const double w = std::max(0.0, std::min(col.width, right - x));
      if (w <= 0) break;
      const Rect cell{x + kCellInset, row.y, std::max(0.0, w - 2 * kCellInset), kRowHeight};
      // Needed for columns with kNone, whose texts are not shortened and would run into the next
      // cell.
      c.pushClip(cell);
      c.drawText(TruncateText(cellText(item, col.property), cell.width, s, col.truncation), cell,
                 s);
      c.popClip();
      x += col.width;
    }
  }
  if (scrolls) {
    const Rect track{right, head.bottom(), kScrollBarWidth, r.bottom() - head.bottom()};
    c.fillRect(track, kHeader);
    // The thumb shows the part in view: of 40 rows with room for 10 and row 20 first, it starts
    // halfway down and covers a quarter. Its height is at least 8, so it stays visible in long
    // lists.
    const double share = static_cast<double>(fit) / static_cast<double>(rows_.size());
    const double top = static_cast<double>(firstRow_) / static_cast<double>(rows_.size());
    c.fillRoundedRect({track.x + 2, track.y + top * track.height, kScrollBarWidth - 4,
                       std::max(8.0, share * track.height)},
                      3, live ? kGreyFrame : kHeader);
  }
  // Drawn last, so that the row and scroll bar fills do not cover the frame.
  c.strokeRect(r, live ? kFrame : kGreyFrame);
}

// Takes null as well, so a lookup result can be passed in without a test.
ListView* ListViewOf(View* view) {
  return view ? view->listView() : nullptr;
}

const ListView* ListViewOf(const View* view) {
  return view ? view->listView() : nullptr;
}

}  // namespace toolkit
