#include "platform/graphics/image.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "platform/cf/file_io.h"

namespace graphics {
namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, ObjectUnref>;

// The gdk-pixbuf loader names of the formats.
struct FormatRow {
  const char* name;
  ImageFormat format;
};
constexpr FormatRow kFormats[] = {
    {"gif", ImageFormat::kGIF},   {"png", ImageFormat::kPNG}, {"jpeg", ImageFormat::kJPEG},
    {"tiff", ImageFormat::kTIFF}, {"bmp", ImageFormat::kBMP}, {"icns", ImageFormat::kIconFamily},
};

bool FormatFromName(std::string_view name, ImageFormat* format) {
  for (const FormatRow& row : kFormats) {
    if (name == row.name) {
      *format = row.format;
      return true;
    }
  }
  return false;
}

const char* FormatName(ImageFormat format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return row.name;
  return "";
}

void Put(OSStatus* status, OSStatus value) {
  if (status) *status = value;
}

// noErr for a size within the bounds.
OSStatus SizeStatus(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return kImageDataErr;
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    return kImageTooLargeErr;
  return noErr;
}

// Straight colour to premultiplied.
std::uint32_t Premultiplied(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | pre(r) << 16 | pre(g) << 8 | pre(b);
}

// Premultiplied native ARGB from gdk-pixbuf's straight RGB(A) bytes. Four-byte pixels
// are converted where they lie and the image keeps the pixbuf, so no second full-size
// buffer is made; three-byte ones go row by row into one of the image's own.
std::shared_ptr<const Image> FromPixbuf(PixbufPtr pixbuf, OSStatus* status) {
  Put(status, kImageDataErr);
  if (gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8)
    return nullptr;
  const int w = gdk_pixbuf_get_width(pixbuf.get()), h = gdk_pixbuf_get_height(pixbuf.get());
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf.get());
  if (const OSStatus size = SizeStatus(w, h); size != noErr) {
    Put(status, size);
    return nullptr;
  }
  if (channels != (alpha ? 4 : 3)) return nullptr;
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
  const std::size_t width = static_cast<std::size_t>(w), count = width * h;
  auto image = std::make_shared<Image>();
  image->width = w;
  image->height = h;
  // Only a pixbuf nobody else holds may be overwritten.
  if (alpha && stride >= width * 4 && G_OBJECT(pixbuf.get())->ref_count == 1) {
    guchar* data = gdk_pixbuf_get_pixels(pixbuf.get());
    if (reinterpret_cast<std::uintptr_t>(data) % alignof(std::uint32_t) == 0) {
      // Each pixel is written at or before the place it is read from (padded rows close
      // up), so one forward pass converts them all.
      for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
        for (std::size_t x = 0; x < width; ++x) {
          const guchar* p = data + y * stride + x * 4;
          const std::uint32_t pixel = Premultiplied(p[3], p[0], p[1], p[2]);
          std::memcpy(data + (y * width + x) * 4, &pixel, 4);
        }
      }
      auto* pixels = reinterpret_cast<std::uint32_t*>(data);
      image->pixels =
          PixelBuffer(pixels, count, std::shared_ptr<void>(pixbuf.release(), ObjectUnref()));
      Put(status, noErr);
      return image;
    }
  }
  image->pixels = PixelBuffer(count);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf.get());
  for (std::size_t y = 0; y < static_cast<std::size_t>(h); ++y) {
    const guchar* p = data + y * stride;
    for (std::size_t x = 0; x < width; ++x, p += channels)
      image->pixels[y * width + x] = Premultiplied(alpha ? p[3] : 255, p[0], p[1], p[2]);
  }
  Put(status, noErr);
  return image;
}

// A gdk-pixbuf loader of one format that refuses a picture over the bounds as soon as
// its size is known, before its pixels are allocated: it asks the decoder for a 0 x 0
// picture, which every decoder takes as the end of the data.
class GuardedLoader {
 public:
  explicit GuardedLoader(const char* type)
      : loader_(gdk_pixbuf_loader_new_with_type(type, nullptr)) {
    if (loader_)
      g_signal_connect(loader_.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &tooLarge_);
    else
      closed_ = true;
  }
  ~GuardedLoader() {
    // A loader closes itself when a write fails.
    if (!closed_) gdk_pixbuf_loader_close(loader_.get(), nullptr);
  }
  GuardedLoader(const GuardedLoader&) = delete;
  GuardedLoader& operator=(const GuardedLoader&) = delete;

  // False once the loader has refused the data; write no more then.
  bool write(std::span<const std::uint8_t> bytes) {
    if (closed_) return false;
    if (!gdk_pixbuf_loader_write(loader_.get(), bytes.data(), bytes.size(), nullptr))
      closed_ = true;
    return !closed_;
  }

  // The picture (a new reference), or null with the reason in *status.
  PixbufPtr finish(OSStatus* status) {
    const bool complete = !closed_ && gdk_pixbuf_loader_close(loader_.get(), nullptr);
    closed_ = true;
    GdkPixbuf* pixbuf = complete ? gdk_pixbuf_loader_get_pixbuf(loader_.get()) : nullptr;
    if (tooLarge_ || !pixbuf) {
      Put(status, !loader_ ? kImageFormatErr : tooLarge_ ? kImageTooLargeErr : kImageDataErr);
      return nullptr;
    }
    Put(status, noErr);
    return PixbufPtr(static_cast<GdkPixbuf*>(g_object_ref(pixbuf)));
  }

 private:
  static void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer tooLarge) {
    if (SizeStatus(width, height) == kImageTooLargeErr) {
      *static_cast<bool*>(tooLarge) = true;
      gdk_pixbuf_loader_set_size(loader, 0, 0);
    }
  }

  std::unique_ptr<GdkPixbufLoader, ObjectUnref> loader_;
  bool tooLarge_ = false;
  bool closed_ = false;
};

// The file's picture through a guarded loader of the named format, read a block at a
// time; null with the reason in *status.
PixbufPtr LoadFile(const std::string& path, const char* type, OSStatus* status) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    Put(status, fnfErr);
    return nullptr;
  }
  GuardedLoader loader(type);
  std::uint8_t block[64 * 1024];
  while (std::size_t n = std::fread(block, 1, sizeof block, file.get()))
    if (!loader.write({block, n})) break;
  if (std::ferror(file.get())) {
    Put(status, ioErr);
    return nullptr;
  }
  return loader.finish(status);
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
      if (w != h || SizeStatus(w, h) != noErr) continue;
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

std::shared_ptr<const Image> DecodeIconMember(const IconMember& m, OSStatus* status) {
  Put(status, kImageDataErr);
  if (m.size <= 0) return nullptr;
  if (m.png) {
    GuardedLoader loader("png");
    loader.write(m.data);
    PixbufPtr pixbuf = loader.finish(status);
    return pixbuf ? FromPixbuf(std::move(pixbuf), status) : nullptr;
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
  image->pixels = PixelBuffer(n);
  for (std::size_t i = 0; i < n; ++i)
    image->pixels[i] =
        Premultiplied(m.mask.empty() ? 255 : m.mask[i], rgb[i], rgb[n + i], rgb[2 * n + i]);
  Put(status, noErr);
  return image;
}

OSStatus ReadIconFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  if (cf::ReadWholeFile(path, bytes) != noErr) return fnfErr;
  return bytes->size() <= kMaxIconFileBytes ? noErr : kImageTooLargeErr;
}

}  // namespace

std::string_view ImageStatusText(OSStatus status) {
  switch (status) {
    case noErr:
      return "the picture was read";
    case paramErr:
      return "no file was named";
    case fnfErr:
      return "the file cannot be read";
    case ioErr:
      return "reading the file failed";
    case memFullErr:
      return "out of memory";
    case kImageFormatErr:
      return "the file is no GIF, PNG, JPEG, TIFF, BMP or icon-family picture";
    case kImageTooLargeErr:
      return "the picture is larger than 16384 pixels a side or 40 million pixels in all";
    case kImageDataErr:
      return "the picture's data is damaged or holds no picture";
    default:
      return "unknown error";
  }
}

std::unique_ptr<ImageDecoder> ImageDecoder::Open(const std::string& path, OSStatus* status) {
  Put(status, paramErr);
  if (path.empty() || path.find('\0') != std::string::npos) return nullptr;
  char magic[4] = {};
  {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
      Put(status, fnfErr);
      return nullptr;
    }
    if (std::fread(magic, 1, 4, file.get()) != 4) std::memset(magic, 0, sizeof magic);
  }
  if (std::memcmp(magic, "icns", 4) == 0) {
    std::vector<std::uint8_t> bytes;
    if (const OSStatus read = ReadIconFile(path, &bytes); read != noErr) {
      Put(status, read);
      return nullptr;
    }
    const int size = LargestIconMember(bytes).size;
    if (size <= 0) {
      Put(status, kImageDataErr);
      return nullptr;
    }
    Put(status, noErr);
    return std::unique_ptr<ImageDecoder>(
        new ImageDecoder(path, ImageFormat::kIconFamily, size, size));
  }
  // Reads no more than the header: gdk-pixbuf stops its decoder once the size is known.
  int width = 0, height = 0;
  GdkPixbufFormat* info = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
  gchar* name = info ? gdk_pixbuf_format_get_name(info) : nullptr;
  ImageFormat format;
  const bool known = name && FormatFromName(name, &format) && format != ImageFormat::kIconFamily;
  g_free(name);
  if (!known) {
    Put(status, kImageFormatErr);
    return nullptr;
  }
  if (const OSStatus size = SizeStatus(width, height); size != noErr) {
    Put(status, size);
    return nullptr;
  }
  Put(status, noErr);
  return std::unique_ptr<ImageDecoder>(new ImageDecoder(path, format, width, height));
}

std::shared_ptr<const Image> ImageDecoder::decode(OSStatus* status) const {
  try {
    if (format_ == ImageFormat::kIconFamily) {
      std::vector<std::uint8_t> bytes;
      if (const OSStatus read = ReadIconFile(path_, &bytes); read != noErr) {
        Put(status, read);
        return nullptr;
      }
      return DecodeIconMember(LargestIconMember(bytes), status);
    }
    PixbufPtr pixbuf = LoadFile(path_, FormatName(format_), status);
    return pixbuf ? FromPixbuf(std::move(pixbuf), status) : nullptr;
  } catch (const std::bad_alloc&) {
    Put(status, memFullErr);
    return nullptr;
  }
}

std::shared_ptr<const Image> ReadImage(const std::string& path) {
  auto decoder = ImageDecoder::Open(path);
  return decoder ? decoder->decode() : nullptr;
}

}  // namespace graphics
