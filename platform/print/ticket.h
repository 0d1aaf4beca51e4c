// Print tickets: keyed stores of property-list values that the printer driver reads.
//
// Every write names its client and whether the entry is locked; a locked entry cannot be
// replaced or removed. Writing a value stores a deep copy, so the writer's later changes
// never reach the ticket; reads hand out borrowed values valid until that entry changes.
// Keys starting with "com.apple.print.ticket." are the ticket's own and cannot be written.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cf/containers.h"
#include "platform/cf/status.h"

namespace print {

inline constexpr OSStatus kPMInvalidPrintSession = -30879;
inline constexpr OSStatus kPMInvalidTicket = -30890;
inline constexpr OSStatus kPMInvalidKey = -30891;
inline constexpr OSStatus kPMInvalidValue = -30893;
inline constexpr OSStatus kPMKeyNotFound = -30895;
inline constexpr OSStatus kPMItemIsLocked = -30898;

inline constexpr char kPMPrintSettingsTicketType[] = "com.apple.print.PrintSettingsTicket";
inline constexpr char kPMPageFormatTicketType[] = "com.apple.print.PageFormatTicket";
inline constexpr char kPMPrinterInfoTicketType[] = "com.apple.print.PrinterInfoTicket";
inline constexpr char kPMPaperInfoTicketType[] = "com.apple.print.PaperInfoTicket";
// The page format's nested paper ticket and its rectangle entry.
inline constexpr char kPMPaperInfoTicketKey[] = "com.apple.print.PaperInfoTicket";
inline constexpr char kPMUnadjustedPaperRectKey[] =
    "com.apple.print.PaperInfo.PMUnadjustedPaperRect";
inline constexpr char kPMOrientationKey[] = "com.apple.print.PageFormat.PMOrientation";

// top, left, bottom, right in points
struct PMRect {
  double top = 0, left = 0, bottom = 0, right = 0;
};

class Ticket {
 public:
  explicit Ticket(std::string type) : type_(std::move(type)) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;

  const std::string& type() const { return type_; }

  // Reads return noErr, kPMKeyNotFound for a missing entry, or kPMInvalidValue for an
  // entry of another kind (or a number that does not convert without loss); the out
  // argument is only written on success. Borrowed results.
  [[nodiscard]] OSStatus getValue(std::string_view key, const cf::Object** value) const;
  [[nodiscard]] OSStatus getString(std::string_view key, const cf::String** value) const;
  [[nodiscard]] OSStatus getNumber(std::string_view key, const cf::Number** value) const;
  [[nodiscard]] OSStatus getSInt32(std::string_view key, std::int32_t* value) const;
  [[nodiscard]] OSStatus getDouble(std::string_view key, double* value) const;
  [[nodiscard]] OSStatus getBoolean(std::string_view key, bool* value) const;
  [[nodiscard]] OSStatus getArray(std::string_view key, const cf::Array** value) const;
  [[nodiscard]] OSStatus getDictionary(std::string_view key, const cf::Dictionary** value) const;
  [[nodiscard]] OSStatus getRect(std::string_view key, PMRect* rect) const;

  // Writes return noErr, paramErr for a null value or a reserved or empty key, or
  // kPMItemIsLocked. A number is stored with its own number type; a 32-bit integer as
  // an SInt32 number; a rectangle as an array of four reals.
  [[nodiscard]] OSStatus setValue(std::string_view client, std::string_view key,
                                  const cf::Object* value, bool locked);
  [[nodiscard]] OSStatus setString(std::string_view client, std::string_view key,
                                   std::string_view utf8, bool locked);
  [[nodiscard]] OSStatus setSInt32(std::string_view client, std::string_view key,
                                   std::int32_t value, bool locked);
  [[nodiscard]] OSStatus setBoolean(std::string_view client, std::string_view key, bool value,
                                    bool locked);
  [[nodiscard]] OSStatus setRect(std::string_view client, std::string_view key, const PMRect& rect,
                                 bool locked);

  // Removes an entry ("no value"). noErr, kPMKeyNotFound or kPMItemIsLocked.
  [[nodiscard]] OSStatus releaseItem(std::string_view key);
  bool containsItem(std::string_view key) const;
  // The client that wrote the entry; empty when there is none.
  std::string clientOf(std::string_view key) const;
  bool isLocked(std::string_view key) const;

  // The dictionary of PPD main keywords to the chosen option keywords (both strings).
  [[nodiscard]] OSStatus getPPDDict(const cf::Dictionary** dict) const;
  [[nodiscard]] OSStatus setPPDDict(std::string_view client, const cf::Dictionary* dict,
                                    bool locked);
  // Sets one choice of the PPD dictionary, in place: no copy of the other entries. The
  // entry's client becomes client. paramErr for an empty keyword, kPMKeyNotFound when the
  // ticket has no PPD dictionary, kPMItemIsLocked.
  [[nodiscard]] OSStatus setPPDChoice(std::string_view client, std::string_view keyword,
                                      std::string_view choice);

  // A nested ticket, such as the page format's paper-info ticket. Borrowed; owned by
  // this ticket. kPMKeyNotFound when there is none.
  [[nodiscard]] OSStatus getTicket(std::string_view key, Ticket** ticket) const;
  // Stores a nested ticket, replacing any other under key. paramErr for a null ticket
  // or a reserved key.
  [[nodiscard]] OSStatus setTicket(std::string_view key, std::unique_ptr<Ticket> ticket);

  // The property-list form: entries at top level under their keys, plus the ticket's own
  // keys for its type, the client of each entry and the locked entries; nested tickets in
  // the same form. Returns a new reference.
  cf::Ref<cf::MutableDictionary> createPropertyList() const;
  // A ticket from its property-list form; null with a reason in *error when the form is
  // not a ticket's.
  static std::unique_ptr<Ticket> CreateFromPropertyList(const cf::Dictionary* plist,
                                                        std::string* error);
  // The XML file forms of the two above (the file is written atomically, readable by
  // its owner only).
  [[nodiscard]] OSStatus writeToFile(const std::string& path, std::string* error) const;
  static std::unique_ptr<Ticket> CreateFromFile(const std::string& path, OSStatus* status,
                                                std::string* error);

 private:
  struct Item {
    cf::Ref<cf::Object> value;
    std::string client;
    bool locked = false;
  };
  OSStatus store(std::string_view client, std::string_view key, cf::Ref<cf::Object> value,
                 bool locked);
  template <class T>
  OSStatus getTyped(std::string_view key, const T** value) const;

  std::string type_;
  std::map<std::string, Item, std::less<>> items_;
  std::map<std::string, std::unique_ptr<Ticket>, std::less<>> tickets_;
};

}  // namespace print
