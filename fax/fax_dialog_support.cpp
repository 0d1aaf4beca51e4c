/*
 * These helpers let a fax dialog fill its window without checking each step: a view that is not
 * found comes back as null, and the title and text setters take that null and do nothing. Texts
 * are looked up by key in one table, and the alert passes its header, message and buttons through
 * the same lookup. The two input limits hand a character set to one common limiter and differ only
 * in that set.
 */
#include "fax/fax_dialog_support.h"

#include "controls/input_limit.h"
#include "fax/fax_preferences.h"
#include "fax/fax_recipient.h"
#include "fax/fax_text.h"
#include "platform/cf/character_set.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"

OSStatus LoadFaxWindow(const cf::Bundle* bundle, const char* name, toolkit::Window** window) {
  if (!bundle || !window || !name) return paramErr;
  return LoadWindowFromLayout(bundle, kFaxLayout, name, window);
}

// Null covers both a missing window and an identifier the window does not have, so callers need a
// single check.
toolkit::View* FindFaxView(toolkit::Window* window, OSType signature, std::int32_t id) {
  toolkit::View* view = nullptr;
  return window && toolkit::FindViewByID(window, {signature, id}, &view) == noErr ? view : nullptr;
}

void SetFaxTitle(const cf::Bundle* bundle, const char* key, toolkit::View* view) {
  if (view) view->setTitle(FaxText(bundle, key));
}

void SetFaxStaticText(const cf::Bundle* bundle, const char* key, toolkit::View* view,
                      std::initializer_list<cf::FormatArg> args) {
  if (!view) return;
  view->setText(FormatFaxText(bundle, key, args));
  view->redraw();
}

int FaxAlert(const cf::Bundle* bundle, const char* headerKey, const char* messageKey,
             std::initializer_list<cf::FormatArg> args, const char* defaultKey,
             const char* otherKey) {
  // hit starts at 0 and an alert that fails to run also gives 0, so callers should act on the
  // button values they expect and treat 0 as no choice.
  int hit = 0;
  const std::string defaultButton = defaultKey ? FaxText(bundle, defaultKey) : std::string();
  const std::string otherButton = otherKey ? FaxText(bundle, otherKey) : std::string();
  if (toolkit::RunStandardAlert(toolkit::AlertType::kCaution, FaxText(bundle, headerKey),
                                FormatFaxText(bundle, messageKey, args), defaultButton, "",
                                otherButton, &hit) != noErr)
    return 0;
  return hit;
}

void FaxNotice(const cf::Bundle* bundle, const char* headerKey, const char* messageKey,
               std::initializer_list<cf::FormatArg> args) {
  (void)FaxAlert(bundle, headerKey, messageKey, args, nullptr, nullptr);
}

void LimitToDialingCharacters(toolkit::View* field, std::int32_t maximum) {
  // Made on the first call and held for the process, so the bare pointer given to the limiter
  // outlives every field that uses it.
  static const cf::Ref<cf::CharacterSet> dialing =
      cf::CharacterSet::CreateWithCharactersInString(kFaxDialingCharacters);
  LimitInputLengthAndCharacters(field, 1, maximum, dialing.get());
}

void LimitToDigits(toolkit::View* field, std::int32_t maximum) {
  static const cf::Ref<cf::CharacterSet> digits = cf::CharacterSet::CreateDecimalDigits();
  LimitInputLengthAndCharacters(field, 1, maximum, digits.get());
}
