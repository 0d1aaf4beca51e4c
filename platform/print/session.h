// The print session: the dialog's tickets, its session data and the current printer.
//
// The session hands its tickets out as session data: a 32-bit number under
// "PMPrintSettingsTicket", "PMPageFormatTicket" and "PMPrinterInfoTicket". The number is
// a handle into the session's own table of tickets (never an address), which
// ticketForHandle resolves.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/containers.h"
#include "platform/print/ticket.h"

namespace print {

inline constexpr char kPMPrintSettingsTicketName[] = "PMPrintSettingsTicket";
inline constexpr char kPMPageFormatTicketName[] = "PMPageFormatTicket";
inline constexpr char kPMPrinterInfoTicketName[] = "PMPrinterInfoTicket";

struct Printer {
  std::string name;
  std::string ppdPath;  // the printer's PPD file
};

class Session {
 public:
  // A session with an empty print-settings ticket, a printer-info ticket and a page
  // format for portrait US Letter (its paper-info ticket holds the paper rectangle).
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Session data by name. Borrowed result; kPMKeyNotFound when there is none.
  [[nodiscard]] OSStatus getData(std::string_view name, const cf::Object** data) const;
  // Stores (a reference to) data under name; paramErr for null data or an empty name.
  [[nodiscard]] OSStatus setData(std::string_view name, const cf::Object* data);

  // The ticket a handle stands for; null for a handle this session did not hand out.
  Ticket* ticketForHandle(std::int32_t handle) const;
  // Puts a new ticket in place of the named one (the handle stays the same), as when a
  // saved ticket is read back. paramErr for an unknown name or a null ticket.
  [[nodiscard]] OSStatus replaceTicket(std::string_view name, std::unique_ptr<Ticket> ticket);
  // The ticket of one of the three names, or null. Borrowed.
  Ticket* ticket(std::string_view name) const;

  // The current printer; null when none is chosen. Borrowed.
  const Printer* currentPrinter() const { return printer_ ? printer_.get() : nullptr; }
  void setCurrentPrinter(Printer printer) {
    printer_ = std::make_unique<Printer>(std::move(printer));
  }

 private:
  std::map<std::string, cf::Ref<const cf::Object>, std::less<>> data_;
  std::vector<std::unique_ptr<Ticket>> tickets_;  // handle n is tickets_[n - 1]
  std::unique_ptr<Printer> printer_;
};

using PMPrintSession = Session*;

}  // namespace print
