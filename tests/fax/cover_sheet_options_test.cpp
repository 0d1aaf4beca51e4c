/*
 * Checks how the cover sheet settings are turned into the options dictionary and back, and which
 * texts the page gets from them, all without opening a window. Several tests write settings with
 * WriteCoverSheetOptions, look at single keys, and pass the same dictionary to
 * ReadCoverSheetOptions. The library array links the two: writing turns a picture index into a
 * name, and reading looks the name up again, so an index survives only if the list still fits.
 * Dictionaries are often given an old value first, to show that keys which no longer apply are
 * removed.
 */
#include "fax/cover_sheet_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fax/cover_sheet_render.h"
#include "tests/cf/test_support.h"

namespace {

cf::Ref<cf::String> S(std::string_view text) {
  return cf::String::Create(text);
}

// The phone and fax labels carry no colon because the page text adds its own separator, as in "Fax
// : 555 0100".
const CoverSheetLabels kLabels{"From:", "Phone", "Fax", "To:"};

// Builds the list in memory, with no library file involved. A picture's index is its position
// here, counted from 0.
cf::Ref<cf::MutableArray> Library(std::initializer_list<const char*> names) {
  auto list = cf::MutableArray::Create();
  for (const char* name : names) list->append(S(name).get());
  return list;
}

std::string StringAt(const cf::Dictionary& d, std::string_view key) {
  const cf::String* s = d.get<cf::String>(key);
  return s ? s->str() : "(none)";
}

// -999 marks a missing or unconvertible number and lies outside every value these tests expect.
long NumberAt(const cf::Dictionary& d, std::string_view key) {
  const cf::Number* n = d.get<cf::Number>(key);
  return n && n->int64Value() ? static_cast<long>(*n->int64Value()) : -999;
}

// The popup's numbering and the stored numbering are different: all recipients is stored as 2,
// hidden as 1 and custom text as 3. Writing a popup value directly would swap the first two.
TEST(CoverSheetOptionsTest, TheRecipientPopupIsStoredInverted) {
  struct Case {
    const char* name;
    int popup;
    long stored;
    bool toLabel;
    bool customText;
  };
  const Case cases[] = {
      {"all recipients", kCoverRecipientsAll, 2, true, false},
      {"hidden", kCoverRecipientsHidden, 1, false, false},
      {"custom text", kCoverRecipientsCustom, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto options = cf::MutableDictionary::Create();
    // The old label makes both outcomes visible: it is replaced by "To:" when recipients are shown
    // and removed when they are hidden.
    options->set(kFaxLocalizedToLabelProperty, S("old").get());
    CoverSheetSettings settings;
    settings.recipientPopup = c.popup;
    // Set in every case, though only the custom one may store it. The others show that unused text
    // stays out of the dictionary.
    settings.customRecipientText = "The whole team";
    ASSERT_EQ(WriteCoverSheetOptions(settings, kLabels, nullptr, options.get()), noErr);
    EXPECT_EQ(NumberAt(*options, kFaxCoverShowRecipientsProperty), c.stored);
    // The number's type is part of the stored format, not just its value.
    EXPECT_EQ(options->get<cf::Number>(kFaxCoverShowRecipientsProperty)->type(),
              cf::kCFNumberLongType);
    EXPECT_EQ(StringAt(*options, kFaxLocalizedToLabelProperty), c.toLabel ? "To:" : "(none)");
    EXPECT_EQ(options->contains(kFaxCustomRecipientTextProperty), c.customText);
    // And back: the stored value selects the same popup item.
    EXPECT_EQ(ReadCoverSheetOptions(options.get(), nullptr).recipientPopup, c.popup);
  }
  // Nothing, or anything but 1, 2 and 3, shows all recipients.
  const cf::Ref<cf::Object> others[] = {nullptr, cf::Number::CreateInteger(7), S("1")};
  for (const auto& stored : others)
    EXPECT_EQ(RecipientPopupForStored(stored.get()), kCoverRecipientsAll);
}

// Hiding the sender takes away the three labels as well as the five values, so the dictionary
// keeps no trace of a sender that was shown before.
TEST(CoverSheetOptionsTest, HidingTheSenderRemovesAllEightSenderKeys) {
  const char* senderKeys[] = {
      kFaxSenderNameProperty,          kFaxSenderOrganizationProperty,
      kFaxSenderEmailAddressProperty,  kFaxSenderFaxNumberProperty,
      kFaxSenderPhoneNumberProperty,   kFaxLocalizedFromLabelProperty,
      kFaxLocalizedPhoneLabelProperty, kFaxLocalizedFaxLabelProperty,
  };
  auto options = cf::MutableDictionary::Create();
  // A key that the cover sheet settings do not own, which must survive both writes.
  options->set("CoverSheetNotes", S("kept").get());
  CoverSheetSettings settings;
  settings.senderName = "Ann Lee";
  settings.senderFaxNumber = "555 0100";
  ASSERT_EQ(WriteCoverSheetOptions(settings, kLabels, nullptr, options.get()), noErr);
  EXPECT_TRUE(cf::IsTrue(options->get(kFaxCoverShowSenderProperty)));
  // All eight keys are present although only the name and fax number were given. The presence of a
  // key therefore does not mean that the user entered something.
  for (const char* key : senderKeys) EXPECT_TRUE(options->contains(key)) << key;
  EXPECT_EQ(StringAt(*options, kFaxSenderNameProperty), "Ann Lee");
  EXPECT_EQ(StringAt(*options, kFaxLocalizedFaxLabelProperty), "Fax");

  settings.senderPopup = kCoverSenderHidden;
  // Writes into the same dictionary again, because removal can only be seen where the keys already
  // exist.
  ASSERT_EQ(WriteCoverSheetOptions(settings, kLabels, nullptr, options.get()), noErr);
  // The flag itself stays, as an explicit false. Comparing pointers works because the two boolean
  // values are shared constants.
  EXPECT_EQ(options->get(kFaxCoverShowSenderProperty), cf::kCFBooleanFalse);
  for (const char* key : senderKeys) EXPECT_FALSE(options->contains(key)) << key;
  EXPECT_EQ(StringAt(*options, "CoverSheetNotes"), "kept");
  EXPECT_EQ(ReadCoverSheetOptions(options.get(), nullptr).senderPopup, kCoverSenderHidden);
}

TEST(CoverSheetOptionsTest, TheSizeSubmenuStoresOneAndTwo) {
  // The submenu's map carries 1 and 4; the dictionary holds the paper, 1 or 2.
  struct Case {
    const char* name;
    FourCharCode command;
    int size;
    double pageWidth;
  };
  const Case cases[] = {{"Letter", FourCC("FwmL"), 1, 612}, {"A4", FourCC("FwmA"), 2, 595}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverSheetSettings settings;
    // The command is turned into the paper number, 1 or 2, before anything is stored, so the menu
    // map's own value of 4 for A4 does not get into the dictionary.
    settings.coverSize = CoverSizeForCommand(c.command);
    EXPECT_EQ(settings.coverSize, c.size);
    auto options = cf::MutableDictionary::Create();
    ASSERT_EQ(WriteCoverSheetOptions(settings, kLabels, nullptr, options.get()), noErr);
    EXPECT_EQ(NumberAt(*options, kFaxCoverSizeProperty), c.size);
    EXPECT_EQ(ReadCoverSheetOptions(options.get(), nullptr).coverSize, c.size);
    // Widths are in points: 612 is 8.5 inches at 72 points each, and 595 is A4 rounded.
    EXPECT_EQ(CoverPageForSize(c.size).width, c.pageWidth);
  }
  // This command belongs to the row that opens the submenu and names no paper, so the answer is 0.
  EXPECT_EQ(CoverSizeForCommand(FourCC("OWmO")), 0);
  // A missing size is Letter; a stored map value (4) or any other number prints on A4,
  // and the dialog says so.
  struct Stored {
    const char* name;
    cf::Ref<cf::Object> value;
    int size;
  };
  const Stored stored[] = {
      {"missing", nullptr, 1},
      {"the map's A4 value", cf::Number::CreateInteger(4), 2},
      {"not a number", S("2"), 1},
  };
  for (const Stored& s : stored) {
    SCOPED_TRACE(s.name);
    auto options = cf::MutableDictionary::Create();
    // The first case leaves the key out altogether. A value of the wrong type, the string "2", is
    // treated the same way and gives Letter, not A4.
    if (s.value) options->set(kFaxCoverSizeProperty, s.value.get());
    EXPECT_EQ(ReadCoverSheetOptions(options.get(), nullptr).coverSize, s.size);
  }
}

// The picture menu as the dialog builds it: no picture, the library's names, then the
// commands.
std::unique_ptr<toolkit::Menu> PictureMenu(const cf::Array& library) {
  auto menu = std::make_unique<toolkit::Menu>();
  // This row's reference value is 1, which would also be a valid index in a library of two. The
  // command therefore has to be checked before the value is used as an index.
  menu->appendItem("NoWatermark", FourCC("OWmX"), 1);
  // Each name carries its library index as the reference value, so item 3 leads to index 1.
  for (cf::CFIndex i = 0; i < library.count(); ++i)
    menu->appendItem(library.at<cf::String>(i)->str(), kCoverPictureCommand,
                     static_cast<std::uint32_t>(i));
  menu->appendSeparator();
  // The negative values wrap when cast to unsigned: -6 becomes 4294967290. Read as an index, that
  // would lie far outside any library.
  menu->appendItem("Cover Sheet Paper Size", FourCC("OWmO"), static_cast<std::uint32_t>(-6));
  menu->appendItem("New...", FourCC("LFin"), static_cast<std::uint32_t>(-7));
  menu->appendItem("Edit...", FourCC("LFie"), static_cast<std::uint32_t>(-8));
  menu->appendItem("Delete", FourCC("LFid"), static_cast<std::uint32_t>(-9));
  return menu;
}

// Runs the whole way from menu item to library index to stored name. Every item that is not a
// picture must end as index -1, which writes a false flag and no name.
TEST(CoverSheetOptionsTest, ShowWatermarkComesFromThePictureItemWithEveryIndexChecked) {
  auto library = Library({"Logo", "Stamp"});
  auto menu = PictureMenu(*library);
  // After New... or a cancelled editor the popup can stand on a command item: that is no
  // picture, whatever its reference value says.
  struct Case {
    const char* name;
    long item;
    long index;
  };
  // Covers the whole range from below the first item to one past the last. The menu has eight
  // items, so 9 is already outside.
  const Case cases[] = {
      {"no picture", 1, -1}, {"first name", 2, 0}, {"second name", 3, 1}, {"separator", 4, -1},
      {"paper size", 5, -1}, {"New...", 6, -1},    {"Delete", 8, -1},     {"past the menu", 9, -1},
      {"zero", 0, -1},       {"negative", -3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long index = CoverPictureIndexForItem(menu.get(), c.item, library.get());
    EXPECT_EQ(index, c.index);
    CoverSheetSettings settings;
    settings.pictureIndex = index;
    auto options = cf::MutableDictionary::Create();
    // A leftover name from an earlier choice, which must be replaced by the new picture's name or
    // removed.
    options->set(kFaxCoverWatermarkNameProperty, S("old").get());
    ASSERT_EQ(WriteCoverSheetOptions(settings, kLabels, library.get(), options.get()), noErr);
    EXPECT_EQ(cf::IsTrue(options->get(kFaxCoverShowWatermarkProperty)), c.index >= 0);
    EXPECT_EQ(StringAt(*options, kFaxCoverWatermarkNameProperty),
              c.index >= 0 ? library->at<cf::String>(c.index)->str() : "(none)");
  }
  // A menu item whose entry another program removed from the library meanwhile.
  auto shorter = Library({"Logo"});
  // Item 3 still carries index 1, but the shorter library has only index 0. The item is checked
  // against the list and not just against the menu.
  EXPECT_EQ(CoverPictureIndexForItem(menu.get(), 3, shorter.get()), -1);
  CoverSheetSettings stale;
  // The writer checks the index again by itself, so a stale one that skipped the menu lookup gives
  // no picture instead of reading past the list.
  stale.pictureIndex = 1;
  auto options = cf::MutableDictionary::Create();
  ASSERT_EQ(WriteCoverSheetOptions(stale, kLabels, shorter.get(), options.get()), noErr);
  EXPECT_EQ(options->get(kFaxCoverShowWatermarkProperty), cf::kCFBooleanFalse);
  EXPECT_FALSE(options->contains(kFaxCoverWatermarkNameProperty));
}

// The dictionary stores a name because positions shift when the library changes. A picture is
// selected only if the flag is true and the name is still listed; otherwise the index is -1.
TEST(CoverSheetOptionsTest, TheStoredPictureIsFoundByNameInTheLibrary) {
  auto library = Library({"Logo", "Stamp"});
  struct Case {
    const char* name;
    bool show;
    const char* picture;
    long index;
  };
  const Case cases[] = {
      {"shown and listed", true, "Stamp", 1},
      {"not shown", false, "Stamp", -1},
      {"no longer in the library", true, "Gone", -1},
      {"no name", true, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto options = cf::MutableDictionary::Create();
    options->set(kFaxCoverShowWatermarkProperty, cf::Boolean::Get(c.show));
    // The case without a name leaves the key out, so the flag alone is true.
    if (c.picture) options->set(kFaxCoverWatermarkNameProperty, S(c.picture).get());
    EXPECT_EQ(ReadCoverSheetOptions(options.get(), library.get()).pictureIndex, c.index);
  }
}

TEST(CoverSheetOptionsTest, TheSenderComesFromTheOwnCardOnlyWhenTheDictionaryHasNone) {
  testing_support::TempDir dir;
  OSStatus status = noErr;
  // The folder is new and holds no such file yet, but opening still gives a usable, empty book.
  auto book = sys::ABAddressBook::Open(dir / "contacts.vcf", &status);
  ASSERT_TRUE(book);
  auto me = sys::ABPerson::Create();
  me->setFirstName("Ann");
  me->setLastName("Lee");
  me->setOrganization("Ombrel");
  sys::ABMultiValue phones;
  // The fax number is added first and the second entry is made primary, so simply taking the first
  // number would give 555 0199 and fail the check.
  phones.add("555 0199", sys::kABPhoneWorkFAXLabel);
  phones.add("555 0100", sys::kABWorkLabel);
  ASSERT_TRUE(phones.setPrimaryIndex(1));
  me->setPhones(phones);
  sys::ABMultiValue emails;
  emails.add("ann@example.com", sys::kABWorkLabel);
  me->setEmails(emails);
  // The person is added to the book before being named as its owner's card.
  ASSERT_EQ(book->add(me.get()), noErr);
  ASSERT_EQ(book->setMe(me.get()), noErr);

  auto options = cf::MutableDictionary::Create();
  // With the sender hidden nothing is filled in, and the false result tells the caller that the
  // dictionary is unchanged.
  EXPECT_FALSE(FillSenderFromOwnCard(book.get(), kCoverSenderHidden, options.get()));
  EXPECT_EQ(options->count(), 0);
  ASSERT_TRUE(FillSenderFromOwnCard(book.get(), kCoverSenderShown, options.get()));
  EXPECT_EQ(StringAt(*options, kFaxSenderNameProperty), "Ann Lee");
  EXPECT_EQ(StringAt(*options, kFaxSenderOrganizationProperty), "Ombrel");
  EXPECT_EQ(StringAt(*options, kFaxSenderPhoneNumberProperty), "555 0100");
  EXPECT_EQ(StringAt(*options, kFaxSenderEmailAddressProperty), "ann@example.com");
  // The card's fax number is never taken.
  EXPECT_FALSE(options->contains(kFaxSenderFaxNumberProperty));

  // A single sender field already counts as a sender. The name is not completed from the card, as
  // that could mix two senders on one page.
  auto typed = cf::MutableDictionary::Create();
  typed->set(kFaxSenderOrganizationProperty, S("Typed Ltd").get());
  EXPECT_FALSE(FillSenderFromOwnCard(book.get(), kCoverSenderShown, typed.get()));
  EXPECT_EQ(StringAt(*typed, kFaxSenderNameProperty), "(none)");
}

TEST(CoverSheetOptionsTest, ThePageShowsWhatTheSettingsChoose) {
  FaxRecipientList recipients;
  // First and last names in pairs: both, neither, only the first and only the last.
  const char* names[][2] = {
      {"Zoe", "Adams"}, {nullptr, nullptr}, {"Al", nullptr}, {nullptr, "Moss"}};
  for (const auto& name : names) {
    // The temporary strings live until the whole declaration is finished, so their pointers are
    // valid while the constructor runs.
    FaxRecipientRef r(new FaxRecipient(name[0] ? S(name[0]).get() : nullptr,
                                       name[1] ? S(name[1]).get() : nullptr, S("1").get()));
    recipients.append(r.get());
  }
  const auto notesLabel = S("Notes:");
  const auto notes = S("Call me");
  CoverSheetSettings settings;
  settings.senderName = "Ann Lee";
  settings.senderFaxNumber = "555 0100";
  CoverSheetTexts all =
      CreateCoverSheetTexts(settings, kLabels, &recipients, notesLabel.get(), notes.get());
  ASSERT_TRUE(all.sender && all.recipients && all.notes);
  EXPECT_EQ(all.fromLabel->str(), "From:");
  // Fields without text produce no line, so there is one for the name and one for the fax number.
  // Each line ends with a line break, the last one too.
  EXPECT_EQ(all.sender->str(), "Ann Lee\nFax : 555 0100\n");
  EXPECT_EQ(all.toLabel->str(), "To:");
  // In list order; the recipient without a name leaves no empty entry.
  EXPECT_EQ(all.recipients->str(), "Zoe Adams, Al, Moss");
  EXPECT_EQ(all.notesLabel->str(), "Notes:");
  EXPECT_EQ(all.page, kFaxCoverLetterPage);

  // The same settings are changed step by step from here on, so the sender stays hidden in both of
  // the remaining cases.
  settings.senderPopup = kCoverSenderHidden;
  settings.recipientPopup = kCoverRecipientsCustom;
  settings.customRecipientText = "Everyone";
  settings.coverSize = kCoverSizeA4;
  CoverSheetTexts custom = CreateCoverSheetTexts(settings, kLabels, &recipients, nullptr, nullptr);
  EXPECT_FALSE(custom.fromLabel || custom.sender || custom.notes);
  // The recipient list is passed in again, but the custom text takes its place completely.
  EXPECT_EQ(custom.recipients->str(), "Everyone");
  EXPECT_EQ(custom.page, kFaxCoverA4Page);

  // Hiding the recipients leaves out their label too, and the custom text still held in the
  // settings is ignored.
  settings.recipientPopup = kCoverRecipientsHidden;
  CoverSheetTexts hidden = CreateCoverSheetTexts(settings, kLabels, &recipients, nullptr, nullptr);
  EXPECT_FALSE(hidden.toLabel || hidden.recipients);
}

// A full round trip with a value in every text field, so two swapped keys would show. The picture
// index is 1 because 0 could also come from a careless default.
TEST(CoverSheetOptionsTest, WrittenSettingsReadBackTheSame) {
  auto library = Library({"Logo", "Stamp"});
  CoverSheetSettings settings;
  settings.senderName = "Ann Lee";
  settings.senderOrganization = "Ombrel";
  settings.senderEmailAddress = "ann@example.com";
  settings.senderFaxNumber = "555 0199";
  settings.senderPhoneNumber = "555 0100";
  settings.recipientPopup = kCoverRecipientsCustom;
  settings.customRecipientText = "All of you";
  settings.pictureIndex = 1;
  settings.coverSize = kCoverSizeA4;
  auto options = cf::MutableDictionary::Create();
  ASSERT_EQ(WriteCoverSheetOptions(settings, kLabels, library.get(), options.get()), noErr);
  // Reading must use the same library as writing, since only the name "Stamp" was stored and its
  // index is looked up again.
  const CoverSheetSettings back = ReadCoverSheetOptions(options.get(), library.get());
  EXPECT_EQ(back.senderPopup, settings.senderPopup);
  EXPECT_EQ(back.senderName, settings.senderName);
  EXPECT_EQ(back.senderOrganization, settings.senderOrganization);
  EXPECT_EQ(back.senderEmailAddress, settings.senderEmailAddress);
  EXPECT_EQ(back.senderFaxNumber, settings.senderFaxNumber);
  EXPECT_EQ(back.senderPhoneNumber, settings.senderPhoneNumber);
  EXPECT_EQ(back.recipientPopup, settings.recipientPopup);
  EXPECT_EQ(back.customRecipientText, settings.customRecipientText);
  EXPECT_EQ(back.pictureIndex, settings.pictureIndex);
  EXPECT_EQ(back.coverSize, settings.coverSize);

  // A text that is not UTF-8 is refused with the dictionary as it was.
  settings.senderName = "\xC3\x28";
  // A separate copy is needed for the comparison, because the call works on the dictionary itself.
  // It shows that a refused write leaves no half-changed set of keys.
  auto before = options->mutableCopy();
  EXPECT_EQ(WriteCoverSheetOptions(settings, kLabels, library.get(), options.get()), paramErr);
  EXPECT_TRUE(options->equals(*before));
  EXPECT_EQ(WriteCoverSheetOptions(settings, kLabels, library.get(), nullptr), paramErr);
}

}  // namespace
