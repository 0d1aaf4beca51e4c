// pdehost playing scenarios into a test extension, help pages opened in the browser, and
// URLs handed to the opener as one argument.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/graphics/context.h"
#include "platform/print/ticket.h"
#include "platform/system/open_url.h"
#include "test_support.h"

namespace {

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// The tests run the real pdehost program through the shell and judge it by its exit status, its
// error output and the ticket file it writes. Run stores a scenario in the temporary directory and
// passes it to Pdehost, which adds the environment and the plug-in path and collects the result in
// an Output; Written then loads the ticket. A small script takes the browser's place and records
// its arguments in opened.txt. The last test calls the URL functions directly in its own process,
// using the same script.
struct Output {
  // Stays -1 unless the command exited normally, so a crash cannot pass for an expected status of
  // 0 or 1.
  int status = -1;
  std::string err;
};

class ScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A PPD with nothing but its version line is enough here, as the tests use the extension's own
    // controls.
    WriteText(dir / "printer.ppd", "*PPD-Adobe: \"4.3\"\n");
    // Stands in for the browser: writes how many arguments it got and each on a line.
    WriteText(dir / "open.sh",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"$(dirname \"$0\")/opened.txt\"\n");
    // The script is run as a program, so it needs the execute bit. It appends to opened.txt, so
    // several openings add up until a test removes the file.
    chmod((dir / "open.sh").c_str(), 0755);
  }
  // Runs pdehost on the test bundle with the scenario text and extra arguments.
  Output Run(const std::string& scenario, const std::string& extra = "") {
    // Each run overwrites the same file, and pdehost puts this path at the front of its failure
    // messages.
    WriteText(dir / "s.txt", scenario);
    return Pdehost("--ppd " + (dir / "printer.ppd") + " --scenario " + (dir / "s.txt") + " --out " +
                   (dir / "out.plist") + " " + extra);
  }
  // The arguments go to the shell as they stand. Only the error output is kept, because the
  // messages the tests look for are written there.
  Output Pdehost(const std::string& args) {
    // Under the sanitizers: fontconfig keeps its configuration in blocks nothing points
    // to any more (tests/toolkit/font_caches.cpp).
    WriteText(dir / "lsan.supp", "leak:libfontconfig.so\n");
    // Assignments in front of a command apply to that command alone, so the test process keeps its
    // own environment.
    const std::string command = "LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp") +
                                " OMBREL_URL_OPENER=" + (dir / "open.sh") + " " + PDEHOST +
                                " --plugins " + SCENARIO_BUNDLES + " " + args + " 2>" +
                                (dir / "err.txt");
    Output o;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked before
    // it is compared.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.err = ReadText(dir / "err.txt");
    return o;
  }
  // Gives null when no ticket can be read. The status is dropped, so callers test the pointer
  // before using it.
  std::unique_ptr<print::Ticket> Written() {
    OSStatus status = noErr;
    return print::Ticket::CreateFromFile(dir / "out.plist", &status, nullptr);
  }
  TempDir dir;
};

// Plays one complete session and follows each action into the ticket: the pick, the typing, the
// alert's answer and the check box all have to come out under their own keys.
TEST_F(ScenarioTest, PrintWritesWhatTheUserDid) {
  const Output o =
      Run("# the test pane, filled in as a user would\n"
          "show \"Scenario Test\"\n"
          "pick \"Secure Print\" in \"Job Type:\"\n"
          "type \"1234\" into \"Passcode:\"\n"
          "click \"Check\"\n"
          "answer \"Keep\"\n"
          "panel \"Finishing\"\n"
          "check 'Scen'/20\n"
          "in \"Print\": print\n",
          "--screenshots " + (dir / "shots"));
  ASSERT_EQ(o.status, 0) << o.err;
  auto ticket = Written();
  ASSERT_TRUE(ticket) << o.err;
  std::int32_t jobType = 0, opened = 0;
  EXPECT_EQ(ticket->getSInt32("com.ombrel.test.JobType", &jobType), noErr);
  // 6 is the ticket value behind "Secure Print", as the popup is stored by value.
  EXPECT_EQ(jobType, 6);
  EXPECT_EQ(ticket->getSInt32("com.ombrel.test.Opened", &opened), noErr);
  EXPECT_EQ(opened, 1);
  const cf::String* passcode = nullptr;
  ASSERT_EQ(ticket->getString("com.ombrel.test.Passcode", &passcode), noErr);
  // The passcode survives because the alert was answered with Keep; Clear would have emptied the
  // field.
  EXPECT_EQ(passcode->str(), "1234");
  const cf::String* answer = nullptr;
  ASSERT_EQ(ticket->getString("com.ombrel.test.CheckAnswer", &answer), noErr);
  EXPECT_EQ(answer->str(), "Keep");
  bool staple = false;
  EXPECT_EQ(ticket->getBoolean("com.ombrel.test.Staple", &staple), noErr);
  // The scenario addressed this box by signature and id, 'Scen'/20, after switching to the panel
  // that holds it.
  EXPECT_TRUE(staple);
  EXPECT_NE(o.err.find("alert \"Check the passcode\": \"Keep\" pressed"), std::string::npos)
      << o.err;
  // The 0 is the status Sync returned, which is noErr.
  EXPECT_NE(o.err.find("Scenario Test: Sync(write): 0"), std::string::npos) << o.err;

  // A picture of every window shown: the dialog as it opened, after each pane and panel
  // choice and before each click, and the alert.
  std::vector<std::string> shots;
  for (const auto& e : std::filesystem::directory_iterator(dir / "shots"))
    shots.push_back(e.path().filename());
  // A directory is listed in no fixed order. The numbers in the names have leading zeros, so
  // sorting by name gives the order in which the pictures were taken.
  std::sort(shots.begin(), shots.end());
  // Stops here when there are no pictures, because front() on an empty vector is undefined.
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.front(), "001-Print.png");
  EXPECT_NE(
      std::find_if(shots.begin(), shots.end(),
                   [](const std::string& s) { return s.find("-Alert.png") != std::string::npos; }),
      shots.end());
  for (const auto& s : shots) {
    // Each file is decoded, so a truncated or empty picture fails even though its name is right.
    auto png = graphics::ReadPNG(dir / ("shots/" + s));
    ASSERT_NE(png, nullptr) << s;
    EXPECT_GT(png->width, 100) << s;
  }
}

TEST_F(ScenarioTest, CancelWritesNothingAndSettingsAreReadBack) {
  Output o = Run("show \"Scenario Test\"\ntype \"99\" into 'Scen'/11\nkey escape\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("cancelled; no ticket is written"), std::string::npos) << o.err;
  // The temporary directory is new for each test, so the missing file shows that this run wrote
  // nothing.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.plist"));
  // Cancelling must not even ask the extension for its values, quite apart from the file.
  EXPECT_EQ(o.err.find("Sync(write)"), std::string::npos) << o.err;

  // A ticket's job type reaches the popup through Sync(read) and goes out again.
  print::Ticket in(print::kPMPrintSettingsTicketType);
  ASSERT_EQ(in.setSInt32("com.ombrel.test", "com.ombrel.test.JobType", 6, false), noErr);
  ASSERT_EQ(in.writeToFile(dir / "in.plist", nullptr), noErr);
  // The scenario picks nothing, so the 6 expected below has to travel from in.plist into the popup
  // and back out.
  o = Run("show \"Scenario Test\"\nprint\n", "--ticket " + (dir / "in.plist"));
  ASSERT_EQ(o.status, 0) << o.err;
  auto ticket = Written();
  ASSERT_TRUE(ticket);
  std::int32_t jobType = 0;
  EXPECT_EQ(ticket->getSInt32("com.ombrel.test.JobType", &jobType), noErr);
  EXPECT_EQ(jobType, 6);
}

TEST_F(ScenarioTest, AScenarioThatCannotBePlayedNamesTheLine) {
  struct Case {
    const char* name;
    const char* scenario;
    const char* failure;  // after the scenario's path
  } cases[] = {
      {"unknown action", "show \"Scenario Test\"\n\nfrobnicate\n",
       ":3: unknown action \"frobnicate\""},
      {"no such field", "show \"Scenario Test\"\ntype \"1\" into \"Password:\"\nprint\n",
       ":2: window \"Print\" shows no field \"Password:\" (by title or label) (it has "
       "\"Passcode:\")"},
      {"a control of a hidden panel", "show \"Scenario Test\"\ncheck \"Staple\"\nprint\n",
       ":2: window \"Print\" shows no button \"Staple\" (by title or label) (it has "
       "\"Check\", \"Help…\", \"?\", \"Cancel\", \"Print\")"},
      {"no such pane", "show \"Nope\"\n",
       ":1: the print dialog has no pane \"Nope\" (it has Copies & Pages, Scenario Test)"},
      {"no such panel", "panel \"Finishing\"\n",
       ":1: the pane \"Copies & Pages\" has no panel \"Finishing\""},
      {"a disabled item", "show \"Scenario Test\"\npick \"Fax\"\n",
       ":2: pick \"Fax\": it is disabled"},
      {"the scenario ends first", "show \"Scenario Test\"\n",
       ": the script ended while window \"Print\" waited for the user"},
      {"actions after Print", "print\nclick \"OK\"\n",
       ":2: the print dialog was closed before this action"},
      {"Print while an alert waits", "show \"Scenario Test\"\nclick \"Check\"\nprint\n",
       ":3: the alert \"Check the passcode\" is open, but the next action is print"},
      {"words for print", "print now\n", ":1: print takes no words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory, so a ticket left by an earlier round would spoil the check at
    // the end of this one.
    std::filesystem::remove(dir / "out.plist");
    const Output o = Run(c.scenario);
    EXPECT_EQ(o.status, 1);
    // The newline is part of the search, so the message must end exactly where the case says and
    // carry nothing more.
    EXPECT_NE(o.err.find("pdehost: " + (dir / "s.txt") + c.failure + "\n"), std::string::npos)
        << o.err;
    // This holds even for the case that plays print and then another action: the ticket must not
    // be written when the scenario fails afterwards.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.plist"));
  }
}

TEST_F(ScenarioTest, HelpOpensTheBundlesPageInTheBrowser) {
  // The path of the installed help book, from which the expected file URLs are built.
  const std::string help =
      std::string(SCENARIO_BUNDLES) + "/scenario.plugin/Contents/Resources/Help/";
  // Without --open-help a request is only reported.
  Output o = Run("show \"Scenario Test\"\nclick \"Help…\"\ncancel\n");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("pdehost: help: Scenario Test Help: pane.html#passcode"), std::string::npos)
      << o.err;
  // The opener script creates this file, so its absence shows that the browser was not started.
  EXPECT_FALSE(std::filesystem::exists(dir / "opened.txt"));

  o = Run("show \"Scenario Test\"\nclick \"Help…\"\ncancel\n", "--open-help");
  ASSERT_EQ(o.status, 0) << o.err;
  // The 1 is the number of arguments the script received, and the page and its anchor arrive
  // together in that single URL.
  EXPECT_EQ(ReadText(dir / "opened.txt"),
            "1\n" + sys::FileURLForPath(help + "pane.html", "passcode") + "\n");

  // Without a printer: the start page, or the page asked for.
  std::filesystem::remove(dir / "opened.txt");
  // No page is named, so the book's index.html is expected.
  o = Pdehost("--open-help");
  ASSERT_EQ(o.status, 0) << o.err;
  o = Pdehost("--open-help pane.html#passcode --bundle com.ombrel.test.scenario");
  ASSERT_EQ(o.status, 0) << o.err;
  // Both runs are checked at once: the script appended a count and a URL for each, in the order
  // they were made.
  EXPECT_EQ(ReadText(dir / "opened.txt"),
            "1\n" + sys::FileURLForPath(help + "index.html") + "\n1\n" +
                sys::FileURLForPath(help + "pane.html", "passcode") + "\n");
  // A page outside the book is refused before anything runs.
  std::filesystem::remove(dir / "opened.txt");
  // The path climbs out of the help directory. Because opened.txt was removed just before, the
  // last check proves that the opener did not run.
  o = Pdehost("--open-help ../Info.plist");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("is not a path inside the book"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "opened.txt"));
}

TEST_F(ScenarioTest, AURLReachesTheOpenerAsOneArgument) {
  // OpenURL runs inside the test process here, so the variable has to be set in this process and
  // not on a command line.
  ASSERT_EQ(setenv("OMBREL_URL_OPENER", (dir / "open.sh").c_str(), 1), 0);
  // What a shell would act on must arrive as it is, and nothing else may run.
  const std::string url =
      "file:///tmp/a b;touch " + (dir / "ran") + " $(touch " + (dir / "ran") + ") 'q\"`x`";
  EXPECT_EQ(sys::OpenURL(url), noErr);
  // The URL holds spaces, a semicolon, quotes and two forms of command substitution. Had a shell
  // split it, the count would not be 1 or the text would differ. Reading the file straight away
  // also relies on OpenURL waiting for the opener to finish.
  EXPECT_EQ(ReadText(dir / "opened.txt"), "1\n" + url + "\n");
  // The file would exist if one of the touch commands inside the URL had been carried out.
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));

  struct Case {
    const char* name;
    std::string url;
    OSStatus status;
  } cases[] = {
      {"empty", "", paramErr},
      {"read as an option", "--help", paramErr},
      {"a line break", "file:///a\nb", paramErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These are refused as bad parameters although a working opener is set, so the error comes
    // from the URL itself.
    EXPECT_EQ(sys::OpenURL(c.url), c.status);
  }
  ASSERT_EQ(setenv("OMBREL_URL_OPENER", (dir / "missing-opener").c_str(), 1), 0);
  // An opener that does not exist is told apart from one that runs and fails: the first gives
  // fnfErr, the script that exits with 3 gives ioErr.
  EXPECT_EQ(sys::OpenURL("file:///x"), fnfErr);
  WriteText(dir / "fails.sh", "#!/bin/sh\nexit 3\n");
  chmod((dir / "fails.sh").c_str(), 0755);
  ASSERT_EQ(setenv("OMBREL_URL_OPENER", (dir / "fails.sh").c_str(), 1), 0);
  EXPECT_EQ(sys::OpenURL("file:///x"), ioErr);
  // The environment belongs to the whole process, so the variable would otherwise reach tests that
  // run later.
  unsetenv("OMBREL_URL_OPENER");

  // Each space becomes %20, and the two UTF-8 bytes of the umlaut are escaped one by one as
  // %C3%BC. A # inside the path becomes %23, so that the only bare # is the one before the anchor.
  EXPECT_EQ(sys::FileURLForPath("/a b/\xC3\xBC#x.htm", "p q"),
            "file:///a%20b/%C3%BC%23x.htm#p%20q");
  // A file URL needs an absolute path, so a relative one gives an empty string.
  EXPECT_EQ(sys::FileURLForPath("relative/x.htm"), "");
}

}  // namespace
