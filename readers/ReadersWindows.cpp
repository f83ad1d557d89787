#include "ReadersWindows.h"

#include "CommandRegistry.h"

void RegisterReadersWindows() {
}
