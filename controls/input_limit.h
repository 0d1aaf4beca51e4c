// Input limiting: a maximum length and a set of characters for what the user types or
// pastes into a text field, and notices to the field's window after every accepted
// input saying whether the field is empty, too short or long enough (dialogs enable
// their OK button on them). Lengths count UTF-16 code units, as the platform counts
// characters, everywhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cf/character_set.h"
#include "platform/toolkit/events.h"
#include "platform/toolkit/view.h"

// The limit's control properties, under the creator 'OPDE'.
inline constexpr OSType kInputLimitCreator = FourCC("OPDE");
inline constexpr OSType kInputMaxLengthTag = FourCC("Olen");     // int32; absent: no maximum
inline constexpr OSType kInputMinLengthTag = FourCC("Omln");     // int32; absent: 1
inline constexpr OSType kInputCharactersTag = FourCC("Ochr");    // cf::CharacterSet*, retained
inline constexpr OSType kInputLimitHandlerTag = FourCC("Ohnd");  // the handler, installed once

// The notices, events of the class 'OPDE' sent to the field (and so on to its window)
// with the field as the event's control.
inline constexpr OSType kEventClassInputLimit = FourCC("OPDE");
inline constexpr std::uint32_t kEventInputEmpty = FourCC("ICno");
inline constexpr std::uint32_t kEventInputTooShort = FourCC("ICfw");
inline constexpr std::uint32_t kEventInputLongEnough = FourCC("ICso");

// Limits what the user may type or paste into field: at most maximum UTF-16 units (0 or
// less: no maximum), only characters of allowed (null: any; the field keeps a
// reference), with minimum (0 or less: 1) the length from which the field counts as
// long enough. May be called again to change the limits; the handler is installed once
// per field whatever the number of calls. Nothing happens for a null field.
void LimitInputLengthAndCharacters(toolkit::View* field, std::int32_t minimum, std::int32_t maximum,
                                   const cf::CharacterSet* allowed);

// Whether text keeps to a limit: at most maximum UTF-16 units (0 or less: any), at
// least minimum (0 or less: any), only characters of allowed (null: any).
bool TextFitsLimits(std::string_view text, std::int32_t minimum, std::int32_t maximum,
                    const cf::CharacterSet* allowed);

// Whether field's whole text keeps to the limits set on it (its maximum and characters;
// a field without limits always does). A dialog checks this when it is confirmed, as
// text the system put into the field was never filtered.
bool FieldTextWithinLimits(const toolkit::View* field);

// The limit's handler (text input, disposal, combo box item chosen). Installed by
// LimitInputLengthAndCharacters.
OSStatus LimitInputEventHandler(toolkit::EventHandlerCallRef next, toolkit::Event* event,
                                void* userData);
