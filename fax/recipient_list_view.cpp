/*
 * Keeps a toolkit list view in step with a set of recipients by using each recipient's address as
 * its row id, so the callbacks turn an id straight back into a pointer. That holds only while
 * rows_ keeps a reference for each id in the list, which is why show changes the two together. The
 * callbacks capture this and are detached in the destructor. Without a list view, list_ is null
 * and the methods do nothing or return empty results.
 */
#include "fax/recipient_list_view.h"

#include <algorithm>

#include "fax/address_book_entries.h"
#include "fax/fax_text.h"
#include "platform/toolkit/view.h"

namespace {

std::string Field(const cf::String* s) {
  return s ? s->str() : std::string();
}

}  // namespace

std::string RecipientColumnText(const FaxRecipient* recipient, FourCharCode column) {
  if (!recipient) return {};
  switch (column) {
    case kFaxNameColumn:
      return DisplayNameFromRecipient(recipient)->str();
    case kFaxNumberColumn:
      return Field(recipient->faxNumber());
    case kFaxOrganizationColumn:
      return Field(recipient->organization());
    case kFaxPhoneColumn:
      return Field(recipient->phoneNumber());
    case kFaxEmailColumn:
      return Field(recipient->emailAddress());
    case kFaxMailboxColumn:
      return Field(recipient->mailbox());
    default:
      return {};
  }
}

bool RecipientSortsBefore(const FaxRecipient* a, const FaxRecipient* b, FourCharCode column) {
  // Texts compare byte by byte, not as numbers or by locale: "10" comes before "9", and "Zoe"
  // before "adam". A missing field is empty and sorts first.
  return RecipientColumnText(a, column) < RecipientColumnText(b, column);
}

FaxRecipientListView::FaxRecipientListView(toolkit::View* view, const cf::Bundle* bundle,
                                           Style style)
    : view_(view), list_(toolkit::ListViewOf(view)), style_(style) {
  if (!list_) return;
  const std::pair<FourCharCode, const char*> titles[] = {
      {kFaxNameColumn, "Name"},
      {kFaxNumberColumn, "Fax Number"},
      {kFaxOrganizationColumn, "Organization"},
      {kFaxPhoneColumn, "Phone Number"},
      {kFaxEmailColumn, "E-mail Address"},
      {kFaxMailboxColumn, "Mailbox"},
  };
  // A view may define only some of the six columns, so the absent ones are skipped.
  for (const auto& [column, key] : titles)
    if (list_->column(column)) (void)list_->setColumnTitle(column, FaxText(bundle, key));
  list_->setItemDataProc([this](toolkit::ListItemID item, FourCharCode column, std::string* out) {
    *out = text(Recipient(item), column);
    return noErr;
  });
  list_->setCompareProc([this](toolkit::ListItemID a, toolkit::ListItemID b, FourCharCode column) {
    // The picker sorts on keys that differ from its cell texts: the bare number without its label,
    // and the name sort key for every other column.
    if (style_ == Style::kPicker) {
      const FaxRecipient* ra = Recipient(a);
      const FaxRecipient* rb = Recipient(b);
      if (column == kFaxNumberColumn) return Field(ra->faxNumber()) < Field(rb->faxNumber());
      return PickerNameSortKey(ra) < PickerNameSortKey(rb);
    }
    return RecipientSortsBefore(Recipient(a), Recipient(b), column);
  });
  list_->setNotificationProc([this](toolkit::ListNotice notice, toolkit::ListItemID item) {
    // Sort changes stay inside the binding. A notice without an item passes null, and the observer
    // is looked up at each notice, so it may be set later or not at all.
    if (observer_ && notice != toolkit::ListNotice::kSortChanged)
      observer_(notice, item ? Recipient(item) : nullptr);
  });
}

FaxRecipientListView::~FaxRecipientListView() {
  if (!list_) return;
  // Goes first so that emptying the list cannot call the observer. The rows go before the other
  // two callbacks, and rows_ still holds the recipients throughout, as members are destroyed after
  // this body.
  list_->setNotificationProc(nullptr);
  list_->removeAllItems();
  list_->setItemDataProc(nullptr);
  list_->setCompareProc(nullptr);
}

std::string FaxRecipientListView::text(const FaxRecipient* r, FourCharCode column) const {
  if (style_ == Style::kPicker && column == kFaxNumberColumn) return PickerFaxNumberText(r);
  return RecipientColumnText(r, column);
}

void FaxRecipientListView::show(const std::vector<FaxRecipient*>& recipients) {
  if (!list_) return;
  std::vector<FaxRecipientRef> rows;
  std::vector<toolkit::ListItemID> items;
  for (FaxRecipient* r : recipients) {
    // Ids must be unique, since the selection is matched by id; the first occurrence sets the
    // position.
    if (!r || std::find(items.begin(), items.end(), Item(r)) != items.end()) continue;
    rows.emplace_back(FaxRecipientRetain(r));
    items.push_back(Item(r));
  }
  // The new rows are held before the old ones go, so a recipient in both is never
  // without a reference; the selection keeps those still shown.
  const std::vector<toolkit::ListItemID> selection = list_->selection();
  list_->removeAllItems();
  // The old references move into the local and are released on return, when the list no longer has
  // their ids.
  rows_.swap(rows);
  list_->addItems(items);
  std::vector<toolkit::ListItemID> kept;
  // With B and C selected and A and B now shown, only B stays selected.
  for (toolkit::ListItemID item : selection)
    if (list_->contains(item)) kept.push_back(item);
  list_->setSelection(kept, toolkit::ListSelect::kAssign);
  if (view_) view_->redraw();
}

void FaxRecipientListView::show(const FaxRecipientList& list) {
  std::vector<FaxRecipient*> recipients;
  for (long i = 0; i < list.count(); ++i) recipients.push_back(list.recipientAtIndex(i));
  show(recipients);
}

void FaxRecipientListView::refresh() {
  if (list_) list_->updateItems();
}

std::vector<FaxRecipient*> FaxRecipientListView::selected() const {
  std::vector<FaxRecipient*> out;
  if (list_)
    for (toolkit::ListItemID item : list_->selection()) out.push_back(Recipient(item));
  return out;
}

std::vector<FaxRecipient*> FaxRecipientListView::shown() const {
  std::vector<FaxRecipient*> out;
  if (list_)
    for (toolkit::ListItemID item : list_->rows()) out.push_back(Recipient(item));
  return out;
}
