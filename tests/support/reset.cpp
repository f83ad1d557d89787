#include "testsupport.h"

#include "CSharedString.h"
#include "basGeneral.h"
#include "LibEnv.h"

// Each module that owns shared state adds its reset here, so a test never
// resets globals by hand.
void ResetSharedState() {
    g_objSharedString.Close();
    delete g_frmWaitMsg.data();
    g_frmWaitMsg = nullptr;
    g_strGeneralUrl.clear();
}
