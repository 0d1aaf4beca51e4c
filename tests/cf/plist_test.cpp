/*
 * Checks the property list reader and writer against each other and against outside tools. Many
 * tests start from Sample, write it to XML, read it back and compare. The later ones cover
 * PropertyListEntries, an index over text in the writer's own form: it accepts a text whole or
 * refuses it, and an indexed text plus a set of changes must give the same bytes as writing the
 * edited dictionary in full. One test needs python3 and plistutil on the machine, and one changes
 * the process locale for a while.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/cf/containers.h"
#include "platform/cf/plist.h"
#include "test_support.h"

namespace {

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// Builds a fresh, equal dictionary on each call, so tests can change theirs freely. The Refs made
// in the arguments die at the end of each statement; the dictionary has to hold its own
// references.
cf::Ref<cf::MutableDictionary> Sample() {
  auto dict = cf::MutableDictionary::Create();
  dict->set("int", cf::Number::CreateInteger(-5).get());
  // Needs 41 bits, so a path through 32-bit integers would lose it.
  dict->set("index", cf::Number::CreateInteger(1L << 40, cf::kCFNumberCFIndexType).get());
  // Has no exact binary form; the writer prints 17 significant digits, 0.10000000000000001, so
  // that parsing gives the same double.
  dict->set("real", cf::Number::CreateReal(0.1).get());
  // The literal is split after \x9F because a hex escape runs on over the hex digits that follow
  // and would swallow the e. The rest holds characters that XML treats specially.
  dict->set("text", cf::String::Create("Gr\xC3\xBC\xC3\x9F"
                                       "e <&> \"q\"")
                        .get());
  dict->set("yes", cf::kCFBooleanTrue);
  const std::uint8_t bytes[] = {0, 1, 2, 255};
  dict->set("data", cf::Data::Create(bytes).get());
  // Seconds since 1 January 2001 UTC; this is 29 November 2004, 21:33:09, the value the Python
  // check expects.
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
  // The kind of number has to survive the trip, not just its value: 0.1 comes back as a real and
  // -5 as an integer.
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
  // Restored before the assertions below, since a failing ASSERT leaves the function at once and
  // would keep German for later tests.
  std::setlocale(LC_ALL, saved.c_str());

  ASSERT_TRUE(back);
  auto d = cf::Cast<cf::Dictionary>(back.get());
  EXPECT_EQ(d->get<cf::Number>("r")->doubleValue(), 1.5);
  EXPECT_EQ(d->get<cf::Number>("e")->doubleValue(), 2500.0);
  ASSERT_TRUE(xml);
  // 0.25 is exact in binary, so even 17 digits print no longer text; a comma would mean the locale
  // leaked in.
  EXPECT_NE(xml->find("<real>0.25</real>"), std::string::npos) << *xml;
}

TEST(PropertyList, DamagedInputIsRefusedWithAReason) {
  // In order: nothing, plain text, the start of a binary list, a closing tag that does not match,
  // a text that stops before its end tags, and a lone UTF-8 lead byte.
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
  // A UUID is an object like the others but has no element in the property list format.
  dict->set("id", cf::UUID::CreateFromString("BDB091F4-E57F-11D3-B5CC-0050E4603277").get());
  std::string error;
  EXPECT_FALSE(cf::PropertyListCreateXMLData(dict.get(), &error));
  EXPECT_FALSE(error.empty());
}

TEST(PropertyList, FileWriteIsAtomicAndReportsMissingFiles) {
  TempDir dir;
  const std::string path = dir / "settings.plist";
  ASSERT_EQ(cf::PropertyListWriteToFile(Sample().get(), path, nullptr), noErr);
  // Starts as a failure, so noErr below proves that the call stores it.
  OSStatus status = -1;
  EXPECT_TRUE(cf::PropertyListCreateFromFile(path, &status, nullptr));
  EXPECT_EQ(status, noErr);
  // A value that cannot be written leaves the old file as it was.
  auto bad = cf::MutableArray::Create();
  bad->append(cf::UUID::CreateFromString("BDB091F4-E57F-11D3-B5CC-0050E4603277").get());
  const std::string before = ReadText(path);
  // The refusal must come before the old file is replaced.
  EXPECT_NE(cf::PropertyListWriteToFile(bad.get(), path, nullptr), noErr);
  EXPECT_EQ(ReadText(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
      << "no temporary left";

  std::string error;
  EXPECT_FALSE(cf::PropertyListCreateFromFile(dir / "missing.plist", &status, &error));
  EXPECT_EQ(status, fnfErr);
  WriteText(dir / "broken.plist", "<plist><dict><key>");
  EXPECT_FALSE(cf::PropertyListCreateFromFile(dir / "broken.plist", &status, &error));
  // A file that exists but cannot be parsed gets another code than a missing one.
  EXPECT_EQ(status, coreFoundationUnknownErr);
  EXPECT_NE(error.find("broken.plist"), std::string::npos);
}

int RunCommand(const std::string& command) {
  // Gives the wait status, which is 0 only if the command ran and exited with 0; a failed Python
  // assert exits with 1.
  return std::system(command.c_str());
}

// Other tools must read what we write and we must read what they write.
TEST(PropertyList, InteroperatesWithPlistutilAndPlistlib) {
  TempDir dir;
  const std::string ours = dir / "ours.plist";
  ASSERT_EQ(cf::PropertyListWriteToFile(Sample().get(), ours, nullptr), noErr);

  const std::string check = dir / "check.py";
  // The type checks catch a number whose value survived but whose kind changed. The added key
  // shows on the way back that the file read is the one Python wrote.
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
  // Going through binary drops our own text, so the XML read next is wholly plistutil's.
  ASSERT_EQ(RunCommand("plistutil -i " + bin + " -o " + xml + " -f xml"), 0);
  auto again = cf::PropertyListCreateFromFile(xml, &status, nullptr);
  ASSERT_TRUE(again) << ReadText(xml);
  auto d = cf::Cast<cf::Dictionary>(again.get());
  EXPECT_EQ(d->get<cf::String>("text")->str(), Sample()->get<cf::String>("text")->str());
  EXPECT_EQ(d->get<cf::Number>("real")->doubleValue(), 0.1);
  EXPECT_TRUE(cf::Equal(d->get("data"), Sample()->get("data")));
}

// --- Entries of a dictionary in the writer's form ------------------------------------

std::string Written(const cf::Object* value) {
  // A failed write is recorded and gives an empty text, so callers can go on comparing.
  auto xml = cf::PropertyListCreateXMLData(value, nullptr);
  EXPECT_TRUE(xml);
  return xml ? *xml : std::string();
}

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Text is indexed only when writing its value again would give the same bytes: anything
// the writer would have written otherwise is left to the full parser.
TEST(PropertyListEntries, OnlyTheWritersOwnFormIsIndexed) {
  auto sample = Sample();
  sample->remove("date");  // dates are always the full parser's
  const std::string writer = Written(sample.get());
  // Changes only the first match. A pattern that is absent fails the test, as the text would
  // otherwise stay in the writer's form and prove nothing.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = writer;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Many refused texts mean the same as the writer's and differ in bytes alone. Keys are written
  // in sorted order, starting with data, index, int: renaming data to zdata breaks the order, and
  // to index repeats a key. In AAEC/w== the w carries four bits that no byte uses, all 0; x sets
  // one of them, so the decoded bytes are equal but encoding them again gives w.
  struct Case {
    const char* name;
    std::string text;
    bool indexed;
  } cases[] = {
      {"the writer's text", writer, true},
      {"an empty dictionary as the writer writes it",
       Written(cf::MutableDictionary::Create().get()), true},
      {"with a date", Written(Sample().get()), false},
      {"an array at the root", Written(cf::MutableArray::Create().get()), false},
      {"keys out of order", replaced("<key>data</key>", "<key>zdata</key>"), false},
      {"a key twice", replaced("<key>data</key>", "<key>index</key>"), false},
      {"spaces for a tab", replaced("\t<key>int</key>", "  <key>int</key>"), false},
      {"a real in other digits", replaced("0.10000000000000001", "0.1"), false},
      {"an integer with a leading zero", replaced("<integer>-5<", "<integer>-05<"), false},
      {"an integer with a plus", replaced("<integer>-5<", "<integer>+5<"), false},
      {"an empty string written short", replaced("<string>a</string>", "<string/>"), false},
      {"an escape the writer does not use", replaced("\"q\"", "&quot;q&quot;"), false},
      {"'>' not escaped", replaced("&gt;", ">"), false},
      {"a carriage return", replaced("<string>a</string>", "<string>a\r</string>"), false},
      {"bytes that are not UTF-8", replaced("<string>a</string>", "<string>\xC3</string>"), false},
      {"base64 with bits the bytes do not use", replaced("AAEC/w==", "AAEC/x=="), false},
      {"an empty dictionary written long", replaced("<dict/>", "<dict>\n\t\t</dict>"), false},
      {"no last line feed", writer.substr(0, writer.size() - 1), false},
      {"not a property list", "<plist><dict><key>x</key>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cf::PropertyListEntries entries;
    EXPECT_EQ(entries.Index(BytesOf(c.text)), c.indexed);
    // A refusal leaves nothing of a partly read text behind.
    if (!c.indexed) EXPECT_TRUE(entries.entries().empty());
    // Whatever is indexed is a fixed point of parsing and writing.
    if (c.indexed) EXPECT_EQ(Written(Parse(c.text).get()), c.text);
  }
}

TEST(PropertyListEntries, EntriesReadBackAndEditsAreWrittenAsTheWriterWould) {
  auto sample = Sample();
  sample->remove("date");
  const std::string text = Written(sample.get());
  cf::PropertyListEntries entries;
  ASSERT_TRUE(entries.Index(BytesOf(text)));
  ASSERT_EQ(static_cast<cf::CFIndex>(entries.entries().size()), sample->count());
  for (const auto& entry : entries.entries()) {
    SCOPED_TRACE(entry.key);
    auto value = cf::PropertyListEntries::CopyValue(entry, nullptr);
    EXPECT_TRUE(cf::Equal(value.get(), sample->get(entry.key)));
    EXPECT_EQ(entry.type, sample->get(entry.key)->typeID());
    // Find points into the list of entries itself, so the addresses are equal, not just the
    // contents.
    EXPECT_EQ(entries.Find(entry.key), &entry);
  }
  EXPECT_EQ(entries.Find("absent"), nullptr);

  TempDir dir;
  const std::string path = dir / "edited.plist";
  struct Case {
    const char* name;
    // A null value removes the key.
    std::vector<std::pair<std::string, cf::Ref<const cf::Object>>> changes;
  } cases[] = {
      {"nothing changed", {}},
      {"one replaced", {{"int", cf::Number::CreateReal(2.5)}}},
      {"first and last removed", {{"data", nullptr}, {"yes", nullptr}}},
      {"added before, between and after",
       {{"AAA", cf::String::Create("a & b")},
        {"j", cf::Data::Create(std::vector<std::uint8_t>(200, 9))},
        {"zzz", cf::MutableArray::Create()}}},
      {"every entry removed",
       {{"data", nullptr},
        {"index", nullptr},
        {"int", nullptr},
        {"list", nullptr},
        {"real", nullptr},
        {"text", nullptr},
        {"yes", nullptr}}},
  };
  // AAA sorts before data, since capitals come first in byte order, j falls between int and list,
  // and zzz follows yes, so insertions are tried at both ends and in the middle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cf::PropertyListChanges changes;
    // The reference result: the same edits made on a copy, so sample stays as indexed for the next
    // case.
    auto edited = sample->mutableCopy();
    for (const auto& [key, value] : c.changes) {
      changes[key] = value;
      if (value) {
        edited->set(key, value.get());
      } else {
        edited->remove(key);
      }
    }
    std::string error;
    ASSERT_EQ(cf::PropertyListWriteEditedToFile(entries, changes, path, &error), noErr) << error;
    EXPECT_EQ(ReadText(path), Written(edited.get()));
  }
  // A value a property list cannot hold writes nothing.
  cf::PropertyListChanges bad;
  // A number object can hold NaN but the writer refuses it, and the path must not even be created.
  bad["nan"] = cf::Number::CreateReal(std::nan(""));
  std::string error;
  EXPECT_EQ(cf::PropertyListWriteEditedToFile(entries, bad, dir / "bad.plist", &error), paramErr);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.plist"));
}

}  // namespace
