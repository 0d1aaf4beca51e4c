/*
 * Converts image-shift options between a plain record and a ticket dictionary. The record holds
 * integers in hundredths of an inch or tenths of a millimetre, while the dictionary written here
 * holds hundredths of a millimetre and carries a flag that says so. Reading settles the unit
 * first, because the conversion of the four shifts depends on it, and it accepts forms without the
 * flag too. The number helpers make the two directions inverse to each other for values that fit.
 */
#include "imageoptions/image_shift.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kHundredthsOfMillimetrePerHundredthOfInch = 25.4;
constexpr long kHundredthsOfMillimetrePerTenthOfMillimetre = 10;

// Stored full-precision values may exceed 32 bits (an inch value times 25.4), so they are
// read at index width.
long ReadValue(const cf::Dictionary* form, std::string_view key) {
  long value = 0;
  GetCFIndexFromCFDictionary(form, key, &value);
  return value;
}

// A value out of range becomes 0 instead of being clamped or wrapped: 3000000000 reads as no
// shift.
std::int32_t FitOrZero(long value) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(value);
}

// Inch values are rounded because the stored value was itself rounded: 33 is stored as 838 (from
// 838.2), and 838 / 25.4 = 32.99 gives 33 again, where truncation would give 32. Metric division
// drops the remainder, so 2549 gives 254.
std::int32_t FromFullPrecision(long value, bool inches) {
  if (inches)
    return FitOrZero(
        std::lround(static_cast<double>(value) / kHundredthsOfMillimetrePerHundredthOfInch));
  return FitOrZero(value / kHundredthsOfMillimetrePerTenthOfMillimetre);
}

long ToFullPrecision(std::int32_t value, bool inches) {
  if (inches) return std::lround(value * kHundredthsOfMillimetrePerHundredthOfInch);
  return value * kHundredthsOfMillimetrePerTenthOfMillimetre;
}

}  // namespace

void ImageShiftInitialize(const cf::Bundle* bundle, ImageShiftContext* context,
                          IS_Options* options) {
  if (context) {
    context->bundle = bundle;
    context->options = options;
    context->words[0] = context->words[1] = context->words[2] = 0;
  }
  if (options) {
    options->valid = 1;
    options->reserved1 = 1;
    options->reserved2 = kUnsetValue;
    options->shiftOption = kUnsetValue;
    options->inches = 1;
    options->x1 = options->x2 = options->y1 = options->y2 = 0;
  }
}

void ImageShiftSetOptionsFromTicket(IS_Options* options, const cf::Dictionary* form) {
  if (!options) return;
  options->shiftOption = kUnsetValue;
  GetCFIndexFromCFDictionary(form, kImageShiftOptionKey, &options->shiftOption);

  options->inches = 1;
  // A number equal to 0 selects millimetres; a missing entry or one that is no number leaves
  // inches.
  if (auto units = form ? form->get<cf::Number>(kImageShiftInchesKey) : nullptr) {
    auto value = units->doubleValue();
    if (value && *value == 0) options->inches = 0;
  }
  const bool inches = options->inches != 0;

  const long x1 = ReadValue(form, kImageShiftX1Key), y1 = ReadValue(form, kImageShiftY1Key);
  const long x2 = ReadValue(form, kImageShiftX2Key), y2 = ReadValue(form, kImageShiftY2Key);
  if (form && cf::IsTrue(form->get(kImageShiftFullPrecisionKey))) {
    options->x1 = FromFullPrecision(x1, inches);
    options->y1 = FromFullPrecision(y1, inches);
    options->x2 = FromFullPrecision(x2, inches);
    options->y2 = FromFullPrecision(y2, inches);
  } else {
    // Older forms hold the values in the record's own units.
    options->x1 = FitOrZero(x1);
    options->y1 = FitOrZero(y1);
    options->x2 = FitOrZero(x2);
    options->y2 = FitOrZero(y2);
  }
  options->valid = 1;
}

cf::Ref<cf::MutableDictionary> ImageShiftCreateTicketFromOptions(const IS_Options* options,
                                                                 JobContext /*context*/) {
  if (!options || !options->valid || options->shiftOption == kUnsetValue) return nullptr;
  auto form = cf::MutableDictionary::Create();
  if (!form) return nullptr;
  const bool inches = options->inches != 0;
  WriteTicketValue(form.get(), kImageShiftOptionKey, options->shiftOption);
  WriteTicketValue(form.get(), kImageShiftInchesKey, inches ? 1 : 0);
  // Without this flag the reader would take the values as record units, and one inch, stored as
  // 2540, would come back as 2540 instead of 100.
  form->set(kImageShiftFullPrecisionKey, cf::kCFBooleanTrue);
  WriteTicketValue(form.get(), kImageShiftX1Key, ToFullPrecision(options->x1, inches));
  WriteTicketValue(form.get(), kImageShiftY1Key, ToFullPrecision(options->y1, inches));
  WriteTicketValue(form.get(), kImageShiftX2Key, ToFullPrecision(options->x2, inches));
  WriteTicketValue(form.get(), kImageShiftY2Key, ToFullPrecision(options->y2, inches));
  return form;
}
