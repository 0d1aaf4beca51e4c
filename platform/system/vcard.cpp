/*
 * Reads vCard text into properties and writes them back. Parsing first joins folded lines, then
 * checks and splits each whole line, then groups the properties by their BEGIN and END lines.
 * Values stay in their escaped form throughout; the text functions at the end convert them on
 * request. A property holds its parameters twice, decoded for lookups and raw for writing, so a
 * card that was read keeps its spelling when written, though its folding and line ends are made
 * uniform.
 */
#include "platform/system/vcard.h"

#include "platform/cf/values.h"
#include "platform/system/address_book_private.h"

namespace sys {

using namespace detail;

namespace {

constexpr std::size_t kFoldWidth = 75;  // octets per physical line, line end excluded

bool IsNameChar(char c) {
  return IsAlnum(c) || c == '-' || c == '_';
}

// ---- parameters

std::string DecodeCaret(std::string_view raw) {
  // A single pass that consumes both characters of a pair, so an escaped caret cannot begin
  // another escape: "^^n" gives "^n", not a newline. An unknown pair or a caret at the end is kept
  // as it stands.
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

// A quotation mark becomes ^' because a quoted value ends at the next quotation mark. Dropping the
// carriage return makes CR LF a single ^n. The separators have no escape of their own, so they put
// the whole value in quotes.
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

// ---- lines

void AppendFolded(std::string& out, std::string_view line) {
  // Continuation lines carry one octet less because their leading space counts towards the width:
  // 160 ASCII octets are written as 75, 74 and 11. The cut stays at 1 or more, so the loop moves
  // on even when no character start is found.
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
  // A name followed by a dot is the group, and the property name comes after it: "item1.TEL" gives
  // group "item1" and name "TEL".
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
          // Inside quotes the separators are plain text, so the search goes straight to the
          // closing quote.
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
          // An empty value is accepted: "TYPE=" stores one empty string.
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
  // The raw text runs from the first semicolon up to the colon, separators included, so it can be
  // put back between name and value unchanged. Later colons belong to the value.
  out->rawParams = std::string(s.substr(paramsStart, i - paramsStart));
  out->value = std::string(s.substr(i + 1));
  return true;
}

// Writes rawParams, not params: a change made to params alone does not reach the output.
std::string LineOf(const VCardProperty& p) {
  std::string line;
  if (!p.group.empty()) line += p.group + ".";
  line += p.name + p.rawParams + ":" + p.value;
  return line;
}

}  // namespace

// Splits a raw structured value at unescaped semicolons, keeping the escapes.
std::vector<std::string> detail::SplitRawComponents(std::string_view raw) {
  // There is one more part than there are separators, so empty text gives one empty part. An
  // escaped pair is copied whole: "Doe\;Roe;Ann" gives "Doe\;Roe" and "Ann".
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

// ---- vCard text -------------------------------------------------------------------------

VCardProperty VCardProperty::Make(std::string name, std::vector<VCardParameter> params,
                                  std::string rawValue) {
  // Fills rawParams and params from the same list so that writing and lookup agree. The value is
  // taken as it is; text must already be escaped.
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
      // Decoding has removed the quotes, so a list quoted as a whole is one stored value here. It
      // is split again: TYPE="work,voice" gives "work" and "voice", the same as TYPE=work,voice.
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

// The pointer leads into properties and is invalid once that vector grows or is rearranged.
const VCardProperty* VCard::find(std::string_view upperName) const {
  for (const auto& p : properties)
    if (p.is(upperName)) return &p;
  return nullptr;
}

// The result is built aside and moved into cards at the very end, so a failure leaves the caller's
// cards untouched. error is optional and is written just for faults in the text.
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
    // CR LF, a lone LF and a lone CR each end one line, which keeps the reported line numbers
    // right for all three.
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
      // A logical line keeps the number of its first physical line, and errors found after
      // unfolding report that one.
      lines.push_back({std::string(physical), number});
    }
  }

  std::vector<VCard> parsed;
  bool open = false;
  int openedAt = 0;
  for (const auto& logical : lines) {
    if (Trim(logical.text).empty()) continue;
    // Checked after unfolding, since a fold may have split a character between two physical lines.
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
    // BEGIN and END are not stored among the properties; SerializeVCards writes them itself.
    parsed.back().properties.push_back(std::move(property));
  }
  // Reports the line of the BEGIN left open, not the end of the text.
  if (open) return fail(openedAt, "a vCard without END:VCARD");
  *cards = std::move(parsed);
  return noErr;
}

// Values go out as stored, so a line break in one would end its line early; EncodeVCardText turns
// breaks into \n beforehand.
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
    // A backslash at the very end has nothing to escape and is kept.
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
      // The CR of a CR LF pair is skipped and the LF writes the escape, so the pair gives one \n;
      // a lone CR gives one too.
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
  // Splitting comes before decoding, because once decoded an escaped semicolon would look like a
  // separator.
  std::vector<std::string> parts = SplitRawComponents(raw);
  for (auto& part : parts) part = DecodeVCardText(part);
  return parts;
}

}  // namespace sys
