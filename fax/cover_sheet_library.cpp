/*
 * Binds the general watermark store to one file, the one LibraryFile names, so that callers deal
 * only in pictures and names. Loading falls back to an empty list and fits a picture to the cover
 * paper, while the changing calls hand back the store's own status and list. No list is cached
 * here, so a list a caller holds goes stale after a change.
 */
#include "fax/cover_sheet_library.h"

#include "fax/cover_sheet_options.h"
#include "watermark/watermark_store.h"

namespace {

const cf::String* LibraryFile() {
  static const cf::Ref<cf::String> file = cf::String::Create(kFaxImageStoreFile);
  return file.get();
}

}  // namespace

cf::Ref<cf::MutableArray> CopyCoverSheetLibrary() {
  cf::Ref<cf::MutableArray> list;
  if (!loadWatermarkList(LibraryFile(), &list) || !list) list = cf::MutableArray::Create();
  return list;
}

bool LoadCoverSheetPicture(const cf::String* name, int coverSize, WatermarkData* record) {
  if (!record) return false;
  const bool loaded = loadWatermarkData(LibraryFile(), name, record);
  if (loaded) {
    // The stored page size is overwritten, so one picture serves both papers; a failed load skips
    // this and leaves the record as the store left it.
    const graphics::Rect page = CoverPageForSize(coverSize);
    record->pageWidth = page.width;
    record->pageHeight = page.height;
  }
  return loaded;
}

OSStatus NewCoverSheetPicture(const WatermarkData& record, cf::Ref<cf::MutableArray>* list) {
  return AddWatermark(LibraryFile(), record, list);
}

OSStatus EditCoverSheetPicture(const cf::String* oldName, const WatermarkData& record,
                               cf::Ref<cf::MutableArray>* list) {
  if (!oldName) return paramErr;
  return ReplaceWatermark(LibraryFile(), oldName->view(), record, list, OldRecord::kKeep);
}

OSStatus DeleteCoverSheetPicture(const cf::String* name, cf::Ref<cf::MutableArray>* list) {
  if (!name) return paramErr;
  return DeleteWatermark(LibraryFile(), name->view(), list);
}
