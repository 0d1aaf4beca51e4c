// Pieces shared by the sources of the address book (the vCard codec, the records and the
// book with its file); not for callers outside platform/system/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sys::detail {

// ASCII case and spacing: vCard names, parameters and type words are ASCII.
inline char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}
inline bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}
inline bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

inline constexpr char kUUIDScheme[] = "urn:uuid:";

// Splits a raw structured value at unescaped semicolons, keeping the escapes (vcard.cpp).
std::vector<std::string> SplitRawComponents(std::string_view raw);

// The form records are looked up by: no "urn:uuid:" scheme, a UUID in upper case
// (address_book_records.cpp).
std::string CanonicalUID(std::string_view text);

}  // namespace sys::detail
