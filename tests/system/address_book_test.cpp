// The vCard address book: what real exports contain, what is kept on save, persons,
// groups and searches, damaged files and files another program changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../cf/test_support.h"
#include "platform/cf/diagnostics.h"
#include "platform/cf/values.h"
#include "platform/system/address_book.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

// The search test opens this file in place, while the round-trip test saves to a copy in a
// temporary directory, so the sample itself is not rewritten. Several tests count on its five
// persons and three groups.
const std::string kExport = std::string(OMBREL_TEST_DATA) + "/addressbook/export.vcf";

// A parse error is recorded with the parser's message but does not end the calling test, because
// an ASSERT cannot leave a function that returns a value.
std::vector<sys::VCard> Parse(const std::string& text) {
  std::vector<sys::VCard> cards;
  std::string error;
  EXPECT_EQ(sys::ParseVCards(text, &cards, &error), noErr) << error;
  return cards;
}

// For books expected to open without complaint. A path with no file yet counts as one of them and
// gives an empty book; a damaged file does not, so those tests call Open directly.
std::unique_ptr<sys::ABAddressBook> OpenBook(const std::string& path) {
  // Starts as something other than noErr, so that an Open which forgets to set the status is
  // caught.
  OSStatus status = 1;
  auto book = sys::ABAddressBook::Open(path, &status);
  EXPECT_EQ(status, noErr);
  return book;
}

// Collects diagnostics for the life of the object.
struct CapturedDiagnostics {
  // Lines are appended with nothing put between them, so tests search this for substrings rather
  // than compare it whole.
  std::string text;
  cf::DiagnosticSink previous;
  CapturedDiagnostics() {
    // The sink holds the address of this object, so the object must stay where it is until the
    // destructor puts the previous sink back.
    previous = cf::SetDiagnosticSink([this](std::string_view line) { text += line; });
  }
  ~CapturedDiagnostics() { cf::SetDiagnosticSink(previous); }
};

// One line per card, as tests/system/read_vcards.py prints it, from our own reader.
std::string Summary(const std::vector<sys::VCard>& cards) {
  std::string out;
  for (const auto& card : cards) {
    // Gives the decoded value of the first property of that name, or an empty string when the card
    // has none, so a missing UID and an empty one look the same.
    auto first = [&](const char* name) {
      const sys::VCardProperty* p = card.find(name);
      std::string v = p ? sys::DecodeVCardText(p->value) : "";
      // Tabs separate the columns and a newline ends the card, so one of them inside a value would
      // shift all that follows.
      for (char& c : v)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
      return v;
    };
    int tel = 0, email = 0;
    std::string members;
    for (const auto& p : card.properties) {
      tel += p.is("TEL");
      email += p.is("EMAIL");
      // Members are joined undecoded and in file order: MEMBER:a and MEMBER:b give "a,b".
      if (p.is("MEMBER")) members += (members.empty() ? "" : ",") + p.value;
    }
    // Column order and separators must match the Python script exactly, because the two outputs
    // are compared as whole strings. A card with FN Ann, UID u1, no KIND and two numbers gives
    // Ann, u1, an empty column, 2, 0 and an empty column.
    out += first("FN") + "\t" + first("UID") + "\t" + first("KIND") + "\t" + std::to_string(tel) +
           "\t" + std::to_string(email) + "\t" + members + "\n";
  }
  return out;
}

// What python3-vobject reads from the file; skips the test when vobject is missing.
bool ReadWithVobject(const std::string& path, std::string* out) {
  // The command goes through a shell. Single quotes keep spaces in the path together, so the path
  // must not contain a single quote itself.
  const std::string command = "/usr/bin/python3 " + std::string(OMBREL_SOURCE_DIR) +
                              "/tests/system/read_vcards.py '" + path + "'";
  int status = -1;
  *out = testing_support::RunCommand(command, &status);
  // Status 2 is taken to mean that vobject is missing, and the caller skips. Any other non-zero
  // status fails the test and shows the script's output, yet still returns true, so the comparison
  // runs as well.
  if (status == 2) return false;
  EXPECT_EQ(status, 0) << *out;
  return true;
}

// ---- reading ----------------------------------------------------------------------------

TEST(VCardReader, AcceptsWhatExportsContain) {
  struct Case {
    const char* name;
    std::string text;
    std::string property;  // name of the property checked
    std::string value;     // its decoded value
  };
  // Unfolding drops the line end and exactly one space or tab after it: "one", then two spaces and
  // "two", then a tab and "three" give "one twothree". It has to happen before the UTF-8 check,
  // since a fold may fall between the octets of one character. The byte-order mark stands in a
  // literal of its own because the B and E of BEGIN would otherwise be read as more hex digits of
  // the escape.
  const Case cases[] = {
      {"LF line ends", "BEGIN:VCARD\nVERSION:4.0\nFN:Ann Lee\nEND:VCARD\n", "FN", "Ann Lee"},
      {"CR line ends", "BEGIN:VCARD\rFN:Ann Lee\rEND:VCARD\r", "FN", "Ann Lee"},
      {"no final line end", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD", "FN", "Ann"},
      {"folded with space and tab", "BEGIN:VCARD\r\nNOTE:one\r\n  two\r\n\tthree\r\nEND:VCARD\r\n",
       "NOTE", "one twothree"},
      {"folded inside a UTF-8 sequence",
       "BEGIN:VCARD\r\nFN:J\xC3\r\n \xBCrgen \xE6\xB8\r\n \xA1\xE8\xBE\xBA\r\nEND:VCARD\r\n", "FN",
       "J\xC3\xBCrgen \xE6\xB8\xA1\xE8\xBE\xBA"},
      {"escapes", "BEGIN:VCARD\nNOTE:a\\, b\\; c\\\\d\\nE\\Nf\nEND:VCARD\n", "NOTE",
       "a, b; c\\d\nE\nf"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "BEGIN:VCARD\nFN:Bo\nEND:VCARD\n",
       "FN", "Bo"},
      {"lower-case names and blank lines", "\nbegin:vcard\n\nfn:low\nend:vcard\n\n", "FN", "low"},
      {"grouped property", "BEGIN:VCARD\nitem1.TEL:+1 555\nEND:VCARD\n", "TEL", "+1 555"},
      {"colons and semicolons inside quotes",
       "BEGIN:VCARD\nADR;LABEL=\"1 Main St;Suite 2:East\":;;1 Main St\nEND:VCARD\n", "ADR",
       ";;1 Main St"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cards = Parse(c.text);
    ASSERT_EQ(cards.size(), 1u);
    // The lookup uses the upper-case name without a group, so it must also find "fn" and
    // "item1.TEL".
    const sys::VCardProperty* p = cards[0].find(c.property);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sys::DecodeVCardText(p->value), c.value);
  }
}

// Each parameter has two forms: decoded values for looking things up, and the raw text, which lets
// a card be written back exactly as it came.
TEST(VCardReader, ParametersAreDecodedAndKeptAsWritten) {
  auto cards = Parse(
      "BEGIN:VCARD\n"
      "TEL;WORK;FAX:1\n"
      "ADR;LABEL=\"a^nb ^'c^' ^^\";TYPE=\"work,home\",x-y:;;x\n"
      "END:VCARD\n");
  ASSERT_EQ(cards.size(), 1u);
  const auto& tel = cards[0].properties[0];
  // Bare words without a name, the old vCard style, count as values of TYPE.
  EXPECT_THAT(tel.parameterValues("TYPE"), ElementsAre("WORK", "FAX"));
  // The raw text includes its leading semicolon, so name + rawParams + ":" + value rebuilds the
  // line.
  EXPECT_EQ(tel.rawParams, ";WORK;FAX");
  const auto& adr = cards[0].properties[1];
  // Inside parameters a caret is the escape: ^n is a newline, ^' a double quote and ^^ a caret.
  EXPECT_THAT(adr.parameterValues("LABEL"), ElementsAre("a\nb \"c\" ^"));
  // A quoted list is still split at its commas, and the bare x-y joins the same TYPE list after
  // it.
  EXPECT_THAT(adr.parameterValues("TYPE"), ElementsAre("work", "home", "x-y"));
  EXPECT_EQ(adr.rawParams, ";LABEL=\"a^nb ^'c^' ^^\";TYPE=\"work,home\",x-y");
}

TEST(VCardReader, RejectsMalformedTextWithItsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
  };
  // A card that is never closed is reported at its BEGIN, not where the text runs out. The two
  // UTF-8 cases complete the folded one above: here no continuation line supplies the rest of the
  // sequence, so the text is refused at the line of the property.
  const Case cases[] = {
      {"property outside a card", "FN:x\n", "line 1: a property outside a vCard"},
      {"nested card", "BEGIN:VCARD\nBEGIN:VCARD\n", "line 2: a vCard inside a vCard"},
      {"unterminated card", "BEGIN:VCARD\nFN:x\n", "line 1: a vCard without END:VCARD"},
      {"END without BEGIN", "END:VCARD\n", "line 1: END without"},
      {"not UTF-8", "BEGIN:VCARD\nFN:\xC3\x28\nEND:VCARD\n", "line 2: the text is not UTF-8"},
      {"split sequence never completed", "BEGIN:VCARD\nFN:\xE6\xB8\nEND:VCARD\n",
       "line 2: the text is not UTF-8"},
      {"continuation first", " FN:x\n", "line 1: a folded line continues nothing"},
      {"no colon", "BEGIN:VCARD\nFN x\nEND:VCARD\n", "line 2: no colon"},
      {"no name", "BEGIN:VCARD\n:x\nEND:VCARD\n", "line 2: no property name"},
      {"unterminated quote", "BEGIN:VCARD\nADR;LABEL=\"x:y\nEND:VCARD\n",
       "line 2: an unterminated quoted"},
      {"other object", "BEGIN:VCALENDAR\n", "line 1: BEGIN of something other"},
      {"binary", std::string("BEGIN:VCARD\n\0\0\0\nEND:VCARD\n", 22), "line 2:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One card is there beforehand, so a parser that clears the output or appends to it before
    // failing changes the size.
    std::vector<sys::VCard> cards(1);
    std::string error;
    EXPECT_EQ(sys::ParseVCards(c.text, &cards, &error), coreFoundationUnknownErr);
    EXPECT_THAT(error, HasSubstr(c.reason));
    EXPECT_EQ(cards.size(), 1u) << "the output is left alone on failure";
  }
}

// ---- writing ----------------------------------------------------------------------------

TEST(VCardWriter, FoldsAt75OctetsWithoutSplittingCharacters) {
  // The note is 60 times four octets, 240 in all. After "NOTE:" there is room for 17 such groups,
  // which makes 73 octets; the next character would end at 76, so a writer that cut blindly at 75
  // would split it.
  std::string note;
  // The "a" has its own literal because it would otherwise be taken as another hex digit of the
  // escape before it.
  for (int i = 0; i < 60; ++i)
    note +=
        "\xE6\xB8\xA1"
        "a";  // three-octet characters
  sys::VCard card;
  card.properties.push_back(sys::VCardProperty::Make("NOTE", {}, sys::EncodeVCardText(note)));
  const std::string text = sys::SerializeVCards({card});
  std::size_t start = 0;
  int lines = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CRLF";
    const std::string line = text.substr(start, end - start);
    // The limit counts the leading space of a continuation line but not the CRLF.
    EXPECT_LE(line.size(), 75u);
    // Each physical line must be valid UTF-8 by itself, which fails as soon as a fold lands inside
    // a character.
    EXPECT_TRUE(cf::IsValidUTF8(line)) << line;
    start = end + 2;
    ++lines;
  }
  // The property has 245 octets and so needs at least four lines; BEGIN and END bring the total to
  // six.
  EXPECT_GT(lines, 5);
  EXPECT_EQ(sys::DecodeVCardText(Parse(text)[0].find("NOTE")->value), note);
}

// Encoding and decoding give back the same text, except that a CRLF comes back as a single
// newline.
TEST(VCardWriter, TextEscapingRoundTrips) {
  for (std::string text : {"a,b;c\\d", "line\nnext", "trailing\\", "", "x\r\ny"}) {
    SCOPED_TRACE(text);
    const std::string encoded = sys::EncodeVCardText(text);
    // A raw line break would end the property early, so the encoder has to write breaks as
    // escapes.
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    const std::string expected = text == "x\r\ny" ? "x\ny" : text;
    EXPECT_EQ(sys::DecodeVCardText(encoded), expected);
  }
  // The split looks for unescaped semicolons and decodes each part: "Doe\;Jr" stays one component,
  // and the four remaining semicolons make five components, trailing empty ones included.
  EXPECT_THAT(sys::SplitVCardComponents("Doe\\;Jr;John;;;"),
              ElementsAre("Doe;Jr", "John", "", "", ""));
}

// ---- persons and groups -------------------------------------------------------------------

TEST(ABPerson, ReadsLabelsPrimaryValuesAndFlagsOfBothVersions) {
  TempDir dir;
  // The first card marks its preferred number with "pref" among the types, as version 3.0 does;
  // the second uses the PREF parameter of version 4.0. Both styles must lead to the same primary
  // value lookup.
  WriteText(dir / "book.vcf",
            "BEGIN:VCARD\nVERSION:3.0\nUID:one\nN:Doe;Jane;;;\nFN:Jane Doe\n"
            "TEL;TYPE=WORK,FAX:1\nTEL;TYPE=WORK,VOICE,pref:2\nTEL;TYPE=CELL:3\nTEL;HOME;FAX:4\n"
            "TEL:5\nTEL;TYPE=x-night:6\nEMAIL;TYPE=INTERNET:a@x\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nUID:urn:uuid:0c6d2f4a-7e51-4b8e-a9d3-5f1b62c8e019\n"
            "KIND:org\nFN:Acme\nORG:Acme;Sales\nTEL;VALUE=uri;TYPE=\"work,voice\":tel:+1-555\n"
            "TEL;TYPE=pager;PREF=1:7\nEMAIL;PREF=2:b@x\nEMAIL;PREF=1:c@x\nEND:VCARD\n");
  auto book = OpenBook(dir / "book.vcf");
  auto people = book->people();
  ASSERT_EQ(people.size(), 2u);

  const auto jane = people[0]->phones();
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < jane.count(); ++i) labels.push_back(jane.labelAtIndex(i));
  // The label comes from the types taken together: WORK with FAX is the work fax, while VOICE and
  // pref add nothing to WORK. A number without a type is "other", and an unknown type such as
  // x-night serves as its own label.
  EXPECT_THAT(labels,
              ElementsAre(sys::kABPhoneWorkFAXLabel, sys::kABWorkLabel, sys::kABPhoneMobileLabel,
                          sys::kABPhoneHomeFAXLabel, sys::kABOtherLabel, "x-night"));
  // The preferred number wins although it is second in the card.
  EXPECT_EQ(jane.primaryValue(), "2");
  // INTERNET says what kind of address it is, not where it belongs, so it gives no label.
  EXPECT_EQ(people[0]->emails().labelAtIndex(0), sys::kABOtherLabel);
  EXPECT_EQ(people[0]->firstName(), "Jane");
  EXPECT_EQ(people[0]->lastName(), "Doe");
  EXPECT_EQ(people[0]->flags(), 0);
  EXPECT_EQ(people[0]->uniqueId(), "one");

  const auto acme = people[1];
  // An identifier that is a UUID loses its urn:uuid: prefix and is put in upper case, while a
  // plain one such as "one" above stays as written.
  EXPECT_EQ(acme->uniqueId(), "0C6D2F4A-7E51-4B8E-A9D3-5F1B62C8E019");
  // KIND:org sets this flag; the first card has no KIND and its flags are 0.
  EXPECT_EQ(acme->flags() & sys::kABShowAsCompany, sys::kABShowAsCompany);
  EXPECT_EQ(acme->organization(), "Acme");
  // The card has no N property. The first name is then absent rather than empty, and is not
  // guessed from FN.
  EXPECT_EQ(acme->firstName(), std::nullopt);
  EXPECT_EQ(acme->phones().valueAtIndex(0), "+1-555") << "the tel: scheme is not a digit";
  EXPECT_EQ(acme->phones().primaryValue(), "7");
  // The lowest PREF number wins, so c@x with 1 beats b@x with 2, which comes first in the file.
  EXPECT_EQ(acme->emails().primaryValue(), "c@x");
  // Looked up with or without the scheme, in either case.
  for (const char* id :
       {"urn:uuid:0c6d2f4a-7e51-4b8e-a9d3-5f1b62c8e019", "0C6D2F4A-7E51-4B8E-A9D3-5F1B62C8E019",
        "URN:UUID:0c6d2f4a-7e51-4b8e-a9d3-5f1b62c8e019"})
    EXPECT_EQ(book->recordForUniqueId(id).get(), acme.get()) << id;
}

TEST(ABPerson, ChangingValuesRewritesOnlyWhatChanged) {
  // X-SEEN stands for a parameter that the address book has no use for; it must survive when the
  // list of numbers is set again.
  auto cards = Parse(
      "BEGIN:VCARD\nVERSION:4.0\nUID:x\nFN:Custom Name\nN:Doe;Jane;;;\n"
      "TEL;TYPE=work,fax;X-SEEN=yes:111\nTEL;TYPE=cell:222\nEND:VCARD\n");
  TempDir dir;
  WriteText(dir / "b.vcf", sys::SerializeVCards(cards));
  auto book = OpenBook(dir / "b.vcf");
  auto person = book->people().at(0);

  auto phones = person->phones();
  phones.add("333", sys::kABHomeLabel);
  // Setting the list again must match the old numbers to their properties, so that 111 and 222
  // keep their lines and just 333 gets a new one.
  person->setPhones(phones);
  person->setFirstName("Janet");
  std::vector<std::string> lines;
  for (const auto& p : person->card().properties)
    if (p.is("TEL") || p.is("FN") || p.is("N"))
      lines.push_back(p.name + p.rawParams + ":" + p.value);
  // The untouched numbers keep their parameters; a formatted name someone else wrote
  // stays.
  EXPECT_THAT(lines,
              ElementsAre("FN:Custom Name", "N:Doe;Janet;;;", "TEL;TYPE=work,fax;X-SEEN=yes:111",
                          "TEL;TYPE=cell:222", "TEL;TYPE=home:333"));
  phones = person->phones();
  // Index 2 is the third number, 333, added above.
  ASSERT_TRUE(phones.setPrimaryIndex(2));
  person->setPhones(phones);
  EXPECT_EQ(person->phones().primaryValue(), "333");
  // In this version 4.0 card the primary number is marked with PREF=1, placed after the parameters
  // it already had.
  EXPECT_EQ(person->card().properties.back().rawParams, ";TYPE=home;PREF=1");

  auto fresh = sys::ABPerson::Create();
  fresh->setFirstName("A;b");
  fresh->setLastName("C");
  // Without an FN of someone else's making, the formatted name is first name, space, last name,
  // with the semicolon unescaped.
  EXPECT_EQ(fresh->formattedName(), "A;b C");
  // N holds the last name first, and the semicolon in "A;b" is escaped so that it does not start a
  // new component.
  EXPECT_EQ(fresh->card().find("N")->value, "C;A\\;b;;;");
  EXPECT_TRUE(fresh->setValueForProperty("com.ombrel.mailbox", "0042"));
  // A custom property is stored under X- and its name in upper case, with dots turned into dashes.
  EXPECT_EQ(fresh->card().find("X-COM-OMBREL-MAILBOX")->value, "0042");
  EXPECT_EQ(fresh->valueForProperty("com.ombrel.mailbox"), "0042");
  // A name made of dots alone is refused.
  EXPECT_FALSE(fresh->setValueForProperty("...", "x"));
}

TEST(ABAddressBook, KeepsPersonsGroupsAndTheOwnCardAcrossSaves) {
  TempDir dir;
  // The folder "sub" does not exist yet, so save has to make it.
  const std::string path = dir / "sub/contacts.vcf";
  {
    // This book lives in its own block, so that the checks further down read from the file and not
    // from objects still in memory.
    auto book = OpenBook(path);
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->people().empty());
    auto ann = sys::ABPerson::Create();
    ann->setFirstName("Ann");
    ann->setLastName("Östlund");
    auto bob = sys::ABPerson::Create();
    bob->setFirstName("Bob");
    bob->setValueForProperty("com.ombrel.mailbox", "12");
    // A person outside a book accepts any custom property, as bob just did, but the book refuses
    // the person until the property's type is registered.
    EXPECT_EQ(book->add(bob.get()), paramErr) << "its custom property is not registered";
    ASSERT_EQ(book->addPropertiesAndTypes({{"com.ombrel.mailbox", sys::kABStringProperty}}), noErr);
    EXPECT_EQ(book->typeOfProperty("com.ombrel.mailbox"), sys::kABStringProperty);
    ASSERT_EQ(book->add(ann.get()), noErr);
    ASSERT_EQ(book->add(bob.get()), noErr);
    EXPECT_EQ(book->add(ann.get()), paramErr) << "already in the book";
    auto group = sys::ABGroup::Create();
    // The comma must be escaped in the file and come back as a plain comma.
    group->setName("Team, A");
    EXPECT_TRUE(group->addMember(ann.get()));
    EXPECT_TRUE(group->addMember(bob.get()));
    // A member is accepted once, and a group cannot be a member of itself.
    EXPECT_FALSE(group->addMember(bob.get()));
    EXPECT_FALSE(group->addMember(group.get()));
    ASSERT_EQ(book->add(group.get()), noErr);
    ASSERT_EQ(book->setMe(bob.get()), noErr);
    ASSERT_EQ(book->save(), noErr);
  }
  auto book = OpenBook(path);
  ASSERT_EQ(book->people().size(), 2u);
  ASSERT_EQ(book->groups().size(), 1u);
  auto group = book->groups()[0];
  EXPECT_EQ(group->name(), "Team, A");
  auto members = book->membersOfGroup(group.get());
  ASSERT_EQ(members.size(), 2u);
  auto ann = book->people()[0];
  EXPECT_EQ(members[0].get(), ann.get());
  EXPECT_EQ(book->groupsOfRecord(ann.get()).size(), 1u);
  ASSERT_TRUE(book->me());
  EXPECT_EQ(book->me()->firstName(), "Bob");
  // The value is readable although this second book has not registered the property itself.
  EXPECT_EQ(book->me()->valueForProperty("com.ombrel.mailbox"), "12");

  // Removing a person takes it out of its groups too.
  ASSERT_EQ(book->remove(ann.get()), noErr);
  EXPECT_EQ(book->membersOfGroup(group.get()).size(), 1u);
  // The person is no longer in the book, so a second removal is an error and not a silent success.
  EXPECT_EQ(book->remove(ann.get()), paramErr);
}

// The book indexes records by identifier and groups by member: every change through
// the book or a group it holds must show in the lookups, in file order.
TEST(ABAddressBook, LookupsFollowEveryChangeOfRecordsAndMembers) {
  TempDir dir;
  // Two cards share the identifier b, and G3 names a twice. These are the duplicates that an index
  // by identifier or by member can easily get wrong.
  WriteText(dir / "book.vcf",
            "BEGIN:VCARD\nVERSION:4.0\nUID:a\nFN:A\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nUID:b\nFN:B\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nUID:b\nFN:B twin\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nUID:c\nFN:C\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nUID:g1\nFN:G1\nMEMBER:a\nMEMBER:b\n"
            "END:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nUID:g2\nFN:G2\nMEMBER:c\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nUID:g3\nFN:G3\nMEMBER:a\nMEMBER:a\n"
            "END:VCARD\n");
  auto book = OpenBook(dir / "book.vcf");
  // Uses both lookups in turn, identifier to record and record to groups. An unknown identifier
  // gives an empty list.
  auto groupsOf = [&](std::string_view uid) {
    std::vector<std::string> names;
    if (auto r = book->recordForUniqueId(uid))
      for (auto& g : book->groupsOfRecord(r.get())) names.push_back(g->name());
    return names;
  };
  auto record = [&](std::string_view uid) { return book->recordForUniqueId(uid); };
  // The cast is unchecked, so uid must belong to a group. The reference returned keeps the group
  // usable after its removal and after the book is gone, as the end of the test needs.
  auto group = [&](std::string_view uid) {
    return cf::Ref<sys::ABGroup>::Retained(static_cast<sys::ABGroup*>(record(uid).get()));
  };
  EXPECT_EQ(*book->people()[1]->formattedName(), "B");
  EXPECT_EQ(record("b").get(), book->people()[1].get()) << "the first card of an identifier";
  EXPECT_THAT(groupsOf("a"), ElementsAre("G1", "G3")) << "once, though G3 lists it twice";

  // A member added to an older group takes the group's place in file order.
  ASSERT_TRUE(group("g2")->addMember(record("a").get()));
  EXPECT_THAT(groupsOf("a"), ElementsAre("G1", "G2", "G3"));
  // G1 loses a but keeps b, which matters for the count further down.
  ASSERT_TRUE(group("g1")->removeMember(record("a").get()));
  EXPECT_THAT(groupsOf("a"), ElementsAre("G2", "G3"));

  // A group brings its members along, and keeps telling the book after it was added.
  auto g4 = sys::ABGroup::Create();
  g4->setName("G4");
  ASSERT_TRUE(g4->addMember(record("b").get()));
  // The book must index the members the group already has at this moment, and also hear of those
  // added later, such as c on the next line.
  ASSERT_EQ(book->add(g4.get()), noErr);
  ASSERT_TRUE(g4->addMember(record("c").get()));
  EXPECT_THAT(groupsOf("b"), ElementsAre("G1", "G4"));
  EXPECT_THAT(groupsOf("c"), ElementsAre("G2", "G4"));
  EXPECT_EQ(book->recordForUniqueId(g4->uniqueId()).get(), g4.get());

  // Removing the first card of an identifier leaves the next one to answer for it; its
  // MEMBER entries go with it.
  ASSERT_EQ(book->remove(record("b").get()), noErr);
  ASSERT_TRUE(record("b"));
  // The identifier b now answers with the second card that had it.
  EXPECT_EQ(*static_cast<sys::ABPerson*>(record("b").get())->formattedName(), "B twin");
  // The twin does not inherit the memberships in G1 and G4, even though the identifiers are equal.
  EXPECT_THAT(groupsOf("b"), ElementsAre());
  // G1 began with a and b; a was taken out above and b went with its card.
  EXPECT_TRUE(book->membersOfGroup(group("g1").get()).empty());

  // A removed group no longer counts, whatever happens to it afterwards.
  auto g2 = group("g2");
  ASSERT_EQ(book->remove(g2.get()), noErr);
  EXPECT_EQ(record("g2"), nullptr);
  EXPECT_THAT(groupsOf("c"), ElementsAre("G4"));
  // The group still takes members after its removal, but that must not bring it back into the
  // book's lookups.
  ASSERT_TRUE(g2->addMember(record("b").get()));
  EXPECT_THAT(groupsOf("b"), ElementsAre());

  // Groups may outlive their book.
  auto g3 = group("g3");
  auto a = record("a");
  book.reset();
  EXPECT_TRUE(g3->removeMember(a.get()));
  EXPECT_TRUE(g3->addMember(a.get()));
}

TEST(ABAddressBook, SearchesNamesNumbersAndAddressesIgnoringCase) {
  auto book = OpenBook(kExport);
  ASSERT_TRUE(book);
  struct Case {
    const char* text;
    sys::ABSearchComparison how;
    std::vector<std::string> found;  // formatted names
  };
  // A prefix must match the start of a field, so "berg" finds nothing by prefix but is found
  // inside "Österberg". Case is ignored beyond ASCII too, as ö against Ö shows. The person found
  // need not have the text in the formatted name: both "03-5555" and "渡辺" lead to Kenji Watanabe.
  const Case cases[] = {
      {"öSTER",
       sys::ABSearchComparison::kPrefixCaseInsensitive,
       {"Margarethe Österberg-Whitfield"}},
      {"berg", sys::ABSearchComparison::kPrefixCaseInsensitive, {}},
      {"berg",
       sys::ABSearchComparison::kContainsCaseInsensitive,
       {"Margarethe Österberg-Whitfield"}},
      {"brightwater",
       sys::ABSearchComparison::kPrefixCaseInsensitive,
       {"Brightwater Print Cooperative"}},
      {"03-5555", sys::ABSearchComparison::kPrefixCaseInsensitive, {"Kenji Watanabe"}},
      {"渡辺", sys::ABSearchComparison::kPrefixCaseInsensitive, {"Kenji Watanabe"}},
      {"LOLA.", sys::ABSearchComparison::kPrefixCaseInsensitive, {"Dolores \"Lola\" Fernández"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> found;
    for (auto& p : book->searchPeople(c.text, c.how)) found.push_back(*p->formattedName());
    EXPECT_EQ(found, c.found);
  }
  // An empty text is a prefix of everything, so all five persons come back and the groups do not.
  EXPECT_EQ(book->searchPeople("", sys::ABSearchComparison::kPrefixCaseInsensitive).size(), 5u);
}

// ---- files --------------------------------------------------------------------------------

TEST(ABAddressBook, AnExportSurvivesARoundTripWithNothingLost) {
  TempDir dir;
  const std::string original = ReadText(kExport);
  WriteText(dir / "contacts.vcf", original);
  auto book = OpenBook(dir / "contacts.vcf");
  ASSERT_EQ(book->people().size(), 5u);
  ASSERT_EQ(book->groups().size(), 3u);
  std::vector<std::string> names;
  for (auto& g : book->groups()) names.push_back(g->name());
  EXPECT_THAT(names, ElementsAre("Suppliers", "Night Shift, Tokyo & Warsaw", "Board"));
  // groups() follows file order, so index 1 is the night shift and index 2 the board.
  EXPECT_EQ(book->membersOfGroup(book->groups()[1].get()).size(), 3u);
  EXPECT_EQ(book->membersOfGroup(book->groups()[2].get()).size(), 1u)
      << "a member that is not in the book is skipped";
  EXPECT_EQ(book->people()[2]->valueForProperty("com.ombrel.mailbox"), "7");

  // A change elsewhere in the book leaves every card of the export as it was.
  auto extra = sys::ABPerson::Create();
  // The added person gives save a real change to write, so the whole file is produced again.
  extra->setFirstName("New");
  ASSERT_EQ(book->add(extra.get()), noErr);
  ASSERT_EQ(book->save(), noErr);

  // The comparison is made on parsed properties, so different folding does not count as a loss.
  const auto before = Parse(original);
  const auto after = Parse(ReadText(dir / "contacts.vcf"));
  // The new card must come last, or the indexes below would pair the wrong cards.
  ASSERT_EQ(after.size(), before.size() + 1);
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(after[i].properties.size(), before[i].properties.size());
    for (std::size_t j = 0; j < before[i].properties.size(); ++j) {
      const auto& a = before[i].properties[j];
      const auto& b = after[i].properties[j];
      // Group, name, raw parameters and undecoded value are compared together, so a changed escape
      // or a reordered parameter fails as well.
      EXPECT_EQ(b.group + "." + b.name + b.rawParams + ":" + b.value,
                a.group + "." + a.name + a.rawParams + ":" + a.value);
    }
  }

  std::string vobject;
  // This comes after our own comparison, so that part has run even where vobject is missing.
  if (!ReadWithVobject(dir / "contacts.vcf", &vobject)) GTEST_SKIP() << "python3-vobject missing";
  // Five persons, three groups and the one added make nine cards, each on one line.
  EXPECT_EQ(std::count(vobject.begin(), vobject.end(), '\n'), 9) << vobject;
  // A second, independent reader must see the same cards, which a mistake shared by our parser and
  // writer would prevent.
  EXPECT_EQ(vobject, Summary(after));
}

TEST(ABAddressBook, KeepsADamagedFileAsideAndNeverOverwritesIt) {
  TempDir dir;
  const std::string path = dir / "contacts.vcf";
  const std::string damaged = "BEGIN:VCARD\nFN:Half a card\n";
  WriteText(path, damaged);
  CapturedDiagnostics diagnostics;
  // Starts as noErr because an error is expected here, so Open has to write the status for the
  // check to pass.
  OSStatus status = noErr;
  auto book = sys::ABAddressBook::Open(path, &status);
  // Unlike a path that cannot be read at all, a damaged file still gives a usable book; the status
  // and isDamaged tell the difference.
  ASSERT_TRUE(book);
  EXPECT_EQ(status, coreFoundationUnknownErr);
  EXPECT_TRUE(book->isDamaged());
  EXPECT_THAT(diagnostics.text, HasSubstr(path + ": line 1: a vCard without END:VCARD"));
  EXPECT_EQ(ReadText(path), damaged) << "reading changes nothing";

  auto person = sys::ABPerson::Create();
  person->setFirstName("Fresh");
  ASSERT_EQ(book->add(person.get()), noErr);
  // The old file is put aside here, at the first save, not when the book is opened.
  ASSERT_EQ(book->save(), noErr);
  EXPECT_EQ(ReadText(path + ".damaged"), damaged);
  // The new file reads without error and holds just the person added, with nothing taken from the
  // half card.
  EXPECT_EQ(OpenBook(path)->people().size(), 1u);

  // A second damaged file never replaces the first one kept aside.
  WriteText(path, "garbage\n");
  auto again = sys::ABAddressBook::Open(path, &status);
  // With ".damaged" taken, the second file goes to the numbered name ".damaged.1".
  ASSERT_EQ(again->save(), noErr);
  EXPECT_EQ(ReadText(path + ".damaged"), damaged);
  EXPECT_EQ(ReadText(path + ".damaged.1"), "garbage\n");
}

TEST(ABAddressBook, KeepsCardsAnotherProgramAddedSinceItWasRead) {
  TempDir dir;
  const std::string path = dir / "contacts.vcf";
  WriteText(path,
            "BEGIN:VCARD\nVERSION:4.0\nUID:a\nFN:A\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nUID:b\nFN:B\nEND:VCARD\n");
  auto book = OpenBook(path);
  // The removal is in memory so far; the file still has B.
  ASSERT_EQ(book->remove(book->recordForUniqueId("b").get()), noErr);
  // Meanwhile another program adds C (and still has B).
  WriteText(path,
            "BEGIN:VCARD\nVERSION:4.0\nUID:a\nFN:A\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nUID:b\nFN:B\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nUID:c\nFN:C (added elsewhere)\nEND:VCARD\n");
  // Save must look at the file again and tell two cases apart: B is in the file because it was
  // removed here, C because it is new there. Looking at the file alone would bring B back, and
  // looking at the book alone would lose C.
  ASSERT_EQ(book->save(), noErr);
  EXPECT_TRUE(book->recordForUniqueId("c")) << "the card kept is in the book too";
  EXPECT_EQ(book->recordForUniqueId("b"), nullptr);
  std::vector<std::string> ids;
  for (auto& p : OpenBook(path)->people()) ids.push_back(p->uniqueId());
  EXPECT_THAT(ids, ElementsAre("a", "c")) << "B stays removed, C is kept";
}

TEST(ABAddressBook, FailuresLeaveTheFileAlone) {
  TempDir dir;
  CapturedDiagnostics diagnostics;
  // A folder where the file should be cannot be read: no book, nothing written.
  fs::create_directories(dir / "folder.vcf");
  OSStatus status = noErr;
  EXPECT_EQ(sys::ABAddressBook::Open(dir / "folder.vcf", &status), nullptr);
  EXPECT_EQ(status, ioErr);

  // A book whose folder cannot be made reports the failure.
  WriteText(dir / "file", "x");
  // The parent "file" is a regular file. Opening sees no address book there and succeeds with an
  // empty one, so the failure appears at save.
  auto book = OpenBook(dir / "file/contacts.vcf");
  ASSERT_TRUE(book);
  EXPECT_NE(book->save(), noErr);
  EXPECT_THAT(diagnostics.text, HasSubstr("cannot"));
  EXPECT_EQ(ReadText(dir / "file"), "x");
}

TEST(AddressBookPath, FollowsTheSettings) {
  // The optional keeps a variable that was unset apart from one set to an empty string, so each
  // can be restored as it was.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : {"OMBREL_ADDRESS_BOOK", "XDG_DATA_HOME", "HOME"}) {
    const char* v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  struct Case {
    const char* book;
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // An explicit book path wins. If it is relative the result is empty, with no fallback to the
  // others. A relative XDG_DATA_HOME is passed over in favour of HOME, and a trailing slash is not
  // doubled: "/xdg/" gives "/xdg/Ombrel/contacts.vcf".
  const Case cases[] = {
      {"/srv/book.vcf", "/xdg", "/home/u", "/srv/book.vcf"},
      {"relative.vcf", "/xdg", "/home/u", ""},
      {nullptr, "/xdg/", "/home/u", "/xdg/Ombrel/contacts.vcf"},
      {nullptr, "relative", "/home/u/", "/home/u/.local/share/Ombrel/contacts.vcf"},
      {nullptr, nullptr, "/", "/.local/share/Ombrel/contacts.vcf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // A null value stands for a variable that is not set at all.
    auto put = [](const char* name, const char* value) {
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    put("OMBREL_ADDRESS_BOOK", c.book);
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    // An EXPECT, so that a failing case still reaches the loop that restores the environment.
    EXPECT_EQ(sys::AddressBookPath(), c.expected);
  }
  for (const auto& [name, value] : saved)
    value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
}

}  // namespace
