// Plug-in factories that fail, for the loader's tests.
#include "platform/print/pde.h"

namespace {

// Refuses whatever interface is asked for and nulls the out pointer, as COM expects of a failed
// query.
print::HRESULT RefuseEverything(void*, cf::CFUUIDBytes, void** interface) {
  *interface = nullptr;
  return print::E_NOINTERFACE;
}
print::ULONG One(void*) {
  return 1;
}
print::ULONG Zero(void*) {
  return 0;
}

struct Instance {
  print::IUnknownVTbl* table;
};
// The counts are constants because the instance is static: a release frees nothing.
print::IUnknownVTbl gTable = {nullptr, RefuseEverything, One, Zero};
Instance gInstance = {&gTable};

}  // namespace

extern "C" __attribute__((visibility("default"))) void* NullFactory(const void*, const cf::UUID*) {
  return nullptr;
}

// Unlike NullFactory this yields an object, so failure comes only at the query.
extern "C" __attribute__((visibility("default"))) void* NoInterfaceFactory(const void*,
                                                                           const cf::UUID*) {
  return &gInstance;
}
