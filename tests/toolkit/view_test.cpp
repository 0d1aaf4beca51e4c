// The window model: values, visibility, embedding, bounds, properties, data and menus.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/toolkit/utf8.h"
#include "platform/toolkit/view.h"
#include "toolkit_fixture.h"

using namespace toolkit;

namespace {

// Exercises views and menus through their public calls, building small trees in a fresh window and
// checking the state each call leaves. Tests that use ViewTest start with the document window made
// by SetUp, add views to it through Make, and then read back values, bounds, text or status codes.
// The views and windows are held as plain pointers and not freed here: the TearDown inherited from
// ToolkitTest disposes of the windows left in the application, including a second one that a test
// opens. Two tests run tables of edits and a random sequence against text fields, and MenuTest
// needs no window at all.
class ViewTest : public ToolkitTest {
 protected:
  void SetUp() override {
    window = CreateNewWindow("W", "Window", WindowClass::kDocument, {0, 0, 300, 200});
  }
  // Uses EXPECT because an ASSERT returns without a value, which a function returning a View*
  // cannot do. A failed creation is therefore recorded and the test goes on with whatever v holds.
  View* Make(ViewKind kind, const Rect& r, View* in = nullptr) {
    View* v = nullptr;
    EXPECT_EQ(CreateView(window, in, kind, r, &v), noErr);
    return v;
  }
  Window* window = nullptr;
};

TEST_F(ViewTest, ValueIsClampedIntoItsRange) {
  struct Case {
    const char* name;
    std::int32_t min, max, set, expected;
  } cases[] = {
      {"inside", 0, 10, 4, 4},
      {"below", 0, 10, -3, 0},
      {"above", 0, 10, 11, 10},
      {"empty range keeps the minimum", 5, 2, 9, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View* v = Make(ViewKind::kUserPane, {});
    v->setMinimum(c.min);
    v->setMaximum(c.max);
    v->setValue(c.set);
    EXPECT_EQ(v->value(), c.expected);
  }
  // Narrowing the range pulls a value in again.
  View* v = Make(ViewKind::kUserPane, {});
  v->setMaximum(10);
  v->setValue(8);
  // No setValue follows: lowering the maximum from 10 to 3 must itself bring the stored 8 down to
  // 3.
  v->setMaximum(3);
  EXPECT_EQ(v->value(), 3);
}

// A view's effective state combines its own flag with those of its containers. Only the pane is
// changed here, yet the button must report the change in both directions.
TEST_F(ViewTest, StatesOfAContainerReachWhatItHolds) {
  View* pane = Make(ViewKind::kUserPane, {0, 0, 100, 100});
  View* button = Make(ViewKind::kPushButton, {10, 10, 50, 20}, pane);
  pane->hide();
  pane->disable();
  pane->deactivate();
  EXPECT_FALSE(button->isVisible());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(button->isActive());
  // The latent state is the button's own flag, which hiding or disabling the pane must leave set.
  // That is how the button comes back with the pane without being shown or enabled itself.
  EXPECT_TRUE(button->isLatentlyVisible());
  EXPECT_TRUE(button->isLatentlyEnabled());
  pane->show();
  pane->enable();
  pane->activate();
  EXPECT_TRUE(button->isVisible());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(button->isActive());
}

TEST_F(ViewTest, EmbeddingRefusesImpossibleContainers) {
  View* pane = Make(ViewKind::kUserPane, {0, 0, 100, 100});
  View* inner = Make(ViewKind::kUserPane, {0, 0, 50, 50}, pane);
  View* button = Make(ViewKind::kPushButton, {0, 0, 50, 20});
  struct Case {
    const char* name;
    View* view;
    View* container;
    OSStatus expected;
  } cases[] = {
      {"into itself", pane, pane, errCantEmbedIntoSelf},
      {"into its own child", pane, inner, errCantEmbedIntoSelf},
      {"into a button", inner, button, errControlIsNotEmbedder},
      {"null view", nullptr, pane, paramErr},
      {"the content view", window->content(), pane, paramErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EmbedView(c.view, c.container), c.expected);
  }
  // After all the refusals inner is still where it was made, although one row tried to move it
  // into the button.
  EXPECT_EQ(inner->parent(), pane);
}

TEST_F(ViewTest, MovingAViewMovesWhatItHoldsAndEmbeddingKeepsThePlace) {
  View* pane = Make(ViewKind::kUserPane, {10, 10, 100, 100});
  View* text = Make(ViewKind::kStaticText, {20, 30, 50, 20}, pane);
  pane->moveBy(5, -5);
  // Bounds are not relative to the container: moving the pane by (5, -5) takes the text from (20,
  // 30) to (25, 25) and leaves its size alone.
  EXPECT_EQ(text->bounds(), (Rect{25, 25, 50, 20}));
  // Into another window: same bounds, new window, and the old window lets go of it.
  Window* other = CreateNewWindow("O", "Other", WindowClass::kDocument, {0, 0, 100, 100});
  View* field = Make(ViewKind::kEditText, {0, 0, 40, 20}, pane);
  // The focus goes to a view inside the pane, not to the pane itself, so the old window has to
  // drop a focus that lies deeper in the subtree being moved away.
  ASSERT_EQ(window->setFocus(field), noErr);
  ASSERT_EQ(EmbedView(pane, other->content()), noErr);
  EXPECT_EQ(text->window(), other);
  EXPECT_EQ(text->bounds(), (Rect{25, 25, 50, 20}));
  EXPECT_EQ(window->focus(), nullptr);
}

// A property is found by creator and tag together, and a read must ask for exactly the stored
// size. The stored value here is a pointer, so its bytes are those of the address, not of the
// object.
TEST_F(ViewTest, PropertiesAreBytesByCreatorAndTag) {
  View* v = Make(ViewKind::kUserPane, {});
  void* context = this;
  v->setPropertyValue(FourCC("OCMB"), FourCC("ctxt"), context);
  void* back = nullptr;
  EXPECT_EQ(v->getPropertyValue(FourCC("OCMB"), FourCC("ctxt"), &back), noErr);
  EXPECT_EQ(back, context);
  // Two bytes are asked for where a pointer was stored, which gives paramErr rather than a partial
  // copy.
  std::int16_t wrongSize = 0;
  EXPECT_EQ(v->getPropertyValue(FourCC("OCMB"), FourCC("ctxt"), &wrongSize), paramErr);
  // The tag is the same but the creator differs, so this is another property and is not found.
  EXPECT_EQ(v->getPropertyValue(FourCC("OPDE"), FourCC("ctxt"), &back), errControlPropertyNotFound);
  EXPECT_EQ(v->removeProperty(FourCC("OCMB"), FourCC("ctxt")), noErr);
  EXPECT_EQ(v->removeProperty(FourCC("OCMB"), FourCC("ctxt")), errControlPropertyNotFound);
}

TEST_F(ViewTest, ControlDataCarriesTextAndSelection) {
  View* field = Make(ViewKind::kEditText, {});
  // The literal is split before the "e" because e is a hexadecimal digit and would otherwise be
  // read as part of the \x9F escape. The tables below split before "b" and "e" for the same
  // reason.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e";  // five characters, seven bytes
  ASSERT_EQ(
      field->setData(kControlEditTextTextTag,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
      noErr);
  EXPECT_EQ(field->text(), text);
  // Setting the text puts the caret at its end, counted in characters: 5, not the byte length 7.
  EXPECT_EQ(field->selection(), (std::pair<std::int32_t, std::int32_t>{5, 5}));
  // The selection travels as two 32-bit integers, start then end, eight bytes in all. Characters 2
  // to 4 are the two-byte ones, so typing "x" over them leaves "Grxe" with the caret at 3.
  const std::int32_t range[2] = {2, 4};
  ASSERT_EQ(field->setData(kControlEditTextSelectionTag,
                           std::span(reinterpret_cast<const std::uint8_t*>(range), 8)),
            noErr);
  field->insertText("x");
  EXPECT_EQ(field->text(), "Grxe");
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(field->getData(kControlEditTextSelectionTag, &bytes), noErr);
  std::int32_t back[2];
  // Copied rather than cast, since reading a byte buffer through an int32_t pointer would break
  // the aliasing rules.
  std::memcpy(back, bytes.data(), sizeof(back));
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(field->setData(kControlEditTextSelectionTag, std::span(bytes.data(), 3)), paramErr);
  EXPECT_EQ(field->getData(FourCC("none"), &bytes), errDataNotSupported);
}

TEST_F(ViewTest, DeletingTextStaysInsideTheText) {
  View* field = Make(ViewKind::kEditText, {});
  field->setText("ab");
  field->setSelection(0, 0);
  field->deleteText(true);  // nothing before the start
  EXPECT_EQ(field->text(), "ab");
  // An end beyond the text is accepted and acts as the end of the text: 99 behaves as 2 here,
  // leaving an empty selection after "b".
  field->setSelection(2, 99);
  field->deleteText(false);  // nothing after the end
  EXPECT_EQ(field->text(), "ab");
  field->setSelection(0, 99);
  field->deleteText(true);
  EXPECT_EQ(field->text(), "");
}

// Edits of a field count characters; the field keeps the byte offsets of its selection
// along, so each case here edits inside or next to characters of several bytes.
TEST_F(ViewTest, EditsTakeWholeCharactersOfSeveralBytes) {
  // One action of an edit script. Only kSelect uses start and end, and only kInsert uses text.
  struct Step {
    enum { kSelect, kInsert, kBackspace, kDelete } what;
    std::int32_t start = 0, end = 0;
    std::string text;
  };
  auto select = [](std::int32_t start, std::int32_t end) {
    return Step{Step::kSelect, start, end, {}};
  };
  auto insert = [](std::string text) { return Step{Step::kInsert, 0, 0, std::move(text)}; };
  const Step backspace{Step::kBackspace}, forwardDelete{Step::kDelete};
  std::string longText;
  for (int i = 0; i < 1000; ++i) longText += "\xC3\xA9";
  struct Case {
    const char* name;
    std::string text;
    std::vector<Step> steps;
    std::string expected;
    std::int32_t caret;
  };
  // Offsets and carets count characters. In "backspace and delete" the caret starts at 3, after
  // the three-byte character; backspace removes that one (caret 2), delete removes the four-byte
  // one after it, and backspace removes the two-byte one (caret 1), leaving "ab". In the last row,
  // removing "x" brings C3 and A9 together as one character, so the caret at 1 must lie after both
  // bytes and "!" lands behind them.
  const Case cases[] = {
      {"typing into the middle",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       {select(3, 3), insert("x"), insert("\xC3\xA9")},
       "Gr\xC3\xBCx\xC3\xA9\xC3\x9F"
       "e",
       5},
      {"a selection replaced",
       "Gr\xC3\xBC\xC3\x9F"
       "e",
       {select(1, 4), insert("\xE6\xB8\xA1\xE8\xBE\xBA")},
       "G\xE6\xB8\xA1\xE8\xBE\xBA"
       "e",
       3},
      {"backspace and delete",
       "a\xC3\xBC\xE6\xB8\xA1\xF0\x9F\x98\x80"
       "b",
       {select(3, 3), backspace, forwardDelete, backspace},
       "ab",
       1},
      {"a selection deleted",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       {select(1, 3), backspace},
       "\xC3\xA9\xC3\xA9",
       1},
      {"a long paste in the middle",
       "\xC2\xAB\xC2\xBB",
       {select(1, 1), insert(longText), backspace, insert("x")},
       "\xC2\xAB" + longText.substr(2) + "x\xC2\xBB",
       1001},
      {"a stray byte stays one character",
       "a\xFF"
       "b",
       {select(2, 2), insert("\xC3\xA9"), backspace, backspace},
       "ab",
       1},
      {"a removal lets a stray lead byte join what follows",
       "\xC3x\xA9",
       {select(1, 2), backspace, insert("!")},
       "\xC3\xA9!",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View* field = Make(ViewKind::kEditText, {});
    field->setText(c.text);
    for (const auto& step : c.steps) {
      switch (step.what) {
        case Step::kSelect:
          field->setSelection(step.start, step.end);
          break;
        case Step::kInsert:
          field->insertText(step.text);
          break;
        case Step::kBackspace:
        case Step::kDelete:
          field->deleteText(step.what == Step::kBackspace);
          break;
      }
    }
    EXPECT_EQ(field->text(), c.expected);
    EXPECT_EQ(field->selection(), (std::pair<std::int32_t, std::int32_t>{c.caret, c.caret}));
  }
}

// A long run of random edits against a model that edits code points.
TEST_F(ViewTest, RandomEditsAgreeWithEditingTheCharacters) {
  View* field = Make(ViewKind::kEditText, {});
  std::u32string model;
  std::pair<std::int32_t, std::int32_t> selection{0, 0};
  const char32_t alphabet[] = {U'a', U'\u00E9', U'\u6E21', U'\U0001F600', U' '};
  // The fixed seed makes the sequence repeat in every run, so a failing step number can be
  // reproduced.
  std::mt19937 random(7);
  auto below = [&](std::int32_t n) {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
  };
  auto encoded = [](const std::u32string& chars) {
    std::string out;
    for (char32_t c : chars) out += EncodeCharacter(c);
    return out;
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const auto n = static_cast<std::int32_t>(model.size());
    switch (below(5)) {
      case 0: {  // select
        const std::int32_t a = below(n + 1), b = below(n + 1);
        field->setSelection(std::min(a, b), std::max(a, b));
        selection = {std::min(a, b), std::max(a, b)};
        break;
      }
      case 1:
      case 2: {  // type or paste a few characters
        std::u32string chars;
        // The loop counts down to 0 inclusive, so it adds one to four characters. The second
        // below(5) matches the size of alphabet.
        for (std::int32_t i = below(4); i >= 0; --i) chars += alphabet[below(5)];
        field->insertText(encoded(chars));
        model.replace(static_cast<std::size_t>(selection.first),
                      static_cast<std::size_t>(selection.second - selection.first), chars);
        selection.first += static_cast<std::int32_t>(chars.size());
        selection.second = selection.first;
        break;
      }
      default: {  // backspace or delete
        const bool backwards = below(2) == 0;
        field->deleteText(backwards);
        auto [start, end] = selection;
        // An empty selection first grows by one character in the chosen direction, unless it is
        // already at that end of the text; a non-empty one is erased as it is, whichever the
        // direction.
        if (start == end && backwards && start > 0) --start;
        if (start == end && !backwards && end < n) ++end;
        model.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        selection = {start, start};
        break;
      }
    }
    // ASSERT stops at the first disagreement, as later steps would only repeat it.
    ASSERT_EQ(field->text(), encoded(model));
    ASSERT_EQ(field->selection(), selection);
  }
}

TEST_F(ViewTest, PopupRangeFollowsItsMenu) {
  View* popup = Make(ViewKind::kPopupButton, {});
  auto menu = std::make_unique<Menu>();
  menu->appendItem("A", FourCC("cmdA"), 10);
  menu->appendSeparator();
  menu->appendItem("B", 0, 20);
  popup->setMenu(std::move(menu));
  EXPECT_EQ(popup->minimum(), 1);
  // The separator counts as an item, so two commands and a separator give the range 1 to 3.
  EXPECT_EQ(popup->maximum(), 3);
  popup->setValue(3);
  popup->menu()->removeAllItems();
  // The menu was emptied behind the popup's range, so menuChanged is called before the range is
  // read again. The maximum falls to 0 while the minimum stays 1, and the empty range keeps the
  // minimum as the value.
  popup->menuChanged();
  EXPECT_EQ(popup->maximum(), 0);
  EXPECT_EQ(popup->value(), 1);
}

TEST(MenuTest, ItemsOutOfRangeAnswerNeutrally) {
  Menu menu;
  menu.appendItem("One", FourCC("one "), 1);
  const std::uint16_t sep = menu.appendSeparator();
  menu.appendItem("Two", FourCC("two "), 2, false);
  auto sub = std::make_unique<Menu>();
  sub->appendItem("Inner");
  ASSERT_EQ(menu.setSubmenu(1, std::move(sub)), noErr);
  EXPECT_EQ(menu.count(), 3);
  // Items are numbered from 1. With three items, these are the number below the first, the one
  // just past the last, and the largest the type can hold.
  for (std::uint16_t n : {0, 4, 65535}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(menu.itemText(n), "");
    EXPECT_EQ(menu.itemRefCon(n), 0u);
    EXPECT_FALSE(menu.isItemEnabled(n));
    EXPECT_EQ(menu.setItemChecked(n, true), paramErr);
    EXPECT_EQ(menu.submenu(n), nullptr);
  }
  EXPECT_FALSE(menu.isItemEnabled(sep));
  // Item 3 was appended with false as its last argument, which disables it.
  EXPECT_FALSE(menu.isItemEnabled(3));
  EXPECT_EQ(menu.findItemByText(""), 0);  // the separator's empty text never matches
  EXPECT_EQ(menu.findItemByCommand(FourCC("two ")), 3);
  EXPECT_EQ(menu.submenu(1)->itemText(1), "Inner");
  menu.setReferenceValue(reinterpret_cast<std::uintptr_t>(&menu));
  EXPECT_EQ(menu.referenceValue(), reinterpret_cast<std::uintptr_t>(&menu));
  ASSERT_EQ(menu.removeItem(1), noErr);
  EXPECT_EQ(menu.count(), 2);
}

}  // namespace
