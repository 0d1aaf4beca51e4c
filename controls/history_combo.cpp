/*
 * Gives a combo box a value side and a memory: fixed items that stand for numbers, input limits,
 * and earlier entries kept in a preferences file. Initialisation builds a heap context, hangs it
 * on the view as a property and fills the list, first from the setting map and then from the
 * history. Setting and copying a value look that context up and translate between text and numbers
 * through its two dictionaries, so they need initialisation first. Finalising can save the current
 * text and then frees the context; disposing of the view frees it without saving.
 */
#include "controls/history_combo.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

#include "controls/input_limit.h"
#include "platform/cf/character_set.h"
#include "platform/cf/locale.h"
#include "platform/toolkit/events.h"
#include "vocabulary/localization.h"
#include "watermark/user_preferences.h"

using toolkit::View;

struct OComboBoxContext {
  // The options, with what they point at held.
  std::int32_t kind = kOComboBoxKindText;
  cf::Ref<cf::Object> bundle;
  const SettingMap* map = nullptr;
  cf::Ref<cf::Object> historyKey;
  std::int32_t historyLimit = 0, minLength = 0, maxLength = 0;
  cf::Ref<cf::Object> allowedCharacters;
  std::int32_t minValue = 0, maxValue = 0;

  cf::Ref<cf::MutableArray> history;  // the whole history as read, most recent first
  cf::Locale locale;
  // Null when ICU cannot make one for the locale; FormatNumber() then falls back to the number's
  // own description.
  std::unique_ptr<icu::NumberFormat> formatter;
  // Stays null when the options name no characters, neither as a string nor as a set.
  cf::Ref<cf::CharacterSet> allowed;
  // The two directions of the setting map: item text to its number, and the number in decimal, as
  // ValueKey() writes it, to the item text.
  cf::Ref<cf::MutableDictionary> textToValue, valueToText;
  toolkit::EventHandlerRef disposeHandler = 0;

  // Null when no key was given or it is not a string, which turns reading and saving of the
  // history off.
  const cf::String* key() const { return cf::Cast<cf::String>(historyKey.get()); }
};

namespace {

OSStatus ContextOf(const View* combo, OComboBoxContext** context) {
  *context = nullptr;
  return combo->getPropertyValue(kOComboBoxCreator, kOComboBoxContextTag, context);
}

// The sole place that deletes a context. The handler and the property go first, so the view keeps
// nothing that leads to freed memory.
void Detach(View* combo, OComboBoxContext* context) {
  (void)toolkit::RemoveEventHandler(context->disposeHandler);
  (void)combo->removeProperty(kOComboBoxCreator, kOComboBoxContextTag);
  delete context;
}

// A combo box that goes without being finalised takes its context along.
OSStatus DisposeContext(toolkit::EventHandlerCallRef, toolkit::Event* event, void*) {
  OComboBoxContext* context = nullptr;
  if (event->control && ContextOf(event->control, &context) == noErr && context)
    Detach(event->control, context);
  // Reported as not handled so that the disposal of the control carries on as usual.
  return toolkit::eventNotHandledErr;
}

// Integers take the 64-bit path, because a double cannot hold every integer beyond 2 to the 53rd.
// The locale decides on grouping: 1234567 becomes 1,234,567 in US English. A number that converts
// neither way gives an empty string.
std::string FormatNumber(const OComboBoxContext& context, const cf::Number& number) {
  icu::UnicodeString text;
  if (!context.formatter) return number.description();
  if (auto whole = number.int64Value(); whole && !number.isFloat()) {
    context.formatter->format(static_cast<int64_t>(*whole), text);
  } else if (auto real = number.doubleValue()) {
    context.formatter->format(*real, text);
  }
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

// Dictionary keys are strings here, so a value is looked up by its plain decimal form, such as -1,
// independent of the locale.
std::string ValueKey(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace

// Builds a new array, so changing it leaves root alone. A root that is no dictionary or a missing
// key gives an empty array, and items that are not strings are dropped. Callers depend on that
// when they use an entry's cast without testing it.
cf::Ref<cf::MutableArray> CopyInputHistory(const cf::Object* root, std::string_view key) {
  auto history = cf::MutableArray::Create();
  const cf::Dictionary* dict = cf::Cast<cf::Dictionary>(root);
  const cf::Array* stored = dict ? dict->get<cf::Array>(key) : nullptr;
  if (!stored) return history;
  for (const auto& item : *stored)
    if (auto text = cf::Cast<cf::String>(item.get()))
      history->append(cf::String::Create(text->view()).get());
  return history;
}

// Returns true only if the history changed. Text that is empty, listed or already remembered is
// left alone, so a repeated entry keeps its place and does not move to the front. With a limit of
// 3, adding d to c, b, a gives d, c, b; a limit of zero or less means no trimming.
bool RecordInputHistory(cf::MutableArray* history, std::string_view text,
                        const std::vector<std::string>& listed, std::int32_t limit) {
  if (!history || text.empty()) return false;
  for (const std::string& entry : listed)
    if (entry == text) return false;
  for (const auto& item : *history)
    if (auto entry = cf::Cast<cf::String>(item.get()); entry && entry->view() == text) return false;
  auto made = cf::String::Create(text);
  if (!made) return false;
  history->insert(0, made.get());
  while (limit > 0 && history->count() > limit) history->remove(history->count() - 1);
  return true;
}

OSStatus OComboBoxInitializeWithMapAndHistory(View* combo, const OComboBoxOptions* options) {
  if (!combo || !options) return noErr;
  OComboBoxContext* old = nullptr;
  // A second initialisation replaces the first: the old context and its handler go before new ones
  // are attached.
  if (ContextOf(combo, &old) == noErr && old) Detach(combo, old);

  auto context = std::make_unique<OComboBoxContext>();
  context->kind = options->kind;
  // The context takes its own references to the bundle, the key and the allowed characters, so the
  // caller may release its own after this call. The casts only remove const, which the reference
  // type does not carry.
  context->bundle = cf::Ref<cf::Object>::Retained(const_cast<cf::Bundle*>(options->bundle));
  context->map = options->map;
  context->historyKey = cf::Ref<cf::Object>::Retained(const_cast<cf::String*>(options->historyKey));
  context->historyLimit = options->historyLimit;
  context->minLength = options->minLength;
  context->maxLength = options->maxLength;
  context->allowedCharacters =
      cf::Ref<cf::Object>::Retained(const_cast<cf::Object*>(options->allowedCharacters));
  context->minValue = options->minValue;
  context->maxValue = options->maxValue;
  context->history = cf::MutableArray::Create();
  context->locale = cf::CurrentLocale();
  UErrorCode status = U_ZERO_ERROR;
  context->formatter.reset(
      icu::NumberFormat::createInstance(icu::Locale(context->locale.identifier.c_str()), status));
  if (U_FAILURE(status)) context->formatter.reset();
  context->textToValue = cf::MutableDictionary::Create();
  context->valueToText = cf::MutableDictionary::Create();
  // Ownership passes from the smart pointer to the view's property; from here on Detach() is what
  // frees the context.
  OComboBoxContext* ctx = context.release();
  combo->setPropertyValue(kOComboBoxCreator, kOComboBoxContextTag, ctx);
  (void)toolkit::InstallEventHandler(combo, DisposeContext,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlDispose}},
                                     nullptr, &ctx->disposeHandler);

  OSStatus result = noErr;
  const auto* bundle = cf::Cast<cf::Bundle>(ctx->bundle.get());
  if (bundle && ctx->map) {
    // The table ends at a row with a null key. A row with the key "-" yields neither an item nor a
    // value. For a row with value 2 shown as Draft, textToValue maps Draft to 2 and valueToText
    // maps the key 2 to Draft.
    for (const SettingMap* row = ctx->map; row->key; ++row) {
      if (std::string_view(row->key) == "-") continue;
      const std::string text = LocalizedText(bundle, row->key);
      auto number = cf::Number::CreateInteger(row->value, cf::kCFNumberCFIndexType);
      ctx->textToValue->set(text, number.get());
      ctx->valueToText->set(ValueKey(row->value), cf::String::Create(text).get());
      result = combo->appendItem(text);
      if (result != noErr) break;
    }
  }

  // The allowed characters may come as a string listing them or as a ready set. This has to be
  // settled before the limits are installed, and the same set filters the history below.
  if (auto* text = cf::Cast<cf::String>(ctx->allowedCharacters.get())) {
    ctx->allowed = cf::CharacterSet::CreateWithCharactersInString(text->view());
  } else if (auto* set = cf::Cast<cf::CharacterSet>(ctx->allowedCharacters.get())) {
    ctx->allowed = cf::Ref<cf::CharacterSet>::Retained(const_cast<cf::CharacterSet*>(set));
  }
  LimitInputLengthAndCharacters(combo, ctx->minLength, ctx->maxLength, ctx->allowed.get());

  if (const cf::String* key = ctx->key()) {
    auto file = cf::String::Create(kInputHistoryFile);
    auto prefs = CopyUserPreferences(file.get());
    // Keeps the whole stored history, including entries the loop skips, because
    // OComboBoxFinalize() compares the new text with all of them.
    ctx->history = CopyInputHistory(prefs.get(), key->view());
    // Entries that break this field's limits stay remembered but are not offered.
    for (const auto& item : *ctx->history) {
      const std::string_view entry = cf::Cast<cf::String>(item.get())->view();
      if (!TextFitsLimits(entry, ctx->minLength, ctx->maxLength, ctx->allowed.get())) continue;
      result = combo->appendItem(entry);
      if (result != noErr) break;
    }
  }
  return result;
}

// A string is shown as it is. An integer that belongs to a fixed item shows that item's text, and
// other numbers are formatted for the locale; a floating-point 2.0 is formatted even if an item
// stands for 2. A value of another type leaves the text as it was.
OSStatus OComboBoxSetValue(View* combo, const cf::Object* value) {
  if (!combo || !value) return paramErr;
  OComboBoxContext* ctx = nullptr;
  if (OSStatus err = ContextOf(combo, &ctx)) return err;
  if (auto* text = cf::Cast<cf::String>(value)) {
    combo->setText(text->view());
  } else if (auto* number = cf::Cast<cf::Number>(value)) {
    const auto whole = number->int64Value();
    const cf::String* fixed =
        whole && !number->isFloat() ? ctx->valueToText->get<cf::String>(ValueKey(*whole)) : nullptr;
    combo->setText(fixed ? fixed->str() : FormatNumber(*ctx, *number));
  }
  combo->redraw();
  return noErr;
}

OSStatus OComboBoxCopyValue(View* combo, cf::Ref<cf::Object>* value) {
  if (!combo || !value) return paramErr;
  *value = nullptr;
  OComboBoxContext* ctx = nullptr;
  if (OSStatus err = ContextOf(combo, &ctx)) return err;
  const std::string& text = combo->text();
  if (text.empty()) return kOComboBoxEmptyErr;
  // Fixed items come first, so typing an item's exact text gives its number, even in a field of
  // the text kind.
  if (const cf::Object* fixed = ctx->textToValue->get(text)) {
    *value = cf::Ref<cf::Object>::Retained(const_cast<cf::Object*>(fixed));
  } else if (ctx->kind == kOComboBoxKindText) {
    auto made = cf::String::Create(text);
    *value = made ? cf::Ref<cf::Object>(made) : cf::Ref<cf::Object>(cf::String::Create(""));
  }
  return noErr;
}

OSStatus OComboBoxFinalize(View* combo, bool save) {
  if (!combo) return paramErr;
  OComboBoxContext* ctx = nullptr;
  if (OSStatus err = ContextOf(combo, &ctx)) return err;
  const cf::String* key = ctx->key();
  // The text, and below it the key, are copied into strings for use while the file is updated.
  const std::string text = combo->text();
  if (save && key && !text.empty()) {
    // Everything the list offers counts, and so does everything remembered, offered or
    // not; the file is read again under the lock, so other fields' and other programs'
    // entries saved since stay as they are.
    std::vector<std::string> listed = combo->items();
    for (const auto& item : *ctx->history)
      listed.push_back(cf::Cast<cf::String>(item.get())->str());
    const std::string keyText = key->str();
    const std::int32_t limit = ctx->historyLimit;
    auto file = cf::String::Create(kInputHistoryFile);
    (void)UpdateUserPreferences(file.get(), [&](cf::MutableDictionary& root) {
      auto history = CopyInputHistory(&root, keyText);
      // When nothing is added the callback leaves before touching root. The limit applies to the
      // history just read from the file, not to the copy read at initialisation.
      if (!RecordInputHistory(history.get(), text, listed, limit))
        return cf::kDictionaryFileUnchanged;
      root.set(keyText, history.get());
      return noErr;
    });
  }
  // Done last, as key and ctx->history belong to the context, and done whether or not the save
  // succeeded.
  Detach(combo, ctx);
  return noErr;
}
