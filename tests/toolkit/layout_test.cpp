// Layout files: windows made from them, and what a broken layout says.
#include <cstring>

#include "platform/cf/diagnostics.h"
#include "toolkit_fixture.h"

using namespace toolkit;

namespace {

using LayoutTest = ToolkitTest;

TEST_F(LayoutTest, AWindowHasTheViewsOfItsTemplate) {
  Window* w = LoadWindow("Dialog");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->title(), "Setup");
  // The buttons are compared by address: the window refers to the same view objects that a lookup
  // by id finds.
  EXPECT_EQ(w->defaultButton(), ViewOf(w, "Test", 1));
  EXPECT_EQ(w->cancelButton(), ViewOf(w, "Test", 2));
  View* popup = ViewOf(w, "Test", 13);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->kind(), ViewKind::kPopupButton);
  EXPECT_EQ(popup->value(), 1);
  EXPECT_EQ(popup->maximum(), 4);
  EXPECT_EQ(popup->menu()->itemRefCon(3), 6u);
  EXPECT_FALSE(popup->menu()->isItemEnabled(4));
  // Nested bounds become window coordinates: box (20, 150) + tabs (212, 18) + pane (8, 30).
  View* pane = ViewOf(w, "Test", 24);
  // The origins add up to x = 20 + 212 + 8 = 240 and y = 150 + 18 + 30 = 198. Width and height are
  // taken as they are.
  EXPECT_EQ(pane->bounds(), (Rect{240, 198, 144, 50}));
  EXPECT_EQ(pane->parent(), ViewOf(w, "Test", 23));
  EXPECT_FALSE(ViewOf(w, "Test", 25)->isLatentlyVisible());
  EXPECT_FALSE(ViewOf(w, "Test", 16)->isLatentlyEnabled());
  EXPECT_EQ(ViewOf(w, "Test", 23)->maximum(), 2);
  EXPECT_EQ(ViewOf(w, "Test", 22)->imageName(), "missing.gif");
  // Property bytes: "a.png" as native UTF-16.
  std::vector<std::uint8_t> bytes;
  Window* t = LoadWindow("Template");
  ASSERT_EQ(ViewOf(t, "Tmpl", 21)->getProperty(FourCC("OPDE"), FourCC("SImg"), &bytes), noErr);
  // Five characters of two bytes each make 10, so there is neither a terminator nor a byte order
  // mark.
  ASSERT_EQ(bytes.size(), 10u);
  std::uint16_t first;
  // A byte vector promises no alignment for 16-bit reads, so the bytes are copied out. The
  // comparison holds on machines of either byte order because the property is stored in native
  // order.
  std::memcpy(&first, bytes.data(), 2);
  EXPECT_EQ(first, u'a');
  // Two windows of one template are independent.
  Window* again = LoadWindow("Dialog");
  // The value is changed in the second window alone; popup still belongs to the first and must
  // keep its 1.
  ViewOf(again, "Test", 13)->setValue(3);
  EXPECT_EQ(popup->value(), 1);
}

TEST_F(LayoutTest, BrokenLayoutsSayWhatIsWrong) {
  struct Case {
    const char* name;
    const char* text;
    OSStatus status;
    const char* message;
  } cases[] = {
      {"not JSON", "{\"windows\": {\n  \"W\": {\"bounds\": [0,0,1,1]\n}", kLayoutMalformedErr,
       "t.json:3:"},
      {"no windows", "[1, 2]", kLayoutWrongTypeErr, "t.json: expected an object with \"windows\""},
      {"unknown class",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "views": [{"class": "Dial", "bounds": [0,0,1,1]}]}}})",
       kLayoutMalformedErr, "t.json: windows.W.views[0].class: unknown view class \"Dial\""},
      {"bounds of three", R"({"windows": {"W": {"bounds": [0,0,1]}}})", kLayoutMalformedErr,
       "t.json: windows.W.bounds: expected [x, y, width, height]"},
      {"negative size", R"({"windows": {"W": {"bounds": [0,0,-1,1]}}})", kLayoutMalformedErr,
       "windows.W.bounds: a negative width or height"},
      {"a typing slip", R"({"windows": {"W": {"bounds": [0,0,1,1], "titel": "x"}}})",
       kLayoutMalformedErr, "windows.W: unknown key \"titel\""},
      {"short code",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "views": [{"class": "PushButton", "bounds": [0,0,1,1], "command": "ok"}]}}})",
       kLayoutMalformedErr, "windows.W.views[0].command: expected a four-character code"},
      {"value past 32 bits",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "views": [{"class": "CheckBox", "bounds": [0,0,1,1], "value": 4294967296}]}}})",
       kLayoutMalformedErr, "views[0].value: number out of the 32-bit range"},
      {"a menu on a check box",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "views": [{"class": "CheckBox", "bounds": [0,0,1,1], "menu": []}]}}})",
       kLayoutMalformedErr, "views[0].menu: only popup and bevel buttons have menus"},
      {"a button holding views",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "views": [{"class": "PushButton", "bounds": [0,0,1,1], "views": [{"class": "UserPane", "bounds": [0,0,1,1]}]}]}}})",
       kLayoutMalformedErr, "views[0].views: a PushButton holds no views"},
      {"default button not in the window",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "defaultButton": ["Test", 1]}}})",
       kLayoutMalformedErr,
       "windows.W.defaultButton: no view of the window has that signature and id"},
      {"an image outside the resources",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "views": [{"class": "ImageView", "bounds": [0,0,1,1], "image": "../x.png"}]}}})",
       kLayoutMalformedErr, "views[0].image: expected a file name inside the resources folder"},
      {"a quoted text with a line break stays on one line",
       R"({"windows": {"W": {"bounds": [0,0,1,1], "views": [{"class": "Sli\nder", "bounds": [0,0,1,1]}]}}})",
       kLayoutMalformedErr, "unknown view class \"Sli\\nder\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string diagnosed;
    // The sink holds a reference to diagnosed, which ends with this turn of the loop. The old sink
    // must be back in place before that, or a later message would write to a dead string.
    auto old = cf::SetDiagnosticSink([&](std::string_view t) { diagnosed += t; });
    LayoutRef layout;
    std::string error;
    EXPECT_EQ(CreateLayoutReferenceFromText(c.text, "t.json", "", &layout, &error), c.status);
    cf::SetDiagnosticSink(old);
    // A failed call hands out no layout, not even a partly built one.
    EXPECT_EQ(layout, nullptr);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The error must stay on one line even when it quotes text from the layout. In the last row
    // the JSON escape yields a real line break in the class name, and the message shows it as a
    // backslash and an n.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The same text goes to the caller and to the diagnostic sink; the sink's copy ends with a
    // line break.
    EXPECT_EQ(diagnosed, error + "\n");
  }
}

TEST_F(LayoutTest, MissingFilesAndWindowsAreReported) {
  std::string diagnosed;
  // One sink serves both failures below, so the collected text is cleared in between to compare
  // each message whole.
  auto old = cf::SetDiagnosticSink([&](std::string_view t) { diagnosed += t; });
  LayoutRef layout;
  EXPECT_EQ(CreateLayoutReferenceFromFile("/nonexistent/PDE_Shell.json", &layout),
            kLayoutFileNotFoundErr);
  EXPECT_EQ(diagnosed, "/nonexistent/PDE_Shell.json: no such layout file\n");
  diagnosed.clear();
  // An empty set of windows is a valid layout. The error comes later, when a window is asked for
  // by a name it does not have.
  ASSERT_EQ(CreateLayoutReferenceFromText(R"({"windows": {}})", "e.json", "", &layout), noErr);
  Window* w = nullptr;
  EXPECT_EQ(CreateWindowFromLayout(*layout, "Window", &w), kLayoutObjectNotFoundErr);
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(diagnosed, "e.json: no window \"Window\"\n");
  cf::SetDiagnosticSink(old);
  // Neither failure may leave a half-made window registered with the application.
  EXPECT_TRUE(Application::Get().windows().empty());
}

}  // namespace
