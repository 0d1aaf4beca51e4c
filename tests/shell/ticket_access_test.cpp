/*
 * Checks how numbers, strings, booleans and tickets pass between typed variables and the loosely
 * typed dictionaries and print tickets that hold them. The tests share one rule: a reader that
 * finds the entry missing, of the wrong kind or too large reports failure and leaves the caller's
 * variable as it was. To prove that, out arguments start at a marker such as -77 that no stored
 * entry has. Session tests go one step further back and fetch the ticket itself, where a null
 * session and an unknown name give different errors.
 */
#include <gtest/gtest.h>

#include "shell/ticket_access.h"

namespace {

TEST(TicketAccess, GetCFIndexFromCFDictionary) {
  auto dict = cf::MutableDictionary::Create();
  const std::int32_t three = 3;
  CFDictionarySetNumber(dict.get(), "three", &three, cf::kCFNumberSInt32Type);
  // A real counts as an index only when it is whole: 4.0 reads as 4, while 2.5 is refused rather
  // than cut to 2. The text "3" is not converted either.
  dict->set("fraction", cf::Number::CreateReal(2.5).get());
  dict->set("whole real", cf::Number::CreateReal(4.0).get());
  dict->set("text", cf::String::Create("3").get());
  dict->set("wide",
            cf::Number::CreateInteger(std::int64_t{1} << 33, cf::kCFNumberCFIndexType).get());

  struct Case {
    const char* key;
    bool found;
    long value;
  };
  const Case cases[] = {
      {"three", true, 3}, {"whole real", true, 4}, {"fraction", false, 0},
      {"text", false, 0}, {"missing", false, 0},   {"wide", true, 1L << 33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    long value = -77;
    EXPECT_EQ(GetCFIndexFromCFDictionary(dict.get(), c.key, &value), c.found);
    EXPECT_EQ(value, c.found ? c.value : -77) << "a refusal leaves the value alone";
  }
  long value = -77;
  EXPECT_FALSE(GetCFIndexFromCFDictionary(nullptr, "three", &value));

  // Into a 32-bit field, a value that does not fit counts as absent.
  std::int32_t field = -77;
  // 1 << 33 is 8589934592, above the 32-bit maximum of 2147483647. The same entry was read into a
  // long above, so the type of the variable decides.
  EXPECT_FALSE(GetCFIndexFromCFDictionary(dict.get(), "wide", &field));
  EXPECT_EQ(field, -77);
  EXPECT_TRUE(GetCFIndexFromCFDictionary(dict.get(), "three", &field));
  EXPECT_EQ(field, 3);
}

TEST(TicketAccess, NumbersInAndOut) {
  auto dict = cf::MutableDictionary::Create();
  WriteTicketValue(dict.get(), "JobType", 6);
  auto stored = dict->get<cf::Number>("JobType");
  ASSERT_TRUE(stored);
  // The value went in as a plain int but is stored as a CFIndex, whatever the width of the
  // argument.
  EXPECT_EQ(stored->type(), cf::kCFNumberCFIndexType);

  const double gutter = 12.5;
  EXPECT_TRUE(CFDictionarySetNumber(dict.get(), "Gutter", &gutter, cf::kCFNumberFloat64Type));
  double d = 0;
  EXPECT_TRUE(CFDictionaryGetNumber(dict.get(), "Gutter", &d, cf::kCFNumberFloat64Type));
  EXPECT_EQ(d, 12.5);
  std::int16_t small = 9;
  // 12.5 cannot become a 16-bit integer without loss, so the read fails and small keeps its 9. The
  // 6 below is stored wider but fits, so it is read.
  EXPECT_FALSE(CFDictionaryGetNumber(dict.get(), "Gutter", &small, cf::kCFNumberSInt16Type));
  EXPECT_EQ(small, 9);
  EXPECT_TRUE(CFDictionaryGetNumber(dict.get(), "JobType", &small, cf::kCFNumberSInt16Type));
  EXPECT_EQ(small, 6);
  EXPECT_FALSE(CFDictionarySetNumber(nullptr, "x", &gutter, cf::kCFNumberFloat64Type));
  EXPECT_FALSE(CFDictionarySetNumber(dict.get(), "x", nullptr, cf::kCFNumberFloat64Type));
}

// The minus sign is not counted, so -100 has 3 digits, and 0 counts as one digit.
TEST(TicketAccess, CountDigits) {
  const std::pair<std::int32_t, int> cases[] = {
      {0, 1},   {-9, 1},   {9, 1},           {10, 2},         {100, 3},
      {999, 3}, {-100, 3}, {1000000000, 10}, {INT32_MAX, 10}, {kUnsetValue, 10},
  };
  for (auto [n, digits] : cases) EXPECT_EQ(CountDigits(n), digits) << n;
}

TEST(TicketAccess, GetTicketFromSession) {
  print::Session session;
  print::Ticket* ticket = nullptr;
  ASSERT_EQ(GetTicketFromSession(&session, print::kPMPrintSettingsTicketName, &ticket), noErr);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(ticket->type(), print::kPMPrintSettingsTicketType);

  // A made-up address that is compared but never followed; it shows that a failed lookup does not
  // write the out argument.
  print::Ticket* untouched = reinterpret_cast<print::Ticket*>(0x1);
  EXPECT_EQ(GetTicketFromSession(&session, "NoSuchTicket", &untouched), print::kPMKeyNotFound);
  EXPECT_EQ(untouched, reinterpret_cast<print::Ticket*>(0x1));
  // An entry that exists but holds a number that is no ticket. The error differs from the one for
  // a missing name, so callers can tell the two apart.
  ASSERT_EQ(
      session.setData("Forged", cf::Number::CreateInteger(12345, cf::kCFNumberSInt32Type).get()),
      noErr);
  EXPECT_EQ(GetTicketFromSession(&session, "Forged", &untouched), print::kPMInvalidTicket);
  EXPECT_EQ(GetTicketFromSession(nullptr, print::kPMPrintSettingsTicketName, &ticket), paramErr);
}

TEST(TicketAccess, CFReleaseAndNULL) {
  auto s = cf::String::Create("x");
  // Copying the Ref raises the count to 2, and leak() gives up that copy without lowering it, so
  // raw owns one reference.
  cf::String* raw = cf::Ref<cf::String>(s).leak();  // a reference of our own
  EXPECT_EQ(s->retainCount(), 2);
  // Gives back raw's reference alone; s still holds the string, so its count can be read
  // afterwards.
  CFReleaseAndNULL(&raw);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(s->retainCount(), 1);
  CFReleaseAndNULL(&raw);  // null stays null
}

}  // namespace

TEST(TicketAccess, PrintSettingsEntriesReadAndWritten) {
  print::Session session;
  // Starts as a failure, so the noErr below must have been written by the call.
  OSStatus err = -1;
  print::Ticket* ticket = GetPrintSettingsTicket(&session, &err);
  ASSERT_TRUE(ticket);
  EXPECT_EQ(err, noErr);
  EXPECT_EQ(ticket->type(), print::kPMPrintSettingsTicketType);
  EXPECT_EQ(GetPrintSettingsTicket(nullptr, &err), nullptr);
  EXPECT_EQ(err, paramErr);

  WriteTicketIndex(ticket, "client", "index", 42);
  EXPECT_EQ(ticket->clientOf("index"), "client");
  ASSERT_EQ(
      ticket->setValue(
          "client", "wide",
          cf::Number::CreateInteger(std::int64_t{1} << 33, cf::kCFNumberCFIndexType).get(), false),
      noErr);
  ASSERT_EQ(ticket->setString("client", "text", "42", false), noErr);
  ASSERT_EQ(ticket->setBoolean("client", "on", true, false), noErr);
  ASSERT_EQ(ticket->setBoolean("client", "off", false, false), noErr);
  // Numbers and booleans do not stand in for each other: 42 is not true, and a stored true is not
  // the number 1. ReadTicketTrue gives the same answer for a stored false and a missing key.
  struct Case {
    const char* key;
    bool number;
    std::int32_t value;
    bool isTrue;
  };
  const Case cases[] = {
      {"index", true, 42, false}, {"wide", false, -77, false}, {"text", false, -77, false},
      {"on", false, -77, true},   {"off", false, -77, false},  {"missing", false, -77, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::int32_t value = -77;
    EXPECT_EQ(ReadTicketInt32(ticket, c.key, &value), c.number);
    EXPECT_EQ(value, c.value) << "a refusal leaves the value alone";
    EXPECT_EQ(ReadTicketTrue(ticket, c.key), c.isTrue);
  }
}
