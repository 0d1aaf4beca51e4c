// What the address-book picker offers from the fixture book: entries per number with
// their labels, a company under its organisation, groups, and the prefix search.
#include "fax/address_book_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stock/features_bundle.h"

namespace {

// Opens the fixture address book, builds the picker's groups from it and checks what a user would
// be offered. The fixture keeps book_ and groups_ for the whole test; groups_ is declared later
// and so is destroyed first. One test compares complete entries and their order, the other filters
// the "All" group and compares the first names that remain. Both flatten entries to strings so
// that a failure prints readable rows.
const std::string kBook = std::string(OMBREL_TEST_DATA) + "/addressbook/fax-contacts.vcf";

// Makes a missing string visible in the rows, so that it cannot be mistaken for an empty one.
std::string Str(const cf::String* s) {
  return s ? s->str() : "(null)";
}

class PickerEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts as something other than noErr, so the check below proves that Open set it.
    OSStatus status = 1;
    book_ = sys::ABAddressBook::Open(kBook, &status);
    ASSERT_TRUE(book_);
    ASSERT_EQ(status, noErr);
    groups_ = BuildPickerGroups(book_.get(), FeaturesBundle());
  }
  // Returns a pointer into groups_, or null when no name matches exactly. The callers below
  // dereference it at once, so a group missing from the book would crash the test.
  const FaxPickerGroup* Group(const std::string& name) const {
    for (const auto& g : groups_)
      if (g.name == name) return &g;
    return nullptr;
  }
  // "first|last|number|label" of each entry.
  static std::vector<std::string> Rows(const std::vector<FaxRecipient*>& entries) {
    std::vector<std::string> rows;
    for (const FaxRecipient* e : entries)
      rows.push_back(Str(e->firstName()) + "|" + Str(e->lastName()) + "|" + Str(e->faxNumber()) +
                     "|" + Str(e->faxNumberLabel()));
    return rows;
  }
  // The pointers are borrowed; the group keeps ownership of its entries and must outlive the
  // result.
  static std::vector<FaxRecipient*> All(const FaxPickerGroup& g) {
    std::vector<FaxRecipient*> out;
    for (const auto& e : g.entries) out.push_back(e.get());
    return out;
  }

  std::unique_ptr<sys::ABAddressBook> book_;
  std::vector<FaxPickerGroup> groups_;
};

TEST_F(PickerEntries, EveryNumberOfEveryPersonIsAnEntryWithItsLabel) {
  // Has to be an ASSERT, because the lines below index the groups directly.
  ASSERT_EQ(groups_.size(), 3u);
  EXPECT_EQ(groups_[0].name, "All");
  EXPECT_EQ(groups_[1].name, "Suppliers");
  EXPECT_EQ(groups_[2].name, "Night Shift");
  // Zoë Adams has no number and is left out; the company stands under its organisation.
  EXPECT_EQ(Rows(All(groups_[0])),
            (std::vector<std::string>{
                "Åsa|Lindqvist|+46 8 555 012 30|work fax",
                "Åsa|Lindqvist|+46 8 555 019 99|home fax",
                "Åsa|Lindqvist|+46 70 555 01 31|mobile",
                "Jürgen|Weiß|+49 30 555 7720|work fax",
                "Jürgen|Weiß|+49 30 555 7721|work",
                "Brightwater Print Cooperative|(null)|+1 (503) 555-0148|work fax",
                "健二|渡辺|03-5555-0199|work fax",
                "Bea|Lindgren|+46 31 555 44 00|work fax",
            }));
  const FaxRecipient* asa = groups_[0].entries[0].get();
  EXPECT_EQ(Str(asa->uid()), "6A1F3C2E-8B4D-4E5F-9A0B-1C2D3E4F5A01");
  EXPECT_EQ(Str(asa->organization()), "Nordström & Söner AB");
  EXPECT_EQ(Str(asa->emailAddress()), "asa.lindqvist@nordstrom-soner.example");
  EXPECT_EQ(Str(asa->phoneNumber()), "+46 8 555 012 30");  // the primary number
  EXPECT_EQ(Str(asa->mailbox()), "0042");
  EXPECT_EQ(PickerFaxNumberText(asa), "+46 8 555 012 30 (work fax)");
  // A company has its organisation in the first name and no last name, so its sort key is that one
  // name with nothing added.
  EXPECT_EQ(PickerNameSortKey(groups_[0].entries[5].get()), "Brightwater Print Cooperative");
  // Jürgen's phone number is the one labelled "work", not the work fax in the entry before.
  EXPECT_EQ(Str(groups_[0].entries[4]->phoneNumber()), "+49 30 555 7721");

  EXPECT_EQ(Rows(All(*Group("Suppliers"))),
            (std::vector<std::string>{
                "Åsa|Lindqvist|+46 8 555 012 30|work fax",
                "Åsa|Lindqvist|+46 8 555 019 99|home fax",
                "Åsa|Lindqvist|+46 70 555 01 31|mobile",
                "Brightwater Print Cooperative|(null)|+1 (503) 555-0148|work fax",
            }));
  EXPECT_EQ(Group("Night Shift")->entries.size(), 3u);

  cf::Ref<const cf::String> first, last;
  // Without a person both references stay empty, and without a book there are no groups at all,
  // not even "All".
  RecipientNamesFromPerson(nullptr, &first, &last);
  EXPECT_FALSE(first);
  EXPECT_FALSE(last);
  EXPECT_TRUE(BuildPickerGroups(nullptr, FeaturesBundle()).empty());
}

TEST_F(PickerEntries, SearchMatchesTheStartOfANameNumberOrLabelInAnyCase) {
  struct Case {
    const char* search;
    // One name per matching entry, in the group's order, so a person appears once for each number.
    // "lind" matches Lindqvist's three entries and Lindgren's one, while "home" matches a label
    // and so only one of Åsa's three.
    std::vector<std::string> firstNames;
  };
  const Case cases[] = {
      {"",
       {"Åsa", "Åsa", "Åsa", "Jürgen", "Jürgen", "Brightwater Print Cooperative", "健二", "Bea"}},
      {"lind", {"Åsa", "Åsa", "Åsa", "Bea"}},  // two last names begin so
      {"LINDQ", {"Åsa", "Åsa", "Åsa"}},        // in any case
      {"åSA", {"Åsa", "Åsa", "Åsa"}},          // also past ASCII
      {"WEISS", {"Jürgen", "Jürgen"}},         // full folding spells ß out
      {"weiß", {"Jürgen", "Jürgen"}},
      {"qvist", {}},  // inside a name, not at its start
      {"brightwater", {"Brightwater Print Cooperative"}},
      {"渡", {"健二"}},
      {"+49", {"Jürgen", "Jürgen"}},  // a number
      {"home", {"Åsa"}},              // a label
      {"Mob", {"Åsa"}},
      {"Print", {}},  // a later word of the company's name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    std::vector<std::string> got;
    for (const FaxRecipient* e : FilterPickerEntries(groups_[0], c.search))
      got.push_back(Str(e->firstName()));
    EXPECT_EQ(got, c.firstNames);
  }
}

}  // namespace
