// The fonts of text watermarks: found by exact PostScript name through fontconfig, the
// face of a TrueType collection taken out whole, other outlines refused. Needs the
// DejaVu and URW fonts of scripts/install-deps.
#include "watermark/watermark_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cf/file_io.h"
#include "watermark/type42.h"
#include "watermark/type42_convert.h"

namespace {

// Real installed fonts feed these tests: a PostScript name is looked up, the file read whole, and
// the bytes used as they are or packed into a collection built in memory. Faces extracted from
// that collection are compared with the bytes they came from, and damaged copies must be refused.
// A failed lookup or read here is recorded without ending the test, because the fatal assertions
// need a function that returns void.
std::vector<std::uint8_t> FontBytes(const char* postScriptName) {
  FontLocation location;
  EXPECT_EQ(FindFontByPostScriptName(postScriptName, &location), noErr) << postScriptName;
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(cf::ReadWholeFile(location.path, &bytes), noErr);
  return bytes;
}

// Font files store numbers high byte first. Each of the upper bytes is widened before its shift,
// since a byte of 0x80 or more moved up 24 bits would not fit a signed int. The caller must make
// sure that four bytes exist at the position.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// The shifts run 24, 16, 8, 0, so 0x00010000 is written as 00 01 00 00. It overwrites in place and
// never grows the vector.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A collection of the fonts as a font tool writes one: the header, then each font whole
// with its table offsets moved to where it now lies.
std::vector<std::uint8_t> Collection(const std::vector<std::vector<std::uint8_t>>& fonts) {
  // Twelve bytes of header and one four-byte offset per font: two fonts make 20 bytes, so the
  // first font starts at 20.
  std::vector<std::uint8_t> out(12 + 4 * fonts.size(), 0);
  std::memcpy(out.data(), "ttcf", 4);
  Put32(out, 4, 0x00010000);
  Put32(out, 8, static_cast<std::uint32_t>(fonts.size()));
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    while (out.size() % 4) out.push_back(0);
    // Taken after the padding, so that each font starts on a multiple of four.
    const std::size_t start = out.size();
    Put32(out, 12 + 4 * f, static_cast<std::uint32_t>(start));
    out.insert(out.end(), fonts[f].begin(), fonts[f].end());
    const std::size_t tables = std::size_t(out[start + 4]) << 8 | out[start + 5];
    for (std::size_t t = 0; t < tables; ++t) {
      // The table directory follows a 12-byte font header in records of 16 bytes, with the offset
      // 8 bytes into each, after tag and checksum.
      const std::size_t record = start + 12 + 16 * t + 8;
      // Offsets in a collection count from the start of the file, not of the font: a table at 300
      // in a font placed at 20 is now at 320.
      Put32(out, record, static_cast<std::uint32_t>(Get32(out, record) + start));
    }
  }
  return out;
}

TEST(FindFontTest, ExactPostScriptNamesOnly) {
  FontLocation location;
  ASSERT_EQ(FindFontByPostScriptName("DejaVuSans", &location), noErr);
  EXPECT_NE(location.path.find("DejaVuSans.ttf"), std::string::npos) << location.path;
  EXPECT_EQ(location.face, 0);
  EXPECT_EQ(FindFontByPostScriptName("dejavusans", &location), kFontNotFoundErr);
  EXPECT_EQ(FindFontByPostScriptName("NoSuchFont-Regular", &location), kFontNotFoundErr);
  // An empty name is a bad argument, distinct from a name that no font has.
  EXPECT_EQ(FindFontByPostScriptName("", &location), paramErr);
}

TEST(ReadFaceTest, CFFOutlinesAreRefusedWithAClearReason) {
  // Installed as OpenType with CFF outlines and as Type 1: neither can be had as TrueType.
  FontLocation location;
  ASSERT_EQ(FindFontByPostScriptName("NimbusSans-Bold", &location), noErr);
  EXPECT_NE(location.path.find(".otf"), std::string::npos) << "the sfnt is preferred";
  // Arbitrary bytes that must survive the refusal, showing that the output is untouched on
  // failure.
  std::vector<std::uint8_t> sfnt{1, 2, 3};
  EXPECT_EQ(ReadTrueTypeFace(location, &sfnt), kCFFOutlinesErr);
  EXPECT_EQ(sfnt, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(cf::StatusString(kCFFOutlinesErr),
            "the font has PostScript (CFF) outlines, not TrueType ones (-6612)");
}

TEST(ExtractFaceTest, AFaceOfACollectionBecomesAStandaloneFontThatConverts) {
  const auto regular = FontBytes("DejaVuSans");
  const auto bold = FontBytes("DejaVuSans-Bold");
  const auto ttc = Collection({regular, bold});
  for (int face : {0, 1}) {
    SCOPED_TRACE(face);
    std::vector<std::uint8_t> sfnt;
    ASSERT_EQ(ExtractTrueTypeFace(ttc, face, &sfnt), noErr);
    // The name tells the two faces apart, so extracting the wrong one fails here.
    EXPECT_EQ(type42::FontPostScriptName(sfnt), face ? "DejaVuSans-Bold" : "DejaVuSans");
    // Every table is the original's, byte for byte.
    const auto& original = face ? bold : regular;
    for (const char* tag : {"glyf", "head", "cmap", "name", "post"}) {
      const auto mine = find_table(tag, sfnt), theirs = find_table(tag, original);
      ASSERT_TRUE(mine && theirs) << tag;
      // With both ends given, std::equal compares the lengths too, so a padded or shortened table
      // fails.
      EXPECT_TRUE(std::equal(mine->begin(), mine->end(), theirs->begin(), theirs->end())) << tag;
    }
    std::vector<std::uint8_t> program;
    EXPECT_EQ(type42::ConvertTrueTypeToType42(sfnt, "DejaVuSans", program), noErr);
    EXPECT_FALSE(program.empty());
  }
}

TEST(ExtractFaceTest, DamagedInputIsRefusedAndLeavesTheOutput) {
  const auto regular = FontBytes("DejaVuSans");
  const auto ttc = Collection({regular});
  auto cut = ttc;
  // The directory at the front survives the cut, but it still points to tables in the lost half.
  cut.resize(ttc.size() / 2);
  auto badOffset = ttc;
  // Byte 12 holds the offset of the first face. The value is 16 below the 32-bit limit, so a
  // bounds check that adds 16 to it in 32 bits would wrap to 0 and pass.
  Put32(badOffset, 12, 0xFFFFFFF0u);
  auto cff = regular;
  // Only the leading tag changes; the TrueType tables stay, so the refusal has to come from the
  // tag.
  std::memcpy(cff.data(), "OTTO", 4);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int face;
    OSStatus expected;
  };
  const Case cases[] = {
      {"tables cut off", cut, 0, kFaceOutsideFileErr},
      {"face beyond the file", badOffset, 0, kFaceOutsideFileErr},
      {"no second face", ttc, 1, kNoSuchFaceErr},
      {"plain font has one face", regular, 1, kNoSuchFaceErr},
      {"CFF outlines", cff, 0, kCFFOutlinesErr},
      {"too short", {0, 1, 0}, 0, kNotAnSfntErr},
      {"not a font", std::vector<std::uint8_t>(64, 'x'), 0, kNotAnSfntErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> out{7};
    EXPECT_EQ(ExtractTrueTypeFace(c.bytes, c.face, &out), c.expected);
    EXPECT_EQ(out, std::vector<std::uint8_t>{7});
  }
}

}  // namespace
