// Sets of characters (code points), as text filters test typed characters against them.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/cf/object.h"

namespace cf {

class CharacterSet final : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::CharacterSet;
  // The characters of utf8 (each code point once). Null when utf8 is not valid UTF-8.
  static Ref<CharacterSet> CreateWithCharactersInString(std::string_view utf8);
  // The ASCII digits 0 to 9.
  static Ref<CharacterSet> CreateDecimalDigits();
  // The control characters: U+0000 to U+001F and U+007F to U+009F.
  static Ref<CharacterSet> CreateControlCharacters();
  // A set of this set's members and other's; other may be null.
  Ref<CharacterSet> createUnion(const CharacterSet* other) const;

  TypeID typeID() const override { return kTypeID; }
  bool equals(const Object& other) const override;
  std::string description() const override;
  bool isMember(char32_t c) const;
  // True when every character of utf8 is a member (also for empty text); a stray byte
  // is never one.
  bool containsAll(std::string_view utf8) const;

 private:
  // Closed ranges [first, last], sorted and apart.
  explicit CharacterSet(std::vector<std::pair<char32_t, char32_t>> ranges);
  std::vector<std::pair<char32_t, char32_t>> ranges_;
};

// True for the control characters of CreateControlCharacters.
inline bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Steps through UTF-8: the code point at text[*at] and *at moved past it; false at the
// end or at a byte that does not start a well-formed sequence (*at is then unchanged).
bool NextCodePoint(std::string_view text, std::size_t* at, char32_t* c);

}  // namespace cf
