// The Special Pages panel and the Covers, Inserts and Exceptions dialogs on the shipped
// bundle's layout, strings and pictures, against the full sample printer, with the
// dialogs and alerts answered by a scripted user.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "platform/toolkit/actions.h"
#include "platform/toolkit/script.h"
#include "stock/cover_sync.h"
#include "stock/page_ranges.h"
#include "stock/special_pages_dialogs.h"
#include "stock/special_pages_panel.h"
#include "stock/stock_menus.h"
#include "stock/stock_setup.h"
#include "tests/stock/features_bundle.h"
#include "tests/stock/watching_user.h"
#include "tests/vocabulary/ppd_test_support.h"
#include "toolkit_fixture.h"
#include "tools/pictures/pictures.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

namespace {

using toolkit::View;
using toolkit::Window;

// Looks a control up by its number under the dialogs' common signature and gives null when the
// window has no such control.
View* DialogView(Window& window, std::int32_t id) {
  View* view = nullptr;
  return toolkit::FindViewByID(&window, {kSpecialPagesDialogSignature, id}, &view) == noErr
             ? view
             : nullptr;
}

// A popup's value is the index of its chosen item, so the text is looked up in the menu by that
// value.
std::string Shown(const View* popup) {
  return popup && popup->menu()
             ? popup->menu()->itemText(static_cast<std::uint16_t>(popup->value()))
             : "(none)";
}

// Pages and ranges of a list as "3", "0", "4-9".
std::vector<std::string> Pages(const SpecialPageList& list) {
  std::vector<std::string> out;
  for (long i = 0; i < list.count(); ++i) {
    const SpecialPage* page = list.pageAtIndex(i);
    // Inserts and ranges share this helper: the cast gives null for an insert, which then prints
    // its start page alone. A range of one page, such as 4 to 4, prints as "4" too.
    const auto* range = dynamic_cast<const ExceptionPage*>(page);
    out.push_back(range && range->endPage() != range->startPage()
                      ? std::to_string(range->startPage()) + "-" + std::to_string(range->endPage())
                      : std::to_string(page->startPage()));
  }
  return out;
}

// A printer session and the bundle's pictures, for every test.
class SpecialPagesFixture : public ToolkitTest {
 protected:
  void SetUp() override {
    ASSERT_NE(FeaturesBundle(), nullptr);
    images_ = std::make_unique<ImageImportManager>(FeaturesBundle()->resourcesPath());
    // The panel and the dialogs work against the current printer, so it is set before a test
    // touches either; the check below stops a test whose sample PPD did not load.
    session_.setPrinter(ppd_testing::SamplePPD("ombrel-md4410-full.ppd"));
    ASSERT_NE(PPDGetCurrent(), nullptr);
  }
  void TearDown() override {
    // The runner is global state. Without this reset, a later test that picks tab stock would get
    // RecordTabSetup instead of the real setup dialog.
    SetTabStockSetupRunner(nullptr);
    PPDCloseCurrent();
    ToolkitTest::TearDown();
  }
  // Makes script (with a look at each window) the user of the dialogs to come.
  void Script(const std::string& script, std::function<void(Window&)> hook = nullptr) {
    // The assignment destroys the user of an earlier script, so the application must be pointed at
    // the new one straight after. The hook is moved into the closure and lives as long as this
    // user; locals it captures by reference must still exist whenever a window is shown.
    user_ = std::make_unique<WatchingUser>(script, "special.txt",
                                           [hook = std::move(hook)](Window& window, int) {
                                             if (hook) hook(window);
                                           });
    toolkit::Application::Get().setEventSource(user_.get());
  }
  void ExpectScriptDone() {
    // Both checks are needed: a dialog that closes early leaves actions over without a failure,
    // and an action that finds no control is reported as a failure.
    ASSERT_TRUE(user_);
    EXPECT_TRUE(user_->user().done()) << "actions left over";
    EXPECT_EQ(user_->user().failure(), "");
  }
  // The titles of the alerts shown so far.
  static std::vector<std::string> AlertTitles() {
    std::vector<std::string> out;
    for (const auto& alert : toolkit::Application::Get().alerts()) out.push_back(alert.title);
    return out;
  }

  ppd_testing::CurrentSession session_;
  std::unique_ptr<ImageImportManager> images_;
  std::unique_ptr<WatchingUser> user_;
};

// ---- The panel

class SpecialPagesPanelTest : public SpecialPagesFixture {
 protected:
  void SetUp() override {
    SpecialPagesFixture::SetUp();
    PanelInterface** holder = nullptr;
    ASSERT_EQ(GetSpecialPagesPanelInterface(&holder), noErr);
    ASSERT_NE(holder, nullptr);
    // The table is copied out by value before the interface is freed, so the tests keep calling
    // through table_ while the holder is gone.
    table_ = **holder;
    FreePanelInterface(holder);
    window_ = toolkit::CreateNewWindow("Pane", "Print", toolkit::WindowClass::kDocument,
                                       {0, 0, 560, 480});
    ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {10, 10, 540, 451}, &pane_), noErr);
    // The tests write covers and lists straight into this ticket before Start, which is how they
    // decide what the panel finds when it opens.
    ticket_ = session_.session().ticket(print::kPMPrintSettingsTicketName);
    ASSERT_NE(ticket_, nullptr);
    // No covers unless a test asks for them.
    PPDSetCurrentChoice(ticket_, kFrontCoverKeyword, kNoCoverChoice);
    PPDSetCurrentChoice(ticket_, kBackCoverKeyword, kNoCoverChoice);
  }
  void TearDown() override {
    // The panel ends before the base class closes the printer it works on. A test that has already
    // ended it left panel_ null, so nothing is terminated twice.
    Terminate();
    SpecialPagesFixture::TearDown();
  }
  void Start() {
    const cf::String* title = nullptr;
    // The order is fixed: Prologue makes the context, Initialize gives it the pane and the
    // session, and Open builds the controls, failing when there is no pane. The title is handed
    // over with a reference of its own, hence the release.
    ASSERT_EQ(table_.Prologue(&panel_, nullptr, nullptr, &title, nullptr, nullptr), noErr);
    cf::Release(title);
    ASSERT_EQ(table_.Initialize(panel_, nullptr, nullptr, pane_, &session_.session()), noErr);
    ASSERT_EQ(table_.Open(panel_), noErr);
    ASSERT_NE(Context()->list, nullptr);
  }
  void Terminate() {
    // Clearing panel_ afterwards is what lets a test call this itself and TearDown call it again.
    if (panel_) EXPECT_EQ(table_.Terminate(panel_, noErr), noErr);
    panel_ = nullptr;
  }
  // The context handed to the host is the panel's own structure, so the tests can look at its
  // lists, covers and undo flag. It may be used only between Prologue and Terminate.
  SpecialPagesContext* Context() const { return static_cast<SpecialPagesContext*>(panel_); }
  toolkit::ListView& List() const { return *toolkit::ListViewOf(Context()->list); }
  // The cells of a column, row by row.
  std::vector<std::string> Column(FourCharCode column) const {
    std::vector<std::string> out;
    // The rows come in display order, so a comparison with the result checks the sorting as well
    // as the texts.
    for (toolkit::ListItemID item : List().rows()) out.push_back(List().cellText(item, column));
    return out;
  }
  View* Button(std::int32_t id) const {
    // The buttons exist only once Open has built them, so this is for use after Start.
    return Context()->userPane->findByID({kSpecialPagesSignature, id});
  }
  // The status is passed on, as a click on a disabled button is answered with errControlDisabled
  // and one test relies on that.
  OSStatus Click(std::int32_t id) { return toolkit::ClickView(Button(id)); }
  // Callers pass raw pointers taken from temporary references; those temporaries live until the
  // end of the full call expression, which covers the append and the write to the ticket.
  void SetArray(const char* key, std::initializer_list<const cf::Object*> elements) {
    cf::Ref<cf::MutableArray> array = cf::MutableArray::Create();
    for (const cf::Object* e : elements) array->append(e);
    ASSERT_EQ(ticket_->setValue("test", key, array.get(), false), noErr);
  }
  static cf::Ref<cf::MutableDictionary> Range(std::int32_t first, std::int32_t last) {
    // The element is made by the same class that the panel's list uses, so the tests hold no
    // second description of the ticket's form.
    ExceptionPage page;
    page.setStartPage(first);
    page.setEndPage(last);
    return page.asTicket();
  }
  static cf::Ref<cf::MutableDictionary> InsertAt(std::int32_t page, std::int32_t quantity = 1) {
    // Page 0 stands for an insert before page 1. Tests that need to tell two inserts at one page
    // apart give them different quantities.
    Insert insert;
    insert.setStartPage(page);
    insert.setQuantity(quantity);
    return insert.asTicket();
  }
  // Which of Edit, Delete, Delete All, Undo, Move Up, Move Down are enabled: "EDAUud"
  // with '-' for a disabled one.
  std::string Enabled() const {
    std::string out;
    const std::pair<std::int32_t, char> buttons[] = {
        {kEditButtonID, 'E'}, {kDeleteButtonID, 'D'}, {kDeleteAllButtonID, 'A'},
        {kUndoButtonID, 'U'}, {kMoveUpButtonID, 'u'}, {kMoveDownButtonID, 'd'}};
    // A letter keeps its place in the string whatever the others do: "EDA--d" means that Edit,
    // Delete, Delete All and Move Down can be clicked, while Undo and Move Up cannot.
    for (const auto& [id, letter] : buttons) out += Button(id)->isEnabled() ? letter : '-';
    return out;
  }

  PanelInterface table_{};
  print::PMPDEContext panel_ = nullptr;
  Window* window_ = nullptr;
  View* pane_ = nullptr;
  print::Ticket* ticket_ = nullptr;
};

// Rows are ordered by first page, and at the same page the range precedes the insert. The later
// range 5-9 cuts 3-6 down to 3-4, the insert at 0 reads "Before Page 1", and the covers enclose
// the rest. The strings among the elements are skipped without disturbing their neighbours.
TEST_F(SpecialPagesPanelTest, TheListShowsCoversInsertsAndRangesInPageOrder) {
  PPDSetCurrentChoice(ticket_, kFrontCoverKeyword, "Tray2");
  PPDSetCurrentChoice(ticket_, kBackCoverKeyword, "Bypass");
  const cf::Ref<cf::String> junk = cf::String::Create("not a page");
  // Inserts out of order, ranges that overlap (the later wins), and elements that are
  // no dictionaries at all.
  SetArray(kInsertListKey, {InsertAt(5).get(), junk.get(), InsertAt(3).get(), InsertAt(0).get()});
  SetArray(kExceptionListKey, {Range(3, 6).get(), junk.get(), Range(5, 9).get()});
  Start();
  EXPECT_EQ(Column(kSpecialPagesPageColumn),
            (std::vector<std::string>{"Front Cover", "Before Page 1", "3-4", "3", "5-9", "5",
                                      "Back Cover"}));
  EXPECT_EQ(Column(kSpecialPagesTypeColumn),
            (std::vector<std::string>{"Cover", "Insert", "Exception", "Insert", "Exception",
                                      "Insert", "Cover"}));
  EXPECT_EQ(List().column(kSpecialPagesPageColumn)->title, "Page(s)");
  EXPECT_EQ(List().column(kSpecialPagesAttributesColumn)->title, "Attributes");
  EXPECT_EQ(List().column(kSpecialPagesAttributesColumn)->width, 450);
  EXPECT_EQ(List().column(kSpecialPagesAttributesColumn)->truncation,
            toolkit::ListTruncation::kEnd);
  // The tray keywords of the ticket arrive as source numbers in the covers: Tray2 as 2 and Bypass
  // as 100.
  EXPECT_EQ(Context()->frontCover->stock().source(), 2);
  EXPECT_EQ(Context()->backCover->stock().source(), 100);
  // Every button carries its picture and its help text.
  std::vector<std::uint8_t> help;
  // The help text is kept on the control as a property of plain bytes, which are turned into a
  // string for the comparison.
  ASSERT_EQ(Button(kUndoButtonID)->getProperty(FourCC("OPDE"), FourCC("help"), &help), noErr);
  EXPECT_EQ(std::string(help.begin(), help.end()), "Undo");
  EXPECT_EQ(Button(kMoveUpButtonID)->imageName(), "ButtonGraphic_Move_Up.icns");
  EXPECT_NE(Button(kMoveUpButtonID)->image(), nullptr);
}

TEST_F(SpecialPagesPanelTest, ButtonsFollowTheSelection) {
  PPDSetCurrentChoice(ticket_, kFrontCoverKeyword, "Tray1");
  // The two inserts at page 3 differ only in quantity, 1 and 2, which is how the test sees their
  // order after the move.
  SetArray(kInsertListKey, {InsertAt(3, 1).get(), InsertAt(3, 2).get(), InsertAt(7).get()});
  Start();
  // Rows: front cover, 3 (first), 3 (second), 7.
  ASSERT_EQ(List().rows().size(), 4u);
  // A click is a row and its modifiers. One with no modifier replaces the selection, and one with
  // the command key adds to it.
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::uint32_t>> clicks;
    const char* enabled;
  } cases[] = {
      {"nothing selected", {}, "--A---"},
      {"the cover alone", {{0, 0}}, "EDA---"},
      {"an insert and the cover", {{1, 0}, {0, toolkit::kCmdKeyModifier}}, "-DA---"},
      {"the first of two inserts at a page", {{1, 0}}, "EDA--d"},
      {"the second of them", {{2, 0}}, "EDA-u-"},
      {"the last selected one counts", {{1, 0}, {2, toolkit::kCmdKeyModifier}}, "-DA-u-"},
      {"an insert alone at its page", {{3, 0}}, "EDA---"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one list view, so the selection of the case before must be dropped first.
    List().setSelection({}, toolkit::ListSelect::kAssign);
    for (const auto& [row, modifiers] : c.clicks) ASSERT_EQ(List().clickRow(row, modifiers), noErr);
    // Edit needs exactly one selected row, Delete at least one, and the move buttons an insert
    // with a neighbour at the same page. With several rows the last clicked decides: rows 1 and
    // then 2 offer Move Up, while row 1 and then the cover offer no move. Undo stays off, as
    // nothing has been changed yet.
    EXPECT_EQ(Enabled(), c.enabled);
  }

  // Move Up reorders the two inserts at page 3 and keeps the moved one selected.
  List().setSelection({}, toolkit::ListSelect::kAssign);
  ASSERT_EQ(List().clickRow(2, 0), noErr);
  ASSERT_EQ(Click(kMoveUpButtonID), noErr);
  // The index in the insert list is not the row: the moved insert is now index 0 of its list but
  // row 1 on screen, since the front cover holds row 0.
  EXPECT_EQ(Context()->inserts->pageAtIndex(0)->quantity(), 2);
  EXPECT_EQ(List().selection().size(), 1u);
  EXPECT_EQ(List().rowOfItem(List().selection()[0]), 1);
  // The move took an undo copy, which turns Undo on, and the insert is now the first of the two,
  // so only Move Down is left.
  EXPECT_EQ(Enabled(), "EDAU-d");
}

TEST_F(SpecialPagesPanelTest, DeleteAsksThenUndoRestoresOnce) {
  SetArray(kInsertListKey, {InsertAt(2).get(), InsertAt(4).get()});
  SetArray(kExceptionListKey, {Range(6, 8).get()});
  Start();
  ASSERT_EQ(List().clickRow(0, 0), noErr);
  // The selection spans both lists, the insert at 2 and the range 6-8, so one Delete has to remove
  // from each and leave the insert at 4.
  ASSERT_EQ(List().clickRow(2, toolkit::kCmdKeyModifier), noErr);
  // The identifier is kept to show later that it no longer resolves to a row; the records behind
  // the items are freed by the deletion.
  const toolkit::ListItemID before = List().selection()[0];
  Script("answer \"Yes\"\n");
  ASSERT_EQ(Click(kDeleteButtonID), noErr);
  ExpectScriptDone();
  ASSERT_EQ(toolkit::Application::Get().alerts().size(), 1u);
  const toolkit::AlertRecord& alert = toolkit::Application::Get().alerts()[0];
  EXPECT_EQ(alert.title, "Delete Special Pages");
  EXPECT_EQ(alert.defaultButton, "No");
  // Yes sits in the alert's cancel place and still confirms the deletion, while the default button
  // keeps the pages. Whoever changes the alert must keep this exchange in mind when reading its
  // result.
  EXPECT_EQ(alert.cancelButton, "Yes");
  EXPECT_EQ(Column(kSpecialPagesPageColumn), std::vector<std::string>{"4"});
  // Nothing is selected again by identity once records were freed; an item of the
  // earlier list names no record at all.
  EXPECT_TRUE(List().selection().empty());
  EXPECT_EQ(SpecialPagesRowOfItem(Context(), before), nullptr);
  EXPECT_EQ(Enabled(), "--AU--");

  ASSERT_EQ(Click(kUndoButtonID), noErr);
  // Undo brings back both the insert and the range from one saved state.
  EXPECT_EQ(Column(kSpecialPagesPageColumn), (std::vector<std::string>{"2", "4", "6-8"}));
  EXPECT_EQ(Enabled(), "--A---");
  // There is a single level of undo: using it spends the saved state, the button goes off, and a
  // second click is refused.
  EXPECT_EQ(Click(kUndoButtonID), toolkit::errControlDisabled);

  // Delete All answered No changes nothing but still takes an undo copy.
  Script("answer \"No\"\n");
  ASSERT_EQ(Click(kDeleteAllButtonID), noErr);
  ExpectScriptDone();
  EXPECT_EQ(Column(kSpecialPagesPageColumn), (std::vector<std::string>{"2", "4", "6-8"}));
  EXPECT_EQ(Enabled(), "--AU--");
  Script("answer \"Yes\"\n");
  ASSERT_EQ(Click(kDeleteAllButtonID), noErr);
  EXPECT_TRUE(List().rows().empty());
  // With no rows left Delete All is off too, and only Undo remains.
  EXPECT_EQ(Enabled(), "---U--");

  // Writing with both lists empty removes both entries.
  ASSERT_EQ(table_.Sync(panel_, &session_.session(), 0), noErr);
  const cf::Object* value = nullptr;
  EXPECT_NE(ticket_->getValue(kInsertListKey, &value), noErr);
  EXPECT_NE(ticket_->getValue(kExceptionListKey, &value), noErr);
}

TEST_F(SpecialPagesPanelTest, OperationsWithoutContextOrInitializeDoNoHarm) {
  // Each of these calls must turn down a null context with the same error before it uses it.
  EXPECT_EQ(table_.Sync(nullptr, &session_.session(), 1), kPMInvalidPDEContext);
  EXPECT_EQ(table_.Open(nullptr), kPMInvalidPDEContext);
  EXPECT_EQ(table_.Terminate(nullptr, noErr), kPMInvalidPDEContext);
  const cf::String* title = nullptr;
  ASSERT_EQ(table_.Prologue(&panel_, nullptr, nullptr, &title, nullptr, nullptr), noErr);
  // The title comes with a reference that the caller owns; adopting it releases it at the end of
  // the expression, as Start does by hand.
  EXPECT_EQ(cf::Ref<const cf::String>::Adopt(title)->str(), "Special Pages");
  // Prologue publishes the context in this global and Terminate clears it again, which the end of
  // the test checks.
  EXPECT_EQ(specialPagesContext, Context());
  // A refused Initialize does not spoil the panel: the same context is initialized properly
  // further down and then opens.
  EXPECT_EQ(table_.Initialize(panel_, nullptr, nullptr, nullptr, &session_.session()),
            kPMInvalidPDEContext);
  EXPECT_EQ(table_.Open(panel_), kPMInvalidPDEContext);  // no pane
  // A writing Sync before any list exists writes nothing; a reading one makes them.
  SetArray(kInsertListKey, {InsertAt(9).get()});
  ASSERT_EQ(table_.Sync(panel_, &session_.session(), 0), noErr);
  const cf::Array* inserts = nullptr;
  ASSERT_EQ(ticket_->getArray(kInsertListKey, &inserts), noErr);
  EXPECT_EQ(inserts->count(), 1);
  ASSERT_EQ(table_.Sync(panel_, &session_.session(), 1), noErr);
  // The reading Sync has made the lists although Initialize has not yet succeeded, so the lists do
  // not depend on the pane.
  ASSERT_TRUE(Context()->inserts);
  EXPECT_EQ(Context()->inserts->count(), 1);
  ASSERT_EQ(table_.Initialize(panel_, nullptr, nullptr, pane_, &session_.session()), noErr);
  ASSERT_EQ(table_.Open(panel_), noErr);
  EXPECT_EQ(table_.Open(panel_), kPMInvalidPDEContext);  // the controls are built once
  Terminate();
  EXPECT_EQ(specialPagesContext, nullptr);
}

TEST_F(SpecialPagesPanelTest, DialogsOpenedAfterTerminateStillApplyTheirChange) {
  Start();
  Terminate();
  ASSERT_EQ(specialPagesContext, nullptr);
  // The list view outlives the panel; its callbacks find no panel and show nothing.
  View* list = pane_->findByID({kSpecialPagesSignature, kSpecialPagesListID});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(toolkit::ListViewOf(list)->cellText(1, kSpecialPagesPageColumn), "");
  // The dialogs fill whatever lists they are given. These locals belong to no panel, so the
  // changes must arrive without a context to save undo state in or to refresh.
  InsertList inserts;
  ExceptionPageList ranges;
  std::int16_t result = 0;
  // One script serves both dialogs: each takes its actions up to its own OK, and the next dialog
  // goes on with the line after it.
  Script(
      "type \"2, 4\" into \"Pages:\"\nclick \"OK\"\n"
      "type \"7-8\" into \"Pages:\"\nclick \"OK\"\n");
  ASSERT_EQ(
      RunModalInsertsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, &inserts, nullptr, &result),
      noErr);
  EXPECT_EQ(result, kSpecialPagesDialogOK);
  ASSERT_EQ(RunModalExceptionsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, nullptr, &ranges,
                                     nullptr, &result),
            noErr);
  ExpectScriptDone();
  EXPECT_EQ(Pages(inserts), (std::vector<std::string>{"2", "4"}));
  EXPECT_EQ(Pages(ranges), std::vector<std::string>{"7-8"});
}

TEST_F(SpecialPagesPanelTest, TheAddButtonsRunTheirDialogsAndEditOpensTheAnchorRow) {
  Start();
  // One script covers all four dialogs, the one opened by Edit included. The window title before
  // each action ties it to its dialog, so a button that opened the wrong one would not get through
  // the script.
  Script(
      "in \"Inserts\": type \"3, 5\" into \"Pages:\"\n"
      "in \"Inserts\": click \"OK\"\n"
      "in \"Office Exceptions\": type \"4\" into \"Pages:\"\n"
      "in \"Office Exceptions\": click \"OK\"\n"
      "in \"Basic Covers\": pick \"Back Cover Only\"\n"
      "in \"Basic Covers\": click \"OK\"\n"
      "in \"Office Exceptions\": clear \"Pages:\"\n"
      "in \"Office Exceptions\": type \"4-6\" into \"Pages:\"\n"
      "in \"Office Exceptions\": click \"OK\"\n");
  ASSERT_EQ(Click(kAddInsertsButtonID), noErr);
  ASSERT_EQ(Click(kAddExceptionsButtonID), noErr);
  ASSERT_EQ(Click(kAddCoversButtonID), noErr);
  EXPECT_EQ(Column(kSpecialPagesPageColumn),
            (std::vector<std::string>{"3", "4", "5", "Back Cover"}));
  // The dialogs saved the undo state before they changed a list.
  EXPECT_TRUE(Context()->hasUndo);
  // Row 1 is the exception at page 4, as the rows run 3, 4, 5, Back Cover. Edit must therefore
  // open the exceptions dialog, where the range becomes 4-6.
  ASSERT_EQ(List().clickRow(1, 0), noErr);
  ASSERT_EQ(Click(kEditButtonID), noErr);
  ExpectScriptDone();
  EXPECT_EQ(Column(kSpecialPagesPageColumn),
            (std::vector<std::string>{"3", "4-6", "5", "Back Cover"}));
  // A double-click on a row opens it as Edit does.
  std::string opened;
  // The title is caught while the dialog is open, and cancelling leaves the lists as they are for
  // the undo below.
  Script("in \"Inserts\": click \"Cancel\"\n", [&](Window& w) { opened = w.title(); });
  ASSERT_EQ(List().doubleClickRow(0), noErr);
  ExpectScriptDone();
  EXPECT_EQ(opened, "Edit Insert");
  // Undo goes back to before the last dialog's change; the covers are those of that save.
  ASSERT_EQ(Click(kUndoButtonID), noErr);
  EXPECT_EQ(Column(kSpecialPagesPageColumn),
            (std::vector<std::string>{"3", "4", "5", "Back Cover"}));
}

// ---- The dialogs

using SpecialPagesDialogTest = SpecialPagesFixture;

TEST_F(SpecialPagesDialogTest, InsertsGoAfterEachPageTypedOrBeforePageOne) {
  // Controls with no label of their own are named in the scripts by signature and number, as
  // 'OSpd'/62 for the quantity. That field is cleared before typing so that the 2 does not join
  // digits already there.
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> pages;
    std::int32_t quantity;
  } cases[] = {
      {"two pages, two sheets each",
       "type \"3, 5\" into \"Pages:\"\n"
       "clear 'OSpd'/62\ntype \"2\" into 'OSpd'/62\n"
       "pick \"Yellow\" in \"Paper:\"\nclick \"OK\"\n",
       {"3", "5"},
       2},
      {"before page 1, with nothing typed", "pick \"Before Page 1\"\nclick \"OK\"\n", {"0"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh list for each case keeps the pages of one out of the result of the next.
    InsertList list;
    std::int16_t result = 0;
    Script(c.script);
    ASSERT_EQ(
        RunModalInsertsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, &list, nullptr, &result),
        noErr);
    ExpectScriptDone();
    EXPECT_EQ(result, kSpecialPagesDialogOK);
    EXPECT_EQ(Pages(list), c.pages);
    for (long i = 0; i < list.count(); ++i) {
      // The quantity holds for each page and is not shared out: "3, 5" with 2 gives two inserts of
      // two sheets each.
      EXPECT_EQ(list.pageAtIndex(i)->quantity(), c.quantity);
      // Only the first case picks a paper colour, and its quantity of 2 marks it; Yellow is stored
      // as colour 3.
      if (c.quantity == 2) EXPECT_EQ(list.pageAtIndex(i)->stock().color(), 3);
    }
  }
}

TEST_F(SpecialPagesDialogTest, OKWaitsForAPageAndAnInsertBeforePageOneOpensThatWay) {
  // The hook runs before each action, so four actions give four samples, the last one taken just
  // before OK is clicked. Typing "x8" is a single action and gives a single sample.
  std::vector<bool> okEnabled;
  auto watch = [&](Window& w) {
    okEnabled.push_back(DialogView(w, kSpecialPagesDialogOKButtonID)->isEnabled());
  };
  InsertList list;
  std::int16_t result = 0;
  Script(
      "type \"7\" into \"Pages:\"\nclear \"Pages:\"\ntype \"x8\" into \"Pages:\"\nclick \"OK\"\n",
      watch);
  ASSERT_EQ(
      RunModalInsertsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, &list, nullptr, &result),
      noErr);
  ExpectScriptDone();
  // Before typing, after "7", after clearing, after "8" (the x is refused).
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(Pages(list), std::vector<std::string>{"8"});

  // Editing the insert at page 0 opens on "Before Page 1" with the page field disabled.
  Insert first;
  first.setStartPage(0);
  first.setQuantity(4);
  ASSERT_EQ(list.add(first), noErr);
  // Edit mode takes the list's own record and not a copy, so the pointer must come from the list.
  // The list sorts by page, which puts the new insert at 0 ahead of the one at 8.
  const Insert* edited = list.pageAtIndex(0);
  ASSERT_EQ(edited->startPage(), 0);
  std::string option, title, quantity;
  bool pagesEnabled = true;
  // With one action the hook sees the dialog as it opened, filled from the edited insert and not
  // yet changed.
  Script("click \"Cancel\"\n", [&](Window& w) {
    option = Shown(DialogView(w, kInsertOptionPopupID));
    pagesEnabled = DialogView(w, kSpecialPagesPagesFieldID)->isEnabled();
    quantity = DialogView(w, kSpecialPagesQuantityFieldID)->text();
    title = w.title();
  });
  ASSERT_EQ(
      RunModalInsertsDialog(FeaturesBundle(), kDialogModeEdit, nullptr, &list, edited, &result),
      noErr);
  EXPECT_EQ(result, kSpecialPagesDialogCancel);
  EXPECT_EQ(option, "Before Page 1");
  EXPECT_FALSE(pagesEnabled);
  EXPECT_EQ(quantity, "4");
  EXPECT_EQ(title, "Edit Insert");
  EXPECT_EQ(Pages(list), (std::vector<std::string>{"0", "8"}));

  // The calls below are refused before a dialog opens: without a bundle, without a place for the
  // result, and in edit mode without the record to edit.
  EXPECT_EQ(RunModalInsertsDialog(nullptr, kDialogModeAdd, nullptr, &list, nullptr, &result),
            paramErr);
  EXPECT_EQ(
      RunModalInsertsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, &list, nullptr, nullptr),
      paramErr);
  EXPECT_EQ(
      RunModalInsertsDialog(FeaturesBundle(), kDialogModeEdit, nullptr, &list, nullptr, &result),
      paramErr);
}

TEST_F(SpecialPagesDialogTest, ExceptionRangesAreCheckedAndMergedByTheList) {
  // A range at page 0 is refused with its alert; the list stays and the dialog stays open.
  ExceptionPageList list;
  ExceptionPage page;
  for (auto [first, last] : {std::pair{1, 3}, {4, 9}, {10, 12}}) {
    // The same object is filled again for each range. The list keeps copies, as the three
    // different ranges read back below show.
    page.setStartPage(first);
    page.setEndPage(last);
    ASSERT_EQ(list.add(page), noErr);
  }
  std::int16_t result = 0;
  // The first OK meets the alert, "answer" dismisses it, and the closing Cancel is needed because
  // the dialog is still open. The result is therefore Cancel and no part of 0-2 is added.
  Script("type \"0-2\" into \"Pages:\"\nclick \"OK\"\nanswer \"OK\"\nclick \"Cancel\"\n");
  ASSERT_EQ(RunModalExceptionsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, nullptr, &list,
                                     nullptr, &result),
            noErr);
  ExpectScriptDone();
  EXPECT_EQ(result, kSpecialPagesDialogCancel);
  EXPECT_EQ(AlertTitles(), std::vector<std::string>{"Invalid Page Numbers"});
  EXPECT_EQ(Pages(list), (std::vector<std::string>{"1-3", "4-9", "10-12"}));

  // The list starts as 1-3, 4-9, 10-12 and its middle range is edited. Shortening to 4-6 leaves
  // pages 7 to 9 in no range and the neighbours untouched. Growing to 2-11 cuts 1-3 down to 1 and
  // 10-12 down to 12.
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> pages;
  } cases[] = {
      {"shortened in place", "4-6", {"1-3", "4-6", "10-12"}},
      {"grown over its neighbours", "2-11", {"1", "2-11", "12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExceptionPageList edit;
    for (auto [first, last] : {std::pair{1, 3}, {4, 9}, {10, 12}}) {
      page.setStartPage(first);
      page.setEndPage(last);
      // Only the middle range gets sides, so the value found after the edit must have come from
      // it. The others are unset explicitly because the object is used again.
      page.setPlex(first == 4 ? 2 : kUnsetValue);
      ASSERT_EQ(edit.add(page), noErr);
    }
    std::string shown;
    Script(std::string("clear \"Pages:\"\ntype \"") + c.text + "\" into \"Pages:\"\nclick \"OK\"\n",
           [&](Window& w) {
             // Only the first text is kept: later calls see the field cleared or retyped, while
             // the check is on what the dialog opened with.
             if (shown.empty()) shown = DialogView(w, kSpecialPagesPagesFieldID)->text();
           });
    // Index 1 is the range 4-9; the pointer tells the dialog which record of this list is to be
    // replaced.
    ASSERT_EQ(RunModalExceptionsDialog(FeaturesBundle(), kDialogModeEdit, nullptr, nullptr, &edit,
                                       edit.pageAtIndex(1), &result),
              noErr);
    ExpectScriptDone();
    EXPECT_EQ(shown, "4-9");
    EXPECT_EQ(result, kSpecialPagesDialogOK);
    EXPECT_EQ(Pages(edit), c.pages);
    // The edited range kept its sides.
    for (long i = 0; i < edit.count(); ++i)
      if (Pages(edit)[static_cast<std::size_t>(i)] == c.pages[1])
        EXPECT_EQ(edit.pageAtIndex(i)->plex(), 2);
  }
}

// What the tab stock setup was opened on.
struct TabSetupCall {
  int calls = 0;
  std::int32_t type = 0;
};
// RecordTabSetup is a plain function that is given nothing of the test, so it leaves its notes in
// this global, which the test clears before use.
TabSetupCall gTabCall;
// Answers in place of the setup dialog: it notes the call and the stock's type, reports OK at
// once, and leaves the image shift alone. No window opens, so the script needs no lines for one.
OSStatus RecordTabSetup(const cf::Bundle*, const Stock* stock, IS_Options* shift,
                        std::int16_t* result) {
  ++gTabCall.calls;
  gTabCall.type = stock ? stock->type() : 0;
  // The call is counted before this check, so one with missing pointers still shows up in the
  // count.
  if (!shift || !result) return paramErr;
  *result = kSpecialPagesDialogOK;
  return noErr;
}

TEST_F(SpecialPagesDialogTest, ChoosingTabStockOpensTheTabStockSetup) {
  SetTabStockSetupRunner(RecordTabSetup);
  gTabCall = {};
  ExceptionPageList list;
  std::int16_t result = 0;
  // Transparency is picked first to show that an ordinary paper does not open the setup; the
  // single call counted below must come from Tab Stock.
  Script(
      "type \"5\" into \"Pages:\"\n"
      "pick \"Transparency\" in \"Paper:\"\n"
      "pick \"Tab Stock\" in \"Paper:\"\n"
      "pick \"Long-Edge Binding\"\n"
      "click \"OK\"\n");
  ASSERT_EQ(RunModalExceptionsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, nullptr, &list,
                                     nullptr, &result),
            noErr);
  ExpectScriptDone();
  EXPECT_EQ(gTabCall.calls, 1);
  // The setup is opened with the new type already in the stock, not with the one chosen before.
  EXPECT_EQ(gTabCall.type, kPreCutTabMediaType);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.pageAtIndex(0)->stock().type(), kPreCutTabMediaType);
  // Long-edge binding is stored as 2, and the choice holds although the setup ran in between.
  EXPECT_EQ(list.pageAtIndex(0)->plex(), 2);
}

TEST_F(SpecialPagesDialogTest, TheTabStockSetupSetsTheRangesImageShift) {
  ExceptionPageList list;
  std::int16_t result = 0;
  // No runner is set in this test, so the real setup opens inside the exceptions dialog. Its two
  // actions stand between those of the outer dialog, and the last OK closes the outer one.
  Script(
      "type \"2-3\" into \"Pages:\"\n"
      "pick \"Tab Stock\" in \"Paper:\"\n"
      "in \"TabStockSetup\": pick \"12.7 mm (A4 Template)\"\n"
      "in \"TabStockSetup\": click \"OK\"\n"
      "click \"OK\"\n");
  ASSERT_EQ(RunModalExceptionsDialog(FeaturesBundle(), kDialogModeAdd, nullptr, nullptr, &list,
                                     nullptr, &result),
            noErr);
  ExpectScriptDone();
  ASSERT_EQ(list.count(), 1);
  // The reference points into the list's record, so the shift is read from what was stored after
  // both dialogs had closed.
  const IS_Options& shift = list.pageAtIndex(0)->imageShift();
  EXPECT_EQ(shift.shiftOption, 1);
  EXPECT_EQ(shift.inches, 0);
  EXPECT_EQ(shift.x1, kTabTemplateShift);
}

TEST_F(SpecialPagesDialogTest, CoversChangeOnlyOnOK) {
  auto front = std::make_unique<Cover>();
  front->stock().setSize(kLetterPageSize);
  front->stock().setSource(3);
  auto back = std::make_unique<Cover>();
  // The address is kept to check that the caller's cover survives as the same object, both on
  // Cancel and on OK.
  const Cover* frontBefore = front.get();
  std::int16_t result = 0;

  // Cancel leaves both as they were, whatever was chosen.
  Script("pick \"No Covers\"\nclick \"Cancel\"\n");
  ASSERT_EQ(
      RunModalCoversDialog(FeaturesBundle(), kDialogModeEdit, nullptr, &front, &back, &result),
      noErr);
  EXPECT_EQ(result, kSpecialPagesDialogCancel);
  ASSERT_TRUE(front && back);
  EXPECT_EQ(front.get(), frontBefore);
  EXPECT_EQ(front->stock().size(), kLetterPageSize);

  // A printed front cover takes the job's size and loses its size and tray commands;
  // "Front Cover Only" removes the back; OK assigns into the caller's own cover.
  bool sizeEnabled = true, traysEnabled = true;
  std::string title;
  Script(
      "pick \"Printed\" in 'OSpd'/13\n"
      "pick \"Front Cover Only\"\n"
      "click \"OK\"\n",
      [&](Window& w) {
        title = w.title();
        const toolkit::Menu* menu = DialogView(w, kCoverStockButtonID)->menu();
        const std::uint16_t size = menu->findItemByCommand(kStockSizeCommand);
        // A missing size command, for which the lookup gives 0, would leave the flag true, so the
        // test demands that the item is there and disabled.
        sizeEnabled = size == 0 || menu->isItemEnabled(size);
        traysEnabled = DialogView(w, kCoverTrayPopupID)->isEnabled();
      });
  ASSERT_EQ(
      RunModalCoversDialog(FeaturesBundle(), kDialogModeEdit, nullptr, &front, &back, nullptr),
      noErr);
  ExpectScriptDone();
  EXPECT_EQ(title, "Edit Covers");
  EXPECT_FALSE(sizeEnabled);
  EXPECT_FALSE(traysEnabled);
  ASSERT_TRUE(front);
  EXPECT_EQ(front.get(), frontBefore);
  EXPECT_EQ(front->sidesImaged(), kCoverSidesBoth);
  // Printing on the cover drops the Letter size it was given at the start, but the tray number 3
  // is kept although its popup was disabled.
  EXPECT_EQ(front->stock().size(), kUnsetValue);
  EXPECT_EQ(front->stock().source(), 3);
  EXPECT_FALSE(back);

  // Adding to none: the new covers are handed over, with the tray chosen.
  std::unique_ptr<Cover> none;
  Script("pick \"Back Cover Only\"\npick \"Tray 2\" in \"Back Cover Tray:\"\nclick \"OK\"\n",
         [&](Window& w) { title = w.title(); });
  ASSERT_EQ(RunModalCoversDialog(FeaturesBundle(), kDialogModeAdd, nullptr, &none, &back, &result),
            noErr);
  EXPECT_EQ(title, "Add Covers");
  EXPECT_FALSE(none);
  ASSERT_TRUE(back);
  // A new cover has nothing printed on it unless the script picks that.
  EXPECT_EQ(back->sidesImaged(), kCoverSidesNone);
  EXPECT_EQ(back->stock().source(), 2);

  EXPECT_EQ(RunModalCoversDialog(nullptr, kDialogModeAdd, nullptr, &none, &back, &result),
            paramErr);
  // An empty cover is a valid argument, but the address of the caller's pointer must be given, as
  // the dialog hands new covers back through it.
  EXPECT_EQ(
      RunModalCoversDialog(FeaturesBundle(), kDialogModeAdd, nullptr, nullptr, &back, &result),
      paramErr);
}

// ---- The bundle agrees with the code

TEST(SpecialPagesResources, EveryPictureTextAndHelpPageIsInTheBundle) {
  const cf::Bundle* bundle = FeaturesBundle();
  ASSERT_NE(bundle, nullptr);
  std::vector<std::string> drawn;
  // A picture is looked for in two places: by name among those the picture tool draws, and as a
  // file in the bundle. A name changed in just one of them fails.
  for (const pictures::Picture& p : pictures::FeaturesPictures()) drawn.push_back(p.name);
  for (const char* name : {"ButtonGraphic_AddCovers.icns",
                           "ButtonGraphic_AddInserts.icns",
                           "ButtonGraphic_AddExceptions.icns",
                           "ButtonGraphic_Edit.icns",
                           "ButtonGraphic_Delete.icns",
                           "ButtonGraphic_DeleteAll.icns",
                           "ButtonGraphic_Undo.icns",
                           "ButtonGraphic_Move_Up.icns",
                           "ButtonGraphic_Move_Down.icns",
                           "SpclPgs_CoversOptions_None.gif",
                           "SpclPgs_CoversOptions_FrontOnly.gif",
                           "SpclPgs_CoversOptions_BackOnly.gif",
                           "SpclPgs_CoversOptions_Different.gif",
                           "SpclPgs_CoversPrinting-Blank.gif",
                           "SpclPgs_CoversPrinting-FrontSide.gif",
                           "SpclPgs_CoversPrinting-BackSide.gif",
                           "SpclPgs_CoversPrinting-BothSides.gif",
                           "SpclPgs_InsertsOptions-AfterPage(s).gif",
                           "SpclPgs_InsertsOptions-BeforePage1.gif",
                           "2SidedPrinting_1Sided.gif",
                           "2SidedPrinting_2Sided.gif",
                           "2SidedPrinting_2SidedFlip.gif",
                           "2SidedPrinting_PrnDef.gif",
                           "ImageOptions_ImageShift.gif"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), name), drawn.end());
    // The path is empty when the bundle lacks the file, so this catches a picture that is drawn
    // but was not shipped.
    EXPECT_FALSE(bundle->pathForResource(name).empty());
  }
  for (const char* key : {"SpecialPagesTitle",
                          "Page(s)",
                          "Type Title",
                          "Attributes Title",
                          "Add Covers Command",
                          "Add Inserts Command",
                          "Add Exceptions Command",
                          "Edit Command",
                          "Delete Command",
                          "Delete All Command",
                          "Undo Command",
                          "Move Up Command",
                          "Move Down Command",
                          "Delete Special Pages Title",
                          "Delete Selected Special Pages",
                          "Delete All Special Pages",
                          "No Command",
                          "Yes Command",
                          "Covers Dialog Title Edit",
                          "Covers Dialog Title Add",
                          "Cover Options Label",
                          "Front Cover Paper Label",
                          "Front Cover Source Label",
                          "Back Cover Paper Label",
                          "Back Cover Source Label",
                          "Job Settings Label",
                          "OK Command",
                          "Cancel Command",
                          "Defaults",
                          "Pages Label",
                          "Page Range Instructions",
                          "Paper Summary:",
                          "InsertsDialogTitleAdd",
                          "InsertsDialogTitleEdit",
                          "PaperOutput",
                          "ImageOptions",
                          "Two Sided Printing:",
                          "ImageShift:",
                          "Setup...",
                          "UseJobSetting",
                          "Add Exceptions Title",
                          "Edit Exceptions Title",
                          "Quantity Label"}) {
    SCOPED_TRACE(key);
    // A key without a text gives kStringNotFound instead of an error, so a misspelt key would only
    // show on screen; the comparison finds it here.
    EXPECT_NE(LocalizedText(bundle, key), kStringNotFound);
  }
  for (const char* page : {kCoversHelpPage, kInsertsHelpPage, kExceptionsHelpPage}) {
    SCOPED_TRACE(page);
    // The help pages are looked up by plain path below the resources, and a missing file gives
    // false.
    EXPECT_TRUE(std::filesystem::is_regular_file(bundle->resourcesPath() + "/Help/" + page));
  }
}

}  // namespace
