/*
 * Turns finished cairo image surfaces into GIF, PNG or icon-family bytes in memory, then writes
 * those bytes out. The GIF and icon-family encoders read pixels through PixelAt, which undoes
 * cairo's premultiplication; the icon family also reuses the PNG encoder for its 128-pixel member.
 * Each encoder builds its result in a local string and moves it to the caller's only on success,
 * so a failure leaves *bytes as it was. The path-taking functions chain encode, name the path in
 * the error, and write, and a failed encoding stops the chain before the file is touched.
 */
#include "tools/pictures/writers.h"

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/cf/file_io.h"

namespace pictures {
namespace {

// Has to stay the last index of Palette(): Nearest stops just before it, and the GIF's control
// block names it.
constexpr int kTransparentIndex = 255;

struct Pixel {
  std::uint8_t r, g, b, a;
};

// The straight-alpha colour of a premultiplied ARGB32 pixel.
Pixel PixelAt(cairo_surface_t* s, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Cairo stores a pixel as one native-endian 32-bit word, so copying it whole and shifting finds
  // the channels on either byte order. Rows lie stride bytes apart, which can be more than 4 times
  // the width.
  std::uint32_t v;
  std::memcpy(&v, data + static_cast<std::size_t>(y) * stride + 4 * x, 4);
  const std::uint8_t a = v >> 24;
  // Divides by alpha with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128.
  // Zero alpha gives 0 instead of dividing by it, and the cap keeps a channel larger than its
  // alpha from wrapping in the byte.
  auto un = [a](std::uint32_t c) {
    return static_cast<std::uint8_t>(a ? std::min<std::uint32_t>(255, (c * 255 + a / 2) / a) : 0);
  };
  return {un(v >> 16 & 0xFF), un(v >> 8 & 0xFF), un(v & 0xFF), a};
}

// Palette: 216 cube colours, 39 greys, then the transparent entry.
std::vector<GifColorType> Palette() {
  // The counts add up to 216 + 39 + 1 = 256, a power of two as giflib's colour maps require, and
  // put the transparent entry at 255.
  std::vector<GifColorType> colors;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colors.push_back({static_cast<GifByteType>(r * 51), static_cast<GifByteType>(g * 51),
                          static_cast<GifByteType>(b * 51)});
  for (int i = 0; i < 39; ++i) {
    // Runs from 6 at i = 0 to 6 + 249 = 255 at i = 38; integer division makes the second step 12.
    const auto v = static_cast<GifByteType>(6 + i * 249 / 38);
    colors.push_back({v, v, v});
  }
  colors.push_back({255, 255, 255});
  return colors;
}

// Linear search by squared distance with green weighted most and blue least. A tie keeps the lower
// index, so opaque white takes the cube's 215, not the equal grey at 254.
int Nearest(const std::vector<GifColorType>& palette, const Pixel& p) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < kTransparentIndex; ++i) {
    const long dr = palette[i].Red - p.r, dg = palette[i].Green - p.g, db = palette[i].Blue - p.b;
    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}

bool Fail(std::string* error, const std::string& format, const std::string& why) {
  if (error) *error = format + ": " + why;
  return false;
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// giflib takes a return shorter than length as a write error, so the full length is reported.
int AppendGIFBytes(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

void PutBE32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// The stored length counts the 8 header bytes too: a 16-pixel mask of 256 bytes is written as 264.
// Only four characters of type go out, without the terminator.
void PutElement(std::string& out, const char type[5], const std::string& data) {
  out.append(type, 4);
  PutBE32(out, static_cast<std::uint32_t>(data.size() + 8));
  out += data;
}

// The icon-family RLE of one channel: literal runs of up to 128 bytes, repeats of 3 to
// 130 bytes as a count byte 0x80 + (n - 3) and the byte.
void PackChannel(const std::vector<std::uint8_t>& bytes, std::string& out) {
  std::size_t i = 0;
  std::string literal;
  // The count byte is the length less one, so a full 128-byte literal gives 127 and stays below
  // 0x80, where repeats begin.
  auto flush = [&] {
    if (literal.empty()) return;
    out.push_back(static_cast<char>(literal.size() - 1));
    out += literal;
    literal.clear();
  };
  while (i < bytes.size()) {
    std::size_t run = 1;
    while (i + run < bytes.size() && run < 130 && bytes[i + run] == bytes[i]) ++run;
    // A pending literal goes out first to keep the byte order. The bytes 5 5 5 5 9 become 0x81 5,
    // then 0 9. A run of two stays literal, and the limit of 130 makes the largest count byte
    // 0xFF.
    if (run >= 3) {
      flush();
      out.push_back(static_cast<char>(0x80 + run - 3));
      out.push_back(static_cast<char>(bytes[i]));
      i += run;
    } else {
      literal.push_back(static_cast<char>(bytes[i++]));
      if (literal.size() == 128) flush();
    }
  }
  flush();
}

}  // namespace

bool EncodeGIF(cairo_surface_t* surface, std::string* bytes, std::string* error) {
  // Drawing still pending in cairo has to reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const std::vector<GifColorType> palette = Palette();
  std::vector<GifByteType> indices(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Pixel p = PixelAt(surface, x, y);
      indices[static_cast<std::size_t>(y) * w + x] =
          static_cast<GifByteType>(p.a < 128 ? kTransparentIndex : Nearest(palette, p));
    }

  std::string out;
  int status = 0;
  GifFileType* gif = EGifOpen(&out, AppendGIFBytes, &status);
  if (!gif) return Fail(error, "GIF", GifErrorString(status));
  // Set before the screen descriptor, because that call writes the version into the file header.
  EGifSetGifVersion(gif, true);  // 89a: the transparency extension
  ColorMapObject* map = GifMakeMapObject(256, palette.data());
  // From here on ok stops every later step after the first failure, while closing and freeing
  // below still run.
  bool ok = map && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
  // Graphic control extension: the last palette entry is transparent.
  const GifByteType control[4] = {0x01, 0, 0, kTransparentIndex};
  ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y)
    ok = EGifPutLine(gif, &indices[static_cast<std::size_t>(y) * w], w) == GIF_OK;
  // Copied before the close, which frees gif and its error code with it.
  const std::string why = ok ? "" : GifErrorString(gif->Error);
  // Closing writes the trailer, so its failure fails the encoding as well. The map is freed
  // separately since giflib keeps its own copy.
  const bool closed = EGifCloseFile(gif, &status) == GIF_OK;
  if (map) GifFreeMapObject(map);
  if (!ok || !closed) return Fail(error, "GIF", ok ? GifErrorString(status) : why);
  *bytes = std::move(out);
  return true;
}

bool EncodePNG(cairo_surface_t* surface, std::string* bytes, std::string* error) {
  std::string out;
  if (cairo_surface_write_to_png_stream(surface, AppendToString, &out) != CAIRO_STATUS_SUCCESS)
    return Fail(error, "PNG", "cannot encode");
  *bytes = std::move(out);
  return true;
}

bool EncodeIconFamily(cairo_surface_t* icon16, cairo_surface_t* icon32, cairo_surface_t* icon128,
                      std::string* bytes, std::string* error) {
  std::string elements;
  // Ties each pixel size to the type codes of its colour and mask elements.
  struct Member {
    cairo_surface_t* surface;
    int size;
    const char* colorType;
    const char* maskType;
  };
  for (const Member& m : {Member{icon16, 16, "is32", "s8mk"}, Member{icon32, 32, "il32", "l8mk"}}) {
    if (!m.surface) continue;
    cairo_surface_flush(m.surface);
    if (cairo_image_surface_get_width(m.surface) != m.size ||
        cairo_image_surface_get_height(m.surface) != m.size)
      return Fail(error, "icon family", "a member of the wrong size");
    // The format wants whole colour planes, red then green then blue, each packed by itself so
    // that no run crosses from one to the next. The mask is stored unpacked.
    std::vector<std::uint8_t> channel[3];
    std::string mask;
    for (int y = 0; y < m.size; ++y)
      for (int x = 0; x < m.size; ++x) {
        const Pixel p = PixelAt(m.surface, x, y);
        channel[0].push_back(p.r);
        channel[1].push_back(p.g);
        channel[2].push_back(p.b);
        mask.push_back(static_cast<char>(p.a));
      }
    std::string packed;
    for (const auto& c : channel) PackChannel(c, packed);
    PutElement(elements, m.colorType, packed);
    PutElement(elements, m.maskType, mask);
  }
  if (icon128) {
    std::string png;
    if (!EncodePNG(icon128, &png, error)) return false;
    PutElement(elements, "ic07", png);
  }
  std::string file = "icns";
  // Like an element's length, the file's total includes its own 8-byte header.
  PutBE32(file, static_cast<std::uint32_t>(elements.size() + 8));
  file += elements;
  *bytes = std::move(file);
  return true;
}

bool WritePictureFile(const std::string& path, const std::string& bytes, std::string* error) {
  const OSStatus err = cf::WriteFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (err == noErr) return true;
  if (error) *error = cf::OutputErrorText(path, err);
  return false;
}

namespace {

// An encoding that failed is said for the file it was meant for.
bool Named(bool encoded, const std::string& path, std::string* error) {
  // Runs after the encoder has filled *error, giving "path: GIF: reason". Write failures don't
  // pass through here, as WritePictureFile names the path itself.
  if (!encoded && error) *error = path + ": " + *error;
  return encoded;
}

}  // namespace

bool WriteGIF(cairo_surface_t* surface, const std::string& path, std::string* error) {
  std::string bytes;
  return Named(EncodeGIF(surface, &bytes, error), path, error) &&
         WritePictureFile(path, bytes, error);
}

bool WritePNG(cairo_surface_t* surface, const std::string& path, std::string* error) {
  std::string bytes;
  return Named(EncodePNG(surface, &bytes, error), path, error) &&
         WritePictureFile(path, bytes, error);
}

bool WriteIconFamily(cairo_surface_t* icon16, cairo_surface_t* icon32, cairo_surface_t* icon128,
                     const std::string& path, std::string* error) {
  std::string bytes;
  return Named(EncodeIconFamily(icon16, icon32, icon128, &bytes, error), path, error) &&
         WritePictureFile(path, bytes, error);
}

}  // namespace pictures
