/*
 * Pins down the value semantics of the cf types: lossless number conversion, strict UTF-8, UUID
 * parsing, reference counts in containers, deep copies and the shared booleans. The objects are
 * made through static functions that hand back an owning reference, and the tests pass the raw
 * pointer from get() wherever the library is to compare, store or cast them. There is no fixture,
 * so each test builds what it needs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/cf/containers.h"
#include "platform/cf/values.h"

namespace {

TEST(Number, ConvertsOnlyWithoutLoss) {
  struct Case {
    const char* name;
    cf::Ref<cf::Number> number;
    cf::NumberType to;
    bool converts;
  };
  // 2^40 has 32 zero bits at its low end, so a conversion to int32 that merely cut it off would
  // yield 0.
  const std::int64_t big = std::int64_t{1} << 40;
  // The values sit at the edges of what each type can hold: 2^53+1 is the first positive integer a
  // double cannot represent, 0.1 changes when rounded to 32 bits, and 0.5, a power of two, does
  // not.
  const Case cases[] = {
      {"int32 3 as index", cf::Number::CreateInteger(3, cf::kCFNumberSInt32Type),
       cf::kCFNumberCFIndexType, true},
      {"index 2^40 as int32", cf::Number::CreateInteger(big, cf::kCFNumberCFIndexType),
       cf::kCFNumberSInt32Type, false},
      {"INT32_MIN as int32", cf::Number::CreateInteger(INT32_MIN), cf::kCFNumberSInt32Type, true},
      {"INT32_MAX+1 as int32", cf::Number::CreateInteger(std::int64_t{INT32_MAX} + 1),
       cf::kCFNumberSInt32Type, false},
      {"300 as int8", cf::Number::CreateInteger(300), cf::kCFNumberSInt8Type, false},
      {"2.5 as index", cf::Number::CreateReal(2.5), cf::kCFNumberCFIndexType, false},
      {"2.0 as index", cf::Number::CreateReal(2.0), cf::kCFNumberCFIndexType, true},
      {"NaN as index", cf::Number::CreateReal(std::numeric_limits<double>::quiet_NaN()),
       cf::kCFNumberCFIndexType, false},
      {"1e300 as int64", cf::Number::CreateReal(1e300), cf::kCFNumberSInt64Type, false},
      {"0.1 as float32", cf::Number::CreateReal(0.1), cf::kCFNumberFloat32Type, false},
      {"0.5 as float32", cf::Number::CreateReal(0.5), cf::kCFNumberFloat32Type, true},
      {"2^53+1 as double", cf::Number::CreateInteger((std::int64_t{1} << 53) + 1),
       cf::kCFNumberFloat64Type, false},
      {"7 as double", cf::Number::CreateInteger(7), cf::kCFNumberFloat64Type, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.number);
    std::int64_t out[2] = {-1, -1};  // room for any type, with a guard
    EXPECT_EQ(c.number->getValue(c.to, out), c.converts);
    // The -1 stored before the call reveals a write: 300 cut down to int8, for instance, would
    // leave 44 in one byte.
    if (!c.converts) EXPECT_EQ(out[0], -1) << "a refused conversion must not write";
  }
}

TEST(Number, RemembersItsTypeAndComparesByValue) {
  const std::int32_t three = 3;
  auto a = cf::Number::Create(cf::kCFNumberSInt32Type, &three);
  auto b = cf::Number::CreateReal(3.0);
  EXPECT_EQ(a->type(), cf::kCFNumberSInt32Type);
  EXPECT_FALSE(a->isFloat());
  EXPECT_TRUE(cf::Equal(a.get(), b.get()));
  EXPECT_FALSE(cf::Equal(a.get(), cf::Number::CreateReal(3.5).get()));
  // 99 is cast to a number type on purpose: an unknown type must give null, not a number of some
  // default type.
  EXPECT_EQ(cf::Number::Create(static_cast<cf::NumberType>(99), &three), nullptr);
}

TEST(String, RefusesInvalidUTF8AndCountsUTF16Units) {
  EXPECT_EQ(cf::String::Create("\xC3"), nullptr);          // truncated sequence
  EXPECT_EQ(cf::String::Create("\xC0\xAF"), nullptr);      // overlong
  EXPECT_EQ(cf::String::Create("\xED\xA0\x80"), nullptr);  // surrogate
  // Seven bytes make five units, as the two middle letters take two bytes each. The literal is
  // split because "e" is a hexadecimal digit and would otherwise become part of the \x9F escape.
  EXPECT_EQ(cf::String::Create("Gr\xC3\xBC\xC3\x9F"
                               "e")
                ->length(),
            5u);
  EXPECT_EQ(cf::String::Create("\xF0\x9F\x96\xA8")->length(), 2u);  // a surrogate pair
}

TEST(UUID, ParsesTextAndComparesAsValue) {
  auto a = cf::UUID::CreateFromString("bdb091f4-e57f-11d3-b5cc-0050e4603277");
  auto b = cf::UUID::CreateFromString("BDB091F4-E57F-11D3-B5CC-0050E4603277");
  ASSERT_TRUE(a && b);
  // Different objects are required first, so that the equality below can only come from comparing
  // the bytes.
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(cf::Equal(a.get(), b.get()));
  EXPECT_EQ(a->description(), "BDB091F4-E57F-11D3-B5CC-0050E4603277");
  EXPECT_TRUE(cf::Equal(cf::UUID::CreateFromBytes(a->bytes()).get(), a.get()));
  for (const char* bad :
       {"", "BDB091F4E57F11D3B5CC0050E4603277", "BDB091F4-E57F-11D3-B5CC-0050E460327G",
        "BDB091F4-E57F-11D3-B5CC-0050E46032770"})
    EXPECT_EQ(cf::UUID::CreateFromString(bad), nullptr) << bad;
}

TEST(Containers, HoldTheirOwnReferences) {
  auto value = cf::String::Create("kept");
  auto dict = cf::MutableDictionary::Create();
  ASSERT_TRUE(dict->set("k", value.get()));
  EXPECT_EQ(value->retainCount(), 2);
  EXPECT_FALSE(dict->set("null", nullptr));
  // The temporary reference to the number ends with this statement, so from then on the dictionary
  // alone keeps it alive.
  dict->set("k", cf::Number::CreateInteger(1).get());
  EXPECT_EQ(value->retainCount(), 1) << "replacing a value releases the old one";

  auto array = cf::MutableArray::Create();
  EXPECT_TRUE(array->append(value.get()));
  EXPECT_FALSE(array->insert(5, value.get()));
  EXPECT_EQ(array->at(7), nullptr);
  EXPECT_EQ(array->at(-1), nullptr);
  array.reset();
  EXPECT_EQ(value->retainCount(), 1);
}

TEST(Containers, DeepCopyIsolatesBothSides) {
  auto inner = cf::MutableArray::Create();
  inner->append(cf::String::Create("a").get());
  auto outer = cf::MutableDictionary::Create();
  outer->set("list", inner.get());

  auto copy = cf::DeepCopy(outer.get());
  // Appending after the copy was made is what shows that the copy does not share the inner list.
  inner->append(cf::String::Create("b").get());
  auto copiedList = cf::Cast<cf::Dictionary>(copy.get())->get<cf::Array>("list");
  ASSERT_TRUE(copiedList);
  EXPECT_EQ(copiedList->count(), 1);
  EXPECT_FALSE(copiedList->isMutable())
      << "an immutable deep copy cannot be changed through a cast";
  EXPECT_EQ(cf::CastMutable<cf::MutableArray>(copiedList), nullptr);

  auto mutableCopy = cf::DeepCopy(outer.get(), true);
  auto list = cf::Cast<cf::Dictionary>(mutableCopy.get())->get<cf::Array>("list");
  EXPECT_NE(cf::CastMutable<cf::MutableArray>(list), nullptr);
  // The mutable copy reaches down to the leaves: even the string inside the list comes out
  // mutable.
  EXPECT_NE(cf::CastMutable<cf::MutableString>(list->at(0)), nullptr);
}

TEST(Boolean, TheTwoObjectsAreShared) {
  EXPECT_EQ(cf::Boolean::Get(true), cf::kCFBooleanTrue);
  EXPECT_TRUE(cf::IsTrue(cf::kCFBooleanTrue));
  EXPECT_FALSE(cf::IsTrue(cf::kCFBooleanFalse));
  // IsTrue wants a boolean object; a number 1 does not count as true.
  EXPECT_FALSE(cf::IsTrue(cf::Number::CreateInteger(1).get()));
  for (int i = 0; i < 3; ++i) cf::Release(cf::kCFBooleanTrue);  // never freed
  EXPECT_TRUE(cf::kCFBooleanTrue->value());
}

}  // namespace
