#include "ExtensionsWindows.h"

#include "AddinLayer.h"
#include "CommandRegistry.h"

void RegisterExtensionsWindows() {
    // The main window reaches add-ins through this layer from its load on.
    SetAddinEntry(TheAddinLayer());
}
