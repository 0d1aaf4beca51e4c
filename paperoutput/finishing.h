// Finishing in the Paper/Output panel: stapling, hole punching, folding and booklet
// creation, which choice clears which, their ticket entries, the summary lines and the
// pictures. Everything works on the panel's state record.
#pragma once

#include <cstdint>
#include <string>

#include "paperoutput/paper_output.h"
#include "platform/print/ticket.h"

// The commands of the finishing items (menu form and popups alike).
inline constexpr FourCharCode kStapleNoneCommand = FourCC("Stp0");
inline constexpr FourCharCode kSingleStapleCommand = FourCC("Stp1");
inline constexpr FourCharCode kDualStapleCommand = FourCC("Stp2");
inline constexpr FourCharCode kMultipleStapleCommand = FourCC("Stp4");
inline constexpr FourCharCode kPunchNoneCommand = FourCC("Hpn0");
inline constexpr FourCharCode kGenericPunchCommand = FourCC("HPun");
inline constexpr FourCharCode kDualPunchCommand = FourCC("Hpn2");
inline constexpr FourCharCode kTriplePunchCommand = FourCC("Hpn3");
inline constexpr FourCharCode kQuadruplePunchCommand = FourCC("Hpn4");
inline constexpr FourCharCode kNoFoldCommand = FourCC("Fld0");
inline constexpr FourCharCode kBiFoldCommand = FourCC("Bfld");
inline constexpr FourCharCode kCFoldCommand = FourCC("Cfld");
inline constexpr FourCharCode kZFoldCommand = FourCC("Zfld");
inline constexpr FourCharCode kZFoldHalfSheetCommand = FourCC("Zfol");
inline constexpr FourCharCode kBookletCreationCommand = FourCC("Bkcr");

// Finishing operation codes ("com.ombrel.print.FinishingOptions").
inline constexpr std::int32_t kFinishingNone = 0;
inline constexpr std::int32_t kFinishingSingleStaple = 4;
inline constexpr std::int32_t kFinishingDualStaple = 9;
inline constexpr std::int32_t kFinishingMultipleStaples = 53;
inline constexpr std::int32_t kFinishingHolePunch = 30;
inline constexpr std::int32_t kFinishingFold = 40;
inline constexpr std::int32_t kFinishingBookletFold = 24;

// Fold values (ticket values of OBFold).
inline constexpr std::int32_t kFoldNone = 1;
inline constexpr std::int32_t kFoldC = 19;
inline constexpr std::int32_t kFoldZ = 20;
inline constexpr std::int32_t kFoldZHalfSheet = 36;
inline constexpr std::int32_t kFoldBiFold = 43;
inline constexpr std::int32_t kFoldBiFoldStaple = 53;

// The finishing state from the ticket (borrowed); choices the ticket lacks come from the
// current PPD's defaults. With the controls built, they show the state and the summary
// view is refilled. Nothing happens for a null argument.
void ReadFinishingState(PaperOutputContext* context, const print::Ticket* ticket);
// The finishing entries and PPD choices of the state into the ticket; a PPD choice
// without a map row (or a landscape name) leaves the ticket's choice alone.
void WriteFinishingState(PaperOutputContext* context, print::Ticket* ticket);

// Applies a finishing command with the chosen item's value (the value its item carries;
// the command's own value when it comes from no menu). Booklet creation runs its dialog.
// False for a command that is not a finishing one.
bool ApplyFinishingCommand(PaperOutputContext* context, FourCharCode command, std::int32_t value);

// Leaves booklet mode: booklet layout off with two-sided long edge, and a booklet fold
// undone. Nothing outside booklet mode.
void LeaveBookletMode(PaperOutputContext* context);

// What booklet creation does with the dialog's answer: booklet layout prints two-sided
// on the short edge with the back cover a copy of the front; a booklet fold clears
// staples and punch.
void ApplyBookletCreation(PaperOutputContext* context);

// The finishing summary: lines of "- TEXT\n". Returns a new string.
cf::Ref<cf::String> CreateFinishingString(const PaperOutputContext* context);

// The pictures of a staple or punch popup value, and the finishing picture of the
// state; empty for none.
std::string StaplePictureName(std::int32_t value);
std::string PunchPictureName(std::int32_t value);
std::string FinishingStatePictureName(const PaperOutputContext* context);
