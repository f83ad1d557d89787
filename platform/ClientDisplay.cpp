/*
 * Turns off shared-memory image transfer unless the environment already sets it.
 */
#include "ClientDisplay.h"

#include <QtGlobal>

void PrepareClientDisplay() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}
