// The paper stock record: size or custom size, type, colour, library attributes or tray,
// and its ticket form (the dictionary the printer driver reads).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cf/containers.h"
#include "shell/ticket_access.h"
#include "vocabulary/job_context.h"

// Values with a meaning of their own; every other value is a PPD choice-map value.
inline constexpr std::int32_t kLetterPageSize = 1;
inline constexpr std::int32_t kCustomPageSize = 75;  // width and length apply
inline constexpr std::int32_t kStandardStockType = 1;
inline constexpr std::int32_t kTransparencyStockType = 2;
inline constexpr std::int32_t kPreCutTabStockType = 4;  // modulus applies
inline constexpr std::int32_t kFullCutTabStockType = 5;
inline constexpr std::int32_t kOrderedStockType = 6;  // named by customType; modulus applies
inline constexpr std::int32_t kCustomStockType = 7;   // named by customType
inline constexpr std::int32_t kEnvelopeStockType = 8;
inline constexpr std::int32_t kWhiteStockColor = 1;
inline constexpr std::int32_t kClearStockColor = 6;
inline constexpr std::int32_t kCustomStockColor = 10;  // named by customColor
inline constexpr std::int32_t kStockSourcePostPrintInserter = 10;

// Keys of the ticket form.
inline constexpr char kStockSizeKey[] = "Size";
inline constexpr char kStockWidthKey[] = "Width";
inline constexpr char kStockLengthKey[] = "Length";
inline constexpr char kStockTypeKey[] = "Type";
inline constexpr char kStockCustomTypeKey[] = "CustomType";
inline constexpr char kStockModulusKey[] = "Modulus";
inline constexpr char kStockColorKey[] = "Color";
inline constexpr char kStockCustomColorKey[] = "CustomColor";
inline constexpr char kStockWeightKey[] = "Weight";
inline constexpr char kStockPunchedKey[] = "Punched";
inline constexpr char kStockDescriptionKey[] = "Description";
inline constexpr char kStockSidesCoatedKey[] = "SidesCoated";
inline constexpr char kStockCoatingTypeKey[] = "kCoatingType";
inline constexpr char kStockFinishKey[] = "Finish";
inline constexpr char kStockGrainKey[] = "kGrain";
inline constexpr char kStockCustomNameKey[] = "CustomName";
inline constexpr char kStockCustomNameOnlyKey[] = "CustomNameOnly";
inline constexpr char kStockCommentKey[] = "CustomComment";
inline constexpr char kStockSourceKey[] = "Source";
// The print-settings entry of the job-level stock.
inline constexpr char kJobLevelStockKey[] = "com.ombrel.print.JobLevelStock";

// Numbers are kUnsetValue when not set. Strings are shared references, never null in a
// well-formed record (the empty string means "none"); getters hand out borrowed strings.
class Stock {
 public:
  // A white stock: color 1, coatingType 1, every other number unset, strings empty.
  Stock();
  // Reads a ticket form (borrowed; null gives the defaults below). Unlike the default
  // constructor the colour stays unset unless the form gives one. Entries of the wrong
  // type leave their field at its default.
  explicit Stock(const cf::Dictionary* form);
  Stock(const Stock& other);
  // Copies field by field through the size, width and length setters, so a source with
  // a width or length becomes a custom-size stock.
  Stock& operator=(const Stock& other);
  virtual ~Stock();

  // All nineteen fields match; the five strings compare without regard to case (full
  // Unicode case folding). A null string on either side makes the stocks unequal.
  bool operator==(const Stock& other) const;

  std::int32_t size() const { return size_; }
  std::int32_t width() const { return width_; }
  std::int32_t length() const { return length_; }
  std::int32_t type() const { return type_; }
  const cf::String* customType() const { return customType_.get(); }
  std::int32_t color() const { return color_; }
  const cf::String* customColor() const { return customColor_.get(); }
  std::int32_t modulus() const { return modulus_; }
  std::int32_t punched() const { return punched_; }
  std::int32_t weight() const { return weight_; }
  const cf::String* description() const { return description_.get(); }
  std::int32_t sidesCoated() const { return sidesCoated_; }
  std::int32_t coatingType() const { return coatingType_; }
  std::int32_t finish() const { return finish_; }
  std::int32_t grain() const { return grain_; }
  const cf::String* customName() const { return customName_.get(); }
  bool customNameOnly() const { return customNameOnly_; }
  const cf::String* comment() const { return comment_.get(); }
  std::int32_t source() const { return source_; }

  // A size other than 75 clears width and length.
  void setSize(std::int32_t size);
  // A set width (or length) makes the stock a custom-size stock (size 75).
  void setWidth(std::int32_t width);
  void setLength(std::int32_t length);
  void setType(std::int32_t type) { type_ = type; }
  void setColor(std::int32_t color) { color_ = color; }
  void setModulus(std::int32_t modulus) { modulus_ = modulus; }
  void setWeight(std::int32_t weight) { weight_ = weight; }
  void setPunched(std::int32_t punched) { punched_ = punched; }
  void setSidesCoated(std::int32_t sidesCoated) { sidesCoated_ = sidesCoated; }
  void setCoatingType(std::int32_t coatingType) { coatingType_ = coatingType; }
  void setFinish(std::int32_t finish) { finish_ = finish; }
  void setGrain(std::int32_t grain) { grain_ = grain; }
  void setCustomNameOnly(bool customNameOnly) { customNameOnly_ = customNameOnly; }
  void setSource(std::int32_t source) { source_ = source; }

  // String setters keep their own reference to the string (borrowed from the caller);
  // giving the string already held changes nothing. The text forms make a new string;
  // text that is not valid UTF-8 is refused and the field keeps its string.
  void setCustomType(const cf::String* text) { Assign(customType_, text); }
  void setCustomColor(const cf::String* text) { Assign(customColor_, text); }
  void setDescription(const cf::String* text) { Assign(description_, text); }
  void setCustomName(const cf::String* text) { Assign(customName_, text); }
  void setComment(const cf::String* text) { Assign(comment_, text); }
  void setCustomType(std::string_view utf8) { AssignText(customType_, utf8); }
  void setCustomColor(std::string_view utf8) { AssignText(customColor_, utf8); }
  void setDescription(std::string_view utf8) { AssignText(description_, utf8); }
  void setCustomName(std::string_view utf8) { AssignText(customName_, utf8); }
  void setComment(std::string_view utf8) { AssignText(comment_, utf8); }

  // The ticket form: a new dictionary owned by the caller (null only when it cannot be
  // made). Holds only the entries of set numbers and non-empty strings.
  cf::Ref<cf::MutableDictionary> asTicket() const;

 private:
  static void Assign(cf::Ref<const cf::String>& field, const cf::String* text);
  static void AssignText(cf::Ref<const cf::String>& field, std::string_view utf8);

  std::int32_t size_ = kUnsetValue;
  std::int32_t width_ = kUnsetValue;
  std::int32_t length_ = kUnsetValue;
  std::int32_t type_ = kUnsetValue;
  cf::Ref<const cf::String> customType_;
  std::int32_t color_ = kWhiteStockColor;
  cf::Ref<const cf::String> customColor_;
  std::int32_t modulus_ = kUnsetValue;
  std::int32_t punched_ = kUnsetValue;
  std::int32_t weight_ = kUnsetValue;
  cf::Ref<const cf::String> description_;
  std::int32_t sidesCoated_ = kUnsetValue;
  std::int32_t coatingType_ = 1;
  std::int32_t finish_ = kUnsetValue;
  std::int32_t grain_ = kUnsetValue;
  cf::Ref<const cf::String> customName_;
  bool customNameOnly_ = false;
  cf::Ref<const cf::String> comment_;
  std::int32_t source_ = kUnsetValue;
};

// Resets a stock for a context: Letter, White and Standard for the job, unset (use the
// job setting) for a special page; clears punched, weight, modulus, sidesCoated, the
// custom type, colour, description and name. coatingType, finish, grain, comment and
// source are kept.
void DefaultStock(Stock& stock, JobContext context);

// True when two strings are equal without regard to case, by full Unicode case folding.
// Either being null gives false.
bool StringsEqualIgnoringCase(const cf::String* a, const cf::String* b);
