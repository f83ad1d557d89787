/*
 * Builds the copy-history tabs of the book window (hold requests, transport, reservations, losses,
 * violations, overdue fines, processing, transfers and arriving copies) and registers each under a
 * key with frmBookInfo. Most loaders build a select on the title's quoted record number and set a
 * sort order, sometimes a table for the copy filter, and a fill description. That description
 * gives cell forms, a per-row text rewrite and per-row colours, all handed through fill to
 * BookFillGrid. Forms and colours count columns from the select, while a rewrite's cells run one
 * ahead of them. subShowArriInfo instead runs its select into the shared globals g_strSql,
 * g_intRet and g_varResult and builds the rows itself.
 */
#include "BookCircTabLoaders.h"

#include "BookTabGrid.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMoney.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basBookInfo.h"
#include "basCodeTable.h"
#include "basHoldState.h"
#include "basLTMore.h"
#include "basRedrLend.h"
#include "frmBookInfo.h"

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);
// Background of an overdue-fine row whose paid amount is below zero, against kWhite for every
// other fine.
const QColor kNegativePaid(255, 225, 225);

// Takes the first ten characters of the system value, the date part, so that HoldExpired compares
// an end date against a day rather than a moment.
QString today() { return LIB_GetSysValue(1).toString().left(10); }

// The readers' columns every penalty tab begins with (索书号 to 职业).
const QString kCopyReader = QStringLiteral(
    "SELECT item.call_no, item.prop_no, item.bar_code, item.location, reader.cert_id, reader.name, reader.dept, "
    "reader.occupation, ");

// The row colours of a pending entry (red text past its end date, else
// black) over a served or cancelled background, from column 1.
BookRowColours holdColours(bool expired, const QColor& back) {
    // Both colours start at column 1, so column 0 keeps the grid's own look; red text only marks a
    // pending row, and the caller decides that.
    BookRowColours c;
    c.fore = expired ? HoldExpiredColour() : kBlack;
    c.foreFrom = 1;
    c.back = back;
    c.backFrom = 1;
    return c;
}

void fill(frmBookInfo* w, const BookTabQuery& q, const BookGridFill& how) {
    // With no record number nothing is queried and the grid is left as it was, so a window without
    // a title shows no rows from an earlier one.
    if (w->m_strMarcNo.isEmpty()) return;
    BookFillGrid(w, w->vsInfo, q, how);
}

// The record number is spliced into every select as text, so it goes through LIB_SqlQuote first.
QString marcNo(const frmBookInfo* w) { return LIB_SqlQuote(w->m_strMarcNo); }

// An amount as "0.00"; a text that is not a number stays as it is.
QString money(const QString& text) {
    bool ok = false;
    // Only the parse is trimmed: " 3 " becomes LIB_MoneyText(3), but " n/a " comes back untrimmed,
    // spaces and all.
    const double v = LIB_Trim(text).toDouble(&ok);
    return ok ? LIB_MoneyText(v) : text;
}

}  // namespace

void RegisterBookCircTabLoaders() {
    // The reader window has loaders of the same names (for its own window):
    // the parameter's type picks these.
    auto reg = [](const char* key, void (*loader)(frmBookInfo*)) {
        // The key is Latin-1, so a loader is looked up by exactly these ASCII names.
        frmBookInfo::RegisterBookTabLoader(QString::fromLatin1(key), loader);
    };
    reg("ReleInfo", subShowReleInfo);
    reg("ReleArri", subShowReleArri);
    reg("Transport", subShowTransport);
    reg("PregInfo", subShowPregInfo);
    reg("PregArri", subShowPregArri);
    reg("LostInfo", subShowLostInfo);
    reg("VoltInfo", subShowVoltInfo);
    reg("ExceedInfo", subShowExceedInfo);
    reg("OperateInfo", subShowOperateInfo);
    reg("AdjustInfo", subShowAdjustInfo);
    reg("ArriInfo", subShowArriInfo);
}

// ---------------------------------------------------------------- words

QString BookTransportBookFlagText(const QString& flag) {
    // An empty flag stays empty; "0" means not received, and any other value, not only "1", reads
    // as received.
    if (flag.isEmpty()) return flag;
    return flag == QLatin1String("0") ? QStringLiteral("未接收") : QStringLiteral("已接收");
}

QString BookTransportBatchTypeText(const QString& type) {
    // Batch types 1 to 4; any other code, empty included, is shown as its raw code.
    if (type == QLatin1String("1")) return QStringLiteral("新书上架物流");
    if (type == QLatin1String("2")) return QStringLiteral("预约到书物流");
    if (type == QLatin1String("3")) return QStringLiteral("委托到书物流");
    if (type == QLatin1String("4")) return QStringLiteral("还书回库物流");
    return type;
}

QString BookTransportBatchFlagText(const QString& flag) {
    // Same rule as the copy flag: empty stays empty, "0" is unfinished, anything else is finished.
    if (flag.isEmpty()) return flag;
    return flag == QLatin1String("0") ? QStringLiteral("未完成") : QStringLiteral("已完成");
}

QString BookVoltStateText(const QString& flag) {
    // Falls back to the raw flag when the reader module has no word for it, so an unknown state
    // still shows something.
    const QString text = RedrVoltStateText(flag);
    return text.isEmpty() ? flag : text;
}

QString BookDealStateText(const QString& flag) {
    // No empty check here: an empty or unknown flag reads as finished, and only "0" is in
    // progress.
    return flag == QLatin1String("0") ? QStringLiteral("处理中") : QStringLiteral("处理结束");
}

QString BookExceedLengthText(const QString& length, const QString& timeUnit) {
    // The unit is matched case for case: ("3", "D") gives "3天", ("5", "H") gives "5小时", and ("3",
    // "d") gives just "3".
    if (timeUnit == QLatin1String("D")) return length + QStringLiteral("天");
    if (timeUnit == QLatin1String("H")) return length + QStringLiteral("小时");
    return length;
}

// The dash is always written, so a copy with neither year nor volume shows "-".
QString BookYearVolumeText(const QString& year, const QString& volume) { return year + QLatin1Char('-') + volume; }

// ---------------------------------------------------------------- hold requests and transport

void subShowReleInfo(frmBookInfo* w) {
    // The hold requests on every call number of the title, with rows numbered; select columns: 1
    // location, 2 request date, 3 end date, 5 pickup location, 12 relegate_flag.
    BookTabQuery q;
    q.sql = QStringLiteral(
                "    SELECT relegate_lst.call_no,        relegate_lst.location,        relegate_lst.relegate_date,"
                "        relegate_lst.relegate_end_date,        relegate_lst.relegate_keep_days,"
                "        relegate_lst.relegate_location,        reader.cert_id,        reader.name,"
                "        reader.dept,        reader.occupation,        relegate_lst.relegate_no,"
                "        relegate_lst.rele_send_addr,        relegate_lst.relegate_flag,        reader.code08 "
                "   FROM relegate_lst, call_no_lst, reader   WHERE call_no_lst.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral("    AND relegate_lst.call_no = call_no_lst.call_no "
                           "    AND reader.cert_id = relegate_lst.cert_id ");
    q.orderBy = QStringLiteral("  ORDER BY relegate_lst.relegate_date");
    // The server's date, once for the whole load.
    const QString now = today();
    BookGridFill how;
    how.numberRows = true;
    how.forms = {{1, BookCellForm::LocationName}, {2, BookCellForm::DateTimeBlank}, {5, BookCellForm::LocationName}};
    // cells[13] is select column 12, the request flag, turned into its word.
    how.rewrite = [](const SelectResult&, int, QStringList& cells) { cells[13] = HoldRequestStateText(cells[13]); };
    // now is captured by value, so every row of one load is judged against the same day; only a
    // pending request ("0") past its end date turns red.
    how.colours = [now](const SelectResult& r, int row) {
        const QString flag = r.text(12, row);
        return holdColours(flag == QLatin1String("0") && HoldExpired(r.text(3, row), now), HoldRequestStateBack(flag));
    };
    fill(w, q, how);
}

void subShowReleArri(frmBookInfo* w) {
    BookTabQuery q;
    // Arrived holds of the title's copies; columns 12 and 13 are lend and return times, 14 to 16
    // the hold, found and return locations.
    q.sql = QStringLiteral(
                "    SELECT item.call_no,        item.prop_no,        item.bar_code,        item.location,"
                "        reader.cert_id,        reader.name,        reader.dept,        reader.occupation,"
                "        relegate_arri_lst.relegate_arri_date,        relegate_arri_lst.relegate_noti_date,"
                "        relegate_arri_lst.relegate_keep_end_date,        relegate_arri_lst.relegate_keep_days,"
                "        relegate_arri_lst.relegate_lend_date,        relegate_arri_lst.relegate_ret_date,"
                "        relegate_arri_lst.relegate_location,        relegate_arri_lst.relegate_find_location,"
                "        relegate_arri_lst.relegate_ret_location,        relegate_arri_lst.rele_send_addr,"
                "        relegate_arri_lst.relegate_end_flag,        relegate_arri_lst.resp_wkr,        reader.code08 "
                "   FROM relegate_arri_lst, item, reader   WHERE item.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral("    AND relegate_arri_lst.prop_no = item.prop_no "
                           "    AND reader.cert_id = relegate_arri_lst.cert_id ");
    // Naming the item table lets the window's copy filter narrow these rows to the copies chosen.
    q.filterTable = QStringLiteral("item");
    q.orderBy = QStringLiteral("  ORDER BY relegate_arri_lst.relegate_arri_date");
    BookGridFill how;
    how.numberRows = true;
    how.forms = {{3, BookCellForm::LocationName},  {8, BookCellForm::DateTimeBlank},
                 {12, BookCellForm::DateTimeBlank}, {13, BookCellForm::DateTimeBlank},
                 {14, BookCellForm::LocationName},  {15, BookCellForm::LocationName},
                 {16, BookCellForm::LocationName}};
    how.rewrite = [](const SelectResult&, int, QStringList& cells) {
        // cells[19] is select column 18, relegate_end_flag, worded for the book window.
        cells[19] = HoldArrivalStateText(cells[19], HoldWindow::Book);
    };
    fill(w, q, how);
}

void subShowTransport(frmBookInfo* w) {
    BookTabQuery q;
    // Movements of every copy of the title in transport batches; the copy filter does not apply,
    // as no filter table is set.
    q.sql = QStringLiteral(" select b.prop_no,c.bar_code,b.batch_no,b.book_flag,"
                           "        b.send_date,b.send_oper,b.send_loca,"
                           "        b.rece_date,b.rece_oper,b.rece_loca,"
                           "        a.source_campus,a.target_campus,"
                           "        a.batch_type , a.batch_flag"
                           " from transport_batch a,transport_detl b,indi_acct c"
                           " Where a.batch_no = B.batch_no"
                           " and b.prop_no=c.prop_no"
                           " and c.marc_rec_no = ") +
            marcNo(w);
    // Groups by copy, with each copy's latest send and receipt first.
    q.orderBy = QStringLiteral("order by b.prop_no,b.send_date desc,b.rece_date desc");
    BookGridFill how;
    how.forms = {{6, BookCellForm::LocationName}, {9, BookCellForm::LocationName}};
    // A field without a value stays empty: no word for it.
    how.rewrite = [](const SelectResult&, int, QStringList& cells) {
        // Cells 4, 11 to 14 are the select's 3, 10 to 13: the copy's received flag, source and
        // target campus, batch type and batch flag.
        cells[4] = BookTransportBookFlagText(cells[4]);
        for (int c : {11, 12})
            if (!cells[c].isEmpty()) cells[c] = GetCodeName(cells[c], 0);
        cells[13] = BookTransportBatchTypeText(cells[13]);
        cells[14] = BookTransportBatchFlagText(cells[14]);
    };
    fill(w, q, how);
}

// ---------------------------------------------------------------- reservations

void subShowPregInfo(frmBookInfo* w) {
    BookTabQuery q;
    // Reservations on the title's call numbers; select columns: 3 end date, 10 pickup location, 12
    // preg_flag.
    q.sql = QStringLiteral("SELECT preg_lst.call_no, preg_lst.location, preg_lst.preg_date, preg_lst.preg_end_date, "
                           "preg_lst.preg_keep_days, reader.cert_id, reader.name, reader.dept, reader.occupation, "
                           "preg_lst.preg_no, preg_lst.take_location, preg_lst.preg_send_addr, preg_lst.preg_flag, "
                           "reader.code08 FROM preg_lst, call_no_lst, reader WHERE call_no_lst.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral(" AND preg_lst.call_no = call_no_lst.call_no AND reader.cert_id = preg_lst.cert_id");
    q.orderBy = QStringLiteral(" ORDER BY preg_lst.preg_date");
    const QString now = today();
    BookGridFill how;
    how.forms = {{1, BookCellForm::LocationName}, {2, BookCellForm::DateTimeBlank}, {10, BookCellForm::LocationName}};
    // cells[13] is the reservation flag, select column 12.
    how.rewrite = [](const SelectResult&, int, QStringList& cells) { cells[13] = HoldReservationStateText(cells[13]); };
    how.colours = [now](const SelectResult& r, int row) {
        // As with hold requests, only a pending reservation past its end date is shown in red.
        const QString flag = r.text(12, row);
        return holdColours(flag == QLatin1String("0") && HoldExpired(r.text(3, row), now),
                           HoldReservationStateBack(flag));
    };
    fill(w, q, how);
}

void subShowPregArri(frmBookInfo* w) {
    BookTabQuery q;
    // Reserved copies that arrived; select column 10 is the keep end date and 14 the deal flag,
    // which decide the colours.
    q.sql = QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.location, reader.cert_id, "
                           "reader.name, reader.dept, reader.occupation, preg_arri_lst.preg_arri_date, "
                           "preg_arri_lst.noti_send_date, preg_arri_lst.keep_end_date, preg_arri_lst.preg_keep_days, "
                           "preg_arri_lst.take_location, preg_arri_lst.preg_send_addr, "
                           "preg_arri_lst.pregarri_deal_flag, preg_arri_lst.take_flag, preg_arri_lst.resp_wkr, "
                           "reader.code08 FROM preg_arri_lst, item, reader WHERE item.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral(" AND preg_arri_lst.prop_no = item.prop_no AND reader.cert_id = preg_arri_lst.cert_id");
    q.filterTable = QStringLiteral("item");
    q.orderBy = QStringLiteral(" ORDER BY preg_arri_lst.preg_arri_date");
    const QString now = today();
    BookGridFill how;
    how.forms = {{3, BookCellForm::LocationName}, {8, BookCellForm::DateTimeBlank}, {12, BookCellForm::LocationName}};
    how.rewrite = [](const SelectResult&, int, QStringList& cells) {
        // cells[15] is the deal flag and cells[16] the take flag (select 14 and 15).
        cells[15] = HoldPregArrivalStateText(cells[15]);
        cells[16] = HoldTransportText(cells[16]);
    };
    how.colours = [now](const SelectResult& r, int row) {
        const QString flag = r.text(14, row);
        return holdColours(flag == QLatin1String("0") && HoldExpired(r.text(10, row), now),
                           HoldPregArrivalStateBack(flag));
    };
    fill(w, q, how);
}

// ---------------------------------------------------------------- losses, violations, fines

void subShowLostInfo(frmBookInfo* w) {
    BookTabQuery q;
    // Loss compensations of the title's copies; select 14 is recoup_type and 15 recoup_flag after
    // the eight reader columns.
    q.sql = kCopyReader +
            QStringLiteral("lost_recoup_lst.recoup_date, lost_recoup_lst.src_price, lost_recoup_lst.tech_fee, "
                           "lost_recoup_lst.serv_fee, lost_recoup_lst.real_recoup_amt, lost_recoup_lst.bill_no, "
                           "lost_recoup_lst.recoup_type, lost_recoup_lst.recoup_flag, lost_recoup_lst.resp_wkr, "
                           "lost_recoup_lst.remark, reader.code08 FROM lost_recoup_lst, item, reader "
                           "WHERE item.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral(" AND lost_recoup_lst.prop_no = item.prop_no AND reader.cert_id = lost_recoup_lst.cert_id");
    q.filterTable = QStringLiteral("item");
    q.orderBy = QStringLiteral(" ORDER BY lost_recoup_lst.recoup_date");
    BookGridFill how;
    how.forms = {{3, BookCellForm::LocationName}, {8, BookCellForm::DateTimeBlank}};
    // cells[15] is select column 14, the compensation type.
    how.rewrite = [](const SelectResult&, int, QStringList& cells) { cells[15] = RedrRecoupTypeText(cells[15]); };
    // A replacement copy promised but not yet handed in: the whole row red.
    how.colours = [](const SelectResult& r, int row) {
        BookRowColours c;
        // Checks select column 14, the same compensation type that the rewrite words.
        if (r.text(14, row) == QLatin1String("4")) c.fore = HoldExpiredColour();
        return c;
    };
    fill(w, q, how);
}

void subShowVoltInfo(frmBookInfo* w) {
    if (w->m_strMarcNo.isEmpty()) return;
    BookTabQuery q;
    // Every copy of the title: violations ignore the copy filter.
    q.sql = kCopyReader +
            QStringLiteral("reader_volt_lst.volt_code, reader_volt_lst.punish_date, reader_volt_lst.real_fine_amt, "
                           "reader_volt_lst.bill_no, reader_volt_lst.fine_date, reader_volt_lst.froz_end_date, "
                           "reader_volt_lst.volt_deal_flag, reader_volt_lst.resp_wkr, reader_volt_lst.remark, "
                           "reader.code08 FROM reader_volt_lst, item, reader WHERE item.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral(" AND reader_volt_lst.prop_no = item.prop_no AND reader.cert_id = reader_volt_lst.cert_id");
    q.orderBy = QStringLiteral(" ORDER BY item.call_no, item.location");
    BookGridFill how;
    how.forms = {{3, BookCellForm::LocationName}, {9, BookCellForm::DateTimeBlank}};
    how.rewrite = [](const SelectResult&, int, QStringList& cells) {
        // cells[9] and cells[15] are select 8 and 14, the violation code and its deal state.
        cells[9] = GetViolateName(cells[9]);
        cells[15] = BookVoltStateText(cells[15]);
    };
    how.colours = [](const SelectResult& r, int row) {
        BookRowColours c;
        // Deal flag "0" is black, "1" to "3" red and "4" to "7" navy; any other value gets no text
        // colour from here, and BookRowColours' defaults apply.
        const QString flag = r.text(14, row);
        if (flag == QLatin1String("0")) c.fore = kBlack;
        else if (flag == QLatin1String("1") || flag == QLatin1String("2") || flag == QLatin1String("3"))
            c.fore = HoldExpiredColour();
        else if (flag == QLatin1String("4") || flag == QLatin1String("5") || flag == QLatin1String("6") ||
                 flag == QLatin1String("7"))
            c.fore = kNavy;
        return c;
    };
    fill(w, q, how);
}

void subShowExceedInfo(frmBookInfo* w) {
    BookTabQuery q;
    // A fine without its loan-history row is listed all the same (outer
    // join); one with several matching rows once per row.
    q.sql = kCopyReader +
            QStringLiteral("exceed_fine_lst.lend_date, exceed_fine_lst.ret_date, exceed_fine_lst.norm_ret_date, "
                           "lend_hist.excd_days, exceed_fine_lst.fine_amt, exceed_fine_lst.real_fine_amt, "
                           "exceed_fine_lst.bill_no, exceed_fine_lst.fine_date, exceed_fine_lst.debt_deal_flag, "
                           "exceed_fine_lst.resp_wkr, exceed_fine_lst.remark, exceed_fine_lst.time_unit, reader.code08 "
                           "FROM item, reader, exceed_fine_lst LEFT JOIN lend_hist "
                           "ON exceed_fine_lst.prop_no = lend_hist.prop_no_f "
                           "AND exceed_fine_lst.cert_id = lend_hist.cert_id_f "
                           "AND exceed_fine_lst.ret_date LIKE lend_hist.ret_date WHERE item.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral(" AND exceed_fine_lst.prop_no = item.prop_no AND reader.cert_id = exceed_fine_lst.cert_id");
    // Overdue fines of the title's copies, newest return first; the eight reader columns are
    // followed by dates, days late, fine and paid amounts and the deal flag at 16.
    q.filterTable = QStringLiteral("item");
    q.orderBy = QStringLiteral(" ORDER BY exceed_fine_lst.ret_date DESC");
    BookGridFill how;
    how.forms = {{3, BookCellForm::LocationName},
                 {8, BookCellForm::DateTimeBlank},
                 {9, BookCellForm::DateTimeBlank},
                 {15, BookCellForm::DateTimeBlank}};
    how.rewrite = [](const SelectResult&, int, QStringList& cells) {
        // Days late (select 11) get their unit from time_unit (select 19); the two amounts go
        // through money; the deal flag "0" reads as untreated, any other value as done.
        cells[12] = BookExceedLengthText(cells[12], cells[20]);
        cells[13] = money(cells[13]);
        cells[14] = money(cells[14]);
        cells[17] = cells[17] == QLatin1String("0") ? QStringLiteral("未处理") : QStringLiteral("处理完毕");
    };
    how.colours = [](const SelectResult& r, int row) {
        BookRowColours c;
        // An untreated fine (deal flag "0") is red; the paid amount is formatted the same way as
        // in the cell before it is compared with zero.
        c.fore = r.text(16, row) == QLatin1String("0") ? HoldExpiredColour() : kBlack;
        // A fine paid back: the paid amount below 0.
        c.back = LIB_MoneyValue(money(r.text(13, row))) < 0 ? kNegativePaid : kWhite;
        return c;
    };
    fill(w, q, how);
}

// ---------------------------------------------------------------- processing, transfers, arriving copies

void subShowOperateInfo(frmBookInfo* w) {
    BookTabQuery q;
    // Processing log of the title's copies joined to its batch; select 4 is the type code, 6 the
    // batch state and 8 the copy's source state.
    q.sql = QStringLiteral("SELECT indi_acct.call_no, indi_acct.prop_no, indi_acct.bar_code, indi_acct.dis_location, "
                           "deal_log.deal_type_code, deal_log.deal_batch_no, deal_batch_lst.deal_stat_flag, "
                           "deal_log.log_date, deal_log.source_state, deal_log.fee, deal_log.book_target, "
                           "deal_log.resp_wkr, deal_log.remark FROM indi_acct, deal_log, deal_batch_lst "
                           "WHERE indi_acct.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral(" AND deal_log.prop_no = indi_acct.prop_no "
                           "AND deal_log.deal_batch_no = deal_batch_lst.deal_batch_no");
    q.orderBy = QStringLiteral(" ORDER BY indi_acct.dis_location, deal_log.deal_type_code, deal_batch_lst.deal_stat_flag");
    BookGridFill how;
    how.forms = {{3, BookCellForm::LocationName}};
    how.rewrite = [](const SelectResult&, int, QStringList& cells) {
        // cells[5], [7] and [9] are select 4, 6 and 8: processing type, batch state and source
        // copy state.
        cells[5] = GetMaintainTypeText(cells[5]);
        cells[7] = BookDealStateText(cells[7]);
        cells[9] = GetBookStatText(cells[9]);
    };
    fill(w, q, how);
}

void subShowAdjustInfo(frmBookInfo* w) {
    BookTabQuery q;
    // Transfer records of the title's copies with the batch's target location; select 7 and 8 are
    // the copy states before and after.
    q.sql = QStringLiteral("SELECT indi_acct.call_no, indi_acct.prop_no, indi_acct.bar_code, goto_detl.deal_date, "
                           "goto_detl.batch_no, goto_detl.src_loca, goto_batch.dst_loca, goto_detl.src_book_stat, "
                           "goto_detl.dst_book_stat, goto_detl.wkr_no, goto_batch.remark "
                           "FROM indi_acct, goto_detl, goto_batch WHERE indi_acct.marc_rec_no = ") +
            marcNo(w) +
            QStringLiteral(" AND goto_detl.prop_no = indi_acct.prop_no AND goto_detl.batch_no = goto_batch.batch_no");
    q.orderBy = QStringLiteral(" ORDER BY goto_detl.deal_date, goto_detl.batch_no");
    BookGridFill how;
    how.forms = {{5, BookCellForm::LocationName}, {6, BookCellForm::LocationName}};
    how.rewrite = [](const SelectResult&, int, QStringList& cells) {
        // cells[8] and cells[9] are the before and after copy states, select columns 7 and 8.
        cells[8] = GetBookStatText(cells[8]);
        cells[9] = GetBookStatText(cells[9]);
    };
    fill(w, q, how);
}

void subShowArriInfo(frmBookInfo* w) {
    // The empty check comes before the globals are touched, so an empty title leaves g_strSql and
    // g_varResult as they were.
    if (w->m_strMarcNo.isEmpty()) return;
    // The five states of a copy still being accepted or catalogued for the
    // shelves; 15 and 16 (sent to cataloguing) are not among them.
    QStringList states;
    for (const char* s : {"11", "12", "13", "14", "17"})
        states << QStringLiteral("item.book_stat_code = ") + LIB_SqlQuote(QString::fromLatin1(s));
    // Writes the shared globals: g_strSql and g_varResult are overwritten for whoever reads them
    // next.
    g_strSql = QStringLiteral("SELECT item.call_no, item.prop_no, item.bar_code, item.location, item.year, "
                              "item.vol_peri, item.book_stat_code, item.book_lend_flag, item.price, item.carrier_code, "
                              "item.attachment, item.in_date, item.rec_flag_upt_date, item.resp_wkr FROM item "
                              "WHERE item.marc_rec_no = ") +
               marcNo(w) + QStringLiteral(" AND (") + states.join(QStringLiteral(" OR ")) +
               QStringLiteral(") ORDER BY item.call_no, item.location");
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return;
    }
    // Rows are read from index 2 through RecordCount()+1; reading from 0 or 1 would not land on
    // the first record.
    const SelectResult& r = g_varResult;
    // Looks each field up by name, so the select's column order does not matter here.
    auto f = [&r](const char* name, int row) { return r.value(QString::fromLatin1(name), row).toString(); };
    // One name lookup for the whole load, reused for every row's location.
    BookLocationNames names;
    QVector<QStringList> rows;
    rows.reserve(r.RecordCount());
    for (int row = 2; row < r.RecordCount() + 2; ++row) {
        // The batch and the way the copy was acquired are not among the
        // copy's fields: their columns stay empty.
        rows.append({QString(), f("call_no", row), f("prop_no", row), f("bar_code", row), names(f("location", row)),
                     BookYearVolumeText(f("year", row), f("vol_peri", row)), GetBookStatText(f("book_stat_code", row)),
                     QString(), r.text(r.fieldIndex(QStringLiteral("price")), row), f("carrier_code", row), QString(),
                     f("attachment", row), f("in_date", row), f("rec_flag_upt_date", row), f("resp_wkr", row)});
    }
    // Fills the grid from the finished rows with no colours; none of the forms, rewrites or copy
    // filter of BookFillGrid apply to this tab.
    BookFillRows(w->vsInfo, rows, {}, false);
}
