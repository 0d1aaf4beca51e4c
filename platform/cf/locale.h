// The user's locale: language, decimal separator and measurement system.
//
// It comes from the environment (LC_ALL, then LC_NUMERIC, then LANG; "C" and "POSIX"
// mean U.S. English) and can be set by tests.
#pragma once

#include <string>
#include <string_view>

namespace cf {

struct Locale {
  std::string identifier;         // ICU form, such as "de_DE"
  std::string language;           // such as "de"
  std::string decimalSeparator;   // such as ","
  std::string groupingSeparator;  // such as "." (de) or "," (en); may be empty
  std::string minusSign;          // "-", or the locale's own sign (U+2212 ...)
  std::string digits[10];         // the locale's digits zero to nine, as it writes them
  std::string measurementSystem;  // "Metric", "U.S." or "U.K."
};

// The current locale. Borrowed; valid until the next SetCurrentLocale.
const Locale& CurrentLocale();

// Makes identifier (such as "de_DE" or "en_US.UTF-8") the current locale; an empty
// identifier goes back to the environment's.
void SetCurrentLocale(std::string_view identifier);

}  // namespace cf
