#include "basMailQueue.h"

#include "LibDb.h"
#include "LibEnv.h"
#include "LibText.h"

namespace {

QString q(const QString& text) { return LIB_SqlQuote(text); }

// A reader the sender can write to: an address that is NULL, empty or only
// blanks (the library stores a single blank for "none") counts as none. (An
// empty literal reads as NULL here, as on the library's own server, so the
// test is by length.)
QString withEmail() { return QStringLiteral(" and length(trim(reader.email)) > 0"); }

// Two workers sending the same range at once would each see the other's
// notices missing and queue them twice: the senders of arrival notices take
// turns (transaction-level, bounded by the session's lock wait).
const char* const kArrivalSenderLock = "select pg_advisory_xact_lock(hashtext('mail_data 103'))";

}  // namespace

int QueueArrivalNotices(const QString& firstDay, const QString& lastDay, const QString& location) {
    // A notice dated nowhere would never be sent; the failure stays pending.
    QString today;
    if (!LIB_GetSysValue(1, today)) return -1;
    g_strSql = QStringLiteral(
                   "insert into mail_data (cert_id, name, email, type_code, get_date, server_date, m_title, m_author, "
                   "marc_rec_no, m_call_no, loca_name, prop_no) "
                   "select reader.cert_id, reader.name, reader.email, %1, %2, relegate_arri_lst.relegate_keep_end_date, "
                   "marc.m_title, marc.m_author, marc.marc_rec_no, marc.m_call_no, location_lst.location_name, item.prop_no "
                   "from reader, relegate_arri_lst, item, marc, location_lst "
                   "where relegate_arri_lst.prop_no = item.prop_no and relegate_arri_lst.cert_id = reader.cert_id "
                   "and item.marc_rec_no = marc.marc_rec_no and item.location = location_lst.location "
                   // With parameter 39 the receipt stores the notice as a
                   // date-time: its day is what the range compares.
                   "and substr(relegate_arri_lst.relegate_noti_date, 1, 10) >= %3 "
                   "and substr(relegate_arri_lst.relegate_noti_date, 1, 10) <= %4 "
                   "and relegate_arri_lst.relegate_end_flag < %5")
                   .arg(q(QStringLiteral("103")), q(today), q(firstDay), q(lastDay), q(QStringLiteral("3")));
    g_strSql += withEmail();
    if (location != QLatin1String("ALL")) g_strSql += QStringLiteral(" and item.location = ") + q(location);
    // One notice per arrival: a '103' row of the same reader and copy queued
    // on or after the day the copy arrived for this hold is its notice.
    g_strSql += QStringLiteral(
                    " and not exists (select 1 from mail_data sent where sent.type_code = %1 "
                    "and sent.cert_id = relegate_arri_lst.cert_id and sent.prop_no = relegate_arri_lst.prop_no "
                    "and sent.get_date >= substr(relegate_arri_lst.relegate_arri_date, 1, 10))")
                    .arg(q(QStringLiteral("103")));
    const QString insert = g_strSql;
    if (LIB_DB_BeginTrans() < 0) return -1;
    if (LIB_DB_Execute(QString::fromLatin1(kArrivalSenderLock), 0) < 0 || LIB_DB_Execute(insert, 0) < 0) {
        // The failure stays pending for the caller's report.
        LIB_DB_Rollback();
        return -1;
    }
    return LIB_DB_CommitTrans() < 0 ? -1 : 0;
}

int QueueNotFoundNotice(const QString& certId, const QString& callNo) {
    QString today;
    if (!LIB_GetSysValue(1, today)) return -1;
    g_strSql = QStringLiteral(
                   "insert into mail_data (cert_id, name, email, type_code, get_date, server_date, m_title, m_author, "
                   "marc_rec_no, m_call_no, loca_name) "
                   "select distinct reader.cert_id, reader.name, reader.email, %1, %2, %2, marc.m_title, marc.m_author, "
                   "marc.marc_rec_no, marc.m_call_no, location_lst.location_name "
                   "from reader, relegate_lst, indi_acct, marc, location_lst "
                   "where reader.cert_id = relegate_lst.cert_id and indi_acct.call_no = relegate_lst.call_no "
                   "and indi_acct.marc_rec_no = marc.marc_rec_no and relegate_lst.location = location_lst.location "
                   "and relegate_lst.cert_id = %3 and relegate_lst.call_no = %4 and relegate_lst.relegate_flag = %5")
                   .arg(q(QStringLiteral("106")), q(today), q(certId), q(callNo), q(QStringLiteral("0")));
    g_strSql += withEmail();
    return LIB_DB_Execute(g_strSql, 0) < 0 ? -1 : 0;
}
