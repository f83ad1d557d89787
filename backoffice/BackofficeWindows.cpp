#include "BackofficeWindows.h"

#include "CommandRegistry.h"

void RegisterBackofficeWindows() {
}
