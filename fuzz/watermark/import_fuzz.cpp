// Parses arbitrary bytes as the import file of ombrel-watermarks and checks them as an
// import does, touching no store. Whatever the check lets through must be what a store
// can hold: written back as an export, it parses and passes again with the same entries.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>

#include "platform/cf/diagnostics.h"
#include "platform/cf/plist.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    cf::SetDiagnosticSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;

  WatermarkImportSet set;
  std::string problem;
  if (ParseWatermarkImport(std::span(data, size), &set, &problem) != noErr) {
    // A refusal always says why, and leaves nothing to merge.
    if (problem.empty() || !set.records.empty() || !set.fonts.empty()) std::abort();
    return 0;
  }
  // Every record is listed once.
  std::set<std::string> order(set.order.begin(), set.order.end());
  if (order.size() != set.order.size()) std::abort();
  for (const auto& [name, record] : set.records)
    if (!order.contains(name)) std::abort();

  auto again = cf::MutableDictionary::Create();
  auto list = cf::MutableArray::Create();
  for (const auto& [name, record] : set.records) again->set(name, record.get());
  for (const auto& [name, program] : set.fonts) again->set(name, program.get());
  for (const std::string& name : set.order) list->append(cf::String::Create(name).get());
  again->set(kWatermarkListKey, list.get());
  const auto xml = cf::PropertyListCreateXMLData(again.get(), nullptr);
  if (!xml) std::abort();
  WatermarkImportSet reread;
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(xml->data()), xml->size());
  if (ParseWatermarkImport(bytes, &reread, &problem) != noErr ||
      reread.records.size() != set.records.size() || reread.fonts.size() != set.fonts.size() ||
      reread.order != set.order)
    std::abort();
  return 0;
}
