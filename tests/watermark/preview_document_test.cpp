// Preview documents as the panels write them (a one-page PDF through the memory buffer),
// read back through poppler and drawn at 72 dpi: where the watermark lands on the page.
// The text cases need the DejaVu fonts of scripts/install-deps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/graphics/pdf_document.h"
#include "test_support.h"
#include "watermark/watermark_render.h"

namespace {

using graphics::Context;
using graphics::Rect;

// Letter paper in points. Pages are drawn at one pixel per point, so these numbers also serve as
// pixel positions.
constexpr double kWidth = 612, kHeight = 792;

// The page rendered as the panel renders it: white, the alpha of the density for text.
struct Preview {
  // The reader keeps a pointer to this buffer, so a Preview must stay where it was built and not
  // be copied or moved.
  MemoryBuffer buffer;
  MemoryConsumerState writer;
  MemoryProviderState reader;
  Preview() {
    EXPECT_EQ(CreateMemoryConsumer(32768, &buffer, &writer), noErr);
    reader.buffer = &buffer;
  }
  void Render(WatermarkData w) {
    // Without the reset a second Render would continue behind the first document.
    ResetMemoryConsumer(&writer);
    // A short write makes the callback return false, so a document that does not fit is reported
    // instead of being cut off unnoticed.
    auto pdf = Context::CreatePDF(kWidth, kHeight, [this](const unsigned char* b, std::size_t n) {
      return MemoryConsumerPutBytes(&writer, b, n) == n;
    });
    ASSERT_TRUE(pdf);
    pdf->fillRect({0, 0, kWidth, kHeight}, {1, 1, 1});
    // Density fades text only; a record without text is drawn at full strength.
    pdf->setAlpha(w.textString[0] ? w.density / 100.0 : 1.0);
    DrawWatermark(*pdf, {0, 0, kWidth, kHeight}, w);
    ASSERT_EQ(pdf->finish(), noErr);
  }
  // Page 1 read back through the reader and drawn at one pixel per point.
  std::unique_ptr<Context> Page() {
    // Sized for the whole buffer and then cut to the count the reader returns. The rewind before
    // reading lets Page be called again for the same document.
    std::vector<unsigned char> bytes(buffer.capacity);
    MemoryProviderRewind(&reader);
    bytes.resize(MemoryProviderGetBytes(&reader, bytes.data(), bytes.size()));
    auto document = graphics::PDFDocument::Create(bytes);
    EXPECT_TRUE(document);
    if (!document) return nullptr;
    EXPECT_EQ(document->pageCount(), 1);
    auto bitmap = Context::CreateBitmap(static_cast<int>(kWidth), static_cast<int>(kHeight));
    document->drawPage(*bitmap, 1, {0, 0, kWidth, kHeight});
    return bitmap;
  }
};

// The bounds start inside out, so the first ink pixel sets all four. They mean nothing while
// pixels is 0. Right and bottom are inclusive, hence the + 1: columns 0 to 99 have their centre at
// 50.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long pixels = 0;
  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (top + bottom + 1) / 2.0; }
};

// Looking at red alone is enough because the tests draw in black on white.
Ink FindInk(const Context& c) {
  Ink ink;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (c.pixel(x, y).r < 0.9) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ++ink.pixels;
      }
  return ink;
}

// The colour channels stay 0 and the density is 100, which gives solid black text that FindInk can
// detect.
WatermarkData Text(const char* text, int angle) {
  WatermarkData w{};
  SetWatermarkField(w.textString, text);
  SetWatermarkField(w.fontName, "DejaVuSans");
  w.fontSize = 60;
  w.angle = angle;
  w.density = 100;
  w.wellColorAlpha = 1;
  w.isText = 1;
  return w;
}

TEST(PreviewDocumentTest, TextLandsOnThePageCentreMovedByTheOffsets) {
  struct Case {
    const char* name;
    int angle;
    float x, y;
  };
  const Case cases[] = {{"upright", 0, 0, 0},
                        {"rising at 45", 45, 0, 0},
                        {"upwards at 90", 90, 0, 0},
                        {"an inch right and up", 0, 1, 1},
                        {"45, an inch left", 45, -1, 0}};
  Preview preview;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatermarkData w = Text("CONFIDENTIAL", c.angle);
    w.xOffset = c.x;
    w.yOffset = c.y;
    ASSERT_NO_FATAL_FAILURE(preview.Render(w));
    auto page = preview.Page();
    ASSERT_TRUE(page);
    const Ink ink = FindInk(*page);
    ASSERT_GT(ink.pixels, 0);
    // Offsets are in inches of 72 points. An x offset of 1 moves the centre from 306 to 378.
    // Bitmap rows count downwards, so a y offset of 1 moves it from 396 up to 324.
    EXPECT_NEAR(ink.centreX(), kWidth / 2 + c.x * 72, 1.0);
    EXPECT_NEAR(ink.centreY(), kHeight / 2 - c.y * 72, 1.0);
    if (c.angle == 45) {
      // Rising to the right: the ink of the left end lies lower on the page.
      double left = 0, right = 0;
      int nl = 0, nr = 0;
      // The mean height of the ink in the outer fifths tells a rising line from a falling one,
      // which the centre alone cannot do.
      const int fifth = (ink.right - ink.left) / 5;
      for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x) {
          if (page->pixel(x, y).r >= 0.9) continue;
          if (x < ink.left + fifth) left += y, ++nl;
          if (x > ink.right - fifth) right += y, ++nr;
        }
      EXPECT_GT(left / nl, right / nr + 100);
    }
  }
}

TEST(PreviewDocumentTest, APictureAtScale50CoversHalfItsPixelsCentred) {
  testing_support::TempDir dir;
  auto bitmap = Context::CreateBitmap(200, 100);
  bitmap->fillRect({0, 0, 200, 100}, {0, 0, 0});
  ASSERT_EQ(bitmap->writePNG(dir / "block.png"), noErr);
  WatermarkData w{};
  SetWatermarkField(w.filename, "block.png");
  SetWatermarkField(w.filePath, dir / "block.png");
  w.scale = 50;
  w.xOffset = 2;  // ignored for pictures
  // A turn of 30 degrees would widen the 100 by 50 box to about 112, so the size check also shows
  // that pictures ignore the angle.
  w.angle = 30;
  Preview preview;
  ASSERT_NO_FATAL_FAILURE(preview.Render(w));
  auto page = preview.Page();
  ASSERT_TRUE(page);
  const Ink ink = FindInk(*page);
  EXPECT_NEAR(ink.right - ink.left + 1, 100, 1);
  EXPECT_NEAR(ink.bottom - ink.top + 1, 50, 1);
  EXPECT_NEAR(ink.centreX(), kWidth / 2, 1);
  EXPECT_NEAR(ink.centreY(), kHeight / 2, 1);
}

TEST(PreviewDocumentTest, Density25LeavesAFullBlockThreeQuartersWhite) {
  WatermarkData w = Text("\u2588", 0);
  w.fontSize = 300;
  w.density = 25;
  Preview preview;
  ASSERT_NO_FATAL_FAILURE(preview.Render(w));
  auto page = preview.Page();
  ASSERT_TRUE(page);
  const graphics::Color centre =
      page->pixel(static_cast<int>(kWidth / 2), static_cast<int>(kHeight / 2));
  // A quarter of black over white leaves 1 - 0.25 = 0.75. The 300 point block is large enough to
  // cover the page centre sampled here.
  EXPECT_NEAR(centre.r, 0.75, 0.02);
  EXPECT_NEAR(centre.b, 0.75, 0.02);
}

TEST(PreviewDocumentTest, TheSecondRenderingIsTheOnlyDocumentRead) {
  Preview preview;
  ASSERT_NO_FATAL_FAILURE(preview.Render(Text("FIRST DOCUMENT WITH A LONG TEXT", 0)));
  const std::size_t first = preview.buffer.written;
  // The second text is much shorter, so leftovers of the first document would still lie behind it
  // in the buffer if the reader went too far.
  ASSERT_NO_FATAL_FAILURE(preview.Render(Text("2", 0)));
  EXPECT_LT(preview.buffer.written, first);
  std::vector<unsigned char> bytes(preview.buffer.capacity);
  MemoryProviderRewind(&preview.reader);
  EXPECT_EQ(MemoryProviderGetBytes(&preview.reader, bytes.data(), bytes.size()),
            preview.buffer.written)
      << "the reader stops at the bytes written";
  const std::string text(bytes.begin(), bytes.begin() + static_cast<long>(preview.buffer.written));
  // The last header found is at position 0, so there is no second one.
  EXPECT_EQ(text.rfind("%PDF"), 0u);
  auto page = preview.Page();
  ASSERT_TRUE(page);
  const Ink ink = FindInk(*page);
  EXPECT_LT(ink.right - ink.left, 60) << "only the short text of the second document";
}

}  // namespace
