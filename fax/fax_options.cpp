/*
 * Converts the fax options dictionary to the plain values of the setup dialog and back, and
 * measures dialing strings against their limit. Reading goes through small typed helpers that turn
 * a missing or mistyped entry into a default. The two directions are not mirror images: a stored
 * sending moment is reduced to a time of day when read, and a new moment is worked out from the
 * current time when written. The prefix and credit-card boxes have no entries of their own; their
 * state follows from whether a text is stored.
 */
#include "fax/fax_options.h"

#include "shell/local_time.h"

namespace {

bool BooleanOr(const cf::Dictionary* options, const char* key, bool fallback) {
  const auto* value = options ? options->get<cf::Boolean>(key) : nullptr;
  return value ? value->value() : fallback;
}

std::int32_t LongOr(const cf::Dictionary* options, const char* key, std::int32_t fallback) {
  // Two things can fail here, the entry and its conversion: a number that yields no 32-bit value
  // gives the fallback just as a missing one does.
  const auto* value = options ? options->get<cf::Number>(key) : nullptr;
  const auto n = value ? value->int32Value() : std::nullopt;
  return n ? *n : fallback;
}

std::string TextOr(const cf::Dictionary* options, const char* key) {
  const auto* value = options ? options->get<cf::String>(key) : nullptr;
  return value ? value->str() : std::string();
}

void SetText(cf::MutableDictionary* options, const char* key, const std::string& text) {
  options->set(key, cf::String::Create(text).get());
}

}  // namespace

// The fallbacks repeat the member defaults of FaxSetupValues, so a null dictionary gives a value
// equal to FaxSetupValues{}. Change a default in both places.
FaxSetupValues ReadFaxOptions(const cf::Dictionary* options) {
  FaxSetupValues v;
  v.confirmationSheet = BooleanOr(options, kFaxPrintConfirmationSheetProperty, true);
  v.sendSpeed = LongOr(options, kFaxSendSpeedProperty, 4);
  v.resolution = LongOr(options, kFaxResolutionProperty, 2);
  const auto* sendTime = options ? options->get<cf::Number>(kFaxSendTimeProperty) : nullptr;
  const auto moment = sendTime ? sendTime->int64Value() : std::nullopt;
  // The mere presence of a readable time means "later"; there is no separate flag in the
  // dictionary.
  if (moment) {
    v.sendLater = true;
    // A moment the calendar cannot hold still means "later", at midnight.
    (void)TimeOfDayOfLocalTime(*moment, &v.sendHour, &v.sendMinute, &v.sendSecond);
  }
  v.prefix = TextOr(options, kFaxDialingPrefixProperty);
  // A text typed while its box was off is removed by WriteFaxOptions, so it does not come back
  // here as an unticked value.
  v.prefixOn = !v.prefix.empty();
  v.creditCard = TextOr(options, kFaxCreditCardProperty);
  v.creditCardOn = !v.creditCard.empty();
  v.coverSheet = BooleanOr(options, kFaxPrintCoverSheetProperty, false);
  v.notes = TextOr(options, kFaxCoverSheetNotesProperty);
  v.promptDuplicate = BooleanOr(options, kFaxPromptDuplicateProperty, true);
  v.promptRemove = BooleanOr(options, kFaxPromptRemoveProperty, true);
  return v;
}

// Updates the dictionary in place. Each optional value has a branch that removes its key, since an
// entry left from an earlier setup would otherwise be read back as if chosen again.
void WriteFaxOptions(const FaxSetupValues& values, std::time_t now, const std::string& notesLabel,
                     cf::MutableDictionary* options) {
  if (!options) return;
  options->set(kFaxPrintConfirmationSheetProperty, cf::Boolean::Get(values.confirmationSheet));
  options->set(kFaxSendSpeedProperty,
               cf::Number::CreateInteger(values.sendSpeed, cf::kCFNumberLongType).get());
  options->set(kFaxResolutionProperty,
               cf::Number::CreateInteger(values.resolution, cf::kCFNumberLongType).get());
  if (values.sendLater) {
    // The next time the clock shows the chosen time: today, or tomorrow once it passed.
    const std::int64_t at =
        LocalTimeForNextTimeOfDay(now, values.sendHour, values.sendMinute, values.sendSecond);
    // Written with 64 bits to match the int64Value() that ReadFaxOptions asks for.
    options->set(kFaxSendTimeProperty,
                 cf::Number::CreateInteger(at, cf::kCFNumberSInt64Type).get());
  } else {
    options->remove(kFaxSendTimeProperty);
  }
  if (values.prefixOn && !values.prefix.empty())
    SetText(options, kFaxDialingPrefixProperty, values.prefix);
  else
    options->remove(kFaxDialingPrefixProperty);
  if (values.creditCardOn && !values.creditCard.empty())
    SetText(options, kFaxCreditCardProperty, values.creditCard);
  else
    options->remove(kFaxCreditCardProperty);
  options->set(kFaxPrintCoverSheetProperty, cf::Boolean::Get(values.coverSheet));
  // Notes the user emptied are gone, not brought back from an earlier setup.
  if (values.notes.empty()) {
    options->remove(kFaxCoverSheetNotesProperty);
    options->remove(kFaxCoverLocalizedNotesLabel);
  } else {
    SetText(options, kFaxCoverSheetNotesProperty, values.notes);
    // The label is stored and removed together with the notes, so neither is left without the
    // other.
    SetText(options, kFaxCoverLocalizedNotesLabel, notesLabel);
  }
  options->set(kFaxPromptDuplicateProperty, cf::Boolean::Get(values.promptDuplicate));
  options->set(kFaxPromptRemoveProperty, cf::Boolean::Get(values.promptRemove));
}

// Counts the bytes that start a UTF-8 character and skips continuation bytes, which have the form
// 10xxxxxx. For "é", the bytes C3 A9, C3 masks to C0 and counts while A9 masks to 80 and does not,
// giving 1.
std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

bool ExceedsDialingLimit(const FaxRecipient* recipient, std::size_t prefixLength,
                         std::size_t creditCardLength) {
  if (!recipient) return false;
  // Only the characters that are dialed count, so punctuation outside the dialing set does not use
  // up the limit. With a prefix of 4 and a card of 16, a number of 30 dialing characters makes 50
  // and still fits; 31 makes 51 and exceeds it.
  const cf::Ref<cf::String> dialing = CopyDialingStringFromFaxNumber(recipient->faxNumber());
  const std::size_t length = dialing ? dialing->view().size() : 0;
  return length + prefixLength + creditCardLength > kFaxMaxDialingCharacters;
}

std::vector<FaxRecipient*> FindMaxCharacters(const FaxRecipientList& list, std::size_t prefixLength,
                                             std::size_t creditCardLength) {
  // The pointers are not retained: removing a recipient from the list can delete it and leave its
  // entry here dangling.
  std::vector<FaxRecipient*> over;
  for (long i = 0; i < list.count(); ++i)
    if (ExceedsDialingLimit(list.recipientAtIndex(i), prefixLength, creditCardLength))
      over.push_back(list.recipientAtIndex(i));
  return over;
}
