// A small printer dialog extension for pdehost's scenario tests: one pane built from its
// layout, with a panel chooser, a popup, a passcode field, a check box, a button that
// asks a question and one that opens help. Sync writes what the controls hold.
#include <memory>
#include <string>

#include "platform/print/pde.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"

namespace {

// The code is a complete plug-in that a print dialog can load: the factory returns a static
// instance, QueryInterface hands out the table of callbacks, and the host drives the pane through
// them. Prologue allocates a Context that is passed back to the later callbacks, Initialize builds
// the pane and installs the event handler, and Terminate removes the handler and frees the
// Context. In between, PaneEvents reacts to the controls and Sync moves values between the
// controls and the ticket. Initialize must have succeeded before Sync, because the controls are
// looked up through the pane it stores.
constexpr char kBundleID[] = "com.ombrel.test.scenario";
constexpr char kClient[] = "com.ombrel.test";
constexpr OSType kSig = FourCC("Scen");
// The scenario tests spell these keys out as literals, so a key renamed here must be renamed there
// as well.
constexpr char kJobTypeKey[] = "com.ombrel.test.JobType";
constexpr char kPasscodeKey[] = "com.ombrel.test.Passcode";
constexpr char kStapleKey[] = "com.ombrel.test.Staple";
constexpr char kAnswerKey[] = "com.ombrel.test.CheckAnswer";
constexpr char kOpenedKey[] = "com.ombrel.test.Opened";

// State of one open dialog, created in Prologue and deleted in Terminate. The event handler holds
// a plain pointer to it.
struct Context {
  const cf::Bundle* bundle = nullptr;
  toolkit::View* pane = nullptr;
  // Zero means that no handler is installed, which Terminate checks before removing it.
  toolkit::EventHandlerRef handler = 0;
  // Empty until the alert has been answered; Sync then leaves the key out of the ticket.
  std::string answer;  // the button pressed in the Check alert
  int opened = 0;
};

// Gives null before Initialize has stored the pane. Callers use the result directly, so the ids
// they pass must exist in the layout.
toolkit::View* Find(Context* c, std::int32_t id) {
  return c->pane ? c->pane->findByID({kSig, id}) : nullptr;
}

// Returns noErr for what it has dealt with and eventNotHandledErr for the rest, so that other
// handlers can still act on it.
OSStatus PaneEvents(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data) {
  auto* c = static_cast<Context*>(data);
  if (e->eventClass == toolkit::kEventClassControl && e->control == Find(c, 2)) {
    // The panel chooser: one of the two panels is shown.
    const bool job = e->control->value() == 1;
    // Exactly one panel is visible after each hit: value 1 shows view 3 and hides view 4, any
    // other value does the reverse.
    Find(c, 3)->setVisible(job);
    Find(c, 4)->setVisible(!job);
    return noErr;
  }
  if (e->eventClass != toolkit::kEventClassCommand) return toolkit::eventNotHandledErr;
  if (e->command == FourCC("Chek")) {
    // With "1234" in the field the alert says that the passcode has 4 digits.
    const std::string digits = std::to_string(Find(c, 11)->text().size());
    int pressed = 0;
    if (toolkit::RunStandardAlert(toolkit::AlertType::kCaution, "Check the passcode",
                                  "The passcode has " + digits + " digits.", "Keep", "Clear", "",
                                  &pressed) != noErr)
      return noErr;
    // Any button other than OK counts as Clear. If the alert could not be run, the code above has
    // already returned and the earlier answer stands.
    c->answer = pressed == toolkit::kAlertStdAlertOKButton ? "Keep" : "Clear";
    // The field is emptied at once, so a later Sync writes an empty passcode unless a new one is
    // typed.
    if (c->answer == "Clear") Find(c, 11)->setText("");
    return noErr;
  }
  if (e->command == FourCC("Hlp1")) return DisplayHelp(c->bundle, "pane.html", "passcode");
  return toolkit::eventNotHandledErr;
}

OSStatus Prologue(print::PMPDEContext* context, OSType* creator, const cf::String** kind,
                  const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
  // Static, so the pointer handed out as the kind stays valid after the call. The title has no
  // such owner, and its reference is given up with leak().
  static cf::Ref<cf::String> sKind = cf::String::Create("com.ombrel.test.scenariokind");
  *context = new Context;
  *creator = kSig;
  *kind = sKind.get();
  *title = cf::String::Create("Scenario Test").leak();
  *maxH = 440;
  *maxV = 260;
  return noErr;
}

OSStatus Initialize(print::PMPDEContext context, print::PMPDEFlags*, print::PMPDERef,
                    print::ControlRef pane, print::PMPrintSession) {
  auto* c = static_cast<Context*>(context);
  c->bundle = cf::Bundle::GetWithIdentifier(kBundleID);
  // Fails before anything is built when the bundle is not loaded under its identifier or the host
  // gives no pane.
  if (!c->bundle || !pane) return paramErr;
  (void)toolkit::RegisterHelpBook(c->bundle);
  toolkit::LayoutRef layout;
  if (OSStatus err = toolkit::CreateLayoutReferenceWithBundle(c->bundle, "ScenarioPane", &layout))
    return err;
  toolkit::Window* templ = nullptr;
  if (OSStatus err = toolkit::CreateWindowFromLayout(*layout, "Pane", &templ)) return err;
  float offset = 0;
  const OSStatus err = AppendViewFromWindowAndUnpack(pane, templ, {kSig, 1}, &offset);
  // The window only served to carry the view out of the layout. It is disposed of before the error
  // is looked at, so a failed move does not leave it behind.
  toolkit::DisposeWindow(templ);
  if (err) return err;
  c->pane = pane;
  // The handler gets the Context as its data and is kept in it, so that Terminate can remove it
  // before the Context goes away.
  return toolkit::InstallEventHandler(
      pane, PaneEvents,
      {{toolkit::kEventClassControl, toolkit::kEventControlHit},
       {toolkit::kEventClassCommand, toolkit::kEventCommandProcess}},
      c, &c->handler);
}

// A nonzero reinitialize copies from the ticket to the controls, zero copies from the controls to
// the ticket.
OSStatus Sync(print::PMPDEContext context, print::PMPrintSession session,
              std::uint8_t reinitialize) {
  auto* c = static_cast<Context*>(context);
  print::Ticket* ticket = nullptr;
  if (OSStatus err = GetTicketFromSession(session, print::kPMPrintSettingsTicketName, &ticket))
    return err;
  if (!ticket) return paramErr;
  if (reinitialize) {
    std::int32_t jobType = 0;
    // A ticket without the key leaves the popup as it is and is no error. The job type is the only
    // value read back.
    if (ticket->getSInt32(kJobTypeKey, &jobType) == noErr)
      (void)SetPopupButtonToTicketValue(Find(c, 10), jobType);
    return noErr;
  }
  // The popup's ticket value is stored, not its position in the menu. The first write that fails
  // stops those after it, and its error is returned.
  OSStatus err =
      ticket->setSInt32(kClient, kJobTypeKey, GetPopupButtonTicketValue(Find(c, 10)), false);
  if (!err) err = ticket->setString(kClient, kPasscodeKey, Find(c, 11)->text(), false);
  if (!err) err = ticket->setBoolean(kClient, kStapleKey, Find(c, 20)->value() == 1, false);
  if (!err) err = ticket->setSInt32(kClient, kOpenedKey, c->opened, false);
  if (!err && !c->answer.empty()) err = ticket->setString(kClient, kAnswerKey, c->answer, false);
  return err;
}

OSStatus Open(print::PMPDEContext context) {
  ++static_cast<Context*>(context)->opened;
  return noErr;
}

OSStatus Close(print::PMPDEContext) {
  return noErr;
}

// The handler must go first, since an event arriving after the delete would reach freed memory.
OSStatus Terminate(print::PMPDEContext context, OSStatus) {
  auto* c = static_cast<Context*>(context);
  if (c->handler) (void)toolkit::RemoveEventHandler(c->handler);
  delete c;
  return noErr;
}

// The interface is a static object, so no references are counted, and Release only clears the
// caller's pointer.
OSStatus Retain(print::PlugInIntf*) {
  return noErr;
}
OSStatus Release(print::PlugInIntf** interface) {
  *interface = nullptr;
  return noErr;
}
OSStatus GetAPIVersion(print::PlugInIntf*, print::PMPlugInAPIVersion* version) {
  *version = {1, 0, 1, 0};
  return noErr;
}

// The entries are matched by position, so their order must follow the table's declaration, with
// the unused slot after Sync kept as nullptr.
print::PlugInIntfVTable gTable = {Retain, Release, GetAPIVersion, Prologue, Initialize,
                                  Sync,   nullptr, Open,          Close,    Terminate};
print::PlugInIntf gInterface = {&gTable, 1};

// Answers for the dialog extension interface alone; any other id yields a null pointer and
// E_NOINTERFACE.
print::HRESULT QueryInterface(void*, cf::CFUUIDBytes iid, void** interface) {
  auto requested = cf::UUID::CreateFromBytes(iid);
  auto extension = cf::UUID::CreateFromString(print::kPMPDEInterfaceID);
  *interface = cf::Equal(requested.get(), extension.get()) ? &gInterface : nullptr;
  return *interface ? print::S_OK : print::E_NOINTERFACE;
}
// Fills both the add-reference and the release slot. The count stays at 1 because the instance is
// never freed.
print::ULONG One(void*) {
  return 1;
}

print::IUnknownVTbl gUnknown = {nullptr, QueryInterface, One, One};
// A COM-style caller expects a pointer to an object whose first member is the function table,
// hence this wrapper.
struct Instance {
  print::IUnknownVTbl* table;
} gInstance = {&gUnknown};

}  // namespace

// C linkage and default visibility keep the name findable in the loaded library. Each call returns
// the same instance.
extern "C" __attribute__((visibility("default"))) void* ScenarioTestFactory(const void*,
                                                                            const cf::UUID*) {
  return &gInstance;
}
