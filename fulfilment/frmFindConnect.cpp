// Receipt at the pickup location: a copy lent on hold arrives from the
// stacks and its arrival record goes from found ('1') to received ('2'), one
// copy by its barcode or the whole arrival list in one batch.
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "MainSettings.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "basCodeTable.h"
#include "basDeskLend.h"
#include "frmFind.h"
#include "msgbox.h"
#include "settings.h"
#include "zvCommandBar.h"

namespace {

enum { kArriCertId = 0, kArriReleLocation = 1, kArriName = 2, kArriDate = 3, kArriKeepEnd = 4, kArriKeepDays = 5 };

const QString kNotHere = QStringLiteral("E本地不是该书的接收地。");

void showPlainInfo(const QString& text) {
    PlatformMessageBox(MsgKind::Information, text, kProgramTitle, MsgButtons::Ok, kMsgOk);
}

// The workstation's own location group ("" when it has none).
QString localProperty() { return g_varLocalProperty.text(0, 2); }

}  // namespace

bool frmFind::blnSysFlag(int number) { return LIB_GetSysPara(number).toBool(); }

QString frmFind::strConnectSql(const QString& certId, const QString& propNo, bool restartKeep,
                               const QString& serverNow, const QString& keepEnd) {
    QString sql = QStringLiteral(" UPDATE relegate_arri_lst SET relegate_end_flag=") + QStringLiteral("'2'");
    if (restartKeep) {
        sql += QStringLiteral(" ,relegate_arri_date=") + LIB_SqlQuote(serverNow) + QStringLiteral(" ,relegate_noti_date=") +
               LIB_SqlQuote(serverNow) + QStringLiteral(" ,relegate_keep_end_date=") + LIB_SqlQuote(keepEnd);
    }
    sql += QStringLiteral(" WHERE cert_id=") + LIB_SqlQuote(certId) + QStringLiteral(" AND prop_no=") +
           LIB_SqlQuote(propNo) + QStringLiteral(" AND relegate_end_flag=") + QStringLiteral("'1'");
    return sql;
}

void frmFind::txtConnectBook_KeyPress(int keyAscii) {
    if (keyAscii != 13) return;
    subClearConnectBook();
    txtConnectBook->setText(strCleanBarcode(txtConnectBook->text()));
    if (txtConnectBook->text().isEmpty()) return;
    intConnectBook(txtConnectBook->text());
    txtConnectBook->clear();
    txtConnectBook->setFocus();
}

void frmFind::subShowConnectBook(const SelectResult& copy, const QString& barcode) {
    subShowCopy(copy, barcode,
                {txtPropnoII, txtBarCodeII, txtLocationII, txtStateII, txtCallnoII, txtBookNameII, txtAuthorII,
                 txtPublII, txtPriceII, txtInDateII, txtAttachII});
}

int frmFind::intConnectBook(const QString& barcode) {
    // A run-time failure here leaves the window open: the worker goes on
    // scanning the copies that arrive.
    return intGuarded("intConnectBook", -1, false, [&]() -> int {
        SelectResult copy;
        if (const int read = intReadCopy(barcode, copy); read != 0) return read;
        subShowConnectBook(copy, barcode);
        const QString propNo = copy.text(kCopyPropNo, 2);

        SelectResult arri;
        const QString arriSql =
            QStringLiteral(" SELECT relegate_arri_lst.cert_id,relegate_arri_lst.relegate_location,reader.name,") +
            QStringLiteral("        relegate_arri_lst.relegate_arri_date,relegate_arri_lst.relegate_keep_end_date,") +
            QStringLiteral("        relegate_arri_lst.relegate_keep_days ") +
            QStringLiteral("   FROM relegate_arri_lst,reader ") + QStringLiteral("  WHERE relegate_arri_lst.prop_no=") +
            LIB_SqlQuote(propNo) + QStringLiteral("    AND relegate_arri_lst.relegate_end_flag='1' ") +
            QStringLiteral("    AND relegate_arri_lst.cert_id=reader.cert_id ");
        if (intSelect(arriSql, arri) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (arri.RecordCount() == 0) {
            LIB_ShowMsg(QStringLiteral("E委托到书记录不存在。"));
            return 1;
        }
        const QString releLocation = arri.text(kArriReleLocation, 2);
        SelectResult group;
        if (intSelect(QStringLiteral("SELECT location_property FROM location_lst WHERE location=") + LIB_SqlQuote(releLocation),
                      group) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (blnSysFlag(40) && group.text(0, 2) != localProperty()) {
            LIB_ShowMsg(kNotHere);
            return 1;
        }

        const bool restart = blnSysFlag(39);
        const int keepDays = static_cast<int>(arri.number(kArriKeepDays, 2));
        const QString certId = arri.text(kArriCertId, 2);
        QString now, keepEnd;
        if (restart) {
            // The keep period starts now; without the clock it would start
            // nowhere and end nowhere.
            if (!LIB_GetSysValue(0, now)) {
                LIB_ShowDBError();
                return -1;
            }
            keepEnd = strDatePlusDays(now.left(10), keepDays);
        }
        LIB_DB_BeginTrans();
        if (intExecOrRollback(strConnectSql(certId, propNo, restart, now, keepEnd)) < 0) return -1;
        if (LIB_DB_RowsAffected() == 0) {
            // Another workstation received the copy since it was read: this
            // receipt did nothing, so nothing is logged or listed, and the
            // worker learns that the arrival record no longer waits.
            LIB_DB_Rollback();
            LIB_ShowMsg(QStringLiteral("E委托到书记录不存在。"));
            return 1;
        }
        if (LIB_WriteOperLog(QStringLiteral("44003"), copy.text(kCopyMarcRecNo, 2), propNo, certId,
                             GetLocationName(copy.text(kCopyLocation, 2)), copy.text(kCopyCallNo, 2), QString()) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return -1;
        }
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return -1;
        }
        subAddTopRow(spdConnect, {copy.text(kCopyCallNo, 2), GetLocationName(copy.text(kCopyLocation, 2)), propNo,
                                  txtBookNameII->text(), GetLocationName(releLocation), certId, arri.text(kArriName, 2),
                                  restart ? now : arri.text(kArriDate, 2), restart ? keepEnd : arri.text(kArriKeepEnd, 2),
                                  copy.text(kCopyMarcRecNo, 2)});
        return 0;
    });
}

int frmFind::intConnectList(PlatformGrid* grid) {
    return intGuarded("intConnectList", -1, true, [&]() -> int {
        if (!grid) return 0;
        const int rows = grid->MaxRows();
        if (rows == 0) {
            showPlainInfo(grid == spdFind ? QStringLiteral("没有任何书刊划到数据。") : QStringLiteral("没有任何委托到书数据。"));
            return 0;
        }
        if (blnSysFlag(40)) {
            // The requesting group chosen on the arrival-list page; its last
            // entry ("所有馆藏组") stands for no group.
            const int entry = cmbFindTeam->currentIndex();
            const QString chosen = entry >= 0 ? m_varLocaGroup.text(0, entry + 2) : QString();
            if (chosen != localProperty()) {
                LIB_ShowMsg(kNotHere);
                return 1;
            }
        }
        const bool restart = blnSysFlag(39);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        LIB_DB_BeginTrans();
        int received = 0;
        for (int row = 1; row <= rows; ++row) {
            const QString propNo = grid->GetText(3, row);
            const QString certId = grid->GetText(6, row);
            const QString callNo = grid->GetText(1, row);
            const QString locationName = grid->GetText(2, row);
            const QString marcRecNo = grid->GetText(COL_FIND_MARC, row);
            const int keepDays = static_cast<int>(qRound(grid->GetText(COL_FINDLIST_KEEP_DAYS, row).trimmed().toDouble()));
            QString now, keepEnd;
            if (restart) {
                // One failed clock read undoes the whole batch.
                if (!LIB_GetSysValue(0, now)) {
                    LIB_DB_Rollback();
                    LIB_ShowDBError();
                    return -1;
                }
                keepEnd = strDatePlusDays(now.left(10), keepDays);
            }
            // A failure undoes every row of the batch; the report puts the
            // pointer back.
            if (intExecOrRollback(strConnectSql(certId, propNo, restart, now, keepEnd)) < 0) return -1;
            // A row whose record was received before (or is no longer found)
            // is left as it is: no log record, no new dates on screen.
            if (g_objOraDatabase->RowsAffected() == 0) continue;
            ++received;
            if (restart) {
                grid->SetText(COL_ARRI_DATE, row, now);
                grid->SetText(COL_KEEP_END, row, keepEnd);
            }
            if (LIB_WriteOperLog(QStringLiteral("44003"), marcRecNo, propNo, certId, locationName, callNo, QString()) < 0) {
                QApplication::restoreOverrideCursor();
                LIB_DB_Rollback();
                LIB_ShowDBError();
                return -1;
            }
        }
        if (LIB_DB_CommitTrans() < 0) {
            QApplication::restoreOverrideCursor();
            LIB_ShowDBError();
            return -1;
        }
        QApplication::restoreOverrideCursor();
        showPlainInfo(QStringLiteral("批次接收正常结束。共接收%1册。").arg(received));
        return 0;
    });
}

void frmFind::cmdConnect_Click() { intConnectList(spdFindList); }

void frmFind::tbConnect_ButtonClick(zvCommand* command) {
    if (!command) return;
    // The find page's own small bar stays hidden; its print belongs to the
    // list prints.
    if (command->Key() == QLatin1String("Connect")) intConnectList(spdFind);
    else if (command->Key() == QLatin1String("Print"))
        intPrintFindBook();
}
