// The Print button of a LAN fax job through pdehost: without recipients it opens the fax
// setup and nothing prints; with recipients the job prints. Each scenario fails unless the
// windows open exactly where it expects them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/print/ticket.h"
#include "test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteText;

// The printer description handed to pdehost in each scenario.
const std::string kPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";

struct HostRun {
  testing_support::CommandOutput output;
  long recipients = -1;  // in the ticket written; -1 when none was written
};

// Runs pdehost once on a scenario, with its input, settings and output in dir, and reads the
// result back from the ticket file. Each scenario uses a fresh dir, so a ticket from an earlier
// run cannot be counted.
HostRun Play(const TempDir& dir, const std::string& scenario) {
  WriteText(dir / "scenario.txt", scenario);
  // The program gets a copy of the contacts, so whatever it saves does not reach the shared test
  // data.
  std::filesystem::copy_file(std::string(OMBREL_TEST_DATA) + "/addressbook/fax-contacts.vcf",
                             dir / "contacts.vcf",
                             std::filesystem::copy_options::overwrite_existing);
  HostRun run;
  run.output = testing_support::RunCommand(
      dir, "OMBREL_ADDRESS_BOOK=" + (dir / "contacts.vcf") +
               " OMBREL_PREFERENCES_DIR=" + (dir / "prefs") +
               " OMBREL_SUPPORT_DIR=" + (dir / "support") + " " + PDEHOST + " --plugins " +
               OMBREL_PLUGIN_DIR + " --ppd " + kPrinter + " --scenario " + (dir / "scenario.txt") +
               " --screenshots " + (dir / "shots") + " --out " + (dir / "ticket.plist"));
  OSStatus err = noErr;
  std::string error;
  // No ticket is an expected outcome of a refused or cancelled print, so it is not reported as a
  // failure here; recipients stays -1 for the caller to check.
  if (!std::filesystem::exists(dir / "ticket.plist")) return run;
  auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &err, &error);
  const cf::Array* list = nullptr;
  // An unreadable ticket or one without the list leaves -1 as well, which is why the refused case
  // also looks for the message in the error output. The list is counted while the ticket that
  // supplied it is still alive.
  if (ticket && ticket->getArray("com.ombrel.print.FaxRecipientList", &list) == noErr)
    run.recipients = list->count();
  return run;
}

TEST(FaxPrintCheck, PrintWithoutRecipientsOpensTheSetupInstead) {
  {
    SCOPED_TRACE("no recipients: the setup opens, nothing prints");
    TempDir dir;
    // Picking the job type opens Setup a first time and print opens it again. Clicking OK there
    // does not print, so the script ends with cancel.
    const HostRun run = Play(dir,
                             "show \"Printer Features\"\npick \"LAN Fax\" in \"Job Type:\"\n"
                             "in \"Setup\": click \"Cancel\"\nprint\n"
                             "in \"Setup\": click \"OK\"\ncancel\n");
    EXPECT_EQ(run.output.status, 0) << run.output.err;
    EXPECT_NE(run.output.err.find("no ticket is written"), std::string::npos) << run.output.err;
    EXPECT_EQ(run.recipients, -1);
  }
  {
    SCOPED_TRACE("a recipient added after the refused print, then printed");
    TempDir dir;
    // The second print is needed: the first one led only to Setup, where the recipient is then
    // added.
    const HostRun run = Play(dir,
                             "show \"Printer Features\"\npick \"LAN Fax\" in \"Job Type:\"\n"
                             "in \"Setup\": click \"OK\"\nprint\n"
                             "in \"Setup\": click \"Add Recipient…\"\n"
                             "in \"Recipient\": type \"Front Desk\" into \"Name:\"\n"
                             "in \"Recipient\": type \"5550142\" into \"Fax Number:\"\n"
                             "in \"Recipient\": click \"OK\"\nin \"Setup\": click \"OK\"\nprint\n");
    EXPECT_EQ(run.output.status, 0) << run.output.err;
    EXPECT_EQ(run.recipients, 1) << run.output.err;
  }
  {
    SCOPED_TRACE("recipients from the start: the print goes on");
    TempDir dir;
    // No Setup step follows print, since the recipients were chosen before it.
    const HostRun run = Play(dir,
                             "show \"Printer Features\"\npick \"LAN Fax\" in \"Job Type:\"\n"
                             "in \"Setup\": click \"Add From Address Book…\"\n"
                             "in \"Picker\": click row \"Suppliers\" in 'LFpk'/1\n"
                             "in \"Picker\": click \"Add\"\nin \"Setup\": click \"OK\"\nprint\n");
    EXPECT_EQ(run.output.status, 0) << run.output.err;
    // Adding the one group row brings in four recipients.
    EXPECT_EQ(run.recipients, 4) << run.output.err;
  }
}

}  // namespace
