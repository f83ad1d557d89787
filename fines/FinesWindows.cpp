#include "FinesWindows.h"

#include "CommandRegistry.h"

void RegisterFinesWindows() {
}
