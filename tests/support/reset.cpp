#include "testsupport.h"

#include "basBMFunc.h"
#include "basGeneral.h"
#include "basBarReadRule.h"
#include "basCalendar.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "basEmailOption.h"
#include "LibLogin.h"
#include "basLibCommon.h"
#include "LibLogin.h"
#include "OraDatabase.h"
#include "basLTMore.h"
#include "basMainHost.h"
#include "basVekMain.h"
#include "frmCircLogo.h"
#include "frmConsign.h"
#include "PrintTable.h"
#include "frmFlexPrtCustom.h"
#include "basBookInfo.h"
#include "frmRedrInfo.h"
#include "frmNewsManager.h"
#include "AddinLayer.h"
#include "basFine.h"
#include "basExport.h"

// Each module that owns shared state adds its reset here, so a test never
// resets globals by hand.
void ResetSharedState() {
    // Database road: no connection, empty buffers, nothing pending.
    LIB_DB_Disconnect();
    g_strDbName.clear();
    g_strDbUser.clear();
    g_strDbPassword.clear();
    g_strSql.clear();
    g_intRet = 0;
    g_varResult = SelectResult();
    g_blnSqlAbort = false;
    g_blnWideMarcDb = false;
    g_intMarcReadBatch = 2000;
    g_blnMarcSummaryCols = false;
    g_intMaxSearchWidth = 0;
    g_intOraVersion = 0;
    g_lngErrCode = 0;
    g_lngErrNo = 0;
    g_strErrMsgCode.clear();
    g_strErrDesc.clear();
    g_strErrFunc.clear();

    // Environment.
    for (QString& p : g_strPath) p.clear();
    g_strServerDate.clear();
    g_varSysPara = SelectResult();
    delete g_frmWaitMsg.data();  // a banner a test left open
    g_frmWaitMsg.clear();

    // Login state.
    g_strWorkerNo.clear();
    g_strComputerName.clear();
    g_intTerminalMode = 0;
    g_strWorkerPwd.clear();
    g_strWorkerEmail.clear();
    g_strWorkerTele.clear();
    g_strCatalogLevel.clear();
    g_blnWorkerCode2 = false;
    g_strLocation.clear();
    g_strBranchId.clear();
    g_varUserAuth = SelectResult();
    g_varUserLocation = SelectResult();

    // Start-up and login: the windows it opened, the command line, the
    // outcome of the last dialog; the pick lists of the reader search.
    delete g_frmCircLogo.data();
    delete g_frmMainHost.data();
    g_strCmdLine.clear();
    ResetLoginCore();
    ResetItemLists();

    // Messages and error reporting.
    g_varMsgTable = SelectResult();
    LIB_ClearRunError();
    ResetAfterCommit();

    // Wait windows, shared string, union-card service.
    g_objSharedString.Close();
    g_strGeneralUrl.clear();

    // Code tables, calendar, caption files, mail options, barcode read rule.
    ResetCodeTables();
    ResetCalendar();
    ResetCaptions();
    ResetEmailOption();
    ResetBarReadRule();
    // Main window: workstation settings, values read at load, current reader.
    ResetMainSettings();
    ResetCurrentReader();
    g_blnOk = false;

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

    // Connection settings read from the connection file. The tests' own
    // sessions wait for the server as long as a loaded machine needs (a
    // test that reads a connection file gets the file's bound, as the
    // client does; one that tries the bound sets its own).
    ResetConnectionSettings();
    OraSetAnswerBound(LongWaitMs() / 1000);

    // Request desk: the search mode read from the settings at its load.
    g_intQuerySelect = 0;

    // The print table handed to the print preview.
    ResetPrintTable();
    // Output settings: the default MARC subfield services (tests put their
    // own in).
    frmFlexPrtCustom::SetMarcServices({}, {});

    // Book window: hit list, search dialog flag, print table.
    ResetBookInfo();

    // Reader window: the tab loaders plugged in.
    ResetRedrInfoLoaders();

    // Message centre: no message channel (nothing in the client sets one).
    g_varNewsChannel = SelectResult();

    // Add-ins: no collection until a main window loads one.
    TheAddinLayer()->DropCollections();

    // Fine window: the payment switches off, no credit-point kinds.
    ResetFineState();

    // Print preview exports: the exported-column tables, file and table.
    ResetExportState();
}
