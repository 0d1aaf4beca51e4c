// The fax options dictionary as the setup dialog reads and writes it, the moment a later
// fax is sent at (fixed clock, a time zone with summer time), and the dialing limit.
#include "fax/fax_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/cf/test_support.h"

namespace {

// The handle owns the string, so the pointer from a temporary S(...).get() is good only until the
// end of the statement it stands in.
cf::Ref<cf::String> S(const std::string& text) {
  return cf::String::Create(text);
}

using testing_support::LocalInstant;
using testing_support::Wall1904;

// Gives -1 when the entry is absent or is no number that reads as 64 bits; the values expected
// below are positive, so -1 in a failure means that nothing usable was stored.
std::int64_t Int64(const cf::Dictionary* d, const char* key) {
  const auto* n = d->get<cf::Number>(key);
  return n && n->int64Value() ? *n->int64Value() : -1;
}

TEST(FaxOptions, MissingEntriesReadAsTheirDefaults) {
  const FaxSetupValues none = ReadFaxOptions(nullptr);
  EXPECT_EQ(none, FaxSetupValues{});
  // The comparison above would still pass if a default changed in the struct itself; the literal
  // values from here on pin the defaults.
  EXPECT_TRUE(none.confirmationSheet);
  EXPECT_EQ(none.sendSpeed, 4);
  EXPECT_EQ(none.resolution, 2);
  EXPECT_FALSE(none.sendLater);
  EXPECT_TRUE(none.promptDuplicate);
  EXPECT_TRUE(none.promptRemove);

  auto options = cf::MutableDictionary::Create();
  options->set(kFaxPrintConfirmationSheetProperty, cf::Boolean::Get(false));
  // Differs from the default 4, so a read that ignored the entry would show.
  options->set(kFaxSendSpeedProperty, cf::Number::CreateInteger(5, cf::kCFNumberLongType).get());
  options->set(kFaxResolutionProperty, S("fine").get());  // mistyped: the default
  options->set(kFaxDialingPrefixProperty, S("").get());   // empty: the box is off
  options->set(kFaxCreditCardProperty, S("4111").get());
  options->set(kFaxPromptDuplicateProperty, cf::Boolean::Get(false));
  const FaxSetupValues v = ReadFaxOptions(options.get());
  EXPECT_FALSE(v.confirmationSheet);
  EXPECT_EQ(v.sendSpeed, 5);
  EXPECT_EQ(v.resolution, 2);
  EXPECT_FALSE(v.prefixOn);
  // No entry says that the box is on: text that is not empty turns it on, as the empty prefix
  // above leaves its box off.
  EXPECT_TRUE(v.creditCardOn);
  EXPECT_EQ(v.creditCard, "4111");
  EXPECT_FALSE(v.promptDuplicate);
  EXPECT_TRUE(v.promptRemove);
}

TEST(FaxOptions, SendAtIsTheNextTimeTheLocalClockShowsTheChosenTime) {
  // Set before the table is built, so that the local times in it are worked out by Berlin's rules.
  testing_support::TimeZoneScope berlin("Europe/Berlin");
  struct Case {
    const char* name;
    std::time_t now;
    int hour, minute;
    std::int64_t expected;
  };
  // From 22:00 on 27 March to 07:15 the clock face moves on 9 h 15 min while 8 h 15 min pass; on
  // 30 October 10 h 15 min pass. Counting real seconds would miss the chosen time by an hour.
  const Case cases[] = {
      {"later today", LocalInstant(2027, 1, 15, 14, 0), 18, 30, Wall1904(2027, 1, 15, 18, 30)},
      {"earlier than now: tomorrow", LocalInstant(2027, 1, 15, 14, 0), 9, 0,
       Wall1904(2027, 1, 16, 9, 0)},
      // The night the clocks go forward (28 March 2027) and back (31 October 2027): the
      // wall-clock time tomorrow, not now plus 86400 seconds of real time.
      {"across the spring change", LocalInstant(2027, 3, 27, 22, 0), 7, 15,
       Wall1904(2027, 3, 28, 7, 15)},
      {"across the autumn change", LocalInstant(2027, 10, 30, 22, 0), 7, 15,
       Wall1904(2027, 10, 31, 7, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaxSetupValues v;
    v.sendLater = true;
    v.sendHour = c.hour;
    v.sendMinute = c.minute;
    auto options = cf::MutableDictionary::Create();
    WriteFaxOptions(v, c.now, "Notes:", options.get());
    EXPECT_EQ(Int64(options.get(), kFaxSendTimeProperty), c.expected);
    // Read back, the dialog shows the time of day it was given.
    const FaxSetupValues back = ReadFaxOptions(options.get());
    // Reading takes no current time: the flag, the hour and the minute come from the stored moment
    // alone.
    EXPECT_TRUE(back.sendLater);
    EXPECT_EQ(back.sendHour, c.hour);
    EXPECT_EQ(back.sendMinute, c.minute);
  }

  // A moment stored long ago (an old preset) is not sent a day after it, in the past:
  // the next occurrence of its time of day is.
  auto old = cf::MutableDictionary::Create();
  old->set(kFaxSendTimeProperty, cf::Number::CreateInteger(Wall1904(2020, 6, 1, 8, 45)).get());
  const std::time_t now = LocalInstant(2027, 1, 15, 14, 0);
  // The values are read out before the same dictionary is overwritten. At 14:00 on 15 January
  // 08:45 has passed, so the result falls on the 16th.
  WriteFaxOptions(ReadFaxOptions(old.get()), now, "", old.get());
  EXPECT_EQ(Int64(old.get(), kFaxSendTimeProperty), Wall1904(2027, 1, 16, 8, 45));

  // "Send Now" takes the moment out.
  FaxSetupValues sendNow = ReadFaxOptions(old.get());
  sendNow.sendLater = false;
  WriteFaxOptions(sendNow, now, "", old.get());
  EXPECT_FALSE(old->contains(kFaxSendTimeProperty));
}

TEST(FaxOptions, WritingKeepsOnlyWhatTheControlsStillSay) {
  auto options = cf::MutableDictionary::Create();
  options->set(kFaxDialingPrefixProperty, S("9").get());
  options->set(kFaxCoverSheetNotesProperty, S("Please call back").get());
  options->set(kFaxCoverLocalizedNotesLabel, S("Notes:").get());
  options->set("ShowSender", cf::Boolean::Get(true));  // the cover sheet's own
  FaxSetupValues v = ReadFaxOptions(options.get());
  EXPECT_TRUE(v.prefixOn);
  EXPECT_EQ(v.notes, "Please call back");

  v.prefixOn = false;  // the box cleared, its text still there
  v.notes.clear();     // the notes emptied
  v.coverSheet = true;
  v.resolution = 3;
  v.sendSpeed = 2;
  // The clock value 0 has no effect on these checks, because no send time was stored and sendLater
  // stays false.
  WriteFaxOptions(v, 0, "Notes:", options.get());
  EXPECT_FALSE(options->contains(kFaxDialingPrefixProperty));
  EXPECT_FALSE(options->contains(kFaxCoverSheetNotesProperty));
  // The label goes with the notes: "Notes:" was passed in, yet empty notes take out both entries.
  EXPECT_FALSE(options->contains(kFaxCoverLocalizedNotesLabel));
  EXPECT_FALSE(options->contains(kFaxCreditCardProperty));
  EXPECT_TRUE(options->contains("ShowSender"));
  EXPECT_EQ(Int64(options.get(), kFaxSendSpeedProperty), 2);
  EXPECT_EQ(Int64(options.get(), kFaxResolutionProperty), 3);
  // Checked apart from the value, since Int64 does not look at the type the number was created
  // with.
  EXPECT_EQ(options->get<cf::Number>(kFaxResolutionProperty)->type(), cf::kCFNumberLongType);
  EXPECT_TRUE(options->get<cf::Boolean>(kFaxPrintConfirmationSheetProperty)->value());
  EXPECT_TRUE(options->get<cf::Boolean>(kFaxPrintCoverSheetProperty)->value());

  v.notes = "Second page is a form";
  v.prefixOn = true;
  v.prefix = "0";
  WriteFaxOptions(v, 0, "Notes:", options.get());
  EXPECT_EQ(options->get<cf::String>(kFaxCoverSheetNotesProperty)->str(), "Second page is a form");
  EXPECT_EQ(options->get<cf::String>(kFaxCoverLocalizedNotesLabel)->str(), "Notes:");
  EXPECT_EQ(options->get<cf::String>(kFaxDialingPrefixProperty)->str(), "0");
}

TEST(DialingLimit, CountsDialingCharactersPrefixAndCreditCard) {
  const std::string digits48(48, '5');
  struct Case {
    const char* name;
    std::string number;
    std::size_t prefix, card;
    bool exceeds;
  };
  // The limit is 50 for number, prefix and card together: 48 + 2 passes, 48 + 3 is 51 and exceeds
  // it. In the punctuation case the signs, spaces and "ext" drop out, leaving 24 + 24 digits plus
  // 2, again 50.
  const Case cases[] = {
      {"48 and no prefix", digits48, 0, 0, false},
      {"48 and a prefix of 3", digits48, 3, 0, true},
      {"48 and a prefix of 2: exactly 50", digits48, 2, 0, false},
      {"the credit card counts", digits48, 0, 3, true},
      {"punctuation does not count",
       "+(" + digits48.substr(0, 24) + ") - " + digits48.substr(24) + " ext", 2, 0, false},
      {"51 alone", std::string(51, '1'), 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaxRecipientRef r(new FaxRecipient(S("A").get(), nullptr, S(c.number).get()));
    EXPECT_EQ(ExceedsDialingLimit(r.get(), c.prefix, c.card), c.exceeds);
  }

  FaxRecipientList list;
  FaxRecipientRef shortOne(new FaxRecipient(S("Short").get(), nullptr, S("123").get()));
  FaxRecipientRef longOne(new FaxRecipient(S("Long").get(), nullptr, S(digits48).get()));
  FaxRecipientRef noNumber(new FaxRecipient(S("None").get(), nullptr, nullptr));
  list.append(longOne.get());
  list.append(shortOne.get());
  list.append(noNumber.get());
  list.append(longOne.get());
  EXPECT_TRUE(FindMaxCharacters(list, 2, 0).empty());
  // 48 + 1 + 2 = 51 is over, while "123" comes to 6 and the recipient without a number is not
  // reported. The long one was appended twice and is reported twice, once per element.
  const auto over = FindMaxCharacters(list, 1, 2);
  ASSERT_EQ(over.size(), 2u);
  EXPECT_EQ(over[0], longOne.get());
  EXPECT_EQ(over[1], longOne.get());
  // Characters are counted, not bytes: the first letter takes two bytes in UTF-8.
  EXPECT_EQ(CharacterCount("Åsa"), 3u);
}

}  // namespace
