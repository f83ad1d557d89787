/*
 * Fills the reader window's hold pages and counts each pending entry's place in its queue. Every
 * loader builds a select for g_strRedrCertId and hands RedrFillPage a row builder; RedrFillPage
 * runs it for each record through the window's intFillPage, collects the colours it sets, then
 * paints them once the cells are in, with drawing suspended. The builders read the result from
 * w.m_varInfo and overwrite the shared g_udtCurMarc for each title. The request and reservation
 * pages also run a count for each pending row through intHoldQueuePlace, which writes g_strSql and
 * g_intRet.
 */
#include "basRedrHold.h"

#include <QColor>
#include <QVector>

#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "basHoldState.h"
#include "frmRedrInfo.h"

namespace {

// Set as a valid colour on the request and reservation pages, so every row there gets its text
// colour painted, not only the red ones.
const QColor kBlack(0, 0, 0);

// Uses of RedrFillPage below: the loaders of this file only add the text
// colour (black or red past the end date) and the state's background.
using RowColours = RedrRowColours;

// Only forwards to RedrFillPage; the loaders pass their builders through it under the RowColours
// name.
void fillHoldPage(frmRedrInfo& w, const QString& sql, const std::function<QStringList(int row, RowColours& c)>& rowOf) {
    RedrFillPage(w, sql, rowOf);
}

// The title and author of a record, read into the shared current record.
QStringList titleAuthor(const QString& marcRecNo) {
    // Each call replaces the shared record, so once a page is filled it holds the record of the
    // last row built.
    g_udtCurMarc = BM_ReadMarc(marcRecNo);
    return {BM_GetMarcItem(g_udtCurMarc, 0), BM_GetMarcItem(g_udtCurMarc, 1)};
}

// The date part, the first ten characters, of LIB_GetSysValue(1); the pages compare end dates
// against it and pass it to the queue count.
QString today() { return LIB_GetSysValue(1).toString().left(10); }

// The place column of a pending, unexpired entry; "" for the others. False
// when the count failed (reported).
bool placeText(HoldQueue queue, const QString& flag, const QString& endDate, const SelectResult& r, int callField,
               int locationField, int numberField, int row, const QString& now, QString& place) {
    // Cleared first so a row that is not pending, or has run out, shows an empty place cell.
    place.clear();
    // Only flag "0" is pending; other states and expired entries hold no place and need no count.
    if (flag != QLatin1String("0") || HoldExpired(endDate, now)) return true;
    const qint64 n = intHoldQueuePlace(queue, r.text(callField, row), r.text(locationField, row),
                                       static_cast<qint64>(r.number(numberField, row)), now);
    // The count has already reported its failure; false makes the builder return an empty row,
    // which ends the filling.
    if (n < 0) return false;
    place = QString::number(n);
    return true;
}

}  // namespace

void RedrFillPage(frmRedrInfo& w, const QString& sql,
                  const std::function<QStringList(int row, RedrRowColours& colours)>& rowOf) {
    PlatformGrid* g = w.vsInfo;
    // One entry per builder call, in call order; grid row k later takes entry k - 1.
    QVector<RedrRowColours> colours;
    // Once set it stays set: later records are not built, so one failure gives one report and no
    // further selects from the builder.
    bool stopped = false;
    const int records = w.intFillPage(sql, [&](int row) -> QStringList {
        RedrRowColours c;
        QStringList cells;
        if (!stopped) {
            try {
                // The builder may throw from its selects or record reads; the throw is reported
                // here and counts as an empty row.
                cells = rowOf(row, c);
            } catch (...) {
                LIB_ShowDBError();
                cells.clear();
            }
            stopped = cells.isEmpty();
        }
        // A stopped row keeps default (invalid) colours, so the painting below leaves it as the
        // grid has it.
        colours.append(stopped ? RedrRowColours{} : c);
        return cells;
    });
    // With no record there is nothing to paint.
    if (records <= 0) return;
    const int last = g->Cols() - 1;
    g->SetRedraw(false);
    // Bounded by both counts, so a row without a collected entry stays uncoloured. Example: with 3
    // records, grid rows 1 to 3 take colours[0] to colours[2].
    for (int k = 1; k <= records && k <= colours.size(); ++k) {
        const RedrRowColours& c = colours[k - 1];
        if (c.fore.isValid()) g->SetRangeForeColor(k, 1, k, last, c.fore);
        if (c.back.isValid()) g->SetRangeBackColor(k, 1, k, last, c.back);
    }
    g->SetRedraw(true);
}

void RegisterRedrHoldLoaders() {
    RegisterRedrInfoLoader(QStringLiteral("ReleInfo"), subShowReleInfo);
    RegisterRedrInfoLoader(QStringLiteral("ReleArriInfo"), subShowReleArriInfo);
    RegisterRedrInfoLoader(QStringLiteral("PregInfo"), subShowPregInfo);
    RegisterRedrInfoLoader(QStringLiteral("PregArriInfo"), subShowPregArriInfo);
}

qint64 intHoldQueuePlace(HoldQueue queue, const QString& callNo, const QString& location, qint64 number,
                         const QString& today) {
    // The two queues have the same shape under different names: the table and its number, flag and
    // end-date columns are picked here.
    const bool request = queue == HoldQueue::Request;
    const QString table = request ? QStringLiteral("relegate_lst") : QStringLiteral("preg_lst");
    const QString no = request ? QStringLiteral("relegate_no") : QStringLiteral("preg_no");
    const QString flag = request ? QStringLiteral("relegate_flag") : QStringLiteral("preg_flag");
    const QString end = request ? QStringLiteral("relegate_end_date") : QStringLiteral("preg_end_date");
    // Only the entries still waiting count: a found or cancelled entry keeps
    // its old number (or 0) but has left the queue, and one that has run out
    // will never be served.
    g_strSql = QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE call_no = ") +
               LIB_SqlQuote(callNo) + QStringLiteral(" AND location = ") + LIB_SqlQuote(location) +
               QStringLiteral(" AND ") + flag + QStringLiteral(" = '0' AND ") + end + QStringLiteral(" >= ") +
               LIB_SqlQuote(today) + QStringLiteral(" AND ") + no + QStringLiteral(" >= 1 AND ") + no +
               QStringLiteral(" < ") + QString::number(number);
    SelectResult r;
    g_intRet = LIB_DB_SelectData(g_strSql, r);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    // Worked example: pending, unexpired entries numbered 1, 2 and 5 in the same title's queue at
    // the location, plus a found one numbered 3, and a request numbered 5. The count takes only 1
    // and 2 (pending, numbered 1 to 4), so the place is 3. The count sits in the first field of
    // the first result row, row 2.
    return static_cast<qint64>(r.number(0, 2)) + 1;
}

// ---------------------------------------------------------------- hold requests

void subShowReleInfo(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    // One look at the server's date for the whole page.
    const QString now = today();
    fillHoldPage(w,
                 QStringLiteral("SELECT relegate_lst.call_no, relegate_lst.location, call_no_lst.marc_rec_no, "
                                "relegate_lst.relegate_date, relegate_lst.relegate_end_date, "
                                "relegate_lst.relegate_keep_days, relegate_lst.relegate_location, "
                                "relegate_lst.rele_send_addr, relegate_lst.relegate_no, relegate_lst.relegate_flag "
                                "FROM relegate_lst, call_no_lst WHERE relegate_lst.call_no = call_no_lst.call_no "
                                "AND relegate_lst.cert_id = ") +
                     LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY relegate_lst.relegate_date DESC"),
                 [&](int row, RowColours& c) -> QStringList {
                     // Fields 0, 1 and 8 (call number, location, request number) feed the place
                     // count; field 9 is the state flag and field 4 the end date.
                     const QString flag = r.text(9, row);
                     const QString end = r.text(4, row);
                     QString place;
                     // The count runs before the title read, so a failed count ends the filling
                     // without touching the shared record.
                     if (!placeText(HoldQueue::Request, flag, end, r, 0, 1, 8, row, now, place)) return {};
                     const QStringList book = titleAuthor(r.text(2, row));
                     // Red only for a pending request whose end date has passed; any other row is
                     // black.
                     c.fore = flag == QLatin1String("0") && HoldExpired(end, now) ? HoldExpiredColour() : kBlack;
                     c.back = HoldRequestStateBack(flag);
                     // Result rows start at 2, so row - 1 numbers the page from 1.
                     return {QString::number(row - 1), r.text(0, row), book[0], book[1],
                             GetLocationName(r.text(1, row)), LIB_DateTimeBlank(r.text(3, row)), end,
                             r.text(5, row), place, GetLocationName(r.text(6, row)), r.text(7, row),
                             HoldRequestStateText(flag)};
                 });
}

void subShowReleArriInfo(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    fillHoldPage(w,
                 QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, item.marc_rec_no, "
                                "item.location, a.relegate_arri_date, a.relegate_noti_date, a.relegate_keep_end_date, "
                                "a.relegate_keep_days, a.relegate_lend_date, a.relegate_ret_date, a.relegate_location, "
                                "a.relegate_find_location, a.relegate_ret_location, a.rele_send_addr, "
                                "a.relegate_end_flag, a.resp_wkr FROM relegate_arri_lst a, item "
                                "WHERE a.prop_no = item.prop_no AND a.cert_id = ") +
                     LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY a.relegate_arri_date DESC"),
                 [&](int row, RowColours&) -> QStringList {
                     // Takes no colours: both stay invalid, so the grid keeps its own on this
                     // page.
                     const QStringList book = titleAuthor(r.text(3, row));
                     // Cells follow the select's field order; the two record-number fields (3 and
                     // 4) give way to title and author, and codes become location names and state
                     // text.
                     return {QString::number(row - 1),
                             r.text(0, row),
                             r.text(1, row),
                             r.text(2, row),
                             book[0],
                             book[1],
                             GetLocationName(r.text(5, row)),
                             LIB_DateTimeBlank(r.text(6, row)),
                             r.text(7, row),
                             r.text(8, row),
                             r.text(9, row),
                             LIB_DateTimeBlank(r.text(10, row)),
                             LIB_DateTimeBlank(r.text(11, row)),
                             GetLocationName(r.text(12, row)),
                             GetLocationName(r.text(13, row)),
                             GetLocationName(r.text(14, row)),
                             r.text(15, row),
                             HoldArrivalStateText(r.text(16, row), HoldWindow::Reader),
                             r.text(17, row)};
                 });
}

// ---------------------------------------------------------------- reservations

void subShowPregInfo(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    // One date for the whole page, as on the request page.
    const QString now = today();
    fillHoldPage(w,
                 QStringLiteral("SELECT preg_lst.call_no, preg_lst.location, call_no_lst.marc_rec_no, preg_lst.preg_date, "
                                "preg_lst.preg_end_date, preg_lst.preg_keep_days, preg_lst.preg_no, "
                                "preg_lst.take_location, preg_lst.preg_send_addr, preg_lst.preg_flag "
                                "FROM preg_lst, call_no_lst WHERE preg_lst.call_no = call_no_lst.call_no "
                                "AND preg_lst.cert_id = ") +
                     LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY preg_lst.preg_date DESC"),
                 [&](int row, RowColours& c) -> QStringList {
                     // Fields 0, 1 and 6 (call number, location, reservation number) feed the
                     // place count; the flag is field 9.
                     const QString flag = r.text(9, row);
                     const QString end = r.text(4, row);
                     QString place;
                     // A failed count ends the filling before the title is read.
                     if (!placeText(HoldQueue::Reservation, flag, end, r, 0, 1, 6, row, now, place)) return {};
                     const QStringList book = titleAuthor(r.text(2, row));
                     // Same rule as the request page: red only for a pending reservation whose end
                     // date has passed.
                     c.fore = flag == QLatin1String("0") && HoldExpired(end, now) ? HoldExpiredColour() : kBlack;
                     c.back = HoldReservationStateBack(flag);
                     return {QString::number(row - 1), r.text(0, row), book[0], book[1],
                             GetLocationName(r.text(1, row)), LIB_DateTimeBlank(r.text(3, row)), end,
                             r.text(5, row), place, GetLocationName(r.text(7, row)), r.text(8, row),
                             HoldReservationStateText(flag)};
                 });
}

void subShowPregArriInfo(frmRedrInfo& w) {
    const SelectResult& r = w.m_varInfo;
    // Used for the keep-end check of every row.
    const QString now = today();
    fillHoldPage(w,
                 QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.marc_rec_no, item.marc_rec_no, "
                                "a.preg_arri_date, a.noti_send_date, a.keep_end_date, a.preg_keep_days, item.location, "
                                "a.resp_wkr, a.take_location, a.preg_send_addr, a.take_flag, a.pregarri_deal_flag "
                                "FROM preg_arri_lst a, item WHERE a.prop_no = item.prop_no AND a.cert_id = ") +
                     LIB_SqlQuote(g_strRedrCertId) + QStringLiteral(" ORDER BY a.preg_arri_date DESC"),
                 [&](int row, RowColours& c) -> QStringList {
                     // Field 14 is the arrival's handling state; field 13 only gives the transport
                     // text.
                     const QString flag = r.text(14, row);
                     // A waiting copy whose keep period has ended (or that has
                     // none) is red.
                     const QString keepEnd = r.text(7, row).left(10);
                     c.fore = flag == QLatin1String("0") && HoldExpired(keepEnd, now) ? HoldExpiredColour() : kBlack;
                     c.back = HoldPregArrivalStateBack(flag);
                     const QStringList book = titleAuthor(r.text(3, row));
                     // The number cell stays empty on this page; the other cells follow the
                     // select's order, with fields 3 and 4 as title and author.
                     return {QString(),
                             r.text(0, row),
                             r.text(1, row),
                             r.text(2, row),
                             book[0],
                             book[1],
                             LIB_DateTimeBlank(r.text(5, row)),
                             r.text(6, row),
                             r.text(7, row),
                             r.text(8, row),
                             GetLocationName(r.text(9, row)),
                             r.text(10, row),
                             GetLocationName(r.text(11, row)),
                             r.text(12, row),
                             HoldTransportText(r.text(13, row)),
                             HoldPregArrivalStateText(flag)};
                 });
}
