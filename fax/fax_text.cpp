/*
 * Both functions go through one lookup, so a format falls back to its key as plain text does; a
 * null key gives an empty string.
 */
#include "fax/fax_text.h"

std::string FaxText(const cf::Bundle* bundle, const char* key) {
  if (!key) return {};
  if (!bundle) return key;
  const cf::Ref<cf::String> text = bundle->copyLocalizedString(key, "", "LANFax");
  return text ? text->str() : std::string(key);
}

std::string FormatFaxText(const cf::Bundle* bundle, const char* key,
                          std::initializer_list<cf::FormatArg> args) {
  return cf::FormatString(FaxText(bundle, key), args);
}
