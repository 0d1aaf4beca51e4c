#include "platform/cf/locale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ulocdata.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <optional>

namespace cf {
namespace {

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
  if (id.empty() || id == "C" || id == "POSIX") id = "en_US";
  Locale locale;
  const icu::Locale icuLocale(id.c_str());
  locale.identifier = icuLocale.getName();
  locale.language = icuLocale.getLanguage();
  if (locale.language.empty()) locale.language = "en";

  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(icuLocale, status);
  locale.decimalSeparator = ".";
  if (U_SUCCESS(status)) {
    std::string sep;
    symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(sep);
    if (!sep.empty()) locale.decimalSeparator = sep;
  }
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
