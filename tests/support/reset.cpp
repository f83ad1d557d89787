#include "testsupport.h"

#include "basBMFunc.h"

// Each module that owns shared state adds its reset here, so a test never
// resets globals by hand.
void ResetSharedState() {
    // Bibliographic records: current record, cursors, loaded parameters,
    // display lines and the brief-record table.
    g_udtCurMarc = MarcRecord();
    BM_ResetFieldCursor();
    g_udtMarcInfoLine = QVector<MarcInfoLine>(1);
    g_udtIdxParaSearch.clear();
    g_udtIdxParaDisplay.clear();
    g_intIdxParaMaxRow = 0;
    g_strTitleFieldCN.clear();
    g_strTitleFieldUS.clear();
    g_strStopword = {};
    g_udtMarcInfoRule = {};
    g_intMarcInfoCount = {0, 0};
    g_udtBriefMarc = QVector<BriefMarc>(1);
}
