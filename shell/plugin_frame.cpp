/*
 * Gives the plug-in host the bundle's extension interface in two steps. The factory makes a
 * counted IUnknown instance for the extension plug-in type, and QueryInterface on that instance
 * builds a separate extension interface. Its first three slots are served from here and the rest
 * are copied from ExtensionOperations. The two objects keep independent counts, so the last
 * release of one frees nothing of the other. The hooks share one value, the current print session,
 * which Initialize stores and Terminate clears.
 */
#include "shell/plugin_frame.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/cf/plugin.h"

namespace {

// Process-wide, unguarded: everything runs on the dialog's main thread, and the last
// Initialize wins.
print::PMPrintSession gCurrentPrintSession = nullptr;

// The extension interface: its operation table (owned) and its count.
struct ExtensionInterface {
  // Must stay the first member: callers hold a pointer to it, and Release casts that pointer back
  // to the whole object.
  print::PlugInIntf header;
};

}  // namespace

OMBREL_EXPORT void* OmbrelPDEPluginFactory(const void* /*allocator*/,
                                           const cf::UUID* requestedType) {
  return CreatePlugInFactoryInstance(requestedType, kOmbrelPDEFactoryID);
}

void* CreatePlugInFactoryInstance(const cf::UUID* requestedType, const char* factoryIDText) {
  if (!factoryIDText) return nullptr;
  auto servedType = cf::UUID::CreateFromString(print::kPMPDEPlugInTypeID);
  auto factoryID = cf::UUID::CreateFromString(factoryIDText);
  if (!servedType || !factoryID || !cf::Equal(requestedType, servedType.get())) return nullptr;

  auto* instance = new (std::nothrow) FactoryInstance{};
  if (!instance) return nullptr;
  // Points into the instance itself, so a FactoryInstance must not be copied or moved: the copy
  // would still use the old table.
  instance->interface = &instance->table;
  instance->table = print::IUnknownVTbl{nullptr, QueryInterface, IUnknownAddRef, IUnknownRelease};
  // The instance takes over the reference here, and IUnknownRelease gives it back.
  instance->factoryID = factoryID.leak();
  instance->refCount = 1;
  // Comes after the last early return, so a failed request leaves no count behind; IUnknownRelease
  // makes the matching removal.
  cf::PlugInAddInstanceForFactory(instance->factoryID);
  return instance;
}

print::HRESULT QueryInterface(void* thisPointer, cf::CFUUIDBytes iid, void** interface) {
  if (!interface) return print::E_NOINTERFACE;
  auto requested = cf::UUID::CreateFromBytes(iid);
  auto extension = cf::UUID::CreateFromString(print::kPMPDEInterfaceID);
  auto unknown = cf::UUID::CreateFromBytes(print::kIUnknownUUIDBytes);
  auto* instance = static_cast<FactoryInstance*>(thisPointer);

  if (cf::Equal(requested.get(), unknown.get())) {
    // The caller gets the same object back, so it owes one more IUnknownRelease. A null instance
    // yields null with S_OK.
    if (instance) instance->interface->AddRef(instance);
    *interface = instance;
    return print::S_OK;
  }
  if (cf::Equal(requested.get(), extension.get())) {
    *interface = nullptr;
    auto* object = new (std::nothrow) ExtensionInterface{};
    auto* table = new (std::nothrow) print::PlugInIntfVTable{};
    // Either allocation may have succeeded alone; deleting the null one does nothing.
    if (!object || !table) {
      delete object;
      delete table;
      return print::S_OK;
    }
    table->Retain = Retain;
    table->Release = Release;
    table->GetAPIVersion = GetAPIVersion;
    // Slots 3 to 9 are the working operations of the extension this bundle holds.
    if (ExtensionOperations) {
      if (const print::PlugInIntfVTable* operations = ExtensionOperations()) {
        // Copied slot by slot, because assigning the whole table would overwrite the three slots
        // set above.
        table->Prologue = operations->Prologue;
        table->Initialize = operations->Initialize;
        table->Sync = operations->Sync;
        table->GetSummaryText = operations->GetSummaryText;
        table->Open = operations->Open;
        table->Close = operations->Close;
        table->Terminate = operations->Terminate;
      }
    }
    object->header.vtable = table;
    object->header.refCount = 1;
    *interface = &object->header;
    return print::S_OK;
  }
  *interface = nullptr;
  return print::E_NOINTERFACE;
}

print::ULONG IUnknownAddRef(void* thisPointer) {
  auto* instance = static_cast<FactoryInstance*>(thisPointer);
  if (!instance) return 0;
  return static_cast<print::ULONG>(++instance->refCount);
}

print::ULONG IUnknownRelease(void* thisPointer) {
  auto* instance = static_cast<FactoryInstance*>(thisPointer);
  // A count of 0 stops here, so it cannot drop to -1.
  if (!instance || instance->refCount == 0) return 0;
  const std::int32_t count = --instance->refCount;
  // With a count of 2 this returns 1 and keeps the instance; with 1 it goes on to the teardown.
  if (count != 0) return static_cast<print::ULONG>(count);
  // The only catch-all of the bundle: the teardown must free the instance whatever
  // happens while it unregisters.
  try {
    cf::PlugInRemoveInstanceForFactory(instance->factoryID);
    // The field is cleared before the release, so the handler below releases the identifier only
    // if unregistering threw first, never twice.
    cf::Release(std::exchange(instance->factoryID, nullptr));
    delete instance;
  } catch (...) {
    if (instance->factoryID) cf::Release(instance->factoryID);
    delete instance;
  }
  return 0;
}

OSStatus Retain(print::PlugInIntf* interface) {
  if (interface) ++interface->refCount;
  return noErr;
}

OSStatus Release(print::PlugInIntf** interface) {
  if (!interface || !*interface) return noErr;
  auto* object = reinterpret_cast<ExtensionInterface*>(std::exchange(*interface, nullptr));
  if (--object->header.refCount == 0) {
    // The table goes first, as its only pointer lives in the object.
    delete object->header.vtable;
    delete object;
  }
  return noErr;
}

OSStatus GetAPIVersion(print::PlugInIntf* /*interface*/, print::PMPlugInAPIVersion* version) {
  if (version) *version = print::PMPlugInAPIVersion{1, 0, 1, 0};
  return noErr;
}

// Leaves the out-arguments untouched; the calling operation must fill them itself.
OSStatus OmbrelPDEProlog(print::PMPDEContext*, OSType*, const cf::String**, const cf::String**,
                         std::uint32_t*, std::uint32_t*) {
  return noErr;
}

OSStatus OmbrelPDEInitialize(print::PMPDEContext, print::PMPDEFlags*, print::PMPDERef,
                             print::ControlRef, print::PMPrintSession session) {
  gCurrentPrintSession = session;
  return noErr;
}

OSStatus OmbrelPDEGetSummaryText(print::PMPDEContext, const cf::Array**, const cf::Array**) {
  return noErr;
}

OSStatus OmbrelPDESync(print::PMPDEContext, print::PMPrintSession, std::uint8_t) {
  return noErr;
}

OSStatus OmbrelPDEOpen(print::PMPDEContext) {
  return noErr;
}

OSStatus OmbrelPDEClose(print::PMPDEContext) {
  return noErr;
}

OSStatus OmbrelPDETerminate(print::PMPDEContext, OSStatus) {
  // Clears the session whichever context is ending; it is not owned, so nothing is released.
  gCurrentPrintSession = nullptr;
  return noErr;
}

print::PMPrintSession GetCurrentPrintSession() {
  return gCurrentPrintSession;
}
