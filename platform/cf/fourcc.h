// Four-character codes: commands, signatures, event classes and creators ('OPDE').
#pragma once

#include <cstdint>
#include <string>

using OSType = std::uint32_t;
using FourCharCode = std::uint32_t;

// The code of a four-character literal, such as FourCC("OPDE").
constexpr FourCharCode FourCC(const char (&code)[5]) {
  return static_cast<FourCharCode>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<FourCharCode>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<FourCharCode>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<FourCharCode>(static_cast<unsigned char>(code[3]));
}

// The four characters of a code, for diagnostics.
inline std::string FourCCText(FourCharCode code) {
  return {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
          static_cast<char>(code >> 8), static_cast<char>(code)};
}
