// The stock record: its ticket form, reading conditions, size coupling, equality and the
// per-context reset.
#include "stock/stock.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using Value = std::variant<std::int32_t, std::string, bool>;
struct Entry {
  std::string key;
  // The held type decides the Core Foundation type in the form. String values are spelled
  // std::string(...) in the tables, because a bare literal is a pointer and could be taken for the
  // bool alternative.
  Value value;
};

// The dictionary the driver would see for these entries.
cf::Ref<cf::MutableDictionary> Form(const std::vector<Entry>& entries) {
  auto form = cf::MutableDictionary::Create();
  for (const auto& [key, value] : entries) {
    // Integers are tried first, then strings, and whatever remains must be the bool, so a new
    // alternative in Value needs its own branch ahead of the last else.
    if (auto* n = std::get_if<std::int32_t>(&value))
      form->set(key, cf::Number::CreateInteger(*n, cf::kCFNumberSInt32Type).get());
    else if (auto* s = std::get_if<std::string>(&value))
      form->set(key, cf::String::Create(*s).get());
    else
      form->set(key, cf::Boolean::Get(std::get<bool>(value)));
  }
  return form;
}

// A null string gets a visible marker, so comparing it with "" fails with a readable message
// instead of dereferencing null.
std::string Text(const cf::String* s) {
  return s ? s->str() : "<null>";
}

// Never calls setSize: setting the width is what turns the size custom, which is why the expected
// form carries Size 75. Color 1 comes from the default constructor.
Stock CustomSizeStock() {
  Stock s;
  s.setWidth(21000);
  s.setLength(29700);
  s.setType(kStandardStockType);
  return s;
}

// Sets every field except width, length and modulus. The coated sides are needed as well as the
// coating type, since the type is written and read only along with them.
Stock LibraryStock() {
  Stock s;
  s.setSize(4);
  s.setType(kCustomStockType);
  s.setCustomType("Linen");
  s.setColor(kCustomStockColor);
  s.setCustomColor("Sea green");
  s.setWeight(120);
  s.setPunched(2);
  s.setDescription("Heavy linen");
  s.setSidesCoated(3);
  s.setCoatingType(2);
  s.setFinish(4);
  s.setGrain(1);
  s.setCustomName("Board report");
  s.setCustomNameOnly(true);
  s.setComment("Order from stores");
  s.setSource(kStockSourcePostPrintInserter);
  return s;
}

// The type has to be one that keeps its modulus on reading. With type 24 the modulus would be
// written but dropped on the way back, and the round trip would not compare equal.
Stock TabStock() {
  Stock s;
  s.setSize(kLetterPageSize);
  s.setType(kPreCutTabStockType);
  s.setModulus(5);
  s.setSource(100);
  return s;
}

struct FormCase {
  const char* name;
  Stock stock;
  // The complete form, not a subset: a key missing here fails the case just as a wrong value does.
  std::vector<Entry> expected;
};

TEST(StockTicket, FormsHoldExactlyTheirKeysAndReadBackEqual) {
  const FormCase cases[] = {
      {"default", Stock(), {{"Color", 1}}},
      {"custom size",
       CustomSizeStock(),
       {{"Size", 75}, {"Width", 21000}, {"Length", 29700}, {"Type", 1}, {"Color", 1}}},
      {"library",
       LibraryStock(),
       {{"Size", 4},
        {"Type", 7},
        {"CustomType", std::string("Linen")},
        {"Color", 10},
        {"CustomColor", std::string("Sea green")},
        {"Weight", 120},
        {"Punched", 2},
        {"Description", std::string("Heavy linen")},
        {"SidesCoated", 3},
        {"kCoatingType", 2},
        {"Finish", 4},
        {"kGrain", 1},
        {"CustomName", std::string("Board report")},
        {"CustomNameOnly", true},
        {"CustomComment", std::string("Order from stores")},
        {"Source", 10}}},
      {"tab with modulus",
       TabStock(),
       {{"Size", 1}, {"Type", 4}, {"Modulus", 5}, {"Color", 1}, {"Source", 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case goes both ways: stock to form, compared with the expected dictionary, then form
    // back to a stock that must equal the one it started from.
    auto form = c.stock.asTicket();
    ASSERT_TRUE(form);
    auto expected = Form(c.expected);
    EXPECT_TRUE(cf::Equal(form.get(), expected.get()))
        << "got " << form->description() << "\nwant " << expected->description();
    // Numbers go out as 32-bit integers.
    for (const auto& [key, value] : form->entries())
      if (auto n = cf::Cast<cf::Number>(value.get()))
        EXPECT_EQ(n->type(), cf::kCFNumberSInt32Type) << key;
    // Fields left out of the form have to come back as the values they had. The default stock
    // writes only Color, so its coating type of 1 must be restored by the reading constructor's
    // own default.
    EXPECT_TRUE(Stock(form.get()) == c.stock);
  }
}

// Elsewhere an unset number means no key. A custom size is the exception: both dimensions go out,
// carrying kUnsetValue itself.
TEST(StockTicket, CustomSizeWritesBothDimensionsEvenWhenUnset) {
  Stock s;
  s.setSize(kCustomPageSize);
  auto form = s.asTicket();
  auto width = form->get<cf::Number>("Width");
  auto length = form->get<cf::Number>("Length");
  ASSERT_TRUE(width && length);
  EXPECT_EQ(width->int32Value(), kUnsetValue);
  EXPECT_EQ(length->int32Value(), kUnsetValue);
}

TEST(StockTicket, EmptyStringsAndFalseFlagAreLeftOut) {
  Stock s;
  s.setCustomName("");
  s.setCustomNameOnly(false);
  s.setCoatingType(5);  // meaningless without coated sides
  auto form = s.asTicket();
  // The one remaining entry is Color, which a default-constructed stock sets to 1.
  EXPECT_EQ(form->count(), 1);
  EXPECT_FALSE(form->contains("kCoatingType"));
}

TEST(StockTicket, ReadingConditions) {
  // Width and length belong to a custom size only.
  EXPECT_EQ(Stock(Form({{"Size", 4}, {"Width", 21000}}).get()).width(), kUnsetValue);
  EXPECT_EQ(Stock(Form({{"Size", 75}, {"Width", 21000}}).get()).width(), 21000);
  // Reading does not couple the way the setters do: dimensions without a Size entry leave the size
  // unset, whereas setWidth(21000) would have made it custom.
  EXPECT_EQ(Stock(Form({{"Width", 21000}, {"Length", 100}}).get()).size(), kUnsetValue);
  // A modulus is kept only for pre-cut tab and ordered stock.
  for (std::int32_t type : {4, 6})
    EXPECT_EQ(Stock(Form({{"Type", type}, {"Modulus", 5}}).get()).modulus(), 5) << type;
  for (std::int32_t type : {1, 24, 33})
    EXPECT_EQ(Stock(Form({{"Type", type}, {"Modulus", 5}}).get()).modulus(), kUnsetValue) << type;
  // The type condition applies to reading alone. Type 24 with modulus 5 writes Modulus 5, yet
  // reading that same form gives an unset modulus.
  Stock tab24;
  tab24.setType(24);
  tab24.setModulus(5);
  auto written = tab24.asTicket();
  EXPECT_EQ(written->get<cf::Number>("Modulus")->int32Value(), 5);
  EXPECT_EQ(Stock(written.get()).modulus(), kUnsetValue);
  // The coating kind goes with the coated sides.
  EXPECT_EQ(Stock(Form({{"kCoatingType", 3}}).get()).coatingType(), 1);
  Stock coated(Form({{"SidesCoated", 2}, {"kCoatingType", 3}}).get());
  EXPECT_EQ(coated.sidesCoated(), 2);
  EXPECT_EQ(coated.coatingType(), 3);
}

TEST(StockTicket, MissingAndWrongTypedEntriesKeepTheDefaults) {
  // Holds each key with a value that cannot be used: text is not parsed as a number, so "12" must
  // not become 12, and numbers are not turned into text.
  auto wrong = cf::MutableDictionary::Create();
  for (const char* key :
       {"Size", "Type", "Color", "Weight", "Punched", "SidesCoated", "Finish", "kGrain", "Source"})
    wrong->set(key, cf::String::Create("12").get());
  wrong->set("Modulus", cf::Number::CreateReal(2.5).get());
  // Replaces the text stored for Punched above. 2^40 does not fit in 32 bits, and cutting it down
  // would give 0, so the value has to be refused rather than truncated.
  wrong->set("Punched", cf::Number::CreateInteger(std::int64_t{1} << 40).get());
  for (const char* key :
       {"CustomType", "CustomColor", "Description", "CustomName", "CustomComment"})
    wrong->set(key, cf::Number::CreateInteger(7).get());
  // A number is not a boolean here, so 1 must not switch the flag on.
  wrong->set("CustomNameOnly", cf::Number::CreateInteger(1).get());

  const Stock fromNull(static_cast<const cf::Dictionary*>(nullptr));
  for (const Stock& s :
       {fromNull, Stock(cf::MutableDictionary::Create().get()), Stock(wrong.get())}) {
    EXPECT_EQ(s.size(), kUnsetValue);
    EXPECT_EQ(s.color(), kUnsetValue);  // unlike a default-constructed stock
    EXPECT_EQ(s.type(), kUnsetValue);
    EXPECT_EQ(s.weight(), kUnsetValue);
    EXPECT_EQ(s.punched(), kUnsetValue);
    EXPECT_EQ(s.source(), kUnsetValue);
    EXPECT_EQ(s.coatingType(), 1);
    // Missing strings read as empty, not null; Text would return "<null>" for a null one.
    EXPECT_EQ(Text(s.customName()), "");
    EXPECT_EQ(Text(s.comment()), "");
    EXPECT_FALSE(s.customNameOnly());
    // Zero rather than one, because a stock read from a form does not get the default
    // constructor's Color 1.
    EXPECT_EQ(s.asTicket()->count(), 0);
  }
  // A whole-valued real is a number like any other.
  EXPECT_EQ(Stock(Form({}).get()).size(), kUnsetValue);
  auto real = cf::MutableDictionary::Create();
  // 4.0 converts to an integer without loss and is accepted.
  real->set("Size", cf::Number::CreateReal(4.0).get());
  EXPECT_EQ(Stock(real.get()).size(), 4);
}

TEST(StockRecord, SizeWidthAndLengthAreCoupled) {
  Stock s;
  s.setWidth(10000);
  EXPECT_EQ(s.size(), kCustomPageSize);
  s.setLength(20000);
  // Only a real dimension switches the size to custom; clearing one leaves both the size and the
  // other dimension alone.
  s.setWidth(kUnsetValue);  // keeps the custom size
  EXPECT_EQ(s.size(), kCustomPageSize);
  EXPECT_EQ(s.length(), 20000);
  // Choosing the custom size again must not wipe the dimensions already held.
  s.setSize(kCustomPageSize);
  EXPECT_EQ(s.length(), 20000);
  s.setSize(4);  // a named size drops the custom dimensions
  EXPECT_EQ(s.width(), kUnsetValue);
  EXPECT_EQ(s.length(), kUnsetValue);
  // Clearing a dimension on a named size must not turn it custom, so the size stays 4.
  s.setLength(kUnsetValue);
  EXPECT_EQ(s.size(), 4);
}

TEST(StockRecord, AssignmentAndCopyShareStringsAndCompareEqual) {
  const Stock source = LibraryStock();
  Stock target = CustomSizeStock();
  target = source;
  EXPECT_TRUE(target == source);
  EXPECT_EQ(target.width(), kUnsetValue);  // setSize(4) dropped the old custom size
  // Compares pointers, not text: assignment shares the same string object.
  EXPECT_EQ(target.customName(), source.customName());
  const Stock copy(source);
  EXPECT_TRUE(copy == source);
  EXPECT_EQ(copy.comment(), source.comment());
  // Self-assignment must leave the stock intact, including its shared strings.
  Stock& alias = target;
  target = alias;
  EXPECT_TRUE(target == source);
  const Stock custom = CustomSizeStock();
  // The opposite direction: the target now has size 4 and no dimensions, and the size coupling
  // must not lose the 21000 by 29700 being assigned.
  target = custom;
  EXPECT_EQ(target.width(), 21000);
  EXPECT_EQ(target.length(), 29700);
}

TEST(StockRecord, EqualityFoldsCaseOfEveryString) {
  // Matching needs full Unicode case folding, not letter-by-letter lowering: "STRASSE" has seven
  // letters and "straße" six, yet they are equal. Spaces still count, so "Bond " differs from
  // "Bond".
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"ascii", "Board Report", "bOARD rEPORT", true},
      {"accented", "Écru Vélin", "écru vélin", true},
      {"sharp s folds to ss", "STRASSE", "straße", true},
      {"greek final sigma", "ΣΟΦΙΑ", "σοφια", true},
      {"different", "Bond", "Bind", false},
      {"prefix", "Bond", "Bond ", false},
  };
  // The array's type selects the string_view overload of each setter. Every pair below runs
  // through all five.
  void (Stock::*setters[])(std::string_view) = {&Stock::setCustomType, &Stock::setCustomColor,
                                                &Stock::setDescription, &Stock::setCustomName,
                                                &Stock::setComment};
  for (const auto& c : cases) {
    for (auto set : setters) {
      SCOPED_TRACE(c.name);
      Stock a, b;
      (a.*set)(c.a);
      (b.*set)(c.b);
      EXPECT_EQ(a == b, c.equal);
    }
  }
}

TEST(StockRecord, EveryFieldTakesPartInEquality) {
  void (Stock::*setters[])(std::int32_t) = {
      &Stock::setSize,        &Stock::setWidth,       &Stock::setLength,  &Stock::setType,
      &Stock::setColor,       &Stock::setModulus,     &Stock::setPunched, &Stock::setWeight,
      &Stock::setSidesCoated, &Stock::setCoatingType, &Stock::setFinish,  &Stock::setGrain,
      &Stock::setSource};
  // One changed field must be enough to break equality, even one the form would omit, such as a
  // coating type without coated sides.
  for (auto set : setters) {
    Stock a;
    (a.*set)(77);
    EXPECT_FALSE(a == Stock());
  }
  // Tested apart from the loop because its setter takes a bool and does not fit the array's type.
  Stock flag;
  flag.setCustomNameOnly(true);
  EXPECT_FALSE(flag == Stock());
  // A null string matches nothing, not even a copy of itself.
  Stock null;
  // The cast picks the pointer overload, which can store null, unlike an empty text.
  null.setComment(static_cast<const cf::String*>(nullptr));
  EXPECT_FALSE(null == Stock(null));
  EXPECT_EQ(null.asTicket()->count(), 1);  // and is simply left out of the form
}

TEST(StockRecord, StringSettersKeepTheHeldStringAndRefuseBadText) {
  Stock s;
  auto name = cf::String::Create("Bond");
  s.setCustomName(name.get());
  s.setCustomName(name.get());
  EXPECT_EQ(s.customName(), name.get());
  // One reference belongs to name and one to the stock. Setting the same string twice must not add
  // a third.
  EXPECT_EQ(name->retainCount(), 2);
  // The bytes FF and FE never occur in valid UTF-8, so no string can be made from them and the
  // earlier name stays.
  s.setCustomName(std::string_view("\xff\xfe"));
  EXPECT_EQ(s.customName(), name.get());
}

TEST(DefaultStockTest, ResetsPerContext) {
  struct Case {
    JobContext context;
    // Expected values after the reset: the job context gets 1 for all three, the other contexts
    // leave them unset.
    std::int32_t size, color, type;
  } cases[] = {
      {kJobContextJob, 1, 1, 1},
      {kJobContextCover, kUnsetValue, kUnsetValue, kUnsetValue},
      {kJobContextInsert, kUnsetValue, kUnsetValue, kUnsetValue},
      {kJobContextException, kUnsetValue, kUnsetValue, kUnsetValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    Stock s = LibraryStock();
    // Turns the library stock's size 4 into a custom one, so the reset has a width to clear. The
    // modulus is likewise set only to be cleared.
    s.setWidth(1000);
    s.setModulus(3);
    DefaultStock(s, c.context);
    EXPECT_EQ(s.size(), c.size);
    EXPECT_EQ(s.color(), c.color);
    EXPECT_EQ(s.type(), c.type);
    EXPECT_EQ(s.width(), kUnsetValue);
    EXPECT_EQ(s.length(), kUnsetValue);
    for (std::int32_t v : {s.punched(), s.weight(), s.modulus(), s.sidesCoated()})
      EXPECT_EQ(v, kUnsetValue);
    // Cleared strings become empty, not null, which keeps the stock able to equal its own copy.
    for (const cf::String* t : {s.customType(), s.customColor(), s.description(), s.customName()})
      EXPECT_EQ(Text(t), "");
    EXPECT_FALSE(s.customNameOnly());
    // Left as they were.
    EXPECT_EQ(s.coatingType(), 2);
    EXPECT_EQ(s.finish(), 4);
    EXPECT_EQ(s.grain(), 1);
    EXPECT_EQ(Text(s.comment()), "Order from stores");
    EXPECT_EQ(s.source(), kStockSourcePostPrintInserter);
  }
  // Starts with Color 1 from the default constructor, so the missing Color key shows that the
  // reset removed it.
  Stock insert;
  DefaultStock(insert, kJobContextInsert);
  auto form = insert.asTicket();
  for (const char* key : {"Size", "Color", "Type"}) EXPECT_FALSE(form->contains(key)) << key;
}

}  // namespace
