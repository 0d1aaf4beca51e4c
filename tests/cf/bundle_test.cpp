/*
 * Checks bundles and locales against a real folder tree built on disk for each fixture test. The
 * fixture writes one plug-in bundle with an English and a German strings table, a damaged table, a
 * plain resource, and a file just outside the bundle; each fixture test opens that folder with
 * Bundle::Create and queries the result. The current locale is process-wide and decides which
 * table answers, so it is set before lookups that depend on it and put back afterwards. The last
 * two tests work without the fixture.
 */
#include <gtest/gtest.h>

#include "platform/cf/bundle.h"
#include "platform/cf/diagnostics.h"
#include "platform/cf/locale.h"
#include "test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteText;

// SetUp never writes the executable named here, so loading must fail, and the error can be checked
// for this name.
constexpr char kInfo[] =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
    "<key>CFBundleIdentifier</key><string>com.example.test.bundle</string>"
    "<key>CFBundleExecutable</key><string>none.so</string>"
    "<key>CFBundleDevelopmentRegion</key><string>en</string>"
    "</dict></plist>";

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir_ / "Test.plugin/Contents/Info.plist", kInfo);
    WriteText(dir_ / "Test.plugin/Contents/Resources/en.lproj/Localizable.strings",
              "\"PaperOutput\" = \"Paper/Output\";\n\"OnlyEnglish\" = \"English\";\n");
    // There is no OnlyEnglish entry in German, so under de_DE that lookup has to fall through to
    // English.
    WriteText(dir_ / "Test.plugin/Contents/Resources/de.lproj/Localizable.strings",
              "\"PaperOutput\" = \"Papier/Ausgabe\";\n");
    WriteText(dir_ / "Test.plugin/Contents/Resources/en.lproj/Broken.strings",
              "\"a\" = \"b\";\n\"c\"\n");
    WriteText(dir_ / "Test.plugin/Contents/Resources/picture.png", "png");
    // Three levels above Contents/Resources is dir_ itself, so ../../../secret.txt names this
    // existing file; an empty result is then a refusal and not a missing file.
    WriteText(dir_ / "secret.txt", "outside");
  }
  void TearDown() override { cf::SetCurrentLocale(""); }

  TempDir dir_;
};

TEST_F(BundleTest, LocalisedStringsFollowTheLanguageAndFallBack) {
  std::string error;
  auto bundle = cf::Bundle::Create(dir_ / "Test.plugin", &error);
  ASSERT_TRUE(bundle) << error;
  cf::SetCurrentLocale("de_DE");
  EXPECT_EQ(bundle->copyLocalizedString("PaperOutput", "", "Localizable")->str(), "Papier/Ausgabe");
  // An empty table name selects Localizable.
  EXPECT_EQ(bundle->copyLocalizedString("OnlyEnglish", "", "")->str(), "English");
  EXPECT_EQ(bundle->copyLocalizedString("Missing", "STRING NOT FOUND", "Localizable")->str(),
            "STRING NOT FOUND");
  // With an empty fallback the key itself comes back.
  EXPECT_EQ(bundle->copyLocalizedString("Missing", "", "Localizable")->str(), "Missing");
  EXPECT_EQ(bundle->copyLocalizedString("PaperOutput", "", "NoSuchTable")->str(), "PaperOutput");
  cf::SetCurrentLocale("en_US");
  EXPECT_EQ(bundle->copyLocalizedString("PaperOutput", "", "Localizable")->str(), "Paper/Output");
}

TEST_F(BundleTest, ADamagedTableIsReportedOnceAndCountsAsEmpty) {
  auto bundle = cf::Bundle::Create(dir_ / "Test.plugin", nullptr);
  std::vector<std::string> lines;
  // The sink writes into the local lines by reference, so the old sink has to return before lines
  // is destroyed.
  auto old = cf::SetDiagnosticSink([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(bundle->copyLocalizedString("a", "fallback", "Broken")->str(), "fallback");
  EXPECT_EQ(bundle->copyLocalizedString("a", "fallback", "Broken")->str(), "fallback");
  cf::SetDiagnosticSink(old);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Broken.strings:3: "), std::string::npos) << lines[0];
}

TEST_F(BundleTest, IsFoundByIdentifierWhileAlive) {
  {
    auto bundle = cf::Bundle::Create(dir_ / "Test.plugin", nullptr);
    EXPECT_EQ(cf::Bundle::GetWithIdentifier("com.example.test.bundle"), bundle.get());
    EXPECT_EQ(bundle->resourcesPath(), dir_ / "Test.plugin/Contents/Resources");
  }
  // Lookup must not keep a bundle alive: once the last reference goes out of scope, the identifier
  // is unknown again.
  EXPECT_EQ(cf::Bundle::GetWithIdentifier("com.example.test.bundle"), nullptr);
}

TEST_F(BundleTest, ResourcesStayInsideTheBundle) {
  auto bundle = cf::Bundle::Create(dir_ / "Test.plugin", nullptr);
  EXPECT_EQ(bundle->pathForResource("picture.png"),
            dir_ / "Test.plugin/Contents/Resources/picture.png");
  EXPECT_EQ(bundle->pathForResource("Localizable.strings"),
            dir_ / "Test.plugin/Contents/Resources/en.lproj/Localizable.strings");
  EXPECT_EQ(bundle->pathForResource("../../../secret.txt"), "");
  EXPECT_EQ(bundle->pathForResource("/etc/passwd"), "");
  std::string error;
  EXPECT_NE(bundle->load(&error), noErr);
  EXPECT_NE(error.find("none.so"), std::string::npos) << error;
}

TEST(Bundle, RefusesFoldersThatAreNotBundles) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* info;  // null: no Info.plist at all
    const char* reason;
  };
  const Case cases[] = {
      {"no Info.plist", nullptr, "no Contents/Info.plist"},
      {"not a plist", "junk", "not an XML property list"},
      {"not a dictionary", "<plist><array/></plist>", "not a dictionary"},
      {"no identifier", "<plist><dict/></plist>", "CFBundleIdentifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".plugin");
    // Contents exists even in the first case, so its failure comes from the absent Info.plist
    // alone.
    std::filesystem::create_directories(path + "/Contents");
    if (c.info) WriteText(path + "/Contents/Info.plist", c.info);
    std::string error;
    EXPECT_EQ(cf::Bundle::Create(path, &error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(Locale, DecimalSeparatorAndMeasurementSystem) {
  cf::SetCurrentLocale("de_DE.UTF-8");
  EXPECT_EQ(cf::CurrentLocale().language, "de");
  EXPECT_EQ(cf::CurrentLocale().decimalSeparator, ",");
  EXPECT_EQ(cf::CurrentLocale().measurementSystem, "Metric");
  cf::SetCurrentLocale("en_US");
  EXPECT_EQ(cf::CurrentLocale().decimalSeparator, ".");
  EXPECT_EQ(cf::CurrentLocale().measurementSystem, "U.S.");
  cf::SetCurrentLocale("C");
  EXPECT_EQ(cf::CurrentLocale().identifier, "en_US");
  // No fixture resets the locale here, so the test does it itself.
  cf::SetCurrentLocale("");
}

}  // namespace
