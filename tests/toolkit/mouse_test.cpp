// The pointer moved as the user moves it: the view under it hears first, regions report
// entering and leaving once each, and regions go with their window.
#include <vector>

#include "platform/toolkit/mouse.h"
#include "toolkit_fixture.h"

namespace {

// The two lists grow together: entry i of each belongs to the same event. A view is null when the
// event names none.
struct Heard {
  std::vector<std::uint32_t> kinds;
  std::vector<toolkit::View*> views;
};

// Returns noErr, which marks the event as handled, so it ends here.
OSStatus Record(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* heard = static_cast<Heard*>(userData);
  heard->kinds.push_back(event->kind);
  heard->views.push_back(event->control);
  return noErr;
}

// Builds a picture inside a pane inside a window, so that one point can lie in several views at
// once.
class MouseTest : public ToolkitTest {
 protected:
  void SetUp() override {
    window_ = toolkit::CreateNewWindow("W", "W", toolkit::WindowClass::kDocument, {0, 0, 300, 200});
    ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {10, 10, 100, 50}, &pane_), noErr);
    // The picture's rectangle is in window coordinates although the pane is its parent: the point
    // 25, 25 hits it without adding the pane's offset of 10.
    ASSERT_EQ(toolkit::CreateView(window_, pane_, toolkit::ViewKind::kImageView, {20, 20, 30, 30},
                                  &picture_),
              noErr);
  }
  void TearDown() override {
    // The cursor is set without naming a window, so it is put back here and not left to go with
    // one.
    toolkit::SetThemeCursor(toolkit::ThemeCursor::kArrow);
    ToolkitTest::TearDown();
  }
  toolkit::Window* window_ = nullptr;
  toolkit::View* pane_ = nullptr;
  toolkit::View* picture_ = nullptr;
};

TEST_F(MouseTest, TheTopmostVisibleViewUnderThePointerHearsTheMove) {
  Heard heard;
  toolkit::EventHandlerRef ref = 0;
  ASSERT_EQ(
      toolkit::InstallEventHandler(
          window_, Record, {{toolkit::kEventClassMouse, toolkit::kEventMouseMoved}}, &heard, &ref),
      noErr);
  struct Case {
    const char* name;
    double x, y;
    toolkit::View* expected;
  } const cases[] = {{"the picture", 25, 25, picture_},
                     {"its pane around it", 12, 12, pane_},
                     {"nothing", 200, 150, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the record in place. The handler holds its address, so it must stay the same object.
    heard = {};
    ASSERT_EQ(toolkit::MoveMouse(window_, c.x, c.y), noErr);
    // One move gives exactly one event, even over empty space, where the event still arrives but
    // with a null view.
    ASSERT_EQ(heard.views.size(), 1u);
    EXPECT_EQ(heard.views[0], c.expected);
  }
  // The point 25, 25 found the picture before. With the picture hidden, the search goes on to the
  // pane behind it.
  picture_->hide();
  heard = {};
  ASSERT_EQ(toolkit::MoveMouse(window_, 25, 25), noErr);
  EXPECT_EQ(heard.views, std::vector<toolkit::View*>{pane_}) << "hidden views are passed over";
  // The handler writes to a local variable, so it is removed before that variable goes out of
  // scope.
  EXPECT_EQ(toolkit::RemoveEventHandler(ref), noErr);
}

TEST_F(MouseTest, RegionsReportEnteringAndLeavingOnce) {
  Heard heard;
  toolkit::EventHandlerRef handler = 0;
  ASSERT_EQ(toolkit::InstallEventHandler(window_, Record,
                                         {{toolkit::kEventClassMouse, toolkit::kEventMouseEntered},
                                          {toolkit::kEventClassMouse, toolkit::kEventMouseExited}},
                                         &heard, &handler),
            noErr);
  toolkit::MouseTrackingRef region = 0;
  ASSERT_EQ(toolkit::CreateMouseTrackingRegion(window_, {20, 20, 30, 30}, &region), noErr);
  // The path starts outside, enters at 25, 25 and ends outside at 60, 60. The point 30, 30 lies on
  // the region's edge; whichever side it counts as, one exit is due by the end. The last move
  // stays outside and must not report a second one.
  for (auto [x, y] : {std::pair{5.0, 5.0}, {25.0, 25.0}, {30.0, 30.0}, {60.0, 60.0}, {60.0, 61.0}})
    ASSERT_EQ(toolkit::MoveMouse(window_, x, y), noErr);
  EXPECT_EQ(heard.kinds,
            (std::vector<std::uint32_t>{toolkit::kEventMouseEntered, toolkit::kEventMouseExited}));
  EXPECT_EQ(toolkit::ReleaseMouseTrackingRegion(region), noErr);
  // A released reference is no longer known, so releasing it twice is an error.
  EXPECT_EQ(toolkit::ReleaseMouseTrackingRegion(region), paramErr);
  heard = {};
  // The pointer was last outside, so this move would report an entry if the region were still
  // there.
  ASSERT_EQ(toolkit::MoveMouse(window_, 25, 25), noErr);
  EXPECT_TRUE(heard.kinds.empty()) << "a released region says nothing";
  EXPECT_EQ(toolkit::RemoveEventHandler(handler), noErr);

  // A region goes with its window, also when the next window takes its place in memory.
  ASSERT_EQ(toolkit::CreateMouseTrackingRegion(window_, {0, 0, 10, 10}, &region), noErr);
  toolkit::DisposeWindow(window_);
  toolkit::Window* other =
      toolkit::CreateNewWindow("O", "O", toolkit::WindowClass::kDocument, {0, 0, 50, 50});
  // The point 5, 5 lies within the old region's rectangle but in another window. The failing
  // release that follows shows that disposing of the old window had already removed the region.
  ASSERT_EQ(toolkit::MoveMouse(other, 5, 5), noErr);
  EXPECT_EQ(toolkit::ReleaseMouseTrackingRegion(region), paramErr);
  EXPECT_EQ(toolkit::MoveMouse(nullptr, 5, 5), paramErr);
  EXPECT_EQ(toolkit::CreateMouseTrackingRegion(nullptr, {}, &region), paramErr);
}

}  // namespace
