// pdehost as a user meets it with the shipped bundles: where tickets may be written, what
// a failed run leaves, the plain call sequence, the dialog's own copies, "?" and the help
// book, PPD conflicts, pictures of a scenario, the command line, and the installed copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <regex>
#include <set>

#include "platform/print/ticket.h"
#include "platform/system/open_url.h"
#include "test_support.h"

namespace {

using testing_support::CommandOutput;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// The closing slash lets a file name be appended directly. The two printer paths below are built
// from this string during start-up, so it has to stay defined before them.
const std::string kPPDs = std::string(OMBREL_TEST_DATA) + "/ppd/";
const std::string kFullPrinter = kPPDs + "ombrel-md4410-full.ppd";
const std::string kBasicPrinter = kPPDs + "ombrel-md4410-basic.ppd";
constexpr char kCopies[] = "com.apple.print.PrintSettings.PMCopies";

class PdehostTest : public ::testing::Test {
 protected:
  // The script finds its folder through $0, so opened.txt lands beside it whatever the working
  // directory is. It appends, so two openings leave two lines, and the execute bits are needed for
  // it to run as a program.
  void SetUp() override {
    // Stands in for the browser: writes each argument it got on a line.
    WriteText(dir / "open.sh",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/opened.txt\"\n");
    ::chmod((dir / "open.sh").c_str(), 0755);
  }
  // pdehost with the shipped bundles, its stores and browser in the test's folder.
  CommandOutput Pdehost(const std::string& args) {
    // The assignments stand in front of the command, so they hold for this one run and leave the
    // environment of the test process alone.
    return testing_support::RunCommand(
        dir, "OMBREL_SUPPORT_DIR=" + (dir / "support") + " OMBREL_PREFERENCES_DIR=" +
                 (dir / "prefs") + " OMBREL_URL_OPENER=" + (dir / "open.sh") + " " + PDEHOST +
                 " --plugins " + OMBREL_PLUGIN_DIR + " " + args);
  }
  // s.txt is overwritten at each call, so a loop can play one scenario after another in the same
  // folder.
  CommandOutput Play(const std::string& scenario, const std::string& args) {
    WriteText(dir / "s.txt", scenario);
    return Pdehost("--scenario " + (dir / "s.txt") + " " + args);
  }
  // The status is dropped; callers learn of a ticket that cannot be read from a null pointer.
  std::unique_ptr<print::Ticket> Ticket(const std::string& path) {
    OSStatus status = noErr;
    return print::Ticket::CreateFromFile(path, &status, nullptr);
  }
  TempDir dir;
};

TEST_F(PdehostTest, ATicketReplacesOnlyARegularFileOrGoesToStandardOutput) {
  WriteText(dir / "real/ticket.plist", "old");
  // A relative target is resolved from the link's own folder, so this leads to real/ticket.plist
  // inside the test's folder.
  std::filesystem::create_symlink("real/ticket.plist", dir / "link.plist");
  // Nothing reads from this FIFO, so a program that simply opened it for writing would block
  // instead of failing.
  ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
  // A device of our own, so a fault can never replace a real one.
  const bool device = ::mknod((dir / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

  CommandOutput o = Pdehost("--ppd " + kFullPrinter + " --out " + (dir / "link.plist"));
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.plist"));
  // The old content was the word "old", which is no ticket, so a ticket that can be read here
  // proves that the run wrote through the link.
  EXPECT_TRUE(Ticket(dir / "real/ticket.plist")) << "the link's target holds the ticket";

  o = Pdehost("--ppd " + kFullPrinter + " --out -");
  ASSERT_EQ(0, o.status) << o.err;
  // With "-" the ticket itself is on standard output, while messages are looked for in err; the
  // two streams must stay apart for the output to be usable.
  EXPECT_NE(std::string::npos, o.out.find("<key>com.apple.print.ticket.type</key>")) << o.out;

  for (const char* name : {"fifo", "device"}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "device" && !device) continue;
    o = Pdehost("--ppd " + kFullPrinter + " --out " + (dir / name));
    EXPECT_EQ(1, o.status);
    EXPECT_NE(std::string::npos, o.err.find("pdehost: " + (dir / name) + ": not a regular file"))
        << o.err;
    EXPECT_EQ(std::string::npos, o.err.find("Prologue")) << "refused before the run";
  }
  // The refusal must also leave the node in place: a writer that renames a finished file over the
  // path would have turned it into a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
  if (device) EXPECT_TRUE(std::filesystem::is_character_file(dir / "device"));
}

TEST_F(PdehostTest, AFailedRunLeavesTheTicketAsItWas) {
  WriteText(dir / "garbage.ppd", "*PPD-Adobe: \"4.3\"\n\x01\x02 not a PPD\n");
  const std::string before = "<plist>the user's own ticket</plist>\n";
  // The arguments hold just the paths of print.txt and bad.txt, so the files can be written after
  // the table, as long as that happens before the loop.
  struct Case {
    const char* name;
    std::string args;
  } cases[] = {
      {"a foreign maker's printer", "--ppd " + kPPDs + "other-maker.ppd"},
      {"a PPD that does not parse", "--ppd " + (dir / "garbage.ppd")},
      {"a foreign maker's printer, in a scenario",
       "--ppd " + kPPDs + "other-maker.ppd --scenario " + (dir / "print.txt")},
      {"a scenario that cannot be played",
       "--ppd " + kFullPrinter + " --scenario " + (dir / "bad.txt")},
  };
  WriteText(dir / "print.txt", "print\n");
  WriteText(dir / "bad.txt", "click \"Nothing\"\nprint\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is reset for each case, so a run that did overwrite it fails its own case and not
    // the next one.
    WriteText(dir / "out.plist", before);
    const CommandOutput o = Pdehost(c.args + " --out " + (dir / "out.plist"));
    EXPECT_EQ(1, o.status) << o.err;
    EXPECT_NE(std::string::npos, o.err.find("no ticket is written")) << o.err;
    // The comparison covers the whole text, so a file that was emptied, cut short or rewritten in
    // another form fails too.
    EXPECT_EQ(before, ReadText(dir / "out.plist"));
  }
}

// Without a scenario the panels still get their panes, so the ticket is the one a print
// dialog writes: the panel's entries, and PPD choices that follow the printer.
TEST_F(PdehostTest, ThePlainCallSequenceWritesWhatThePanelsWrite) {
  ASSERT_EQ(0, Pdehost("--ppd " + kFullPrinter + " --out " + (dir / "full.plist")).status);
  ASSERT_EQ(0, Pdehost("--ppd " + kBasicPrinter + " --out " + (dir / "basic.plist")).status);
  auto full = Ticket(dir / "full.plist");
  auto basic = Ticket(dir / "basic.plist");
  ASSERT_TRUE(full && basic);
  // The array borrows the pointers; full and basic keep ownership and are used again below.
  for (const print::Ticket* t : {full.get(), basic.get()}) {
    EXPECT_TRUE(t->containsItem("com.ombrel.print.JobType"));
    EXPECT_TRUE(t->containsItem("com.ombrel.print.JobLevelStock"));
    // Starting from 0, which is not the expected count, keeps a failed lookup from passing as one
    // copy.
    std::int32_t copies = 0;
    EXPECT_EQ(noErr, t->getSInt32(kCopies, &copies));
    EXPECT_EQ(1, copies);
  }
  const cf::Dictionary* fullChoices = nullptr;
  const cf::Dictionary* basicChoices = nullptr;
  ASSERT_EQ(noErr, full->getPPDDict(&fullChoices));
  ASSERT_EQ(noErr, basic->getPPDDict(&basicChoices));
  // The same sequence on two printers must give different choices: Duplex is in the full printer's
  // ticket and absent from the basic one's.
  EXPECT_TRUE(fullChoices->contains("Duplex"));
  EXPECT_TRUE(fullChoices->contains("OutputBin"));
  EXPECT_FALSE(basicChoices->contains("Duplex")) << "the basic printer has no duplexer";
}

TEST_F(PdehostTest, CopiesAreAWholeNumberFromOneTo9999) {
  // The field filters while typing: "3x-1.5" loses x, the minus and the point and leaves 315, and
  // "123456" stops at 1234. An empty field or 0 is caught at print instead: an alert comes up, the
  // scenario answers it with OK, corrects the field and prints again. After 0 the field must be
  // cleared first, since the digit is still in it.
  struct Case {
    const char* name;
    const char* scenario;
    int copies;
  } cases[] = {
      {"digits typed", "clear \"Copies:\"\ntype \"12\" into \"Copies:\"\nprint\n", 12},
      {"what is not a digit is refused",
       "clear \"Copies:\"\ntype \"3x-1.5\" into \"Copies:\"\nprint\n", 315},
      {"no more than four digits", "clear \"Copies:\"\ntype \"123456\" into \"Copies:\"\nprint\n",
       1234},
      {"none, then a number",
       "clear \"Copies:\"\nprint\nanswer \"OK\"\ntype \"9999\" into \"Copies:\"\nprint\n", 9999},
      {"zero, then a number",
       "clear \"Copies:\"\ntype \"0\"\nprint\nanswer \"OK\"\nclear \"Copies:\"\ntype "
       "\"2\"\nprint\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandOutput o =
        Play(c.scenario, "--ppd " + kFullPrinter + " --out " + (dir / "o.plist"));
    ASSERT_EQ(0, o.status) << o.err;
    auto ticket = Ticket(dir / "o.plist");
    ASSERT_TRUE(ticket);
    std::int32_t copies = 0;
    EXPECT_EQ(noErr, ticket->getSInt32(kCopies, &copies));
    EXPECT_EQ(c.copies, copies);
  }
  // The count comes back from a ticket.
  print::Ticket in(print::kPMPrintSettingsTicketType);
  // Seven differs from the 1 that a run without a given ticket writes, so finding it in o.plist
  // shows that the count was read from in.plist.
  ASSERT_EQ(noErr, in.setSInt32("com.apple.print.PrintingManager", kCopies, 7, false));
  ASSERT_EQ(noErr, in.writeToFile(dir / "in.plist", nullptr));
  ASSERT_EQ(0, Pdehost("--ppd " + kFullPrinter + " --ticket " + (dir / "in.plist") + " --out " +
                       (dir / "o.plist"))
                   .status);
  std::int32_t copies = 0;
  EXPECT_EQ(noErr, Ticket(dir / "o.plist")->getSInt32(kCopies, &copies));
  EXPECT_EQ(7, copies);
}

TEST_F(PdehostTest, AConflictLeftInTheTicketIsReported) {
  // The conflicting pair is picked in the dialog by its labels, but the message names the PPD's
  // keywords: "Long-Edge Binding" is reported as Duplex DuplexNoTumble. The conflict is a warning,
  // so the run still exits with 0.
  const CommandOutput o = Play(
      "show \"Printer Features\"\npick \"Transparency\" in \"Stock\"\n"
      "pick \"Long-Edge Binding\" in \"2-Sided Printing:\"\nprint\n",
      "--ppd " + kFullPrinter + " --out " + (dir / "o.plist"));
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_NE(std::string::npos,
            o.err.find("pdehost: the printer cannot take MediaType Transparency together with "
                       "Duplex DuplexNoTumble\n"))
      << o.err;
  std::size_t lines = 0;
  // The search result is stored in at by the condition itself, and ++at steps past the start of
  // that match. Without the step the same line would be found for ever.
  for (std::size_t at = 0; (at = o.err.find("the printer cannot take", at)) != std::string::npos;
       ++at)
    ++lines;
  EXPECT_EQ(1u, lines) << o.err << "one line for the pair, though the PPD states it both ways";
}

TEST_F(PdehostTest, TheHelpBookOpensAtItsStartPageAndEveryLinkLeadsToAPage) {
  const std::string help =
      std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin/Contents/Resources/Help/";
  // The question mark is clicked on the opening panel and again on Printer Features, so two
  // openings are expected. The scenario ends with cancel, and no --out is given.
  CommandOutput o = Play("click \"?\"\nshow \"Printer Features\"\nclick \"?\"\ncancel\n",
                         "--ppd " + kFullPrinter + " --open-help");
  ASSERT_EQ(0, o.status) << o.err;
  const std::string start = sys::FileURLForPath(help + "index.html");
  // The script writes a line for each argument, so this exact text also shows that each opening
  // passed the address and nothing else.
  EXPECT_EQ(start + "\n" + start + "\n", ReadText(dir / "opened.txt"));

  // Every page the start page links to is in the book.
  const std::string index = ReadText(help + "index.html");
  // The group stops at a quote or a #, so "page.html#part" gives "page.html", which can be looked
  // up as a file. A link that is only "#part" does not match, as the group needs at least one
  // character.
  const std::regex link("href=\"([^\"#]+)");
  int links = 0;
  for (auto it = std::sregex_iterator(index.begin(), index.end(), link);
       it != std::sregex_iterator(); ++it, ++links)
    EXPECT_TRUE(std::filesystem::is_regular_file(help + (*it)[1].str())) << (*it)[1];
  // Without a lower bound, an index with no links at all would pass the loop unchecked.
  EXPECT_GE(links, 2) << "the Paper/Output panel and the separators dialog";
}

TEST_F(PdehostTest, PicturesOfAnEarlierRunAreRemovedAndAFailedPictureFailsTheRun) {
  // The run ends long before a ninth picture, so this file would not be overwritten by chance; it
  // has to be removed. notes.txt lacks the numbered form and must stay.
  WriteText(dir / "shots/009-Alert.png", "old picture");
  WriteText(dir / "shots/notes.txt", "the user's own");
  CommandOutput o = Play("show \"Printer Features\"\nprint\n",
                         "--ppd " + kFullPrinter + " --screenshots " + (dir / "shots") + " --out " +
                             (dir / "o.plist"));
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "shots/009-Alert.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "shots/001-Print.png"));
  EXPECT_EQ("the user's own", ReadText(dir / "shots/notes.txt"));

  // A picture that cannot be written: its name is taken by a folder.
  std::filesystem::create_directories(dir / "blocked/002-Print.png");
  // The successful run above left a ticket in o.plist. It is replaced by a known text, which the
  // failing runs from here on must leave alone.
  WriteText(dir / "o.plist", "before");
  o = Play("show \"Printer Features\"\nprint\n", "--ppd " + kFullPrinter + " --screenshots " +
                                                     (dir / "blocked") + " --out " +
                                                     (dir / "o.plist"));
  EXPECT_EQ(1, o.status);
  EXPECT_NE(std::string::npos, o.err.find("002-Print.png: not a regular file")) << o.err;
  EXPECT_EQ("before", ReadText(dir / "o.plist"));

  // An ordinary file stands where a folder is needed. It serves for the pictures here and for the
  // previews below.
  WriteText(dir / "file", "");
  o = Play("print\n", "--ppd " + kFullPrinter + " --screenshots " + (dir / "file"));
  EXPECT_EQ(1, o.status);
  EXPECT_NE(std::string::npos, o.err.find("the pictures' folder cannot be made")) << o.err;

  // The preview documents: a folder they cannot go to is refused before anything runs,
  // and a preview that cannot be written leaves the ticket as it was.
  o = Play("print\n", "--ppd " + kFullPrinter + " --preview-pdfs " + (dir / "file") + " --out " +
                          (dir / "o.plist"));
  EXPECT_EQ(1, o.status);
  EXPECT_NE(std::string::npos, o.err.find("the previews' folder cannot be made")) << o.err;
  EXPECT_EQ(std::string::npos, o.err.find("Prologue")) << "the bundles did not run";
  EXPECT_EQ("before", ReadText(dir / "o.plist"));
  // A folder takes the name of the first preview, so the fault shows up only when that preview is
  // written, after the run has begun. The ticket must still hold back until then.
  std::filesystem::create_directories(dir / "previews/preview-001.pdf");
  o = Play("show \"Printer Features\"\npanel \"Layout/Watermark\"\nprint\n",
           "--ppd " + kFullPrinter + " --preview-pdfs " + (dir / "previews") + " --out " +
               (dir / "o.plist"));
  EXPECT_EQ(1, o.status);
  EXPECT_NE(std::string::npos, o.err.find("preview-001.pdf: not a regular file")) << o.err;
  EXPECT_EQ("before", ReadText(dir / "o.plist"));
}

TEST_F(PdehostTest, CommandLineManners) {
  CommandOutput o = Pdehost("--help");
  EXPECT_EQ(0, o.status);
  // A match at position 0 means that the text begins with the usage line.
  EXPECT_EQ(0u, o.out.rfind("usage: pdehost", 0)) << o.out;
  EXPECT_EQ("", o.err);
  // Status 2 goes with a command line that cannot be understood, and the usage text follows the
  // message. Status 1 goes with a well-formed one that asks for something absent; there the
  // message lists the bundles that could be named, in alphabetical order.
  struct Case {
    const char* name;
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"an unknown option", "--colour red", 2, "pdehost: unknown argument --colour\nusage:"},
      {"an option without its value", "--ppd", 2, "pdehost: --ppd needs a value\nusage:"},
      {"a bundle that is not there", "--bundle com.example.none", 1,
       "pdehost: no bundle com.example.none (there are: "
       "com.ombrel.print.pde.accounting.md4410, com.ombrel.print.pde.ombrelfeatures.md4410)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    o = Pdehost(c.args);
    EXPECT_EQ(c.status, o.status);
    EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
    // Error messages must stay off standard output, so a script that reads it gets nothing from a
    // refused command.
    EXPECT_EQ("", o.out);
  }
}

// Anyone who prints runs the dialog: every file of a bundle is readable by every user.
TEST(Bundles, EveryFileIsReadableByEveryone) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(OMBREL_PLUGIN_DIR)) {
    struct stat st {};
    // lstat describes a symbolic link itself and not its target. A link is then neither a folder
    // nor a regular file here, so its mode is not checked.
    ASSERT_EQ(0, ::lstat(entry.path().c_str(), &st));
    // Four octal digits keep the set-user-ID, set-group-ID and sticky bits, so a file that carries
    // one of them fails the exact comparison.
    const unsigned mode = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode)) {
      // Folders need the execute bits as well, as without them other users could not reach the
      // files inside.
      EXPECT_EQ(0755u, mode) << entry.path();
    } else if (S_ISREG(st.st_mode)) {
      ++files;
      EXPECT_EQ(entry.path().extension() == ".so" ? 0755u : 0644u, mode) << entry.path();
    }
  }
  // An empty or nearly empty folder would pass the loop, so a minimum number of files is required.
  EXPECT_GT(files, 100);
}

// The installed copy finds its bundles, libraries and default printer by itself.
TEST(Install, TheInstalledPdehostRunsFromItsPrefix) {
  TempDir dir;
  CommandOutput o = testing_support::RunCommand(
      dir, "cmake --install " + std::string(OMBREL_BUILD_DIR) + " --prefix " + (dir / "usr"));
  ASSERT_EQ(0, o.status) << o.err;
  // Neither --plugins nor the fixture's variables are given, so the command has to find the
  // bundles from where it was installed.
  o = testing_support::RunCommand(dir, dir / "usr/bin/pdehost --list");
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_NE(std::string::npos, o.out.find("com.ombrel.print.pde.ombrelfeatures.md4410\t")) << o.out;
  o = testing_support::RunCommand(dir, dir / "usr/bin/pdehost --out " + (dir / "t.plist"));
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "usr/share/ombrel/examples/paper-output.txt"));
  // Links are let through first because status() follows them and would report the target's
  // permissions. Everything else, folders included, needs the read bit for others.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "usr"))
    EXPECT_TRUE(entry.is_symlink() ||
                (entry.status().permissions() & std::filesystem::perms::others_read) !=
                    std::filesystem::perms::none)
        << entry.path();
}

}  // namespace

namespace {

// Every command block of the README marked runnable runs as written, from a folder that
// looks like the top of the tree, with a home and stores of its own.
TEST(Readme, RunnableBlocksRunAsWritten) {
  const std::string readme = ReadText(std::string(OMBREL_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  // The marker, the line break and the opening fence are searched as one text, so a block counts
  // only when the comment stands directly above it.
  const std::string marker = "<!-- runnable -->\n```sh\n";
  int blocks = 0;
  for (std::size_t at = readme.find(marker); at != std::string::npos;
       at = readme.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    const std::size_t end = readme.find("```", start);
    // This has to hold before the length is worked out from end. A fence that is never closed ends
    // the test.
    ASSERT_NE(std::string::npos, end);
    const std::string block = readme.substr(start, end - start);
    SCOPED_TRACE(block);
    ++blocks;
    TempDir dir;
    // Links put build, tests, examples and scripts where a block's relative paths expect them,
    // without copying the trees.
    std::filesystem::create_directory_symlink(OMBREL_BUILD_DIR, dir / "build");
    for (const char* folder : {"tests", "examples", "scripts"})
      std::filesystem::create_directory_symlink(std::string(OMBREL_SOURCE_DIR) + "/" + folder,
                                                dir / folder);
    std::filesystem::create_directories(dir / "support");  // as /var/lib is there
    WriteText(dir / "block.sh", block);
    // The cd makes block.sh and the block's own relative paths resolve in the new folder. -e stops
    // at the first failing command and pipefail passes on a failure inside a pipeline; without
    // them the last command alone would decide the status.
    const CommandOutput o = testing_support::RunCommand(
        dir, "cd " + dir.path() + " && HOME=" + (dir / "home") + " XDG_CONFIG_HOME=" +
                 (dir / "home/.config") + " XDG_DATA_HOME=" + (dir / "home/.local/share") +
                 " OMBREL_SUPPORT_DIR=" + (dir / "support") + " bash -eo pipefail block.sh");
    EXPECT_EQ(0, o.status) << o.err;
  }
  // If the marker's wording changed, no block would be found and the loop would pass without
  // running anything.
  EXPECT_GE(blocks, 3);
}

// The README's scenario plays on the default printer as it stands.
TEST(Readme, ItsScenarioPlays) {
  const std::string readme = ReadText(std::string(OMBREL_SOURCE_DIR) + "/README.md");
  const std::string marker = "<!-- scenario -->\n```\n";
  const std::size_t at = readme.find(marker);
  ASSERT_NE(std::string::npos, at);
  const std::size_t start = at + marker.size();
  // The second argument is a length, so the start is subtracted from the position of the closing
  // fence.
  const std::string scenario = readme.substr(start, readme.find("```", start) - start);
  TempDir dir;
  WriteText(dir / "s.txt", scenario);
  const CommandOutput o =
      testing_support::RunCommand(dir, "OMBREL_SUPPORT_DIR=" + (dir / "support") + " " + PDEHOST +
                                           " --scenario " + (dir / "s.txt"));
  EXPECT_EQ(0, o.status) << o.err;
  // The alert's line in the log shows that the scenario got as far as that question and answered
  // it, which the exit status alone would not tell.
  EXPECT_NE(std::string::npos,
            o.err.find("alert \"Secure Print needs a passcode\": \"OK\" pressed"))
      << o.err;
}

}  // namespace
