#include "platform/cf/plist.h"

#include <locale.h>
#include <plist/plist.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/cf/containers.h"
#include "platform/cf/file_io.h"

namespace cf {
namespace {

constexpr int kMaxDepth = 512;

struct PlistDeleter {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// libplist parses and prints reals with the C library, which follows the process locale
// (a German locale reads "1.5" as 1). Every call into it runs under the "C" numeric
// locale of this thread only.
class CNumericLocale {
 public:
  CNumericLocale() {
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    if (c) old_ = uselocale(c);
  }
  ~CNumericLocale() {
    if (old_) uselocale(old_);
  }
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  locale_t old_ = static_cast<locale_t>(0);
};

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

Ref<Object> FromPlist(plist_t node, int depth, std::string* error) {
  if (depth > kMaxDepth) {
    SetError(error, "property list nested too deeply");
    return nullptr;
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Ref<Object>::Retained(const_cast<Boolean*>(Boolean::Get(b != 0)));
    }
    case PLIST_UINT: {
      // libplist keeps integers as 64 bits without a sign; they are read as signed,
      // which is how they were written.
      std::uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Number::CreateInteger(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Number::CreateReal(d);
    }
    case PLIST_STRING: {
      std::uint64_t len = 0;
      const char* s = plist_get_string_ptr(node, &len);
      auto str = MutableString::Create(std::string_view(s ? s : "", s ? len : 0));
      if (!str) SetError(error, "property list string is not valid UTF-8");
      return str;
    }
    case PLIST_DATA: {
      std::uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      return MutableData::Create(
          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(p), p ? len : 0));
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return Date::Create(static_cast<double>(sec) + usec / 1e6);
    }
    case PLIST_ARRAY: {
      auto array = MutableArray::Create();
      const std::uint32_t n = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < n; ++i) {
        auto item = FromPlist(plist_array_get_item(node, i), depth + 1, error);
        if (!item) return nullptr;
        array->append(item.get());
      }
      return array;
    }
    case PLIST_DICT: {
      auto dict = MutableDictionary::Create();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        if (!value) {
          free(key);
          break;
        }
        std::unique_ptr<char, decltype(&free)> keyOwner(key, &free);
        if (!key || !IsValidUTF8(key)) {
          free(it);
          SetError(error, "property list key is not valid UTF-8");
          return nullptr;
        }
        auto item = FromPlist(value, depth + 1, error);
        if (!item) {
          free(it);
          return nullptr;
        }
        dict->set(key, item.get());
      }
      free(it);
      return dict;
    }
    default:
      SetError(error, "property list holds a value of an unsupported kind");
      return nullptr;
  }
}

plist_t ToPlist(const Object* value, int depth, std::string* error) {
  if (!value) {
    SetError(error, "null value in property list");
    return nullptr;
  }
  if (depth > kMaxDepth) {
    SetError(error, "property list nested too deeply");
    return nullptr;
  }
  switch (value->typeID()) {
    case TypeID::String:
      return plist_new_string(static_cast<const String*>(value)->str().c_str());
    case TypeID::Boolean:
      return plist_new_bool(static_cast<const Boolean*>(value)->value());
    case TypeID::Number: {
      auto n = static_cast<const Number*>(value);
      if (n->isFloat()) {
        double d = 0;
        n->getValue(kCFNumberFloat64Type, &d);
        if (!std::isfinite(d)) {
          SetError(error, "a property list cannot hold an infinite or undefined number");
          return nullptr;
        }
        return plist_new_real(d);
      }
      return plist_new_uint(static_cast<std::uint64_t>(*n->int64Value()));
    }
    case TypeID::Data: {
      auto bytes = static_cast<const Data*>(value)->bytes();
      return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case TypeID::Date: {
      const double t = static_cast<const Date*>(value)->absoluteTime();
      const double sec = std::floor(t);
      if (!(sec >= -2147483648.0 && sec <= 2147483647.0)) {
        SetError(error, "date out of the range a property list holds");
        return nullptr;
      }
      int usec = static_cast<int>(std::lround((t - sec) * 1e6));
      if (usec >= 1000000) usec = 999999;
      return plist_new_date(static_cast<std::int32_t>(sec), usec);
    }
    case TypeID::Array: {
      PlistPtr array(plist_new_array());
      for (const auto& item : *static_cast<const Array*>(value)) {
        plist_t child = ToPlist(item.get(), depth + 1, error);
        if (!child) return nullptr;
        plist_array_append_item(array.get(), child);
      }
      return array.release();
    }
    case TypeID::Dictionary: {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : static_cast<const Dictionary*>(value)->entries()) {
        if (key.find('\0') != std::string::npos) {
          SetError(error, "property list key holds a NUL character");
          return nullptr;
        }
        plist_t child = ToPlist(item.get(), depth + 1, error);
        if (!child) return nullptr;
        plist_dict_set_item(dict.get(), key.c_str(), child);
      }
      return dict.release();
    }
    default:
      SetError(error, "a property list cannot hold a " + value->description());
      return nullptr;
  }
}

bool LooksLikeXML(std::span<const std::uint8_t> data) {
  std::size_t i = 0;
  if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) i = 3;
  while (i < data.size() &&
         (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
    ++i;
  return i < data.size() && data[i] == '<';
}

}  // namespace

Ref<Object> PropertyListCreateFromXMLData(std::span<const std::uint8_t> xml, std::string* error) {
  if (xml.empty() || xml.size() > 0x7FFFFFFF || !LooksLikeXML(xml)) {
    SetError(error, "not an XML property list");
    return nullptr;
  }
  plist_t root = nullptr;
  {
    CNumericLocale c;
    plist_from_xml(reinterpret_cast<const char*>(xml.data()),
                   static_cast<std::uint32_t>(xml.size()), &root);
  }
  if (!root) {
    SetError(error, "malformed XML property list");
    return nullptr;
  }
  PlistPtr owner(root);
  return FromPlist(root, 0, error);
}

std::optional<std::string> PropertyListCreateXMLData(const Object* value, std::string* error) {
  PlistPtr root(ToPlist(value, 0, error));
  if (!root) return std::nullopt;
  char* xml = nullptr;
  std::uint32_t length = 0;
  {
    CNumericLocale c;
    plist_to_xml(root.get(), &xml, &length);
  }
  if (!xml) {
    SetError(error, "property list could not be written");
    return std::nullopt;
  }
  std::string text(xml, length);
  plist_to_xml_free(xml);
  return text;
}

Ref<Object> PropertyListCreateFromFile(const std::string& path, OSStatus* status,
                                       std::string* error) {
  std::vector<std::uint8_t> bytes;
  OSStatus err = ReadWholeFile(path, &bytes);
  if (err == noErr) {
    std::string reason;
    auto value = PropertyListCreateFromXMLData(bytes, &reason);
    if (value) {
      if (status) *status = noErr;
      return value;
    }
    SetError(error, path + ": " + reason);
    err = coreFoundationUnknownErr;
  } else {
    SetError(error, path + (err == fnfErr ? ": no such file" : ": cannot be read"));
  }
  if (status) *status = err;
  return nullptr;
}

OSStatus PropertyListWriteToFile(const Object* value, const std::string& path, std::string* error,
                                 unsigned mode) {
  auto xml = PropertyListCreateXMLData(value, error);
  if (!xml) return paramErr;
  const OSStatus err =
      WriteFileAtomically(path,
                          std::span<const std::uint8_t>(
                              reinterpret_cast<const std::uint8_t*>(xml->data()), xml->size()),
                          mode);
  if (err != noErr) SetError(error, OutputErrorText(path, err));
  return err;
}

}  // namespace cf

// --- Entries of a dictionary in the writer's form -----------------------------------

namespace cf {
namespace {

// What the writer puts before the first entry of a root dictionary and after the last,
// and its text of an empty root dictionary; learnt from the writer itself, so the entries
// of a text are cut exactly where the writer joins them.
struct WriterFrame {
  std::string head, tail, empty;
  bool known = false;
};

const WriterFrame& Frame() {
  static const WriterFrame frame = [] {
    WriterFrame f;
    auto dict = MutableDictionary::Create();
    const auto empty = PropertyListCreateXMLData(dict.get(), nullptr);
    dict->set("k", Boolean::Get(true));
    const auto one = PropertyListCreateXMLData(dict.get(), nullptr);
    constexpr std::string_view kEntry = "\t<key>k</key>\n\t<true/>\n";
    if (!empty || !one) return f;
    const std::size_t at = one->find(kEntry);
    if (at == std::string::npos || one->find(kEntry, at + 1) != std::string::npos) return f;
    f.head = one->substr(0, at);
    f.tail = one->substr(at + kEntry.size());
    f.empty = *empty;
    f.known = f.head.ends_with("<dict>\n") && f.tail.starts_with("</dict>\n");
    return f;
  }();
  return frame;
}

// The writer's line of base64 digits holds this many bytes at an indentation of `tabs`.
constexpr std::size_t DataBytesPerLine(std::size_t tabs) {
  return ((76 - (tabs << 3)) >> 2) * 3;
}

// Nesting deeper than this is left to the full parser.
constexpr int kMaxIndexedDepth = 32;

enum CharClass : std::uint8_t { kPlain, kStop, kAmp, kHigh, kBad };
constexpr std::array<std::uint8_t, 256> MakeTextClasses() {
  std::array<std::uint8_t, 256> c{};
  for (int i = 0; i < 0x20; ++i) c[i] = kBad;
  c['\t'] = kPlain;
  c['\n'] = kPlain;
  c['<'] = kStop;
  c['>'] = kBad;  // the writer always escapes it
  c['&'] = kAmp;
  for (int i = 0x80; i < 0x100; ++i) c[i] = kHigh;
  return c;
}
constexpr std::array<std::uint8_t, 256> kTextClasses = MakeTextClasses();

constexpr std::array<std::int8_t, 256> MakeBase64Values() {
  std::array<std::int8_t, 256> v{};
  for (auto& x : v) x = -1;
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i)
    v[static_cast<unsigned char>(kDigits[i])] = static_cast<std::int8_t>(i);
  return v;
}
constexpr std::array<std::int8_t, 256> kBase64Values = MakeBase64Values();

// A key as it stands in the text, decoded only when it holds an escape.
class Key {
 public:
  void Set(std::string_view raw, bool escaped) {
    raw_ = raw;
    escaped_ = escaped;
    if (!escaped) return;
    decoded_.clear();
    for (std::size_t i = 0; i < raw.size();) {
      if (raw[i] != '&') {
        decoded_.push_back(raw[i++]);
        continue;
      }
      const std::string_view rest = raw.substr(i);
      decoded_.push_back(rest.starts_with("&amp;") ? '&' : rest.starts_with("&lt;") ? '<' : '>');
      i += rest.starts_with("&amp;") ? 5 : 4;
    }
  }
  std::string_view view() const { return escaped_ ? std::string_view(decoded_) : raw_; }

 private:
  std::string_view raw_;
  bool escaped_ = false;
  std::string decoded_;
};

// Checks a text against the writer's form, one value at a time. Every check is on the
// bytes as they stand: a form the writer would not have written fails, and the caller
// then leaves the text to the full parser.
class FormScanner {
 public:
  FormScanner(const std::uint8_t* at, const std::uint8_t* end) : p_(at), end_(end) {}

  const std::uint8_t* position() const { return p_; }
  bool AtEnd() const { return p_ == end_; }

  // A literal of the writer's, compared in line: its length is known here.
  template <std::size_t N>
  bool Literal(const char (&text)[N]) {
    constexpr std::size_t kLength = N - 1;
    if (static_cast<std::size_t>(end_ - p_) < kLength || std::memcmp(p_, text, kLength) != 0)
      return false;
    p_ += kLength;
    return true;
  }
  bool Tabs(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (p_[i] != '\t') return false;
    p_ += n;
    return true;
  }

  // Text up to the next '<' as the writer writes it: '&', '<' and '>' escaped and
  // nothing else, no control characters but tab and line feed, valid UTF-8.
  bool Text(Key* text) {
    const std::uint8_t* const start = p_;
    bool escaped = false, high = false;
    for (;;) {
      if (p_ == end_) return false;
      switch (kTextClasses[*p_]) {
        case kPlain:
          ++p_;
          continue;
        case kHigh:
          high = true;
          ++p_;
          continue;
        case kAmp:
          if (!Literal("&amp;") && !Literal("&lt;") && !Literal("&gt;")) return false;
          escaped = true;
          continue;
        case kStop:
          break;
        default:
          return false;
      }
      break;
    }
    const std::string_view raw(reinterpret_cast<const char*>(start), p_ - start);
    if (high && !IsValidUTF8(raw)) return false;
    if (text) text->Set(raw, escaped);
    return true;
  }

  // One value at `depth` (its indentation already read), through its line feed.
  bool Value(int depth, TypeID* type) {
    if (depth > kMaxIndexedDepth || end_ - p_ < 2 || *p_ != '<') return false;
    switch (p_[1]) {
      case 'd':
        if (Literal("<dict>\n")) {
          *type = TypeID::Dictionary;
          return Dictionary(depth);
        }
        if (Literal("<data>\n")) {
          *type = TypeID::Data;
          return Data(depth);
        }
        *type = TypeID::Dictionary;
        return Literal("<dict/>\n");  // dates are the full parser's
      case 's':
        *type = TypeID::String;
        return Literal("<string>") && Text(nullptr) && Literal("</string>\n");
      case 'r':
        *type = TypeID::Number;
        return Literal("<real>") && Real() && Literal("</real>\n");
      case 'i':
        *type = TypeID::Number;
        return Literal("<integer>") && Integer() && Literal("</integer>\n");
      case 'a':
        *type = TypeID::Array;
        if (Literal("<array>\n")) return Array(depth);
        return Literal("<array/>\n");
      case 't':
      case 'f':
        *type = TypeID::Boolean;
        return Literal("<true/>\n") || Literal("<false/>\n");
      default:
        return false;
    }
  }

  // One entry of a dictionary at `depth` (its indentation and "<key>" already read):
  // its key goes to keys[next], and must come after keys[1 - next] unless it is the
  // first; next then names the other one.
  bool Entry(int depth, Key (&keys)[2], int& next, bool first, TypeID* type) {
    Key& key = keys[next];
    if (!Text(&key) || !Literal("</key>\n")) return false;
    if (!first && !(keys[1 - next].view() < key.view())) return false;
    next = 1 - next;
    return Tabs(static_cast<std::size_t>(depth)) && Value(depth, type);
  }

 private:
  bool Dictionary(int depth) {
    const auto inner = static_cast<std::size_t>(depth) + 1;
    Key keys[2];
    int next = 0;
    TypeID type;
    for (bool first = true;; first = false) {
      if (!Tabs(inner - 1)) return false;
      if (Literal("</dict>\n")) return !first;  // an empty one is written "<dict/>"
      if (!Literal("\t<key>") || !Entry(depth + 1, keys, next, first, &type)) return false;
    }
  }

  bool Array(int depth) {
    TypeID type;
    for (bool first = true;; first = false) {
      if (!Tabs(static_cast<std::size_t>(depth))) return false;
      if (Literal("</array>\n")) return !first;  // an empty one is written "<array/>"
      if (!Literal("\t") || !Value(depth + 1, &type)) return false;
    }
  }

  // Lines of base64 digits as the writer cuts them: every line but the last holds the
  // same number of bytes, padding only ends the last, and unused bits are zero.
  bool Data(int depth) {
    const std::size_t tabs = depth > 8 ? 8 : static_cast<std::size_t>(depth);
    const std::size_t fullLine = DataBytesPerLine(tabs) / 3 * 4;
    bool lastWasShort = false;
    for (;;) {
      const std::uint8_t* const line = p_;
      if (Tabs(static_cast<std::size_t>(depth)) && Literal("</data>\n")) return true;
      p_ = line;
      if (lastWasShort || !Tabs(tabs)) return false;
      const std::uint8_t* const digits = p_;
      while (p_ != end_ && kBase64Values[*p_] >= 0) ++p_;
      std::size_t count = static_cast<std::size_t>(p_ - digits);
      std::size_t padding = 0;
      while (padding < 2 && p_ != end_ && *p_ == '=') ++p_, ++padding;
      count += padding;
      if (count == 0 || count > fullLine || count % 4 != 0 || !Literal("\n")) return false;
      if (padding > 0) {
        // The bits the padding leaves over must be zero, or the digits are not the
        // writer's for the bytes they decode to.
        const int last = kBase64Values[digits[count - padding - 1]];
        if ((padding == 2 && (last & 0x0F) != 0) || (padding == 1 && (last & 0x03) != 0))
          return false;
      }
      lastWasShort = count < fullLine || padding > 0;
    }
  }

  bool Integer() {
    const std::uint8_t* const start = p_;
    while (p_ != end_ && *p_ != '<') ++p_;
    const char* first = reinterpret_cast<const char*>(start);
    const char* last = reinterpret_cast<const char*>(p_);
    const char* digits = first + (first != last && *first == '-');
    // No sign but '-', no leading zero, no "-0": the writer's "%lld".
    if (digits == last || (*digits == '0' && (last - digits > 1 || digits != first))) return false;
    std::int64_t value;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
  }

  bool Real() {
    const std::uint8_t* const start = p_;
    std::uint32_t hash = 2166136261u;
    while (p_ != end_ && *p_ != '<') {
      const char c = static_cast<char>(*p_);
      if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e')) return false;
      hash = (hash ^ *p_) * 16777619u;
      ++p_;
    }
    const std::string_view text(reinterpret_cast<const char*>(start), p_ - start);
    // The same few reals come back in record after record (colours, offsets): the
    // verdict on each text is remembered for the rest of the scan.
    RealVerdict& memo = realVerdicts_[hash % realVerdicts_.size()];
    if (memo.length == text.size() && std::memcmp(memo.text, text.data(), text.size()) == 0)
      return memo.canonical;
    const bool canonical = IsWritersReal(text);
    if (text.size() <= sizeof memo.text) {
      std::memcpy(memo.text, text.data(), text.size());
      memo.length = static_cast<std::uint8_t>(text.size());
      memo.canonical = canonical;
    }
    return canonical;
  }

  // True when text is the writer's own digits for the value it holds: "0.0" for zero,
  // else "%.17g".
  static bool IsWritersReal(std::string_view text) {
    double value;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
      return false;
    if (value == 0) return text == "0.0";
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return written.ec == std::errc() && text == std::string_view(buffer, written.ptr - buffer);
  }

  struct RealVerdict {
    char text[24];
    std::uint8_t length = 0xFF;  // none yet
    bool canonical = false;
  };
  std::array<RealVerdict, 64> realVerdicts_{};

  const std::uint8_t* p_;
  const std::uint8_t* const end_;
};

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool PropertyListEntries::Index(std::span<const std::uint8_t> xml) {
  entries_.clear();
  const WriterFrame& frame = Frame();
  if (!frame.known) return false;
  const std::string_view text = AsText(xml);
  if (text == frame.empty) return true;
  if (!text.starts_with(frame.head) || !text.ends_with(frame.tail) ||
      text.size() < frame.head.size() + frame.tail.size())
    return false;
  const std::uint8_t* const end = xml.data() + xml.size() - frame.tail.size();
  FormScanner scan(xml.data() + frame.head.size(), end);
  Key keys[2];
  int next = 0;
  std::vector<Entry> entries;
  entries.reserve(xml.size() / 1024);  // about the size of a watermark record
  for (bool first = true; !scan.AtEnd(); first = false) {
    const std::uint8_t* const start = scan.position();
    TypeID type;
    if (!scan.Literal("\t<key>") || !scan.Entry(1, keys, next, first, &type)) return false;
    entries.push_back({std::string(keys[1 - next].view()), type, {start, scan.position()}});
  }
  if (entries.empty()) return false;  // an empty one is written as frame.empty
  entries_ = std::move(entries);
  return true;
}

const PropertyListEntries::Entry* PropertyListEntries::Find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  return it != entries_.end() && it->key == key ? &*it : nullptr;
}

Ref<Object> PropertyListEntries::CopyValue(const Entry& entry, std::string* error) {
  const WriterFrame& frame = Frame();
  std::string xml;
  xml.reserve(frame.head.size() + entry.text.size() + frame.tail.size());
  xml.append(frame.head).append(AsText(entry.text)).append(frame.tail);
  auto root = PropertyListCreateFromXMLData(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()),
      error);
  const auto* dict = Cast<Dictionary>(root.get());
  const Object* value = dict ? dict->get(entry.key) : nullptr;
  if (!value) {
    if (root) SetError(error, "property list entry does not read back");
    return nullptr;
  }
  return Ref<Object>::Retained(const_cast<Object*>(value));
}

OSStatus PropertyListWriteEditedToFile(const PropertyListEntries& entries,
                                       const PropertyListChanges& changes, const std::string& path,
                                       std::string* error, unsigned mode) {
  const WriterFrame& frame = Frame();
  if (!frame.known) {
    // A writer whose frame is not known: the whole dictionary, as it always was.
    auto dict = MutableDictionary::Create();
    for (const auto& [key, value] : changes)
      if (value) dict->set(key, value.get());
    return PropertyListWriteToFile(dict.get(), path, error, mode);
  }

  // The text of every entry in key order: runs of unchanged entries as they stand, each
  // changed one written on its own inside a dictionary of one entry.
  std::deque<std::string> written;
  struct Piece {
    std::span<const std::uint8_t> text;
    bool unchanged;
  };
  std::vector<Piece> pieces;
  auto keep = [&](std::span<const std::uint8_t> text) {
    Piece* last = pieces.empty() ? nullptr : &pieces.back();
    if (last && last->unchanged && last->text.data() + last->text.size() == text.data()) {
      last->text = {last->text.data(), last->text.size() + text.size()};
    } else {
      pieces.push_back({text, true});
    }
  };
  auto render = [&](const std::string& key, const Object* value) {
    auto one = MutableDictionary::Create();
    one->set(key, value);
    auto xml = PropertyListCreateXMLData(one.get(), error);
    if (!xml) return false;
    if (!xml->starts_with(frame.head) || !xml->ends_with(frame.tail)) {
      SetError(error, "property list writer changed its layout");
      return false;
    }
    const std::string& text = written.emplace_back(
        xml->substr(frame.head.size(), xml->size() - frame.head.size() - frame.tail.size()));
    pieces.push_back({{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, false});
    return true;
  };
  const auto& old = entries.entries();
  auto next = old.begin();
  for (const auto& [key, value] : changes) {
    for (; next != old.end() && next->key < key; ++next) keep(next->text);
    if (next != old.end() && next->key == key) ++next;
    if (value && !render(key, value.get())) return paramErr;
  }
  for (; next != old.end(); ++next) keep(next->text);

  AtomicFileWriter file;
  OSStatus err = file.Open(path, mode);
  auto put = [&](std::string_view text) {
    if (err == noErr)
      err = file.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  };
  if (pieces.empty()) {
    put(frame.empty);
  } else {
    put(frame.head);
    for (const Piece& piece : pieces) put(AsText(piece.text));
    put(frame.tail);
  }
  if (err == noErr) err = file.Commit();
  if (err != noErr) SetError(error, OutputErrorText(path, err));
  return err;
}

}  // namespace cf
