#include "DeskWindows.h"

#include "CommandRegistry.h"

void RegisterDeskWindows() {
}
