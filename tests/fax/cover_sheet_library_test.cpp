/*
 * Runs the calls that create, edit, delete, load and list cover sheet pictures against a library
 * file in a temporary folder, and checks the returned lists, the stored records and the file's
 * bytes. The fixture publishes that folder through an environment variable, so forked children and
 * the command-line tool can work on the same library. A library has two parts that the tests check
 * separately: the ordered list of names, and the record kept under each name. Most care goes to
 * what must not change: refused calls leave the file alone, and entries of other processes
 * survive.
 */
#include "fax/cover_sheet_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "tests/cf/test_support.h"
#include "watermark/watermark_store.h"

namespace {

using testing::HasSubstr;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

cf::Ref<cf::String> S(std::string_view text) {
  return cf::String::Create(text);
}

// Page width and height are left at zero here, which lets a test see that loading fills them in.
WatermarkData Picture(std::string_view name) {
  WatermarkData w{};
  SetWatermarkField(w.filename, name);
  SetWatermarkField(w.filePath, "/srv/pictures/" + std::string(name));
  w.scale = 100;
  w.density = 40;
  return w;
}

// A null list counts as empty, since the loop tests the pointer before it asks for the count.
std::vector<std::string> Names(const cf::Array* list) {
  std::vector<std::string> names;
  for (cf::CFIndex i = 0; list && i < list->count(); ++i)
    names.push_back(list->at<cf::String>(i)->str());
  return names;
}

// Every test has a support folder of its own and keeps the diagnostic lines.
class CoverLibraryTest : public ::testing::Test {
 protected:
  // The sink captures this fixture, so the previous one is remembered and must be put back before
  // the object is destroyed.
  void SetUp() override {
    setenv("OMBREL_SUPPORT_DIR", dir_.path().c_str(), 1);
    previous_ = cf::SetDiagnosticSink([this](std::string_view line) { said_.append(line); });
  }
  void TearDown() override {
    cf::SetDiagnosticSink(previous_);
    unsetenv("OMBREL_SUPPORT_DIR");
  }
  // The file lies in a subfolder that the fixture does not create itself.
  std::string LibraryPath() const { return dir_ / (std::string("Ombrel/") + kFaxImageStoreFile); }
  // The temporary reference lives until the whole expression ends, so the array stays valid while
  // Names copies the strings out.
  std::vector<std::string> StoredNames() const { return Names(CopyCoverSheetLibrary().get()); }
  // Asks for the record and not the list. The two can differ: after an edit to a new name, the old
  // name is off the list but its record still loads.
  bool Stored(std::string_view name) const {
    WatermarkData w{};
    return LoadCoverSheetPicture(S(name).get(), 1, &w);
  }

  TempDir dir_;
  std::string said_;
  cf::DiagnosticSink previous_;
};

TEST_F(CoverLibraryTest, NewEditAndDeleteChangeOneEntryAndRefuseDuplicateAndEmptyNames) {
  // A library that has no file yet reads as empty.
  EXPECT_TRUE(StoredNames().empty());
  cf::Ref<cf::MutableArray> list;
  ASSERT_EQ(NewCoverSheetPicture(Picture("logo.png"), &list), noErr);
  EXPECT_EQ(Names(list.get()), std::vector<std::string>{"logo.png"});
  ASSERT_EQ(NewCoverSheetPicture(Picture("stamp.png"), &list), noErr);
  EXPECT_EQ(Names(list.get()), (std::vector<std::string>{"logo.png", "stamp.png"}));

  // The file's exact bytes are kept, so even a rewrite that left the names the same but changed
  // the contents would be noticed.
  const std::string before = ReadText(LibraryPath());
  struct Refused {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    OSStatus (*run)(cf::Ref<cf::MutableArray>*);
    OSStatus expected;
  };
  const Refused refused[] = {
      {"a name listed already",
       [](cf::Ref<cf::MutableArray>* s) { return NewCoverSheetPicture(Picture("logo.png"), s); },
       kWatermarkNameTakenErr},
      {"an empty name",
       [](cf::Ref<cf::MutableArray>* s) { return NewCoverSheetPicture(Picture(""), s); }, paramErr},
      {"edited into another entry's name",
       [](cf::Ref<cf::MutableArray>* s) {
         return EditCoverSheetPicture(S("stamp.png").get(), Picture("logo.png"), s);
       },
       kWatermarkNameTakenErr},
      {"edited to an empty name",
       [](cf::Ref<cf::MutableArray>* s) {
         return EditCoverSheetPicture(S("stamp.png").get(), Picture(""), s);
       },
       paramErr},
      {"edit of a name no longer listed",
       [](cf::Ref<cf::MutableArray>* s) {
         return EditCoverSheetPicture(S("gone.png").get(), Picture("new.png"), s);
       },
       fnfErr},
  };
  // All cases run against the same two entries, logo.png and stamp.png. That works because a
  // refused call leaves the library as it was for the next case.
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.run(&list), r.expected);
    EXPECT_EQ(ReadText(LibraryPath()), before);
  }

  // Edit keeps the place in the list; the record under the old name stays in the library.
  ASSERT_EQ(EditCoverSheetPicture(S("logo.png").get(), Picture("logo-2.png"), &list), noErr);
  EXPECT_EQ(Names(list.get()), (std::vector<std::string>{"logo-2.png", "stamp.png"}));
  EXPECT_TRUE(Stored("logo.png"));
  EXPECT_TRUE(Stored("logo-2.png"));
  // An edit under the same name only replaces the record.
  WatermarkData bigger = Picture("stamp.png");
  bigger.scale = 200;
  ASSERT_EQ(EditCoverSheetPicture(S("stamp.png").get(), bigger, &list), noErr);
  WatermarkData loaded{};
  // The 2 asks for A4. The stored record had no page size, so 595 by 842 points comes from that
  // argument, while the scale of 200 comes from the edit.
  ASSERT_TRUE(LoadCoverSheetPicture(S("stamp.png").get(), 2, &loaded));
  EXPECT_EQ(loaded.scale, 200);
  EXPECT_EQ(loaded.pageWidth, 595);
  EXPECT_EQ(loaded.pageHeight, 842);

  ASSERT_EQ(DeleteCoverSheetPicture(S("logo-2.png").get(), &list), noErr);
  EXPECT_EQ(Names(list.get()), std::vector<std::string>{"stamp.png"});
  // Unlike an edit to a new name, a delete removes the record along with the list entry.
  EXPECT_FALSE(Stored("logo-2.png"));
  // Deleting what is gone already changes nothing and is no failure.
  const std::string after = ReadText(LibraryPath());
  EXPECT_EQ(DeleteCoverSheetPicture(S("logo-2.png").get(), &list), noErr);
  EXPECT_EQ(ReadText(LibraryPath()), after);
  // The watermark store is another file, untouched.
  EXPECT_FALSE(std::filesystem::exists(dir_ / (std::string("Ombrel/") + kWatermarkStoreFile)));
}

// The same situation as in the dialog, but with direct calls: the list read earlier is stale when
// the delete comes. The delete takes a name, not a position or a list, so it can apply to the
// library as it stands now.
TEST_F(CoverLibraryTest, APictureAnotherProcessAddedSurvivesADeleteHere) {
  ASSERT_EQ(NewCoverSheetPicture(Picture("a.png"), nullptr), noErr);
  ASSERT_EQ(NewCoverSheetPicture(Picture("b.png"), nullptr), noErr);
  // The dialog opens and reads its list; then another process adds a picture.
  const auto shown = CopyCoverSheetLibrary();
  ASSERT_EQ(Names(shown.get()), (std::vector<std::string>{"a.png", "b.png"}));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child must leave through _exit, or it would continue as a second test run and remove the
  // shared folder.
  if (pid == 0) _exit(NewCoverSheetPicture(Picture("c.png"), nullptr) == noErr ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  cf::Ref<cf::MutableArray> list;
  ASSERT_EQ(DeleteCoverSheetPicture(S("a.png").get(), &list), noErr);
  // The list handed back contains c.png, which this process had not seen before, so a caller can
  // refresh its menu from it.
  EXPECT_EQ(Names(list.get()), (std::vector<std::string>{"b.png", "c.png"}));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"b.png", "c.png"}));
  EXPECT_TRUE(Stored("c.png"));
}

// Adding means reading the list, changing it and writing it back. Without a lock over all three
// steps, one process would overwrite names the other had just added, and the count would fall
// short.
TEST_F(CoverLibraryTest, TwoProcessesAddingAtOnceListEveryPictureOnce) {
  // Being constexpr, it can be read inside the lambda without a capture.
  constexpr int kEach = 60;
  ASSERT_NO_FATAL_FAILURE(testing_support::RunInChildren(2, [](int p) {
    bool ok = true;
    for (int i = 0; i < kEach; ++i) {
      const std::string name = "p" + std::to_string(p) + "-" + std::to_string(i) + ".png";
      // The call stands before "&& ok", so it still runs after an earlier failure, and one failure
      // is enough to make the child report false.
      ok = NewCoverSheetPicture(Picture(name), nullptr) == noErr && ok;
      // Both try the shared name; exactly one of them lists it.
      if (i == kEach / 2) (void)NewCoverSheetPicture(Picture("shared.png"), nullptr);
    }
    return ok;
  }));
  const std::vector<std::string> names = StoredNames();
  // Two processes with 60 names each make 120, and the shared name adds one: 121. A lost update
  // gives fewer; listing the shared name twice gives more.
  EXPECT_EQ(names.size(), 2u * kEach + 1);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

// Reading a damaged file, or failing to delete from it, leaves its bytes alone. The first
// successful addition moves them aside and starts a new library.
TEST_F(CoverLibraryTest, ADamagedLibraryIsKeptAsideBeforeANewOneStarts) {
  WriteText(LibraryPath(), "<plist><dict><key>broken");
  EXPECT_TRUE(StoredNames().empty());
  // In a readable library, deleting an unknown name succeeds. Here it fails, because the library
  // cannot be read at all.
  ASSERT_EQ(DeleteCoverSheetPicture(S("logo.png").get(), nullptr), fnfErr);
  EXPECT_EQ(ReadText(LibraryPath()), "<plist><dict><key>broken");
  ASSERT_EQ(NewCoverSheetPicture(Picture("logo.png"), nullptr), noErr);
  EXPECT_EQ(ReadText(LibraryPath() + ".damaged"), "<plist><dict><key>broken");
  EXPECT_EQ(StoredNames(), std::vector<std::string>{"logo.png"});
  EXPECT_THAT(said_, HasSubstr(".damaged"));
}

// The administrators' tool reads and carries the cover-sheet library as it does the
// watermark store.
TEST_F(CoverLibraryTest, TheToolListsShowsExportsAndImportsTheLibrary) {
  // A text picture has no file name, so the list and the tool know it by its text, URGENT.
  WatermarkData text{};
  SetWatermarkField(text.textString, "URGENT");
  SetWatermarkField(text.fontName, "DejaVuSans-Bold");
  text.fontSize = 60;
  text.density = 25;
  text.isText = 1;
  ASSERT_EQ(NewCoverSheetPicture(Picture("logo.png"), nullptr), noErr);
  ASSERT_EQ(NewCoverSheetPicture(text, nullptr), noErr);
  const std::string tool = std::string(OMBREL_BUILD_DIR) + "/bin/ombrel-watermarks";
  // The variable is set within the command line and the paths are quoted, so the tool uses this
  // folder even if its path contains spaces.
  auto run = [&](const std::string& args) {
    return testing_support::RunCommand(
        dir_, "OMBREL_SUPPORT_DIR='" + dir_.path() + "' '" + tool + "' --fax " + args);
  };
  auto listed = run("list");
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_THAT(listed.out, HasSubstr(LibraryPath()));
  EXPECT_THAT(listed.out, HasSubstr("  logo.png\n  URGENT\n"));
  auto shown = run("show URGENT");
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_THAT(shown.out, HasSubstr("  fontName = \"DejaVuSans-Bold\"\n"));

  const std::string exported = dir_ / "pictures.plist";
  EXPECT_EQ(run("export '" + exported + "'").status, 0);
  // Moves this process to a second, empty library as well. StoredNames and Stored below then read
  // what was imported, not the original.
  setenv("OMBREL_SUPPORT_DIR", (dir_ / "other").c_str(), 1);
  std::filesystem::create_directories(dir_ / "other");
  // The slash binds tighter than the plus, so the path of the second folder is formed first and
  // then joined into the command.
  auto imported =
      testing_support::RunCommand(dir_, "OMBREL_SUPPORT_DIR='" + dir_ / "other" + "' '" + tool +
                                            "' --fax import '" + exported + "'");
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"logo.png", "URGENT"}));
  EXPECT_TRUE(Stored("URGENT"));
  EXPECT_FALSE(
      std::filesystem::exists(dir_ / (std::string("other/Ombrel/") + kWatermarkStoreFile)));
}

}  // namespace
