/*
 * Presents vCard cards as persons and groups. Getters decode the card's property lines on demand,
 * and setters edit those lines through setRaw() or setValues(), so lines they do not touch stay as
 * they were read. The identifier is worked out once, in the constructor, and kept in uid_. Phones
 * and e-mails are read by values() into a detached ABMultiValue that remembers the source line of
 * each entry; changes to it reach the card only when it is handed to setValues(). Groups keep
 * their members as MEMBER lines and tell observer_, when one is set, after a change.
 */
#include "platform/system/address_book_records.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/cf/values.h"
#include "platform/system/address_book_private.h"

namespace sys {

using namespace detail;

namespace {

// ---- UIDs

std::string NewUUIDText() {
  cf::CFUUIDBytes bytes{};
  // A failed or short read counts for nothing: all the bytes are then drawn from random_device.
  if (::getrandom(bytes.byte, sizeof bytes.byte, 0) != static_cast<ssize_t>(sizeof bytes.byte)) {
    std::random_device device;
    for (auto& b : bytes.byte) b = static_cast<std::uint8_t>(device());
  }
  // The masks keep the random low bits and force the high ones: 0xAB in byte 6 becomes 0x4B, and
  // 0xFF in byte 8 becomes 0xBF.
  bytes.byte[6] = static_cast<std::uint8_t>((bytes.byte[6] & 0x0F) | 0x40);  // version 4
  bytes.byte[8] = static_cast<std::uint8_t>((bytes.byte[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return cf::UUID::CreateFromBytes(bytes)->description();
}

// ---- labels

struct LabelTypes {
  const char* label;
  std::vector<const char*> types;
};
// Used in both directions: LabelFromTypes() needs exactly a row's set of words, TypesFromLabel()
// exactly its label. The last row pairs the absence of type words with the "other" label, so that
// label is written without a TYPE.
const std::vector<LabelTypes>& LabelTable() {
  static const std::vector<LabelTypes> table = {
      {kABPhoneWorkFAXLabel, {"work", "fax"}},
      {kABPhoneHomeFAXLabel, {"home", "fax"}},
      {kABPhoneFAXLabel, {"fax"}},
      {kABPhoneMobileLabel, {"cell"}},
      {kABPhonePagerLabel, {"pager"}},
      {kABWorkLabel, {"work"}},
      {kABHomeLabel, {"home"}},
      {kABOtherLabel, {}},
  };
  return table;
}

// Type words that say nothing about the label.
bool IsNeutralType(std::string_view type) {
  return EqualsIgnoringCase(type, "pref") || EqualsIgnoringCase(type, "voice") ||
         EqualsIgnoringCase(type, "internet") || EqualsIgnoringCase(type, "text");
}

std::string LabelFromTypes(const std::vector<std::string>& types) {
  std::vector<std::string> known, other;
  for (const auto& t : types) {
    if (IsNeutralType(t)) continue;
    const std::string lower = Lowered(t);
    if (lower == "work" || lower == "home" || lower == "fax" || lower == "cell" || lower == "pager")
      known.push_back(lower);
    else
      other.push_back(t);
  }
  // Words outside the known five take over the label and keep their spelling: "home" with
  // "Assistant" gives "Assistant".
  if (!other.empty()) {
    std::string label;
    for (const auto& o : other) label += (label.empty() ? "" : ",") + o;
    return label;
  }
  // Sorting and removing repeats makes the order in the file irrelevant: "FAX,WORK" and
  // "work,fax,work" both find the work fax row.
  std::sort(known.begin(), known.end());
  known.erase(std::unique(known.begin(), known.end()), known.end());
  for (const auto& row : LabelTable()) {
    std::vector<std::string> want(row.types.begin(), row.types.end());
    std::sort(want.begin(), want.end());
    if (want == known) return row.label;
  }
  // Known words in a mix that has no row are joined instead: "home" with "cell" gives "cell,home".
  std::string label;
  for (const auto& k : known) label += (label.empty() ? "" : ",") + k;
  return label;
}

std::vector<std::string> TypesFromLabel(std::string_view label) {
  for (const auto& row : LabelTable())
    if (label == row.label) return {row.types.begin(), row.types.end()};
  if (label.empty()) return {};
  // A label outside the table becomes one type word as it stands.
  return {std::string(label)};
}
// The parts must already be in raw, escaped form; a bare semicolon inside one would split it at
// the next read.
std::string JoinComponents(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ";" : "") + parts[i];
  return out;
}

// Lets a blank component count as absent.
std::optional<std::string> NonEmpty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

// A card without VERSION counts as not version 3, so setValues() marks its primary entry with
// PREF.
bool IsVersion3(const VCard& card) {
  const VCardProperty* version = card.find("VERSION");
  return version && Trim(version->value).starts_with("3");
}

}  // namespace

// Text that is not a UUID is only trimmed and stripped of the scheme, so "abc" and "ABC" remain
// different identifiers. Both uid_ and the text of a lookup must come through here, or equal
// identifiers would not meet.
std::string detail::CanonicalUID(std::string_view text) {
  std::string_view id = Trim(text);
  if (StartsWithIgnoringCase(id, kUUIDScheme)) id.remove_prefix(std::strlen(kUUIDScheme));
  if (auto uuid = cf::UUID::CreateFromString(id)) return uuid->description();
  return std::string(id);
}

// ---- multi-values -------------------------------------------------------------------------

std::string ABMultiValue::valueAtIndex(std::size_t index) const {
  // Past the end the result is an empty string, which looks the same as an entry with an empty
  // value.
  return index < entries_.size() ? entries_[index].value : std::string();
}
std::string ABMultiValue::labelAtIndex(std::size_t index) const {
  return index < entries_.size() ? entries_[index].label : std::string();
}
void ABMultiValue::add(std::string_view value, std::string_view label) {
  // The entry has no source line, so setValues() builds a new one for it.
  entries_.push_back({std::string(value), std::string(label), std::nullopt, false});
}
// Falls back to the first entry when none was chosen or the choice is out of range; -1 means that
// there are no entries.
long ABMultiValue::primaryIndex() const {
  if (entries_.empty()) return -1;
  return primary_ >= 0 && static_cast<std::size_t>(primary_) < entries_.size() ? primary_ : 0;
}
bool ABMultiValue::setPrimaryIndex(std::size_t index) {
  if (index >= entries_.size()) return false;
  primary_ = static_cast<long>(index);
  return true;
}
std::string ABMultiValue::primaryValue() const {
  const long index = primaryIndex();
  return index < 0 ? std::string() : entries_[static_cast<std::size_t>(index)].value;
}

// ---- records ------------------------------------------------------------------------------

ABRecord::ABRecord(VCard card) : card_(std::move(card)) {
  const VCardProperty* uid = card_.find("UID");
  // A blank UID counts as none. The card keeps its own spelling of the identifier; only uid_ is
  // canonical.
  if (uid && !CanonicalUID(uid->value).empty()) {
    uid_ = CanonicalUID(uid->value);
    return;
  }
  // A card without an identifier gets one, written with it from now on.
  const std::string fresh = NewUUIDText();
  uid_ = fresh;
  auto& props = card_.properties;
  // Blank UID lines are removed first, since find() could otherwise meet one of them before the
  // new line.
  props.erase(std::remove_if(props.begin(), props.end(), [](auto& p) { return p.is("UID"); }),
              props.end());
  auto at = std::find_if(props.begin(), props.end(), [](auto& p) { return p.is("VERSION"); });
  // The new line goes right behind VERSION, which has to lead a 4.0 card, or to the front when
  // there is none. It holds uid_ in lower case behind the scheme, which CanonicalUID() turns back
  // into the same identifier at the next read.
  at = at == props.end() ? props.begin() : at + 1;
  props.insert(at, VCardProperty::Make("UID", {}, kUUIDScheme + Lowered(fresh)));
}

std::string ABRecord::description() const {
  return (typeID() == kABGroupTypeID ? "ABGroup " : "ABPerson ") + uid_;
}

// A missing property gives null, a present but blank one an empty string.
std::optional<std::string> ABRecord::text(std::string_view upperName) const {
  const VCardProperty* p = card_.find(upperName);
  if (!p) return std::nullopt;
  return DecodeVCardText(p->value);
}

// rawValue must already be escaped. Null removes all lines of that name; a value replaces that of
// the first such line, whose parameters and place stay, or adds a line at the end.
void ABRecord::setRaw(std::string_view upperName, std::optional<std::string> rawValue) {
  auto& props = card_.properties;
  if (!rawValue) {
    props.erase(
        std::remove_if(props.begin(), props.end(), [&](auto& p) { return p.is(upperName); }),
        props.end());
    return;
  }
  for (auto& p : props) {
    if (p.is(upperName)) {
      p.value = std::move(*rawValue);
      return;
    }
  }
  props.push_back(VCardProperty::Make(std::string(upperName), {}, std::move(*rawValue)));
}

namespace {
VCard NewCard(std::string_view kind) {
  VCard card;
  card.properties.push_back(VCardProperty::Make("VERSION", {}, "4.0"));
  card.properties.push_back(VCardProperty::Make("UID", {}, kUUIDScheme + Lowered(NewUUIDText())));
  if (!kind.empty()) card.properties.push_back(VCardProperty::Make("KIND", {}, std::string(kind)));
  // The blank FN equals the computed name of a new person, so setNameComponent() treats it as its
  // own and fills it in.
  card.properties.push_back(VCardProperty::Make("FN", {}, ""));
  return card;
}
}  // namespace

cf::Ref<ABPerson> ABPerson::Create() {
  VCard card = NewCard("");
  // N has five components, the family name first and the given name second; the name getters and
  // setters index them in that order.
  card.properties.push_back(VCardProperty::Make("N", {}, ";;;;"));
  return cf::Ref<ABPerson>::Adopt(new ABPerson(std::move(card)));
}

std::optional<std::string> ABPerson::firstName() const {
  const VCardProperty* n = card_.find("N");
  if (!n) return std::nullopt;
  auto parts = SplitVCardComponents(n->value);
  return parts.size() > 1 ? NonEmpty(parts[1]) : std::nullopt;
}

std::optional<std::string> ABPerson::lastName() const {
  const VCardProperty* n = card_.find("N");
  if (!n) return std::nullopt;
  return NonEmpty(SplitVCardComponents(n->value)[0]);
}

std::optional<std::string> ABPerson::formattedName() const {
  return text("FN");
}

// "Ann" and "Lee" give "Ann Lee", and a single name gets no space. The organization stands in only
// on a card without either name that is flagged as a company.
std::string ABPerson::computedName() const {
  std::string name = firstName().value_or("");
  if (auto last = lastName()) name += (name.empty() ? "" : " ") + *last;
  if (name.empty() && (flags() & kABShowAsCompany)) name = organization().value_or("");
  return name;
}

void ABPerson::setNameComponent(std::size_t index, std::optional<std::string_view> value) {
  // Decided before N changes: FN follows the name only while it equals the computed one. For the
  // name Ann Lee, setFirstName("Anna") turns an FN of "Ann Lee" into "Anna Lee", while "Dr. Lee"
  // stays as it is.
  const std::optional<std::string> fn = formattedName();
  const bool fnIsOurs = !fn || *fn == computedName();
  const VCardProperty* n = card_.find("N");
  // Split without decoding, so the untouched components are joined again with their escapes
  // unchanged. Short values are padded to five to bring index into range; longer ones keep their
  // extra components.
  std::vector<std::string> parts = SplitRawComponents(n ? n->value : "");
  if (parts.size() < 5) parts.resize(5);
  parts[index] = value ? EncodeVCardText(*value) : std::string();
  setRaw("N", JoinComponents(parts));
  if (fnIsOurs) setRaw("FN", EncodeVCardText(computedName()));
}

void ABPerson::setFirstName(std::optional<std::string_view> name) {
  setNameComponent(1, name);
}
void ABPerson::setLastName(std::optional<std::string_view> name) {
  setNameComponent(0, name);
}

std::optional<std::string> ABPerson::organization() const {
  const VCardProperty* org = card_.find("ORG");
  if (!org) return std::nullopt;
  return NonEmpty(SplitVCardComponents(org->value)[0]);
}

void ABPerson::setOrganization(std::optional<std::string_view> organization) {
  if (!organization) {
    setRaw("ORG", std::nullopt);
    return;
  }
  const VCardProperty* org = card_.find("ORG");
  std::vector<std::string> parts = SplitRawComponents(org ? org->value : "");
  // Only the first component is the name, so units behind it stay: "Mill;Sales" set to "Forge"
  // becomes "Forge;Sales".
  parts[0] = EncodeVCardText(*organization);
  setRaw("ORG", JoinComponents(parts));
}

namespace {
// The preference rank of a TEL or EMAIL line: PREF=n, or 1 for a "pref" type word; 0 for
// none.
long PreferenceOf(const VCardProperty& p) {
  for (const auto& v : p.parameterValues("PREF")) {
    char* end = nullptr;
    const long rank = std::strtol(v.c_str(), &end, 10);
    // The whole text must be a positive number: "2" counts, while "2x", "0" and an empty text are
    // passed over and the type words are tried next.
    if (end && *end == '\0' && rank > 0) return rank;
  }
  for (const auto& t : p.parameterValues("TYPE"))
    if (EqualsIgnoringCase(t, "pref")) return 1;
  return 0;
}

std::string ValueOf(const VCardProperty& p) {
  std::string value = DecodeVCardText(p.value);
  // "tel:+123" reads as "+123". setValues() compares through this function too, so an unchanged
  // line keeps its scheme.
  if (p.is("TEL") && StartsWithIgnoringCase(value, "tel:")) value.erase(0, 4);
  return value;
}
}  // namespace

ABMultiValue ABPerson::values(std::string_view upperName) const {
  ABMultiValue mv;
  long best = 0;
  for (const auto& p : card_.properties) {
    if (!p.is(upperName)) continue;
    const long rank = PreferenceOf(p);
    // The lowest rank wins and the earlier line wins a tie: ranks 0, 2, 1, 1 make index 2 the
    // primary. Lines without a rank do not compete.
    if (rank > 0 && (best == 0 || rank < best)) {
      best = rank;
      mv.primary_ = static_cast<long>(mv.entries_.size());
    }
    mv.entries_.push_back({ValueOf(p), LabelFromTypes(p.parameterValues("TYPE")), p, false});
  }
  // Records which line was preferred when read, so that setValues() can tell whether the mark has
  // moved.
  if (mv.primary_ >= 0) mv.entries_[static_cast<std::size_t>(mv.primary_)].sourcePrimary = true;
  return mv;
}

void ABPerson::setValues(std::string_view upperName, const ABMultiValue& mv) {
  auto& props = card_.properties;
  std::size_t at = props.size();
  // Walking backwards keeps the lower indexes valid during the erasing and leaves at on the first
  // line's place: lines at 3 and 5 end with at 3. If there are none, at stays at the end. The
  // entries carry copies of their source lines, so these can go.
  for (std::size_t i = props.size(); i-- > 0;) {
    if (props[i].is(upperName)) {
      at = i;
      props.erase(props.begin() + static_cast<long>(i));
    }
  }
  const bool v3 = IsVersion3(card_);
  // Only a primary entry someone chose is marked; without one the first counts.
  const long primary = mv.primary_ >= 0 ? mv.primaryIndex() : -1;
  std::vector<VCardProperty> lines;
  for (std::size_t i = 0; i < mv.entries_.size(); ++i) {
    const auto& e = mv.entries_[i];
    const bool marked = static_cast<long>(i) == primary;
    // An entry whose value, label and mark still match its source goes back unchanged, with any
    // further parameters the line has. Moving the mark from entry 0 to entry 1 rewrites those two
    // and leaves the others.
    if (e.source && ValueOf(*e.source) == e.value &&
        LabelFromTypes(e.source->parameterValues("TYPE")) == e.label && e.sourcePrimary == marked) {
      lines.push_back(*e.source);
      continue;
    }
    std::vector<VCardParameter> params;
    std::vector<std::string> types = TypesFromLabel(e.label);
    // Version 3 cards express preference as a type word, version 4 cards as the PREF parameter;
    // PreferenceOf() reads either as rank 1.
    if (marked && v3) types.push_back("pref");
    if (!types.empty()) params.push_back({"TYPE", types});
    if (marked && !v3) params.push_back({"PREF", {"1"}});
    lines.push_back(
        VCardProperty::Make(std::string(upperName), std::move(params), EncodeVCardText(e.value)));
  }
  props.insert(props.begin() + static_cast<long>(std::min(at, props.size())), lines.begin(),
               lines.end());
}

ABMultiValue ABPerson::phones() const {
  return values("TEL");
}
void ABPerson::setPhones(const ABMultiValue& phones) {
  setValues("TEL", phones);
}
ABMultiValue ABPerson::emails() const {
  return values("EMAIL");
}
void ABPerson::setEmails(const ABMultiValue& emails) {
  setValues("EMAIL", emails);
}

std::int32_t ABPerson::flags() const {
  const auto kind = text("KIND");
  return kind && EqualsIgnoringCase(Trim(*kind), "org") ? kABShowAsCompany : 0;
}

// KIND is removed only when it says "org", so clearing the flag does not disturb another kind.
// Other bits are ignored.
void ABPerson::setFlags(std::int32_t flags) {
  if (flags & kABShowAsCompany)
    setRaw("KIND", "org");
  else if (this->flags() & kABShowAsCompany)
    setRaw("KIND", std::nullopt);
}

// "Nick name" becomes X-NICK-NAME. Each byte that is not an ASCII letter or digit turns into a
// hyphen, so "a b" and "a-b" share one stored name. A name without a single letter or digit gives
// an empty result, which callers take as not storable.
std::string ABPerson::CustomPropertyName(std::string_view name) {
  std::string out = "X-";
  bool any = false;
  for (char c : name) {
    any = any || IsAlnum(c);
    out += IsAlnum(c) ? Upper(c) : '-';
  }
  return any ? out : std::string();
}

std::optional<std::string> ABPerson::valueForProperty(std::string_view name) const {
  const std::string stored = CustomPropertyName(name);
  if (stored.empty()) return std::nullopt;
  return text(stored);
}

// Registration is not checked here; ABAddressBook::add() checks it when the person joins a book.
// Null removes the property, and false means only that the name cannot be stored.
bool ABPerson::setValueForProperty(std::string_view name, std::optional<std::string_view> value) {
  const std::string stored = CustomPropertyName(name);
  if (stored.empty()) return false;
  setRaw(stored, value ? std::optional<std::string>(EncodeVCardText(*value)) : std::nullopt);
  return true;
}

cf::Ref<ABGroup> ABGroup::Create() {
  // The KIND line is what makes the book read the saved card back as a group.
  return cf::Ref<ABGroup>::Adopt(new ABGroup(NewCard("group")));
}

std::string ABGroup::name() const {
  return text("FN").value_or("");
}

void ABGroup::setName(std::string_view name) {
  setRaw("FN", EncodeVCardText(name));
}

// Follows the order of the MEMBER lines and keeps repeats; callers that need each member once must
// allow for that.
std::vector<std::string> ABGroup::memberIds() const {
  std::vector<std::string> ids;
  for (const auto& p : card_.properties)
    if (p.is("MEMBER")) ids.push_back(CanonicalUID(p.value));
  return ids;
}

bool ABGroup::addMember(const ABRecord* record) {
  // A group cannot list itself, and the canonical comparison below refuses a member already listed
  // under another spelling.
  if (!record || record->uniqueId() == uid_) return false;
  const auto ids = memberIds();
  if (std::find(ids.begin(), ids.end(), record->uniqueId()) != ids.end()) return false;
  // The member's own UID text is copied as it stands, so both cards spell the identifier alike.
  const VCardProperty* uid = record->card().find("UID");
  card_.properties.push_back(
      VCardProperty::Make("MEMBER", {}, uid ? uid->value : kUUIDScheme + record->uniqueId()));
  // Told after the line is in place, and only when the card really changed.
  if (observer_) observer_->memberAdded(this, record->uniqueId());
  return true;
}

bool ABGroup::removeMember(const ABRecord* record) {
  if (!record) return false;
  auto& props = card_.properties;
  const auto before = props.size();
  // Takes out all lines for the record, repeats included, so a single call to the observer is
  // enough.
  props.erase(std::remove_if(props.begin(), props.end(),
                             [&](auto& p) {
                               return p.is("MEMBER") && CanonicalUID(p.value) == record->uniqueId();
                             }),
              props.end());
  if (props.size() == before) return false;
  if (observer_) observer_->memberRemoved(this, record->uniqueId());
  return true;
}

}  // namespace sys
