// Status codes shared by every service of the platform and by the system's code.
#pragma once

#include <cstdint>

using OSStatus = std::int32_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;                    // a missing or malformed argument
inline constexpr OSStatus memFullErr = -108;                 // an allocation failed
inline constexpr OSStatus fnfErr = -43;                      // a file or resource was not found
inline constexpr OSStatus ioErr = -36;                       // reading or writing a file failed
inline constexpr OSStatus coreFoundationUnknownErr = -4960;  // data that does not parse
