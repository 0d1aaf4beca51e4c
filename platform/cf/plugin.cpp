/*
 * Keeps one process-wide count of instances per factory, keyed by the identifier's text so that
 * equal UUID objects share an entry.
 */
#include "platform/cf/plugin.h"

#include <map>
#include <string>

namespace cf {
namespace {
std::map<std::string, CFIndex>& Counts() {
  static std::map<std::string, CFIndex> counts;
  return counts;
}
}  // namespace

void PlugInAddInstanceForFactory(const UUID* factoryID) {
  if (factoryID) ++Counts()[factoryID->description()];
}

void PlugInRemoveInstanceForFactory(const UUID* factoryID) {
  if (!factoryID) return;
  auto it = Counts().find(factoryID->description());
  // The entry goes when its count reaches zero; a further removal then finds nothing.
  if (it != Counts().end() && --it->second <= 0) Counts().erase(it);
}

CFIndex PlugInInstanceCountForFactory(const UUID* factoryID) {
  if (!factoryID) return 0;
  auto it = Counts().find(factoryID->description());
  return it == Counts().end() ? 0 : it->second;
}

}  // namespace cf
