// The tools that write files (ombrel-watermarks, ombrel-type42, ombrel-pictures) run as
// programs: --help and bad usage, errors that list the names there are, and outputs that
// are a device, a FIFO, a folder, a symbolic link or standard output. A run that fails
// leaves what it was to replace byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/cf/test_support.h"
#include "watermark/watermark_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

const std::string kFont = std::string(OMBREL_TEST_DATA) + "/type42/seeds/post2.ttf";

struct ToolRun {
  int exit = -1;  // -1: killed after hanging, or did not start
  std::string out, err;
};

// Runs build/bin/tool in folder cwd with standard input from /dev/null. A tool that opens
// a FIFO for writing would block for ever; it is killed after a minute instead.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args,
                const TempDir& scratch, const std::string& cwd) {
  const std::string program = std::string(OMBREL_BUILD_DIR) + "/bin/" + tool;
  const std::string out = scratch / "stdout", err = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  if (spawned != 0) return run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (status != -1 && WIFEXITED(status)) run.exit = WEXITSTATUS(status);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// Each test gets its own support, preferences and working folders; the tools inherit them.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    for (const char* folder : {"support", "prefs", "work"}) fs::create_directory(scratch_ / folder);
    setenv("OMBREL_SUPPORT_DIR", (scratch_ / "support").c_str(), 1);
    setenv("OMBREL_PREFERENCES_DIR", (scratch_ / "prefs").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("OMBREL_SUPPORT_DIR");
    unsetenv("OMBREL_PREFERENCES_DIR");
  }
  ToolRun Tool(const std::string& tool, const std::vector<std::string>& args) {
    return RunTool(tool, args, scratch_, scratch_ / "work");
  }
  // A store holding the text watermarks Draft and Secret.
  void FillStore() {
    auto file = cf::String::Create(kWatermarkStoreFile);
    auto list = cf::MutableArray::Create();
    for (const char* name : {"Draft", "Secret"}) {
      WatermarkData w{};
      w.isText = 1;
      SetWatermarkField(w.textString, name);
      ASSERT_EQ(saveWatermarkData(file.get(), &w), noErr);
      list->append(cf::String::Create(name).get());
    }
    ASSERT_EQ(saveWatermarkList(file.get(), list.get()), noErr);
  }

  TempDir scratch_;
};

TEST_F(CommandLineTest, HelpBadUsageAndAnEmptyStore) {
  struct Case {
    const char* name;
    const char* tool;
    std::vector<std::string> args;
    int exit;
    const char* out;  // a part of standard output
    const char* err;  // a part of standard error; "" for an empty one
  } cases[] = {
      {"watermarks --help", "ombrel-watermarks", {"--help"}, 0, "usage: ombrel-watermarks", ""},
      {"type42 --help", "ombrel-type42", {"--help"}, 0, "usage: ombrel-type42", ""},
      {"pictures --help", "ombrel-pictures", {"--help"}, 0, "usage: ombrel-pictures", ""},
      {"watermarks unknown option",
       "ombrel-watermarks",
       {"--frobnicate", "list"},
       2,
       "",
       "unknown option --frobnicate"},
      {"type42 unknown option",
       "ombrel-type42",
       {"--frobnicate", kFont},
       2,
       "",
       "unknown option --frobnicate"},
      {"pictures unknown option",
       "ombrel-pictures",
       {"--frobnicate"},
       2,
       "",
       "unknown option --frobnicate"},
      {"watermarks missing operand", "ombrel-watermarks", {"show"}, 2, "", "show needs NAME"},
      {"type42 missing output", "ombrel-type42", {kFont, "-o"}, 2, "", "-o needs OUTPUT"},
      {"pictures missing folder", "ombrel-pictures", {}, 2, "", "no folder given"},
      {"pictures of an unknown bundle lists the bundles",
       "ombrel-pictures",
       {"--bundle", "nope", "out"},
       2,
       "",
       "no bundle nope (the bundles are ombrelfeatures and accounting)"},
      {"an unknown command lists the commands",
       "ombrel-watermarks",
       {"frobnicate"},
       2,
       "",
       "the commands are list, show, export and import"},
      // Said as a fact, not as a failure of functions inside the tool.
      {"list of a store not made yet", "ombrel-watermarks", {"list"}, 0, "is empty", ""},
      {"show in a store not made yet",
       "ombrel-watermarks",
       {"show", "Draft"},
       1,
       "",
       "ombrel-watermarks: no watermark named \"Draft\"; the store holds no watermarks\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool(c.tool, c.args);
    EXPECT_EQ(run.exit, c.exit) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    if (*c.err)
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    else
      EXPECT_EQ(run.err, "");
    if (c.exit == 2) {
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("usage: "), std::string::npos) << run.err;
    }
  }
  // Asking for help or listing made nothing: no folder named --help, no store folder.
  EXPECT_TRUE(Entries(scratch_ / "work").empty());
  EXPECT_TRUE(Entries(scratch_ / "support").empty());
}

TEST_F(CommandLineTest, ErrorsAboutANameListTheNamesThereAre) {
  FillStore();
  const std::string out = scratch_ / "site.plist";
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"show", {"show", "Nothing"}},
      {"export", {"export", out, "Draft", "Nothing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = Tool("ombrel-watermarks", c.args);
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("no watermark named \"Nothing\"; the store holds \"Draft\", \"Secret\""),
              std::string::npos)
        << run.err;
  }
  EXPECT_FALSE(fs::exists(out)) << "an export without one of its names was written";
}

// What each writing tool does with the file it is told to write.
struct Writer {
  const char* tool;
  std::vector<std::string> (*args)(const std::string& output, bool failing);
  const char* starts;  // how the written file begins
};

const Writer kWriters[] = {
    {"ombrel-watermarks",
     [](const std::string& output, bool failing) {
       return failing ? std::vector<std::string>{"export", output, "Nothing"}
                      : std::vector<std::string>{"export", output};
     },
     "<?xml"},
    {"ombrel-type42",
     [](const std::string& output, bool failing) {
       // A font file that holds no font.
       return std::vector<std::string>{"-o", output, failing ? std::string(__FILE__) : kFont};
     },
     "%!PS-TrueTypeFont"},
};

TEST_F(CommandLineTest, OutputsThatAreNotRegularFilesLinksAndStandardOutput) {
  FillStore();
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.tool);
    const std::string folder = scratch_ / (std::string("out-") + w.tool);
    fs::create_directory(folder);

    // A device, a FIFO and a folder are refused, named, and left as they were.
    const std::string fifo = folder + "/fifo", sub = folder + "/sub";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(sub);
    for (const std::string& output : {std::string("/dev/null"), fifo, sub}) {
      SCOPED_TRACE(output);
      const ToolRun run = Tool(w.tool, w.args(output, false));
      EXPECT_EQ(run.exit, 1) << "-1 is a tool that blocked opening the FIFO";
      EXPECT_NE(run.err.find(output + ": not a regular file"), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(sub));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A link is followed: its target gets the new file and the link stays a link.
    const std::string target = folder + "/target", link = folder + "/link";
    WriteText(target, "old");
    fs::create_symlink("target", link);
    ToolRun run = Tool(w.tool, w.args(link, false));
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(ReadText(target).starts_with(w.starts));

    // A failed run leaves an existing file byte for byte.
    const std::string kept("precious\0bytes\n", 15);
    WriteText(target, kept);
    run = Tool(w.tool, w.args(target, true));
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(ReadText(target), kept);

    // "-" is standard output, and only the file goes there.
    run = Tool(w.tool, w.args("-", false));
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with(w.starts));
    EXPECT_EQ(Entries(folder).size(), 4u) << "a temporary file was left behind";
  }
}

TEST_F(CommandLineTest, PicturesGoIntoAFolderAllOrNothing) {
  const ToolRun names = Tool("ombrel-pictures", {"--list"});
  ASSERT_EQ(names.exit, 0);
  const std::string first = names.out.substr(0, names.out.find('\n'));
  ASSERT_FALSE(first.empty());

  // Not a folder: refused before anything is drawn.
  const std::string fifo = scratch_ / "fifo", file = scratch_ / "file";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  WriteText(file, "kept");
  for (const std::string& output : {fifo, file}) {
    SCOPED_TRACE(output);
    const ToolRun run = Tool("ombrel-pictures", {output});
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find(output + ": not a folder"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(ReadText(file), "kept");

  // One picture's name taken by a FIFO: that name is refused and no picture is written.
  const std::string folder = scratch_ / "pictures";
  fs::create_directory(folder);
  ASSERT_EQ(mkfifo((folder + "/" + first).c_str(), 0644), 0);
  const ToolRun run = Tool("ombrel-pictures", {folder});
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find(folder + "/" + first + ": not a regular file"), std::string::npos)
      << run.err;
  EXPECT_EQ(Entries(folder), std::vector<std::string>{first});
}

}  // namespace
