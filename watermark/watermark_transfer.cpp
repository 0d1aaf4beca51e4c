/*
 * Moves watermarks between a store and a self-contained property list that holds records, the font
 * programs they name and a list of names. Going out, the wanted names are settled first, then each
 * record is copied with its font. Coming in, the parsed list is checked in full into a
 * WatermarkImportSet, and that set is then merged into the store in one locked update. The merge
 * looks only for clashes with the store, so a set has to come from the check first.
 */
#include "watermark/watermark_transfer.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_set>

#include "platform/cf/plist.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_store_private.h"

namespace {

// The record of an export in its stored form, every key present and of its kind; null with
// the reason in *problem otherwise.
cf::Ref<cf::MutableDictionary> CheckedRecord(std::string_view key, const cf::Dictionary& entry,
                                             std::string* problem) {
  const auto& keys = WatermarkDictionaryKeys();
  for (const auto& [k, value] : entry.entries()) {
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
      *problem = "the watermark " + Quoted(key) + " has the unknown key " + Quoted(k);
      return nullptr;
    }
  }
  WatermarkData record{};
  for (std::string_view k : keys) {
    const cf::Object* value = entry.get(k);
    if (!value) {
      *problem = "the watermark " + Quoted(key) + " has no " + std::string(k);
      return nullptr;
    }
    // A text that would be cut on the way in could no longer match its name.
    auto text = cf::Cast<cf::String>(value);
    // The limit itself is refused, which keeps one byte of the field free: with a field of 256
    // bytes, a text of 255 passes and one of 256 fails.
    const std::size_t limit = k == "filePath" ? sizeof record.filePath : sizeof record.textString;
    if (text && text->str().size() >= limit) {
      *problem = "the " + std::string(k) + " of the watermark " + Quoted(key) + " is longer than " +
                 std::to_string(limit - 1) + " bytes";
      return nullptr;
    }
  }
  // Every key is known to be present by now, so a key reported here can only hold a value of the
  // wrong kind. Only the first is named.
  std::vector<std::string> wrong;
  FillWatermarkData(entry, &record, &wrong);
  if (!wrong.empty()) {
    *problem =
        "the watermark " + Quoted(key) + " holds a value of the wrong kind under " + wrong.front();
    return nullptr;
  }
  // The key has to agree with the record's own content, since saving files a record under the name
  // taken from its fields.
  const std::string_view text = WatermarkField(record.textString);
  const std::string_view filename = WatermarkField(record.filename);
  if (key != text && key != filename) {
    *problem = "the watermark " + Quoted(key) + " is named by neither its text nor its file";
    return nullptr;
  }
  // The record is built anew rather than passed through, so what enters the store has the same
  // form as a saved one. This step can still fail, with its reason in *problem.
  return CreateWatermarkDictionary(record, problem);
}

}  // namespace

cf::Ref<cf::MutableDictionary> CreateWatermarkExport(StoreRoot& store, const cf::Array* names,
                                                     std::vector<std::string>* missing) {
  std::vector<std::string> wanted;
  // Null names means the store's own list; an empty array is a real choice and exports nothing.
  // Records outside the list are left out here, unlike in WatermarkNames. Only when the store has
  // no usable list does every record go out.
  const cf::Array* list = names ? names : store.get<cf::Array>(kWatermarkListKey);
  if (list) {
    for (const auto& item : *list)
      if (auto name = cf::Cast<cf::String>(item.get())) wanted.push_back(name->str());
  } else {
    for (const auto& [key, type] : store.keys())
      if (type == cf::TypeID::Dictionary) wanted.emplace_back(key);
  }

  auto out = cf::MutableDictionary::Create();
  auto outList = cf::MutableArray::Create();
  for (const std::string& name : wanted) {
    // The list's key is refused as a name because the new list is stored under it at the end. The
    // kind is found without parsing, so skipped names cost little. Asking for A, B, A when B has
    // no record exports A once and reports B as missing.
    if (name == kWatermarkListKey || store.kind(name) != cf::TypeID::Dictionary) {
      if (missing) missing->push_back(name);
      continue;
    }
    if (out->contains(name)) continue;
    const cf::Dictionary* record = store.get<cf::Dictionary>(name);
    out->set(name, record);
    outList->append(cf::String::Create(name).get());
    // A font the store has no program for is left out without a word; the record still goes out.
    // Records sharing a font just set the same entry again.
    if (auto font = record->get<cf::String>("fontName")) {
      if (store.kind(font->view()) == cf::TypeID::Data)
        out->set(font->view(), store.get(font->view()));
    }
  }
  out->set(kWatermarkListKey, outList.get());
  return out;
}

// Any failure to get the root, a damaged store included, comes back as fnfErr with *exported null.
OSStatus CopyWatermarkExport(const cf::String* file, const cf::Array* names,
                             cf::Ref<cf::MutableDictionary>* exported,
                             std::vector<std::string>* missing) {
  if (!file || !exported) return paramErr;
  *exported = nullptr;
  StoreRoot root;
  if (!CopyWatermarkStoreRoot("CopyWatermarkExport", file, &root)) return fnfErr;
  *exported = CreateWatermarkExport(root, names, missing);
  return noErr;
}

std::vector<std::string> WatermarkNames(StoreRoot& store) {
  std::vector<std::string> names;
  // The views borrow from the parsed list and the store's keys, which stay valid because nothing
  // is set here. With a list of B, X, B and records A and B, the result is B, A.
  std::set<std::string_view, std::less<>> seen;
  const auto keys = store.keys();
  if (auto list = store.get<cf::Array>(kWatermarkListKey)) {
    for (const auto& item : *list) {
      auto name = cf::Cast<cf::String>(item.get());
      if (name && name->view() != kWatermarkListKey &&
          store.kind(name->view()) == cf::TypeID::Dictionary && seen.insert(name->view()).second)
        names.push_back(name->str());
    }
  }
  for (const auto& [key, type] : keys)
    if (type == cf::TypeID::Dictionary && !seen.contains(key)) names.emplace_back(key);
  return names;
}

// Fills *set only when the whole file passes; a refused file leaves it empty, and null arguments
// leave it untouched.
OSStatus CheckWatermarkExport(const cf::Object* exported, WatermarkImportSet* set,
                              std::string* problem) {
  std::string scratch;
  std::string& why = problem ? *problem : scratch;
  if (!set || !exported) {
    why = "nothing to import";
    return paramErr;
  }
  *set = WatermarkImportSet{};
  auto root = cf::Cast<cf::Dictionary>(exported);
  if (!root) {
    why = "the file does not hold a dictionary of watermarks";
    return paramErr;
  }

  // Everything is checked before a store is touched, so a bad file changes nothing.
  WatermarkImportSet checked;
  const cf::Array* list = nullptr;
  for (const auto& [key, value] : root->entries()) {
    if (key == kWatermarkListKey) {
      list = cf::Cast<cf::Array>(value.get());
      if (!list) {
        why = Quoted(kWatermarkListKey) + " is not an array of names";
        return paramErr;
      }
    } else if (auto entry = cf::Cast<cf::Dictionary>(value.get())) {
      auto record = CheckedRecord(key, *entry, &why);
      if (!record) return paramErr;
      checked.records.emplace_back(key, std::move(record));
    } else if (auto program = cf::Cast<cf::Data>(value.get())) {
      if (key.empty() || program->size() == 0) {
        why = "the font program " + Quoted(key) + " is empty or unnamed";
        return paramErr;
      }
      checked.fonts.emplace_back(key, cf::Ref<const cf::Data>::Retained(program));
    } else {
      why = "the entry " + Quoted(key) +
            " is neither a watermark, a font program nor the list of names";
      return paramErr;
    }
  }
  std::set<std::string, std::less<>> listed;
  if (list) {
    // Checked after the loop, because the list may come before the records it names. Repeated
    // names are accepted and kept once.
    for (const auto& item : *list) {
      auto name = cf::Cast<cf::String>(item.get());
      if (!name || !cf::Cast<cf::Dictionary>(root->get(name->view()))) {
        why = "the list names " +
              (name ? Quoted(name->view()) : std::string("an entry that is not text")) +
              ", which has no watermark in the file";
        return paramErr;
      }
      if (listed.insert(name->str()).second) checked.order.push_back(name->str());
    }
  }
  // Records the list leaves out follow the listed ones, so none is imported without a name in the
  // menu.
  for (const auto& [name, record] : checked.records)
    if (listed.insert(name).second) checked.order.push_back(name);
  *set = std::move(checked);
  return noErr;
}

// Data that does not parse gives coreFoundationUnknownErr; a property list with the wrong content
// gives paramErr.
OSStatus ParseWatermarkImport(std::span<const std::uint8_t> xml, WatermarkImportSet* set,
                              std::string* problem) {
  std::string scratch;
  std::string& why = problem ? *problem : scratch;
  if (!set) {
    why = "nothing to import";
    return paramErr;
  }
  *set = WatermarkImportSet{};
  auto plist = cf::PropertyListCreateFromXMLData(xml, &why);
  if (!plist) return coreFoundationUnknownErr;
  return CheckWatermarkExport(plist.get(), set, &why);
}

OSStatus MergeWatermarkImport(const cf::String* file, const WatermarkImportSet& set,
                              WatermarkImport* result) {
  WatermarkImport scratch;
  WatermarkImport& r = result ? *result : scratch;
  r = WatermarkImport{};
  if (!file) {
    r.problem = "no store to import into";
    return paramErr;
  }
  return UpdateWatermarkStore("ImportWatermarks", file, true, [&](StoreRoot& store) {
    // Both loops of clash checks run before the first change. An error returned from the edit
    // keeps the store from being written, so an import goes in whole or not at all.
    for (const auto& [name, record] : set.records) {
      const auto existing = store.kind(name);
      if (existing && *existing != cf::TypeID::Dictionary) {
        r.problem = "the store holds a font program under " + Quoted(name) +
                    ", the name of a watermark in the file";
        return paramErr;
      }
    }
    for (const auto& [name, program] : set.fonts) {
      if (store.kind(name) == cf::TypeID::Dictionary) {
        r.problem = "the store holds the watermark " + Quoted(name) +
                    ", the name of a font program in the file";
        return paramErr;
      }
    }
    const cf::Object* storedList = store.get(kWatermarkListKey);
    if (storedList && !cf::Cast<cf::Array>(storedList)) {
      r.problem = "the store's " + Quoted(kWatermarkListKey) + " is not an array";
      return paramErr;
    }
    // The stored list is borrowed and const, so names are added to a copy that replaces it below.
    auto names =
        storedList ? cf::Cast<cf::Array>(storedList)->mutableCopy() : cf::MutableArray::Create();
    // Records and fonts already stored under these names are replaced.
    for (const auto& [name, record] : set.records) store.set(name, record.get());
    for (const auto& [name, program] : set.fonts) store.set(name, program.get());
    // One look-up per name, so a large store and a large import stay linear.
    std::unordered_set<std::string_view> present;
    // The views point into strings held by names and set.order, which both outlive the set.
    for (const auto& item : *names)
      if (auto name = cf::Cast<cf::String>(item.get())) present.insert(name->view());
    for (const std::string& name : set.order) {
      // Names already listed keep their place: a stored list A, B and an order B, C give A, B, C,
      // with r.names at 1.
      if (!present.insert(name).second) continue;
      names->append(cf::String::Create(name).get());
      ++r.names;
    }
    store.set(kWatermarkListKey, names.get());
    // These count everything put in, replacements included, while r.names counts only new names.
    // They are set before the file is written, so they hold only when the result is noErr.
    r.records = static_cast<int>(set.records.size());
    r.fonts = static_cast<int>(set.fonts.size());
    return noErr;
  });
}

OSStatus ImportWatermarks(const cf::String* file, const cf::Object* exported,
                          WatermarkImport* result) {
  WatermarkImport scratch;
  WatermarkImport& r = result ? *result : scratch;
  r = WatermarkImport{};
  WatermarkImportSet set;
  if (!file) {
    r.problem = "nothing to import";
    return paramErr;
  }
  if (const OSStatus err = CheckWatermarkExport(exported, &set, &r.problem); err != noErr)
    return err;
  // The merge clears r again before filling it. An error in reading or writing the store leaves
  // r.problem empty, as it is reported on standard error.
  return MergeWatermarkImport(file, set, &r);
}
