#include "ExtensionsWindows.h"

#include "CommandRegistry.h"

void RegisterExtensionsWindows() {
}
