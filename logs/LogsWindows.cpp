#include "LogsWindows.h"

#include "CommandRegistry.h"

void RegisterLogsWindows() {
}
