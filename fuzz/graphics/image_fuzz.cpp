// Picture files are opened by path, so each input is written to a file of this process
// first; the decoder must then either refuse it or hand out a picture of the size it
// announced.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/ombrel-image-fuzz-" +
           std::to_string(::getpid());
  }();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  if (auto decoder = graphics::ImageDecoder::Open(path)) {
    if (decoder->width() <= 0 || decoder->height() <= 0 ||
        decoder->width() > graphics::kMaxImageSide || decoder->height() > graphics::kMaxImageSide ||
        std::int64_t{decoder->width()} * decoder->height() > graphics::kMaxImagePixels)
      std::abort();
    // Whoever draws the picture indexes its pixels by its width and height.
    if (auto image = decoder->decode();
        image && image->pixels.size() != static_cast<std::size_t>(image->width) *
                                             static_cast<std::size_t>(image->height))
      std::abort();
  }
  return 0;
}
