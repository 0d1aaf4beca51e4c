// The fax preferences dialog: whether the recipient list asks before it takes a duplicate
// recipient and before it removes recipients.
#pragma once

#include <cstdint>

#include "platform/cf/bundle.h"
#include "platform/toolkit/types.h"

inline constexpr char kFaxLayout[] = "LANFAX";
inline constexpr char kFaxPreferencesWindow[] = "Preferences";
inline constexpr OSType kFaxPreferencesSignature = FourCC("LFpf");
inline constexpr std::int32_t kFaxPrefsGroupID = 1;
inline constexpr std::int32_t kFaxPrefsDuplicateID = 2;
inline constexpr std::int32_t kFaxPrefsRemoveID = 3;
inline constexpr std::int32_t kFaxPrefsHelpID = 4;
inline constexpr std::int32_t kFaxPrefsCancelID = 5;
inline constexpr std::int32_t kFaxPrefsOKID = 6;
// The help page of the recipient dialogs and the preferences.
inline constexpr char kFaxRecipientsHelpPage[] = "How_to/m_ht_Manage_Fax_Recipients.htm";

// Runs the dialog on the two values (1 on, 0 off), written back only after OK. Returns 1
// after OK, 2 after Cancel (or a user who broke off), 0 when the window cannot be
// loaded or an argument is null.
std::int16_t RunModalFaxPreferencesDialog(const cf::Bundle* bundle, std::int32_t* promptDuplicate,
                                          std::int32_t* promptRemove);
