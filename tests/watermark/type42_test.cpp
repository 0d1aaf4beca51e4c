// TrueType to Type 42 conversion: small fonts built here pin the program text and
// every rejection; real fonts loaded by Ghostscript show that the program prints
// the same text as the TrueType file it came from.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/status.h"
#include "tests/cf/test_support.h"
#include "watermark/type42.h"
#include "watermark/type42_convert.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing_support::TempDir;
using testing_support::WriteText;

// Big-endian, as sfnt data is. Just the low 16 bits are kept, so callers may pass wider values:
// Put32 relies on this for its second half, and 0x00028000 goes out as 00 02 80 00.
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v);
}
// Overwrites bytes that are already there and checks no bounds, so at + 2 must not exceed the
// size. Unlike Put16 it leaves the length alone, which lets tests damage a finished font without
// moving its tables.
void Set16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  Set16(b, at, v >> 16);
  Set16(b, at + 2, v);
}
std::uint32_t Get16(const Bytes& b, std::size_t at) {
  return b[at] << 8 | b[at + 1];
}
// Get16 returns an unsigned 32-bit value, so the shift by 16 cannot overflow a signed int even
// when the top bit is set.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return Get16(b, at) << 16 | Get16(b, at + 2);
}
// The tag needs at least four characters, so a short one carries its trailing space, as in "cvt ".
// The casts through uint8_t keep a character above 0x7F from sign-extending into the higher bytes.
std::uint32_t TagOf(std::string_view t) {
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

// The data has its true length without padding; Sfnt adds the padding when it lays the table out.
struct Table {
  std::string tag;
  Bytes data;
};

// An sfnt with the tables in the given order, each on a long word.
Bytes Sfnt(const std::vector<Table>& tables, std::uint32_t version = 0x00010000) {
  Bytes out;
  Put32(out, version);
  Put16(out, static_cast<std::uint32_t>(tables.size()));
  // These three fields are searchRange, entrySelector and rangeShift. They stay zero, so the fonts
  // built here rely on a reader that walks the directory instead of using them for a binary
  // search.
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  // Table data begins after the 12-byte header and the 16-byte entries: with three tables, at 12 +
  // 48 = 60.
  std::size_t at = 12 + 16 * tables.size();
  for (const Table& t : tables) {
    Put32(out, TagOf(t.tag));
    // The checksum is left at zero. Fonts from this builder therefore carry no valid checksums,
    // and any correct ones found later in a reduced font were computed by the converter.
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(at));
    Put32(out, static_cast<std::uint32_t>(t.data.size()));
    // The entry records the unpadded length, while the next offset is rounded up to a multiple of
    // 4: a 9-byte table takes up 12 bytes.
    at += (t.data.size() + 3) & ~std::size_t{3};
  }
  for (const Table& t : tables) {
    out.insert(out.end(), t.data.begin(), t.data.end());
    // Rounds the whole output and not the single table. Both give the same result because the
    // directory ends on a multiple of 4, and it must match the rounding of the offsets above or
    // later entries would point into the padding.
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
  return out;
}

// The tables of an sfnt, in directory order.
std::vector<Table> Tables(const Bytes& font) {
  std::vector<Table> tables;
  // The directory is taken at its word, with no bounds checks, so pass a font whose entries all
  // lie inside the data. Duplicate tags come back as separate tables.
  for (std::size_t i = 0, n = Get16(font, 4); i < n; ++i) {
    const std::size_t entry = 12 + 16 * i;
    const std::uint32_t tag = Get32(font, entry), offset = Get32(font, entry + 8);
    const std::uint32_t length = Get32(font, entry + 12);
    const char name[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    // The array has no terminating zero, so the length is passed explicitly.
    tables.push_back(
        {std::string(name, 4), Bytes(font.begin() + offset, font.begin() + offset + length)});
  }
  return tables;
}

// Gives the offset of the table's data, taken from the first entry with that tag. A missing table
// records a non-fatal failure and returns 0, so the caller goes on with an offset into the sfnt
// header.
std::size_t TableOffset(const Bytes& font, std::string_view tag) {
  for (std::size_t i = 0, n = Get16(font, 4); i < n; ++i) {
    if (Get32(font, 12 + 16 * i) == TagOf(tag)) return Get32(font, 12 + 16 * i + 8);
  }
  ADD_FAILURE() << "no table " << tag;
  return 0;
}
// Gives the position of the directory entry itself, not of the data. Within an entry the tag is at
// +0, the checksum at +4, the offset at +8 and the length at +12; the mutations below add these
// numbers.
std::size_t EntryOffset(const Bytes& font, std::string_view tag) {
  for (std::size_t i = 0, n = Get16(font, 4); i < n; ++i) {
    if (Get32(font, 12 + 16 * i) == TagOf(tag)) return 12 + 16 * i;
  }
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

// A small TrueType font; every field the converter reads can be set.
struct FontRecipe {
  // Goes into 'head' as 16.16 fixed point. The sfnt version at the start of the file is separate
  // and stays 0x00010000 in BuildFont, so the version printed in the program's first line is shown
  // to come from 'head'.
  std::uint32_t version = 0x00010000;
  std::uint32_t revision = 0x00010000;
  std::uint16_t unitsPerEm = 2048;
  // xMin, yMin, xMax, yMax in font units. The program divides them by unitsPerEm: 1000 / 2048
  // becomes 0.488281.
  std::int16_t bbox[4] = {-100, -200, 1000, 900};
  // 0 stores glyph offsets halved in 16 bits, so the glyph sizes must be even and their sum at
  // most 131070; 1 stores plain 32-bit byte offsets.
  std::uint16_t locaFormat = 0;
  // The number of entries is also the glyph count written to 'maxp'.
  std::vector<std::size_t> glyphSizes = {8, 12, 4};  // bytes of 'glyf' data per glyph
  std::uint32_t postFormat = 0x00020000;
  // The number of names is written as the glyph count of 'post', so it has to equal the number of
  // glyph sizes for a format 2.0 font to convert. Other formats ignore this list.
  std::vector<std::string> names = {".notdef", "A", "B"};  // 'post' 2.0 names
  std::uint32_t minMemory = 0, maxMemory = 0;
  // When empty, the font gets no 'cmap' at all. Otherwise the mappings are written in the order
  // given, without sorting.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> cmap;  // code point, glyph
  bool cmapFormat12 = false;
  std::vector<Table> extra;  // more tables, after the standard ones
};

// Builds a 'cmap' with a single subtable, which starts at byte 12: 4 bytes of header and one
// 8-byte record. The long-cmap test cuts off those 12 bytes to reuse the subtable, so it depends
// on this layout.
Bytes BuildCmap(const FontRecipe& recipe) {
  Bytes sub;
  if (recipe.cmapFormat12) {
    Put16(sub, 12);
    Put16(sub, 0);
    Put32(sub, static_cast<std::uint32_t>(16 + 12 * recipe.cmap.size()));
    Put32(sub, 0);
    Put32(sub, static_cast<std::uint32_t>(recipe.cmap.size()));
    for (auto [code, glyph] : recipe.cmap) {
      // Each mapping becomes a group of its own whose first and last code are equal. A group takes
      // 12 bytes, which with the 16-byte subtable header gives the length above.
      Put32(sub, code);
      Put32(sub, code);
      Put32(sub, glyph);
    }
  } else {
    auto mappings = recipe.cmap;
    // Format 4 has to end with a segment for 0xFFFF. Its delta comes out as (0 - 0xFFFF) & 0xFFFF
    // = 1, and 0xFFFF + 1 wraps to glyph 0.
    mappings.emplace_back(0xFFFF, 0);
    const std::size_t segments = mappings.size();
    Put16(sub, 4);
    // 14 bytes of fixed fields, 2 reserved bytes between the end and start codes, and four 2-byte
    // arrays. Two mappings and the closing segment make 16 + 8 * 3 = 40.
    Put16(sub, static_cast<std::uint32_t>(16 + 8 * segments));
    Put16(sub, 0);
    Put16(sub, static_cast<std::uint32_t>(2 * segments));
    Put16(sub, 0);
    Put16(sub, 0);
    Put16(sub, 0);
    for (auto [code, glyph] : mappings) Put16(sub, code);
    Put16(sub, 0);
    for (auto [code, glyph] : mappings) Put16(sub, code);
    // The delta is added to the code modulo 65536 to give the glyph: for 0x41 and glyph 1 it is
    // 0xFFC0, and 0x41 + 0xFFC0 wraps to 1.
    for (auto [code, glyph] : mappings) Put16(sub, (glyph - code) & 0xFFFF);
    // A range offset of zero tells the reader to use the delta alone, so no glyph index array is
    // needed.
    for (std::size_t i = 0; i < segments; ++i) Put16(sub, 0);
  }
  Bytes cmap;
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, 3);
  // Under platform 3, encoding 10 stands for full Unicode and encoding 1 for the Basic
  // Multilingual Plane, matching what each subtable format can hold.
  Put16(cmap, recipe.cmapFormat12 ? 10 : 1);
  Put32(cmap, 12);
  cmap.insert(cmap.end(), sub.begin(), sub.end());
  return cmap;
}

// Builds each table by hand at the field offsets the tests later poke: in 'head' the magic is at
// 12, units per em at 18, the bounding box at 36 and the location format at 50. The standard
// tables go out in tag order; the recipe's extra ones follow at the end, whatever their tags.
Bytes BuildFont(const FontRecipe& recipe) {
  const std::size_t glyphs = recipe.glyphSizes.size();
  Bytes head;
  Put32(head, recipe.version);
  Put32(head, recipe.revision);
  Put32(head, 0);           // checkSumAdjustment
  Put32(head, 0x5F0F3CF5);  // magic
  Put16(head, 0);
  Put16(head, recipe.unitsPerEm);
  // Skips the two 8-byte dates, which stay zero, so that the bounding box lands at offset 36.
  head.resize(36, 0);
  for (std::int16_t v : recipe.bbox) Put16(head, static_cast<std::uint16_t>(v));
  head.resize(50, 0);
  Put16(head, recipe.locaFormat);
  Put16(head, 0);

  Bytes maxp;
  // Version 0.5 of 'maxp' has just the version and the glyph count, so the table is 6 bytes long.
  Put32(maxp, 0x00005000);
  Put16(maxp, static_cast<std::uint32_t>(glyphs));

  Bytes glyf, loca;
  // The default sizes 8, 12 and 4 give offsets 0, 8, 20 and 24, which the short format stores as
  // 0, 4, 10 and 12.
  auto putLoca = [&](std::size_t at) {
    if (recipe.locaFormat == 1) {
      Put32(loca, static_cast<std::uint32_t>(at));
    } else {
      Put16(loca, static_cast<std::uint32_t>(at / 2));
    }
  };
  for (std::size_t g = 0; g < glyphs; ++g) {
    putLoca(glyf.size());
    // Filler and no real outlines. The value depends on the glyph and on the position, so bytes
    // that were shifted or swapped between neighbouring glyphs would show in a comparison.
    for (std::size_t i = 0; i < recipe.glyphSizes[g]; ++i) glyf.push_back(std::uint8_t(g + i));
  }
  // The location table needs one entry more than there are glyphs, because a glyph's length is the
  // difference between its offset and the next.
  putLoca(glyf.size());

  Bytes post;
  Put32(post, recipe.postFormat);
  // The memory fields for Type 42 sit at offsets 16 and 20; those for Type 1 after them stay zero,
  // which fills the 32-byte header.
  post.resize(16, 0);
  Put32(post, recipe.minMemory);
  Put32(post, recipe.maxMemory);
  post.resize(32, 0);
  if (recipe.postFormat == 0x00020000) {
    Put16(post, static_cast<std::uint32_t>(recipe.names.size()));
    Bytes extra;
    // Indices below 258 mean the standard Macintosh names, so the font's own names count from
    // there. With ".notdef", "alpha1" and "beta22" the indices are 0, 258 and 259.
    std::uint32_t next = 258;
    for (const std::string& n : recipe.names) {
      auto mac = std::find(macGlyphEncoding.begin(), macGlyphEncoding.end(), n);
      if (mac != macGlyphEncoding.end()) {
        Put16(post, static_cast<std::uint32_t>(mac - macGlyphEncoding.begin()));
      } else {
        Put16(post, next++);
        // Extra names are stored as a length byte followed by the characters, so a name can have
        // at most 255 bytes. An empty name is stored as a single zero byte.
        extra.push_back(static_cast<std::uint8_t>(n.size()));
        extra.insert(extra.end(), n.begin(), n.end());
      }
    }
    post.insert(post.end(), extra.begin(), extra.end());
  }

  Bytes name;
  // A format 0 table without records; its string storage would begin right after the 6-byte
  // header. A font built here thus has no PostScript name, which the command-line tests use.
  Put16(name, 0);
  Put16(name, 0);
  Put16(name, 6);

  std::vector<Table> tables;
  if (!recipe.cmap.empty()) tables.push_back({"cmap", BuildCmap(recipe)});
  tables.push_back({"glyf", glyf});
  tables.push_back({"head", head});
  tables.push_back({"loca", loca});
  tables.push_back({"maxp", maxp});
  tables.push_back({"name", name});
  tables.push_back({"post", post});
  tables.insert(tables.end(), recipe.extra.begin(), recipe.extra.end());
  return Sfnt(tables);
}

struct Result {
  OSStatus status;
  std::string program;
  std::string diagnostics;
};

// Runs the buffer form and collects what it reports. The sink refers to a local string, so the
// previous sink has to be back in place before this returns. The buffer starts empty, so a refused
// font shows as an empty program.
Result Convert(const Bytes& font, std::string_view name = "TestFont") {
  std::string diagnostics;
  auto previous = cf::SetDiagnosticSink([&](std::string_view text) { diagnostics.append(text); });
  std::vector<std::uint8_t> out;
  const OSStatus status = type42::ConvertTrueTypeToType42(font, name, out);
  cf::SetDiagnosticSink(std::move(previous));
  return {status, std::string(out.begin(), out.end()), diagnostics};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Matches whole lines, including the first one, so that "/A 1 def" is not found inside a longer
// line. The line must end in a line feed to count.
bool HasLine(const std::string& program, const std::string& line) {
  return program.find("\n" + line + "\n") != std::string::npos || program.starts_with(line + "\n");
}

// The sfnt strings of a program, each decoded, without its padding zero.
std::vector<Bytes> SfntStrings(const std::string& program) {
  std::vector<Bytes> strings;
  const std::size_t begin = program.find("/sfnts [\n");
  const std::size_t end = program.find("] def\n", begin);
  if (begin == std::string::npos || end == std::string::npos) return strings;
  std::string hex;
  // Starts 9 characters on, just past "/sfnts [" and its line feed. Line feeds may fall in the
  // middle of a string and are skipped.
  for (std::size_t i = begin + 9; i < end; ++i) {
    const char c = program[i];
    if (c == '<') {
      hex.clear();
    } else if (c == '>') {
      Bytes bytes;
      for (std::size_t j = 0; j + 1 < hex.size(); j += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(j, 2), nullptr, 16)));
      }
      EXPECT_EQ(hex.size() % 2, 0u);
      // In Type 42 each string carries one extra zero byte after its font data. Dropping it here
      // lets Joined give back the font's own bytes.
      EXPECT_TRUE(!bytes.empty() && bytes.back() == 0) << "string without its padding zero";
      if (!bytes.empty()) bytes.pop_back();
      strings.push_back(bytes);
    } else if (c != '\n') {
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << "not upper-case hex";
      hex.push_back(c);
    }
  }
  return strings;
}

Bytes Joined(const std::vector<Bytes>& strings) {
  Bytes all;
  for (const Bytes& s : strings) all.insert(all.end(), s.begin(), s.end());
  return all;
}

// --- The program text --------------------------------------------------------

TEST(Type42Program, WritesEveryLineOfASmallFont) {
  FontRecipe recipe;
  recipe.version = 0x00010000;
  recipe.revision = 0x00028000;
  recipe.minMemory = 1000;
  recipe.maxMemory = 2000;
  const Result r = Convert(BuildFont(recipe), "Test-Font_1");
  ASSERT_EQ(r.status, noErr);
  EXPECT_EQ(r.diagnostics, "");
  const std::vector<std::string> lines = Lines(r.program);
  ASSERT_GT(lines.size(), 270u);
  EXPECT_EQ(lines[0], "%!PS-TrueTypeFont-1.0000-2.5000");
  EXPECT_EQ(lines[1], "%%VMUsage: 1000 2000");
  EXPECT_EQ(lines[2], "11 dict begin");
  EXPECT_EQ(lines[3], "/FontName /Test-Font_1 def");
  EXPECT_EQ(lines[4], "/Encoding 256 array");
  EXPECT_EQ(lines[5], "dup 0 /.notdef put");
  EXPECT_EQ(lines[5 + 65], "dup 65 /A put");
  EXPECT_EQ(lines[5 + 255], "dup 255 /.notdef put");
  EXPECT_EQ(lines[261], "readonly def/PaintType 0 def");
  EXPECT_EQ(lines[262], "/FontMatrix [1 0 0 1 0 0] def");
  // -100 * 65536 / 2048 = -3200, as 16.16: -0.048828125.
  EXPECT_EQ(lines[263], "/FontBBox [-0.048828 -0.097656 0.488281 0.439453] def");
  EXPECT_EQ(lines[264], "/FontType 42 def");
  EXPECT_EQ(lines[265], "/FontInfo 8 dict dup begin");
  EXPECT_EQ(lines[266], "end readonly def");
  EXPECT_EQ(lines[267], "/sfnts [");
  EXPECT_TRUE(
      r.program.ends_with("00>] def\n"
                          "/CharStrings 3 dict dup begin\n"
                          "/.notdef 0 def\n"
                          "/A 1 def\n"
                          "/B 2 def\n"
                          "end readonly def\n"
                          "FontName currentdict end definefont pop\n"))
      << r.program.substr(r.program.size() - 200);
}

TEST(Type42Program, HeaderNumbers) {
  // 0xFFFF8000 is -32768 / 65536 = -0.5 in 16.16, and its sign follows the separating hyphen. For
  // xMin -1 at 3 units per em, -65536 / 3 truncates to -21845, printed as -0.333328; rounding down
  // would give -21846 and -0.333344. And -32768 at 1 unit per em is exactly the lowest signed
  // 32-bit value.
  struct Case {
    const char* name;
    std::uint32_t version, revision, maxMemory;
    std::int16_t xMin;
    std::uint16_t unitsPerEm;
    const char* firstLine;
    const char* bboxStart;
    bool vmUsage;
  } cases[] = {
      {"version 1.0, revision 2.5", 0x00010000, 0x00028000, 0, -100, 2048,
       "%!PS-TrueTypeFont-1.0000-2.5000", "/FontBBox [-0.048828 ", false},
      {"negative revision", 0x00010000, 0xFFFF8000, 0, 0, 1000, "%!PS-TrueTypeFont-1.0000--0.5000",
       "/FontBBox [0.000000 ", false},
      {"truncates toward zero", 0x00020000, 0x00010000, 7, -1, 3, "%!PS-TrueTypeFont-2.0000-1.0000",
       "/FontBBox [-0.333328 ", true},
      {"extreme coordinate at 1 unit per em", 0x00010000, 0x00010000, 0, -32768, 1,
       "%!PS-TrueTypeFont-1.0000-1.0000", "/FontBBox [-32768.000000 ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe recipe;
    recipe.version = c.version;
    recipe.revision = c.revision;
    recipe.maxMemory = c.maxMemory;
    recipe.bbox[0] = c.xMin;
    recipe.unitsPerEm = c.unitsPerEm;
    const Result r = Convert(BuildFont(recipe));
    ASSERT_EQ(r.status, noErr);
    const std::vector<std::string> lines = Lines(r.program);
    EXPECT_EQ(lines[0], c.firstLine);
    EXPECT_EQ(lines[1].starts_with("%%VMUsage: 0 7"), c.vmUsage) << lines[1];
    EXPECT_NE(r.program.find(std::string("\n") + c.bboxStart), std::string::npos);
  }
}

TEST(Type42Program, NumbersUseAFullStopInEveryLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The string that setlocale returns may be overwritten by the next call, so it is copied before
  // the locale changes.
  const std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locales-all is not installed";
  // Sets the C++ global locale as well as the C one, because streams follow the former and the
  // printf family the latter. German writes a decimal comma, so output that followed either locale
  // would differ.
  const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
  FontRecipe recipe;
  recipe.revision = 0x00028000;
  const Result r = Convert(BuildFont(recipe));
  // Both locales are put back before the assertions, so a failure does not carry German formatting
  // into later tests. setlocale comes last because setting a named global C++ locale also changes
  // the C locale.
  std::locale::global(previous);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_EQ(r.status, noErr);
  EXPECT_TRUE(r.program.starts_with("%!PS-TrueTypeFont-1.0000-2.5000\n"));
  EXPECT_TRUE(HasLine(r.program, "/FontBBox [-0.048828 -0.097656 0.488281 0.439453] def"));
}

TEST(Type42Program, AppendsToWhatTheBufferHolds) {
  const Bytes font = BuildFont(FontRecipe{});
  std::vector<std::uint8_t> out = {'k', 'e', 'e', 'p'};
  // The buffer is not cleared: the program goes after the bytes already in it.
  convertTTFtoPS42(font, "TestFont", out);
  const std::string text(out.begin(), out.end());
  EXPECT_TRUE(text.starts_with("keep%!PS-TrueTypeFont-1.0000-1.0000\n")) << text.substr(0, 40);
}

// Takes the program into its own buffer, handing out exactly the space asked for (or,
// with `roomy`, much more), so a producer that writes past its space or loses a piece
// shows up as bytes that differ from the buffer form's.
class RecordingSink final : public type42::ProgramSink {
 public:
  explicit RecordingSink(bool roomy, OSStatus failure = noErr) : roomy_(roomy), failure_(failure) {}
  // The producer states how much it used of the previous space when it asks for the next, so those
  // bytes must be taken over before the space is refilled. On the first call there is no previous
  // space and `used` has to be 0. The returned span lasts until the next call, which may
  // reallocate the storage.
  std::span<std::uint8_t> Space(std::size_t used, std::size_t size) override {
    EXPECT_LE(used, space_.size());
    EXPECT_LE(size, type42::kMaxProgramPiece);
    // The limit keeps the copy inside the space when `used` is too large; the expectation above
    // has already reported it.
    program_.append(space_.begin(), space_.begin() + std::min(used, space_.size()));
    ++calls_;
    // The filler makes a byte that the producer counts as used but did not write appear in the
    // program as 0xEE.
    space_.assign(roomy_ ? 3 * type42::kMaxProgramPiece : size, 0xEE);
    return space_;
  }
  // Takes over the last piece, for which no further Space call comes, and hands back the status
  // chosen in the constructor so that a test can play a sink that fails at the end.
  OSStatus Finish(std::size_t used) override {
    program_.append(space_.begin(), space_.begin() + std::min(used, space_.size()));
    ++finishes_;
    return failure_;
  }
  const std::string& program() const { return program_; }
  // Counts both kinds of call, so zero means the producer did not touch the sink in any way.
  int calls() const { return calls_ + finishes_; }
  int finishes() const { return finishes_; }

 private:
  bool roomy_;
  OSStatus failure_;
  std::vector<std::uint8_t> space_;
  std::string program_;
  int calls_ = 0, finishes_ = 0;
};

TEST(Type42Stream, EverySinkGetsTheBufferFormsBytes) {
  FontRecipe several;  // a 'glyf' too long for one string: several sfnt strings
  // 120000 bytes of glyphs against at most 65534 font bytes in a string.
  several.glyphSizes = {40000, 40000, 40000};
  struct Case {
    const char* name;
    Bytes font;
  } cases[] = {
      {"small font", BuildFont(FontRecipe{})},
      {"several strings", BuildFont(several)},
  };
  for (const Case& c : cases) {
    for (bool roomy : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (roomy ? ", roomy sink" : ", tight sink"));
      const Result buffer = Convert(c.font);
      ASSERT_EQ(buffer.status, noErr);
      RecordingSink sink(roomy);
      // The same font goes through both forms. A tight sink gives exactly the space asked for and
      // a roomy one three times the largest piece, so the program must not depend on how much
      // space it is offered.
      ASSERT_EQ(type42::StreamTrueTypeToType42(c.font, "TestFont", sink), noErr);
      EXPECT_EQ(sink.finishes(), 1);
      EXPECT_TRUE(sink.program() == buffer.program) << "the streamed program differs";
    }
  }
}

TEST(Type42Stream, RejectedFontsNeverReachTheSinkAndSinkFailuresAreReturned) {
  FontRecipe recipe;
  recipe.unitsPerEm = 0;
  RecordingSink untouched(false);
  EXPECT_EQ(type42::StreamTrueTypeToType42(BuildFont(recipe), "TestFont", untouched),
            type42::kMalformedFontErr);
  // Checks must come before output: a sink that writes straight to a file would otherwise have
  // received part of a program for a font that is then refused.
  EXPECT_EQ(untouched.calls(), 0);
  EXPECT_EQ(type42::StreamTrueTypeToType42(BuildFont(FontRecipe{}), "bad name", untouched),
            type42::kBadPostScriptNameErr);
  EXPECT_EQ(untouched.calls(), 0);

  RecordingSink failing(false, ioErr);
  EXPECT_EQ(type42::StreamTrueTypeToType42(BuildFont(FontRecipe{}), "TestFont", failing), ioErr);
}

// --- sfnt strings --------------------------------------------------------------

// A font of exactly `size` bytes: one glyph takes up what the tables leave.
Bytes FontOfSize(std::size_t size) {
  FontRecipe recipe;
  recipe.glyphSizes = {0};
  recipe.names = {".notdef"};
  // The long format accepts any glyph size; the short one would need an even size and has an upper
  // limit.
  recipe.locaFormat = 1;
  // Measures the font with an empty glyph and gives the remainder to that glyph. The wanted size
  // has to be a multiple of 4, since tables are padded to that, and no smaller than this bare
  // font, or the unsigned subtraction would wrap.
  const std::size_t bare = BuildFont(recipe).size();
  recipe.glyphSizes = {size - bare};
  return BuildFont(recipe);
}

TEST(Type42Strings, FontUnder64KIsOneStringOfSixtyDigitLines) {
  const Bytes font = FontOfSize(40000);
  ASSERT_EQ(font.size(), 40000u);
  const Result r = Convert(font);
  ASSERT_EQ(r.status, noErr);
  const std::size_t begin = r.program.find("/sfnts [\n") + 9;
  const std::size_t end = r.program.find("] def\n", begin);
  const std::vector<std::string> lines = Lines(r.program.substr(begin, end - begin));
  // 40000 bytes at 30 a line are 1333 full lines and one with the last 10 bytes. The first line
  // has 61 characters with its opening bracket; the last has 20 digits and then "00>", which makes
  // 23.
  ASSERT_EQ(lines.size(), 40000u / 30 + 1);
  EXPECT_EQ(lines.front().size(), 61u);
  EXPECT_EQ(lines.front()[0], '<');
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i].size(), 60u) << i;
  EXPECT_EQ(lines.back().size(), 2 * (40000u % 30) + 3);
  EXPECT_TRUE(lines.back().ends_with("00>"));
  const std::vector<Bytes> strings = SfntStrings(r.program);
  ASSERT_EQ(strings.size(), 1u);
  EXPECT_EQ(strings[0], font);
}

// Checks the line-feed rule over the whole sfnts array: a line feed follows the
// byte at font position p of string k exactly when (p + 2k) mod 30 is 29.
void ExpectLineFeeds(const std::string& program) {
  const std::size_t begin = program.find("/sfnts [\n") + 9;
  const std::size_t end = program.find("] def\n", begin);
  // `position` counts font bytes over the whole array, `k` the strings already closed and `digits`
  // the hex digits in the current string. In the first string a feed follows bytes 29, 59 and so
  // on; in the second the rule shifts by two, to positions that leave 27 modulo 30.
  std::size_t position = 0, k = 0, digits = 0;
  bool afterByte = false, feedDue = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = program[i];
    if (c == '\n') {
      // A feed is accepted just once and directly after a complete byte. One after a bracket,
      // between two digits of a byte or after another feed is stray.
      ASSERT_TRUE(afterByte && feedDue) << "stray line feed after byte " << position - 1;
      afterByte = false;
      continue;
    }
    if (afterByte) ASSERT_FALSE(feedDue) << "missing line feed after byte " << position - 1;
    afterByte = false;
    if (c == '<') continue;
    if (c == '>') {
      position -= 1;  // the padding zero is no font byte
      ++k;
      digits = 0;
      continue;
    }
    if (++digits % 2 == 0) {
      // The padding zero is also checked here, at the position where the next string will start
      // but still with the old `k`. The closing bracket then takes it out of the count again.
      feedDue = (position + 2 * k) % 30 == 29;
      afterByte = true;
      ++position;
    }
  }
}

TEST(Type42Strings, LongGlyfIsCutAtGlyphStarts) {
  struct Case {
    const char* name;
    std::uint16_t locaFormat;
    std::size_t glyphSize;
  } cases[] = {
      {"short loca, long-word glyphs", 0, 100},
      {"long loca, glyphs on odd words", 1, 102},  // only every other glyph starts on 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe recipe;
    recipe.locaFormat = c.locaFormat;
    recipe.glyphSizes.assign(1000, c.glyphSize);
    recipe.names.assign(1000, "");
    for (std::size_t g = 0; g < 1000; ++g)
      recipe.names[g] = g == 0 ? ".notdef" : "g" + std::to_string(g);
    const Bytes font = BuildFont(recipe);
    const std::size_t glyf = TableOffset(font, "glyf");
    std::set<std::size_t> allowed;
    // A table's offset is at 12 + 16 * i + 8 = 20 + 16 * i. Strings may be cut at a table start as
    // well as at a glyph.
    for (std::size_t i = 0, n = Get16(font, 4); i < n; ++i)
      allowed.insert(Get32(font, 20 + 16 * i));
    for (std::size_t g = 0; g < 1000; ++g) {
      // A cut has to fall on a multiple of 4. With 102-byte glyphs, glyph 1 starts at 102 and is
      // no place to cut, but glyph 2 at 204 is.
      if (g * c.glyphSize % 4 == 0) allowed.insert(glyf + g * c.glyphSize);
    }

    const Result r = Convert(font);
    ASSERT_EQ(r.status, noErr);
    const std::vector<Bytes> strings = SfntStrings(r.program);
    ASSERT_GE(strings.size(), 2u);
    std::size_t at = 0;
    for (const Bytes& s : strings) {
      // 65534 font bytes and the padding zero make 65535, the longest string PostScript allows.
      EXPECT_LE(s.size(), 65534u);
      if (at != 0) EXPECT_TRUE(allowed.contains(at)) << "cut at " << at;
      at += s.size();
    }
    EXPECT_EQ(Joined(strings), font);
    ExpectLineFeeds(r.program);
  }
}

// --- Glyph names and the encoding ------------------------------------------------

TEST(Type42Names, GlyphMissingFromStandardEncodingTakesFirstFreeCode) {
  FontRecipe recipe;
  recipe.names = {".notdef"};
  // These are glyphs 1 to 95 and fill codes 32 to 126, which leaves 'plusminus' as glyph 96. It
  // lands on 127 although codes 0 to 31 hold nothing either, so the search for a free code passes
  // those by.
  for (int code = 32; code <= 126; ++code) recipe.names.emplace_back(StandardEncodings[code]);
  recipe.names.emplace_back("plusminus");
  recipe.glyphSizes.assign(recipe.names.size(), 4);
  const Result r = Convert(BuildFont(recipe));
  ASSERT_EQ(r.status, noErr);
  EXPECT_TRUE(HasLine(r.program, "dup 127 /plusminus put"));
  EXPECT_TRUE(HasLine(r.program, "dup 126 /asciitilde put"));
  EXPECT_TRUE(HasLine(r.program, "dup 161 /.notdef put"));  // exclamdown is not in the font
  EXPECT_TRUE(HasLine(r.program, "/plusminus 96 def"));
}

TEST(Type42Names, EveryPostFormatNamesItsGlyphs) {
  struct Case {
    const char* name;
    std::uint32_t postFormat;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> cmap;
    bool cmap12;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"format 1.0: Macintosh order",
       0x00010000,
       {},
       false,
       {"/.notdef 0 def", "/space 3 def", "/A 36 def", "dup 65 /A put", "dup 32 /space put"},
       {}},
      {"format 3.0: Unicode cmap format 4",
       0x00030000,
       {{0x41, 1}, {0xB1, 2}, {0x4E00, 3}, {0x20, 4}, {0xA0, 4}},
       false,
       {"/.notdef 0 def", "/A 1 def", "/plusminus 2 def", "/uni4E00 3 def", "/space 4 def",
        "dup 65 /A put", "dup 32 /space put", "dup 33 /plusminus put", "dup 34 /uni4E00 put"},
       {"/uni00A0 4 def"}},
      {"format 3.0: cmap format 12",
       0x00030000,
       {{0x1F600, 1}, {0x41, 2}, {0x10FFFD, 3}},
       true,
       {"/u1F600 1 def", "/A 2 def", "/u10FFFD 3 def", "dup 65 /A put"},
       {}},
      {"format 3.0 without cmap: only .notdef",
       0x00030000,
       {},
       false,
       {"/CharStrings 40 dict dup begin\n/.notdef 0 def\nend readonly def", "dup 65 /.notdef put"},
       {}},
      {"format 2.5 is named like 3.0",
       0x00025000,
       {{0x42, 1}},
       false,
       {"/B 1 def", "dup 66 /B put"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe recipe;
    recipe.postFormat = c.postFormat;
    // 40 glyphs reach 'A', which is number 36 in the Macintosh order. In the format 3.0 cases the
    // glyphs without a mapping get no name, yet the CharStrings dictionary is still sized for 40.
    // Where two codes lead to one glyph, as 0x20 and 0xA0 do, it is named once, here "space".
    recipe.glyphSizes.assign(40, 4);
    recipe.cmap = c.cmap;
    recipe.cmapFormat12 = c.cmap12;
    const Result r = Convert(BuildFont(recipe));
    ASSERT_EQ(r.status, noErr);
    for (const std::string& text : c.present) {
      // The appended line feed ties the text to the end of a line, so a longer number or name does
      // not match by its beginning.
      EXPECT_NE(r.program.find(text + "\n"), std::string::npos) << text;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(r.program.find(text), std::string::npos) << text;
    }
  }
}

TEST(Type42Names, NamesThatWouldBreakTheProgramAreLeftOut) {
  FontRecipe recipe;
  // 127 bytes is the longest PostScript name, so glyph 8 keeps its name and glyph 7, one byte
  // longer, loses it. The others hold a delimiter, a space or bytes outside ASCII, or are empty.
  recipe.names = {".notdef",
                  "ok",
                  "bad name",
                  "a)b",
                  "",
                  "x{",
                  "/slash",
                  std::string(128, 'n'),
                  std::string(127, 'm'),
                  "caf\xc3\xa9",
                  "a%b"};
  recipe.glyphSizes.assign(recipe.names.size(), 4);
  const Result r = Convert(BuildFont(recipe));
  ASSERT_EQ(r.status, noErr);
  EXPECT_TRUE(HasLine(r.program, "/ok 1 def"));
  EXPECT_TRUE(HasLine(r.program, "/" + std::string(127, 'm') + " 8 def"));
  // The search for glyph numbers starts here because numbers followed by "def" also occur earlier
  // in the program.
  const std::size_t charStrings = r.program.find("/CharStrings");
  for (std::size_t g : {2, 3, 4, 5, 6, 7, 9, 10}) {
    EXPECT_EQ(r.program.find(" " + std::to_string(g) + " def\n", charStrings), std::string::npos)
        << "glyph " << g << " was named";
  }
  // Glyph names of the encoding are as safe as those of CharStrings.
  for (const std::string& line : Lines(r.program.substr(0, charStrings))) {
    if (!line.starts_with("dup ")) continue;
    // Takes what lies between the first slash and the last " put", so a slash or a space inside a
    // bad name stays part of it and fails the check below.
    const std::string name =
        line.substr(line.find('/') + 1, line.rfind(" put") - line.find('/') - 1);
    EXPECT_TRUE(type42::IsWritableName(name)) << line;
  }
}

TEST(Type42Names, CompiledInTables) {
  const std::pair<std::size_t, std::string_view> replaced[] = {
      {2, "CR"},          {151, "mu1"},          {159, "Ohm"},           {168, "increment"},
      {172, "nbspace"},   {190, "guilsingleft"}, {191, "guilsingright"}, {210, "applelogo"},
      {218, "overscore"}, {250, "Idot"},         {257, "dmacron"}};
  for (auto [index, name] : replaced) EXPECT_EQ(macGlyphEncoding[index], name) << index;
  EXPECT_EQ(macGlyphEncoding[0], ".notdef");
  EXPECT_EQ(macGlyphEncoding[147], "plusminus");
  // A repeated name would define the same CharStrings key twice in a font with format 1.0 names,
  // and the first of the two glyphs could no longer be reached.
  std::set<std::string_view> unique(macGlyphEncoding.begin(), macGlyphEncoding.end());
  EXPECT_EQ(unique.size(), macGlyphEncoding.size());
  for (std::string_view name : macGlyphEncoding) EXPECT_TRUE(type42::IsWritableName(name)) << name;

  // StandardEncoding as the interpreter knows it.
  FILE* gs = popen("gs -q -dNODISPLAY -dBATCH -dNOPAUSE -c 'StandardEncoding { == } forall'", "r");
  ASSERT_NE(gs, nullptr);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, gs)) > 0;) text.append(buffer, n);
  // popen succeeds even when the program does not exist, because it starts a shell. The missing
  // program shows up first in the exit status, and that can be had only after reading to the end.
  ASSERT_EQ(pclose(gs), 0) << "Ghostscript is not installed (scripts/install-deps)";
  const std::vector<std::string> names = Lines(text);
  ASSERT_EQ(names.size(), 256u);
  for (std::size_t code = 0; code < 256; ++code) {
    EXPECT_EQ("/" + std::string(StandardEncodings[code]), names[code]) << code;
  }
}

// --- Rejections ------------------------------------------------------------------

constexpr char kMissing[] = "DEBUG: Malformed TrueType file - missing vital table.\n";
constexpr char kMagic[] = "DEBUG: Malformed TrueType file - Bad magic number\n";

TEST(Type42Rejects, FontsThatDoNotHoldTogether) {
  using Mutate = std::function<void(Bytes&)>;
  // Takes a table away by giving its entry an unknown tag. Offsets and lengths stay valid, so the
  // font fails for the missing table and not for a broken directory.
  auto rename = [](std::string_view from) {
    return [from](Bytes& f) { Set32(f, EntryOffset(f, from), TagOf("zzzz")); };
  };
  // Overwrites one field inside a table. At 'loca' + 6, for example, is the fourth and last short
  // offset; 0x4000 stands for byte 32768 while 'glyf' has 24 bytes. Index 300 in 'post' asks for
  // extra name number 42, and the font has none.
  auto field16 = [](std::string_view table, std::size_t at, std::uint32_t v) {
    return [=](Bytes& f) { Set16(f, TableOffset(f, table) + at, v); };
  };
  // Changes the length in the directory and leaves the data where it is, so the bytes beyond the
  // new end are still in the file and reading them would go unnoticed without a length check.
  auto length = [](std::string_view table, std::uint32_t v) {
    return [=](Bytes& f) { Set32(f, EntryOffset(f, table) + 12, v); };
  };
  struct Case {
    const char* name;
    std::function<FontRecipe()> recipe;
    Mutate mutate;
    OSStatus status;
    const char* diagnostic;
  };
  auto plain = [] { return FontRecipe{}; };
  auto none = [](Bytes&) {};
  const Case cases[] = {
      {"CFF outlines", plain, [](Bytes& f) { Set32(f, 0, TagOf("OTTO")); }, type42::kNotTrueTypeErr,
       ""},
      {"font collection", plain, [](Bytes& f) { Set32(f, 0, TagOf("ttcf")); },
       type42::kNotTrueTypeErr, ""},
      {"'true' sfnt version is fine", plain, [](Bytes& f) { Set32(f, 0, TagOf("true")); }, noErr,
       ""},
      {"huge table count", plain, [](Bytes& f) { Set16(f, 4, 0xFFFF); }, type42::kMalformedFontErr,
       ""},
      {"no tables", plain, [](Bytes& f) { Set16(f, 4, 0); }, type42::kMalformedFontErr, ""},
      {"offset past the end", plain,
       [](Bytes& f) { Set32(f, EntryOffset(f, "name") + 8, f.size() + 4); },
       type42::kMalformedFontErr, ""},
      {"length past the end", plain, length("post", 0x10000), type42::kMalformedFontErr, ""},
      {"offset and length wrap", plain,
       [](Bytes& f) {
         // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which looks like an end inside the file.
         // The check has to compare without that wrap.
         Set32(f, EntryOffset(f, "glyf") + 8, 0xFFFFFFF0);
         Set32(f, EntryOffset(f, "glyf") + 12, 0x20);
       },
       type42::kMalformedFontErr, ""},
      {"no maxp", plain, rename("maxp"), type42::kMissingTableErr, kMissing},
      {"no head", plain, rename("head"), type42::kMissingTableErr, kMissing},
      {"no post", plain, rename("post"), type42::kMissingTableErr, kMissing},
      {"no name", plain, rename("name"), type42::kMissingTableErr, kMissing},
      {"no loca", plain, rename("loca"), type42::kMissingTableErr, ""},
      {"no glyf", plain, rename("glyf"), type42::kMissingTableErr, ""},
      {"bad magic", plain, field16("head", 12, 0x1234), type42::kBadMagicErr, kMagic},
      {"short head", plain, length("head", 50), type42::kMalformedFontErr, ""},
      {"short maxp", plain, length("maxp", 5), type42::kMalformedFontErr, ""},
      {"short post", plain, length("post", 31), type42::kMalformedFontErr, ""},
      {"short name", plain, length("name", 1), type42::kMalformedFontErr, ""},
      {"0 units per em", plain, field16("head", 18, 0), type42::kMalformedFontErr, ""},
      {"index-to-location format 2", plain, field16("head", 50, 2), type42::kMalformedFontErr, ""},
      {"no glyphs", plain, field16("maxp", 4, 0), type42::kMalformedFontErr, ""},
      {"loca past glyf", plain, field16("loca", 6, 0x4000), type42::kMalformedFontErr, ""},
      {"loca shorter than the glyph count", plain, length("loca", 6), type42::kMalformedFontErr,
       ""},
      {"post glyph count differs", plain, field16("post", 32, 2), type42::kPostGlyphCountErr, ""},
      {"post index past the names", plain, field16("post", 34 + 2 * 2, 300),
       type42::kMalformedFontErr, ""},
      {"post indices past the table",
       [] {
         // The full table has 32 header bytes, a 2-byte count and three 2-byte indices, 40 in all.
         // A length of 36 leaves room for a single index.
         FontRecipe s;
         s.names = {".notdef", "A", "B"};
         return s;
       },
       length("post", 36), type42::kMalformedFontErr, ""},
      {"post extra name cut short",
       [] {
         FontRecipe s;
         s.names = {".notdef", "alpha1", "beta22"};
         return s;
       },
       [](Bytes& f) {
         // One byte less leaves "beta22" with a length byte of 6 but just five characters inside
         // the table.
         Set32(f, EntryOffset(f, "post") + 12, Get32(f, EntryOffset(f, "post") + 12) - 1);
       },
       type42::kMalformedFontErr, ""},
      {"name format 1", plain, field16("name", 0, 1), type42::kNameFormatErr, ""},
      {"a table that cannot be cut",
       [] {
         // 'cvt ' is among the tables the interpreter needs, so it cannot be left out to save the
         // font, and at 70000 bytes it does not fit one string and has no glyph starts to cut at.
         FontRecipe s;
         s.extra = {{"cvt ", Bytes(70000, 1)}};
         return s;
       },
       none, type42::kUnsplittableErr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes font = BuildFont(c.recipe());
    c.mutate(font);
    std::string diagnostics;
    auto previous = cf::SetDiagnosticSink([&](std::string_view t) { diagnostics.append(t); });
    // Both buffers start with content, so the test shows that a refused font leaves the caller's
    // bytes as they were, with no partial program after them.
    std::vector<std::uint8_t> out = {'k', 'e', 'p', 't'};
    const OSStatus status = type42::ConvertTrueTypeToType42(font, "TestFont", out);
    std::vector<std::uint8_t> viaPublic = {'k', 'e', 'p', 't'};
    convertTTFtoPS42(font, "TestFont", viaPublic);
    // The sink refers to this round's string, so it must be gone before the round ends.
    cf::SetDiagnosticSink(std::move(previous));
    EXPECT_EQ(status, c.status) << cf::StatusString(status);
    if (c.status != noErr) {
      EXPECT_EQ(std::string(out.begin(), out.end()), "kept");
      EXPECT_EQ(std::string(viaPublic.begin(), viaPublic.end()), "kept");
      // The text is expected twice because the font was converted twice, once through each entry
      // point.
      EXPECT_EQ(diagnostics, std::string(c.diagnostic) + c.diagnostic);
    }
  }
}

// A rejection is said in words wherever a tool prints it, never as a bare number.
TEST(Type42Rejects, EveryReasonHasAText) {
  for (OSStatus status :
       {type42::kNotTrueTypeErr, type42::kMalformedFontErr, type42::kMissingTableErr,
        type42::kBadMagicErr, type42::kPostGlyphCountErr, type42::kNameFormatErr,
        type42::kBadPostScriptNameErr, type42::kUnsplittableErr}) {
    SCOPED_TRACE(status);
    // A text that starts with "error " is taken as the form for a status without words of its own.
    // A new rejection code needs a text and a place in the list above.
    EXPECT_FALSE(cf::StatusString(status).starts_with("error ")) << cf::StatusString(status);
  }
}

TEST(Type42Rejects, EveryTruncation) {
  FontRecipe recipe;
  recipe.cmap = {{0x41, 1}};
  // With format 3.0 the names come from 'cmap', so the cuts also pass through the code that reads
  // it. 'post' is then 32 bytes without padding and ends the file, so even the cut that loses one
  // byte breaks a table.
  recipe.postFormat = 0x00030000;
  const Bytes font = BuildFont(recipe);
  cf::DiagnosticSink previous = cf::SetDiagnosticSink([](std::string_view) {});
  for (std::size_t size = 0; size < font.size(); ++size) {
    // A copy of exactly `size` bytes, so AddressSanitizer sees any read past it.
    const std::vector<std::uint8_t> cut(font.begin(), font.begin() + size);
    std::vector<std::uint8_t> out;
    convertTTFtoPS42(cut, "TestFont", out);
    ASSERT_TRUE(out.empty()) << "a font cut to " << size << " bytes converted";
  }
  cf::SetDiagnosticSink(std::move(previous));
}

TEST(Type42Rejects, PostScriptNames) {
  struct Case {
    // A std::string and not a plain pointer, because one case has a zero byte in the middle: read
    // as a C string it would be just "a", a name that is accepted.
    std::string name;
    bool accepted;
  } cases[] = {
      {"Abc-Def_1.2", true},
      {std::string(127, 'N'), true},
      {"", false},
      {std::string(128, 'N'), false},
      {"a b", false},
      {"a/b", false},
      {"a(b", false},
      {"a)b", false},
      {"a<b", false},
      {"a>b", false},
      {"a[b", false},
      {"a]b", false},
      {"a{b", false},
      {"a}b", false},
      {"a%b", false},
      {"a\nb", false},
      {"a\tb", false},
      {"a\x7f", false},
      {"Caf\xc3\xa9", false},
      {std::string("a\0b", 3), false},
  };
  const Bytes font = BuildFont(FontRecipe{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Convert(font, c.name);
    EXPECT_EQ(r.status, c.accepted ? noErr : type42::kBadPostScriptNameErr);
    EXPECT_EQ(r.program.empty(), !c.accepted);
  }
}

// --- find_table ----------------------------------------------------------------

TEST(Type42FindTable, FirstEntryWinsAndNothingOutsideTheData) {
  Bytes font = Sfnt({{"head", Bytes(54, 1)}, {"post", Bytes(8, 2)}, {"post", Bytes(4, 3)}});
  auto post = find_table("post", font);
  ASSERT_TRUE(post.has_value());
  EXPECT_EQ(post->size(), 8u);
  EXPECT_EQ((*post)[0], 2);
  // The result is a view into the font's own bytes, not a copy, so it must not outlive them.
  EXPECT_EQ(post->data(), font.data() + TableOffset(font, "post"));
  EXPECT_FALSE(find_table("glyf", font));
  EXPECT_FALSE(find_table("pos", font));
  // Three entries need 12 + 48 = 60 bytes of directory; 20 bytes end inside the first one.
  EXPECT_FALSE(find_table("head", Bytes(font.begin(), font.begin() + 20)));
  // Offset 12 + 8 is the offset field of the first entry. It now points at the very end of the
  // data, where none of the 54 bytes exist.
  Set32(font, 12 + 8, static_cast<std::uint32_t>(font.size()));  // head's offset
  EXPECT_FALSE(find_table("head", font));
}

// --- Fonts that only convert reduced ---------------------------------------------

std::uint32_t Sum(const Bytes& data) {
  Bytes padded = data;
  padded.resize((padded.size() + 3) & ~std::size_t{3}, 0);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < padded.size(); i += 4) sum += Get32(padded, i);
  return sum;
}

// A reduced sfnt holds exactly the interpreter's tables of `original`, whole and
// with correct checksums.
void ExpectReducedFrom(const Bytes& reduced, const Bytes& original) {
  static const std::set<std::string> kKept = {"cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                              "hmtx", "loca", "maxp", "prep", "vhea", "vmtx"};
  // The map sorts by tag, and the first of several entries with one tag counts, as in find_table.
  // The final comparison with its keys therefore also demands that the reduced directory is in tag
  // order, even if the original was not.
  std::map<std::string, Bytes> before;
  for (Table& t : Tables(original)) {
    if (kKept.contains(t.tag) && !before.contains(t.tag)) before[t.tag] = t.data;
  }
  const std::vector<Table> after = Tables(reduced);
  std::vector<std::string> tags;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Table& t = after[i];
    tags.push_back(t.tag);
    // The checksum of 'head' is defined with checkSumAdjustment, at offset 8, taken as zero.
    // Subtracting the field from the sum modulo 2^32 has the same effect.
    EXPECT_EQ(Get32(reduced, 12 + 16 * i + 4),
              Sum(t.data) - (t.tag == "head" ? Get32(t.data, 8) : 0))
        << t.tag << " checksum";
    EXPECT_EQ(Get32(reduced, 12 + 16 * i + 8) % 4, 0u) << t.tag;
    if (t.tag == "head") {
      // The adjustment depends on the whole file and changes when tables are left out, so it is
      // blanked on both sides and the rest has to match.
      Bytes h = t.data, b = before[t.tag];
      Set32(h, 8, 0);
      Set32(b, 8, 0);
      EXPECT_EQ(h, b);
    } else if (t.tag == "cmap" && before[t.tag].size() > 65534) {
      EXPECT_LE(t.data.size(), 65534u);
    } else {
      EXPECT_EQ(t.data, before[t.tag]) << t.tag;
    }
  }
  std::vector<std::string> expected;
  for (auto& [tag, data] : before) expected.push_back(tag);
  if (before.contains("cmap") && !std::count(tags.begin(), tags.end(), "cmap")) {
    expected.erase(std::find(expected.begin(), expected.end(), "cmap"));
  }
  EXPECT_EQ(tags, expected);
  // checkSumAdjustment is this constant minus the sum of the file with the field at zero, so a
  // file with the right value sums to the constant itself. The tables' padding must be zero for
  // the per-table sums to agree as well.
  EXPECT_EQ(Sum(reduced), 0xB1B0AFBAu) << "checkSumAdjustment";
}

TEST(Type42Reduced, TablesTooLongForAStringAreLeftOut) {
  // Big cmap: a format 12 subtable of 6000 groups and a small format 4 one.
  Bytes bigCmap;
  Put16(bigCmap, 0);
  Put16(bigCmap, 2);
  Put16(bigCmap, 3);
  Put16(bigCmap, 10);
  // Two records make the header 4 + 2 * 8 = 20 bytes. The first subtable follows it and takes 16 +
  // 12 * 6000 = 72016 bytes, so the second starts at 72036. The first alone is longer than a
  // string; the second is small.
  Put32(bigCmap, 20);
  Put16(bigCmap, 3);
  Put16(bigCmap, 1);
  Put32(bigCmap, 20 + 16 + 12 * 6000);
  Put16(bigCmap, 12);
  Put16(bigCmap, 0);
  Put32(bigCmap, 16 + 12 * 6000);
  Put32(bigCmap, 0);
  Put32(bigCmap, 6000);
  for (std::uint32_t i = 0; i < 6000; ++i) {
    // The codes are two apart, so neighbouring groups do not form one range and the 6000 groups
    // are a plausible table.
    Put32(bigCmap, 0x10000 + 2 * i);
    Put32(bigCmap, 0x10000 + 2 * i);
    Put32(bigCmap, 1);
  }
  FontRecipe small;
  small.cmap = {{0x41, 1}};
  const Bytes format4 = BuildCmap(small);
  // Skips the header and the record that BuildCmap wrote, since this table has its own, and
  // appends the bare subtable.
  bigCmap.insert(bigCmap.end(), format4.begin() + 12, format4.end());

  // 'GPOS' and 'kern' are too long for a string but not needed by the interpreter, so they can go.
  // 'OS/2' is short and goes too, because the reduced font holds just the interpreter's tables.
  // Lengths of 10, 9 and 7 bytes exercise the padding and the checksum of an incomplete last word.
  struct Case {
    const char* name;
    std::vector<Table> extra;
    bool bigCmap;
  } cases[] = {
      {"long GPOS",
       {{"GPOS", Bytes(77000, 7)},
        {"OS/2", Bytes(96, 2)},
        {"hhea", Bytes(36, 3)},
        {"hmtx", Bytes(12, 4)},
        {"cvt ", Bytes(10, 5)},
        {"fpgm", Bytes(9, 6)},
        {"prep", Bytes(7, 8)}},
       false},
      {"long kern, vertical metrics",
       {{"kern", Bytes(190000, 1)}, {"vhea", Bytes(36, 2)}, {"vmtx", Bytes(12, 3)}},
       false},
      {"long cmap keeps one subtable", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontRecipe recipe;
    // 3000 * 40 = 120000 bytes, so 'glyf' must be cut in the reduced font too. Apart from the
    // first two, the glyphs have empty names and are left out of CharStrings.
    recipe.glyphSizes.assign(3000, 40);
    recipe.names.assign(3000, "");
    recipe.names[0] = ".notdef";
    recipe.names[1] = "A";
    recipe.extra = c.extra;
    Bytes font = BuildFont(recipe);
    if (c.bigCmap) {
      std::vector<Table> tables = Tables(font);
      // The recipe has no mappings, so BuildFont wrote no 'cmap' and this is the sole one. At the
      // front it keeps the directory in tag order.
      tables.insert(tables.begin(), {"cmap", bigCmap});
      font = Sfnt(tables);
    }
    const Result r = Convert(font);
    ASSERT_EQ(r.status, noErr) << cf::StatusString(r.status);
    const std::vector<Bytes> strings = SfntStrings(r.program);
    for (const Bytes& s : strings) EXPECT_LE(s.size(), 65534u);
    ExpectReducedFrom(Joined(strings), font);
    EXPECT_TRUE(HasLine(r.program, "/A 1 def"));
    ExpectLineFeeds(r.program);
  }
}

// --- Real fonts through Ghostscript ------------------------------------------------

Bytes ReadFile(const std::string& path) {
  const std::string text = testing_support::ReadText(path);
  return Bytes(text.begin(), text.end());
}

// One byte per pixel, row by row, 0 for black. `pixels` stays empty when no usable image was read.
struct Gray {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// Renders a line of sample text in the font `fontName` at 150 dpi; `prologue` defines the font.
Gray Render(const TempDir& scratch, const std::string& prologue, const std::string& fontName,
            const std::string& extraOptions = "") {
  // Gives each page its own file names, so two renderings in one scratch directory do not
  // overwrite each other.
  static int serial = 0;
  const std::string stem = "page" + std::to_string(serial++);
  WriteText(scratch / (stem + ".ps"),
            prologue + "\n/" + fontName + " findfont 30 scalefont setfont 10 40 moveto (" +
                "Hamburgefonstiv AVAWAY 0123 \\(fi\\) @%&" + ") show showpage\n");
  // With -dSAFER the interpreter may read just the files it is given leave for. The scratch
  // directory is permitted here; a font that lies elsewhere has to be permitted through
  // `extraOptions`.
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -dNOINTERPOLATE -sDEVICE=pgmraw "
      "-r150 -g1400x160 --permit-file-read=" +
      (scratch / "") + " " + extraOptions + " -sOutputFile=" + (scratch / (stem + ".pgm")) + " " +
      (scratch / (stem + ".ps"));
  int status = -1;
  const std::string messages = testing_support::RunCommand(command, &status);
  EXPECT_EQ(status, 0) << "Ghostscript failed (installed by scripts/install-deps?): " << messages;
  EXPECT_EQ(messages, "") << "Ghostscript complained";
  // Raw PGM: a text header (with Ghostscript's comment line), then the pixels.
  Gray image{1400, 160, {}};
  const Bytes pgm = ReadFile(scratch / (stem + ".pgm"));
  const std::size_t size = std::size_t(image.width) * std::size_t(image.height);
  if (pgm.size() > size && pgm[0] == 'P' && pgm[1] == '5') {
    // The header's length varies with the comment, so the pixels are counted back from the end:
    // 1400 * 160 = 224000 bytes. A missing or different file leaves the image empty, and the size
    // checks of the real-font comparison catch that.
    image.pixels.assign(pgm.end() - size, pgm.end());
  }
  return image;
}

std::size_t Ink(const Gray& g) {
  return std::count_if(g.pixels.begin(), g.pixels.end(), [](std::uint8_t p) { return p < 128; });
}

// Pixels that differ by more than a quarter of the grey range.
std::size_t Differences(const Gray& a, const Gray& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) {
    n += std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 64;
  }
  return n;
}

// `font` with its 'post' table replaced by a bare format 3.0 one.
Bytes WithPost3(const Bytes& font) {
  std::vector<Table> tables = Tables(font);
  for (Table& t : tables) {
    if (t.tag == "post") {
      // Cuts away the glyph count and names but keeps the other header fields. The converter then
      // has to name the glyphs from 'cmap'. Sfnt rebuilds the file with new offsets and zero
      // checksums.
      t.data.resize(32);
      Set32(t.data, 0, 0x00030000);
    }
  }
  return Sfnt(tables);
}

TEST(Type42RealFonts, GhostscriptPrintsTheSameText) {
  struct Case {
    const char* file;
    bool post3;
    bool reduced;
  } cases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false, false},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", false, false},
      {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf", false, false},
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", false, true},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf", false, true},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", true, false},
  };
  TempDir scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.post3 ? " with 'post' format 3.0" : ""));
    const Bytes original = ReadFile(c.file);
    ASSERT_FALSE(original.empty()) << "font missing: run scripts/install-deps";
    const Bytes font = c.post3 ? WithPost3(original) : original;
    const std::string name = type42::FontPostScriptName(font);
    ASSERT_FALSE(name.empty());
    const Result r = Convert(font, name);
    ASSERT_EQ(r.status, noErr) << cf::StatusString(r.status);
    const Bytes sfnt = Joined(SfntStrings(r.program));
    // The flag says whether the font has to lose tables to fit. If not, the joined strings must be
    // the font file byte for byte.
    if (c.reduced) {
      ExpectReducedFrom(sfnt, font);
    } else {
      EXPECT_TRUE(sfnt == font) << "the sfnt strings are not the font file";
    }

    WriteText(scratch / "font.t42", r.program);
    // Gives Ghostscript a name under which it loads the TrueType file by itself, so the reference
    // page owes nothing to the converter.
    WriteText(scratch / "Fontmap", "/ReferenceTrueType (" + std::string(c.file) + ") ;\n");
    const Gray converted = Render(scratch, "(" + (scratch / "font.t42") + ") run", name);
    // If the name led to a substitute of another type, the prologue quits before the page is
    // shown. The reference then has no pixels and the size check fails, instead of a comparison
    // with the wrong font.
    const Gray reference = Render(
        scratch, "/ReferenceTrueType findfont /FontType get 42 ne { quit } if", "ReferenceTrueType",
        "-sFONTMAP=" + (scratch / "Fontmap") + " --permit-file-read=" + c.file);
    ASSERT_EQ(converted.pixels.size(), 1400u * 160u);
    ASSERT_EQ(reference.pixels.size(), 1400u * 160u);
    // Two blank pages would agree perfectly, so the reference must show enough ink before the
    // comparison means anything. The limit below is one percent of that ink: 4000 dark pixels
    // allow 40 differences.
    EXPECT_GT(Ink(reference), 3000u);
    EXPECT_LE(Differences(converted, reference), Ink(reference) / 100)
        << "converted ink " << Ink(converted) << ", reference ink " << Ink(reference);
  }
}

TEST(Type42RealFonts, LargeFontLoadsAndPrints) {
  const Bytes font = ReadFile("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
  ASSERT_GT(font.size(), 4000000u) << "font missing: run scripts/install-deps";
  const Result r = Convert(font, type42::FontPostScriptName(font));
  ASSERT_EQ(r.status, noErr) << cf::StatusString(r.status);
  ExpectReducedFrom(Joined(SfntStrings(r.program)), font);
  TempDir scratch;
  WriteText(scratch / "font.t42", r.program);
  // The name is written out and not taken from the font, so the page also depends on
  // FontPostScriptName having found exactly this name. There is no reference page here, just a
  // check that text was printed.
  const Gray page = Render(scratch, "(" + (scratch / "font.t42") + ") run", "IPAGothic");
  EXPECT_GT(Ink(page), 3000u);
}

// --- The command-line tool ---------------------------------------------------------

struct ToolRun {
  int exitCode;
  std::string out, err;
};

ToolRun RunTool(const std::string& arguments, const TempDir& scratch) {
  // The arguments pass through a shell, so a name with a space needs quotes of its own. Each run
  // overwrites the two captured files, which are read back before the next one.
  const std::string command = std::string(OMBREL_BUILD_DIR) + "/bin/ombrel-type42 " + arguments +
                              " >" + (scratch / "stdout") + " 2>" + (scratch / "stderr");
  const int status = std::system(command.c_str());
  const Bytes out = ReadFile(scratch / "stdout"), err = ReadFile(scratch / "stderr");
  // An exit code exists only after a normal exit. A tool that was ended by a signal gives -1,
  // which matches none of the expected codes.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(out.begin(), out.end()),
          std::string(err.begin(), err.end())};
}

TEST(Type42Tool, WritesTheProgramOrSaysWhyNot) {
  TempDir scratch;
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::vector<std::uint8_t> expected;
  convertTTFtoPS42(ReadFile(dejavu), "DejaVuSans", expected);

  ToolRun run = RunTool(dejavu, scratch);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out == std::string(expected.begin(), expected.end()));

  run = RunTool(dejavu + " Other-Name", scratch);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("/FontName /Other-Name def\n"), std::string::npos);

  FontRecipe recipe;
  // This font fails in two ways. With a name on the command line the conversion refuses its 0
  // units per em; without one the tool stops because the built 'name' table has no PostScript
  // name.
  recipe.unitsPerEm = 0;
  const std::string bad = scratch / "bad.ttf";
  const Bytes badFont = BuildFont(recipe);
  WriteText(bad, std::string(badFont.begin(), badFont.end()));
  struct Case {
    std::string arguments;
    int exitCode;
    std::string message;
  } failures[] = {
      {bad + " Name", 1, "does not hold together"},
      {bad, 1, "no PostScript name"},
      {dejavu + " 'bad name'", 1, "PostScript name"},
      {scratch / "missing.ttf", 1, "cannot open"},
      {"", 2, "usage"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.arguments);
    run = RunTool(c.arguments, scratch);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Standard output stays empty on a failure, so a redirected program is not mixed with messages
    // or cut short.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// The tool streams the program into its output as it is made; what lands in a file or
// on standard output is, byte for byte, the buffer form's program of the same font.
TEST(Type42Tool, StreamedOutputIsTheBufferForm) {
  TempDir scratch;
  std::vector<std::string> fonts = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
      "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
  };
  for (const auto& seed :
       std::filesystem::directory_iterator(std::string(OMBREL_TEST_DATA) + "/type42/seeds")) {
    // Files added to the seed directory join this test without further change, but each has to
    // convert: a refused seed stops the test.
    fonts.push_back(seed.path().string());
  }
  const std::string post3 = scratch / "post3.ttf";
  const Bytes mono = WithPost3(ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
  WriteText(post3, std::string(mono.begin(), mono.end()));
  fonts.push_back(post3);

  const std::string output = scratch / "out.t42";
  for (const std::string& font : fonts) {
    SCOPED_TRACE(font);
    const Bytes bytes = ReadFile(font);
    ASSERT_FALSE(bytes.empty()) << "font missing: run scripts/install-deps";
    std::vector<std::uint8_t> expected;
    const std::string name = type42::FontPostScriptName(bytes);
    ASSERT_EQ(type42::ConvertTrueTypeToType42(bytes, name.empty() ? "Seed" : name, expected),
              noErr);
    // A font without a PostScript name gets "Seed" in both forms. The names must be the same
    // because the name is part of the program.
    const std::string nameArgument = name.empty() ? " Seed" : "";
    ToolRun run = RunTool("-o " + output + " " + font + nameArgument, scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(ReadFile(output) == expected) << "the file differs from the buffer form";
    run = RunTool(font + nameArgument, scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out == std::string(expected.begin(), expected.end()))
        << "standard output differs from the buffer form";
  }
}

// A font that is refused leaves the output file as it was, and nothing beside it.
TEST(Type42Tool, RefusedFontsLeaveTheOutputFileAlone) {
  TempDir scratch;
  const Bytes good = BuildFont(FontRecipe{});
  FontRecipe recipe;
  recipe.unitsPerEm = 0;
  const Bytes malformed = BuildFont(recipe);
  Bytes truncated = good;
  // Half of the file is gone, so entries in its directory point past the end and the conversion
  // fails.
  truncated.resize(truncated.size() / 2);
  struct Case {
    const char* name;
    Bytes font;
    std::string postScriptName;
  } cases[] = {
      {"malformed", malformed, "Name"},
      {"truncated", truncated, "Name"},
      {"not TrueType", Bytes(64, 'x'), "Name"},
      {"empty", Bytes(), "Name"},
      {"a name that cannot be written", good, "'bad name'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with an empty directory of its own. The font and the captured output lie
    // outside it, so the count at the end sees just what the tool did beside the output file.
    std::filesystem::remove_all(scratch / "out");
    std::filesystem::create_directories(scratch / "out");
    const std::string kept = scratch / "out/kept.t42";
    WriteText(kept, "the old program\n");
    const std::string font = scratch / "font.ttf";
    WriteText(font, std::string(c.font.begin(), c.font.end()));
    const ToolRun run = RunTool("-o " + kept + " " + font + " " + c.postScriptName, scratch);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(font), std::string::npos) << run.err;
    const Bytes after = ReadFile(kept);
    EXPECT_EQ(std::string(after.begin(), after.end()), "the old program\n");
    // A default directory iterator marks the end, so the distance is the number of entries. One is
    // the old program itself; a temporary file that was not removed would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "out"), {}), 1)
        << "something was left beside the output";
  }
}

}  // namespace
