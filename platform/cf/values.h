// Leaf values of property lists: strings, numbers, booleans, data, dates, UUIDs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/object.h"

namespace cf {

// Text in UTF-8. Immutable unless made as a MutableString.
class String : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::String;
  // A new string; null when text is not valid UTF-8.
  static Ref<String> Create(std::string_view utf8);
  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  std::string description() const override { return text_; }

  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Length in UTF-16 code units, as the platform counts characters.
  std::size_t length() const;

 protected:
  explicit String(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

class MutableString final : public String {
 public:
  // A new mutable string; null when text is not valid UTF-8.
  static Ref<MutableString> Create(std::string_view utf8 = {});
  bool isMutable() const override { return true; }
  // Replaces or extends the text; false (and no change) for invalid UTF-8.
  bool assign(std::string_view utf8);
  bool append(std::string_view utf8);

 private:
  using String::String;
};

// True when bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool IsValidUTF8(std::string_view bytes);
// How many bytes from the start are well-formed UTF-8: bytes.size() when all are, else
// the offset where the first sequence that is not well-formed starts.
std::size_t ValidUTF8Length(std::string_view bytes);
// Appends the code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void AppendUTF8(std::string& out, std::uint32_t codePoint);
// The length of UTF-8 text in UTF-16 code units, the unit in which the platform counts
// characters: one per code point, two outside the basic plane. Meant for well-formed
// text; stray bytes never make the count exceed the number of bytes.
std::size_t UTF16Length(std::string_view utf8);

// Number types of the platform; a number remembers the type it was made with.
enum NumberType : std::int32_t {
  kCFNumberSInt8Type = 1,
  kCFNumberSInt16Type = 2,
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberFloat32Type = 5,
  kCFNumberFloat64Type = 6,
  kCFNumberCharType = 7,
  kCFNumberShortType = 8,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
  kCFNumberLongLongType = 11,
  kCFNumberFloatType = 12,
  kCFNumberDoubleType = 13,
  kCFNumberCFIndexType = 14,  // signed, pointer width
  kCFNumberNSIntegerType = 15,
  kCFNumberCGFloatType = 16,
};

using CFIndex = long;
static_assert(sizeof(CFIndex) == sizeof(void*), "the index type is pointer-wide");

class Number final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Number;
  // A number of the given type read from *value (which must point at that C type);
  // null for an unknown type or a null pointer.
  static Ref<Number> Create(NumberType type, const void* value);
  static Ref<Number> CreateInteger(std::int64_t value, NumberType type = kCFNumberSInt64Type);
  static Ref<Number> CreateReal(double value, NumberType type = kCFNumberFloat64Type);

  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  std::string description() const override;

  NumberType type() const { return type_; }
  bool isFloat() const { return isFloat_; }
  // Stores the value converted to type in *out (a pointer to that C type) only when the
  // conversion loses nothing; returns whether it did.
  bool getValue(NumberType type, void* out) const;
  // Typed forms of getValue: empty unless the value converts without loss.
  std::optional<std::int64_t> int64Value() const;
  std::optional<std::int32_t> int32Value() const;
  std::optional<double> doubleValue() const;

 private:
  Number(NumberType type, bool isFloat, std::int64_t i, double d)
      : type_(type), isFloat_(isFloat), i_(i), d_(d) {}
  NumberType type_;
  bool isFloat_;
  std::int64_t i_;
  double d_;
};

// The two boolean objects; they are never freed.
class Boolean final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Boolean;
  TypeID typeID() const override { return kTypeID; }
  std::string description() const override { return value_ ? "true" : "false"; }
  bool value() const { return value_; }
  // The shared true or false object. Borrowed; always valid.
  static const Boolean* Get(bool value);

 private:
  explicit Boolean(bool value) : value_(value) { immortal_ = true; }
  bool value_;
};
extern const Boolean* const kCFBooleanTrue;
extern const Boolean* const kCFBooleanFalse;
// True only for the true object; anything else (null included) reads as false.
inline bool IsTrue(const Object* object) {
  return object == kCFBooleanTrue;
}

class Data : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Data;
  static Ref<Data> Create(std::span<const std::uint8_t> bytes);
  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  std::string description() const override;
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 protected:
  explicit Data(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::vector<std::uint8_t> bytes_;
};

class MutableData final : public Data {
 public:
  static Ref<MutableData> Create(std::span<const std::uint8_t> bytes = {});
  bool isMutable() const override { return true; }
  // The bytes themselves, to append to or change in place.
  std::vector<std::uint8_t>& mutableBytes() { return bytes_; }

 private:
  using Data::Data;
};

// Seconds since 00:00:00 UTC on 1 January 2001.
using CFAbsoluteTime = double;
inline constexpr double kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

class Date final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Date;
  static Ref<Date> Create(CFAbsoluteTime time);
  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  std::string description() const override;
  CFAbsoluteTime absoluteTime() const { return time_; }

 private:
  explicit Date(CFAbsoluteTime time) : time_(time) {}
  CFAbsoluteTime time_;
};

struct CFUUIDBytes {
  std::uint8_t byte[16];
};

class UUID final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::UUID;
  // From the form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (either case); null otherwise.
  static Ref<UUID> CreateFromString(std::string_view text);
  static Ref<UUID> CreateFromBytes(const CFUUIDBytes& bytes);
  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  // The upper-case text form.
  std::string description() const override;
  const CFUUIDBytes& bytes() const { return bytes_; }

 private:
  explicit UUID(const CFUUIDBytes& bytes) : bytes_(bytes) {}
  CFUUIDBytes bytes_;
};

}  // namespace cf
