// The Special Pages panel's operations, its list and its commands.
#include "stock/special_pages_panel.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "stock/cover_sync.h"
#include "stock/page_ranges.h"
#include "stock/special_pages_dialogs.h"
#include "vocabulary/localization.h"

// Lets the user build a list of covers, inserts and exception ranges in a print dialog panel and
// carries it to and from the job's print ticket. The host drives it through the operations table:
// the prologue makes the context, initialize loads the ticket, open builds the controls, sync
// reads or writes, terminate frees. Covers and lists in the context own the pages, while the row
// map holds plain pointers to them, so a change of pages must be followed by a rebuild. Clicks
// reach Command, which runs a dialog or changes the lists and then refreshes. Callbacks find the
// panel through this pointer, which is null when none lives.
SpecialPagesContext* specialPagesContext = nullptr;

namespace {

// Serves twice: as the creator code the prologue answers to the host, and as the owner code of the
// help tag property set on the buttons.
constexpr OSType kSpecialPagesCreator = FourCC("OPDE");
// Where a button keeps the text of its help tag (UTF-8).
constexpr OSType kHelpTagTag = FourCC("help");

// The cast checks nothing except that null stays null, so each operation tests the result before
// using it.
SpecialPagesContext* Context(print::PMPDEContext context) {
  return static_cast<SpecialPagesContext*>(context);
}

// Answers null for a null root as well as for an unknown id, so callers can look up optional views
// and test only the result.
toolkit::View* Find(toolkit::View* root, std::int32_t id) {
  return root ? root->findByID({kSpecialPagesSignature, id}) : nullptr;
}

// Lists a panel may be asked for before a successful Initialize made them.
void EnsureLists(SpecialPagesContext* context) {
  // Only a missing list is made; one that already holds pages is kept as it is.
  if (!context->inserts) context->inserts = std::make_unique<InsertList>();
  if (!context->exceptions) context->exceptions = std::make_unique<ExceptionPageList>();
}

// Copies a list for the undo state. The result is never null: a null source, or a clone of another
// type, gives an empty list.
template <class List>
std::unique_ptr<List> CloneList(const List* list) {
  if (!list) return std::make_unique<List>();
  std::unique_ptr<SpecialPageList> copy = list->clone();
  if (auto* typed = dynamic_cast<List*>(copy.get())) {
    // The base pointer gives up ownership before the typed pointer takes it, otherwise both would
    // delete the same list. When the cast fails, the clone stays with copy and is freed on return.
    copy.release();
    return std::unique_ptr<List>(typed);
  }
  return std::make_unique<List>();
}

// The rows in display order: front cover, inserts and exception ranges by start page (at
// the same page the range first), back cover.
std::vector<SpecialPageRow> DisplayRows(const SpecialPagesContext* context) {
  // Merges two lists by always taking the lower head. Nothing is sorted here, so the order within
  // each list is the order it already has. With inserts at pages 2 and 5 and ranges at 2 and 4,
  // the rows are range 2, insert 2, range 4, insert 5.
  std::vector<SpecialPageRow> rows;
  if (context->frontCover)
    rows.push_back({SpecialPageRowKind::kFrontCover, context->frontCover.get()});
  const long insertCount = context->inserts ? context->inserts->count() : 0;
  const long rangeCount = context->exceptions ? context->exceptions->count() : 0;
  long i = 0, r = 0;
  while (i < insertCount || r < rangeCount) {
    // Null means either that this list is used up or that the entry is not of the expected kind;
    // the tests below treat both alike.
    Insert* insert = i < insertCount ? context->inserts->pageAtIndex(i) : nullptr;
    ExceptionPage* range = r < rangeCount ? context->exceptions->pageAtIndex(r) : nullptr;
    // The >= puts the range first on a tie; a plain > would put the insert first.
    if (range && (!insert || insert->startPage() >= range->startPage())) {
      rows.push_back({SpecialPageRowKind::kException, range});
      ++r;
    } else if (insert) {
      rows.push_back({SpecialPageRowKind::kInsert, insert});
      ++i;
    } else {
      break;  // a list that holds a page of another kind
    }
  }
  if (context->backCover)
    rows.push_back({SpecialPageRowKind::kBackCover, context->backCover.get()});
  return rows;
}

// The panel of the list view, if it still lives: callbacks reach the panel only through
// the published context, which Terminate clears.
SpecialPagesContext* PanelOfList(const toolkit::View* list) {
  // The view is only compared with the published context's list, never followed, so a callback
  // that outlives its panel gets null here.
  SpecialPagesContext* context = specialPagesContext;
  return context && context->list == list ? context : nullptr;
}

// Supplies the text of one cell when the list view asks for it, by way of the row map.
OSStatus ItemData(const toolkit::View* list, toolkit::ListItemID item, FourCharCode column,
                  std::string* text) {
  SpecialPagesContext* context = PanelOfList(list);
  // The context may be null here. The row lookup accepts that and answers null, so the return
  // below comes before the context is followed.
  const SpecialPageRow* row = SpecialPagesRowOfItem(context, item);
  if (!row) return paramErr;
  const SpecialPagesListSource source{context->bundle, context->frontCover.get(),
                                      context->backCover.get()};
  cf::Ref<cf::String> cell;
  // On an error text is left untouched; a successful call without a string gives an empty cell.
  if (OSStatus err = SpecialPagesListItemDataCallback(source, row->page, column, &cell)) return err;
  *text = cell ? cell->str() : std::string();
  return noErr;
}

void ConfigureList(SpecialPagesContext* context) {
  toolkit::ListView* list = toolkit::ListViewOf(context->list);
  if (!list) return;
  const struct {
    FourCharCode property;
    const char* title;
  } columns[] = {{kSpecialPagesPageColumn, "Page(s)"},
                 {kSpecialPagesTypeColumn, "Type Title"},
                 {kSpecialPagesAttributesColumn, "Attributes Title"}};
  for (const auto& c : columns) {
    // A column the layout already has is kept and only gets its title; a missing one is added with
    // a width of 80 first.
    if (!list->column(c.property)) (void)list->addColumn({c.property, "", 80});
    (void)list->setColumnTitle(c.property, LocalizedText(context->bundle, c.title));
  }
  (void)list->setColumnWidth(kSpecialPagesAttributesColumn, kSpecialPagesAttributesWidth);
  (void)list->setColumnTruncation(kSpecialPagesAttributesColumn, toolkit::ListTruncation::kEnd);
  // The callbacks capture the view and not the context, so each call has to look the panel up
  // again and finds none after Terminate.
  const toolkit::View* view = context->list;
  list->setItemDataProc([view](toolkit::ListItemID item, FourCharCode column, std::string* text) {
    return ItemData(view, item, column, text);
  });
  list->setNotificationProc([view](toolkit::ListNotice notice, toolkit::ListItemID) {
    // Without a live panel this passes null, which UpdateSpecialPagesButtons ignores.
    if (notice == toolkit::ListNotice::kSelectionChanged)
      UpdateSpecialPagesButtons(PanelOfList(view));
  });
}

void SetUpButton(SpecialPagesContext* context, toolkit::View* button, toolkit::View* label,
                 const char* key, const char* picture) {
  // A button missing from the layout is skipped, so the rest of the panel still works.
  if (!button) return;
  const std::string text = LocalizedText(context->bundle, key);
  // The title names the button for people who cannot see its picture (and for scripts).
  button->setTitle(text);
  // The bytes are stored with their length and without a closing null, so a reader must use the
  // property's size.
  button->setProperty(kSpecialPagesCreator, kHelpTagTag,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (label) SetLocalizedStaticText(context->bundle, key, label);
  button->setImage(picture, ImageImportManager::iconForFilename(picture));
}

// ---- Commands

// The rows selected now, in the order the user selected them.
std::vector<SpecialPageRow> SelectedRows(const SpecialPagesContext* context) {
  // The rows are returned as copies, so the vector stays usable when the row map is rebuilt. The
  // page pointers in it are still borrowed and die with their pages.
  std::vector<SpecialPageRow> rows;
  const toolkit::ListView* list = toolkit::ListViewOf(context->list);
  if (!list) return rows;
  // Items with no row in the map are left out, so the result can be shorter than the selection.
  for (const toolkit::ListItemID item : list->selection())
    if (const SpecialPageRow* row = SpecialPagesRowOfItem(context, item)) rows.push_back(*row);
  return rows;
}

// Asks whether to delete; true on Yes.
bool ConfirmDelete(const SpecialPagesContext* context, const char* messageKey) {
  // An alert that cannot be shown counts as No, so nothing is deleted without an answer.
  int button = 0;
  if (toolkit::RunStandardAlert(
          toolkit::AlertType::kCaution,
          LocalizedText(context->bundle, "Delete Special Pages Title"),
          LocalizedText(context->bundle, messageKey), LocalizedText(context->bundle, "No Command"),
          LocalizedText(context->bundle, "Yes Command"), "", &button) != noErr)
    return false;
  // No is passed as the first button and Yes as the second, which the alert reports as the cancel
  // button. So the cancel value means Yes here, and swapping the two texts would turn the answer
  // round.
  return button == toolkit::kAlertStdAlertCancelButton;
}

void DeleteSelected(SpecialPagesContext* context) {
  // Taken before anything is removed, because the loop below needs the kinds and pages of the rows
  // as they were selected.
  const std::vector<SpecialPageRow> rows = SelectedRows(context);
  SaveSpecialPagesUndoState(context);
  if (!ConfirmDelete(context, "Delete Selected Special Pages")) return;
  for (const SpecialPageRow& row : rows) {
    switch (row.kind) {
      case SpecialPageRowKind::kFrontCover:
        // The cover is dropped only if it is still the very object the row was made for.
        if (row.page == context->frontCover.get()) context->frontCover.reset();
        break;
      case SpecialPageRowKind::kBackCover:
        if (row.page == context->backCover.get()) context->backCover.reset();
        break;
      case SpecialPageRowKind::kInsert:
        context->inserts->remove(row.page);
        break;
      case SpecialPageRowKind::kException:
        context->exceptions->remove(row.page);
        break;
    }
  }
}

// Empties the covers and both lists in place. The list objects themselves stay, so later commands
// can go on using them; Command then rebuilds the rows.
void DeleteAll(SpecialPagesContext* context) {
  SaveSpecialPagesUndoState(context);
  if (!ConfirmDelete(context, "Delete All Special Pages")) return;
  context->frontCover.reset();
  context->backCover.reset();
  context->inserts->clear();
  context->exceptions->clear();
}

void Move(SpecialPagesContext* context, bool up) {
  const std::vector<SpecialPageRow> rows = SelectedRows(context);
  SaveSpecialPagesUndoState(context);
  for (const SpecialPageRow& row : rows) {
    // Covers and exception ranges in a mixed selection are passed over; only inserts can be moved.
    if (row.kind != SpecialPageRowKind::kInsert) continue;
    const auto* insert = dynamic_cast<const Insert*>(row.page);
    // The insert must still be in the list before it is promoted or demoted.
    if (!insert || context->inserts->indexOfPage(insert) < 0) continue;
    // Inserts are moved one at a time in the order they were selected, so each step works on the
    // order the step before it left.
    if (up)
      context->inserts->promote(insert);
    else
      context->inserts->demote(insert);
  }
}

// Opens the anchor row in its dialog; true when the dialog ended with OK.
bool Edit(SpecialPagesContext* context) {
  const toolkit::ListView* list = toolkit::ListViewOf(context->list);
  // The anchor item decides which row is opened. Without a list view or a known row there is
  // nothing to edit, and the caller only refreshes the buttons.
  const SpecialPageRow* row = list ? SpecialPagesRowOfItem(context, list->anchor()) : nullptr;
  if (!row) return false;
  // Starts as Cancel, so a dialog that fails without setting a result is not taken for an OK.
  std::int16_t result = kSpecialPagesDialogCancel;
  OSStatus err = noErr;
  switch (row->kind) {
    case SpecialPageRowKind::kFrontCover:
    case SpecialPageRowKind::kBackCover:
      // Either cover row opens the same dialog with both covers, so an OK may change the other
      // cover too.
      err = RunModalCoversDialog(context->bundle, kDialogModeEdit, context->jobStock.get(),
                                 &context->frontCover, &context->backCover, &result);
      break;
    case SpecialPageRowKind::kInsert:
      err = RunModalInsertsDialog(context->bundle, kDialogModeEdit, context->jobStock.get(),
                                  context->inserts.get(), dynamic_cast<const Insert*>(row->page),
                                  &result);
      break;
    case SpecialPageRowKind::kException:
      err = RunModalExceptionsDialog(context->bundle, kDialogModeEdit, context->jobStock.get(),
                                     context->ticket, context->exceptions.get(),
                                     dynamic_cast<const ExceptionPage*>(row->page), &result);
      break;
  }
  // Reads only local values: the panel may have ended while the dialog ran, and then context and
  // row are gone.
  return err == noErr && result == kSpecialPagesDialogOK;
}

// A click on a command button. The dialogs may end the panel (a Terminate while they
// run); the context is looked up again after each.
void Command(SpecialPagesContext* context, const toolkit::View* button) {
  // The dialogs need a list to work on and the delete commands follow the list pointers without a
  // test, so both lists must exist from here on.
  EnsureLists(context);
  std::int16_t result = kSpecialPagesDialogCancel;
  // Deleting, undoing and moving always rebuild the rows. A dialog replaces this value, so that a
  // cancelled one leaves the rows and the selection alone.
  bool rebuild = true, keepSelection = false;
  OSStatus err = noErr;
  if (button == context->addCoversButton) {
    err = RunModalCoversDialog(context->bundle, kDialogModeAdd, context->jobStock.get(),
                               &context->frontCover, &context->backCover, &result);
    rebuild = err == noErr && result == kSpecialPagesDialogOK;
  } else if (button == context->addInsertsButton) {
    err = RunModalInsertsDialog(context->bundle, kDialogModeAdd, context->jobStock.get(),
                                context->inserts.get(), nullptr, &result);
    rebuild = err == noErr && result == kSpecialPagesDialogOK;
  } else if (button == context->addExceptionsButton) {
    err = RunModalExceptionsDialog(context->bundle, kDialogModeAdd, context->jobStock.get(),
                                   context->ticket, context->exceptions.get(), nullptr, &result);
    rebuild = err == noErr && result == kSpecialPagesDialogOK;
  } else if (button == context->editButton) {
    rebuild = Edit(context);
  } else if (button == context->deleteButton) {
    DeleteSelected(context);
  } else if (button == context->deleteAllButton) {
    DeleteAll(context);
  } else if (button == context->undoButton) {
    RestoreSpecialPagesUndoState(context);
  } else if (button == context->moveUpButton || button == context->moveDownButton) {
    Move(context, button == context->moveUpButton);
    // A move keeps the same page objects, so the rows can be found again and the user can press
    // the button several times in a row.
    keepSelection = true;
  } else {
    // A view that is none of the command buttons changes nothing and needs no refresh.
    return;
  }
  // Compares the pointer without following it, since Terminate deletes the context.
  if (specialPagesContext != context) return;  // the panel went while a dialog ran
  if (rebuild)
    RebuildSpecialPagesList(context, keepSelection);
  else
    UpdateSpecialPagesButtons(context);
}

OSStatus SpecialPagesEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                  void* userData) {
  auto* context = static_cast<SpecialPagesContext*>(userData);
  // The user data is compared with the published context before it is followed, so an event for a
  // panel that has ended is passed on.
  if (!context || context != specialPagesContext || !event || !event->control)
    return toolkit::eventNotHandledErr;
  const toolkit::View* hit = event->control;
  for (const toolkit::View* button :
       {context->addCoversButton, context->addInsertsButton, context->addExceptionsButton,
        context->editButton, context->deleteButton, context->deleteAllButton, context->undoButton,
        context->moveUpButton, context->moveDownButton}) {
    // A button the layout lacks is null in this list and is skipped.
    if (button && hit == button) {
      Command(context, hit);
      return noErr;
    }
  }
  return toolkit::eventNotHandledErr;
}

void BuildControls(SpecialPagesContext* context) {
  toolkit::View* pane = context->userPane;
  // Each view is looked up once and kept in the context, because the event handler recognises a
  // click by comparing view pointers.
  context->list = Find(pane, kSpecialPagesListID);
  context->addCoversButton = Find(pane, kAddCoversButtonID);
  context->addInsertsButton = Find(pane, kAddInsertsButtonID);
  context->addExceptionsButton = Find(pane, kAddExceptionsButtonID);
  context->editButton = Find(pane, kEditButtonID);
  context->deleteButton = Find(pane, kDeleteButtonID);
  context->deleteAllButton = Find(pane, kDeleteAllButtonID);
  context->undoButton = Find(pane, kUndoButtonID);
  context->moveUpButton = Find(pane, kMoveUpButtonID);
  context->moveDownButton = Find(pane, kMoveDownButtonID);
  // Needs the list view found above, so it cannot run earlier.
  ConfigureList(context);
  SetUpButton(context, context->addCoversButton, Find(pane, kAddCoversLabelID),
              "Add Covers Command", "ButtonGraphic_AddCovers.icns");
  SetUpButton(context, context->addInsertsButton, Find(pane, kAddInsertsLabelID),
              "Add Inserts Command", "ButtonGraphic_AddInserts.icns");
  SetUpButton(context, context->addExceptionsButton, Find(pane, kAddExceptionsLabelID),
              "Add Exceptions Command", "ButtonGraphic_AddExceptions.icns");
  SetUpButton(context, context->editButton, nullptr, "Edit Command", "ButtonGraphic_Edit.icns");
  SetUpButton(context, context->deleteButton, nullptr, "Delete Command",
              "ButtonGraphic_Delete.icns");
  SetUpButton(context, context->deleteAllButton, nullptr, "Delete All Command",
              "ButtonGraphic_DeleteAll.icns");
  SetUpButton(context, context->undoButton, nullptr, "Undo Command", "ButtonGraphic_Undo.icns");
  SetUpButton(context, context->moveUpButton, nullptr, "Move Up Command",
              "ButtonGraphic_Move_Up.icns");
  SetUpButton(context, context->moveDownButton, nullptr, "Move Down Command",
              "ButtonGraphic_Move_Down.icns");
  (void)toolkit::InstallEventHandler(pane, SpecialPagesEventHandler,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlHit}},
                                     context, &context->eventHandler);
}

// Halves toward zero, as the platform's integer rectangles divide.
double HalfDifference(double outer, double inner) {
  // The cast to long drops the fraction, and the division then rounds toward zero on both sides:
  // 500 and 495 give 2, 495 and 500 give -2.
  return static_cast<double>(static_cast<long>(outer - inner) / 2);
}

// Replaces the panel's pages with what the ticket holds. The old pages are freed on the way, so
// the row map points at nothing valid until the rebuild at the end.
OSStatus SyncFromTicket(SpecialPagesContext* context, print::Ticket* ticket) {
  EnsureLists(context);
  context->ticket = ticket;
  context->frontCover.reset();
  context->backCover.reset();
  const cf::Array* inserts = nullptr;
  // A missing or unreadable array is passed on as null, so the list is always a new object and
  // keeps none of the old inserts.
  context->inserts = std::make_unique<InsertList>(
      ticket->getArray(kInsertListKey, &inserts) == noErr ? inserts : nullptr);
  const cf::Array* ranges = nullptr;
  context->exceptions = std::make_unique<ExceptionPageList>(
      ticket->getArray(kExceptionListKey, &ranges) == noErr ? ranges : nullptr);
  const cf::Dictionary* stock = nullptr;
  // Without a stock dictionary the panel has no job stock, which the dialogs accept and show as an
  // empty summary.
  if (ticket->getDictionary(kJobLevelStockKey, &stock) == noErr && stock)
    context->jobStock = std::make_unique<Stock>(stock);
  else
    context->jobStock.reset();
  SyncCovers(ticket, kSyncCoversFromTicket, context->frontCover, context->backCover);
  RebuildSpecialPagesList(context, false);
  return noErr;
}

OSStatus StoreList(print::Ticket* ticket, const char* key, const SpecialPageList& list) {
  // An empty list removes its key, so a ticket that held pages earlier does not keep them after
  // the user deleted them all.
  if (list.count() == 0) {
    (void)ticket->releaseItem(key);
    return noErr;
  }
  const cf::Ref<cf::MutableArray> form = list.asTicket();
  if (!form) return memFullErr;
  return ticket->setValue(kSpecialPagesClient, key, form.get(), false);
}

OSStatus SyncToTicket(SpecialPagesContext* context, print::Ticket* ticket) {
  context->ticket = ticket;
  // Lists that were never made (no successful Initialize) have nothing to say.
  if (!context->inserts || !context->exceptions) return noErr;
  // Neither status is tested before the other list and the covers are written, so a failure in one
  // does not hold back the rest.
  const OSStatus insertStatus = StoreList(ticket, kInsertListKey, *context->inserts);
  const bool rangesStored = context->exceptions->count() > 0;
  const OSStatus rangeStatus = StoreList(ticket, kExceptionListKey, *context->exceptions);
  SyncCovers(ticket, kSyncCoversToTicket, context->frontCover, context->backCover);
  return rangesStored ? rangeStatus : insertStatus;
}

// ---- The seven operations

OSStatus SpecialPagesPrologue(print::PMPDEContext* out, OSType* creator, const cf::String** kind,
                              const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
  if (!out) return kPMInvalidPDEContext;
  // The context is a plain pointer because the host holds it between calls; it lives until
  // Terminate deletes it.
  auto* context = new (std::nothrow) SpecialPagesContext;
  if (!context) return kPMInvalidPDEContext;
  context->bundle = cf::Bundle::GetWithIdentifier(kOmbrelFeaturesBundleID);
  context->title = CopyPanelTitle(context->bundle, "SpecialPagesTitle");
  // A later panel takes over the published pointer, and the callbacks of an earlier one then find
  // no panel.
  specialPagesContext = context;
  *out = context;
  // The title is handed out as a plain pointer while the context holds the reference, so it must
  // be kept in the context and not in a local.
  AnswerPanelPrologue(kSpecialPagesCreator, context->title.get(), creator, kind, title, maxH, maxV);
  return noErr;
}

OSStatus SpecialPagesSync(print::PMPDEContext panel, print::PMPrintSession session,
                          std::uint8_t reinitialize) {
  SpecialPagesContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  if (!session) return print::kPMInvalidPrintSession;
  print::Ticket* ticket = nullptr;
  OSStatus err = GetTicketFromSession(session, print::kPMPrintSettingsTicketName, &ticket);
  if (err != noErr) return err;
  if (!ticket) return print::kPMInvalidTicket;
  // A nonzero flag loads the panel from the ticket and drops its present pages; zero writes the
  // panel's pages to the ticket.
  return reinitialize ? SyncFromTicket(context, ticket) : SyncToTicket(context, ticket);
}

OSStatus SpecialPagesInitialize(print::PMPDEContext panel, print::PMPDEFlags*, print::PMPDERef,
                                print::ControlRef pane, print::PMPrintSession session) {
  SpecialPagesContext* context = Context(panel);
  if (!context || !pane || !session) return kPMInvalidPDEContext;
  // Only remembered here; Open embeds the controls in it later and refuses to run without it.
  context->pane = pane;
  context->inserts = std::make_unique<InsertList>();
  context->exceptions = std::make_unique<ExceptionPageList>();
  context->frontCover.reset();
  context->backCover.reset();
  // Loads the ticket through the same path as a later sync. There is no list view yet, so this
  // only fills the row map.
  return SpecialPagesSync(panel, session, 1);
}

OSStatus SpecialPagesGetSummaryText(print::PMPDEContext panel, const cf::Array** titles,
                                    const cf::Array** values) {
  // The panel has no summary. Both answers are cleared before the context is checked, so the
  // caller gets null arrays even on an error.
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

OSStatus SpecialPagesOpen(print::PMPDEContext panel) {
  SpecialPagesContext* context = Context(panel);
  // Opening works once and only after Initialize. The opened flag is set after the controls are
  // embedded, so an attempt that failed can be repeated.
  if (!context || context->opened || !context->pane) return kPMInvalidPDEContext;
  toolkit::LayoutRef layout;
  OSStatus err =
      toolkit::CreateLayoutReferenceWithBundle(context->bundle, kSpecialPagesLayout, &layout);
  if (err != noErr) {
    std::fputs("!! Failed to load nib from bundle.\n", stdout);
    return err;
  }
  toolkit::Window* templateWindow = nullptr;
  err = toolkit::CreateWindowFromLayout(*layout, kSpecialPagesWindow, &templateWindow);
  // The layout is needed only to make the window, so it is released before the error test and on
  // both paths.
  toolkit::DisposeLayoutReference(&layout);
  if (err != noErr) {
    std::fputs("!! Failed to create window from nib.\n", stdout);
    return err;
  }
  toolkit::View* userPane = Find(templateWindow->content(), kSpecialPagesUserPaneID);
  if (!userPane) {
    std::fputs("!! Failed to get user pane control reference.\n", stdout);
    toolkit::DisposeWindow(templateWindow);
    return toolkit::errUnknownControl;
  }
  const toolkit::Rect area = context->pane->bounds();
  const toolkit::Rect own = userPane->bounds();
  // The offset is the centred position minus the present one. For an area at x 10 with width 500
  // and a pane at x 20 with width 495, it is 10 + 2 - 20 = -8, which puts the pane at 12.
  userPane->moveBy(area.x + HalfDifference(area.width, own.width) - own.x,
                   area.y + HalfDifference(area.height, own.height) - own.y);
  // The pane has to move into the host's pane before the template window is disposed, or it would
  // go with that window.
  err = EmbedAndShowControl(userPane, context->pane);
  toolkit::DisposeWindow(templateWindow);
  if (err != noErr) return err;
  context->opened = true;
  context->userPane = userPane;
  BuildControls(context);
  // Initialize filled the row map before there was a list view; this puts the rows into the view
  // and sets the buttons.
  RebuildSpecialPagesList(context, false);
  return noErr;
}

// Frees nothing; the controls' handler and the context stay until Terminate.
OSStatus SpecialPagesClose(print::PMPDEContext panel) {
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

OSStatus SpecialPagesTerminate(print::PMPDEContext panel, OSStatus) {
  SpecialPagesContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  // The handler holds the context as its user data, so it is removed before the context is
  // deleted.
  if (context->eventHandler) (void)toolkit::RemoveEventHandler(context->eventHandler);
  // The dialogs and the list's callbacks find the panel here; from now on they find none.
  if (specialPagesContext == context) specialPagesContext = nullptr;
  delete context;
  return noErr;
}

}  // namespace

// Keeps one step of undo: each call overwrites the state saved before. It must run before a
// change, while the pages are still as they were.
void SaveSpecialPagesUndoState(SpecialPagesContext* context) {
  if (!context) return;
  // Covers are copied, not shared, so later edits do not reach the saved state. A null saved cover
  // records that there was none.
  context->savedFrontCover =
      context->frontCover ? std::make_unique<Cover>(*context->frontCover) : nullptr;
  context->savedBackCover =
      context->backCover ? std::make_unique<Cover>(*context->backCover) : nullptr;
  context->savedInserts = CloneList(context->inserts.get());
  context->savedExceptions = CloneList(context->exceptions.get());
  context->hasUndo = true;
}

void RestoreSpecialPagesUndoState(SpecialPagesContext* context) {
  if (!context || !context->hasUndo) return;
  // The saved state is moved, not copied, so it can be restored only once; clearing the flag below
  // turns Undo off. The current pages are freed here, and the caller must rebuild the rows.
  context->frontCover = std::move(context->savedFrontCover);
  context->backCover = std::move(context->savedBackCover);
  context->inserts = std::move(context->savedInserts);
  context->exceptions = std::move(context->savedExceptions);
  EnsureLists(context);
  context->hasUndo = false;
}

const SpecialPageRow* SpecialPagesRowOfItem(const SpecialPagesContext* context,
                                            toolkit::ListItemID item) {
  if (!context) return nullptr;
  // The pointer returned belongs to the row map and is valid only until the next rebuild, so
  // callers that need a row longer copy it.
  const auto found = context->rows.find(item);
  return found == context->rows.end() ? nullptr : &found->second;
}

void RebuildSpecialPagesList(SpecialPagesContext* context, bool keepSelection) {
  if (!context) return;
  toolkit::ListView* list = toolkit::ListViewOf(context->list);
  std::vector<const SpecialPage*> selected;
  // Must come before the map is cleared, since the selection is turned into pages through the old
  // rows. Pages are kept because the item ids change below.
  if (list && keepSelection)
    for (const SpecialPageRow& row : SelectedRows(context)) selected.push_back(row.page);
  context->rows.clear();
  std::vector<toolkit::ListItemID> items;
  for (const SpecialPageRow& row : DisplayRows(context)) {
    // Ids are not reused between rebuilds: if the counter stands at 7, three rows get 7, 8 and 9
    // and the next rebuild starts at 10. A callback with an old id then finds no row instead of a
    // wrong one.
    const toolkit::ListItemID item = context->nextItem++;
    context->rows[item] = row;
    items.push_back(item);
  }
  // The map is complete by now, which the view needs: it asks for cell texts by item id, and an id
  // without a row gives an error.
  if (list) {
    list->removeAllItems();
    list->addItems(items);
    // In the order they were selected before.
    std::vector<toolkit::ListItemID> again;
    // The outer loop runs over the old selection and not over the rows, because the last item
    // selected decides the state of the move buttons. Pages that are gone match nothing and drop
    // out.
    for (const SpecialPage* page : selected)
      for (const auto& [item, row] : context->rows)
        if (row.page == page) again.push_back(item);
    list->setSelection(again, toolkit::ListSelect::kAssign);
  }
  UpdateSpecialPagesButtons(context);
}

void UpdateSpecialPagesButtons(SpecialPagesContext* context) {
  if (!context) return;
  const toolkit::ListView* list = toolkit::ListViewOf(context->list);
  const std::size_t selected = list ? list->selection().size() : 0;
  // With several rows selected, the one selected last decides whether the move buttons work.
  const SpecialPageRow* last =
      selected ? SpecialPagesRowOfItem(context, list->selection().back()) : nullptr;
  const Insert* insert = last && last->kind == SpecialPageRowKind::kInsert
                             ? dynamic_cast<const Insert*>(last->page)
                             : nullptr;
  // Also guards the calls below: canPromote and canDemote are reached only with an insert that is
  // in the list.
  const bool inList = insert && context->inserts && context->inserts->indexOfPage(insert) >= 0;
  auto set = [](toolkit::View* button, bool enabled) {
    if (!button) return;
    if (enabled)
      button->enable();
    else
      button->disable();
    // Redrawn even if the state did not change.
    button->redraw();
  };
  set(context->editButton, selected == 1);
  set(context->deleteButton, selected >= 1);
  set(context->deleteAllButton, !context->rows.empty());
  set(context->moveUpButton, inList && context->inserts->canPromote(insert));
  set(context->moveDownButton, inList && context->inserts->canDemote(insert));
  set(context->undoButton, context->hasUndo);
  for (toolkit::View* add :
       {context->addCoversButton, context->addInsertsButton, context->addExceptionsButton})
    set(add, true);
}

OSStatus GetSpecialPagesPanelInterface(PanelInterface*** holder) {
  // The braces clear the whole table first, so an entry that is not assigned below is null and not
  // random.
  PanelInterface operations{};
  operations.Prologue = SpecialPagesPrologue;
  operations.Initialize = SpecialPagesInitialize;
  operations.Sync = SpecialPagesSync;
  operations.GetSummaryText = SpecialPagesGetSummaryText;
  operations.Open = SpecialPagesOpen;
  operations.Close = SpecialPagesClose;
  operations.Terminate = SpecialPagesTerminate;
  return MakePanelInterface(operations, holder);
}
