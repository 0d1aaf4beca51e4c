// TrueType to Type 42 conversion.
//
// The font is checked whole before a single byte is written: the table directory,
// the fixed fields of the tables the program is built from, every 'loca' entry and
// every glyph name. Only then is the program produced, into whatever sink takes it:
// the caller's buffer, so a rejected font never leaves half a program behind there,
// or the tool's output file, which gets the program as it is made.
#include "watermark/type42.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/cf/diagnostics.h"
#include "watermark/type42_convert.h"
#include "watermark/type42_names.h"

namespace type42 {
namespace {

using Bytes = std::span<const std::uint8_t>;

// A Type 42 string holds at most 65535 bytes, one of which is the padding zero.
constexpr std::size_t kMaxStringBytes = 65534;

// Code-point lookups a hostile 'cmap' may ask for before naming gives up.
constexpr std::size_t kMaxCmapCodePoints = 0x110000;

constexpr std::uint32_t kHeadMagic = 0x5F0F3CF5;

constexpr cf::StatusText kType42Texts[] = {
    {kNotTrueTypeErr, "not a TrueType font (only TrueType outlines can be converted)"},
    {kMalformedFontErr,
     "the font is damaged: a table or field lies outside the file or does "
     "not hold together"},
    {kMissingTableErr, "a table the font program needs is missing"},
    {kBadMagicErr, "the 'head' table has a bad magic number"},
    {kPostGlyphCountErr, "the 'post' table names a different number of glyphs than 'maxp' holds"},
    {kNameFormatErr, "the 'name' table has a format other than 0"},
    {kBadPostScriptNameErr,
     "the PostScript name is not 1 to 127 printable ASCII characters without delimiters"},
    {kUnsplittableErr,
     "the font cannot be cut into PostScript strings at table and glyph boundaries"},
};
[[maybe_unused]] const bool kRegistered = cf::RegisterStatusTexts(kType42Texts);

std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v >> 16);
  PutU16(p + 2, v);
}

constexpr std::uint32_t Tag(const char (&t)[5]) {
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}

struct TableEntry {
  std::uint32_t tag;
  std::uint32_t offset;
  std::uint32_t length;
};

// Reads the table directory; every entry must lie inside the font.
OSStatus ReadDirectory(Bytes font, std::vector<TableEntry>& directory) {
  if (font.size() < 12) return kMalformedFontErr;
  const std::uint32_t version = U32(font.data());
  if (version != 0x00010000 && version != Tag("true")) return kNotTrueTypeErr;
  const std::size_t count = U16(font.data() + 4);
  if (count == 0 || 12 + 16 * count > font.size()) return kMalformedFontErr;
  directory.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = font.data() + 12 + 16 * i;
    const TableEntry table{U32(entry), U32(entry + 8), U32(entry + 12)};
    if (std::uint64_t{table.offset} + table.length > font.size()) return kMalformedFontErr;
    directory.push_back(table);
  }
  return noErr;
}

std::optional<Bytes> FindTable(Bytes font, const std::vector<TableEntry>& directory,
                               std::uint32_t tag) {
  for (const TableEntry& table : directory) {
    if (table.tag == tag) return font.subspan(table.offset, table.length);
  }
  return std::nullopt;
}

// --- Glyph names -------------------------------------------------------------

struct GlyphNames {
  std::vector<std::string_view> names;  // per glyph; empty when the glyph has no name
  std::deque<std::string> generated;    // storage for names made up from code points
};

OSStatus NamesFromPost2(Bytes post, std::size_t glyphCount, GlyphNames& out) {
  if (post.size() < 34) return kMalformedFontErr;
  if (U16(post.data() + 32) != glyphCount) return kPostGlyphCountErr;
  const std::size_t namesStart = 34 + 2 * glyphCount;
  if (namesStart > post.size()) return kMalformedFontErr;

  // The extra names are Pascal strings up to the end of the table; a string cut
  // short by the end is not a name.
  std::vector<std::string_view> extra;
  for (std::size_t p = namesStart; p < post.size();) {
    const std::size_t length = post[p];
    if (p + 1 + length > post.size()) break;
    extra.emplace_back(reinterpret_cast<const char*>(post.data() + p + 1), length);
    p += 1 + length;
  }

  for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
    const std::size_t index = U16(post.data() + 34 + 2 * glyph);
    std::string_view name;
    if (index < macGlyphEncoding.size()) {
      name = macGlyphEncoding[index];
    } else if (index - macGlyphEncoding.size() < extra.size()) {
      name = extra[index - macGlyphEncoding.size()];
    } else {
      return kMalformedFontErr;
    }
    if (IsWritableName(name)) out.names[glyph] = name;
  }
  return noErr;
}

// The lowest code point of each glyph in the font's best Unicode 'cmap' subtable.
void LowestCodePoints(Bytes cmap, std::vector<std::uint32_t>& lowest) {
  if (cmap.size() < 4) return;
  const std::size_t records = U16(cmap.data() + 2);
  if (4 + 8 * records > cmap.size()) return;

  // Full-repertoire subtables first, then the BMP ones.
  int bestScore = 0;
  Bytes best;
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* record = cmap.data() + 4 + 8 * i;
    const std::uint16_t platform = U16(record), encoding = U16(record + 2);
    const std::uint32_t offset = U32(record + 4);
    if (offset > cmap.size() || cmap.size() - offset < 8) continue;
    const std::uint16_t format = U16(cmap.data() + offset);
    int score = 0;
    if (format == 12 && platform == 3 && encoding == 10) score = 4;
    if (format == 12 && platform == 0) score = 3;
    if (format == 4 && platform == 3 && encoding == 1) score = 2;
    if (format == 4 && platform == 0) score = 1;
    if (score > bestScore) {
      const std::size_t declared =
          format == 4 ? U16(cmap.data() + offset + 2) : U32(cmap.data() + offset + 4);
      bestScore = score;
      best = cmap.subspan(offset, std::min(declared, cmap.size() - offset));
    }
  }
  if (bestScore == 0) return;

  std::size_t budget = kMaxCmapCodePoints;
  auto note = [&](std::uint32_t code, std::uint64_t glyph) {
    if (glyph != 0 && glyph < lowest.size() && code < lowest[glyph]) lowest[glyph] = code;
    return --budget > 0;
  };

  if (U16(best.data()) == 4) {
    if (best.size() < 14) return;
    const std::size_t segX2 = U16(best.data() + 6) & ~1u;
    const std::size_t rangeOffsets = 16 + 3 * segX2;
    if (rangeOffsets + segX2 > best.size()) return;
    for (std::size_t seg = 0; seg < segX2; seg += 2) {
      const std::uint32_t end = U16(best.data() + 14 + seg);
      const std::uint32_t start = U16(best.data() + 16 + segX2 + seg);
      const std::uint16_t delta = U16(best.data() + 16 + 2 * segX2 + seg);
      const std::uint16_t rangeOffset = U16(best.data() + rangeOffsets + seg);
      for (std::uint32_t code = start; code <= end && code != 0xFFFF; ++code) {
        std::uint32_t glyph;
        if (rangeOffset == 0) {
          glyph = (code + delta) & 0xFFFF;
        } else {
          const std::size_t at = rangeOffsets + seg + rangeOffset + 2 * (code - start);
          if (at + 2 > best.size()) break;
          glyph = U16(best.data() + at);
          if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
        }
        if (!note(code, glyph)) return;
      }
    }
  } else {
    if (best.size() < 16) return;
    const std::size_t groups = U32(best.data() + 12);
    if (groups > (best.size() - 16) / 12) return;
    for (std::size_t i = 0; i < groups; ++i) {
      const std::uint8_t* group = best.data() + 16 + 12 * i;
      const std::uint32_t start = U32(group), end = U32(group + 4);
      const std::uint64_t firstGlyph = U32(group + 8);
      if (start > end || end > 0x10FFFF) continue;
      for (std::uint32_t code = start; code <= end; ++code) {
        const std::uint64_t glyph = firstGlyph + (code - start);
        if (glyph >= lowest.size()) break;
        if (!note(code, glyph)) return;
      }
    }
  }
}

void NamesFromCmap(std::optional<Bytes> cmap, GlyphNames& out) {
  std::vector<std::uint32_t> lowest(out.names.size(), std::numeric_limits<std::uint32_t>::max());
  if (cmap) LowestCodePoints(*cmap, lowest);
  const std::span<const UnicodeGlyphName> agl = AdobeGlyphNames();
  for (std::size_t glyph = 1; glyph < lowest.size(); ++glyph) {
    const std::uint32_t code = lowest[glyph];
    if (code == std::numeric_limits<std::uint32_t>::max()) continue;
    auto it = std::lower_bound(
        agl.begin(), agl.end(), code,
        [](const UnicodeGlyphName& e, std::uint32_t c) { return e.codePoint < c; });
    if (it != agl.end() && it->codePoint == code) {
      out.names[glyph] = it->name;
      continue;
    }
    char buffer[16];
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t n = 0;
    const int digits = code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4;
    if (digits == 4) {
      buffer[n++] = 'u';
      buffer[n++] = 'n';
      buffer[n++] = 'i';
    } else {
      buffer[n++] = 'u';
    }
    for (int d = digits - 1; d >= 0; --d) buffer[n++] = kHex[(code >> (4 * d)) & 0xF];
    out.names[glyph] = out.generated.emplace_back(buffer, n);
  }
  out.names[0] = ".notdef";
}

// --- Encoding ----------------------------------------------------------------

// StandardEncoding's names, each with the first code that holds it (.notdef too).
const std::unordered_map<std::string_view, std::uint8_t>& StandardCodes() {
  static const auto* codes = [] {
    auto* map = new std::unordered_map<std::string_view, std::uint8_t>;
    for (std::size_t code = 0; code < StandardEncodings.size(); ++code) {
      map->emplace(StandardEncodings[code], static_cast<std::uint8_t>(code));
    }
    return map;
  }();
  return *codes;
}

std::array<std::string_view, 256> BuildEncoding(const GlyphNames& glyphs) {
  // StandardEncoding, keeping only the names the font has; the others go to glyph 0.
  // One look-up per glyph in a table made once: a font has thousands of glyphs and
  // StandardEncoding a few hundred names.
  const auto& standard = StandardCodes();
  std::array<bool, 256> present{};  // by the first code of a name
  for (std::string_view name : glyphs.names) {
    if (name.empty()) continue;
    if (auto it = standard.find(name); it != standard.end()) present[it->second] = true;
  }
  const std::string_view glyph0 = glyphs.names[0].empty() ? ".notdef" : glyphs.names[0];
  std::array<std::string_view, 256> encoding = StandardEncodings;
  for (std::string_view& name : encoding) {
    if (!present[standard.find(name)->second]) name = glyph0;
  }

  // The font's other names take the free codes from 32 up, in glyph order, until
  // there are none left.
  std::unordered_set<std::string_view> encoded(encoding.begin(), encoding.end());
  std::size_t next = 32;  // codes below only ever change from ".notdef" to a name
  for (std::string_view name : glyphs.names) {
    if (name.empty() || encoded.contains(name)) continue;
    while (next < encoding.size() && encoding[next] != ".notdef") ++next;
    if (next == encoding.size()) break;
    encoding[next] = name;
    encoded.insert(name);
  }
  return encoding;
}

// --- sfnt strings --------------------------------------------------------------

struct Range {
  std::size_t start;
  std::size_t end;
};

// Cuts `length` bytes into strings of at most kMaxStringBytes that end only at a
// break point (or the end of the font), each ending at the last break point that
// fits. False when a stretch has no break point. `breaks` must be sorted.
bool CutStrings(std::size_t length, const std::vector<std::size_t>& breaks,
                std::vector<Range>& strings) {
  std::size_t start = 0, end = 0;
  while (end < length) {
    if (length - end <= kMaxStringBytes - 1) {
      end = length;
    } else {
      const auto fits = std::upper_bound(breaks.begin(), breaks.end(), start + kMaxStringBytes);
      if (fits != breaks.begin() && *(fits - 1) > end) end = *(fits - 1);
    }
    if (end <= start) return false;
    strings.push_back({start, end});
    start = end;
  }
  return true;
}

struct Layout {
  std::vector<TableEntry> directory;
  std::uint32_t glyfOffset = 0;
};

// Table starts and every glyph that starts on a long word, in ascending order.
std::vector<std::size_t> BreakPoints(const Layout& layout, Bytes loca, bool longLoca,
                                     std::size_t glyphCount) {
  std::vector<std::size_t> breaks;
  breaks.reserve(layout.directory.size() + glyphCount);
  for (const TableEntry& table : layout.directory) breaks.push_back(table.offset);
  const auto glyphs = static_cast<std::ptrdiff_t>(breaks.size());
  for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
    const std::uint32_t at =
        longLoca ? U32(loca.data() + 4 * glyph) : std::uint32_t{U16(loca.data() + 2 * glyph)} * 2;
    if (at % 4 == 0) breaks.push_back(std::size_t{layout.glyfOffset} + at);
  }
  // Glyphs almost always follow each other in 'loca': the few table starts are sorted
  // and merged in, and only a font with its glyphs out of order is sorted whole.
  std::sort(breaks.begin(), breaks.begin() + glyphs);
  if (std::is_sorted(breaks.begin() + glyphs, breaks.end())) {
    std::inplace_merge(breaks.begin(), breaks.begin() + glyphs, breaks.end());
  } else {
    std::sort(breaks.begin(), breaks.end());
  }
  return breaks;
}

std::uint32_t Checksum(const std::uint8_t* data, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 4 <= length; i += 4) sum += U32(data + i);
  return sum;
}

// A 'cmap' that keeps only the subtable a printer is most likely to use, when that
// one is small enough for a string of its own; empty otherwise.
std::vector<std::uint8_t> ReducedCmap(Bytes cmap) {
  std::vector<std::uint8_t> out;
  if (cmap.size() < 4) return out;
  const std::size_t records = U16(cmap.data() + 2);
  if (4 + 8 * records > cmap.size()) return out;
  struct Preference {
    std::uint16_t platform, encoding;
  };
  static constexpr Preference kOrder[] = {{3, 1}, {0, 3}, {0, 4}, {3, 10}, {3, 0}, {1, 0}};
  for (const Preference& want : kOrder) {
    for (std::size_t i = 0; i < records; ++i) {
      const std::uint8_t* record = cmap.data() + 4 + 8 * i;
      if (U16(record) != want.platform || U16(record + 2) != want.encoding) continue;
      const std::uint32_t offset = U32(record + 4);
      if (offset > cmap.size() || cmap.size() - offset < 8) continue;
      const std::uint16_t format = U16(cmap.data() + offset);
      std::size_t length;
      if (format == 8 || format == 10 || format == 12 || format == 13) {
        length = U32(cmap.data() + offset + 4);
      } else if (format == 14) {
        continue;
      } else {
        length = U16(cmap.data() + offset + 2);
      }
      if (length > cmap.size() - offset || 12 + length > kMaxStringBytes) continue;
      out.resize(12 + length);
      PutU16(out.data() + 2, 1);
      PutU16(out.data() + 4, want.platform);
      PutU16(out.data() + 6, want.encoding);
      PutU32(out.data() + 8, 12);
      std::copy_n(cmap.data() + offset, length, out.data() + 12);
      return out;
    }
  }
  return out;
}

// A new sfnt holding only the tables a Type 42 interpreter uses, with its own
// directory and checksums.
std::vector<std::uint8_t> ReducedSfnt(Bytes font, const std::vector<TableEntry>& directory,
                                      Layout& layout) {
  static constexpr std::uint32_t kKept[] = {Tag("cmap"), Tag("cvt "), Tag("fpgm"), Tag("glyf"),
                                            Tag("head"), Tag("hhea"), Tag("hmtx"), Tag("loca"),
                                            Tag("maxp"), Tag("prep"), Tag("vhea"), Tag("vmtx")};
  std::vector<std::uint8_t> smallCmap;
  struct Piece {
    std::uint32_t tag;
    Bytes data;
  };
  std::vector<Piece> pieces;
  for (std::uint32_t tag : kKept) {
    std::optional<Bytes> table = FindTable(font, directory, tag);
    if (!table) continue;
    if (tag == Tag("cmap") && table->size() > kMaxStringBytes) {
      smallCmap = ReducedCmap(*table);
      if (smallCmap.empty()) continue;
      table = Bytes(smallCmap);
    }
    pieces.push_back({tag, *table});
  }

  const std::size_t count = pieces.size();
  std::size_t size = 12 + 16 * count;
  for (const Piece& piece : pieces) size += (piece.data.size() + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> out(size, 0);
  PutU32(out.data(), U32(font.data()));
  PutU16(out.data() + 4, static_cast<std::uint32_t>(count));
  std::uint32_t power = 1, log2 = 0;
  while (power * 2 <= count) power *= 2, ++log2;
  PutU16(out.data() + 6, power * 16);
  PutU16(out.data() + 8, log2);
  PutU16(out.data() + 10, static_cast<std::uint32_t>(count * 16 - power * 16));

  layout.directory.clear();
  std::size_t at = 12 + 16 * count;
  std::uint8_t* head = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const Piece& piece = pieces[i];
    std::copy(piece.data.begin(), piece.data.end(), out.begin() + at);
    const auto offset = static_cast<std::uint32_t>(at);
    const auto length = static_cast<std::uint32_t>(piece.data.size());
    if (piece.tag == Tag("head")) {
      head = out.data() + at;
      PutU32(head + 8, 0);  // checkSumAdjustment is summed as zero
    }
    if (piece.tag == Tag("glyf")) layout.glyfOffset = offset;
    std::uint8_t* entry = out.data() + 12 + 16 * i;
    PutU32(entry, piece.tag);
    PutU32(entry + 4, Checksum(out.data() + at, (length + 3) & ~3u));
    PutU32(entry + 8, offset);
    PutU32(entry + 12, length);
    layout.directory.push_back({piece.tag, offset, length});
    at += (length + 3) & ~std::size_t{3};
  }
  if (head) PutU32(head + 8, 0xB1B0AFBA - Checksum(out.data(), out.size()));
  return out;
}

// --- Writing -----------------------------------------------------------------

// Two upper-case hex digits for every byte value.
struct HexPairs {
  char digits[256][2];
};
constexpr HexPairs MakeHexPairs() {
  HexPairs pairs{};
  constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    pairs.digits[i][0] = kHex[i >> 4];
    pairs.digits[i][1] = kHex[i & 0xF];
  }
  return pairs;
}
constexpr HexPairs kHexPairs = MakeHexPairs();

// Fills the space a sink hands out and asks for more when it runs out, so the
// program never has to exist whole anywhere but where the sink puts it.
class Writer {
 public:
  explicit Writer(ProgramSink& sink) : sink_(sink) {}

  Writer& operator<<(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    next_ += text.size();
    return *this;
  }
  Writer& operator<<(long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return *this << std::string_view(buffer, result.ptr - buffer);
  }
  // Fixed notation with `precision` decimals and a full stop, whatever the locale.
  Writer& Fixed(double value, int precision) {
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return *this << std::string_view(buffer, result.ptr - buffer);
  }

  // One sfnt string: upper-case hex, a line feed after the byte at font position p
  // of string k when (p + 2k) mod 30 is 29, and the padding zero.
  void HexString(Bytes sfnt, Range range, std::size_t k) {
    *this << "<";
    const std::uint8_t* byte = sfnt.data() + range.start;
    const std::uint8_t* const last = sfnt.data() + range.end;
    std::size_t untilFeed = 30 - (range.start + 2 * k) % 30;
    while (byte != last) {
      // A batch of whole lines that fits in one piece of the sink's space.
      const std::size_t batch = std::min<std::size_t>(kHexBatch, last - byte);
      std::uint8_t* p = Room(2 * batch + batch / 30 + 1);
      const std::uint8_t* const batchEnd = byte + batch;
      // Whole lines at a time: up to the byte that a line feed follows.
      while (byte != batchEnd) {
        const std::size_t run = std::min<std::size_t>(untilFeed, batchEnd - byte);
        for (const std::uint8_t* stop = byte + run; byte != stop; ++byte, p += 2) {
          std::memcpy(p, kHexPairs.digits[*byte], 2);
        }
        untilFeed -= run;
        if (untilFeed == 0) {
          *p++ = '\n';
          untilFeed = 30;
        }
      }
      next_ = p;
    }
    *this << "00>";
  }

  [[nodiscard]] OSStatus Finish() { return sink_.Finish(next_ - begin_); }

 private:
  // Input bytes per batch: their digits and line feeds stay within kMaxProgramPiece.
  static constexpr std::size_t kHexBatch = 30 * 64;
  static_assert(2 * kHexBatch + kHexBatch / 30 + 1 <= kMaxProgramPiece);

  std::uint8_t* Room(std::size_t size) {
    if (static_cast<std::size_t>(end_ - next_) < size) {
      const std::span<std::uint8_t> space = sink_.Space(next_ - begin_, size);
      begin_ = next_ = space.data();
      end_ = space.data() + space.size();
    }
    return next_;
  }

  ProgramSink& sink_;
  std::uint8_t* begin_ = nullptr;  // the space handed out last
  std::uint8_t* next_ = nullptr;   // the first byte of it not yet written
  std::uint8_t* end_ = nullptr;
};

double FixedValue(std::uint32_t raw) {
  return static_cast<std::int32_t>(raw) / 65536.0;
}

// Everything the program is written from, found while the font is checked.
struct Plan {
  Bytes head, post;
  std::size_t glyphCount = 0;
  std::uint16_t unitsPerEm = 0;
  std::string_view postScriptName;
  GlyphNames glyphs;
  std::array<std::string_view, 256> encoding;
  Bytes sfnt;                         // the font, or `reduced`
  std::vector<std::uint8_t> reduced;  // only the tables an interpreter needs
  std::vector<Range> strings;

  // An upper bound of the program's size.
  std::size_t ProgramSize() const {
    return 2 * sfnt.size() + sfnt.size() / 30 + 6 * strings.size() + 16 * 256 + 32 * glyphCount +
           1024;
  }
};

// Checks the whole font and works out the program; nothing is written.
OSStatus Prepare(Bytes font, std::string_view postScriptName, Plan& plan) {
  std::vector<TableEntry> directory;
  if (OSStatus status = ReadDirectory(font, directory); status != noErr) return status;

  const auto maxp = FindTable(font, directory, Tag("maxp"));
  const auto head = FindTable(font, directory, Tag("head"));
  const auto post = FindTable(font, directory, Tag("post"));
  const auto name = FindTable(font, directory, Tag("name"));
  const auto loca = FindTable(font, directory, Tag("loca"));
  const auto glyf = FindTable(font, directory, Tag("glyf"));
  if (!maxp || !head || !post || !name) {
    cf::Diagnose("DEBUG: Malformed TrueType file - missing vital table.\n");
    return kMissingTableErr;
  }
  if (head->size() < 54 || maxp->size() < 6 || post->size() < 32 || name->size() < 2) {
    return kMalformedFontErr;
  }
  if (U32(head->data() + 12) != kHeadMagic) {
    cf::Diagnose("DEBUG: Malformed TrueType file - Bad magic number\n");
    return kBadMagicErr;
  }
  if (!loca || !glyf) return kMissingTableErr;

  const std::size_t glyphCount = U16(maxp->data() + 4);
  const std::uint16_t unitsPerEm = U16(head->data() + 18);
  const std::uint16_t locaFormat = U16(head->data() + 50);
  if (glyphCount == 0 || unitsPerEm == 0 || locaFormat > 1) return kMalformedFontErr;
  const bool longLoca = locaFormat == 1;
  if (loca->size() < (glyphCount + 1) * (longLoca ? 4 : 2)) return kMalformedFontErr;
  for (std::size_t glyph = 0; glyph <= glyphCount; ++glyph) {
    const std::uint32_t at =
        longLoca ? U32(loca->data() + 4 * glyph) : std::uint32_t{U16(loca->data() + 2 * glyph)} * 2;
    if (at > glyf->size()) return kMalformedFontErr;
  }

  GlyphNames& glyphs = plan.glyphs;
  glyphs.names.resize(glyphCount);
  const std::uint32_t postFormat = U32(post->data());
  if (postFormat == 0x00020000) {
    if (OSStatus status = NamesFromPost2(*post, glyphCount, glyphs); status != noErr) {
      return status;
    }
  }
  if (U16(name->data()) != 0) return kNameFormatErr;
  if (!IsWritableName(postScriptName)) return kBadPostScriptNameErr;
  if (postFormat == 0x00010000) {
    for (std::size_t glyph = 0; glyph < glyphCount && glyph < macGlyphEncoding.size(); ++glyph) {
      glyphs.names[glyph] = macGlyphEncoding[glyph];
    }
  } else if (postFormat != 0x00020000) {
    NamesFromCmap(FindTable(font, directory, Tag("cmap")), glyphs);
  }

  // The font's own bytes when they can be cut at table and glyph starts; otherwise
  // a font of only the tables the interpreter needs.
  plan.sfnt = font;
  Layout layout{directory, static_cast<std::uint32_t>(glyf->data() - font.data())};
  if (!CutStrings(font.size(), BreakPoints(layout, *loca, longLoca, glyphCount), plan.strings)) {
    plan.reduced = ReducedSfnt(font, directory, layout);
    plan.sfnt = plan.reduced;
    plan.strings.clear();
    if (!CutStrings(plan.sfnt.size(), BreakPoints(layout, *loca, longLoca, glyphCount),
                    plan.strings)) {
      return kUnsplittableErr;
    }
  }

  plan.encoding = BuildEncoding(glyphs);
  plan.head = *head;
  plan.post = *post;
  plan.glyphCount = glyphCount;
  plan.unitsPerEm = unitsPerEm;
  plan.postScriptName = postScriptName;
  return noErr;
}

// Writes the program of a checked font; nothing can fail here but memory and the sink.
OSStatus Produce(const Plan& plan, ProgramSink& sink) {
  const Bytes head = plan.head, post = plan.post;
  Writer out(sink);
  out << "%!PS-TrueTypeFont-";
  out.Fixed(FixedValue(U32(head.data())), 4) << "-";
  out.Fixed(FixedValue(U32(head.data() + 4)), 4) << "\n";
  const std::uint32_t minMemory = U32(post.data() + 16), maxMemory = U32(post.data() + 20);
  if (maxMemory != 0) {
    out << "%%VMUsage: " << static_cast<long long>(static_cast<std::int32_t>(minMemory)) << " "
        << static_cast<long long>(static_cast<std::int32_t>(maxMemory)) << "\n";
  }
  out << "11 dict begin\n";
  out << "/FontName /" << plan.postScriptName << " def\n";
  out << "/Encoding 256 array\n";
  for (long long code = 0; code < 256; ++code) {
    out << "dup " << code << " /" << plan.encoding[code] << " put\n";
  }
  out << "readonly def";
  out << "/PaintType 0 def\n";
  out << "/FontMatrix [1 0 0 1 0 0] def\n";
  out << "/FontBBox [";
  for (int i = 0; i < 4; ++i) {
    const auto coordinate = static_cast<std::int16_t>(U16(head.data() + 36 + 2 * i));
    const auto fixed =
        static_cast<std::int32_t>(std::int64_t{coordinate} * 65536 / plan.unitsPerEm);
    if (i > 0) out << " ";
    out.Fixed(fixed / 65536.0, 6);
  }
  out << "] def\n";
  out << "/FontType 42 def\n";
  out << "/FontInfo 8 dict dup begin\n";
  out << "end readonly def\n";
  out << "/sfnts [\n";
  for (std::size_t k = 0; k < plan.strings.size(); ++k) {
    out.HexString(plan.sfnt, plan.strings[k], k);
  }
  out << "] def\n";
  out << "/CharStrings " << static_cast<long long>(plan.glyphCount) << " dict dup begin\n";
  out << "/.notdef 0 def\n";
  for (std::size_t glyph = 1; glyph < plan.glyphCount; ++glyph) {
    if (plan.glyphs.names[glyph].empty()) continue;
    out << "/" << plan.glyphs.names[glyph] << " " << static_cast<long long>(glyph) << " def\n";
  }
  out << "end readonly def\n";
  out << "FontName currentdict end definefont pop\n";
  return out.Finish();
}

// Appends to a buffer, in steps large enough that it grows rarely.
class BufferSink final : public ProgramSink {
 public:
  BufferSink(std::vector<std::uint8_t>& output, std::size_t expected) : output_(output) {
    output_.reserve(output_.size() + expected);
    filled_ = output_.size();
  }
  std::span<std::uint8_t> Space(std::size_t used, std::size_t size) override {
    filled_ += used;
    const std::size_t step = std::max<std::size_t>(size, 64 * 1024);
    output_.resize(filled_ + step);
    return std::span<std::uint8_t>(output_.data() + filled_, step);
  }
  OSStatus Finish(std::size_t used) override {
    output_.resize(filled_ + used);
    return noErr;
  }

 private:
  std::vector<std::uint8_t>& output_;
  std::size_t filled_ = 0;
};

}  // namespace

OSStatus ConvertTrueTypeToType42(std::span<const std::uint8_t> font,
                                 std::string_view postScriptName,
                                 std::vector<std::uint8_t>& output) {
  const std::size_t before = output.size();
  try {
    Plan plan;
    if (const OSStatus status = Prepare(font, postScriptName, plan); status != noErr) {
      return status;
    }
    BufferSink sink(output, plan.ProgramSize());
    return Produce(plan, sink);
  } catch (const std::bad_alloc&) {
    output.resize(before);
    return memFullErr;
  }
}

OSStatus StreamTrueTypeToType42(std::span<const std::uint8_t> font, std::string_view postScriptName,
                                ProgramSink& sink) {
  try {
    Plan plan;
    if (const OSStatus status = Prepare(font, postScriptName, plan); status != noErr) {
      return status;
    }
    return Produce(plan, sink);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}

namespace {

// The characters of a PostScript literal name: printable ASCII but the delimiters.
constexpr std::array<bool, 256> MakeNameCharacters() {
  std::array<bool, 256> ok{};
  for (int c = 0x21; c <= 0x7E; ++c) ok[c] = true;
  for (char c : std::string_view("()<>[]{}/%")) ok[static_cast<unsigned char>(c)] = false;
  return ok;
}
constexpr std::array<bool, 256> kNameCharacters = MakeNameCharacters();

}  // namespace

bool IsWritableName(std::string_view name) {
  if (name.empty() || name.size() > 127) return false;
  for (char c : name) {
    if (!kNameCharacters[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

std::string FontPostScriptName(std::span<const std::uint8_t> font) {
  const std::optional<Bytes> name = find_table("name", font);
  if (!name || name->size() < 6) return {};
  const std::size_t count = U16(name->data() + 2);
  const std::size_t strings = U16(name->data() + 4);
  if (6 + 12 * count > name->size()) return {};
  std::string mac;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = name->data() + 6 + 12 * i;
    const std::uint16_t platform = U16(record), encoding = U16(record + 2);
    if (U16(record + 6) != 6) continue;
    const std::size_t length = U16(record + 8);
    const std::size_t offset = strings + U16(record + 10);
    if (offset + length > name->size()) continue;
    const std::uint8_t* text = name->data() + offset;
    std::string value;
    bool ascii = true;
    if (platform == 3 && (encoding == 0 || encoding == 1)) {
      for (std::size_t j = 0; j + 1 < length; j += 2) {
        const std::uint16_t unit = U16(text + j);
        if (unit >= 0x80) ascii = false;
        value.push_back(static_cast<char>(unit));
      }
      if (ascii && !value.empty()) return value;
    } else if (platform == 1 && encoding == 0 && mac.empty()) {
      for (std::size_t j = 0; j < length; ++j) {
        if (text[j] >= 0x80) ascii = false;
        value.push_back(static_cast<char>(text[j]));
      }
      if (ascii) mac = value;
    }
  }
  return mac;
}

}  // namespace type42

void convertTTFtoPS42(std::span<const std::uint8_t> font, std::string_view postScriptName,
                      std::vector<std::uint8_t>& output) {
  (void)type42::ConvertTrueTypeToType42(font, postScriptName, output);
}

std::optional<std::span<const std::uint8_t>> find_table(std::string_view tag,
                                                        std::span<const std::uint8_t> font) {
  if (tag.size() != 4 || font.size() < 12) return std::nullopt;
  const std::size_t count = type42::U16(font.data() + 4);
  if (12 + 16 * count > font.size()) return std::nullopt;
  const char wanted[5] = {tag[0], tag[1], tag[2], tag[3], 0};
  const std::uint32_t code = type42::Tag(wanted);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = font.data() + 12 + 16 * i;
    if (type42::U32(entry) != code) continue;
    const std::uint32_t offset = type42::U32(entry + 8), length = type42::U32(entry + 12);
    if (std::uint64_t{offset} + length > font.size()) return std::nullopt;
    return font.subspan(offset, length);
  }
  return std::nullopt;
}
