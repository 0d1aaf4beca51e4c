// The panel shell's state, shared by its operations, its event handler and its ticket
// writes. Private to the shell.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/image_import.h"
#include "platform/cf/bundle.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/view.h"
#include "shell/panel_shell.h"

// One loaded panel.
struct PanelEntry {
  PanelInterface table{};                 // the shell's own copy
  print::PMPDEContext context = nullptr;  // made by the panel's Prologue
  cf::Ref<const cf::String> title;        // owned
  cf::Ref<const cf::String> kind;         // owned
  toolkit::View* pane = nullptr;          // made by Initialize; owned by the dialog's window
  std::int32_t number = 0;                // from 1, without gaps
  std::string entryPoint;                 // the name it was loaded by
  bool initialized = false;               // its Initialize ran
};

// The facts about the computer the shell writes with every ticket: asked of the system
// once per dialog session, at the first write, as they do not change while the dialog is
// open.
struct ClientFacts {
  bool read = false;
  std::optional<std::string> userName;
  std::optional<std::string> computerName;  // only a name the controller can read
  std::optional<std::string> ipAddress;
};

struct PDEShellContext {
  bool opened = false;
  const cf::Bundle* bundle = nullptr;  // not owned
  cf::Ref<const cf::String> title;
  print::PMPrintSession session = nullptr;  // not owned
  std::vector<PanelEntry> panels;
  toolkit::View* parentPane = nullptr;
  toolkit::View* shellView = nullptr;
  toolkit::View* panelPopup = nullptr;
  toolkit::View* coverView = nullptr;
  toolkit::View* panelArea = nullptr;
  toolkit::View* defaultButton = nullptr;
  toolkit::View* cancelButton = nullptr;
  std::int16_t panelCount = 0;
  std::unique_ptr<ImageImportManager> imageManager;  // for the bundle's resources folder
  // The installed handlers; 0 when not installed.
  toolkit::EventHandlerRef shellViewHandler = 0;
  toolkit::EventHandlerRef windowHandler = 0;
  toolkit::EventHandlerRef defaultButtonHandler = 0;
  toolkit::EventHandlerRef cancelButtonHandler = 0;
  bool layoutLoaded = false;
  // Initialize got past the printer check and set the panels up.
  bool initialized = false;
  ClientFacts facts;
};

// Process-wide, unguarded: everything runs on the dialog's main thread.
extern PDEShellContext* gContext;
extern const cf::Bundle* gBundle;
extern std::int32_t gCurrentPanel;
extern std::int32_t lastTabIndex;

// Control signatures and IDs of the shell's layout.
inline constexpr OSType kShellSignature = FourCC("Oshl");
inline constexpr OSType kPanePaneSignature = FourCC("OSgb");
inline constexpr std::int32_t kShellViewID = 10;
inline constexpr std::int32_t kCoverViewID = 15;
inline constexpr std::int32_t kPanelPopupID = 16;
inline constexpr std::int32_t kPanelAreaID = 17;
inline constexpr std::int32_t kPreviousButtonID = 1966;
inline constexpr std::int32_t kNextButtonID = 1967;
inline constexpr FourCharCode kNextPanelCommand = FourCC("OFup");
inline constexpr FourCharCode kPreviousPanelCommand = FourCC("OFdn");

// The panel with that number shows; the panel shown last writes the ticket first and
// every other panel re-reads it.
void selectPanel(std::int32_t number, PDEShellContext* context);
// One panel further or back, wrapping; the popup follows.
void SelectNextPanel(PDEShellContext* context);
void SelectPreviousPanel(PDEShellContext* context);

// The shell's handler for every installation.
OSStatus pdeShellEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                              void* userData);

// Writes the client and controller information into the session's print-settings ticket;
// nothing when the session has none. The facts are read into *facts the first time.
void WriteClientInformation(print::PMPrintSession session, ClientFacts* facts);

// The printer check of Initialize: the current PPD must be the maker's. On success the
// installed options are loaded. False when there is no PPD or it names another maker.
bool CheckPrinterAndLoadOptions();
// Terminate's counterpart: closes the current PPD and unloads the installed options.
void ReleasePrinter();
