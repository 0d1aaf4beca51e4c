#include "platform/graphics/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/cf/file_io.h"

namespace graphics {
namespace {

struct ObjectUnref {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, ObjectUnref>;

bool FormatFromName(std::string_view name, ImageFormat* format) {
  struct Row {
    const char* name;
    ImageFormat format;
  };
  static constexpr Row kFormats[] = {
      {"gif", ImageFormat::kGIF},   {"png", ImageFormat::kPNG}, {"jpeg", ImageFormat::kJPEG},
      {"tiff", ImageFormat::kTIFF}, {"bmp", ImageFormat::kBMP}, {"icns", ImageFormat::kIconFamily},
  };
  for (const Row& row : kFormats) {
    if (name == row.name) {
      *format = row.format;
      return true;
    }
  }
  return false;
}

// Premultiplied native ARGB from gdk-pixbuf's straight RGB(A) bytes.
std::shared_ptr<const Image> FromPixbuf(GdkPixbuf* pixbuf) {
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8)
    return nullptr;
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || channels != (alpha ? 4 : 3))
    return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  auto image = std::make_shared<Image>();
  image->width = w;
  image->height = h;
  image->pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const guchar* p = data + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < w; ++x, p += channels) {
      const std::uint32_t a = alpha ? p[3] : 255;
      auto pre = [a](guchar c) { return (c * a + 127) / 255; };
      image->pixels[static_cast<std::size_t>(y) * w + x] =
          a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
    }
  }
  return image;
}

PixbufPtr PixbufFromBytes(std::span<const std::uint8_t> bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return PixbufPtr(pixbuf);
}

// Icon families: a four-byte type and a big-endian length (header included) for the
// file and for each element. The members read here are PNG data under any element type
// and the 24-bit RLE members with their 8-bit masks; JPEG 2000 members are passed over.
constexpr std::uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kMaxIconFileBytes = 64u << 20;

std::uint32_t BE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct IconMember {
  int size = 0;                        // width and height
  std::span<const std::uint8_t> data;  // PNG bytes, or packed RGB
  std::span<const std::uint8_t> mask;  // 8-bit mask of a packed member, if any
  bool png = false;
};

// The largest member this reader decodes; size 0 when there is none.
IconMember LargestIconMember(std::span<const std::uint8_t> file) {
  struct Packed {
    const char* color;
    const char* mask;
    int size;
  };
  static constexpr Packed kPacked[] = {
      {"is32", "s8mk", 16}, {"il32", "l8mk", 32}, {"ih32", "h8mk", 48}, {"it32", "t8mk", 128}};
  IconMember best;
  if (file.size() < 8 || std::memcmp(file.data(), "icns", 4) != 0) return best;
  const std::size_t end = std::min<std::size_t>(file.size(), BE32(file.data() + 4));
  std::vector<std::pair<std::string, std::span<const std::uint8_t>>> elements;
  for (std::size_t at = 8; at + 8 <= end;) {
    const std::uint32_t length = BE32(file.data() + at + 4);
    if (length < 8 || length > end - at) break;  // a damaged element ends the file
    elements.emplace_back(std::string(reinterpret_cast<const char*>(file.data() + at), 4),
                          file.subspan(at + 8, length - 8));
    at += length;
  }
  auto find = [&](std::string_view type) -> std::span<const std::uint8_t> {
    for (const auto& [t, data] : elements)
      if (t == type) return data;
    return {};
  };
  for (const auto& [type, data] : elements) {
    IconMember m;
    if (data.size() >= 24 && std::memcmp(data.data(), kPNGSignature, 8) == 0 &&
        std::memcmp(data.data() + 12, "IHDR", 4) == 0) {
      const std::uint32_t w = BE32(data.data() + 16), h = BE32(data.data() + 20);
      if (w != h || w == 0 || w > static_cast<std::uint32_t>(kMaxImageSide)) continue;
      m.size = static_cast<int>(w);
      m.png = true;
      m.data = data;
    } else {
      for (const Packed& p : kPacked) {
        if (type != p.color) continue;
        m.size = p.size;
        // The 128-pixel member starts with four zero bytes.
        m.data = p.size == 128 && data.size() >= 4 ? data.subspan(4) : data;
        m.mask = find(p.mask);
        if (m.mask.size() != static_cast<std::size_t>(p.size) * p.size) m.mask = {};
      }
    }
    if (m.size > best.size) best = m;
  }
  return best;
}

// Unpacks one channel after another: a count byte below 0x80 starts count + 1 literal
// bytes, one from 0x80 repeats the next byte count - 125 times.
bool UnpackIconChannels(std::span<const std::uint8_t> packed, std::size_t perChannel,
                        std::vector<std::uint8_t>* out) {
  out->assign(perChannel * 3, 0);
  std::size_t in = 0, written = 0;
  while (written < out->size()) {
    if (in >= packed.size()) return false;
    const std::uint8_t count = packed[in++];
    const std::size_t n = count < 0x80 ? count + 1u : count - 125u;
    if (written + n > out->size()) return false;
    if (count < 0x80) {
      if (in + n > packed.size()) return false;
      std::memcpy(out->data() + written, packed.data() + in, n);
      in += n;
    } else {
      if (in >= packed.size()) return false;
      std::memset(out->data() + written, packed[in++], n);
    }
    written += n;
  }
  return true;
}

std::shared_ptr<const Image> DecodeIconMember(const IconMember& m) {
  if (m.size <= 0) return nullptr;
  if (m.png) {
    PixbufPtr pixbuf = PixbufFromBytes(m.data);
    return pixbuf ? FromPixbuf(pixbuf.get()) : nullptr;
  }
  const std::size_t n = static_cast<std::size_t>(m.size) * m.size;
  std::vector<std::uint8_t> rgb;
  // Some writers store the small members unpacked.
  if (m.data.size() == n * 3)
    rgb.assign(m.data.begin(), m.data.end());
  else if (!UnpackIconChannels(m.data, n, &rgb))
    return nullptr;
  auto image = std::make_shared<Image>();
  image->width = image->height = m.size;
  image->pixels.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t a = m.mask.empty() ? 255 : m.mask[i];
    auto pre = [a](std::uint8_t c) { return (c * a + 127) / 255; };
    image->pixels[i] = a << 24 | pre(rgb[i]) << 16 | pre(rgb[n + i]) << 8 | pre(rgb[2 * n + i]);
  }
  return image;
}

bool ReadIconFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  return cf::ReadWholeFile(path, bytes) == noErr && bytes->size() <= kMaxIconFileBytes;
}

bool IsIconFamilyFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char magic[4] = {};
  const bool icns = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, "icns", 4) == 0;
  std::fclose(f);
  return icns;
}

}  // namespace

std::unique_ptr<ImageDecoder> ImageDecoder::Open(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  if (IsIconFamilyFile(path)) {
    std::vector<std::uint8_t> bytes;
    const int size = ReadIconFile(path, &bytes) ? LargestIconMember(bytes).size : 0;
    if (size <= 0) return nullptr;
    return std::unique_ptr<ImageDecoder>(
        new ImageDecoder(path, ImageFormat::kIconFamily, size, size));
  }
  int width = 0, height = 0;
  GdkPixbufFormat* info = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
  if (!info) return nullptr;
  gchar* name = gdk_pixbuf_format_get_name(info);
  ImageFormat format;
  const bool known = name && FormatFromName(name, &format);
  g_free(name);
  if (!known) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return nullptr;
  return std::unique_ptr<ImageDecoder>(new ImageDecoder(path, format, width, height));
}

std::shared_ptr<const Image> ImageDecoder::decode() const {
  if (format_ == ImageFormat::kIconFamily) {
    std::vector<std::uint8_t> bytes;
    return ReadIconFile(path_, &bytes) ? DecodeIconMember(LargestIconMember(bytes)) : nullptr;
  }
  GError* error = nullptr;
  PixbufPtr pixbuf(gdk_pixbuf_new_from_file(path_.c_str(), &error));
  if (error) g_error_free(error);
  return pixbuf ? FromPixbuf(pixbuf.get()) : nullptr;
}

std::shared_ptr<const Image> ReadImage(const std::string& path) {
  auto decoder = ImageDecoder::Open(path);
  return decoder ? decoder->decode() : nullptr;
}

}  // namespace graphics
