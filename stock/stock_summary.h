// Stock summaries: the few words that describe a stock, and the stack of pictures that
// shows it (a sheet in its colour, with overlays for punching, labels, coating ...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/values.h"
#include "platform/toolkit/view.h"
#include "stock/stock.h"

// The summary parts of stock joined by separator, as a new string: a library name, then
// for a stock chosen by its attributes the size (special pages only), colour and type;
// for the post-print inserter its name; for any other tray nothing. A part whose text
// cannot be found (no PPD choice or text, no localised text, which a null bundle has
// none of) is left out.
cf::Ref<cf::String> GenerateStockSummary(const cf::Bundle* bundle, JobContext context,
                                         const Stock& stock, std::string_view separator);

// Shows the summary of stock in control, one part a line; an empty summary shows the
// localised "UseJobSetting" (special pages) or "PrinterDefault" (the job). A null stock
// empties the control. Text views are updated as summary views, other views get the
// text as theirs. paramErr when bundle or control is null, else noErr.
[[nodiscard]] OSStatus ShowStockSummary(const cf::Bundle* bundle, toolkit::View* control,
                                        const Stock* stock, JobContext context);

// The file names of the pictures that show stock, bottom first: the sheet of its family
// and colour ("Paper_Envelope-Yellow.gif"), then each overlay in order.
std::vector<std::string> StockPictureNames(const Stock& stock);
