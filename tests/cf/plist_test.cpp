#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "platform/cf/containers.h"
#include "platform/cf/plist.h"
#include "test_support.h"

namespace {

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

cf::Ref<cf::MutableDictionary> Sample() {
  auto dict = cf::MutableDictionary::Create();
  dict->set("int", cf::Number::CreateInteger(-5).get());
  dict->set("index", cf::Number::CreateInteger(1L << 40, cf::kCFNumberCFIndexType).get());
  dict->set("real", cf::Number::CreateReal(0.1).get());
  dict->set("text", cf::String::Create("Gr\xC3\xBC\xC3\x9F"
                                       "e <&> \"q\"")
                        .get());
  dict->set("yes", cf::kCFBooleanTrue);
  const std::uint8_t bytes[] = {0, 1, 2, 255};
  dict->set("data", cf::Data::Create(bytes).get());
  dict->set("date", cf::Date::Create(123456789.0).get());
  auto list = cf::MutableArray::Create();
  list->append(cf::String::Create("a").get());
  list->append(cf::MutableDictionary::Create().get());
  dict->set("list", list.get());
  return dict;
}

cf::Ref<cf::Object> Parse(const std::string& xml, std::string* error = nullptr) {
  return cf::PropertyListCreateFromXMLData(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()),
      error);
}

TEST(PropertyList, RoundTripKeepsEveryValueAndMakesContainersMutable) {
  auto xml = cf::PropertyListCreateXMLData(Sample().get(), nullptr);
  ASSERT_TRUE(xml);
  auto back = Parse(*xml);
  ASSERT_TRUE(back);
  EXPECT_TRUE(cf::Equal(back.get(), Sample().get())) << back->description();
  auto dict = cf::CastMutable<cf::MutableDictionary>(back.get());
  ASSERT_TRUE(dict);
  EXPECT_TRUE(cf::CastMutable<cf::MutableArray>(dict->get("list")));
  EXPECT_TRUE(cf::CastMutable<cf::MutableString>(dict->get("text")));
  EXPECT_TRUE(dict->get<cf::Number>("real")->isFloat());
  EXPECT_FALSE(dict->get<cf::Number>("int")->isFloat());
}

TEST(PropertyList, NumbersAreTheSameInEveryLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all provides de_DE.UTF-8";
  auto back = Parse(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>r</key><real>1.5</real>"
      "<key>e</key><real>2.5e3</real></dict></plist>");
  auto dict = Sample();
  dict->set("quarter", cf::Number::CreateReal(0.25).get());
  auto xml = cf::PropertyListCreateXMLData(dict.get(), nullptr);
  std::setlocale(LC_ALL, saved.c_str());

  ASSERT_TRUE(back);
  auto d = cf::Cast<cf::Dictionary>(back.get());
  EXPECT_EQ(d->get<cf::Number>("r")->doubleValue(), 1.5);
  EXPECT_EQ(d->get<cf::Number>("e")->doubleValue(), 2500.0);
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<real>0.25</real>"), std::string::npos) << *xml;
}

TEST(PropertyList, DamagedInputIsRefusedWithAReason) {
  const char* cases[] = {
      "",
      "garbage",
      "bplist00\x01\x02",
      "<plist><dict><key>a</key><string>x</integer></dict></plist>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>1</integer>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>\xC3</string></array></plist>",
  };
  for (const char* xml : cases) {
    SCOPED_TRACE(xml);
    std::string error;
    EXPECT_EQ(Parse(xml, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST(PropertyList, ValuesAPlistCannotHoldAreRefused) {
  auto dict = cf::MutableDictionary::Create();
  dict->set("id", cf::UUID::CreateFromString("BDB091F4-E57F-11D3-B5CC-0050E4603277").get());
  std::string error;
  EXPECT_FALSE(cf::PropertyListCreateXMLData(dict.get(), &error));
  EXPECT_FALSE(error.empty());
}

TEST(PropertyList, FileWriteIsAtomicAndReportsMissingFiles) {
  TempDir dir;
  const std::string path = dir / "settings.plist";
  ASSERT_EQ(cf::PropertyListWriteToFile(Sample().get(), path, nullptr), noErr);
  OSStatus status = -1;
  EXPECT_TRUE(cf::PropertyListCreateFromFile(path, &status, nullptr));
  EXPECT_EQ(status, noErr);
  // A value that cannot be written leaves the old file as it was.
  auto bad = cf::MutableArray::Create();
  bad->append(cf::UUID::CreateFromString("BDB091F4-E57F-11D3-B5CC-0050E4603277").get());
  const std::string before = ReadText(path);
  EXPECT_NE(cf::PropertyListWriteToFile(bad.get(), path, nullptr), noErr);
  EXPECT_EQ(ReadText(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "no temporary left";

  std::string error;
  EXPECT_FALSE(cf::PropertyListCreateFromFile(dir / "missing.plist", &status, &error));
  EXPECT_EQ(status, fnfErr);
  WriteText(dir / "broken.plist", "<plist><dict><key>");
  EXPECT_FALSE(cf::PropertyListCreateFromFile(dir / "broken.plist", &status, &error));
  EXPECT_EQ(status, coreFoundationUnknownErr);
  EXPECT_NE(error.find("broken.plist"), std::string::npos);
}

int RunCommand(const std::string& command) {
  return std::system(command.c_str());
}

// Other tools must read what we write and we must read what they write.
TEST(PropertyList, InteroperatesWithPlistutilAndPlistlib) {
  TempDir dir;
  const std::string ours = dir / "ours.plist";
  ASSERT_EQ(cf::PropertyListWriteToFile(Sample().get(), ours, nullptr), noErr);

  const std::string check = dir / "check.py";
  WriteText(check,
            "import plistlib, sys, datetime\n"
            "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
            "assert d['int'] == -5 and type(d['int']) is int, d['int']\n"
            "assert d['index'] == 1 << 40\n"
            "assert type(d['real']) is float and d['real'] == 0.1\n"
            "assert d['text'] == 'Gr\\u00fc\\u00dfe <&> \"q\"'\n"
            "assert d['yes'] is True and d['data'] == bytes([0, 1, 2, 255])\n"
            "assert d['list'] == ['a', {}]\n"
            "assert d['date'] == datetime.datetime(2004, 11, 29, 21, 33, 9), d['date']\n"
            "d['added'] = 2.5\n"
            "plistlib.dump(d, open(sys.argv[2], 'wb'))\n");
  const std::string fromPython = dir / "python.plist";
  ASSERT_EQ(RunCommand("python3 " + check + " " + ours + " " + fromPython), 0);
  OSStatus status;
  auto back = cf::PropertyListCreateFromFile(fromPython, &status, nullptr);
  ASSERT_TRUE(back) << ReadText(fromPython);
  auto dict = cf::Cast<cf::Dictionary>(back.get());
  EXPECT_EQ(dict->get<cf::Number>("added")->doubleValue(), 2.5);
  EXPECT_EQ(dict->get<cf::Number>("int")->int64Value(), -5);

  // plistutil turns ours into binary and back into XML, which we read again.
  const std::string bin = dir / "ours.bin", xml = dir / "again.plist";
  ASSERT_EQ(RunCommand("plistutil -i " + ours + " -o " + bin + " -f bin"), 0);
  ASSERT_EQ(RunCommand("plistutil -i " + bin + " -o " + xml + " -f xml"), 0);
  auto again = cf::PropertyListCreateFromFile(xml, &status, nullptr);
  ASSERT_TRUE(again) << ReadText(xml);
  auto d = cf::Cast<cf::Dictionary>(again.get());
  EXPECT_EQ(d->get<cf::String>("text")->str(), Sample()->get<cf::String>("text")->str());
  EXPECT_EQ(d->get<cf::Number>("real")->doubleValue(), 0.1);
  EXPECT_TRUE(cf::Equal(d->get("data"), Sample()->get("data")));
}

}  // namespace
