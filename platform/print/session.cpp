/*
 * Builds a print session with its three tickets and finds them by name or handle. The tickets live
 * in tickets_, while data_ holds under each ticket's name just a number, its position counted from
 * 1. The method ticket goes from name to number to ticket, checking each step because setData may
 * overwrite any name. Replacing a ticket keeps its number valid, but Ticket pointers obtained
 * earlier dangle.
 */
#include "platform/print/session.h"

namespace print {
namespace {

// The print dialog keeps the chosen PPD option of every main keyword in the print
// settings, so they always hold a PPD dictionary, empty until a choice is made.
void EnsurePPDDict(Ticket& settings) {
  const cf::Dictionary* dict = nullptr;
  // Choices already in the ticket stay; an empty dictionary is added when none can be read.
  if (settings.getPPDDict(&dict) == noErr && dict) return;
  (void)settings.setPPDDict("com.apple.print", cf::MutableDictionary::Create().get(), false);
}

}  // namespace

Session::Session() {
  auto pageFormat = std::make_unique<Ticket>(kPMPageFormatTicketType);
  // The rectangle runs top, left, bottom, right: 792 high and 612 wide. It must be set before
  // paperInfo is moved into the page format below.
  auto paperInfo = std::make_unique<Ticket>(kPMPaperInfoTicketType);
  (void)paperInfo->setRect("com.apple.print", kPMUnadjustedPaperRectKey, PMRect{0, 0, 792, 612},
                           false);
  (void)pageFormat->setSInt32("com.apple.print", kPMOrientationKey, 1, false);
  (void)pageFormat->setTicket(kPMPaperInfoTicketKey, std::move(paperInfo));

  auto add = [this](const char* name, std::unique_ptr<Ticket> ticket) {
    tickets_.push_back(std::move(ticket));
    // Taken after the push, so the size is the new ticket's handle: print settings get 1, the page
    // format 2 and the printer info 3, and 0 stands for no ticket.
    const auto handle = static_cast<std::int32_t>(tickets_.size());
    data_.emplace(name, cf::Number::CreateInteger(handle, cf::kCFNumberSInt32Type));
  };
  auto settings = std::make_unique<Ticket>(kPMPrintSettingsTicketType);
  EnsurePPDDict(*settings);
  add(kPMPrintSettingsTicketName, std::move(settings));
  add(kPMPageFormatTicketName, std::move(pageFormat));
  add(kPMPrinterInfoTicketName, std::make_unique<Ticket>(kPMPrinterInfoTicketType));
}

OSStatus Session::getData(std::string_view name, const cf::Object** data) const {
  auto it = data_.find(name);
  if (it == data_.end()) return kPMKeyNotFound;
  if (data) *data = it->second.get();
  return noErr;
}

OSStatus Session::setData(std::string_view name, const cf::Object* data) {
  if (!data || name.empty()) return paramErr;
  // Replaces whatever the name held, the handle of a ticket included; that ticket then stays in
  // tickets_ but is no longer found by name.
  data_.insert_or_assign(std::string(name), cf::Ref<const cf::Object>::Retained(data));
  return noErr;
}

Ticket* Session::ticketForHandle(std::int32_t handle) const {
  // The lower bound is tested first, so a negative handle is never cast to an unsigned index.
  if (handle < 1 || static_cast<std::size_t>(handle) > tickets_.size()) return nullptr;
  return tickets_[static_cast<std::size_t>(handle) - 1].get();
}

Ticket* Session::ticket(std::string_view name) const {
  const cf::Object* data = nullptr;
  if (getData(name, &data) != noErr) return nullptr;
  auto number = cf::Cast<cf::Number>(data);
  auto handle = number ? number->int32Value() : std::nullopt;
  return handle ? ticketForHandle(*handle) : nullptr;
}

OSStatus Session::replaceTicket(std::string_view name, std::unique_ptr<Ticket> ticket) {
  if (!ticket) return paramErr;
  for (const char* known :
       {kPMPrintSettingsTicketName, kPMPageFormatTicketName, kPMPrinterInfoTicketName}) {
    if (name != known) continue;
    // The lookup needs no end check: the constructor stored all three names and nothing here
    // erases from data_. The value may have been overwritten, though, so its type and range are
    // still checked.
    auto number = cf::Cast<cf::Number>(data_.find(name)->second.get());
    auto handle = number ? number->int32Value() : std::nullopt;
    if (!handle || !ticketForHandle(*handle)) return paramErr;
    // A saved ticket may lack the PPD dictionary, which setPPDChoice needs, so it is added before
    // the ticket goes in.
    if (name == kPMPrintSettingsTicketName) EnsurePPDDict(*ticket);
    tickets_[static_cast<std::size_t>(*handle) - 1] = std::move(ticket);
    return noErr;
  }
  return paramErr;
}

}  // namespace print
