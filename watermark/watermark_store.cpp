/*
 * Keeps watermark records, the list of their names and font programs as entries of one
 * property-list dictionary in a shared folder. Writers pass an edit to UpdateWatermarkStore, which
 * locks, reads the store afresh, runs the edit on a StoreRoot and writes the result only if the
 * edit succeeds. Readers take no lock and go through CopyWatermarkStoreRoot, or through
 * ReadWatermarkStore to get the fault as text. StoreRoot indexes the file, parses single entries
 * on demand and holds edits apart until Write. The kFields table drives the conversion between a
 * WatermarkData and its dictionary in both directions.
 */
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
  // Another program may create the folder between the caller's test and this call, so EEXIST
  // counts as success if a folder is there. Mode 0700 keeps a new folder private until its final
  // mode is set.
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
  // The support folder itself is never created here; only the folder below it is.
  const std::string support = sys::SharedSupportFolderPath();
  if (support.empty() || !IsFolder(support)) {
    *problem = "the application-support folder " + Quoted(support) + " is not found";
    return {};
  }
  const std::string folder = support + "/" + kStoreFolderName;
  // Without create a missing folder is no fault: the path is returned all the same, and it is the
  // later read that finds nothing.
  if (create && !IsFolder(folder) && !CreateSharedFolder(folder)) {
    *problem = "cannot create the folder " + Quoted(folder) + " (" + std::strerror(errno) + ")";
    return {};
  }
  return folder + "/" + file->str();
}

// Creates the folder even when the caller only wants to read. ReadWatermarkStore calls StorePathOf
// directly to avoid that and the message.
std::string StorePath(std::string_view caller, const cf::String* file) {
  std::string problem;
  std::string path = StorePathOf(file, true, &problem);
  if (path.empty()) Say(caller, problem);
  return path;
}

// A missing store is kept apart from a faulty one because UpdateWatermarkStore may start a new
// store in both cases but must first set a damaged file aside.
enum class StoreState { kPresent, kMissing, kUnreadable, kDamaged, kNotADictionary };

// The root has content only in state kPresent; in the other states it is empty.
struct StoreRead {
  StoreState state = StoreState::kMissing;
  StoreRoot root;
  std::string reason;  // the parser's, for a damaged store
};

// Reads the store at path without a word on standard error.
StoreRead ReadStoreQuietly(const std::string& path) {
  StoreRead read;
  std::vector<std::uint8_t> bytes;
  const OSStatus err = cf::ReadWholeFile(path, &bytes);
  // The state is still kMissing from its initialiser, so a missing file needs no assignment.
  if (err == fnfErr) return read;
  if (err != noErr) {
    read.state = StoreState::kUnreadable;
    return read;
  }
  switch (read.root.Read(std::move(bytes), &read.reason)) {
    case StoreRoot::ReadResult::kRead:
      read.state = StoreState::kPresent;
      break;
    case StoreRoot::ReadResult::kNotAPropertyList:
      read.state = StoreState::kDamaged;
      break;
    case StoreRoot::ReadResult::kNotADictionary:
      read.state = StoreState::kNotADictionary;
      break;
  }
  return read;
}

// Reads the store at path; a store that cannot be read, does not parse or holds no
// dictionary is reported, with the parser's reason.
StoreRead ReadStore(const std::string& path) {
  // A missing store is the one failure passed on without a message, being the normal state before
  // the first save.
  StoreRead read = ReadStoreQuietly(path);
  if (read.state == StoreState::kUnreadable)
    cf::Diagnose("CopyXMLData(): " + path + ": cannot be read\n");
  if (read.state == StoreState::kDamaged)
    cf::Diagnose("CopyXMLData()::CFPropertyListCreateFromXMLData() error: " + path + ": " +
                 read.reason + "\n");
  if (read.state == StoreState::kNotADictionary)
    cf::Diagnose("CopyXMLData(): " + path + ": the root is not a dictionary\n");
  return read;
}

enum class FieldKind { kString, kFloat32, kFloat64, kInt32 };

struct Field {
  std::string_view key;
  FieldKind kind;
  std::size_t offset;
  std::size_t size;  // of a string buffer
};

// The member's name becomes the stored key, so renaming a member of WatermarkData changes the file
// format and values saved under the old key are no longer found. The kind must fit the member's
// type: kFloat64 on a float would copy eight bytes over four.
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

// Gives the raw bytes of a field, so one loop over kFields can serve members of every type.
// Callers move numbers in and out with memcpy, which needs no cast to the member's type.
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
    // Text longer than the buffer is cut to fit, and the field still counts as read.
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
      // The range is tested before the cast, because converting a double such as 1e39 to float is
      // undefined. A value like 0.1 passes and is rounded to the nearest float.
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
    // Strings have returned above; the case only completes the switch.
    case FieldKind::kString:
      break;
  }
  return false;
}

// Refuses a record key that holds something other than a record. The list key is
// reserved even while the store has no list.
OSStatus CheckRecordKey(std::string_view caller, const StoreRoot& root, std::string_view name) {
  if (name == kWatermarkListKey) {
    Say(caller, Quoted(name) + " is the list of watermark names and cannot name a watermark");
    return paramErr;
  }
  // A free name passes, and so does one that holds a dictionary: saving over an existing watermark
  // is the normal way to change it.
  const auto existing = root.kind(name);
  if (existing && *existing != cf::TypeID::Dictionary) {
    Say(caller, "the store holds " +
                    std::string(*existing == cf::TypeID::Data ? "a font program" : "an entry") +
                    " under " + Quoted(name) + "; the watermark was not saved");
    return paramErr;
  }
  return noErr;
}

// Create gives null for text it refuses; the fallback lets the caller append the result without a
// test.
cf::Ref<cf::String> MakeString(std::string_view text) {
  auto s = cf::String::Create(text);
  return s ? s : cf::String::Create("");
}

}  // namespace

StoreRoot::ReadResult StoreRoot::Read(std::vector<std::uint8_t> bytes, std::string* reason) {
  *this = StoreRoot();
  // A file in the writer's own form is only indexed here, and its values are parsed when get asks
  // for them. Any other property list is parsed whole below.
  if (index_.Index(bytes)) {
    bytes_ = std::move(bytes);  // the index's spans move with the buffer
    return ReadResult::kRead;
  }
  auto value = cf::PropertyListCreateFromXMLData(bytes, reason);
  if (!value) return ReadResult::kNotAPropertyList;
  auto* dict = cf::Cast<cf::Dictionary>(value.get());
  if (!dict) return ReadResult::kNotADictionary;
  // A fully parsed file has no index to lean on, so each of its entries is entered as a change,
  // and Write then puts out all of them.
  for (const auto& [key, entry] : dict->entries()) changes_.emplace(key, entry);
  return ReadResult::kRead;
}

// Answers from the changes or the index alone, so asking for a type never parses a value.
std::optional<cf::TypeID> StoreRoot::kind(std::string_view key) const {
  if (auto it = changes_.find(key); it != changes_.end()) {
    // A null in changes_ marks a removed key. It hides the index's entry of the same name, so the
    // search must stop here.
    if (!it->second) return std::nullopt;
    return it->second->typeID();
  }
  if (const auto* entry = index_.Find(key)) return entry->type;
  return std::nullopt;
}

// Looks in the changes first, then among values parsed earlier, and parses from the index last.
// The pointer is borrowed from the root and is valid only until that key is set again or the root
// goes.
const cf::Object* StoreRoot::get(std::string_view key) {
  if (auto it = changes_.find(key); it != changes_.end()) return it->second.get();
  if (auto it = parsed_.find(key); it != parsed_.end()) return it->second.get();
  const auto* entry = index_.Find(key);
  if (!entry) return nullptr;
  // An indexed entry is in the writer's form and always reads back.
  auto value = cf::PropertyListEntries::CopyValue(*entry, nullptr);
  // The parsed value is kept, so repeated calls for one key parse once and return the same object.
  return parsed_.emplace(entry->key, std::move(value)).first->second.get();
}

void StoreRoot::set(std::string_view key, const cf::Object* value) {
  // The value is retained before the parsed copy is dropped below, so it may be the very object
  // get returned for this key.
  changes_.insert_or_assign(std::string(key), cf::Ref<const cf::Object>::Retained(value));
  if (auto it = parsed_.find(key); it != parsed_.end()) parsed_.erase(it);
}

// Merges two sequences sorted by key, the index and the changes, with a change replacing the
// index's entry. Index a, c, d with b set and c removed gives a, b, d. The names are views into
// the root and last only while it is not changed.
std::vector<std::pair<std::string_view, cf::TypeID>> StoreRoot::keys() const {
  std::vector<std::pair<std::string_view, cf::TypeID>> keys;
  const auto& entries = index_.entries();
  keys.reserve(entries.size() + changes_.size());
  auto next = entries.begin();
  for (const auto& [key, value] : changes_) {
    for (; next != entries.end() && next->key < key; ++next)
      keys.emplace_back(next->key, next->type);
    // The change decides about this key, so the index's entry is passed over whether the change is
    // a new value or a removal.
    if (next != entries.end() && next->key == key) ++next;
    if (value) keys.emplace_back(key, value->typeID());
  }
  // Entries behind the last change, or all of them when there are no changes.
  for (; next != entries.end(); ++next) keys.emplace_back(next->key, next->type);
  return keys;
}

// Parses every entry not yet parsed, so it costs far more than a get of one key. The names come
// from a finished vector, so the parsing done by get does not disturb the loop.
cf::Ref<cf::MutableDictionary> StoreRoot::CopyDictionary() {
  auto dict = cf::MutableDictionary::Create();
  for (const auto& [key, type] : keys())
    if (const cf::Object* value = get(key)) dict->set(key, value);
  return dict;
}

// Values in parsed_ are not handed over: they only repeat what the index already describes. To be
// saved, a value must have gone through set.
OSStatus StoreRoot::Write(const std::string& path, std::string* reason, unsigned mode) const {
  return cf::PropertyListWriteEditedToFile(index_, changes_, path, reason, mode);
}

// The text is inserted as it is, without escaping; the result is meant for messages.
std::string Quoted(std::string_view text) {
  std::string q = "\"";
  q += text;
  q += '"';
  return q;
}

// Built once, in the order of kFields. The views point at string literals, so they stay valid for
// the life of the program.
const std::vector<std::string_view>& WatermarkDictionaryKeys() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> k;
    for (const Field& f : kFields) k.push_back(f.key);
    return k;
  }();
  return keys;
}

// Null with the reason in *problem when one field cannot be stored; no partial dictionary is
// returned. Each field in kFields is written, including those at zero.
cf::Ref<cf::MutableDictionary> CreateWatermarkDictionary(const WatermarkData& record,
                                                         std::string* problem) {
  auto dict = cf::MutableDictionary::Create();
  for (const Field& field : kFields) {
    const char* in = FieldAt(record, field);
    cf::Ref<cf::Object> value;
    switch (field.kind) {
      case FieldKind::kString: {
        // The scan stops at the buffer's size, so a text that fills its buffer without a closing
        // zero is read in full and not beyond.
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
        // NaN and infinity are refused, as StoreField would reject them when the record is loaded.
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

// Overlays the stored values on *record: a key the store lacks leaves the field as the caller had
// it. An unusable value does the same, and its key is added to problems.
void FillWatermarkData(const cf::Dictionary& stored, WatermarkData* record,
                       std::vector<std::string>* problems) {
  for (const Field& field : kFields) {
    const cf::Object* value = stored.get(field.key);
    if (!value) continue;
    if (!StoreField(value, field, record) && problems) problems->emplace_back(field.key);
  }
  // isText has no key in the store, so it is derived from the text just filled in.
  record->isText = record->textString[0] != '\0' ? 1 : 0;
}

// The order matters: the lock is taken before the read and is still held at the write, so no other
// writer using it can slip a change in between. The edit decides the outcome: kStoreUnchanged ends
// with noErr and no write, another error is returned with no write, and noErr saves the root.
OSStatus UpdateWatermarkStore(std::string_view caller, const cf::String* file, bool startIfMissing,
                              const StoreEdit& edit) {
  const std::string path = StorePath(caller, file);
  if (path.empty()) return fnfErr;
  // The lock file beside the store, in the same folder, with the store's mode.
  cf::FileLock lock(path, kSharedFileMode);
  if (!lock.held()) {
    Say(caller, "cannot lock " + path + ".lock (" + std::strerror(lock.error()) + ")");
    return ioErr;
  }
  StoreRead read = ReadStore(path);
  // Unlike a damaged file, one that cannot be read may be perfectly good, so no new store is
  // started in its place.
  if (read.state == StoreState::kUnreadable) {
    Say(caller, "the store " + path + " exists but cannot be read; it was left unchanged");
    return ioErr;
  }
  const bool damaged =
      read.state == StoreState::kDamaged || read.state == StoreState::kNotADictionary;
  // Without startIfMissing a damaged store gives fnfErr just as a missing one does, and the edit
  // is not run.
  if (read.state != StoreState::kPresent && !startIfMissing) return fnfErr;
  StoreRoot& root = read.root;  // empty unless present
  // The edit runs before a damaged file is moved, so a refused edit leaves that file where it was.
  const OSStatus edited = edit(root);
  if (edited == kStoreUnchanged) return noErr;
  if (edited != noErr) return edited;
  if (damaged) {
    // The user's watermarks may still be recovered from the damaged file by hand; it is
    // never simply overwritten.
    std::string aside;
    if (cf::SetAsideDamagedFile(path, &aside) != noErr) {
      Say(caller, "cannot keep the damaged store " + path + " aside; it was left unchanged");
      return ioErr;
    }
    Say(caller, "the store " + path + " could not be read as a property list; kept it as " + aside +
                    " and started a new store");
  }
  std::string reason;
  const OSStatus written = root.Write(path, &reason, kSharedFileMode);
  if (written != noErr) {
    Say(caller, "cannot write the store (" + std::to_string(written) + "): " + reason);
    return written;
  }
  return noErr;
}

// *root is assigned only on success and keeps its content otherwise. Missing, unreadable and
// damaged stores all give false; only the faulty ones are reported.
bool CopyWatermarkStoreRoot(std::string_view caller, const cf::String* file, StoreRoot* root) {
  const std::string path = StorePath(caller, file);
  if (path.empty() || !root) return false;
  StoreRead read = ReadStore(path);
  if (read.state != StoreState::kPresent) return false;
  *root = std::move(read.root);
  return true;
}

// Leaves the folder uncreated and prints nothing; the fault goes to *problem.
OSStatus ReadWatermarkStore(const cf::String* file, StoreRoot* root, std::string* path,
                            std::string* problem) {
  std::string scratch;
  // Binding to a scratch string lets the code below write its reason without testing for a null
  // problem.
  std::string& why = problem ? *problem : scratch;
  if (!root) return paramErr;
  *root = StoreRoot();
  const std::string at = StorePathOf(file, false, &why);
  // Set even when it is empty or the read fails later, so the caller can name the file in its own
  // message.
  if (path) *path = at;
  if (at.empty()) return paramErr;
  StoreRead read = ReadStoreQuietly(at);
  switch (read.state) {
    case StoreState::kMissing:
      // No text is put in *problem here; the code alone says that there is no store yet.
      return fnfErr;
    case StoreState::kUnreadable:
      why = at + ": cannot be read";
      return ioErr;
    case StoreState::kDamaged:
      why = at + ": not a property list (" + read.reason + ")";
      return coreFoundationUnknownErr;
    case StoreState::kNotADictionary:
      why = at + ": not a watermark store (its root is not a dictionary)";
      return coreFoundationUnknownErr;
    case StoreState::kPresent:
      break;
  }
  *root = std::move(read.root);
  return noErr;
}

// Returns a plain path, not a URL, and does not test whether the file exists. The folder is
// created if missing.
cf::Ref<cf::String> CopyPreferenceFileURL(const cf::String* file) {
  const std::string path = StorePath("CopyPreferenceFileURL", file);
  if (path.empty()) return nullptr;
  return cf::String::Create(path);
}

cf::Ref<cf::Object> CopyXMLData(const cf::String* file) {
  const std::string path = StorePath("CopyXMLData", file);
  if (path.empty()) return nullptr;
  // The whole tree, whatever its root, as the caller asks for all of it.
  std::vector<std::uint8_t> bytes;
  const OSStatus err = cf::ReadWholeFile(path, &bytes);
  // A missing store gives null silently; the other failures are reported first.
  if (err == fnfErr) return nullptr;
  if (err != noErr) {
    cf::Diagnose("CopyXMLData(): " + path + ": cannot be read\n");
    return nullptr;
  }
  std::string reason;
  auto root = cf::PropertyListCreateFromXMLData(bytes, &reason);
  if (!root)
    cf::Diagnose("CopyXMLData()::CFPropertyListCreateFromXMLData() error: " + path + ": " + reason +
                 "\n");
  return root;
}

// True with an empty array for a stored list without names; false with *list null when there is no
// store, no list entry or one of another type.
bool loadWatermarkList(const cf::String* file, cf::Ref<cf::MutableArray>* list) {
  if (!list) return false;
  *list = nullptr;
  StoreRoot root;
  if (!CopyWatermarkStoreRoot("loadWatermarkList", file, &root)) return false;
  const cf::Object* entry = root.get(kWatermarkListKey);
  if (!entry) return false;
  auto stored = cf::Cast<cf::Array>(entry);
  if (!stored) {
    Say("loadWatermarkList", Quoted(kWatermarkListKey) + " is not an array; no list loaded");
    return false;
  }
  auto names = cf::MutableArray::Create();
  cf::CFIndex dropped = 0;
  // Only the copy handed out is filtered. The stored list keeps its odd entries until someone
  // saves a list over it.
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

// Replaces the stored list as a whole, so names another program added since the caller loaded its
// copy are lost. The names are not checked against the stored records.
OSStatus saveWatermarkList(const cf::String* file, const cf::Array* list) {
  if (!file || !list) return paramErr;
  // Checked before the lock is taken, so a bad list never touches the store.
  for (const auto& item : *list) {
    if (!cf::Cast<cf::String>(item.get())) {
      Say("saveWatermarkList", "the list holds an entry that is not a name; not saved");
      return paramErr;
    }
  }
  return UpdateWatermarkStore("saveWatermarkList", file, true, [&](StoreRoot& root) {
    root.set(kWatermarkListKey, list);
    return noErr;
  });
}

// On false *record is reset to an empty record. On true, fields without a stored value keep what
// the caller had in them, so pass a fresh record to get defaults.
bool loadWatermarkData(const cf::String* file, const cf::String* name, WatermarkData* record) {
  if (!record) return false;
  StoreRoot root;
  // The tests run left to right, so a null file or name never reaches the store.
  const bool read = file && name && CopyWatermarkStoreRoot("loadWatermarkData", file, &root);
  const cf::Dictionary* stored = read ? root.get<cf::Dictionary>(name->view()) : nullptr;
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

// Saves the record alone. The name is not added to the list, which saveWatermarkList writes
// separately.
OSStatus saveWatermarkData(const cf::String* file, const WatermarkData* record) {
  if (!file || !record) return paramErr;
  const std::string_view name = WatermarkName(*record);
  if (name.empty()) {
    Say("saveWatermarkData", "the watermark has no name; not saved");
    return paramErr;
  }
  std::string problem;
  // Built before the lock is taken, so a record that cannot be stored is refused without holding
  // up other programs.
  auto dict = CreateWatermarkDictionary(*record, &problem);
  if (!dict) {
    Say("saveWatermarkData", "the watermark cannot be stored: " + problem);
    return paramErr;
  }
  return UpdateWatermarkStore("saveWatermarkData", file, true, [&](StoreRoot& root) {
    const OSStatus err = CheckRecordKey("saveWatermarkData", root, name);
    if (err != noErr) return err;
    root.set(name, dict.get());
    return noErr;
  });
}

// Removes the record only; the name stays in the list. There must be a store: a missing or damaged
// one gives fnfErr.
OSStatus removeWatermarkData(const cf::String* file, const cf::String* name) {
  if (!file || !name) return paramErr;
  return UpdateWatermarkStore("removeWatermarkData", file, false, [&](StoreRoot& root) {
    const auto existing = root.kind(name->view());
    // A record already gone counts as success, and the file is not rewritten for it.
    if (!existing) return kStoreUnchanged;
    // The name list and font programs share these keys with the records, so the type is checked
    // before anything is removed.
    if (*existing != cf::TypeID::Dictionary) {
      Say("removeWatermarkData",
          Quoted(name->view()) + " is not a watermark; the store was left unchanged");
      return paramErr;
    }
    root.remove(name->view());
    return noErr;
  });
}

// Adds a font program only to a store that already exists; it never starts one.
OSStatus storeFontData(const cf::String* file, const cf::String* fontName, const cf::Data* data) {
  if (!file || !fontName || !data) return paramErr;
  const std::string_view name = fontName->view();
  if (name.empty() || name == kWatermarkListKey) {
    Say("storeFontData", Quoted(name) + " cannot name a font program; not stored");
    return paramErr;
  }
  return UpdateWatermarkStore("storeFontData", file, false, [&](StoreRoot& root) {
    // A name not yet in use compares unequal and passes. Only a watermark is protected here; an
    // earlier font program is replaced.
    if (root.kind(name) == cf::TypeID::Dictionary) {
      Say("storeFontData",
          "the store holds the watermark " + Quoted(name) + "; the font program was not stored");
      return paramErr;
    }
    root.set(name, data);
    return noErr;
  });
}

// False as well when the name belongs to something other than a font program, such as a watermark.
bool loadFontData(const cf::String* file, const cf::String* fontName, cf::MutableData* data) {
  if (!file || !fontName || !data) return false;
  StoreRoot root;
  if (!CopyWatermarkStoreRoot("loadFontData", file, &root)) return false;
  const cf::Data* stored = root.get<cf::Data>(fontName->view());
  if (!stored) return false;
  // The program is appended, and bytes already in data stay in front of it; pass an empty object
  // to receive the program alone.
  auto& bytes = data->mutableBytes();
  bytes.insert(bytes.end(), stored->bytes().begin(), stored->bytes().end());
  return true;
}

// Stores three built-in records and a list naming them, through a single edit. An existing list is
// replaced, not extended, and records under the same names are overwritten.
OSStatus CreateDefaultWatermarks(const cf::Bundle* bundle) {
  struct BuiltIn {
    const char* key;
    // DrawText computes both anew from the offsets whenever it draws the text, so these values do
    // not decide where it appears.
    double xPos, yPos;
  };
  static constexpr BuiltIn kBuiltIns[] = {
      {"DraftWatermark", 280.627441, 311.049927},
      {"ConfidentialWatermark", 201.350601, 231.773102},
      {"CopyWatermark", 276.36319, 306.785675},
  };
  // One record serves as the template for all three; the loop below changes only its text and
  // position.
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
    // Without a bundle, or when it returns no text, the placeholder text takes the place of the
    // localized one.
    SetWatermarkField(record.textString, text ? text->view() : kStringNotFound);
    record.xPos = builtIn.xPos;
    record.yPos = builtIn.yPos;
    // Read back from the field rather than taken from the localized text, so that key, list entry
    // and stored text agree even if the field had to shorten it.
    const std::string name(WatermarkField(record.textString));
    list->append(MakeString(name).get());
    records.emplace_back(name, CreateWatermarkDictionary(record, nullptr));
  }
  // The three records and the list go into the store in one step, so a second program
  // doing the same at the same time leaves the same store.
  auto file = cf::String::Create(kWatermarkStoreFile);
  return UpdateWatermarkStore("CreateDefaultWatermarks", file.get(), true, [&](StoreRoot& root) {
    // An error ends the whole edit: if one of the names is held by a font program or another
    // foreign entry, neither a record nor the list is saved.
    for (const auto& [name, dict] : records) {
      const OSStatus err = CheckRecordKey("CreateDefaultWatermarks", root, name);
      if (err != noErr) return err;
    }
    for (const auto& [name, dict] : records) root.set(name, dict.get());
    root.set(kWatermarkListKey, list.get());
    return noErr;
  });
}
