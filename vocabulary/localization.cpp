/*
 * Looks up bundle texts, fills in their arguments and puts them on controls and windows, formats
 * scaled integers for the user's locale, and fits controls to their content. The three setters
 * share one path: lookup, format, assign. Fitting measures the control's present content, so a
 * text has to be set before SetControlBestRect is called.
 */
#include "vocabulary/localization.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

#include "platform/cf/locale.h"
#include "platform/toolkit/best_size.h"
#include "vocabulary/setting_maps.h"

std::string LocalizedText(const cf::Bundle* bundle, const char* key) {
  if (!bundle || !key) return kStringNotFound;
  auto text = bundle->copyLocalizedString(key, kStringNotFound, "Localizable");
  return text ? text->str() : std::string(kStringNotFound);
}

std::string FormatLocalizedText(const cf::Bundle* bundle, const char* key,
                                std::initializer_list<cf::FormatArg> args) {
  // A missing key is not an error here: the fallback text itself becomes the format.
  return cf::FormatString(LocalizedText(bundle, key), args);
}

void SetLocalizedStaticText(const cf::Bundle* bundle, const char* key, toolkit::View* text,
                            std::initializer_list<cf::FormatArg> args) {
  // Checked here although LocalizedText copes with null, so that the target keeps its old text and
  // doesn't show the fallback.
  if (!bundle || !key || !text) return;
  text->setText(FormatLocalizedText(bundle, key, args));
  text->redraw();
}

void SetLocalizedControlTitle(const cf::Bundle* bundle, const char* key, toolkit::View* control,
                              std::initializer_list<cf::FormatArg> args) {
  if (!bundle || !key || !control) return;
  control->setTitle(FormatLocalizedText(bundle, key, args));
}

void SetLocalizedWindowTitle(const cf::Bundle* bundle, const char* key, toolkit::Window* window,
                             std::initializer_list<cf::FormatArg> args) {
  if (!bundle || !key || !window) return;
  window->setTitle(FormatLocalizedText(bundle, key, args));
}

cf::Ref<cf::String> CreateLocalizedCFStringFromNumberWithDecimals(std::int32_t value,
                                                                  int decimals) {
  if (decimals < 0 || decimals > 9) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(cf::CurrentLocale().identifier.c_str());
  std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !formatter) return nullptr;
  formatter->setMinimumFractionDigits(decimals);
  icu::UnicodeString text;
  // Whole numbers skip the float path below, which can't hold every integer above 16777216
  // exactly.
  if (decimals == 0) {
    formatter->format(static_cast<int32_t>(value), text);
  } else {
    // Through single precision, as the controls keep the value; the quotient is rounded
    // to single precision again before it is shown.
    const float single = static_cast<float>(value);
    const auto scaled = static_cast<float>(static_cast<double>(single) / std::pow(10.0, decimals));
    // At least three digits are allowed, so 25 with 1 decimal reads "2.5" while rounding hides
    // float residue: 254 with 2 becomes about 2.53999996 and still shows as 2.54.
    formatter->setMaximumFractionDigits(std::max(decimals, 3));
    formatter->format(static_cast<double>(scaled), text);
  }
  std::string utf8;
  text.toUTF8String(utf8);
  return cf::String::Create(utf8);
}

OSStatus SetControlBestRect(toolkit::View* control, std::uint32_t flags, std::int32_t* hShift,
                            std::int32_t* vShift) {
  if (!control) return noErr;
  toolkit::Rect best;
  // Without a measurement the control and both shifts stay as they are, and the caller still gets
  // noErr.
  if (toolkit::GetBestControlRect(control, &best) != noErr) return noErr;
  const toolkit::Rect old = control->bounds();
  // Whole points, as the platform's rectangles hold them.
  const auto ox = static_cast<std::int32_t>(std::lround(old.x));
  const auto oy = static_cast<std::int32_t>(std::lround(old.y));
  const auto ow = static_cast<std::int32_t>(std::lround(old.width));
  const auto oh = static_cast<std::int32_t>(std::lround(old.height));
  auto bw = static_cast<std::int32_t>(std::lround(best.width));
  auto bh = static_cast<std::int32_t>(std::lround(best.height));

  // The horizontal case comes first because wrapping may raise bh, which the vertical case then
  // uses.
  std::int32_t x = ox, w = bw;
  switch (flags & (kBestRectKeepLeft | kBestRectKeepRight)) {
    case kBestRectKeepLeft:
      break;
    // The right edge holds: x 100, width 50 and best width 80 give x = 100 + 50 - 80 = 70.
    case kBestRectKeepRight:
      x = ox + ow - bw;
      break;
    // The height grows in proportion to the excess width: best size 150 by 16 in a width of 100
    // adds 16 * 150 / 100 = 24, making 40. The 64-bit product avoids overflow.
    case kBestRectKeepLeft | kBestRectKeepRight:
      // Both edges stay; a text wider than the control wraps onto more lines.
      if (bw > ow && ow > 0)
        bh += static_cast<std::int32_t>(static_cast<std::int64_t>(bh) * bw / ow);
      w = ow;
      break;
    // The centre holds: x 100, width 50 and best width 80 give x = 100 - 15 = 85.
    default:
      x = ox + (ow - bw) / 2;
      break;
  }
  std::int32_t y = oy, h = bh;
  switch (flags & (kBestRectKeepTop | kBestRectKeepBottom)) {
    case kBestRectKeepTop:
      break;
    case kBestRectKeepBottom:
      y = oy + oh - bh;
      break;
    // The old height wins here, even over one raised by wrapping.
    case kBestRectKeepTop | kBestRectKeepBottom:
      h = oh;
      break;
    default:
      y = oy + (oh - bh) / 2;
      break;
  }
  // Passing the same variable for each control of a row pushes later ones along: a shift of 10
  // moves this control by 10, and if it widens by 30 the next one moves by 40.
  if (hShift) {
    x += *hShift;
    *hShift += w - ow;
  }
  if (vShift) {
    y += *vShift;
    *vShift += h - oh;
  }
  control->setBounds({static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                      static_cast<double>(h)});
  return noErr;
}
