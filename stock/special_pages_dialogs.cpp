// The Covers, Inserts and Exceptions dialogs. Each dialog run keeps one context: the
// caller's records (changed only on OK), the private copies it edits, its views and the
// handlers and stock-menu bindings it installed, all let go before it returns.
#include "stock/special_pages_dialogs.h"

#include <span>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "controls/input_limit.h"
#include "controls/spin_control.h"
#include "platform/cf/character_set.h"
#include "platform/cf/format.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/view.h"
#include "shell/view_utilities.h"
#include "stock/cover_sync.h"
#include "stock/page_ranges.h"
#include "stock/special_pages_panel.h"
#include "stock/stock_menus.h"
#include "stock/stock_setup.h"
#include "stock/stock_summary.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

namespace {

using toolkit::View;
using toolkit::Window;

// The space is allowed so that a list such as "1, 4-6" can be typed as it is usually written.
constexpr char kPageCharacters[] = "0123456789, -";

// RunTabStockSetup calls through this pointer instead of naming the dialog, so
// SetTabStockSetupRunner can swap in another runner. It is never null: it starts with the real
// dialog, and a null runner brings that back.
TabStockSetupRunner gTabStockSetup = RunModalTabStockSetupDialog;

// What every dialog run has: the window, the job stock shown read-only, the result.
struct DialogBase {
  // Borrowed from the caller for the length of the run.
  const cf::Bundle* bundle = nullptr;
  // kDialogModeEdit makes CommitPages replace the edited page; any other mode adds. The Covers
  // dialog picks its title from the covers that exist, not from this.
  std::int32_t mode = kDialogModeAdd;
  // Set by LoadWindow and disposed by Finalize. Every view pointer in the dialog structs points
  // into this window and ends with it.
  Window* window = nullptr;
  Stock jobStock;  // a copy, so its picture binding may point at it
  // Tells a job without a stock from one whose stock is a default Stock; jobStock itself cannot
  // show the difference.
  bool hasJobStock = false;
  StockMenuBinding jobBinding;  // draws the job stock's picture only
  // Each handler was given the address of the dialog struct, so Finalize must remove them before
  // that struct leaves scope.
  std::vector<toolkit::EventHandlerRef> handlers;
  // Starts as Cancel, so a modal loop that ends without passing through EndDialog does not count
  // as OK.
  std::int16_t result = kSpecialPagesDialogCancel;
};

// A null window and an ID the layout lacks both give null. The callers treat a missing control as
// normal, which is why the helpers below accept null views.
View* Find(Window* window, std::int32_t id) {
  View* view = nullptr;
  return window && toolkit::FindViewByID(window, {kSpecialPagesDialogSignature, id}, &view) == noErr
             ? view
             : nullptr;
}

void SetEnabled(View* view, bool enabled) {
  if (!view) return;
  if (enabled)
    view->enable();
  else
    view->disable();
  // Redrawn even when the state did not change, so callers need not compare first.
  view->redraw();
}

// Names the picture a picture view draws (its 'SImg' property, UTF-16 code units).
void ShowPicture(View* picture, const std::string& name) {
  if (!picture) return;
  SetIconName(picture, name);
  picture->redraw();
}

// A layout without the picture counts as success; an error from a picture that exists ends the
// set-up of the dialog.
OSStatus InitializePicture(View* picture) {
  return picture ? InitializeIcon(picture) : noErr;
}

// A missing field reads as empty text, which the OK button checks treat like a field with nothing
// typed.
std::string TextOf(const View* field) {
  return field ? field->text() : std::string();
}

// Sets base.window for the rest of the set-up, which therefore has to come after it. On an error
// the caller stops and leaves the cleaning up to Finalize.
OSStatus LoadWindow(DialogBase& base, const char* name) {
  toolkit::LayoutRef layout;
  if (OSStatus err =
          toolkit::CreateLayoutReferenceWithBundle(base.bundle, kSpecialPagesLayout, &layout))
    return err;
  const OSStatus err = toolkit::CreateWindowFromLayout(*layout, name, &base.window);
  // The layout is needed just to build the window, so it is released here whether or not the
  // window could be made.
  toolkit::DisposeLayoutReference(&layout);
  return err;
}

// The job's own stock: its summary and picture, never edited here.
OSStatus ShowJobStock(DialogBase& base, const Stock* jobStock) {
  base.hasJobStock = jobStock != nullptr;
  // The copy comes before the summary and the binding, since both are given the address of
  // base.jobStock and not the caller's pointer.
  if (jobStock) base.jobStock = *jobStock;
  if (View* summary = Find(base.window, kSpecialPagesJobStockSummaryID))
    (void)ShowStockSummary(base.bundle, summary, base.hasJobStock ? &base.jobStock : nullptr,
                           kJobContextJob);
  SetLocalizedStaticText(base.bundle, "Job Settings Label",
                         Find(base.window, kSpecialPagesJobStockLabelID));
  base.jobBinding.bundle = base.bundle;
  // With no job stock the binding gets null, not the address of the default Stock, so that the
  // default is not presented as the job's paper.
  base.jobBinding.stock = base.hasJobStock ? &base.jobStock : nullptr;
  base.jobBinding.context = kJobContextJob;
  base.jobBinding.pictureControl = Find(base.window, kSpecialPagesJobStockPictureID);
  // No button is passed, so the user gets no menu that could change the job's stock.
  return InitializeStockMenuButton(nullptr, &base.jobBinding);
}

void TitleButtons(DialogBase& base) {
  SetLocalizedControlTitle(base.bundle, "OK Command",
                           Find(base.window, kSpecialPagesDialogOKButtonID));
  SetLocalizedControlTitle(base.bundle, "Cancel Command",
                           Find(base.window, kSpecialPagesDialogCancelButtonID));
  SetLocalizedControlTitle(base.bundle, "Defaults",
                           Find(base.window, kSpecialPagesDialogDefaultsButtonID));
}

// The three dialogs share one event list, so a handler also gets kinds its dialog has no use for
// and must return eventNotHandledErr for them. The data pointer is the dialog struct and must stay
// valid until Finalize.
OSStatus Install(DialogBase& base, toolkit::EventHandlerProc proc, void* data) {
  toolkit::EventHandlerRef ref = 0;
  const OSStatus err =
      toolkit::InstallEventHandler(base.window, proc,
                                   {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
                                    {toolkit::kEventClassControl, toolkit::kEventControlHit},
                                    {kEventClassInputLimit, kEventInputEmpty},
                                    {kEventClassInputLimit, kEventInputTooShort},
                                    {kEventClassInputLimit, kEventInputLongEnough}},
                                   data, &ref);
  // Kept only when the installation worked, so Finalize never removes a handler that was not
  // installed.
  if (err == noErr) base.handlers.push_back(ref);
  return err;
}

// The order matters. Handlers go first so that none runs on a dialog being taken apart, then the
// stock menu bindings, which point at controls, and the window that owns those controls last. It
// runs after a failed set-up too, when part of this may not have been installed.
void Finalize(DialogBase& base, std::initializer_list<StockMenuBinding*> bindings) {
  for (toolkit::EventHandlerRef ref : base.handlers) (void)toolkit::RemoveEventHandler(ref);
  base.handlers.clear();
  FinalizeStockMenuButton(&base.jobBinding);
  for (StockMenuBinding* binding : bindings) FinalizeStockMenuButton(binding);
  toolkit::DisposeWindow(base.window);
  base.window = nullptr;
}

// The value of the chosen item of a command's menu.
bool ChosenValue(const toolkit::Event& event, std::int32_t* value) {
  if (!event.menu || !event.menu->item(static_cast<std::uint16_t>(event.commandMenuItem)))
    return false;
  *value = static_cast<std::int32_t>(
      event.menu->itemRefCon(static_cast<std::uint16_t>(event.commandMenuItem)));
  return true;
}

// A page field: only digits, commas, spaces and hyphens.
void LimitPageField(View* field) {
  const cf::Ref<cf::CharacterSet> allowed =
      cf::CharacterSet::CreateWithCharactersInString(kPageCharacters);
  LimitInputLengthAndCharacters(field, 0, 0, allowed.get());
}

// The page field with its label and instructions; the field, or null where the layout has none.
View* SetUpPagesField(DialogBase& base) {
  View* field = Find(base.window, kSpecialPagesPagesFieldID);
  SetLocalizedStaticText(base.bundle, "Pages Label", Find(base.window, kSpecialPagesPagesLabelID));
  SetLocalizedStaticText(base.bundle, "Page Range Instructions",
                         Find(base.window, kSpecialPagesPagesInstructionsID));
  // The filter checks characters, not meaning: "3--" passes it, so the text is still parsed and
  // can be refused on OK.
  LimitPageField(field);
  return field;
}

// The notices come from any limited field in the window, so a handler must still compare
// event.control with its own page field before acting.
bool IsInputNotice(const toolkit::Event& event) {
  return event.eventClass == kEventClassInputLimit &&
         (event.kind == kEventInputEmpty || event.kind == kEventInputTooShort ||
          event.kind == kEventInputLongEnough);
}

// The stock of a page with its summary ("Paper Summary:"), picture and stock menu.
OSStatus BindPageStock(DialogBase& base, StockMenuBinding& binding, Stock* stock,
                       JobContext context) {
  binding.bundle = base.bundle;
  // The binding keeps this pointer, so the stock must stay at the same address until Finalize. It
  // is a member of the template in a dialog struct that is never moved.
  binding.stock = stock;
  binding.dialogMode = base.mode;
  binding.context = context;
  binding.summaryControl = Find(base.window, kSpecialPagesPageStockSummaryID);
  binding.pictureControl = Find(base.window, kSpecialPagesPageStockPictureID);
  SetLocalizedStaticText(base.bundle,
                         "Paper Summary:", Find(base.window, kSpecialPagesPaperSummaryLabelID));
  return InitializeStockMenuButton(Find(base.window, kSpecialPagesPageStockButtonID), &binding);
}

// Needed after code, rather than the stock menu, has changed the stock, as the Defaults button and
// the tab stock setup do. Reads the stock through the binding, so the views show the template
// being edited.
void ShowPageStock(const StockMenuBinding& binding) {
  if (binding.summaryControl)
    (void)ShowStockSummary(binding.bundle, binding.summaryControl, binding.stock, binding.context);
  if (binding.pictureControl) binding.pictureControl->redraw();
}

// Returns only when the modal loop has ended, normally through EndDialog. The error is the loop's
// own; whether the user chose OK is in base.result.
OSStatus RunDialog(DialogBase& base) {
  base.window->show();
  return toolkit::RunAppModalLoopForWindow(base.window);
}

// OK and Cancel: the result the run reports, and the end of its modal loop.
OSStatus EndDialog(DialogBase& base, std::int16_t result) {
  // Stored before the loop is told to quit, because the Run functions read it as soon as the loop
  // returns.
  base.result = result;
  return toolkit::QuitAppModalLoopForWindow(base.window);
}

// The pages OK made go into the list (in place of the edited one in Edit mode); the
// panel's undo state is saved just before the list changes. False: the user was told why,
// and a refused update put the edited page back where it was.
bool CommitPages(const DialogBase& base, SpecialPageList& list, const SpecialPage* edited,
                 std::span<const SpecialPage* const> added) {
  SpecialPagesContext* panel = specialPagesContext;
  SaveSpecialPagesUndoState(panel);
  // An edit may turn one page into several: if the insert at page 4 is edited and "4, 9" typed,
  // update gets that insert and two new ones to put in its place. In Add mode edited is null and
  // unused.
  const OSStatus err = base.mode == kDialogModeEdit ? list.update(edited, added) : list.add(added);
  if (err != noErr) {
    SpecialPagesUserNotification(err, base.bundle);
    return false;
  }
  // Reached only when the list took the pages, so a refused change leaves the panel's rows as they
  // are.
  RebuildSpecialPagesList(panel, false);
  return true;
}

// ---- Covers

const char* CoverOptionPicture(std::int32_t option) {
  // There is no option 4. Option 1 and any unexpected value share the picture for no covers.
  switch (option) {
    case 2:
      return "SpclPgs_CoversOptions_FrontOnly.gif";
    case 3:
      return "SpclPgs_CoversOptions_BackOnly.gif";
    case 5:
      return "SpclPgs_CoversOptions_Different.gif";
    default:
      return "SpclPgs_CoversOptions_None.gif";
  }
}

const char* CoverSidesPicture(std::int32_t sides) {
  switch (sides) {
    case kCoverSidesFront:
      return "SpclPgs_CoversPrinting-FrontSide.gif";
    case kCoverSidesBack:
      return "SpclPgs_CoversPrinting-BackSide.gif";
    case kCoverSidesBoth:
      return "SpclPgs_CoversPrinting-BothSides.gif";
    default:
      return "SpclPgs_CoversPrinting-Blank.gif";
  }
}

// One cover's half of the dialog. The rest of the code works on a CoverSide without asking whether
// it is the front or the back; the difference lies in the IDs, keywords and labels chosen during
// set-up.
struct CoverSide {
  // Points at the caller's owner, not at the cover, because OK may have to create, change or
  // delete the cover there. Written only by AcceptCovers.
  std::unique_ptr<Cover>* caller = nullptr;
  std::unique_ptr<Cover> cover;  // the dialog's copy; none while the job has no such cover
  // Its stock pointer leads into cover, so it must be refreshed whenever cover is created or
  // reset; ShowCoverSide does that.
  StockMenuBinding binding;
  View* stockButton = nullptr;
  View* summary = nullptr;
  View* picture = nullptr;
  View* sidesPopup = nullptr;
  View* sidesPicture = nullptr;
  View* trayPopup = nullptr;
  View* paperLabel = nullptr;
  View* sourceLabel = nullptr;
};

struct CoversDialog {
  DialogBase base;
  // The index order is relied on by the keyword and label arrays of the set-up and by CoverOption.
  CoverSide sides[2];  // front, back
  View* optionPopup = nullptr;
  View* optionPicture = nullptr;
};

// The option is worked out from which copies exist and is not stored, so it cannot disagree with
// them. A front cover alone gives 2, a back cover alone 3, both 5 and neither 1.
std::int32_t CoverOption(const CoversDialog& d) {
  const bool front = d.sides[0].cover != nullptr, back = d.sides[1].cover != nullptr;
  return front && back ? 5 : front ? 2 : back ? 3 : 1;
}

// A printed cover takes the job's size and offers neither a size nor a tray of its own.
void ApplyPrintedSides(CoverSide& side) {
  // A missing cover counts as not printed, yet its tray stays disabled because the last line also
  // asks for a cover.
  const bool printed = side.cover && side.cover->sidesImaged() != kCoverSidesNone;
  // The earlier size is not remembered: a cover switched to printed and back has no size of its
  // own until one is chosen from the stock menu.
  if (printed) side.cover->stock().setSize(kUnsetValue);
  if (toolkit::Menu* menu = side.binding.menu) {
    for (FourCharCode command : {kStockSizeCommand, kStockSourceCommand})
      for (std::uint16_t i = 1; i <= menu->count(); ++i)
        if (menu->itemCommand(i) == command) (void)menu->setItemEnabled(i, !printed);
  }
  SetEnabled(side.trayPopup, side.cover && !printed);
}

// Brings one half of the window in line with its cover, present or not. To be called after every
// change to the cover, since the binding, the enabled states and the pictures are all derived
// here.
void ShowCoverSide(CoversDialog& d, CoverSide& side) {
  const bool present = side.cover != nullptr;
  // Done before anything is drawn: after RemoveCover the old pointer would lead to a freed cover,
  // and after CreateCover it would still be null.
  side.binding.stock = present ? &side.cover->stock() : nullptr;
  for (View* v : {side.stockButton, side.sidesPopup, side.trayPopup, side.paperLabel,
                  side.sourceLabel, side.summary})
    SetEnabled(v, present);
  if (side.summary) {
    if (present)
      (void)ShowStockSummary(d.base.bundle, side.summary, side.binding.stock, kJobContextCover);
    else
      side.summary->setText("");
  }
  const std::int32_t sides = present ? side.cover->sidesImaged() : kCoverSidesNone;
  SetPopupButtonToTicketValue(side.sidesPopup, sides);
  ShowPicture(side.sidesPicture, CoverSidesPicture(sides));
  // Comes after the loop that enables the controls, because it takes the tray away again from a
  // printed cover.
  ApplyPrintedSides(side);
  // The summary is written a second time because ApplyPrintedSides may just have cleared the size
  // it names.
  if (present && side.summary)
    (void)ShowStockSummary(d.base.bundle, side.summary, side.binding.stock, kJobContextCover);
  if (side.picture) side.picture->redraw();
}

void ShowCoverOption(CoversDialog& d) {
  const std::int32_t option = CoverOption(d);
  SetPopupButtonToTicketValue(d.optionPopup, option);
  ShowPicture(d.optionPicture, CoverOptionPicture(option));
}

// An existing cover is kept with its settings, so going from front only to both covers does not
// reset the front. Only a missing one starts from the defaults, unprinted.
void CreateCover(CoversDialog& d, CoverSide& side) {
  if (!side.cover) {
    side.cover = std::make_unique<Cover>();
    side.cover->setSidesImaged(kCoverSidesNone);
    DefaultStock(side.cover->stock(), kJobContextCover);
  }
  ShowCoverSide(d, side);
  // The tray popup already shows a tray while the new stock still has the default source. Taking
  // the popup's value makes the stock agree with what the user sees; a popup without items has no
  // value to take.
  if (side.trayPopup && side.trayPopup->menu() && side.trayPopup->menu()->count() > 0)
    side.cover->stock().setSource(GetPopupButtonTicketValue(side.trayPopup));
}

void RemoveCover(CoversDialog& d, CoverSide& side) {
  side.cover.reset();
  // Must follow the reset at once, since the binding still holds the address of the deleted
  // cover's stock.
  ShowCoverSide(d, side);
}

void ChooseCoverOption(CoversDialog& d, std::int32_t option) {
  CoverSide& front = d.sides[0];
  CoverSide& back = d.sides[1];
  switch (option) {
    case 1:
      RemoveCover(d, front);
      RemoveCover(d, back);
      break;
    case 2:
      CreateCover(d, front);
      RemoveCover(d, back);
      break;
    case 3:
      RemoveCover(d, front);
      CreateCover(d, back);
      break;
    case 5:
      CreateCover(d, front);
      CreateCover(d, back);
      break;
    // An unknown option changes no cover. The call below then puts the popup back to the option
    // that the existing covers stand for.
    default:
      break;
  }
  ShowCoverOption(d);
}

// Copies into a cover the caller already has, so the caller's pointers to it stay valid. A new
// cover is handed over whole, and a removed one is deleted. Moving does not change the cover's
// address, so the binding's stock pointer still holds when Finalize runs.
void AcceptCovers(CoversDialog& d) {
  for (CoverSide& side : d.sides) {
    std::unique_ptr<Cover>& caller = *side.caller;
    if (side.cover && caller) {
      caller->setStartPage(side.cover->startPage());
      caller->stock() = side.cover->stock();
      caller->setSidesImaged(side.cover->sidesImaged());
    } else if (side.cover) {
      caller = std::move(side.cover);
    } else {
      caller.reset();
    }
  }
}

// The sides and tray popups arrive as control hits and are told apart by their view; everything
// else arrives as a command.
OSStatus CoversEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* d = static_cast<CoversDialog*>(userData);
  if (!d || !event) return toolkit::eventNotHandledErr;
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit) {
    for (CoverSide& side : d->sides) {
      // A side without a cover has nothing to change. The null check on the control also matters,
      // because a popup missing from the layout is null and would otherwise match an event without
      // a control.
      if (!side.cover || !event->control) continue;
      if (event->control == side.sidesPopup) {
        side.cover->setSidesImaged(GetPopupButtonTicketValue(side.sidesPopup));
        ShowCoverSide(*d, side);
        return noErr;
      }
      if (event->control == side.trayPopup) {
        side.cover->stock().setSource(GetPopupButtonTicketValue(side.trayPopup));
        ShowCoverSide(*d, side);
        return noErr;
      }
    }
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass != toolkit::kEventClassCommand) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kCoverOptionCommand: {
      std::int32_t option = 0;
      if (!ChosenValue(*event, &option)) option = GetPopupButtonTicketValue(d->optionPopup);
      ChooseCoverOption(*d, option);
      return noErr;
    }
    case kSpecialPagesDefaultsCommand:
      // Option 1 removes both copies, so the defaults of this dialog are no covers at all. The
      // caller's covers remain until OK.
      ChooseCoverOption(*d, 1);
      return noErr;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(d->base.bundle, kCoversHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      return EndDialog(d->base, kSpecialPagesDialogOK);
    case toolkit::kHICommandCancel:
      return EndDialog(d->base, kSpecialPagesDialogCancel);
    case kStockSizeCommand:
    case kStockColorCommand:
    case kStockTypeCommand:
    case kStockSourceCommand:
      // The stock menu changed a cover's stock; its tray follows.
      for (CoverSide& side : d->sides)
        if (side.cover && side.trayPopup)
          SetPopupButtonToTicketValue(side.trayPopup, side.cover->stock().source());
      return toolkit::eventNotHandledErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus InitializeCoversDialog(CoversDialog& d, const Stock* jobStock) {
  DialogBase& base = d.base;
  if (OSStatus err = LoadWindow(base, kCoversWindow)) return err;
  Window* w = base.window;
  // Taken from the caller's covers, so the title says Edit as soon as either one exists.
  const bool existed = *d.sides[0].caller || *d.sides[1].caller;
  SetLocalizedWindowTitle(base.bundle,
                          existed ? "Covers Dialog Title Edit" : "Covers Dialog Title Add", w);
  SetLocalizedStaticText(base.bundle, "Cover Options Label", Find(w, kCoverOptionLabelID));
  TitleButtons(base);
  d.optionPopup = Find(w, kCoverOptionPopupID);
  // Filled before ShowCoverOption selects an item below, as a value can be selected only once its
  // item is there.
  PopulatePopupButtonFromMap(base.bundle, d.optionPopup, CoverOptionMap, kJobContextCover,
                             kCoverOptionCommand);
  d.optionPicture = Find(w, kCoverOptionPictureID);
  if (OSStatus err = InitializePicture(d.optionPicture)) return err;
  ppd_file_t* ppd = PPDGetCurrent();
  const char* keywords[] = {kFrontCoverKeyword, kBackCoverKeyword};
  const char* paperLabels[] = {"Front Cover Paper Label", "Back Cover Paper Label"};
  const char* sourceLabels[] = {"Front Cover Source Label", "Back Cover Source Label"};
  for (int i = 0; i < 2; ++i) {
    CoverSide& side = d.sides[i];
    // A back cover control has the ID of its front twin plus kBackCoverOffset, so o is 0 for the
    // front and kBackCoverOffset for the back.
    const std::int32_t o = i * kBackCoverOffset;
    // A deep copy, so that Cancel can simply drop it. With no cover of the caller's, side.cover
    // stays null and the half is shown disabled.
    if (*side.caller) side.cover = std::make_unique<Cover>(**side.caller);
    side.stockButton = Find(w, kCoverStockButtonID + o);
    side.summary = Find(w, kCoverStockSummaryID + o);
    side.picture = Find(w, kCoverStockPictureID + o);
    side.sidesPopup = Find(w, kCoverSidesPopupID + o);
    side.sidesPicture = Find(w, kCoverSidesPictureID + o);
    side.trayPopup = Find(w, kCoverTrayPopupID + o);
    side.paperLabel = Find(w, kCoverPaperLabelID + o);
    side.sourceLabel = Find(w, kCoverSourceLabelID + o);
    SetLocalizedStaticText(base.bundle, paperLabels[i], side.paperLabel);
    SetLocalizedStaticText(base.bundle, sourceLabels[i], side.sourceLabel);
    // Command 0 gives the items no command of their own; the handler recognises this popup by its
    // view in a control hit.
    PopulatePopupButtonFromMap(base.bundle, side.sidesPopup, CoverSidesImagedMap, kJobContextCover,
                               0);
    // Without a cover the popup keeps whatever item the filling selected, and CreateCover later
    // takes that as the new cover's tray.
    if (side.trayPopup) {
      (void)PPDFillPopupWithChoices(side.trayPopup, ppd, keywords[i], true);
      if (side.cover) SetPopupButtonToTicketValue(side.trayPopup, side.cover->stock().source());
    }
    if (OSStatus err = InitializePicture(side.sidesPicture)) return err;
    side.binding.bundle = base.bundle;
    side.binding.stock = side.cover ? &side.cover->stock() : nullptr;
    side.binding.dialogMode = base.mode;
    side.binding.context = kJobContextCover;
    side.binding.summaryControl = side.summary;
    side.binding.pictureControl = side.picture;
    if (OSStatus err = InitializeStockMenuButton(side.stockButton, &side.binding)) return err;
    // Comes after the binding is filled in, because it writes the binding's stock and looks for
    // the binding's menu to enable or disable items.
    ShowCoverSide(d, side);
  }
  ShowCoverOption(d);
  if (OSStatus err = ShowJobStock(base, jobStock)) return err;
  // Installed last, when the views and copies the handler uses are in place.
  return Install(base, CoversEventHandler, &d);
}

// ---- Inserts

struct InsertsDialog {
  DialogBase base;
  // Borrowed. It changes while the dialog is still open, when OK is pressed, so that a refused
  // change can leave the dialog on screen.
  InsertList* list = nullptr;
  // The list's own page, null in Add mode. It only identifies what to replace; the values edited
  // are those of templ.
  const Insert* edited = nullptr;
  // Holds the stock being edited. Page and quantity stay in their controls and are put into the
  // copies on OK.
  Insert templ;
  StockMenuBinding binding;
  View* optionPopup = nullptr;
  View* optionPicture = nullptr;
  View* pages = nullptr;
  View* pagesLabel = nullptr;
  View* instructions = nullptr;
  View* quantity = nullptr;  // the spin control's arrows
  View* ok = nullptr;
};

// Option 2 is an insert before page 1 and needs no page numbers; any other value asks for them.
// The popup is set first, because the handler reads it to decide whether an empty page field may
// disable OK.
void ShowInsertOption(InsertsDialog& d, std::int32_t option) {
  SetPopupButtonToTicketValue(d.optionPopup, option);
  ShowPicture(d.optionPicture, option == 2 ? "SpclPgs_InsertsOptions-BeforePage1.gif"
                                           : "SpclPgs_InsertsOptions-AfterPage(s).gif");
  const bool pagesTyped = option != 2;
  // The typed pages are dropped, so returning to the other option starts with an empty field and
  // OK disabled until something is typed.
  if (!pagesTyped && d.pages) d.pages->setText("");
  for (View* v : {d.pages, d.pagesLabel, d.instructions}) SetEnabled(v, pagesTyped);
  // The result depends on the field's text, so callers that fill or clear the field must do it
  // before calling this.
  SetEnabled(d.ok, !pagesTyped || !TextOf(d.pages).empty());
}

void InsertDefaults(InsertsDialog& d) {
  DefaultStock(d.templ.stock(), kJobContextInsert);
  ShowPageStock(d.binding);
  if (d.quantity) (void)SetSpinControlValue(d.quantity, 1);
  // Cleared before ShowInsertOption, which would otherwise find the old pages and leave OK
  // enabled.
  if (d.pages) d.pages->setText("");
  ShowInsertOption(d, 1);
}

// The spin control's value: typing lands in the arrows as it goes.
std::int32_t SpinValue(const View* arrows, std::int32_t fallback) {
  return arrows ? arrows->value() : fallback;
}

// OK: one insert per page typed (or one before page 1); the panel's undo state is saved
// just before the list changes. False leaves the dialog open.
bool AcceptInserts(InsertsDialog& d) {
  std::vector<PageRange> pages;
  if (GetPopupButtonTicketValue(d.optionPopup) == 2) {
    // Start page 0 stands for before page 1. The set-up reads it back the same way: a start page
    // above 0 goes into the field, anything else selects option 2.
    pages.push_back({0, 1});
  } else {
    const cf::Ref<cf::String> text = cf::String::Create(TextOf(d.pages));
    if (OSStatus err = CreatePageRangesBySeparatingString(text.get(), false, &pages)) {
      SpecialPagesUserNotification(err, d.base.bundle);
      return false;
    }
  }
  // Keeps the count in the range given to the arrows: 0 becomes 1 and 120000 becomes 99999.
  // Without arrows in the layout it is 1.
  const std::int32_t quantity = std::clamp(SpinValue(d.quantity, 1), 1, 99999);
  // Owns the new inserts; added only lends them to the list call. They are freed when this
  // function returns, whether or not the list accepted them.
  std::vector<std::unique_ptr<Insert>> made;
  std::vector<const SpecialPage*> added;
  for (const PageRange& page : pages) {
    // Every insert starts from the same template, which itself is not changed, so after a refusal
    // the user can correct the pages and press OK again with the stock intact.
    auto insert = std::make_unique<Insert>(d.templ);
    insert->setStartPage(page.first);
    insert->setQuantity(quantity);
    added.push_back(insert.get());
    made.push_back(std::move(insert));
  }
  if (!CommitPages(d.base, *d.list, d.edited, added)) return false;
  d.edited = nullptr;  // update freed it
  return true;
}

OSStatus InsertsEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* d = static_cast<InsertsDialog*>(userData);
  if (!d || !event) return toolkit::eventNotHandledErr;
  if (IsInputNotice(*event)) {
    // While option 2 is chosen the empty field is expected, so its notices must not disable OK.
    if (event->control == d->pages && GetPopupButtonTicketValue(d->optionPopup) != 2)
      SetEnabled(d->ok, event->kind != kEventInputEmpty);
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass != toolkit::kEventClassCommand) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kInsertOptionCommand: {
      std::int32_t option = 0;
      if (!ChosenValue(*event, &option)) option = GetPopupButtonTicketValue(d->optionPopup);
      ShowInsertOption(*d, option);
      return noErr;
    }
    case kSpecialPagesDefaultsCommand:
      InsertDefaults(*d);
      return noErr;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(d->base.bundle, kInsertsHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      // The error was already shown, so the command counts as handled and the modal loop goes on.
      if (!AcceptInserts(*d)) return noErr;
      return EndDialog(d->base, kSpecialPagesDialogOK);
    case toolkit::kHICommandCancel:
      return EndDialog(d->base, kSpecialPagesDialogCancel);
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus InitializeInsertsDialog(InsertsDialog& d, const Stock* jobStock) {
  DialogBase& base = d.base;
  if (OSStatus err = LoadWindow(base, kInsertsWindow)) return err;
  Window* w = base.window;
  TitleButtons(base);
  d.ok = Find(w, kSpecialPagesDialogOKButtonID);
  d.optionPopup = Find(w, kInsertOptionPopupID);
  PopulatePopupButtonFromMap(base.bundle, d.optionPopup, InsertOptionMap, kJobContextInsert,
                             kInsertOptionCommand);
  d.optionPicture = Find(w, kInsertOptionPictureID);
  if (OSStatus err = InitializePicture(d.optionPicture)) return err;
  d.pages = SetUpPagesField(base);
  d.pagesLabel = Find(w, kSpecialPagesPagesLabelID);
  d.instructions = Find(w, kSpecialPagesPagesInstructionsID);
  SetLocalizedStaticText(base.bundle, "Quantity Label", Find(w, kSpecialPagesQuantityLabelID));
  SetLocalizedStaticText(base.bundle, "Insert Option Label", Find(w, kInsertOptionLabelID));
  d.quantity = Find(w, kSpecialPagesQuantityArrowsID);
  if (d.quantity) {
    d.quantity->setMinimum(1);
    d.quantity->setMaximum(99999);
    // Comes after the limits are set, so the spin control is built on arrows that already have
    // their range of 1 to 99999.
    if (OSStatus err = CreateSpinControl(d.quantity)) return err;
  }
  if (OSStatus err = BindPageStock(base, d.binding, &d.templ.stock(), kJobContextInsert))
    return err;
  if (OSStatus err = ShowJobStock(base, jobStock)) return err;
  if (base.mode == kDialogModeEdit) {
    SetLocalizedWindowTitle(base.bundle, "InsertsDialogTitleEdit", w);
    // A quantity from the list may lie outside the arrows' range, so it is clamped before it is
    // shown.
    if (d.quantity) (void)SetSpinControlValue(d.quantity, std::clamp(d.templ.quantity(), 1, 99999));
    if (d.templ.startPage() > 0) {
      if (d.pages) d.pages->setText(cf::FormatString("%d", {d.templ.startPage()}));
      // The page number is in the field by now, so OK starts enabled and an unchanged insert can
      // be accepted directly.
      ShowInsertOption(d, 1);
    } else {
      ShowInsertOption(d, 2);
    }
    ShowPageStock(d.binding);
  } else {
    SetLocalizedWindowTitle(base.bundle, "InsertsDialogTitleAdd", w);
    InsertDefaults(d);
    SetEnabled(d.ok, false);
  }
  return Install(base, InsertsEventHandler, &d);
}

// ---- Exceptions

struct ExceptionsDialog {
  DialogBase base;
  print::Ticket* ticket = nullptr;
  ExceptionPageList* list = nullptr;
  const ExceptionPage* edited = nullptr;
  // The stock, plex and image shift being edited live here; the page range is only text in the
  // field until OK. In Edit mode it starts as a copy of the edited page.
  ExceptionPage templ;
  StockMenuBinding binding;
  View* tabs = nullptr;
  // In tab order, paper first and image second; UpdateTabControl gets the two as one array.
  View* panes[2] = {nullptr, nullptr};
  View* pages = nullptr;
  View* sidesPopup = nullptr;
  View* sidesPicture = nullptr;
  View* ok = nullptr;
};

// Values outside 1 to 3 get the PrnDef picture, which covers a page that sets no plex of its own.
const char* PlexPicture(std::int32_t plex) {
  switch (plex) {
    case 1:
      return "2SidedPrinting_1Sided.gif";
    case 2:
      return "2SidedPrinting_2Sided.gif";
    case 3:
      return "2SidedPrinting_2SidedFlip.gif";
    default:
      return "2SidedPrinting_PrnDef.gif";
  }
}

// Draws from the template, so setPlex has to come first. A missing popup or picture does not lose
// the choice, since the template holds it.
void ShowPlex(ExceptionsDialog& d) {
  SetPopupButtonToTicketValue(d.sidesPopup, d.templ.plex());
  ShowPicture(d.sidesPicture, PlexPicture(d.templ.plex()));
}

void ExceptionDefaults(ExceptionsDialog& d) {
  DefaultStock(d.templ.stock(), kJobContextException);
  ShowPageStock(d.binding);
  if (d.pages) d.pages->setText("");
  // Unset means the page follows the job, the same value that the "UseJobSetting" item of the
  // popup carries.
  d.templ.setPlex(kUnsetValue);
  ShowPlex(d);
  SetEnabled(d.ok, false);
}

// The tab stock setup on the range's stock and image shift.
void RunTabStockSetup(ExceptionsDialog& d) {
  // Not looked at afterwards: the setup works directly on the template's stock and image shift,
  // and the summary is shown again either way.
  std::int16_t result = kSpecialPagesDialogCancel;
  (void)gTabStockSetup(d.base.bundle, &d.templ.stock(), &d.templ.imageShift(), &result);
  ShowPageStock(d.binding);
}

// OK: one copy of the template per range typed. False leaves the dialog open.
bool AcceptExceptions(ExceptionsDialog& d) {
  std::vector<PageRange> ranges;
  const cf::Ref<cf::String> text = cf::String::Create(TextOf(d.pages));
  if (OSStatus err = CreatePageRangesBySeparatingString(text.get(), true, &ranges)) {
    SpecialPagesUserNotification(err, d.base.bundle);
    return false;
  }
  // All ranges are checked before any page is made, so one bad range refuses the whole entry: "2,
  // 0-5" adds nothing, not even page 2.
  for (const PageRange& range : ranges) {
    if (range.first < 1) {
      // What was parsed goes with this scope; the list is not touched.
      SpecialPagesUserNotification(kInvalidPageNumbersErr, d.base.bundle);
      return false;
    }
  }
  std::vector<std::unique_ptr<ExceptionPage>> made;
  std::vector<const SpecialPage*> added;
  for (const PageRange& range : ranges) {
    auto page = std::make_unique<ExceptionPage>(d.templ);
    page->setStartPage(range.first);
    // A range is a first page and a count, so the last page is one less than their sum: 3-7 is
    // first 3 and count 5, and ends at 3 + 5 - 1 = 7. A single page has count 1 and ends where it
    // starts.
    page->setEndPage(range.first + range.count - 1);
    added.push_back(page.get());
    made.push_back(std::move(page));
  }
  if (!CommitPages(d.base, *d.list, d.edited, added)) return false;
  d.edited = nullptr;  // update freed it
  return true;
}

OSStatus ExceptionsEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                void* userData) {
  auto* d = static_cast<ExceptionsDialog*>(userData);
  if (!d || !event) return toolkit::eventNotHandledErr;
  if (IsInputNotice(*event)) {
    // The field is needed in every case here, so unlike the Inserts dialog no option is asked
    // first.
    if (event->control == d->pages) SetEnabled(d->ok, event->kind != kEventInputEmpty);
    return toolkit::eventNotHandledErr;
  }
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit) {
    // The control is tested for null first, because a layout without tabs leaves d->tabs null and
    // the two would compare equal.
    if (!event->control || event->control != d->tabs) return toolkit::eventNotHandledErr;
    UpdateTabControl(d->tabs, 2, d->panes);
    return noErr;
  }
  if (event->eventClass != toolkit::kEventClassCommand) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case kExceptionPlexCommand: {
      std::int32_t plex = 0;
      if (!ChosenValue(*event, &plex)) plex = GetPopupButtonTicketValue(d->sidesPopup);
      // The choice goes into the template first, and ShowPlex then sets both the popup and the
      // picture from it.
      d->templ.setPlex(plex);
      ShowPlex(*d);
      return noErr;
    }
    case kStockTypeCommand: {
      // The stock menu set the type already; tab stock asks for its margin shift.
      std::int32_t type = 0;
      if (ChosenValue(*event, &type) &&
          (type == kPreCutTabMediaType || type == kFullCutTabMediaType))
        RunTabStockSetup(*d);
      // Reported as not handled even after the setup ran, so the stock menu's command is not
      // swallowed here.
      return toolkit::eventNotHandledErr;
    }
    case kImageShiftSetupCommand:
      RunTabStockSetup(*d);
      return noErr;
    case kSpecialPagesDefaultsCommand:
      ExceptionDefaults(*d);
      return noErr;
    case toolkit::kHICommandHelp:
      (void)DisplayHelp(d->base.bundle, kExceptionsHelpPage, {});
      return noErr;
    case toolkit::kHICommandOK:
      if (!AcceptExceptions(*d)) return noErr;
      return EndDialog(d->base, kSpecialPagesDialogOK);
    case toolkit::kHICommandCancel:
      return EndDialog(d->base, kSpecialPagesDialogCancel);
    default:
      return toolkit::eventNotHandledErr;
  }
}

OSStatus InitializeExceptionsDialog(ExceptionsDialog& d, const Stock* jobStock) {
  DialogBase& base = d.base;
  if (OSStatus err = LoadWindow(base, kExceptionsWindow)) return err;
  Window* w = base.window;
  TitleButtons(base);
  d.ok = Find(w, kSpecialPagesDialogOKButtonID);
  d.tabs = Find(w, kExceptionTabsID);
  d.panes[0] = Find(w, kExceptionPaperPaneID);
  d.panes[1] = Find(w, kExceptionImagePaneID);
  if (d.tabs) {
    d.tabs->setTabs(
        {LocalizedText(base.bundle, "PaperOutput"), LocalizedText(base.bundle, "ImageOptions")});
    // Tabs count from 1, so this selects the paper tab; the call below then brings the panes in
    // line with it.
    d.tabs->setValue(1);
    UpdateTabControl(d.tabs, 2, d.panes);
  }
  d.pages = SetUpPagesField(base);
  d.sidesPopup = Find(w, kExceptionSidesPopupID);
  if (d.sidesPopup) {
    // A popup from the layout may come without a menu. One is made here because the PPD choices
    // are inserted into an existing menu.
    if (!d.sidesPopup->menu()) d.sidesPopup->setMenu(std::make_unique<toolkit::Menu>());
    // Borrowed from the popup. The PPD's Duplex choices are added first, then the item for the
    // job's own setting. Its kUnsetValue passes through an unsigned number and comes back
    // unchanged in ChosenValue, also when negative.
    toolkit::Menu* menu = d.sidesPopup->menu();
    (void)PPDPopulateMenuWithChoices(menu, PPDGetCurrent(), "Duplex", kExceptionPlexCommand, false);
    (void)menu->insertItem(1, LocalizedText(base.bundle, "UseJobSetting"), kExceptionPlexCommand,
                           static_cast<std::uint32_t>(kUnsetValue));
    // The items were put into the menu directly, so the popup has to be told before a value is
    // selected in it.
    d.sidesPopup->menuChanged();
  }
  SetLocalizedStaticText(base.bundle, "Two Sided Printing:", Find(w, kExceptionSidesLabelID));
  d.sidesPicture = Find(w, kExceptionSidesPictureID);
  if (OSStatus err = InitializePicture(d.sidesPicture)) return err;
  SetLocalizedStaticText(base.bundle, "ImageShift:", Find(w, kSpecialPagesImageShiftLabelID));
  SetLocalizedControlTitle(base.bundle, "Setup...", Find(w, kSpecialPagesImageShiftButtonID));
  View* shiftPicture = Find(w, kSpecialPagesImageShiftPictureID);
  if (OSStatus err = InitializePicture(shiftPicture)) return err;
  ShowPicture(shiftPicture, "ImageOptions_ImageShift.gif");
  // Nothing in this dialog reads these two controls, so they are hidden rather than shown without
  // effect.
  for (std::int32_t hidden : {kSpecialPagesPageColorPopupID, kSpecialPagesLightenDarkenSliderID})
    if (View* v = Find(w, hidden)) v->hide();
  if (OSStatus err = BindPageStock(base, d.binding, &d.templ.stock(), kJobContextException))
    return err;
  if (OSStatus err = ShowJobStock(base, jobStock)) return err;
  if (base.mode == kDialogModeEdit) {
    SetLocalizedWindowTitle(base.bundle, "Edit Exceptions Title", w);
    // Written in the form the field accepts, so an untouched entry parses back to the same range:
    // pages 4 to 4 give "4", pages 4 to 9 give "4-9".
    if (d.pages)
      d.pages->setText(d.templ.startPage() == d.templ.endPage()
                           ? cf::FormatString("%d", {d.templ.startPage()})
                           : cf::FormatString("%d-%d", {d.templ.startPage(), d.templ.endPage()}));
    ShowPlex(d);
    ShowPageStock(d.binding);
    // Set from the text directly, without relying on an input notice, because the handler is not
    // installed yet.
    SetEnabled(d.ok, !TextOf(d.pages).empty());
  } else {
    SetLocalizedWindowTitle(base.bundle, "Add Exceptions Title", w);
    ExceptionDefaults(d);
  }
  return Install(base, ExceptionsEventHandler, &d);
}

}  // namespace

void SetTabStockSetupRunner(TabStockSetupRunner runner) {
  // Null restores the real dialog, so a caller that replaced the runner can undo it without
  // knowing the default.
  gTabStockSetup = runner ? runner : RunModalTabStockSetupDialog;
}

OSStatus RunModalCoversDialog(const cf::Bundle* bundle, std::int32_t mode, const Stock* jobStock,
                              std::unique_ptr<Cover>* frontCover, std::unique_ptr<Cover>* backCover,
                              std::int16_t* result) {
  // The two owners must exist but may be empty, which means the job has no such cover. A null
  // result is accepted here, unlike in the other two dialogs.
  if (!bundle || !frontCover || !backCover) return paramErr;
  // Set before anything can fail, so an error return also reads as Cancel.
  if (result) *result = kSpecialPagesDialogCancel;
  // Lives on the stack for the whole run. The handlers and bindings hold addresses inside it, so
  // it must not be copied or moved.
  CoversDialog d;
  d.base.bundle = bundle;
  d.base.mode = mode;
  d.sides[0].caller = frontCover;
  d.sides[1].caller = backCover;
  OSStatus err = InitializeCoversDialog(d, jobStock);
  if (err == noErr) err = RunDialog(d.base);
  // The covers are handed over only after the loop has ended without error; until then the
  // caller's covers are untouched. It comes before Finalize so that the bindings still point at
  // live stocks.
  if (err == noErr && d.base.result == kSpecialPagesDialogOK) AcceptCovers(d);
  if (err == noErr && result) *result = d.base.result;
  // Reached on every path after the argument check, including a set-up that stopped half way.
  Finalize(d.base, {&d.sides[0].binding, &d.sides[1].binding});
  return err;
}

OSStatus RunModalInsertsDialog(const cf::Bundle* bundle, std::int32_t mode, const Stock* jobStock,
                               InsertList* list, const Insert* insert, std::int16_t* result) {
  // In Edit mode the insert is required, because it fills the template and tells the list what to
  // replace.
  if (!bundle || !list || !result || (mode == kDialogModeEdit && !insert)) return paramErr;
  *result = kSpecialPagesDialogCancel;
  InsertsDialog d;
  d.base.bundle = bundle;
  d.base.mode = mode;
  d.list = list;
  // An insert passed in Add mode is ignored, so the dialog starts from the defaults.
  d.edited = mode == kDialogModeEdit ? insert : nullptr;
  // Done before the set-up, which reads the template to fill the page field, the quantity and the
  // stock summary.
  if (d.edited) d.templ = *d.edited;
  OSStatus err = InitializeInsertsDialog(d, jobStock);
  if (err == noErr) err = RunDialog(d.base);
  // The list was already changed by the OK handler, so nothing is left to store here but the
  // result.
  if (err == noErr) *result = d.base.result;
  Finalize(d.base, {&d.binding});
  return err;
}

OSStatus RunModalExceptionsDialog(const cf::Bundle* bundle, std::int32_t mode,
                                  const Stock* jobStock, print::Ticket* ticket,
                                  ExceptionPageList* list, const ExceptionPage* page,
                                  std::int16_t* result) {
  // A null ticket is accepted; the list, the result and, in Edit mode, the page are required.
  if (!bundle || !list || !result || (mode == kDialogModeEdit && !page)) return paramErr;
  *result = kSpecialPagesDialogCancel;
  ExceptionsDialog d;
  d.base.bundle = bundle;
  d.base.mode = mode;
  d.ticket = ticket;
  d.list = list;
  d.edited = mode == kDialogModeEdit ? page : nullptr;
  // The copy also brings the edited page's plex and image shift, which the dialog then keeps
  // unless the user changes them.
  if (d.edited) d.templ = *d.edited;
  OSStatus err = InitializeExceptionsDialog(d, jobStock);
  if (err == noErr) err = RunDialog(d.base);
  if (err == noErr) *result = d.base.result;
  // The exception list does not depend on this: it took its change during OK, and what goes here
  // is the dialog's window, handlers and stock bindings.
  Finalize(d.base, {&d.binding});
  return err;
}
