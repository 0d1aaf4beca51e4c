// Any bytes as a ticket file read back.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/cf/plist.h"
#include "platform/print/ticket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value =
      cf::PropertyListCreateFromXMLData(std::span<const std::uint8_t>(data, size), nullptr);
  std::string error;
  // A root that is not a dictionary arrives here as null, and getting no ticket back is an
  // accepted outcome.
  auto ticket =
      print::Ticket::CreateFromPropertyList(cf::Cast<cf::Dictionary>(value.get()), &error);
  if (ticket) {
    auto plist = ticket->createPropertyList();
    auto again = print::Ticket::CreateFromPropertyList(plist.get(), &error);
    // Compares the second writing with the first, not with the input, which may hold entries a
    // ticket does not keep.
    if (!again || !cf::Equal(again->createPropertyList().get(), plist.get())) __builtin_trap();
  }
  return 0;
}
