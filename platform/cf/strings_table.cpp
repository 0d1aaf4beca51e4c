/*
 * Turns the text of a strings table into a map from key to value. LoadStringsTable reads the file
 * and passes its bytes to ParseStringsTable, which runs a Parser once over them. The parser moves
 * a single cursor forward, alternating skipSpace and token, and keeps the line number in step for
 * error messages. Entries gather in a local table that is moved to the caller only when the whole
 * text has parsed.
 */
#include "platform/cf/strings_table.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/cf/file_io.h"
#include "platform/cf/values.h"

namespace cf {
namespace {

// One parser serves one text: the cursor, line and message are never reset. The text is borrowed
// and must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  bool run(StringsTable* out) {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    // Tested before the UTF-8 check, which would also refuse these bytes but with a less helpful
    // reason.
    if (s_.size() >= 2 &&
        ((s_[0] == '\xFF' && s_[1] == '\xFE') || (s_[0] == '\xFE' && s_[1] == '\xFF')))
      return fail("strings table is UTF-16; it must be UTF-8");
    // The whole text is checked up front, so the code below can copy bytes one at a time without
    // splitting or admitting a bad sequence.
    if (const std::size_t valid = ValidUTF8Length(s_); valid != s_.size())
      return failAtBadUTF8(valid);
    StringsTable table;
    for (;;) {
      if (!skipSpace()) return false;
      // The text may end only here, between entries; inside an entry the end is a failure.
      if (pos_ >= s_.size()) break;
      std::string key, value;
      if (!token(&key)) return false;
      if (!skipSpace()) return false;
      if (peek() == ';') {
        value = key;
      } else {
        if (peek() != '=') return fail("expected '=' or ';' after the key");
        ++pos_;
        if (!skipSpace()) return false;
        // Without this test token would also fail at the end, but with a message about a missing
        // quoted string.
        if (pos_ >= s_.size()) return fail("expected a value after '='");
        if (!token(&value)) return false;
        if (!skipSpace()) return false;
        if (peek() != ';') return fail("expected ';' after the value");
      }
      ++pos_;
      table.insert_or_assign(std::move(key), std::move(value));
    }
    *out = std::move(table);
    return true;
  }

  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  // Gives NUL at the end of the text, which matches none of the characters callers compare it
  // with.
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  bool fail(std::string why) {
    message_ = std::move(why);
    return false;
  }

  // Names the line of the byte at offset, where the first sequence that is not UTF-8
  // starts.
  bool failAtBadUTF8(std::size_t offset) {
    const std::string_view before = s_.substr(0, offset);
    line_ += static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    return fail("text is not valid UTF-8");
  }

  // Steps over one byte and counts a newline. Code that changes pos_ directly must not pass a
  // newline without counting it.
  void advance() {
    if (s_[pos_] == '\n') ++line_;
    ++pos_;
  }

  // Skips white space and comments; false for an unterminated comment.
  bool skipSpace() {
    // A // comment stops before its newline, which the next turn then counts as white space.
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
        advance();
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '*') {
        const int startLine = line_;
        pos_ += 2;
        for (;;) {
          if (pos_ + 1 >= s_.size()) {
            // Blames the line where the comment opened, since the scan has run to the end of the
            // text.
            line_ = startLine;
            return fail("unterminated comment");
          }
          if (s_[pos_] == '*' && s_[pos_ + 1] == '/') {
            pos_ += 2;
            break;
          }
          advance();
        }
      } else {
        break;
      }
    }
    return true;
  }

  static bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '$' || c == ':' || c == '/';
  }

  // Reads a quoted string or a run of word characters. An empty quoted string is accepted, an
  // empty word is not.
  bool token(std::string* out) {
    if (peek() == '"') return quoted(out);
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsWordChar(s_[pos_])) ++pos_;
    if (pos_ == start) return fail("expected a quoted string");
    out->assign(s_.substr(start, pos_ - start));
    return true;
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Decodes from the opening quote past the closing one; *out is set only on success.
  bool quoted(std::string* out) {
    const int startLine = line_;
    ++pos_;  // opening quote
    std::string text;
    std::uint32_t pendingHigh = 0;  // a \U high surrogate waiting for its low half
    for (;;) {
      if (pos_ >= s_.size()) {
        line_ = startLine;
        return fail("unterminated string");
      }
      const char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        break;
      }
      if (c != '\\') {
        if (pendingHigh) return fail("unpaired surrogate in \\U escape");
        text += c;
        advance();
        continue;
      }
      ++pos_;
      if (pos_ >= s_.size()) continue;  // reported as unterminated above
      const char e = s_[pos_++];
      std::uint32_t cp = 0;
      switch (e) {
        case 'n':
          text += '\n';
          break;
        case 't':
          text += '\t';
          break;
        case 'r':
          text += '\r';
          break;
        case 'a':
          text += '\a';
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'v':
          text += '\v';
          break;
        case '"':
          text += '"';
          break;
        case '\\':
          text += '\\';
          break;
        case '\'':
          text += '\'';
          break;
        case '\n':
          // The newline was taken without advance, so it is counted here. It stays in the text;
          // the backslash does not join the lines.
          ++line_;
          text += '\n';
          break;
        case 'U':
        case 'u': {
          // Exactly four digits are taken, so in \U00e9a the final a is ordinary text.
          for (int i = 0; i < 4; ++i) {
            const int h = pos_ < s_.size() ? HexValue(s_[pos_]) : -1;
            if (h < 0) return fail("\\U needs four hexadecimal digits");
            cp = cp << 4 | static_cast<std::uint32_t>(h);
            ++pos_;
          }
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (pendingHigh) return fail("unpaired surrogate in \\U escape");
            pendingHigh = cp;
            // Goes straight to the next character, past the check after the switch that would
            // reject the half just stored.
            continue;
          }
          if (cp >= 0xDC00 && cp <= 0xDFFF) {
            if (!pendingHigh) return fail("unpaired surrogate in \\U escape");
            // Joins the halves: \UD83D\UDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00);
            pendingHigh = 0;
          }
          if (cp == 0) return fail("\\U0000 is not allowed");
          AppendUTF8(text, cp);
          continue;
        }
        default:
          if (e >= '0' && e <= '7') {
            cp = static_cast<std::uint32_t>(e - '0');
            // Up to two more digits follow the first. The value is a code point, not a raw byte:
            // \351 is 233, stored as the two UTF-8 bytes of U+00E9.
            for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i)
              cp = cp * 8 + static_cast<std::uint32_t>(s_[pos_++] - '0');
            if (cp == 0) return fail("an octal escape of zero is not allowed");
            AppendUTF8(text, cp);
            break;
          }
          return fail(std::string("unknown escape \\") + e);
      }
      if (pendingHigh) return fail("unpaired surrogate in \\U escape");
    }
    // Catches a string that closes while a high surrogate still waits.
    if (pendingHigh) return fail("unpaired surrogate in \\U escape");
    *out = std::move(text);
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string message_;
};

}  // namespace

bool ParseStringsTable(std::string_view text, StringsTable* table, int* line,
                       std::string* message) {
  Parser parser(text);
  // Parsing goes into a local table, so a failure leaves *table as it was.
  StringsTable parsed;
  if (!parser.run(&parsed)) {
    if (line) *line = parser.line();
    if (message) *message = parser.message();
    return false;
  }
  if (table) *table = std::move(parsed);
  return true;
}

// Read errors keep their own status and name only the path; a parse error adds the line, as in
// "path:12: unterminated string".
OSStatus LoadStringsTable(const std::string& path, StringsTable* table, std::string* error) {
  std::vector<std::uint8_t> bytes;
  const OSStatus err = ReadWholeFile(path, &bytes);
  if (err != noErr) {
    if (error) *error = path + (err == fnfErr ? ": no such file" : ": cannot be read");
    return err;
  }
  int line = 0;
  std::string message;
  if (!ParseStringsTable(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), table, &line,
          &message)) {
    if (error) *error = path + ":" + std::to_string(line) + ": " + message;
    return coreFoundationUnknownErr;
  }
  return noErr;
}

}  // namespace cf
