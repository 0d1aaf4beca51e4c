// Colour wells: their data items, the colour picker they open on a click or the space
// bar, colours dragged between wells or dropped from elsewhere, and how each state draws.
#include "controls/color_swatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/drag.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/script.h"
#include "platform/toolkit/tracking.h"
#include "toolkit_fixture.h"

namespace {

using toolkit::RGBColor;

// Each channel has 16 bits, so 0xFFFF is full strength.
constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};
constexpr OSType kSwatchCommand = FourCC("Oswh");

// Counts the commands each view sends.
struct CommandCounter {
  // Installed on both wells with a counter of its own as the user data. It returns
  // eventNotHandledErr even after counting, so that it only observes the command and does not
  // claim it.
  static OSStatus Count(toolkit::EventHandlerCallRef, toolkit::Event* e, void* data) {
    auto* c = static_cast<CommandCounter*>(data);
    if (e->command == kSwatchCommand) ++c->count;
    return toolkit::eventNotHandledErr;
  }
  int count = 0;
};

// A window with two wells, red on the left and blue on the right. The tests use fixed window
// coordinates that follow from the rectangles given here: (40, 35) is the centre of the first
// well, (120, 35) the centre of the second, and (200, 70) lies outside both. Moving a well means
// changing those numbers too.
class ColorSwatchTest : public ToolkitTest {
 protected:
  void SetUp() override {
    window = toolkit::CreateNewWindow("Wells", "Wells", toolkit::WindowClass::kMovableModal,
                                      {0, 0, 220, 80});
    ASSERT_EQ(HIColorSwatchCreate(window, {20, 20, 40, 30}, kRed, &first), noErr);
    ASSERT_EQ(HIColorSwatchCreate(window, {100, 20, 40, 30}, kBlue, &second), noErr);
    // The scripts address the wells by these IDs, as 'Test'/1 and 'Test'/2.
    first->setControlID({FourCC("Test"), 1});
    second->setControlID({FourCC("Test"), 2});
    for (auto [view, counter] : {std::pair{first, &firstCommands}, {second, &secondCommands}}) {
      view->setCommand(kSwatchCommand);
      ASSERT_EQ(
          toolkit::InstallEventHandler(
              view, CommandCounter::Count,
              {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, counter, nullptr),
          noErr);
    }
    window->show();
  }
  void TearDown() override {
    // A test that stops at a failed assertion can leave a drag under way. It is reached through
    // free functions and not through the window, so it is ended here before the base class tears
    // down.
    toolkit::CancelDrag();
    ToolkitTest::TearDown();
  }
  static RGBColor Colour(toolkit::View* view) {
    RGBColor c;
    EXPECT_EQ(HIColorSwatchGetColor(view, &c), noErr);
    return c;
  }
  // Plays script lines into the window and the picker that opens from it.
  void Play(const std::string& script) {
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    ASSERT_EQ(toolkit::ParseScript(script, "wells", {}, &actions, &error), noErr) << error;
    // Replacing the previous user is possible here because each Play takes its user away from the
    // application before it returns; the application is given only a bare pointer.
    user = std::make_unique<toolkit::ScriptedUser>("wells", std::move(actions));
    toolkit::Application::Get().setEventSource(user.get());
    // The loop ends when the lines are used up, when the user notes a failure, or when a line
    // returns an error. Lines left over after an error make done() false, which the expectation
    // below reports.
    while (!user->done() && user->failure().empty())
      if (user->perform(user->take(), window) != noErr) break;
    EXPECT_EQ(user->failure(), "");
    EXPECT_TRUE(user->done());
    toolkit::Application::Get().setEventSource(nullptr);
  }

  toolkit::Window* window = nullptr;
  toolkit::View* first = nullptr;
  toolkit::View* second = nullptr;
  CommandCounter firstCommands, secondCommands;
  std::unique_ptr<toolkit::ScriptedUser> user;
};

TEST_F(ColorSwatchTest, DataItemsKeepTheirSizes) {
  // A colour is three 16-bit channels, 6 bytes, and the kind is two OSType values, 8 bytes. The
  // size cases pass some other size, while the last two are refused for what they ask, whatever
  // the size.
  struct Case {
    const char* name;
    OSType tag;
    std::size_t size;
    bool set;
    OSStatus expected;
  } cases[] = {
      {"a colour of 4 bytes is refused", kColorSwatchColorTag, 4, true,
       toolkit::errDataSizeMismatch},
      {"a colour of 8 bytes is refused", kColorSwatchColorTag, 8, true,
       toolkit::errDataSizeMismatch},
      {"reading a colour into 4 bytes", kColorSwatchColorTag, 4, false,
       toolkit::errDataSizeMismatch},
      {"reading the kind into 6 bytes", kColorSwatchKindTag, 6, false,
       toolkit::errDataSizeMismatch},
      {"the kind is read only", kColorSwatchKindTag, 8, true, toolkit::eventNotHandledErr},
      {"another tag", FourCC("what"), 6, false, toolkit::eventNotHandledErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::size_t actual = 0;
    const OSStatus err = c.set ? toolkit::SetControlData(first, 0, c.tag, c.size, bytes)
                               : toolkit::GetControlData(first, 0, c.tag, c.size, bytes, &actual);
    EXPECT_EQ(err, c.expected);
    // Checked after each case, reads included: a refused call must leave the well red.
    EXPECT_EQ(Colour(first), kRed);
    // The true size is reported even when the read is refused, so a caller can learn how large a
    // buffer to bring.
    if (!c.set && c.tag == kColorSwatchColorTag) EXPECT_EQ(actual, 6u);
    if (!c.set && c.tag == kColorSwatchKindTag) EXPECT_EQ(actual, 8u);
  }
  OSType kind[2] = {};
  ASSERT_EQ(toolkit::GetControlData(first, 0, kColorSwatchKindTag, sizeof kind, kind, nullptr),
            noErr);
  EXPECT_EQ(kind[0], kColorSwatchKind);
  EXPECT_EQ(kind[1], kColorSwatchKind);
  EXPECT_EQ(HIColorSwatchSetColor(first, {1, 2, 3}), noErr);
  EXPECT_EQ(Colour(first), (RGBColor{1, 2, 3}));
  EXPECT_EQ(firstCommands.count, 0) << "setting the colour in code is no user's change";
  // The well is 40 by 30 here, so these figures do not come from its present bounds.
  EXPECT_EQ(toolkit::GetViewOptimalSize(first).width, 30);
  EXPECT_EQ(toolkit::GetViewOptimalSize(first).height, 20);
  EXPECT_EQ(toolkit::GetViewMinimumSize(first).width, 20);
  EXPECT_EQ(toolkit::GetViewMinimumSize(first).height, 20);
}

// The well the colour comes from keeps it and sends nothing; the one it lands on takes it and
// sends its command once. The script has no line for a colour picker, since a press that turns
// into a drag must not count as a click.
TEST_F(ColorSwatchTest, DraggingAColourChangesOnlyTheWellItLandsOn) {
  Play("press 'Test'/1\ndrag to 'Test'/2\nrelease\n");
  EXPECT_EQ(Colour(first), kRed);
  EXPECT_EQ(Colour(second), kRed);
  EXPECT_EQ(firstCommands.count, 0);
  EXPECT_EQ(secondCommands.count, 1);
  EXPECT_EQ(toolkit::CurrentDrag(), nullptr);
  EXPECT_FALSE(HIColorSwatchIsHovered(second));
}

TEST_F(ColorSwatchTest, DropsFromElsewhereNeedAColourOfSixBytes) {
  struct Case {
    const char* name;
    std::vector<toolkit::DragItem> items;
    OSStatus expected;
    RGBColor colour;
  };
  // Both bytes of each channel are equal, so these six bytes mean the same colour on machines of
  // either byte order.
  const std::vector<std::uint8_t> green = {0, 0, 0xFF, 0xFF, 0, 0};  // native order: 0, 0xFFFF, 0
  RGBColor greenColour;
  std::memcpy(&greenColour, green.data(), 6);
  // In the last case the text item is passed over, the green one is taken, and the white one after
  // it must not override it.
  const Case cases[] = {
      {"text only", {{1, {{FourCC("utf8"), {'h', 'i'}}}}}, toolkit::dragNotAcceptedErr, kBlue},
      {"a colour of 4 bytes",
       {{1, {{kColorSwatchFlavor, {1, 2, 3, 4}}}}},
       toolkit::dragNotAcceptedErr,
       kBlue},
      {"the first item with a colour counts",
       {{1, {{FourCC("utf8"), {'x'}}}},
        {2, {{kColorSwatchFlavor, green}}},
        {3, {{kColorSwatchFlavor, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}}},
       noErr,
       greenColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one window, so the colour and the count are put back before each of them.
    ASSERT_EQ(HIColorSwatchSetColor(second, kBlue), noErr);
    secondCommands.count = 0;
    auto drag = std::make_unique<toolkit::Drag>();
    drag->items = c.items;
    // The drag starts at (5, 5), outside both wells, so that the move to (120, 35) is what brings
    // it into the second one.
    ASSERT_EQ(toolkit::BeginDrag(std::move(drag), window, 5, 5), noErr);
    ASSERT_EQ(toolkit::MoveDrag(window, 120, 35), noErr);
    // Whether the colour is acceptable is already settled while it hovers: the well lights up only
    // for a drop it would take, and the drop's result has to agree.
    EXPECT_EQ(toolkit::CurrentDrag()->dropWanted(), c.expected == noErr);
    EXPECT_EQ(HIColorSwatchIsHovered(second), c.expected == noErr);
    EXPECT_EQ(toolkit::DropDrag(window, 120, 35), c.expected);
    EXPECT_EQ(Colour(second), c.colour);
    EXPECT_EQ(secondCommands.count, c.expected == noErr ? 1 : 0);
    EXPECT_FALSE(HIColorSwatchIsHovered(second));
  }
}

TEST_F(ColorSwatchTest, TheClickOpensThePickerAndOnlyAChoiceSendsTheCommand) {
  // The picker works in steps of 0 to 255 and the well in 16 bits, so a typed 128 becomes 128 *
  // 257 = 32896, and 255 would become 65535. In the case with 256 the picker must survive the
  // click on OK, because the escape line that follows still needs it.
  struct Case {
    const char* name;
    const char* script;
    RGBColor colour;
    int commands;
  } cases[] = {
      {"cancel",
       "press 'Test'/1\nrelease\nin \"ColorPicker\": clear \"Green:\"\n"
       "in \"ColorPicker\": type \"255\" into \"Green:\"\nin \"ColorPicker\": click \"Cancel\"\n",
       kRed, 0},
      {"choose",
       "press 'Test'/1\nrelease\nin \"ColorPicker\": clear \"Green:\"\n"
       "in \"ColorPicker\": type \"128\" into \"Green:\"\nin \"ColorPicker\": click \"OK\"\n",
       {0xFFFF, 128 * 257, 0},
       1},
      {"a number out of range beeps and keeps the picker open",
       "press 'Test'/1\nrelease\nin \"ColorPicker\": clear \"Blue:\"\n"
       "in \"ColorPicker\": type \"256\" into \"Blue:\"\nin \"ColorPicker\": click \"OK\"\n"
       "in \"ColorPicker\": key escape\n",
       kRed, 0},
      {"cancel at once", "press 'Test'/1\nrelease\nin \"ColorPicker\": click \"Cancel\"\n", kRed,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(HIColorSwatchSetColor(first, kRed), noErr);
    firstCommands.count = 0;
    Play(c.script);
    EXPECT_EQ(Colour(first), c.colour);
    EXPECT_EQ(firstCommands.count, c.commands);
    // However the picker was left, its window must be gone before the next case opens one.
    EXPECT_EQ(toolkit::Application::Get().findWindow(toolkit::kColorPickerWindow), nullptr);
  }
  // Released outside the colour area: no picker at all (a script line left would fail).
  ASSERT_EQ(toolkit::PressMouse(window, 40, 35), noErr);
  EXPECT_TRUE(HIColorSwatchIsHighlighted(first));
  // The press began inside the well and ends at (200, 70), beyond it, which takes the highlight
  // away without a click.
  ASSERT_EQ(toolkit::ReleaseMouse(window, 200, 70), noErr);
  EXPECT_FALSE(HIColorSwatchIsHighlighted(first));
  EXPECT_EQ(firstCommands.count, 0);
}

TEST_F(ColorSwatchTest, TabBringsTheFocusAndSpaceActsAsAClick) {
  toolkit::View* field = nullptr;
  // The field is made after the two wells, so it comes last in the traversal: a tab from it goes
  // to the first well, then to the second, then back to the field.
  ASSERT_EQ(
      toolkit::CreateView(window, nullptr, toolkit::ViewKind::kEditText, {20, 56, 60, 20}, &field),
      noErr);
  ASSERT_EQ(window->setFocus(field), noErr);
  Play("key tab\n");
  EXPECT_EQ(window->focus(), first);
  // Starting from red, setting Red to 0 and Blue to 255 gives exactly kBlue, as 255 * 257 is
  // 0xFFFF.
  Play(
      "key space\nin \"ColorPicker\": clear \"Red:\"\nin \"ColorPicker\": type \"0\" into "
      "\"Red:\"\n"
      "in \"ColorPicker\": clear \"Blue:\"\nin \"ColorPicker\": type \"255\" into \"Blue:\"\n"
      "in \"ColorPicker\": click \"OK\"\n");
  EXPECT_EQ(Colour(first), kBlue);
  EXPECT_EQ(firstCommands.count, 1);
  Play("key tab\n");
  EXPECT_EQ(window->focus(), second);
  Play("key tab\n");
  EXPECT_EQ(window->focus(), field) << "the traversal wraps round to the field";
  // Asking for the whole view focuses it; asking for no part gives the focus up.
  ASSERT_EQ(toolkit::SetKeyboardFocus(second, toolkit::kControlButtonPart), noErr);
  EXPECT_EQ(window->focus(), second);
  ASSERT_EQ(toolkit::SetKeyboardFocus(second, toolkit::kControlFocusNoPart), noErr);
  EXPECT_EQ(window->focus(), nullptr);
  // Any other request clears it: the colour area alone, or moving on from a focused well.
  ASSERT_EQ(toolkit::SetKeyboardFocus(second, toolkit::kControlButtonPart), noErr);
  ASSERT_EQ(toolkit::SetKeyboardFocus(second, kColorSwatchColorPart), noErr);
  EXPECT_EQ(window->focus(), nullptr);
  // Nothing has the focus at this point, so the request for the next part enters the well; the
  // same request repeated below finds it focused and leaves it.
  ASSERT_EQ(toolkit::SetKeyboardFocus(second, toolkit::kControlFocusNextPart), noErr);
  EXPECT_EQ(window->focus(), second) << "moving through the window to a well not focused";
  ASSERT_EQ(toolkit::SetKeyboardFocus(second, toolkit::kControlFocusNextPart), noErr);
  EXPECT_EQ(window->focus(), nullptr) << "and on past it";
}

TEST_F(ColorSwatchTest, EachStateDrawsAsItShould) {
  // Left: highlighted by a press held; right: a colour hovering; then focused and disabled.
  auto probe = [&](toolkit::View* v, double dx, double dy) {
    // Draws the whole window afresh on each call and reads one pixel. dx and dy count from the
    // well's top left corner, and the frame and title bar are added because the image includes
    // them while the view's bounds do not.
    const graphics::Size size = toolkit::WindowImageSize(*window);
    auto c = graphics::Context::CreateBitmap(static_cast<int>(size.width),
                                             static_cast<int>(size.height));
    toolkit::DrawWindow(*window, *c);
    const toolkit::Rect b = v->bounds();
    return c->pixel(static_cast<int>(b.x + dx) + toolkit::kWindowFrame,
                    static_cast<int>(b.y + dy) + toolkit::kTitleBarHeight);
  };
  // Two pixels in from the left edge lies the bevel, not the colour area. It is sampled before the
  // press to have something to compare with.
  const graphics::Color plainFace = probe(first, 2, 15);
  EXPECT_GT(probe(first, 20, 15).r, 0.95);  // the colour area is the colour
  EXPECT_LT(probe(first, 20, 15).g, 0.05);
  ASSERT_EQ(toolkit::PressMouse(window, 40, 35), noErr);
  EXPECT_LT(probe(first, 2, 15).r, plainFace.r - 0.1) << "a pressed bevel is darker";
  // A colour from elsewhere over the right-hand well rings its colour area.
  auto drag = std::make_unique<toolkit::Drag>();
  drag->items = {{1, {{kColorSwatchFlavor, {0, 0, 0, 0, 0, 0}}}}};
  drag->image.size = {10, 10};
  drag->image.draw = [](graphics::Context& c, const toolkit::Rect& r) { c.fillRect(r, {0, 0, 0}); };
  // The press held since the check above has to end before a drag begins, and it ends outside the
  // well so that no picker opens.
  ASSERT_EQ(toolkit::ReleaseMouse(window, 200, 70), noErr);
  ASSERT_EQ(toolkit::BeginDrag(std::move(drag), window, 120, 35), noErr);
  // The dragged colour is black and the well's own blue is further in, so a strong blue this close
  // to the edge can only be the ring.
  const graphics::Color ring = probe(second, 3, 15);
  EXPECT_GT(ring.b, 0.85);
  EXPECT_LT(ring.r, 0.5);
  // Written while the drag still hovers, so that the picture shows both the ring and the dragged
  // image.
  ASSERT_EQ(
      toolkit::WriteWindowPNG(window, std::string(OMBREL_BUILD_DIR) + "/color_swatch_states.png"),
      noErr);
  // The pointer is at (20, 15) within the well; this point is 5 further right and down, inside the
  // 10 by 10 black picture.
  const graphics::Color image = probe(second, 25, 20);
  EXPECT_LT(image.r + image.g + image.b, 0.1) << "the drag's picture under the pointer";
  toolkit::CancelDrag();
  EXPECT_GT(probe(second, 3, 15).r, 0.5) << "the ring goes with the drag";
  EXPECT_GT(probe(second, 25, 20).b, 0.9) << "and so does its picture";
  second->disable();
  // Pure blue has no red at all, so red above 0.4 shows that the colour was faded.
  EXPECT_GT(probe(second, 20, 15).r, 0.4) << "a disabled well shows its colour faded";
}

}  // namespace
