// The printer dialog extension interface: what a print dialog calls in a plug-in.
//
// A plug-in bundle exports a factory; the dialog calls it with the extension plug-in type
// and asks the IUnknown-style instance it returns for the extension interface, whose
// ten-slot operation table it then calls by position.
#pragma once

#include <cstdint>

#include "platform/cf/containers.h"
#include "platform/cf/fourcc.h"
#include "platform/print/session.h"

namespace toolkit {
class View;
}

namespace print {

// The plug-in type of printer dialog extensions, and the extension interface identifier.
inline constexpr char kPMPDEPlugInTypeID[] = "BDB091F4-E57F-11D3-B5CC-0050E4603277";
inline constexpr char kPMPDEInterfaceID[] = "A996FD7E-B738-11D3-8519-0050E4603277";
// IUnknown, as sixteen bytes.
inline constexpr cf::CFUUIDBytes kIUnknownUUIDBytes = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004);

// The IUnknown function table every plug-in instance starts with.
struct IUnknownVTbl {
  void* reserved;
  HRESULT (*QueryInterface)(void* thisPointer, cf::CFUUIDBytes iid, void** interface);
  ULONG (*AddRef)(void* thisPointer);
  ULONG (*Release)(void* thisPointer);
};

// The signature of a bundle's exported factory: (allocator, requested type) -> instance.
using PlugInFactoryFunction = void* (*)(const void* allocator, const cf::UUID* typeID);

struct PMPlugInAPIVersion {
  std::int32_t buildVersionMajor;
  std::int32_t buildVersionMinor;
  std::int32_t baseVersionMajor;
  std::int32_t baseVersionMinor;
};

using PMPDEContext = void*;
using PMPDEFlags = std::uint32_t;
using PMPDERef = void*;
using ControlRef = toolkit::View*;

struct PlugInIntf;

// The ten operations, in the slot order the dialog calls them by.
struct PlugInIntfVTable {
  OSStatus (*Retain)(PlugInIntf* interface);                                      // 0
  OSStatus (*Release)(PlugInIntf** interface);                                    // 1
  OSStatus (*GetAPIVersion)(PlugInIntf* interface, PMPlugInAPIVersion* version);  // 2
  OSStatus (*Prologue)(PMPDEContext* context, OSType* creator, const cf::String** kind,
                       const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV);  // 3
  OSStatus (*Initialize)(PMPDEContext context, PMPDEFlags* flags, PMPDERef ref,
                         ControlRef parentUserPane, PMPrintSession session);                  // 4
  OSStatus (*Sync)(PMPDEContext context, PMPrintSession session, std::uint8_t reinitialize);  // 5
  OSStatus (*GetSummaryText)(PMPDEContext context, const cf::Array** titles,
                             const cf::Array** values);          // 6
  OSStatus (*Open)(PMPDEContext context);                        // 7
  OSStatus (*Close)(PMPDEContext context);                       // 8
  OSStatus (*Terminate)(PMPDEContext context, OSStatus status);  // 9
};

// The extension interface object: its operation table and its reference count.
struct PlugInIntf {
  PlugInIntfVTable* vtable;
  std::int32_t refCount;
};

}  // namespace print
