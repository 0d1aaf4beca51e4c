// The dialogs that complete a job type: the passcode of a secure print, the time of day
// of a delayed print, and the name, mailbox and passcode of a saved job. Each runs
// modally on its own layout and hands its result back only on OK.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

#include "paperoutput/paper_output.h"
#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"

// Layouts and windows of the three dialogs, and the signatures of their views.
inline constexpr char kSecurePrintNib[] = "SecurePrint";
inline constexpr char kSecurePrintWindow[] = "SecurePrint";
inline constexpr char kDelayedPrintNib[] = "DelayedPrint";
inline constexpr char kDelayedPrintWindow[] = "DelayedPrint";
inline constexpr char kSavedJobNib[] = "SavedJob";
inline constexpr char kSavedJobWindow[] = "withPasscode";
inline constexpr OSType kSecurePrintSignature = FourCC("OSec");
inline constexpr OSType kDelayedPrintSignature = FourCC("ODly");
inline constexpr OSType kSavedJobSignature = FourCC("OSvj");

// The views of the secure print dialog.
inline constexpr std::int32_t kSecureInstructionsID = 1;
inline constexpr std::int32_t kSecurePasscodeLabelID = 2;
inline constexpr std::int32_t kSecurePasscodeID = 3;
inline constexpr std::int32_t kSecurePasscodeDigitsID = 4;
inline constexpr std::int32_t kSecureConfirmLabelID = 5;
inline constexpr std::int32_t kSecureConfirmID = 6;
inline constexpr std::int32_t kSecureConfirmDigitsID = 7;
inline constexpr std::int32_t kSecurePictureID = 8;
inline constexpr std::int32_t kSecureOKButtonID = 9;
inline constexpr std::int32_t kSecureCancelButtonID = 10;

// The views of the delayed print dialog.
inline constexpr std::int32_t kDelayedLabelID = 1;
inline constexpr std::int32_t kDelayedClockID = 2;
inline constexpr std::int32_t kDelayedPictureID = 3;
inline constexpr std::int32_t kDelayedOKButtonID = 4;
inline constexpr std::int32_t kDelayedCancelButtonID = 5;

// The views of the saved job dialog.
inline constexpr std::int32_t kSavedJobNameLabelID = 1;
inline constexpr std::int32_t kSavedJobNameComboID = 2;
inline constexpr std::int32_t kSavedMailboxLabelID = 3;
inline constexpr std::int32_t kSavedMailboxComboID = 4;
inline constexpr std::int32_t kSavedSecureCheckBoxID = 5;
inline constexpr std::int32_t kSavedPasscodeLabelID = 6;
inline constexpr std::int32_t kSavedPasscodeID = 7;
inline constexpr std::int32_t kSavedPasscodeDigitsID = 8;
inline constexpr std::int32_t kSavedConfirmLabelID = 9;
inline constexpr std::int32_t kSavedConfirmID = 10;
inline constexpr std::int32_t kSavedConfirmDigitsID = 11;
inline constexpr std::int32_t kSavedOKButtonID = 12;
inline constexpr std::int32_t kSavedCancelButtonID = 13;

// The Help command of the three dialogs, and their pages in the bundle's help book.
inline constexpr FourCharCode kJobSetupHelpCommand = FourCC("Ohlp");
inline constexpr char kSecurePrintHelpPage[] = "How_to/m_ht_use_Secure_Print.htm";
inline constexpr char kDelayedPrintHelpPage[] = "How_to/m_ht_use_Delayed_Print.htm";
inline constexpr char kSavedJobHelpPage[] = "Paper_Output/Job_Type/db_save_to_mailbox_e.htm";

// The limits of the fields.
inline constexpr std::int32_t kSecurePasscodeMaxDigits = 12;
inline constexpr std::int32_t kSavedJobPasscodeMaxDigits = 20;
inline constexpr std::int32_t kSavedJobNameMaxLength = 24;
inline constexpr std::int32_t kMailboxMaxDigits = 3;
inline constexpr std::int32_t kMailboxMaxNumber = 200;
inline constexpr std::int32_t kSavedJobHistorySize = 10;

// Where the dialogs take chance and time from: a source of non-negative random numbers
// (any value of 0 to UINT32_MAX) and the current time. Tests replace them; null puts the
// system's own back.
using PasscodeRandomSource = std::uint32_t (*)();
using JobSetupClock = std::time_t (*)();
void SetPasscodeRandomSource(PasscodeRandomSource source);
void SetJobSetupClock(JobSetupClock clock);

// A passcode of four digits, uniform over 1000 to 9999, from the random source.
std::int32_t GeneratePasscode();

// The delayed-print time (seconds since 1904-01-01 00:00 on the local clock) of the time
// of day hour:minute:second today, or the same time of day tomorrow (one calendar day
// later) when today's lies before now. Local means the TZ rules in force.
std::int64_t DelayedPrintTimeForTimeOfDay(std::time_t now, std::int32_t hour, std::int32_t minute,
                                          std::int32_t second);
// The time of day of a delayed-print time; false (and nothing changed) for a time the
// calendar cannot hold.
bool TimeOfDayOfDelayedPrintTime(std::int64_t time, std::int32_t* hour, std::int32_t* minute,
                                 std::int32_t* second);

// Whether text is a passcode of 1 to maxDigits decimal digits; a mailbox number of 1 to
// 3 digits of at most 200; a saved-job name of 1 to 24 characters U+0020 to U+007E.
bool IsValidPasscode(std::string_view text, std::int32_t maxDigits);
bool IsValidMailboxNumber(std::string_view text);
bool IsValidSavedJobName(std::string_view text);

// The secure print dialog. *passcode (may hold none) receives the passcode on OK and is
// left as it was on Cancel. paramErr for a null argument; the layout's or window's error
// when they cannot be loaded; else the modal loop's result.
[[nodiscard]] OSStatus RunModalSecurePrintSetup(const cf::Bundle* bundle,
                                                cf::Ref<const cf::String>* passcode);
// The delayed print dialog on *time (seconds since 1904, local clock), replaced on OK.
// Codes as RunModalSecurePrintSetup.
[[nodiscard]] OSStatus RunModalDelayedPrintSetup(const cf::Bundle* bundle, std::int64_t* time);
// The saved job dialog on the panel's saved-job fields, written back on OK (the combo
// boxes then remember what was typed). Codes as RunModalSecurePrintSetup.
[[nodiscard]] OSStatus RunModalSavedJobDialog(PaperOutputContext* context);
