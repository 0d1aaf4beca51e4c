// The accounting bundle's plug-in frame: its factory, with the frame of the features
// bundle behind it, and the operations its extension interface hands out.
#include "accounting/accounting.h"
#include "shell/plugin_frame.h"

OMBREL_EXPORT void* AccountingPluginFactory(const void* /*allocator*/,
                                            const cf::UUID* requestedType) {
  return CreatePlugInFactoryInstance(requestedType, kAccountingFactoryID);
}

const print::PlugInIntfVTable* ExtensionOperations() {
  return AccountingOperations();
}
