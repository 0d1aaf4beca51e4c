#include "platform/system/address_book.h"

#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/cf/values.h"

namespace sys {
namespace {

constexpr std::size_t kFoldWidth = 75;  // octets per physical line, line end excluded
constexpr char kMeProperty[] = "X-OMBREL-ME";
constexpr char kUUIDScheme[] = "urn:uuid:";

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string Lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}
bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsNameChar(char c) {
  return IsAlnum(c) || c == '-' || c == '_';
}
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// ---- parameters

std::string DecodeCaret(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '^' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      if (next == 'n' || next == 'N') {
        out += '\n';
        ++i;
        continue;
      }
      if (next == '^' || next == '\'') {
        out += next == '^' ? '^' : '"';
        ++i;
        continue;
      }
    }
    out += raw[i];
  }
  return out;
}

std::string EncodeParameterValue(std::string_view value) {
  std::string out;
  bool quote = false;
  for (char c : value) {
    if (c == '^')
      out += "^^";
    else if (c == '"')
      out += "^'";
    else if (c == '\n')
      out += "^n";
    else if (c == '\r')
      continue;
    else {
      if (c == ';' || c == ':' || c == ',' || c == ' ') quote = true;
      out += c;
    }
  }
  return quote ? "\"" + out + "\"" : out;
}

// ---- UIDs

std::string NewUUIDText() {
  cf::CFUUIDBytes bytes{};
  if (::getrandom(bytes.byte, sizeof bytes.byte, 0) != static_cast<ssize_t>(sizeof bytes.byte)) {
    std::random_device device;
    for (auto& b : bytes.byte) b = static_cast<std::uint8_t>(device());
  }
  bytes.byte[6] = static_cast<std::uint8_t>((bytes.byte[6] & 0x0F) | 0x40);  // version 4
  bytes.byte[8] = static_cast<std::uint8_t>((bytes.byte[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return cf::UUID::CreateFromBytes(bytes)->description();
}

// The form records are looked up by: no "urn:uuid:" scheme, a UUID in upper case.
std::string CanonicalUID(std::string_view text) {
  std::string_view id = Trim(text);
  if (StartsWithIgnoringCase(id, kUUIDScheme)) id.remove_prefix(std::strlen(kUUIDScheme));
  if (auto uuid = cf::UUID::CreateFromString(id)) return uuid->description();
  return std::string(id);
}

// ---- labels

struct LabelTypes {
  const char* label;
  std::vector<const char*> types;
};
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
  if (!other.empty()) {
    std::string label;
    for (const auto& o : other) label += (label.empty() ? "" : ",") + o;
    return label;
  }
  std::sort(known.begin(), known.end());
  known.erase(std::unique(known.begin(), known.end()), known.end());
  for (const auto& row : LabelTable()) {
    std::vector<std::string> want(row.types.begin(), row.types.end());
    std::sort(want.begin(), want.end());
    if (want == known) return row.label;
  }
  std::string label;
  for (const auto& k : known) label += (label.empty() ? "" : ",") + k;
  return label;
}

std::vector<std::string> TypesFromLabel(std::string_view label) {
  for (const auto& row : LabelTable())
    if (label == row.label) return {row.types.begin(), row.types.end()};
  if (label.empty()) return {};
  return {std::string(label)};
}

// ---- lines

void AppendFolded(std::string& out, std::string_view line) {
  std::size_t width = kFoldWidth;
  while (line.size() > width) {
    std::size_t cut = width;
    // Never inside a UTF-8 sequence: back up to the start of the character.
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    width = kFoldWidth - 1;
  }
  out.append(line);
  out += "\r\n";
}

// Parses one unfolded content line; false with a reason otherwise.
bool ParseContentLine(std::string_view s, VCardProperty* out, std::string* reason) {
  std::size_t i = 0;
  auto token = [&] {
    const std::size_t start = i;
    while (i < s.size() && IsNameChar(s[i])) ++i;
    return s.substr(start, i - start);
  };
  std::string_view name = token();
  if (i < s.size() && s[i] == '.' && !name.empty()) {
    out->group = std::string(name);
    ++i;
    name = token();
  }
  if (name.empty()) {
    *reason = "no property name";
    return false;
  }
  out->name = std::string(name);
  const std::size_t paramsStart = i;
  while (i < s.size() && s[i] == ';') {
    ++i;
    VCardParameter param;
    const std::string_view pname = token();
    if (pname.empty()) {
      *reason = "a parameter without a name";
      return false;
    }
    if (i < s.size() && s[i] == '=') {
      param.name = std::string(pname);
      ++i;
      for (;;) {
        if (i < s.size() && s[i] == '"') {
          const std::size_t close = s.find('"', i + 1);
          if (close == std::string_view::npos) {
            *reason = "an unterminated quoted parameter value";
            return false;
          }
          param.values.push_back(DecodeCaret(s.substr(i + 1, close - i - 1)));
          i = close + 1;
        } else {
          const std::size_t start = i;
          while (i < s.size() && s[i] != ';' && s[i] != ':' && s[i] != ',' && s[i] != '"') ++i;
          if (i < s.size() && s[i] == '"') {
            *reason = "a quote inside a parameter value";
            return false;
          }
          param.values.push_back(DecodeCaret(s.substr(start, i - start)));
        }
        if (i < s.size() && s[i] == ',') {
          ++i;
          continue;
        }
        break;
      }
    } else {
      // A bare type word, as older cards write "TEL;WORK;FAX:".
      param.name = "TYPE";
      param.values.push_back(std::string(pname));
    }
    out->params.push_back(std::move(param));
  }
  if (i >= s.size() || s[i] != ':') {
    *reason = "no colon after the property name and parameters";
    return false;
  }
  out->rawParams = std::string(s.substr(paramsStart, i - paramsStart));
  out->value = std::string(s.substr(i + 1));
  return true;
}

std::string LineOf(const VCardProperty& p) {
  std::string line;
  if (!p.group.empty()) line += p.group + ".";
  line += p.name + p.rawParams + ":" + p.value;
  return line;
}

// Splits a raw structured value at unescaped semicolons, keeping the escapes.
std::vector<std::string> SplitRawComponents(std::string_view raw) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      parts.back() += raw.substr(i, 2);
      ++i;
    } else if (raw[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += raw[i];
    }
  }
  return parts;
}

std::string JoinComponents(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ";" : "") + parts[i];
  return out;
}

std::optional<std::string> NonEmpty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

bool IsVersion3(const VCard& card) {
  const VCardProperty* version = card.find("VERSION");
  return version && Trim(version->value).starts_with("3");
}

std::string FoldedCase(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .foldCase()
      .toUTF8String(out);
  return out;
}

}  // namespace

// ---- vCard text -------------------------------------------------------------------------

VCardProperty VCardProperty::Make(std::string name, std::vector<VCardParameter> params,
                                  std::string rawValue) {
  VCardProperty p;
  p.name = std::move(name);
  for (const auto& param : params) {
    p.rawParams += ";" + param.name + "=";
    for (std::size_t i = 0; i < param.values.size(); ++i)
      p.rawParams += (i ? "," : "") + EncodeParameterValue(param.values[i]);
  }
  p.params = std::move(params);
  p.value = std::move(rawValue);
  return p;
}

bool VCardProperty::is(std::string_view upperName) const {
  return EqualsIgnoringCase(name, upperName);
}

std::vector<std::string> VCardProperty::parameterValues(std::string_view upperName) const {
  std::vector<std::string> out;
  for (const auto& param : params) {
    if (!EqualsIgnoringCase(param.name, upperName)) continue;
    for (const auto& value : param.values) {
      std::string_view rest = value;
      for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = Trim(rest.substr(0, comma));
        if (!item.empty()) out.emplace_back(item);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
  }
  return out;
}

const VCardProperty* VCard::find(std::string_view upperName) const {
  for (const auto& p : properties)
    if (p.is(upperName)) return &p;
  return nullptr;
}

OSStatus ParseVCards(std::string_view text, std::vector<VCard>* cards, std::string* error) {
  auto fail = [&](int line, const std::string& reason) {
    if (error) *error = "line " + std::to_string(line) + ": " + reason;
    return coreFoundationUnknownErr;
  };
  if (!cards) return paramErr;
  // Unfold first: a line that starts with a space or a tab continues the one before,
  // wherever the break fell (inside a UTF-8 sequence too).
  struct Logical {
    std::string text;
    int line;
  };
  std::vector<Logical> lines;
  int number = 0;
  std::size_t pos = 0;
  if (text.starts_with("\xEF\xBB\xBF")) pos = 3;  // a byte-order mark some exporters write
  while (pos < text.size()) {
    ++number;
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view physical = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    if (end < text.size() && text[end] == '\n') pos = end + 1;
    if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
      if (lines.empty()) return fail(number, "a folded line continues nothing");
      lines.back().text.append(physical.substr(1));
    } else {
      lines.push_back({std::string(physical), number});
    }
  }

  std::vector<VCard> parsed;
  bool open = false;
  int openedAt = 0;
  for (const auto& logical : lines) {
    if (Trim(logical.text).empty()) continue;
    if (!cf::IsValidUTF8(logical.text)) return fail(logical.line, "the text is not UTF-8");
    VCardProperty property;
    std::string reason;
    if (!ParseContentLine(logical.text, &property, &reason)) return fail(logical.line, reason);
    if (property.is("BEGIN")) {
      if (!EqualsIgnoringCase(Trim(property.value), "VCARD"))
        return fail(logical.line, "BEGIN of something other than a vCard");
      if (open) return fail(logical.line, "a vCard inside a vCard");
      open = true;
      openedAt = logical.line;
      parsed.emplace_back();
      continue;
    }
    if (property.is("END")) {
      if (!open || !EqualsIgnoringCase(Trim(property.value), "VCARD"))
        return fail(logical.line, "END without a matching BEGIN:VCARD");
      open = false;
      continue;
    }
    if (!open) return fail(logical.line, "a property outside a vCard");
    parsed.back().properties.push_back(std::move(property));
  }
  if (open) return fail(openedAt, "a vCard without END:VCARD");
  *cards = std::move(parsed);
  return noErr;
}

std::string SerializeVCards(const std::vector<VCard>& cards) {
  std::string out;
  for (const auto& card : cards) {
    out += "BEGIN:VCARD\r\n";
    for (const auto& p : card.properties) AppendFolded(out, LineOf(p));
    out += "END:VCARD\r\n";
  }
  return out;
}

std::string DecodeVCardText(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const char next = raw[++i];
    if (next == 'n' || next == 'N')
      out += '\n';
    else
      out += next;  // "\\", "\,", "\;" and lenient others ("\:")
  }
  return out;
}

std::string EncodeVCardText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += "\\n";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> SplitVCardComponents(std::string_view raw) {
  std::vector<std::string> parts = SplitRawComponents(raw);
  for (auto& part : parts) part = DecodeVCardText(part);
  return parts;
}

// ---- multi-values -------------------------------------------------------------------------

std::string ABMultiValue::valueAtIndex(std::size_t index) const {
  return index < entries_.size() ? entries_[index].value : std::string();
}
std::string ABMultiValue::labelAtIndex(std::size_t index) const {
  return index < entries_.size() ? entries_[index].label : std::string();
}
void ABMultiValue::add(std::string_view value, std::string_view label) {
  entries_.push_back({std::string(value), std::string(label), std::nullopt, false});
}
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
  if (uid && !CanonicalUID(uid->value).empty()) {
    uid_ = CanonicalUID(uid->value);
    return;
  }
  // A card without an identifier gets one, written with it from now on.
  const std::string fresh = NewUUIDText();
  uid_ = fresh;
  auto& props = card_.properties;
  props.erase(std::remove_if(props.begin(), props.end(), [](auto& p) { return p.is("UID"); }),
              props.end());
  auto at = std::find_if(props.begin(), props.end(), [](auto& p) { return p.is("VERSION"); });
  at = at == props.end() ? props.begin() : at + 1;
  props.insert(at, VCardProperty::Make("UID", {}, kUUIDScheme + Lowered(fresh)));
}

std::string ABRecord::description() const {
  return (typeID() == kABGroupTypeID ? "ABGroup " : "ABPerson ") + uid_;
}

std::optional<std::string> ABRecord::text(std::string_view upperName) const {
  const VCardProperty* p = card_.find(upperName);
  if (!p) return std::nullopt;
  return DecodeVCardText(p->value);
}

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
  card.properties.push_back(VCardProperty::Make("FN", {}, ""));
  return card;
}
}  // namespace

cf::Ref<ABPerson> ABPerson::Create() {
  VCard card = NewCard("");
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

std::string ABPerson::computedName() const {
  std::string name = firstName().value_or("");
  if (auto last = lastName()) name += (name.empty() ? "" : " ") + *last;
  if (name.empty() && (flags() & kABShowAsCompany)) name = organization().value_or("");
  return name;
}

void ABPerson::setNameComponent(std::size_t index, std::optional<std::string_view> value) {
  const std::optional<std::string> fn = formattedName();
  const bool fnIsOurs = !fn || *fn == computedName();
  const VCardProperty* n = card_.find("N");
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
    if (end && *end == '\0' && rank > 0) return rank;
  }
  for (const auto& t : p.parameterValues("TYPE"))
    if (EqualsIgnoringCase(t, "pref")) return 1;
  return 0;
}

std::string ValueOf(const VCardProperty& p) {
  std::string value = DecodeVCardText(p.value);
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
    if (rank > 0 && (best == 0 || rank < best)) {
      best = rank;
      mv.primary_ = static_cast<long>(mv.entries_.size());
    }
    mv.entries_.push_back({ValueOf(p), LabelFromTypes(p.parameterValues("TYPE")), p, false});
  }
  if (mv.primary_ >= 0) mv.entries_[static_cast<std::size_t>(mv.primary_)].sourcePrimary = true;
  return mv;
}

void ABPerson::setValues(std::string_view upperName, const ABMultiValue& mv) {
  auto& props = card_.properties;
  std::size_t at = props.size();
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
    if (e.source && ValueOf(*e.source) == e.value &&
        LabelFromTypes(e.source->parameterValues("TYPE")) == e.label && e.sourcePrimary == marked) {
      lines.push_back(*e.source);
      continue;
    }
    std::vector<VCardParameter> params;
    std::vector<std::string> types = TypesFromLabel(e.label);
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

void ABPerson::setFlags(std::int32_t flags) {
  if (flags & kABShowAsCompany)
    setRaw("KIND", "org");
  else if (this->flags() & kABShowAsCompany)
    setRaw("KIND", std::nullopt);
}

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

bool ABPerson::setValueForProperty(std::string_view name, std::optional<std::string_view> value) {
  const std::string stored = CustomPropertyName(name);
  if (stored.empty()) return false;
  setRaw(stored, value ? std::optional<std::string>(EncodeVCardText(*value)) : std::nullopt);
  return true;
}

cf::Ref<ABGroup> ABGroup::Create() {
  return cf::Ref<ABGroup>::Adopt(new ABGroup(NewCard("group")));
}

std::string ABGroup::name() const {
  return text("FN").value_or("");
}

void ABGroup::setName(std::string_view name) {
  setRaw("FN", EncodeVCardText(name));
}

std::vector<std::string> ABGroup::memberIds() const {
  std::vector<std::string> ids;
  for (const auto& p : card_.properties)
    if (p.is("MEMBER")) ids.push_back(CanonicalUID(p.value));
  return ids;
}

bool ABGroup::addMember(const ABRecord* record) {
  if (!record || record->uniqueId() == uid_) return false;
  const auto ids = memberIds();
  if (std::find(ids.begin(), ids.end(), record->uniqueId()) != ids.end()) return false;
  const VCardProperty* uid = record->card().find("UID");
  card_.properties.push_back(
      VCardProperty::Make("MEMBER", {}, uid ? uid->value : kUUIDScheme + record->uniqueId()));
  return true;
}

bool ABGroup::removeMember(const ABRecord* record) {
  if (!record) return false;
  auto& props = card_.properties;
  const auto before = props.size();
  props.erase(std::remove_if(props.begin(), props.end(),
                             [&](auto& p) {
                               return p.is("MEMBER") && CanonicalUID(p.value) == record->uniqueId();
                             }),
              props.end());
  return props.size() != before;
}

// ---- the book -----------------------------------------------------------------------------

std::string AddressBookPath() {
  auto absolute = [](const char* p) { return p && p[0] == '/'; };
  auto trimmed = [](std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  };
  if (const char* file = std::getenv("OMBREL_ADDRESS_BOOK"))
    return absolute(file) ? std::string(file) : std::string();
  constexpr char kRelative[] = "/Ombrel/contacts.vcf";
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); absolute(xdg))
    return trimmed(xdg) + kRelative;
  std::string home;
  if (const char* h = std::getenv("HOME"); absolute(h)) {
    home = trimmed(h);
  } else {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        absolute(found->pw_dir))
      home = trimmed(found->pw_dir);
  }
  if (home.empty()) return {};
  return (home == "/" ? "" : home) + "/.local/share" + kRelative;
}

ABAddressBook::FileStamp ABAddressBook::Stamp(const std::string& path) {
  struct stat st {};
  FileStamp stamp;
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

cf::Ref<ABRecord> ABAddressBook::RecordFromCard(VCard card) {
  const VCardProperty* kind = card.find("KIND");
  cf::Ref<ABRecord> record;
  if (kind && EqualsIgnoringCase(Trim(DecodeVCardText(kind->value)), "group"))
    record = cf::Ref<ABRecord>::Adopt(new ABGroup(std::move(card)));
  else
    record = cf::Ref<ABRecord>::Adopt(new ABPerson(std::move(card)));
  record->inBook_ = true;
  return record;
}

namespace {
// Reads and parses the file; fnfErr leaves *cards empty.
OSStatus ReadCards(const std::string& path, std::vector<VCard>* cards, std::string* error) {
  std::vector<std::uint8_t> bytes;
  const OSStatus err = cf::ReadWholeFile(path, &bytes);
  if (err != noErr) return err;
  return ParseVCards(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     cards, error);
}
}  // namespace

std::unique_ptr<ABAddressBook> ABAddressBook::Open(const std::string& path, OSStatus* status) {
  auto set = [&](OSStatus s) {
    if (status) *status = s;
  };
  if (path.empty()) {
    set(paramErr);
    return nullptr;
  }
  std::unique_ptr<ABAddressBook> book(new ABAddressBook(path));
  book->stamp_ = Stamp(path);
  std::vector<VCard> cards;
  std::string error;
  const OSStatus err = ReadCards(path, &cards, &error);
  if (err == ioErr) {
    cf::Diagnose("ABAddressBook: " + path + ": cannot be read\n");
    set(ioErr);
    return nullptr;
  }
  if (err == coreFoundationUnknownErr) {
    cf::Diagnose("ABAddressBook: " + path + ": " + error +
                 "; the file is kept aside when the book is saved\n");
    book->damaged_ = true;
    set(err);
    return book;
  }
  for (auto& card : cards) book->records_.push_back(RecordFromCard(std::move(card)));
  set(noErr);
  return book;
}

ABAddressBook* ABAddressBook::GetShared() {
  static std::unique_ptr<ABAddressBook> shared;
  const std::string path = AddressBookPath();
  if (path.empty()) {
    cf::Diagnose("ABAddressBook: no address-book location\n");
    shared.reset();
    return nullptr;
  }
  if (!shared || shared->path() != path) {
    OSStatus status = noErr;
    shared = Open(path, &status);
  }
  return shared.get();
}

std::vector<cf::Ref<ABPerson>> ABAddressBook::people() const {
  std::vector<cf::Ref<ABPerson>> out;
  for (const auto& r : records_)
    if (r->typeID() == kABPersonTypeID)
      out.push_back(cf::Ref<ABPerson>::Retained(static_cast<ABPerson*>(r.get())));
  return out;
}

std::vector<cf::Ref<ABGroup>> ABAddressBook::groups() const {
  std::vector<cf::Ref<ABGroup>> out;
  for (const auto& r : records_)
    if (r->typeID() == kABGroupTypeID)
      out.push_back(cf::Ref<ABGroup>::Retained(static_cast<ABGroup*>(r.get())));
  return out;
}

cf::Ref<ABRecord> ABAddressBook::recordForUniqueId(std::string_view uid) const {
  const std::string id = CanonicalUID(uid);
  if (id.empty()) return nullptr;
  for (const auto& r : records_)
    if (r->uniqueId() == id) return r;
  return nullptr;
}

std::vector<cf::Ref<ABRecord>> ABAddressBook::membersOfGroup(const ABGroup* group) const {
  std::vector<cf::Ref<ABRecord>> out;
  if (!group) return out;
  for (const auto& id : group->memberIds())
    if (auto r = recordForUniqueId(id)) out.push_back(std::move(r));
  return out;
}

std::vector<cf::Ref<ABGroup>> ABAddressBook::groupsOfRecord(const ABRecord* record) const {
  std::vector<cf::Ref<ABGroup>> out;
  if (!record) return out;
  for (auto& group : groups()) {
    const auto ids = group->memberIds();
    if (std::find(ids.begin(), ids.end(), record->uniqueId()) != ids.end()) out.push_back(group);
  }
  return out;
}

std::vector<cf::Ref<ABPerson>> ABAddressBook::searchPeople(std::string_view text,
                                                           ABSearchComparison how) const {
  const std::string wanted = FoldedCase(text);
  auto matches = [&](const std::optional<std::string>& candidate) {
    if (!candidate) return false;
    const std::string folded = FoldedCase(*candidate);
    return how == ABSearchComparison::kPrefixCaseInsensitive
               ? folded.starts_with(wanted)
               : folded.find(wanted) != std::string::npos;
  };
  std::vector<cf::Ref<ABPerson>> out;
  for (auto& person : people()) {
    bool hit = wanted.empty() || matches(person->firstName()) || matches(person->lastName()) ||
               matches(person->formattedName()) || matches(person->organization());
    for (const ABMultiValue& mv : {person->phones(), person->emails()})
      for (std::size_t i = 0; !hit && i < mv.count(); ++i) hit = matches(mv.valueAtIndex(i));
    if (hit) out.push_back(person);
  }
  return out;
}

cf::Ref<ABPerson> ABAddressBook::me() const {
  for (auto& person : people())
    if (person->card().find(kMeProperty)) return person;
  return nullptr;
}

OSStatus ABAddressBook::setMe(const ABPerson* person) {
  ABPerson* target = nullptr;
  if (person) {
    for (const auto& r : records_)
      if (r.get() == person) target = static_cast<ABPerson*>(r.get());
    if (!target) return paramErr;
  }
  for (auto& p : people()) p->setRaw(kMeProperty, std::nullopt);
  if (target) target->setRaw(kMeProperty, "TRUE");
  return noErr;
}

OSStatus ABAddressBook::addPropertiesAndTypes(
    const std::vector<std::pair<std::string, ABPropertyType>>& properties) {
  for (const auto& [name, type] : properties)
    if (ABPerson::CustomPropertyName(name).empty() || type != kABStringProperty) return paramErr;
  for (const auto& entry : properties)
    if (typeOfProperty(entry.first) == kABErrorInProperty) properties_.push_back(entry);
  return noErr;
}

ABPropertyType ABAddressBook::typeOfProperty(std::string_view name) const {
  for (const auto& [registered, type] : properties_)
    if (registered == name) return type;
  return kABErrorInProperty;
}

OSStatus ABAddressBook::add(ABRecord* record) {
  if (!record || record->inBook_ || recordForUniqueId(record->uniqueId())) return paramErr;
  if (record->typeID() == kABPersonTypeID) {
    // Every custom property of a new person must have been registered by its name.
    for (const auto& p : record->card().properties) {
      if (!StartsWithIgnoringCase(p.name, "X-") || p.is(kMeProperty)) continue;
      const bool known = std::any_of(properties_.begin(), properties_.end(), [&](auto& entry) {
        return p.is(ABPerson::CustomPropertyName(entry.first));
      });
      if (!known) return paramErr;
    }
  }
  records_.push_back(cf::Ref<ABRecord>::Retained(record));
  record->inBook_ = true;
  std::erase(removed_, record->uniqueId());
  return noErr;
}

OSStatus ABAddressBook::remove(ABRecord* record) {
  auto it =
      std::find_if(records_.begin(), records_.end(), [&](auto& r) { return r.get() == record; });
  if (!record || it == records_.end()) return paramErr;
  cf::Ref<ABRecord> keep = *it;
  records_.erase(it);
  keep->inBook_ = false;
  for (auto& group : groups()) (void)group->removeMember(keep.get());
  removed_.push_back(keep->uniqueId());
  return noErr;
}

OSStatus ABAddressBook::save() {
  const FileStamp now = Stamp(path_);
  if (now.exists && !(now == stamp_)) {
    // Another program wrote the file since it was read: keep the cards it added.
    std::vector<VCard> cards;
    std::string error;
    const OSStatus err = ReadCards(path_, &cards, &error);
    if (err == ioErr) {
      cf::Diagnose("ABAddressBook::save(): " + path_ + ": cannot be read\n");
      return ioErr;
    }
    // What is on disk now decides whether a damaged file must be kept aside.
    damaged_ = err == coreFoundationUnknownErr;
    if (damaged_) cf::Diagnose("ABAddressBook::save(): " + path_ + ": " + error + "\n");
    for (auto& card : cards) {
      cf::Ref<ABRecord> record = RecordFromCard(std::move(card));
      if (recordForUniqueId(record->uniqueId()) ||
          std::find(removed_.begin(), removed_.end(), record->uniqueId()) != removed_.end())
        continue;
      records_.push_back(std::move(record));
    }
  }
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (!folder.empty() && cf::CreateFolder(folder) != noErr) {
    cf::Diagnose("ABAddressBook::save(): cannot create " + folder + "\n");
    return ioErr;
  }
  if (damaged_ && now.exists) {
    std::string aside;
    const OSStatus err = cf::SetAsideDamagedFile(path_, &aside);
    if (err != noErr) {
      cf::Diagnose("ABAddressBook::save(): cannot keep " + path_ + " aside\n");
      return err;
    }
    cf::Diagnose("ABAddressBook::save(): the damaged " + path_ + " is kept as " + aside + "\n");
  }
  std::vector<VCard> cards;
  cards.reserve(records_.size());
  for (const auto& r : records_) cards.push_back(r->card());
  const std::string text = SerializeVCards(cards);
  const OSStatus err = cf::WriteFileAtomically(
      path_, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  if (err != noErr) {
    cf::Diagnose("ABAddressBook::save(): " + path_ + ": cannot be written\n");
    return err;
  }
  damaged_ = false;
  stamp_ = Stamp(path_);
  removed_.clear();
  return noErr;
}

}  // namespace sys
