/*
 * Loads the installed options of sample and generated PPD files and checks the answers about
 * feature keys, option values, the mimic file name and localised feature names.
 * LoadInstallableOptions stores a state that the query functions then answer from without being
 * handed the PPD again. A load while another is in force is refused, so a change of printer needs
 * UnloadInstallableOptions first. The last tests compare the shipped feature rows and their name
 * keys with fixed texts and with the strings file.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/vocabulary/ppd_test_support.h"
#include "vocabulary/installed_options.h"

namespace {

using ppd_testing::InlinePPDFile;
using ppd_testing::OpenSample;

// Position in this list fixes what each digit from Installed() means, so a change here shifts the
// expected strings in the cases below. For example, "000100000" says that FaxKey alone is
// installed.
const char* const kFeatures[] = {"DualPunchKey",   "TriplePunchKey",       "QuadruplePunchKey",
                                 "FaxKey",         "SingleStapleKey",      "DualStapleKey",
                                 "BookletFoldKey", "PostPrintInserterKey", "JobStorage"};

// The installed features, in the order of kFeatures, as a string of 0 and 1.
std::string Installed() {
  std::string bits;
  for (const char* key : kFeatures) bits += getInstalledFeature(key) ? '1' : '0';
  return bits;
}

// A null result becomes "(null)", so a missing name fails the comparison with a readable message
// instead of a null dereference.
std::string Mimic() {
  auto name = CopyDeviceMimicFilename();
  return name ? name->str() : "(null)";
}

// An Ombrel printer whose installed options are set to these defaults.
std::string PrinterWith(const std::string& punch, const std::string& finisher,
                        const std::string& trays, const std::string& group = "InstallableOptions") {
  // Each option gets the choice None and the one asked for, and the latter is its default, which
  // the loader takes as what is installed. For OBFinisher and CClass the text defines None and
  // CClass and sets *DefaultOBFinisher to CClass.
  auto option = [](const std::string& keyword, const std::string& choice) {
    return "*OpenUI *" + keyword + ": PickOne\n*Default" + keyword + ": " + choice + "\n*" +
           keyword + " None: \"\"\n*" + keyword + " " + choice + ": \"\"\n*CloseUI: *" + keyword +
           "\n";
  };
  return ppd_testing::InlinePPD("*OpenGroup: " + group + "\n" + option("OBHolePunchUnit", punch) +
                                option("OBFinisher", finisher) + option("OBPaperTrays", trays) +
                                "*CloseGroup: " + group + "\n");
}

class InstalledOptionsTest : public ::testing::Test {
 protected:
  // The loaded options outlive a test body, even one that an ASSERT ended early. Without this the
  // next test's first load would be refused.
  void TearDown() override { UnloadInstallableOptions(); }
};

// A load succeeds when the InstallableOptions group exists, even if none of its defaults matches a
// feature: the basic printer loads and still gives nine zeros. A failed load gives the same zeros
// and mimic name, so the return value is what tells the two apart.
TEST_F(InstalledOptionsTest, SamplePrinters) {
  struct Case {
    const char* file;
    bool loaded;
    const char* installed;  // by kFeatures
    const char* mimic;
  };
  const Case cases[] = {
      {"ombrel-md4410-full.ppd", true, "101111111", "Mimic_GR_Tolvane_HCap_CFinBK.gif"},
      {"ombrel-md4410-basic.ppd", true, "000000000", "Mimic_GR_Tolvane_.gif"},
      {"ombrel-md4410.ppd", false, "000000000", "Mimic_GR_Tolvane_.gif"},  // no group
      {"ombrel-installable-x.ppd", false, "000000000", "Mimic_GR_Tolvane_.gif"},
      {"other-maker.ppd", true, "000100000", "Mimic_GR_Tolvane_.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto ppd = OpenSample(c.file);
    ASSERT_TRUE(ppd);
    EXPECT_EQ(LoadInstallableOptions(ppd.get(), InstalledFeatures), c.loaded);
    EXPECT_EQ(Installed(), c.installed);
    EXPECT_EQ(Mimic(), c.mimic);
    // Needed inside the loop, because the next file's load returns false while this one is in
    // force.
    UnloadInstallableOptions();
  }
}

// The first case traced: HolePunch24 matches a DualPunchKey and a QuadruplePunchKey row, and
// CClassBooklet matches both staple keys and BookletFoldKey. That sets digits 1, 3, 5, 6 and 7 and
// gives 101011100. The trays set no digit; ThreeTraysHiCap puts HCap into the mimic name, ahead of
// the finisher's part.
TEST_F(InstalledOptionsTest, FinisherPunchAndTrayCombinations) {
  struct Case {
    const char* punch;
    const char* finisher;
    const char* trays;
    const char* installed;  // by kFeatures
    const char* mimic;
  };
  const Case cases[] = {
      {"HolePunch24", "CClassBooklet", "ThreeTraysHiCap", "101011100",
       "Mimic_GR_Tolvane_HCap_CFinBK.gif"},
      {"HolePunch3", "BClass", "ThreeTrays", "010011000", "Mimic_GR_Tolvane_BFin.gif"},
      {"HolePunch4", "CClass", "ThreeTraysHiCap", "001011000", "Mimic_GR_Tolvane_HCap_CFin.gif"},
      {"None", "OCT", "OneTray", "000000000", "Mimic_GR_Tolvane_Catch.gif"},
      {"None", "SCT", "ThreeTraysHiCap", "000000000", "Mimic_GR_Tolvane_HCap_Catch.gif"},
      {"None", "DClass", "TwoTrays", "000000000", "Mimic_GR_Tolvane_.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.punch) + " " + c.finisher + " " + c.trays);
    InlinePPDFile file(PrinterWith(c.punch, c.finisher, c.trays));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_TRUE(LoadInstallableOptions(file.get(), InstalledFeatures));
    EXPECT_EQ(Installed(), c.installed);
    EXPECT_EQ(Mimic(), c.mimic);
    const char* finisher = nullptr;
    EXPECT_TRUE(getInstallableOptionValue("OBFinisher", &finisher));
    EXPECT_STREQ(finisher, c.finisher);
    UnloadInstallableOptions();
  }
}

// These options would install five features, but the group's name merely begins with
// InstallableOptions, so a prefix comparison would wrongly accept it. A failed lookup must also
// leave the caller's pointer as it was.
TEST_F(InstalledOptionsTest, OnlyTheGroupOfExactlyThatName) {
  InlinePPDFile prefixed(
      PrinterWith("HolePunch24", "CClassBooklet", "ThreeTraysHiCap", "InstallableOptionsX"));
  ASSERT_NE(prefixed.get(), nullptr);
  EXPECT_FALSE(LoadInstallableOptions(prefixed.get(), InstalledFeatures));
  EXPECT_EQ(Installed(), "000000000");
  const char* choice = "untouched";
  EXPECT_FALSE(getInstallableOptionValue("OBFinisher", &choice));
  EXPECT_STREQ(choice, "untouched");
}

TEST_F(InstalledOptionsTest, LoadedOnceUntilUnloaded) {
  EXPECT_EQ(getInstalledFeature("FaxKey"), 0) << "nothing loaded";
  EXPECT_EQ(CopyDeviceMimicFilename()->str(), "Mimic_GR_Tolvane_.gif");
  auto full = OpenSample("ombrel-md4410-full.ppd");
  auto basic = OpenSample("ombrel-md4410-basic.ppd");
  ASSERT_TRUE(full && basic);
  // A refused null argument does not count as a load, as the successful load after these two
  // shows.
  EXPECT_FALSE(LoadInstallableOptions(nullptr, InstalledFeatures));
  EXPECT_FALSE(LoadInstallableOptions(full.get(), nullptr));
  EXPECT_TRUE(LoadInstallableOptions(full.get(), InstalledFeatures));
  // A second load is ignored: a printer change is not seen until the unload.
  EXPECT_FALSE(LoadInstallableOptions(basic.get(), InstalledFeatures));
  EXPECT_EQ(getInstalledFeature("FaxKey"), 1);
  EXPECT_EQ(getInstalledFeature(nullptr), 0);
  EXPECT_EQ(getInstalledFeature("NoSuchKey"), 0);
  const char* choice = nullptr;
  EXPECT_TRUE(getInstallableOptionValue("Option8", &choice));
  EXPECT_STREQ(choice, "True");
  EXPECT_FALSE(getInstallableOptionValue("MediaType", &choice)) << "not an installable option";
  EXPECT_FALSE(getInstallableOptionValue(nullptr, &choice));

  UnloadInstallableOptions();
  EXPECT_EQ(getInstalledFeature("FaxKey"), 0);
  EXPECT_FALSE(getInstallableOptionValue("Option8", &choice));
  EXPECT_TRUE(LoadInstallableOptions(basic.get(), InstalledFeatures));
  EXPECT_EQ(getInstalledFeature("FaxKey"), 0);
}

TEST_F(InstalledOptionsTest, RowsWithoutAnOptionAreAlwaysInstalled) {
  // The printer below has HolePunch24, so the search for Punch passes the HolePunch3 row and meets
  // the row without an option, which counts as installed. That row has no name key, so the
  // matching row after it is never reached.
  const InstalledFeatureMap table[] = {
      {"Base", nullptr, nullptr, "Base Name"},
      {"Punch", "OBHolePunchUnit", "HolePunch3", "3HolePunch"},
      {"Punch", nullptr, nullptr, nullptr},  // ends the name search with no name
      {"Punch", "OBHolePunchUnit", "HolePunch24", "2HolePunch"},
      {nullptr, nullptr, nullptr, nullptr},
  };
  InlinePPDFile file(PrinterWith("HolePunch24", "None", "OneTray"));
  ASSERT_NE(file.get(), nullptr);
  ASSERT_TRUE(LoadInstallableOptions(file.get(), table));
  EXPECT_EQ(getInstalledFeature("Base"), 1);
  EXPECT_EQ(getInstalledFeature("Punch"), 1);

  testing_support::TempDir dir;
  testing_support::WriteText(
      dir / "T.plugin/Contents/Info.plist",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      "<key>CFBundleIdentifier</key><string>com.ombrel.test.installed</string>"
      "<key>CFBundleDevelopmentRegion</key><string>en</string></dict></plist>");
  testing_support::WriteText(dir / "T.plugin/Contents/Resources/en.lproj/Localizable.strings",
                             "\"2HolePunch\" = \"2-Hole Punch\";\n");
  auto bundle = cf::Bundle::Create(dir / "T.plugin", nullptr);
  ASSERT_TRUE(bundle);
  auto name = [&](const char* key) {
    auto text = CopyLocalizedStringForInstalledFeatureFromPlugin(key, bundle.get());
    return text ? text->str() : "(null)";
  };
  // Base is installed and has a name key, so the strings table is asked and lacks it. Null is the
  // answer where no installed row supplies a name key.
  EXPECT_EQ(name("Base"), "STRING NOT FOUND");
  EXPECT_EQ(name("Punch"), "(null)") << "the row without an option ends the search";
  EXPECT_EQ(name(nullptr), "(null)");
  EXPECT_EQ(CopyLocalizedStringForInstalledFeatureFromPlugin("Base", nullptr), nullptr);

  // The table given at load stays in force until the unload, so the shipped rows need a fresh load
  // although the printer is the same. DualPunchKey then finds 2HolePunch, and QuadruplePunchKey
  // finds 4HolePunch, which the bundle lacks.
  UnloadInstallableOptions();
  ASSERT_TRUE(LoadInstallableOptions(file.get(), InstalledFeatures));
  EXPECT_EQ(name("DualPunchKey"), "2-Hole Punch");
  EXPECT_EQ(name("QuadruplePunchKey"), "STRING NOT FOUND");
  EXPECT_EQ(name("TriplePunchKey"), "(null)") << "not installed";
  EXPECT_EQ(name("FaxKey"), "(null)") << "no name key";
}

// The shipped feature rows, in order: the order decides which name a feature shows.
TEST_F(InstalledOptionsTest, FeatureRowsOfTheMakersPrinters) {
  // Each text reads "key option=choice name key", with "-" for a null field.
  const char* const rows[] = {
      "DualPunchKey OBHolePunchUnit=HolePunch24 2HolePunch",
      "TriplePunchKey OBHolePunchUnit=HolePunch3 3HolePunch",
      "QuadruplePunchKey OBHolePunchUnit=HolePunch24 4HolePunch",
      "QuadruplePunchKey OBHolePunchUnit=HolePunch4 4HolePunch",
      "FaxKey OBFax=True -",
      "SingleStapleKey OBFinisher=BClass 1 Staple",
      "SingleStapleKey OBFinisher=CClass 1 Staple",
      "SingleStapleKey OBFinisher=CClassBooklet 1 Staple",
      "DualStapleKey OBFinisher=BClass 2 Staples",
      "DualStapleKey OBFinisher=CClass 2 Staples",
      "DualStapleKey OBFinisher=CClassBooklet 2 Staples",
      "BookletFoldKey OBFinisher=CClassBooklet -",
      "PostPrintInserterKey Option9=True Tray 6 Inserter Value",
      "JobStorage Option8=True -",
  };
  auto text = [](const char* s) { return std::string(s ? s : "-"); };
  const InstalledFeatureMap* row = InstalledFeatures;
  for (const char* want : rows) {
    // Stops at the end row, since going on would read past the table.
    ASSERT_NE(row->key, nullptr) << "the table ends before " << want;
    EXPECT_EQ(text(row->key) + " " + text(row->option) + "=" + text(row->choice) + " " +
                  text(row->nameKey),
              want);
    ++row;
  }
  EXPECT_EQ(row->key, nullptr) << "the table has more rows";
}

// The names of the shipped features are in the bundle's strings table.
TEST_F(InstalledOptionsTest, FeatureNamesAreLocalised) {
  const std::string table =
      testing_support::ReadText(std::string(OMBREL_TEST_DATA) +
                                "/../../resources/ombrelfeatures/en.lproj/Localizable.strings");
  for (const InstalledFeatureMap* row = InstalledFeatures; row->key; ++row) {
    if (!row->nameKey) continue;
    SCOPED_TRACE(row->nameKey);
    // The quotes and the equals sign make the name match a whole key, not part of a longer key or
    // a translated text. The single space before the sign is part of the match.
    EXPECT_NE(table.find("\"" + std::string(row->nameKey) + "\" ="), std::string::npos);
  }
}

}  // namespace
