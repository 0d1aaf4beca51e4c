// The font panel of the watermark editor: every font the system has, by name, and a size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/fourcc.h"
#include "watermark/watermark_data.h"

inline constexpr char kFontPanelNib[] = "FontPanel";
inline constexpr char kFontPanelWindow[] = "FontPanel";
inline constexpr OSType kFontPanelSignature = FourCC("OFpn");
inline constexpr std::int32_t kFontPanelFontPopupID = 2;
inline constexpr std::int32_t kFontPanelSizeFieldID = 4;
inline constexpr std::int32_t kFontPanelSizeArrowsID = 5;

struct InstalledFont {
  std::string name;            // as the user sees it ("DejaVu Sans Bold")
  std::string postScriptName;  // empty for a font that has none
};

// Every font fontconfig knows, once per PostScript name, sorted by name with digit runs
// compared as numbers ("Font 2" before "Font 10"). The list is made again from the start
// when the set of fonts changes while it is made.
std::vector<InstalledFont> CopyInstalledFonts();
// The order of that sort: below, at or above 0.
int CompareFontNames(std::string_view a, std::string_view b);

// The font panel (window "FontPanel" of layout "FontPanel") showing record's font and
// size. OK sets fontName (to the chosen font's PostScript name, unless it has none) and
// fontSize; Cancel changes nothing. *result (may be null) is 1 for OK, 2 for Cancel.
// paramErr for a null record; the layout's error; else the modal loop's error.
[[nodiscard]] OSStatus RunModalFontPanelDialog(const cf::Bundle* bundle, WatermarkData* record,
                                               std::int16_t* result = nullptr);
