// The store edits of the watermark menu: one locked edit each, by name, keeping what
// others saved meanwhile.
#include "watermark/watermark_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "test_support.h"
#include "watermark/watermark_store.h"

namespace {

// Edits run against a real store file in a temporary folder, and the tests then look at the list
// handed back, the list on disk and the records stored by name. Records built here start zeroed
// and differ only in their text, which also serves as the watermark's name. The edits take the
// store's file name, while the folder comes from an environment variable that the fixture sets
// first.
WatermarkData Text(const char* text) {
  WatermarkData w{};
  SetWatermarkField(w.textString, text);
  SetWatermarkField(w.fontName, "DejaVuSans");
  w.fontSize = 40;
  w.isText = 1;
  return w;
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "support");
    setenv("OMBREL_SUPPORT_DIR", (dir_ / "support").c_str(), 1);
    // The previous sink is kept for TearDown to put back; the lambda holds this fixture's address
    // and must not outlive it.
    sink_ = cf::SetDiagnosticSink([this](std::string_view line) { said_ += line; });
  }
  void TearDown() override {
    cf::SetDiagnosticSink(sink_);
    unsetenv("OMBREL_SUPPORT_DIR");
  }
  std::vector<std::string> Names(const cf::Array* list) {
    std::vector<std::string> names;
    // A null list gives no names instead of a crash.
    for (cf::CFIndex i = 0; list && i < list->count(); ++i)
      names.push_back(std::string(WatermarkNameAt(list, i)));
    return names;
  }
  // A store that fails to load looks the same as an empty list here.
  std::vector<std::string> Stored() {
    cf::Ref<cf::MutableArray> list;
    return loadWatermarkList(file_.get(), &list) ? Names(list.get()) : std::vector<std::string>{};
  }
  // Asks for the record itself, not the list entry, so a record left behind after a rename or
  // delete shows up.
  bool HasRecord(const char* name) {
    WatermarkData w{};
    return loadWatermarkData(file_.get(), cf::String::Create(name).get(), &w);
  }

  testing_support::TempDir dir_;
  cf::Ref<cf::String> file_ = cf::String::Create(kWatermarkStoreFile);
  cf::DiagnosticSink sink_;
  // Diagnostics are joined without separators, so tests search this text for a part of it.
  std::string said_;
};

TEST_F(ListTest, NamesMatchWithoutRegardToCase) {
  EXPECT_TRUE(WatermarkNamesMatch("Draft", "DRAFT"));
  // Case folding has to reach beyond ASCII letters.
  EXPECT_TRUE(WatermarkNamesMatch("ÉTÉ", "été"));
  EXPECT_FALSE(WatermarkNamesMatch("Draft", "Drafts"));
  // 0xC3 opens a two-byte character, but neither 0x28 nor 0x29 can continue it. Turning bad bytes
  // into one replacement character before comparing could make the two names equal.
  EXPECT_FALSE(WatermarkNamesMatch("\xC3\x28", "\xC3\x29")) << "bytes that are not UTF-8";
  auto list = cf::MutableArray::Create();
  list->append(cf::String::Create("Copy").get());
  list->append(cf::String::Create("Draft").get());
  EXPECT_EQ(FindWatermarkName(list.get(), "DRAFT"), 1);
  EXPECT_EQ(FindWatermarkName(list.get(), "Final"), -1);
  // The list has two names, so 2 is just past the end; an index outside the list gives an empty
  // name.
  EXPECT_EQ(WatermarkNameAt(list.get(), 2), "");
  EXPECT_EQ(WatermarkNameAt(list.get(), -1), "");
}

TEST_F(ListTest, EachEditKeepsWhatOthersSavedMeanwhile) {
  cf::Ref<cf::MutableArray> mine;
  ASSERT_EQ(AddWatermark(file_.get(), Text("Draft"), &mine), noErr);
  EXPECT_EQ(Names(mine.get()), (std::vector<std::string>{"Draft"}));
  // Someone else adds two while this list is held.
  ASSERT_EQ(AddWatermark(file_.get(), Text("Copy"), nullptr), noErr);
  ASSERT_EQ(AddWatermark(file_.get(), Text("Final"), nullptr), noErr);

  // The held list still has only "Draft", yet the result includes "Copy" and "Final", so the edit
  // starts from the store and not from the caller's copy. The renamed entry keeps its place at the
  // front.
  ASSERT_EQ(ReplaceWatermark(file_.get(), "Draft", Text("Draft 2"), &mine), noErr);
  EXPECT_EQ(Names(mine.get()), (std::vector<std::string>{"Draft 2", "Copy", "Final"}));
  EXPECT_FALSE(HasRecord("Draft"));
  EXPECT_TRUE(HasRecord("Draft 2"));
  // The same name with other settings replaces the record in place.
  WatermarkData bigger = Text("Copy");
  bigger.fontSize = 90;
  // Keeping its own name does not count as a name already taken.
  ASSERT_EQ(ReplaceWatermark(file_.get(), "Copy", bigger, &mine), noErr);
  WatermarkData read{};
  ASSERT_TRUE(loadWatermarkData(file_.get(), cf::String::Create("Copy").get(), &read));
  EXPECT_EQ(read.fontSize, 90);

  ASSERT_EQ(DeleteWatermark(file_.get(), "Final", &mine), noErr);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Draft 2", "Copy"}));
  EXPECT_FALSE(HasRecord("Final"));
  // Deleting a name that is not there succeeds, so a watermark someone else removed first is no
  // error.
  EXPECT_EQ(DeleteWatermark(file_.get(), "Final", &mine), noErr) << "gone already";
}

TEST_F(ListTest, RefusedEditsChangeNothing) {
  ASSERT_EQ(AddWatermark(file_.get(), Text("Draft"), nullptr), noErr);
  ASSERT_EQ(AddWatermark(file_.get(), Text("Copy"), nullptr), noErr);
  // The whole file is kept as text, so even a rewrite that changes only its layout would be
  // noticed.
  const std::string before =
      testing_support::ReadText(dir_ / (std::string("support/Ombrel/") + kWatermarkStoreFile));
  struct Case {
    const char* name;
    OSStatus (*edit)(const cf::String*);
    OSStatus expected;
  };
  // "WatermarkListEntries" is refused because the list is stored under that key, beside the
  // records. The rename to "draft" collides with "Draft" because names match without regard to
  // case.
  const Case cases[] = {
      {"new with an existing name",
       [](const cf::String* f) { return AddWatermark(f, Text("DRAFT"), nullptr); },
       kWatermarkNameTakenErr},
      {"new without a name", [](const cf::String* f) { return AddWatermark(f, Text(""), nullptr); },
       paramErr},
      {"new named as the list",
       [](const cf::String* f) { return AddWatermark(f, Text("WatermarkListEntries"), nullptr); },
       paramErr},
      {"rename onto another",
       [](const cf::String* f) { return ReplaceWatermark(f, "Copy", Text("draft"), nullptr); },
       kWatermarkNameTakenErr},
      {"edit of a name no longer listed",
       [](const cf::String* f) { return ReplaceWatermark(f, "Gone", Text("New"), nullptr); },
       fnfErr},
  };
  // The cases share one store, and each must leave it as it was for the next to start from the
  // same two watermarks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.edit(file_.get()), c.expected);
    EXPECT_EQ(
        testing_support::ReadText(dir_ / (std::string("support/Ombrel/") + kWatermarkStoreFile)),
        before);
  }
  // The message quotes the name as it was asked for, not the stored spelling "Draft".
  EXPECT_NE(said_.find("AddWatermark(): a watermark named \"DRAFT\" exists already"),
            std::string::npos)
      << said_;
}

}  // namespace
