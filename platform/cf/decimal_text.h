// Decimal number text as a user types it or a number formatter writes it, read exactly
// into a fixed-point integer: no floating point on the way, so every text that names a
// value with the given decimals reads back as that value.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cf/locale.h"

namespace cf {

enum class DecimalTextResult {
  kValue,       // *value holds the number
  kOutOfRange,  // the number does not fit 32 bits once scaled; *value holds the limit
  kMalformed,   // not a number; *value is unchanged
};

// Reads text as value × 10^decimals, truncated toward zero (digits past decimals are
// dropped): with 2 decimals "8.5" and "8,50" (German) read 850 and "-0.559" reads -55.
// The form: an optional minus sign (ASCII or the locale's own), digits (ASCII or the
// locale's), grouping separators of the locale only between two digits before the
// decimal separator, at most one decimal separator, at least one digit. Nothing else,
// no spaces. decimals outside 0 to 9 count as the nearest of them.
DecimalTextResult ParseScaledDecimal(std::string_view text, int decimals, const Locale& locale,
                                     std::int32_t* value);

}  // namespace cf
