// Any bytes as a strings table. Whatever parses holds UTF-8 keys and values; a refusal
// names a line and a reason. Text that is not UTF-8 is refused at the line of its first
// bad byte, found here by a validator of its own written from the table of well-formed
// byte sequences, so the two never share a mistake.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cf/strings_table.h"
#include "platform/cf/values.h"

namespace {

// The offset where the first sequence that is not well-formed UTF-8 starts; the size of
// text when there is none.
std::size_t FirstBadSequence(std::string_view text) {
  struct Row {
    unsigned char first, last;  // the lead bytes of the row
    int length;
    unsigned char secondLow, secondHigh;  // the range of the byte after the lead
  };
  static constexpr Row kRows[] = {
      {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
      {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const Row* row = nullptr;
    for (const Row& r : kRows)
      if (byte(at) >= r.first && byte(at) <= r.last) row = &r;
    if (!row || at + static_cast<std::size_t>(row->length) > text.size()) return at;
    for (int i = 1; i < row->length; ++i) {
      const unsigned char low = i == 1 ? row->secondLow : 0x80,
                          high = i == 1 ? row->secondHigh : 0xBF;
      if (byte(at + static_cast<std::size_t>(i)) < low ||
          byte(at + static_cast<std::size_t>(i)) > high)
        return at;
    }
    at += static_cast<std::size_t>(row->length);
  }
  return at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cf::StringsTable table;
  int line = 0;
  std::string message;
  const bool parsed = cf::ParseStringsTable(text, &table, &line, &message);
  if (parsed) {
    for (const auto& [key, value] : table)
      if (!cf::IsValidUTF8(key) || !cf::IsValidUTF8(value)) __builtin_trap();
  } else if (line < 1 || message.empty()) {
    __builtin_trap();
  }

  // A table that starts like UTF-16 is refused as such before its bytes are checked.
  const bool utf16 = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
  const std::size_t bad = FirstBadSequence(text);
  if (utf16 || bad == text.size()) {
    if (!parsed && message == "text is not valid UTF-8") __builtin_trap();
    return 0;
  }
  int expected = 1;
  for (std::size_t i = 0; i < bad; ++i) expected += text[i] == '\n';
  if (parsed || message != "text is not valid UTF-8" || line != expected) __builtin_trap();
  return 0;
}
