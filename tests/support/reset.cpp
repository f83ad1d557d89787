#include "testsupport.h"

#include "MainSettings.h"

// Each module that owns shared state adds its reset here, so a test never
// resets globals by hand.
void ResetSharedState() {
    ResetMainSettings();
}
