// Any bytes as number text typed into a spin field: reading never fails or overflows, a
// number out of range gives a limit, and a value read back from its plain decimal form
// is the same value.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cf/decimal_text.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const cf::Locale& LocaleOf(int which) {
  static const std::array<cf::Locale, 3> locales = [] {
    std::array<cf::Locale, 3> made;
    const char* ids[] = {"en_US", "de_DE", "ar_EG"};
    for (int i = 0; i < 3; ++i) {
      cf::SetCurrentLocale(ids[i]);
      made[i] = cf::CurrentLocale();
    }
    return made;
  }();
  return locales[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int decimals = data[0] % 11 - 1;  // -1 to 9: out of range too
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (int which = 0; which < 3; ++which) {
    const cf::Locale& locale = LocaleOf(which);
    std::int32_t value = 12345;
    const cf::DecimalTextResult r = cf::ParseScaledDecimal(text, decimals, locale, &value);
    if (r == cf::DecimalTextResult::kMalformed) {
      Check(value == 12345);
      continue;
    }
    if (r == cf::DecimalTextResult::kOutOfRange) {
      Check(value == INT32_MAX || value == INT32_MIN);
      continue;
    }
    Check(!text.empty());
    // The plain form of the value, with the locale's separator, reads back the same.
    const int d = decimals < 0 ? 0 : decimals;
    std::int64_t scale = 1;
    for (int i = 0; i < d; ++i) scale *= 10;
    const std::int64_t v = value, whole = (v < 0 ? -v : v) / scale, part = (v < 0 ? -v : v) % scale;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", d, static_cast<long long>(part));
    std::string plain = (v < 0 ? "-" : "") + std::to_string(whole);
    if (d > 0) plain += locale.decimalSeparator + digits;
    std::int32_t back = 0;
    Check(cf::ParseScaledDecimal(plain, decimals, locale, &back) == cf::DecimalTextResult::kValue);
    Check(back == value);
  }
  return 0;
}
