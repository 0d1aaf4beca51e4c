/*
 * Keeps one mutex-guarded map from status code to text, which RegisterStatusTexts fills and
 * StatusString reads. The platform's own table registers itself during static initialisation.
 */
#include "platform/cf/status.h"

#include <map>
#include <mutex>

namespace cf {
namespace {

struct Registry {
  std::mutex lock;
  std::map<OSStatus, std::string> texts;  // copies: a bundle's tables go with it
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static that registers
  return *registry;
}

constexpr StatusText kPlatformTexts[] = {
    {noErr, "no error"},
    {paramErr, "a missing or malformed argument"},
    {memFullErr, "out of memory"},
    {fnfErr, "not found"},
    {ioErr, "reading or writing failed"},
    {coreFoundationUnknownErr, "the data does not parse"},
    {notAFileErr, "not a regular file"},
};
[[maybe_unused]] const bool kRegistered = RegisterStatusTexts(kPlatformTexts);

}  // namespace

bool RegisterStatusTexts(std::span<const StatusText> texts) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  for (const StatusText& t : texts) r.texts[t.code] = t.text;
  return true;
}

std::string StatusString(OSStatus status) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  // Looked up with find rather than [], which would add an empty text for an unknown code.
  const auto it = r.texts.find(status);
  if (it == r.texts.end()) return "error " + std::to_string(status);
  // The number follows the text, so ioErr reads "reading or writing failed (-36)".
  return it->second + " (" + std::to_string(status) + ")";
}

}  // namespace cf
