// Strings out of libcups: every one may be null, and texts may end in a cut character.
//
// libcups hands out option and choice texts already converted to UTF-8, cut at a fixed
// byte count. Everything that turns a libcups string into a value goes through here.
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/cf/values.h"

// Closes a PPD file record; for std::unique_ptr.
struct PPDFileCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PPDFilePtr = std::unique_ptr<ppd_file_t, PPDFileCloser>;

// The bytes of a libcups string; empty for null.
std::string_view PPDStringView(const char* text);

// UTF-8 made from bytes that should be UTF-8: an incomplete sequence at the end is
// dropped and every other invalid byte becomes U+FFFD. Always valid UTF-8.
std::string PPDLenientUTF8(std::string_view bytes);

// A new string of a libcups string, decoded leniently; null for a null or empty string.
cf::Ref<cf::String> PPDCopyString(const char* text);
