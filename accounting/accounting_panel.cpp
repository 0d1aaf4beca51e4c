// The Accounting panel: the extension's operations and its controls.
#include <new>

#include "accounting/accounting_private.h"
#include "controls/input_limit.h"
#include "shell/plugin_frame.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"
#include "vocabulary/setting_maps.h"

namespace {

// Runs the panel from prologue to terminate and moves the accounting choices between ticket,
// context and controls. The context is the store in the middle: a reinitializing Sync fills it
// from the ticket, FillAccountingControls shows it, ReadAccountingControls and HoldTypedCodes take
// the user's input back, and the other Sync writes it out. Initialize makes a first Sync before
// there are controls; Open then builds them and shows what was read. The routines that build,
// fill, read and enable the controls also serve the prompt dialog, where the context's mode and
// tests for absent controls make the difference.
constexpr std::uint32_t kPanelMaxH = 150;
constexpr std::uint32_t kPanelMaxV = 360;

// The label and field IDs of each code, in AccountingCode order.
constexpr std::int32_t kLabelIDs[kAccountingCodeCount] = {401, 403, 405, 407, 409};
constexpr std::int32_t kFieldIDs[kAccountingCodeCount] = {402, 404, 406, 408, 410};
// The labels of the ID fields in the panel (default codes) and in the prompt.
constexpr const char* kPanelLabelKeys[kAccountingCodeCount] = {
    "Default User ID:", "Passcode:", "Default Account ID:", "Default Billing ID:", "Passcode:"};
constexpr const char* kPromptLabelKeys[kAccountingCodeCount] = {
    "User ID:", "Passcode:", "Account ID:", "Billing ID:", "Passcode:"};

// The cast checks nothing: the pointer must be the one AccountingPrologue handed out. A null stays
// null, and the operations test for it.
AccountingContext* Context(print::PMPDEContext context) {
  return static_cast<AccountingContext*>(context);
}

// Made once and kept in a static, so AccountingPrologue can hand it out without a Retain, unlike
// the title, which belongs to a context that is deleted.
const cf::String* Kind() {
  static const cf::Ref<cf::String> kind = cf::String::Create(kAccountingKind);
  return kind.get();
}

// Null when the container is null or has no such control. The panel and the prompt windows share
// one set of IDs, so the code that uses the results has to accept absent controls.
toolkit::View* Find(toolkit::View* container, std::int32_t id) {
  return container ? container->findByID({kAccountingSignature, id}) : nullptr;
}

void SetShown(toolkit::View* view, bool shown) {
  if (view) view->setVisible(shown);
}

void SetValue(toolkit::View* view, std::int32_t value) {
  if (view) view->setValue(value);
}

// Titles keep their left edge as they grow or shrink to their text; a message keeps
// both edges and wraps.
void Title(const cf::Bundle* bundle, const char* key, toolkit::View* control,
           std::uint32_t edges = kBestRectKeepLeft) {
  if (!control) return;
  if (control->kind() == toolkit::ViewKind::kStaticText)
    SetLocalizedStaticText(bundle, key, control);
  else
    SetLocalizedControlTitle(bundle, key, control);
  (void)SetControlBestRect(control, edges | kBestRectKeepTop, nullptr, nullptr);
}

// Removes a handler installation, keeping the first error in *result.
void Remove(toolkit::EventHandlerRef* ref, OSStatus* result) {
  // An installation that was never made is skipped, and the reference is cleared after removal, so
  // a second call does nothing.
  if (!*ref) return;
  const OSStatus err = toolkit::RemoveEventHandler(*ref);
  if (result && *result == noErr) *result = err;
  *ref = 0;
}

// Halves toward zero, as the platform's integer rectangles divide.
double HalfDifference(double outer, double inner) {
  // The difference loses its fraction first and is then halved as an integer: 500 and 361 give 139
  // and then 69, while 355 and 360 give -5 and then -2.
  return static_cast<double>(static_cast<long>(outer - inner) / 2);
}

const std::vector<toolkit::EventTypeSpec>& PanelEvents() {
  // The draw event is there for the status icon. The list the prompt dialog installs for the same
  // handler leaves it out.
  static const std::vector<toolkit::EventTypeSpec> events = {
      {toolkit::kEventClassControl, toolkit::kEventControlHit},
      {toolkit::kEventClassControl, toolkit::kEventControlDraw},
      {kEventClassInputLimit, kEventInputEmpty},
      {kEventClassInputLimit, kEventInputTooShort},
      {kEventClassInputLimit, kEventInputLongEnough}};
  return events;
}

OSStatus AccountingPrologue(print::PMPDEContext* context, OSType* creator, const cf::String** kind,
                            const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
  // The shared prologue goes first, so its error returns before a context has been allocated.
  if (OSStatus err = OmbrelPDEProlog(context, creator, kind, title, maxH, maxV)) return err;
  if (!context) return kAccountingContextErr;
  auto* panel = new (std::nothrow) AccountingContext{};
  if (!panel) return kAccountingContextErr;
  panel->bundle = cf::Bundle::GetWithIdentifier(kAccountingBundleID);
  panel->title = cf::String::Create(LocalizedText(panel->bundle, "Accounting"));
  *context = panel;
  // The caller gets a reference of its own, because the context's title goes when
  // AccountingTerminate deletes the context.
  if (title) *title = static_cast<const cf::String*>(cf::Retain(panel->title.get()));
  if (maxH) *maxH = kPanelMaxH;
  if (maxV) *maxV = kPanelMaxV;
  if (kind) *kind = Kind();
  if (creator) *creator = FourCC("pde ");
  return noErr;
}

// Declared ahead because AccountingInitialize makes the first Sync itself.
OSStatus AccountingSync(print::PMPDEContext context, print::PMPrintSession session,
                        std::uint8_t reinitialize);

OSStatus AccountingInitialize(print::PMPDEContext context, print::PMPDEFlags* flags,
                              print::PMPDERef ref, print::ControlRef parentUserPane,
                              print::PMPrintSession session) {
  // An error of the shared initialization does not end the set-up: it is kept and returned last,
  // unless the first Sync fails, whose error then takes its place.
  const OSStatus result = OmbrelPDEInitialize(context, flags, ref, parentUserPane, session);
  AccountingContext* panel = Context(context);
  if (!panel) return kAccountingContextErr;
  panel->mode = kPanelMode;
  panel->parentPane = parentUserPane;
  panel->session = session;
  panel->window = parentUserPane ? parentUserPane->window() : nullptr;
  // The codes are checked, or asked for, when the user presses the dialog's Print.
  if (panel->window && !panel->defaultButtonHandler) {
    panel->defaultButton = panel->window->defaultButton();
    if (panel->defaultButton)
      (void)toolkit::InstallEventHandler(panel->defaultButton, AccountingEventHandler,
                                         {{toolkit::kEventClassControl, toolkit::kEventControlHit}},
                                         panel, &panel->defaultButtonHandler);
  }
  // Loads the ticket into the context only. The panel is not open yet at a first Initialize, so
  // the refill inside does nothing and AccountingOpen shows the values later.
  if (OSStatus err = AccountingSync(context, session, 1)) return err;
  return result;
}

OSStatus AccountingSync(print::PMPDEContext context, print::PMPrintSession session,
                        std::uint8_t reinitialize) {
  // Works in two directions: a nonzero reinitialize loads the ticket into the context and the
  // controls, zero stores the controls' values and the context in the ticket. A null context is
  // reported as an invalid session too.
  AccountingContext* panel = Context(context);
  if (!panel || !session) return print::kPMInvalidPrintSession;
  OSStatus err = noErr;
  print::Ticket* ticket = GetPrintSettingsTicket(session, &err);
  if (!ticket) return err;
  if (reinitialize) {
    ReadAccountingTicket(panel, *ticket);
    FillAccountingControls(panel);
    return noErr;
  }
  // Controls that were never built hold nothing to read: reading them would wipe the
  // codes the ticket brought.
  if (panel->opened && panel->promptEveryJob == 0) ReadAccountingControls(panel);
  // With prompt on the controls are not read, since the context is already current: the masks were
  // stored at their click, and the codes are those the prompt dialog left there.
  WriteAccountingTicket(panel, ticket);
  return noErr;
}

OSStatus AccountingGetSummaryText(print::PMPDEContext, const cf::Array** titles,
                                  const cf::Array** values) {
  // Reports no summary lines: both arrays come back null with noErr.
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  return noErr;
}

OSStatus AccountingOpen(print::PMPDEContext context) {
  const OSStatus result = OmbrelPDEOpen(context);
  AccountingContext* panel = Context(context);
  if (!panel) return kAccountingContextErr;
  // A second Open finds the controls built and leaves them alone, so texts are not reset and no
  // second handler is installed.
  if (panel->opened) return result;
  toolkit::Window* templateWindow = nullptr;
  if (OSStatus err =
          LoadWindowFromLayout(panel->bundle, kAccountingLayout, kPanelWindow, &templateWindow))
    return err;
  toolkit::View* view = nullptr;
  OSStatus err = toolkit::FindViewByID(templateWindow, {kAccountingSignature, kPanelViewID}, &view);
  // Without a parent pane there is nowhere to put the view. The error is only noted here, so that
  // the template window below is still disposed of.
  if (err == noErr && !panel->parentPane) err = paramErr;
  if (err == noErr) {
    // Centred across the top of the pane.
    const toolkit::Rect pane = panel->parentPane->bounds();
    const toolkit::Rect own = view->bounds();
    // In a pane 500 wide, a view 360 wide gets 70 on its left. A view wider than the pane would
    // get a negative offset and lose its left edge, so it starts at the pane's left instead.
    double dx = HalfDifference(pane.width, own.width);
    if (dx < 0) dx = 0;
    view->moveBy(pane.x + dx - own.x, pane.y - own.y);
    err = EmbedAndShowControl(view, panel->parentPane);
  }
  // The window was only a carrier for the layout. On success the view must have moved to the pane
  // before this, as it is used further on; on failure nothing of the window is kept.
  toolkit::DisposeWindow(templateWindow);
  if (err != noErr) return err;
  panel->panelView = view;
  if (!panel->imageManager && panel->bundle)
    panel->imageManager = std::make_unique<ImageImportManager>(panel->bundle->resourcesPath());
  // Set before the controls are built, because FillAccountingControls does nothing for a context
  // that is not open.
  panel->opened = true;
  BuildAccountingControls(panel, view);
  (void)toolkit::InstallEventHandler(view, AccountingEventHandler, PanelEvents(), panel,
                                     &panel->panelHandler);
  return result;
}

// Releases nothing: controls, handlers and context stay until AccountingTerminate, so codes
// already typed outlast a close.
OSStatus AccountingClose(print::PMPDEContext) {
  return noErr;
}

OSStatus AccountingTerminate(print::PMPDEContext context, OSStatus status) {
  // The shared termination's error has precedence. The removals below only replace a result that
  // is still noErr, and the clean-up runs to its end in either case.
  OSStatus result = OmbrelPDETerminate(context, status);
  AccountingContext* panel = Context(context);
  if (!panel) return kAccountingContextErr;
  // Both installations go: the print dialog's default button stays, and a click on it
  // after this (another printer in the same dialog) must not reach a freed context.
  Remove(&panel->panelHandler, &result);
  Remove(&panel->defaultButtonHandler, &result);
  panel->imageManager.reset();
  delete panel;
  return result;
}

}  // namespace

const print::PlugInIntfVTable* AccountingOperations() {
  // The position in the table is what identifies an operation, so the order must not change. The
  // first three slots stay null; the working operations fill slots 3 to 9.
  static const print::PlugInIntfVTable table = {
      nullptr,
      nullptr,
      nullptr,
      AccountingPrologue,
      AccountingInitialize,
      AccountingSync,
      AccountingGetSummaryText,
      AccountingOpen,
      AccountingClose,
      AccountingTerminate,
  };
  return &table;
}

void BuildAccountingControls(AccountingContext* context, toolkit::View* container) {
  AccountingControls& c = context->controls;
  const cf::Bundle* bundle = context->bundle;
  // The pointers are looked up anew for each container and belong to its views, so they are usable
  // only as long as those exist.
  c.systemLabel = Find(container, kSystemLabelID);
  c.systemPopup = Find(container, kSystemPopupID);
  c.statusIcon = Find(container, kStatusIconID);
  c.promptRadio = Find(container, kPromptRadioID);
  c.maskUser = Find(container, kMaskUserID);
  c.maskAccount = Find(container, kMaskAccountID);
  c.defaultCodesRadio = Find(container, kDefaultCodesRadioID);
  c.ok = Find(container, kOKButtonID);
  c.cancel = Find(container, kCancelButtonID);
  c.codesGroup = Find(container, kCodesGroupID);
  c.noAccountingText = Find(container, kNoAccountingTextID);

  Title(bundle, "Accounting System", c.systemLabel);
  if (c.systemPopup)
    (void)PopulatePopupButtonFromMap(bundle, c.systemPopup, AccountingSystemMap, kJobContextJob, 0);
  Title(bundle, "Prompt for Every Job", c.promptRadio);
  Title(bundle, "Mask User ID", c.maskUser);
  Title(bundle, "Mask Account ID", c.maskAccount);
  Title(bundle, "Use Default Accounting Codes", c.defaultCodesRadio);
  Title(bundle, "OK Command", c.ok);
  Title(bundle, "Cancel Command", c.cancel);
  Title(bundle, "No Accounting Message", c.noAccountingText,
        kBestRectKeepLeft | kBestRectKeepRight);

  const bool prompt = context->mode == kPromptMode;
  for (int i = 0; i < kAccountingCodeCount; ++i) {
    const auto code = static_cast<AccountingCode>(i);
    c.labels[i] = Find(container, kLabelIDs[i]);
    c.fields[i] = Find(container, kFieldIDs[i]);
    Title(bundle, prompt ? kPromptLabelKeys[i] : kPanelLabelKeys[i], c.labels[i]);
    toolkit::View* field = c.fields[i];
    if (!field) continue;
    const AccountingCodeLimits limits = LimitsOfCode(code);
    // A masked ID becomes a password field in the prompt; passcodes always are.
    const bool masked = limits.passcode ||
                        (prompt && code == kUserIDCode && context->maskUserID != 0) ||
                        (prompt && code == kAccountIDCode && context->maskAccountID != 0);
    // In the panel a masked user ID stays readable: with maskUserID 1 its field hides the text in
    // the prompt dialog only.
    const std::uint8_t password = masked ? 1 : 0;
    (void)field->setData(toolkit::kControlEditTextPasswordTag, std::span(&password, 1));
    // Uses the same limits and character set as AccountingInputStateForText, so what the field
    // accepts while typing agrees with what is checked at Print.
    LimitInputLengthAndCharacters(field, limits.minimum, limits.maximum,
                                  AccountingCodeCharacters());
  }
  FillAccountingControls(context);
}

void FillAccountingControls(AccountingContext* context) {
  if (!context->opened) return;
  AccountingControls& c = context->controls;
  if (c.systemPopup) (void)SetPopupButtonToTicketValue(c.systemPopup, context->system);
  if (c.statusIcon) c.statusIcon->redraw();
  // With no accounting the radios, checkboxes and fields keep what they show, as the group holding
  // the codes is about to be hidden. The context keeps its codes for a later change of system.
  if (context->system != kAccountingNone) {
    const bool prompt = context->promptEveryJob != 0;
    SetValue(c.promptRadio, prompt ? 1 : 0);
    SetValue(c.defaultCodesRadio, prompt ? 0 : 1);
    // The checkboxes show 0 while default codes are in use, but the context keeps the real choice
    // and shows it again once prompt is on.
    SetValue(c.maskUser, prompt ? context->maskUserID : 0);
    SetValue(c.maskAccount, prompt ? context->maskAccountID : 0);
    for (int i = 0; i < kAccountingCodeCount; ++i) {
      const auto code = static_cast<AccountingCode>(i);
      AccountingCodeValue& value = context->codes[i];
      // A code that is not shown has its field emptied, never its text in the context, so
      // switching the system or the prompt back brings it up again.
      const bool shown = !prompt && AccountingSystemUsesCode(context->system, code);
      // One branch is a temporary, so the expression yields a new string in both cases, and the
      // const reference keeps it alive to the end of the loop body.
      const std::string& text = shown ? value.text : std::string();
      if (c.fields[i]) c.fields[i]->setText(text);
      // The state follows the field's minimum, so a stored passcode of three
      // characters is as short as a typed one.
      value.state = AccountingInputStateForText(code, text);
    }
  }
  ApplyAccountingEnabling(context);
}

void ReadAccountingControls(AccountingContext* context) {
  AccountingControls& c = context->controls;
  if (c.systemPopup) {
    const std::int32_t system = GetPopupButtonTicketValue(c.systemPopup);
    if (IsAccountingSystem(system)) context->system = system;
  }
  // Nothing further is read without a system, so the prompt choice, masks and codes stay as they
  // were.
  if (context->system == kAccountingNone) return;
  if (c.promptRadio) context->promptEveryJob = c.promptRadio->value() != 0 ? 1 : 0;
  // The masks are read only while prompt is on. With default codes FillAccountingControls shows
  // them as 0, and reading that back would erase the user's choice. The prompt dialog skips this
  // branch and goes on to its codes.
  if (context->mode == kPanelMode && context->promptEveryJob != 0) {
    if (c.maskUser) context->maskUserID = c.maskUser->value() != 0 ? 1 : 0;
    if (c.maskAccount) context->maskAccountID = c.maskAccount->value() != 0 ? 1 : 0;
    return;
  }
  // Only the codes the system sends: the fields of the others were emptied for the
  // system shown, and what the user typed for them before stays in the context.
  HoldTypedCodes(context);
}

// Uses the context's current system to pick the fields, so it must run while that is still the
// system on display. An emptied field counts as held, so its code is later written as empty text
// instead of leaving the old entry.
void HoldTypedCodes(AccountingContext* context) {
  AccountingControls& c = context->controls;
  for (int i = 0; i < kAccountingCodeCount; ++i) {
    if (!c.fields[i] || !AccountingSystemUsesCode(context->system, static_cast<AccountingCode>(i)))
      continue;
    context->codes[i].text = c.fields[i]->text();
    context->codes[i].held = true;
  }
}

void ApplyAccountingEnabling(AccountingContext* context) {
  AccountingControls& c = context->controls;
  const bool none = context->system == kAccountingNone;
  SetShown(c.codesGroup, !none);
  SetShown(c.noAccountingText, none);
  // Codes can be typed in the prompt dialog, or in the panel while prompt is off. In the panel
  // with prompt on every code field is disabled.
  const bool entered =
      context->mode == kPromptMode || (context->mode == kPanelMode && context->promptEveryJob == 0);
  for (int i = 0; i < kAccountingCodeCount; ++i) {
    const auto code = static_cast<AccountingCode>(i);
    bool enabled = entered && AccountingSystemUsesCode(context->system, code);
    if (LimitsOfCode(code).passcode) {
      // A passcode is of use only with its ID. With kAccountingUserOnly and an empty user ID only
      // the ID field is enabled; once the ID is valid the passcode follows. The choice between two
      // IDs covers all passcodes, as only these two codes have the passcode limit.
      const int id = code == kUserPasscodeCode ? kUserIDCode : kBillingIDCode;
      enabled = enabled && context->codes[id].state == kEventInputLongEnough;
    }
    SetViewEnabled(c.labels[i], enabled, /*redraw=*/false);
    SetViewEnabled(c.fields[i], enabled, /*redraw=*/false);
  }
  // Masking concerns only the prompt dialog, so the checkboxes can be used just when a system is
  // chosen and prompt is on.
  const bool masks = !none && context->promptEveryJob != 0;
  SetViewEnabled(c.maskUser, masks, /*redraw=*/false);
  SetViewEnabled(c.maskAccount, masks, /*redraw=*/false);
}
