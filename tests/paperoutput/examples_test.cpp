// The example scenarios of examples/, played by pdehost on the default sample printer
// with the shipped bundle; each written ticket is checked entry by entry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/ticket.h"
#include "test_support.h"

namespace {

using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteText;

// Runs pdehost as a separate process on scenario files and checks the ticket it leaves behind.
// Each run gets a temporary folder for its preferences, support files, screenshots and ticket, so
// runs share no state. Text() turns one ticket entry into a string, and the tables below state the
// expected strings. The first test plays the stored examples on one printer; the second writes
// short scenarios itself and plays them on three printers with different finishers.
const std::string kExamples = std::string(OMBREL_SOURCE_DIR) + "/examples/";
const std::string kPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";

// Text() defines which keys are understood. Besides the forms named below it takes "Stock/KEY",
// "Fax/KEY", "Recipient/N/KEY" and "Recipients", the last giving the number of recipients.
struct Entry {
  const char* key;       // a ticket key, "JobType/KEY" inside the job type, or "PPD/KEYWORD"
  const char* expected;  // the value as text; null: the entry must be absent
};

// The table fills this struct by position, so a new member belongs at the end, with a default. To
// reach a late member an example has to spell out those before it, as the fax example does with
// nullptr, {} and false.
struct Example {
  const char* scenario;
  const char* ticketIn;  // a ticket to start from, or null
  std::vector<Entry> entries;
  std::vector<std::string> dialogs = {};  // windows a screenshot must show
  const char* secret = nullptr;           // text that must never reach the output
  std::vector<Entry> history = {};        // input histories remembered: key, first entry
  bool delayedWithinADay = false;         // DelayedPrintTime from now to a day on
  bool faxAtNextMidnight = false;         // the fax's SendTime the next midnight
};

// Now on the local clock, in seconds since 1904, as the delayed-print time counts.
long long Now1904() {
  // localtime_r breaks the time into local calendar fields and timegm reads those fields as if
  // they were UTC, so the result counts wall-clock seconds. At noon in a zone two hours ahead of
  // UTC it gives the count for 12:00, not 10:00. The constant is the 24107 days from 1904 to 1970
  // times 86400. Being whole days, it keeps local midnight at a multiple of 86400, which the fax
  // check relies on.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<long long>(timegm(&local)) + 2082844800LL;
}

// The entry's value as text ("true", "3", "Top"), or null when it is absent.
std::optional<std::string> Text(const print::Ticket& ticket, const std::string& key) {
  // Stays null if a dictionary is found but lacks the key; the check near the end turns that into
  // "absent".
  const cf::Object* value = nullptr;
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. The number given to substr in each branch is the length of its prefix, 4 for "PPD/" and
  // 8 for "JobType/", and has to change with it.
  if (key.rfind("PPD/", 0) == 0) {
    const cf::Dictionary* ppd = nullptr;
    if (ticket.getPPDDict(&ppd) != noErr) return std::nullopt;
    value = ppd->get(key.substr(4));
  } else if (key.rfind("JobType/", 0) == 0) {
    const cf::Dictionary* job = nullptr;
    if (ticket.getDictionary("com.ombrel.print.JobType", &job) != noErr) return std::nullopt;
    value = job->get(key.substr(8));
  } else if (key.rfind("Stock/", 0) == 0) {
    const cf::Dictionary* stock = nullptr;
    if (ticket.getDictionary("com.ombrel.print.JobLevelStock", &stock) != noErr)
      return std::nullopt;
    value = stock->get(key.substr(6));
  } else if (key.rfind("Fax/", 0) == 0) {
    const cf::Dictionary* fax = nullptr;
    if (ticket.getDictionary("com.ombrel.print.FaxOptions", &fax) != noErr) return std::nullopt;
    value = fax->get(key.substr(4));
  } else if (key.rfind("Recipient/", 0) == 0) {
    // "Recipient/N/KEY": KEY of the recipient at index N.
    const cf::Array* list = nullptr;
    if (ticket.getArray("com.ombrel.print.FaxRecipientList", &list) != noErr) return std::nullopt;
    // The search starts behind the 10 characters of "Recipient/". In "Recipient/2/UID" it finds
    // the slash at 11, so the index is 2 and the key is "UID". A key without a number there makes
    // stol throw.
    const std::size_t slash = key.find('/', 10);
    const long index = std::stol(key.substr(10, slash - 10));
    const auto* recipient = list->at<cf::Dictionary>(index);
    if (!recipient) return std::nullopt;
    // "count" is not looked up: it stands for the number of entries the recipient has.
    if (key.substr(slash + 1) == "count") return std::to_string(recipient->count());
    value = recipient->get(key.substr(slash + 1));
  } else if (key == "Recipients") {
    // This key does not fall into the branch above, because it has an "s" where that prefix has
    // its slash.
    const cf::Array* list = nullptr;
    if (ticket.getArray("com.ombrel.print.FaxRecipientList", &list) != noErr) return std::nullopt;
    return std::to_string(list->count());
  } else if (ticket.getValue(key, &value) != noErr) {
    return std::nullopt;
  }
  if (!value) return std::nullopt;
  // Only the text is compared, so a number 3 and a string "3" look the same to these tests.
  return value->description();
}

// Adds nothing to the base class; it gives the parameterised test its name and its parameter type.
class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, WriteTheirTicket) {
  const Example& example = GetParam();
  TempDir dir;
  // Under the sanitizers: fontconfig keeps its configuration in blocks nothing points to.
  WriteText(dir / "lsan.supp", "leak:libfontconfig.so\n");
  // Histories go to a folder of the test's own, never to the user's preferences; the
  // address book is a copy of the fixture's.
  std::filesystem::copy_file(std::string(OMBREL_TEST_DATA) + "/addressbook/fax-contacts.vcf",
                             dir / "contacts.vcf");
  // The variables are set through env for the child process alone, so the test's own environment
  // stays as it was. Everything pdehost is told to write lies under dir.
  std::string command = "env LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp") +
                        " OMBREL_ADDRESS_BOOK=" + (dir / "contacts.vcf") +
                        " OMBREL_PREFERENCES_DIR=" + (dir / "prefs") +
                        " OMBREL_SUPPORT_DIR=" + (dir / "support") + " " + PDEHOST + " --plugins " +
                        OMBREL_PLUGIN_DIR + " --ppd " + kPrinter + " --scenario " + kExamples +
                        example.scenario + " --screenshots " + (dir / "shots") + " --out " +
                        (dir / "ticket.plist");
  if (example.ticketIn) command += " --ticket " + kExamples + example.ticketIn;
  // The history check at the end reads its file from this folder.
  std::filesystem::create_directories(dir / "prefs");
  int status = -1;
  // The clock is read on both sides of the run, because the scenario computes its times at some
  // unknown moment in between. The time checks below use before as the lower limit and after plus
  // one day as the upper one, so a slow run does not make them fail.
  const long long before = Now1904();
  const std::string log = RunCommand(command, &status);
  const long long after = Now1904();
  // The log is printed on failure, as it is the only account of what happened in the other
  // process.
  ASSERT_EQ(status, 0) << log;
  // Only the command's output is searched. The ticket itself does hold the passcode, and the
  // secure-print entries expect it there.
  if (example.secret) EXPECT_EQ(log.find(example.secret), std::string::npos) << log;
  std::vector<std::string> shots;
  // Just the file names are kept, so that a folder name can never satisfy the search below.
  for (const auto& file : std::filesystem::directory_iterator(dir / "shots"))
    shots.push_back(file.path().filename().string());
  for (const std::string& dialog : example.dialogs) {
    SCOPED_TRACE(dialog);
    bool shown = false;
    // The leading dash and the ending pin the whole last part of the name: "Recipient" matches a
    // file ending in "-Recipient.png" but not one ending in "-FaxRecipient.png".
    for (const std::string& shot : shots)
      if (shot.find("-" + dialog + ".png") != std::string::npos) shown = true;
    EXPECT_TRUE(shown);
  }

  // The ticket may hold a passcode: only its owner reads it.
  struct stat st {};
  ASSERT_EQ(stat((dir / "ticket.plist").c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries. What remains must be read and
  // write for the owner and nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::is_empty(dir / "shots"));

  OSStatus err = noErr;
  std::string error;
  // The ticket is read back through the library's own reader, so the file also has to be one that
  // can be loaded again.
  auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &err, &error);
  ASSERT_TRUE(ticket) << error;
  for (const Entry& entry : example.entries) {
    SCOPED_TRACE(entry.key);
    const auto value = Text(*ticket, entry.key);
    if (!entry.expected) {
      // The value is only dereferenced when the check fails, and it fails only when there is a
      // value.
      EXPECT_FALSE(value) << *value;
    } else {
      // A missing entry has to end the test here, since the next line dereferences the value.
      ASSERT_TRUE(value);
      EXPECT_EQ(*value, entry.expected);
    }
  }
  if (example.delayedWithinADay) {
    const auto time = Text(*ticket, "JobType/DelayedPrintTime");
    ASSERT_TRUE(time);
    EXPECT_GE(std::stoll(*time), before);
    // The limit is a day after the end of the run: a time of day that has just passed means
    // tomorrow, which is less than 86400 seconds away.
    EXPECT_LE(std::stoll(*time), after + 86400);
  }
  if (example.faxAtNextMidnight) {
    const auto time = Text(*ticket, "Fax/SendTime");
    ASSERT_TRUE(time);
    EXPECT_GE(std::stoll(*time), before);
    EXPECT_LE(std::stoll(*time), after + 86400);
    // Both the ticket's time and Now1904() count local seconds from a midnight, so a whole number
    // of days is exactly local midnight. Together with the two limits above, only the next one is
    // left.
    EXPECT_EQ(std::stoll(*time) % 86400, 0);
  }
  // Here expected must not be null, because it is appended to a string.
  for (const Entry& entry : example.history) {
    SCOPED_TRACE(entry.key);
    const std::string history =
        testing_support::ReadText(dir / "prefs/com.ombrel.print.inputhistory.plist");
    // This is matched against the raw property-list text, tabs and line breaks included. The value
    // directly follows the opening array tag, so only the first remembered entry can match. A
    // value with characters that XML escapes would have to be given in its escaped form.
    const std::string expected = std::string("<key>") + entry.key +
                                 "</key>\n\t<array>\n\t\t<string>" + entry.expected + "</string>";
    EXPECT_NE(history.find(expected), std::string::npos) << history;
  }
}

// Each example lists only the entries that matter to it; others in the ticket are not looked at.
// The null entries count as much as the values: the examples that are not secure printing and list
// SecurePrintPassword expect it to be absent, so settings of one job type must not leak into
// another. Where a setting is stored twice, both places are checked and must agree: PPD/Duplex
// "DuplexNoTumble" goes with FinishingDuplex "2", "DuplexTumble" with "3" and "None" with "1".
INSTANTIATE_TEST_SUITE_P(
    Scenarios, Examples,
    ::testing::Values(Example{"paper-output.txt",
                              nullptr,
                              {{"JobType/JobType", "8"},
                               {"JobType/UseJobName", "true"},
                               {"JobType/MediaType", "1"},
                               {"JobType/SaveDisposition", nullptr},
                               {"JobType/SavedJobName", nullptr},
                               {"JobType/SecurePrintPassword", nullptr},
                               {"PPD/Duplex", "DuplexNoTumble"},
                               {"com.ombrel.print.FinishingDuplex", "2"},
                               {"com.apple.print.PrintSettings.PMDuplexing", "2"},
                               {"PPD/OBColorMode", "Grayscale"},
                               {"PPD/OutputBin", "Top"},
                               {"PPD/MediaColor", "Yellow"},
                               {"PPD/MediaType", "Recycled"},
                               {"PPD/OBSlipSheetPrint", "None"},
                               {"PPD/OBSlipSheetSource", nullptr},
                               {"Stock/Size", "1"},
                               {"Stock/Color", "3"},
                               {"Stock/Type", "10"},
                               {"com.ombrel.print.BookletLayout", "false"},
                               {"com.ombrel.print.BookletForceNewSize", nullptr},
                               {"com.ombrel.print.ControllerInformation.ControllerFamily",
                                "Green"}}},
                      Example{"saved-job.txt",
                              nullptr,
                              {{"JobType/JobType", "3"},
                               {"JobType/SaveDisposition", "1"},
                               {"JobType/UseJobName", "true"},
                               {"JobType/SavedJobName", nullptr},
                               {"JobType/SavedJobLocation", "12"},
                               {"JobType/SecurePrintPassword", nullptr},
                               {"PPD/Duplex", "DuplexTumble"},
                               {"com.ombrel.print.FinishingDuplex", "3"},
                               {"PPD/OutputBin", "Stacker"},
                               {"PPD/OBColorMode", "Color"}},
                              {"withPasscode"},
                              nullptr,
                              {{"mailboxNumbers", "12"}}},
                      Example{"saved-job-name.txt",
                              nullptr,
                              {{"JobType/JobType", "3"},
                               {"JobType/UseJobName", "false"},
                               {"JobType/SavedJobName", "Quarterly Report"},
                               {"JobType/SavedJobLocation", "7"},
                               {"JobType/SaveDisposition", "1"},
                               {"JobType/SecurePrintPassword", nullptr}},
                              {"withPasscode"},
                              nullptr,
                              {{"savedJobNames", "Quarterly Report"}, {"mailboxNumbers", "7"}}},
                      Example{"secure-print.txt",
                              nullptr,
                              {{"JobType/JobType", "6"},
                               {"JobType/SecurePrintPassword", "4711"},
                               {"JobType/SaveDisposition", nullptr}},
                              {"SecurePrint"},
                              "4711"},
                      Example{"delayed-print.txt",
                              nullptr,
                              {{"JobType/JobType", "7"},
                               {"JobType/SecurePrintPassword", nullptr},
                               {"PPD/Duplex", "DuplexNoTumble"}},
                              {"DelayedPrint"},
                              nullptr,
                              {},
                              true},
                      Example{"booklet.txt",
                              nullptr,
                              {{"com.ombrel.print.BookletLayout", "true"},
                               {"com.ombrel.print.BookletDrawOutlines", "2"},
                               {"com.ombrel.print.FinishingOptions", "24"},
                               {"com.ombrel.print.FinishingBindValue", "1"},
                               {"com.ombrel.print.FinishingDuplex", "3"},
                               {"com.ombrel.print.Gutter", "24"},
                               {"com.ombrel.print.Creep", "0"},
                               {"PPD/OBFold", "BiFoldStaple"},
                               {"PPD/StapleLocation", "None"},
                               {"PPD/OBPunch", "None"},
                               {"PPD/Duplex", "DuplexTumble"}},
                              {"BookletCreation"}},
                      Example{"separators.txt",
                              nullptr,
                              {{"PPD/MediaType", "Transparency"},
                               {"PPD/MediaColor", "Clear"},
                               {"Stock/Type", "2"},
                               {"PPD/OBSlipSheetPrint", "Printed"},
                               {"PPD/OBSlipSheetSource", "Tray2"},
                               {"PPD/OBColorMode", "Color"},
                               {"JobType/JobType", "1"},
                               {"PPD/Duplex", "None"},
                               {"com.ombrel.print.FinishingDuplex", "1"}}},
                      // Two recipients from the address book and one typed in, with
                      // a dialing prefix, sent at midnight.
                      Example{"fax.txt",
                              nullptr,
                              {{"JobType/JobType", "5"},
                               {"Fax/DialingPrefix", "9"},
                               {"Fax/CreditCard", nullptr},
                               {"Fax/ConfirmationSheet", "true"},
                               {"Fax/SendSpeed", "4"},
                               {"Fax/Resolution", "2"},
                               {"Fax/CoverSheet", "false"},
                               {"Fax/CoverSheetNotes", nullptr},
                               {"Fax/PromptDuplicate", "true"},
                               {"Fax/PromptRemove", "true"},
                               {"Recipients", "3"},
                               {"Recipient/0/FirstName", "Åsa"},
                               {"Recipient/0/LastName", "Lindqvist"},
                               {"Recipient/0/FaxNumber", "+46 8 555 012 30"},
                               {"Recipient/0/FaxNumberLabel", "work fax"},
                               {"Recipient/0/Mailbox", "0042"},
                               {"Recipient/0/UID", "6A1F3C2E-8B4D-4E5F-9A0B-1C2D3E4F5A01"},
                               {"Recipient/1/FirstName", "Brightwater Print Cooperative"},
                               {"Recipient/1/LastName", nullptr},
                               {"Recipient/1/FaxNumber", "+1 (503) 555-0148"},
                               {"Recipient/1/UID", "6A1F3C2E-8B4D-4E5F-9A0B-1C2D3E4F5A03"},
                               {"Recipient/2/FirstName", "Front Desk"},
                               {"Recipient/2/FaxNumber", "5550142"},
                               {"Recipient/2/LastName", nullptr},
                               {"Recipient/2/UID", nullptr}},
                              {"Setup", "Picker", "Recipient"},
                              nullptr,
                              {},
                              false,
                              true},
                      // One setting in every panel of the pane.
                      Example{"all-panels.txt",
                              nullptr,
                              {{"JobType/JobType", "8"},
                               {"PPD/OBOutputMode", "HighQuality"},
                               {"PPD/OBEconomode", "Draft"},
                               {"PPD/OBImageQuality", "Normal"},
                               {"PPD/OBCMYKColorSpace", "SWOP"},
                               {"PPD/OBColorCorrection", "Auto"},
                               {"PPD/JCLBanner", "True"},
                               {"PPD/Jog", "EndOfSet"},
                               {"PPD/OBFeedEdge", "ShortEdge"},
                               {"com.ombrel.print.AdvancedBookletLayoutOrderStr", "2"}}}),
    [](const auto& info) {
      // The scenario's file name becomes the test's name: "saved-job-name.txt" loses its ending
      // and turns into "saved_job_name". GoogleTest accepts only letters, digits and underscores
      // here and wants each name once, so two examples cannot share a scenario file under this
      // scheme.
      std::string name = info.param.scenario;
      name = name.substr(0, name.find('.'));
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

// The panel with the finishing section of each sample finisher, played by pdehost: the
// booklet finisher's menu, the office finisher's staple and punch popups, and none; the
// last picture of the dialog is kept in the build folder for a person to look at.
TEST(FinisherPanels, EachFinisherChoosesAndWritesItsFinishing) {
  // The printer is the name of a sample PPD without its ending; it also names the picture that is
  // kept.
  struct Case {
    const char* printer;
    const char* choices;  // scenario lines between showing the pane and printing
    std::vector<Entry> entries;
  };
  // One choice in the first printer's menu sets the staple position and also leaves the punch at
  // "None". On the second printer two separate popups are set, and their combination ends up as
  // the single FinishingOptions value 30 beside one PPD choice for each. The third printer gets no
  // choice at all and must still write FinishingOptions, as 0.
  const Case cases[] = {
      {"ombrel-md4410-full",
       "pick \"2 Staples\"\n",
       {{"com.ombrel.print.FinishingOptions", "9"},
        {"PPD/StapleLocation", "DualPortrait"},
        {"PPD/OBPunch", "None"}}},
      {"ombrel-md4410-stapler",
       "pick \"1 Staple\" in \"Stapling:\"\npick \"3-Hole Punch\" in \"Hole Punch:\"\n",
       {{"com.ombrel.print.FinishingOptions", "30"},
        {"PPD/StapleLocation", "SinglePortrait"},
        {"PPD/OBPunch", "3HolePunch"}}},
      {"ombrel-md4410-basic", "", {{"com.ombrel.print.FinishingOptions", "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    TempDir dir;
    // The scenario is put together from a fixed start and end around the case's lines. For the
    // first printer it reads: show "Printer Features", pick "2 Staples", print. Each choices text
    // has to end with a line break, or "print" would run into its last line.
    WriteText(dir / "s.txt", std::string("show \"Printer Features\"\n") + c.choices + "print\n");
    std::filesystem::create_directories(dir / "prefs");
    // Unlike the examples above, this run names no address book, and the PPD changes with the
    // case.
    const std::string command = std::string("OMBREL_PREFERENCES_DIR=") + (dir / "prefs") +
                                " OMBREL_SUPPORT_DIR=" + (dir / "support") + " " + PDEHOST +
                                " --plugins " + OMBREL_PLUGIN_DIR + " --ppd " + OMBREL_TEST_DATA +
                                "/ppd/" + c.printer + ".ppd --scenario " + (dir / "s.txt") +
                                " --screenshots " + (dir / "shots") + " --out " +
                                (dir / "ticket.plist");
    int status = -1;
    const std::string log = RunCommand(command, &status);
    ASSERT_EQ(status, 0) << log;
    std::string last;
    // A directory is listed in no particular order, so the last picture is found as the greatest
    // path. All paths share one folder, which leaves the file names to decide; they have to sort
    // in the order the pictures were taken.
    for (const auto& file : std::filesystem::directory_iterator(dir / "shots"))
      last = std::max(last, file.path().string());
    // Without a picture, the copy below would be given an empty path and throw.
    ASSERT_FALSE(last.empty());
    // The temporary folder belongs to this one pass of the loop, so the picture is copied out of
    // it. Overwriting is needed because a picture from an earlier run may already be there, and
    // the copy would then throw.
    std::filesystem::copy_file(last,
                               std::string(OMBREL_BUILD_DIR) + "/finisher-" + c.printer + ".png",
                               std::filesystem::copy_options::overwrite_existing);
    OSStatus err = noErr;
    std::string error;
    auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &err, &error);
    ASSERT_TRUE(ticket) << error;
    for (const Entry& entry : c.entries) {
      SCOPED_TRACE(entry.key);
      const auto value = Text(*ticket, entry.key);
      // Every entry in this table must be present: null, which means "absent" in the examples
      // above, has no such meaning here.
      ASSERT_TRUE(value);
      EXPECT_EQ(*value, entry.expected);
    }
  }
}

}  // namespace
