/*
 * Loads the book window's record tabs for the title in m_strMarcNo: the MARC text, a labelled
 * simple view, per-call-number counts, the call numbers with their copies, current loans, and the
 * loan history with its backup. Each loader returns at once when m_strMarcNo is empty and
 * otherwise reads afresh, either through BookFillGrid with a BookTabQuery and BookGridFill or by
 * building rows itself and passing them to BookFillRows. Selects go through the shared g_strSql,
 * g_varResult and g_intRet, and the MARC loaders also leave the record read in g_udtCurMarc.
 * RegisterBookRecordTabLoaders puts each loader into frmBookInfo's table under its tab name and
 * the backup history into a slot of its own.
 */
#include "BookTabLoaders.h"

#include <QFont>
#include <QHash>

#include "BookTabGrid.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibText.h"
#include "MainSettings.h"
#include "MarcRecord.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basBookInfo.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "frmBookInfo.h"
#include "gbk.h"
#include "units.h"

namespace {

// Display width at which intWrapPos cuts a MARC field body; a character of code 256 or more counts
// as two columns, any other as one.
constexpr int kWrapColumns = 1000;
const QString kIndent = QStringLiteral("       ");  // seven blanks: where every field's text starts
// Line end put after every line of the MARC text, wrapped continuation lines included.
const QString kCrLf = QStringLiteral("\r\n");

Qt::Alignment LeftCentre() { return Qt::AlignLeft | Qt::AlignVCenter; }

// The select field list of the loan history, the history table named.
QString HistorySelect(const QString& hist) {
    // Fields 0 to 7 come from the copy and the reader, the loop appends 18 history fields at 8 to
    // 25, and code08 and pda_flag follow at 26 and 27; the kHist constants below count on this
    // order, so a field added or moved here shifts them.
    QStringList f = {QStringLiteral("item.call_no"),     QStringLiteral("item.prop_no"),
                     QStringLiteral("item.bar_code"),    QStringLiteral("item.location"),
                     QStringLiteral("reader.cert_id"),   QStringLiteral("reader.name"),
                     QStringLiteral("reader.dept"),      QStringLiteral("reader.occupation")};
    for (const char* c : {"lend_date", "ret_date", "excd_days", "renew_date", "renew_times", "asback_date",
                          "asback_times", "resp_wkr", "ret_wkr", "code1", "code2", "marc_rec_no_f", "cls_id",
                          "attachment", "preg_flag", "rele_flag", "copy_flag", "rule_no_f"})
        f << hist + QLatin1Char('.') + QLatin1String(c);
    f << QStringLiteral("reader.code08") << hist + QStringLiteral(".pda_flag");
    return QStringLiteral("SELECT ") + f.join(QStringLiteral(", ")) + QStringLiteral(" FROM item, ") + hist +
           QStringLiteral(", reader");
}

// Fields of the history select (0-based).
constexpr int kHistLocation = 3, kHistLendDate = 8, kHistRetDate = 9, kHistExcdDays = 10, kHistRenewDate = 11,
              kHistCode1 = 17, kHistCode2 = 18, kHistPda = 27;

// The history rows' colours: red text over the whole row for a loan
// returned late, light yellow behind columns 1 on for a pda_flag loan.
BookRowColours HistoryColours(const SelectResult& r, int row) {
    BookRowColours c;
    bool ok = false;
    // excd_days is trimmed and parsed: an empty or non-numeric value, zero or a negative count
    // leaves the text uncoloured, while 2 turns the whole row red, foreFrom staying at column 0.
    const double days = LIB_Trim(r.text(kHistExcdDays, row)).toDouble(&ok);
    if (ok && days > 0) c.fore = BookOverdueColour();
    // Only the exact text 1 in the hidden pda_flag field gives the yellow background; column 0,
    // where the row number sits, keeps the grid's own.
    if (r.text(kHistPda, row) == QLatin1String("1")) {
        c.back = BookPdaColour();
        c.backFrom = 1;
    }
    return c;
}

// Both histories share one query and fill shape; the live history replaces the grid's rows, the
// backup appends below them.
void FillHistory(frmBookInfo* w, bool backup) {
    // Without a title nothing is read and the grid keeps whatever it shows.
    if (w->m_strMarcNo.isEmpty()) return;
    const BookTabQuery q = BookHistoryQuery(w->m_strMarcNo, backup);
    const BookGridFill how = BookHistoryFill(backup);
    PlatformGrid* g = w->vsInfo;
    // The corner is read before the fill, since for the backup the new total is worked out from
    // it.
    const QString before = g->TextMatrix(0, 0);
    const int n = BookFillGrid(w, g, q, how);
    // n is -1 on a failed select and 0 without backup rows, and both leave the corner as it was;
    // with a corner of 12 and 5 backup rows it becomes 17, and a non-numeric corner counts as 0,
    // giving 5.
    if (backup && n > 0) {
        // The count goes on from what the corner showed (visible rows after
        // a date filter, all rows otherwise).
        bool ok = false;
        const qint64 shown = LIB_Trim(before).toLongLong(&ok);
        g->SetTextMatrix(0, 0, QString::number((ok ? shown : 0) + n));
    }
}

}  // namespace

BookTabQuery BookHistoryQuery(const QString& marcNo, bool backup) {
    const QString hist = backup ? QStringLiteral("lend_hist_bak") : QStringLiteral("lend_hist");
    BookTabQuery q;
    // Copies are joined to prop_no_f by property number and readers to cert_id_f by certificate,
    // so a history row without a matching copy or reader is not listed.
    q.sql = HistorySelect(hist) + QStringLiteral(" WHERE item.marc_rec_no = ") + LIB_SqlQuote(marcNo) +
            QStringLiteral(" AND item.prop_no = ") + hist + QStringLiteral(".prop_no_f AND reader.cert_id = ") + hist +
            QStringLiteral(".cert_id_f");
    // Only the live history drops rows without a return date; the backup takes every row of its
    // join.
    if (!backup) q.sql += QStringLiteral(" AND lend_hist.ret_date IS NOT NULL");
    // The copy filter narrows on the item table, so the history follows the copy the quick search
    // names while the filter is in force.
    q.filterTable = QStringLiteral("item");
    q.orderBy = QStringLiteral(" ORDER BY ") + hist + QStringLiteral(".ret_date DESC");
    return q;
}

BookGridFill BookHistoryFill(bool backup) {
    BookGridFill how;
    // The holding location and the two code fields, select fields 3, 17 and 18, are shown as
    // location names.
    how.forms = {{kHistLocation, BookCellForm::LocationName},
                 {kHistCode1, BookCellForm::LocationName},
                 {kHistCode2, BookCellForm::LocationName}};
    // The backup keeps its dates as they were stored.
    if (!backup)
        for (int f : {kHistLendDate, kHistRetDate, kHistRenewDate}) how.forms.insert(f, BookCellForm::DateTimeBlank);
    // pda_flag, field 27, is read for HistoryColours but not shown, so fields 0 to 26 fill columns
    // 1 to 27.
    how.hiddenTail = 1;
    how.numberRows = true;
    // Appending keeps the live history already in the grid and numbering continues from its data
    // row count: after 12 live rows the first backup row is numbered 13.
    how.append = backup;
    how.colours = HistoryColours;
    return how;
}

// ------------------------------------------------------------------ MarcInfo

int intWrapPos(const QString& text) {
    // Returns j as soon as the first j - 1 characters are at least kWrapColumns wide, so the cut
    // keeps j characters, or -1 once j reaches the length first; for 1500 plain characters the
    // width reaches 1000 after 1000 characters and it returns 1001, for 600 it returns -1.
    int c = 0;
    const int len = static_cast<int>(text.size());
    for (int j = 1;; ++j) {
        if (c >= kWrapColumns) return j;
        if (j >= len) return -1;
        c += text.at(j - 1).unicode() >= 256 ? 2 : 1;
    }
}

QString BookMarcText(const MarcRecord& rec) {
    QString out;
    // The cursor is reset before the walk, which takes one field per directory entry through
    // BM_NextField in directory order.
    BM_ResetFieldCursor();
    for (int i = 0; i < rec.dir_count && i < rec.directory.size(); ++i) {
        const QString tag = rec.directory[i].tag;
        const QString f = BM_NextField(rec, tag);
        QString head, body;
        // Tags compare as text, so 001 to 009 get the tag and four blanks as head and the whole
        // field as body, while higher tags show the field's first two characters in the head; both
        // heads are seven characters wide, matching kIndent.
        if (tag <= QLatin1String("009")) {
            head = tag + QStringLiteral("    ");
            body = f;
        } else {
            head = tag + QLatin1Char(' ') + f.left(2) + QLatin1Char(' ');
            body = f.mid(2);
        }
        // A body that fits goes on one line after the head; a longer one is cut again and again,
        // its first piece after the head and each further piece after kIndent.
        int p = intWrapPos(body);
        if (p < 0) {
            out += head + body + kCrLf;
            continue;
        }
        out += head + body.left(p) + kCrLf;
        body = body.mid(p);
        for (;;) {
            p = intWrapPos(body);
            if (p < 0) {
                out += kIndent + body + kCrLf;
                break;
            }
            out += kIndent + body.left(p) + kCrLf;
            body = body.mid(p);
        }
    }
    return out;
}

QString BookAnsiChar(int code) {
    // Outside 0 to 0xFFFF no character is given, and the caller then keeps the subfield mark;
    // below 0x80 the code is the character itself.
    if (code < 0 || code > 0xFFFF) return QString();
    if (code < 0x80) return QString(QChar(code));
    QByteArray bytes;
    // A code of 0x100 or more is a two-byte pair, lead byte first: 0x1234 gives bytes 0x12 then
    // 0x34, while 0x80 to 0xFF is a single byte.
    if (code >= 0x100) bytes.append(static_cast<char>(code >> 8));
    bytes.append(static_cast<char>(code & 0xFF));
    const QString s = GbkToString(bytes);
    // A lead byte alone, or a pair GBK does not define, decodes as "?".
    if (s.size() != 1 || s == QLatin1String("?")) return QString();
    return s;
}

void subShowMarcText(frmBookInfo* w) {
    if (w->m_strMarcNo.isEmpty()) return;
    PlatformGrid* g = w->txtMarc;
    g->SetTextMatrix(1, 1, QString());
    // The record is read into g_udtCurMarc, where it stays after the load, and is formatted from
    // there.
    g_udtCurMarc = BM_ReadMarc(w->m_strMarcNo);
    QString text = BookMarcText(g_udtCurMarc);
    // A setting that names no character of the code page leaves the mark as
    // it is: the record is still shown rather than an empty text.
    const QString rep = BookAnsiChar(g_intSubIdRep);
    // The replacement runs only when the setting gives a character other than the subfield mark
    // itself.
    if (!rep.isEmpty() && rep != QString(QChar(kMarcSubfieldMark))) {
        int from = 1;
        text = LIB_Replace(text, QString(QChar(kMarcSubfieldMark)), rep, from);
    }
    g->SetTextMatrix(1, 1, text);
    QFont f = g->CellFont(1, 1);
    f.setPointSize(12);
    g->SetCellFont(1, 1, f);
}

// -------------------------------------------------------------------- Simple

void subShowSimple(frmBookInfo* w) {
    if (w->m_strMarcNo.isEmpty()) return;
    // BM_BuildMarcInfoLines fills g_udtMarcInfoLine from the record just read, and each of its
    // lines becomes one row here.
    g_udtCurMarc = BM_ReadMarc(w->m_strMarcNo);
    BM_BuildMarcInfoLines(g_udtCurMarc);
    PlatformGrid* g = w->vsInfo;
    // Column 1 holds the labels at 2500 twips; column 2 takes what is left of the grid's width
    // after columns 0 and 1 and a 150-twip margin, and never less than one pixel when the grid is
    // narrow.
    g->SetColWidthTwips(1, 2500);
    g->SetColWidth(2, std::max(1, g->width() - g->ColWidth(0) - g->ColWidth(1) - TwipsToPixels(150)));
    QFont f = g->font();
    f.setPointSize(12);
    g->setFont(f);
    g->setWordWrap(true);
    QVector<QStringList> rows;
    rows.reserve(g_udtMarcInfoLine.size());
    for (const MarcInfoLine& line : g_udtMarcInfoLine)
        rows.append({QString(), line.label + QStringLiteral("：  "), line.text});
    BookFillRows(g, rows, {}, false);
    // Labels are aligned right against their text and texts left, row by row from row 1.
    for (int r = 1; r < g->Rows(); ++r) {
        g->SetCellAlignment(r, 1, Qt::AlignRight | Qt::AlignVCenter);
        g->SetCellAlignment(r, 2, LeftCentre());
    }
    // Each row as high as its wrapped text within the two widths.
    const int mode = g->AutoSizeMode();
    // The auto-size mode is switched to 1 only for this call and put back, as the same vsInfo grid
    // serves the other tabs.
    g->SetAutoSizeMode(1);
    g->AutoSize(1, g->Cols() - 1);
    g->SetAutoSizeMode(mode);
}

// ------------------------------------------------------------------ BaseInfo

void subShowBaseInfo(frmBookInfo* w) {
    if (w->m_strMarcNo.isEmpty()) return;
    // Copies are joined by call number alone: a call number belongs to one
    // title.
    g_strSql = QStringLiteral(
                   "SELECT call_no_lst.call_no, call_no_lst.circ_type_code, call_no_lst.lend_grd, call_no_lst.cls_id, "
                   "call_no_lst.year_circ_times, call_no_lst.total_circ_times, call_no_lst.year_read_times, "
                   "call_no_lst.total_read_times, call_no_lst.year_preg_times, call_no_lst.total_preg_times, "
                   "item.book_stat_code, item.book_lend_flag FROM call_no_lst, item WHERE call_no_lst.marc_rec_no = ") +
               LIB_SqlQuote(w->m_strMarcNo) +
               QStringLiteral(" AND item.call_no = call_no_lst.call_no ORDER BY call_no_lst.call_no");
    // One result row per copy; the ORDER BY on call number keeps each call number's copies in one
    // run, which the grouping below relies on.
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    // A failed select is reported and the grid keeps its rows.
    if (g_intRet == -1) {
        LIB_ShowDBError();
        return;
    }
    const SelectResult& r = g_varResult;
    const int n = r.RecordCount();
    QVector<QStringList> rows;
    qint64 all = 0, inLib = 0, lendable = 0, lent = 0;
    // Result rows run from 2 to n + 1; the counters add up over one call number's run and are
    // emitted and zeroed at its last copy.
    for (int row = 2; row < n + 2; ++row) {
        ++all;
        const QString stat = r.text(10, row);
        // Three copies with statuses 41, 41 and another and lend flags 1, 0 and 0 give 3 copies, 2
        // lendable and 1 lent; the in-library count depends on IsCircStatus.
        if (IsCircStatus(stat)) ++inLib;
        if (stat == QLatin1String("41")) ++lendable;
        if (r.text(11, row) == QLatin1String("1")) ++lent;
        // At the last row the comparison with row + 1 is not evaluated; otherwise a change of call
        // number ends the run.
        if (row == n + 1 || r.text(0, row + 1) != r.text(0, row)) {
            // The statistics are taken as stored from the run's last row; the codes become names
            // through the code tables.
            rows.append({QString(), r.text(0, row), GetCircTypeName(r.text(1, row)), GetLendGradeText(r.text(2, row)),
                         GetClassName(r.text(3, row)), QString::number(all), QString::number(inLib),
                         QString::number(lendable), QString::number(lent), r.text(4, row), r.text(5, row),
                         r.text(6, row), r.text(7, row), r.text(8, row), r.text(9, row)});
            all = inLib = lendable = lent = 0;
        }
    }
    // Without copies the grid is cut to its caption row rather than refilled.
    if (rows.isEmpty()) {
        w->vsInfo->SetRows(1);
        return;
    }
    BookFillRows(w->vsInfo, rows, {}, false);
}

// ---------------------------------------------------------------- CallNoInfo

QVector<BookHolding> BookMergeHoldings(const SelectResult& reg, const SelectResult& copies) {
    // One holding per register row in register order, its 16 fields from the register and its lend
    // flag, circulation counts and use dates from the copy row of the same property number; copies
    // without a register row are dropped.
    QVector<BookHolding> out;
    out.reserve(reg.RecordCount());
    QHash<QString, int> byProp;  // the copy row that gives its values: the last of its property number
    // insert overwrites, so for a repeated property number the later copy row wins, and the copy
    // select's ORDER BY fixes which that is.
    for (int row = 2; row < copies.RecordCount() + 2; ++row) byProp.insert(copies.text(0, row), row);
    for (int row = 2; row < reg.RecordCount() + 2; ++row) {
        BookHolding h;
        QString* fields[] = {&h.call_no,      &h.prop_no,   &h.bar_code,          &h.dis_location,
                             &h.cur_loca,     &h.year,      &h.vol_peri,          &h.book_stat_code,
                             &h.price,        &h.carrier_code, &h.attachment,     &h.shelf_no,
                             &h.in_date,      &h.rec_flag_upt_date, &h.resp_wkr,  &h.remark};
        // The pointers follow the register select's field order, so a field added there belongs
        // here at the same place with the count of 16 raised.
        for (int f = 0; f < 16; ++f) *fields[f] = reg.text(f, row);
        const auto it = byProp.constFind(h.prop_no);
        // A register row without a copy row keeps those five fields as BookHolding starts them.
        if (it != byProp.constEnd()) {
            h.book_lend_flag = copies.text(1, *it);
            h.year_circ_times = static_cast<qint64>(copies.number(2, *it));
            h.total_circ_times = static_cast<qint64>(copies.number(3, *it));
            h.fst_use_date = copies.text(4, *it);
            h.last_use_date = copies.text(5, *it);
        }
        out.append(std::move(h));
    }
    return out;
}

QString BookCircRate(qint64 sum, qint64 inLibrary) {
    // No copy in the library gives an empty rate instead of dividing by zero; 5 uses over 4 copies
    // give 125.00%.
    if (inLibrary == 0) return QString();
    return QString::number(static_cast<double>(sum) / static_cast<double>(inLibrary) * 100.0, 'f', 2) +
           QLatin1Char('%');
}

void subShowCallNoInfo(frmBookInfo* w) {
    if (w->m_strMarcNo.isEmpty()) return;
    const QString no = LIB_SqlQuote(w->m_strMarcNo);
    // Within one call number and location the property number keeps the
    // copies in the same order on every load.
    g_strSql = QStringLiteral(
                   "SELECT indi_acct.call_no, indi_acct.prop_no, indi_acct.bar_code, indi_acct.dis_location, "
                   "indi_acct.cur_loca, indi_acct.year, indi_acct.vol_peri, indi_acct.book_stat_code, indi_acct.price, "
                   "indi_acct.carrier_code, indi_acct.attachment, indi_acct.SHELF_NO, indi_acct.in_date, "
                   "indi_acct.rec_flag_upt_date, indi_acct.resp_wkr, indi_acct.remark FROM indi_acct "
                   "WHERE indi_acct.marc_rec_no = ") +
               no + QStringLiteral(" ORDER BY indi_acct.call_no, indi_acct.dis_location, indi_acct.prop_no");
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet == -1) {
        LIB_ShowDBError();
        return;
    }
    const SelectResult reg = g_varResult;
    // A fixed order, so that among copy rows of one property number always
    // the same one wins.
    g_strSql = QStringLiteral(
                   "SELECT item.prop_no, item.book_lend_flag, item.year_circ_times, item.total_circ_times, "
                   "item.fst_use_date, item.last_use_date FROM item WHERE item.marc_rec_no = ") +
               no + QStringLiteral(" ORDER BY item.prop_no");
    SelectResult copies;
    g_intRet = LIB_DB_SelectData(g_strSql, copies);
    if (g_intRet == -1) {
        LIB_ShowDBError();
        return;
    }
    const QVector<BookHolding> entries = BookMergeHoldings(reg, copies);
    // Without register rows both grids are cut to their caption row.
    if (entries.isEmpty()) {
        w->vsItemInfo->SetRows(1);
        w->vsInfo->SetRows(1);
        return;
    }

    // The copy the quick search names, painted blue while the copy filter is
    // in force (compared in exact case).
    QString code, wanted;
    int compared = 0;
    // With the copy filter in force, code 92 compares the property number column and 93 the bar
    // code column; any other code, or no filter, highlights nothing.
    if (w->CopyFilter(&code, &wanted)) {
        if (code == QLatin1String("92")) compared = 2;
        else if (code == QLatin1String("93")) compared = 3;
    }
    QVector<QStringList> rows;
    QVector<BookRowColours> colours;
    rows.reserve(entries.size());
    colours.reserve(entries.size());
    for (const BookHolding& h : entries) {
        // Cell order matches the copies grid's columns: column 0 empty, year and volume joined by
        // a dash, codes turned into names, and an empty lend flag left blank rather than passed to
        // GetBookLendFlagText.
        QStringList cells = {QString(),
                             h.call_no,
                             h.prop_no,
                             h.bar_code,
                             GetLocationName(h.dis_location),
                             GetLocationName(h.cur_loca),
                             h.year + QLatin1Char('-') + h.vol_peri,
                             GetBookStatText(h.book_stat_code),
                             h.book_lend_flag.isEmpty() ? QString() : GetBookLendFlagText(h.book_lend_flag),
                             h.price,
                             GetCarrierName(h.carrier_code),
                             h.attachment,
                             h.shelf_no,
                             h.in_date,
                             QString::number(h.year_circ_times),
                             QString::number(h.total_circ_times),
                             h.fst_use_date,
                             h.last_use_date,
                             h.rec_flag_upt_date,
                             h.resp_wkr,
                             h.remark};
        BookRowColours c;
        // The match is exact and colours the row blue from column 1.
        if (compared > 0 && cells[compared] == wanted) {
            c.fore = BookHighlightColour();
            c.foreFrom = 1;
        }
        rows.append(std::move(cells));
        colours.append(c);
    }
    PlatformGrid* copiesGrid = w->vsItemInfo;
    BookFillRows(copiesGrid, rows, colours, false);
    // The corner shows the data row count: 7 copies give 8 rows and the text 7.
    copiesGrid->SetTextMatrix(0, 0, QString::number(copiesGrid->Rows() - 1));
    for (int c = 1; c < copiesGrid->Cols(); ++c) copiesGrid->SetColAlignment(c, LeftCentre());

    // One summary row per call number and holding location (the order of
    // the register select makes each group one run).
    QVector<QStringList> summary;
    qint64 all = 0, inLib = 0, lendable = 0, lent = 0, yearSum = 0, totalSum = 0;
    // entries keep the register's order by call number then location, so each pair forms one run
    // that ends where the next entry differs in either.
    for (int k = 0; k < entries.size(); ++k) {
        const BookHolding& h = entries[k];
        ++all;
        if (IsCircStatus(h.book_stat_code)) ++inLib;
        if (h.book_stat_code == QLatin1String("41")) ++lendable;
        if (h.book_lend_flag == QLatin1String("1")) ++lent;
        yearSum += h.year_circ_times;
        totalSum += h.total_circ_times;
        const bool last = k + 1 == entries.size() || entries[k + 1].call_no != h.call_no ||
                          entries[k + 1].dis_location != h.dis_location;
        if (!last) continue;
        // Each summary row gives copies, in library, lendable and lent, the yearly and total
        // circulation sums and each sum as a rate over the copies in library: 2 copies in library
        // with yearly counts 3 and 1 give 4 and 200.00%.
        summary.append({QString(), h.call_no, GetLocationName(h.dis_location), QString::number(all),
                        QString::number(inLib), QString::number(lendable), QString::number(lent),
                        QString::number(yearSum), QString::number(totalSum), BookCircRate(yearSum, inLib),
                        BookCircRate(totalSum, inLib)});
        all = inLib = lendable = lent = yearSum = totalSum = 0;
    }
    BookFillRows(w->vsInfo, summary, {}, false);
}

// ------------------------------------------------------------------ LendInfo

void subShowLendInfo(frmBookInfo* w) {
    if (w->m_strMarcNo.isEmpty()) return;
    BookTabQuery q;
    // Current loans of the title's copies with their readers; fields 9 and 16 feed the colours,
    // and field 18, pda_flag, is read but hidden.
    q.sql = QStringLiteral(
                "SELECT item.call_no, item.prop_no, item.bar_code, item.location, reader.cert_id, reader.name, "
                "reader.dept, reader.occupation, lend_lst.lend_date, lend_lst.norm_ret_date, lend_lst.renew_date, "
                "lend_lst.renew_times, lend_lst.asback_date, lend_lst.asback_times, lend_lst.attachment, "
                "lend_lst.resp_wkr, lend_lst.rule_no_f, reader.code08, lend_lst.pda_flag FROM item, lend_lst, reader "
                "WHERE item.marc_rec_no = ") +
            LIB_SqlQuote(w->m_strMarcNo) +
            QStringLiteral(" AND item.prop_no = lend_lst.prop_no AND reader.cert_id = lend_lst.cert_id");
    q.filterTable = QStringLiteral("item");
    q.orderBy = QStringLiteral(" ORDER BY lend_lst.lend_date DESC");

    // The time unit of each rule, and the rule a loan without a known rule
    // is judged by: the first of the table (an empty table: none, so the
    // date-time comparison).
    QHash<QString, QString> units;
    QString firstUnit;
    bool haveFirst = false;
    // Rule rows run from 2; a repeated rule number keeps its first time unit, and the first row's
    // unit becomes the fallback.
    for (int row = 2; row < g_varCircRule.RecordCount() + 2; ++row) {
        const QString no = g_varCircRule.text(kRuleNo, row);
        const QString unit = g_varCircRule.text(kRuleTimeUnit, row);
        if (!units.contains(no)) units.insert(no, unit);
        if (!haveFirst) {
            firstUnit = unit;
            haveFirst = true;
        }
    }
    // The server's clock, read once for the load rather than once per row.
    const QString now = LIB_GetSysValue(0).toString();
    const QString today = now.left(10);

    BookGridFill how;
    how.forms = {{3, BookCellForm::LocationName}, {8, BookCellForm::DateTimeBlank}};
    how.hiddenTail = 1;
    // The lambda captures units, firstUnit, now and today by reference; they live until
    // BookFillGrid returns below, and the lambda only reads them from the fill's threads.
    how.colours = [&](const SelectResult& r, int row) {
        BookRowColours c;
        const auto it = units.constFind(r.text(16, row));
        const QString unit = it != units.constEnd() ? *it : firstUnit;
        const QString due = r.text(9, row);
        // Due dates compare as text: for a rule in D the due date is compared with the first ten
        // characters of now, so a loan whose due text starts with them, due at any time of that
        // day, is not red; for other units the full time counts.
        if (due < (unit == QLatin1String("D") ? today : now)) c.fore = BookOverdueColour();
        // A pda_flag loan gets the yellow background from column 0, unlike the history rows, which
        // start it at column 1.
        if (r.text(18, row) == QLatin1String("1")) c.back = BookPdaColour();
        return c;
    };
    // The count is not used; a failed select is reported inside BookFillGrid and leaves the grid
    // as it was.
    BookFillGrid(w, w->vsInfo, q, how);
}

// --------------------------------------------------------------- LendHistory

void subShowLendHistory(frmBookInfo* w) { FillHistory(w, false); }

// The backup loader adds the backup history below what vsInfo already holds and is registered
// apart from the tabs named by RegisterBookTabLoader.
void subShowLendHistoryBak(frmBookInfo* w) { FillHistory(w, true); }

// ----------------------------------------------------------------- register

void RegisterBookRecordTabLoaders() {
    // Each loader is keyed by the name of its tab in frmBookInfo's loader table.
    frmBookInfo::RegisterBookTabLoader(QStringLiteral("MarcInfo"), subShowMarcText);
    frmBookInfo::RegisterBookTabLoader(QStringLiteral("Simple"), subShowSimple);
    frmBookInfo::RegisterBookTabLoader(QStringLiteral("BaseInfo"), subShowBaseInfo);
    frmBookInfo::RegisterBookTabLoader(QStringLiteral("CallNoInfo"), subShowCallNoInfo);
    frmBookInfo::RegisterBookTabLoader(QStringLiteral("LendInfo"), subShowLendInfo);
    frmBookInfo::RegisterBookTabLoader(QStringLiteral("LendHistory"), subShowLendHistory);
    frmBookInfo::RegisterBookBackupLoader(subShowLendHistoryBak);
}
