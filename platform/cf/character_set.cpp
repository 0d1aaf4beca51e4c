/*
 * Keeps sets of code points as sorted, separate closed ranges and tests text against them. The
 * factories and the union hand raw ranges to the constructor, which normalizes them, so membership
 * can use a binary search and equality can compare the vectors directly. Building from a string
 * and checking a whole string both decode through NextCodePoint.
 */
#include "platform/cf/character_set.h"

#include <algorithm>

#include "platform/cf/values.h"

namespace cf {

namespace {

using Ranges = std::vector<std::pair<char32_t, char32_t>>;

// Sorts ranges and joins those that touch or overlap.
Ranges Normalized(Ranges ranges) {
  std::sort(ranges.begin(), ranges.end());
  Ranges out;
  for (const auto& r : ranges) {
    // Neighbours join too, since ranges are closed: "cab" sorts to a, b, c and ends as the single
    // range a to c.
    if (!out.empty() && r.first <= out.back().second + 1) {
      out.back().second = std::max(out.back().second, r.second);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace

bool NextCodePoint(std::string_view text, std::size_t* at, char32_t* c) {
  if (!at || !c || *at >= text.size()) return false;
  const auto lead = static_cast<unsigned char>(text[*at]);
  // Only a guess from the lead byte: a stray 0x80 gets length 2 here and is left to the validity
  // check below.
  std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (*at + n > text.size() || ValidUTF8Length(text.substr(*at, n)) != n) return false;
  // For the bytes C3 A9 this starts with 3, and the loop makes 3 * 64 + 0x29 = 0xE9.
  char32_t cp = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t i = 1; i < n; ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(text[*at + i]) & 0x3F);
  *c = cp;
  *at += n;
  return true;
}

CharacterSet::CharacterSet(Ranges ranges) : ranges_(Normalized(std::move(ranges))) {}

Ref<CharacterSet> CharacterSet::CreateWithCharactersInString(std::string_view utf8) {
  if (!IsValidUTF8(utf8)) return nullptr;
  Ranges ranges;
  std::size_t at = 0;
  char32_t c = 0;
  while (NextCodePoint(utf8, &at, &c)) ranges.emplace_back(c, c);
  return Ref<CharacterSet>::Adopt(new CharacterSet(std::move(ranges)));
}

Ref<CharacterSet> CharacterSet::CreateDecimalDigits() {
  return Ref<CharacterSet>::Adopt(new CharacterSet({{U'0', U'9'}}));
}

Ref<CharacterSet> CharacterSet::CreateControlCharacters() {
  return Ref<CharacterSet>::Adopt(new CharacterSet({{0, 0x1F}, {0x7F, 0x9F}}));
}

Ref<CharacterSet> CharacterSet::createUnion(const CharacterSet* other) const {
  Ranges all = ranges_;
  if (other) all.insert(all.end(), other->ranges_.begin(), other->ranges_.end());
  return Ref<CharacterSet>::Adopt(new CharacterSet(std::move(all)));
}

bool CharacterSet::equals(const Object& other) const {
  return other.typeID() == kTypeID && static_cast<const CharacterSet&>(other).ranges_ == ranges_;
}

std::string CharacterSet::description() const {
  return "<character set of " + std::to_string(ranges_.size()) + " ranges>";
}

bool CharacterSet::isMember(char32_t c) const {
  // Finds the first range starting after c, so only the range before it can hold c.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), c,
                             [](char32_t v, const auto& r) { return v < r.first; });
  return it != ranges_.begin() && c <= std::prev(it)->second;
}

bool CharacterSet::containsAll(std::string_view utf8) const {
  std::size_t at = 0;
  char32_t c = 0;
  // Looping on the position, not on the decoder's result, keeps a malformed byte from passing as
  // the end of the text.
  while (at < utf8.size()) {
    if (!NextCodePoint(utf8, &at, &c) || !isMember(c)) return false;
  }
  return true;
}

}  // namespace cf
