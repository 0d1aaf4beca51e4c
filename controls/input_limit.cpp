/*
 * Filters text on its way into a field and reports afterwards how the field's length stands.
 * LimitInputLengthAndCharacters stores the limits as properties of the field, and the handler
 * reads them again at each input, so changed limits apply from the next one. Input is first cut or
 * refused, then passed to the next handler, and measured only once the field has taken it. The
 * field owns one reference to its character set, given back when the set is replaced or the field
 * is disposed of.
 */
#include "controls/input_limit.h"

#include <algorithm>

#include "platform/cf/values.h"
#include "platform/toolkit/modal.h"

using toolkit::Event;
using toolkit::View;

namespace {

// The result is borrowed; the reference stays with the field. Null means that any character is
// allowed.
const cf::CharacterSet* AllowedOf(const View* field) {
  const cf::CharacterSet* set = nullptr;
  if (field->getPropertyValue(kInputLimitCreator, kInputCharactersTag, &set) != noErr)
    return nullptr;
  return set;
}

std::int32_t Int32Property(const View* field, OSType tag, std::int32_t absent) {
  std::int32_t n = absent;
  if (field->getPropertyValue(kInputLimitCreator, tag, &n) != noErr) return absent;
  return n;
}

void ReleaseAllowed(View* field) {
  if (const cf::CharacterSet* old = AllowedOf(field)) {
    (void)field->removeProperty(kInputLimitCreator, kInputCharactersTag);
    cf::Release(old);
  }
}

// True for an empty text. Malformed UTF-8 counts as ordinary text and so goes through the limits.
bool AllControlCharacters(std::string_view text) {
  std::size_t at = 0;
  char32_t c = 0;
  while (at < text.size())
    if (!cf::NextCodePoint(text, &at, &c) || !cf::IsControlCharacter(c)) return false;
  return true;
}

// The longest start of text, in whole characters, of at most room UTF-16 units.
std::string_view CutToUnits(std::string_view text, std::size_t room) {
  std::size_t at = 0, units = 0;
  while (at < text.size()) {
    std::size_t next = at;
    char32_t c = 0;
    // A malformed byte counts as one unit and is stepped over alone, so the loop always advances.
    if (!cf::NextCodePoint(text, &next, &c)) next = at + 1;
    const std::size_t n = c >= 0x10000 ? 2 : 1;
    // A character is never split: from "a😀b", room 3 keeps "a😀" (1 + 2 units), while room 2 keeps
    // just "a".
    if (units + n > room) break;
    units += n;
    at = next;
  }
  return text.substr(0, at);
}

void Notify(View* field) {
  const auto length = static_cast<std::int64_t>(cf::UTF16Length(field->text()));
  const std::int32_t minimum = Int32Property(field, kInputMinLengthTag, 1);
  Event notice;
  notice.eventClass = kEventClassInputLimit;
  // With a minimum of 4, length 0 is empty, 3 is too short and 4 is long enough. With the default
  // minimum of 1, too short cannot occur.
  notice.kind = length == 0        ? kEventInputEmpty
                : length < minimum ? kEventInputTooShort
                                   : kEventInputLongEnough;
  notice.control = field;
  notice.window = field->window();
  (void)toolkit::SendEventToEventTarget(&notice, field);
}

OSStatus TextInput(toolkit::EventHandlerCallRef next, Event* event, View* field) {
  // Control characters such as backspace skip the limits, or a full field could not be shortened
  // from the keyboard.
  if (!AllControlCharacters(event->text)) {
    const std::int32_t maximum = Int32Property(field, kInputMaxLengthTag, 0);
    if (maximum > 0) {
      // The input replaces the selection, so selected text does not count: with a maximum of 8 and
      // 3 of 8 units selected, kept is 5 and room is 3.
      const std::size_t kept =
          cf::UTF16Length(field->text()) - cf::UTF16Length(field->selectedText());
      // The field may already hold more than the maximum, and the unsigned subtraction would then
      // wrap to a huge room.
      const std::size_t room = kept < static_cast<std::size_t>(maximum) ? maximum - kept : 0;
      if (cf::UTF16Length(event->text) > room) {
        // A keystroke that does not fit is refused; a paste keeps what fits.
        toolkit::SysBeep();
        const std::string_view fits = CutToUnits(event->text, room);
        // Returning noErr without calling the next handler swallows the input: the field stays as
        // it is and no notice goes out.
        if (fits.empty()) return noErr;
        // fits points into event->text, so a separate string is built before the old one is
        // replaced.
        event->text = std::string(fits);
      }
    }
    const cf::CharacterSet* allowed = AllowedOf(field);
    // Checked after the cut, so characters that were cut off do not matter, but a single
    // disallowed one among the rest refuses the whole input.
    if (allowed && !allowed->containsAll(event->text)) {
      toolkit::SysBeep();
      return noErr;
    }
  }
  const OSStatus status = toolkit::CallNextEventHandler(next, event);
  // Handling the input can destroy the field, so it is touched again only if it is still alive.
  if (toolkit::IsEventTargetAlive(field)) Notify(field);
  return status;
}

}  // namespace

OSStatus LimitInputEventHandler(toolkit::EventHandlerCallRef next, Event* event, void* userData) {
  View* field = static_cast<View*>(userData);
  if (!event || !field) return toolkit::eventNotHandledErr;
  switch (event->eventClass) {
    case toolkit::kEventClassTextInput:
      return TextInput(next, event, field);
    case toolkit::kEventClassControl:
      if (event->kind == toolkit::kEventControlDispose) ReleaseAllowed(field);
      break;
    case toolkit::kEventClassHIComboBox: {
      // A chosen item gives the field content.
      Event notice;
      notice.eventClass = kEventClassInputLimit;
      notice.kind = kEventInputLongEnough;
      notice.control = field;
      notice.window = field->window();
      (void)toolkit::SendEventToEventTarget(&notice, field);
      break;
    }
    default:
      break;
  }
  // Disposal and item selection are only observed here, so they stay unhandled and go on to other
  // handlers.
  return toolkit::eventNotHandledErr;
}

void LimitInputLengthAndCharacters(View* field, std::int32_t minimum, std::int32_t maximum,
                                   const cf::CharacterSet* allowed) {
  if (!field) return;
  // A limit that is off is stored as no property at all, which readers turn into their default: no
  // maximum, or a minimum of 1.
  if (maximum <= 0) {
    (void)field->removeProperty(kInputLimitCreator, kInputMaxLengthTag);
  } else {
    field->setPropertyValue(kInputLimitCreator, kInputMaxLengthTag, maximum);
  }
  if (minimum <= 0) {
    (void)field->removeProperty(kInputLimitCreator, kInputMinLengthTag);
  } else {
    field->setPropertyValue(kInputLimitCreator, kInputMinLengthTag, minimum);
  }
  // Passing the set the field already holds changes nothing, as its reference is already counted.
  // A null set just removes the old one.
  if (allowed != AllowedOf(field)) {
    cf::Retain(allowed);
    ReleaseAllowed(field);
    if (allowed) field->setPropertyValue(kInputLimitCreator, kInputCharactersTag, allowed);
  }
  // A second handler would refuse and announce every keystroke twice.
  if (field->getProperty(kInputLimitCreator, kInputLimitHandlerTag, nullptr) == noErr) return;
  toolkit::EventHandlerRef ref = 0;
  // The tag is set only on success, so after a failed installation a later call tries again.
  if (toolkit::InstallEventHandler(
          field, LimitInputEventHandler,
          {{toolkit::kEventClassTextInput, toolkit::kEventTextInputUnicodeForKeyEvent},
           {toolkit::kEventClassControl, toolkit::kEventControlDispose},
           {toolkit::kEventClassHIComboBox, toolkit::kEventComboBoxListItemSelected}},
          field, &ref) == noErr)
    field->setPropertyValue(kInputLimitCreator, kInputLimitHandlerTag, ref);
}

bool TextFitsLimits(std::string_view text, std::int32_t minimum, std::int32_t maximum,
                    const cf::CharacterSet* allowed) {
  const std::size_t length = cf::UTF16Length(text);
  // The sign is tested first because a negative limit converted to size_t would become enormous.
  if (maximum > 0 && length > static_cast<std::size_t>(maximum)) return false;
  if (minimum > 0 && length < static_cast<std::size_t>(minimum)) return false;
  return !allowed || allowed->containsAll(text);
}

bool FieldTextWithinLimits(const View* field) {
  if (!field) return false;
  // The 0 switches the minimum off, so a text that is too short still passes here.
  return TextFitsLimits(field->text(), 0, Int32Property(field, kInputMaxLengthTag, 0),
                        AllowedOf(field));
}
