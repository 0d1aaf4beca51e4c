// The image-shift record: initialisation, its full-precision ticket form and reading
// older forms back.
#include "imageoptions/image_shift.h"

#include <gtest/gtest.h>

namespace {

// Checks the image-shift record against its ticket form in both directions. The helpers build a
// record with a chosen option, ImageShiftCreateTicketFromOptions turns it into a form, and
// ImageShiftSetOptionsFromTicket turns a form back into a record. The record counts in hundredths
// of an inch or tenths of a millimetre, depending on inches, while the form holds hundredths of a
// millimetre. The cases therefore turn on rounding, on range, and on entries that are absent or of
// the wrong kind.
IS_Options Initialized() {
  IS_Options options;
  ImageShiftInitialize(nullptr, nullptr, &options);
  return options;
}

IS_Options Shift(std::int32_t inches, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                 std::int32_t y2) {
  IS_Options options = Initialized();
  // Initialisation leaves the option unset, and a record without an option gives no form, so a
  // choice has to be made before a conversion can be tested.
  options.shiftOption = 2;
  options.inches = inches;
  options.x1 = x1;
  options.y1 = y1;
  options.x2 = x2;
  options.y2 = y2;
  return options;
}

long Entry(const cf::Dictionary* form, const char* key) {
  long value = -1;
  EXPECT_TRUE(GetCFIndexFromCFDictionary(form, key, &value)) << key;
  return value;
}

TEST(ImageShift, InitializeSetsTheStartingValues) {
  IS_Options options;
  // Values unlike the starting ones show that initialisation overwrites a used record.
  options.x1 = 9;
  options.shiftOption = 3;
  ImageShiftContext context;
  context.words[1] = 5;
  // The address is made up: initialisation may store the bundle pointer but must not follow it.
  const cf::Bundle* bundle = reinterpret_cast<const cf::Bundle*>(0x10);
  ImageShiftInitialize(bundle, &context, &options);
  EXPECT_EQ(options.valid, 1);
  EXPECT_EQ(options.reserved1, 1);
  EXPECT_EQ(options.reserved2, kUnsetValue);
  EXPECT_EQ(options.shiftOption, kUnsetValue);
  EXPECT_EQ(options.inches, 1);
  // The OR is 0 only if all four fields are 0.
  EXPECT_EQ(options.x1 | options.x2 | options.y1 | options.y2, 0);
  EXPECT_EQ(context.bundle, bundle);
  EXPECT_EQ(context.options, &options);
  EXPECT_EQ(context.words[0] | context.words[1] | context.words[2], 0);
  // A null record still replaces the context's pointer, so the context does not go on pointing at
  // the earlier record.
  ImageShiftInitialize(bundle, &context, nullptr);
  EXPECT_EQ(context.options, nullptr);
  ImageShiftInitialize(nullptr, nullptr, nullptr);
}

TEST(ImageShift, FormIsInHundredthsOfAMillimetre) {
  // A hundredth of an inch is 25.4 form units: 25 gives 635, 3 gives 76.2 and is stored as 76, 2
  // gives 50.8 and is stored as 51, and -2 becomes -51. A tenth of a millimetre is exactly 10
  // units, so 13 gives 130.
  struct Case {
    const char* name;
    IS_Options options;
    long x1, y1, x2, y2;
  } cases[] = {
      {"inches", Shift(1, 25, -25, 3, 1), 635, -635, 76, 25},
      {"inches to the nearest", Shift(1, 2, -2, 1000, -1), 51, -51, 25400, -25},
      {"millimetres", Shift(0, 13, -13, 0, 2000), 130, -130, 0, 20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = ImageShiftCreateTicketFromOptions(&c.options, kJobContextException);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->count(), 7);
    EXPECT_EQ(Entry(form.get(), "Option"), 2);
    EXPECT_EQ(Entry(form.get(), "Inches"), c.options.inches);
    EXPECT_TRUE(cf::IsTrue(form->get("FullPrecision")));
    EXPECT_EQ(Entry(form.get(), "X1"), c.x1);
    EXPECT_EQ(Entry(form.get(), "Y1"), c.y1);
    EXPECT_EQ(Entry(form.get(), "X2"), c.x2);
    EXPECT_EQ(Entry(form.get(), "Y2"), c.y2);
  }
}

TEST(ImageShift, NoFormWithoutAChosenOption) {
  IS_Options none = Initialized();
  EXPECT_FALSE(ImageShiftCreateTicketFromOptions(&none, kJobContextException));
  IS_Options invalid = Shift(1, 1, 1, 1, 1);
  invalid.valid = 0;
  EXPECT_FALSE(ImageShiftCreateTicketFromOptions(&invalid, kJobContextException));
  EXPECT_FALSE(ImageShiftCreateTicketFromOptions(nullptr, kJobContextException));
}

// Regression: inch values were truncated on the way back (3 read back as 2).
TEST(ImageShift, EveryValueSurvivesItsOwnRoundTrip) {
  // In inches 3 is written as 76, and 76 / 25.4 is about 2.99, so reading has to round to the
  // nearest to return 3.
  for (std::int32_t inches : {1, 0}) {
    for (std::int32_t v = -2000; v <= 2000; ++v) {
      // Each coordinate follows v differently, so fields swapped on either way show up.
      const IS_Options options = Shift(inches, v, -v, v / 2, 2000 - v);
      auto form = ImageShiftCreateTicketFromOptions(&options, kJobContextJob);
      IS_Options back;
      ImageShiftSetOptionsFromTicket(&back, form.get());
      ASSERT_TRUE(back.valid == 1 && back.shiftOption == 2 && back.inches == inches &&
                  back.x1 == options.x1 && back.y1 == options.y1 && back.x2 == options.x2 &&
                  back.y2 == options.y2)
          << "inches " << inches << " value " << v;
    }
  }
}

TEST(ImageShift, ReadingOlderAndOddForms) {
  auto form = cf::MutableDictionary::Create();
  WriteTicketValue(form.get(), "X1", 30);
  WriteTicketValue(form.get(), "Y2", -7);
  IS_Options read;
  ImageShiftSetOptionsFromTicket(&read, form.get());
  // Without full precision the values are already in the record's units.
  EXPECT_EQ(read.x1, 30);
  EXPECT_EQ(read.y2, -7);
  EXPECT_EQ(read.inches, 1);
  EXPECT_EQ(read.shiftOption, kUnsetValue);
  EXPECT_EQ(read.valid, 1);

  // An explicit false must read just like a missing entry.
  form->set("FullPrecision", cf::kCFBooleanFalse);
  ImageShiftSetOptionsFromTicket(&read, form.get());
  EXPECT_EQ(read.x1, 30);

  // Millimetre values are tenths: a stored 139 is 13.9 tenths, kept as 13.
  form->set("FullPrecision", cf::kCFBooleanTrue);
  WriteTicketValue(form.get(), "Inches", 0);
  WriteTicketValue(form.get(), "X1", 139);
  WriteTicketValue(form.get(), "Y2", -139);
  ImageShiftSetOptionsFromTicket(&read, form.get());
  EXPECT_EQ(read.inches, 0);
  EXPECT_EQ(read.x1, 13);
  // The cut is towards zero: -13.9 becomes -13, not -14.
  EXPECT_EQ(read.y2, -13);

  // Any number other than 0 means inches; entries of other kinds count as missing.
  form->set("Inches", cf::Number::CreateReal(0.5).get());
  form->set("Option", cf::String::Create("2").get());
  form->set("X1", cf::String::Create("635").get());
  ImageShiftSetOptionsFromTicket(&read, form.get());
  // Cut to an integer, 0.5 would be 0 and select millimetres, so the number has to be compared
  // with 0 as it stands.
  EXPECT_EQ(read.inches, 1);
  EXPECT_EQ(read.shiftOption, kUnsetValue);
  EXPECT_EQ(read.x1, 0);

  // A value that cannot be held reads as 0 instead of wrapping.
  WriteTicketValue(form.get(), "X1", 1L << 40);
  WriteTicketValue(form.get(), "Option", 1L << 40);
  ImageShiftSetOptionsFromTicket(&read, form.get());
  EXPECT_EQ(read.x1, 0);
  EXPECT_EQ(read.shiftOption, kUnsetValue);
  // Extreme record values still write and read back.
  const IS_Options extreme = Shift(1, INT32_MAX, INT32_MIN, 0, 0);
  // INT32_MAX hundredths of an inch is about 54.5 billion form units, so the form's values need
  // more than 32 bits.
  auto written = ImageShiftCreateTicketFromOptions(&extreme, kJobContextJob);
  ImageShiftSetOptionsFromTicket(&read, written.get());
  EXPECT_EQ(read.x1, INT32_MAX);
  EXPECT_EQ(read.y1, INT32_MIN);

  // All the values differ from the defaults, which a null form must put back.
  IS_Options empty = Shift(0, 4, 4, 4, 4);
  ImageShiftSetOptionsFromTicket(&empty, nullptr);
  EXPECT_EQ(empty.inches, 1);
  EXPECT_EQ(empty.x1, 0);
  ImageShiftSetOptionsFromTicket(nullptr, form.get());
}

}  // namespace
