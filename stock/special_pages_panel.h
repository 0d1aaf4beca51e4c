// The Special Pages panel: every special page of the job in one list (front cover,
// inserts and exception ranges by page, back cover), with the buttons that add covers,
// inserts and exceptions through their dialogs, edit, delete, undo and reorder inserts
// that share a page. The panel keeps the two lists, the covers and a copy of the job
// stock, and writes the lists and covers into the print-settings ticket.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/cf/bundle.h"
#include "platform/print/pde.h"
#include "platform/print/ticket.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/view.h"
#include "shell/panel_shell.h"
#include "shell/plugin_frame.h"
#include "stock/page_lists.h"

// The panel's layout, its window and the signature of its views.
inline constexpr char kSpecialPagesLayout[] = "SpecialPages";
inline constexpr char kSpecialPagesWindow[] = "SpecialPages";
inline constexpr OSType kSpecialPagesSignature = FourCC("OPDE");
inline constexpr char kSpecialPagesEntryPoint[] = "GetSpecialPagesPanelInterface";

// Views of the panel.
inline constexpr std::int32_t kSpecialPagesUserPaneID = 1;
inline constexpr std::int32_t kSpecialPagesListID = 1000;
inline constexpr std::int32_t kAddCoversButtonID = 100;
inline constexpr std::int32_t kAddCoversLabelID = 101;
inline constexpr std::int32_t kAddInsertsButtonID = 200;
inline constexpr std::int32_t kAddInsertsLabelID = 201;
inline constexpr std::int32_t kAddExceptionsButtonID = 300;
inline constexpr std::int32_t kAddExceptionsLabelID = 301;
inline constexpr std::int32_t kEditButtonID = 1200;
inline constexpr std::int32_t kDeleteButtonID = 1300;
inline constexpr std::int32_t kDeleteAllButtonID = 1400;
inline constexpr std::int32_t kUndoButtonID = 1500;
inline constexpr std::int32_t kMoveUpButtonID = 1600;
inline constexpr std::int32_t kMoveDownButtonID = 1700;

// The width of the attributes column.
inline constexpr double kSpecialPagesAttributesWidth = 450;

// What a row of the list stands for.
enum class SpecialPageRowKind { kFrontCover, kBackCover, kInsert, kException };
struct SpecialPageRow {
  SpecialPageRowKind kind = SpecialPageRowKind::kInsert;
  SpecialPage* page = nullptr;  // owned by the panel's lists or covers
};

// The panel's state, from its Prologue to its Terminate. The lists exist from
// Initialize on (a panel used without a successful Initialize treats them as empty);
// the controls are null until the first Open builds them.
struct SpecialPagesContext {
  const cf::Bundle* bundle = nullptr;  // not owned
  cf::Ref<const cf::String> title;
  bool opened = false;
  toolkit::View* pane = nullptr;      // the dialog's container
  toolkit::View* userPane = nullptr;  // the panel's own pane inside it
  std::unique_ptr<ExceptionPageList> exceptions;
  std::unique_ptr<InsertList> inserts;
  std::unique_ptr<Cover> frontCover, backCover;
  // The one-level undo copy; hasUndo is false when there is nothing to undo.
  bool hasUndo = false;
  std::unique_ptr<ExceptionPageList> savedExceptions;
  std::unique_ptr<InsertList> savedInserts;
  std::unique_ptr<Cover> savedFrontCover, savedBackCover;
  toolkit::View* list = nullptr;
  toolkit::View* addCoversButton = nullptr;
  toolkit::View* addInsertsButton = nullptr;
  toolkit::View* addExceptionsButton = nullptr;
  toolkit::View* editButton = nullptr;
  toolkit::View* deleteButton = nullptr;
  toolkit::View* deleteAllButton = nullptr;
  toolkit::View* undoButton = nullptr;
  toolkit::View* moveUpButton = nullptr;
  toolkit::View* moveDownButton = nullptr;
  std::unique_ptr<Stock> jobStock;  // none when the ticket has no job-level stock
  print::Ticket* ticket = nullptr;  // borrowed: the print-settings ticket of the last Sync
  toolkit::EventHandlerRef eventHandler = 0;
  // The rows shown now, by their list item. Items are numbered afresh at every rebuild
  // and never reused, so an item of an earlier rebuild names no record.
  std::map<toolkit::ListItemID, SpecialPageRow> rows;
  toolkit::ListItemID nextItem = 1;
};

// The panel context the dialogs and list callbacks use: set by Prologue, cleared by
// Terminate; null when no panel lives.
extern SpecialPagesContext* specialPagesContext;

// The panel's entry point: *holder receives a new holder of the panel's table (see
// MakePanelInterface).
OMBREL_EXPORT OSStatus GetSpecialPagesPanelInterface(PanelInterface*** holder);

// Replaces the undo copy by clones of the current covers and lists. Nothing for a null
// context.
void SaveSpecialPagesUndoState(SpecialPagesContext* context);
// Puts the undo copy in place of the current covers and lists and empties it. Nothing
// for a null context or without an undo copy.
void RestoreSpecialPagesUndoState(SpecialPagesContext* context);
// Shows the covers and lists in the list in display order. keepSelection selects again
// the records that were selected, for changes that kept every record (reordering); any
// other change may have freed them, so the selection starts empty. Then the buttons are
// brought up to date. Nothing for a null context.
void RebuildSpecialPagesList(SpecialPagesContext* context, bool keepSelection);
// Enables each command button by its rule. Nothing for a null context.
void UpdateSpecialPagesButtons(SpecialPagesContext* context);
// The row behind a list item, or null (for an item of an earlier rebuild, say).
const SpecialPageRow* SpecialPagesRowOfItem(const SpecialPagesContext* context,
                                            toolkit::ListItemID item);
