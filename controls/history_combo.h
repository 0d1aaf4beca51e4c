// History combo boxes: editable combo boxes whose list offers fixed entries from a
// setting map followed by what the user confirmed before in that field, most recent
// first. Every field's history lives under its own key in one preference file of the
// user's; confirming a dialog records the field's text there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/cf/containers.h"
#include "platform/toolkit/view.h"
#include "vocabulary/setting_maps.h"

inline constexpr char kInputHistoryFile[] = "com.ombrel.print.inputhistory.plist";
inline constexpr char kSavedJobNamesHistoryKey[] = "savedJobNames";
inline constexpr char kMailboxNumbersHistoryKey[] = "mailboxNumbers";

// Where the context lives on the combo box.
inline constexpr OSType kOComboBoxCreator = FourCC("OCMB");
inline constexpr OSType kOComboBoxContextTag = FourCC("ctxt");
// The only kind the system uses: the value is text.
inline constexpr std::int32_t kOComboBoxKindText = 2;
// OComboBoxCopyValue of an empty field.
inline constexpr OSStatus kOComboBoxEmptyErr = 1000;

// What a combo box is set up with; copied (and its objects retained) by the combo box.
struct OComboBoxOptions {
  std::int32_t kind = kOComboBoxKindText;
  const cf::Bundle* bundle = nullptr;             // localises the map's keys
  const SettingMap* map = nullptr;                // the fixed entries, or null
  const cf::String* historyKey = nullptr;         // null: no history
  std::int32_t historyLimit = 0;                  // most entries remembered; 0: no limit
  std::int32_t minLength = 0, maxLength = 0;      // UTF-16 units; 0: none
  const cf::Object* allowedCharacters = nullptr;  // a cf::String or cf::CharacterSet; null: any
  std::int32_t minValue = 0, maxValue = 0;        // not used by the text kind
};

// Sets combo up from options: the fixed entries of the map (localised; "STRING NOT
// FOUND" for a missing key), the field limited to the lengths and characters, and the
// remembered entries of the history key that keep to those limits. Returns the last
// list insertion's result: noErr, also for a null argument.
[[nodiscard]] OSStatus OComboBoxInitializeWithMapAndHistory(toolkit::View* combo,
                                                            const OComboBoxOptions* options);
// Shows value: a string as the text, a number as the text of the fixed entry with that
// value or else in the current locale's number format. paramErr for a null argument,
// errControlPropertyNotFound without a context, else noErr.
[[nodiscard]] OSStatus OComboBoxSetValue(toolkit::View* combo, const cf::Object* value);
// *value receives a new reference: the fixed entry's value (a number) when the text is
// a fixed entry's, else the text. kOComboBoxEmptyErr (and no value) for an empty field;
// paramErr for a null argument; errControlPropertyNotFound without a context.
[[nodiscard]] OSStatus OComboBoxCopyValue(toolkit::View* combo, cf::Ref<cf::Object>* value);
// When save is true and the field has a history: records a text that is not empty and
// not already listed (fixed entries and the whole history alike) first in the history,
// drops the oldest past the limit and writes the history key into the preference file
// in one locked step (other keys stay as they are). Always releases the context. Returns
// paramErr for a null combo, errControlPropertyNotFound without a context, else noErr
// (a failed write is said on standard error).
[[nodiscard]] OSStatus OComboBoxFinalize(toolkit::View* combo, bool save);

// The history under key in a preference file's root (strings only, in order; other
// elements are skipped). A new empty array when root is not a dictionary or the key is
// missing or not an array. Returns a new reference.
cf::Ref<cf::MutableArray> CopyInputHistory(const cf::Object* root, std::string_view key);
// Puts text first in history unless it is empty or equals an entry of history or of
// listed; then drops entries from the end while limit (above 0) is exceeded. True when
// history changed.
bool RecordInputHistory(cf::MutableArray* history, std::string_view text,
                        const std::vector<std::string>& listed, std::int32_t limit);
