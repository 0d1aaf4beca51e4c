// The accounting extension: one panel in which the user chooses which accounting codes
// the printer receives with each job (user ID and passcode, account ID, billing ID and
// passcode), types default codes or asks to be prompted at every print, and the checks
// that can stop a print before it starts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cf/fourcc.h"
#include "platform/print/pde.h"

// The bundle, the kind of its extension and its factory identifier.
inline constexpr char kAccountingBundleID[] = "com.ombrel.print.pde.accounting.md4410";
inline constexpr char kAccountingKind[] = "com.ombrel.print.pde.AccountingKind";
inline constexpr char kAccountingFactoryID[] = "88BBFF38-6619-4D6F-801C-1637AD46D79F";
// The client every accounting entry is written under.
inline constexpr char kAccountingClient[] = "com.pmvendor.printingmanager";

// Missing or invalid extension context, or a set-up that failed.
inline constexpr OSStatus kAccountingContextErr = -9530;

// The print-settings entries.
inline constexpr char kAccountingSystemKey[] = "com.ombrel.Act.On";  // int32, AccountingSystemMap
inline constexpr char kPromptEveryJobKey[] = "com.ombrel.Act.Prm";   // int32, 0 or 1
inline constexpr char kMaskUserIDKey[] = "com.ombrel.Act.CU";        // int32, 0 or 1
inline constexpr char kMaskAccountIDKey[] = "com.ombrel.Act.CA";     // int32, 0 or 1
inline constexpr char kUserIDKey[] = "com.ombrel.Act.UID";           // ASCII string
inline constexpr char kUserPasscodeKey[] = "com.ombrel.Act.UP";      // ASCII string
inline constexpr char kAccountIDKey[] = "com.ombrel.Act.AID";        // ASCII string
inline constexpr char kBillingIDKey[] = "com.ombrel.Act.BC";         // ASCII string
inline constexpr char kBillingPasscodeKey[] = "com.ombrel.Act.BP";   // ASCII string

// The accounting systems (the values of AccountingSystemMap).
inline constexpr std::int32_t kAccountingNone = 1;
inline constexpr std::int32_t kAccountingUserAndAccount = 4;
inline constexpr std::int32_t kAccountingUserOnly = 5;
inline constexpr std::int32_t kAccountingAccountOnly = 6;
inline constexpr std::int32_t kAccountingBillingOnly = 7;
inline constexpr std::int32_t kAccountingAll = 8;

// The five codes, in the order of the context and the panel.
enum AccountingCode : int {
  kUserIDCode,
  kUserPasscodeCode,
  kAccountIDCode,
  kBillingIDCode,
  kBillingPasscodeCode,
  kAccountingCodeCount
};

// Whether the system sends the code. False for a value that is no system.
bool AccountingSystemUsesCode(std::int32_t system, AccountingCode code);
// Whether the value is one of AccountingSystemMap's.
bool IsAccountingSystem(std::int32_t value);
// The prompt window of the system in the layout ("PromptUser", ...); null for none.
const char* AccountingPromptWindowName(std::int32_t system);

// The code as the ticket stores it: ASCII of at most 511 characters. False, with *ascii
// untouched, for text holding anything else or longer; a code is never cut.
bool CopyCodeAsASCII(std::string_view utf8, std::string* ascii);

// What the input limits say of a code field's whole text: 'ICno' empty, 'ICfw' too
// short, too long or holding a character the field refuses, 'ICso' otherwise. ID fields
// are judged on their text without the white space at both ends.
std::uint32_t AccountingInputStateForText(AccountingCode code, std::string_view text);

// The extension's working operations (slots 3 to 9 of its interface).
const print::PlugInIntfVTable* AccountingOperations();
