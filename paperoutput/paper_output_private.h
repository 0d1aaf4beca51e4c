// What the Paper/Output panel's own files share: the ticket sync, the event handlers,
// the summary refresh, and the places where finishing and the job-type dialogs join in.
#pragma once

#include <string>

#include "paperoutput/finishing.h"
#include "paperoutput/paper_output.h"

// The client of the panel's ticket entries, and the one of the booklet's size, gutter
// and creep entries.
inline constexpr char kPaperOutputClient[] = "com.ombrel.printingmanager";
inline constexpr char kBookletClient[] = "B";

// Sync in each direction; the ticket lookup's error is returned unchanged, a session
// without a print-settings ticket gives print::kPMInvalidTicket.
[[nodiscard]] OSStatus SyncPaperOutputFromTicket(PaperOutputContext* context);
[[nodiscard]] OSStatus SyncPaperOutputToTicket(PaperOutputContext* context);

// Shows the job-level stock in the paper summary view, with the separators line for
// transparency stock. Nothing while the view does not exist.
void ShowPaperSummary(PaperOutputContext* context);
// The Setup button follows the job type.
void UpdateSetupButton(PaperOutputContext* context);

// The panel's handler for control hits and commands, and the picture handler.
OSStatus pdeShellPaperOutputEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                                         void* userData);
OSStatus pdeShellPaperOutputDrawIconEventHandler(toolkit::EventHandlerCallRef next,
                                                 toolkit::Event* event, void* userData);

// Finishing: its controls, built from the installed finisher by the first Open, menu
// marks, summary and pictures (the state and its ticket entries: finishing.h).
void BuildFinishingControls(PaperOutputContext* context);
void MarkFinishingMenu(PaperOutputContext* context);
void FillFinishingSummary(PaperOutputContext* context);
// The picture of a finishing picture view; empty for none.
std::string FinishingPictureName(const PaperOutputContext* context, const toolkit::View* picture);
// A control hit or command of the finishing controls; false when it is not one of them.
// A command from a menu (may be null) takes the value of its item.
bool HandleFinishingControlHit(PaperOutputContext* context, toolkit::View* control);
bool HandleFinishingCommand(PaperOutputContext* context, FourCharCode command,
                            const toolkit::Menu* menu, std::uint32_t item);
// Booklet creation: the booklet dialog on the state, and what its answer implies.
void RunBookletCreation(PaperOutputContext* context);

// The dialog that completes the job type (secure, delayed, saved job, LAN fax); nothing
// for a job type without one.
void RunJobTypeSetup(PaperOutputContext* context);
// The fax setup on the panel's fax options and recipients, both made empty first when
// absent.
void RunLANFaxSetup(PaperOutputContext* context);
// The covers dialog of the stock menu.
void RunCoversSetup(PaperOutputContext* context);

// The two-sided popup: under booklet layout duplex becomes 2 and the popup shows it
// disabled, else it shows duplex enabled. Nothing before the popup exists.
void ShowTwoSided(PaperOutputContext* context);
