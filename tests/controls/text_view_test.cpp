// Scrolling text views: rectangles, data items and their sizes, read-only handling,
// editing commands, Tab, drawing, and the summary-view calls.
#include "controls/text_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/toolkit/actions.h"
#include "platform/toolkit/render.h"
#include "toolkit_fixture.h"

using toolkit::Rect;
using toolkit::View;
using toolkit::Window;

namespace {

// The fixture gives each test a window holding one attached text view with frame {10, 20, 200,
// 100}, and an empty clipboard. The tests then drive that view from outside: through tagged data
// items with an exact byte size, through key presses and commands sent to the window, or through
// its text engine directly. Results are read back the same way, or from the view's variables,
// pixels and handler counts. Keys and commands reach the view only while it has the window's
// focus, so tests that use them call setFocus first.
class TextViewTest : public ToolkitTest {
 protected:
  void SetUp() override {
    // The clipboard is not tied to a window or view, so text cut by one test would still be there
    // for the next and would turn on the paste item that EditingCommandsAndTheirEnabling expects
    // to be off.
    toolkit::ClearClipboard();
    window_ = toolkit::CreateNewWindow("Summary", "Summary", toolkit::WindowClass::kDocument,
                                       {0, 0, 320, 200});
    // A failed ASSERT in SetUp makes gtest skip the test body, so the tests can use view_ without
    // checking it.
    ASSERT_EQ(CreateYASTControl(window_, {10, 20, 200, 100}, &view_), noErr);
  }

  // Reads the whole text through its data item. n receives the full length even when the buffer is
  // too small, so it is capped at 256 before resizing; longer text comes back cut to its first 256
  // bytes.
  std::string Text() {
    std::string out(256, '\0');
    std::size_t n = 0;
    EXPECT_EQ(YASTControlGetData(view_, kYASTControlAllTextTag, out.size(), out.data(), &n), noErr);
    out.resize(std::min(n, out.size()));
    return out;
  }
  // The item's value is the string pointer itself, so the size passed is that of a pointer and the
  // data is the address of p. The local reference is released on return, so p is good only during
  // the call.
  OSStatus SetString(OSType tag, const char* utf8) {
    cf::Ref<cf::String> s = cf::String::Create(utf8);
    const cf::String* p = s.get();
    return YASTControlSetData(view_, tag, sizeof(p), &p);
  }
  OSStatus SetByte(OSType tag, std::uint8_t value) {
    return YASTControlSetData(view_, tag, 1, &value);
  }
  std::uint8_t Byte(OSType tag) {
    // Neither 0 nor 1, so a get that reports success without writing the byte fails the comparison
    // in the caller.
    std::uint8_t value = 0xEE;
    EXPECT_EQ(YASTControlGetData(view_, tag, 1, &value), noErr);
    return value;
  }
  // Goes straight to the engine, past the size checks of the data items. It works only for an
  // attached view, because the variables are dereferenced unchecked.
  toolkit::TextEngine& Engine() { return *YASTControlGetVars(view_)->textObject; }

  Window* window_ = nullptr;
  View* view_ = nullptr;
};

TEST_F(TextViewTest, AttachingSetsUpRectanglesCommandAndDefaults) {
  const YASTControlVars* vars = YASTControlGetVars(view_);
  ASSERT_NE(vars, nullptr);
  EXPECT_EQ(vars->frameRect, (Rect{10, 20, 200, 100}));
  // The focus rectangle is the frame less 1 on every side: 10+1, 20+1, 200-2, 100-2. The text
  // rectangle leaves 2 at the left, 3 at the top, 3 at the right and 2 at the bottom, hence 10+2,
  // 20+3, 200-5, 100-5.
  EXPECT_EQ(vars->focusRect, (Rect{11, 21, 198, 98}));
  EXPECT_EQ(vars->textRect, (Rect{12, 23, 195, 95}));
  EXPECT_EQ(vars->cursorRect, vars->focusRect);
  EXPECT_EQ(vars->textObject->frame(), vars->textRect);
  const auto m = vars->textObject->margins();
  EXPECT_EQ((std::array{m.top, m.left, m.bottom, m.right}), (std::array{2.0, 3.0, 2.0, 1.0}));
  EXPECT_EQ(view_->command(), 1u);
  EXPECT_EQ(Byte(kYASTControlTabsAdvanceFocusTag), 1);
  EXPECT_EQ(Byte(kYASTControlDoDrawFocusTag), 1);
  EXPECT_EQ(Byte(kYASTControlReadOnlyTag), 0);

  // A view with a command keeps it, and attaching twice installs nothing more.
  View* pane = nullptr;
  ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {0, 0, 50, 50}, &pane), noErr);
  pane->setCommand(FourCC("Psum"));
  ASSERT_EQ(YASTControlAttachToExistingControl(pane), noErr);
  ASSERT_EQ(YASTControlAttachToExistingControl(pane), noErr);
  EXPECT_EQ(pane->command(), FourCC("Psum"));
  EXPECT_EQ(pane->handlerCount(), 1u);
  EXPECT_EQ(window_->handlerCount(), 2u);  // one per view

  EXPECT_EQ(YASTControlAttachToExistingControl(nullptr), paramErr);
  EXPECT_EQ(YASTControlAttachToExistingControl(window_->content()), paramErr);

  // New bounds redo the same insets, so {0, 0, 100, 40} gives {2, 3, 95, 35}, and the engine's
  // frame has to follow. vars was fetched before the call and still shows the new values.
  ASSERT_EQ(YASTControlCalculateBounds(view_, {0, 0, 100, 40}), noErr);
  EXPECT_EQ(vars->textRect, (Rect{2, 3, 95, 35}));
  EXPECT_EQ(vars->textObject->frame(), vars->textRect);
  // The text rectangle's top left corner counts as a hit. One point further left is still inside
  // the view's bounds but outside the text, and misses.
  EXPECT_TRUE(YASTControlHitTest(view_, 2, 3));
  EXPECT_FALSE(YASTControlHitTest(view_, 1, 3));
}

// Every set and get with a size other than the item's is refused and changes nothing;
// tags the view does not have, and directions an item does not offer, go on unhandled.
TEST_F(TextViewTest, DataItemsCheckTheirSizes) {
  // Gives the refused calls below something to damage; the text is compared again after the loop.
  ASSERT_EQ(SetString(kYASTControlAllUnicodeTextTag, "Letter"), noErr);
  const std::uint8_t big[16] = {};
  struct Case {
    const char* tag;
    std::size_t rightSize;
    // Whether the item can be written and read. A direction that is not offered must answer
    // eventNotHandledErr whatever the size, while an offered one answers paramErr to a wrong size.
    bool set, get;
  };
  const Case cases[] = {
      {"cfst", sizeof(void*), true, true},
      {"selt", sizeof(void*), true, true},
      {"tsel", 8, true, true},
      {"rdpm", 1, true, true},
      {"fsiz", 4, true, false},
      {"drca", 1, true, false},
      {"fdrw", 1, true, true},
      {"ftab", 1, true, true},
      {"tabs", 2, true, true},
      {"yvis", 1, true, false},
      {"txob", sizeof(void*), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // FourCC takes an array of five chars, but the table holds plain pointers, so the cast
    // restores the array type. It holds only while every tag in the table is exactly four
    // characters plus the terminating zero.
    const OSType tag = FourCC(*reinterpret_cast<const char(*)[5]>(c.tag));
    // Tries nothing, one byte too few and one too many. For one-byte items the first two are both
    // 0. The longest size is a pointer's plus one, which still fits the 16-byte buffers.
    for (std::size_t size : {std::size_t{0}, c.rightSize - 1, c.rightSize + 1}) {
      EXPECT_EQ(YASTControlSetData(view_, tag, size, big),
                c.set ? paramErr : toolkit::eventNotHandledErr);
      std::uint8_t out[16] = {};
      EXPECT_EQ(YASTControlGetData(view_, tag, size, out),
                c.get ? paramErr : toolkit::eventNotHandledErr);
    }
  }
  EXPECT_EQ(Text(), "Letter");
  EXPECT_EQ(Engine().fontSize(), 12);
  // The bytes in big are all zero, so a flag wrongly taken from them would read 0 here instead of
  // its default 1.
  EXPECT_EQ(Byte(kYASTControlTabsAdvanceFocusTag), 1);

  EXPECT_EQ(YASTControlSetData(view_, FourCC("what"), 1, big), toolkit::eventNotHandledErr);
  std::uint8_t out[4];
  EXPECT_EQ(YASTControlGetData(view_, FourCC("what"), 1, out), toolkit::eventNotHandledErr);
  View* plain = nullptr;
  ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {0, 0, 5, 5}, &plain), noErr);
  // The size is right here; the call fails because this pane was never attached. That is paramErr,
  // unlike an unknown tag on an attached view.
  EXPECT_EQ(YASTControlSetData(plain, kYASTControlReadOnlyTag, 1, big), paramErr);

  // The right sizes take effect.
  const std::int32_t nine = 9 << 16;
  ASSERT_EQ(YASTControlSetData(view_, kYASTControlFontSizeTag, 4, &nine), noErr);
  EXPECT_EQ(Engine().fontSize(), 9);
  toolkit::TextEngine* engine = nullptr;
  ASSERT_EQ(YASTControlGetData(view_, kYASTControlTextObjectTag, sizeof(engine), &engine), noErr);
  EXPECT_EQ(engine, &Engine());
  const std::int16_t tabs = 40;
  ASSERT_EQ(YASTControlSetData(view_, kYASTControlTabSizeTag, 2, &tabs), noErr);
  std::int16_t back = 0;
  ASSERT_EQ(YASTControlGetData(view_, kYASTControlTabSizeTag, 2, &back), noErr);
  EXPECT_EQ(back, 40);
}

TEST_F(TextViewTest, TextSelectionAndStringItems) {
  ASSERT_EQ(SetString(kYASTControlAllUnicodeTextTag, "- Letter\n- White"), noErr);
  // Start and end offsets, the end not included: in "- Letter\n- White" the range 2 to 8 covers
  // the six characters of "Letter".
  const std::int32_t range[2] = {2, 8};
  ASSERT_EQ(YASTControlSetData(view_, kYASTControlSelectionRangeTag, 8, range), noErr);
  char bytes[4];
  std::size_t n = 0;
  ASSERT_EQ(YASTControlGetData(view_, kYASTControlSelectedTextTag, sizeof(bytes), bytes, &n),
            noErr);
  EXPECT_EQ(n, 6u);  // the whole length, though only four bytes fit
  EXPECT_EQ(std::string(bytes, 4), "Lett");

  // Setting the selected text replaces the selection only, so "Letter" becomes "A4" and the rest
  // of the text stays.
  ASSERT_EQ(SetString(kYASTControlSelectedUnicodeTextTag, "A4"), noErr);
  cf::String* whole = nullptr;
  ASSERT_EQ(YASTControlGetData(view_, kYASTControlAllUnicodeTextTag, sizeof(whole), &whole), noErr);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->str(), "- A4\n- White");
  EXPECT_EQ(whole->retainCount(), 1);  // a new reference, the caller's to release
  cf::Release(whole);

  // Selections are clamped; bytes that are not UTF-8 arrive as U+FFFD.
  const std::int32_t wide[2] = {-5, 500};
  ASSERT_EQ(YASTControlSetData(view_, kYASTControlSelectionRangeTag, 8, wide), noErr);
  std::int32_t got[2] = {};
  ASSERT_EQ(YASTControlGetData(view_, kYASTControlSelectionRangeTag, 8, got), noErr);
  EXPECT_EQ(got[0], 0);
  // The length of "- A4\n- White": 4 characters, the line break, then 7 more.
  EXPECT_EQ(got[1], 12);
  // 0xC3 opens a two-byte sequence that 0xFF cannot complete, and 0xFF is never valid in UTF-8.
  // Each becomes one U+FFFD of its own, so the engine counts 4 characters although their UTF-8
  // form takes 8 bytes.
  const char bad[] = {'A', '\xC3', '\xFF', 'B'};
  ASSERT_EQ(YASTControlSetData(view_, kYASTControlAllTextTag, sizeof(bad), bad), noErr);
  EXPECT_EQ(Text(), "A\uFFFD\uFFFDB");
  EXPECT_EQ(Engine().length(), 4);
  const cf::String* none = nullptr;
  // The size is right but the pointer inside is null, so the value is checked as well as the size.
  EXPECT_EQ(YASTControlSetData(view_, kYASTControlAllUnicodeTextTag, sizeof(none), &none),
            paramErr);
}

// The text of a read-only view changes only between turning read-only off and on; the
// summary calls do exactly that.
TEST_F(TextViewTest, ReadOnlyTextChangesOnlyWhileWritable) {
  ASSERT_EQ(SetString(kYASTControlAllUnicodeTextTag, "old"), noErr);
  ASSERT_EQ(SetByte(kYASTControlReadOnlyTag, 1), noErr);
  EXPECT_EQ(SetString(kYASTControlAllUnicodeTextTag, "new"), toolkit::errTextReadOnly);
  EXPECT_EQ(SetString(kYASTControlSelectedUnicodeTextTag, "new"), toolkit::errTextReadOnly);
  EXPECT_EQ(Text(), "old");
  ASSERT_EQ(SetByte(kYASTControlReadOnlyTag, 0), noErr);
  EXPECT_EQ(SetString(kYASTControlAllUnicodeTextTag, "new"), noErr);
  ASSERT_EQ(SetByte(kYASTControlReadOnlyTag, 1), noErr);
  EXPECT_EQ(Text(), "new");

  // Typing into a focused read-only view changes nothing and beeps.
  ASSERT_EQ(window_->setFocus(view_), noErr);
  ASSERT_EQ(toolkit::PressKey(window_, 'x'), noErr);
  EXPECT_EQ(Text(), "new");
  // Exactly one beep: the key press caused it, while the two refused sets above stayed silent.
  EXPECT_EQ(toolkit::Application::Get().beepCount(), 1);

  View* summary = nullptr;
  ASSERT_EQ(toolkit::CreateUserPaneControl(window_, {0, 120, 200, 60}, &summary), noErr);
  // This one call attaches the text view to a plain pane, sets the font size, makes it read-only
  // and turns the focus ring off, as the checks below show.
  ASSERT_EQ(SetupTextViewControl(summary, 9), noErr);
  EXPECT_EQ(YASTControlGetVars(summary)->textObject->fontSize(), 9);
  std::uint8_t flag = 0;
  ASSERT_EQ(YASTControlGetData(summary, kYASTControlReadOnlyTag, 1, &flag), noErr);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(YASTControlGetData(summary, kYASTControlDoDrawFocusTag, 1, &flag), noErr);
  EXPECT_EQ(flag, 0);
  cf::Ref<cf::String> text = cf::String::Create("- Letter\n- White");
  ASSERT_EQ(UpdateSummaryTextView(summary, text.get()), noErr);
  EXPECT_EQ(YASTControlGetVars(summary)->textObject->text(), "- Letter\n- White");
  // The update has to turn read-only back on after writing, or the user could type into the
  // summary.
  EXPECT_TRUE(YASTControlGetVars(summary)->textObject->isReadOnly());
  EXPECT_EQ(UpdateSummaryTextView(summary, nullptr), paramErr);
  EXPECT_EQ(UpdateSummaryTextView(nullptr, text.get()), paramErr);
  EXPECT_EQ(SetupTextViewControl(nullptr, 9), paramErr);
}

TEST_F(TextViewTest, TabMovesTheFocusOnlyWhileAsked) {
  View* field = nullptr;
  ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kEditText, {10, 150, 100, 22},
                                &field),
            noErr);
  View* other = nullptr;
  ASSERT_EQ(toolkit::CreateView(window_, nullptr, toolkit::ViewKind::kEditText, {120, 150, 100, 22},
                                &other),
            noErr);
  ASSERT_EQ(window_->setFocus(view_), noErr);
  ASSERT_EQ(toolkit::PressKey(window_, toolkit::kTabCharCode), noErr);
  EXPECT_EQ(window_->focus(), field);
  EXPECT_EQ(Text(), "");

  ASSERT_EQ(window_->setFocus(view_), noErr);
  // Focus follows the order in which the views were made: view_, field, other. Shift-Tab from the
  // first view therefore wraps round to the last.
  ASSERT_EQ(toolkit::PressKey(window_, toolkit::kTabCharCode, toolkit::kShiftKeyModifier), noErr);
  EXPECT_EQ(window_->focus(), other);

  ASSERT_EQ(SetByte(kYASTControlTabsAdvanceFocusTag, 0), noErr);
  ASSERT_EQ(window_->setFocus(view_), noErr);
  ASSERT_EQ(toolkit::PressKey(window_, 'a'), noErr);
  ASSERT_EQ(toolkit::PressKey(window_, toolkit::kTabCharCode), noErr);
  // The letters on both sides of the Tab show that it was typed as a character and that the next
  // key still reached this view.
  ASSERT_EQ(toolkit::PressKey(window_, 'b'), noErr);
  EXPECT_EQ(window_->focus(), view_);
  EXPECT_EQ(Text(), "a\tb");
}

// The editing commands act on the focused view, and its menu items are enabled only
// when the command can act.
TEST_F(TextViewTest, EditingCommandsAndTheirEnabling) {
  toolkit::Menu edit;
  const char* commands[] = {"undo", "redo", "cut ", "copy", "past", "clea", "sall"};
  for (const char* c : commands) edit.appendItem(c, FourCC(*reinterpret_cast<const char(*)[5]>(c)));
  edit.appendItem("Other", FourCC("othr"), 0, false);
  // Asks for the menu's items to be enabled and returns one digit per item in the order of
  // commands, with "Other" last. Item numbers start at 1.
  auto enabled = [&]() {
    toolkit::Event e;
    e.eventClass = toolkit::kEventClassMenu;
    e.kind = toolkit::kEventMenuEnableItems;
    e.menu = &edit;
    (void)toolkit::SendEventToEventTarget(&e, window_);
    std::string out;
    for (std::uint16_t i = 1; i <= edit.count(); ++i) out += edit.isItemEnabled(i) ? '1' : '0';
    return out;
  };
  auto command = [&](const char(&c)[5]) { return toolkit::ProcessCommand(window_, FourCC(c)); };
  ASSERT_EQ(window_->setFocus(view_), noErr);
  EXPECT_EQ(enabled(), "00000000");  // the item of another command is left as it was

  ASSERT_EQ(toolkit::PressKey(window_, 'a'), noErr);
  ASSERT_EQ(toolkit::PressKey(window_, 'b'), noErr);
  ASSERT_EQ(toolkit::PressKey(window_, 'c'), noErr);
  EXPECT_EQ(enabled(), "10000010");
  ASSERT_EQ(command("sall"), noErr);
  // Undo, cut, copy, clear and select all. Cut, copy and clear need a selection; paste stays off
  // because the clipboard is still empty.
  EXPECT_EQ(enabled(), "10110110");
  ASSERT_EQ(command("cut "), noErr);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(toolkit::ClipboardText(), "abc");
  EXPECT_EQ(enabled(), "10001000");
  ASSERT_EQ(command("past"), noErr);
  ASSERT_EQ(command("past"), noErr);
  EXPECT_EQ(Text(), "abcabc");
  ASSERT_EQ(command("undo"), noErr);
  // Each paste is an undo step of its own, unlike typed letters, which are joined into one.
  ASSERT_EQ(command("undo"), noErr);
  EXPECT_EQ(Text(), "");
  ASSERT_EQ(command("undo"), noErr);  // the cut
  EXPECT_EQ(Text(), "abc");
  ASSERT_EQ(command("undo"), noErr);  // the whole typing run at once
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(enabled(), "01001000");
  ASSERT_EQ(command("redo"), noErr);
  EXPECT_EQ(Text(), "abc");
  ASSERT_EQ(toolkit::PressKey(window_, toolkit::kBackspaceCharCode), noErr);
  EXPECT_EQ(Text(), "ab");

  // Without the focus the view leaves the commands alone.
  ASSERT_EQ(window_->setFocus(nullptr), noErr);
  EXPECT_EQ(command("sall"), toolkit::eventNotHandledErr);
  // The caret still stands after "ab"; a select all that had got through would give 0 to 2.
  EXPECT_EQ(Engine().selection(), (std::pair<std::int32_t, std::int32_t>{2, 2}));
}

TEST_F(TextViewTest, DrawsTextFrameAndFocusRing) {
  const std::int32_t big = 20 << 16;
  ASSERT_EQ(YASTControlSetData(view_, kYASTControlFontSizeTag, 4, &big), noErr);
  ASSERT_EQ(SetString(kYASTControlAllUnicodeTextTag, "MMMMMMMM"), noErr);
  const Rect at = toolkit::ViewDrawingBounds(*view_);
  // Counts dark pixels in a box that starts 5 in from the view's corner, so the frame and the
  // focus ring at the edge cannot add to the count.
  auto dark = [&](const graphics::Context& c) {
    int count = 0;
    for (int y = static_cast<int>(at.y) + 5; y < static_cast<int>(at.y) + 30; ++y)
      for (int x = static_cast<int>(at.x) + 5; x < static_cast<int>(at.x) + 150; ++x)
        if (c.pixel(x, y).r < 0.4) ++count;
    return count;
  };
  auto draw = [&]() {
    auto c = graphics::Context::CreateBitmap(322, 224);
    toolkit::DrawWindow(*window_, *c);
    return c;
  };
  auto plain = draw();
  EXPECT_GT(dark(*plain), 100);
  // One pixel in from the left edge and halfway down the 100-high view, where the frame is drawn
  // and no text reaches.
  const graphics::Color edge =
      plain->pixel(static_cast<int>(at.x) + 1, static_cast<int>(at.y) + 50);
  EXPECT_GT(edge.r, 0.3);  // the grey frame, no accent
  EXPECT_FALSE(YASTControlGetVars(view_)->focusDrawn);

  ASSERT_EQ(window_->setFocus(view_), noErr);
  auto focused = draw();
  // Drawing updates focusDrawn, so it is read after draw() and not straight after setFocus.
  EXPECT_TRUE(YASTControlGetVars(view_)->focusDrawn);
  EXPECT_TRUE(YASTControlGetVars(view_)->scrollBarShown);
  const graphics::Color ring =
      focused->pixel(static_cast<int>(at.x) + 1, static_cast<int>(at.y) + 50);
  EXPECT_GT(ring.b, ring.r + 0.2);  // the accent ring

  ASSERT_EQ(SetByte(kYASTControlTextVisibleTag, 0), noErr);
  EXPECT_EQ(dark(*draw()), 0);
}

TEST_F(TextViewTest, LongTextWrapsAndScrollsToTheSelection) {
  toolkit::TextEngine& text = Engine();
  text.setFrame({0, 0, 120, 40});
  ASSERT_EQ(text.setText("one two three four five six seven eight nine ten eleven twelve\n"
                         "Supercalifragilisticexpialidocious-and-then-some-more\nend"),
            noErr);
  const auto lines = text.lines();
  ASSERT_GT(lines.size(), 4u);
  // Lines may not overlap, but a gap is allowed, since a line break character need not belong to
  // either line.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_GE(lines[i].start, lines[i - 1].end);
  // Soft breaks fall after a space, and the last line ends the text.
  EXPECT_EQ(text.text()[static_cast<std::size_t>(lines[0].end) - 1], ' ');
  EXPECT_EQ(lines.back().end, text.length());
  EXPECT_EQ(text.firstVisibleLine(), 0);
  // Moving the caret to the end must scroll it into the 40-high frame, and moving it back must
  // scroll to the first line again.
  text.setSelection(text.length(), text.length());
  EXPECT_GT(text.firstVisibleLine(), 0);
  text.setSelection(0, 0);
  EXPECT_EQ(text.firstVisibleLine(), 0);
}

TEST_F(TextViewTest, StateGoesWithTheViewAndFollowsItToAnotherWindow) {
  Window* other =
      toolkit::CreateNewWindow("Other", "", toolkit::WindowClass::kDocument, {0, 0, 300, 200});
  ASSERT_EQ(toolkit::EmbedView(view_, other->content()), noErr);
  ASSERT_EQ(other->setFocus(view_), noErr);
  ASSERT_EQ(toolkit::PressKey(other, 'z'), noErr);
  EXPECT_EQ(Text(), "z");
  // The view's window handler moves with it: the old window keeps none and the new one has exactly
  // one.
  EXPECT_EQ(window_->handlerCount(), 0u);
  EXPECT_EQ(other->handlerCount(), 1u);
  toolkit::DisposeWindow(other);  // the sanitizer build sees anything left behind
  EXPECT_EQ(toolkit::Application::Get().handlerCount(), 0u);
}

}  // namespace
