#include "stock/cover_sync.h"

#include "vocabulary/ppd_bridge.h"

namespace {

// A cover whose stock takes its tray from the keyword's current choice; none when the
// choice has no tray value or there is no choice at all.
std::unique_ptr<Cover> CoverFromChoice(const print::Ticket* ticket, const char* keyword) {
  std::int32_t tray = kPPDNoValue;
  PPDGetTicketValueForChoiceOrDefault(PPDGetCurrent(), ticket, keyword, &tray);
  if (tray == kPPDNoValue) return nullptr;
  auto cover = std::make_unique<Cover>();
  cover->stock().setSource(tray);
  return cover;
}

void WriteCoverChoice(print::Ticket* ticket, const char* keyword, const Cover* cover) {
  PPDSetCurrentChoice(
      ticket, keyword,
      cover ? PPDChoiceForTicketValue(keyword, cover->stock().source()) : kNoCoverChoice);
}

bool BookletLayout(const print::Ticket* ticket) {
  bool booklet = false;
  return ticket && ticket->getBoolean(kBookletLayoutKey, &booklet) == noErr && booklet;
}

}  // namespace

void SyncCovers(print::Ticket* ticket, int direction, std::unique_ptr<Cover>& frontCover,
                std::unique_ptr<Cover>& backCover) {
  if (direction == kSyncCoversFromTicket) {
    frontCover = CoverFromChoice(ticket, kFrontCoverKeyword);
    backCover.reset();
    if (!BookletLayout(ticket))
      backCover = CoverFromChoice(ticket, kBackCoverKeyword);
    else if (frontCover)
      backCover = std::make_unique<Cover>(*frontCover);
  } else if (direction == kSyncCoversToTicket) {
    WriteCoverChoice(ticket, kFrontCoverKeyword, frontCover.get());
    // A booklet's back cover is the front cover's sheet unless it differs.
    if (BookletLayout(ticket) && frontCover && (!backCover || *backCover == *frontCover))
      PPDSetCurrentChoice(ticket, kBackCoverKeyword, kNoCoverChoice);
    else
      WriteCoverChoice(ticket, kBackCoverKeyword, backCover.get());
  }
}
