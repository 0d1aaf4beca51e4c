// Test panels for the shell's tests: four panels under the built-in panels' entry-point
// names, linked with the shell into a test copy of the features bundle. Never shipped.
//
// Every panel logs its operations ("PaperOutput.Sync(0)") and writes its name under
// "com.ombrel.print.TestLastWriter" on every writing Sync, so the sync order shows in the
// ticket. The Paper/Output stand-in has a job-type popup ('Test'/1) and a passcode field
// ('Test'/2) and keeps both in the ticket. Environment switches, read at each entry
// point: OMBREL_TEST_PANELS_MISSING (entry points that hand out no table) and
// OMBREL_TEST_PANELS_FAILING (entry points whose Prologue fails), both comma lists.
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/panel_shell.h"
#include "shell/plugin_frame.h"
#include "shell/ticket_access.h"
#include "shell/view_utilities.h"
#include "vocabulary/localization.h"
#include "vocabulary/setting_maps.h"

namespace {

constexpr char kJobTypeKey[] = "com.ombrel.print.TestJobType";
constexpr char kPasscodeKey[] = "com.ombrel.print.TestPasscode";
constexpr char kLastWriterKey[] = "com.ombrel.print.TestLastWriter";
constexpr char kClient[] = "com.ombrel.printingmanager";

// One log for the four panels, so the order of calls across panels can be read from it.
std::string gLog;

void Log(const std::string& line) {
  gLog += line + "\n";
}

// Both the list and the name are wrapped in commas, so only whole entries match: "A,BC" becomes
// ",A,BC,", which contains ",BC," but not ",B,". A space after a comma becomes part of the entry
// and prevents the match. An unset variable lists nothing.
bool Listed(const char* variable, const char* name) {
  const char* list = std::getenv(variable);
  if (!list) return false;
  const std::string text = std::string(",") + list + ",";
  return text.find(std::string(",") + name + ",") != std::string::npos;
}

// One panel's context: Prologue creates it, the other operations get it back as an untyped
// pointer, and Terminate deletes it. The view pointers are borrowed and not freed here. They stay
// null in panels without controls, so code that uses them checks first.
struct TestPanel {
  std::string name;
  toolkit::View* pane = nullptr;
  toolkit::View* jobTypePopup = nullptr;
  toolkit::View* passcodeField = nullptr;
  std::int32_t jobType = 1;
  cf::Ref<cf::String> passcode;
};

const cf::Bundle* Bundle() {
  return cf::Bundle::GetWithIdentifier(kOmbrelFeaturesBundleID);
}

// Null stands for any failure to get the settings ticket; Sync turns it into kPMInvalidTicket.
print::Ticket* Settings(print::PMPrintSession session) {
  print::Ticket* ticket = nullptr;
  if (GetTicketFromSession(session, print::kPMPrintSettingsTicketName, &ticket) != noErr)
    return nullptr;
  return ticket;
}

// What the controls show now, kept in the context as the real panel keeps it.
void TakeControls(TestPanel* panel) {
  // Without controls the values from the last reading Sync, or the defaults, stay in force.
  if (panel->jobTypePopup) panel->jobType = GetPopupButtonTicketValue(panel->jobTypePopup);
  // An empty field gives an empty string, not null, so the writing Sync has to test for both.
  if (panel->passcodeField) panel->passcode = cf::String::Create(panel->passcodeField->text());
}

// The name and title key are template arguments because Prologue runs before there is a context to
// tell it which panel it serves. Each pair of arguments gives a separate set of functions with the
// same signatures.
template <const char* kName, const char* kTitleKey>
struct Panel {
  static OSStatus Prologue(print::PMPDEContext* context, OSType* creator, const cf::String** kind,
                           const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
    Log(std::string(kName) + ".Prologue");
    // Only the name is given; the remaining members take their defaults. From here the context
    // pointer is the one handle on the object until Terminate.
    auto* panel = new TestPanel{kName};
    *context = panel;
    *creator = FourCC("Oshl");
    // The kind string is made once and lent to each caller, while the title is a new string per
    // call whose reference passes to the caller.
    static const cf::Ref<cf::String> ownKind = cf::String::Create(kOmbrelFeaturesKind);
    *kind = ownKind.get();
    *title = cf::String::Create(LocalizedText(Bundle(), kTitleKey)).leak();
    *maxH = *maxV = 0;
    return noErr;
  }
  static OSStatus FailingPrologue(print::PMPDEContext*, OSType*, const cf::String**,
                                  const cf::String**, std::uint32_t*, std::uint32_t*) {
    // Nothing is allocated and the out arguments are left alone, so after this failure there is no
    // context to terminate.
    Log(std::string(kName) + ".Prologue failed");
    return -1;
  }
  static OSStatus Initialize(print::PMPDEContext context, print::PMPDEFlags*, print::PMPDERef,
                             print::ControlRef pane, print::PMPrintSession) {
    auto* panel = static_cast<TestPanel*>(context);
    Log(panel->name + ".Initialize");
    panel->pane = pane;
    if (panel->name != "PaperOutput" || !pane) return noErr;
    toolkit::Window* window = pane->window();
    // View positions share the window's coordinates, so the pane's own origin is added: in a pane
    // at x = 20 the label starts at 40 and the popup at 130.
    const toolkit::Rect b = pane->bounds();
    toolkit::View* label = nullptr;
    if (toolkit::CreateView(window, pane, toolkit::ViewKind::kStaticText,
                            {b.x + 20, b.y + 20, 80, 20}, &label) == noErr)
      label->setText("Job Type:");
    if (toolkit::CreateView(window, pane, toolkit::ViewKind::kPopupButton,
                            {b.x + 110, b.y + 20, 200, 20}, &panel->jobTypePopup) == noErr) {
      panel->jobTypePopup->setControlID({FourCC("Test"), 1});
      // The menu must be filled before the first reading Sync, because a value can be selected
      // only if an item already carries it.
      PopulatePopupButtonFromMap(Bundle(), panel->jobTypePopup, JobTypeMap, 0, FourCC("Ojob"));
    }
    if (toolkit::CreateView(window, pane, toolkit::ViewKind::kStaticText,
                            {b.x + 20, b.y + 50, 80, 20}, &label) == noErr)
      label->setText("Passcode:");
    if (toolkit::CreateView(window, pane, toolkit::ViewKind::kEditText,
                            {b.x + 110, b.y + 50, 120, 22}, &panel->passcodeField) == noErr)
      panel->passcodeField->setControlID({FourCC("Test"), 2});
    return noErr;
  }
  // A non-zero reinitialize copies the ticket into the context and the controls; 0 copies the
  // controls into the context and the ticket.
  static OSStatus Sync(print::PMPDEContext context, print::PMPrintSession session,
                       std::uint8_t reinitialize) {
    auto* panel = static_cast<TestPanel*>(context);
    Log(panel->name + ".Sync(" + std::to_string(reinitialize) + ")");
    print::Ticket* ticket = Settings(session);
    // Checked in both directions and for each panel, so a session without print settings is an
    // error even for panels that would read nothing.
    if (!ticket) return print::kPMInvalidTicket;
    const bool paperOutput = panel->name == "PaperOutput";
    if (reinitialize) {
      if (!paperOutput) return noErr;
      // A ticket without a job type puts the panel back to 1 instead of keeping the value from an
      // earlier Sync.
      if (ticket->getSInt32(kJobTypeKey, &panel->jobType) != noErr) panel->jobType = 1;
      const cf::String* passcode = nullptr;
      // Cleared before the lookup, so a ticket without a passcode also empties the field below.
      panel->passcode.reset();
      if (ticket->getString(kPasscodeKey, &passcode) == noErr)
        panel->passcode = cf::String::Create(passcode->view());
      // If no item carries the value, the popup keeps its selection, and the next TakeControls
      // replaces jobType with what the popup shows.
      if (panel->jobTypePopup) SetPopupButtonToTicketValue(panel->jobTypePopup, panel->jobType);
      if (panel->passcodeField)
        panel->passcodeField->setText(panel->passcode ? panel->passcode->view() : "");
      return noErr;
    }
    (void)ticket->setString(kClient, kLastWriterKey, panel->name, false);
    if (!paperOutput) return noErr;
    // The controls are read right before writing, so edits made since the last Sync reach the
    // ticket.
    TakeControls(panel);
    (void)ticket->setSInt32(kClient, kJobTypeKey, panel->jobType, false);
    // An empty passcode removes the entry rather than storing "", so a later reading Sync finds
    // none. The result is ignored because there may be nothing to remove.
    if (panel->passcode && !panel->passcode->empty())
      (void)ticket->setString(kClient, kPasscodeKey, panel->passcode->view(), false);
    else
      (void)ticket->releaseItem(kPasscodeKey);
    return noErr;
  }
  static OSStatus GetSummaryText(print::PMPDEContext context, const cf::Array**,
                                 const cf::Array**) {
    Log(static_cast<TestPanel*>(context)->name + ".GetSummaryText");
    return noErr;
  }
  static OSStatus Open(print::PMPDEContext context) {
    Log(static_cast<TestPanel*>(context)->name + ".Open");
    return noErr;
  }
  static OSStatus Close(print::PMPDEContext context) {
    Log(static_cast<TestPanel*>(context)->name + ".Close");
    return noErr;
  }
  static OSStatus Terminate(print::PMPDEContext context, OSStatus) {
    auto* panel = static_cast<TestPanel*>(context);
    // The name belongs to the context, so the line is logged before the delete.
    Log(panel->name + ".Terminate");
    delete panel;
    return noErr;
  }

  // A missing panel still answers noErr, with a null holder, so the caller has to look at the
  // holder as well as the status.
  static OSStatus Entry(const char* entryPoint, PanelInterface*** holder) {
    if (Listed("OMBREL_TEST_PANELS_MISSING", entryPoint)) {
      *holder = nullptr;
      return noErr;
    }
    PanelInterface operations{};
    // The choice is made when the table is built. Changing the variable later has no effect on a
    // table already handed out.
    operations.Prologue =
        Listed("OMBREL_TEST_PANELS_FAILING", entryPoint) ? FailingPrologue : Prologue;
    operations.Initialize = Initialize;
    operations.Sync = Sync;
    operations.GetSummaryText = GetSummaryText;
    operations.Open = Open;
    operations.Close = Close;
    operations.Terminate = Terminate;
    return MakePanelInterface(operations, holder);
  }
};

// Named arrays, because a string literal cannot be a template argument. The titles are separate
// because they are localization keys: BookletWatermark is looked up as BookletWatermarkPanelTitle.
constexpr char kPaperOutput[] = "PaperOutput";
constexpr char kImageOptions[] = "ImageOptions";
constexpr char kLayout[] = "BookletWatermark";
constexpr char kAdvanced[] = "Advanced";
constexpr char kPaperOutputTitle[] = "PaperOutput";
constexpr char kImageOptionsTitle[] = "ImageOptions";
constexpr char kLayoutTitle[] = "BookletWatermarkPanelTitle";
constexpr char kAdvancedTitle[] = "Advanced";

// Logs which panel's context the shell hands the Print check, so a test sees that it
// never reads another panel as the Paper/Output panel.
void ReadJobState(print::PMPDEContext context, PaperOutputJobState* state) {
  // The cast holds for any of the four panels, since each Prologue stores a TestPanel. That is why
  // a wrong context shows up as a wrong name in the log and not as a crash.
  auto* panel = static_cast<TestPanel*>(context);
  Log("JobStateOf(" + panel->name + ")");
  // Refreshes the context first, so the state reflects what is on screen even if no writing Sync
  // has run.
  TakeControls(panel);
  state->jobType = panel->jobType;
  // Borrowed from the context: it is good until the next TakeControls or Sync replaces the
  // passcode, or Terminate deletes the panel.
  state->securePasscode = panel->passcode.get();
}

}  // namespace

OMBREL_EXPORT OSStatus GetPaperOutputPanelInterface(PanelInterface*** holder) {
  // Registered before Entry looks at the switches, so the reader is set even when this panel is
  // listed as missing or failing.
  SetPaperOutputJobStateReader(ReadJobState);
  return Panel<kPaperOutput, kPaperOutputTitle>::Entry("GetPaperOutputPanelInterface", holder);
}
OMBREL_EXPORT OSStatus GetImageOptionsPanelInterface(PanelInterface*** holder) {
  return Panel<kImageOptions, kImageOptionsTitle>::Entry("GetImageOptionsPanelInterface", holder);
}
OMBREL_EXPORT OSStatus GetBookletWatermarkPanelInterface(PanelInterface*** holder) {
  return Panel<kLayout, kLayoutTitle>::Entry("GetBookletWatermarkPanelInterface", holder);
}
OMBREL_EXPORT OSStatus GetAdvancedPanelInterface(PanelInterface*** holder) {
  return Panel<kAdvanced, kAdvancedTitle>::Entry("GetAdvancedPanelInterface", holder);
}

// The operations logged so far, one per line; the log is emptied by TestPanelsClearLog.
OMBREL_EXPORT const char* TestPanelsLog() {
  // The pointer is into gLog, so the next logged operation or a clear can invalidate it; copy the
  // text to keep it.
  return gLog.c_str();
}
OMBREL_EXPORT void TestPanelsClearLog() {
  gLog.clear();
}
