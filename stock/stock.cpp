/*
 * Moves a paper stock between its in-memory record and the dictionary form used in a print ticket,
 * and compares, copies and resets such records. When a form is read, the size, type and coated
 * sides decide whether the entries that depend on them are read at all. Width and length are tied
 * to the size by the three dimension setters, and both assignment and DefaultStock go through
 * setSize, so old dimensions do not outlive a change of size. Strings are held by shared
 * reference, and new records start on one common empty string.
 */
#include "stock/stock.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace {

// One empty string shared by every fresh record; it lives for the whole process.
const cf::String* EmptyString() {
  // The leaked reference is never released, so records destroyed late during process exit can
  // still refer to this string.
  static const cf::String* const empty = cf::String::Create("").leak();
  return empty;
}

// Gives each field a reference of its own, so letting go of a field never uses up the one
// EmptyString holds.
cf::Ref<const cf::String> Empty() {
  return cf::Ref<const cf::String>::Retained(EmptyString());
}

bool IsASCII(std::string_view text) {
  // The bytes must be unsigned: where plain char is signed, UTF-8 bytes from 0x80 up would be
  // negative and pass as ASCII.
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

char FoldASCII(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Reads a 32-bit number entry into field; anything else leaves the field alone.
bool ReadNumber(const cf::Dictionary* form, std::string_view key, std::int32_t* field) {
  return GetCFIndexFromCFDictionary(form, key, field);
}

// Takes a string entry as it stands; an entry of another kind is ignored.
void ReadString(const cf::Dictionary* form, std::string_view key,
                cf::Ref<const cf::String>& field) {
  if (auto text = form->get<cf::String>(key)) field = cf::Ref<const cf::String>::Retained(text);
}

void WriteNumber(cf::MutableDictionary* form, std::string_view key, std::int32_t value) {
  CFDictionarySetNumber(form, key, &value, cf::kCFNumberSInt32Type);
}

// An unset number leaves no entry, and the form constructor turns a missing entry back into an
// unset field.
void WriteNumberIfSet(cf::MutableDictionary* form, std::string_view key, std::int32_t value) {
  if (value != kUnsetValue) WriteNumber(form, key, value);
}

void WriteStringIfNotEmpty(cf::MutableDictionary* form, std::string_view key,
                           const cf::String* text) {
  if (text && !text->empty()) form->set(key, text);
}

}  // namespace

// Tries the cheap tests first: same object or same bytes, then a plain ASCII comparison, and ICU
// only when either text has a non-ASCII byte. Both must be ASCII for the short way, since
// "STRASSE" alone is ASCII yet matches "straße".
bool StringsEqualIgnoringCase(const cf::String* a, const cf::String* b) {
  if (!a || !b) return false;
  if (a == b || a->str() == b->str()) return true;
  const std::string_view x = a->view(), y = b->view();
  if (IsASCII(x) && IsASCII(y)) {
    // Folding ASCII letters never changes the length, so different lengths settle the answer here.
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (FoldASCII(x[i]) != FoldASCII(y[i])) return false;
    return true;
  }
  // Full case folding, so that for example "STRASSE" and "straße" match.
  icu::UnicodeString ux = icu::UnicodeString::fromUTF8(icu::StringPiece(x.data(), x.size()));
  icu::UnicodeString uy = icu::UnicodeString::fromUTF8(icu::StringPiece(y.data(), y.size()));
  return ux.foldCase(U_FOLD_CASE_DEFAULT) == uy.foldCase(U_FOLD_CASE_DEFAULT);
}

// Every string needs a value from the start, because a null string would make a record unequal
// even to its own copy.
Stock::Stock()
    : customType_(Empty()),
      customColor_(Empty()),
      description_(Empty()),
      customName_(Empty()),
      comment_(Empty()) {}

Stock::Stock(const cf::Dictionary* form) : Stock() {
  // Undoes the white that the default constructor sets. asTicket writes no entry for an unset
  // colour, so without this line such a stock would come back from its ticket as white.
  color_ = kUnsetValue;
  if (!form) return;

  // Dimensions count only beside size 75. A form with Size 1 and Width 500 gives size 1 and leaves
  // the width unset.
  if (ReadNumber(form, kStockSizeKey, &size_) && size_ == kCustomPageSize) {
    ReadNumber(form, kStockWidthKey, &width_);
    ReadNumber(form, kStockLengthKey, &length_);
  }
  ReadNumber(form, kStockTypeKey, &type_);
  ReadString(form, kStockCustomTypeKey, customType_);
  // Only tab and ordered stock repeat in sets.
  if (type_ == kPreCutTabStockType || type_ == kOrderedStockType)
    ReadNumber(form, kStockModulusKey, &modulus_);
  ReadNumber(form, kStockColorKey, &color_);
  ReadString(form, kStockCustomColorKey, customColor_);
  ReadNumber(form, kStockWeightKey, &weight_);
  ReadNumber(form, kStockPunchedKey, &punched_);
  ReadString(form, kStockDescriptionKey, description_);
  // A coating kind means nothing without the coated sides.
  if (ReadNumber(form, kStockSidesCoatedKey, &sidesCoated_))
    ReadNumber(form, kStockCoatingTypeKey, &coatingType_);
  ReadNumber(form, kStockFinishKey, &finish_);
  ReadNumber(form, kStockGrainKey, &grain_);
  ReadString(form, kStockCustomNameKey, customName_);
  if (auto flag = form->get<cf::Boolean>(kStockCustomNameOnlyKey)) customNameOnly_ = flag->value();
  ReadString(form, kStockCommentKey, comment_);
  ReadNumber(form, kStockSourceKey, &source_);
}

Stock::Stock(const Stock& other) = default;

Stock::~Stock() = default;

Stock& Stock::operator=(const Stock& other) {
  if (this == &other) return *this;
  // The size goes first. With a source of size 75 the old width and length survive this call, and
  // the next two overwrite them, with unset values too; with any other size they are cleared at
  // once.
  setSize(other.size_);
  setWidth(other.width_);
  setLength(other.length_);
  color_ = other.color_;
  customColor_ = other.customColor_;
  type_ = other.type_;
  customType_ = other.customType_;
  modulus_ = other.modulus_;
  weight_ = other.weight_;
  punched_ = other.punched_;
  description_ = other.description_;
  sidesCoated_ = other.sidesCoated_;
  coatingType_ = other.coatingType_;
  finish_ = other.finish_;
  grain_ = other.grain_;
  customName_ = other.customName_;
  customNameOnly_ = other.customNameOnly_;
  comment_ = other.comment_;
  source_ = other.source_;
  return *this;
}

bool Stock::operator==(const Stock& other) const {
  return size_ == other.size_ && width_ == other.width_ && length_ == other.length_ &&
         type_ == other.type_ && color_ == other.color_ && modulus_ == other.modulus_ &&
         punched_ == other.punched_ && weight_ == other.weight_ &&
         sidesCoated_ == other.sidesCoated_ && coatingType_ == other.coatingType_ &&
         finish_ == other.finish_ && grain_ == other.grain_ && source_ == other.source_ &&
         customNameOnly_ == other.customNameOnly_ &&
         StringsEqualIgnoringCase(customType_.get(), other.customType_.get()) &&
         StringsEqualIgnoringCase(customColor_.get(), other.customColor_.get()) &&
         StringsEqualIgnoringCase(description_.get(), other.description_.get()) &&
         StringsEqualIgnoringCase(customName_.get(), other.customName_.get()) &&
         StringsEqualIgnoringCase(comment_.get(), other.comment_.get());
}

// Together with setWidth and setLength this keeps the rule that a set width or length implies size
// 75. After setWidth(600) the size is 75; setSize(1) then leaves size 1 and both dimensions unset.
void Stock::setSize(std::int32_t size) {
  size_ = size;
  if (size != kCustomPageSize) {
    width_ = kUnsetValue;
    length_ = kUnsetValue;
  }
}

// Unsetting the width does not touch the size, so a custom-size stock stays at 75 while it has no
// width.
void Stock::setWidth(std::int32_t width) {
  width_ = width;
  if (width != kUnsetValue) size_ = kCustomPageSize;
}

void Stock::setLength(std::int32_t length) {
  length_ = length;
  if (length != kUnsetValue) size_ = kCustomPageSize;
}

void Stock::Assign(cf::Ref<const cf::String>& field, const cf::String* text) {
  // Compares the pointers, not the text: an equal string in another object still replaces the one
  // held.
  if (field.get() != text) field = cf::Ref<const cf::String>::Retained(text);
}

void Stock::AssignText(cf::Ref<const cf::String>& field, std::string_view utf8) {
  if (auto text = cf::String::Create(utf8)) field = std::move(text);
}

cf::Ref<cf::MutableDictionary> Stock::asTicket() const {
  auto form = cf::MutableDictionary::Create();
  if (!form) return nullptr;
  cf::MutableDictionary* d = form.get();
  if (size_ != kUnsetValue) {
    WriteNumber(d, kStockSizeKey, size_);
    // A custom size always carries both dimensions, set or not.
    if (size_ == kCustomPageSize) {
      WriteNumber(d, kStockWidthKey, width_);
      WriteNumber(d, kStockLengthKey, length_);
    }
  }
  WriteNumberIfSet(d, kStockTypeKey, type_);
  WriteStringIfNotEmpty(d, kStockCustomTypeKey, customType_.get());
  WriteNumberIfSet(d, kStockModulusKey, modulus_);
  WriteNumberIfSet(d, kStockColorKey, color_);
  WriteStringIfNotEmpty(d, kStockCustomColorKey, customColor_.get());
  WriteNumberIfSet(d, kStockWeightKey, weight_);
  WriteNumberIfSet(d, kStockPunchedKey, punched_);
  WriteStringIfNotEmpty(d, kStockDescriptionKey, description_.get());
  // Mirrors the form constructor, which reads the coating only after the coated sides. The default
  // coatingType of 1 therefore does not appear in the ticket of an uncoated stock.
  if (sidesCoated_ != kUnsetValue) {
    WriteNumber(d, kStockSidesCoatedKey, sidesCoated_);
    WriteNumber(d, kStockCoatingTypeKey, coatingType_);
  }
  WriteNumberIfSet(d, kStockFinishKey, finish_);
  WriteNumberIfSet(d, kStockGrainKey, grain_);
  WriteStringIfNotEmpty(d, kStockCustomNameKey, customName_.get());
  // False is left out, since a record read from a form without this entry starts at false.
  if (customNameOnly_) d->set(kStockCustomNameOnlyKey, cf::kCFBooleanTrue);
  WriteStringIfNotEmpty(d, kStockCommentKey, comment_.get());
  WriteNumberIfSet(d, kStockSourceKey, source_);
  return form;
}

// Width and length need no lines of their own here, because setSize clears them for any size but
// 75.
void DefaultStock(Stock& stock, JobContext context) {
  if (context == kJobContextJob) {
    stock.setSize(kLetterPageSize);
    stock.setColor(kWhiteStockColor);
    stock.setType(kStandardStockType);
  } else {
    stock.setSize(kUnsetValue);
    stock.setColor(kUnsetValue);
    stock.setType(kUnsetValue);
  }
  stock.setPunched(kUnsetValue);
  stock.setWeight(kUnsetValue);
  stock.setModulus(kUnsetValue);
  stock.setSidesCoated(kUnsetValue);
  // Passing the shared string selects the pointer setters, which only take a reference; a ""
  // literal would go through the text setters and create a new string each time.
  stock.setCustomType(EmptyString());
  stock.setCustomColor(EmptyString());
  stock.setDescription(EmptyString());
  stock.setCustomName(EmptyString());
  stock.setCustomNameOnly(false);
}
