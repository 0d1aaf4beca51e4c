// The Accounting panel's context and the functions its operations, its event handler
// and its prompt dialog share. Private to the accounting library.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "accounting/accounting.h"
#include "controls/image_import.h"
#include "platform/cf/bundle.h"
#include "platform/cf/character_set.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/view.h"

// Control signature and IDs of the "AccountingGR" layout.
inline constexpr OSType kAccountingSignature = FourCC("OPDE");
inline constexpr std::int32_t kPanelViewID = 100;
inline constexpr std::int32_t kSystemLabelID = 200;
inline constexpr std::int32_t kSystemPopupID = 201;
inline constexpr std::int32_t kStatusIconID = 202;
inline constexpr std::int32_t kPromptRadioID = 300;
inline constexpr std::int32_t kMaskUserID = 301;
inline constexpr std::int32_t kMaskAccountID = 302;
inline constexpr std::int32_t kDefaultCodesRadioID = 400;
inline constexpr std::int32_t kCodesGroupID = 500;
inline constexpr std::int32_t kNoAccountingTextID = 501;
inline constexpr std::int32_t kOKButtonID = 1;
inline constexpr std::int32_t kCancelButtonID = 2;

inline constexpr char kAccountingLayout[] = "AccountingGR";
inline constexpr char kPanelWindow[] = "Panel";

// Where the context is used: the panel in the print dialog, or the prompt dialog.
inline constexpr std::int32_t kPanelMode = 1;
inline constexpr std::int32_t kPromptMode = 2;

// Results of the prompt dialog.
inline constexpr std::int16_t kPromptOK = 1;
inline constexpr std::int16_t kPromptCancel = 2;

struct AccountingControls {
  toolkit::View* systemLabel = nullptr;
  toolkit::View* systemPopup = nullptr;
  toolkit::View* statusIcon = nullptr;
  toolkit::View* promptRadio = nullptr;
  toolkit::View* maskUser = nullptr;
  toolkit::View* maskAccount = nullptr;
  toolkit::View* defaultCodesRadio = nullptr;
  std::array<toolkit::View*, kAccountingCodeCount> labels{};
  std::array<toolkit::View*, kAccountingCodeCount> fields{};
  toolkit::View* ok = nullptr;
  toolkit::View* cancel = nullptr;
  toolkit::View* codesGroup = nullptr;
  toolkit::View* noAccountingText = nullptr;
};

// One code: its text and whether the context holds one at all (from the ticket, the
// panel's fields or the prompt). A code the context does not hold is never written, so
// the ticket keeps what it had.
struct AccountingCodeValue {
  std::string text;
  bool held = false;
  std::uint32_t state = 0;  // the input state of its field
};

struct AccountingContext {
  const cf::Bundle* bundle = nullptr;  // not owned
  cf::Ref<const cf::String> title;
  print::PMPrintSession session = nullptr;  // not owned
  toolkit::View* parentPane = nullptr;
  toolkit::View* panelView = nullptr;
  toolkit::Window* window = nullptr;  // the print dialog's window, or the prompt window
  bool opened = false;
  // The installations of the one event handler; 0 when not installed. The print
  // dialog's default button outlives the panel, so its installation is removed too.
  toolkit::EventHandlerRef panelHandler = 0;
  toolkit::EventHandlerRef defaultButtonHandler = 0;
  toolkit::EventHandlerRef windowHandler = 0;
  toolkit::View* defaultButton = nullptr;
  std::int16_t dialogResult = 0;
  std::int32_t mode = kPanelMode;
  std::unique_ptr<ImageImportManager> imageManager;
  AccountingControls controls;
  std::int32_t system = kAccountingNone;
  std::int32_t promptEveryJob = 1;
  std::int32_t maskUserID = 1;
  std::int32_t maskAccountID = 1;
  std::array<AccountingCodeValue, kAccountingCodeCount> codes{};
};

// The handler of every installation (panel view, default button, prompt window).
OSStatus AccountingEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                                void* userData);

// Finds the controls in container, gives them their texts, sizes and limits, swaps the
// masked ID fields for password fields in the prompt, and fills them from the context.
void BuildAccountingControls(AccountingContext* context, toolkit::View* container);
// Shows the context in the controls (once the panel has been opened) and applies the
// enabling rules.
void FillAccountingControls(AccountingContext* context);
// Reads the controls into the context: the system, the prompt flag, then the mask flags
// (prompt on) or the codes the system sends (prompt off, or the prompt dialog).
void ReadAccountingControls(AccountingContext* context);
// Holds the text of each field of a code the context's system sends in the context, so it
// comes back when the fields are emptied or refilled for another system or prompt.
void HoldTypedCodes(AccountingContext* context);
// Enables, shows and hides the controls for the context's state.
void ApplyAccountingEnabling(AccountingContext* context);
// Checks the codes in the fields, with an alert for the first fault. True when they
// may be printed.
bool ValidateAccountingCodes(AccountingContext* context);
// Runs the prompt dialog of the context's system; the panel's context takes the typed
// codes on OK, and the dialog's result.
void RunModalAccountingPrompt(AccountingContext* panel);

// Sync's two directions over the print-settings ticket.
void ReadAccountingTicket(AccountingContext* context, const print::Ticket& ticket);
void WriteAccountingTicket(const AccountingContext* context, print::Ticket* ticket);

// The field limits of a code.
struct AccountingCodeLimits {
  std::int32_t minimum, maximum;
  bool passcode;
};
AccountingCodeLimits LimitsOfCode(AccountingCode code);
// The characters every code field takes (printable ASCII). Borrowed, static.
const cf::CharacterSet* AccountingCodeCharacters();
