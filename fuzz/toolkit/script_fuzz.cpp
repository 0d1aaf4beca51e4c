// Any bytes as a scenario: what does not parse says so on one line that names its line;
// what parses plays into a window without ever failing silently.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/script.h"

namespace {

// The window the scripts act on. The views that carry an id share the signature Fuzz with ids 1 to
// 9, while the static text has none. The popup menu includes a separator and a disabled item, so
// scripts can also aim at entries that are not ordinary choices. A closing parenthesis followed by
// a double quote anywhere in the text would end the raw string early.
constexpr char kLayout[] = R"({"windows": {"W": {"bounds": [0, 0, 300, 200],
  "defaultButton": ["Fuzz", 1], "cancelButton": ["Fuzz", 2],
  "views": [
    {"class": "PushButton", "signature": "Fuzz", "id": 1, "bounds": [200, 170, 80, 20], "title": "OK", "command": "ok  "},
    {"class": "PushButton", "signature": "Fuzz", "id": 2, "bounds": [110, 170, 80, 20], "title": "Cancel", "command": "not!"},
    {"class": "StaticText", "bounds": [10, 10, 60, 20], "text": "Name:"},
    {"class": "EditText", "signature": "Fuzz", "id": 3, "bounds": [80, 10, 100, 22]},
    {"class": "PopupButton", "signature": "Fuzz", "id": 4, "bounds": [80, 40, 100, 22],
     "menu": [{"text": "One", "ref": 1}, {"separator": true}, {"text": "Two", "ref": 2, "enabled": false}]},
    {"class": "CheckBox", "signature": "Fuzz", "id": 5, "bounds": [10, 70, 100, 20], "title": "Check"},
    {"class": "RadioButton", "signature": "Fuzz", "id": 6, "bounds": [10, 95, 100, 20], "title": "Radio"},
    {"class": "BevelButton", "signature": "Fuzz", "id": 7, "bounds": [120, 70, 80, 24], "title": "Bevel",
     "menu": [{"text": "A", "command": "AAAA"}]},
    {"class": "TabControl", "signature": "Fuzz", "id": 8, "bounds": [10, 120, 180, 40], "tabs": ["Front", "Back"]},
    {"class": "ImageView", "signature": "Fuzz", "id": 9, "bounds": [220, 10, 40, 40], "image": "x.png"}]}}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cf::SetDiagnosticSink([](std::string_view) {});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<toolkit::ScriptAction> actions;
  std::string error;
  if (toolkit::ParseScript(text, "f.txt", {"print", "show"}, &actions, &error) != noErr) {
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix; an empty message traps as well.
    if (error.rfind("f.txt:", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
    return 0;
  }
  // The layout is built on the first script that parses and kept for later inputs. Its text is
  // constant, so a failure to read it is a fault whatever the input was.
  static toolkit::LayoutRef layout;
  if (!layout && toolkit::CreateLayoutReferenceFromText(kLayout, "fuzz.json", "", &layout) != noErr)
    __builtin_trap();
  // Each input gets a new window, so what one script changed in the views does not carry over to
  // the next.
  toolkit::Window* window = nullptr;
  if (toolkit::CreateWindowFromLayout(*layout, "W", &window) != noErr) __builtin_trap();
  toolkit::ScriptedUser user("f.txt", actions);
  for (const auto& action : actions) {
    // Skipped actions do not count as failures, and the ones after them are still played.
    if (!toolkit::IsToolkitVerb(action.verb) || action.verb == "answer") continue;
    // A failed action says what and where; after it every action fails the same way.
    if (user.perform(action, window) != noErr && user.failure().empty()) __builtin_trap();
  }
  // The loop does not stop at a failed action, so this is reached on every pass that does not
  // trap.
  toolkit::DisposeWindow(window);
  return 0;
}
