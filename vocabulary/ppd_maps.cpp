// The choice maps of the PPD main keywords. Lookups take the first matching row, so the
// order of rows that share a value decides which keyword a value writes.
#include <cstring>

#include "vocabulary/ppd_bridge.h"

// Translates between the choice keywords of a PPD file and the numbers a print ticket stores. Two
// levels of constant tables do it: a main keyword such as Duplex selects a choice map, and that
// map pairs each choice with its number. PPDChoiceMapForKeyword takes the first step; the returned
// map is then walked row by row, by choice or by number, until the null choice. A number has a
// meaning only together with its main keyword, since the maps reuse the same small numbers.
const PPDChoiceMap BannerPageMap[] = {{"True", 1}, {"False", 0}, {nullptr, 0}};
// A const array at namespace scope is private to its file by default. The extern declarations in
// ppd_bridge.h are what let other files link to these maps, so a new map needs one there too.
const PPDChoiceMap RequestOffsetMap[] = {{"EndOfSet", 1}, {"None", 0}, {nullptr, 0}};
// False is 1 and True is 2 here, while BannerPageMap and PPDOutputOptionMap use 0 and 1. The
// number 1 thus means True for JCLBanner but False for this keyword, and a plain bool cannot stand
// in for it.
const PPDChoiceMap JCLTrueGrayGraphicsMap[] = {{"False", 1}, {"True", 2}, {nullptr, 0}};
const PPDChoiceMap JCLTrueGrayImagesMap[] = {{"False", 1}, {"True", 2}, {nullptr, 0}};
// The sign gives the direction and the size gives the step: Lighten3 is -3, Darken3 is 3. Code
// that must tell Lighten1 from an unknown choice needs the overload of
// PPDGetTicketValueForChoiceOrDefault that reports a PPDChoiceLookup.
const PPDChoiceMap LightenDarkenMap[] = {{"Lighten5", -5}, {"Lighten4", -4}, {"Lighten3", -3},
                                         {"Lighten2", -2}, {"Lighten1", -1}, {"Normal", 0},
                                         {"Darken1", 1},   {"Darken2", 2},   {"Darken3", 3},
                                         {"Darken4", 4},   {"Darken5", 5},   {nullptr, 0}};
// Row order is not numeric: Buff stands first and is 7. Each number occurs once, so a choice
// written from a number reads back as that number.
const PPDChoiceMap MediaColorMap[] = {
    {"Buff", 7},     {"Blue", 2},     {"Clear", 6},     {"Gray", 12},        {"Green", 4},
    {"Ivory", 11},   {"Orange", 13},  {"Other", 14},    {"Pink", 5},         {"Red", 9},
    {"White", 1},    {"Yellow", 3},   {"Goldenrod", 8}, {"Unspecified", 22}, {"Custom1", 15},
    {"Custom2", 16}, {"Custom3", 17}, {"Custom4", 18},  {"Custom5", 19},     {"Custom6", 20},
    {"Custom7", 21}, {nullptr, 0}};
// CardStock stands in two rows. Reading that choice gives 12, from the earlier row, while the
// later row lets the number 43 find a choice to write; a ticket set from 43 therefore reads back
// as 12. Swapping the two rows would change what CardStock reads as. Custom1 to Custom7 are 15 to
// 21 as in MediaColorMap, but Other is 22 here and 14 there.
const PPDChoiceMap MediaTypeMap[] = {{"SystemDefault", 23},
                                     {"Transparency", 2},
                                     {"Labels", 9},
                                     {"Punched", 11},
                                     {"Recycled", 10},
                                     {"PrePrinted", 3},
                                     {"Bond", 13},
                                     {"Letterhead", 14},
                                     {"TabStock", 24},
                                     {"Envelopes", 8},
                                     {"Other", 22},
                                     {"Custom1", 15},
                                     {"Custom2", 16},
                                     {"Custom3", 17},
                                     {"Custom4", 18},
                                     {"Custom5", 19},
                                     {"Custom6", 20},
                                     {"Custom7", 21},
                                     {"Standard", 1},
                                     {"CardStock", 12},
                                     {"Archive", 45},
                                     {"CardStock2", 26},
                                     {"CardStock", 43},
                                     {"HeavyweightLabels", 25},
                                     {"ExtraHeavyweight", 27},
                                     {"ExtraHeavyweight2", 28},
                                     {"LightGlossy", 29},
                                     {"LightGlossy2", 30},
                                     {"LightGlossyF", 44},
                                     {"HeavyGlossy", 31},
                                     {"HeavyGlossy2", 32},
                                     {"HeavyTabStock", 33},
                                     {"Unspecified", 34},
                                     {"ExtraHeavyPlus", 35},
                                     {"ExtraHeavyPlus2", 36},
                                     {"ExtraHeavyGlossy", 37},
                                     {"ExtraHeavyGlossy2", 38},
                                     {"ExtraHeavyLabels", 39},
                                     {"Rough", 40},
                                     {"Standard2", 41},
                                     {"Light", 42},
                                     {nullptr, 0}};
// DuplexNoTumble turns the sheet on the long edge, DuplexTumble on the short edge. One-sided
// printing is 1, not 0, so a test for nonzero does not detect duplex.
const PPDChoiceMap PPDDuplexMap[] = {
    {"None", 1}, {"DuplexNoTumble", 2}, {"DuplexTumble", 3}, {nullptr, 0}};
const PPDChoiceMap JCLPrintQualityMap[] = {
    {"TonerSaver", 1},  {"Standard", 2},       {"Enhanced", 3}, {"HighSpeed", 4},
    {"HighQuality", 5}, {"HighResolution", 6}, {nullptr, 0}};
const PPDChoiceMap OBRGBColorSpaceMap[] = {
    {"OmbrelRGB", 1}, {"sRGB", 2}, {"AppleRGB", 3}, {"AdobeRGB", 4}, {nullptr, 0}};
const PPDChoiceMap OBCMYKColorSpaceMap[] = {{"SNAP", 1},       {"SWOP", 2},       {"EuroScale", 3},
                                            {"Commercial", 4}, {"JapanColor", 5}, {nullptr, 0}};
// None is 5 here, but 1 in the duplex, fold, punch, staple and slip-sheet maps, 0 in
// RequestOffsetMap and 2 in DraftModeMap, so no single number means None everywhere.
const PPDChoiceMap JCLColorCorrectionMap[] = {{"Auto", 1},       {"sRGB", 2}, {"BlackWhite", 3},
                                              {"PressMatch", 4}, {"None", 5}, {"Standard", 6},
                                              {nullptr, 0}};
// Choices are text, so 815 is a keyword and not a number. Custom is an ordinary row: 75 says only
// that the size is custom and carries no dimensions.
const PPDChoiceMap PageSizeMap[] = {{"Letter", 1},
                                    {"Legal", 2},
                                    {"Tabloid", 3},
                                    {"A4", 4},
                                    {"A3", 5},
                                    {"FanFoldGermanLegal", 16},
                                    {"Officio", 78},
                                    {"Statement", 17},
                                    {"A5", 18},
                                    {"A6", 40},
                                    {"Executive", 21},
                                    {"B5", 6},
                                    {"A4Cover", 7},
                                    {"9x11", 8},
                                    {"B4", 14},
                                    {"5x7", 41},
                                    {"B6", 42},
                                    {"8x10", 10},
                                    {"4x6Pcard", 43},
                                    {"EnvMonarch", 44},
                                    {"Env9", 77},
                                    {"Env10", 45},
                                    {"EnvDL", 46},
                                    {"EnvC5", 20},
                                    {"JISB5", 55},
                                    {"JISB4", 56},
                                    {"JISB6", 57},
                                    {"SpanishFolio", 22},
                                    {"EnvC4", 58},
                                    {"4x6", 59},
                                    {"100x148Postcard", 60},
                                    {"148x200Postcard", 61},
                                    {"TabloidExtra", 11},
                                    {"12x19", 71},
                                    {"13x19", 66},
                                    {"SRA3", 15},
                                    {"220x330", 24},
                                    {"815", 23},
                                    {"16K", 29},
                                    {"EnvB5", 73},
                                    {"EnvC6", 74},
                                    {"OB11x15", 63},
                                    {"EnvChou3", 69},
                                    {"5p5x7", 76},
                                    {"OB6x9", 62},
                                    {"Custom", 75},
                                    {nullptr, 0}};
// Several bins share a number, and the first of them is the one written: 2 gives Top and not
// TopTray, 5 gives Upper and not Center or Bottom. A choice can change its name on a round trip:
// Bottom reads as 5, and 5 is written as Upper. PrinterDefault is the lowest 32-bit number, so
// these numbers cannot serve as array indexes.
const PPDChoiceMap OutputBinMap[] = {{"Auto", 1},
                                     {"Side", 3},
                                     {"Top", 2},
                                     {"TopTray", 2},
                                     {"Stacker", 4},
                                     {"Upper", 5},
                                     {"Lower", 6},
                                     {"Booklet", 7},
                                     {"Middle", 11},
                                     {"Middle2", 15},
                                     {"PrinterDefault", INT32_MIN},
                                     {"Center", 5},
                                     {"Bottom", 5},
                                     {"EnvFolder", 13},
                                     {"SBM", 14},
                                     {nullptr, 0}};
const PPDChoiceMap OBFoldMap[] = {
    {"None", 1},          {"C", 19},   {"Z", 20}, {"ZFoldHalfSheet", 36}, {"BiFold", 43},
    {"BiFoldStaple", 53}, {nullptr, 0}};
const PPDChoiceMap OBPunchMap[] = {{"None", 1},       {"HolePunch", 2},  {"2HolePunch", 3},
                                   {"3HolePunch", 4}, {"4HolePunch", 5}, {nullptr, 0}};
// Finishing numbers overlap between the maps: 5 is SinglePortrait here and 4HolePunch in
// OBPunchMap.
const PPDChoiceMap OBStapleMap[] = {{"None", 1},
                                    {"SinglePortrait", 5},
                                    {"DualLandscape", 10},
                                    {"MultipleStaples", 54},
                                    {nullptr, 0}};
const PPDChoiceMap DraftModeMap[] = {{"None", 2}, {"Draft", 1}, {nullptr, 0}};
const PPDChoiceMap PPDOutputOptionMap[] = {{"True", 1}, {"False", 0}, {nullptr, 0}};
// The numbers do not follow the resolution: 300x300dpi is 1 and 200x100dpi is 6. Compare them for
// equality only.
const PPDChoiceMap PPDResolutionMap[] = {
    {"200x100dpi", 6},  {"200x200dpi", 5},   {"300x300dpi", 1},   {"600x600dpi", 2},
    {"1200x600dpi", 3}, {"1200x1200dpi", 4}, {"1800x1800dpi", 7}, {nullptr, 0}};
const PPDChoiceMap ColorModeMap[] = {{"Grayscale", 1}, {"Color", 2}, {nullptr, 0}};
// Auto is 0, the same number the closing row carries, so a walk has to stop at the null choice and
// not at a zero value.
const PPDChoiceMap InputSlotMap[] = {{"Auto", 0},  {"Tray1", 1},    {"Tray2", 2},
                                     {"Tray3", 3}, {"Tray4", 4},    {"Tray5", 5},
                                     {"Tray6", 6}, {"Bypass", 100}, {nullptr, 0}};
const PPDChoiceMap FeedEdgeMap[] = {{"LongEdge", 1}, {"ShortEdge", 2}, {nullptr, 0}};
const PPDChoiceMap SlipSheetMap[] = {{"None", 1}, {"Blank", 2}, {"Printed", 3}, {nullptr, 0}};

// Four keywords share InputSlotMap and two share MediaTypeMap, so a change to either map also
// reaches the cover or slip sheets. Keywords stand without the asterisk they have in a PPD file. A
// new row belongs above the null one, because the search stops there.
const PPDMainKeywordMapRow MainKeywordMap[] = {
    {"JCLBanner", BannerPageMap},
    {"Jog", RequestOffsetMap},
    {"JCLTrueGrayGraphics", JCLTrueGrayGraphicsMap},
    {"JCLTrueGrayImages", JCLTrueGrayImagesMap},
    {"OBImageQuality", LightenDarkenMap},
    {"MediaColor", MediaColorMap},
    {"MediaType", MediaTypeMap},
    {"Duplex", PPDDuplexMap},
    {"OBOutputMode", JCLPrintQualityMap},
    {"OBRGBColorSpace", OBRGBColorSpaceMap},
    {"OBCMYKColorSpace", OBCMYKColorSpaceMap},
    {"OBColorCorrection", JCLColorCorrectionMap},
    {"PageSize", PageSizeMap},
    {"OutputBin", OutputBinMap},
    {"OBFold", OBFoldMap},
    {"OBPunch", OBPunchMap},
    {"StapleLocation", OBStapleMap},
    {"OBEconomode", DraftModeMap},
    {"OBOutputOption", PPDOutputOptionMap},
    {"Resolution", PPDResolutionMap},
    {"OBColorMode", ColorModeMap},
    {"InputSlot", InputSlotMap},
    {"OBFeedEdge", FeedEdgeMap},
    {"OBFrontCoverSheet", InputSlotMap},
    {"OBBackCoverSheet", InputSlotMap},
    {"OBSlipSheetPrint", SlipSheetMap},
    {"OBSlipSheetSource", InputSlotMap},
    {"OBSlipSheetType", MediaTypeMap},
    {nullptr, nullptr},
};

// Searches linearly with an exact, case-sensitive comparison: Duplex finds PPDDuplexMap, duplex
// finds nothing.
const PPDChoiceMap* PPDChoiceMapForKeyword(const char* mainKeyword) {
  // strcmp must not be given a null pointer.
  if (!mainKeyword) return nullptr;
  for (const PPDMainKeywordMapRow* row = MainKeywordMap; row->keyword; ++row)
    if (std::strcmp(row->keyword, mainKeyword) == 0) return row->map;
  return nullptr;
}
