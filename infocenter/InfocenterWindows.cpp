#include "InfocenterWindows.h"

#include "CommandRegistry.h"

void RegisterInfocenterWindows() {
}
