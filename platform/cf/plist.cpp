#include "platform/cf/plist.h"

#include <locale.h>
#include <plist/plist.h>

#include <cmath>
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
