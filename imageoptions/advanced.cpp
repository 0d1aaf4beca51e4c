// The Advanced panel's operations, its ticket entries and its controls.
#include "imageoptions/advanced.h"

#include <new>

#include "imageoptions/about.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

namespace {

constexpr OSType kAdvancedCreator = FourCC("OPDE");
// Each keyword serves three times: to read the ticket, to write it and to fill the popup. All
// three must use the same one, or a popup would offer choices of one option and store them under
// another.
constexpr char kBannerKeyword[] = "JCLBanner";
constexpr char kRequestOffsetKeyword[] = "Jog";
constexpr char kFeedEdgeKeyword[] = "OBFeedEdge";
// The About button's distance from the pane's left and bottom edges.
constexpr double kAboutButtonInset = 8;

// The dialog hands back the pointer that AdvancedPrologue gave it. A null stays null through the
// cast, so the operations test the result.
AdvancedContext* Context(print::PMPDEContext context) {
  return static_cast<AdvancedContext*>(context);
}

toolkit::View* Find(toolkit::View* pane, std::int32_t id) {
  return pane ? pane->findByID({kAdvancedSignature, id}) : nullptr;
}

// Copies the context's values into the popups. FirstOpen calls it again after SyncFromTicket has
// done so, because the first sync, from AdvancedInitialize, comes before the popups have been
// looked up.
void ShowState(AdvancedContext* context) {
  // The PPD's popups may have nothing to show (a printer without the option).
  if (context->bannerPopup) SetPopupButtonToTicketValue(context->bannerPopup, context->bannerSheet);
  if (context->requestOffsetPopup)
    SetPopupButtonToTicketValue(context->requestOffsetPopup, context->requestOffset);
  SetPopupButtonToTicketValue(context->bookletOrderPopup, context->bookletOrder);
  SetPopupButtonToTicketValue(context->feedEdgePopup, context->feedEdge);
  if (context->pane) context->pane->redraw();
}

OSStatus SyncFromTicket(AdvancedContext* context, print::Ticket* ticket) {
  std::int32_t order = kBookletLeftToRight;
  // The default is set again after a failed read, whatever the call left in the variable.
  if (ticket->getSInt32(kAdvancedBookletOrderKey, &order) != noErr) order = kBookletLeftToRight;
  context->bookletOrder = order;
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kBannerKeyword, &context->bannerSheet);
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kRequestOffsetKeyword,
                                      &context->requestOffset);
  PPDGetTicketValueForChoiceOrDefault(context->ppd, ticket, kFeedEdgeKeyword, &context->feedEdge);
  ShowState(context);
  return noErr;
}

OSStatus SyncToTicket(AdvancedContext* context, print::Ticket* ticket) {
  // A number of the CFIndex type is read through the pointer as a long, so the value is first put
  // in a variable of that width. If no number can be made, the ticket keeps the entry it had.
  const long order = context->bookletOrder;
  const cf::Ref<cf::Number> number = cf::Number::Create(cf::kCFNumberCFIndexType, &order);
  if (number)
    (void)ticket->setValue(kAdvancedClient, kAdvancedBookletOrderKey, number.get(), false);
  // A printer without one of these options gets no choice for it.
  (void)PPDSetCurrentChoiceForTicketValue(context->ppd, ticket, kBannerKeyword,
                                          context->bannerSheet);
  (void)PPDSetCurrentChoiceForTicketValue(context->ppd, ticket, kRequestOffsetKeyword,
                                          context->requestOffset);
  (void)PPDSetCurrentChoiceForTicketValue(context->ppd, ticket, kFeedEdgeKeyword,
                                          context->feedEdge);
  return noErr;
}

// Every hit goes on to the dialog as well; the ticket waits for the next Sync.
OSStatus AdvancedEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* context = static_cast<AdvancedContext*>(userData);
  if (!context || !event || !event->control) return toolkit::eventNotHandledErr;
  // The hit control is known to be non-null here, so a popup missing from the pane, whose pointer
  // is null, can never match. A pick only changes the context: a later Sync that writes puts it in
  // the ticket, while one that reads first replaces it with the ticket's value.
  toolkit::View* hit = event->control;
  if (hit == context->bookletOrderPopup)
    context->bookletOrder = GetPopupButtonTicketValue(hit);
  else if (hit == context->bannerPopup)
    context->bannerSheet = GetPopupButtonTicketValue(hit);
  else if (hit == context->requestOffsetPopup)
    context->requestOffset = GetPopupButtonTicketValue(hit);
  else if (hit == context->feedEdgePopup)
    context->feedEdge = GetPopupButtonTicketValue(hit);
  else if (hit == context->aboutButton)
    RunModalAboutDialog(context->bundle);
  return toolkit::eventNotHandledErr;
}

// Sets the text before fitting the label, and holds the right edge, so a longer translation grows
// to the left.
void SetLabel(const cf::Bundle* bundle, const char* key, toolkit::View* label) {
  if (!label) return;
  SetLocalizedStaticText(bundle, key, label);
  (void)SetControlBestRect(label, kBestRectKeepRight, nullptr, nullptr);
}

void FirstOpen(AdvancedContext* context) {
  // Set before anything can fail, so a missing layout is not tried again: AdvancedOpen refuses the
  // next call.
  context->opened = 1;
  toolkit::View* pane = context->pane;
  toolkit::Window* templateWindow = nullptr;
  // Without its layout the panel stays empty; the dialog goes on.
  if (LoadWindowFromLayout(context->bundle, kAdvancedLayout, kAdvancedWindow, &templateWindow) !=
      noErr)
    return;
  // The same offset is passed to every append, starting at 0, so each call continues from where
  // the one before left it. The first failure ends the loop, and the groups after it are absent
  // from the pane.
  float offset = 0;
  for (std::int32_t group : {kBookletOrderGroupID, kBannerGroupID, kRequestOffsetGroupID,
                             kFeedEdgeGroupID, kAboutGroupID})
    if (AppendViewFromWindowAndUnpack(pane, templateWindow, {kAdvancedSignature, group}, &offset) !=
        noErr)
      break;
  // The template window is needed only as the source of the groups. The lookups below therefore
  // search the pane, and give null for a view whose group was not added.
  toolkit::DisposeWindow(templateWindow);

  context->bookletOrderLabel = Find(pane, kBookletOrderLabelID);
  context->bookletOrderPopup = Find(pane, kBookletOrderPopupID);
  context->bannerLabel = Find(pane, kBannerLabelID);
  context->bannerPopup = Find(pane, kBannerPopupID);
  context->requestOffsetLabel = Find(pane, kRequestOffsetLabelID);
  context->requestOffsetPopup = Find(pane, kRequestOffsetPopupID);
  context->feedEdgeLabel = Find(pane, kFeedEdgeLabelID);
  context->feedEdgePopup = Find(pane, kFeedEdgePopupID);
  context->aboutButton = Find(pane, kAboutButtonID);

  SetLabel(context->bundle, "Booklet Image Order", context->bookletOrderLabel);
  SetLabel(context->bundle, "Banner Sheet", context->bannerLabel);
  SetLabel(context->bundle, "Request Offset", context->requestOffsetLabel);
  SetLabel(context->bundle, "Bypass Feed Edge Label", context->feedEdgeLabel);
  if (toolkit::View* about = context->aboutButton) {
    SetLocalizedControlTitle(context->bundle, "About", about);
    (void)SetControlBestRect(about, 0, nullptr, nullptr);
    // Places the button by its final height, so this must follow the fitting above. In a pane with
    // x 0 and bottom 300, a button 20 high goes to x = 0 + 8 = 8 and y = 300 - 8 - 20 = 272.
    const toolkit::Rect area = pane->bounds();
    toolkit::Rect bounds = about->bounds();
    bounds.x = area.x + kAboutButtonInset;
    bounds.y = area.bottom() - kAboutButtonInset - bounds.height;
    about->setBounds(bounds);
  }
  if (context->bookletOrderPopup)
    PopulatePopupButtonFromMap(context->bundle, context->bookletOrderPopup, BookletLayoutOrderMap,
                               kJobContextJob, 0);
  (void)PPDFillPopupWithChoices(context->bannerPopup, context->ppd, kBannerKeyword, false);
  (void)PPDFillPopupWithChoices(context->requestOffsetPopup, context->ppd, kRequestOffsetKeyword,
                                false);
  (void)PPDFillPopupWithChoices(context->feedEdgePopup, context->ppd, kFeedEdgeKeyword, false);
  // Comes after the popups are filled, because a value can be selected only among items that are
  // there.
  ShowState(context);
  (void)toolkit::InstallEventHandler(pane, AdvancedEventHandler,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlHit}},
                                     context, &context->eventHandler);
}

// ---- The seven operations

OSStatus AdvancedPrologue(print::PMPDEContext* out, OSType* creator, const cf::String** kind,
                          const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
  if (!out) return kPMInvalidPDEContext;
  // A failed allocation becomes an error code for the dialog instead of an exception passing
  // through the panel interface.
  auto* context = new (std::nothrow) AdvancedContext;
  if (!context) return kPMInvalidPDEContext;
  context->bundle = cf::Bundle::GetWithIdentifier(kOmbrelFeaturesBundleID);
  // The context holds the reference to the title, because the answer below is given only the bare
  // pointer; AdvancedTerminate lets go of it.
  context->title = CopyPanelTitle(context->bundle, "Advanced");
  *out = context;
  AnswerPanelPrologue(kAdvancedCreator, context->title.get(), creator, kind, title, maxH, maxV);
  return noErr;
}

// A non-zero reinitialize reads the ticket into the context and the popups; zero writes the
// context to the ticket. Without a ticket, the error of the lookup is returned and neither side
// changes.
OSStatus AdvancedSync(print::PMPDEContext panel, print::PMPrintSession session,
                      std::uint8_t reinitialize) {
  AdvancedContext* context = Context(panel);
  if (!context || !session) return print::kPMInvalidPrintSession;
  OSStatus err = noErr;
  print::Ticket* ticket = GetPrintSettingsTicket(session, &err);
  if (!ticket) return err;
  return reinitialize ? SyncFromTicket(context, ticket) : SyncToTicket(context, ticket);
}

OSStatus AdvancedInitialize(print::PMPDEContext panel, print::PMPDEFlags*, print::PMPDERef,
                            print::ControlRef pane, print::PMPrintSession session) {
  AdvancedContext* context = Context(panel);
  if (!context || !session) return kPMInvalidPDEContext;
  // The pane and the PPD must be stored before the sync, which looks up the choices in that PPD.
  // The 1 makes it read the ticket; the controls themselves are built later, by AdvancedOpen.
  context->pane = pane;
  context->ppd = PPDGetCurrent();
  return AdvancedSync(panel, session, 1);
}

// The panel offers no summary. Both results are set to null even when the context is missing, so
// the caller never reads an unset pointer.
OSStatus AdvancedGetSummaryText(print::PMPDEContext panel, const cf::Array** titles,
                                const cf::Array** values) {
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

OSStatus AdvancedOpen(print::PMPDEContext panel) {
  AdvancedContext* context = Context(panel);
  // The controls are built once, and a second open is answered with an error. Without a pane the
  // flag stays clear, so a later call is still accepted.
  if (!context || context->opened) return kPMInvalidPDEContext;
  if (context->pane) FirstOpen(context);
  return noErr;
}

// Releases nothing: the controls, the handler and the opened flag stay until AdvancedTerminate.
OSStatus AdvancedClose(print::PMPDEContext panel) {
  return Context(panel) ? noErr : kPMInvalidPDEContext;
}

// The event handler goes first, since its user data is the context deleted here; a hit arriving
// after the delete would use freed memory.
OSStatus AdvancedTerminate(print::PMPDEContext panel, OSStatus) {
  AdvancedContext* context = Context(panel);
  if (!context) return kPMInvalidPDEContext;
  (void)toolkit::RemoveEventHandler(context->eventHandler);
  context->title.reset();
  delete context;
  return noErr;
}

}  // namespace

OSStatus GetAdvancedPanelInterface(PanelInterface*** holder) {
  // The braces clear the whole table first, so an operation not assigned below would not hold a
  // stray pointer.
  PanelInterface operations{};
  operations.Prologue = AdvancedPrologue;
  operations.Initialize = AdvancedInitialize;
  operations.Sync = AdvancedSync;
  operations.GetSummaryText = AdvancedGetSummaryText;
  operations.Open = AdvancedOpen;
  operations.Close = AdvancedClose;
  operations.Terminate = AdvancedTerminate;
  return MakePanelInterface(operations, holder);
}
