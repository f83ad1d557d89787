#include "PrintingWindows.h"

#include "CommandRegistry.h"

void RegisterPrintingWindows() {
}
