// printf-style string formats with %@ for objects, as localised texts use them.
//
// Arguments are typed, so a format that does not match its arguments (a strings table
// is outside input) can never read the wrong memory: a missing argument formats as
// nothing, a mismatched one is converted sensibly. Numbers always use a full stop.
// Supported: flags "-+ 0#", width and precision (digits or *), positions ("%2$@"),
// length modifiers hh h l ll q z, and the conversions @ d i u x X o c C s S f F e E g G %.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/cf/values.h"

namespace cf {

class FormatArg {
 public:
  FormatArg(const Object* object) : v_(object) {}
  template <class T>
  FormatArg(const Ref<T>& object) : v_(static_cast<const Object*>(object.get())) {}
  FormatArg(int v) : v_(std::int64_t{v}) {}
  FormatArg(long v) : v_(std::int64_t{v}) {}
  FormatArg(long long v) : v_(std::int64_t{v}) {}
  FormatArg(unsigned v) : v_(std::int64_t{v}) {}
  FormatArg(unsigned long v) : v_(static_cast<std::int64_t>(v)) {}
  FormatArg(char v) : v_(std::int64_t{static_cast<unsigned char>(v)}) {}
  FormatArg(double v) : v_(v) {}
  FormatArg(const char* v) : v_(v ? std::string_view(v) : std::string_view("(null)")) {}
  FormatArg(std::string_view v) : v_(v) {}
  FormatArg(const std::string& v) : v_(std::string_view(v)) {}

  using Value = std::variant<const Object*, std::int64_t, double, std::string_view>;
  const Value& value() const { return v_; }

 private:
  Value v_;
};

// The formatted text (UTF-8).
std::string FormatString(std::string_view format, std::initializer_list<FormatArg> args);
// The formatted text as a new string; null if the result is not valid UTF-8.
Ref<String> StringCreateWithFormat(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace cf
