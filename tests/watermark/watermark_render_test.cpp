#include "watermark/watermark_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/cf/test_support.h"

namespace {

using graphics::Context;
using graphics::Rect;

constexpr int kPage = 400;

WatermarkData TextRecord(const char* text, int angle = 0) {
  WatermarkData w{};
  SetWatermarkField(w.textString, text);
  SetWatermarkField(w.fontName, "DejaVuSans");
  w.fontSize = 36;
  w.angle = angle;
  w.wellColorAlpha = 1;  // black
  w.density = 100;
  w.isText = 1;
  return w;
}

// The box of the pixels that are not white, in device pixels (y downwards); empty when
// the page is all white.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
  double centreX() const { return (left + right + 1) / 2.0; }
  double centreY() const { return (top + bottom + 1) / 2.0; }
};

Ink FindInk(const Context& context) {
  Ink ink;
  for (int y = 0; y < context.height(); ++y)
    for (int x = 0; x < context.width(); ++x)
      if (context.pixel(x, y).r < 0.9) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

TEST(MeasureWatermarkTextTest, TheBoxTurnsCounterClockwiseWithTheText) {
  // A full block is a plain rectangle; at 2048 points one point is one unit of the font's
  // grid, so the corners of the upright block are whole points.
  struct Case {
    const char* name;
    int angle;
    TextInkBounds expected;
  };
  const Case cases[] = {
      // The block reaches from x = -20 to 1595 and from 1921 above the baseline to 512
      // below it.
      {"upright", 0, {-1921, -20, 512, 1595}},
      // y' = (y - x) / sqrt 2 spans (-1921 - 1595) / sqrt 2 = -2486.2 to (512 + 20) / sqrt 2
      // = 376.2; x' = (x + y) / sqrt 2 spans (-20 - 1921) / sqrt 2 = -1372.5 to
      // (1595 + 512) / sqrt 2 = 1489.9.
      {"rising at 45", 45, {-2487, -1373, 377, 1490}},
      // Reading upwards: the text runs from the origin up to -1595, its top to the left.
      {"upwards at 90", 90, {-1595, -1921, 20, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatermarkData w = TextRecord("\u2588", c.angle);
    w.fontSize = 2048;
    EXPECT_EQ(MeasureWatermarkText(w), c.expected);
  }
  WatermarkData bad = TextRecord("\xC3\x28");
  EXPECT_EQ(MeasureWatermarkText(bad), TextInkBounds{});
}

TEST(DrawWatermarkTest, TextIsCentredOnThePageCentreMovedByTheOffsets) {
  struct Case {
    const char* name;
    int angle;
    float xOffset, yOffset;
  };
  const Case cases[] = {
      {"upright", 0, 0, 0},        {"rising at 45", 45, 0, 0},
      {"upwards at 90", 90, 0, 0}, {"one inch right", 0, 1, 0},
      {"one inch down", 0, 0, -1}, {"45 moved up and left", 45, -0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = Context::CreateBitmap(kPage, kPage);
    ASSERT_TRUE(context);
    WatermarkData w = TextRecord("WATERMARK", c.angle);
    w.xOffset = c.xOffset;
    w.yOffset = c.yOffset;
    w.xPos = w.yPos = -12345;  // stale values from an earlier drawing
    DrawWatermark(*context, Rect{0, 0, kPage, kPage}, w);
    const Ink ink = FindInk(*context);
    ASSERT_FALSE(ink.empty());
    // Offsets are inches, y upwards on the page and downwards in the bitmap. At 45 degrees
    // "W" leaves the lower left corner of its turned rectangle empty: centring that
    // rectangle instead of the glyphs would put the ink 2 points too high.
    EXPECT_NEAR(ink.centreX(), kPage / 2 + c.xOffset * 72, 1.0);
    EXPECT_NEAR(ink.centreY(), kPage / 2 - c.yOffset * 72, 1.0);
    // The origin is stored exactly as the 16.16 value it was drawn at.
    EXPECT_EQ(w.xPos * 65536, std::trunc(w.xPos * 65536));
    EXPECT_EQ(w.yPos * 65536, std::trunc(w.yPos * 65536));
    if (c.angle == 0) {
      // The baseline origin sits left of the centre by half the text's width, below it.
      EXPECT_NEAR(w.xPos, ink.left, 3);
      EXPECT_LT(w.yPos, kPage / 2 + c.yOffset * 72);
      EXPECT_GT(w.yPos, kPage - 1 - ink.bottom - 3);
    }
  }
}

TEST(DrawWatermarkTest, TextAt45RisesToTheRight) {
  auto context = Context::CreateBitmap(kPage, kPage);
  ASSERT_TRUE(context);
  WatermarkData w = TextRecord("WATERMARK", 45);
  DrawWatermark(*context, Rect{0, 0, kPage, kPage}, w);
  const Ink ink = FindInk(*context);
  ASSERT_FALSE(ink.empty());
  auto meanInkRow = [&](int x0, int x1) {
    double sum = 0;
    int n = 0;
    for (int y = ink.top; y <= ink.bottom; ++y)
      for (int x = x0; x <= x1; ++x)
        if (context->pixel(x, y).r < 0.9) sum += y, ++n;
    return n ? sum / n : 0;
  };
  const int fifth = (ink.right - ink.left) / 5;
  // y grows downwards in the bitmap: the left end lies lower than the right end.
  EXPECT_GT(meanInkRow(ink.left, ink.left + fifth), meanInkRow(ink.right - fifth, ink.right) + 50);
}

TEST(DrawWatermarkTest, TheContextAlphaSetsTheDensity) {
  auto context = Context::CreateBitmap(kPage, kPage);
  ASSERT_TRUE(context);
  // A full block covers the page centre, so the pixel there is the ink blended with white.
  WatermarkData w = TextRecord("\u2588");
  w.fontSize = 200;
  w.density = 25;
  context->setAlpha(w.density / 100.0);
  DrawWatermark(*context, Rect{0, 0, kPage, kPage}, w);
  const graphics::Color centre = context->pixel(kPage / 2, kPage / 2);
  EXPECT_NEAR(centre.r, 0.75, 0.02);
  EXPECT_NEAR(centre.g, 0.75, 0.02);
}

TEST(DrawWatermarkTest, AFontTheSystemLacksFallsBackToTheDefaultFont) {
  auto context = Context::CreateBitmap(kPage, kPage);
  ASSERT_TRUE(context);
  WatermarkData w = TextRecord("DRAFT");
  SetWatermarkField(w.fontName, "NoSuchFont-Regular");
  DrawWatermark(*context, Rect{0, 0, kPage, kPage}, w);
  const Ink ink = FindInk(*context);
  ASSERT_FALSE(ink.empty());
  EXPECT_NEAR(ink.centreX(), kPage / 2, 1.5);
}

TEST(DrawWatermarkTest, RecordsThatCannotBeDrawnLeaveThePageWhite) {
  testing_support::TempDir dir;
  struct Case {
    const char* name;
    WatermarkData record;
  };
  std::vector<Case> cases;
  cases.push_back({"no text and no picture", WatermarkData{}});
  WatermarkData w = TextRecord("\xC3\x28 bad");
  cases.push_back({"text not UTF-8", w});
  w = TextRecord("DRAFT");
  w.xOffset = std::nanf("");
  cases.push_back({"offset not a number", w});
  w = TextRecord("DRAFT");
  w.yOffset = 1e6f;
  cases.push_back({"origin beyond 32767 points", w});
  w = TextRecord("DRAFT");
  w.fontSize = 0;
  cases.push_back({"font size 0", w});
  WatermarkData picture{};
  SetWatermarkField(picture.filename, "logo.png");
  SetWatermarkField(picture.filePath, dir / "missing.png");
  picture.scale = 100;
  cases.push_back({"missing picture", picture});
  SetWatermarkField(picture.filePath, dir.path());
  cases.push_back({"picture path is a folder", picture});
  testing_support::WriteText(dir / "junk.png", "not a picture at all");
  SetWatermarkField(picture.filePath, dir / "junk.png");
  cases.push_back({"unreadable picture", picture});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto context = Context::CreateBitmap(kPage, kPage);
    ASSERT_TRUE(context);
    c.record.xPos = 7;
    DrawWatermark(*context, Rect{0, 0, kPage, kPage}, c.record);
    EXPECT_TRUE(FindInk(*context).empty());
    EXPECT_EQ(c.record.xPos, 7);
  }
}

TEST(DrawWatermarkTest, APictureIsCentredAtItsScaleWhateverTheOffsetsAndAngle) {
  testing_support::TempDir dir;
  {
    auto picture = Context::CreateBitmap(200, 100);
    ASSERT_TRUE(picture);
    picture->fillRect(Rect{0, 0, 200, 100}, graphics::Color{0, 0, 0, 1});
    ASSERT_EQ(picture->writePNG(dir / "block.png"), noErr);
  }
  auto context = Context::CreateBitmap(kPage, kPage);
  ASSERT_TRUE(context);
  WatermarkData w{};
  SetWatermarkField(w.filename, "block.png");
  SetWatermarkField(w.filePath, dir / "block.png");
  w.scale = 50;
  w.xOffset = 2;
  w.yOffset = 1;
  w.angle = 45;
  w.density = 10;
  DrawWatermark(*context, Rect{0, 0, kPage, kPage}, w);
  const Ink ink = FindInk(*context);
  EXPECT_EQ(ink.left, 150);
  EXPECT_EQ(ink.right, 249);
  EXPECT_EQ(ink.top, 175);
  EXPECT_EQ(ink.bottom, 224);
  EXPECT_NEAR(context->pixel(200, 200).r, 0, 0.01);  // density is not applied
}

// A PDF context writing into a memory buffer, as a preview's owner sets them up.
struct PDFPreview {
  MemoryBuffer buffer;
  MemoryConsumerState writer;
  MemoryProviderState reader;

  std::string render(WatermarkData& record, double width, double height) {
    ResetMemoryConsumer(&writer);
    auto context = Context::CreatePDF(width, height, [this](const unsigned char* b, std::size_t n) {
      return MemoryConsumerPutBytes(&writer, b, n) == n;
    });
    if (!context) return {};
    context->fillRect(Rect{0, 0, width, height}, graphics::Color{1, 1, 1, 1});
    context->setAlpha(record.isText ? record.density / 100.0 : 1.0);
    DrawWatermark(*context, Rect{0, 0, width, height}, record);
    if (context->finish() != noErr) return {};
    MemoryProviderRewind(&reader);
    std::string bytes(buffer.capacity, '\0');
    bytes.resize(MemoryProviderGetBytes(&reader, bytes.data(), bytes.size()));
    return bytes;
  }
};

TEST(WatermarkPDFTest, EachRenderingGivesOneCompleteDocument) {
  PDFPreview preview;
  ASSERT_EQ(CreateMemoryConsumer(32768, &preview.buffer, &preview.writer), noErr);
  preview.reader.buffer = &preview.buffer;
  WatermarkData w = TextRecord("CONFIDENTIAL", 45);
  w.density = 40;
  const std::string first = preview.render(w, 612, 792);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.rfind("%PDF-", 0), 0u);
  EXPECT_NE(first.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
  EXPECT_EQ(first.substr(first.size() - 6), "%%EOF\n");
  EXPECT_EQ(first.size(), preview.buffer.written);
  // The text's font is embedded, so the page shows text and not nothing.
  EXPECT_NE(first.find("/FontFile"), std::string::npos);
  EXPECT_NE(w.xPos, 0);

  WatermarkData draft = TextRecord("DRAFT");
  const std::string second = preview.render(draft, 595.28, 841.89);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.find("%PDF-"), 0u);
  EXPECT_EQ(second.find("%PDF-", 1), std::string::npos);
  EXPECT_NE(second.find("/MediaBox [ 0 0 595.28 841.89 ]"), std::string::npos);
}

TEST(WatermarkPDFTest, AFailingWriterFailsTheDocument) {
  auto context =
      Context::CreatePDF(612, 792, [](const unsigned char*, std::size_t) { return false; });
  ASSERT_TRUE(context);
  WatermarkData w = TextRecord("DRAFT");
  DrawWatermark(*context, Rect{0, 0, 612, 792}, w);
  EXPECT_EQ(context->finish(), ioErr);
  EXPECT_FALSE(Context::CreatePDF(0, 792, [](const unsigned char*, std::size_t) { return true; }));
}

TEST(MemoryBufferTest, GrowsByDoublingAndKeepsOneByteSpare) {
  struct Case {
    const char* name;
    std::vector<std::size_t> writes;
    std::size_t capacity;
  };
  const Case cases[] = {
      {"32767 bytes fit", {32767}, 32768},
      {"32768 bytes grow it", {32768}, 65536},
      {"40000 bytes", {40000}, 65536},
      {"in pieces", {30000, 30000, 30000}, 131072},
      {"one large write doubles twice", {100000}, 131072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBuffer buffer;
    MemoryConsumerState writer;
    ASSERT_EQ(CreateMemoryConsumer(32768, &buffer, &writer), noErr);
    std::size_t total = 0;
    for (std::size_t n : c.writes) {
      const std::vector<unsigned char> bytes(n, static_cast<unsigned char>(total % 251));
      EXPECT_EQ(MemoryConsumerPutBytes(&writer, bytes.data(), n), n);
      total += n;
    }
    EXPECT_EQ(buffer.capacity, c.capacity);
    EXPECT_EQ(buffer.written, total);
    EXPECT_EQ(writer.position, total);
    // Earlier pieces survive the growth.
    EXPECT_EQ(buffer.bytes[0], 0);
    EXPECT_EQ(buffer.bytes[total - 1], static_cast<unsigned char>((total - c.writes.back()) % 251));
  }
}

TEST(MemoryBufferTest, ReadsAndSkipsStopAtTheBytesWritten) {
  MemoryBuffer buffer;
  MemoryConsumerState writer;
  ASSERT_EQ(CreateMemoryConsumer(32768, &buffer, &writer), noErr);
  ASSERT_EQ(MemoryConsumerPutBytes(&writer, "0123456789", 10), 10u);
  MemoryProviderState reader{0, &buffer};
  char out[64] = {};
  EXPECT_EQ(MemoryProviderGetBytes(&reader, out, 4), 4u);
  EXPECT_EQ(std::string(out, 4), "0123");
  EXPECT_EQ(MemoryProviderSkipBytes(&reader, 3), 3u);
  EXPECT_EQ(MemoryProviderGetBytes(&reader, out, sizeof out), 3u);
  EXPECT_EQ(std::string(out, 3), "789");
  EXPECT_EQ(MemoryProviderSkipBytes(&reader, 1u << 20), 0u);
  EXPECT_EQ(MemoryProviderGetBytes(&reader, out, sizeof out), 0u);
  MemoryProviderRewind(&reader);
  EXPECT_EQ(MemoryProviderSkipBytes(&reader, 1u << 20), 10u);
  // A new document starts the buffer afresh: nothing of the old one is served.
  ResetMemoryConsumer(&writer);
  ASSERT_EQ(MemoryConsumerPutBytes(&writer, "ab", 2), 2u);
  MemoryProviderRewind(&reader);
  EXPECT_EQ(MemoryProviderGetBytes(&reader, out, sizeof out), 2u);
  EXPECT_EQ(std::string(out, 2), "ab");
  // The release callbacks leave the buffer to its owner.
  MemoryConsumerReleaseInfo(&writer);
  MemoryProviderReleaseInfo(&reader);
  EXPECT_TRUE(buffer.bytes);
  EXPECT_EQ(MemoryConsumerPutBytes(&writer, "x", 1), 0u);
}

TEST(MemoryBufferTest, RefusesBadSizesAndGrowthBeyondTheCap) {
  MemoryBuffer buffer;
  MemoryConsumerState writer;
  EXPECT_EQ(CreateMemoryConsumer(0, &buffer, &writer), paramErr);
  EXPECT_EQ(CreateMemoryConsumer(kMaxMemoryBufferSize + 1, &buffer, &writer), paramErr);
  EXPECT_EQ(CreateMemoryConsumer(32768, nullptr, &writer), paramErr);
  ASSERT_EQ(CreateMemoryConsumer(32768, &buffer, &writer), noErr);
  ASSERT_EQ(MemoryConsumerPutBytes(&writer, "abc", 3), 3u);
  const std::vector<unsigned char> huge(kMaxMemoryBufferSize, 0);
  EXPECT_EQ(MemoryConsumerPutBytes(&writer, huge.data(), huge.size()), 0u);
  EXPECT_EQ(buffer.written, 3u);
  EXPECT_EQ(buffer.capacity, 32768u);
}

}  // namespace
