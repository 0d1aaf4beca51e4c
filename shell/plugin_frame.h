// The plug-in frame of the features bundle: factory, IUnknown instance, the extension
// interface with its first three operations, and the hooks every operation calls first.
#pragma once

#include <cstdint>

#include "platform/print/pde.h"

#define OMBREL_EXPORT extern "C" __attribute__((visibility("default")))

// This bundle's factory identifier; every live instance is counted against it.
inline constexpr char kOmbrelPDEFactoryID[] = "DAD0502B-63A0-40BA-9F93-42429052BD3D";

// What the factory returns: an IUnknown instance carrying its own function table.
struct FactoryInstance {
  print::IUnknownVTbl* interface;  // points at table, below
  print::IUnknownVTbl table;
  cf::UUID* factoryID;  // owned
  std::int32_t refCount;
};

// The exported factory. Returns a new instance (count 1, counted with the plug-in host)
// when requestedType is the extension plug-in type, else null.
OMBREL_EXPORT void* OmbrelPDEPluginFactory(const void* allocator, const cf::UUID* requestedType);
// What every bundle's factory does, with its own factory identifier (a UUID string): a
// new instance (count 1, counted against factoryID) for the extension plug-in type;
// null for another type, a bad identifier or no memory, and nothing is counted then.
void* CreatePlugInFactoryInstance(const cf::UUID* requestedType, const char* factoryID);

// IUnknown: the instance itself (one more reference) for IUnknown, a new extension
// interface (count 1) for the extension interface identifier, else null and
// E_NOINTERFACE. An allocation failure leaves null and still answers S_OK.
print::HRESULT QueryInterface(void* instance, cf::CFUUIDBytes iid, void** interface);
// One more reference; returns the new count (0 for null).
print::ULONG IUnknownAddRef(void* instance);
// One reference fewer; at zero the instance is uncounted and freed. Returns the new
// count; 0 for null or a count already 0 (nothing changes then).
print::ULONG IUnknownRelease(void* instance);

// Extension interface slots 0 to 2. All return 0.
OSStatus Retain(print::PlugInIntf* interface);
// Clears the caller's pointer first; frees the interface when its count reaches 0.
OSStatus Release(print::PlugInIntf** interface);
// Build version 1.0, base version 1.0.
OSStatus GetAPIVersion(print::PlugInIntf* interface, print::PMPlugInAPIVersion* version);

// The hooks each working operation calls first; all return 0.
OSStatus OmbrelPDEProlog(print::PMPDEContext* context, OSType* creator, const cf::String** kind,
                         const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV);
// Records the session as the current print session.
OSStatus OmbrelPDEInitialize(print::PMPDEContext context, print::PMPDEFlags* flags,
                             print::PMPDERef ref, print::ControlRef parentUserPane,
                             print::PMPrintSession session);
OSStatus OmbrelPDEGetSummaryText(print::PMPDEContext context, const cf::Array** titles,
                                 const cf::Array** values);
OSStatus OmbrelPDESync(print::PMPDEContext context, print::PMPrintSession session,
                       std::uint8_t reinitialize);
OSStatus OmbrelPDEOpen(print::PMPDEContext context);
OSStatus OmbrelPDEClose(print::PMPDEContext context);
// Forgets the current print session.
OSStatus OmbrelPDETerminate(print::PMPDEContext context, OSStatus status);

// The session of the last Initialize, until Terminate; null otherwise. Not owned.
print::PMPrintSession GetCurrentPrintSession();

// The working operations (slots 3 to 9) of the extension the bundle holds, defined by
// that extension. Weak: a program without one leaves those slots of the extension
// interface empty. Borrowed, static.
[[gnu::weak]] const print::PlugInIntfVTable* ExtensionOperations();
