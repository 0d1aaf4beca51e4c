// Any bytes as a ticket's fax options and recipient list read back: reading never fails,
// what the setup writes from what it read reads back the same, and the dialing limit is
// counted for every recipient.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fax/fax_options.h"
#include "platform/cf/plist.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckOptions(const cf::Dictionary* form) {
  const FaxSetupValues read = ReadFaxOptions(form);
  auto written = form ? form->mutableCopy() : cf::MutableDictionary::Create();
  WriteFaxOptions(read, 0, "Notes:", written.get());
  FaxSetupValues again = ReadFaxOptions(written.get());
  // A prefix or card whose box is off, or notes, are what the controls say, not the form.
  FaxSetupValues expected = read;
  if (!expected.prefixOn) expected.prefix.clear();
  if (!expected.creditCardOn) expected.creditCard.clear();
  Check(again == expected);
}

void CheckRecipients(const cf::Array* form) {
  const FaxRecipientList list(form);
  const auto ticket = list.toTicket();
  Check(cf::Equal(FaxRecipientList(ticket.get()).toTicket().get(), ticket.get()));
  for (std::size_t prefix : {0, 4})
    for (const FaxRecipient* r : FindMaxCharacters(list, prefix, 16))
      Check(ExceedsDialingLimit(r, prefix, 16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value =
      cf::PropertyListCreateFromXMLData(std::span<const std::uint8_t>(data, size), nullptr);
  if (auto array = cf::Cast<cf::Array>(value.get())) CheckRecipients(array);
  if (auto dictionary = cf::Cast<cf::Dictionary>(value.get())) {
    CheckOptions(dictionary);
    CheckRecipients(dictionary->get<cf::Array>("com.ombrel.print.FaxRecipientList"));
    CheckOptions(dictionary->get<cf::Dictionary>("com.ombrel.print.FaxOptions"));
  }
  return 0;
}
