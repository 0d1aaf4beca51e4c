// Any bytes as the input-history file: its history reads as strings only, never fails,
// and recording a text keeps the history free of that text twice and within its limit.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "controls/history_combo.h"
#include "platform/cf/plist.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto root = cf::PropertyListCreateFromXMLData(std::span(data, size), &error);
  for (const char* key : {kSavedJobNamesHistoryKey, kMailboxNumbersHistoryKey}) {
    auto history = CopyInputHistory(root.get(), key);
    Check(history != nullptr);
    for (const auto& item : *history) Check(cf::Cast<cf::String>(item.get()) != nullptr);
    const cf::CFIndex before = history->count();
    // The first entry, recorded again, is a duplicate; a new text goes first.
    if (before > 0) {
      const std::string first = history->at<cf::String>(0)->str();
      Check(!RecordInputHistory(history.get(), first, {}, 3));
      Check(history->count() == before);
    }
    const bool added = RecordInputHistory(history.get(), "\x01new\x02", {}, 3);
    if (added) {
      Check(history->at<cf::String>(0)->str() == "\x01new\x02");
      Check(history->count() <= 3);
    }
  }
  return 0;
}
