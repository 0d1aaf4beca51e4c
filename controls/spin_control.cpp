/*
 * Keeps a pair of arrows, an editable number field and optional slider, preview and mirror
 * controls on one value, held by the arrows as a scaled integer (8.50 with two decimals is 850).
 * The controls find each other through properties, and the arrows' link to their field must be set
 * before CreateSpinControl. Arrow clicks, slider moves and program changes go through
 * SetSpinControlValue, which writes the field. Typing runs the other way: SpinControlValidate
 * reads the field into the arrows and leaves the text alone, with a flag on the arrows telling
 * whether that text is valid.
 */
#include "controls/spin_control.h"

#include <cmath>
#include <string>

#include "platform/cf/character_set.h"
#include "platform/cf/decimal_text.h"
#include "platform/cf/locale.h"
#include "platform/toolkit/modal.h"
#include "vocabulary/localization.h"

using toolkit::Event;
using toolkit::View;

namespace {

// Marks a field whose spin handler is installed, so binding twice filters once.
constexpr OSType kSpinHandlerTag = FourCC("hndl");

bool Has(const View* view, OSType tag) {
  return view->getProperty(kSpinCreator, tag, nullptr) == noErr;
}

// The view with the signature of from and the number stored under tag, or null.
View* Related(const View* from, OSType tag) {
  std::int32_t number = 0;
  if (!from || !from->window() || from->getPropertyValue(kSpinCreator, tag, &number) != noErr)
    return nullptr;
  // Only the number is stored, so linked controls must share one signature and sit in the same
  // window.
  return from->window()->content()->findByID({from->controlID().signature, number});
}

int DecimalsOf(const View* arrows) {
  std::int32_t decimals = 0;
  if (arrows->getPropertyValue(kSpinCreator, kSpinDecimalsTag, &decimals) != noErr) return 0;
  return decimals;
}

void SetValid(View* arrows, bool valid) {
  // One byte wide, as SpinControlIsInputValid reads it; the two types must change together.
  const std::uint8_t flag = valid ? 1 : 0;
  arrows->setPropertyValue(kSpinCreator, kSpinValidTag, flag);
}

// The preview and the mirror follow every change, each drawn once.
void Refresh(View* arrows) {
  View* preview = nullptr;
  // The property holds a bare pointer that can outlive its view, so the view is checked before it
  // is drawn.
  if (arrows->getPropertyValue(kSpinCreator, kSpinRedrawTag, &preview) == noErr && preview &&
      toolkit::IsEventTargetAlive(preview))
    preview->redraw();
}
void Mirror(View* arrows) {
  if (View* other = Related(arrows, kSpinOtherTag)) {
    // Sets the other control directly instead of through SetSpinControlValue, so its own field is
    // not rewritten and two controls that mirror each other do not call back and forth.
    other->setValue(arrows->value());
    other->redraw();
  }
}

// The characters a spin field takes while the user types, for the locale now in force:
// built again only when the locale changes.
const cf::CharacterSet& AllowedCharacters() {
  static std::string forLocale;
  static cf::Ref<cf::CharacterSet> set;
  const cf::Locale& locale = cf::CurrentLocale();
  if (!set || forLocale != locale.identifier) {
    // ASCII digits and the hyphen are accepted in every locale, next to the locale's own digits,
    // separator and minus sign.
    std::string members = "0123456789-" + locale.decimalSeparator + locale.minusSign;
    for (const std::string& digit : locale.digits) members += digit;
    set = cf::CharacterSet::CreateWithCharactersInString(members);
    if (!set) set = cf::CharacterSet::CreateWithCharactersInString("0123456789.-");
    // Recorded after the fallback too, so a failed build is not repeated at each keystroke.
    forLocale = locale.identifier;
  }
  return *set;
}

bool AllEditingKeys(std::string_view text) {
  std::size_t at = 0;
  char32_t c = 0;
  while (at < text.size())
    if (!cf::NextCodePoint(text, &at, &c) || !cf::IsControlCharacter(c)) return false;
  return true;
}

}  // namespace

OSStatus CreateSpinControl(View* arrows) {
  if (!arrows) return paramErr;
  arrows->setActionProc(SpinControlArrowsActionProc);
  std::int32_t number = 0;
  // Without a linked field this returns the property's error, but the action procedure is already
  // set and the arrows still step.
  if (OSStatus err = arrows->getPropertyValue(kSpinCreator, kSpinEditTag, &number)) return err;
  View* field = Related(arrows, kSpinEditTag);
  if (!field) return toolkit::errUnknownControl;
  if (Has(field, kSpinHandlerTag)) return noErr;
  // The handler gets no user data: it reaches the arrows through the number the field stores under
  // kSpinArrowsTag, without which typing does not change them.
  const OSStatus err = toolkit::InstallEventHandler(
      field, SpinControlEventHandler,
      {{toolkit::kEventClassTextInput, toolkit::kEventTextInputUnicodeForKeyEvent},
       {toolkit::kEventClassControl, toolkit::kEventControlSetFocusPart}},
      nullptr, nullptr);
  // Marked only on success, so a failed installation can be tried again.
  if (err == noErr) field->setPropertyValue(kSpinCreator, kSpinHandlerTag, std::uint8_t{1});
  return err;
}

OSStatus DisposeSpinControl(View*) {
  return noErr;
}

OSStatus SetSpinControlValue(View* arrows, std::int32_t value) {
  if (!arrows) return paramErr;
  arrows->setValue(value);
  // With a maximum of 100, a value of 120 fails this comparison and the call ends before the
  // field, its valid flag and the mirror are touched.
  if (arrows->value() != value) {
    // Out of range: the control kept a clamped value, which nothing else shows.
    toolkit::SysBeep();
    return paramErr;
  }
  Refresh(arrows);
  if (View* field = Related(arrows, kSpinEditTag)) {
    auto number = CreateLocalizedCFStringFromNumberWithDecimals(value, DecimalsOf(arrows));
    std::string text = number ? number->str() : std::to_string(value);
    // The angle sign wins if both tags are set; SpinControlValidate strips the suffix in the same
    // order.
    if (Has(arrows, kSpinAngleTag)) {
      text += kSpinDegreeSign;
    } else if (Has(arrows, kSpinPercentTag)) {
      text += '%';
    }
    field->setText(text);
    field->redraw();
    // The field now shows the arrows' own number, so an earlier invalid entry no longer counts.
    SetValid(arrows, true);
  }
  Mirror(arrows);
  return noErr;
}

bool SpinControlIsInputValid(const View* arrows) {
  std::uint8_t valid = 0;
  return arrows && arrows->getPropertyValue(kSpinCreator, kSpinValidTag, &valid) == noErr &&
         valid != 0;
}

View* SpinControlGetRelatedArrows(const View* field) {
  return Related(field, kSpinArrowsTag);
}

bool SpinControlValidateInput(std::string_view utf8) {
  return AllEditingKeys(utf8) || AllowedCharacters().containsAll(utf8);
}

void SpinControlValidate(View* field) {
  View* arrows = SpinControlGetRelatedArrows(field);
  if (!arrows) return;
  std::string_view text = field->text();
  // The suffix the field was written with may still stand after the number.
  if (Has(arrows, kSpinAngleTag) && text.ends_with(kSpinDegreeSign)) {
    // sizeof includes the terminating NUL, so one less is the sign's length in UTF-8 bytes.
    text.remove_suffix(sizeof(kSpinDegreeSign) - 1);
  } else if (Has(arrows, kSpinPercentTag) && text.ends_with('%')) {
    text.remove_suffix(1);
  }
  // An empty field counts as 0, which is valid only if the arrows' range includes 0.
  std::int32_t parsed = 0;
  bool inRange = true;
  if (!text.empty()) {
    switch (cf::ParseScaledDecimal(text, DecimalsOf(arrows), cf::CurrentLocale(), &parsed)) {
      case cf::DecimalTextResult::kValue:
        break;
      case cf::DecimalTextResult::kOutOfRange:
        inRange = false;
        break;
      case cf::DecimalTextResult::kMalformed:
        // Text that is not a number leaves the arrows at their last value, and preview and mirror
        // are not updated.
        SetValid(arrows, false);
        return;
    }
  }
  arrows->setValue(parsed);
  // The arrows clamp what they are given, so reading the value back reveals a number outside their
  // range: 250 with a maximum of 100 reads back as 100 and is marked invalid. The text stays as
  // typed so the user can go on editing.
  SetValid(arrows, inRange && arrows->value() == parsed);
  Refresh(arrows);
  Mirror(arrows);
}

void SpinControlArrowsActionProc(View* arrows, toolkit::ControlPartCode part) {
  if (!arrows) return;
  // 64-bit arithmetic keeps value plus step from overflowing near the ends of the 32-bit range. An
  // increment of 0 or less steps by 1.
  const std::int64_t step = arrows->increment() > 0 ? arrows->increment() : 1;
  const std::int64_t value = arrows->value();
  // At a limit this stays equal to value, so after the beep the field is still rewritten with the
  // current number, replacing any invalid text.
  std::int64_t next = value;
  if (part == toolkit::kControlUpButtonPart) {
    if (value >= arrows->maximum()) {
      toolkit::SysBeep();
    } else {
      // The last step may be shorter: from 95 with step 10 and maximum 100, next is 100, not 105.
      next = std::min<std::int64_t>(value + step, arrows->maximum());
    }
  } else if (part == toolkit::kControlDownButtonPart) {
    if (value <= arrows->minimum()) {
      toolkit::SysBeep();
    } else {
      next = std::max<std::int64_t>(value - step, arrows->minimum());
    }
  } else {
    return;
  }
  (void)SetSpinControlValue(arrows, static_cast<std::int32_t>(next));
  // Waits one tick after each step, which limits how fast repeated calls can run the value up or
  // down.
  toolkit::WaitTicks(1);
}

void SpinSliderActionProc(View* slider, toolkit::ControlPartCode) {
  // The slider's value is passed on unchanged, so the slider must use the arrows' scale; a value
  // outside their range just beeps.
  if (View* arrows = Related(slider, kSpinArrowsTag))
    (void)SetSpinControlValue(arrows, slider->value());
}

OSStatus SpinControlTextInputEventHandler(toolkit::EventHandlerCallRef next, Event* event, void*) {
  View* field = event ? event->control : nullptr;
  if (!field || event->eventClass != toolkit::kEventClassTextInput)
    return toolkit::eventNotHandledErr;
  if (!SpinControlValidateInput(event->text)) {
    toolkit::SysBeep();
    // Reported as handled without calling the next handler, so the refused text never reaches the
    // field.
    return noErr;
  }
  const OSStatus status = toolkit::CallNextEventHandler(next, event);
  // Validation reads the field's text, so it must follow the next handler, which inserts the input
  // and may also destroy the field.
  if (status == noErr && toolkit::IsEventTargetAlive(field)) SpinControlValidate(field);
  return status;
}

OSStatus SpinControlEventHandler(toolkit::EventHandlerCallRef next, Event* event, void* userData) {
  if (!event) return toolkit::eventNotHandledErr;
  if (event->eventClass == toolkit::kEventClassControl &&
      event->kind == toolkit::kEventControlSetFocusPart) {
    // Gaining or losing the focus writes the number in its canonical form ("8.5" becomes
    // "8.50" with two digits).
    if (View* arrows = SpinControlGetRelatedArrows(event->control))
      (void)SetSpinControlValue(arrows, arrows->value());
    // Left unhandled so that the focus change itself goes on. Text that did not parse has by now
    // been replaced by the arrows' last number.
    return toolkit::eventNotHandledErr;
  }
  return SpinControlTextInputEventHandler(next, event, userData);
}
