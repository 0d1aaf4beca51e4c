#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "controls/image_import.h"
#include "platform/toolkit/render.h"
#include "tests/cf/test_support.h"
#include "tools/pictures/pictures.h"
#include "tools/pictures/writers.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteText;

const graphics::Color kRed{1, 0, 0}, kBlue{0, 0, 1};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A w x h surface filled with one colour.
Surface Filled(int w, int h, const graphics::Color& c) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
  cairo_t* cr = cairo_create(s.get());
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s.get());
  return s;
}

// Saves a w x h picture of one colour through gdk-pixbuf in one of its formats.
void SaveWithPixbuf(const std::string& path, const char* type, int w, int h) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, w, h);
  gdk_pixbuf_fill(pixbuf, 0x0000FFFF);
  ASSERT_TRUE(gdk_pixbuf_save(pixbuf, path.c_str(), type, nullptr, nullptr)) << type;
  g_object_unref(pixbuf);
}

bool Near(const graphics::Color& a, const graphics::Color& b) {
  return std::abs(a.r - b.r) < 0.05 && std::abs(a.g - b.g) < 0.05 && std::abs(a.b - b.b) < 0.05;
}

// A resources folder with pictures of every format, in subfolders too.
class ImageImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(pictures::WritePNG(Filled(20, 20, kRed).get(), dir_ / "red20.png", &error))
        << error;
    std::filesystem::create_directories(dir_ / "sub/deep");
    ASSERT_TRUE(pictures::WriteGIF(Filled(12, 8, kBlue).get(), dir_ / "sub/blue.gif", &error))
        << error;
    ASSERT_TRUE(pictures::WriteIconFamily(Filled(16, 16, kBlue).get(), Filled(32, 32, kBlue).get(),
                                          Filled(128, 128, kBlue).get(),
                                          dir_ / "sub/deep/blue.icns", &error))
        << error;
    // Only packed members, one colour and a mask.
    Surface translucent(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32),
                        cairo_surface_destroy);
    {
      cairo_t* cr = cairo_create(translucent.get());
      cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
    ASSERT_TRUE(pictures::WriteIconFamily(Filled(16, 16, kBlue).get(), translucent.get(), nullptr,
                                          dir_ / "packed.icns", &error))
        << error;
    // An element whose length runs past the file, and a file of nothing but its header.
    std::string damaged = testing_support::ReadText(dir_ / "packed.icns");
    damaged[8 + 4] = '\x7f';
    WriteText(dir_ / "damaged.icns", damaged);
    WriteText(dir_ / "empty.icns", std::string("icns\0\0\0\x08", 8));
    SaveWithPixbuf(dir_ / "blue.jpg", "jpeg", 10, 6);
    SaveWithPixbuf(dir_ / "blue.tif", "tiff", 10, 6);
    SaveWithPixbuf(dir_ / "blue.bmp", "bmp", 10, 6);
    WriteText(dir_ / "notes.txt", "not a picture");
    WriteText(dir_ / "broken.gif", "GIF89a\x10");
    // Two files of one name: the later in path order wins.
    ASSERT_TRUE(pictures::WritePNG(Filled(3, 3, kRed).get(), dir_ / "a/same.png", &error) ||
                (std::filesystem::create_directories(dir_ / "a") &&
                 pictures::WritePNG(Filled(3, 3, kRed).get(), dir_ / "a/same.png", &error)));
    std::filesystem::create_directories(dir_ / "b");
    ASSERT_TRUE(pictures::WritePNG(Filled(5, 5, kRed).get(), dir_ / "b/same.png", &error));
    manager_ = std::make_unique<ImageImportManager>(dir_.path());
  }
  void TearDown() override { manager_.reset(); }

  TempDir dir_;
  std::unique_ptr<ImageImportManager> manager_;
};

TEST_F(ImageImportTest, DecodersByContent) {
  struct Case {
    const char* name;
    graphics::ImageFormat format;
    int width, height;
  };
  const Case cases[] = {
      {"red20.png", graphics::ImageFormat::kPNG, 20, 20},
      {"blue.gif", graphics::ImageFormat::kGIF, 12, 8},
      {"blue.icns", graphics::ImageFormat::kIconFamily, 128, 128},
      {"blue.jpg", graphics::ImageFormat::kJPEG, 10, 6},
      {"blue.tif", graphics::ImageFormat::kTIFF, 10, 6},
      {"blue.bmp", graphics::ImageFormat::kBMP, 10, 6},
      {"same.png", graphics::ImageFormat::kPNG, 5, 5},
      {"packed.icns", graphics::ImageFormat::kIconFamily, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const graphics::ImageDecoder* decoder = ImageImportManager::componentForFilename(c.name);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->format(), c.format);
    auto image = ImageImportManager::imageForFilename(c.name);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(c.width) * c.height);
  }
  // A GIF's colours come back through its palette.
  auto gif = ImageImportManager::imageForFilename("blue.gif");
  EXPECT_EQ(gif->pixels[0], 0xFF0000FFu);
  // The packed member keeps its colour and its mask (premultiplied half red).
  auto packed = ImageImportManager::imageForFilename("packed.icns");
  EXPECT_EQ(packed->pixels[0] >> 24, 0x80u);
  EXPECT_NEAR(static_cast<int>(packed->pixels[0] >> 16 & 0xFF), 0x80, 1);
  EXPECT_EQ(packed->pixels[0] & 0xFFFF, 0u);
}

TEST_F(ImageImportTest, CachesHandOutTheSameObjects) {
  EXPECT_EQ(ImageImportManager::componentForFilename("red20.png"),
            ImageImportManager::componentForFilename("red20.png"));
  auto image = ImageImportManager::imageForFilename("red20.png");
  EXPECT_EQ(image, ImageImportManager::imageForFilename("red20.png"));
  auto icon = ImageImportManager::iconForFilename("blue.icns");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon, ImageImportManager::iconForFilename("blue.icns"));
  EXPECT_EQ(icon->width, 128) << "the largest member";
  EXPECT_EQ(ImageImportManager::iconForFilename("red20.png"), nullptr) << "no icon family";
  EXPECT_EQ(ImageImportManager::fsSpecs.size(), 12u);

  // A new manager starts from empty caches.
  manager_.reset();
  EXPECT_TRUE(ImageImportManager::fsSpecs.empty());
  EXPECT_TRUE(ImageImportManager::components.empty());
  EXPECT_TRUE(ImageImportManager::icons.empty());
  manager_ = std::make_unique<ImageImportManager>(dir_.path());
  EXPECT_TRUE(ImageImportManager::images.empty());
  EXPECT_NE(ImageImportManager::imageForFilename("red20.png"), image);
}

TEST_F(ImageImportTest, NamesWithoutAPictureGiveNothing) {
  for (const char* name : {"missing.png", "notes.txt", "broken.gif", "sub", "", "sub/blue.gif",
                           "damaged.icns", "empty.icns"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ImageImportManager::imageForFilename(name), nullptr);
    EXPECT_EQ(ImageImportManager::iconForFilename(name), nullptr);
  }
  EXPECT_EQ(ImageImportManager::componentForFilename("missing.png"), nullptr);
  EXPECT_EQ(ImageImportManager::componentForFilename("notes.txt"), nullptr);
  EXPECT_EQ(ImageImportManager::componentForFilename(nullptr), nullptr);
  EXPECT_EQ(ImageImportManager::imageForFilename(nullptr), nullptr);
  EXPECT_EQ(ImageImportManager::iconForFilename(nullptr), nullptr);
  ImageImportManager unreadable(dir_ / "no such folder");
  EXPECT_TRUE(ImageImportManager::fsSpecs.empty());
}

// A window with one 16 x 16 view at (10, 10), drawn as the toolkit draws windows.
class DrawTest : public ImageImportTest {
 protected:
  void SetUp() override {
    ImageImportTest::SetUp();
    window_ =
        toolkit::CreateNewWindow("draw", "Draw", toolkit::WindowClass::kDocument, {0, 0, 60, 40});
    ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kUserPane, {10, 10, 16, 16},
                                  &view_),
              noErr);
    const graphics::Size size = toolkit::WindowImageSize(*window_);
    context_ = graphics::Context::CreateBitmap(static_cast<int>(size.width),
                                               static_cast<int>(size.height));
    ASSERT_TRUE(context_);
  }
  void TearDown() override {
    toolkit::DisposeWindow(window_);
    ImageImportTest::TearDown();
  }
  // The pixel at view coordinates (x, y).
  graphics::Color At(int x, int y) const {
    return context_->pixel(toolkit::kWindowFrame + 10 + x, toolkit::kTitleBarHeight + 10 + y);
  }

  toolkit::Window* window_ = nullptr;
  toolkit::View* view_ = nullptr;
  std::unique_ptr<graphics::Context> context_;
};

TEST_F(DrawTest, ALargerPictureIsCentredAndClipped) {
  // The 20 x 20 picture starts 2 up and 2 left of the view's corner: it covers the whole
  // view and nothing outside it.
  EXPECT_EQ(DrawImage("red20.png", view_, false, context_.get()), noErr);
  for (auto [x, y] : {std::pair{0, 0}, {15, 15}, {0, 15}, {8, 8}})
    EXPECT_TRUE(Near(At(x, y), kRed));
  for (auto [x, y] : {std::pair{-1, -1}, {-2, 5}, {16, 16}, {17, 0}})
    EXPECT_TRUE(Near(At(x, y), {1, 1, 1})) << x << "," << y << " is outside the view";
}

TEST_F(DrawTest, ASmallerPictureIsCentredOnTheErasedView) {
  // 12 x 8 in 16 x 16: offsets 2 and 4.
  EXPECT_EQ(DrawImage("blue.gif", view_, false, context_.get()), noErr);
  EXPECT_TRUE(Near(At(2, 4), kBlue));
  EXPECT_TRUE(Near(At(13, 11), kBlue));
  EXPECT_TRUE(Near(At(1, 4), {0.925, 0.925, 0.925})) << "erased";
  EXPECT_TRUE(Near(At(2, 12), {0.925, 0.925, 0.925}));

  // An odd difference rounds toward zero: 5 x 5 in 16 x 16 starts at 5.
  context_ = graphics::Context::CreateBitmap(100, 100);
  EXPECT_EQ(DrawImage("same.png", view_, true, context_.get()), noErr);
  EXPECT_TRUE(Near(At(5, 5), kRed));
  EXPECT_TRUE(Near(At(4, 4), {1, 1, 1})) << "the background was kept";
  EXPECT_TRUE(Near(At(10, 10), {1, 1, 1}));
}

TEST_F(DrawTest, MissingPicturesStillEraseWhenAsked) {
  context_->fillRect({0, 0, 100, 100}, kBlue);
  EXPECT_EQ(DrawImage("missing.png", view_, true, context_.get()), noErr);
  EXPECT_TRUE(Near(At(8, 8), kBlue));
  EXPECT_EQ(DrawImage(nullptr, view_, false, context_.get()), noErr);
  EXPECT_TRUE(Near(At(8, 8), {0.925, 0.925, 0.925}));
  EXPECT_EQ(DrawImage("red20.png", nullptr, false, context_.get()), noErr);
}

TEST_F(DrawTest, IconViewsDrawTheirNamedPicture) {
  EXPECT_EQ(InitializeIcon(nullptr), paramErr);
  ASSERT_EQ(InitializeIcon(view_), noErr);
  toolkit::DrawWindow(*window_, *context_);
  EXPECT_FALSE(Near(At(8, 8), kRed)) << "no property yet: the toolkit draws the view";

  const std::u16string name = u"red20.png";
  view_->setProperty(
      kImagePropertyCreator, kImagePropertyTag,
      std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size() * 2));
  toolkit::DrawWindow(*window_, *context_);
  EXPECT_TRUE(Near(At(0, 0), kRed));
  EXPECT_TRUE(Near(At(15, 15), kRed));

  // A second view shares the handler procedure.
  toolkit::View* other = nullptr;
  ASSERT_EQ(
      toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kUserPane, {30, 10, 16, 16}, &other),
      noErr);
  ASSERT_EQ(InitializeIcon(other), noErr);
  const std::u16string odd = u"blue.gif";
  std::vector<std::uint8_t> bytes(
      reinterpret_cast<const std::uint8_t*>(odd.data()),
      reinterpret_cast<const std::uint8_t*>(odd.data()) + odd.size() * 2);
  bytes.push_back(0x41);  // an odd byte past the name is ignored
  other->setProperty(kImagePropertyCreator, kImagePropertyTag, bytes);
  toolkit::DrawWindow(*window_, *context_);
  EXPECT_TRUE(Near(At(20 + 2, 4), kBlue));

  // The name set through the call the dialogs use is the one drawn.
  SetIconName(nullptr, "red20.png");
  SetIconName(other, "red20.png");
  toolkit::DrawWindow(*window_, *context_);
  EXPECT_TRUE(Near(At(20 + 2, 4), kRed));
}

// Headers of pictures that claim a size: no pixels follow, so a decoder that trusts the
// size allocates it before it finds the data missing.
std::string BE32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}
std::string LE16(std::uint32_t v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
std::string LE32(std::uint32_t v) {
  return LE16(v & 0xFFFF) + LE16(v >> 16);
}
std::string PNGChunk(const std::string& type, const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char b : type + data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
  }
  return BE32(static_cast<std::uint32_t>(data.size())) + type + data + BE32(~crc);
}
std::string PNGHeader(std::uint32_t w, std::uint32_t h) {
  // 8-bit RGBA; the size is read at the start of the image data, which ends at once.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         PNGChunk("IHDR", BE32(w) + BE32(h) + std::string("\x08\x06\0\0\0", 5)) +
         PNGChunk("IDAT", "\x78\x9c") + PNGChunk("IEND", "");
}
std::string GIFHeader(std::uint32_t w, std::uint32_t h) {
  // No colour table; one image of the whole screen, its data empty.
  return "GIF89a" + LE16(w) + LE16(h) + std::string(3, '\0') + "," + LE16(0) + LE16(0) + LE16(w) +
         LE16(h) + std::string("\0\x02\0;", 4);
}
std::string BMPHeader(std::uint32_t w, std::uint32_t h) {
  return "BM" + LE32(54 + w * h * 3) + LE32(0) + LE32(54) + LE32(40) + LE32(w) + LE32(h) + LE16(1) +
         LE16(24) + LE32(0) + LE32(w * h * 3) + LE32(2835) + LE32(2835) + LE32(0) + LE32(0);
}

TEST(ImageBounds, PicturesOverTheBoundsAreRefusedFromTheirHeader) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // 7000 x 7000 has sides within kMaxImageSide but 49 million pixels.
  const Case cases[] = {
      {"pixels.png", PNGHeader(7000, 7000)},
      {"side.png", PNGHeader(graphics::kMaxImageSide + 1, 1)},
      {"pixels.gif", GIFHeader(7000, 7000)},
      {"pixels.bmp", BMPHeader(7000, 7000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir / c.name, c.bytes);
    OSStatus status = noErr;
    EXPECT_EQ(graphics::ImageDecoder::Open(dir / c.name, &status), nullptr);
    EXPECT_EQ(status, graphics::kImageTooLargeErr) << graphics::ImageStatusText(status);
  }
  EXPECT_EQ(graphics::ImageStatusText(graphics::kImageTooLargeErr),
            "the picture is larger than 16384 pixels a side or 40 million pixels in all");

  // The image manager offers no decoder for them.
  ImageImportManager manager(dir.path());
  EXPECT_EQ(ImageImportManager::componentForFilename("pixels.png"), nullptr);
  EXPECT_EQ(ImageImportManager::imageForFilename("pixels.gif"), nullptr);
}

TEST(ImageBounds, AFileThatGrowsAfterOpeningIsRefusedBeforeItsPixels) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(pictures::WritePNG(Filled(4, 4, kRed).get(), dir / "grows.png", &error)) << error;
  auto decoder = graphics::ImageDecoder::Open(dir / "grows.png");
  ASSERT_NE(decoder, nullptr);
  // The file may change after Open: decode stops the decoder as soon as it reads the
  // size, before it allocates the 196 MB of pixels this header claims.
  WriteText(dir / "grows.png", PNGHeader(7000, 7000));
  OSStatus status = noErr;
  EXPECT_EQ(decoder->decode(&status), nullptr);
  EXPECT_EQ(status, graphics::kImageTooLargeErr);
}

TEST(ImageBounds, PicturesWithinTheBoundsDecodeInEitherPixelLayout) {
  TempDir dir;
  std::string error;
  // As long as a side may be, and half transparent: four-byte pixels, converted in place.
  Surface wide(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, graphics::kMaxImageSide, 2),
               cairo_surface_destroy);
  {
    cairo_t* cr = cairo_create(wide.get());
    cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  ASSERT_TRUE(pictures::WritePNG(wide.get(), dir / "wide.png", &error)) << error;
  // Three-byte pixels, converted row by row.
  SaveWithPixbuf(dir / "opaque.bmp", "bmp", 3, 2);
  struct Case {
    const char* name;
    int width, height;
    std::uint32_t first, last;
  };
  const Case cases[] = {
      {"wide.png", graphics::kMaxImageSide, 2, 0x80800000u, 0x80800000u},
      {"opaque.bmp", 3, 2, 0xFF0000FFu, 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSStatus status = paramErr;
    auto decoder = graphics::ImageDecoder::Open(dir / c.name, &status);
    ASSERT_NE(decoder, nullptr) << graphics::ImageStatusText(status);
    EXPECT_EQ(status, noErr);
    auto image = decoder->decode(&status);
    ASSERT_NE(image, nullptr) << graphics::ImageStatusText(status);
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(c.width) * c.height);
    EXPECT_EQ(image->pixels[0], c.first);
    EXPECT_EQ(image->pixels[image->pixels.size() - 1], c.last);
  }
}

TEST(ImageBounds, EveryRefusalHasItsReason) {
  TempDir dir;
  WriteText(dir / "notes.txt", "not a picture");
  WriteText(dir / "truncated.png", PNGHeader(4, 4));
  struct Case {
    std::string path;
    OSStatus status;
  };
  const Case cases[] = {
      {"", paramErr},
      {dir / "missing.png", fnfErr},
      {dir / "notes.txt", graphics::kImageFormatErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OSStatus status = noErr;
    EXPECT_EQ(graphics::ImageDecoder::Open(c.path, &status), nullptr);
    EXPECT_EQ(status, c.status) << graphics::ImageStatusText(status);
  }
  // The header is fine, the pixels are missing.
  auto decoder = graphics::ImageDecoder::Open(dir / "truncated.png");
  ASSERT_NE(decoder, nullptr);
  OSStatus status = noErr;
  EXPECT_EQ(decoder->decode(&status), nullptr);
  EXPECT_EQ(status, graphics::kImageDataErr);
}

// Every picture the generator draws is in the built bundle, decodes in the format its
// name says, and has the size it was drawn at.
TEST(BundlePictures, GeneratedPicturesDecode) {
  const std::string resources =
      std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin/Contents/Resources";
  ImageImportManager manager(resources);
  for (const pictures::Picture& picture : pictures::FeaturesPictures()) {
    SCOPED_TRACE(picture.name);
    const graphics::ImageDecoder* decoder =
        ImageImportManager::componentForFilename(picture.name.c_str());
    ASSERT_NE(decoder, nullptr);
    const std::string ext = picture.name.substr(picture.name.rfind('.'));
    EXPECT_EQ(decoder->format(), ext == ".gif"   ? graphics::ImageFormat::kGIF
                                 : ext == ".png" ? graphics::ImageFormat::kPNG
                                                 : graphics::ImageFormat::kIconFamily);
    auto image = ImageImportManager::imageForFilename(picture.name.c_str());
    ASSERT_NE(image, nullptr);
    if (ext != ".icns") {
      EXPECT_EQ(image->width, picture.width);
      EXPECT_EQ(image->height, picture.height);
    }
  }
  // The printer picture of every tray and finisher combination is there.
  for (const char* trays : {"", "HCap_"})
    for (const char* finisher : {"", "Catch", "BFin", "CFin", "CFinBK"}) {
      const std::string name = std::string("Mimic_GR_Tolvane_") + trays + finisher + ".gif";
      EXPECT_NE(ImageImportManager::imageForFilename(name.c_str()), nullptr) << name;
    }
}

}  // namespace
