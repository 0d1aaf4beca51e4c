/*
 * Turns number text into a scaled 32-bit integer with integer arithmetic alone. Small helpers
 * consume the text from the front: sign, whole part, then fraction, and anything left over makes
 * it malformed. Digits gather in a 64-bit magnitude that sticks at a cap. The 32-bit limits are
 * applied only at the end, so malformed text is reported as malformed even when its digits are
 * already too large.
 */
#include "platform/cf/decimal_text.h"

#include <algorithm>
#include <limits>

namespace cf {

namespace {

bool TakePrefix(std::string_view* text, std::string_view prefix) {
  // An empty locale string must not match, or it would count as found without consuming anything.
  if (prefix.empty() || !text->starts_with(prefix)) return false;
  text->remove_prefix(prefix.size());
  return true;
}

// The digit at the start of *text (ASCII or the locale's), consumed; -1 for none.
int TakeDigit(std::string_view* text, const Locale& locale) {
  if (!text->empty() && (*text)[0] >= '0' && (*text)[0] <= '9') {
    const int d = (*text)[0] - '0';
    text->remove_prefix(1);
    return d;
  }
  for (int d = 0; d < 10; ++d)
    if (TakePrefix(text, locale.digits[d])) return d;
  return -1;
}

}  // namespace

DecimalTextResult ParseScaledDecimal(std::string_view text, int decimals, const Locale& locale,
                                     std::int32_t* value) {
  decimals = std::clamp(decimals, 0, 9);
  // Past this magnitude the number saturates whatever follows; small enough that one
  // more digit never overflows 64 bits.
  constexpr std::int64_t kCap = std::int64_t{1} << 40;
  const bool negative = TakePrefix(&text, "-") || TakePrefix(&text, locale.minusSign);
  std::int64_t magnitude = 0;
  bool big = false, anyDigit = false, lastWasDigit = false;
  auto add = [&](int d) {
    magnitude = magnitude * 10 + d;
    if (magnitude > kCap) {
      big = true;
      magnitude = kCap;
    }
  };
  // The whole part, with grouping between digits.
  while (!text.empty()) {
    const int d = TakeDigit(&text, locale);
    if (d >= 0) {
      add(d);
      anyDigit = lastWasDigit = true;
      continue;
    }
    if (lastWasDigit && TakePrefix(&text, locale.groupingSeparator)) {
      lastWasDigit = false;
      // Looks ahead on a copy, so the digit stays for the next pass. With a comma as separator
      // "1,234" goes on, while "1," and "1,,2" are malformed.
      std::string_view peek = text;
      if (TakeDigit(&peek, locale) < 0) return DecimalTextResult::kMalformed;
      continue;
    }
    break;
  }
  int fraction = 0;
  if (TakePrefix(&text, locale.decimalSeparator)) {
    while (!text.empty()) {
      const int d = TakeDigit(&text, locale);
      if (d < 0) break;
      anyDigit = true;
      // Surplus digits are still consumed, so they are dropped rather than left over as malformed
      // text.
      if (fraction < decimals) {
        add(d);
        ++fraction;
      }
    }
  }
  if (!text.empty() || !anyDigit) return DecimalTextResult::kMalformed;
  // With 2 decimals "8.5" has gathered 85 so far, and one zero makes it 850.
  for (; fraction < decimals; ++fraction) add(0);
  // The negative side reaches one further, 2147483648, which fits only because the value is
  // widened before it is negated.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  if (!value)
    return big || magnitude > limit ? DecimalTextResult::kOutOfRange : DecimalTextResult::kValue;
  if (big || magnitude > limit) {
    *value = negative ? std::numeric_limits<std::int32_t>::min()
                      : std::numeric_limits<std::int32_t>::max();
    return DecimalTextResult::kOutOfRange;
  }
  *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return DecimalTextResult::kValue;
}

}  // namespace cf
