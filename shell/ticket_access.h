// Ticket and dictionary access shared by every panel of both bundles.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cf/containers.h"
#include "platform/print/session.h"

// The unset value of every optional number: the most negative 32-bit integer.
inline constexpr std::int32_t kUnsetValue = INT32_MIN;

// Looks the named ticket up in the session ("PMPrintSettingsTicket", ...). A lookup error
// is returned unchanged; with the data present, *ticket receives the ticket it stands
// for (borrowed, owned by the session). No data leaves *ticket as it was and returns 0.
// A handle the session does not know gives print::kPMInvalidTicket; a null session or
// out argument gives paramErr.
[[nodiscard]] OSStatus GetTicketFromSession(print::PMPrintSession session, std::string_view name,
                                            print::Ticket** ticket);

// The session's print settings ticket (borrowed, owned by the session), with *err noErr;
// or null, with *err the lookup's error, or print::kPMInvalidTicket when the session holds
// none.
print::Ticket* GetPrintSettingsTicket(print::PMPrintSession session, OSStatus* err);

// A 32-bit number entry of the ticket; false (and *value kept) when it is missing, not a
// number or does not fit.
bool ReadTicketInt32(const print::Ticket* ticket, std::string_view key, std::int32_t* value);
// A boolean entry of the ticket; false when it is missing, not a boolean or false.
bool ReadTicketTrue(const print::Ticket* ticket, std::string_view key);
// Writes value under key as the client's index-type number, replacing any value; a number
// that cannot be made writes nothing.
void WriteTicketIndex(print::Ticket* ticket, std::string_view client, std::string_view key,
                      std::int32_t value);

// Stores value under key as an index-type number, replacing any value. A null dictionary
// does nothing.
void WriteTicketValue(cf::MutableDictionary* dictionary, std::string_view key, long value);

// True, with the value in *value, when dictionary is not null, key is present and its
// value converts exactly to an index-type number; otherwise false and *value is kept.
bool GetCFIndexFromCFDictionary(const cf::Dictionary* dictionary, std::string_view key,
                                long* value);
// The same for a 32-bit field: a value that does not fit 32 bits counts as absent.
bool GetCFIndexFromCFDictionary(const cf::Dictionary* dictionary, std::string_view key,
                                std::int32_t* value);

// Stores the number at *value (of the C type of type) under key. False for a null
// dictionary or value pointer or an unknown type.
bool CFDictionarySetNumber(cf::MutableDictionary* dictionary, std::string_view key,
                           const void* value, cf::NumberType type);
// True only when key is present, its value is a number and it converts to type without
// loss; then *value (of the C type of type) receives it. Otherwise *value is kept.
bool CFDictionaryGetNumber(const cf::Dictionary* dictionary, std::string_view key, void* value,
                           cf::NumberType type);

// Releases a non-null reference and clears the pointer.
template <class T>
void CFReleaseAndNULL(T** reference) {
  if (reference && *reference) {
    cf::Release(*reference);
    *reference = nullptr;
  }
}

// The number of decimal digits of n, ignoring its sign: 1 for 0.
int CountDigits(std::int32_t n);
