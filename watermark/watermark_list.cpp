/*
 * Adds, replaces and deletes named watermarks in the store, and compares names for its callers. An
 * addition or a new name is checked with WatermarkNamesMatch, which ignores case, so DRAFT is
 * refused beside Draft, while the entry to replace or delete is found by its exact bytes. Each
 * change works on a copy of the stored list inside UpdateWatermarkStore and keeps it in saved.
 * HandBack passes it on only after the update has succeeded, so after an error the caller's list
 * is as before.
 */
#include "watermark/watermark_list.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <string>

#include "platform/cf/diagnostics.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_store_private.h"

namespace {

void Say(std::string_view caller, std::string_view text) {
  cf::Diagnose(std::string(caller) + "(): " + std::string(text) + "\n");
}

// The list in the store, as a new mutable copy; empty when there is none.
cf::Ref<cf::MutableArray> StoredList(StoreRoot& root) {
  if (const cf::Array* list = root.get<cf::Array>(kWatermarkListKey)) return list->mutableCopy();
  return cf::MutableArray::Create();
}

// An entry that is not a string reads as an empty name and would match an empty one, so the
// functions below turn away an empty name first.
cf::CFIndex FindExact(const cf::Array* list, std::string_view name) {
  for (cf::CFIndex i = 0; list && i < list->count(); ++i)
    if (WatermarkNameAt(list, i) == name) return i;
  return -1;
}

// A record key other than the list's and a font program's, as the store requires.
OSStatus CheckName(std::string_view caller, StoreRoot& root, std::string_view name) {
  const auto kind = root.kind(name);
  if (name == kWatermarkListKey || (kind && *kind != cf::TypeID::Dictionary)) {
    Say(caller, Quoted(name) + " cannot name a watermark; nothing was changed");
    return paramErr;
  }
  return noErr;
}

// What an edit needs, built before the update starts, so that a record that cannot be stored fails
// without touching the store.
struct Prepared {
  std::string name;
  cf::Ref<cf::MutableDictionary> dictionary;
  cf::Ref<cf::String> nameString;
};

OSStatus Prepare(std::string_view caller, const WatermarkData& record, Prepared* out) {
  out->name = std::string(WatermarkName(record));
  if (out->name.empty()) {
    Say(caller, "the watermark has no name; nothing was changed");
    return paramErr;
  }
  std::string problem;
  out->dictionary = CreateWatermarkDictionary(record, &problem);
  out->nameString = cf::String::Create(out->name);
  if (!out->dictionary || !out->nameString) {
    Say(caller, "the watermark cannot be stored: " + problem);
    return paramErr;
  }
  return noErr;
}

// Gives out a separate copy, so later changes by the caller do not reach the array the edit worked
// on. A null saved leaves *list alone.
void HandBack(const cf::Ref<cf::MutableArray>& saved, cf::Ref<cf::MutableArray>* list) {
  if (list && saved) *list = saved->mutableCopy();
}

}  // namespace

// Walks both names one code point at a time and compares their simple case foldings: É matches é,
// but ß does not match ss, since a code point folds to a single one here.
bool WatermarkNamesMatch(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    UChar32 ca = 0, cb = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(a.data()), i, a.size(), ca);
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(b.data()), j, b.size(), cb);
    if (ca < 0 || cb < 0) return a == b;  // not UTF-8: only the same bytes match
    if (u_foldCase(ca, U_FOLD_CASE_DEFAULT) != u_foldCase(cb, U_FOLD_CASE_DEFAULT)) return false;
  }
  // Both must be used up, or Draft would match Draft 2.
  return i == a.size() && j == b.size();
}

cf::CFIndex FindWatermarkName(const cf::Array* list, std::string_view name) {
  for (cf::CFIndex i = 0; list && i < list->count(); ++i)
    if (const cf::String* entry = list->at<cf::String>(i))
      if (WatermarkNamesMatch(entry->view(), name)) return i;
  return -1;
}

// The view points into the list's string and must not outlive it. A null list, a negative index or
// an entry that is not a string gives an empty view.
std::string_view WatermarkNameAt(const cf::Array* list, cf::CFIndex index) {
  const cf::String* entry = list && index >= 0 ? list->at<cf::String>(index) : nullptr;
  return entry ? entry->view() : std::string_view();
}

OSStatus AddWatermark(const cf::String* file, const WatermarkData& record,
                      cf::Ref<cf::MutableArray>* list) {
  if (!file) return paramErr;
  Prepared p;
  if (OSStatus err = Prepare("AddWatermark", record, &p)) return err;
  cf::Ref<cf::MutableArray> saved;
  const OSStatus err = UpdateWatermarkStore("AddWatermark", file, true, [&](StoreRoot& root) {
    cf::Ref<cf::MutableArray> names = StoredList(root);
    // Refused also when the list lacks the name but a record is stored under exactly these bytes,
    // so an addition does not overwrite a record.
    if (FindWatermarkName(names.get(), p.name) >= 0 ||
        (root.kind(p.name) == cf::TypeID::Dictionary)) {
      Say("AddWatermark", "a watermark named " + Quoted(p.name) + " exists already");
      return kWatermarkNameTakenErr;
    }
    if (OSStatus bad = CheckName("AddWatermark", root, p.name)) return bad;
    names->append(p.nameString.get());
    root.set(p.name, p.dictionary.get());
    root.set(kWatermarkListKey, names.get());
    saved = names;
    return noErr;
  });
  if (err == noErr) HandBack(saved, list);
  return err;
}

OSStatus ReplaceWatermark(const cf::String* file, std::string_view oldName,
                          const WatermarkData& record, cf::Ref<cf::MutableArray>* list) {
  if (!file || oldName.empty()) return paramErr;
  Prepared p;
  if (OSStatus err = Prepare("ReplaceWatermark", record, &p)) return err;
  cf::Ref<cf::MutableArray> saved;
  const OSStatus err = UpdateWatermarkStore("ReplaceWatermark", file, false, [&](StoreRoot& root) {
    cf::Ref<cf::MutableArray> names = StoredList(root);
    const cf::CFIndex at = FindExact(names.get(), oldName);
    if (at < 0) {
      Say("ReplaceWatermark", Quoted(oldName) + " is no longer in the list; nothing was changed");
      return fnfErr;
    }
    // The new name is sought without regard to case: in Draft, Copy, renaming Draft to draft finds
    // entry 0, its own, and goes on; renaming it to COPY finds entry 1 and is refused.
    const cf::CFIndex other = FindWatermarkName(names.get(), p.name);
    if (other >= 0 && other != at) {
      Say("ReplaceWatermark", "a watermark named " + Quoted(p.name) + " exists already");
      return kWatermarkNameTakenErr;
    }
    if (OSStatus bad = CheckName("ReplaceWatermark", root, p.name)) return bad;
    // Under an unchanged name the list needs no write and just the record is replaced.
    if (p.name != oldName) {
      if (root.kind(oldName) == cf::TypeID::Dictionary) root.remove(oldName);
      names->set(at, p.nameString.get());
      root.set(kWatermarkListKey, names.get());
    }
    root.set(p.name, p.dictionary.get());
    saved = names;
    return noErr;
  });
  if (err == noErr) HandBack(saved, list);
  return err;
}

OSStatus DeleteWatermark(const cf::String* file, std::string_view name,
                         cf::Ref<cf::MutableArray>* list) {
  if (!file || name.empty()) return paramErr;
  cf::Ref<cf::MutableArray> saved;
  const OSStatus err = UpdateWatermarkStore("DeleteWatermark", file, false, [&](StoreRoot& root) {
    cf::Ref<cf::MutableArray> names = StoredList(root);
    // Set before the search, so the caller gets the current list even when there was nothing to
    // delete; saved and names refer to the same array, so the removals below show in it.
    saved = names;
    bool changed = false;
    for (cf::CFIndex at = FindExact(names.get(), name); at >= 0;
         at = FindExact(names.get(), name)) {
      names->remove(at);
      changed = true;
    }
    if (changed) root.set(kWatermarkListKey, names.get());
    // A record is deleted even when the list did not name it; an entry of another kind stays.
    if (root.kind(name) == cf::TypeID::Dictionary) {
      root.remove(name);
      changed = true;
    }
    return changed ? noErr : kStoreUnchanged;
  });
  // kStoreUnchanged counts as success: deleting a name that is already gone returns noErr.
  if (err != noErr && err != kStoreUnchanged) return err;
  HandBack(saved, list);
  return noErr;
}
