// The accounting example: the codes typed at the prompt at Print reach the ticket as
// ASCII, entry by entry, with pictures of the panel and of the prompt; printed through a
// private scheduler, the IDs become the job's accounting attributes. No code is ever
// shown on pdehost's output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "platform/print/ticket.h"
#include "test_support.h"

namespace {

using testing_support::CommandOutput;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

const std::string kExample = std::string(OMBREL_SOURCE_DIR) + "/examples/accounting.txt";
const std::string kPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";
const std::string kScript = std::string(OMBREL_SOURCE_DIR) + "/scripts/test-cupsd";
// What the example types.
constexpr char kUser[] = "ursula", kPasscode[] = "u8c4n2", kAccount[] = "ACCT-42";

// Builds one shell command line. The two environment assignments come first so that they hold for
// this command alone, and they keep preferences and support files inside the test's own directory,
// where settings saved by another run cannot change the result. The caller's args go last, already
// written as shell words.
std::string Pdehost(const TempDir& dir, const std::string& args) {
  return "OMBREL_PREFERENCES_DIR=" + (dir / "prefs") + " OMBREL_SUPPORT_DIR=" + (dir / "support") +
         " " + PDEHOST + " --plugins " + OMBREL_PLUGIN_DIR + " --scenario " + kExample + " --out " +
         (dir / "ticket.plist") + " " + args;
}

// The ticket's entries, and that none of the codes reached pdehost's output.
void ExpectTicket(const TempDir& dir, const CommandOutput& o) {
  // Standard output and standard error are searched as one text, so a code showing up in either
  // one fails the check, and the trace names which code it was.
  for (const char* code : {kUser, kPasscode, kAccount}) {
    SCOPED_TRACE(code);
    EXPECT_EQ((o.out + o.err).find(code), std::string::npos) << o.out << o.err;
  }
  OSStatus status = noErr;
  std::string error;
  auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &status, &error);
  // A failed ASSERT returns from this helper only. The calling test carries on after it, so
  // nothing there may rely on the ticket having been read.
  ASSERT_TRUE(ticket) << error;
  const struct {
    const char* key;
    const char* expected;  // null: absent
  } entries[] = {
      {"com.ombrel.Act.On", "4"},       {"com.ombrel.Act.Prm", "1"},
      {"com.ombrel.Act.CU", "1"},       {"com.ombrel.Act.CA", "1"},
      {"com.ombrel.Act.UID", kUser},    {"com.ombrel.Act.UP", kPasscode},
      {"com.ombrel.Act.AID", kAccount}, {"com.ombrel.Act.BC", nullptr},
      {"com.ombrel.Act.BP", nullptr},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.key);
    const cf::Object* value = nullptr;
    // For an entry that must be absent, a failing getValue is the expected result. The loop moves
    // on at once because value is still null and the checks below dereference it.
    if (!entry.expected) {
      EXPECT_NE(ticket->getValue(entry.key, &value), noErr);
      continue;
    }
    ASSERT_EQ(ticket->getValue(entry.key, &value), noErr);
    // Comparing descriptions lets one table of texts cover entries of different types.
    EXPECT_EQ(value->description(), entry.expected);
    EXPECT_EQ(ticket->clientOf(entry.key), "com.pmvendor.printingmanager");
    // Entries that are not strings give a null cast and skip the loop. The cast to unsigned char
    // matters where char is signed: byte 0xC3 would otherwise compare as -61 and pass as less than
    // 0x80.
    if (const auto* text = cf::Cast<cf::String>(value))
      for (char c : text->str()) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
}

TEST(AccountingExample, TheCodesTypedAtThePromptAreInTheTicket) {
  TempDir dir;
  const CommandOutput o = testing_support::RunCommand(
      dir, Pdehost(dir, "--ppd " + kPrinter + " --screenshots " + (dir / "shots")));
  ASSERT_EQ(o.status, 0) << o.err;
  ExpectTicket(dir, o);
  // The panel in the print dialog, then the prompt with the typed codes (shown as dots).
  std::vector<std::string> shots;
  for (const auto& file : std::filesystem::directory_iterator(dir / "shots"))
    shots.push_back(file.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before the first and last are
  // taken. The checks below rely on the panel's picture sorting first and the prompt's last.
  std::sort(shots.begin(), shots.end());
  // Calling front() or back() on an empty vector is undefined, so a run without pictures has to
  // stop here.
  ASSERT_FALSE(shots.empty());
  EXPECT_NE(shots.front().find("-Print.png"), std::string::npos);
  EXPECT_NE(shots.back().find("-PromptUserAcct.png"), std::string::npos) << shots.back();
}

// Through a real scheduler: the IDs are the job's accounting attributes, the passcode
// goes nowhere but the ticket.
TEST(AccountingExample, PrintedTheIDsAreTheJobsAccountingAttributes) {
  TempDir dir;
  const std::string cupsd = std::string(OMBREL_BUILD_DIR) + "/cupsd/AccountingExample";
  // This directory has a fixed name in the build tree and outlives the test. Clearing it makes
  // sure the server file and the printed data read later come from this run.
  std::filesystem::remove_all(cupsd);
  CommandOutput o = testing_support::RunCommand(
      dir, kScript + " start " + cupsd + " --watch " + std::to_string(::getpid()));
  ASSERT_EQ(o.status, 0) << "the private scheduler did not start:\n" << o.err;
  // The address is pasted into the middle of later command lines, where a trailing newline would
  // end the command early.
  std::string server = ReadText(cupsd + "/server");
  while (!server.empty() && server.back() == '\n') server.pop_back();
  // Stops the scheduler however the test ends, since a failed ASSERT returns from the test and
  // still runs destructors. It is created only after the start succeeded, and after dir, so dir
  // still exists when the stop command uses it.
  struct Stop {
    TempDir& dir;
    std::string cupsd;
    ~Stop() { (void)testing_support::RunCommand(dir, kScript + " stop " + cupsd); }
  } stop{dir, cupsd};
  o = testing_support::RunCommand(dir, kScript + " add " + cupsd + " md4410 " + kPrinter);
  ASSERT_EQ(o.status, 0) << o.err;
  WriteText(dir / "doc.txt", "An accounted job.\n");

  o = testing_support::RunCommand(
      dir,
      "CUPS_SERVER=" + server + " " + Pdehost(dir, "--queue md4410 --print " + (dir / "doc.txt")));
  ASSERT_EQ(o.status, 0) << o.err;
  ExpectTicket(dir, o);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(o.out, m, std::regex("job-id ([0-9]+)"))) << o.out;
  // The match refers to positions inside o.out, so the number is copied out before o can change.
  // For "job-id 17" the copy is "17".
  const std::string job = m[1];

  // A request file for ipptool, which fills in $uri from its command line and $user itself. Only
  // the job number has to be written in here.
  WriteText(dir / "get-job.test",
            "{\n NAME \"get-job-attributes\"\n OPERATION Get-Job-Attributes\n"
            " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
            " ATTR naturalLanguage attributes-natural-language en\n"
            " ATTR uri printer-uri $uri\n ATTR integer job-id " +
                job +
                "\n ATTR name requesting-user-name $user\n"
                " ATTR keyword requested-attributes job-state,job-account-id,"
                "job-accounting-user-id\n STATUS successful-ok\n}\n");
  std::string attributes;
  // Printing goes on after pdehost returns, so the job is polled: up to 300 tries with 100 ms
  // between them, at least 30 seconds in all. An aborted or canceled job also ends the wait, and
  // the check after the loop then fails without using up the remaining tries.
  for (int i = 0; i < 300; ++i) {
    attributes = testing_support::RunCommand(dir, "ipptool -tv ipp://" + server +
                                                      "/printers/md4410 " + (dir / "get-job.test"))
                     .out;
    if (std::regex_search(attributes, std::regex("job-state \\(enum\\) = (completed|aborted|"
                                                 "canceled)")))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(attributes.find("job-state (enum) = completed"), std::string::npos) << attributes;
  EXPECT_NE(attributes.find("job-account-id (nameWithoutLanguage) = ACCT-42"), std::string::npos)
      << attributes;
  EXPECT_NE(attributes.find("job-accounting-user-id (nameWithoutLanguage) = ursula"),
            std::string::npos)
      << attributes;
  EXPECT_EQ(attributes.find(kPasscode), std::string::npos);
  // Read only after the wait above, because the printed data may be incomplete while the job is
  // still running.
  EXPECT_EQ(ReadText(cupsd + "/printed/md4410.prn").find(kPasscode), std::string::npos);
}

}  // namespace
