// The accounting codes: which system sends which, their limits, their ticket form and
// the ticket entries Sync reads and writes.
#include <algorithm>

#include "accounting/accounting_private.h"
#include "controls/input_limit.h"
#include "platform/system/host_facts.h"

namespace {

// The ticket takes codes in a buffer of 512 bytes, its last one the terminator.
constexpr std::size_t kCodeBufferSize = 512;

constexpr const char* kCodeKeys[kAccountingCodeCount] = {
    kUserIDKey, kUserPasscodeKey, kAccountIDKey, kBillingIDKey, kBillingPasscodeKey,
};

bool UsesUserCodes(std::int32_t system) {
  return system == kAccountingUserAndAccount || system == kAccountingUserOnly ||
         system == kAccountingAll;
}
bool UsesAccountID(std::int32_t system) {
  return system == kAccountingUserAndAccount || system == kAccountingAccountOnly ||
         system == kAccountingAll;
}
bool UsesBillingCodes(std::int32_t system) {
  return system == kAccountingBillingOnly || system == kAccountingAll;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The characters every code field takes: printable ASCII. The codes travel as ASCII, so
// a wider set would let a code through that is then written damaged.
const cf::CharacterSet* CodeCharacters() {
  static const cf::Ref<cf::CharacterSet> set = [] {
    std::string printable;
    for (char c = 0x20; c < 0x7F; ++c) printable += c;
    return cf::CharacterSet::CreateWithCharactersInString(printable);
  }();
  return set.get();
}

std::int32_t ReadFlag(const print::Ticket& ticket, const char* key) {
  std::int32_t value = 1;
  if (ticket.getSInt32(key, &value) != noErr) return 1;
  return value != 0 ? 1 : 0;
}

// A code of the ticket; one that is missing or not ASCII leaves the context's as it was.
void ReadCode(const print::Ticket& ticket, AccountingCode code, AccountingContext* context) {
  const cf::String* value = nullptr;
  std::string ascii;
  if (ticket.getString(kCodeKeys[code], &value) != noErr || !value ||
      !CopyCodeAsASCII(value->view(), &ascii))
    return;
  context->codes[code].text = ascii;
  context->codes[code].held = true;
}

}  // namespace

bool IsAccountingSystem(std::int32_t value) {
  return value == kAccountingNone ||
         (value >= kAccountingUserAndAccount && value <= kAccountingAll);
}

bool AccountingSystemUsesCode(std::int32_t system, AccountingCode code) {
  switch (code) {
    case kUserIDCode:
    case kUserPasscodeCode:
      return UsesUserCodes(system);
    case kAccountIDCode:
      return UsesAccountID(system);
    case kBillingIDCode:
    case kBillingPasscodeCode:
      return UsesBillingCodes(system);
    default:
      return false;
  }
}

const char* AccountingPromptWindowName(std::int32_t system) {
  switch (system) {
    case kAccountingUserAndAccount:
      return "PromptUserAcct";
    case kAccountingUserOnly:
      return "PromptUser";
    case kAccountingAccountOnly:
      return "PromptAcct";
    case kAccountingBillingOnly:
      return "PromptBill";
    case kAccountingAll:
      return "PromptAll";
    default:
      return nullptr;
  }
}

AccountingCodeLimits LimitsOfCode(AccountingCode code) {
  switch (code) {
    case kUserPasscodeCode:
    case kBillingPasscodeCode:
      return {4, 12, true};
    case kBillingIDCode:
      return {1, 24, false};
    default:
      return {1, 32, false};
  }
}

bool CopyCodeAsASCII(std::string_view utf8, std::string* ascii) {
  if (!ascii || utf8.size() >= kCodeBufferSize) return false;
  if (std::any_of(utf8.begin(), utf8.end(),
                  [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
    return false;
  ascii->assign(utf8);
  return true;
}

std::uint32_t AccountingInputStateForText(AccountingCode code, std::string_view text) {
  const AccountingCodeLimits limits = LimitsOfCode(code);
  if (!limits.passcode) text = Trimmed(text);
  if (text.empty()) return kEventInputEmpty;
  // Anything the field would not have taken counts as too short: it is no code yet.
  if (!TextFitsLimits(text, limits.minimum, limits.maximum, CodeCharacters()))
    return kEventInputTooShort;
  return kEventInputLongEnough;
}

const cf::CharacterSet* AccountingCodeCharacters() {
  return CodeCharacters();
}

void ReadAccountingTicket(AccountingContext* context, const print::Ticket& ticket) {
  std::int32_t system = kAccountingNone;
  if (ticket.getSInt32(kAccountingSystemKey, &system) != noErr || !IsAccountingSystem(system))
    system = kAccountingNone;
  context->system = system;
  context->promptEveryJob = ReadFlag(ticket, kPromptEveryJobKey);
  context->maskUserID = ReadFlag(ticket, kMaskUserIDKey);
  context->maskAccountID = ReadFlag(ticket, kMaskAccountIDKey);
  // With prompt on no code is loaded: each print asks again.
  if (context->promptEveryJob != 0) return;
  if (AccountingSystemUsesCode(system, kUserIDCode)) {
    if (!ticket.containsItem(kUserIDKey)) {
      if (std::optional<std::string> user = sys::CopyConsoleUserName(); user && !user->empty()) {
        context->codes[kUserIDCode].text = *user;
        context->codes[kUserIDCode].held = true;
      }
    } else {
      ReadCode(ticket, kUserIDCode, context);
    }
    ReadCode(ticket, kUserPasscodeCode, context);
  }
  if (AccountingSystemUsesCode(system, kAccountIDCode)) ReadCode(ticket, kAccountIDCode, context);
  if (AccountingSystemUsesCode(system, kBillingIDCode)) {
    ReadCode(ticket, kBillingIDCode, context);
    ReadCode(ticket, kBillingPasscodeCode, context);
  }
}

void WriteAccountingTicket(const AccountingContext* context, print::Ticket* ticket) {
  (void)ticket->setSInt32(kAccountingClient, kAccountingSystemKey, context->system, false);
  (void)ticket->setSInt32(kAccountingClient, kPromptEveryJobKey, context->promptEveryJob, false);
  (void)ticket->setSInt32(kAccountingClient, kMaskUserIDKey, context->maskUserID, false);
  (void)ticket->setSInt32(kAccountingClient, kMaskAccountIDKey, context->maskAccountID, false);
  for (int i = 0; i < kAccountingCodeCount; ++i) {
    const auto code = static_cast<AccountingCode>(i);
    if (!AccountingSystemUsesCode(context->system, code)) {
      (void)ticket->releaseItem(kCodeKeys[code]);
      continue;
    }
    // A code the context does not hold, or one that is not ASCII, leaves the entry as
    // it was: a damaged code would bill the wrong account.
    std::string ascii;
    const AccountingCodeValue& value = context->codes[code];
    if (value.held && CopyCodeAsASCII(value.text, &ascii))
      (void)ticket->setString(kAccountingClient, kCodeKeys[code], ascii, false);
  }
}
