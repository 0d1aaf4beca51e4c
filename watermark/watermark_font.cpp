/*
 * Turns a PostScript font name into the bytes of a standalone TrueType font in two steps.
 * FindFontByPostScriptName asks fontconfig for candidates and picks one path and face index;
 * ReadTrueTypeFace loads that file and passes its bytes to ExtractTrueTypeFace. A plain font goes
 * through as it is, while a face of a collection is rebuilt by CopyFace, because its tables may be
 * scattered through a file shared with other faces. The output vector is assigned last, so a
 * refused face leaves it as it was.
 */
#include "watermark/watermark_font.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "platform/cf/file_io.h"

namespace {

constexpr cf::StatusText kFontTexts[] = {
    {kFontNotFoundErr, "no installed font has this PostScript name"},
    {kCFFOutlinesErr, "the font has PostScript (CFF) outlines, not TrueType ones"},
    {kNotAnSfntErr, "not a TrueType font or collection"},
    {kFaceOutsideFileErr, "the font's tables lie outside its file"},
    {kNoSuchFaceErr, "the font collection has no such face"},
};
[[maybe_unused]] const bool kRegistered = cf::RegisterStatusTexts(kFontTexts);

// Packs four characters big-endian, as Read32 reads them, so the two compare directly: "true"
// becomes 0x74727565. The array has five elements because the literal brings its NUL.
constexpr std::uint32_t Tag(const char (&t)[5]) {
  return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
         std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint32_t(std::uint8_t(t[3]));
}
constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::uint32_t kAppleTrueType = Tag("true");
constexpr std::uint32_t kCFF = Tag("OTTO");
constexpr std::uint32_t kCollection = Tag("ttcf");
// Also the length of a collection header up to its array of face offsets, where
// ExtractTrueTypeFace uses it to find an entry.
constexpr std::size_t kOffsetTableSize = 12;
constexpr std::size_t kTableRecordSize = 16;

// Big-endian, with no bounds check: the caller makes sure that four bytes exist from at on.
std::uint32_t Read32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
std::uint16_t Read16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
void Write32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 24);
  b[at + 1] = static_cast<std::uint8_t>(v >> 16);
  b[at + 2] = static_cast<std::uint8_t>(v >> 8);
  b[at + 3] = static_cast<std::uint8_t>(v);
}

OSStatus OutlineKind(std::uint32_t version) {
  if (version == kTrueType || version == kAppleTrueType) return noErr;
  return version == kCFF ? kCFFOutlinesErr : kNotAnSfntErr;
}

// The face whose offset table starts at start, its tables copied behind a directory of
// its own, each on a four-byte boundary as the format wants.
OSStatus CopyFace(std::span<const std::uint8_t> bytes, std::size_t start,
                  std::vector<std::uint8_t>* sfnt) {
  if (start > bytes.size() || bytes.size() - start < kOffsetTableSize) return kFaceOutsideFileErr;
  if (OSStatus err = OutlineKind(Read32(bytes, start))) return err;
  const std::size_t tables = Read16(bytes, start + 4);
  // The count has 16 bits, so this is at most 12 + 65535 * 16 = 1048572 and cannot overflow.
  const std::size_t directory = kOffsetTableSize + tables * kTableRecordSize;
  if (bytes.size() - start < directory) return kFaceOutsideFileErr;
  std::size_t total = directory;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = start + kOffsetTableSize + i * kTableRecordSize;
    // Table offsets count from the start of the file, not of the face, so they are checked against
    // all of bytes.
    const std::size_t offset = Read32(bytes, record + 8), length = Read32(bytes, record + 12);
    if (offset > bytes.size() || length > bytes.size() - offset) return kFaceOutsideFileErr;
    total += (length + 3) & ~std::size_t{3};
    // Tables may be shared between faces, but one face never needs more than the file.
    if (total > bytes.size() + directory + 3 * tables) return kFaceOutsideFileErr;
  }
  std::vector<std::uint8_t> out;
  try {
    // total is the exact final size, so the copying below needs no further allocation and a
    // shortage of memory shows up here.
    out.reserve(total);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
             bytes.begin() + static_cast<std::ptrdiff_t>(start + directory));
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = start + kOffsetTableSize + i * kTableRecordSize;
    const std::size_t offset = Read32(bytes, record + 8), length = Read32(bytes, record + 12);
    // The offset field alone changes; tag, checksum and length are kept. With two tables the
    // directory takes 12 + 32 = 44 bytes, so a first table of 5 bytes goes to 44, is padded from
    // 49 to 52, and the second gets offset 52.
    Write32(out, kOffsetTableSize + i * kTableRecordSize + 8,
            static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    out.resize((out.size() + 3) & ~std::size_t{3}, 0);
  }
  *sfnt = std::move(out);
  return noErr;
}

}  // namespace

OSStatus FindFontByPostScriptName(std::string_view name, FontLocation* location) {
  if (name.empty() || !location) return paramErr;
  const std::string wanted(name);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FONTFORMAT, nullptr);
  FcFontSet* found = FcFontList(nullptr, pattern, objects);
  // A font may be installed in several formats; the TrueType file is the one wanted.
  struct Match {
    int rank;
    FontLocation location;
  };
  std::vector<Match> matches;
  for (int i = 0; found && i < found->nfont; ++i) {
    FcChar8* file = nullptr;
    FcChar8* ps = nullptr;
    int index = 0;
    // FcFontList matches the name loosely (case, spaces); the PostScript name must be exact.
    if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(found->fonts[i], FC_POSTSCRIPT_NAME, 0, &ps) != FcResultMatch ||
        wanted != reinterpret_cast<const char*>(ps))
      continue;
    (void)FcPatternGetInteger(found->fonts[i], FC_INDEX, 0, &index);
    FcChar8* format = nullptr;
    const std::string_view kind =
        FcPatternGetString(found->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch
            ? reinterpret_cast<const char*>(format)
            : "";
    const int rank = kind == "TrueType" ? 0 : kind == "CFF" ? 1 : 2;
    // The high half numbers a named instance of a variable font; its outlines are the
    // face's own.
    matches.push_back({rank, {reinterpret_cast<const char*>(file), index & 0xFFFF}});
  }
  // The strings read above belong to found; matches holds its own copy of each path by now, so the
  // set can go.
  if (found) FcFontSetDestroy(found);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (matches.empty()) return kFontNotFoundErr;
  *location = std::min_element(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
                // Path and face break ties, so the choice does not depend on the order in which
                // fontconfig lists the fonts.
                if (a.rank != b.rank) return a.rank < b.rank;
                if (a.location.path != b.location.path) return a.location.path < b.location.path;
                return a.location.face < b.location.face;
              })->location;
  return noErr;
}

OSStatus ExtractTrueTypeFace(std::span<const std::uint8_t> bytes, int face,
                             std::vector<std::uint8_t>* sfnt) {
  if (!sfnt || face < 0) return paramErr;
  // Twelve bytes cover the tag at 0 and the face count at 8, both read below.
  if (bytes.size() < kOffsetTableSize) return kNotAnSfntErr;
  if (Read32(bytes, 0) != kCollection) {
    if (face != 0) return kNoSuchFaceErr;
    if (OSStatus err = OutlineKind(Read32(bytes, 0))) return err;
    sfnt->assign(bytes.begin(), bytes.end());
    return noErr;
  }
  const std::size_t faces = Read32(bytes, 8);
  if (static_cast<std::size_t>(face) >= faces) return kNoSuchFaceErr;
  // Face 2 has its offset at 12 + 2 * 4 = 20. The size is at least 12 here, so subtracting 4 from
  // it cannot wrap.
  const std::size_t entry = kOffsetTableSize + static_cast<std::size_t>(face) * 4;
  if (entry > bytes.size() - 4) return kFaceOutsideFileErr;
  return CopyFace(bytes, Read32(bytes, entry), sfnt);
}

OSStatus ReadTrueTypeFace(const FontLocation& location, std::vector<std::uint8_t>* sfnt) {
  if (!sfnt) return paramErr;
  struct stat info {};
  // Type and size are looked at before reading, so a directory or a huge file is refused without
  // being loaded; a file of exactly 64 MiB still passes.
  if (::stat(location.path.c_str(), &info) != 0) return fnfErr;
  if (!S_ISREG(info.st_mode)) return notAFileErr;
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFontFileSize) return ioErr;
  std::vector<std::uint8_t> bytes;
  if (OSStatus err = cf::ReadWholeFile(location.path, &bytes)) return err;
  return ExtractTrueTypeFace(bytes, location.face, sfnt);
}
