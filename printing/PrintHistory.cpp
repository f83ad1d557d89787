#include "PrintHistory.h"

#include <QApplication>
#include <QTextEdit>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "PlatformGrid.h"
#include "frmFlexPrint.h"

namespace {

// Rolls the save's transaction back unless it was committed, whatever ends
// the save (a failed statement or anything thrown on the way).
class TransactionGuard {
public:
    TransactionGuard() { LIB_DB_BeginTrans(); }
    ~TransactionGuard() {
        if (!m_done) LIB_DB_Rollback();
    }
    int Commit() {
        m_done = true;
        if (LIB_DB_CommitTrans() == 0) return 0;
        // A commit the server refused: make sure nothing stays open.
        LIB_DB_Rollback();
        return -1;
    }
    void RollBack() {
        m_done = true;
        LIB_DB_Rollback();
    }

private:
    bool m_done = false;
};

// A database failure: rolled back, the pointer back, the error shown.
int failed(TransactionGuard& tx) {
    tx.RollBack();
    QApplication::restoreOverrideCursor();
    LIB_ShowDBError();
    return -1;
}

}  // namespace

QString HistoryRowText(const PlatformGrid* grid, int row) {
    QStringList cells;
    for (int c = 1; c < grid->Cols(); ++c)
        if (!grid->ColHidden(c)) cells << grid->TextMatrix(row, c);
    return cells.join(QStringLiteral("|+|"));
}

QString NextHistoryNumber(const QString& highest) {
    const qlonglong n = highest.trimmed().isEmpty() ? 0 : highest.trimmed().toLongLong();
    return QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0'));
}

int subSaveHistory(frmFlexPrint* preview) {
    PlatformGrid* grid = preview->grdOrder;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TransactionGuard tx;
        // Other saves wait here until this one has committed, so the highest
        // number read next is never one another workstation is also using.
        if (LIB_DB_Execute(QStringLiteral("lock table stat_result in exclusive mode")) != 0) return failed(tx);
        SelectResult max;
        if (LIB_DB_SelectData(QStringLiteral("select max(result_no) from stat_result"), max) != 0) return failed(tx);
        const QString number = NextHistoryNumber(max.text(0, 2));
        QString savedAt;
        if (!LIB_GetSysValue(9, savedAt)) return failed(tx);

        QStringList values;
        values << LIB_SqlQuote(number) << LIB_SqlQuote(savedAt)
               << LIB_SqlQuote(preview->m_strApp) << LIB_SqlQuote(QString::number(preview->m_iAddOrder))
               << LIB_SqlQuote(QString::number(preview->m_iSimplePrint));
        for (int i = 0; i <= 6; ++i) values << LIB_SqlQuote(preview->InfoText(i));
        values << LIB_SqlQuote(QString::number(grid->Cols() - 1)) << LIB_SqlQuote(QString::number(grid->Rows() - 1));
        g_strSql = QStringLiteral("insert into stat_result(result_no,datetime,app,addorder,simpleprint,") +
                   QStringLiteral("label0,label1,label2,label3,label4,label5,label6,") +
                   QStringLiteral("colcount,rowcount) ") + QStringLiteral("values(") +
                   values.join(QLatin1Char(',')) + QStringLiteral(")");
        if (LIB_DB_Execute(g_strSql) != 0) return failed(tx);

        for (int r = 1; r < grid->Rows(); ++r) {
            g_strSql = QStringLiteral("insert_stat_result_detl ") + LIB_SqlQuote(number) + QLatin1Char(',') +
                       QString::number(r) + QLatin1Char(',') + LIB_SqlQuote(HistoryRowText(grid, r));
            if (LIB_DB_CallProc(g_strSql) != 0) return failed(tx);
        }
        if (tx.Commit() != 0) {
            QApplication::restoreOverrideCursor();
            LIB_ShowDBError();
            return -1;
        }
    } catch (...) {
        // The guard has rolled back; nothing to tell beyond the pointer.
        QApplication::restoreOverrideCursor();
        return -1;
    }
    QApplication::restoreOverrideCursor();
    LIB_ShowMsg(QStringLiteral("I保存完毕！"), 0);
    return 0;
}
