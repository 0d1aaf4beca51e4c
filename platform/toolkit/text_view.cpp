/*
 * Holds one text as UTF-8 bytes plus a character count, and converts character positions to byte
 * offsets wherever the bytes are touched. Typing, deleting, cutting, clearing and pasting all go
 * through edit, which swaps the selection for new text with apply, records an undo step, drops the
 * redo steps and scrolls to the insertion point. Undo and redo replay those steps through apply as
 * well. Layout is not cached: lines wraps the whole text afresh for scrollToCharacter and draw,
 * measuring with the style used for drawing, so the breaks match what appears. The clipboard is
 * process-wide state beside the engines.
 */
#include "platform/toolkit/text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/render.h"
#include "platform/toolkit/utf8.h"

namespace toolkit {

namespace {

std::string& Clipboard() {
  static std::string* text = new std::string;  // never destroyed, like the application
  return *text;
}
// Kept apart from the string, so an empty text that was put on the clipboard still counts as text
// there, while ClearClipboard leaves none.
bool& ClipboardFull() {
  static bool full = false;
  return full;
}

// The text with every byte that is not part of a UTF-8 character replaced by U+FFFD.
std::string WellFormed(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Steps by the length found at the current byte and re-encodes what was decoded there, so the
  // result can be longer than the input and the reserve is only a first guess.
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t n = CharacterLength(utf8, at);
    out += EncodeCharacter(CharacterAt(utf8, at));
    at += n;
  }
  return out;
}

std::int32_t Count(std::string_view utf8) {
  return static_cast<std::int32_t>(CountCharacters(utf8));
}

constexpr graphics::Color kInk{0.1, 0.1, 0.1};
constexpr graphics::Color kSelection{0.7, 0.82, 1.0};
constexpr graphics::Color kInactiveSelection{0.86, 0.86, 0.86};
constexpr graphics::Color kTrack{0.93, 0.93, 0.94};
constexpr graphics::Color kThumb{0.68, 0.68, 0.7};

}  // namespace

void ClearClipboard() {
  Clipboard().clear();
  ClipboardFull() = false;
}

void SetClipboardText(std::string_view utf8) {
  Clipboard() = WellFormed(utf8);
  ClipboardFull() = true;
}

bool ClipboardHasText() {
  return ClipboardFull();
}

std::string ClipboardText() {
  return Clipboard();
}

// Shifts the view's bounds by the window frame on the left and the title bar on top, as the
// picture includes both; the size is unchanged.
Rect ViewDrawingBounds(const View& view) {
  const Rect& b = view.bounds();
  return {b.x + kWindowFrame, b.y + kTitleBarHeight, b.width, b.height};
}

TextEngine::TextEngine(const Rect& frame) : frame_(frame) {}

OSStatus TextEngine::setText(std::string_view utf8) {
  if (readOnly_) return errTextReadOnly;
  text_ = WellFormed(utf8);
  length_ = Count(text_);
  selection_ = {0, 0};
  // The recorded steps hold positions in the old text, so they must go with it; replaying one on
  // the new text would replace the wrong characters.
  undo_.clear();
  redo_.clear();
  typing_ = false;
  firstLine_ = 0;
  return noErr;
}

void TextEngine::setSelection(std::int32_t start, std::int32_t end) {
  start = std::clamp(start, 0, length_);
  end = std::clamp(end, 0, length_);
  // With 10 characters, (8, 3) becomes (8, 8) and (4, 99) becomes (4, 10). The other methods rely
  // on 0 <= first <= second <= length_.
  if (end < start) end = start;
  selection_ = {start, end};
  // Moving the selection ends the typing run, so the next key starts an undo step of its own even
  // if it lands where the last one ended.
  typing_ = false;
  scrollToCharacter(start);
}

std::string TextEngine::selectedText() const {
  const std::size_t from = ByteOffsetOfCharacter(text_, selection_.first);
  const std::size_t to = ByteOffsetOfCharacter(text_, selection_.second);
  return text_.substr(from, to - from);
}

// Only the size of removed is used: the caller must pass exactly the text that stands at that
// position, or the wrong bytes are replaced. The selection is left to the caller, and length_ is
// recounted here.
void TextEngine::apply(std::int32_t at, std::string_view removed, std::string_view inserted) {
  const std::size_t from = ByteOffsetOfCharacter(text_, at);
  text_.replace(from, removed.size(), inserted);
  length_ = Count(text_);
}

OSStatus TextEngine::edit(std::string_view utf8, bool typing) {
  if (readOnly_) return errTextReadOnly;
  const std::string inserted = WellFormed(utf8);
  const std::string removed = selectedText();
  const std::int32_t at = selection_.first;
  // Taken before the text changes, so that undo can restore the selection the user had.
  const auto before = selection_;
  apply(at, removed, inserted);
  const std::int32_t after = at + Count(inserted);
  // A typing run grows its undo step as long as each key continues where the last one
  // ended and nothing else happened in between.
  if (typing && typing_ && !undo_.empty() && removed.empty() &&
      undo_.back().at + Count(undo_.back().inserted) == at) {
    // If "a" was typed at 3, its step ends at 3 + 1 = 4, so "b" typed at 4 joins it and one undo
    // removes "ab". The first key of a run may have replaced a selection; that text stays in the
    // step's removed part.
    undo_.back().inserted += inserted;
  } else {
    undo_.push_back({at, removed, inserted, before});
  }
  // Undone steps describe positions in a text that this edit has just changed, so they can no
  // longer be replayed.
  redo_.clear();
  selection_ = {after, after};
  typing_ = typing;
  scrollToCharacter(after);
  return noErr;
}

OSStatus TextEngine::replaceSelection(std::string_view utf8) {
  return edit(utf8, false);
}

OSStatus TextEngine::type(std::string_view utf8) {
  return edit(utf8, true);
}

OSStatus TextEngine::deleteText(bool backwards) {
  if (readOnly_) return errTextReadOnly;
  auto [start, end] = selection_;
  // With no selection, the neighbouring character is selected first and edit then removes it like
  // any selection. The widened selection is also what the undo step records, so undoing a
  // Backspace brings the character back selected.
  if (start == end) {
    if (backwards && start > 0) --start;
    if (!backwards && end < length_) ++end;
    if (start == end) return noErr;  // nothing before or after the insertion point
    selection_ = {start, end};
  }
  return edit({}, false);
}

bool TextEngine::canUndo() const {
  return !readOnly_ && !undo_.empty();
}
bool TextEngine::canRedo() const {
  return !readOnly_ && !redo_.empty();
}
bool TextEngine::canCut() const {
  return !readOnly_ && selection_.first < selection_.second;
}
bool TextEngine::canCopy() const {
  return selection_.first < selection_.second;
}
bool TextEngine::canPaste() const {
  return !readOnly_ && ClipboardHasText();
}
bool TextEngine::canClear() const {
  return canCut();
}
bool TextEngine::canSelectAll() const {
  return length_ > 0;
}

OSStatus TextEngine::undo() {
  if (readOnly_) return errTextReadOnly;
  if (undo_.empty()) return paramErr;
  Edit e = std::move(undo_.back());
  undo_.pop_back();
  // The step run in reverse: the inserted text is taken out and the removed text put back. Steps
  // are undone newest first, so the text is again as it was just after this edit and the position
  // fits.
  apply(e.at, e.inserted, e.removed);
  selection_ = e.selectionBefore;
  typing_ = false;
  scrollToCharacter(selection_.first);
  redo_.push_back(std::move(e));
  return noErr;
}

OSStatus TextEngine::redo() {
  if (readOnly_) return errTextReadOnly;
  if (redo_.empty()) return paramErr;
  Edit e = std::move(redo_.back());
  redo_.pop_back();
  apply(e.at, e.removed, e.inserted);
  const std::int32_t after = e.at + Count(e.inserted);
  selection_ = {after, after};
  typing_ = false;
  scrollToCharacter(after);
  undo_.push_back(std::move(e));
  return noErr;
}

OSStatus TextEngine::cut() {
  if (readOnly_) return errTextReadOnly;
  if (!canCut()) return paramErr;
  // The clipboard must be filled before the edit, which removes the selected text.
  SetClipboardText(selectedText());
  return edit({}, false);
}

OSStatus TextEngine::copy() const {
  if (!canCopy()) return paramErr;
  SetClipboardText(selectedText());
  return noErr;
}

OSStatus TextEngine::paste() {
  if (readOnly_) return errTextReadOnly;
  if (!canPaste()) return paramErr;
  return edit(ClipboardText(), false);
}

OSStatus TextEngine::clear() {
  if (readOnly_) return errTextReadOnly;
  if (!canClear()) return paramErr;
  return edit({}, false);
}

OSStatus TextEngine::selectAll() {
  if (!canSelectAll()) return paramErr;
  setSelection(0, length_);
  return noErr;
}

OSStatus TextEngine::setFontSize(double points) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(points >= 1 && points <= 512)) return paramErr;
  fontSize_ = points;
  return noErr;
}

graphics::TextStyle TextEngine::textStyle() const {
  graphics::TextStyle s;
  s.size = fontSize_;
  s.bold = (style_ & kTextStyleBold) != 0;
  s.color = kInk;
  return s;
}

double TextEngine::lineHeight() const {
  // Whole units and at least 1, so visibleLineCount can divide by it.
  return std::max(1.0, std::ceil(graphics::MeasureText({}, textStyle()).height));
}

double TextEngine::textWidth() const {
  const double bar = scrollBarShown_ ? kScrollBarWidth : 0;
  return std::max(0.0, frame_.width - margins_.left - margins_.right - bar);
}

int TextEngine::visibleLineCount() const {
  const double h = frame_.height - margins_.top - margins_.bottom;
  // Counts whole lines only: a height of 100 with lines of 15 gives 6. At least 1, even in a frame
  // too small for a line, so scrolling has a line to show.
  return std::max(1, static_cast<int>(h / lineHeight()));
}

double TextEngine::measure(std::int32_t start, std::int32_t end) const {
  const graphics::TextStyle style = textStyle();
  const std::size_t from = ByteOffsetOfCharacter(text_, start);
  const std::size_t to = ByteOffsetOfCharacter(text_, end);
  const std::string_view run(text_.data() + from, to - from);
  double x = 0;
  std::size_t piece = 0;
  // Runs one step past the last byte so the piece after the last tab is measured too. Comparing
  // bytes with a tab is sound because no byte of a multi-byte UTF-8 character has an ASCII value.
  for (std::size_t at = 0; at <= run.size(); ++at) {
    if (at < run.size() && run[at] != '\t') continue;
    if (at > piece) x += graphics::MeasureText(run.substr(piece, at - piece), style).width;
    if (at < run.size()) {
      const double stop = tabWidth_ > 0 ? tabWidth_ : 0;
      // Goes to the next stop strictly to the right: with stops every 32, x = 40 gives (1 + 1) *
      // 32 = 64, and x = 32 also gives 64, so a tab always has width.
      x = stop > 0 ? (std::floor(x / stop) + 1) * stop
                   : x + graphics::MeasureText(" ", style).width;
    }
    piece = at + 1;
  }
  return x;
}

std::vector<TextEngine::Line> TextEngine::lines() const {
  std::vector<Line> out;
  const double width = textWidth();
  // Character offsets of the text's characters, to step by character.
  std::vector<char32_t> chars;
  chars.reserve(static_cast<std::size_t>(length_));
  for (std::size_t at = 0; at < text_.size(); at += CharacterLength(text_, at))
    chars.push_back(CharacterAt(text_, at));
  const auto n = static_cast<std::int32_t>(chars.size());
  std::int32_t start = 0;
  // One pass for each stretch between hard breaks. A text ending in a newline gets a last empty
  // line, where the insertion point can stand.
  while (true) {
    std::int32_t hardEnd = start;
    while (hardEnd < n && chars[hardEnd] != '\n') ++hardEnd;
    // Wrap [start, hardEnd) at spaces; a word longer than the line breaks anywhere.
    std::int32_t lineStart = start;
    while (true) {
      if (measure(lineStart, hardEnd) <= width || lineStart >= hardEnd) {
        out.push_back({lineStart, hardEnd});
        break;
      }
      // The most words that fit (a space may hang past the edge) ...
      std::int32_t end = -1;
      for (std::int32_t at = lineStart + 1; at <= hardEnd; ++at) {
        if (chars[at - 1] != ' ' && chars[at - 1] != '\t') continue;
        // Measured without the space just passed, which is what lets it hang. If five equal
        // characters fit, "aa bb cc" breaks into [0, 6) and [6, 8): the space at 5 stays on the
        // first line.
        if (measure(lineStart, at - 1) > width) break;
        end = at;
      }
      // ... or, for a word longer than the line, the most characters (at least one).
      if (end < 0) {
        // Binary search for the furthest end that fits. Starting at lineStart + 1 makes every line
        // take a character, so the loop advances even at width 0; rounding mid up keeps lo = mid
        // from repeating when hi is lo + 1.
        std::int32_t lo = lineStart + 1, hi = hardEnd;
        while (lo < hi) {
          const std::int32_t mid = lo + (hi - lo + 1) / 2;
          if (measure(lineStart, mid) <= width)
            lo = mid;
          else
            hi = mid - 1;
        }
        end = lo;
      }
      out.push_back({lineStart, end});
      lineStart = end;
    }
    if (hardEnd >= n) break;
    start = hardEnd + 1;
  }
  return out;
}

void TextEngine::scrollToCharacter(std::int32_t at) {
  const std::vector<Line> all = lines();
  std::int32_t line = 0;
  // The last line starting at or before the character wins, so a position at a soft wrap belongs
  // to the lower line.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].start <= at) line = static_cast<std::int32_t>(i);
  const int shown = visibleLineCount();
  if (line < firstLine_) firstLine_ = line;
  if (line >= firstLine_ + shown) firstLine_ = line - shown + 1;
  const auto last = static_cast<std::int32_t>(all.size());
  // Pulls the view back when the text has become shorter, so no room stays empty below the last
  // line while lines are hidden above.
  firstLine_ = std::clamp(firstLine_, 0, std::max(0, last - shown));
}

void TextEngine::draw(graphics::Context& c, double dx, double dy) const {
  const Rect f{frame_.x + dx, frame_.y + dy, frame_.width, frame_.height};
  c.pushClip(f);
  c.fillRect(f, background_);
  const graphics::TextStyle style = textStyle();
  const double lh = lineHeight();
  const double left = f.x + margins_.left;
  const std::vector<Line> all = lines();
  const int shown = visibleLineCount();
  if (textVisible_) {
    const Rect textBox{left, f.y + margins_.top, textWidth(),
                       std::max(0.0, f.height - margins_.top - margins_.bottom)};
    c.pushClip(textBox);
    // Goes one line beyond the whole lines that fit, so a partly visible one is drawn at the
    // bottom; the clip cuts it off.
    for (int i = 0; i <= shown && firstLine_ + i < static_cast<int>(all.size()); ++i) {
      const Line& line = all[static_cast<std::size_t>(firstLine_ + i)];
      const double y = textBox.y + i * lh;
      // The selection behind the text, then the insertion point.
      const std::int32_t s0 = std::max(selection_.first, line.start);
      const std::int32_t s1 = std::min(selection_.second, line.end);
      if (s0 < s1) {
        const double x0 = left + measure(line.start, s0), x1 = left + measure(line.start, s1);
        c.fillRect({x0, y, x1 - x0, lh}, focus_ ? kSelection : kInactiveSelection);
      }
      // Draw each run between tabs at its own tab stop.
      const std::size_t lineFrom = ByteOffsetOfCharacter(text_, line.start);
      const std::size_t lineTo = ByteOffsetOfCharacter(text_, line.end);
      std::size_t piece = lineFrom;
      std::int32_t pieceStart = line.start, at = line.start;
      // At the end of the line the step is a plain 1, which ends the loop after the last piece is
      // drawn without reading a character there.
      for (std::size_t b = lineFrom; b <= lineTo; b += b < lineTo ? CharacterLength(text_, b) : 1) {
        const bool tab = b < lineTo && text_[b] == '\t';
        if (b < lineTo && !tab) {
          ++at;
          continue;
        }
        if (b > piece) {
          const double x = left + measure(line.start, pieceStart);
          c.drawText(std::string_view(text_).substr(piece, b - piece),
                     {x, y, std::max(0.0, textBox.right() - x), lh}, style);
        }
        piece = b + 1;
        pieceStart = ++at;
      }
      // A soft-wrapped line ends where the next one starts, so that position would match both; it
      // is drawn on the lower line only. Before a hard break the next line starts one character
      // later, so the insertion point stays at this line's end.
      const bool caretHere = selection_.first == selection_.second &&
                             selection_.first >= line.start && selection_.first <= line.end &&
                             (selection_.first < line.end ||
                              static_cast<std::size_t>(firstLine_ + i) + 1 == all.size() ||
                              all[static_cast<std::size_t>(firstLine_ + i) + 1].start != line.end);
      if (focus_ && !readOnly_ && caretHere) {
        const double x = left + measure(line.start, selection_.first);
        c.line(x + 0.5, y, x + 0.5, y + lh, kInk);
      }
    }
    c.popClip();
  }
  if (scrollBarShown_) {
    const Rect track{f.right() - kScrollBarWidth, f.y, kScrollBarWidth, f.height};
    c.fillRect(track, kTrack);
    c.line(track.x + 0.5, track.y, track.x + 0.5, track.bottom(), kThumb);
    const double total = std::max<double>(1, static_cast<double>(all.size()));
    const double part = std::min(1.0, shown / total);
    const double top = std::min(1.0, firstLine_ / total);
    c.fillRoundedRect({track.x + 3, track.y + 2 + top * (track.height - 4), kScrollBarWidth - 6,
                       std::max(8.0, part * (track.height - 4))},
                      4, kThumb);
  }
  c.popClip();
}

}  // namespace toolkit
