// Reads arbitrary bytes as the fax options dictionary of a ticket and draws the cover
// page they describe; the first byte picks the page width, from one point of text to
// Letter, so the text flow meets every line width.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fax/cover_sheet_options.h"
#include "fax/cover_sheet_render.h"
#include "platform/cf/diagnostics.h"
#include "platform/cf/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    cf::SetDiagnosticSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const double textWidth = 1 + (data[0] % 64) * (550.0 / 63);
  const std::span<const std::uint8_t> rest(data + 1, size - 1);

  auto recipients = FaxRecipientList();
  for (const char* name : {"Zoe Adams", "Al"}) {
    FaxRecipientRef r(
        new FaxRecipient(cf::String::Create(name).get(), nullptr, cf::String::Create("1").get()));
    recipients.append(r.get());
  }
  const CoverSheetLabels labels{"From:", "Phone", "Fax", "To:"};
  auto library = cf::MutableArray::Create();
  library->append(cf::String::Create("logo.png").get());

  std::string reason;
  auto parsed = cf::PropertyListCreateFromXMLData(rest, &reason);
  const cf::Dictionary* options = cf::Cast<cf::Dictionary>(parsed.get());
  CoverSheetSettings settings = ReadCoverSheetOptions(options, library.get());
  // Bytes that are no dictionary stand for the notes a user typed.
  const std::string_view raw(reinterpret_cast<const char*>(rest.data()), rest.size());
  auto notes = options ? nullptr : cf::String::Create(raw.substr(0, cf::ValidUTF8Length(raw)));
  CoverSheetTexts texts = CreateCoverSheetTexts(settings, labels, &recipients,
                                                cf::String::Create("Notes:").get(), notes.get());

  auto written = cf::MutableDictionary::Create();
  if (WriteCoverSheetOptions(settings, labels, library.get(), written.get()) != noErr) abort();
  const CoverSheetSettings again = ReadCoverSheetOptions(written.get(), library.get());
  if (again.recipientPopup != settings.recipientPopup || again.coverSize != settings.coverSize ||
      again.senderPopup != settings.senderPopup || again.pictureIndex != settings.pictureIndex)
    abort();

  const graphics::Rect page{0, 0, 2 * kFaxCoverMargin + textWidth, texts.page.height};
  std::size_t bytes = 0;
  const OSStatus status = DrawFaxCover(
      [&bytes](const unsigned char*, std::size_t n) {
        bytes += n;
        return true;
      },
      page, texts.fromLabel.get(), texts.sender.get(), texts.toLabel.get(), texts.recipients.get(),
      texts.notesLabel.get(), texts.notes.get(), nullptr);
  if (status != noErr || bytes == 0) abort();
  return 0;
}
