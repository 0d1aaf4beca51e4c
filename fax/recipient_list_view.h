// A list view showing recipients: the six columns of a job's recipient list (or the two
// of the address-book picker), cell texts read from the recipients as they are now, and
// the sorting of each column. The view's rows are the recipients themselves, and the
// binding holds a reference to each row it shows, so a row never outlives its recipient
// whatever the list does meanwhile. Private to the fax dialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fax/fax_recipient.h"
#include "platform/cf/bundle.h"
#include "platform/toolkit/list_view.h"

// The columns, by property.
inline constexpr FourCharCode kFaxNameColumn = FourCC("LFnm");
inline constexpr FourCharCode kFaxNumberColumn = FourCC("LFfx");
inline constexpr FourCharCode kFaxOrganizationColumn = FourCC("LFor");
inline constexpr FourCharCode kFaxPhoneColumn = FourCC("LFph");
inline constexpr FourCharCode kFaxEmailColumn = FourCC("LFem");
inline constexpr FourCharCode kFaxMailboxColumn = FourCC("LFmb");

// The text of a recipient's cell in a column of the recipient list: the display name,
// or the field (a missing one empty). Empty for another column.
std::string RecipientColumnText(const FaxRecipient* recipient, FourCharCode column);
// Whether a sorts before b in the column, by exact comparison of the column's texts.
bool RecipientSortsBefore(const FaxRecipient* a, const FaxRecipient* b, FourCharCode column);

class FaxRecipientListView {
 public:
  enum class Style {
    kRecipients,  // the six columns of a job's list
    kPicker,      // name and "number (label)", sorted by last name or number
  };
  // Binds the list view of view (null or another kind: a binding that shows nothing)
  // and titles its columns from the "LANFax" table.
  FaxRecipientListView(toolkit::View* view, const cf::Bundle* bundle, Style style);
  // Lets go of every row; call while the view still exists.
  ~FaxRecipientListView();
  FaxRecipientListView(const FaxRecipientListView&) = delete;
  FaxRecipientListView& operator=(const FaxRecipientListView&) = delete;

  // Shows exactly the recipients given, each once, in order (sorted when the list has a
  // sort column); the selection keeps those still shown.
  void show(const std::vector<FaxRecipient*>& recipients);
  void show(const FaxRecipientList& list);
  // The texts of the rows changed: sorts and redraws.
  void refresh();
  // The selected recipients in the order the user selected them. Borrowed from the
  // binding's rows.
  std::vector<FaxRecipient*> selected() const;
  // Every recipient shown, in row order. Borrowed.
  std::vector<FaxRecipient*> shown() const;
  // Told of double-clicks (with the recipient) and selection changes (null).
  void setObserver(std::function<void(toolkit::ListNotice, FaxRecipient*)> observer) {
    observer_ = std::move(observer);
  }
  toolkit::View* view() const { return view_; }
  toolkit::ListView* list() const { return list_; }

 private:
  static FaxRecipient* Recipient(toolkit::ListItemID item) {
    return reinterpret_cast<FaxRecipient*>(item);
  }
  static toolkit::ListItemID Item(const FaxRecipient* r) {
    return reinterpret_cast<toolkit::ListItemID>(r);
  }
  std::string text(const FaxRecipient* r, FourCharCode column) const;
  toolkit::View* view_ = nullptr;
  toolkit::ListView* list_ = nullptr;
  Style style_;
  std::vector<FaxRecipientRef> rows_;  // one reference per row shown
  std::function<void(toolkit::ListNotice, FaxRecipient*)> observer_;
};
