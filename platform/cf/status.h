// Status codes shared by every service of the platform and by the system's code.
#pragma once

#include <cstdint>
#include <span>
#include <string>

using OSStatus = std::int32_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;                    // a missing or malformed argument
inline constexpr OSStatus memFullErr = -108;                 // an allocation failed
inline constexpr OSStatus fnfErr = -43;                      // a file or resource was not found
inline constexpr OSStatus ioErr = -36;                       // reading or writing a file failed
inline constexpr OSStatus coreFoundationUnknownErr = -4960;  // data that does not parse
inline constexpr OSStatus notAFileErr = -1302;               // a path that names no regular file

namespace cf {

// One status code and the short text that says what it means.
struct StatusText {
  OSStatus code;
  const char* text;
};

// Adds a layer's codes to those StatusString knows; each layer registers its own table
// once, at load time (a later entry for a code replaces an earlier one). The texts are
// copied. Returns true so a namespace-scope constant can hold the call.
bool RegisterStatusTexts(std::span<const StatusText> texts);

// A short text for any status, as messages show it: "the file is not a regular file
// (-1302)"; a code no layer registered reads "error -12345".
std::string StatusString(OSStatus status);

}  // namespace cf
