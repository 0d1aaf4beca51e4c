/*
 * Builds the locale record from an identifier with ICU's number symbols and measurement data, and
 * keeps one current record for the process. The first CurrentLocale call fills it from the
 * environment, and later calls return the same record, so a changed environment variable shows
 * only after SetCurrentLocale with an empty identifier.
 */
#include "platform/cf/locale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <optional>

namespace cf {
namespace {

// A variable that is set but empty counts as unset, and the next one is tried.
std::string FromEnvironment() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "en_US";
}

Locale Make(std::string id) {
  // "de_DE.UTF-8@euro" -> "de_DE"
  const auto cut = id.find_first_of(".@");
  if (cut != std::string::npos) id.resize(cut);
  // Runs after the cut, so "C.UTF-8" is recognised as "C" too.
  if (id.empty() || id == "C" || id == "POSIX") id = "en_US";
  Locale locale;
  const icu::Locale icuLocale(id.c_str());
  locale.identifier = icuLocale.getName();
  locale.language = icuLocale.getLanguage();
  if (locale.language.empty()) locale.language = "en";

  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(icuLocale, status);
  // Plain defaults come first, so the record is usable when ICU fails or has no text for a symbol.
  // The grouping separator has none and then stays empty.
  locale.decimalSeparator = ".";
  locale.minusSign = "-";
  for (int d = 0; d < 10; ++d) locale.digits[d] = std::string(1, static_cast<char>('0' + d));
  if (U_SUCCESS(status)) {
    auto symbol = [&](icu::DecimalFormatSymbols::ENumberFormatSymbol which, std::string* out) {
      std::string text;
      symbols.getSymbol(which).toUTF8String(text);
      if (!text.empty()) *out = text;
    };
    symbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, &locale.decimalSeparator);
    symbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, &locale.groupingSeparator);
    symbol(icu::DecimalFormatSymbols::kMinusSignSymbol, &locale.minusSign);
    symbol(icu::DecimalFormatSymbols::kZeroDigitSymbol, &locale.digits[0]);
    // ICU numbers the zero digit's symbol apart from those for one to nine, hence the table.
    static constexpr icu::DecimalFormatSymbols::ENumberFormatSymbol kDigits[] = {
        icu::DecimalFormatSymbols::kOneDigitSymbol,   icu::DecimalFormatSymbols::kTwoDigitSymbol,
        icu::DecimalFormatSymbols::kThreeDigitSymbol, icu::DecimalFormatSymbols::kFourDigitSymbol,
        icu::DecimalFormatSymbols::kFiveDigitSymbol,  icu::DecimalFormatSymbols::kSixDigitSymbol,
        icu::DecimalFormatSymbols::kSevenDigitSymbol, icu::DecimalFormatSymbols::kEightDigitSymbol,
        icu::DecimalFormatSymbols::kNineDigitSymbol};
    for (int d = 1; d < 10; ++d) symbol(kDigits[d - 1], &locale.digits[d]);
  }
  // ICU calls do nothing when handed a status that already holds an error, so an earlier failure
  // must be cleared.
  status = U_ZERO_ERROR;
  const UMeasurementSystem system =
      ulocdata_getMeasurementSystem(locale.identifier.c_str(), &status);
  locale.measurementSystem = "Metric";
  if (U_SUCCESS(status)) {
    if (system == UMS_US) locale.measurementSystem = "U.S.";
    if (system == UMS_UK) locale.measurementSystem = "U.K.";
  }
  return locale;
}

// A static inside a function is built on first use, so it is ready even during another file's
// static initialisation.
std::optional<Locale>& Current() {
  static std::optional<Locale> current;
  return current;
}

}  // namespace

const Locale& CurrentLocale() {
  auto& current = Current();
  if (!current) current = Make(FromEnvironment());
  return *current;
}

void SetCurrentLocale(std::string_view identifier) {
  Current() = Make(identifier.empty() ? FromEnvironment() : std::string(identifier));
}

}  // namespace cf
