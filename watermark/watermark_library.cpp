/*
 * Applies one addition, rename or removal to the stored list of names and the matching record as a
 * single store update. The public functions check their arguments and, where there is a record,
 * build its stored form with Prepare before the store is touched; Change then runs the edit
 * through UpdateWatermarkStore. Each edit refuses a reserved name first, reads the list next, and
 * changes the root only once nothing can refuse it any more. Names are compared byte by byte, so
 * two that differ in case count as different.
 */
#include "watermark/watermark_library.h"

#include <string>
#include <string_view>

#include "platform/cf/diagnostics.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_store_private.h"

namespace {

[[maybe_unused]] const bool kRegistered = cf::RegisterStatusTexts(std::to_array<cf::StatusText>(
    {{kWatermarkNameTakenErr, "the name is taken by another entry of the list"}}));

void Say(std::string_view caller, std::string_view text) {
  cf::Diagnose(std::string(caller) + "(): " + std::string(text) + "\n");
}

// The stored list's names, in order; entries that are not names are dropped, as
// loadWatermarkList drops them.
cf::Ref<cf::MutableArray> StoredList(std::string_view caller, StoreRoot& root) {
  // Indexes found later refer to this filtered list, not to the stored one, and an edit that sets
  // the list writes the filtered form back.
  auto names = cf::MutableArray::Create();
  const cf::Object* entry = root.get(kWatermarkListKey);
  const cf::Array* stored = cf::Cast<cf::Array>(entry);
  if (entry && !stored)
    Say(caller, Quoted(kWatermarkListKey) + " is not an array; a new list was started");
  if (stored)
    for (const auto& item : *stored)
      if (cf::Cast<cf::String>(item.get())) names->append(item.get());
  return names;
}

long IndexOf(const cf::Array& list, std::string_view name) {
  for (cf::CFIndex i = 0; i < list.count(); ++i)
    if (const cf::String* s = list.at<cf::String>(i); s && s->view() == name) return i;
  return -1;
}

// The record's stored form and name, or paramErr with the reason said.
OSStatus Prepare(std::string_view caller, const WatermarkData& record, std::string* name,
                 cf::Ref<cf::MutableDictionary>* dict) {
  *name = std::string(WatermarkName(record));
  if (name->empty()) {
    Say(caller, "the watermark has no name; the library was left unchanged");
    return paramErr;
  }
  std::string problem;
  *dict = CreateWatermarkDictionary(record, &problem);
  if (!*dict) {
    Say(caller, "the watermark cannot be stored: " + problem);
    return paramErr;
  }
  return noErr;
}

// Refuses a name under which the store holds something other than a record.
OSStatus CheckRecordName(std::string_view caller, const StoreRoot& root, std::string_view name) {
  // No value here means the key is free. A dictionary is accepted as an earlier record, which the
  // edit may replace.
  const auto kind = root.kind(name);
  if (name == kWatermarkListKey || (kind && *kind != cf::TypeID::Dictionary)) {
    Say(caller, Quoted(name) + " names an entry that is not a watermark; the library was left " +
                    "unchanged");
    return paramErr;
  }
  return noErr;
}

void Report(WatermarkLibraryState* state, cf::Ref<cf::MutableArray> list, long index) {
  if (!state) return;
  state->list = std::move(list);
  state->index = index;
}

// Runs one change; *state holds the library only when it is what the store now holds (or
// held when a change was refused), never a list whose write failed.
OSStatus Change(std::string_view caller, const cf::String* file, bool startIfMissing,
                WatermarkLibraryState* state, const StoreEdit& edit) {
  // Cleared first, so that a failure before the edit runs leaves no list from an earlier call
  // behind.
  if (state) *state = WatermarkLibraryState{};
  OSStatus edited = noErr;
  const OSStatus result = UpdateWatermarkStore(caller, file, startIfMissing, [&](StoreRoot& root) {
    edited = edit(root);
    return edited;
  });
  // edited is the edit's own verdict, result that of the whole update. If the edit returned noErr
  // but the update failed, the list in *state was not stored and is dropped; if the edit returned
  // kWatermarkNameTakenErr, the list is still what the store holds and stays.
  const bool written = edited == noErr || edited == kStoreUnchanged;
  if (state && result != noErr && written) *state = WatermarkLibraryState{};
  return result;
}

}  // namespace

OSStatus AddWatermarkToLibrary(const cf::String* file, const WatermarkData& record,
                               WatermarkLibraryState* state) {
  constexpr char kCaller[] = "AddWatermarkToLibrary";
  std::string name;
  cf::Ref<cf::MutableDictionary> dict;
  if (!file) return paramErr;
  if (const OSStatus err = Prepare(kCaller, record, &name, &dict); err != noErr) return err;
  // true lets an addition start a store that does not exist yet; a rename or removal passes false,
  // since it needs an existing entry.
  return Change(kCaller, file, true, state, [&](StoreRoot& root) {
    if (const OSStatus err = CheckRecordName(kCaller, root, name); err != noErr) return err;
    auto list = StoredList(kCaller, root);
    if (IndexOf(*list, name) >= 0) {
      Say(kCaller, "the library already holds " + Quoted(name) + "; nothing was added");
      Report(state, std::move(list), -1);
      return kWatermarkNameTakenErr;
    }
    list->append(cf::String::Create(name).get());
    // A record stored under this name without a list entry is replaced here; the test above looks
    // at the list alone.
    root.set(name, dict.get());
    root.set(kWatermarkListKey, list.get());
    // Read before the list is moved away: with three names before, the count is now 4 and the
    // index 3.
    const long at = list->count() - 1;
    Report(state, std::move(list), at);
    return noErr;
  });
}

OSStatus RenameWatermarkInLibrary(const cf::String* file, const cf::String* oldName,
                                  const WatermarkData& record, bool removeOld,
                                  WatermarkLibraryState* state) {
  constexpr char kCaller[] = "RenameWatermarkInLibrary";
  std::string name;
  cf::Ref<cf::MutableDictionary> dict;
  if (!file || !oldName) return paramErr;
  if (const OSStatus err = Prepare(kCaller, record, &name, &dict); err != noErr) return err;
  const std::string old = oldName->str();
  return Change(kCaller, file, false, state, [&](StoreRoot& root) {
    if (const OSStatus err = CheckRecordName(kCaller, root, name); err != noErr) return err;
    auto list = StoredList(kCaller, root);
    const long at = IndexOf(*list, old);
    if (at < 0) {
      Say(kCaller, "the library no longer holds " + Quoted(old) + "; nothing was changed");
      Report(state, std::move(list), -1);
      return fnfErr;
    }
    const long taken = IndexOf(*list, name);
    // Finding the name at its own place is no conflict: in A, B, C, storing B again as B gives 1
    // and 1 and goes on, while renaming it to C gives 2 and 1 and is refused.
    if (taken >= 0 && taken != at) {
      Say(kCaller, "the library already holds " + Quoted(name) + "; nothing was changed");
      Report(state, std::move(list), -1);
      return kWatermarkNameTakenErr;
    }
    (void)list->set(at, cf::String::Create(name).get());
    // With removeOld false the old record stays in the store although its list entry now has the
    // new name. The kind test keeps an entry that is not a record from being removed.
    if (removeOld && name != old && root.kind(old) == cf::TypeID::Dictionary) root.remove(old);
    root.set(name, dict.get());
    root.set(kWatermarkListKey, list.get());
    Report(state, std::move(list), at);
    return noErr;
  });
}

OSStatus RemoveWatermarkFromLibrary(const cf::String* file, const cf::String* name,
                                    WatermarkLibraryState* state) {
  constexpr char kCaller[] = "RemoveWatermarkFromLibrary";
  if (!file || !name || name->empty()) return paramErr;
  const std::string gone = name->str();
  return Change(kCaller, file, false, state, [&](StoreRoot& root) {
    if (const OSStatus err = CheckRecordName(kCaller, root, gone); err != noErr) return err;
    auto list = StoredList(kCaller, root);
    const bool hadRecord = root.kind(gone).has_value();
    if (hadRecord) root.remove(gone);
    bool listed = false;
    // Positions shift after a removal, so the search starts again until no duplicate of the name
    // is left.
    for (long at = IndexOf(*list, gone); at >= 0; at = IndexOf(*list, gone)) {
      (void)list->remove(at);
      listed = true;
    }
    // A list without the name is not rewritten, even if StoredList dropped entries from it.
    if (listed) root.set(kWatermarkListKey, list.get());
    Report(state, std::move(list), -1);
    // Finding the name in either place counts as a change; otherwise kStoreUnchanged says that
    // there is nothing to write.
    return hadRecord || listed ? noErr : kStoreUnchanged;
  });
}
