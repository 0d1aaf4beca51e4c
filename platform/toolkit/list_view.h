// The list view (data browser): rows of items in titled columns, with the user's
// multiple selection.
//
// An item is a nonzero number chosen by the list's owner (an index, a record's key); the
// list never reads through it. The text of every cell comes from the owner's item-data
// callback, asked whenever the list draws, sorts or is searched, so the list shows what
// the records hold now. The selection keeps the order in which the items were selected
// and its anchor, the item the user clicked last without shift. Each list view (class
// "DataBrowser" in layouts, with its "columns") has one ListView, made with the view and
// freed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/context.h"
#include "platform/toolkit/types.h"

namespace toolkit {

using ListItemID = std::uintptr_t;
inline constexpr ListItemID kNoListItem = 0;

// How a cell too narrow for its text shortens it.
enum class ListTruncation {
  kEnd,     // "Long te…"
  kMiddle,  // "Lon…text"
  kNone,    // cut off at the edge
};

struct ListColumn {
  FourCharCode property = 0;  // how the owner knows the column ('PAGE'); never 0
  std::string title;          // the header text (UTF-8)
  double width = 100;         // points
  ListTruncation truncation = ListTruncation::kEnd;
  bool sortable = false;  // a click on its header sorts by it
};

// How setSelection combines the items given with the selection.
enum class ListSelect {
  kAssign,  // the items given, in that order, become the selection
  kAdd,     // those not yet selected are added at the end
  kRemove,
  kToggle,  // each item given is added or removed
};

// What the list tells its owner.
enum class ListNotice {
  kSelectionChanged,   // the selection or its order changed (item: kNoListItem)
  kItemDoubleClicked,  // the user double-clicked the item's row
  kSortChanged,        // the sort column or order changed (item: kNoListItem)
};

// The text of item's cell in column property, as UTF-8. A status other than noErr shows
// the cell empty.
using ListItemDataProc =
    std::function<OSStatus(ListItemID item, FourCharCode property, std::string* text)>;
// True when item a sorts before item b by column property (ascending).
using ListCompareProc = std::function<bool(ListItemID a, ListItemID b, FourCharCode property)>;
// Told after the change happened; it may change the list itself.
using ListNotificationProc = std::function<void(ListNotice notice, ListItemID item)>;

class ListView {
 public:
  static constexpr double kHeaderHeight = 20;
  static constexpr double kRowHeight = 18;

  // Made by the toolkit for each list view; view is the view it serves.
  explicit ListView(View* view) : view_(view) {}
  ListView(const ListView&) = delete;
  ListView& operator=(const ListView&) = delete;

  // Columns, left to right. addColumn gives paramErr for property 0, a property already
  // there, a negative width or a title that is not UTF-8; the setters give
  // errDataBrowserPropertyNotFound for a column the list does not have.
  const std::vector<ListColumn>& columns() const { return columns_; }
  // The column, or null. Borrowed; valid until columns are added or removed.
  const ListColumn* column(FourCharCode property) const;
  [[nodiscard]] OSStatus addColumn(ListColumn column);
  [[nodiscard]] OSStatus removeColumn(FourCharCode property);
  [[nodiscard]] OSStatus setColumnTitle(FourCharCode property, std::string_view utf8);
  [[nodiscard]] OSStatus setColumnWidth(FourCharCode property, double width);
  [[nodiscard]] OSStatus setColumnTruncation(FourCharCode property, ListTruncation truncation);

  // The owner's callbacks; empty for none (cells then show nothing, sorting compares
  // cell texts, nobody is told).
  void setItemDataProc(ListItemDataProc proc) { data_ = std::move(proc); }
  void setCompareProc(ListCompareProc proc) { compare_ = std::move(proc); }
  void setNotificationProc(ListNotificationProc proc) { notify_ = std::move(proc); }

  // Adds items after those there; kNoListItem and items already in the list are
  // skipped. The rows are sorted again when the list has a sort column.
  void addItems(std::span<const ListItemID> items);
  // Removes the items given (others are ignored) or every item; the selection loses
  // them, with a selection-changed notice when it changed.
  void removeItems(std::span<const ListItemID> items);
  void removeAllItems();
  // Sorts the rows again after the texts of items changed, and redraws.
  void updateItems();

  std::size_t itemCount() const { return items_.size(); }
  bool contains(ListItemID item) const;
  // The items in the order the rows show them. Borrowed; valid until the list changes.
  const std::vector<ListItemID>& rows() const { return rows_; }
  // The item of row (from 0), or kNoListItem outside the rows.
  ListItemID itemAtRow(std::size_t row) const { return row < rows_.size() ? rows_[row] : 0; }
  // The row of item, or -1.
  long rowOfItem(ListItemID item) const;
  // The text of a cell through the item-data callback; empty without one or on error.
  std::string cellText(ListItemID item, FourCharCode property) const;

  // The selected items in the order they were selected. Borrowed; valid until the
  // selection changes.
  const std::vector<ListItemID>& selection() const { return selection_; }
  bool isSelected(ListItemID item) const;
  // The anchor (the item a shift-click extends from), or kNoListItem with no selection.
  ListItemID anchor() const { return anchor_; }
  // Changes the selection as how says; items not in the list are skipped. A list of
  // single selection keeps only the last item selected. The anchor becomes the last item
  // added, or stays while it is still selected, else the last selected. Tells the owner
  // when the selection changed.
  void setSelection(std::span<const ListItemID> items, ListSelect how);
  bool allowsMultipleSelection() const { return multiple_; }
  void setAllowsMultipleSelection(bool multiple);

  // The sort column (0: the order the items were added) and its direction. setSort gives
  // errDataBrowserPropertyNotFound for a column the list does not have (and changes
  // nothing); the rows are sorted at once, the owner told when something changed.
  FourCharCode sortProperty() const { return sortProperty_; }
  bool sortAscending() const { return ascending_; }
  [[nodiscard]] OSStatus setSort(FourCharCode property, bool ascending);

  // Scrolling: the first row shown and how many rows fit below the header.
  std::size_t firstVisibleRow() const { return firstRow_; }
  std::size_t visibleRowCount() const;
  // Scrolls as little as needed for row to be shown.
  void revealRow(std::size_t row);

  // What the user does, as the actions of actions.h: a click on a row (from 0) with the
  // modifiers held (kShiftKeyModifier extends from the anchor, kCmdKeyModifier toggles
  // the row; neither selects the row alone), a double-click, a click on a column header
  // (a sortable column sorts by it, a second click reverses the order). paramErr for a
  // row outside the list or a column it lacks, errControlDisabled when the user cannot
  // reach the view.
  [[nodiscard]] OSStatus clickRow(std::size_t row, std::uint32_t modifiers);
  [[nodiscard]] OSStatus doubleClickRow(std::size_t row);
  [[nodiscard]] OSStatus clickHeader(FourCharCode property);

  // Draws header, rows and selection into frame; live is false for a greyed list.
  void draw(graphics::Context& context, const Rect& frame, bool live) const;

 private:
  void resort();
  void tell(ListNotice notice, ListItemID item = kNoListItem);
  bool reachable() const;
  View* view_;
  std::vector<ListColumn> columns_;
  std::vector<ListItemID> items_;  // in the order they were added
  std::vector<ListItemID> rows_;   // as shown
  std::vector<ListItemID> selection_;
  ListItemID anchor_ = kNoListItem;
  bool multiple_ = true;
  FourCharCode sortProperty_ = 0;
  bool ascending_ = true;
  std::size_t firstRow_ = 0;
  ListItemDataProc data_;
  ListCompareProc compare_;
  ListNotificationProc notify_;
};

// The list of a list view, or null for any other view. Borrowed; lives as the view does.
ListView* ListViewOf(View* view);
const ListView* ListViewOf(const View* view);

// Shortens utf8 by how so that it measures at most width in style (the ellipsis
// counted); text that fits comes back as it is.
std::string TruncateText(std::string_view utf8, double width, const graphics::TextStyle& style,
                         ListTruncation how);

}  // namespace toolkit
