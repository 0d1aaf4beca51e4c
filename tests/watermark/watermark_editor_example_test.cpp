// examples/watermark-editor.txt played by pdehost on the default sample printer with a new
// watermark store: the ticket names the new watermark, the store holds its record and its
// font program, and the screenshots show the editor with its preview, the font panel and
// the colour picker (kept in the build folder for a person).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/graphics/context.h"
#include "platform/print/ticket.h"
#include "test_support.h"
#include "tests/watermark/watermark_example.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

double Real(const cf::Dictionary* d, const char* key) {
  const auto* n = d->get<cf::Number>(key);
  return n && n->doubleValue() ? *n->doubleValue() : NAN;
}

TEST(WatermarkEditorExample, ANewTextWatermarkIsSavedAndChosen) {
  TempDir dir;
  int status = -1;
  const std::string log =
      PlayWatermarkExample(dir, " LC_ALL=en_US.UTF-8", "watermark-editor.txt", &status);
  ASSERT_EQ(status, 0) << log;

  OSStatus err = noErr;
  std::string error;
  auto ticket = print::Ticket::CreateFromFile(dir / "ticket.plist", &err, &error);
  ASSERT_TRUE(ticket) << error;
  const cf::String* name = nullptr;
  ASSERT_EQ(ticket->getString("com.ombrel.print.watermark.Watermark", &name), noErr);
  EXPECT_EQ(name->str(), "Internal");

  cf::Ref<cf::Object> root = ReadWatermarkStore(dir, &error);
  ASSERT_TRUE(root) << error;
  const auto* dict = cf::Cast<cf::Dictionary>(root.get());
  ASSERT_TRUE(dict);
  const auto* list = dict->get<cf::Array>("WatermarkListEntries");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->at<cf::String>(3)->str(), "Internal");
  const auto* record = dict->get<cf::Dictionary>("Internal");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->get<cf::String>("fontName")->str(), "DejaVuSerif");
  EXPECT_EQ(Real(record, "fontSize"), 60);
  EXPECT_EQ(Real(record, "angle"), 30);
  EXPECT_EQ(Real(record, "density"), 25);
  EXPECT_EQ(Real(record, "units"), 0);
  EXPECT_NEAR(Real(record, "xOffset"), 1.5, 1e-6);
  EXPECT_NEAR(Real(record, "yOffset"), -2.0, 1e-6);
  EXPECT_NEAR(Real(record, "wellColorRed"), 160 * 257 / 65535.0, 1e-6);
  EXPECT_EQ(Real(record, "wellColorGreen"), 0);
  EXPECT_EQ(Real(record, "wellColorBlue"), 0);
  EXPECT_NEAR(Real(record, "fontColorRed"), 160 * 257 / 65535.0, 1e-6);
  EXPECT_EQ(Real(record, "wellColorAlpha"), 1);
  EXPECT_TRUE(dict->get<cf::Data>("DejaVuSerif")) << "the font program is stored for printing";

  // Pictures of each dialog as it opened and before it closed; the editor's last one shows
  // the preview.
  std::vector<std::string> shots;
  for (const auto& file : fs::directory_iterator(dir / "shots"))
    shots.push_back(file.path().string());
  std::sort(shots.begin(), shots.end());
  std::string editor;
  int fontPanel = 0, picker = 0;
  for (const std::string& s : shots) {
    const std::string base = fs::path(s).filename().string();
    if (base.find("-Editor.png") != std::string::npos) editor = s;
    if (base.find("-FontPanel.png") != std::string::npos) ++fontPanel;
    if (base.find("-ColorPicker.png") != std::string::npos) ++picker;
    fs::copy_file(s, std::string(OMBREL_BUILD_DIR) + "/example-watermark-editor-" + base,
                  fs::copy_options::overwrite_existing);
  }
  EXPECT_GE(fontPanel, 1);
  EXPECT_GE(picker, 1);
  ASSERT_FALSE(editor.empty());
  auto shot = graphics::ReadPNG(editor);
  ASSERT_TRUE(shot);
  int red = 0;
  for (int i = 0; i < shot->width * shot->height; ++i) {
    const std::uint32_t p = shot->pixels[static_cast<std::size_t>(i)];
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r > 200 && g > 150 && g < 235 && b > 150 && b < 235 && r - g > 15) ++red;  // pale red text
  }
  EXPECT_GT(red, 100) << "the preview shows the new watermark at its density";
}

}  // namespace
