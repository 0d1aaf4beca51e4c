// History combo boxes: fixed entries and remembered ones, the record on confirm under a
// lock with every other key of the file kept, a damaged file kept aside, and the file
// as other property-list readers see it.
#include "controls/history_combo.h"

#include <filesystem>
#include <string>
#include <vector>

#include "controls_fixture.h"
#include "platform/cf/diagnostics.h"
#include "platform/cf/plist.h"
#include "platform/toolkit/actions.h"
#include "test_support.h"

using testing_support::ReadText;
using testing_support::WriteText;
using toolkit::View;

namespace {

using Names = std::vector<std::string>;

cf::Ref<cf::String> Str(std::string_view text) {
  return cf::String::Create(text);
}

cf::Ref<cf::MutableArray> List(const Names& names) {
  auto list = cf::MutableArray::Create();
  for (const auto& name : names) list->append(Str(name).get());
  return list;
}

// Gives each test a preferences folder of its own, a small bundle with one localized text, and the
// two combo boxes of the window. The history file is reached through an environment variable, so
// the user's real preferences stay untouched. Diagnostics are collected as text for the tests to
// search.
class HistoryTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_ / "prefs");
    setenv("OMBREL_PREFERENCES_DIR", (dir_ / "prefs").c_str(), 1);
    previousSink_ = cf::SetDiagnosticSink([this](std::string_view l) { diagnostics_.append(l); });
    WriteText(dir_ / "T.plugin/Contents/Info.plist",
              "<plist><dict><key>CFBundleIdentifier</key><string>com.ombrel.test.history</string>"
              "<key>CFBundleDevelopmentRegion</key><string>en</string></dict></plist>");
    // The fixed entry of the job-name map takes its title from this table, which is why the tests
    // expect "Use Job Name" in the list.
    WriteText(dir_ / "T.plugin/Contents/Resources/en.lproj/Localizable.strings",
              "\"UseJobName\" = \"Use Job Name\";\n");
    std::string error;
    bundle_ = cf::Bundle::Create(dir_ / "T.plugin", &error);
    ASSERT_TRUE(bundle_) << error;
    names = Find("Cmbo", 1);
    mailbox = Find("Cmbo", 2);
  }
  void TearDown() override {
    // The sink installed in SetUp appends to a member of this object, so the earlier one has to be
    // back before the object is destroyed.
    cf::SetDiagnosticSink(previousSink_);
    unsetenv("OMBREL_PREFERENCES_DIR");
    ControlsTest::TearDown();
  }
  std::string FilePath() const { return dir_ / ("prefs/" + std::string(kInputHistoryFile)); }
  // Replaces one key and keeps the others: an existing dictionary is read and copied first, and a
  // file that is missing or holds something else starts from an empty one.
  void WriteHistory(const std::string& key, const Names& entries) {
    auto root = cf::MutableDictionary::Create();
    if (auto old = cf::PropertyListCreateFromFile(FilePath(), nullptr, nullptr))
      if (auto* dict = cf::Cast<cf::Dictionary>(old.get())) root = dict->mutableCopy();
    root->set(key, List(entries).get());
    ASSERT_EQ(cf::PropertyListWriteToFile(root.get(), FilePath(), nullptr), noErr);
  }
  // Reads the file anew on each call, so the tests see what reached the disk and not what a field
  // holds in memory.
  Names Stored(const std::string& key) const {
    auto root = cf::PropertyListCreateFromFile(FilePath(), nullptr, nullptr);
    Names out;
    auto history = CopyInputHistory(root.get(), key);
    for (const auto& item : *history) out.push_back(cf::Cast<cf::String>(item.get())->str());
    return out;
  }
  // The job-name field: the map's fixed entry, then the remembered names.
  OSStatus SetUpNames(std::int32_t limit, std::int32_t maxLength = 0) {
    // The options carry bare pointers, so the key and the bundle are held by members of the
    // fixture and not by locals that would end with this function.
    key_ = Str(kSavedJobNamesHistoryKey);
    OComboBoxOptions o;
    o.bundle = bundle_.get();
    o.map = JobNameMap;
    o.historyKey = key_.get();
    o.historyLimit = limit;
    o.maxLength = maxLength;
    return OComboBoxInitializeWithMapAndHistory(names, &o);
  }
  // The mailbox field has no map, so its list consists of remembered entries alone, and it accepts
  // only digits.
  OSStatus SetUpMailbox(std::int32_t maxLength) {
    mailboxKey_ = Str(kMailboxNumbersHistoryKey);
    digits_ = Str("0123456789");
    OComboBoxOptions o;
    o.historyKey = mailboxKey_.get();
    o.maxLength = maxLength;
    o.allowedCharacters = digits_.get();
    return OComboBoxInitializeWithMapAndHistory(mailbox, &o);
  }

  testing_support::TempDir dir_;
  cf::DiagnosticSink previousSink_;
  std::string diagnostics_;
  cf::Ref<cf::Bundle> bundle_;
  cf::Ref<cf::String> key_, mailboxKey_, digits_;
  View *names = nullptr, *mailbox = nullptr;
};

TEST_F(HistoryTest, TheListOffersFixedEntriesThenRememberedOnesThatFitTheField) {
  WriteText(FilePath(),
            "<plist><dict><key>savedJobNames</key><array><string>Report</string><integer>7"
            "</integer><string>Budget</string></array><key>mailboxNumbers</key><array>"
            "<string>12</string><string>1234</string><string>9a</string></array></dict></plist>");
  ASSERT_EQ(SetUpNames(10), noErr);
  EXPECT_EQ(names->items(), (Names{"Use Job Name", "Report", "Budget"}))
      << "an element that is not a string is skipped";
  ASSERT_EQ(SetUpMailbox(3), noErr);
  EXPECT_EQ(mailbox->items(), Names{"12"}) << "too long or with a letter: not offered";
  // Finalizing with false ends the field's context without recording its text.
  EXPECT_EQ(OComboBoxFinalize(names, false), noErr);
  EXPECT_EQ(OComboBoxFinalize(mailbox, false), noErr);
}

TEST_F(HistoryTest, ConfirmingRecordsOnlyNewTextsMostRecentFirst) {
  // The list is already at the limit of 10, so recording "New" pushes out n10. Choosing n5 must
  // not move it to the front, which the comparison of the whole file would reveal.
  const Names ten = {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"};
  struct Case {
    const char* name;
    const char* text;
    bool save;
    Names after;  // empty: the file is left byte for byte as it was
  } cases[] = {
      {"a new name goes first and the oldest goes",
       "New",
       true,
       {"New", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"}},
      {"an empty field", "", true, {}},
      {"a remembered name keeps its place", "n5", true, {}},
      {"the text of a fixed entry", "Use Job Name", true, {}},
      {"cancelling", "New", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case, and before the field is set up, since that is when the list of
    // entries is read.
    WriteHistory(kSavedJobNamesHistoryKey, ten);
    const std::string before = ReadText(FilePath());
    ASSERT_EQ(SetUpNames(10), noErr);
    names->setText(c.text);
    EXPECT_EQ(OComboBoxFinalize(names, c.save), noErr);
    if (c.after.empty()) {
      EXPECT_EQ(ReadText(FilePath()), before);
    } else {
      EXPECT_EQ(Stored(kSavedJobNamesHistoryKey), c.after);
    }
    // The first call removed the context, so a second one finds none; the next case can then set
    // the field up afresh.
    EXPECT_EQ(OComboBoxFinalize(names, true), toolkit::errControlPropertyNotFound)
        << "the context is gone";
  }
  EXPECT_EQ(diagnostics_, "");
}

// With a limit of 3 characters "1234" is left out of the list but stays in the file. The check for
// duplicates has to look at the stored entries and not at the offered ones, or it would be
// recorded twice.
TEST_F(HistoryTest, AnEntryNotOfferedIsStillADuplicate) {
  WriteHistory(kMailboxNumbersHistoryKey, {"1234", "12"});
  const std::string before = ReadText(FilePath());
  ASSERT_EQ(SetUpMailbox(3), noErr);
  mailbox->setText("1234");  // put there by the system, not typed
  EXPECT_EQ(OComboBoxFinalize(mailbox, true), noErr);
  EXPECT_EQ(ReadText(FilePath()), before);
}

TEST_F(HistoryTest, TwoKeysShareTheFileAndOnlyTheConfirmedOneChanges) {
  // Other entries of all kinds, some written after this field was set up.
  WriteText(FilePath(),
            "<plist><dict><key>mailboxNumbers</key><array><string>12</string><integer>3</integer>"
            "<dict><key>k</key><real>0.5</real></dict></array></dict></plist>");
  // A limit of 0 does not switch recording off: the name confirmed below is still stored.
  ASSERT_EQ(SetUpNames(0), noErr);
  // This key appears after the field has been set up. It survives only if confirming reads the
  // file again; writing back a copy from the time of set-up would lose it.
  WriteHistory("other", {"written meanwhile"});
  auto before = cf::PropertyListCreateFromFile(FilePath(), nullptr, nullptr);
  // Turns the value under a key into XML text, so that nested values, such as the dictionary with
  // a real number, are compared in one go.
  auto xml = [](const cf::Object* root, const char* key) {
    return cf::PropertyListCreateXMLData(cf::Cast<cf::Dictionary>(root)->get(key), nullptr)
        .value_or("");
  };
  names->setText("Quarterly");
  ASSERT_EQ(OComboBoxFinalize(names, true), noErr);
  auto after = cf::PropertyListCreateFromFile(FilePath(), nullptr, nullptr);
  ASSERT_TRUE(after);
  EXPECT_EQ(xml(after.get(), "mailboxNumbers"), xml(before.get(), "mailboxNumbers"));
  EXPECT_EQ(xml(after.get(), "other"), xml(before.get(), "other"));
  EXPECT_EQ(Stored(kSavedJobNamesHistoryKey), Names{"Quarterly"});

  // plistutil reads the file and its texts.
  int status = -1;
  // Needs plistutil on the path: without it the shell returns a non-zero status and the test
  // fails. The output is shown with each failure, error messages included.
  const std::string out =
      testing_support::RunCommand("plistutil -i '" + FilePath() + "' -f xml -o -", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("<key>savedJobNames</key>"), std::string::npos) << out;
  EXPECT_NE(out.find("<string>Quarterly</string>"), std::string::npos) << out;
}

TEST_F(HistoryTest, ADamagedFileIsKeptAsideBeforeTheFirstRecord) {
  // The text breaks off inside a string, so it cannot be parsed as a property list.
  const std::string garbage = "<plist><dict><key>savedJobNames</key><array><string>";
  WriteText(FilePath(), garbage);
  ASSERT_EQ(SetUpNames(10), noErr);
  EXPECT_EQ(names->items(), Names{"Use Job Name"}) << "it reads as empty";
  names->setText("Fresh");
  ASSERT_EQ(OComboBoxFinalize(names, true), noErr);
  // The damaged file has to be preserved byte for byte, under its old name with ".damaged" added,
  // while the new record goes to a fresh file.
  EXPECT_EQ(ReadText(FilePath() + ".damaged"), garbage);
  EXPECT_EQ(Stored(kSavedJobNamesHistoryKey), Names{"Fresh"});
  EXPECT_NE(diagnostics_.find("kept it as " + FilePath() + ".damaged"), std::string::npos)
      << diagnostics_;
}

TEST_F(HistoryTest, ValuesAreFixedEntriesNumbersOrText) {
  ASSERT_EQ(SetUpNames(10), noErr);
  cf::Ref<cf::Object> value;
  // An empty field has no value: the call returns an error of its own and leaves the reference
  // null.
  EXPECT_EQ(OComboBoxCopyValue(names, &value), kOComboBoxEmptyErr);
  EXPECT_FALSE(value);
  const std::int32_t useJobName = JobNameMap[0].value;
  // A number found in the map selects that entry: the field shows its title, and copying the value
  // gives the number back, not the text.
  ASSERT_EQ(OComboBoxSetValue(names, cf::Number::CreateInteger(useJobName).get()), noErr);
  EXPECT_EQ(names->text(), "Use Job Name");
  ASSERT_EQ(OComboBoxCopyValue(names, &value), noErr);
  ASSERT_TRUE(cf::Cast<cf::Number>(value.get()));
  EXPECT_EQ(cf::Cast<cf::Number>(value.get())->int64Value(), useJobName);
  // 12345 belongs to no entry, so it is shown as a number, with the thousands separator of the
  // en_US locale set by the base fixture.
  ASSERT_EQ(OComboBoxSetValue(names, cf::Number::CreateInteger(12345).get()), noErr);
  EXPECT_EQ(names->text(), "12,345");
  ASSERT_EQ(OComboBoxSetValue(names, Str("Minutes").get()), noErr);
  ASSERT_EQ(OComboBoxCopyValue(names, &value), noErr);
  ASSERT_TRUE(cf::Cast<cf::String>(value.get()));
  EXPECT_EQ(cf::Cast<cf::String>(value.get())->str(), "Minutes");
  EXPECT_EQ(OComboBoxSetValue(names, nullptr), paramErr);
  // The mailbox field was not set up in this test, so it has no context to work with.
  EXPECT_EQ(OComboBoxSetValue(mailbox, Str("1").get()), toolkit::errControlPropertyNotFound);
  // Choosing a remembered item is the user's choice of that text.
  ASSERT_EQ(toolkit::ChooseComboBoxItem(names, 0), noErr);
  EXPECT_EQ(names->text(), "Use Job Name");
  EXPECT_EQ(OComboBoxFinalize(names, false), noErr);
  // A combo box that goes without being finalised takes its context along (no leak).
  ASSERT_EQ(SetUpNames(10), noErr);
}

}  // namespace
