// Writes that replace only regular files, and the texts of status codes.
#include "platform/cf/file_io.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "tests/cf/test_support.h"

namespace {

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// The span only borrows the string. Passing a temporary, as in Bytes(c.name), works because it
// lives until the end of the full expression, and so through the call.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// stat follows links, so this is the mode of the target. A failed stat gives 0, which matches no
// mode expected here.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(FileIOTest, ReplacesRegularFilesAndNewNamesThroughTheirLinks) {
  TempDir dir;
  WriteText(dir / "old.plist", "old");
  WriteText(dir / "real/target.plist", "target");
  std::filesystem::create_symlink("real/target.plist", dir / "relative-link");
  std::filesystem::create_symlink(dir / "real/target.plist", dir / "absolute-link");
  std::filesystem::create_symlink("absolute-link", dir / "link-to-link");
  // A relative link is read from the link's own folder. real already exists, so only the last name
  // is missing here.
  std::filesystem::create_symlink("real/new.plist", dir / "dangling-link");
  struct Case {
    const char* name;
    std::string path;    // what is written to
    std::string landed;  // where the bytes must be
  } cases[] = {
      {"an existing file", dir / "old.plist", dir / "old.plist"},
      {"a new name", dir / "new.plist", dir / "new.plist"},
      {"a relative link", dir / "relative-link", dir / "real/target.plist"},
      {"an absolute link", dir / "absolute-link", dir / "real/target.plist"},
      {"a link to a link", dir / "link-to-link", dir / "real/target.plist"},
      {"a link to a new name", dir / "dangling-link", dir / "real/new.plist"},
  };
  // Under this umask a plain create with 0644 would end up as 0600.
  const mode_t umask = ::umask(077);  // the mode asked for holds whatever the umask
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(noErr, cf::WriteFileAtomically(c.path, Bytes(c.name), 0644));
    // Three cases land in the same target; each writes its own name, so a skipped write would
    // leave the previous case's text and show.
    EXPECT_EQ(c.name, ReadText(c.landed));
    EXPECT_EQ(0644u, ModeOf(c.landed));
    if (c.path != c.landed) EXPECT_TRUE(std::filesystem::is_symlink(c.path)) << "the link stays";
  }
  ::umask(umask);
  // Nothing but the files themselves is left in the folders: no temporary file.
  EXPECT_EQ(7, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

TEST(FileIOTest, RefusesWhatIsNotARegularFileAndLeavesItAlone) {
  TempDir dir;
  // Opening a pipe for writing can block until a reader comes, so the refusal has to come from the
  // file type, before such an open.
  ASSERT_EQ(0, ::mkfifo((dir / "fifo").c_str(), 0600));
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink("/dev/null", dir / "link-to-device");
  std::filesystem::create_symlink("loop-b", dir / "loop-a");
  std::filesystem::create_symlink("loop-a", dir / "loop-b");
  const std::string cases[] = {"/dev/null", dir / "fifo", dir / "folder", dir / "link-to-device",
                               dir / "loop-a"};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(notAFileErr, cf::ResolveOutputPath(path, nullptr));
    EXPECT_EQ(notAFileErr, cf::WriteFileAtomically(path, Bytes("x")));
    EXPECT_NE(std::string::npos, cf::OutputErrorText(path, notAFileErr).find("not a regular file"));
  }
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // The pipe, the folder and three links.
  EXPECT_EQ(5, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

TEST(FileIOTest, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  TempDir dir;
  WriteText(dir / "ticket.plist", "old");
  // In a child whose files may not grow past 2 bytes, so the write itself fails.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit is lowered in the child only, since it would hit later writes of this process too.
  // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child.
  // The child leaves through _exit with the verdict as its exit code, so it runs none of the
  // destructors or exit handlers it inherited.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit in bytes; the new text has 14.
    const rlimit limit{2, 2};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(cf::WriteFileAtomically(dir / "ticket.plist", Bytes("new and longer")) == ioErr ? 0
                                                                                            : 1);
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ("old", ReadText(dir / "ticket.plist"));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

// Output too large to hold whole goes out in pieces: readers see the old file until
// the last piece is in and Commit replaces it; a writer given up on leaves nothing.
TEST(FileIOTest, PiecesReplaceTheFileOnlyOnCommit) {
  TempDir dir;
  const std::string path = dir / "program.t42";
  WriteText(path, "old");
  {
    // Destroyed without Commit at the end of this block, which must drop its temporary file.
    cf::AtomicFileWriter given_up;
    ASSERT_EQ(noErr, given_up.Open(path, 0644));
    ASSERT_EQ(noErr, given_up.Write(Bytes("half a pro")));
  }
  EXPECT_EQ("old", ReadText(path));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), {}));

  cf::AtomicFileWriter file;
  ASSERT_EQ(noErr, file.Open(path, 0644));
  // The rejected call must leave the open writer usable, as the writes below show.
  EXPECT_EQ(paramErr, file.Open(path, 0644)) << "a second Open of an open writer";
  for (const char* piece : {"new ", "and ", "whole"}) {
    ASSERT_EQ(noErr, file.Write(Bytes(piece)));
    EXPECT_EQ("old", ReadText(path));
  }
  ASSERT_EQ(noErr, file.Commit());
  EXPECT_EQ("new and whole", ReadText(path));
  EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()), {}));
  // After Commit the writer can be opened again: the answer here is about the device and not the
  // paramErr of a writer still open.
  EXPECT_EQ(notAFileErr, file.Open("/dev/null", 0644));
}

TEST(StatusTextTest, KnownAndUnknownCodes) {
  EXPECT_EQ("not a regular file (-1302)", cf::StatusString(notAFileErr));
  EXPECT_EQ("a missing or malformed argument (-50)", cf::StatusString(paramErr));
  // Codes without a text of their own fall back to the bare number.
  EXPECT_EQ("error -12345", cf::StatusString(-12345));
}

}  // namespace
