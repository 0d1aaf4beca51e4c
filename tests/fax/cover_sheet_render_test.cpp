#include "fax/cover_sheet_render.h"

#include <gtest/gtest.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fax/fax_recipient.h"
#include "tests/cf/test_support.h"
#include "watermark/preview_writer.h"
#include "watermark/watermark_render.h"

namespace {

using testing_support::TempDir;

cf::Ref<cf::String> S(std::string_view text) {
  return cf::String::Create(text);
}

// One character of the page as poppler's text layout places it, y downwards from the
// top of the page.
struct Glyph {
  char32_t c;
  double x1, y1, x2, y2;
};

// A line of the page: the characters poppler puts on one baseline, left to right.
struct Line {
  std::u32string text;
  double left = 1e9, right = -1e9, top = 0, bottom = 0;
};

// The page rendered through the preview's own buffer and read back with poppler, as the
// previews show it.
class RenderedCover {
 public:
  RenderedCover(const graphics::Rect& page, const cf::String* fromLabel, const cf::String* sender,
                const cf::String* toLabel, const cf::String* recipients,
                const cf::String* notesLabel, const cf::String* notes,
                WatermarkData* picture = nullptr) {
    MemoryBuffer buffer;
    MemoryConsumerState writer;
    EXPECT_EQ(CreateMemoryConsumer(32768, &buffer, &writer), noErr);
    status_ = DrawFaxCover(MemoryConsumerWriter(&writer), page, fromLabel, sender, toLabel,
                           recipients, notesLabel, notes, picture);
    if (status_ != noErr) return;
    MemoryProviderState reader{0, &buffer};
    std::vector<unsigned char> bytes(buffer.written);
    bytes.resize(MemoryProviderGetBytes(&reader, bytes.data(), bytes.size()));
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    GError* error = nullptr;
    document_ = poppler_document_new_from_bytes(data, nullptr, &error);
    g_bytes_unref(data);
    if (!document_) {
      ADD_FAILURE() << (error ? error->message : "no document");
      if (error) g_error_free(error);
      return;
    }
    EXPECT_EQ(poppler_document_get_n_pages(document_), 1);
    page_ = poppler_document_get_page(document_, 0);
    poppler_page_get_size(page_, &width_, &height_);
    ReadGlyphs();
  }
  ~RenderedCover() {
    if (page_) g_object_unref(page_);
    if (document_) g_object_unref(document_);
  }
  RenderedCover(const RenderedCover&) = delete;
  RenderedCover& operator=(const RenderedCover&) = delete;

  OSStatus status() const { return status_; }
  double width() const { return width_; }
  double height() const { return height_; }
  const std::vector<Line>& lines() const { return lines_; }
  std::u32string text() const {
    std::u32string all;
    for (const Line& line : lines_) all += line.text;
    return all;
  }

  // The page drawn by poppler at scale pixels per point on white, for pixel probes.
  std::unique_ptr<graphics::Context> Render(double scale) const {
    auto bitmap =
        graphics::Context::CreateBitmap(static_cast<int>(width_), static_cast<int>(height_), scale);
    cairo_t* cr = bitmap->cairo();
    cairo_save(cr);
    poppler_page_render(page_, cr);
    cairo_restore(cr);
    EXPECT_EQ(bitmap->finish(), noErr);
    return bitmap;
  }

 private:
  void ReadGlyphs() {
    PopplerRectangle* boxes = nullptr;
    guint count = 0;
    ASSERT_TRUE(poppler_page_get_text_layout(page_, &boxes, &count));
    char* utf8 = poppler_page_get_text(page_);
    glong length = 0;
    gunichar* chars = g_utf8_to_ucs4_fast(utf8, -1, &length);
    ASSERT_EQ(static_cast<guint>(length), count);
    for (guint i = 0; i < count; ++i) {
      if (chars[i] == '\n') continue;
      const Glyph g{chars[i], boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2};
      if (lines_.empty() || std::fabs(lines_.back().bottom - g.y2) > 0.5) {
        lines_.emplace_back();
        lines_.back().top = g.y1;
        lines_.back().bottom = g.y2;
      }
      Line& line = lines_.back();
      line.text += g.c;
      line.left = std::min(line.left, g.x1);
      if (g.c != ' ') line.right = std::max(line.right, g.x2);
    }
    g_free(chars);
    g_free(utf8);
    g_free(boxes);
  }

  OSStatus status_ = noErr;
  PopplerDocument* document_ = nullptr;
  PopplerPage* page_ = nullptr;
  double width_ = 0, height_ = 0;
  std::vector<Line> lines_;
};

std::u32string U(std::string_view utf8) {
  glong n = 0;
  gunichar* chars = g_utf8_to_ucs4_fast(utf8.data(), static_cast<glong>(utf8.size()), &n);
  std::u32string out(chars, chars + n);
  g_free(chars);
  return out;
}

// Poppler's box of a character reaches from the font's ascent above the baseline to its
// descent below, so the top of the first line's box is where the pen stood before that
// line moved it down by its ascent.
constexpr double kTolerance = 0.05;

// Many short words, so a line ends close to the width it wraps at.
std::string LongNotes() {
  std::string notes;
  for (int i = 0; i < 160; ++i) notes += (i % 3 == 0 ? "abc " : i % 3 == 1 ? "de " : "fghij ");
  return notes;
}

TEST(FaxCoverPageTest, OnlyNotesStartOneAscentBelowTheTopSpaceAtTheLeftMargin) {
  RenderedCover cover(kFaxCoverLetterPage, nullptr, nullptr, nullptr, nullptr, S("Notes:").get(),
                      S("Call me back").get());
  ASSERT_EQ(cover.status(), noErr);
  EXPECT_DOUBLE_EQ(cover.width(), 612);
  EXPECT_DOUBLE_EQ(cover.height(), 792);
  ASSERT_EQ(cover.lines().size(), 2u);
  const Line& label = cover.lines()[0];
  EXPECT_EQ(label.text, U"Notes:");
  // The pen starts at y = 792 - 103 = 689 from the bottom, 103 from the top.
  EXPECT_NEAR(label.top, 103, kTolerance);
  EXPECT_NEAR(label.left, 31, kTolerance);
  // The text follows the label directly: no leading between lines.
  const Line& text = cover.lines()[1];
  EXPECT_EQ(text.text, U"Call me back");
  EXPECT_NEAR(text.top, label.bottom, kTolerance);
  EXPECT_NEAR(text.left, 31, kTolerance);
}

TEST(FaxCoverPageTest, LongNotesWrapAtThePageWidthLessTheMarginsAndStopAboveTheBottom) {
  struct Case {
    const char* name;
    graphics::Rect page;
    double lineWidth;
  };
  const Case cases[] = {{"Letter", kFaxCoverLetterPage, 550}, {"A4", kFaxCoverA4Page, 533}};
  std::string notes;
  for (int i = 0; i < 10; ++i) notes += LongNotes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderedCover cover(c.page, nullptr, nullptr, nullptr, nullptr, S("Notes:").get(),
                        S(notes).get());
    ASSERT_EQ(cover.status(), noErr);
    ASSERT_GT(cover.lines().size(), 20u);
    double widest = 0;
    for (const Line& line : cover.lines()) {
      EXPECT_NEAR(line.left, 31, kTolerance);
      EXPECT_LE(line.right, 31 + c.lineWidth + kTolerance);
      widest = std::max(widest, line.right);
      // Nothing reaches into the bottom margin.
      EXPECT_LE(line.bottom, c.page.height - 31 + kTolerance);
    }
    // The longest word with its space is under 40 points: a line ends within that of the
    // width.
    EXPECT_GT(widest, 31 + c.lineWidth - 40);
    // The text was cut: the page holds fewer words than were given, and the last line
    // that fits is within one line of the bottom margin.
    const auto letters = [](const std::u32string& text) {
      return std::count_if(text.begin(), text.end(), [](char32_t c) { return c != ' '; });
    };
    EXPECT_LT(letters(cover.text()), letters(U(notes)));
    const Line& last = cover.lines().back();
    EXPECT_GT(last.bottom, c.page.height - 31 - (last.bottom - last.top));
    // Whole lines follow each other without leading.
    for (std::size_t i = 1; i < cover.lines().size(); ++i)
      EXPECT_NEAR(cover.lines()[i].top, cover.lines()[i - 1].bottom, kTolerance) << i;
  }
}

TEST(FaxCoverPageTest, SenderBlockThenTwelvePointsThenTheRecipients) {
  auto sender =
      CreateLANFaxSenderInformation(S("Ann Lee").get(), nullptr, nullptr, S("Phone").get(), nullptr,
                                    S("Fax").get(), S("555 0100").get());
  RenderedCover cover(kFaxCoverLetterPage, S("From:").get(), sender.get(), S("To:").get(),
                      S("Bob Roe").get(), nullptr, nullptr);
  ASSERT_EQ(cover.status(), noErr);
  const std::vector<std::u32string> expected = {U"From:", U"Ann Lee", U"Fax : 555 0100", U"To:",
                                                U"Bob Roe"};
  ASSERT_EQ(cover.lines().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cover.lines()[i].text, expected[i]);
    EXPECT_NEAR(cover.lines()[i].left, 31, kTolerance);
  }
  EXPECT_NEAR(cover.lines()[0].top, 103, kTolerance);
  EXPECT_NEAR(cover.lines()[1].top, cover.lines()[0].bottom, kTolerance);
  EXPECT_NEAR(cover.lines()[2].top, cover.lines()[1].bottom, kTolerance);
  // The sender text ends in a line feed, which adds no empty line before the gap.
  EXPECT_NEAR(cover.lines()[3].top, cover.lines()[2].bottom + 12, kTolerance);
}

TEST(FaxCoverPageTest, AllRecipientsInListOrderSeparatedByCommas) {
  FaxRecipientList list;
  const char* names[][2] = {{"Zoe", "Adams"}, {"Al", nullptr}, {nullptr, "Moss"}};
  for (const auto& name : names) {
    FaxRecipientRef r(new FaxRecipient(name[0] ? S(name[0]).get() : nullptr,
                                       name[1] ? S(name[1]).get() : nullptr, S("1").get()));
    list.append(r.get());
  }
  std::string joined;
  for (long i = 0; i < list.count(); ++i)
    joined += (i ? ", " : "") + DisplayNameFromRecipient(list.recipientAtIndex(i))->str();
  RenderedCover cover(kFaxCoverLetterPage, nullptr, nullptr, S("To:").get(), S(joined).get(),
                      nullptr, nullptr);
  ASSERT_EQ(cover.status(), noErr);
  ASSERT_EQ(cover.lines().size(), 2u);
  EXPECT_EQ(cover.lines()[1].text, U"Zoe Adams, Al, Moss");
}

TEST(FaxCoverPageTest, LinesThatCannotHoldAWordStillEnd) {
  // Without a character on every line the flow would never end; each case must finish
  // with every character it has room for, in order.
  struct Case {
    const char* name;
    double textWidth;  // points between the margins
    std::string text;
  };
  const Case cases[] = {
      {"a word wider than the line", 100, "Supercalifragilisticexpialidocious words"},
      {"room for one character", 8, "abcdef ghij"},
      {"narrower than any character", 0.5, "abc"},
      {"line feeds only", 100, "\n\n\nx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const graphics::Rect page{0, 0, 62 + c.textWidth, 792};
    RenderedCover cover(page, nullptr, nullptr, nullptr, nullptr, nullptr, S(c.text).get());
    ASSERT_EQ(cover.status(), noErr);
    std::u32string expected;
    for (char32_t ch : U(c.text))
      if (ch != ' ' && ch != '\n') expected += ch;
    std::u32string drawn;
    for (const Line& line : cover.lines()) {
      EXPECT_FALSE(line.text.empty());
      for (char32_t ch : line.text)
        if (ch != ' ') drawn += ch;
    }
    EXPECT_EQ(drawn, expected);
  }
  // In a line one character wide, every character has a line of its own.
  RenderedCover narrow({0, 0, 62.5, 792}, nullptr, nullptr, nullptr, nullptr, nullptr,
                       S("abc").get());
  ASSERT_EQ(narrow.lines().size(), 3u);
}

TEST(FaxCoverPageTest, APictureLiesOverTheTextAtItsDensity) {
  TempDir dir;
  // A red square of 300 points under which the notes (full blocks, ink edge to edge)
  // lie.
  auto square = graphics::Context::CreateBitmap(300, 300);
  square->fillRect({0, 0, 300, 300}, {1, 0, 0, 1});
  ASSERT_EQ(square->writePNG(dir / "red.png"), noErr);
  WatermarkData picture{};
  SetWatermarkField(picture.filename, "red.png");
  SetWatermarkField(picture.filePath, dir / "red.png");
  picture.scale = 100;
  picture.density = 25;

  std::string blocks;
  for (int i = 0; i < 1500; ++i) blocks += "\u2588";
  RenderedCover cover(kFaxCoverLetterPage, nullptr, nullptr, nullptr, nullptr, nullptr,
                      S(blocks).get(), &picture);
  ASSERT_EQ(cover.status(), noErr);
  auto page = cover.Render(1);
  struct Probe {
    const char* name;
    int x, y;  // page points, y downwards
    graphics::Color expected;
  };
  // The square spans 156 to 456 across and 246 to 546 down; the blocks fill the lines
  // from 103 down to about 390.
  const double grey = 255.0 / 65535.0;
  const Probe probes[] = {
      {"picture over text", 300, 300, {0.25 + 0.75 * grey, 0.75 * grey, 0.75 * grey}},
      {"text alone", 100, 300, {grey, grey, grey}},
      {"picture over paper", 300, 500, {1, 0.75, 0.75}},
      {"paper alone", 100, 700, {1, 1, 1}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    const graphics::Color got = page->pixel(p.x, p.y);
    EXPECT_NEAR(got.r, p.expected.r, 0.02);
    EXPECT_NEAR(got.g, p.expected.g, 0.02);
    EXPECT_NEAR(got.b, p.expected.b, 0.02);
  }
}

TEST(FaxCoverPageTest, AMissingPictureLeavesTheRestOfThePage) {
  WatermarkData picture{};
  SetWatermarkField(picture.filename, "gone.png");
  SetWatermarkField(picture.filePath, "/nonexistent/gone.png");
  picture.scale = 100;
  picture.density = 100;
  RenderedCover cover(kFaxCoverLetterPage, nullptr, nullptr, nullptr, nullptr, nullptr,
                      S("still here").get(), &picture);
  ASSERT_EQ(cover.status(), noErr);
  ASSERT_EQ(cover.lines().size(), 1u);
  EXPECT_EQ(cover.lines()[0].text, U"still here");
}

TEST(FaxCoverPageTest, RefusesPagesWithoutRoomAndAFailingWriter) {
  const auto writer = [](const unsigned char*, std::size_t) { return true; };
  const auto text = S("x");
  EXPECT_EQ(DrawFaxCover(writer, {0, 0, 62, 792}, nullptr, nullptr, nullptr, nullptr, nullptr,
                         text.get(), nullptr),
            paramErr);
  EXPECT_EQ(DrawFaxCover(writer, {0, 0, 612, NAN}, nullptr, nullptr, nullptr, nullptr, nullptr,
                         text.get(), nullptr),
            paramErr);
  EXPECT_EQ(DrawFaxCover(nullptr, kFaxCoverLetterPage, nullptr, nullptr, nullptr, nullptr, nullptr,
                         text.get(), nullptr),
            paramErr);
  EXPECT_EQ(
      DrawFaxCover([](const unsigned char*, std::size_t) { return false; }, kFaxCoverLetterPage,
                   nullptr, nullptr, nullptr, nullptr, nullptr, text.get(), nullptr),
      ioErr);
}

}  // namespace
