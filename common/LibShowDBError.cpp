// Stand-in for the error report until the error-reporting module lands: it
// only clears the pending error state so callers can be built and tested.
// Delete this file when the real LIB_ShowDBError arrives.
#include "LibDb.h"

int LIB_ShowDBError() {
    LIB_ClearError();
    return 0;
}
