// Fax recipients and recipient lists: dialing strings, duplicates, ticket forms, reference
// counts, the sender block, and what reaches the user's address book.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "../cf/test_support.h"
#include "fax/fax_recipient.h"
#include "platform/cf/diagnostics.h"
#include "platform/cf/strings_table.h"

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

using Opt = std::optional<std::string>;

// Keeps null and empty apart: nullopt becomes a null handle, "" an empty string. Many cases below
// depend on that difference.
cf::Ref<cf::String> S(const Opt& text) {
  return text ? cf::String::Create(*text) : nullptr;
}
// The way back from S, with a null pointer as nullopt, so that a null field can be compared
// without being dereferenced.
Opt Text(const cf::String* s) {
  return s ? Opt(s->str()) : std::nullopt;
}

// A recipient made with new, owned by the handle.
FaxRecipientRef Recipient(Opt first, Opt last, Opt fax) {
  // The object starts with a count of 1, which the handle takes over. The temporary strings go at
  // the end of the statement, and the recipient's fields stay readable after that.
  return FaxRecipientRef(new FaxRecipient(S(first).get(), S(last).get(), S(fax).get()));
}

// The keys come in the dictionary's own order, so callers compare them without regard to order.
std::vector<std::string> Keys(const cf::Dictionary* d) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : d->entries()) keys.push_back(key);
  return keys;
}

// Points the shared address book at a fresh file for one test.
class AddressBookTest : public ::testing::Test {
 protected:
  // Runs before each test. The path lies in a folder that does not exist yet, so a successful save
  // has to create it as well.
  void SetUp() override {
    const char* old = std::getenv("OMBREL_ADDRESS_BOOK");
    // Copied at once, because the pointer from getenv may no longer hold after the setenv below.
    saved_ = old ? Opt(old) : std::nullopt;
    path_ = dir_ / "Ombrel/contacts.vcf";
    ::setenv("OMBREL_ADDRESS_BOOK", path_.c_str(), 1);
  }
  // A variable that was not set before is removed again rather than left empty, so later tests see
  // the environment as it was.
  void TearDown() override {
    saved_ ? ::setenv("OMBREL_ADDRESS_BOOK", saved_->c_str(), 1)
           : ::unsetenv("OMBREL_ADDRESS_BOOK");
  }
  // The file as read by a new book, not the shared one in memory.
  std::unique_ptr<sys::ABAddressBook> Reread() {
    // Starts as a value other than noErr, so the check below passes only if Open reports success
    // itself.
    OSStatus status = 1;
    auto book = sys::ABAddressBook::Open(path_, &status);
    EXPECT_EQ(status, noErr);
    return book;
  }
  // Googletest builds a new fixture object for each test, so no test sees the contacts of another.
  TempDir dir_;
  std::string path_;
  // nullopt when the variable was not set, which differs from set but empty.
  Opt saved_;
};

// ---- texts --------------------------------------------------------------------------------

TEST(CopyDialingStringFromFaxNumber, KeepsOnlyDialingCharactersInOrder) {
  struct Case {
    const char* name;
    Opt number;
    std::string dialing;
  };
  // In "S12A3 s4a5" the space and the lower-case s and a drop out, which gives "S12A345". In the
  // last case the literal is split because a digit right after a hex escape would be read as part
  // of it; just the plain 2 and 3 remain.
  const Case cases[] = {
      {"plus, spaces, parentheses, hyphens, a word", "+1 (503) 555-0148 office", "15035550148"},
      {"comma pause between digits", "9,5550148", "9,5550148"},
      {"capital S and A kept, lower case dropped", "S12A3 s4a5", "S12A345"},
      {"the other dialing characters", "*#=:!,/S$<>ABCD", "*#=:!,/S$<>ABCD"},
      {"letters that are not dialing characters", "EFGXYZ efg", ""},
      {"all punctuation", "()- .+", ""},
      {"empty", "", ""},
      {"null", std::nullopt, ""},
      {"text past ASCII",
       "\xEF\xBC\x91"
       "2\xC2\xA0"
       "3",
       "23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialing = CopyDialingStringFromFaxNumber(S(c.number).get());
    // Even a null number gives a string, an empty one, so callers need no null check on the
    // result.
    ASSERT_TRUE(dialing);
    EXPECT_EQ(dialing->str(), c.dialing);
  }
  // The shared set is exactly the 25 characters.
  int members = 0;
  // Walks the whole Unicode range, so a member outside ASCII would be counted too. The expected 25
  // are the ten digits and the 15 characters of the "other dialing characters" case.
  for (std::uint32_t c = 0; c < 0x110000; ++c) members += FaxDialingCharacterSet().contains(c);
  EXPECT_EQ(members, 25);
  EXPECT_EQ(std::string(kFaxDialingCharacters).size(), 25u);
}

TEST(DisplayNameFromRecipient, JoinsTheNamesThatArePresent) {
  struct Case {
    Opt first, last;
    std::string expected;
  };
  // The space is put in only between two names that are present, so a single name has none before
  // or after it.
  const Case cases[] = {
      {"Ann", "Lee", "Ann Lee"},
      {std::nullopt, "Lee", "Lee"},
      {"Ann Lee (typed)", std::nullopt, "Ann Lee (typed)"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto r = Recipient(c.first, c.last, "1");
    EXPECT_EQ(DisplayNameFromRecipient(r.get())->str(), c.expected);
  }
  EXPECT_EQ(DisplayNameFromRecipient(nullptr)->str(), "");
}

TEST(CreateLANFaxSenderInformation, WritesTheLinesThatHaveText) {
  cf::StringsTable table;
  std::string error;
  // Fatal, because the labels looked up below come from this table. They are the shipped texts, so
  // changing them there also changes the blocks expected here.
  ASSERT_EQ(cf::LoadStringsTable(std::string(OMBREL_SOURCE_DIR) +
                                     "/resources/ombrelfeatures/en.lproj/LANFax.strings",
                                 &table, &error),
            noErr)
      << error;
  for (const char* key : {"From Label", "Phone Label", "Fax Label"})
    EXPECT_TRUE(table.contains(key)) << key;
  auto phoneLabel = S(table["Phone Label"]);
  auto faxLabel = S(table["Fax Label"]);

  struct Case {
    const char* name;
    Opt sender, organization, email, phone, fax;
    std::string expected;
  };
  // Name, organization and e-mail stand alone on their lines; phone and fax follow their label and
  // " : ". Each line ends in a newline, the last one too. A line without a value goes entirely,
  // label included, so the first case shows no "Phone : ".
  const Case cases[] = {
      {"name and fax only", "Ann Lee", std::nullopt, std::nullopt, std::nullopt, "555 0148",
       "Ann Lee\nFax : 555 0148\n"},
      {"everything", "Ann Lee", "Kestrel", "ann@k.example", "555 0147", "555 0148",
       "Ann Lee\nKestrel\nann@k.example\nPhone : 555 0147\nFax : 555 0148\n"},
      {"empty strings count as missing", "", "", "", "", "", ""},
      {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each label stands directly before its value in the arguments; these are all strings, so the
    // compiler would not notice a swap.
    auto text = CreateLANFaxSenderInformation(S(c.sender).get(), S(c.organization).get(),
                                              S(c.email).get(), phoneLabel.get(), S(c.phone).get(),
                                              faxLabel.get(), S(c.fax).get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->str(), c.expected);
  }
}

// ---- duplicates and tickets ---------------------------------------------------------------

TEST(FaxRecipientList, DuplicatesCompareNamesAndNumberOnly) {
  struct Case {
    const char* name;
    Opt first, last, fax;
    bool duplicate;
  };
  // The list holds ("Ann", null, "555") with an organisation, e-mail and mailbox.
  const Case cases[] = {
      {"same three fields", "Ann", std::nullopt, "555", true},
      {"null last name against an empty one", "Ann", "", "555", false},
      {"different case", "ann", std::nullopt, "555", false},
      {"different number", "Ann", std::nullopt, "556", false},
      {"null first name", std::nullopt, std::nullopt, "555", false},
  };
  // Bo comes first with the same number, so a match has to be found past the first element and
  // cannot rest on the number alone.
  FaxRecipientList list;
  auto other = Recipient("Bo", "", "555");
  list.append(other.get());
  auto held = Recipient("Ann", std::nullopt, "555");
  held->setOrganization(S("Kestrel").get());
  held->setEmailAddress(S("ann@k.example").get());
  held->setMailbox(S("12").get());
  list.append(held.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto probe = Recipient(c.first, c.last, c.fax);
    // These fields differ from the held recipient's in each case, and the first case must still
    // count as a duplicate.
    probe->setOrganization(S("Elsewhere").get());
    probe->setMailbox(S("99").get());
    EXPECT_EQ(list.containsRecipient(probe.get()), c.duplicate);
  }
  EXPECT_FALSE(list.containsRecipient(nullptr));
  // Empty against empty is a match: only null against empty is not.
  EXPECT_TRUE(list.containsRecipient(Recipient("Bo", "", "555").get()));
}

TEST(FaxRecipient, TicketFormHoldsOnlyTheFieldsThatAreSet) {
  // Typed in by hand: only the name and the number.
  auto typed = Recipient("Ann Lee", std::nullopt, "555 0148");
  // Null fields write no key at all, so the ticket has two entries and not nine.
  auto ticket = typed->toTicket();
  ASSERT_TRUE(ticket);
  EXPECT_THAT(Keys(ticket.get()), UnorderedElementsAre("FirstName", "FaxNumber"));
  EXPECT_EQ(ticket->get<cf::String>("FirstName")->str(), "Ann Lee");

  // All nine fields through the ticket and back.
  FaxRecipient full(S("Ann").get(), S("Lee").get(), S("555").get());
  full.setFaxNumberLabel(S("work fax").get());
  // Set to empty on purpose: an empty string is a value and gets its key, unlike null.
  full.setOrganization(S("").get());
  full.setPhoneNumber(S("556").get());
  full.setEmailAddress(S("a@x").get());
  full.setMailbox(S("12").get());
  full.setUID(S("UID-1").get());
  auto all = full.toTicket();
  EXPECT_THAT(Keys(all.get()), UnorderedElementsAre("FirstName", "LastName", "FaxNumber",
                                                    "FaxNumberLabel", "Organization", "PhoneNumber",
                                                    "EmailAddress", "Mailbox", "UID"));
  FaxRecipient back(all.get());
  // Comparing the two dictionaries checks all nine fields in one go.
  EXPECT_TRUE(cf::Equal(back.toTicket().get(), all.get()));
  EXPECT_EQ(Text(back.organization()), "") << "an empty string stays an empty string";

  // A dictionary without UID clears the uid; values of another kind count as missing; a
  // null dictionary changes nothing.
  auto partial = cf::MutableDictionary::Create();
  partial->set("FirstName", S("Bo").get());
  partial->set("FaxNumber", cf::Number::CreateInteger(555).get());
  // Reading replaces the fields and does not merge them: "Lee" and "UID-1" are gone because
  // partial has no such keys, and the old "555" is not kept in place of the mistyped number.
  full.fromTicket(partial.get());
  EXPECT_EQ(Text(full.firstName()), "Bo");
  EXPECT_EQ(full.faxNumber(), nullptr);
  EXPECT_EQ(full.uid(), nullptr);
  EXPECT_EQ(full.lastName(), nullptr);
  full.fromTicket(nullptr);
  EXPECT_EQ(Text(full.firstName()), "Bo");
}

TEST(FaxRecipientList, TicketFormKeepsOrderAndSkipsWhatIsNotARecipient) {
  FaxRecipientList list;
  // The names are out of alphabetical order, so sorting would show. Each handle is gone at the end
  // of its statement; the reference the list took keeps the recipient alive.
  for (const char* name : {"C", "A", "B"}) list.append(Recipient(name, std::nullopt, "1").get());
  auto array = list.toTicket();
  ASSERT_EQ(array->count(), 3);

  auto mixed = array->mutableCopy();
  // The string goes between "C" and "A", so reading has to go on after the element it skips.
  ASSERT_TRUE(mixed->insert(1, S("not a recipient").get()));
  FaxRecipientList back(mixed.get());
  std::vector<std::string> names;
  for (long i = 0; i < back.count(); ++i)
    names.push_back(back.recipientAtIndex(i)->firstName()->str());
  EXPECT_THAT(names, ElementsAre("C", "A", "B"));
  EXPECT_TRUE(cf::Equal(back.toTicket().get(), array.get()));

  back.fromTicket(nullptr);
  EXPECT_EQ(back.count(), 3) << "a null array changes nothing";
  // Unlike null, an empty array is a real value and empties the list.
  back.fromTicket(cf::Array::Create({}).get());
  EXPECT_EQ(back.count(), 0);
}

TEST(FaxRecipientList, HoldsOneReferencePerElement) {
  auto a = Recipient("A", std::nullopt, "1");
  EXPECT_EQ(a->retainCount(), 1);
  {
    FaxRecipientList list;
    list.append(a.get());
    // The same object may stand in the list more than once, and each element counts: the handle
    // and two elements make 3.
    list.insertAtIndex(a.get(), 0);
    EXPECT_EQ(a->retainCount(), 3);
    list.insertAtIndex(a.get(), 5);  // out of range: ignored
    list.append(nullptr);
    EXPECT_EQ(list.count(), 2);

    FaxRecipientList copy(list);
    ASSERT_EQ(copy.count(), 2);
    EXPECT_NE(copy.recipientAtIndex(0), a.get()) << "a copy is deep";
    // One object stood twice in the source, but the copy makes one new object per element; a
    // shared copy would have a count of 2.
    EXPECT_EQ(copy.recipientAtIndex(0)->retainCount(), 1);
    EXPECT_EQ(Text(copy.recipientAtIndex(1)->firstName()), "A");
    EXPECT_EQ(a->retainCount(), 3);

    auto b = Recipient("B", std::nullopt, "2");
    list.append(b.get());
    // Removal goes by object identity, and the two references dropped bring the count from 3 back
    // to 1.
    list.remove(a.get());  // both elements that are this object
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_EQ(list.recipientAtIndex(0), b.get());
    EXPECT_EQ(list.recipientAtIndex(1), nullptr);
    EXPECT_EQ(list.recipientAtIndex(-1), nullptr);
    // An index past the end is ignored, so b keeps the handle's reference and the list's.
    list.removeAtIndex(7);
    EXPECT_EQ(b->retainCount(), 2);
  }
  // Both lists are destroyed by now. The copy released its own objects and did not touch this one.
  EXPECT_EQ(a->retainCount(), 1);

  // The callbacks are the list's retain and release.
  EXPECT_EQ(FaxRecipientRetainCallback(a.get()), a.get());
  EXPECT_EQ(a->retainCount(), 2);
  FaxRecipientReleaseCallback(a.get());
  EXPECT_EQ(a->retainCount(), 1);

  // A copy has the values, not the count; assignment keeps the count.
  FaxRecipientRetain(a.get());
  FaxRecipient copy(*a);
  EXPECT_EQ(copy.retainCount(), 1);
  FaxRecipient assigned;
  assigned = *a;
  EXPECT_EQ(assigned.retainCount(), 1);
  EXPECT_EQ(Text(assigned.faxNumber()), "1");
  // Gives back the reference taken above; the one left belongs to the handle.
  FaxRecipientRelease(a.get());
}

// ---- the address book ---------------------------------------------------------------------

TEST_F(AddressBookTest, EmptyFieldsOfATypedRecipientStayOutOfTheAddressBook) {
  // The dialogs give empty strings for fields left blank.
  auto typed = Recipient("Ann Lee", std::nullopt, "555 0148");
  // The four setters have the same signature, so one loop over member pointers can blank the
  // fields.
  for (auto set : {&FaxRecipient::setOrganization, &FaxRecipient::setPhoneNumber,
                   &FaxRecipient::setEmailAddress, &FaxRecipient::setMailbox})
    (typed.get()->*set)(S("").get());
  ASSERT_TRUE(typed->commitToAddressBook());
  // Committing stores the new person's id in the recipient, and it is by this id that abRecord and
  // later saves find the person.
  ASSERT_NE(typed->uid(), nullptr);

  auto book = Reread();
  ASSERT_EQ(book->people().size(), 1u);
  auto person = book->people()[0];
  EXPECT_EQ(person->uniqueId(), typed->uid()->str());
  EXPECT_EQ(person->firstName(), "Ann Lee");
  EXPECT_EQ(person->lastName(), std::nullopt);
  // The fax number alone: the blank phone number must not add a second, empty entry.
  EXPECT_EQ(person->phones().count(), 1u);
  EXPECT_EQ(person->phones().labelAtIndex(0), sys::kABPhoneWorkFAXLabel);
  EXPECT_EQ(person->emails().count(), 0u);
  EXPECT_EQ(person->organization(), std::nullopt);
  // Looks at the raw card, since the accessor alone could not tell an absent property from an
  // empty one it chose to hide.
  EXPECT_EQ(person->card().find("ORG"), nullptr);
  EXPECT_EQ(person->valueForProperty(kOMailboxABProperty), std::nullopt);

  // With every field, each lands under its label, the mailbox as its custom property.
  auto full = Recipient("Bo", "Berg", "555 0149");
  full->setPhoneNumber(S("555 0150").get());
  full->setEmailAddress(S("bo@k.example").get());
  full->setOrganization(S("Kestrel").get());
  full->setMailbox(S("0042").get());
  ASSERT_TRUE(full->commitToAddressBook());
  book = Reread();
  auto record = book->recordForUniqueId(full->uid()->view());
  ASSERT_TRUE(record);
  // The cast is unchecked; it holds because the id is that of the person just committed.
  auto* person2 = static_cast<sys::ABPerson*>(record.get());
  EXPECT_EQ(person2->lastName(), std::nullopt) << "the last name is not written";
  const auto phones = person2->phones();
  // The fax number is written before the phone number, and the index checks below depend on that
  // order.
  ASSERT_EQ(phones.count(), 2u);
  EXPECT_EQ(phones.valueAtIndex(0) + "|" + phones.labelAtIndex(0), "555 0149|work fax");
  EXPECT_EQ(phones.valueAtIndex(1) + "|" + phones.labelAtIndex(1), "555 0150|work");
  EXPECT_EQ(person2->emails().valueAtIndex(0) + "|" + person2->emails().labelAtIndex(0),
            "bo@k.example|work");
  EXPECT_EQ(person2->organization(), "Kestrel");
  EXPECT_EQ(person2->valueForProperty(kOMailboxABProperty), "0042");
  // The mailbox is kept as text, so the leading zeros of "0042" reach the file.
  EXPECT_NE(ReadText(path_).find("X-COM-OMBREL-MAILBOX:0042"), std::string::npos);
  EXPECT_EQ(sys::ABAddressBook::GetShared()->typeOfProperty(kOMailboxABProperty),
            sys::kABStringProperty);

  // abRecord finds the person by uid, and nothing without one.
  ASSERT_TRUE(full->abRecord());
  EXPECT_EQ(full->abRecord()->uniqueId(), full->uid()->str());
  EXPECT_EQ(Recipient("X", std::nullopt, "1")->abRecord(), nullptr);
  auto stranger = Recipient("X", std::nullopt, "1");
  // An id that the book does not know gives null, the same as having no id.
  stranger->setUID(S("no-such-person").get());
  EXPECT_EQ(stranger->abRecord(), nullptr);
}

TEST_F(AddressBookTest, SavingAListAsAGroupAddsItsPersonsAndTheGroup) {
  FaxRecipientList list;
  const char* names[] = {"Ann", "Bo", "Cy"};
  for (const char* name : names) list.append(Recipient(name, std::nullopt, "555").get());
  // The recipients have no id yet, so saving the group adds them as persons first and writes their
  // ids back into the list. The comma in the name has a meaning of its own in vCard lists and must
  // come back as plain text.
  ASSERT_TRUE(list.saveAsABGroupWithName(S("Night Shift, Tokyo").get()));

  auto book = Reread();
  ASSERT_EQ(book->people().size(), 3u);
  ASSERT_EQ(book->groups().size(), 1u);
  auto group = book->groups()[0];
  EXPECT_EQ(group->name(), "Night Shift, Tokyo");
  const auto members = book->membersOfGroup(group.get());
  ASSERT_EQ(members.size(), 3u);
  for (long i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const FaxRecipient* r = list.recipientAtIndex(i);
    ASSERT_NE(r->uid(), nullptr);
    // The members come back in the order of the list.
    EXPECT_EQ(members[static_cast<std::size_t>(i)]->uniqueId(), r->uid()->str());
    EXPECT_EQ(static_cast<sys::ABPerson*>(members[static_cast<std::size_t>(i)].get())->firstName(),
              names[i]);
  }

  // Saved again: recipients with a uid are not added a second time.
  ASSERT_TRUE(list.saveAsABGroupWithName(S("Again").get()));
  book = Reread();
  EXPECT_EQ(book->people().size(), 3u);
  EXPECT_EQ(book->groups().size(), 2u);

  // A standard vCard reader reads the file too.
  const std::string command = "/usr/bin/python3 " + std::string(OMBREL_SOURCE_DIR) +
                              "/tests/system/read_vcards.py '" + path_ + "'";
  int status = -1;
  const std::string out = testing_support::RunCommand(command, &status);
  // Status 2 from the script is taken as the Python module not being installed. The skip comes
  // last, so the checks above have already run.
  if (status == 2) GTEST_SKIP() << "python3-vobject missing";
  ASSERT_EQ(status, 0) << out;
  EXPECT_THAT(out, ::testing::HasSubstr("Night Shift, Tokyo\t"));
  EXPECT_THAT(out, ::testing::HasSubstr("Ann\turn:uuid:"));
  // One line per record: three persons and two groups.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
}

TEST_F(AddressBookTest, AFailedSaveLeavesNoHalfDoneGroupOrPerson) {
  // The book's folder cannot be made: a file stands where it should be.
  WriteText(dir_ / "Ombrel", "not a folder");
  std::string diagnostics;
  // The sink refers to the local string, so the previous one is put back before the test ends.
  auto previous = cf::SetDiagnosticSink([&](std::string_view line) { diagnostics += line; });
  auto r = Recipient("Ann", std::nullopt, "555");
  EXPECT_FALSE(r->commitToAddressBook());
  // A recipient with an id counts as already saved, so one left behind by a failed save would keep
  // the retry from adding the person.
  EXPECT_EQ(r->uid(), nullptr);

  FaxRecipientList list;
  list.append(r.get());
  EXPECT_FALSE(list.saveAsABGroupWithName(S("Team").get()));
  EXPECT_EQ(r->uid(), nullptr);
  sys::ABAddressBook* book = sys::ABAddressBook::GetShared();
  ASSERT_NE(book, nullptr);
  // The shared book stays in memory between calls, so the failed additions have to be taken out of
  // it as well.
  EXPECT_TRUE(book->people().empty());
  EXPECT_TRUE(book->groups().empty()) << "a retry must not find a stale group";
  cf::SetDiagnosticSink(previous);
  // The slash binds tighter than the plus, so the newline belongs to the last part of the path and
  // the message has to end right after it.
  EXPECT_THAT(diagnostics,
              ::testing::HasSubstr("ABAddressBook::save(): cannot create " + dir_ / "Ombrel\n"));

  // Once the folder can be made the retry saves one group.
  std::filesystem::remove(dir_ / "Ombrel");
  ASSERT_TRUE(list.saveAsABGroupWithName(S("Team").get()));
  EXPECT_EQ(Reread()->groups().size(), 1u);
  EXPECT_EQ(Reread()->people().size(), 1u);
}

}  // namespace
