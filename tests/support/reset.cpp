#include "testsupport.h"

#include "LibEnv.h"
#include "basLibCommon.h"

// Each module that owns shared state adds its reset here, so a test never
// resets globals by hand.
void ResetSharedState() {
    // Messages and error reporting.
    g_varMsgTable = SelectResult();
    g_varSysPara = SelectResult();
    LIB_ClearRunError();
}
