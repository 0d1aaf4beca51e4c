// The toolkit's text engine for text views: multi-line text with a selection, word
// wrap, undo and redo, a vertical scroll bar, and the toolkit's own clipboard.
//
// Text is UTF-8; positions and selections count characters. Bytes that are not UTF-8
// become U+FFFD on the way in, so the engine only ever holds well-formed text. The
// engine draws itself into a window picture from a draw handler of the view it
// serves; it keeps no view of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/context.h"
#include "platform/toolkit/view.h"

namespace toolkit {

// An edit refused because the text is read-only.
inline constexpr OSStatus errTextReadOnly = -22030;

// The clipboard: one text, shared by every text view of the process.
void ClearClipboard();
void SetClipboardText(std::string_view utf8);
bool ClipboardHasText();
std::string ClipboardText();

// Where the draw handler of view draws it in the picture DrawWindow makes.
Rect ViewDrawingBounds(const View& view);

// Text attributes of TextEngine::setStyle, as bits.
inline constexpr std::uint8_t kTextStyleBold = 1;
inline constexpr std::uint8_t kTextStyleItalic = 2;
inline constexpr std::uint8_t kTextStyleUnderline = 4;

class TextEngine {
 public:
  struct Margins {
    double top = 0, left = 0, bottom = 0, right = 0;
  };
  // One wrapped line: characters [start, end) of the text, a hard line break not counted.
  struct Line {
    std::int32_t start = 0, end = 0;
  };
  static constexpr double kScrollBarWidth = 15;

  // An empty, editable text laid out in frame (window coordinates).
  explicit TextEngine(const Rect& frame);
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  const std::string& text() const { return text_; }
  std::int32_t length() const { return length_; }
  // Replaces the whole text, puts the insertion point at its start and forgets the undo
  // history. errTextReadOnly (nothing changes) while read-only.
  [[nodiscard]] OSStatus setText(std::string_view utf8);

  std::pair<std::int32_t, std::int32_t> selection() const { return selection_; }
  // Selects [start, end), clamped into the text (end before start selects nothing at
  // start), and scrolls it into view. Allowed while read-only.
  void setSelection(std::int32_t start, std::int32_t end);
  std::string selectedText() const;
  // Puts text in place of the selection (one undo step) and selects nothing after it.
  // errTextReadOnly while read-only.
  [[nodiscard]] OSStatus replaceSelection(std::string_view utf8);

  // What the user types: text in place of the selection, Backspace (backwards) and
  // Delete. A run of typing is one undo step. errTextReadOnly while read-only.
  [[nodiscard]] OSStatus type(std::string_view utf8);
  [[nodiscard]] OSStatus deleteText(bool backwards);

  // The editing commands; each can* says whether the command would act now, and a
  // command that cannot act returns paramErr (or errTextReadOnly) and changes nothing.
  bool canUndo() const;
  bool canRedo() const;
  bool canCut() const;
  bool canCopy() const;
  bool canPaste() const;
  bool canClear() const;
  bool canSelectAll() const;
  [[nodiscard]] OSStatus undo();
  [[nodiscard]] OSStatus redo();
  [[nodiscard]] OSStatus cut();
  [[nodiscard]] OSStatus copy() const;
  [[nodiscard]] OSStatus paste();
  [[nodiscard]] OSStatus clear();
  [[nodiscard]] OSStatus selectAll();

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  double fontSize() const { return fontSize_; }
  // Sizes outside 1 to 512 points are refused with paramErr.
  [[nodiscard]] OSStatus setFontSize(double points);
  std::uint8_t style() const { return style_; }
  void setStyle(std::uint8_t style) { style_ = style; }
  // Tabs stop every width points; 0 or less draws a tab as one space.
  std::int16_t tabWidth() const { return tabWidth_; }
  void setTabWidth(std::int16_t width) { tabWidth_ = width; }
  bool isTextVisible() const { return textVisible_; }
  void setTextVisible(bool visible) { textVisible_ = visible; }
  // Focus shows the insertion point and the selection in the accent colour.
  bool hasFocus() const { return focus_; }
  void setFocus(bool focus) { focus_ = focus; }
  bool isScrollBarShown() const { return scrollBarShown_; }
  void setScrollBarShown(bool shown) { scrollBarShown_ = shown; }

  const Rect& frame() const { return frame_; }
  void setFrame(const Rect& frame) { frame_ = frame; }
  const Margins& margins() const { return margins_; }
  void setMargins(const Margins& margins) { margins_ = margins; }
  graphics::Color background() const { return background_; }
  void setBackground(graphics::Color color) { background_ = color; }

  // The lines as laid out in the frame now (never empty: empty text is one empty line),
  // and the first line shown.
  std::vector<Line> lines() const;
  std::int32_t firstVisibleLine() const { return firstLine_; }
  // Scrolls so the line of character at is shown.
  void scrollToCharacter(std::int32_t at);

  // Draws background, text, selection, insertion point and scroll bar into the frame
  // moved by (dx, dy).
  void draw(graphics::Context& context, double dx, double dy) const;

 private:
  struct Edit {
    std::int32_t at;  // where the change starts
    std::string removed, inserted;
    std::pair<std::int32_t, std::int32_t> selectionBefore;
  };
  OSStatus edit(std::string_view utf8, bool typing);
  void apply(std::int32_t at, std::string_view removed, std::string_view inserted);
  graphics::TextStyle textStyle() const;
  double lineHeight() const;
  double textWidth() const;
  int visibleLineCount() const;
  // The width of characters [start, end) of the text on one line, tabs expanded.
  double measure(std::int32_t start, std::int32_t end) const;

  std::string text_;
  std::int32_t length_ = 0;
  std::pair<std::int32_t, std::int32_t> selection_{0, 0};
  std::vector<Edit> undo_, redo_;
  bool typing_ = false;  // the last undo step is a typing run that may grow
  bool readOnly_ = false, textVisible_ = true, focus_ = false, scrollBarShown_ = false;
  double fontSize_ = 12;
  std::uint8_t style_ = 0;
  std::int16_t tabWidth_ = 32;
  Rect frame_;
  Margins margins_;
  graphics::Color background_{1, 1, 1};
  std::int32_t firstLine_ = 0;
};

}  // namespace toolkit
