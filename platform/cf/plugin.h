// Plug-in instance counting: how many instances of each factory are alive.
#pragma once

#include "platform/cf/values.h"

namespace cf {

// Counts one more live instance made by the factory; a null identifier is ignored.
void PlugInAddInstanceForFactory(const UUID* factoryID);
// Counts one instance fewer; never below zero; a null identifier is ignored.
void PlugInRemoveInstanceForFactory(const UUID* factoryID);
// The number of live instances of the factory.
CFIndex PlugInInstanceCountForFactory(const UUID* factoryID);

}  // namespace cf
