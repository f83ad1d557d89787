#include "basLTMore.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QPointer>
#include <QRadioButton>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LibText.h"
#include "basCodeTable.h"
#include "CurrentReader.h"
#include "MainSettings.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "basGeneral.h"
#include "frmDataType.h"
#include "frmRedrInfo.h"
#include "frmRedrSearch.h"
#include "gbk.h"
#include "inet.h"

int g_intRedrSearchLoaded = 0;
SelectResult g_varCampusCode;

namespace {

// The longest text the reader boxes take as a card number; a longer scan is
// a QR code, and a decoded answer longer than this is no reader number.
constexpr int kMaxCardChars = 20;

// One GET through the caller's transfer control with the hourglass showing.
// ok is false when the control was still busy with an earlier request, or
// the request got no usable answer (no connection, time-out, error status);
// why then says what happened, for the log.
QString askService(const QString& url, InetTransfer& transfer, bool& ok, QString& why) {
    ok = false;
    if (transfer.StillExecuting()) {
        why = QStringLiteral("（控件忙）");
        return QString();
    }
    QPointer<InetTransfer> alive(&transfer);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString answer = transfer.OpenURL(url);
    QGuiApplication::restoreOverrideCursor();
    if (!alive) {
        why = QStringLiteral("（窗口已关闭）");
        return QString();
    }
    if (transfer.lastFailed()) {
        why = QStringLiteral("（") + transfer.lastErrorText() + QStringLiteral("）");
        return QString();
    }
    ok = true;
    why.clear();
    return answer;
}

// The worker is told, and the log keeps the message with the address asked
// (and, for a request that got no answer, why).
void reportServiceFailure(const QString& message, const QString& url, const QString& why) {
    LIB_ShowMsg(QStringLiteral("E") + message);
    LIB_WriteLogFile(QStringLiteral("ResolveRedrCode"), message + url + why, 0);
}

// The first card of the select in g_strSql into g_varResult: its number,
// "" with found false when there is none; -1 after a failed select, which
// has been reported.
int firstCard(QString& card, bool& found) {
    card.clear();
    found = false;
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult, 0);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    if (g_varResult.RecordCount() > 0) {
        found = true;
        card = g_varResult.text(0, 2);
    }
    return 0;
}

}  // namespace

QString ResolveRedrCode(const QString& code, InetTransfer& transfer) {
    QString result = code;
    if (g_strQrType == QLatin1String("1")) {
        if (!g_strQrAddr.isEmpty() && code.size() == 18 && code.left(4) == g_strQrId)
            result = QueryEcardReader(code, transfer);
        return result;
    }
    if ((g_strQrType == QLatin1String("3") || g_strQrType == QLatin1String("4")) && !g_strQrAddr.isEmpty()) {
        auto decode = [&] {
            const QString decoded = DecodeQrReader(code, transfer);
            return decoded.size() <= kMaxCardChars ? decoded : code;
        };
        if (code.size() > kMaxCardChars) {
            result = decode();
        } else if (g_strQrType == QLatin1String("4") && !RedrValueExists(1, code.toUpper())) {
            result = decode();
        }
        // The scanned code itself is looked up when nothing better came.
        if (result.isEmpty()) result = code;
    }
    return result;
}

QString QueryEcardReader(const QString& code, InetTransfer& transfer) {
    const QString url = g_strQrAddr + QStringLiteral("?auth_code=") + UrlEncode(code);
    bool ok = false;
    QString why;
    QString answer = askService(url, transfer, ok, why);
    QString status = QStringLiteral("-1");
    QString certId;
    if (ok) {
        // A flat object {"code":..,"card_number":..} read by position.
        answer = LIB_Trim(answer).remove(QLatin1Char('"'));
        answer = LIB_Trim(answer).remove(QLatin1Char('{'));
        answer = LIB_Trim(answer).remove(QLatin1Char('}'));
        const QStringList fields = answer.split(QLatin1Char(','));
        status = LIB_Trim(QString(fields.value(0)).remove(QStringLiteral("code:")));
        certId = LIB_Trim(QString(fields.value(1)).remove(QStringLiteral("card_number:")));
    }
    if (status != QLatin1String("0")) {
        QString message;
        if (status == QLatin1String("-1")) message = QStringLiteral("网络忙");
        else if (status == QLatin1String("10001")) message = QStringLiteral("卡券未通过审核或已注销");
        else if (status == QLatin1String("10002")) message = QStringLiteral("服务异常，请联系微校处理");
        else if (status == QLatin1String("10003")) message = QStringLiteral("code校验不通过");
        else message = QStringLiteral("未知错误：") + status;
        reportServiceFailure(message, url, why);
        return QString();
    }
    g_strSql = QStringLiteral(" select redr_cert_id from reader_cert ") + QStringLiteral(" where cert_id = ") +
               LIB_SqlQuote(certId.toUpper()) + QStringLiteral(" order by cert_flag desc,oper_date desc ");
    QString card;
    bool found = false;
    if (firstCard(card, found) < 0) return QString();
    if (!found) {
        LIB_ShowMsg(QStringLiteral("E未找到对应读者信息"));
        return QString();
    }
    return card;
}

QString DecodeQrReader(const QString& code, InetTransfer& transfer) {
    const QString url = g_strQrAddr + UrlEncode(code);
    bool ok = false;
    QString why;
    const QString answer = askService(url, transfer, ok, why);
    const QString reply = ok ? LIB_Trim(answer) : QStringLiteral("-1");
    if (reply == QLatin1String("-1")) {
        reportServiceFailure(QStringLiteral("解码失败"), url, why);
        return QString();
    }
    const QString number = reply.toUpper();
    g_strSql = QStringLiteral(" select redr_cert_id from reader_cert ") + QStringLiteral(" where cert_id = ") +
               LIB_SqlQuote(number) + QStringLiteral(" or redr_cert_id = ") + LIB_SqlQuote(number) +
               QStringLiteral(" order by cert_flag desc,oper_date desc ");
    QString card;
    bool found = false;
    if (firstCard(card, found) < 0) return QString();
    // A number that is neither a reader nor a card goes on as typed by the
    // service: the ordinary lookup then says it is unknown.
    return found ? card : number;
}

bool RedrValueExists(int kind, const QString& value) {
    if (kind != 1) return true;
    SelectResult cards;
    const QString sql = QStringLiteral(" SELECT redr_cert_id ") + QStringLiteral("   FROM reader_cert") +
                        QStringLiteral("  WHERE reader_cert.redr_cert_id=") + LIB_SqlQuote(value);
    if (LIB_DB_SelectData(sql, cards, 0) < 0) {
        LIB_ShowDBError();
        return true;
    }
    return cards.RecordCount() > 0;
}

void ResetItemLists() {
    g_objImportCaller = nullptr;
    g_varItemList11 = SelectResult();
    g_varItemList12 = SelectResult();
    g_varItemList13 = SelectResult();
    g_varItemList14 = SelectResult();
    g_varItemList15 = SelectResult();
    g_varCampusCode = SelectResult();
    g_intAutoSearch = 0;
    g_intRedrSearchLoaded = 0;
}

QString GetLocaProperty(const QString& location) { return LookupCodeText(g_varLocation, location, 2, location); }

QString GetLimitTypeName(const QString& code) { return LookupCodeText(g_varLimitType, code, 1, code); }

QString GetCodeName(const QString& code, int which) {
    return LookupCodeText(g_varCampusCode, code, which == 0 ? 1 : 2, code);
}

void RedrPointer(bool busy) {
    if (busy) {
        if (!QGuiApplication::overrideCursor()) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------ lookups by key

namespace {

// What sets the five lookups apart.
struct SeekKind {
    const char* select;     // the select up to the pattern
    const char* order;      // after the pattern
    bool upper;             // the text is compared upper-cased
    const char* notFound;   // message code when nothing matches
    bool pointerOnFailure;  // a run-time failure restores the default pointer first
};

const SeekKind kByBarcode = {" SELECT distinct reader_cert.cert_id "
                             "   FROM reader,reader_cert "
                             "  WHERE reader.cert_id=reader_cert.cert_id "
                             "    AND reader_cert.redr_cert_id LIKE ",
                             " ORDER BY reader_cert.cert_id ", true, "ELT205", false};
const SeekKind kByCertId = {" SELECT reader.cert_id "
                            "   FROM reader "
                            "  WHERE reader.cert_id LIKE ",
                            " ORDER BY reader.cert_id ", true, "ELT101", false};
const SeekKind kByIdCard = {" SELECT reader.cert_id "
                            "   FROM reader "
                            "  WHERE reader.id_card LIKE ",
                            " ORDER BY reader.cert_id ", true, "ELT201", true};
const SeekKind kByCode06 = {" SELECT reader.cert_id "
                            "   FROM reader "
                            "  WHERE reader.code06 LIKE ",
                            " ORDER BY reader.cert_id ", true, "ELT201", true};
const SeekKind kByName = {" SELECT reader.cert_id "
                          "   FROM reader "
                          "  WHERE reader.name LIKE ",
                          " ORDER BY reader.cert_id ", false, "ELT201", false};

void seekRedr(const SeekKind& kind, const QString& text, frmRedrInfo* window) {
    try {
        RedrPointer(true);
        const QString typed = kind.upper ? text.toUpper() : text;
        g_strSql = QString::fromUtf8(kind.select) + LIB_SqlQuote(LIB_LikeText(typed) + QStringLiteral("%")) +
                   QString::fromUtf8(kind.order);
        // The lookup's own result: the reader window reads it while it is
        // handed over, and the shared one may be refilled meanwhile.
        SelectResult found;
        g_intRet = LIB_DB_SelectData(g_strSql, found, 0);
        if (g_intRet < 0) {
            RedrPointer(false);
            LIB_ShowDBError();
            return;
        }
        // Counted as a 64-bit number: a very common prefix is no failure.
        const qint64 n = found.RecordCount();
        if (n == 0) {
            RedrPointer(false);
            LIB_ShowMsg(QString::fromLatin1(kind.notFound));
            return;
        }
        if (!window) return;
        if (n == 1) {
            RedrPointer(false);
            const QString certId = found.text(0, 2);
            window->lRedrSearch = 0;
            window->vsRedrInfo->SetRows(1);
            window->frmRedrInfoSet(certId, certId, found);
            return;
        }
        // Several readers: the hourglass stays until the caller ends.
        RedrPointer(true);
        g_intAutoSearch = 1;
        window->lRedrSearch = 1;
        window->vsRedrInfo->SetRows(1);
        g_strRedrCertId = found.text(0, 2);
        g_strRedrBarcode = g_strRedrCertId;
        window->frmRedrInfoSet(g_strRedrCertId, g_strRedrBarcode, found);
    } catch (...) {
        if (kind.pointerOnFailure) RedrPointer(false);
        LIB_ShowDBError();
    }
}

}  // namespace

void SeekRedrByBarcode(const QString& text, frmRedrInfo* window, const QString&) { seekRedr(kByBarcode, text, window); }
void SeekRedrByCertId(const QString& text, frmRedrInfo* window, const QString&) { seekRedr(kByCertId, text, window); }
void SeekRedrByIdCard(const QString& text, frmRedrInfo* window, const QString&) { seekRedr(kByIdCard, text, window); }
void SeekRedrByName(const QString& text, frmRedrInfo* window, const QString&) { seekRedr(kByName, text, window); }
void SeekRedrByCode06(const QString& text, frmRedrInfo* window, const QString&) { seekRedr(kByCode06, text, window); }

int WaitRowLock(const QString& sql) {
    g_strSql = sql;
    g_strSql.remove(QStringLiteral("nowait"));
    // The wait is bounded by the session's lock timeout: a desk that never
    // lets go ends the wait as a failed select, which is not reported again.
    LIB_DB_SelectData(g_strSql, g_varResult, 0);
    LIB_DB_Rollback();
    LIB_ClearError();
    return 0;
}

namespace {

// The names the library gives its fixed location groups.
QString groupNameOfCode(const QString& code, int position, GroupNumbering numbering) {
    static const struct {
        const char* code;
        const char* name;
    } names[] = {{"01", "借书处"}, {"02", "阅览室"}, {"03", "其他藏书处"},
                 {"04", "赠送交换对象"}, {"05", "远程分馆"}, {"13", "分馆"}};
    for (const auto& n : names)
        if (code == QLatin1String(n.code)) return QString::fromUtf8(n.name);
    const QString number = QStringLiteral("%1").arg(position + 1, 2, 10, QLatin1Char('0'));
    return numbering == GroupNumbering::NumberFirst ? number + QStringLiteral("新增组") : QStringLiteral("新增组") + number;
}

}  // namespace

int LoadLocaGroupNames(SelectResult& groups, QStringList& names, GroupNumbering numbering) {
    names.clear();
    if (LIB_DB_SelectData(QStringLiteral(" SELECT DISTINCT location_property FROM location_lst ORDER BY location_property"),
                          groups, 0) < 0) {
        groups = SelectResult();
        LIB_ShowDBError();
        return -1;
    }
    for (int k = 0; k < groups.RecordCount(); ++k) {
        const QString code = groups.text(0, k + 2);
        SelectResult depts;
        if (LIB_DB_SelectData(QStringLiteral("SELECT DISTINCT location_dept FROM location_lst WHERE location_property=") +
                                  LIB_SqlQuote(code),
                              depts, 0) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (depts.RecordCount() == 1 && !depts.text(0, 2).isEmpty())
            names << depts.text(0, 2);
        else
            names << groupNameOfCode(code, k, numbering);
    }
    return 0;
}

// ---------------------------------------------------------------- reader lists from a file

frmRedrSearch* g_objImportCaller = nullptr;

QStringList ParseRedrIds(const QString& text, const QString& separator) {
    QString content = text;
    content.remove(QChar(0));  // a NUL could not travel to the server
    // A line break always ends an id: a list written one id per line with a
    // separator chosen by mistake still gives its ids, never one glued id.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList ids;
    for (const QString& line : content.split(kLineBreak)) {
        const QStringList pieces = separator.isEmpty() ? QStringList{line} : line.split(separator);
        for (const QString& piece : pieces) {
            const QString id = LIB_Trim(piece).toUpper();
            if (!id.isEmpty()) ids << id;
        }
    }
    return ids;
}

QStringList ReadRedrFile(const QString& path, const QString& separator) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ParseRedrIds(GbkToString(file.readAll()), separator);
}

void LoadRedrFromFile() {
    frmRedrSearch* caller = g_objImportCaller;
    if (!caller) return;
    caller->r_blnOpen = false;
    caller->r_strInput.clear();
    {
        frmDataType format(caller);
        format.exec();
    }
    if (!caller->r_blnOpen) return;
    QString path;
    {
        QFileDialog dlgOpen(caller);
        dlgOpen.setObjectName(QStringLiteral("dlgOpen"));
        dlgOpen.setOption(QFileDialog::DontUseNativeDialog);
        dlgOpen.setFileMode(QFileDialog::ExistingFile);
        dlgOpen.setAcceptMode(QFileDialog::AcceptOpen);
        dlgOpen.setNameFilter(QStringLiteral("文本文件 (*.txt)"));
        if (dlgOpen.exec() == QDialog::Accepted && !dlgOpen.selectedFiles().isEmpty())
            path = dlgOpen.selectedFiles().first();
    }
    if (path.isEmpty()) return;
    RedrPointer(true);
    const QStringList ids = ReadRedrFile(path, caller->r_strInput);
    caller->r_blnOpen = false;
    const int kind = caller->optOut[0] && caller->optOut[0]->isChecked() ? 0 : 1;
    const int status = CallGetReaderData(kind, ids);
    RedrPointer(false);
    // An empty list sends nothing and leaves nothing to report.
    if (status < 0 && !ids.isEmpty()) LIB_ShowDBError();
}

int CallGetReaderData(int kind, const QStringList& ids) {
    for (const char* name : {"KIND", "CONDITION"}) g_objOraDatabase->RemoveParameter(QLatin1String(name));
    if (ids.isEmpty()) return -1;
    // The ids go as one bound array and the select is the server's own: no
    // text of the file ever becomes part of a statement.
    g_objOraDatabase->AddParameter(QStringLiteral("KIND"), kind == 0 ? 0 : 1, kOraParamInput, kOraTypeNumber);
    g_objOraDatabase->AddParameter(QStringLiteral("CONDITION"), ids, kOraParamInputTable, kOraTypeVarchar2);
    const int rc = LIB_DB_Execute(QStringLiteral("Begin LT_COMMON.GetReaderData( :KIND, :CONDITION); End;"));
    for (const char* name : {"KIND", "CONDITION"}) g_objOraDatabase->RemoveParameter(QLatin1String(name));
    return rc < 0 ? -1 : 0;
}
