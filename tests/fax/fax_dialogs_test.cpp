// The fax preferences and the recipient dialogs on the shipped bundle's layouts and
// strings, played by a scripted user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fax/fax_options.h"
#include "fax/fax_preferences.h"
#include "fax/recipient_dialogs.h"
#include "fax/recipient_list_edits.h"
#include "platform/toolkit/script.h"
#include "test_support.h"
#include "tests/stock/features_bundle.h"
#include "toolkit_fixture.h"

namespace {

// A null pointer gives a null reference, not an empty string, so a test can build a recipient
// whose name is absent.
cf::Ref<cf::String> S(const char* text) {
  return text ? cf::String::Create(text) : nullptr;
}
// Null comes out as "(null)" and an empty string as "", so expectations can tell an absent value
// from an empty one.
std::string Str(const cf::String* s) {
  return s ? s->str() : "(null)";
}

// The returned reference is usually a temporary that dies at the end of the append statement, so
// the list has to keep a reference of its own; the retain counts checked below rely on that.
FaxRecipientRef Recipient(const char* first, const char* last, const char* fax) {
  return FaxRecipientRef(new FaxRecipient(S(first).get(), S(last).get(), S(fax).get()));
}

// GoogleTest builds a new fixture for each test, which gives it a fresh directory and default
// prompts. A person saved or a question switched off in one test therefore doesn't carry over to
// the next.
class FaxDialog : public ToolkitTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FeaturesBundle());
    // Points the address book at a file in this test's own directory, replacing any value already
    // set, so that saving a person leaves the user's contacts alone.
    setenv("OMBREL_ADDRESS_BOOK", (dir_ / "contacts.vcf").c_str(), 1);
    SetFaxRecipientPrompts({});
  }
  void TearDown() override {
    // The prompt settings live outside the fixture and two tests change them, so they are put back
    // here as well as in SetUp.
    SetFaxRecipientPrompts({});
    unsetenv("OMBREL_ADDRESS_BOOK");
    ToolkitTest::TearDown();
  }
  // Plays script into whatever run() opens and returns its result; every action must be
  // used and the dialog gone afterwards.
  template <class Run>
  auto Play(const std::string& script, Run run) {
    auto& app = toolkit::Application::Get();
    // Clears the alerts of an earlier play. What this run records stays in the application after
    // Play returns, so AlertTexts must be read before the next Play.
    app.clearRecords();
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    // EXPECT is used because ASSERT returns without a value, which a function that returns a
    // result can't do.
    EXPECT_EQ(toolkit::ParseScript(script, "fax.txt", {}, &actions, &error), noErr) << error;
    toolkit::ScriptedUser user("fax.txt", std::move(actions));
    // The application is handed a pointer to a local object, so it must be reset to null before
    // this function returns.
    app.setEventSource(&user);
    const auto result = run();
    // Leftover actions mean the dialog closed earlier than the script expected, for example
    // because an alert it meant to answer never led back to the dialog.
    EXPECT_TRUE(user.done()) << "actions left over";
    EXPECT_EQ(user.failure(), "");
    app.setEventSource(nullptr);
    EXPECT_TRUE(app.windows().empty());
    return result;
  }
  // Joins title and message as "title / message", so one string comparison covers both texts, the
  // number of alerts and their order.
  static std::vector<std::string> AlertTexts() {
    std::vector<std::string> out;
    for (const auto& a : toolkit::Application::Get().alerts())
      out.push_back(a.title + " / " + a.message);
    return out;
  }

  testing_support::TempDir dir_;
};

// The result is 1 for OK or return, 2 for Cancel or escape, and 0 when there is no bundle. Item 2
// is the duplicate setting and item 3 the removal setting.
TEST_F(FaxDialog, PreferencesWriteBothValuesBackOnlyOnOK) {
  struct Case {
    const char* name;
    const char* script;
    std::int16_t result;
    std::int32_t duplicate, remove;
  };
  const Case cases[] = {
      {"cancel after changing both", "uncheck 'LFpf'/2\nuncheck 'LFpf'/3\nclick \"Cancel\"\n", 2, 1,
       1},
      {"duplicate off, confirmed", "uncheck 'LFpf'/2\nclick \"OK\"\n", 1, 0, 1},
      {"escape", "uncheck 'LFpf'/3\nkey escape\n", 2, 1, 1},
      {"both off by return", "uncheck 'LFpf'/2\nuncheck 'LFpf'/3\nkey return\n", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both start at 1 in every case, so a dialog that wrote its boxes back on Cancel would show up
    // as 0 in the first case, where both are unchecked before cancelling.
    std::int32_t duplicate = 1, remove = 1;
    EXPECT_EQ(
        Play(c.script,
             [&] { return RunModalFaxPreferencesDialog(FeaturesBundle(), &duplicate, &remove); }),
        c.result);
    EXPECT_EQ(duplicate, c.duplicate);
    EXPECT_EQ(remove, c.remove);
  }
  // The other direction: a value of 0 has to become 1 when its box is checked and confirmed.
  std::int32_t duplicate = 0, remove = 1;
  EXPECT_EQ(
      Play("check 'LFpf'/2\nclick \"OK\"\n",
           [&] { return RunModalFaxPreferencesDialog(FeaturesBundle(), &duplicate, &remove); }),
      1);
  EXPECT_EQ(duplicate, 1);
  // Runs outside Play because no dialog opens without a bundle, so there is nothing for a script
  // to act on.
  EXPECT_EQ(RunModalFaxPreferencesDialog(nullptr, &duplicate, &remove), 0);
  EXPECT_EQ(toolkit::Application::Get().helpRequests().size(), 0u);
}

TEST_F(FaxDialog, AddingATypedRecipientChecksItsFieldsAndTheLimits) {
  struct Case {
    const char* name;
    const char* script;
    std::int16_t result;
    std::vector<std::string> alerts;
    long count;  // recipients afterwards, of the one held before
  };
  // After a refused OK the dialog stays open, which is why those scripts go on to Cancel or escape
  // and expect 2. Only a recipient that was accepted gives 1 and raises the count from 1 to 2.
  const Case cases[] = {
      {"name and number",
       "type \"Ada Byron\" into 'LFrc'/3\ntype \"+44 (20) 555-0101\" into 'LFrc'/6\n"
       "click \"OK\"\n",
       1,
       {},
       2},
      {"an empty fax number",
       "type \"Ada Byron\" into 'LFrc'/3\nclick \"OK\"\nanswer default\nclick \"Cancel\"\n",
       2,
       {"A required field is empty / Type the recipient's fax number."},
       1},
      {"an empty name",
       "type \"5550101\" into 'LFrc'/6\nkey return\nanswer default\nkey escape\n",
       2,
       {"A required field is empty / Type the recipient's name."},
       1},
      {"a duplicate declined, then cancelled",
       "type \"Grace\" into 'LFrc'/3\ntype \"5550199\" into 'LFrc'/6\nclick \"OK\"\n"
       "answer \"No\"\nclick \"Cancel\"\n",
       2,
       {"This recipient is already in the list / The fax number 5550199 of Grace is already in "
        "the list of recipients. Do you want to add it again?"},
       1},
      {"a duplicate accepted",
       "type \"Grace\" into 'LFrc'/3\ntype \"5550199\" into 'LFrc'/6\nclick \"OK\"\n"
       "answer \"Yes\"\n",
       1,
       {"This recipient is already in the list / The fax number 5550199 of Grace is already "
        "in the list of recipients. Do you want to add it again?"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new list per case keeps the starting count at 1, whatever the case before it added.
    FaxRecipientList list;
    FaxRecipientRef grace = Recipient("Grace", nullptr, "5550199");
    list.append(grace.get());
    EXPECT_EQ(
        Play(c.script, [&] { return RunModalAddFaxRecipientDialog(FeaturesBundle(), &list); }),
        c.result);
    EXPECT_EQ(AlertTexts(), c.alerts);
    ASSERT_EQ(list.count(), c.count);
    // The accepted duplicate also ends with two recipients, so the count alone doesn't pick out
    // this case. The name is made a std::string to compare characters, not pointers.
    if (c.count == 2 && std::string(c.name) == "name and number") {
      const FaxRecipient* ada = list.recipientAtIndex(1);
      // Only dialing characters reach the number field.
      EXPECT_EQ(Str(ada->faxNumber()), "44205550101");
      // The typed name is not split at the space: all of it becomes the first name and the last
      // name stays null.
      EXPECT_EQ(Str(ada->firstName()), "Ada Byron");
      EXPECT_EQ(Str(ada->lastName()), "(null)");
      // The organization is empty but present, while the uid is null because the person was not
      // saved to the address book.
      EXPECT_EQ(Str(ada->organization()), "");
      EXPECT_EQ(Str(ada->uid()), "(null)");
      // A count of 1 shows that the dialog let go of its reference and the list is the sole owner.
      EXPECT_EQ(ada->retainCount(), 1);
    }
  }

  // Without the duplicate question a duplicate is simply added.
  SetFaxRecipientPrompts({false, true});
  FaxRecipientList list;
  FaxRecipientRef grace = Recipient("Grace", nullptr, "5550199");
  list.append(grace.get());
  EXPECT_EQ(Play("type \"Grace\" into 'LFrc'/3\ntype \"5550199\" into 'LFrc'/6\nclick \"OK\"\n",
                 [&] { return RunModalAddFaxRecipientDialog(FeaturesBundle(), &list); }),
            1);
  // The script has no answer action, so the recipient has to go in without a question being shown.
  EXPECT_TRUE(AlertTexts().empty());
  EXPECT_EQ(list.count(), 2);
}

TEST_F(FaxDialog, AFullListTakesNoTypedRecipient) {
  FaxRecipientList list;
  // Fills the list to its limit with the numbers 0 to 999. The typed number 1 is thus already in
  // the list, yet the limit alert is the only one expected: 1000 held of 1000 leaves 0 more.
  for (long i = 0; i < kFaxMaxRecipients; ++i)
    list.append(Recipient("R", nullptr, std::to_string(i).c_str()).get());
  EXPECT_EQ(Play("type \"Ada\" into 'LFrc'/3\ntype \"1\" into 'LFrc'/6\nclick \"OK\"\n"
                 "answer default\nclick \"Cancel\"\n",
                 [&] { return RunModalAddFaxRecipientDialog(FeaturesBundle(), &list); }),
            2);
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{
                              "The recipient cannot be added / You chose 1 recipients, but a fax "
                              "job may have at most 1000 recipients. You can add 0 more."});
  EXPECT_EQ(list.count(), kFaxMaxRecipients);
}

TEST_F(FaxDialog, SaveToAddressBookAddsThePerson) {
  FaxRecipientList list;
  EXPECT_EQ(Play("type \"Lin\" into 'LFrc'/3\ntype \"5550142\" into 'LFrc'/6\n"
                 "type \"0042\" into 'LFrc'/15\ncheck 'LFrc'/16\nclick \"OK\"\n",
                 [&] { return RunModalAddFaxRecipientDialog(FeaturesBundle(), &list); }),
            1);
  ASSERT_EQ(list.count(), 1);
  // The uid is set because the save box was checked; it links the list entry to the saved person,
  // and the lookup below dereferences it.
  ASSERT_TRUE(list.recipientAtIndex(0)->uid());
  OSStatus status = 1;
  // Opens the book from the file's path, so the checks look at what was saved and not at the
  // dialog's own objects.
  auto book = sys::ABAddressBook::Open(dir_ / "contacts.vcf", &status);
  ASSERT_TRUE(book);
  auto record = book->recordForUniqueId(list.recipientAtIndex(0)->uid()->view());
  ASSERT_TRUE(record);
  const auto* person = cf::Cast<sys::ABPerson>(record.get());
  ASSERT_TRUE(person);
  EXPECT_EQ(person->firstName().value_or(""), "Lin");
  // The mailbox is kept as text: as a number, "0042" would lose its leading zeros.
  EXPECT_EQ(person->valueForProperty(kOMailboxABProperty).value_or(""), "0042");
}

TEST_F(FaxDialog, EditingKeepsTheRecipientAliveAndInPlace) {
  // The list holds the only reference to the recipient edited: taking it out to test
  // it against the others must not free it.
  FaxRecipientList list;
  list.append(Recipient("Ada", "Byron", "5550101").get());
  {
    // The inner block drops this reference at its closing brace, which leaves the list as the only
    // owner before the edits start.
    FaxRecipientRef fromBook = Recipient("Åsa", "Lindqvist", "+46 8 555 012 30");
    fromBook->setUID(S("6A1F3C2E-8B4D-4E5F-9A0B-1C2D3E4F5A01").get());
    fromBook->setOrganization(S("Nordström & Söner AB").get());
    list.append(fromBook.get());
  }
  list.append(Recipient("Grace", nullptr, "5550199").get());
  // A raw pointer that adds no reference; it stays valid only while the list keeps the recipient.
  FaxRecipient* asa = list.recipientAtIndex(1);
  ASSERT_EQ(asa->retainCount(), 1);

  // Unchanged, the address-book recipient keeps its display name as one first name.
  EXPECT_EQ(Play("click \"OK\"\n",
                 [&] { return RunModalEditFaxRecipientDialog(FeaturesBundle(), &list, asa); }),
            1);
  ASSERT_EQ(list.count(), 3);
  // Compares the pointers before asa is used again: the same object must be back at index 1, not a
  // copy and not at the end.
  ASSERT_EQ(list.recipientAtIndex(1), asa);
  EXPECT_EQ(asa->retainCount(), 1);
  EXPECT_EQ(Str(asa->firstName()), "Åsa Lindqvist");
  EXPECT_EQ(Str(asa->lastName()), "(null)");
  // The untouched number keeps its plus sign and spaces, unlike a typed one, which is reduced to
  // dialing characters.
  EXPECT_EQ(Str(asa->faxNumber()), "+46 8 555 012 30");
  EXPECT_EQ(Str(asa->organization()), "Nordström & Söner AB");
  EXPECT_EQ(Str(asa->uid()), "6A1F3C2E-8B4D-4E5F-9A0B-1C2D3E4F5A01");

  // Made a duplicate of Grace and declined: its values come back, in its place.
  EXPECT_EQ(Play("clear 'LFrc'/3\ntype \"Grace\" into 'LFrc'/3\nclear 'LFrc'/6\n"
                 "type \"5550199\" into 'LFrc'/6\nclick \"OK\"\nanswer \"No\"\nclick \"Cancel\"\n",
                 [&] { return RunModalEditFaxRecipientDialog(FeaturesBundle(), &list, asa); }),
            2);
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.recipientAtIndex(1), asa);
  // The name to return to is the joined one left by the first OK, not the separate first and last
  // names the recipient began with.
  EXPECT_EQ(Str(asa->firstName()), "Åsa Lindqvist");
  EXPECT_EQ(Str(asa->faxNumber()), "+46 8 555 012 30");

  // An emptied number is refused and changes nothing.
  EXPECT_EQ(Play("clear 'LFrc'/6\nclick \"OK\"\nanswer default\nclick \"Cancel\"\n",
                 [&] { return RunModalEditFaxRecipientDialog(FeaturesBundle(), &list, asa); }),
            2);
  EXPECT_EQ(Str(asa->faxNumber()), "+46 8 555 012 30");

  // Changed for good.
  EXPECT_EQ(Play("clear 'LFrc'/6\ntype \"5550177\" into 'LFrc'/6\nkey return\n",
                 [&] { return RunModalEditFaxRecipientDialog(FeaturesBundle(), &list, asa); }),
            1);
  EXPECT_EQ(list.recipientAtIndex(1), asa);
  EXPECT_EQ(Str(asa->faxNumber()), "5550177");
  // Four edits later the count is still 1, so neither the confirmed nor the cancelled ones left a
  // reference behind.
  EXPECT_EQ(asa->retainCount(), 1);
}

TEST_F(FaxDialog, RemovingAsksOnceForOneOrSeveral) {
  FaxRecipientList list;
  list.append(Recipient("Ada", nullptr, "1").get());
  list.append(Recipient("Grace", nullptr, "2").get());
  list.append(Recipient("Lin", nullptr, "3").get());
  // Taken by index while the list is whole; both pointers may dangle once the removal below has
  // succeeded, so they are not used after it.
  FaxRecipient* ada = list.recipientAtIndex(0);
  FaxRecipient* lin = list.recipientAtIndex(2);
  EXPECT_FALSE(Play("answer \"Cancel\"\n",
                    [&] { return RemoveRecipients(FeaturesBundle(), &list, {ada}); }));
  // A single recipient is named with its number in brackets, whereas several are only counted.
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Remove this recipient? / Ada (1) will be "
                                                   "taken out of the list of recipients."});
  EXPECT_EQ(list.count(), 3);
  // The same recipient twice in a selection is removed once and never used once freed.
  EXPECT_TRUE(Play("answer \"Remove\"\n", [&] {
    // Three entries but two distinct recipients, so the question says 2 and the list goes from 3
    // to 1.
    return RemoveRecipients(FeaturesBundle(), &list, {lin, ada, lin});
  }));
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Remove these recipients? / 2 recipients will "
                                                   "be taken out of the list of recipients."});
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(Str(list.recipientAtIndex(0)->firstName()), "Grace");
  // The second setting turns off the removal question. The script is empty, so removal must
  // succeed without any answer.
  SetFaxRecipientPrompts({true, false});
  EXPECT_TRUE(Play(
      "", [&] { return RemoveRecipients(FeaturesBundle(), &list, {list.recipientAtIndex(0)}); }));
  EXPECT_EQ(list.count(), 0);
}

}  // namespace
