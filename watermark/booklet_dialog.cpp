/*
 * Runs the two booklet dialogs as modal windows over a working copy of the caller's parameters.
 * Both entry points share one routine that copies the record, builds the window, runs the modal
 * loop, tears the window down and copies the result back only after OK. Between user actions the
 * copy is the authority: a control hit is read into it, then the controls and the picture are set
 * again from it. The event handlers hold a pointer to a context on that routine's stack, so they
 * must be removed before it returns.
 */
#include "watermark/booklet_dialog.h"

#include <initializer_list>

#include "controls/image_import.h"
#include "controls/spin_control.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/view.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "stock/stock.h"
#include "stock/stock_menus.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"

namespace {

// Only 2 counts as drawn when the value is read. When it is written back from the check box the
// other state is 1, so an incoming 0 shows unchecked and leaves as 1.
constexpr std::int32_t kOutlinesDrawn = 2;
constexpr std::int32_t kOutlinesNone = 1;

// One dialog run: the working copy, the caller's record (written only on OK), the views.
struct BookletDialogContext {
  BookletCreationParams* caller = nullptr;
  // Shared by the controls and the picture: the control handler updates it and the draw handler
  // picks the image from it.
  BookletCreationParams params;
  toolkit::Window* window = nullptr;
  // Starts true and is cleared only by the OK command, so a loop that ends in another way counts
  // as cancelled.
  bool cancelled = true;
  // In the order of kFoldValues: none, fold, fold and staple. Code that maps a radio to a value
  // relies on the shared index.
  toolkit::View* foldRadios[3] = {};
  toolkit::View* layoutOff = nullptr;
  toolkit::View* layoutOn = nullptr;
  toolkit::View* outlines = nullptr;
  toolkit::View* sizeLabel = nullptr;
  toolkit::View* size = nullptr;
  toolkit::View* gutterLabel = nullptr;
  // The arrows hold the gutter value that is read and written; the field beside them is only
  // enabled or disabled here. Creep works the same way.
  toolkit::View* gutter = nullptr;
  toolkit::View* gutterField = nullptr;
  toolkit::View* creepLabel = nullptr;
  toolkit::View* creep = nullptr;
  toolkit::View* creepField = nullptr;
  toolkit::View* picture = nullptr;
  // 0 means not installed, which lets teardown run after a setup that stopped halfway.
  toolkit::EventHandlerRef handler = 0;
  toolkit::EventHandlerRef pictureHandler = 0;
};

// Index i belongs to foldRadios[i] and to view ID kBookletNoFoldRadioID + i. Index 2, for example,
// is view 4 and value 53. Reordering one of these means reordering them all.
constexpr std::int32_t kFoldValues[3] = {kBookletNoFold, kBookletFold, kBookletFoldStaple};

toolkit::View* FindView(toolkit::Window* window, std::int32_t id) {
  return FindViewInWindow(window, {kBookletSignature, id});
}

// Shows the working copy in the controls and asks for the picture to be redrawn. The size menu
// must be filled and the spin controls created before the first call, since this selects a popup
// row and sets the spin values.
void ParamsToControls(BookletDialogContext& c) {
  const BookletCreationParams& p = c.params;
  // A fold value other than 43 or 53 falls to index 0, so an unknown value appears as no fold.
  const int fold = p.fold == kBookletFoldStaple ? 2 : p.fold == kBookletFold ? 1 : 0;
  for (int i = 0; i < 3; ++i) SetControlOn(c.foldRadios[i], i == fold);
  SetControlOn(c.layoutOff, p.bookletLayout == kBookletOff);
  SetControlOn(c.layoutOn, p.bookletLayout == kBookletOn);
  SetControlOn(c.outlines, p.drawOutlines == kOutlinesDrawn);
  if (c.size) SetPopupButtonToTicketValue(c.size, p.newPageSize);
  if (c.gutter) (void)SetSpinControlValue(c.gutter, p.gutter);
  if (c.creep) (void)SetSpinControlValue(c.creep, p.creep);
  // Without booklet layout its settings are kept, not offered.
  const bool layout = p.bookletLayout == kBookletOn;
  // Enabled only for kBookletOn. The fold radios are not in this list because folding can be
  // chosen without booklet layout.
  for (toolkit::View* v : {c.outlines, c.sizeLabel, c.size, c.gutterLabel, c.gutter, c.gutterField,
                           c.creepLabel, c.creep, c.creepField})
    SetViewEnabled(v, layout);
  if (c.picture) c.picture->redraw();
}

// Reads the controls into the working copy. A view the window lacks must leave its parameter as
// the caller gave it, hence the tests before the assignments.
void ControlsToParams(BookletDialogContext& c) {
  BookletCreationParams& p = c.params;
  // Without this test a window that has no fold radios would reset the fold to 1, and a caller's
  // 43 would be lost on OK.
  if (c.foldRadios[0] || c.foldRadios[1] || c.foldRadios[2]) {
    p.fold = kBookletNoFold;
    for (int i = 0; i < 3; ++i)
      if (IsControlOn(c.foldRadios[i])) p.fold = kFoldValues[i];
  }
  // If neither radio is on, the previous layout value stays.
  if (IsControlOn(c.layoutOff))
    p.bookletLayout = kBookletOff;
  else if (IsControlOn(c.layoutOn))
    p.bookletLayout = kBookletOn;
  if (c.outlines) p.drawOutlines = IsControlOn(c.outlines) ? kOutlinesDrawn : kOutlinesNone;
  // An empty popup has no row to take a value from, so the page size that came in is kept.
  if (c.size && c.size->menu() && c.size->menu()->count() > 0)
    p.newPageSize = GetPopupButtonTicketValue(c.size);
  if (c.gutter) p.gutter = c.gutter->value();
  if (c.creep) p.creep = c.creep->value();
}

// A radio of a pair or trio turns the others off.
bool ClickRadio(BookletDialogContext& c, toolkit::View* control) {
  // The null test matters: event->control may be null and so may a missing radio, and two nulls
  // would otherwise compare equal.
  for (toolkit::View* radio : c.foldRadios)
    if (radio && radio == control) {
      for (toolkit::View* other : c.foldRadios) SetControlOn(other, other == control);
      return true;
    }
  if (control && (control == c.layoutOff || control == c.layoutOn)) {
    SetControlOn(c.layoutOff, control == c.layoutOff);
    SetControlOn(c.layoutOn, control == c.layoutOn);
    return true;
  }
  return false;
}

OSStatus BookletDialogEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                   void* userData) {
  auto* c = static_cast<BookletDialogContext*>(userData);
  if (!event || !c) return toolkit::eventNotHandledErr;
  // The order matters: the clicked radio's group is settled first, then the controls are read,
  // then shown again. Read earlier, a group could still have two radios on, and for the fold the
  // later one would win.
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlHit) {
    (void)ClickRadio(*c, event->control);
    // Every click shows at once what it implies.
    ControlsToParams(*c);
    ParamsToControls(*c);
    // Reported as not handled so that the toolkit can continue with the event after the parameters
    // have been updated.
    return toolkit::eventNotHandledErr;
  }
  if (!toolkit::IsCommandProcessEvent(event)) return toolkit::eventNotHandledErr;
  switch (event->command) {
    case toolkit::kHICommandOK:
      // Read once more, so that a value changed without a control hit still reaches the result.
      ControlsToParams(*c);
      c->cancelled = false;
      return toolkit::QuitAppModalLoopForWindow(c->window);
    case toolkit::kHICommandCancel:
      return toolkit::QuitAppModalLoopForWindow(c->window);
    case toolkit::kHICommandHelp:
    case FourCC("Ohlp"):
      (void)DisplayHelp(c->params.bundle, kBookletHelpPage, {});
      // The modal loop is not ended here, so the dialog stays open with its working copy
      // unchanged.
      return noErr;
    default:
      return toolkit::eventNotHandledErr;
  }
}

// Works out the image name at each draw, so a redraw request is enough to show changed parameters;
// no picture state is kept.
OSStatus BookletPictureEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                    void* userData) {
  auto* c = static_cast<BookletDialogContext*>(userData);
  if (c && event && event->control && event->context && event->control->isVisible())
    (void)DrawImage(BookletPictureName(c->params).c_str(), event->control, false, event->context);
  return toolkit::eventNotHandledErr;
}

// Loads the window, sets its texts, finds its views, fills the controls and installs the handlers,
// in that order. An error may leave the context partly filled; the caller runs the teardown in
// either case.
OSStatus InitializeBookletDialog(BookletDialogContext& c, const char* windowName,
                                 const char* titleKey) {
  const cf::Bundle* bundle = c.params.bundle;
  if (OSStatus err = LoadWindowFromLayout(bundle, kBookletCreationNib, windowName, &c.window))
    return err;
  toolkit::Window* w = c.window;
  SetLocalizedWindowTitle(bundle, titleKey, w);

  if (toolkit::View* group = FindView(w, kBookletFinishingGroupID))
    SetLocalizedControlTitle(bundle, "Booklet Finishing:", group);
  if (toolkit::View* group = FindView(w, kBookletLayoutGroupID))
    SetLocalizedControlTitle(bundle, "Booklet Layout:", group);
  const struct {
    std::int32_t id;
    const char* key;
  } titles[] = {{kBookletNoFoldRadioID, "None"},
                {kBookletFoldRadioID, "Booklet Fold"},
                {kBookletFoldStapleRadioID, "Booklet Fold and Staple"},
                {kBookletLayoutOffRadioID, "None"},
                {kBookletLayoutOnRadioID, "Booklet Layout"},
                {kBookletOutlinesCheckBoxID, "Draw Outlines"},
                {kBookletOKButtonID, "OK Command"},
                {kBookletCancelButtonID, "Cancel Command"}};
  for (const auto& t : titles) SetLocalizedControlTitle(bundle, t.key, FindView(w, t.id));
  SetLocalizedStaticText(bundle, "Fit to New Size Label", FindView(w, kBookletSizeLabelID));
  SetLocalizedStaticText(bundle, "Gutter Label", FindView(w, kBookletGutterLabelID));
  SetLocalizedStaticText(bundle, "Creep Label", FindView(w, kBookletCreepLabelID));
  const cf::Ref<cf::String> gutterLow = cf::String::Create("0");
  // The limits shown in the two range labels are written here and not taken from the arrows, so a
  // change to the arrows' range needs a matching change here.
  const cf::Ref<cf::String> gutterHigh = cf::String::Create("216");
  SetLocalizedStaticText(bundle, "Gutter Range Label", FindView(w, kBookletGutterRangeID),
                         {gutterLow, gutterHigh});
  const cf::Ref<cf::String> creepLow = CreateLocalizedCFStringFromNumberWithDecimals(0, 1);
  const cf::Ref<cf::String> creepHigh = CreateLocalizedCFStringFromNumberWithDecimals(10, 1);
  SetLocalizedStaticText(bundle, "Creep Range Label", FindView(w, kBookletCreepRangeID),
                         {creepLow, creepHigh});

  // Relies on the three radio IDs being consecutive: 2, 3 and 4.
  for (int i = 0; i < 3; ++i) c.foldRadios[i] = FindView(w, kBookletNoFoldRadioID + i);
  c.layoutOff = FindView(w, kBookletLayoutOffRadioID);
  c.layoutOn = FindView(w, kBookletLayoutOnRadioID);
  c.outlines = FindView(w, kBookletOutlinesCheckBoxID);
  c.sizeLabel = FindView(w, kBookletSizeLabelID);
  c.size = FindView(w, kBookletSizePopupID);
  c.gutterLabel = FindView(w, kBookletGutterLabelID);
  c.gutter = FindView(w, kBookletGutterArrowsID);
  c.gutterField = FindView(w, kBookletGutterFieldID);
  c.creepLabel = FindView(w, kBookletCreepLabelID);
  c.creep = FindView(w, kBookletCreepArrowsID);
  c.creepField = FindView(w, kBookletCreepFieldID);
  c.picture = FindView(w, kBookletPictureID);

  // The sizes of an exception page: the first row keeps the job's size, here "Off".
  if (c.size) {
    if (!c.size->menu()) c.size->setMenu(std::make_unique<toolkit::Menu>());
    // Items that came with the layout, if there are any, must not remain in front of the stock
    // sizes, because the row renamed below is found by its position, 1.
    c.size->menu()->removeAllItems();
    if (PopulateStockSizeMenu(c.size->menu(), bundle, kJobContextException) > 0)
      (void)c.size->menu()->setItemText(1, LocalizedText(bundle, "Off"));
    c.size->menuChanged();
  }
  for (toolkit::View* arrows : {c.gutter, c.creep})
    if (arrows) {
      // A failure here ends the setup before the handlers are installed, and the dialog is not
      // run.
      if (OSStatus spinErr = CreateSpinControl(arrows)) return spinErr;
    }
  ParamsToControls(c);

  if (c.picture)
    if (OSStatus drawErr = toolkit::InstallEventHandler(
            c.picture, BookletPictureEventHandler,
            {{toolkit::kEventClassControl, toolkit::kEventControlDraw}}, &c, &c.pictureHandler))
      return drawErr;
  // Installed last, so the handler never sees views that have not been looked up or controls that
  // have not been filled.
  return toolkit::InstallEventHandler(w, BookletDialogEventHandler,
                                      {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
                                       {toolkit::kEventClassControl, toolkit::kEventControlHit}},
                                      &c, &c.handler);
}

// The handlers go before the window, since they carry a pointer to the context and are attached to
// the window and one of its views.
void FinalizeBookletDialog(BookletDialogContext& c) {
  if (c.handler) (void)toolkit::RemoveEventHandler(c.handler);
  if (c.pictureHandler) (void)toolkit::RemoveEventHandler(c.pictureHandler);
  toolkit::DisposeWindow(c.window);
  c.window = nullptr;
}

OSStatus RunModalBookletDialog(BookletCreationParams* params, const char* windowName,
                               const char* titleKey) {
  if (!params || !params->bundle) return paramErr;
  BookletDialogContext c;
  c.caller = params;
  c.params = *params;
  // Teardown follows whether setup and the loop succeeded or not, and the error is examined only
  // after it.
  OSStatus err = InitializeBookletDialog(c, windowName, titleKey);
  if (err == noErr) err = toolkit::RunAppModalLoopForWindow(c.window);
  FinalizeBookletDialog(c);
  // An error takes precedence over cancellation, and in both cases the caller's record has not
  // been written.
  if (err != noErr) return err;
  if (c.cancelled) return kBookletDialogCancelled;
  *params = c.params;
  return noErr;
}

}  // namespace

OSStatus RunModalBookletCreationDialog(BookletCreationParams* params) {
  return RunModalBookletDialog(params, kBookletCreationWindow, "Booklet Creation");
}

OSStatus RunModalBookletOptionsDialog(BookletCreationParams* params) {
  const bool folds = getInstalledFeature("BookletFoldKey") ||
                     getInstalledFeature("BiFoldMultiple") ||
                     getInstalledFeature("BiFoldStapleMultiple");
  return RunModalBookletDialog(params,
                               folds ? kBookletFinishingOptionsWindow : kBookletOptionsWindow,
                               "Booklet Options Title");
}

// Builds the file name from the layout, fold and outlines. Layout 1, fold 43 and outlines 2 give
// "BookletCreation_Booklet-Fold-Outlines.gif"; layout 2 with fold 53 gives
// "BookletCreation_Fold-Staple.gif", and outlines are then ignored.
std::string BookletPictureName(const BookletCreationParams& params) {
  // Outlines are drawn only for 2; the panel's first value, 0, means none as 1 does.
  const bool outlines = params.drawOutlines == kOutlinesDrawn;
  const bool layout = params.bookletLayout == kBookletOn;
  const char* fold = params.fold == kBookletFold         ? "Fold"
                     : params.fold == kBookletFoldStaple ? "Fold-Staple"
                                                         : nullptr;
  if (!layout) return std::string("BookletCreation_") + (fold ? fold : "None") + ".gif";
  std::string name = "BookletCreation_Booklet";
  if (fold) name += std::string("-") + fold;
  if (outlines) name += "-Outlines";
  return name + ".gif";
}

// The three steps run in order and stop at the first failure: the force flag, the stock
// dictionary, then its size entry. A stock size without the flag is therefore not reported.
bool ReadBookletNewPageSize(const print::Ticket* ticket, std::int32_t* size) {
  const cf::Dictionary* stock = nullptr;
  return ReadTicketTrue(ticket, kBookletForceNewSizeKey) &&
         ticket->getDictionary(kJobLevelStockKey, &stock) == noErr &&
         GetCFIndexFromCFDictionary(stock, kStockSizeKey, size);
}
