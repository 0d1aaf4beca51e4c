// What the fax dialogs share: their windows from the "LANFAX" layout, views by
// identifier, texts from the "LANFax" table, alerts, and the input limits of their fields.
// Private to the fax dialogs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/cf/bundle.h"
#include "platform/cf/format.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/view.h"
#include "shell/view_utilities.h"

// Makes a new hidden window from the named template of the bundle's "LANFAX" layout;
// the layout's error when it or the window cannot be had.
[[nodiscard]] OSStatus LoadFaxWindow(const cf::Bundle* bundle, const char* name,
                                     toolkit::Window** window);
// The view, or null.
toolkit::View* FindFaxView(toolkit::Window* window, OSType signature, std::int32_t id);
// A button's or box's title, a static text's text, from the "LANFax" table; nothing for
// a null view.
void SetFaxTitle(const cf::Bundle* bundle, const char* key, toolkit::View* view);
void SetFaxStaticText(const cf::Bundle* bundle, const char* key, toolkit::View* view,
                      std::initializer_list<cf::FormatArg> args = {});

// Installs on field a handler that lets the field take each key typed and then calls
// follow(*context), so what is typed shows at once. The toolkit's status; *ref is the
// handler to remove.
template <typename Context, void (*follow)(Context&)>
[[nodiscard]] OSStatus FollowTyping(toolkit::View* field, Context* context,
                                    toolkit::EventHandlerRef* ref) {
  constexpr toolkit::EventHandlerProc handler = [](toolkit::EventHandlerCallRef next,
                                                   toolkit::Event* event, void* userData) {
    const OSStatus status = toolkit::CallNextEventHandler(next, event);
    if (auto* c = static_cast<Context*>(userData)) follow(*c);
    return status;
  };
  return toolkit::InstallEventHandler(
      field, handler, {{toolkit::kEventClassTextInput, toolkit::kEventTextInputUnicodeForKeyEvent}},
      context, ref);
}

// A caution alert titled by headerKey with the formatted messageKey and the buttons
// named by keys (null leaves one out). The button pressed (kAlertStdAlert...), or 0 when
// the user broke off.
int FaxAlert(const cf::Bundle* bundle, const char* headerKey, const char* messageKey,
             std::initializer_list<cf::FormatArg> args, const char* defaultKey,
             const char* otherKey);
// A caution notice with an OK button.
void FaxNotice(const cf::Bundle* bundle, const char* headerKey, const char* messageKey,
               std::initializer_list<cf::FormatArg> args = {});

// Limits a field to at most maximum characters of the dialing set.
void LimitToDialingCharacters(toolkit::View* field, std::int32_t maximum);
// Limits a field to at most maximum decimal digits.
void LimitToDigits(toolkit::View* field, std::int32_t maximum);
