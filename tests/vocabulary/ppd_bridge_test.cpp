/*
 * Checks the path from a PPD's choice keywords through the choice maps to numeric ticket values,
 * menu items and the ticket's PPD dictionary, and back. MainKeywordMap leads from a keyword to its
 * PPDChoiceMap; reading turns a choice into a value, and writing takes the first row with that
 * value. Missing printers, options and choices are tested for what they leave unchanged, with 77
 * or an extra menu item as the marker. PPDGetCurrent keeps the opened file between calls, so
 * PPDCloseCurrent must come before another printer can be seen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/vocabulary/ppd_test_support.h"
#include "vocabulary/ppd_bridge.h"

namespace {

using ppd_testing::CurrentSession;
using ppd_testing::DiagnosticCapture;
using ppd_testing::InlinePPDFile;
using ppd_testing::OpenSample;
using ppd_testing::SamplePPD;

constexpr char kFull[] = "ombrel-md4410-full.ppd";

// The texts and reference values of a menu's items.
struct Row {
  std::string text;
  std::int32_t value;
  bool operator==(const Row&) const = default;
};
// Menu items count from 1, not 0. The cast gives negative values back their sign, so that Lighten
// 1 compares as -1.
std::vector<Row> Rows(const toolkit::Menu& menu) {
  std::vector<Row> rows;
  for (std::uint16_t i = 1; i <= menu.count(); ++i)
    rows.push_back({menu.itemText(i), static_cast<std::int32_t>(menu.itemRefCon(i))});
  return rows;
}
// GoogleTest finds this by argument-dependent lookup and prints a failed row as {text, value}
// instead of its raw bytes.
void PrintTo(const Row& row, std::ostream* os) {
  *os << "{" << row.text << ", " << row.value << "}";
}

// Keeps a null string apart from an empty one in comparisons and avoids dereferencing it.
std::string Str(const cf::Ref<cf::String>& s) {
  return s ? s->str() : "(null)";
}

// A print-settings ticket that already holds a PPD dictionary with these choices.
std::unique_ptr<print::Ticket> TicketWith(
    std::initializer_list<std::pair<const char*, const char*>> choices) {
  // An empty list of choices still stores a dictionary. That matters, because PPDSetCurrentChoice
  // leaves a ticket without one alone.
  auto ticket = std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType);
  auto dict = cf::MutableDictionary::Create();
  for (auto [keyword, choice] : choices) dict->set(keyword, cf::String::Create(choice).get());
  EXPECT_EQ(ticket->setPPDDict("test", dict.get(), false), noErr);
  return ticket;
}

// The maps carry no length, so loops over them depend on an end row with a null choice. The 24
// maps listed here compare with 28 keywords because InputSlot's choices also serve both cover
// sheets and the slip sheet source, and MediaType's serve the slip sheet type.
TEST(PPDMaps, TablesHaveTheirRowsAndEndMarkers) {
  struct Case {
    const PPDChoiceMap* map;
    int rows;
  };
  const Case cases[] = {
      {BannerPageMap, 2},        {RequestOffsetMap, 2},    {JCLTrueGrayGraphicsMap, 2},
      {JCLTrueGrayImagesMap, 2}, {LightenDarkenMap, 11},   {MediaColorMap, 21},
      {MediaTypeMap, 41},        {PPDDuplexMap, 3},        {JCLPrintQualityMap, 6},
      {OBRGBColorSpaceMap, 4},   {OBCMYKColorSpaceMap, 5}, {JCLColorCorrectionMap, 6},
      {PageSizeMap, 46},         {OutputBinMap, 15},       {OBFoldMap, 6},
      {OBPunchMap, 5},           {OBStapleMap, 4},         {DraftModeMap, 2},
      {PPDOutputOptionMap, 2},   {PPDResolutionMap, 7},    {ColorModeMap, 2},
      {InputSlotMap, 8},         {FeedEdgeMap, 2},         {SlipSheetMap, 3},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    int rows = 0;
    for (const PPDChoiceMap* row = cases[i].map; row->choice; ++row) ++rows;
    EXPECT_EQ(rows, cases[i].rows);
  }
  int keywords = 0;
  for (const PPDMainKeywordMapRow* row = MainKeywordMap; row->keyword; ++row) {
    ++keywords;
    EXPECT_NE(row->map, nullptr) << row->keyword;
  }
  EXPECT_EQ(keywords, 28);
}

// "choice value, choice value, ..." of a choice map, in table order.
std::string Describe(const PPDChoiceMap* map) {
  std::string out;
  for (const PPDChoiceMap* row = map; row && row->choice; ++row) {
    if (!out.empty()) out += ", ";
    out += std::string(row->choice) + " " + std::to_string(row->value);
  }
  return out;
}

// Every main keyword with every row of its choice map, in order: these keywords are what
// the driver receives, and the order decides which keyword a shared value writes.
TEST(PPDMaps, EveryKeywordHasTheChoicesOfItsVocabulary) {
  const std::string inputSlot =
      "Auto 0, Tray1 1, Tray2 2, Tray3 3, Tray4 4, Tray5 5, Tray6 6, Bypass 100";
  // CardStock stands here twice, with 12 and with 43, so both values are written as the same
  // keyword.
  const std::string mediaType =
      "SystemDefault 23, Transparency 2, Labels 9, Punched 11, Recycled 10, PrePrinted 3, "
      "Bond 13, Letterhead 14, TabStock 24, Envelopes 8, Other 22, Custom1 15, Custom2 16, "
      "Custom3 17, Custom4 18, Custom5 19, Custom6 20, Custom7 21, Standard 1, CardStock 12, "
      "Archive 45, CardStock2 26, CardStock 43, HeavyweightLabels 25, ExtraHeavyweight 27, "
      "ExtraHeavyweight2 28, LightGlossy 29, LightGlossy2 30, LightGlossyF 44, HeavyGlossy 31, "
      "HeavyGlossy2 32, HeavyTabStock 33, Unspecified 34, ExtraHeavyPlus 35, "
      "ExtraHeavyPlus2 36, ExtraHeavyGlossy 37, ExtraHeavyGlossy2 38, ExtraHeavyLabels 39, "
      "Rough 40, Standard2 41, Light 42";
  struct Case {
    const char* keyword;
    std::string choices;
  };
  const Case cases[] = {
      {"JCLBanner", "True 1, False 0"},
      {"Jog", "EndOfSet 1, None 0"},
      {"JCLTrueGrayGraphics", "False 1, True 2"},
      {"JCLTrueGrayImages", "False 1, True 2"},
      {"OBImageQuality",
       "Lighten5 -5, Lighten4 -4, Lighten3 -3, Lighten2 -2, Lighten1 -1, Normal 0, Darken1 1, "
       "Darken2 2, Darken3 3, Darken4 4, Darken5 5"},
      {"MediaColor",
       "Buff 7, Blue 2, Clear 6, Gray 12, Green 4, Ivory 11, Orange 13, Other 14, Pink 5, "
       "Red 9, White 1, Yellow 3, Goldenrod 8, Unspecified 22, Custom1 15, Custom2 16, "
       "Custom3 17, Custom4 18, Custom5 19, Custom6 20, Custom7 21"},
      {"MediaType", mediaType},
      {"Duplex", "None 1, DuplexNoTumble 2, DuplexTumble 3"},
      {"OBOutputMode",
       "TonerSaver 1, Standard 2, Enhanced 3, HighSpeed 4, HighQuality 5, HighResolution 6"},
      {"OBRGBColorSpace", "OmbrelRGB 1, sRGB 2, AppleRGB 3, AdobeRGB 4"},
      {"OBCMYKColorSpace", "SNAP 1, SWOP 2, EuroScale 3, Commercial 4, JapanColor 5"},
      {"OBColorCorrection", "Auto 1, sRGB 2, BlackWhite 3, PressMatch 4, None 5, Standard 6"},
      {"PageSize",
       "Letter 1, Legal 2, Tabloid 3, A4 4, A3 5, FanFoldGermanLegal 16, Officio 78, "
       "Statement 17, A5 18, A6 40, Executive 21, B5 6, A4Cover 7, 9x11 8, B4 14, 5x7 41, "
       "B6 42, 8x10 10, 4x6Pcard 43, EnvMonarch 44, Env9 77, Env10 45, EnvDL 46, EnvC5 20, "
       "JISB5 55, JISB4 56, JISB6 57, SpanishFolio 22, EnvC4 58, 4x6 59, "
       "100x148Postcard 60, 148x200Postcard 61, TabloidExtra 11, 12x19 71, 13x19 66, "
       "SRA3 15, 220x330 24, 815 23, 16K 29, EnvB5 73, EnvC6 74, OB11x15 63, EnvChou3 69, "
       "5p5x7 76, OB6x9 62, Custom 75"},
      {"OutputBin",
       "Auto 1, Side 3, Top 2, TopTray 2, Stacker 4, Upper 5, Lower 6, Booklet 7, Middle 11, "
       "Middle2 15, PrinterDefault -2147483648, Center 5, Bottom 5, EnvFolder 13, SBM 14"},
      {"OBFold", "None 1, C 19, Z 20, ZFoldHalfSheet 36, BiFold 43, BiFoldStaple 53"},
      {"OBPunch", "None 1, HolePunch 2, 2HolePunch 3, 3HolePunch 4, 4HolePunch 5"},
      {"StapleLocation", "None 1, SinglePortrait 5, DualLandscape 10, MultipleStaples 54"},
      {"OBEconomode", "None 2, Draft 1"},
      {"OBOutputOption", "True 1, False 0"},
      {"Resolution",
       "200x100dpi 6, 200x200dpi 5, 300x300dpi 1, 600x600dpi 2, 1200x600dpi 3, "
       "1200x1200dpi 4, 1800x1800dpi 7"},
      {"OBColorMode", "Grayscale 1, Color 2"},
      {"InputSlot", inputSlot},
      {"OBFeedEdge", "LongEdge 1, ShortEdge 2"},
      {"OBFrontCoverSheet", inputSlot},
      {"OBBackCoverSheet", inputSlot},
      {"OBSlipSheetPrint", "None 1, Blank 2, Printed 3"},
      {"OBSlipSheetSource", inputSlot},
      {"OBSlipSheetType", mediaType},
  };
  // Walks the table in step with the cases, so a row added, dropped or moved fails at its keyword.
  // The lookup by keyword must return the very table in the row, not an equal copy, because the
  // pointers are compared.
  const PPDMainKeywordMapRow* row = MainKeywordMap;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    ASSERT_NE(row->keyword, nullptr) << "MainKeywordMap ends early";
    EXPECT_STREQ(row->keyword, c.keyword) << "MainKeywordMap's order";
    EXPECT_EQ(Describe(row->map), c.choices);
    EXPECT_EQ(PPDChoiceMapForKeyword(c.keyword), row->map);
    ++row;
  }
  EXPECT_EQ(row->keyword, nullptr) << "MainKeywordMap has more rows";
}

// Choices may share a value, and then the table order decides. In OutputBin, Upper, Center and
// Bottom all have 5 and the search stops at Upper, so a choice read as Center is written back as
// Upper.
TEST(PPDMaps, ChoiceForTicketValueTakesTheFirstRow) {
  struct Case {
    const char* keyword;
    std::int32_t value;
    const char* choice;  // null: no choice
  };
  const Case cases[] = {
      {"OutputBin", 2, "Top"},    // not "TopTray"
      {"OutputBin", 5, "Upper"},  // not "Center" or "Bottom"
      {"OutputBin", INT32_MIN, "PrinterDefault"},
      {"InputSlot", 0, "Auto"},  // 0 is an ordinary value
      {"OBFrontCoverSheet", 100, "Bypass"},
      {"OBSlipSheetSource", 3, "Tray3"},
      {"MediaType", 12, "CardStock"},
      {"OBSlipSheetType", 43, "CardStock"},
      {"OBImageQuality", -5, "Lighten5"},
      {"PageSize", 75, "Custom"},
      {"OutputBin", 99, nullptr},
      {"OutputBin", kPPDNoValue, nullptr},
      {"PageRegion", 1, nullptr},  // no map for it
      {nullptr, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword ? c.keyword : "(null)") + " " + std::to_string(c.value));
    const char* choice = PPDChoiceForTicketValue(c.keyword, c.value);
    if (c.choice)
      EXPECT_STREQ(choice, c.choice);
    else
      EXPECT_EQ(choice, nullptr);
  }
}

// The null answers before the first real path are not kept: the open after them works without a
// close. A successful open is kept, so the change to the second printer shows only after
// PPDCloseCurrent, as the nickname proves.
TEST(PPDCurrent, OpensTheSessionPrintersFileOnceUntilClosed) {
  {
    CurrentSession current;  // no printer chosen
    EXPECT_EQ(PPDGetCurrent(), nullptr);
    current.setPrinter("");
    EXPECT_EQ(PPDGetCurrent(), nullptr);
    current.setPrinter(SamplePPD(kFull));
    ppd_file_t* ppd = PPDGetCurrent();
    ASSERT_NE(ppd, nullptr);
    EXPECT_STREQ(ppd->manufacturer, "Ombrel");
    // Cached: another printer is not seen until the PPD is closed.
    current.setPrinter(SamplePPD("ombrel-md4410.ppd"));
    EXPECT_EQ(PPDGetCurrent(), ppd);
    // The pointer must not be used after this, so it is fetched again below.
    PPDCloseCurrent();
    ppd = PPDGetCurrent();
    ASSERT_NE(ppd, nullptr);
    EXPECT_STREQ(ppd->nickname, "Ombrel MD4410");
    PPDCloseCurrent();
    PPDCloseCurrent();  // closing twice is harmless
  }
  EXPECT_EQ(PPDGetCurrent(), nullptr) << "no print session";
}

TEST(PPDCurrent, APathThatDoesNotFitIsRefusedNotCut) {
  CurrentSession current;
  // The same file through padding "./" components, to exactly the limit and one past.
  const std::string file = SamplePPD(kFull);
  const std::size_t slash = file.rfind('/');
  // Builds a path of exactly the asked length that still names the same file: "./" pairs first,
  // then one more slash if a byte is left over. With a 20-byte directory, a 10-byte name and a
  // length of 35, two pairs give 34 and the slash gives 35. The length must be at least that of
  // the sample's own path, since the subtraction is unsigned.
  auto padded = [&](std::size_t length) {
    std::string path = file.substr(0, slash + 1);
    const std::string name = file.substr(slash + 1);
    while (path.size() + name.size() + 2 <= length) path += "./";
    path += std::string(length - path.size() - name.size(), '/');
    return path + name;
  };
  const std::string fits = padded(kPPDMaxPathBytes);
  ASSERT_EQ(fits.size(), kPPDMaxPathBytes);
  current.setPrinter(fits);
  EXPECT_NE(PPDGetCurrent(), nullptr);
  // Without this close the next PPDGetCurrent would answer with the cached file and not look at
  // the longer path.
  PPDCloseCurrent();

  const std::string tooLong = padded(kPPDMaxPathBytes + 1);
  ASSERT_EQ(tooLong.size(), kPPDMaxPathBytes + 1);
  current.setPrinter(tooLong);
  EXPECT_EQ(PPDGetCurrent(), nullptr);
}

// A printer whose file is missing, empty or not a PPD: no PPD, and every function answers
// as it does without one.
TEST(PPDCurrent, BadFilesGiveNoPPDAndNeutralAnswers) {
  testing_support::TempDir dir;
  testing_support::WriteText(dir / "empty.ppd", "");
  // The length is given because the bytes include nulls, at which a string made from the plain
  // literal would end.
  testing_support::WriteText(dir / "garbled.ppd", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  // Readable text that does contain a *PPD-Adobe line, but not as its first line.
  testing_support::WriteText(dir / "text.ppd", "*PageSize Letter: \"\"\n*PPD-Adobe: \"4.3\"\n");
  for (const std::string& path :
       {dir / "missing.ppd", dir / "empty.ppd", dir / "garbled.ppd", dir / "text.ppd"}) {
    SCOPED_TRACE(path);
    CurrentSession current;
    current.setPrinter(path);
    ppd_file_t* ppd = PPDGetCurrent();
    EXPECT_EQ(ppd, nullptr);

    // Without a PPD the limits are fixed: a least width and height of 432 points and a greatest of
    // 864, which is 6 and 12 inches at 72 points to the inch.
    double limits[4] = {};
    GetMediaLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    EXPECT_EQ(limits[0], 432);
    EXPECT_EQ(limits[1], 432);
    EXPECT_EQ(limits[2], 864);
    EXPECT_EQ(limits[3], 864);

    toolkit::Menu menu;
    // A null PPD leaves the menu as it was, whereas an option missing from an open PPD empties it.
    menu.appendItem("kept");
    EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, ppd, "OutputBin", 0, true), 0);
    EXPECT_EQ(menu.count(), 1) << "a null PPD changes nothing";
    // OBFeedEdge's map has the values 1 and 2, so finding 77 again proves that nothing was
    // written.
    std::int32_t value = 77;
    PPDGetTicketValueForChoiceOrDefault(ppd, nullptr, "OBFeedEdge", &value);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(PPDCopyDefaultChoice(ppd, "PageSize"), nullptr);
    EXPECT_EQ(PPDCopyChoiceText(ppd, "PageSize", "Letter"), nullptr);
    EXPECT_EQ(PPDGetEncoding(ppd), kTextEncodingMacRoman);
    PPDCloseCurrent();
  }
}

// The full printer's limits of 216, 360, 864 and 1296 points are 3, 5, 12 and 18 inches. The
// greatest width is 864 with and without a PPD, so it is the other three that show the switch to
// the file's own limits.
TEST(PPDCurrent, MediaLimitsComeFromTheCustomSizeLimits) {
  CurrentSession current;
  double minW = 0, minH = 0, maxW = 0, maxH = 0;
  GetMediaLimits(&minW, &minH, &maxW, &maxH);
  EXPECT_EQ(std::vector<double>({minW, minH, maxW, maxH}),
            std::vector<double>({432, 432, 864, 864}));
  current.setPrinter(SamplePPD(kFull));
  GetMediaLimits(&minW, &minH, &maxW, &maxH);
  EXPECT_EQ(std::vector<double>({minW, minH, maxW, maxH}),
            std::vector<double>({216, 360, 864, 1296}));
  GetMediaLimits(nullptr, nullptr, nullptr, &maxH);  // null outs are skipped
  EXPECT_EQ(maxH, 1296);
  PPDCloseCurrent();
}

// The names are matched exactly, including case: UTF-8 and UTF8 are both known, but utf8 falls
// back to Mac Roman, as do WindowsANSI, a file without the line and a null PPD.
TEST(PPDEncoding, ByTheFilesOwnLanguageEncoding) {
  struct Case {
    const char* line;  // empty: no LanguageEncoding line
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"ISOLatin1", kTextEncodingISOLatin1},
      {"ISOLatin2", kTextEncodingISOLatin2},
      {"ISOLatin5", kTextEncodingISOLatin5},
      {"JIS83-RKSJ", kTextEncodingShiftJIS},
      {"UTF-8", kTextEncodingUTF8},
      {"UTF8", kTextEncodingUTF8},
      {"WindowsANSI", kTextEncodingMacRoman},
      {"utf8", kTextEncodingMacRoman},
      {"", kTextEncodingMacRoman},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InlinePPDFile file(ppd_testing::InlinePPD("", c.line));
    ASSERT_NE(file.get(), nullptr);
    EXPECT_EQ(PPDGetEncoding(file.get()), c.encoding);
  }
  EXPECT_EQ(PPDGetEncoding(nullptr), kTextEncodingMacRoman);
}

// libcups converts the texts of a Latin-1 file to UTF-8 itself (and says so in
// lang_encoding); decoding them again as Latin-1 would garble every accent.
TEST(PPDTexts, AccentedTextsOfLatin1AndUTF8PrintersAgree) {
  auto latin1 = OpenSample("ombrel-latin1.ppd");
  auto utf8 = OpenSample("ombrel-utf8.ppd");
  ASSERT_TRUE(latin1 && utf8);
  EXPECT_STREQ(latin1->lang_encoding, "UTF-8");
  // PPDGetEncoding still reports the encoding the file declares, although the texts in memory are
  // UTF-8 by now. An é is then the two bytes C3 A9, which read as Latin-1 would show as Ã©.
  EXPECT_EQ(PPDGetEncoding(latin1.get()), kTextEncodingISOLatin1);
  EXPECT_EQ(PPDGetEncoding(utf8.get()), kTextEncodingUTF8);

  for (ppd_file_t* ppd : {latin1.get(), utf8.get()}) {
    EXPECT_EQ(Str(PPDCopyChoiceText(ppd, "MediaType", "Recycled")), "Papier recycl\u00e9");
    EXPECT_EQ(Str(PPDCopyChoiceText(ppd, "MediaType", "Labels")), "\u00c9tiquettes");
    EXPECT_EQ(Str(PPDCopyChoiceText(ppd, "MediaColor", "Yellow")),
              "Jaune citron \u00e0 pr\u00e9f\u00e9rer");
  }
  toolkit::Menu fromLatin1, fromUTF8;
  EXPECT_EQ(PPDPopulateMenuWithChoices(&fromLatin1, latin1.get(), "MediaType", 'mTyp', false), 5);
  EXPECT_EQ(PPDPopulateMenuWithChoices(&fromUTF8, utf8.get(), "MediaType", 'mTyp', false), 5);
  // Because the rows are equal, the accent checks on one menu below count for both.
  EXPECT_EQ(Rows(fromLatin1), Rows(fromUTF8));
  EXPECT_EQ(fromLatin1.itemText(4), "Carte \u00e9paisse");
  EXPECT_EQ(fromLatin1.itemText(5), "En-t\u00eate");
}

// libcups keeps 80 bytes of a text, wherever that falls; a UTF-8 file's long text can end
// in half a letter, and bytes that are no UTF-8 pass straight through.
TEST(PPDTexts, CutAndInvalidTextsDecodeLeniently) {
  // Each é takes two bytes in UTF-8, so the 80th byte is the first half of the first one. The
  // decoder must drop that half and leave the 79 letters before it.
  const std::string longText = std::string(79, 'a') + "\u00e9\u00e9";
  InlinePPDFile file(
      ppd_testing::InlinePPD("*OpenUI *MediaType: PickOne\n*DefaultMediaType: Bond\n"
                             "*MediaType Bond/" +
                                 longText +
                                 ": \"\"\n"
                                 "*MediaType Labels/Bad \xff\xfe bytes: \"\"\n"
                                 "*MediaType Standard: \"\"\n"
                                 "*CloseUI: *MediaType\n",
                             "UTF-8"));
  ASSERT_NE(file.get(), nullptr);
  ppd_option_t* option = ppdFindOption(file.get(), "MediaType");
  ASSERT_NE(option, nullptr);
  ASSERT_EQ(std::strlen(option->choices[0].text), 80u) << "libcups cuts inside the letter";

  EXPECT_EQ(Str(PPDCopyChoiceText(file.get(), "MediaType", "Bond")), std::string(79, 'a'));
  EXPECT_EQ(Str(PPDCopyChoiceText(file.get(), "MediaType", "Labels")), "Bad \ufffd\ufffd bytes");
  // A choice without a text of its own is shown by its keyword, never as nothing.
  const std::string standard = Str(PPDCopyChoiceText(file.get(), "MediaType", "Standard"));
  EXPECT_FALSE(standard.empty());
  toolkit::Menu menu;
  ASSERT_EQ(PPDPopulateMenuWithChoices(&menu, file.get(), "MediaType", 0, false), 3);
  EXPECT_EQ(menu.itemText(1), std::string(79, 'a'));
  // The expected text comes from PPDCopyChoiceText, so the menu must use the same fallback,
  // whatever text that is.
  EXPECT_EQ(menu.itemText(3), standard);
}

TEST(PPDTexts, LenientUTF8) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // Two rules are at work. A sequence that is valid so far but cut by the end of the text is
  // dropped whole; a bad byte elsewhere becomes one U+FFFD. So F0 9F 96 at the end vanishes, while
  // E9 before an exclamation mark gives one U+FFFD and keeps the mark. A0 may not follow ED, so ED
  // A0 80 is refused byte by byte and gives three.
  const Case cases[] = {
      {"plain", "Tray 1", "Tray 1"},
      {"accents", "\u00e9t\u00e9 \u20ac \U0001F5A8", "\u00e9t\u00e9 \u20ac \U0001F5A8"},
      {"cut two-byte", "ab\xc3", "ab"},
      {"cut three-byte", "ab\xe2\x82", "ab"},
      {"cut four-byte", "ab\xf0\x9f\x96", "ab"},
      {"stray continuation", "a\x80z", "a\ufffdz"},
      {"latin-1 byte", "caf\xe9!", "caf\ufffd!"},
      {"overlong", "\xc0\xaf", "\ufffd\ufffd"},
      {"surrogate", "\xed\xa0\x80x", "\ufffd\ufffd\ufffdx"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\ufffd\ufffd\ufffd\ufffd"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PPDLenientUTF8(c.in), c.out);
  }
  // A null pointer reads as an empty view, while PPDCopyString answers null for a null and for an
  // empty text, so its callers have one case to test for.
  EXPECT_EQ(PPDStringView(nullptr), "");
  EXPECT_EQ(PPDCopyString(nullptr), nullptr);
  EXPECT_EQ(PPDCopyString(""), nullptr);
}

TEST(PPDTexts, AFileWithoutManufacturerLeavesItNull) {
  InlinePPDFile file("*PPD-Adobe: \"4.3\"\n*ModelName: \"Nameless\"\n");
  ASSERT_NE(file.get(), nullptr);
  // The field stays null when the file has no *Manufacturer line, so a comparison must go through
  // PPDStringView, which turns null into an empty text.
  EXPECT_EQ(file.get()->manufacturer, nullptr);
  EXPECT_EQ(PPDStringView(file.get()->manufacturer), "");
}

TEST(PPDDictionary, CopyAndSetCurrentChoice) {
  print::Ticket bare(print::kPMPrintSettingsTicketType);
  PPDSetCurrentChoice(&bare, "Duplex", "DuplexTumble");
  EXPECT_FALSE(bare.containsItem("com.apple.print.ticket.PPDDict"))
      << "a ticket without a PPD dictionary is left alone";
  EXPECT_EQ(PPDCopyCurrentChoice(&bare, "Duplex"), nullptr);

  auto ticket = TicketWith({{"PageSize", "A4"}});
  PPDSetCurrentChoice(ticket.get(), "Duplex", "DuplexTumble");
  PPDSetCurrentChoice(ticket.get(), "PageSize", "Letter");
  EXPECT_EQ(Str(PPDCopyCurrentChoice(ticket.get(), "Duplex")), "DuplexTumble");
  EXPECT_EQ(Str(PPDCopyCurrentChoice(ticket.get(), "PageSize")), "Letter");
  EXPECT_EQ(PPDCopyCurrentChoice(ticket.get(), "OutputBin"), nullptr);

  // Null arguments change nothing; the panels' write of a value no map has is such a call.
  PPDSetCurrentChoice(ticket.get(), "PageSize", PPDChoiceForTicketValue("PageSize", 999));
  PPDSetCurrentChoice(ticket.get(), nullptr, "Letter");
  PPDSetCurrentChoice(nullptr, "PageSize", "A4");
  EXPECT_EQ(Str(PPDCopyCurrentChoice(ticket.get(), "PageSize")), "Letter");
  EXPECT_EQ(PPDCopyCurrentChoice(ticket.get(), nullptr), nullptr);
  EXPECT_EQ(PPDCopyCurrentChoice(nullptr, "PageSize"), nullptr);
  // TicketWith stored the dictionary under the client "test"; after the writes it belongs to
  // kPPDClientID.
  EXPECT_EQ(ticket->clientOf("com.apple.print.ticket.PPDDict"), kPPDClientID);
}

// The ticket's choice comes first, then the PPD's default; with neither, the output is left alone.
// A ticket choice wins even when its map lacks it: OutputBin with Sideways gives kPPDNoValue and
// not the printer's default. PageRegion gives the same for want of a map, while an option missing
// from the PPD leaves 77.
TEST(PPDDictionary, TicketValueFromTheTicketElseThePPDDefault) {
  auto full = OpenSample(kFull);
  auto plain = OpenSample("ombrel-md4410.ppd");  // has no OBFeedEdge option
  ASSERT_TRUE(full && plain);
  auto empty = TicketWith({});
  auto chosen = TicketWith({{"OBFeedEdge", "LongEdge"}, {"OutputBin", "Sideways"}});
  struct Case {
    const char* name;
    ppd_file_t* ppd;
    const print::Ticket* ticket;
    const char* keyword;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"default feed edge", full.get(), empty.get(), "OBFeedEdge", 2},
      {"no ticket", full.get(), nullptr, "OBFeedEdge", 2},
      {"ticket's choice", full.get(), chosen.get(), "OBFeedEdge", 1},
      {"ticket's choice without a PPD", nullptr, chosen.get(), "OBFeedEdge", 1},
      {"choice no map has", full.get(), chosen.get(), "OutputBin", kPPDNoValue},
      {"keyword without map", full.get(), empty.get(), "PageRegion", kPPDNoValue},
      {"option missing", plain.get(), empty.get(), "OBFeedEdge", 77},
      {"no PPD, no choice", nullptr, empty.get(), "OBFeedEdge", 77},
      {"null keyword", full.get(), chosen.get(), nullptr, 77},
      {"zero is a value", full.get(), empty.get(), "InputSlot", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t value = 77;
    PPDGetTicketValueForChoiceOrDefault(c.ppd, c.ticket, c.keyword, &value);
    EXPECT_EQ(value, c.expected);
  }
  PPDGetTicketValueForChoiceOrDefault(full.get(), empty.get(), "OBFeedEdge", nullptr);

  // OBFinisher is not in MainKeywordMap. Copying a default gives the PPD's own keyword and needs
  // no map.
  EXPECT_EQ(Str(PPDCopyDefaultChoice(full.get(), "OBFinisher")), "CClassBooklet");
  EXPECT_EQ(PPDCopyDefaultChoice(full.get(), "OBNothing"), nullptr);
  EXPECT_EQ(PPDCopyDefaultChoice(full.get(), nullptr), nullptr);
  EXPECT_EQ(Str(PPDCopyChoiceText(full.get(), "InputSlot", "Bypass")), "Bypass Tray");
  EXPECT_EQ(PPDCopyChoiceText(full.get(), "InputSlot", "Tray9"), nullptr);
  EXPECT_EQ(PPDCopyChoiceText(full.get(), "InputSlot", nullptr), nullptr);
}

// The old answer read a choice the map lacks as -1, which is "Lighten1": the lookup must
// tell the two apart.
TEST(PPDDictionary, LookupTellsAnUnknownChoiceFromLightenOne) {
  auto full = OpenSample(kFull);
  ASSERT_TRUE(full);
  auto lighten1 = TicketWith({{"OBImageQuality", "Lighten1"}});
  auto unknown = TicketWith({{"OBImageQuality", "Lighten9"}});
  auto empty = TicketWith({});
  struct Case {
    const char* name;
    ppd_file_t* ppd;
    const print::Ticket* ticket;
    PPDChoiceLookup lookup;
    std::int32_t value;
  };
  const Case cases[] = {
      {"Lighten1 in the ticket", full.get(), lighten1.get(), PPDChoiceLookup::kKnownChoice, -1},
      {"a choice no map has", full.get(), unknown.get(), PPDChoiceLookup::kUnknownChoice, 77},
      {"the PPD default", full.get(), empty.get(), PPDChoiceLookup::kKnownChoice, 0},
      {"neither", nullptr, empty.get(), PPDChoiceLookup::kNoChoice, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t value = 77;
    // Starts as kKnownChoice, so the other two results can only come from the call.
    PPDChoiceLookup lookup = PPDChoiceLookup::kKnownChoice;
    PPDGetTicketValueForChoiceOrDefault(c.ppd, c.ticket, "OBImageQuality", &value, &lookup);
    EXPECT_EQ(lookup, c.lookup);
    EXPECT_EQ(value, c.value);
  }
  std::int32_t value = 77;
  // Even with a null lookup, this five-argument form leaves the value alone for an unknown choice.
  // The four-argument form writes kPPDNoValue instead, as the Sideways case above shows, so one
  // cannot simply replace the other.
  PPDGetTicketValueForChoiceOrDefault(full.get(), unknown.get(), "OBImageQuality", &value, nullptr);
  EXPECT_EQ(value, 77);
}

// A write needs both the option in this PPD and a map row for the value. Jog has a row for 0, so
// the plain printer's refusal comes from its missing option, while 7 is refused for want of a row.
// After either refusal the dictionary still has no Jog entry.
TEST(PPDDictionary, ChoicesAreWrittenOnlyForOptionsThePrinterHas) {
  auto full = OpenSample(kFull);
  auto plain = OpenSample("ombrel-md4410.ppd");  // has no Jog option
  ASSERT_TRUE(full && plain);
  auto ticket = TicketWith({});
  EXPECT_FALSE(PPDSetCurrentChoiceForTicketValue(plain.get(), ticket.get(), "Jog", 0));
  EXPECT_EQ(PPDCopyCurrentChoice(ticket.get(), "Jog"), nullptr);
  EXPECT_FALSE(PPDSetCurrentChoiceForTicketValue(full.get(), ticket.get(), "Jog", 7))
      << "a value without a map row";
  EXPECT_EQ(PPDCopyCurrentChoice(ticket.get(), "Jog"), nullptr);
  EXPECT_FALSE(PPDSetCurrentChoiceForTicketValue(nullptr, ticket.get(), "Jog", 1));
  EXPECT_TRUE(PPDSetCurrentChoiceForTicketValue(full.get(), ticket.get(), "Jog", 1));
  EXPECT_EQ(Str(PPDCopyCurrentChoice(ticket.get(), "Jog")), "EndOfSet");
}

// An item takes its text from the PPD, its reference value from the map and its command from the
// caller. The items follow neither the values nor the map's order: 11 comes before 7 here. The
// menu is emptied first, so the stale item is not among the six.
TEST(PPDMenus, OfferTheKnownChoicesInPPDOrderWithTheirValues) {
  auto full = OpenSample(kFull);
  ASSERT_TRUE(full);
  DiagnosticCapture diagnostics;
  toolkit::Menu menu;
  menu.appendItem("stale");
  ASSERT_EQ(PPDPopulateMenuWithChoices(&menu, full.get(), "OutputBin", 'oBin', false), 6);
  EXPECT_EQ(Rows(menu), (std::vector<Row>{{"Printer Default Bin", 1},
                                          {"Top Tray", 2},
                                          {"Stacking Tray", 4},
                                          {"Middle Tray", 11},
                                          {"Booklet Tray", 7},
                                          {"Envelope Folder", 13}}));
  for (std::uint16_t i = 1; i <= menu.count(); ++i) EXPECT_EQ(menu.itemCommand(i), 'oBin');

  // The default Letter page cannot go to the envelope folder.
  ASSERT_EQ(PPDPopulateMenuWithChoices(&menu, full.get(), "OutputBin", 'oBin', true), 5);
  EXPECT_EQ(menu.findItemByText("Envelope Folder"), 0);
  // The custom size libcups adds is a choice PageSizeMap knows.
  ASSERT_EQ(PPDPopulateMenuWithChoices(&menu, full.get(), "PageSize", 0, false), 10);
  EXPECT_EQ(static_cast<std::int32_t>(menu.itemRefCon(10)), 75);
  // A choice left out because of a constraint is not reported, unlike one that has no map row.
  EXPECT_EQ(diagnostics.text(), "");
}

// "Lighten1" carries -1, the value that otherwise means "no value"; it is a choice like
// any other and must stay in the menu.
TEST(PPDMenus, LightenOneIsOffered) {
  auto full = OpenSample(kFull);
  ASSERT_TRUE(full);
  DiagnosticCapture diagnostics;
  toolkit::Menu menu;
  ASSERT_EQ(PPDPopulateMenuWithChoices(&menu, full.get(), "OBImageQuality", 0, true), 5);
  EXPECT_EQ(
      Rows(menu),
      (std::vector<Row>{
          {"Lighten 2", -2}, {"Lighten 1", -1}, {"Normal", 0}, {"Darken 1", 1}, {"Darken 2", 2}}));
  EXPECT_EQ(diagnostics.text(), "");
}

// The last argument decides whether constraints are applied. OBPunch goes from three choices to
// one, and the call with false shows that the other two are in the PPD and have map rows, so the
// constraints alone removed them.
TEST(PPDMenus, ConstraintsOfMissingHardwareRefuseChoices) {
  auto basic = OpenSample("ombrel-md4410-basic.ppd");
  ASSERT_TRUE(basic);
  toolkit::Menu menu;
  EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, basic.get(), "OBFold", 0, true), 2);
  EXPECT_EQ(Rows(menu), (std::vector<Row>{{"Off", 1}, {"C-Fold", 19}}));
  EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, basic.get(), "OBPunch", 0, true), 1);
  EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, basic.get(), "OBPunch", 0, false), 3);
}

TEST(PPDMenus, UnknownChoicesAndMissingOptionsAreReported) {
  auto vellum = OpenSample("ombrel-unknown-choice.ppd");
  ASSERT_TRUE(vellum);
  toolkit::Menu menu;
  {
    // Each capture has a block of its own, so its text holds the reports of a single call.
    DiagnosticCapture diagnostics;
    EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, vellum.get(), "MediaType", 0, true), 2);
    EXPECT_EQ(Rows(menu), (std::vector<Row>{{"Plain", 1}, {"Recycled", 10}}));
    EXPECT_EQ(diagnostics.text(), "Skipped unrecognized choice in PPD: Vellum\n");
  }
  {
    DiagnosticCapture diagnostics;
    // OBPaperWeight is in the PPD but not in MainKeywordMap, so both of its choices count as
    // unrecognized and no item is added.
    EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, vellum.get(), "OBPaperWeight", 0, false), 0);
    EXPECT_EQ(diagnostics.text(),
              "Skipped unrecognized choice in PPD: Normal\n"
              "Skipped unrecognized choice in PPD: Heavy\n");
  }
  {
    DiagnosticCapture diagnostics;
    // A missing option empties the menu and is reported; the null keyword further down leaves the
    // menu as it was and reports nothing.
    menu.appendItem("stale");
    // Keywords are text, never a format.
    EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, vellum.get(), "OB%s%n", 0, false), 0);
    EXPECT_EQ(menu.count(), 0);
    EXPECT_EQ(diagnostics.text(), "Expected PPD option not found: OB%s%n\n");
  }
  DiagnosticCapture diagnostics;
  menu.appendItem("kept");
  EXPECT_EQ(PPDPopulateMenuWithChoices(nullptr, vellum.get(), "MediaType", 0, false), 0);
  EXPECT_EQ(PPDPopulateMenuWithChoices(&menu, vellum.get(), nullptr, 0, false), 0);
  EXPECT_EQ(menu.count(), 1);
  EXPECT_EQ(diagnostics.text(), "");
}

// The two functions differ in who supplies the menu. PPDPopulatePopupWithChoices needs one already
// set and otherwise returns 0, while PPDFillPopupWithChoices makes one where there is none, even
// without a PPD. Both set the control's maximum to the number of items, here the three Duplex
// choices.
TEST(PPDMenus, PopupMaximumFollowsTheChoices) {
  auto full = OpenSample(kFull);
  ASSERT_TRUE(full);
  toolkit::Window* window =
      toolkit::CreateNewWindow("ppd", "PPD", toolkit::WindowClass::kDocument, {0, 0, 200, 100});
  toolkit::View* popup = nullptr;
  ASSERT_EQ(toolkit::CreateView(window, nullptr, toolkit::ViewKind::kPopupButton, {0, 0, 100, 20},
                                &popup),
            noErr);
  EXPECT_EQ(PPDPopulatePopupWithChoices(popup, full.get(), "Duplex", false), 0) << "no menu yet";
  popup->setMenu(std::make_unique<toolkit::Menu>());
  EXPECT_EQ(PPDPopulatePopupWithChoices(popup, full.get(), "Duplex", false), 3);
  EXPECT_EQ(popup->maximum(), 3);
  EXPECT_EQ(popup->menu()->itemCommand(1), 0u);
  EXPECT_EQ(PPDPopulatePopupWithChoices(nullptr, full.get(), "Duplex", false), 0);

  toolkit::View* bare = nullptr;
  ASSERT_EQ(toolkit::CreateView(window, nullptr, toolkit::ViewKind::kPopupButton, {0, 20, 100, 20},
                                &bare),
            noErr);
  EXPECT_EQ(PPDFillPopupWithChoices(bare, nullptr, "Duplex", false), 0) << "no PPD";
  EXPECT_TRUE(bare->menu()) << "a menu all the same";
  EXPECT_EQ(PPDFillPopupWithChoices(bare, full.get(), "Duplex", false), 3);
  EXPECT_EQ(bare->maximum(), 3);
  EXPECT_EQ(PPDFillPopupWithChoices(nullptr, full.get(), "Duplex", false), 0);
  // Both popups were created in this window and get no disposal of their own.
  toolkit::DisposeWindow(window);
}

}  // namespace
