/*
 * Moves numbers, booleans and ticket handles between print sessions, tickets and dictionaries. A
 * ticket is reached in two steps, from the session's named data to a handle and from the handle to
 * the ticket. The dictionary helpers all end in one getter and one setter that take the number
 * type as an argument. Nothing is kept between calls.
 */
#include "shell/ticket_access.h"

OSStatus GetTicketFromSession(print::PMPrintSession session, std::string_view name,
                              print::Ticket** ticket) {
  if (!session || !ticket) return paramErr;
  const cf::Object* data = nullptr;
  if (OSStatus err = session->getData(name, &data)) return err;
  // Absent data is no error here, so a caller that must have a ticket also tests the pointer, as
  // GetPrintSettingsTicket does.
  if (!data) return noErr;
  // The data is the ticket's 32-bit handle in the session's table.
  auto number = cf::Cast<cf::Number>(data);
  auto handle = number ? number->int32Value() : std::nullopt;
  // Data that is not a number ends as a null ticket, just like an unknown handle, so both give the
  // same error.
  print::Ticket* found = handle ? session->ticketForHandle(*handle) : nullptr;
  if (!found) return print::kPMInvalidTicket;
  *ticket = found;
  return noErr;
}

print::Ticket* GetPrintSettingsTicket(print::PMPrintSession session, OSStatus* err) {
  print::Ticket* ticket = nullptr;
  *err = GetTicketFromSession(session, print::kPMPrintSettingsTicketName, &ticket);
  if (*err == noErr && !ticket) *err = print::kPMInvalidTicket;
  return *err == noErr ? ticket : nullptr;
}

bool ReadTicketInt32(const print::Ticket* ticket, std::string_view key, std::int32_t* value) {
  // Reading into a local keeps *value as it was, whatever a failed read leaves behind.
  std::int32_t read = 0;
  if (ticket->getSInt32(key, &read) != noErr) return false;
  *value = read;
  return true;
}

bool ReadTicketTrue(const print::Ticket* ticket, std::string_view key) {
  bool value = false;
  return ticket->getBoolean(key, &value) == noErr && value;
}

void WriteTicketIndex(print::Ticket* ticket, std::string_view client, std::string_view key,
                      std::int32_t value) {
  // The index type is read through the pointer as a long, so the 32-bit value is widened first.
  const long index = value;
  if (const cf::Ref<cf::Number> number = cf::Number::Create(cf::kCFNumberCFIndexType, &index))
    (void)ticket->setValue(client, key, number.get(), false);
}

void WriteTicketValue(cf::MutableDictionary* dictionary, std::string_view key, long value) {
  CFDictionarySetNumber(dictionary, key, &value, cf::kCFNumberCFIndexType);
}

bool GetCFIndexFromCFDictionary(const cf::Dictionary* dictionary, std::string_view key,
                                long* value) {
  return CFDictionaryGetNumber(dictionary, key, value, cf::kCFNumberCFIndexType);
}

bool GetCFIndexFromCFDictionary(const cf::Dictionary* dictionary, std::string_view key,
                                std::int32_t* value) {
  return CFDictionaryGetNumber(dictionary, key, value, cf::kCFNumberSInt32Type);
}

bool CFDictionarySetNumber(cf::MutableDictionary* dictionary, std::string_view key,
                           const void* value, cf::NumberType type) {
  if (!dictionary || !value) return false;
  auto number = cf::Number::Create(type, value);
  return number && dictionary->set(key, number.get());
}

bool CFDictionaryGetNumber(const cf::Dictionary* dictionary, std::string_view key, void* value,
                           cf::NumberType type) {
  if (!dictionary || !value) return false;
  auto number = dictionary->get<cf::Number>(key);
  return number && number->getValue(type, value);
}

int CountDigits(std::int32_t n) {
  // The magnitude in 64 bits: negating the most negative 32-bit value overflows.
  std::int64_t magnitude = n < 0 ? -static_cast<std::int64_t>(n) : n;
  // Starting at 1 covers 0 and the other single digits; -120 goes 120, 12, 1 and gives 3.
  int digits = 1;
  while (magnitude >= 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}
