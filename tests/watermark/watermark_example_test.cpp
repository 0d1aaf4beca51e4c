// examples/watermark-booklet.txt played by pdehost on the default sample printer with a
// new watermark store: the ticket entry by entry, the store as a property list, and the
// panel with its preview in a screenshot (kept in the build folder for a person).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cf/plist.h"
#include "platform/graphics/context.h"
#include "platform/print/ticket.h"
#include "test_support.h"
#include "tests/watermark/watermark_example.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::string Text(const print::Ticket& ticket, const std::string& key) {
  const cf::Object* value = nullptr;
  if (key.rfind("PPD/", 0) == 0) {
    const cf::Dictionary* ppd = nullptr;
    if (ticket.getPPDDict(&ppd) != noErr) return "<none>";
    value = ppd->get(key.substr(4));
  } else if (ticket.getValue(key, &value) != noErr) {
    return "<none>";
  }
  return value ? value->description() : "<none>";
}

TEST(WatermarkExample, ADraftOnTheFirstPageOfABooklet) {
  TempDir dir;
  int status = -1;
  const std::string log = PlayWatermarkExample(dir, "", "watermark-booklet.txt", &status);
  ASSERT_EQ(status, 0) << log;

  OSStatus err = noErr;
  std::string error;
  auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &err, &error);
  ASSERT_TRUE(ticket) << error;
  const struct {
    const char* key;
    const char* expected;
  } entries[] = {
      {"com.ombrel.print.watermark.Watermark", "Draft"},
      {"com.ombrel.print.watermark.FirstPageOnly", "1"},
      {"com.ombrel.print.watermark.Option", "2"},
      {"com.ombrel.print.BookletLayout", "true"},
      {"com.ombrel.print.BookletDrawOutlines", "2"},
      {"com.ombrel.print.Gutter", "24"},
      {"com.ombrel.print.Creep", "0"},
      {"com.ombrel.print.FinishingDuplex", "3"},
      {"com.apple.print.PrintSettings.PMDuplexing", "3"},
      {"PPD/Duplex", "DuplexTumble"},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.key);
    EXPECT_EQ(Text(*ticket, entry.key), entry.expected);
  }

  // The store the first run made, read as any property-list reader reads it.
  cf::Ref<cf::Object> root = ReadWatermarkStore(dir, &error);
  ASSERT_TRUE(root) << error;
  const auto* dict = cf::Cast<cf::Dictionary>(root.get());
  ASSERT_TRUE(dict);
  const auto* list = dict->get<cf::Array>("WatermarkListEntries");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->at<cf::String>(0)->str(), "Draft");
  const auto* draft = dict->get<cf::Dictionary>("Draft");
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->get<cf::String>("fontName")->str(), "ArialMT");
  EXPECT_EQ(draft->get<cf::Number>("angle")->description(), "45");

  // The last picture is the panel as printed, with the watermark in its preview.
  std::string last;
  for (const auto& file : fs::directory_iterator(dir / "shots"))
    last = std::max(last, file.path().string());
  ASSERT_FALSE(last.empty());
  fs::copy_file(last, std::string(OMBREL_BUILD_DIR) + "/example-watermark-booklet.png",
                fs::copy_options::overwrite_existing);
  auto shot = graphics::ReadPNG(last);
  ASSERT_TRUE(shot);
  int blue = 0;
  for (int i = 0; i < shot->width * shot->height; ++i) {
    const std::uint32_t p = shot->pixels[static_cast<std::size_t>(i)];
    const int r = (p >> 16) & 0xFF, b = p & 0xFF;
    if (b > 200 && r < 220 && r > 100) ++blue;  // the pale blue of the built-in watermarks
  }
  EXPECT_GT(blue, 100);
}

}  // namespace
