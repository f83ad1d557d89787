// The desk's reader: entry in the reader box, the reader load with its
// checks, and the reader's pending requests with their cancellation.
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <cmath>
#include <exception>
#include <optional>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibGuard.h"
#include "LibMoney.h"
#include "LibMsg.h"
#include "LibText.h"
#include "MainSettings.h"
#include "OraDatabase.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basBarReadRule.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "basHoldServer.h"
#include "basLTMore.h"
#include "frmConsign.h"
#include "frmSelRedr.h"
#include "inet.h"
#include "units.h"
#include "zvCommandBar.h"
#include "GridCaptions.h"

namespace {

// Columns of m_varReader.
enum ReaderCol {
    RC_CERT_ID = 0,
    RC_TYPE_CODE = 1,
    RC_NAME = 4,
    RC_DEPT = 5,
    RC_SEX = 6,
    RC_VOLT_FLAG = 7,
    RC_DEBT = 8,
    RC_TOTAL_LEND = 9,
    RC_YEAR_LEND = 10,
    RC_REDR_FLAG = 11,
    RC_DEL_DAY = 12,
    RC_TYPE_NAME = 13,
    RC_CHK_VALIDITY = 14,
    RC_MAX_LEND = 15,
    RC_MAX_DEBT = 16,
    RC_MAX_RELE = 17,
    RC_CERT_FLAG = 18,
    RC_BGN_DATE = 19,
    RC_END_DATE = 20,
    RC_MAX_RELE_DAYS = 21,
};

// The violation row: cert_id, punish_date, volt_code, prop_no, location_f,
// real_fine_amt, fine_date, bill_no, froz_end_date, volt_deal_flag,
// resp_wkr, remark.
// The amount paid comes as text: a violation without a payment (Null)
// shows an empty cell, where a number would read as a payment of 0;
// trim_scale keeps an amount's shortest form (12.5, not 12.50).
const QString kVoltColumns = QStringLiteral(
    "cert_id,punish_date,volt_code,prop_no,location_f,"
    "CAST(trim_scale(real_fine_amt) AS varchar) AS real_fine_amt,fine_date,bill_no,"
    "froz_end_date,volt_deal_flag,resp_wkr,remark");
enum VoltCol { VC_PUNISH_DATE = 1, VC_VOLT_CODE = 2, VC_FROZ_END = 8, VC_DEAL_FLAG = 9 };

// The loan row.
enum LoanCol {
    LC_PROP_NO = 1,
    LC_LEND_DATE = 2,
    LC_DUE = 3,
    LC_MARC = 4,
    LC_BAR_CODE = 5,
    LC_CALL_NO = 6,
    LC_BOOK_STAT = 7,
    LC_LOCATION = 8,
    LC_LEND_FLAG = 9,
};

// The highlight of the row acted on last, and the colours of loans.
constexpr unsigned int kHighlight = 0xFFFFC0;
constexpr unsigned int kOverdue = 0xFF;
constexpr unsigned int kUnlendable = 0xC0C0C0;

// A copy in this state may be lent; a loan of a copy in any other state
// (lost, damaged ...) bars the reader.
const QString kLendableState = QStringLiteral("41");

// What a failure after the fine window leaves missing when its step names
// nothing of its own.
const QString kReaderNotAllShown = QStringLiteral("读者的信息没有全部显示");

QString quote(const QString& text) { return LIB_SqlQuote(text); }

// The reader's columns compared by the search prefixes.
struct Prefix {
    const char* prefix;
    const char* column;
};
const Prefix kPrefixes[] = {
    {"C ", " a.cert_id = "}, {"N ", " a.name = "},   {"I ", " a.id_card = "},        {"E ", " a.email = "},
    {"M ", " a.mobile = "},  {"K ", " a.code06 = "}, {"W ", " a.phone_cert_code = "},
};

}  // namespace

// ------------------------------------------------------------ reader entry

void frmConsign::txtReader_KeyPress(int keyAscii) {
    if (keyAscii != 13) return;
    // The return page takes copies: its reader area takes no input.
    if (m_intDeskMode != DESK_MODE_APPLY && m_intDeskMode != DESK_MODE_LEND) return;

    QString text = LIB_Trim(txtReader->text());
    txtReader->setText(text);
    // A virtual card or QR code becomes the card it stands for; an empty
    // answer has been explained to the worker already.
    if (!g_strQrType.isEmpty() && g_strQrType != QLatin1String("0")) {
        if (g_strQrType == QLatin1String("1") || g_strQrType == QLatin1String("3") ||
            g_strQrType == QLatin1String("4")) {
            text = ResolveRedrCode(text, *inetGeneral);
            txtReader->setText(text);
        }
        if (text.isEmpty()) return;
    }

    text = text.toUpper();
    txtReader->setText(text);
    const QString head = text.left(2);
    bool prefixed = false;
    for (const Prefix& p : kPrefixes) {
        if (head != QLatin1String(p.prefix)) continue;
        prefixed = true;
        if (!blnSearchReaderByPrefix(head, text.mid(2))) return;
        break;
    }
    if (!prefixed) {
        if (g_intBarReadRuleUsed == 1) txtReader->setText(ApplyBarReadRule(text));
        if (txtReader->text().isEmpty()) return;
    }

    // A violation list the previous reader left in front goes behind the page.
    const bool apply = m_intDeskMode == DESK_MODE_APPLY;
    const int page = apply ? FRA_APPLY : FRA_LEND;
    subShowFrame(page);
    QPointer<frmConsign> alive(this);
    const int result = intLoadReader();
    if (!alive) return;
    if (result >= 0) {
        fraBack[FRA_READER]->setEnabled(false);
        fraBack[page]->setEnabled(true);
        txtApplyBook->clear();
        (apply ? txtApplyBook : txtLendBook)->setFocus();
    } else {
        txtReader->clear();
        txtReader->setFocus();
    }
}

bool frmConsign::blnSearchReaderByPrefix(const QString& prefix, const QString& value) {
    QString column;
    for (const Prefix& p : kPrefixes)
        if (prefix == QLatin1String(p.prefix)) column = QString::fromLatin1(p.column);
    const bool phoneCard = prefix == QLatin1String("W ");
    // Phone-card codes are stored with their prefix.
    const QString compared = column + quote(phoneCard ? prefix + value : value);
    txtReader->setText(value);

    SelectResult found;
    g_strSql = QStringLiteral(" select distinct a.cert_id,phone_cert_time ") + QStringLiteral(" from reader a ") +
               QStringLiteral(" where ") + compared;
    if (LIB_DB_SelectData(g_strSql, found, 0) < 0) {
        LIB_ShowDBError();
        txtReader->clear();
        return false;
    }

    if (found.RecordCount() > 1) {
        SelectResult candidates;
        g_strSql = QStringLiteral(" select b.cert_flag,a.cert_id,b.redr_cert_id,a.name,a.dept,a.code01,c.redr_type_name ") +
                   QStringLiteral(" from reader a,reader_cert b,reader_type c ") + QStringLiteral(" where ") + compared +
                   QStringLiteral(" and a.cert_id = b.cert_id ") + QStringLiteral(" and a.redr_type_code = c.redr_type_code ") +
                   QStringLiteral(" order by b.cert_id,b.cert_flag desc,b.oper_date desc ");
        if (LIB_DB_SelectData(g_strSql, candidates, 0) < 0) {
            LIB_ShowDBError();
            txtReader->clear();
            return false;
        }
        auto* choice = new frmSelRedr(this);
        // Each reader once, with the card that sorts first.
        QVector<QStringList> rows;
        QString previous;
        for (int r = 2; r < candidates.RecordCount() + 2; ++r) {
            const QString certId = candidates.text(1, r);
            if (r > 2 && certId == previous) continue;
            previous = certId;
            QStringList cells{QString(), frmSelRedr::CardStateText(candidates.text(0, r))};
            for (int f = 1; f <= 6; ++f) cells << candidates.text(f, r);
            rows << cells;
        }
        choice->spdRedr->SetTable(rows);
        choice->spdRedr->clearSelection();
        choice->exec();
        const bool chosen = choice->blnSelRedr;
        const QString card = choice->strSelRedrBar;
        LIB_UnloadForm(choice);
        if (!chosen) {
            txtReader->clear();
            return false;
        }
        txtReader->setText(card);
        return true;
    }

    if (found.RecordCount() == 1) {
        if (phoneCard) {
            const QString expires = LIB_Trim(found.text(1, 2));
            // Without the clock an expired card cannot be told from a valid one.
            QString now;
            if (!LIB_GetSysValue(0, now)) {
                LIB_ShowDBError();
                txtReader->clear();
                return false;
            }
            if (expires < now) {
                LIB_ShowMsg(QStringLiteral("ELT187") + expires.left(10) + QLatin1Char(' ') + expires.mid(10));
                txtReader->clear();
                return false;
            }
        }
        SelectResult cards;
        g_strSql = QStringLiteral(" select redr_cert_id from reader_cert ") + QStringLiteral(" where cert_id = ") +
                   quote(found.text(0, 2)) + QStringLiteral(" order by cert_flag desc,oper_date desc ");
        if (LIB_DB_SelectData(g_strSql, cards, 0) < 0) {
            LIB_ShowDBError();
            txtReader->clear();
            return false;
        }
        txtReader->setText(cards.RecordCount() > 0 ? cards.text(0, 2) : QString());
    }
    // Nobody found: the value itself is tried as a card barcode.
    return true;
}

// ------------------------------------------------------------- reader load

bool frmConsign::blnRefuse(const QString& msgCode, const QString& argument) {
    if (blnCheckAdmAuth(msgCode + argument)) return false;
    LIB_ShowMsg(msgCode + argument);
    return true;
}

void frmConsign::subRunTimeFailure(const char* routine) { LIB_RunTimeFailure(this, routine); }

int frmConsign::intLoadReader() {
    try {
        bool outOfValidity = false;
        if (intLoadReaderLocked(outOfValidity) < 0) return -1;
        return intLoadReaderFree(outOfValidity);
    } catch (const std::exception&) {
        subRunTimeFailure("intLoadReader");
    } catch (...) {
        subRunTimeFailure("intLoadReader");
    }
    return -1;
}

int frmConsign::intLoadReaderLocked(bool& outOfValidity) {
    outOfValidity = false;
    LIB_DB_BeginTrans();

    // The card and its reader, locked while they are tested: another desk
    // serving the same reader waits here.
    m_varReader = SelectResult();
    g_strSql = QStringLiteral(
                   "SELECT reader.cert_id,reader.redr_type_code,reader.lend_grd,reader.id_card,reader.name,"
                   "reader.dept,reader.sex,reader.volt_flag,reader.debt_flag,reader.total_lend_qty,"
                   "reader.year_lend_qty,reader.redr_flag,reader.redr_del_day,reader.sex,reader.sex,reader.sex,"
                   "reader.sex,reader.sex,reader_cert.cert_flag,reader_cert.bgn_date,reader_cert.end_date,reader.sex") +
               QStringLiteral(" FROM reader_cert,reader ") + QStringLiteral(" WHERE reader_cert.redr_cert_id=") +
               quote(txtReader->text()) + QStringLiteral(" AND reader_cert.cert_id=reader.cert_id") +
               QStringLiteral(" FOR UPDATE");
    if (LIB_DB_SelectData(g_strSql, m_varReader, 0) < 0) {
        LIB_DB_CommitTrans();
        LIB_ShowDBError();
        return -1;
    }
    if (m_varReader.RecordCount() == 0) {
        LIB_DB_CommitTrans();
        LIB_ShowMsg(QStringLiteral("ELT101"));
        return -1;
    }

    // The reader type's values; a type not in the table leaves them empty.
    const QString typeCode = m_varReader.text(RC_TYPE_CODE, 2);
    const int typeTo[] = {RC_TYPE_NAME, RC_CHK_VALIDITY, RC_MAX_LEND, RC_MAX_DEBT, RC_MAX_RELE, RC_MAX_RELE_DAYS};
    const int typeFrom[] = {1, 2, 3, 4, 13, 14};
    int typeRow = -1;
    for (int r = 2; r < g_varReaderType.RecordCount() + 2; ++r) {
        if (g_varReaderType.text(0, r) == typeCode) {
            typeRow = r;
            break;
        }
    }
    for (int i = 0; i < 6; ++i)
        m_varReader.setData(typeTo[i], 2, typeRow < 0 ? QVariant(QString()) : g_varReaderType.data(typeFrom[i], typeRow));

    // The panel.
    subClearReader();
    const QString certId = m_varReader.text(RC_CERT_ID, 2);
    g_strCurCertId = certId;
    txtDetail[0]->setText(m_varReader.text(RC_NAME, 2));
    const QString sex = m_varReader.text(RC_SEX, 2);
    txtDetail[1]->setText(sex == QLatin1String("M")   ? QStringLiteral("男")
                          : sex == QLatin1String("F") ? QStringLiteral("女")
                                                      : QStringLiteral("<不定>"));
    txtDetail[2]->setText(m_varReader.text(RC_DEPT, 2));
    txtDetail[3]->setText(certId);
    txtDetail[4]->setText(m_varReader.text(RC_TYPE_NAME, 2));
    txtDetail[5]->setText(m_varReader.text(RC_END_DATE, 2));
    txtDetail[7]->setText(m_varReader.text(RC_YEAR_LEND, 2) + QLatin1Char('/') + m_varReader.text(RC_TOTAL_LEND, 2));
    txtDetail[8]->setText(LIB_MoneyText(m_varReader.number(RC_DEBT, 2)));
    ShowReaderPortrait(certId, imgPhoto, ilsPhoto->Icon(QStringLiteral("Photo")).pixmap(89, 107));
    for (const char* key : {"Detail", "Auth", "Rule"}) tbConsign->Command(QString::fromLatin1(key))->SetEnabled(true);

    // Reader and card states.
    if (m_varReader.text(RC_REDR_FLAG, 2) == QLatin1String("0")) {
        LIB_DB_CommitTrans();
        LIB_ShowMsg(QStringLiteral("ELT102") + m_varReader.text(RC_DEL_DAY, 2));
        return -1;
    }
    const QString certFlag = m_varReader.text(RC_CERT_FLAG, 2);
    if (certFlag == QLatin1String("0")) {
        LIB_DB_CommitTrans();
        LIB_ShowMsg(QStringLiteral("ELT103"));
        return -1;
    }
    if (certFlag == QLatin1String("3")) {
        LIB_DB_CommitTrans();
        LIB_ShowMsg(QStringLiteral("E读者使用的证件已经被停借。"));
        return -1;
    }
    if (certFlag == QLatin1String("2")) {
        LIB_DB_CommitTrans();
        g_strSql = QStringLiteral("SELECT lose_date FROM cert_loss WHERE redr_cert_id=") + quote(txtReader->text()) +
                   QStringLiteral(" AND cert_lose_flag=") + quote(QStringLiteral("1"));
        g_intRet = LIB_DB_SelectData(g_strSql, g_varResult, 0);
        const QString lost = g_intRet == 0 && g_varResult.RecordCount() > 0 ? g_varResult.text(0, 2) : QString();
        LIB_ClearError();
        LIB_ShowMsg(QStringLiteral("ELT104") + lost);
        return -1;
    }

    // Validity period: told once the rows are free, refused after the
    // violations are seen to.
    QString validityNote;
    // Today judges the card, the suspensions and bars the load closes:
    // without it nothing is judged and nothing closed.
    QString now;
    if (!LIB_GetSysValue(1, now)) {
        LIB_DB_Rollback();
        LIB_ShowDBError();
        return -1;
    }
    if (m_varReader.text(RC_CHK_VALIDITY, 2) == QLatin1String("1")) {
        const QString bgn = m_varReader.text(RC_BGN_DATE, 2);
        const QString end = m_varReader.text(RC_END_DATE, 2);
        if (LIB_FormatDate(end, QStringLiteral("yyyy-mm-dd")) < now ||
            LIB_FormatDate(bgn, QStringLiteral("yyyy-mm-dd")) > now) {
            outOfValidity = true;
            validityNote = QStringLiteral("ELT105") + bgn + QLatin1Char('-') + end;
        }
    }
    // The note on the validity period waits until the reader's rows are
    // let go: another desk or the stacks may need them while the box is
    // open. It still comes before any later message of the load.
    auto endTransaction = [&](bool commit) {
        const int ended = commit ? LIB_DB_CommitTrans() : LIB_DB_Rollback();
        if (!validityNote.isEmpty()) {
            // A failure being reported stays pending under the note.
            LIB_ShowMsg(validityNote);
            validityNote.clear();
        }
        return ended;
    };

    auto setVoltState = [&](const SelectResult& volts, int r, const QString& state) {
        const QString nulls7 = QStringLiteral("NULL,NULL,NULL,NULL,NULL,NULL,NULL");
        return LIB_DB_CallProc(QStringLiteral("LT_UPD_reader_volt_lst ") + quote(certId) + QLatin1Char(',') +
                               quote(volts.text(VC_PUNISH_DATE, r)) + QLatin1Char(',') + nulls7 + QLatin1Char(',') +
                               quote(state) + QStringLiteral(",NULL,NULL"));
    };

    if (m_varReader.number(RC_VOLT_FLAG, 2) > 0) {
        // Open violations, locked: the suspensions that have ended close.
        SelectResult volts;
        g_strSql = QStringLiteral("SELECT ") + kVoltColumns + QStringLiteral(" FROM reader_volt_lst ") +
                   QStringLiteral(" WHERE cert_id=") + quote(certId) +
                   QStringLiteral(" AND reader_volt_lst.volt_deal_flag<>") + quote(QStringLiteral("0")) +
                   QStringLiteral(" FOR UPDATE");
        if (LIB_DB_SelectData(g_strSql, volts, 0) < 0) {
            endTransaction(true);
            LIB_ShowDBError();
            return -1;
        }
        for (int r = 2; r < volts.RecordCount() + 2; ++r) {
            const QString flag = volts.text(VC_DEAL_FLAG, r);
            const bool ended = volts.text(VC_FROZ_END, r) < now;
            if (!ended) continue;
            if (flag == QLatin1String("1")) {
                volts.setData(VC_DEAL_FLAG, r, QStringLiteral("0"));
                if (setVoltState(volts, r, QStringLiteral("0")) < 0) {
                    subRunTimeFailure("intLoadReader");
                    return -1;
                }
            } else if (flag == QLatin1String("3")) {
                volts.setData(VC_DEAL_FLAG, r, QStringLiteral("2"));
                if (setVoltState(volts, r, QStringLiteral("2")) < 0) {
                    endTransaction(false);
                    LIB_ShowDBError();
                    return -1;
                }
            }
        }
        QVector<QStringList> rows;
        for (int r = 2; r < volts.RecordCount() + 2; ++r) {
            const QString flag = volts.text(VC_DEAL_FLAG, r);
            if (flag == QLatin1String("0")) continue;
            const QString state = flag == QLatin1String("2")   ? QStringLiteral("交款")
                                  : flag == QLatin1String("1") ? QStringLiteral("停借")
                                  : flag == QLatin1String("3") ? QStringLiteral("交款并停借")
                                                               : QString();
            rows << QStringList{QString(),          state,
                                volts.text(1, r),   GetViolateName(volts.text(VC_VOLT_CODE, r)),
                                volts.text(3, r),   GetLocationName(volts.text(4, r)),
                                volts.text(5, r),   volts.text(6, r),
                                volts.text(7, r),   volts.text(VC_FROZ_END, r),
                                volts.text(10, r),  volts.text(11, r)};
        }
        spdVolt->SetMaxRows(0);
        spdVolt->SetTable(rows);
        KeepCellsWhole(spdVolt);
        const int open = static_cast<int>(rows.size());
        m_varReader.setData(RC_VOLT_FLAG, 2, open);
        // The reader's count of open violations, the 17th value after cert_id.
        QStringList args(31, QStringLiteral("NULL"));
        args[16] = QString::number(open);
        if (LIB_DB_CallProc(QStringLiteral("LT_UPD_reader_new ") + quote(certId) + QLatin1Char(',') +
                            args.join(QLatin1Char(','))) < 0) {
            endTransaction(false);
            LIB_ShowDBError();
            return -1;
        }
        if (endTransaction(true) < 0) {
            LIB_ShowDBError();
            return -1;
        }
        if (open > 0 && !blnCheckAdmAuth(QStringLiteral("ELT106"))) {
            subShowFrame(FRA_VOLT);
            LIB_ShowMsg(QStringLiteral("ELT106"));
            // An expired card is refused after its loans are seen.
            if (!outOfValidity) return -1;
        }
    } else {
        // The violation that bars hold requests: closed when it has run out.
        SelectResult bars;
        g_strSql = QStringLiteral("SELECT ") + kVoltColumns + QStringLiteral(" FROM reader_volt_lst ") +
                   QStringLiteral(" WHERE cert_id=") + quote(certId) +
                   QStringLiteral(" AND reader_volt_lst.volt_deal_flag=") + quote(QStringLiteral("7"));
        if (LIB_DB_SelectData(g_strSql, bars, 0) < 0) {
            endTransaction(false);
            LIB_ShowDBError();
            return -1;
        }
        bool inForce = false;
        for (int r = 2; r < bars.RecordCount() + 2; ++r) {
            if (!(bars.text(VC_FROZ_END, r) < now)) {
                inForce = true;
                continue;
            }
            if (setVoltState(bars, r, QStringLiteral("0")) < 0) {
                endTransaction(false);
                LIB_ShowDBError();
                return -1;
            }
            LIB_WriteOperLog(QStringLiteral("42010"), QString(), QString(), certId,
                             GetViolateName(bars.text(VC_VOLT_CODE, r)), QStringLiteral("已处理"), QStringLiteral("0"));
            LIB_ClearError();
        }
        if (inForce) {
            // The closings above go too. Rolled back before the message, so
            // the reader's rows are not held while the box waits.
            endTransaction(false);
            LIB_ShowMsg(QStringLiteral("E读者证件已被停止委托"));
            return -1;
        }
    }

    // Still open unless the violation count was written and committed above.
    if (g_objOraDatabase->InTransaction() && endTransaction(true) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    return 0;
}

int frmConsign::intLoadReaderFree(bool outOfValidity) {
    const QString certId = m_varReader.text(RC_CERT_ID, 2);

    // Debt: the fine window first when the desk is set to open it, then the
    // limit against what is left.
    const double debt = m_varReader.number(RC_DEBT, 2);
    // What the worker settled or waived in the fine window is committed
    // when it closes; the rest of the load only shows the reader. A read of
    // it that fails is told once, with what was done (and after a lost
    // connection in each box of the reconnect), never as a bare database
    // error the worker would take for the money not taken. The load is then
    // refused like any other: the reader box waits for the card again.
    std::optional<LIB_AfterCommit> told;
    if (debt >= 0.1) {
        g_dblReaderDebt = debt;
        if (g_intFineLend == 1) {
            QString done;
            subShowFineWindow(&done);
            if (!done.isEmpty()) told.emplace(done, kReaderNotAllShown);
        }
        txtDetail[8]->setText(LIB_MoneyText(g_dblReaderDebt));
        const double maxDebt = m_varReader.number(RC_MAX_DEBT, 2);
        if (g_dblReaderDebt >= maxDebt && blnRefuse(QStringLiteral("ELT107"), LIB_MoneyText(maxDebt))) return -1;
    }

    SelectResult loans;
    g_strSql = QStringLiteral("SELECT lend_lst.cert_id,lend_lst.prop_no,lend_lst.lend_date,lend_lst.norm_ret_date,"
                              "item.marc_rec_no,item.bar_code,item.call_no,item.book_stat_code,item.location,"
                              "item.book_lend_flag") +
               QStringLiteral(" FROM lend_lst,item ") + QStringLiteral(" WHERE lend_lst.cert_id=") + quote(certId) +
               QStringLiteral(" AND lend_lst.prop_no=item.prop_no") + QStringLiteral(" ORDER BY lend_lst.lend_date");
    if (LIB_DB_SelectData(g_strSql, loans, 0) < 0) {
        LIB_ShowDBError(QStringLiteral("读者的借阅信息没有读出，请重新输入读者证件"));
        return -1;
    }
    const int loanCount = loans.RecordCount();
    if (outOfValidity) {
        if (loanCount > 0) LIB_ShowMsg(QStringLiteral("ELT133"));
        return -1;
    }

    txtDetail[6]->setText(QString::number(loanCount) + QStringLiteral(" / ") + m_varReader.text(RC_MAX_LEND, 2));
    // An empty today would let every overdue loan pass. This one reading
    // judges the loans and colours them on the lending page.
    QString now;
    if (!LIB_GetSysValue(1, now)) {
        LIB_ShowDBError(QStringLiteral("读不到服务器时间，读者的借阅信息没有显示，请重新输入读者证件"));
        return -1;
    }
    bool overdue = false;
    bool unlendable = false;
    for (int r = 2; r < loanCount + 2; ++r) {
        if (loans.text(LC_DUE, r) < now) overdue = true;
        if (loans.text(LC_BOOK_STAT, r) != kLendableState) unlendable = true;
    }

    // Holds that have arrived for the reader and wait for collection.
    SelectResult arrivals;
    g_strSql = QStringLiteral("SELECT relegate_arri_lst.call_no,relegate_arri_lst.prop_no,"
                              "relegate_arri_lst.relegate_location,relegate_arri_lst.relegate_arri_date,"
                              "relegate_arri_lst.relegate_keep_end_date,item.marc_rec_no") +
               QStringLiteral(" FROM relegate_arri_lst,item ") + QStringLiteral(" WHERE relegate_arri_lst.cert_id=") +
               quote(g_strCurCertId) + QStringLiteral(" AND relegate_arri_lst.relegate_end_flag<") +
               quote(QStringLiteral("3")) + QStringLiteral(" AND relegate_arri_lst.relegate_keep_end_date>=") +
               quote(now) + QStringLiteral(" AND relegate_arri_lst.prop_no=item.prop_no");
    if (LIB_DB_SelectData(g_strSql, arrivals, 0) < 0) {
        LIB_ShowDBError(QStringLiteral("读者的到书记录没有读出，请重新输入读者证件"));
        return -1;
    }
    if (arrivals.RecordCount() > 0) subShowArrivedHolds(arrivals);

    if (overdue && blnRefuse(QStringLiteral("ELT108"))) return -1;
    if (unlendable && blnRefuse(QStringLiteral("ELT109"))) return -1;

    if (m_intDeskMode == DESK_MODE_APPLY) {
        if (loanCount >= m_varReader.number(RC_MAX_LEND, 2) && blnRefuse(QStringLiteral("ELT110"))) return -1;
        if (intShowApplyList(0) < 0) subClearGrid(spdApplyList);
        for (const char* key : {"ApplyList", "LendDetail"}) tbConsign->Command(QString::fromLatin1(key))->SetEnabled(true);
        return 0;
    }
    subFillLendBook(loans, now);
    return 0;
}

void frmConsign::subShowFineWindow(QString* done) {
    if (QWidget* fine = LoadRegisteredWindow(QStringLiteral("frmLendFine"), window())) {
        QPointer<QWidget> guard(fine);
        CallWindowIntProc(fine, "initShowForm");
        if (auto* dialog = qobject_cast<QDialog*>(guard.data())) {
            // Read as the window closes: it unloads itself then.
            QMetaObject::Connection closing;
            if (done)
                closing = connect(dialog, &QDialog::finished, this,
                                  [dialog, done] { *done = dialog->property("m_strDone").toString(); });
            dialog->exec();
            disconnect(closing);
        }
    } else {
        // Not installed: the worker knows, and the desk goes on with the
        // debt as it stands.
        LIB_ShowMsg(kMsgNotAvailable);
    }
    QApplication::processEvents();
}

void frmConsign::subShowArrivedHolds(const SelectResult& arrivals) {
    QWidget* window = LoadRegisteredWindow(QStringLiteral("frmFindList"), this->window());
    auto* grid = window ? window->findChild<PlatformGrid*>(QStringLiteral("spdFindList")) : nullptr;
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!grid || !dialog) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    QPointer<QDialog> guard(dialog);
    grid->SetMaxRows(0);
    grid->SetMaxRows(arrivals.RecordCount());
    for (int r = 2; r < arrivals.RecordCount() + 2; ++r) {
        const int row = r - 1;
        g_udtCurMarc = BM_ReadMarc(arrivals.text(5, r));
        grid->SetText(1, row, arrivals.text(0, r));
        grid->SetText(2, row, arrivals.text(1, r));
        grid->SetText(3, row, GetLocationName(arrivals.text(2, r)));
        grid->SetText(4, row, arrivals.text(3, r));
        grid->SetText(5, row, arrivals.text(4, r));
        grid->SetText(6, row, BM_GetMarcItem(g_udtCurMarc, 0));
        grid->SetText(7, row, BM_GetMarcItem(g_udtCurMarc, 1));
        grid->SetText(8, row, BM_GetMarcItem(g_udtCurMarc, 3));
    }
    dialog->exec();
    // The list unloads itself when closed; gone now, the next reader's list
    // starts from a fresh window.
    delete guard.data();
}

void frmConsign::subFillLendBook(const SelectResult& loans, const QString& now) {
    spdLendBook->SetRedraw(false);
    spdLendBook->SetMaxRows(0);
    spdLendBook->SetMaxRows(loans.RecordCount());
    const int lastCol = spdLendBook->MaxCols();
    for (int r = 2; r < loans.RecordCount() + 2; ++r) {
        const int row = r - 1;
        g_udtCurMarc = BM_ReadMarc(loans.text(LC_MARC, r));
        spdLendBook->SetText(1, row, loans.text(LC_BAR_CODE, r));
        spdLendBook->SetText(2, row, BM_GetMarcItem(g_udtCurMarc, g_udtLendItem[0].item.toInt()));
        spdLendBook->SetText(3, row, loans.text(LC_CALL_NO, r));
        spdLendBook->SetText(4, row, loans.text(LC_LEND_DATE, r));
        spdLendBook->SetText(5, row, loans.text(LC_DUE, r));
        spdLendBook->SetText(6, row, GetLocationName(loans.text(LC_LOCATION, r)));
        spdLendBook->SetText(7, row, GetLendStatText(loans.text(LC_LEND_FLAG, r)));
        spdLendBook->SetText(10, row, GetBookStatText(loans.text(LC_BOOK_STAT, r)));
        // Further lending items follow the status column; those beyond the
        // grid are not shown.
        for (int i = 1; i < g_intLendItemCount && i + 7 <= lastCol && i < static_cast<int>(g_udtLendItem.size()); ++i)
            spdLendBook->SetText(i + 7, row, BM_GetMarcItem(g_udtCurMarc, g_udtLendItem[i].item.toInt()));
        if (loans.text(LC_BOOK_STAT, r) != kLendableState)
            spdLendBook->SetRangeForeColor(row, 1, row, lastCol, ColorFromBgr(kUnlendable));
        else if (loans.text(LC_DUE, r) < now)
            spdLendBook->SetRangeForeColor(row, 1, row, lastCol, ColorFromBgr(kOverdue));
    }
    KeepCellsWhole(spdLendBook);
    spdLendBook->SetRedraw(true);
}

// ------------------------------------------------- the reader's requests

int frmConsign::intShowApplyList(int highlight) {
    try {
        SelectResult requests;
        g_strSql = QStringLiteral("SELECT relegate_lst.call_no,relegate_lst.location,relegate_lst.relegate_date,"
                                  "relegate_lst.relegate_end_date,relegate_lst.relegate_no,call_no_lst.marc_rec_no") +
                   QStringLiteral(" FROM relegate_lst,call_no_lst ") + QStringLiteral(" WHERE relegate_lst.cert_id=") +
                   quote(g_strCurCertId) + QStringLiteral(" AND relegate_lst.relegate_flag=") +
                   quote(QStringLiteral("0")) + QStringLiteral(" AND relegate_lst.call_no=call_no_lst.call_no") +
                   QStringLiteral(" ORDER BY relegate_date DESC");
        if (LIB_DB_SelectData(g_strSql, requests, 0) < 0) {
            LIB_ShowDBError(QStringLiteral("委托申请列表没有重新读出"));
            return -1;
        }
        QVector<QStringList> rows;
        for (int r = 2; r < requests.RecordCount() + 2; ++r) {
            g_udtCurMarc = BM_ReadMarc(requests.text(5, r));
            const QString location = requests.text(1, r);
            rows << QStringList{QString(),
                                QStringLiteral("删除"),
                                requests.text(0, r),
                                GetLocationName(location),
                                requests.text(2, r),
                                requests.text(3, r),
                                requests.text(4, r),
                                BM_GetMarcItem(g_udtCurMarc, 0),
                                BM_GetMarcItem(g_udtCurMarc, 1),
                                BM_GetMarcItem(g_udtCurMarc, 3),
                                location};
        }
        subClearGrid(spdApplyList);
        spdApplyList->SetTable(rows);
        KeepCellsWhole(spdApplyList);
        if (highlight == 1 && !rows.isEmpty())
            spdApplyList->SetRangeBackColor(1, 1, 1, spdApplyList->MaxCols(), ColorFromBgr(kHighlight));
        return 0;
    } catch (...) {
        subRunTimeFailure("intShowApplyList");
    }
    return -1;
}

void frmConsign::spdApplyList_ButtonClicked(int col, int row) {
    if (col != 1 || row < 1 || row > spdApplyList->MaxRows()) return;
    spdApplyList->SetActiveCell(col, row);
    if (LIB_ShowMsg(QStringLiteral("QCM003")) == 2) return;
    // The request the worker saw: its title, its queue and the moment it
    // was made. The list may be older than another desk's or the stacks'
    // changes, so the request is looked for under its queue's lock, and only
    // that request is cancelled; one served or cancelled meanwhile (even if
    // the reader has asked for the title again, here or elsewhere) is not
    // replaced by another of the reader's requests behind the worker's back.
    const QString callNo = spdApplyList->GetText(2, row);
    const QString location = spdApplyList->GetText(10, row);
    const QString requested = spdApplyList->GetText(4, row);
    try {
        const QString sameRequest = QStringLiteral(" WHERE cert_id=") + quote(g_strCurCertId) +
                                    QStringLiteral(" AND call_no=") + quote(callNo) + QStringLiteral(" AND location=") +
                                    quote(location) +
                                    // A request without its date (stored empty, so NULL) is still the one listed.
                                    (requested.isEmpty() ? QStringLiteral(" AND relegate_date IS NULL")
                                                         : QStringLiteral(" AND relegate_date=") + quote(requested)) +
                                    QStringLiteral(" AND relegate_flag=") + quote(QStringLiteral("0"));
        LIB_DB_BeginTrans();
        if (LockRequestQueue(callNo, location) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return;
        }
        SelectResult pending;
        g_strSql = QStringLiteral("SELECT relegate_no FROM relegate_lst ") + sameRequest + QStringLiteral(" FOR UPDATE");
        if (LIB_DB_SelectData(g_strSql, pending, 0) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return;
        }
        if (pending.RecordCount() == 0) {
            LIB_DB_Rollback();
            LIB_ShowMsg(QStringLiteral("I该委托申请已被处理（划到或删除），没有删除。"));
            intShowApplyList(0);
            return;
        }
        g_strSql = QStringLiteral(" UPDATE relegate_lst SET ") + QStringLiteral(" relegate_flag=") +
                   quote(QStringLiteral("2")) + QLatin1Char(',') + QStringLiteral(" relegate_no=0 ") + sameRequest;
        if (LIB_DB_Execute(g_strSql, 0) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return;
        }
        // The later requests of the queue move up behind it.
        g_strSql = QStringLiteral(" UPDATE relegate_lst ") + QStringLiteral(" SET relegate_no=relegate_no-1 ") +
                   QStringLiteral(" WHERE call_no=") + quote(callNo) + QStringLiteral(" AND location=") +
                   quote(location) + QStringLiteral(" AND relegate_no>") + quote(pending.text(0, 2)) +
                   QStringLiteral(" AND relegate_flag=") + quote(QStringLiteral("0"));
        if (LIB_DB_Execute(g_strSql, 0) < 0) {
            LIB_DB_Rollback();
            LIB_ShowDBError();
            return;
        }
        if (LIB_DB_CommitTrans() < 0) {
            LIB_ShowDBError();
            return;
        }
        LIB_AfterCommit told(QStringLiteral("委托申请已删除"), QStringLiteral("委托申请列表没有重新读出"));
        intShowApplyList(0);
    } catch (...) {
        subRunTimeFailure("spdApplyList_ButtonClicked");
    }
}
