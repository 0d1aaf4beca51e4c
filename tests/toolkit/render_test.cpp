// Windows drawn as the user sees them, measured by pixel probes. The pictures are kept
// in the build folder (screenshots/) for a person to look at.
#include <cmath>
#include <filesystem>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/render.h"
#include "test_support.h"
#include "toolkit_fixture.h"

using namespace toolkit;

namespace {

const graphics::Color kAccent{0.16, 0.42, 0.86};
const graphics::Color kGreyAccent{0.62, 0.72, 0.88};
const graphics::Color kWhite{1, 1, 1};
const graphics::Color kRed{0.9, 0.1, 0.1};

bool Near(const graphics::Color& a, const graphics::Color& b) {
  constexpr double kTolerance = 0.04;
  return std::abs(a.r - b.r) < kTolerance && std::abs(a.g - b.g) < kTolerance &&
         std::abs(a.b - b.b) < kTolerance;
}

std::string Describe(const graphics::Color& c) {
  return std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b);
}

bool IsInk(const graphics::Color& c) {
  return c.r + c.g + c.b < 1.2;
}

class RenderTest : public ToolkitTest {
 protected:
  void SetUp() override {
    window = LoadWindow("Dialog");
    ASSERT_NE(window, nullptr);
    std::filesystem::create_directories(ShotFolder());
  }
  static std::string ShotFolder() { return std::string(OMBREL_BUILD_DIR) + "/screenshots"; }
  // Draws the window; probes take window content coordinates.
  void Draw() {
    const graphics::Size size = WindowImageSize(*window);
    context = graphics::Context::CreateBitmap(static_cast<int>(size.width),
                                              static_cast<int>(size.height));
    ASSERT_NE(context, nullptr);
    DrawWindow(*window, *context);
  }
  graphics::Color At(double x, double y) const {
    return context->pixel(static_cast<int>(x) + kWindowFrame,
                          static_cast<int>(y) + kTitleBarHeight);
  }
  // The right-most column with ink in the row band [y0, y1) from x0 to x1.
  double RightmostInk(double x0, double x1, double y0, double y1) const {
    for (double x = x1 - 1; x >= x0; --x)
      for (double y = y0; y < y1; ++y)
        if (IsInk(At(x, y))) return x;
    return -1;
  }
  Window* window = nullptr;
  std::unique_ptr<graphics::Context> context;
};

TEST_F(RenderTest, EveryControlKindShowsItsState) {
  // A real picture for the image view: a red square written as PNG.
  testing_support::TempDir dir;
  auto square = graphics::Context::CreateBitmap(20, 20);
  square->fillRect({0, 0, 20, 20}, kRed);
  ASSERT_EQ(square->writePNG(dir / "red.png"), noErr);
  View* image = ViewOf(window, "Test", 22);
  image->setImage("red.png", graphics::ReadPNG(dir / "red.png"));
  ASSERT_NE(image->image(), nullptr);

  View* popup = ViewOf(window, "Test", 13);
  ASSERT_EQ(ChooseMenuItem(popup, 3), noErr);  // "Secure Print"
  ASSERT_EQ(ClickView(ViewOf(window, "Test", 14)), noErr);
  ASSERT_EQ(TypeText(ViewOf(window, "Test", 11), "1234"), noErr);
  window->show();
  Draw();
  ASSERT_EQ(context->writePNG(ShotFolder() + "/toolkit-every-control.png"), noErr);

  struct Probe {
    const char* name;
    double x, y;
    graphics::Color expected;
  } probes[] = {
      {"the default button is filled", 326, 293, kAccent},
      {"the cancel button is not", 236, 293, kWhite},
      {"the checked box is filled", 34, 107, kAccent},
      {"the chosen radio button has its dot", 28, 128, kAccent},
      {"the disabled radio button is empty", 158, 128, kWhite},
      {"the picture is drawn", 170, 200, kRed},
      {"the chosen tab is filled", 264, 180, kAccent},
      {"the edit field is white beyond its text", 270, 31, kWhite},
      {"the focused field has its ring", 200, 20, {0.35, 0.6, 0.95}},
  };
  for (const auto& p : probes) {
    const graphics::Color c = At(p.x, p.y);
    EXPECT_TRUE(Near(c, p.expected)) << p.name << ": " << Describe(c);
  }

  // Texts are where they belong and as wide as they measure: the popup shows the chosen
  // item, the field what was typed.
  graphics::TextStyle style;
  const double popupText = RightmostInk(128, 300, 58, 72);
  EXPECT_NEAR(popupText, 128 + graphics::MeasureText("Secure Print", style).width, 3);
  const double fieldText = RightmostInk(122, 278, 24, 40);
  EXPECT_NEAR(fieldText, 124 + graphics::MeasureText("1234", style).width, 3);
  // The front pane's text shows; with that pane hidden too, nothing does, so the hidden
  // back pane is not drawn over it.
  EXPECT_NEAR(RightmostInk(240, 384, 202, 222),
              244 + graphics::MeasureText("Front pane", style).width, 3);
  ViewOf(window, "Test", 24)->hide();
  Draw();
  EXPECT_EQ(RightmostInk(240, 384, 202, 222), -1);
  ViewOf(window, "Test", 24)->show();

  // Disabled and inactive controls are greyed.
  ViewOf(window, "Test", 14)->disable();
  ViewOf(window, "Test", 15)->deactivate();
  Draw();
  EXPECT_TRUE(Near(At(34, 107), kGreyAccent)) << Describe(At(34, 107));
  EXPECT_TRUE(Near(At(28, 128), kGreyAccent)) << Describe(At(28, 128));
  ASSERT_EQ(context->writePNG(ShotFolder() + "/toolkit-greyed.png"), noErr);
}

TEST_F(RenderTest, APasswordFieldShowsDotsAndTheFileMatchesTheWindow) {
  View* field = ViewOf(window, "Test", 11);
  field->setPassword(true);
  field->setText("12345678");
  Draw();
  // Eight dots are narrower than eight digits would be, and there is ink.
  graphics::TextStyle style;
  const double right = RightmostInk(122, 278, 24, 40);
  EXPECT_GT(right, 124);
  EXPECT_LT(right, 124 + graphics::MeasureText("12345678", style).width - 4);

  const std::string path = ShotFolder() + "/toolkit-password.png";
  ASSERT_EQ(WriteWindowPNG(window, path), noErr);
  auto written = graphics::ReadPNG(path);
  ASSERT_NE(written, nullptr);
  const graphics::Size size = WindowImageSize(*window);
  EXPECT_EQ(written->width, static_cast<int>(size.width));
  EXPECT_EQ(written->height, static_cast<int>(size.height));
  EXPECT_EQ(WriteWindowPNG(nullptr, path), paramErr);
}

}  // namespace

namespace {

// A picture button greys out as a whole when disabled: its picture has no grey of its own.
TEST_F(RenderTest, ADisabledPictureButtonIsVeiled) {
  View* button = nullptr;
  ASSERT_EQ(CreateView(window, nullptr, ViewKind::kBevelButton, {10, 10, 40, 40}, &button), noErr);
  auto image = std::make_shared<graphics::Image>();
  image->width = image->height = 34;
  image->pixels = graphics::PixelBuffer(34 * 34);
  for (std::size_t i = 0; i < 34 * 34; ++i) image->pixels.data()[i] = 0xff000000;  // black
  button->setImage("black.png", image);
  Draw();
  const graphics::Color live = At(30, 30);
  button->disable();
  Draw();
  const graphics::Color greyed = At(30, 30);
  EXPECT_LT(live.r, 0.05) << Describe(live);
  EXPECT_GT(greyed.r, 0.4) << Describe(greyed);
}

}  // namespace
