#include "watermark/watermark_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/cf/diagnostics.h"
#include "platform/cf/dictionary_file.h"
#include "platform/cf/file_io.h"
#include "platform/cf/plist.h"
#include "platform/system/folders.h"
#include "watermark/watermark_store_private.h"

namespace {

constexpr char kStoreFolderName[] = "Ombrel";
// Folder and files of the shared store: written by the folder's group, read by everyone.
constexpr mode_t kSharedFolderMode = 02775;
constexpr unsigned kSharedFileMode = 0664;
constexpr char kStringNotFound[] = "STRING NOT FOUND";

void Say(std::string_view caller, std::string_view text) {
  std::string line(caller);
  line += "(): ";
  line += text;
  line += '\n';
  cf::Diagnose(line);
}

// A file argument names a file in its folder and can never reach outside it.
using cf::IsFolder;
using cf::IsPlainFileName;

// Every user who may print saves watermarks into the same folder: it is made writable by
// its group, and set-group-ID so the files made in it take the folder's group (the one an
// administrator gives it) rather than each writer's own. The mode is set after mkdir, as
// the umask would take bits away; a folder made by someone else is left as it is.
bool CreateSharedFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0) return errno == EEXIST && IsFolder(folder);
  return ::chmod(folder.c_str(), kSharedFolderMode) == 0;
}

// The path of file in the Ombrel folder; empty with the fault in *problem. The folder is
// created when create is true and it is missing.
std::string StorePathOf(const cf::String* file, bool create, std::string* problem) {
  if (!file || !IsPlainFileName(file->view())) {
    *problem = "the store's file name " + (file ? Quoted(file->view()) : "(null)") +
               " is not a plain file name";
    return {};
  }
  const std::string support = sys::SharedSupportFolderPath();
  if (support.empty() || !IsFolder(support)) {
    *problem = "the application-support folder " + Quoted(support) + " is not found";
    return {};
  }
  const std::string folder = support + "/" + kStoreFolderName;
  if (create && !IsFolder(folder) && !CreateSharedFolder(folder)) {
    *problem = "cannot create the folder " + Quoted(folder) + " (" + std::strerror(errno) + ")";
    return {};
  }
  return folder + "/" + file->str();
}

std::string StorePath(std::string_view caller, const cf::String* file) {
  std::string problem;
  std::string path = StorePathOf(file, true, &problem);
  if (path.empty()) Say(caller, problem);
  return path;
}

using cf::PropertyListFileState;

// Reads and parses the store at path; a store that cannot be read or does not parse is
// reported, with the parser's reason.
void ReportRead(const std::string& path, const cf::PropertyListFileRead& read) {
  if (read.state == PropertyListFileState::kUnreadable)
    cf::Diagnose("CopyXMLData(): " + path + ": cannot be read\n");
  if (read.state == PropertyListFileState::kDamaged)
    cf::Diagnose("CopyXMLData()::CFPropertyListCreateFromXMLData() error: " + path + ": " +
                 read.reason + "\n");
}

cf::PropertyListFileRead ReadStore(const std::string& path) {
  cf::PropertyListFileRead read = cf::ReadPropertyListFile(path);
  ReportRead(path, read);
  return read;
}

enum class FieldKind { kString, kFloat32, kFloat64, kInt32 };

struct Field {
  std::string_view key;
  FieldKind kind;
  std::size_t offset;
  std::size_t size;  // of a string buffer
};

#define OMBREL_FIELD(name, kind)                                            \
  Field {                                                                   \
#name, kind, offsetof(WatermarkData, name), sizeof(WatermarkData::name) \
  }

// Every stored key, its kind and its field. isText, pageHeight and pageWidth are not
// stored.
constexpr Field kFields[] = {
    OMBREL_FIELD(textString, FieldKind::kString),
    OMBREL_FIELD(filename, FieldKind::kString),
    OMBREL_FIELD(filePath, FieldKind::kString),
    OMBREL_FIELD(fontName, FieldKind::kString),
    OMBREL_FIELD(xOffset, FieldKind::kFloat32),
    OMBREL_FIELD(yOffset, FieldKind::kFloat32),
    OMBREL_FIELD(fontColorRed, FieldKind::kFloat32),
    OMBREL_FIELD(fontColorGreen, FieldKind::kFloat32),
    OMBREL_FIELD(fontColorBlue, FieldKind::kFloat32),
    OMBREL_FIELD(fontColorAlpha, FieldKind::kFloat32),
    OMBREL_FIELD(wellColorRed, FieldKind::kFloat32),
    OMBREL_FIELD(wellColorGreen, FieldKind::kFloat32),
    OMBREL_FIELD(wellColorBlue, FieldKind::kFloat32),
    OMBREL_FIELD(wellColorAlpha, FieldKind::kFloat32),
    OMBREL_FIELD(angle, FieldKind::kInt32),
    OMBREL_FIELD(density, FieldKind::kInt32),
    OMBREL_FIELD(scale, FieldKind::kInt32),
    OMBREL_FIELD(units, FieldKind::kInt32),
    OMBREL_FIELD(fontSize, FieldKind::kInt32),
    OMBREL_FIELD(xPos, FieldKind::kFloat64),
    OMBREL_FIELD(yPos, FieldKind::kFloat64),
};

#undef OMBREL_FIELD

const char* FieldAt(const WatermarkData& record, const Field& field) {
  return reinterpret_cast<const char*>(&record) + field.offset;
}
char* FieldAt(WatermarkData* record, const Field& field) {
  return reinterpret_cast<char*>(record) + field.offset;
}

// The value of a stored entry as a field of the given kind; false when it is not one.
bool StoreField(const cf::Object* value, const Field& field, WatermarkData* record) {
  char* out = FieldAt(record, field);
  if (field.kind == FieldKind::kString) {
    auto text = cf::Cast<cf::String>(value);
    if (!text) return false;
    CopyTruncatedUTF8(text->view(), out, field.size);
    return true;
  }
  auto number = cf::Cast<cf::Number>(value);
  if (!number) return false;
  switch (field.kind) {
    case FieldKind::kInt32: {
      auto v = number->int32Value();
      if (!v) return false;
      std::memcpy(out, &*v, sizeof *v);
      return true;
    }
    case FieldKind::kFloat32: {
      // A real written by any tool is accepted at float precision; one beyond the float
      // range is not a value of this field.
      auto v = number->doubleValue();
      if (!v || !std::isfinite(*v) || std::fabs(*v) > FLT_MAX) return false;
      const float f = static_cast<float>(*v);
      std::memcpy(out, &f, sizeof f);
      return true;
    }
    case FieldKind::kFloat64: {
      auto v = number->doubleValue();
      if (!v || !std::isfinite(*v)) return false;
      std::memcpy(out, &*v, sizeof *v);
      return true;
    }
    case FieldKind::kString:
      break;
  }
  return false;
}

// Refuses a record key that holds something other than a record. The list key is
// reserved even while the store has no list.
OSStatus CheckRecordKey(std::string_view caller, const cf::Dictionary& root,
                        std::string_view name) {
  if (name == kWatermarkListKey) {
    Say(caller, Quoted(name) + " is the list of watermark names and cannot name a watermark");
    return paramErr;
  }
  const cf::Object* existing = root.get(name);
  if (existing && !cf::Cast<cf::Dictionary>(existing)) {
    Say(caller, "the store holds " +
                    std::string(cf::Cast<cf::Data>(existing) ? "a font program" : "an entry") +
                    " under " + Quoted(name) + "; the watermark was not saved");
    return paramErr;
  }
  return noErr;
}

cf::Ref<cf::String> MakeString(std::string_view text) {
  auto s = cf::String::Create(text);
  return s ? s : cf::String::Create("");
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string q = "\"";
  q += text;
  q += '"';
  return q;
}

const std::vector<std::string_view>& WatermarkDictionaryKeys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> k;
    for (const Field& f : kFields) k.push_back(f.key);
    return k;
  }();
  return keys;
}

cf::Ref<cf::MutableDictionary> CreateWatermarkDictionary(const WatermarkData& record,
                                                         std::string* problem) {
  auto dict = cf::MutableDictionary::Create();
  for (const Field& field : kFields) {
    const char* in = FieldAt(record, field);
    cf::Ref<cf::Object> value;
    switch (field.kind) {
      case FieldKind::kString: {
        std::size_t n = 0;
        while (n < field.size && in[n] != '\0') ++n;
        value = cf::String::Create(std::string_view(in, n));
        if (!value) {
          if (problem) *problem = std::string(field.key) + " is not UTF-8 text";
          return nullptr;
        }
        break;
      }
      case FieldKind::kFloat32: {
        float f;
        std::memcpy(&f, in, sizeof f);
        if (!std::isfinite(f)) {
          if (problem) *problem = std::string(field.key) + " is not a finite number";
          return nullptr;
        }
        value = cf::Number::CreateReal(f, cf::kCFNumberFloat32Type);
        break;
      }
      case FieldKind::kFloat64: {
        double d;
        std::memcpy(&d, in, sizeof d);
        if (!std::isfinite(d)) {
          if (problem) *problem = std::string(field.key) + " is not a finite number";
          return nullptr;
        }
        value = cf::Number::CreateReal(d, cf::kCFNumberFloat64Type);
        break;
      }
      case FieldKind::kInt32: {
        std::int32_t v;
        std::memcpy(&v, in, sizeof v);
        value = cf::Number::CreateInteger(v, cf::kCFNumberSInt32Type);
        break;
      }
    }
    dict->set(field.key, value.get());
  }
  return dict;
}

void FillWatermarkData(const cf::Dictionary& stored, WatermarkData* record,
                       std::vector<std::string>* problems) {
  for (const Field& field : kFields) {
    const cf::Object* value = stored.get(field.key);
    if (!value) continue;
    if (!StoreField(value, field, record) && problems) problems->emplace_back(field.key);
  }
  record->isText = record->textString[0] != '\0' ? 1 : 0;
}

OSStatus UpdateWatermarkStore(std::string_view caller, const cf::String* file, bool startIfMissing,
                              const StoreEdit& edit) {
  const std::string path = StorePath(caller, file);
  if (path.empty()) return fnfErr;
  auto report = [&](const cf::DictionaryFileReport& r) {
    switch (r.kind) {
      case cf::DictionaryFileReport::kLockFailed:
        Say(caller, "cannot lock " + path + ".lock (" + std::strerror(r.error) + ")");
        break;
      case cf::DictionaryFileReport::kRead:
        ReportRead(path, *r.read);
        if (r.read->state == PropertyListFileState::kUnreadable)
          Say(caller, "the store " + path + " exists but cannot be read; it was left unchanged");
        if (r.notADictionary)
          cf::Diagnose("CopyXMLData(): " + path + ": the root is not a dictionary\n");
        break;
      case cf::DictionaryFileReport::kAsideFailed:
        Say(caller, "cannot keep the damaged store " + path + " aside; it was left unchanged");
        break;
      case cf::DictionaryFileReport::kSetAside:
        // The user's watermarks may still be recovered from the damaged file by hand.
        Say(caller, "the store " + path + " could not be read as a property list; kept it as " +
                        r.aside + " and started a new store");
        break;
      case cf::DictionaryFileReport::kWriteFailed:
        Say(caller, "cannot write the store (" + std::to_string(r.status) + "): " + r.reason);
        break;
    }
  };
  return cf::UpdateDictionaryFile(path, kSharedFileMode, startIfMissing, edit, report);
}

cf::Ref<cf::MutableDictionary> CopyWatermarkStoreRoot(std::string_view caller,
                                                      const cf::String* file) {
  const std::string path = StorePath(caller, file);
  if (path.empty()) return nullptr;
  cf::PropertyListFileRead read = ReadStore(path);
  if (read.state != PropertyListFileState::kPresent) return nullptr;
  auto root = cf::Ref<cf::MutableDictionary>::Retained(
      cf::CastMutable<cf::MutableDictionary>(read.root.get()));
  if (!root) cf::Diagnose("CopyXMLData(): " + path + ": the root is not a dictionary\n");
  return root;
}

OSStatus ReadWatermarkStore(const cf::String* file, cf::Ref<cf::MutableDictionary>* root,
                            std::string* path, std::string* problem) {
  std::string scratch;
  std::string& why = problem ? *problem : scratch;
  if (!root) return paramErr;
  *root = nullptr;
  const std::string at = StorePathOf(file, false, &why);
  if (path) *path = at;
  if (at.empty()) return paramErr;
  cf::PropertyListFileRead read = cf::ReadPropertyListFile(at);
  switch (read.state) {
    case PropertyListFileState::kMissing:
      return fnfErr;
    case PropertyListFileState::kUnreadable:
      why = at + ": cannot be read";
      return ioErr;
    case PropertyListFileState::kDamaged:
      why = at + ": not a property list (" + read.reason + ")";
      return coreFoundationUnknownErr;
    case PropertyListFileState::kPresent:
      break;
  }
  *root = cf::Ref<cf::MutableDictionary>::Retained(
      cf::CastMutable<cf::MutableDictionary>(read.root.get()));
  if (!*root) {
    why = at + ": not a watermark store (its root is not a dictionary)";
    return coreFoundationUnknownErr;
  }
  return noErr;
}

cf::Ref<cf::String> CopyPreferenceFileURL(const cf::String* file) {
  const std::string path = StorePath("CopyPreferenceFileURL", file);
  if (path.empty()) return nullptr;
  return cf::String::Create(path);
}

cf::Ref<cf::Object> CopyXMLData(const cf::String* file) {
  const std::string path = StorePath("CopyXMLData", file);
  if (path.empty()) return nullptr;
  cf::PropertyListFileRead read = ReadStore(path);
  return read.state == PropertyListFileState::kPresent ? read.root : nullptr;
}

bool loadWatermarkList(const cf::String* file, cf::Ref<cf::MutableArray>* list) {
  if (!list) return false;
  *list = nullptr;
  auto root = CopyWatermarkStoreRoot("loadWatermarkList", file);
  if (!root) return false;
  const cf::Object* entry = root->get(kWatermarkListKey);
  if (!entry) return false;
  auto stored = cf::Cast<cf::Array>(entry);
  if (!stored) {
    Say("loadWatermarkList", Quoted(kWatermarkListKey) + " is not an array; no list loaded");
    return false;
  }
  auto names = cf::MutableArray::Create();
  cf::CFIndex dropped = 0;
  for (const auto& item : *stored) {
    if (cf::Cast<cf::String>(item.get())) {
      names->append(item.get());
    } else {
      ++dropped;
    }
  }
  if (dropped > 0)
    Say("loadWatermarkList",
        "left out " + std::to_string(dropped) + " entries of the list that are not names");
  *list = std::move(names);
  return true;
}

OSStatus saveWatermarkList(const cf::String* file, const cf::Array* list) {
  if (!file || !list) return paramErr;
  for (const auto& item : *list) {
    if (!cf::Cast<cf::String>(item.get())) {
      Say("saveWatermarkList", "the list holds an entry that is not a name; not saved");
      return paramErr;
    }
  }
  return UpdateWatermarkStore("saveWatermarkList", file, true, [&](cf::MutableDictionary& root) {
    root.set(kWatermarkListKey, list);
    return noErr;
  });
}

bool loadWatermarkData(const cf::String* file, const cf::String* name, WatermarkData* record) {
  if (!record) return false;
  cf::Ref<cf::MutableDictionary> root;
  if (file && name) root = CopyWatermarkStoreRoot("loadWatermarkData", file);
  const cf::Dictionary* stored = root ? root->get<cf::Dictionary>(name->view()) : nullptr;
  if (!stored) {
    *record = WatermarkData{};
    return false;
  }
  std::vector<std::string> problems;
  FillWatermarkData(*stored, record, &problems);
  if (!problems.empty()) {
    std::string keys;
    for (const auto& key : problems) keys += (keys.empty() ? "" : ", ") + key;
    Say("loadWatermarkData", "the watermark " + Quoted(name->view()) +
                                 " holds values of the wrong kind under " + keys +
                                 "; they were ignored");
  }
  return true;
}

OSStatus saveWatermarkData(const cf::String* file, const WatermarkData* record) {
  if (!file || !record) return paramErr;
  const std::string_view name = WatermarkName(*record);
  if (name.empty()) {
    Say("saveWatermarkData", "the watermark has no name; not saved");
    return paramErr;
  }
  std::string problem;
  auto dict = CreateWatermarkDictionary(*record, &problem);
  if (!dict) {
    Say("saveWatermarkData", "the watermark cannot be stored: " + problem);
    return paramErr;
  }
  return UpdateWatermarkStore("saveWatermarkData", file, true, [&](cf::MutableDictionary& root) {
    const OSStatus err = CheckRecordKey("saveWatermarkData", root, name);
    if (err != noErr) return err;
    root.set(name, dict.get());
    return noErr;
  });
}

OSStatus removeWatermarkData(const cf::String* file, const cf::String* name) {
  if (!file || !name) return paramErr;
  return UpdateWatermarkStore("removeWatermarkData", file, false, [&](cf::MutableDictionary& root) {
    const cf::Object* existing = root.get(name->view());
    if (!existing) return kStoreUnchanged;
    if (!cf::Cast<cf::Dictionary>(existing)) {
      Say("removeWatermarkData",
          Quoted(name->view()) + " is not a watermark; the store was left unchanged");
      return paramErr;
    }
    root.remove(name->view());
    return noErr;
  });
}

OSStatus storeFontData(const cf::String* file, const cf::String* fontName, const cf::Data* data) {
  if (!file || !fontName || !data) return paramErr;
  const std::string_view name = fontName->view();
  if (name.empty() || name == kWatermarkListKey) {
    Say("storeFontData", Quoted(name) + " cannot name a font program; not stored");
    return paramErr;
  }
  return UpdateWatermarkStore("storeFontData", file, false, [&](cf::MutableDictionary& root) {
    if (cf::Cast<cf::Dictionary>(root.get(name))) {
      Say("storeFontData",
          "the store holds the watermark " + Quoted(name) + "; the font program was not stored");
      return paramErr;
    }
    root.set(name, data);
    return noErr;
  });
}

bool loadFontData(const cf::String* file, const cf::String* fontName, cf::MutableData* data) {
  if (!file || !fontName || !data) return false;
  auto root = CopyWatermarkStoreRoot("loadFontData", file);
  const cf::Data* stored = root ? root->get<cf::Data>(fontName->view()) : nullptr;
  if (!stored) return false;
  auto& bytes = data->mutableBytes();
  bytes.insert(bytes.end(), stored->bytes().begin(), stored->bytes().end());
  return true;
}

OSStatus CreateDefaultWatermarks(const cf::Bundle* bundle) {
  struct BuiltIn {
    const char* key;
    double xPos, yPos;
  };
  static constexpr BuiltIn kBuiltIns[] = {
      {"DraftWatermark", 280.627441, 311.049927},
      {"ConfidentialWatermark", 201.350601, 231.773102},
      {"CopyWatermark", 276.36319, 306.785675},
  };
  WatermarkData record{};
  record.isText = 1;
  record.angle = 45;
  record.density = 25;
  record.scale = 100;
  SetWatermarkField(record.fontName, "ArialMT");
  record.fontSize = 72;
  record.wellColorRed = 0;
  record.wellColorGreen = 0;
  record.wellColorBlue = 1;
  record.wellColorAlpha = 1;
  record.fontColorRed = 0.75f;
  record.fontColorGreen = 0.75f;
  record.fontColorBlue = 1;
  record.fontColorAlpha = 1;

  auto list = cf::MutableArray::Create();
  std::vector<std::pair<std::string, cf::Ref<cf::MutableDictionary>>> records;
  for (const BuiltIn& builtIn : kBuiltIns) {
    auto text =
        bundle ? bundle->copyLocalizedString(builtIn.key, kStringNotFound, "Localizable") : nullptr;
    SetWatermarkField(record.textString, text ? text->view() : kStringNotFound);
    record.xPos = builtIn.xPos;
    record.yPos = builtIn.yPos;
    const std::string name(WatermarkField(record.textString));
    list->append(MakeString(name).get());
    records.emplace_back(name, CreateWatermarkDictionary(record, nullptr));
  }
  // The three records and the list go into the store in one step, so a second program
  // doing the same at the same time leaves the same store.
  auto file = cf::String::Create(kWatermarkStoreFile);
  return UpdateWatermarkStore(
      "CreateDefaultWatermarks", file.get(), true, [&](cf::MutableDictionary& root) {
        for (const auto& [name, dict] : records) {
          const OSStatus err = CheckRecordKey("CreateDefaultWatermarks", root, name);
          if (err != noErr) return err;
        }
        for (const auto& [name, dict] : records) root.set(name, dict.get());
        root.set(kWatermarkListKey, list.get());
        return noErr;
      });
}
