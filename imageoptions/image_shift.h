// The image-shift options of a range of pages, and their ticket form.
#pragma once

#include <cstdint>

#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"
#include "shell/ticket_access.h"
#include "vocabulary/job_context.h"

// Keys of the ticket form.
inline constexpr char kImageShiftOptionKey[] = "Option";
inline constexpr char kImageShiftInchesKey[] = "Inches";
inline constexpr char kImageShiftFullPrecisionKey[] = "FullPrecision";
inline constexpr char kImageShiftX1Key[] = "X1";
inline constexpr char kImageShiftY1Key[] = "Y1";
inline constexpr char kImageShiftX2Key[] = "X2";
inline constexpr char kImageShiftY2Key[] = "Y2";

// A plain record; ImageShiftInitialize gives it its starting values.
struct IS_Options {
  std::uint8_t valid = 0;  // 1 once initialised or read
  // Two words kept with the record but never stored in its ticket form.
  std::int32_t reserved1 = 0;
  std::int32_t reserved2 = 0;
  std::int32_t shiftOption = kUnsetValue;  // unset: the range has no image shift
  std::int32_t inches = 1;  // 1: values in hundredths of an inch; 0: tenths of a millimetre
  std::int32_t x1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y1 = 0;
  std::int32_t y2 = 0;
};

// The dialog side of the image-shift options: the bundle and the record it edits (both
// borrowed), and three words of its own.
struct ImageShiftContext {
  const cf::Bundle* bundle = nullptr;
  IS_Options* options = nullptr;
  std::int32_t words[3] = {0, 0, 0};
};

// Marks options valid with no option chosen, inch units and zero shifts; the context
// keeps bundle and options and clears its words. Either of context and options may be
// null.
void ImageShiftInitialize(const cf::Bundle* bundle, ImageShiftContext* context,
                          IS_Options* options);

// Reads a ticket form into options (which becomes valid). Missing entries give no option,
// inch units and zero shifts; a null form reads as an empty one; null options do nothing.
// Full-precision values (hundredths of a millimetre) are turned back into the record's
// units, inch values to the nearest integer; a value that does not fit reads as 0.
void ImageShiftSetOptionsFromTicket(IS_Options* options, const cf::Dictionary* form);

// The ticket form of options: a new dictionary owned by the caller, always in full
// precision. Null when options is null, not valid, or has no option chosen. The context
// is not used.
cf::Ref<cf::MutableDictionary> ImageShiftCreateTicketFromOptions(const IS_Options* options,
                                                                 JobContext context);
