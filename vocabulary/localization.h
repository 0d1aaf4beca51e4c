// Localised texts with format arguments, fixed-point number texts in the user's locale,
// and sizing controls to their localised text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/cf/format.h"
#include "platform/toolkit/view.h"

// The key's text in the bundle's "Localizable" table, "STRING NOT FOUND" when it lacks
// the key or bundle is null. A null key gives "STRING NOT FOUND".
std::string LocalizedText(const cf::Bundle* bundle, const char* key);
// That text used as a format with args. A placeholder without an argument formats as
// nothing, and one of another kind is converted, so a translation never reads past the
// arguments it was given.
std::string FormatLocalizedText(const cf::Bundle* bundle, const char* key,
                                std::initializer_list<cf::FormatArg> args);

// Set a static text's text (and redraw it), a button's or box's title, or a window's
// title to the formatted text of key. Nothing happens with a null bundle, key or target.
void SetLocalizedStaticText(const cf::Bundle* bundle, const char* key, toolkit::View* text,
                            std::initializer_list<cf::FormatArg> args = {});
void SetLocalizedControlTitle(const cf::Bundle* bundle, const char* key, toolkit::View* control,
                              std::initializer_list<cf::FormatArg> args = {});
void SetLocalizedWindowTitle(const cf::Bundle* bundle, const char* key, toolkit::Window* window,
                             std::initializer_list<cf::FormatArg> args = {});

// value / 10^decimals as text of the current locale (decimal style, at least decimals
// fraction digits): 254 with 2 reads "2.54" in English and "2,54" in German. The value
// passes through single precision as the spin controls keep it. Returns a new string;
// null when the locale has no number formatter or decimals is outside 0 to 9.
cf::Ref<cf::String> CreateLocalizedCFStringFromNumberWithDecimals(std::int32_t value, int decimals);

// Placement flags of SetControlBestRect.
inline constexpr std::uint32_t kBestRectKeepLeft = 1;
inline constexpr std::uint32_t kBestRectKeepRight = 2;
inline constexpr std::uint32_t kBestRectKeepTop = 4;
inline constexpr std::uint32_t kBestRectKeepBottom = 8;

// Resizes control to the toolkit's best size for its content and places it by flags:
// an edge kept per flag, both edges kept (a text wider than the control wraps and grows
// in height), or centred on the old centre without either. When given, the new bounds
// move first by *hShift / *vShift, which then grow by the change of width / height.
// Returns 0, also for a null control.
[[nodiscard]] OSStatus SetControlBestRect(toolkit::View* control, std::uint32_t flags,
                                          std::int32_t* hShift, std::int32_t* vShift);
