// The Paper/Output panel's operations: its state's life, and the controls the first Open
// builds and later Opens and Closes take down and put back.
#include "paperoutput/paper_output.h"

#include <ctime>
#include <new>

#include "controls/text_view.h"
#include "paperoutput/paper_output_private.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "stock/separators.h"
#include "stock/stock_summary.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

namespace {

constexpr OSType kPaperOutputCreator = FourCC("Oshl");
// Used both when the first Open sets up the layout's own summary views and when a later Open makes
// new ones, so the text keeps its size from one Open to the next.
constexpr double kSummaryFontSize = 9;
// Seconds from 1 January 1904 to 1 January 1970.
constexpr std::int64_t kSeconds1904To1970 = 2082844800;
constexpr std::int64_t kOneDay = 86400;

// The cast checks nothing. A null handle comes out as a null pointer, which each operation tests
// before it touches the state.
PaperOutputContext* Context(print::PMPDEContext context) {
  return static_cast<PaperOutputContext*>(context);
}

// Now on the local clock, in seconds since 1904.
std::int64_t LocalSecondsSince1904() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  long offset = 0;
  // tm_gmtoff is the number of seconds east of UTC with daylight saving included, so adding it
  // turns the UTC count into a reading of the local clock. At time 0 with an offset of 3600 the
  // result is 2082848400. If localtime_r fails the offset stays 0 and the result is UTC.
  if (localtime_r(&now, &local)) offset = local.tm_gmtoff;
  return static_cast<std::int64_t>(now) + offset + kSeconds1904To1970;
}

// The signature and the number together identify a view. A null pane gives null, so a lookup can
// be made before there is a pane.
toolkit::View* Find(toolkit::View* pane, std::int32_t id) {
  return pane ? pane->findByID({kPaperOutputSignature, id}) : nullptr;
}

// A read-only summary view at bounds inside the pane, as Open makes them again.
toolkit::View* CreateSummaryView(PaperOutputContext* context, const toolkit::Rect& bounds,
                                 std::int32_t id) {
  toolkit::View* pane = context->controls.pane;
  if (!pane || !pane->window()) return nullptr;
  toolkit::View* view = nullptr;
  if (CreateYASTControl(pane->window(), bounds, &view) != noErr) return nullptr;
  // The new view already exists in the window at this point, so a failed embed must dispose of it.
  // The caller gets either a view that sits in the pane or null, never a loose one.
  if (toolkit::EmbedView(view, pane) != noErr) {
    DisposeViewAndContents(view);
    return nullptr;
  }
  // The replacement did not come from the layout and has no identity of its own, so it takes the
  // ID of the view it stands in for.
  view->setControlID({kPaperOutputSignature, id});
  (void)SetupTextViewControl(view, kSummaryFontSize);
  return view;
}

// True at the first key the printer's options hold; the keys after it are not looked up. An empty
// list gives false.
bool AnyFeature(std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    if (getInstalledFeature(key)) return true;
  return false;
}

// Step 1 of the first Open: the view groups of the layout, stacked into the pane.
void LoadGroups(PaperOutputContext* context) {
  toolkit::View* pane = context->controls.pane;
  toolkit::Window* templateWindow = nullptr;
  if (LoadWindowFromLayout(context->bundle, kPaperOutputLayout, kPaperOutputWindow,
                           &templateWindow) != noErr)
    return;
  // The order of this list is the order of the groups in the pane, as each append starts from the
  // offset the one before it left. The closing group must therefore be pushed last.
  std::vector<std::int32_t> groups = {kJobTypeGroupID, kPaperGroupID, kTwoSidedGroupID,
                                      kDestinationGroupID};
  // Stapler and puncher are recorded before the layout is chosen, so both flags are also set on a
  // printer with a booklet folder, where their own groups are not loaded.
  context->hasStapler = AnyFeature({"SingleStapleKey", "DualStapleKey", "MultipleStapleKey"});
  context->hasPuncher =
      AnyFeature({"GenericPunchKey", "DualPunchKey", "TriplePunchKey", "QuadruplePunchKey"});
  // With a booklet folder a single finishing menu group takes the place of the separate staple and
  // punch groups. Without one, each of those two appears only if its hardware is installed, so a
  // printer with just a puncher gets the punch group alone.
  if (getInstalledFeature("BookletFoldKey")) {
    context->hasBookletFolder = 1;
    groups.push_back(kFinishingMenuGroupID);
  } else {
    if (context->hasStapler) groups.push_back(kStapleGroupID);
    if (context->hasPuncher) groups.push_back(kPunchGroupID);
  }
  groups.push_back(kClosingGroupID);
  float offset = 0;
  // The first group that fails ends the stacking, and the groups after it are not tried. What was
  // appended before it stays in the pane.
  for (std::int32_t group : groups)
    if (AppendViewFromWindowAndUnpack(pane, templateWindow, {kPaperOutputSignature, group},
                                      &offset) != noErr)
      break;
  // The template window only supplies views, so it is disposed of after the loop, whether the loop
  // ran to its end or broke off.
  toolkit::DisposeWindow(templateWindow);
}

// Must run after LoadGroups, since it searches the pane for what was put there. A control whose
// group was not loaded, such as the staple popup beside a finishing menu, is null from here on.
void FindControls(PaperOutputControls* c) {
  toolkit::View* pane = c->pane;
  c->jobTypePopup = Find(pane, kJobTypePopupID);
  c->setupButton = Find(pane, kSetupButtonID);
  c->jobTypePicture = Find(pane, kJobTypePictureID);
  c->paperSummary = Find(pane, kPaperSummaryID);
  c->stockMenuButton = Find(pane, kStockMenuButtonID);
  c->stockPicture = Find(pane, kStockPictureID);
  c->twoSidedLabel = Find(pane, kTwoSidedLabelID);
  c->twoSidedPopup = Find(pane, kTwoSidedPopupID);
  c->twoSidedPicture = Find(pane, kTwoSidedPictureID);
  c->colorLabel = Find(pane, kColorLabelID);
  c->colorPopup = Find(pane, kColorPopupID);
  c->colorPicture = Find(pane, kColorPictureID);
  c->destinationPopup = Find(pane, kDestinationPopupID);
  c->finishingLabel = Find(pane, kFinishingLabelID);
  c->finishingMenuButton = Find(pane, kFinishingMenuButtonID);
  c->finishingPicture = Find(pane, kFinishingPictureID);
  c->stapleLabel = Find(pane, kStapleLabelID);
  c->staplePopup = Find(pane, kStaplePopupID);
  c->staplePicture = Find(pane, kStaplePictureID);
  c->punchLabel = Find(pane, kPunchLabelID);
  c->punchPopup = Find(pane, kPunchPopupID);
  c->punchPicture = Find(pane, kPunchPictureID);
  c->finishingSummary = Find(pane, kFinishingSummaryID);
}

void SetLabels(PaperOutputContext* context) {
  static const struct {
    std::int32_t id;
    const char* key;
  } kLabels[] = {
      {kJobTypeLabelID, "Job Type:"},
      {kPaperSummaryLabelID, "Paper Summary:"},
      {kTwoSidedLabelID, "Two Sided Printing:"},
      {kColorLabelID, "Output Color:"},
      {kStapleLabelID, "Stapling:"},
      {kPunchLabelID, "Hole Punch:"},
      {kDestinationLabelID, "Output Destination:"},
      {kFinishingLabelID, "Finishing Label"},
  };
  for (const auto& label : kLabels)
    SetLocalizedStaticText(context->bundle, label.key, Find(context->controls.pane, label.id));
}

void InstallHandlers(PaperOutputContext* context) {
  PaperOutputControls& c = context->controls;
  (void)toolkit::InstallEventHandler(c.pane, pdeShellPaperOutputEventHandler,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlHit},
                                      {toolkit::kEventClassCommand, toolkit::kEventCommandProcess}},
                                     context, &context->eventHandler);
  // The stock picture is not in this list; it is handed to the stock menu through the binding's
  // pictureControl instead.
  for (toolkit::View* picture : {c.jobTypePicture, c.twoSidedPicture, c.finishingPicture,
                                 c.staplePicture, c.punchPicture, c.colorPicture}) {
    toolkit::EventHandlerRef ref = 0;
    // Only handlers that were really installed are kept, so Terminate can remove everything in the
    // list without checking it.
    if (picture &&
        toolkit::InstallEventHandler(picture, pdeShellPaperOutputDrawIconEventHandler,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlDraw}},
                                     context, &ref) == noErr)
      context->pictureHandlers.push_back(ref);
  }
}

// Builds the controls once in the panel's life. Views are loaded first, then looked up, then
// filled, because each step uses the pointers the one before it produced; the event handlers come
// last, when the controls are complete.
void FirstOpen(PaperOutputContext* context) {
  // Set before any step that can fail, so a layout that does not load is not tried again: the next
  // Open goes to LaterOpen.
  context->opened = 1;
  PaperOutputControls& c = context->controls;
  LoadGroups(context);
  FindControls(&c);
  SetLabels(context);

  if (c.jobTypePopup) {
    PopulatePopupButtonFromMap(context->bundle, c.jobTypePopup, JobTypeMap, kJobContextJob,
                               kJobTypeCommand);
    // The value can be selected only once the menu has its items, so filling comes before
    // selecting here and for the popups below.
    SetPopupButtonToTicketValue(c.jobTypePopup, context->jobType);
  }
  (void)PPDFillPopupWithChoices(c.twoSidedPopup, PPDGetCurrent(), "Duplex", false);
  ShowTwoSided(context);
  (void)PPDFillPopupWithChoices(c.colorPopup, PPDGetCurrent(), "OBColorMode", true);
  SetPopupButtonToTicketValue(c.colorPopup, context->outputColor);
  (void)PPDFillPopupWithChoices(c.destinationPopup, PPDGetCurrent(), "OutputBin", true);
  SetPopupButtonToTicketValue(c.destinationPopup, context->outputBin);

  BuildFinishingControls(context);
  MarkFinishingMenu(context);
  UpdateSetupButton(context);

  // The text views are set up before ShowPaperSummary and FillFinishingSummary put text into them.
  for (toolkit::View* summary : {c.paperSummary, c.finishingSummary})
    if (summary) (void)SetupTextViewControl(summary, kSummaryFontSize);
  ShowPaperSummary(context);

  StockMenuBinding& binding = context->stockMenuBinding;
  binding.bundle = context->bundle;
  // A borrowed pointer: the context owns the stock. Code that puts another Stock object into
  // jobLevelStock must also update the binding, or the menu keeps pointing at the deleted one.
  binding.stock = context->jobLevelStock.get();
  binding.dialogMode = 1;
  binding.context = kJobContextJob;
  binding.summaryControl = c.paperSummary;
  binding.pictureControl = c.stockPicture;
  if (InitializeStockMenuButton(c.stockMenuButton, &binding) == noErr) {
    // Remembers that the binding was initialized, as Terminate finalizes it only in that case.
    context->stockMenuReady = 1;
    // The two extra items are appended after the stock menu has been initialized, so they follow
    // whatever items it already holds.
    if (toolkit::Menu* menu = c.stockMenuButton ? c.stockMenuButton->menu() : nullptr) {
      menu->appendItem(LocalizedText(context->bundle, "Covers Menu Option"), kCoversCommand);
      menu->appendItem(LocalizedText(context->bundle, "Separators Option"), kSeparatorsCommand);
    }
  }
  FillFinishingSummary(context);
  InstallHandlers(context);
}

// Puts back only what Close takes down, the two summary views. The popups, pictures and handlers
// of the first Open are still in place and are not built again.
void LaterOpen(PaperOutputContext* context) {
  PaperOutputControls& c = context->controls;
  // The null test keeps a second Open without a Close between from laying another view over the
  // one that is there.
  if (!c.paperSummary)
    c.paperSummary = CreateSummaryView(context, context->paperSummaryBounds, kPaperSummaryID);
  if (!c.finishingSummary)
    c.finishingSummary =
        CreateSummaryView(context, context->finishingSummaryBounds, kFinishingSummaryID);
  ShowPaperSummary(context);
  // Close set this pointer to null, and the view is a new object, so the stock menu must be told
  // where to write again.
  context->stockMenuBinding.summaryControl = c.paperSummary;
  FillFinishingSummary(context);
  if (c.finishingSummary) c.finishingSummary->redraw();
  if (c.stockPicture) c.stockPicture->redraw();
}

// ---- The seven operations

OSStatus PaperOutputPrologue(print::PMPDEContext* out, OSType* creator, const cf::String** kind,
                             const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
  if (!out) return kPMInvalidPDEContext;
  // The plain allocation failure is turned into an error code, so no exception from this new
  // crosses into the print dialog. The context passes to the caller as an opaque handle and lives
  // until Terminate deletes it.
  auto* context = new (std::nothrow) PaperOutputContext;
  if (!context) return kPMInvalidPDEContext;
  context->bundle = cf::Bundle::GetWithIdentifier(kOmbrelFeaturesBundleID);
  context->savedJobName = cf::String::Create("");
  context->finishingCustom = cf::String::Create("");
  // Gives the panel a complete stock from the start, before any ticket has been read.
  context->jobLevelStock = std::make_unique<Stock>();
  DefaultStock(*context->jobLevelStock, kJobContextJob);
  // Because the count is on the local clock, 86400 seconds more is the same time of day tomorrow,
  // even when daylight saving changes in between.
  context->delayedPrintTime = LocalSecondsSince1904() + kOneDay;
  context->jobTypeDictionary = cf::MutableDictionary::Create();
  // The context keeps its own reference to the title, since the call below is lent only the bare
  // pointer.
  context->title = CopyPanelTitle(context->bundle, "PaperOutput");
  *out = context;
  AnswerPanelPrologue(kPaperOutputCreator, context->title.get(), creator, kind, title, maxH, maxV);
  return noErr;
}

OSStatus PaperOutputInitialize(print::PMPDEContext panel, print::PMPDEFlags*, print::PMPDERef,
                               print::ControlRef pane, print::PMPrintSession session) {
  PaperOutputContext* context = Context(panel);
  if (!context || !session) return kPMInvalidPDEContext;
  context->controls.pane = pane;
  // A null pane is accepted here. The window is then null too, and Open builds nothing.
  context->window = pane ? pane->window() : nullptr;
  context->session = session;
  print::Ticket* ticket = nullptr;
  if (GetTicketFromSession(session, print::kPMPrintSettingsTicketName, &ticket) == noErr &&
      ticket) {
    // The ticket only lends the string, so Retained takes a reference of the panel's own. Without
    // a name in the ticket the bundle's word for "Unknown" is used, and without a bundle the
    // English word. If there is no ticket at all, the empty name from Prologue stays.
    const cf::String* name = nullptr;
    if (ticket->getString("com.apple.print.JobInfo.PMJobName", &name) == noErr)
      context->savedJobName = cf::Ref<const cf::String>::Retained(name);
    else if (context->bundle)
      context->savedJobName = context->bundle->copyLocalizedString("Unknown", "", "Localizable");
    else
      context->savedJobName = cf::String::Create("Unknown");
  }
  return SyncPaperOutputFromTicket(context);
}

OSStatus PaperOutputSync(print::PMPDEContext panel, print::PMPrintSession session,
                         std::uint8_t reinitialize) {
  PaperOutputContext* context = Context(panel);
  if (!context || !session) return print::kPMInvalidPrintSession;
  context->session = session;
  // The flag sets the direction: nonzero reads the ticket into the panel and replaces its state,
  // zero writes the panel's state to the ticket.
  return reinitialize ? SyncPaperOutputFromTicket(context) : SyncPaperOutputToTicket(context);
}

OSStatus PaperOutputGetSummaryText(print::PMPDEContext panel, const cf::Array**,
                                   const cf::Array**) {
  // The panel shows its summaries itself; the print dialog's summary gets nothing.
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

OSStatus PaperOutputOpen(print::PMPDEContext panel) {
  PaperOutputContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  if (!context->opened) {
    // Returns without setting opened, so an Open that comes once there is a pane still does the
    // full first build.
    if (!context->controls.pane) return noErr;
    FirstOpen(context);
  } else {
    LaterOpen(context);
  }
  return noErr;
}

OSStatus PaperOutputClose(print::PMPDEContext panel) {
  PaperOutputContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  PaperOutputControls& c = context->controls;
  // The stock menu must not write into the view that goes now.
  context->stockMenuBinding.summaryControl = nullptr;
  if (c.paperSummary) {
    // The bounds must be read before the view is disposed of, as LaterOpen places the new view by
    // them. The exchange clears the member, which is how LaterOpen knows that a view is needed.
    context->paperSummaryBounds = c.paperSummary->bounds();
    DisposeViewAndContents(std::exchange(c.paperSummary, nullptr));
  }
  if (c.finishingSummary) {
    context->finishingSummaryBounds = c.finishingSummary->bounds();
    DisposeViewAndContents(std::exchange(c.finishingSummary, nullptr));
  }
  return noErr;
}

OSStatus PaperOutputTerminate(print::PMPDEContext panel, OSStatus) {
  PaperOutputContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  // The binding is a member of the context and the handlers carry a pointer to it, so all of them
  // must be let go before the delete below.
  if (context->stockMenuReady) FinalizeStockMenuButton(&context->stockMenuBinding);
  (void)toolkit::RemoveEventHandler(context->eventHandler);
  for (toolkit::EventHandlerRef ref : context->pictureHandlers)
    (void)toolkit::RemoveEventHandler(ref);
  delete context;
  return noErr;
}

// What the shell's Print check needs of the panel.
void ReadJobState(print::PMPDEContext panel, PaperOutputJobState* state) {
  const PaperOutputContext* context = Context(panel);
  if (!context || !state) return;
  state->jobType = context->jobType;
  // Lent, not retained: the pointer is good only as long as the context keeps this passcode.
  state->securePasscode = context->securePasscode.get();
  // A list that was never made counts as no recipients.
  state->faxRecipientCount = context->faxRecipients ? context->faxRecipients->count() : 0;
}

// The fax setup the shell's Print check opens for a fax without recipients.
void RunFaxSetupForPrint(print::PMPDEContext panel) {
  if (PaperOutputContext* context = Context(panel)) RunLANFaxSetup(context);
}

}  // namespace

bool JobTypeHasSetup(std::int32_t jobType) {
  switch (jobType) {
    case kJobTypeSaved:
    case 4:
    case kJobTypeFax:
    case kJobTypeSecure:
    case kJobTypeDelayed:
    case kJobTypeBackgroundForm:
      return true;
    default:
      return false;
  }
}

// Looks only at the current jobType, so it has to be called again after each change of that field.
void UpdateSetupButton(PaperOutputContext* context) {
  SetViewEnabled(context->controls.setupButton, JobTypeHasSetup(context->jobType),
                 /*redraw=*/false);
}

void ShowPaperSummary(PaperOutputContext* context) {
  toolkit::View* view = context->controls.paperSummary;
  if (!view) return;
  (void)ShowStockSummary(context->bundle, view, context->jobLevelStock.get(), kJobContextJob);
  // The separator line is added only for transparencies, and after the stock summary, because it
  // is appended to the text already in the view.
  if (context->jobLevelStock && context->jobLevelStock->type() == kTransparencyStockType)
    (void)AppendSeparatorSummary(view, context->bundle, context->separatorType,
                                 context->separatorStock.get());
}

// Reads the whole text of the view, adds one line and writes it all back, so calling it twice
// without a fresh summary shows the line twice. Separator types other than blank and printed, and
// a tray without a text, leave the view alone and still count as success.
OSStatus AppendSeparatorSummary(toolkit::View* view, const cf::Bundle* bundle,
                                std::int32_t separatorType, const Stock* separatorStock) {
  if (!view || !bundle) return paramErr;
  if (separatorType != kSeparatorsBlank && separatorType != kSeparatorsPrinted) return noErr;
  const char* choice =
      separatorStock ? PPDChoiceForTicketValue(kSeparatorsSourceKeyword, separatorStock->source())
                     : nullptr;
  cf::Ref<cf::String> tray = PPDCopyChoiceText(PPDGetCurrent(), kSeparatorsSourceKeyword, choice);
  if (!tray) return noErr;
  // With the localized words "Separators" and ":" and the tray text "Tray 2", the line reads "-
  // Separators:Tray 2". No space is put in after the colon, so one must come from the localized
  // string.
  const std::string line =
      "- " + LocalizedText(bundle, "Separators") + LocalizedText(bundle, ":") + tray->str();
  std::string text;
  const cf::String* current = nullptr;
  if (YASTControlGetData(view, kYASTControlAllUnicodeTextTag, sizeof current, &current) == noErr &&
      current) {
    // The string received through the data call is ours to release, so its characters are copied
    // out first.
    text = current->str();
    cf::Release(current);
  } else {
    text = view->text();
  }
  const cf::Ref<cf::String> joined = cf::String::Create(text + "\n" + line);
  if (!joined) return noErr;
  // A view with its own text view data is updated through the summary function; any other takes
  // the text directly.
  if (YASTControlGetVars(view)) return UpdateSummaryTextView(view, joined.get());
  view->setText(joined->view());
  return noErr;
}

void ShowTwoSided(PaperOutputContext* context) {
  toolkit::View* popup = context->controls.twoSidedPopup;
  if (!popup) return;
  if (context->bookletLayout == 1) {
    // A booklet is two-sided on the long edge: what the popup shows is what is written,
    // also when the ticket read last said otherwise.
    context->duplex = 2;
    SetPopupButtonToTicketValue(popup, 2);
    popup->disable();
  } else {
    // Also undoes the lock once the booklet is turned off. The duplex value from before the
    // booklet was not kept, so the popup then stands at 2 until something changes it.
    SetPopupButtonToTicketValue(popup, context->duplex);
    popup->enable();
  }
}

// A job type without a picture gives an empty string, not null, so the result can always be read
// as a string.
const char* JobTypePictureName(std::int32_t jobType) {
  switch (jobType) {
    case kJobTypeNormal:
      return "JobType_NormalPrint.gif";
    case kJobTypeHold:
      return "JobType_HoldJob.gif";
    case kJobTypeSaved:
      return "JobType_SavedJob.gif";
    case kJobTypeFax:
      return "JobType_Fax.gif";
    case kJobTypeSecure:
      return "JobType_SecurePrint.gif";
    case kJobTypeDelayed:
      return "JobType_DelayPrint.gif";
    case kJobTypeSampleSet:
      return "JobType_SampleSet.gif";
    case kJobTypeBackgroundForm:
      return "JobType_BackgroundForm.gif";
    default:
      return "";
  }
}

// The booklet layout outranks duplex, in step with ShowTwoSided: layout 1 with duplex 1 still
// gives the two-sided picture, while layout 0 with duplex 3 gives the flip picture.
const char* TwoSidedPictureName(std::int32_t bookletLayout, std::int32_t duplex) {
  if (bookletLayout == 1) return "2SidedPrinting_2Sided.gif";
  switch (duplex) {
    case 1:
      return "2SidedPrinting_1Sided.gif";
    case 2:
      return "2SidedPrinting_2Sided.gif";
    case 3:
      return "2SidedPrinting_2SidedFlip.gif";
    default:
      return "";
  }
}

// Every value other than 1 and 2 gets the third picture, so unlike the two functions above this
// one has no empty result.
const char* OutputColorPictureName(std::int32_t outputColor) {
  if (outputColor == 2) return "OutputColor_Color.gif";
  if (outputColor == 1) return "OutputColor_BlackandWhite.gif";
  return "OutputColor_PrnDef.gif";
}

OSStatus GetPaperOutputPanelInterface(PanelInterface*** holder) {
  // The panel's functions have internal linkage, so the shell can reach them only through these
  // two registrations and the table below.
  SetPaperOutputJobStateReader(ReadJobState);
  SetPaperOutputFaxSetupRunner(RunFaxSetupForPrint);
  // The braces zero the table, so an entry that is not assigned below is null rather than garbage.
  PanelInterface operations{};
  operations.Prologue = PaperOutputPrologue;
  operations.Initialize = PaperOutputInitialize;
  operations.Sync = PaperOutputSync;
  operations.GetSummaryText = PaperOutputGetSummaryText;
  operations.Open = PaperOutputOpen;
  operations.Close = PaperOutputClose;
  operations.Terminate = PaperOutputTerminate;
  return MakePanelInterface(operations, holder);
}
