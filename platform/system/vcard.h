// vCard text, the form of the address-book file: the reader (3.0 and 4.0 cards) and the
// writer (as the cards hold them).
//
// Every property keeps its parameters and value as read, so a card read from another
// program is written back without losing anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/status.h"

namespace sys {

struct VCardParameter {
  std::string name;                 // as written; "TYPE" for a bare 3.0 type word
  std::vector<std::string> values;  // unquoted and decoded
};

// One content line, unfolded. rawParams and value are kept exactly as read (value still
// escaped) so an untouched property is written back as it came.
struct VCardProperty {
  std::string group;      // the "item1" of "item1.TEL", or empty
  std::string name;       // as written
  std::string rawParams;  // ";TYPE=work,fax" or empty
  std::vector<VCardParameter> params;
  std::string value;

  // A new property from decoded parameters (quoted when they need it) and a raw value.
  static VCardProperty Make(std::string name, std::vector<VCardParameter> params,
                            std::string rawValue);
  bool is(std::string_view upperName) const;
  // The values of every parameter named upperName (case-insensitive), in order, split at
  // commas.
  std::vector<std::string> parameterValues(std::string_view upperName) const;
};

// The properties between BEGIN:VCARD and END:VCARD (neither of which is kept).
struct VCard {
  std::vector<VCardProperty> properties;
  const VCardProperty* find(std::string_view upperName) const;
};

// Parses vCard text: CRLF, LF or CR line ends, folded lines (also folded inside a UTF-8
// sequence), quoted and caret-encoded parameter values, 3.0 bare type words. Any number
// of cards. Returns noErr, or coreFoundationUnknownErr with "line N: reason" in *error
// for text that is not UTF-8 once unfolded, a line that is not a content line, a property
// outside a card, nested or unterminated cards. *cards is untouched on failure.
[[nodiscard]] OSStatus ParseVCards(std::string_view text, std::vector<VCard>* cards,
                                   std::string* error);
// The cards as vCard text: CRLF line ends, lines folded at 75 octets but never inside a
// UTF-8 sequence.
std::string SerializeVCards(const std::vector<VCard>& cards);

// Text values: "\\" "\," "\;" "\n" unescaped (other escapes keep their character).
std::string DecodeVCardText(std::string_view raw);
std::string EncodeVCardText(std::string_view text);
// The components of a structured value (N, ORG), split at unescaped semicolons, decoded.
std::vector<std::string> SplitVCardComponents(std::string_view raw);

}  // namespace sys
