// The client and controller information the shell adds to the ticket on every write.
#include "platform/system/host_facts.h"
#include "shell/panel_shell_private.h"
#include "shell/ticket_access.h"

namespace {

// The shell's one-letter client identifier for its ticket writes.
constexpr char kShellClient[] = "S";

constexpr char kOPIFOptionsKey[] = "com.ombrel.print.OPIFOptions";
constexpr char kRotateBookletKey[] = "com.ombrel.print.RotateBooklet180Degrees";
constexpr char kControllerFamilyKey[] = "com.ombrel.print.ControllerInformation.ControllerFamily";
constexpr char kControllerVersionKey[] = "com.ombrel.print.ControllerInformation.ControllerVersion";
constexpr char kUserNameKey[] = "com.ombrel.print.ClientInformation.UserName";
constexpr char kComputerNameKey[] = "com.ombrel.print.ClientInformation.ComputerName";
constexpr char kIPAddressKey[] = "com.ombrel.print.ClientInformation.IPAddress";

// The controller reads the computer name as Latin-1 text: every character must lie in
// U+0020 to U+00FE. The name is valid UTF-8.
bool IsLatinName(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = lead;
    std::size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
      c = static_cast<char32_t>(lead & 0x1F) << 6 |
          (i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) & 0x3F : 0);
    }
    if (length > 2 || c < 0x20 || c > 0xFE) return false;
    i += length;
  }
  return true;
}

// Writes the string, or removes the entry when there is none.
void SetOrRemove(print::Ticket* ticket, const char* key, const std::optional<std::string>& value) {
  if (value && ticket->setString(kShellClient, key, *value, false) == noErr) return;
  (void)ticket->releaseItem(key);
}

}  // namespace

void WriteClientInformation(print::PMPrintSession session, ClientFacts* facts) {
  print::Ticket* ticket = nullptr;
  if (GetTicketFromSession(session, print::kPMPrintSettingsTicketName, &ticket) != noErr || !ticket)
    return;

  auto options = cf::MutableDictionary::Create();
  for (const char* key : {"OPIFOptionCovers", "OPIFOptionExceptions", "OPIFOptionInserts"})
    options->set(key, cf::kCFBooleanTrue);
  (void)ticket->setValue(kShellClient, kOPIFOptionsKey, options.get(), false);
  (void)ticket->releaseItem(kRotateBookletKey);
  (void)ticket->setString(kShellClient, kControllerFamilyKey, "Green", false);
  (void)ticket->setString(kShellClient, kControllerVersionKey, "7.0", false);

  if (!facts->read) {
    facts->userName = sys::CopyConsoleUserName();
    facts->computerName = sys::CopyComputerName();
    if (facts->computerName && !IsLatinName(*facts->computerName)) facts->computerName.reset();
    facts->ipAddress = sys::CopyPrimaryIPv4Address();
    facts->read = true;
  }
  SetOrRemove(ticket, kUserNameKey, facts->userName);
  SetOrRemove(ticket, kComputerNameKey, facts->computerName);
  SetOrRemove(ticket, kIPAddressKey, facts->ipAddress);
}
