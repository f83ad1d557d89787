#include "FulfilmentWindows.h"

#include "CommandRegistry.h"

void RegisterFulfilmentWindows() {
}
