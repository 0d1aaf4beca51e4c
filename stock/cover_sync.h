// Covers in the print-settings ticket: each cover is kept as the tray choice of its PPD
// keyword (OBFrontCoverSheet, OBBackCoverSheet) in the ticket's PPD dictionary.
#pragma once

#include <memory>

#include "platform/print/ticket.h"
#include "stock/page_lists.h"

inline constexpr char kFrontCoverKeyword[] = "OBFrontCoverSheet";
inline constexpr char kBackCoverKeyword[] = "OBBackCoverSheet";
// The choice that means "no cover".
inline constexpr char kNoCoverChoice[] = "None";
// The ticket boolean of booklet layout, under which the back cover follows the front.
inline constexpr char kBookletLayoutKey[] = "com.ombrel.print.BookletLayout";

// Directions of SyncCovers.
inline constexpr int kSyncCoversToTicket = 0;
inline constexpr int kSyncCoversFromTicket = 1;

// From the ticket (kSyncCoversFromTicket): replaces both covers by covers whose stock
// takes its tray (source) from the ticket's choice, else the current PPD's default; a
// choice without a tray value gives no cover. Under booklet layout the back cover is a
// copy of the front cover.
// To the ticket (kSyncCoversToTicket): writes each cover's tray choice, or "None" for no
// cover; under booklet layout a back cover missing or equal to the front one writes
// "None". Only the trays are kept.
// Any other direction does nothing; the ticket is borrowed and may be null.
void SyncCovers(print::Ticket* ticket, int direction, std::unique_ptr<Cover>& frontCover,
                std::unique_ptr<Cover>& backCover);
