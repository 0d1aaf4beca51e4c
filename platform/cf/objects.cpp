/*
 * Implements reference counting, comparison, creation and text output for the property-list
 * values. The factories hand out a new object with its initial count of 1 through Ref::Adopt, and
 * containers hold their items through Ref, so freeing a container releases them. Equal compares
 * the type identifiers before it calls equals, which is why the equals methods here can cast
 * without a test. Strings are checked as UTF-8 before they are stored, and number conversions
 * through getValue fail rather than change the value. DeepCopy rebuilds containers recursively and
 * shares the leaves that need no copy.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/cf/containers.h"
#include "platform/cf/object.h"
#include "platform/cf/values.h"

namespace cf {

// The count is mutable, so an object can be retained through a const pointer. Immortal objects are
// not counted at all.
const Object* Retain(const Object* object) {
  if (object && !object->immortal_) ++object->refs_;
  return object;
}

// Deleting a container destroys its Refs, which release the items in turn, so one call can free a
// whole tree. The pointer must not be used afterwards unless the caller holds another reference.
void Release(const Object* object) {
  if (!object || object->immortal_) return;
  if (--object->refs_ == 0) delete object;
}

// The same pointer is equal to itself without a look at the value, even for a number holding NaN.
// Whether either object is mutable plays no part.
bool Equal(const Object* a, const Object* b) {
  if (a == b) return true;
  if (!a || !b || a->typeID() != b->typeID()) return false;
  return a->equals(*b);
}

// ---- strings

std::size_t ValidUTF8Length(std::string_view s) {
  // Unsigned bytes keep values from 0x80 up from turning negative where char is signed. p moves on
  // only past a complete, accepted sequence, so at each exit p - begin is the length of the valid
  // part.
  const auto* begin = reinterpret_cast<const unsigned char*>(s.data());
  const auto* p = begin;
  const auto* end = p + s.size();
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // A continuation byte without a lead byte, or a byte from 0xF8 up, cannot start a sequence.
      break;
    }
    // The sequence needs extra + 1 bytes. E2 82 at the end of the text has extra 2 but only 2
    // bytes left, so the valid part ends before it.
    if (end - p <= extra) break;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return static_cast<std::size_t>(p - begin);
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The smallest code point for each sequence length, which rejects overlong forms: C0 AF
    // decodes to 0x2F, below the 0x80 that two bytes require. Surrogates and values above 0x10FFFF
    // are rejected too.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) break;
    p += extra + 1;
  }
  return static_cast<std::size_t>(p - begin);
}

bool IsValidUTF8(std::string_view s) {
  return ValidUTF8Length(s) == s.size();
}

void AppendUTF8(std::string& out, std::uint32_t cp) {
  // Replacing what UTF-8 cannot encode keeps the output valid for the checks in String::Create.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // For example, U+20AC splits into 2, 0x02 and 0x2C and is written as E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Invalid text gives null, not a repaired string, so callers must test the result.
Ref<String> String::Create(std::string_view utf8) {
  if (!IsValidUTF8(utf8)) return nullptr;
  return Ref<String>::Adopt(new String(std::string(utf8)));
}

bool String::equals(const Object& other) const {
  return text_ == static_cast<const String&>(other).text_;
}

// Counts without decoding, so the input must be valid UTF-8. "a€" followed by an emoji outside the
// basic plane gives 1 + 1 + 2 = 4.
std::size_t UTF16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;  // a lead byte starts a code point
    if (c >= 0xF0) ++units;           // outside the basic plane: a surrogate pair
  }
  return units;
}

std::size_t String::length() const {
  return UTF16Length(text_);
}

Ref<MutableString> MutableString::Create(std::string_view utf8) {
  if (!IsValidUTF8(utf8)) return nullptr;
  return Ref<MutableString>::Adopt(new MutableString(std::string(utf8)));
}

// On invalid input the old text stays as it was.
bool MutableString::assign(std::string_view utf8) {
  if (!IsValidUTF8(utf8)) return false;
  text_.assign(utf8);
  return true;
}

// Each piece must be valid by itself: a character split across two calls is refused, though the
// joined bytes would be valid.
bool MutableString::append(std::string_view utf8) {
  if (!IsValidUTF8(utf8)) return false;
  text_.append(utf8);
  return true;
}

// ---- numbers

namespace {

enum class Kind { kInvalid, kSigned, kUnsigned, kFloat32, kFloat64 };

// How a number type is laid out in a caller's buffer; bits also decides how many bytes are read or
// written there.
struct TypeInfo {
  Kind kind;
  int bits;
};

// A value outside the listed types leaves the switch and gives kInvalid, which the Number methods
// turn into null or false.
TypeInfo InfoFor(NumberType type) {
  switch (type) {
    case kCFNumberSInt8Type:
      return {Kind::kSigned, 8};
    case kCFNumberCharType:
      // Whether plain char is signed depends on the platform.
      return {std::numeric_limits<char>::is_signed ? Kind::kSigned : Kind::kUnsigned, 8};
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
      return {Kind::kSigned, 16};
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
      return {Kind::kSigned, 32};
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
      return {Kind::kSigned, 64};
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
      // long is 64 bits on 64-bit Linux and macOS but 32 on some other platforms, so the size is
      // taken from the compiler.
      return {Kind::kSigned, static_cast<int>(sizeof(long) * 8)};
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
      return {Kind::kFloat32, 32};
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
      return {Kind::kFloat64, 64};
  }
  return {Kind::kInvalid, 0};
}

// Expects a value that IntegerFits has accepted. memcpy puts no alignment demand on out. The
// signed casts serve unsigned types as well: 200 becomes the byte 0xC8 either way.
void StoreInteger(std::int64_t v, const TypeInfo& info, void* out) {
  switch (info.bits) {
    case 8: {
      auto b = static_cast<std::int8_t>(v);
      std::memcpy(out, &b, 1);
      break;
    }
    case 16: {
      auto s = static_cast<std::int16_t>(v);
      std::memcpy(out, &s, 2);
      break;
    }
    case 32: {
      auto s = static_cast<std::int32_t>(v);
      std::memcpy(out, &s, 4);
      break;
    }
    default:
      std::memcpy(out, &v, 8);
  }
}

// 64 bits are handled first, since the shifts below would overflow. For 8 bits the limits are -128
// to 127 signed and 0 to 255 unsigned.
bool IntegerFits(std::int64_t v, const TypeInfo& info) {
  if (info.bits >= 64) return info.kind == Kind::kSigned || v >= 0;
  if (info.kind == Kind::kUnsigned) return v >= 0 && v < (std::int64_t{1} << info.bits);
  const std::int64_t limit = std::int64_t{1} << (info.bits - 1);
  return v >= -limit && v < limit;
}

// The double as an exact 64-bit integer, when it is one.
std::optional<std::int64_t> ExactInteger(double d) {
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The upper bound is exclusive: 2^63 is a double but one more than the largest 64-bit integer,
  // and converting it would be undefined.
  if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

// The integer as an exact double, when it is one.
std::optional<double> ExactDouble(std::int64_t i) {
  // Converts there and back: 2^53 + 1 rounds to 2^53 as a double, the way back differs, and the
  // result is empty.
  const double d = static_cast<double>(i);
  auto back = ExactInteger(d);
  if (!back || *back != i) return std::nullopt;
  return d;
}

std::string FormatShortest(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

// value must point to a C value of the given type, because the type alone decides how many bytes
// are read.
Ref<Number> Number::Create(NumberType type, const void* value) {
  const TypeInfo info = InfoFor(type);
  if (!value || info.kind == Kind::kInvalid) return nullptr;
  if (info.kind == Kind::kFloat32) {
    float f;
    std::memcpy(&f, value, sizeof f);
    return CreateReal(f, type);
  }
  if (info.kind == Kind::kFloat64) {
    double d;
    std::memcpy(&d, value, sizeof d);
    return CreateReal(d, type);
  }
  std::int64_t v = 0;
  switch (info.bits) {
    case 8:
      v = info.kind == Kind::kSigned ? *static_cast<const std::int8_t*>(value)
                                     : *static_cast<const std::uint8_t*>(value);
      break;
    case 16:
      v = *static_cast<const std::int16_t*>(value);
      break;
    case 32:
      v = *static_cast<const std::int32_t*>(value);
      break;
    default:
      v = *static_cast<const std::int64_t*>(value);
  }
  return CreateInteger(v, type);
}

// This and CreateReal hand over to each other when the type is of the other's kind. The kind does
// not change on the way, so the exchange ends after one step.
Ref<Number> Number::CreateInteger(std::int64_t value, NumberType type) {
  const TypeInfo info = InfoFor(type);
  if (info.kind == Kind::kInvalid) return nullptr;
  if (info.kind == Kind::kFloat32 || info.kind == Kind::kFloat64)
    return CreateReal(static_cast<double>(value), type);
  return Ref<Number>::Adopt(new Number(type, false, value, 0));
}

Ref<Number> Number::CreateReal(double value, NumberType type) {
  const TypeInfo info = InfoFor(type);
  if (info.kind != Kind::kFloat32 && info.kind != Kind::kFloat64) {
    // An integer type takes a real number only when it is whole: 3.0 is stored as the integer 3,
    // while 2.5 gives null.
    auto exact = ExactInteger(value);
    if (!exact) return nullptr;
    return CreateInteger(*exact, type);
  }
  // Rounds to float precision at once, so reading the number back as a float later is exact.
  if (info.kind == Kind::kFloat32) value = static_cast<float>(value);
  return Ref<Number>::Adopt(new Number(type, true, 0, value));
}

// Converts without loss or returns false, and leaves *out untouched in that case. A caller that
// can live with rounding has to do it itself.
bool Number::getValue(NumberType type, void* out) const {
  const TypeInfo info = InfoFor(type);
  if (!out || info.kind == Kind::kInvalid) return false;
  if (info.kind == Kind::kFloat32 || info.kind == Kind::kFloat64) {
    double d;
    if (isFloat_) {
      d = d_;
    } else {
      auto exact = ExactDouble(i_);
      if (!exact) return false;
      d = *exact;
    }
    if (info.kind == Kind::kFloat64) {
      std::memcpy(out, &d, sizeof d);
      return true;
    }
    const float f = static_cast<float>(d);
    // A double that changes when narrowed is refused, such as 0.1. NaN is let through by name
    // because it compares unequal even to itself.
    if (static_cast<double>(f) != d && !std::isnan(d)) return false;
    std::memcpy(out, &f, sizeof f);
    return true;
  }
  std::int64_t v;
  if (isFloat_) {
    auto exact = ExactInteger(d_);
    if (!exact) return false;
    v = *exact;
  } else {
    v = i_;
  }
  // A number holding 300 fails here for an 8-bit type instead of being cut down.
  if (!IntegerFits(v, info)) return false;
  StoreInteger(v, info, out);
  return true;
}

// Empty when the number is not a whole value in range, such as 2.5.
std::optional<std::int64_t> Number::int64Value() const {
  std::int64_t v;
  if (!getValue(kCFNumberSInt64Type, &v)) return std::nullopt;
  return v;
}

std::optional<std::int32_t> Number::int32Value() const {
  std::int32_t v;
  if (!getValue(kCFNumberSInt32Type, &v)) return std::nullopt;
  return v;
}

std::optional<double> Number::doubleValue() const {
  double v;
  if (!getValue(kCFNumberFloat64Type, &v)) return std::nullopt;
  return v;
}

bool Number::equals(const Object& other) const {
  const auto& o = static_cast<const Number&>(other);
  if (!isFloat_ && !o.isFloat_) return i_ == o.i_;
  if (isFloat_ && o.isFloat_) return d_ == o.d_;
  // With one integer and one real, the real is converted, not the integer: turning 2^53 + 1 into a
  // double would make it equal to 2^53. The integer 1 and the real 1.0 are equal.
  const double d = isFloat_ ? d_ : o.d_;
  const std::int64_t i = isFloat_ ? o.i_ : i_;
  auto exact = ExactInteger(d);
  return exact && *exact == i;
}

std::string Number::description() const {
  return isFloat_ ? FormatShortest(d_) : std::to_string(i_);
}

// ---- booleans

const Boolean* Boolean::Get(bool value) {
  // Each value is one shared object, created on the first call. Get therefore works during another
  // file's static initialisation, when the constants below may not be set yet.
  static const Boolean* const kTrue = new Boolean(true);
  static const Boolean* const kFalse = new Boolean(false);
  return value ? kTrue : kFalse;
}

const Boolean* const kCFBooleanTrue = Boolean::Get(true);
const Boolean* const kCFBooleanFalse = Boolean::Get(false);

// ---- data, dates, UUIDs

Ref<Data> Data::Create(std::span<const std::uint8_t> bytes) {
  return Ref<Data>::Adopt(new Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

bool Data::equals(const Object& other) const {
  return bytes_ == static_cast<const Data&>(other).bytes_;
}

std::string Data::description() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "<";
  // Shows up to 32 bytes; longer data gets 64 hex digits and "...".
  const std::size_t shown = std::min<std::size_t>(bytes_.size(), 32);
  for (std::size_t i = 0; i < shown; ++i) {
    s += kHex[bytes_[i] >> 4];
    s += kHex[bytes_[i] & 15];
  }
  if (shown < bytes_.size()) s += "...";
  return s + ">";
}

Ref<MutableData> MutableData::Create(std::span<const std::uint8_t> bytes) {
  return Ref<MutableData>::Adopt(
      new MutableData(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
}

Ref<Date> Date::Create(CFAbsoluteTime time) {
  return Ref<Date>::Adopt(new Date(time));
}

bool Date::equals(const Object& other) const {
  return time_ == static_cast<const Date&>(other).time_;
}

std::string Date::description() const {
  // floor rounds times before 1970 down as well: half a second before it becomes -1 and prints as
  // 1969-12-31T23:59:59Z.
  const double unix = std::floor(time_ + kCFAbsoluteTimeIntervalSince1970);
  // Written as a negated range so that NaN fails it too. The limit also keeps the year to eight
  // digits, which fits buf.
  if (!(unix > -1e15 && unix < 1e15)) return "invalid date";
  const std::time_t t = static_cast<std::time_t>(unix);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

Ref<UUID> UUID::CreateFromString(std::string_view text) {
  // 32 hex digits and 4 hyphens. With the length and the hyphen places fixed, the loop fills all
  // 16 bytes or returns null.
  if (text.size() != 36) return nullptr;
  CFUUIDBytes bytes{};
  int n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return nullptr;
      continue;
    }
    const char c = text[i];
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      return nullptr;
    }
    // n counts hex digits, and two go into each byte: for "1F" the byte is first 0x01, then 0x01
    // << 4 | 0x0F = 0x1F. This relies on the bytes starting at zero.
    bytes.byte[n / 2] = static_cast<std::uint8_t>(bytes.byte[n / 2] << 4 | v);
    ++n;
  }
  return CreateFromBytes(bytes);
}

Ref<UUID> UUID::CreateFromBytes(const CFUUIDBytes& bytes) {
  return Ref<UUID>::Adopt(new UUID(bytes));
}

bool UUID::equals(const Object& other) const {
  return std::memcmp(bytes_.byte, static_cast<const UUID&>(other).bytes_.byte, 16) == 0;
}

std::string UUID::description() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits, the form
    // CreateFromString reads. Letters come out in upper case whatever the input had.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[bytes_.byte[i] >> 4];
    s += kHex[bytes_.byte[i] & 15];
  }
  return s;
}

// ---- arrays

Ref<Array> Array::Create(std::initializer_list<const Object*> values) {
  auto array = Ref<Array>::Adopt(new Array());
  // Nulls are skipped, so the array can be shorter than the list. The mutable methods refuse null
  // as well, which lets description call each item without a test.
  for (const Object* v : values)
    if (v) array->items_.push_back(Ref<const Object>::Retained(v));
  return array;
}

// The result is borrowed; it may be freed once the array drops or replaces the item.
const Object* Array::at(CFIndex index) const {
  if (index < 0 || index >= count()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

bool Array::equals(const Object& other) const {
  const auto& o = static_cast<const Array&>(other);
  if (items_.size() != o.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!Equal(items_[i].get(), o.items_[i].get())) return false;
  return true;
}

std::string Array::description() const {
  std::string s = "(";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) s += ", ";
    s += items_[i]->description();
  }
  return s + ")";
}

// A shallow copy: the new array retains the same items, so a change to a mutable item shows in
// both. DeepCopy separates them.
Ref<MutableArray> Array::mutableCopy() const {
  auto copy = MutableArray::Create();
  copy->items_ = items_;
  return copy;
}

Ref<MutableArray> MutableArray::Create() {
  return Ref<MutableArray>::Adopt(new MutableArray());
}

bool MutableArray::append(const Object* value) {
  if (!value) return false;
  items_.push_back(Ref<const Object>::Retained(value));
  return true;
}

bool MutableArray::insert(CFIndex index, const Object* value) {
  // An index equal to count() is allowed and appends; set and remove need an existing item.
  if (!value || index < 0 || index > count()) return false;
  items_.insert(items_.begin() + index, Ref<const Object>::Retained(value));
  return true;
}

bool MutableArray::set(CFIndex index, const Object* value) {
  if (!value || index < 0 || index >= count()) return false;
  // The new value is retained before the old one is released, so storing the item that is already
  // there does not free it.
  items_[static_cast<std::size_t>(index)] = Ref<const Object>::Retained(value);
  return true;
}

bool MutableArray::remove(CFIndex index) {
  if (index < 0 || index >= count()) return false;
  items_.erase(items_.begin() + index);
  return true;
}

// ---- dictionaries

const Object* Dictionary::get(std::string_view key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second.get();
}

bool Dictionary::equals(const Object& other) const {
  const auto& o = static_cast<const Dictionary&>(other);
  // With equal sizes and unique keys, looking up one side's keys in the other is enough. A missing
  // key gives null, which is not equal to a stored value.
  if (items_.size() != o.items_.size()) return false;
  for (const auto& [key, value] : items_)
    if (!Equal(value.get(), o.get(key))) return false;
  return true;
}

std::string Dictionary::description() const {
  std::string s = "{";
  bool first = true;
  for (const auto& [key, value] : items_) {
    if (!first) s += "; ";
    first = false;
    s += key + " = " + value->description();
  }
  return s + "}";
}

// Shallow, as for arrays: keys are copied and values shared.
Ref<MutableDictionary> Dictionary::mutableCopy() const {
  auto copy = MutableDictionary::Create();
  copy->items_ = items_;
  return copy;
}

Ref<MutableDictionary> MutableDictionary::Create() {
  return Ref<MutableDictionary>::Adopt(new MutableDictionary());
}

bool MutableDictionary::set(std::string_view key, const Object* value) {
  // Null is refused, so a null from get means that the key is absent.
  if (!value) return false;
  auto it = items_.find(key);
  if (it != items_.end()) {
    it->second = Ref<const Object>::Retained(value);
  } else {
    items_.emplace(std::string(key), Ref<const Object>::Retained(value));
  }
  return true;
}

bool MutableDictionary::remove(std::string_view key) {
  auto it = items_.find(key);
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

// ---- deep copies

Ref<Object> DeepCopy(const Object* value, bool mutableAll) {
  if (!value) return nullptr;
  // With mutableAll, containers, strings and data come out mutable at every level; without it they
  // come out immutable. Other kinds, such as numbers and dates, are shared in both cases.
  switch (value->typeID()) {
    case TypeID::Array: {
      auto source = static_cast<const Array*>(value);
      Ref<Array> copy =
          mutableAll ? Ref<Array>(MutableArray::Create()) : Ref<Array>::Adopt(new Array());
      // Each item goes through DeepCopy itself, so nested containers are rebuilt too, and the copy
      // takes over the reference returned.
      for (const auto& item : source->items_)
        copy->items_.push_back(Ref<const Object>(DeepCopy(item.get(), mutableAll)));
      return copy;
    }
    case TypeID::Dictionary: {
      auto source = static_cast<const Dictionary*>(value);
      Ref<Dictionary> copy = mutableAll ? Ref<Dictionary>(MutableDictionary::Create())
                                        : Ref<Dictionary>::Adopt(new Dictionary());
      for (const auto& [key, item] : source->items_)
        copy->items_.emplace(key, Ref<const Object>(DeepCopy(item.get(), mutableAll)));
      return copy;
    }
    case TypeID::String:
      if (mutableAll) return MutableString::Create(static_cast<const String*>(value)->view());
      // An immutable string needs no copy and is shared by the retain at the end.
      if (value->isMutable()) return String::Create(static_cast<const String*>(value)->view());
      break;
    case TypeID::Data:
      if (mutableAll) return MutableData::Create(static_cast<const Data*>(value)->bytes());
      if (value->isMutable()) return Data::Create(static_cast<const Data*>(value)->bytes());
      break;
    default:
      break;
  }
  // Returns the same object with one more reference. The const_cast only fits the return type; the
  // object must still not be changed through it, since the source holds it too.
  return Ref<Object>::Retained(const_cast<Object*>(value));
}

}  // namespace cf
