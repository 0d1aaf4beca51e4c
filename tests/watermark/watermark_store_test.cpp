// The watermark record and the shared watermark store: the stored layout that the printing
// path reads, the built-in watermarks, damaged and failed files, key collisions, two
// programs saving at once, the user preference files and the administrators' tool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/diagnostics.h"
#include "platform/cf/locale.h"
#include "platform/cf/plist.h"
#include "tests/cf/test_support.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_store_private.h"
#include "watermark/watermark_transfer.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::ReadText;
using testing_support::WriteText;

// The returned Ref is usually a temporary. In a call such as set(key, Str(x).get()) it lives until
// the end of the full statement, so the raw pointer is good for that call, and a container that
// keeps the string must hold a reference of its own.
cf::Ref<cf::String> Str(std::string_view text) {
  return cf::String::Create(text);
}

// Makes the parent folders first, so a test can lay down a store before the store code has ever
// created its own folder. The ASSERT returns from this helper only: the calling test goes on after
// a failed write.
void WritePlist(const std::string& path, const cf::Object* value) {
  fs::create_directories(fs::path(path).parent_path());
  std::string error;
  ASSERT_EQ(cf::PropertyListWriteToFile(value, path, &error), noErr) << error;
}

// Goes straight to the property list parser and past the store's own loading functions, so a check
// made on the result sees what is really in the file. Both optional arguments are null, so the
// caller gets no reason for a failure.
cf::Ref<cf::Object> ReadPlist(const std::string& path) {
  return cf::PropertyListCreateFromFile(path, nullptr, nullptr);
}

// Turns an array into plain strings for ElementsAre. A null array gives an empty vector, and an
// item that is not a string becomes a marker text, so a wrong type shows up as a readable mismatch
// and not as a null dereference.
std::vector<std::string> Names(const cf::Array* array) {
  std::vector<std::string> names;
  if (array)
    for (const auto& item : *array)
      names.push_back(cf::Cast<cf::String>(item.get()) ? cf::Cast<cf::String>(item.get())->str()
                                                       : "<not text>");
  return names;
}

// List({}) gives an empty array, not null; the tests save it to get a store that exists but lists
// nothing.
cf::Ref<cf::Array> List(std::initializer_list<std::string_view> names) {
  auto list = cf::MutableArray::Create();
  for (auto name : names) list->append(Str(name).get());
  return list;
}

// A text watermark with values other than zero in many fields, so a field lost in the store shows
// up. The record starts zeroed and the fields not named here stay so, because tests compare whole
// records with memcmp.
WatermarkData TextRecord(std::string_view text) {
  WatermarkData w{};
  w.isText = 1;
  SetWatermarkField(w.textString, text);
  SetWatermarkField(w.fontName, "DejaVuSans");
  w.angle = 30;
  w.density = 40;
  w.fontSize = 48;
  w.xOffset = 0.5f;
  w.wellColorRed = 0.25f;
  w.wellColorAlpha = 1;
  // This number has no exact binary form. The memcmp after a round trip therefore passes only if
  // the store writes enough digits to give back the very same double.
  w.xPos = 123.456789;
  return w;
}

// The picture counterpart of TextRecord. isText stays 0, so the record is stored under its
// filename, and textString stays empty, so loading does not turn it into a text watermark.
WatermarkData PictureRecord(std::string_view filename) {
  WatermarkData w{};
  SetWatermarkField(w.filename, filename);
  SetWatermarkField(w.filePath, "/pictures/" + std::string(filename));
  w.scale = 80;
  w.units = 1;
  w.yOffset = -1.25f;
  return w;
}

// An export (the store's layout) holding one record and the list of its name.
cf::Ref<cf::MutableDictionary> ExportOf(const WatermarkData& w) {
  // The name serves both as the record's key and as the list's only entry. An import checks that
  // the two agree, so they have to come from the same WatermarkName call.
  auto root = cf::MutableDictionary::Create();
  root->set(WatermarkName(w), CreateWatermarkDictionary(w, nullptr).get());
  root->set(kWatermarkListKey, List({WatermarkName(w)}).get());
  return root;
}

// Compares every byte of the record, so leftovers behind the end of a shortened text or in a field
// that is not stored also count as not zero.
bool IsAllZero(const WatermarkData& w) {
  static const WatermarkData zero{};
  return std::memcmp(&w, &zero, sizeof w) == 0;
}

// Every test gets its own support and preferences folders and captures the diagnostic
// lines instead of printing them.
class StoreTest : public ::testing::Test {
 protected:
  // The check for an empty root_ comes before any folder is made: with an empty root the next line
  // would create "/support" at the top of the file system.
  void SetUp() override {
    root_ = dir_.path();
    ASSERT_FALSE(root_.empty());
    UseSupportFolder(root_ + "/support");
    fs::create_directories(root_ + "/prefs");
    // The tests change these variables again after the store has been used and expect the change
    // to take effect at once, so the store has to read them on each call and not remember the
    // first value.
    setenv("OMBREL_PREFERENCES_DIR", (root_ + "/prefs").c_str(), 1);
    cf::SetCurrentLocale("en_US");
    // Lines are appended one after the other to a single string, so tests look for a part of it
    // with HasSubstr or clear it first. The lambda holds this, so it must not stay installed once
    // the fixture is gone.
    previousSink_ =
        cf::SetDiagnosticSink([this](std::string_view line) { diagnostics_.append(line); });
  }
  // Puts the earlier sink back while diagnostics_ still exists; a message logged after the
  // fixture's destruction would otherwise write into a dead string. Removing the variables keeps
  // this test's folders from reaching the next one.
  void TearDown() override {
    cf::SetDiagnosticSink(previousSink_);
    cf::SetCurrentLocale("");
    unsetenv("OMBREL_SUPPORT_DIR");
    unsetenv("OMBREL_PREFERENCES_DIR");
  }

  // Changes the variable the store reads and the member StorePath() reads together; with only one
  // of them changed, a test would inspect a different file from the one being written. Calling it
  // in mid-test acts as moving to another computer. The folder is created here because the store
  // refuses a missing support folder.
  void UseSupportFolder(const std::string& folder) {
    fs::create_directories(folder);
    setenv("OMBREL_SUPPORT_DIR", folder.c_str(), 1);
    support_ = folder;
  }
  // The store puts its files one level down, in "Ombrel", which it creates itself. With root_
  // "/tmp/t" the default argument gives "/tmp/t/support/Ombrel/" followed by the store's file
  // name.
  std::string StorePath(const char* file = kWatermarkStoreFile) const {
    return support_ + "/Ombrel/" + file;
  }
  // Parses the file anew on each call, so the result is a snapshot that later saves do not change.
  // The Ref is empty if the root is not a dictionary. Retained takes a reference of its own, which
  // keeps the dictionary alive when the local root goes out of scope.
  cf::Ref<cf::Dictionary> StoredRoot() const {
    auto root = ReadPlist(StorePath());
    return cf::Ref<cf::Dictionary>::Retained(
        const_cast<cf::Dictionary*>(cf::Cast<cf::Dictionary>(root.get())));
  }
  // A bundle holding the shipped English strings table.
  cf::Ref<cf::Bundle> ShippedBundle() {
    // Builds the smallest bundle the lookup needs: an Info.plist and one copied strings table.
    // Since the table is the shipped one, changing a built-in name there makes the test of the
    // built-in watermarks fail.
    const std::string path = root_ + "/Test.plugin";
    auto info = cf::MutableDictionary::Create();
    info->set("CFBundleIdentifier", Str("com.ombrel.test.watermarkstore").get());
    info->set("CFBundleDevelopmentRegion", Str("en").get());
    WritePlist(path + "/Contents/Info.plist", info.get());
    WriteText(path + "/Contents/Resources/en.lproj/Localizable.strings",
              ReadText(std::string(OMBREL_TEST_DATA) +
                       "/../../resources/ombrelfeatures/en.lproj/Localizable.strings"));
    std::string error;
    auto bundle = cf::Bundle::Create(path, &error);
    // EXPECT and not ASSERT, because the ASSERT macros contain a plain return and so compile only
    // in functions returning void. On failure the caller gets the empty bundle.
    EXPECT_TRUE(bundle) << error;
    return bundle;
  }

  const cf::Ref<cf::String> file_ = Str(kWatermarkStoreFile);
  testing_support::TempDir dir_;
  std::string root_, support_, diagnostics_;
  cf::DiagnosticSink previousSink_;
};

// A missing store is an ordinary state: loading the list returns false, leaves the output null and
// logs nothing, which the empty diagnostics_ at the end confirms. Creating the built-in watermarks
// then writes both the records and their list.
TEST_F(StoreTest, MissingStoreGetsTheThreeBuiltInWatermarks) {
  cf::Ref<cf::MutableArray> list;
  EXPECT_FALSE(loadWatermarkList(file_.get(), &list));
  EXPECT_FALSE(list);

  auto bundle = ShippedBundle();
  ASSERT_EQ(CreateDefaultWatermarks(bundle.get()), noErr);
  ASSERT_TRUE(loadWatermarkList(file_.get(), &list));
  EXPECT_THAT(Names(list.get()), ElementsAre("Draft", "Confidential", "Copy"));

  // The positions are compared exactly, so each must come back from the file as the same double as
  // the literal. At 45 degrees a longer centred text starts further down and to the left by equal
  // amounts: from "Draft" to "Confidential" both coordinates drop by about 79.277.
  struct Case {
    const char* name;
    double xPos, yPos;
  } cases[] = {{"Draft", 280.627441, 311.049927},
               {"Confidential", 201.350601, 231.773102},
               {"Copy", 276.36319, 306.785675}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatermarkData w{};
    ASSERT_TRUE(loadWatermarkData(file_.get(), Str(c.name).get(), &w));
    EXPECT_EQ(WatermarkField(w.textString), c.name);
    EXPECT_EQ(w.isText, 1);
    EXPECT_EQ(WatermarkField(w.fontName), "ArialMT");
    EXPECT_EQ(WatermarkField(w.filename), "");
    EXPECT_EQ(w.angle, 45);
    EXPECT_EQ(w.density, 25);
    EXPECT_EQ(w.scale, 100);
    EXPECT_EQ(w.fontSize, 72);
    EXPECT_EQ(w.units, 0);
    EXPECT_EQ(w.xOffset, 0.0f);
    EXPECT_EQ(w.yOffset, 0.0f);
    EXPECT_EQ(w.xPos, c.xPos);
    EXPECT_EQ(w.yPos, c.yPos);
    // Comparing the four channels as one vector shows the whole colour when one of them is wrong.
    // All the values, 0.75 included, are exact in binary, so equality is a fair test.
    EXPECT_EQ(
        std::vector<float>({w.wellColorRed, w.wellColorGreen, w.wellColorBlue, w.wellColorAlpha}),
        std::vector<float>({0, 0, 1, 1}));
    EXPECT_EQ(
        std::vector<float>({w.fontColorRed, w.fontColorGreen, w.fontColorBlue, w.fontColorAlpha}),
        std::vector<float>({0.75f, 0.75f, 1, 1}));
  }
  EXPECT_EQ(diagnostics_, "");
}

// With no strings table the three names are the same, so the three records share one key and the
// last one written stays, while the list still holds three entries. The test with other property
// list readers relies on this when it finds the position of "Copy", 276.36319, under that name.
TEST_F(StoreTest, BuiltInWatermarksWithoutABundleAreNamedStringNotFound) {
  ASSERT_EQ(CreateDefaultWatermarks(nullptr), noErr);
  cf::Ref<cf::MutableArray> list;
  ASSERT_TRUE(loadWatermarkList(file_.get(), &list));
  EXPECT_THAT(Names(list.get()),
              ElementsAre("STRING NOT FOUND", "STRING NOT FOUND", "STRING NOT FOUND"));
}

// Records and the list are saved by separate calls: saving a record never adds its name to the
// list, and a caller that wants the watermark to be listed must save the list as well.
TEST_F(StoreTest, SavingReplacesTheRecordOfThatNameAndLeavesTheList) {
  ASSERT_EQ(saveWatermarkList(file_.get(), List({"Keep"}).get()), noErr);
  WatermarkData w = TextRecord("Keep");
  ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
  w.angle = -15;
  w.units = 1;
  ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
  WatermarkData other = TextRecord("Not listed");
  ASSERT_EQ(saveWatermarkData(file_.get(), &other), noErr);

  WatermarkData loaded{};
  ASSERT_TRUE(loadWatermarkData(file_.get(), Str("Keep").get(), &loaded));
  EXPECT_EQ(loaded.angle, -15);
  EXPECT_EQ(loaded.units, 1);
  cf::Ref<cf::MutableArray> list;
  ASSERT_TRUE(loadWatermarkList(file_.get(), &list));
  EXPECT_THAT(Names(list.get()), ElementsAre("Keep"));
  // "Keep" was saved twice under one key, so the root holds the list, "Keep" and "Not listed",
  // which makes 3.
  EXPECT_EQ(StoredRoot()->count(), 3);  // the list and two records
}

TEST_F(StoreTest, TextAndPictureWatermarksAreKeyedByDifferentFields) {
  struct Case {
    const char* name;
    WatermarkData record;
    const char* key;
    int isTextAfterLoad;
  };
  // Both mixed records fill the field that must not be used for the key, so a wrong choice between
  // text and filename would store them under "ignored.png" or "Leftover text".
  WatermarkData textWithFile = TextRecord("Text name");
  SetWatermarkField(textWithFile.filename, "ignored.png");
  WatermarkData pictureWithText = PictureRecord("logo.png");
  SetWatermarkField(pictureWithText.textString, "Leftover text");
  const Case cases[] = {
      {"text watermark", textWithFile, "Text name", 1},
      {"picture watermark", PictureRecord("photo.jpg"), "photo.jpg", 0},
      // The name follows isText, but after loading a non-empty text makes it a text record.
      {"picture with text", pictureWithText, "logo.png", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(saveWatermarkData(file_.get(), &c.record), noErr);
    EXPECT_TRUE(StoredRoot()->get<cf::Dictionary>(c.key));
    WatermarkData loaded{};
    // Set before loading to show that a successful load writes only what is stored. A failed load,
    // by contrast, zeroes the whole record, as LoadingWhatIsNotThereGivesAnAllZeroRecord shows.
    loaded.pageWidth = 612;  // not stored, so a load keeps it
    ASSERT_TRUE(loadWatermarkData(file_.get(), Str(c.key).get(), &loaded));
    EXPECT_EQ(loaded.isText, c.isTextAfterLoad);
    EXPECT_EQ(loaded.pageWidth, 612);
    // These two fields are set back before the bytes are compared, as neither makes the round
    // trip: isText is worked out from the loaded text, and pageWidth still holds the 612 put in
    // above, while the saved record has 0.
    loaded.isText = c.record.isText;
    loaded.pageWidth = 0;
    EXPECT_EQ(std::memcmp(&loaded, &c.record, sizeof loaded), 0) << "round trip changed a field";
  }

  // Renaming the text of a text watermark saves it under the new name.
  WatermarkData renamed = TextRecord("Text name");
  // The key comes from the record's present text, so the store cannot know the earlier name. The
  // record under "Text name" stays until someone removes it with removeWatermarkData.
  SetWatermarkField(renamed.textString, "Renamed");
  ASSERT_EQ(saveWatermarkData(file_.get(), &renamed), noErr);
  EXPECT_TRUE(StoredRoot()->get<cf::Dictionary>("Renamed"));
  EXPECT_TRUE(StoredRoot()->get<cf::Dictionary>("Text name"));
}

TEST_F(StoreTest, LoadingWhatIsNotThereGivesAnAllZeroRecord) {
  // This save also creates the store, which storeFontData below needs, since it never starts one.
  ASSERT_EQ(saveWatermarkList(file_.get(), List({"Ghost", "Real"}).get()), noErr);
  WatermarkData real = TextRecord("Real");
  ASSERT_EQ(saveWatermarkData(file_.get(), &real), noErr);
  ASSERT_EQ(storeFontData(file_.get(), Str("SomeFont").get(),
                          cf::Data::Create(std::vector<std::uint8_t>{1, 2}).get()),
            noErr);

  // Each case fails for a different reason: no such key, an array under the key, data under the
  // key, and a store file that this test never creates.
  struct Case {
    const char* name;
    const char* file;
    const char* key;
  } cases[] = {{"a listed name without a record", kWatermarkStoreFile, "Ghost"},
               {"the list itself", kWatermarkStoreFile, kWatermarkListKey},
               {"a font program", kWatermarkStoreFile, "SomeFont"},
               {"a missing store", kFaxImageStoreFile, "Real"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with junk so that an untouched record cannot pass for a cleared one. pageHeight is
    // set as well because it is not read from the store: it becomes zero only if the whole record
    // is wiped.
    WatermarkData w = TextRecord("junk");
    w.pageHeight = 792;
    EXPECT_FALSE(loadWatermarkData(Str(c.file).get(), Str(c.key).get(), &w));
    EXPECT_TRUE(IsAllZero(w));
  }
}

TEST_F(StoreTest, StoredKeysMissingOrOfTheWrongKindLeaveTheirFields) {
  // Written as a raw property list, since saveWatermarkData would only produce complete records of
  // the right types. A value is taken only if it fits its field exactly; the others are skipped
  // one by one and the load still succeeds.
  auto record = cf::MutableDictionary::Create();
  record->set("textString", Str("Partial").get());
  record->set("angle", Str("45").get());                        // text, not an integer
  record->set("density", cf::Number::CreateReal(2.5).get());    // not a whole number
  record->set("xOffset", cf::Number::CreateReal(1e300).get());  // beyond a float
  // 1 shifted left by 40 is 1099511627776, far above the 2147483647 that a 32-bit integer can
  // hold. It is skipped and not cut down, which would leave 0.
  record->set("scale", cf::Number::CreateInteger(1LL << 40).get());
  record->set("fontSize", cf::Number::CreateReal(36.0).get());  // a whole real is fine
  auto root = cf::MutableDictionary::Create();
  root->set("Partial", record.get());
  WritePlist(StorePath(), root.get());

  WatermarkData w{};
  // Four different starting values, so that the comparison below shows which field was overwritten
  // if one of them was.
  w.angle = 7;
  w.density = 8;
  w.xOffset = 9;
  w.scale = 10;
  SetWatermarkField(w.fontName, "Kept");
  ASSERT_TRUE(loadWatermarkData(file_.get(), Str("Partial").get(), &w));
  // isText was 0 and is not in the stored record; it becomes 1 because the loaded text is not
  // empty.
  EXPECT_EQ(w.isText, 1);
  EXPECT_EQ(w.fontSize, 36);
  EXPECT_EQ(std::vector<double>({double(w.angle), double(w.density), w.xOffset, double(w.scale)}),
            std::vector<double>({7, 8, 9, 10}));
  EXPECT_EQ(WatermarkField(w.fontName), "Kept");
  EXPECT_THAT(diagnostics_, HasSubstr("\"Partial\" holds values of the wrong kind"));
}

// A field keeps 511 bytes of text and a cut never splits a character. With three-byte characters
// 170 of them take 510 bytes and one more would need 513; with four-byte characters 127 take 508
// and 128 would need 512.
TEST_F(StoreTest, LongTextsAreCutAtTheLastWholeCharacter) {
  struct Case {
    const char* name;
    std::string character;
    int repeat;
    std::size_t kept;
  } cases[] = {{"one-byte characters", "A", 600, 511},
               {"two-byte characters", "\xC3\xA9", 300, 510},
               {"three-byte characters", "\xE2\x82\xAC", 200, 510},
               {"four-byte characters", "\xF0\x9F\x98\x80", 150, 508}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int i = 0; i < c.repeat; ++i) text += c.character;
    // Guards the table: each row must give 600 bytes, such as 200 times 3, or it would not be
    // longer than the field.
    ASSERT_EQ(text.size(), 600u);
    auto record = cf::MutableDictionary::Create();
    record->set("textString", Str(text).get());
    record->set("fontName", Str(text).get());
    auto root = cf::MutableDictionary::Create();
    // The file is written directly because a WatermarkData cannot hold a text this long. The key
    // "Long" differs from the record's text, which loading accepts; only an import insists that
    // the two match.
    root->set("Long", record.get());
    WritePlist(StorePath(), root.get());

    WatermarkData w{};
    ASSERT_TRUE(loadWatermarkData(file_.get(), Str("Long").get(), &w));
    EXPECT_EQ(WatermarkField(w.textString), text.substr(0, c.kept));
    EXPECT_EQ(WatermarkField(w.fontName), text.substr(0, c.kept));
    EXPECT_TRUE(cf::IsValidUTF8(WatermarkField(w.textString)));
  }
}

TEST_F(StoreTest, FontProgramsAreStoredOnlyIntoAnExistingStore) {
  // A zero byte and 255 are included to show that a font program is handled as raw bytes with a
  // length, not as text that ends at the first zero.
  auto program = cf::Data::Create(std::vector<std::uint8_t>{'%', '!', 0, 255});
  EXPECT_EQ(storeFontData(file_.get(), Str("ArialMT").get(), program.get()), fnfErr);
  EXPECT_FALSE(fs::exists(StorePath()));

  ASSERT_EQ(saveWatermarkList(file_.get(), List({}).get()), noErr);
  ASSERT_EQ(storeFontData(file_.get(), Str("ArialMT").get(), program.get()), noErr);
  // Starts with one byte to show that loading appends: 7 followed by the four program bytes makes
  // 5. The failed load after it must leave those 5 as they are.
  auto out = cf::MutableData::Create(std::vector<std::uint8_t>{7});
  EXPECT_TRUE(loadFontData(file_.get(), Str("ArialMT").get(), out.get()));
  EXPECT_EQ(out->mutableBytes(), (std::vector<std::uint8_t>{7, '%', '!', 0, 255}));
  EXPECT_FALSE(loadFontData(file_.get(), Str("Missing").get(), out.get()));
  EXPECT_EQ(out->size(), 5u);

  WatermarkData w = TextRecord("Gone");
  ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
  ASSERT_EQ(removeWatermarkData(file_.get(), Str("Gone").get()), noErr);
  EXPECT_FALSE(StoredRoot()->contains("Gone"));
  // Removing a name that is already gone succeeds as long as the store exists. Without a readable
  // store the same call returns fnfErr, as the damaged store test shows.
  EXPECT_EQ(removeWatermarkData(file_.get(), Str("Gone").get()), noErr);
}

// Records, font programs and the list share one dictionary: no name may take over an
// entry of another kind.
TEST_F(StoreTest, NamesNeverTakeOverAnEntryOfAnotherKind) {
  // Puts one entry of each kind into the store, the list, the watermark "Mine" and the font
  // "ArialMT", so that each case below runs into an entry that already exists.
  ASSERT_EQ(saveWatermarkList(file_.get(), List({"Mine"}).get()), noErr);
  WatermarkData mine = TextRecord("Mine");
  ASSERT_EQ(saveWatermarkData(file_.get(), &mine), noErr);
  auto program = cf::Data::Create(std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_EQ(storeFontData(file_.get(), Str("ArialMT").get(), program.get()), noErr);
  const std::string before = ReadText(StorePath());

  struct Case {
    const char* name;
    std::function<OSStatus()> act;
    const char* line;
  } cases[] = {
      {"a watermark named like the list",
       [&] {
         WatermarkData w = TextRecord(kWatermarkListKey);
         return saveWatermarkData(file_.get(), &w);
       },
       "\"WatermarkListEntries\" is the list of watermark names"},
      {"a watermark named like a stored font",
       [&] {
         // A picture is keyed by its filename, so this one gets the key "ArialMT" although it has
         // nothing to do with a font.
         WatermarkData w = PictureRecord("ArialMT");
         return saveWatermarkData(file_.get(), &w);
       },
       "the store holds a font program under \"ArialMT\""},
      {"a font named like a watermark",
       [&] { return storeFontData(file_.get(), Str("Mine").get(), program.get()); },
       "the store holds the watermark \"Mine\""},
      {"a font named like the list",
       [&] { return storeFontData(file_.get(), Str(kWatermarkListKey).get(), program.get()); },
       "cannot name a font program"},
      {"removing a font as a watermark",
       [&] { return removeWatermarkData(file_.get(), Str("ArialMT").get()); },
       "\"ArialMT\" is not a watermark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a line logged by an earlier case could satisfy the check of a later one.
    diagnostics_.clear();
    EXPECT_EQ(c.act(), paramErr);
    EXPECT_THAT(diagnostics_, HasSubstr(c.line));
    // Equal bytes show that the refusal came before anything was written, not that a change was
    // made and then undone.
    EXPECT_EQ(ReadText(StorePath()), before);
  }
}

TEST_F(StoreTest, DamagedStoreIsKeptAsideAndTheNextSaveStartsANewOne) {
  const std::string garbage = "<?xml version=\"1.0\"?><plist><dict><key>Mine</key>";
  WriteText(StorePath(), garbage);

  // Reading says what is wrong; changes that never start a store leave it alone.
  cf::Ref<cf::MutableArray> list;
  EXPECT_FALSE(loadWatermarkList(file_.get(), &list));
  EXPECT_THAT(diagnostics_,
              HasSubstr("CopyXMLData()::CFPropertyListCreateFromXMLData() error: " + StorePath()));
  // For calls that only change an existing store, a damaged one counts as missing. This keeps the
  // unreadable bytes in place until a save needs to start a new store.
  EXPECT_EQ(storeFontData(file_.get(), Str("F").get(), cf::Data::Create({}).get()), fnfErr);
  EXPECT_EQ(removeWatermarkData(file_.get(), Str("Mine").get()), fnfErr);
  EXPECT_EQ(ReadText(StorePath()), garbage);
  EXPECT_FALSE(fs::exists(StorePath() + ".damaged"));

  diagnostics_.clear();
  WatermarkData w = TextRecord("Fresh");
  ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
  EXPECT_EQ(ReadText(StorePath() + ".damaged"), garbage);
  EXPECT_THAT(diagnostics_, HasSubstr("kept it as " + StorePath() + ".damaged"));
  auto root = StoredRoot();
  ASSERT_TRUE(root);
  // Nothing is salvaged from the damaged file: the new store holds only the record being saved,
  // and the old bytes are found only in the file kept aside.
  EXPECT_EQ(root->count(), 1);
  EXPECT_TRUE(root->get<cf::Dictionary>("Fresh"));

  // A second damaged store never replaces the first one kept aside; a root that is not a
  // dictionary counts as damaged too.
  WritePlist(StorePath(), List({"not", "a", "store"}).get());
  const std::string second = ReadText(StorePath());
  ASSERT_EQ(saveWatermarkList(file_.get(), List({"Fresh"}).get()), noErr);
  EXPECT_EQ(ReadText(StorePath() + ".damaged"), garbage);
  EXPECT_EQ(ReadText(StorePath() + ".damaged.1"), second);
  EXPECT_TRUE(loadWatermarkList(file_.get(), &list));
}

// Runs body in a child process whose files may not grow past limit bytes, so every
// write of a store fails there as on a full disk; returns body's verdict.
bool InChildWithFileSizeLimit(rlim_t limit, const std::function<bool()>& body) {
  // The child gets a copy of the fixture's memory, so what it adds to diagnostics_ is invisible to
  // the parent. body therefore has to check the messages itself and return a single verdict.
  const pid_t pid = fork();
  if (pid == 0) {
    // The default action of this signal ends the process when the limit is passed. Ignored, it
    // lets the write return an error, which is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    // _exit runs no destructors and no exit handlers, so the child does not clean up the fixture
    // or the temporary folder that the parent is still using. The verdict travels as exit code 0
    // or 1.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code and counts as a failure, so a crash in body cannot
  // pass for success.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(StoreTest, FailedWritesAreReportedAndTheOldFilesSurvive) {
  WatermarkData w = TextRecord("Old");
  ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
  const std::string before = ReadText(StorePath());
  auto prefsFile = Str("com.ombrel.print.inputhistory.plist");
  auto prefs = cf::MutableDictionary::Create();
  prefs->set("savedJobNames", List({"a"}).get());
  // Both files must exist before the limit applies, since the point is that a failed replacement
  // leaves the earlier contents readable.
  ASSERT_TRUE(WriteUserPreferences(prefsFile.get(), prefs.get()));
  const std::string prefsPath = root_ + "/prefs/com.ombrel.print.inputhistory.plist";
  const std::string prefsBefore = ReadText(prefsPath);

  // 16 bytes is less than either file needs, so both writes fail. The -36 in the messages is
  // ioErr.
  EXPECT_TRUE(InChildWithFileSizeLimit(16, [&] {
    WatermarkData n = TextRecord("New");
    const bool store =
        saveWatermarkData(file_.get(), &n) == ioErr &&
        diagnostics_.find("saveWatermarkData(): cannot write the store (-36)") != std::string::npos;
    prefs->set("savedJobNames", List({"b"}).get());
    const bool pref =
        !WriteUserPreferences(prefsFile.get(), prefs.get()) &&
        diagnostics_.find("WriteUserPreferences() failed (-36)\n") != std::string::npos;
    return store && pref;
  }));
  EXPECT_EQ(ReadText(StorePath()), before);
  EXPECT_EQ(ReadText(prefsPath), prefsBefore);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(support_ + "/Ombrel"))
    files.push_back(entry.path().filename().string());
  // A directory iterator returns entries in no fixed order, while ElementsAre compares position by
  // position.
  std::sort(files.begin(), files.end());
  EXPECT_THAT(files, ElementsAre(kWatermarkStoreFile, std::string(kWatermarkStoreFile) + ".lock"))
      << "a temporary file was left behind";
}

// Every user who may print saves into the shared folder: a store made under a strict
// umask is still written by the folder's group, and its lock file stays in the folder.
TEST_F(StoreTest, SharedFolderAndFilesAreGroupWritableWhateverTheUmask) {
  // Uses lstat, so a symbolic link would be reported as itself and not as its target. The mask
  // keeps the set-group-ID bit along with the permission bits, which is how the folder can be
  // compared with 02775: that bit plus rwxrwxr-x.
  auto mode = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  // Under 077 a file created with 0666 ends up as 0600 and a folder created with 0777 as 0700, so
  // the expected modes appear only if the store sets them explicitly.
  const mode_t previous = ::umask(077);
  WatermarkData w = TextRecord("Shared");
  // The results are kept and checked only after the umask is back: an ASSERT that failed here
  // would return at once and leave the strict umask for every later test in the process.
  const OSStatus saved = saveWatermarkData(file_.get(), &w);
  const OSStatus fax = saveWatermarkList(Str(kFaxImageStoreFile).get(), List({}).get());
  ::umask(previous);
  ASSERT_EQ(saved, noErr);
  ASSERT_EQ(fax, noErr);
  const std::string folder = support_ + "/Ombrel";
  EXPECT_EQ(mode(folder), 02775u);
  for (const std::string& path : {StorePath(), StorePath() + ".lock", StorePath(kFaxImageStoreFile),
                                  StorePath(kFaxImageStoreFile) + ".lock"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(mode(path), 0664u);
  }
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(support_))
    top.push_back(entry.path().filename().string());
  EXPECT_THAT(top, ElementsAre("Ombrel")) << "a lock file outside the store's folder";

  // A folder an administrator made keeps the mode it was given.
  UseSupportFolder(root_ + "/other");
  fs::create_directory(support_ + "/Ombrel");
  // chmod sets the exact mode, whereas create_directory is subject to the umask. 0750 gives the
  // group no write permission, so a store that adjusted existing folders would be noticed.
  ASSERT_EQ(::chmod((support_ + "/Ombrel").c_str(), 0750), 0);
  ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
  EXPECT_EQ(mode(support_ + "/Ombrel"), 0750u);
  EXPECT_EQ(mode(StorePath()), 0664u);
}

TEST_F(StoreTest, TwoProcessesSavingAtOnceKeepEveryRecord) {
  // The store exists with its list before the children start, so both work on the same existing
  // file from their first save.
  ASSERT_EQ(CreateDefaultWatermarks(nullptr), noErr);
  constexpr int kEach = 200;
  // A failed ASSERT inside RunInChildren would end only that function; the wrapper ends this test
  // too, before records are counted from an incomplete run.
  ASSERT_NO_FATAL_FAILURE(testing_support::RunInChildren(2, [this](int p) {
    bool ok = true;
    for (int i = 0; i < kEach; ++i) {
      WatermarkData w = TextRecord("process " + std::to_string(p) + " #" + std::to_string(i));
      // The save stands on the left of &&, so it runs even after an earlier failure; the other way
      // round the first failure would skip all the saves that follow.
      ok = saveWatermarkData(file_.get(), &w) == noErr && ok;
    }
    return ok;
  }));
  auto root = StoredRoot();
  ASSERT_TRUE(root);
  int records = 0;
  // The prefix leaves out the built-in record. Every name is different, so if one process
  // overwrote the other's work, the count would fall below 2 times 200, or 400.
  for (const auto& [key, value] : root->entries())
    if (cf::Cast<cf::Dictionary>(value.get()) && key.starts_with("process ")) ++records;
  EXPECT_EQ(records, 2 * kEach);
  EXPECT_TRUE(root->get<cf::Array>(kWatermarkListKey));
}

TEST_F(StoreTest, FileNamesAndFoldersCannotSteerThePath) {
  auto url = CopyPreferenceFileURL(file_.get());
  ASSERT_TRUE(url);
  EXPECT_EQ(url->str(), StorePath());
  // Asking for the path is enough to create the "Ombrel" folder, even if nothing is saved
  // afterwards.
  EXPECT_TRUE(fs::is_directory(support_ + "/Ombrel"));

  // A store or preference file must be given by a plain file name: anything with a slash, as well
  // as the two dot names, is refused. The same rule holds for the shared store and for both
  // preference functions.
  for (const char* bad : {"", ".", "..", "../escape.plist", "sub/file.plist", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(CopyPreferenceFileURL(Str(bad).get()));
    EXPECT_FALSE(CopyUserPreferences(Str(bad).get()));
    EXPECT_FALSE(WriteUserPreferences(Str(bad).get(), cf::MutableDictionary::Create().get()));
  }
  EXPECT_FALSE(fs::exists(root_ + "/escape.plist"));

  // A relative or missing support folder is not found, rather than quietly replaced.
  setenv("OMBREL_SUPPORT_DIR", "relative/folder", 1);
  EXPECT_FALSE(CopyPreferenceFileURL(file_.get()));
  setenv("OMBREL_SUPPORT_DIR", (root_ + "/nowhere").c_str(), 1);
  EXPECT_FALSE(CopyPreferenceFileURL(file_.get()));
  WatermarkData w = TextRecord("x");
  EXPECT_NE(saveWatermarkData(file_.get(), &w), noErr);
  // Only the "Ombrel" folder inside is created on demand. A support folder that does not exist is
  // an error and is not made by a save.
  EXPECT_FALSE(fs::exists(root_ + "/nowhere"));
}

TEST_F(StoreTest, UserPreferencesAreNeverNullForAMissingOrDamagedFile) {
  const std::string path = root_ + "/prefs/prefs.plist";
  auto file = Str("prefs.plist");
  struct Case {
    const char* name;
    const char* bytes;  // null: no file
  } cases[] = {{"missing file", nullptr},
               {"not a property list", "\x01\x02 garbage"},
               {"truncated XML", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
               {"root is an array", "<plist><array><string>a</string></array></plist>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a file, so the first one really finds nothing and no case sees
    // bytes from the one before.
    fs::remove(path);
    if (c.bytes) WriteText(path, c.bytes);
    auto prefs = CopyUserPreferences(file.get());
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->count(), 0);
    EXPECT_TRUE(prefs->isMutable());
  }

  // A write keeps the unreadable file aside, and the result reads back mutable.
  auto prefs = cf::MutableDictionary::Create();
  // The array file from the last case is still in place, so this write meets a file whose root is
  // not a dictionary and has to move it aside first.
  prefs->set("mailboxNumbers", List({"12"}).get());
  ASSERT_TRUE(WriteUserPreferences(file.get(), prefs.get()));
  EXPECT_TRUE(fs::exists(path + ".damaged"));
  auto back = CopyUserPreferences(file.get());
  ASSERT_TRUE(back);
  EXPECT_THAT(Names(back->get<cf::Array>("mailboxNumbers")), ElementsAre("12"));
  // The arrays inside are mutable as well, not just the root, so a caller can append to a history
  // list in place and write the dictionary back.
  EXPECT_TRUE(cf::CastMutable<cf::MutableArray>(back->get("mailboxNumbers")));

  // Only a missing preferences folder gives no dictionary at all.
  setenv("OMBREL_PREFERENCES_DIR", (root_ + "/no-prefs").c_str(), 1);
  EXPECT_FALSE(CopyUserPreferences(file.get()));
  EXPECT_FALSE(WriteUserPreferences(file.get(), prefs.get()));
}

// std::system returns a wait status, not the exit code itself. A command ended by a signal gives
// -1, which matches none of the codes the tests expect. The string goes through a shell, which is
// why callers put paths in single quotes.
int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The printing path reads the store with other property-list readers: each must see the
// value types of the stored layout.
TEST_F(StoreTest, WrittenFilesAreReadByOtherPropertyListReadersWithTheirTypes) {
  ASSERT_EQ(CreateDefaultWatermarks(nullptr), noErr);
  WatermarkData picture = PictureRecord("logo.png");
  ASSERT_EQ(saveWatermarkData(file_.get(), &picture), noErr);
  // 250 is not a valid byte of UTF-8 text, so the program can only come back whole if it is stored
  // as binary data.
  ASSERT_EQ(storeFontData(file_.get(), Str("ArialMT").get(),
                          cf::Data::Create(std::vector<std::uint8_t>{0, 1, 2, 250}).get()),
            noErr);
  auto prefs = cf::MutableDictionary::Create();
  prefs->set("savedJobNames", List({"Job", "\xC3\xA9t\xC3\xA9"}).get());
  prefs->set("count", cf::Number::CreateInteger(3, cf::kCFNumberSInt32Type).get());
  prefs->set("ratio", cf::Number::CreateReal(0.5f, cf::kCFNumberFloat32Type).get());
  prefs->set("blob", cf::Data::Create(std::vector<std::uint8_t>{9}).get());
  ASSERT_TRUE(WriteUserPreferences(Str("prefs.plist").get(), prefs.get()));

  const std::string script = root_ + "/check.py";
  WriteText(script, R"(import plistlib, sys
store, prefs = sys.argv[1], sys.argv[2]
ints = {"angle", "density", "scale", "units", "fontSize"}
reals = {"xOffset", "yOffset", "xPos", "yPos"} | {
    k + c for k in ("fontColor", "wellColor") for c in ("Red", "Green", "Blue", "Alpha")}
strings = {"textString", "filename", "filePath", "fontName"}
with open(store, "rb") as f:
    root = plistlib.load(f)
assert root["WatermarkListEntries"] == ["STRING NOT FOUND"] * 3, root["WatermarkListEntries"]
assert type(root["ArialMT"]) is bytes and root["ArialMT"] == bytes([0, 1, 2, 250])
records = {k: v for k, v in root.items() if isinstance(v, dict)}
assert set(records) == {"STRING NOT FOUND", "logo.png"}, set(records)
for name, record in records.items():
    assert set(record) == ints | reals | strings, (name, sorted(record))
    for key in ints: assert type(record[key]) is int, (name, key)
    for key in reals: assert type(record[key]) is float, (name, key)
    for key in strings: assert type(record[key]) is str, (name, key)
assert records["STRING NOT FOUND"]["xPos"] == 276.36319
assert records["logo.png"]["yOffset"] == -1.25 and records["logo.png"]["scale"] == 80
with open(prefs, "rb") as f:
    p = plistlib.load(f)
assert p == {"savedJobNames": ["Job", "\u00e9t\u00e9"], "count": 3, "ratio": 0.5,
             "blob": b"\x09"}, p
assert type(p["count"]) is int and type(p["ratio"]) is float
for path in (store, prefs):
    with open(path + ".bin", "rb") as b, open(path, "rb") as x:
        assert plistlib.load(b) == plistlib.load(x), path
print("ok")
)");
  const std::string prefsPath = root_ + "/prefs/prefs.plist";
  // Has a second parser turn each file into the binary form. The script then loads both forms and
  // expects equal values, so two independent readers must agree on the XML.
  for (const std::string& path : {StorePath(), prefsPath})
    ASSERT_EQ(RunCommand("plistutil -i '" + path + "' -o '" + path + ".bin' > /dev/null"), 0)
        << path;
  // A failed assert makes Python exit with 1, so 0 means that every check in the script held.
  EXPECT_EQ(RunCommand("python3 '" + script + "' '" + StorePath() + "' '" + prefsPath + "'"), 0);
}

TEST_F(StoreTest, ExportedWatermarksImportIntoAnotherStore) {
  ASSERT_EQ(CreateDefaultWatermarks(nullptr), noErr);
  WatermarkData mine = TextRecord("Site");
  // The record's font name is what ties the font program to it: the export includes "SiteFont"
  // because "Site" uses it.
  SetWatermarkField(mine.fontName, "SiteFont");
  ASSERT_EQ(saveWatermarkData(file_.get(), &mine), noErr);
  // Replaces the list of built-in names. The built-in record stays in the store but is no longer
  // listed, so the export, which follows the list when no names are given, leaves it out.
  ASSERT_EQ(saveWatermarkList(file_.get(), List({"Site", "Lost"}).get()), noErr);
  ASSERT_EQ(storeFontData(file_.get(), Str("SiteFont").get(),
                          cf::Data::Create(std::vector<std::uint8_t>{42}).get()),
            noErr);

  cf::Ref<cf::MutableDictionary> exported;
  std::vector<std::string> missing;
  ASSERT_EQ(CopyWatermarkExport(file_.get(), nullptr, &exported, &missing), noErr);
  EXPECT_THAT(missing, ElementsAre("Lost"));
  EXPECT_THAT(Names(exported->get<cf::Array>(kWatermarkListKey)), ElementsAre("Site"));
  EXPECT_TRUE(exported->get<cf::Data>("SiteFont"));
  // "Site", "SiteFont" and the list make 3. "Lost" is reported as missing and dropped from the
  // exported list, so the export names only records that it carries.
  EXPECT_EQ(exported->count(), 3);

  // Another computer with a watermark of its own.
  UseSupportFolder(root_ + "/other");
  WatermarkData theirs = PictureRecord("theirs.png");
  ASSERT_EQ(saveWatermarkData(file_.get(), &theirs), noErr);
  ASSERT_EQ(saveWatermarkList(file_.get(), List({"theirs.png"}).get()), noErr);
  WatermarkImport result;
  ASSERT_EQ(ImportWatermarks(file_.get(), exported.get(), &result), noErr) << result.problem;
  EXPECT_EQ(result.records, 1);
  EXPECT_EQ(result.fonts, 1);
  // Counts names newly added to the list. They go behind those already there, so the other store's
  // own order is kept.
  EXPECT_EQ(result.names, 1);
  cf::Ref<cf::MutableArray> list;
  ASSERT_TRUE(loadWatermarkList(file_.get(), &list));
  EXPECT_THAT(Names(list.get()), ElementsAre("theirs.png", "Site"));
  WatermarkData loaded{};
  ASSERT_TRUE(loadWatermarkData(file_.get(), Str("Site").get(), &loaded));
  EXPECT_EQ(std::memcmp(&loaded, &mine, sizeof loaded), 0);
  auto font = cf::MutableData::Create();
  EXPECT_TRUE(loadFontData(file_.get(), Str("SiteFont").get(), font.get()));

  // Importing again changes nothing but replaces the records.
  ASSERT_EQ(ImportWatermarks(file_.get(), exported.get(), &result), noErr);
  // The record and its font are replaced under their keys, but "Site" is already in the list and
  // must not be added twice.
  EXPECT_EQ(result.names, 0);
  ASSERT_TRUE(loadWatermarkList(file_.get(), &list));
  EXPECT_EQ(list->count(), 2);
}

TEST_F(StoreTest, BadImportsAreRefusedWholeAndLeaveTheStoreUntouched) {
  WatermarkData good = TextRecord("Good");
  ASSERT_EQ(saveWatermarkData(file_.get(), &good), noErr);
  ASSERT_EQ(storeFontData(file_.get(), Str("TakenFont").get(),
                          cf::Data::Create(std::vector<std::uint8_t>{1}).get()),
            noErr);
  const std::string before = ReadText(StorePath());
  // A valid export that each case copies and then spoils in a single way, so the reported problem
  // can only come from that one change.
  auto fresh = ExportOf(TextRecord("Fresh"));

  struct Case {
    const char* name;
    // Receives the copied root and the "Fresh" record inside it; both are the live objects, so
    // changing the record also changes the export.
    std::function<void(cf::MutableDictionary&, cf::MutableDictionary&)> spoil;
    const char* problem;
  } cases[] = {
      {"a missing key", [](auto&, auto& rec) { rec.remove("angle"); }, "has no angle"},
      {"an unknown key",
       [](auto&, auto& rec) { rec.set("fontsize", cf::Number::CreateInteger(1).get()); },
       "unknown key \"fontsize\""},
      {"a value of the wrong kind", [](auto&, auto& rec) { rec.set("density", Str("25").get()); },
       "wrong kind under density"},
      {"a text longer than its field",
       [](auto&, auto& rec) { rec.set("fontName", Str(std::string(600, 'F')).get()); },
       "longer than 511 bytes"},
      {"a key that is not the record's name",
       [](auto& root, auto& rec) {
         // The list is changed along with the key, so the mismatch between the key "Other" and the
         // record's text "Fresh" is the only thing left to object to.
         root.set("Other", &rec);
         root.remove("Fresh");
         root.set(kWatermarkListKey, List({"Other"}).get());
       },
       "named by neither its text nor its file"},
      {"a listed name without a record",
       [](auto& root, auto&) {
         root.set(kWatermarkListKey, List({"Fresh", "Nope"}).get());
       },
       "\"Nope\", which has no watermark"},
      {"an entry of another kind",
       [](auto& root, auto&) { root.set("Stray", cf::Number::CreateInteger(1).get()); },
       "neither a watermark, a font program nor the list"},
      {"an empty font program",
       [](auto& root, auto&) { root.set("EmptyFont", cf::Data::Create({}).get()); },
       "\"EmptyFont\" is empty"},
      {"a watermark named like a stored font",
       [](auto& root, auto& rec) {
         // The text is changed to match the new key, and the list, which still names "Fresh", is
         // dropped. Otherwise one of those two checks could refuse the import instead of the clash
         // with the stored font.
         rec.set("textString", Str("TakenFont").get());
         root.set("TakenFont", &rec);
         root.remove("Fresh");
         root.remove(kWatermarkListKey);
       },
       "the store holds a font program under \"TakenFont\""},
      {"a font named like a stored watermark",
       [](auto& root, auto&) {
         root.set("Good", cf::Data::Create(std::vector<std::uint8_t>{1}).get());
       },
       "the store holds the watermark \"Good\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A deep copy with mutable contents: a shallow one would share the record, and the change made
    // by one case would carry over into the next.
    auto root = cf::DeepCopy(fresh.get(), true);
    auto& dict = *cf::CastMutable<cf::MutableDictionary>(root.get());
    // Holds its own reference, because two of the cases take "Fresh" out of the root while the
    // record is still in use.
    auto record = cf::Ref<cf::MutableDictionary>::Retained(
        cf::CastMutable<cf::MutableDictionary>(dict.get("Fresh")));
    c.spoil(dict, *record);
    WatermarkImport result;
    EXPECT_EQ(ImportWatermarks(file_.get(), root.get(), &result), paramErr);
    EXPECT_THAT(result.problem, HasSubstr(c.problem));
    EXPECT_EQ(ReadText(StorePath()), before);
  }
}

// The administrators' tool end to end: the exit codes and messages a site script sees.
TEST_F(StoreTest, ToolListsShowsExportsAndImports) {
  // The tool runs as a separate process and inherits the environment, so it works on the folders
  // this test has set up.
  const std::string tool = std::string(OMBREL_BUILD_DIR) + "/bin/ombrel-watermarks";
  const std::string out = root_ + "/out.txt";
  auto run = [&](const std::string& args) {
    // Collects both output streams, so messages for errors are found too. The file is emptied for
    // each run, so ReadText shows the last command only.
    return RunCommand("'" + tool + "' " + args + " > '" + out + "' 2>&1");
  };
  ASSERT_EQ(CreateDefaultWatermarks(nullptr), noErr);
  WatermarkData picture = PictureRecord("logo.png");
  ASSERT_EQ(saveWatermarkData(file_.get(), &picture), noErr);

  EXPECT_EQ(run("list"), 0);
  EXPECT_THAT(ReadText(out), HasSubstr("  STRING NOT FOUND\n"));
  // The picture was saved but its name was never put in the list, so the tool shows it in a
  // separate section.
  EXPECT_THAT(ReadText(out), HasSubstr("Records not in the list:\n  logo.png\n"));
  EXPECT_EQ(run("show logo.png"), 0);
  EXPECT_THAT(ReadText(out), HasSubstr("logo.png: picture watermark\n"));
  EXPECT_THAT(ReadText(out), HasSubstr("  scale = 80\n"));
  // Scripts can tell the two kinds of failure apart: 1 means a request that could not be carried
  // out, 2, further below, a command that is not known.
  EXPECT_EQ(run("show Nothing"), 1);
  EXPECT_THAT(ReadText(out), HasSubstr("no watermark named \"Nothing\""));

  const std::string exported = root_ + "/site.plist";
  // Naming a record exports it even if the list does not hold it, unlike an export without names.
  EXPECT_EQ(run("export '" + exported + "' logo.png"), 0);
  UseSupportFolder(root_ + "/other");
  EXPECT_EQ(run("import '" + exported + "'"), 0);
  EXPECT_THAT(ReadText(out), HasSubstr("imported 1 watermarks and 0 font programs"));
  WatermarkData loaded{};
  EXPECT_TRUE(loadWatermarkData(file_.get(), Str("logo.png").get(), &loaded));

  const std::string before = ReadText(StorePath());
  WriteText(exported, "<plist><dict><key>x</key></plist>");
  EXPECT_EQ(run("import '" + exported + "'"), 1);
  EXPECT_THAT(ReadText(out), HasSubstr("the store was left untouched"));
  EXPECT_EQ(ReadText(StorePath()), before);
  EXPECT_EQ(run("frobnicate"), 2);
  EXPECT_THAT(ReadText(out), HasSubstr("usage: ombrel-watermarks"));
}

// A store in the form this code writes is edited in place: only the entries an operation
// changes are written anew. The files must stay byte for byte what the store wrote when
// it parsed and rewrote the whole file for every operation; tests/data/watermark/store/
// holds those bytes, written by that code, after each step of this sequence.
TEST_F(StoreTest, FilesAreByteForByteWhatTheWholeRewriteWrote) {
  const std::string fixtures = std::string(OMBREL_TEST_DATA) + "/watermark/store/";
  // Repeatable bytes, as the fixtures need: font(2, 4) is 28 and 29. XML property lists hold data
  // in base64, so the sizes matter: 1 byte ends in two padding signs, 2 bytes in one, and 0 bytes
  // leave the element empty.
  auto font = [](std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed * 7 + i * i);
    return cf::Data::Create(bytes);
  };
  // Uses numbers whose printed form is easy to get wrong: 0.1f and a third have no exact binary
  // form, and -0.0001 is small and negative. A change in how digits are chosen shows up in the
  // bytes.
  auto text = [](std::string_view name, int angle) {
    WatermarkData w = TextRecord(name);
    w.angle = angle;
    w.yOffset = -2.5f;
    w.fontColorRed = 0.1f;
    w.fontColorGreen = 1.0f / 3;
    w.units = 1;
    w.yPos = -0.0001;
    return w;
  };
  // Hand-written stores: neither in the writer's order nor in its layout, or in its
  // layout but with numbers it would write otherwise, or (written by the writer) with
  // values of every other kind; each is rewritten as the writer would.
  const std::string handWritten =
      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
      "  <key>zz</key><dict><key>b</key><integer>007</integer><key>a</key><real>0.5000</real>"
      "</dict>\n  <key>WatermarkListEntries</key><array><string>zz</string></array>\n"
      "  <key>Empty</key><string/></dict></plist>\n";
  const std::string shortReal = ReadText(fixtures + "input-short-real.plist");
  auto everyKind = cf::MutableDictionary::Create();
  {
    // Covers empty containers, both booleans, a date, very large and very small reals and a string
    // that needs escaping. None of it belongs to a watermark, yet it has to survive edits of the
    // entries beside it.
    auto nested = cf::MutableArray::Create();
    nested->append(cf::MutableDictionary::Create().get());
    nested->append(cf::MutableArray::Create().get());
    nested->append(cf::Boolean::Get(true));
    nested->append(cf::Boolean::Get(false));
    nested->append(cf::Date::Create(123456789.0).get());
    nested->append(cf::Number::CreateReal(1e21).get());
    nested->append(cf::Number::CreateReal(1e-5).get());
    // Written as a subtraction because the positive literal 9223372036854775808 does not fit a
    // long long; the result is the smallest 64-bit integer.
    nested->append(cf::Number::CreateInteger(-9223372036854775807LL - 1).get());
    nested->append(Str("tab\tand\nline & <tag>").get());
    everyKind->set("Other tool's settings", nested.get());
    everyKind->set("", cf::Data::Create(std::vector<std::uint8_t>{}).get());
  }

  // The steps depend on their order: most edit the store left by the one before, and the position
  // in the table picks the fixture, from 01.plist for the defaults to 17.plist for the last. A
  // step inserted in the middle shifts every later number.
  struct Step {
    const char* name;
    const char* file;
    std::function<void()> run;
  } steps[] = {
      {"defaults", kWatermarkStoreFile,
       [&] { ASSERT_EQ(CreateDefaultWatermarks(ShippedBundle().get()), noErr); }},
      {"text with every kind of character", kWatermarkStoreFile,
       [&] {
         // Combines the characters that have a special meaning in XML with characters of two,
         // three and four bytes in UTF-8.
         WatermarkData w =
             text("Draft & <Final> \"quoted\" 'single' \xC3\x9C\xE2\x9C\x93 \xF0\x9F\x98\x80", -45);
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
       }},
      {"picture", kWatermarkStoreFile,
       [&] {
         WatermarkData w = PictureRecord("photo <1> & co.png");
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
       }},
      {"record replaced", kWatermarkStoreFile,
       [&] {
         WatermarkData w = text("Draft", 30);
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
       }},
      {"first, last and in between", kWatermarkStoreFile,
       [&] {
         // Names for different places among the entries. By byte value the leading space (0x20)
         // comes before "A" (0x41), and the first byte of the A with dots (0xC3) after "z" (0x7A).
         for (const char* name :
              {"AAA first", "\xC3\x84rger", "zzz", " leading space", "Copy 2", "Tab\there"}) {
           WatermarkData w = text(name, 10);
           ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
         }
       }},
      {"list", kWatermarkStoreFile,
       [&] {
         // "Nowhere" has no record: the list is saved as given, without a check against the
         // records.
         ASSERT_EQ(
             saveWatermarkList(file_.get(), List({"zzz", "Draft", "Nowhere", "AAA first"}).get()),
             noErr);
       }},
      {"font program", kWatermarkStoreFile,
       [&] {
         ASSERT_EQ(storeFontData(file_.get(), Str("DejaVuSans").get(), font(1000, 1).get()), noErr);
       }},
      {"font program replaced, and small ones", kWatermarkStoreFile,
       [&] {
         // The same key with 301 bytes where there were 1000, so the replaced entry becomes
         // shorter and everything after it moves.
         ASSERT_EQ(storeFontData(file_.get(), Str("DejaVuSans").get(), font(301, 2).get()), noErr);
         ASSERT_EQ(storeFontData(file_.get(), Str("One").get(), font(1, 3).get()), noErr);
         ASSERT_EQ(storeFontData(file_.get(), Str("Two").get(), font(2, 4).get()), noErr);
         ASSERT_EQ(storeFontData(file_.get(), Str("Empty").get(), font(0, 5).get()), noErr);
       }},
      {"records removed", kWatermarkStoreFile,
       [&] {
         ASSERT_EQ(removeWatermarkData(file_.get(), Str("AAA first").get()), noErr);
         ASSERT_EQ(removeWatermarkData(file_.get(), Str("zzz").get()), noErr);
         // The name is not in the store, so this call succeeds and must leave the bytes as the two
         // removals before it made them.
         ASSERT_EQ(removeWatermarkData(file_.get(), Str("Not there").get()), noErr);
       }},
      {"import", kWatermarkStoreFile,
       [&] {
         auto exported = ExportOf(text("Imported", 5));
         // "Draft" exists with angle 30 and is listed, so the import replaces its record and adds
         // only "Imported" to the list.
         exported->set("Draft", CreateWatermarkDictionary(text("Draft", 60), nullptr).get());
         exported->set("ImportedFont", font(70, 6).get());
         exported->set(kWatermarkListKey, List({"Imported", "Draft"}).get());
         WatermarkImport result;
         ASSERT_EQ(ImportWatermarks(file_.get(), exported.get(), &result), noErr) << result.problem;
       }},
      {"list emptied", kWatermarkStoreFile,
       [&] { ASSERT_EQ(saveWatermarkList(file_.get(), List({}).get()), noErr); }},
      {"every record removed", kWatermarkStoreFile,
       [&] {
         // The loop walks over a parsed snapshot, so removing records from the file does not
         // disturb it. Only dictionaries are removed: the same call on a font program or on the
         // list would be refused.
         auto root = StoredRoot();
         ASSERT_TRUE(root);
         for (const auto& [key, value] : root->entries())
           if (cf::Cast<cf::Dictionary>(value.get()))
             ASSERT_EQ(removeWatermarkData(file_.get(), Str(key).get()), noErr) << key;
       }},
      {"fax pictures", kFaxImageStoreFile,
       [&] {
         ASSERT_EQ(saveWatermarkList(Str(kFaxImageStoreFile).get(), List({"b", "a"}).get()), noErr);
       }},
      {"damaged store started anew", kWatermarkStoreFile,
       [&] {
         // Discards everything the earlier steps built up, so the fixture for this step holds the
         // one new record alone.
         WriteText(StorePath(), "<plist><dict><key>x</key>");
         WatermarkData w = text("After damage", 1);
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
         ASSERT_TRUE(fs::exists(StorePath() + ".damaged"));
       }},
      {"hand-written store", kWatermarkStoreFile,
       [&] {
         WriteText(StorePath(), handWritten);
         WatermarkData w = text("Into a hand-written store", 2);
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
       }},
      {"store in the writer's layout with a number it writes otherwise", kWatermarkStoreFile,
       [&] {
         WriteText(StorePath(), shortReal);
         WatermarkData w = text("Beside a short real", 3);
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
       }},
      {"store with values of every kind", kWatermarkStoreFile,
       [&] {
         WritePlist(StorePath(), everyKind.get());
         WatermarkData w = text("Among every kind", 4);
         // Saving, removing and saving again must end in the same bytes as saving once, with the
         // foreign entries around the record unchanged.
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
         ASSERT_EQ(removeWatermarkData(file_.get(), Str("Among every kind").get()), noErr);
         ASSERT_EQ(saveWatermarkData(file_.get(), &w), noErr);
       }},
  };
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // A failed ASSERT inside a step ends only its lambda, so the comparison below still runs and
    // reports the state of the file.
    step.run();
    char name[64];
    // The counter goes up before it is used, so the first step reads 01.plist.
    std::snprintf(name, sizeof name, "%02d.plist", ++n);
    const std::string expected = ReadText(fixtures + name);
    // ReadText gives an empty string for a fixture that is not there; this names the file instead
    // of reporting a difference.
    ASSERT_FALSE(expected.empty()) << fixtures << name << " is missing";
    // Compared inside EXPECT_TRUE, so a mismatch prints only the message with the fixture's name;
    // EXPECT_EQ would print both files in full.
    EXPECT_TRUE(ReadText(StorePath(step.file)) == expected)
        << "the store differs from " << fixtures << name;
  }
}

}  // namespace
