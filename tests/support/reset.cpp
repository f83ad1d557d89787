#include "testsupport.h"

#include "basBarReadRule.h"
#include "basCalendar.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "basEmailOption.h"

// Each module that owns shared state adds its reset here, so a test never
// resets globals by hand.
void ResetSharedState() {
    ResetCodeTables();
    ResetCalendar();
    ResetCaptions();
    ResetEmailOption();
    ResetBarReadRule();
}
