// The pending-request list and the arrival list of the fulfilment window,
// and the prints of both lists and of the find page's list of copies lent on
// hold. Lists fill their grids in one pass (the rows are built first, then
// handed to the grid's model at once), since a busy stacks list runs into
// thousands of rows.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QRadioButton>
#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>

#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "MainSettings.h"
#include "PlatformGrid.h"
#include "PrintTable.h"
#include "SideBySide.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "frmFind.h"
#include "msgbox.h"
#include "settings.h"
#include "GridCaptions.h"

namespace {

const QString kNoRequests = QStringLiteral("没有任何委托申请数据。");
const QString kNoArrivals = QStringLiteral("没有任何委托到书数据。");

void showInfo(const QString& text) {
    PlatformMessageBox(MsgKind::Information, text, kProgramTitle, MsgButtons::Ok, kMsgOk);
}

bool isLastEntry(const QComboBox* combo) { return combo->currentIndex() == combo->count() - 1; }

// The names of the locations a long list shows, each looked up in the code
// table once for the whole list.
// A text of its own, not shared with the one it was copied from: lines built
// side by side each share their own copy, and no two of them count the users
// of the same string at once (they would wait on each other for it).
QString ownCopy(const QString& s) { return s.isEmpty() ? s : QString(s.constData(), s.size()); }

// Location names by code for the lines one part of a list builds.
class LocationNames {
public:
    QString operator()(const QString& code) {
        // Lines in a row mostly share their location: the last one first.
        if (m_hasLast && code == m_lastCode) return m_lastName;
        auto at = m_names.constFind(code);
        if (at == m_names.constEnd()) at = m_names.insert(code, ownCopy(GetLocationName(code)));
        m_hasLast = true;
        m_lastCode = code;
        m_lastName = at.value();
        return m_lastName;
    }

private:
    QHash<QString, QString> m_names;
    bool m_hasLast = false;
    QString m_lastCode, m_lastName;
};

// The texts each list shows beside its select's fields, kept in the rows of
// the select's result after the fields: the request list's two location
// names, its title's two copy counts, the reader's loans and the title's
// shelf numbers; the arrival list's two location names and the title.
constexpr int kApplyOwnTexts = 6;
constexpr int kFindOwnTexts = 3;

QString dateText(const QDateEdit* picker) { return picker->date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

QString frmFind::strGroupOf(const QComboBox* combo) const {
    if (combo->currentIndex() < 0 || isLastEntry(combo)) return QString();
    return m_varLocaGroup.text(0, combo->currentIndex() + 2);
}

int frmFind::intLoadApplyLocations(const QString& group) {
    QString sql = QStringLiteral(" SELECT location_lst.location,location_lst.location_name ") +
                  QStringLiteral(" FROM location_lst,location_sort ") + QStringLiteral(" WHERE location_sort.oper_type=") +
                  QStringLiteral("'3'") + QStringLiteral(" AND location_lst.location=location_sort.location ") +
                  QStringLiteral(" AND (location_lst.rele_flag='1' ") +
                  QStringLiteral(" OR location_lst.rele_trans_flag='1') ");
    if (!group.isEmpty()) sql += QStringLiteral(" AND location_lst.location_property=") + LIB_SqlQuote(group);
    sql += QStringLiteral(" ORDER BY location_sort.sequence");
    SelectResult locations;
    if (LIB_DB_SelectData(sql, locations, 0) < 0) {
        LIB_ShowDBError();
        return -1;
    }
    m_varApplyLocation = locations;
    cmbApplyLocation->clear();
    for (int k = 0; k < m_varApplyLocation.RecordCount(); ++k) cmbApplyLocation->addItem(m_varApplyLocation.text(1, k + 2));
    cmbApplyLocation->addItem(QStringLiteral("所有馆藏地"));
    cmbApplyLocation->setCurrentIndex(cmbApplyLocation->count() - 1);
    cmbApplyLocation_Click();
    return 0;
}

void frmFind::cmbApplyTeamII_Click() { intLoadApplyLocations(strGroupOf(cmbApplyTeamII)); }

void frmFind::cmbApplyLocation_Click() { spdApplyList->SetColHidden(8, !isLastEntry(cmbApplyLocation)); }

QString frmFind::strApplyListWhere() const {
    return QStringLiteral(" FROM relegate_lst,call_no_lst,reader,reader_type,marc ") + strApplyListConditions(true);
}

QString frmFind::strApplyListConditions(bool joins) const {
    QString sql =
        QStringLiteral(" WHERE substr(relegate_lst.relegate_date,1,10)>=") + LIB_SqlQuote(m_strApplyBegin) +
        QStringLiteral(" AND substr(relegate_lst.relegate_date,1,10)<=") + LIB_SqlQuote(m_strApplyEnd) +
        // Not ended by the server's today, read by the select itself.
        QStringLiteral(" AND relegate_lst.relegate_end_date>=(SELECT to_char(quorin_now(),'YYYY-MM-DD'))") +
        QStringLiteral(" AND relegate_lst.relegate_flag=") + QStringLiteral("'0'");
    if (joins)
        sql += QStringLiteral(" AND relegate_lst.call_no=call_no_lst.call_no ") +
               QStringLiteral(" AND relegate_lst.cert_id=reader.cert_id ") +
               QStringLiteral(" AND reader.redr_type_code=reader_type.redr_type_code ") +
               QStringLiteral(" AND call_no_lst.marc_rec_no=marc.marc_rec_no ");
    if (!isLastEntry(cmbApplyTeam))
        sql += QStringLiteral(" AND relegate_lst.relegate_location IN (SELECT location FROM location_lst ") +
               QStringLiteral(" WHERE location_property=") + LIB_SqlQuote(strGroupOf(cmbApplyTeam)) + QStringLiteral(")");
    if (!isLastEntry(cmbApplyTeamII))
        sql += QStringLiteral(" AND relegate_lst.location IN (SELECT location FROM location_lst ") +
               QStringLiteral(" WHERE location_property=") + LIB_SqlQuote(strGroupOf(cmbApplyTeamII)) + QStringLiteral(")");
    if (!isLastEntry(cmbApplyLocation) && cmbApplyLocation->currentIndex() >= 0)
        sql += QStringLiteral(" AND relegate_lst.location=") +
               LIB_SqlQuote(m_varApplyLocation.text(0, cmbApplyLocation->currentIndex() + 2));
    return sql;
}

QString frmFind::strApplyListSql() const {
    return QStringLiteral(" SELECT relegate_lst.call_no,marc.marc_rec_no,relegate_lst.relegate_location,") +
           QStringLiteral(" relegate_lst.cert_id,reader.name,relegate_lst.location,reader.tele,reader.mobile,reader_type.max_lend_qty,") +
           QStringLiteral(" marc.m_title,marc.m_author,marc.m_publisher,reader.email,relegate_lst.rele_send_addr,") +
           // The trailing blanks of the values the counts are keyed by (the
           // rows come without them): "ZZ9/1" and "ZZ9/1 " are two titles to
           // the server and each has counts of its own.
           QStringLiteral(" char_length(relegate_lst.call_no)-char_length(rtrim(relegate_lst.call_no,' ')) AS call_no_blanks,") +
           QStringLiteral(" char_length(relegate_lst.location)-char_length(rtrim(relegate_lst.location,' ')) AS location_blanks,") +
           QStringLiteral(" char_length(relegate_lst.cert_id)-char_length(rtrim(relegate_lst.cert_id,' ')) AS cert_id_blanks ") +
           strApplyListWhere() +
           QStringLiteral(" ORDER BY relegate_lst.call_no,relegate_lst.location,relegate_lst.relegate_no");
}

namespace {

// A value as stored, from its text as a select hands it over (trailing
// blanks cut) and the number of trailing blanks the select counted: the
// counts are keyed as the server compares, blanks included.
QString storedValue(const QString& text, double blanks) {
    const int n = static_cast<int>(blanks);
    return n > 0 ? text + QString(n, QLatin1Char(' ')) : text;
}

// A title at a location, as a key of the counts (stored values).
QString titleKey(const QString& callNo, const QString& location) { return callNo + QChar(0) + location; }

// The keys of a record of the list's select: its title's and its reader's.
QString listTitleKey(const SelectResult& list, int rec) {
    return titleKey(storedValue(list.text(0, rec), list.number(14, rec)),
                    storedValue(list.text(5, rec), list.number(15, rec)));
}
QString listReaderKey(const SelectResult& list, int rec) { return storedValue(list.text(3, rec), list.number(16, rec)); }

// The counts every row of the request list shows, read for all listed
// requests at once and sent with the list's own select, so that the worker
// waits for the server once: a busy stacks list runs to tens of thousands of
// requests, and three selects a row would keep the worker waiting for
// minutes. The counts are read for the requests the page's conditions give
// (`requests`: a select of relegate_lst), the list's own rows among them;
// each row then takes its title's and its reader's.
struct ApplyListCounts {
    QHash<QString, QPair<int, int>> copies;  // title key: lendable, of them on the shelf
    QHash<QString, QString> loans;           // reader: current loans
    QHash<QString, QString> shelves;         // title key: shelf numbers, comma-separated
};

// The counts of the requests, one select (the requests read once, into the
// titles and the readers they ask for): rows of kind "C", the copies of the
// requested titles at the requested locations that can be lent (stat 41)
// with whether each is on the shelf (call_no, location, book_lend_flag); rows
// of kind "L", the requesting readers' current loans (cert_id, count); rows
// of kind "S", the distinct shelf numbers of the requested titles' copies on
// the shelf (call_no, location, shelf_no), numbered in order (none last).
// Each row also counts the trailing blanks of its key values (a, b).
QString countsSql(const QString& requests) {
    return QStringLiteral("WITH requests AS MATERIALIZED (SELECT relegate_lst.call_no,relegate_lst.location,"
                          "relegate_lst.cert_id,GROUPING(relegate_lst.cert_id) AS title FROM relegate_lst") +
           requests +
           QStringLiteral(" GROUP BY GROUPING SETS ((relegate_lst.call_no,relegate_lst.location),(relegate_lst.cert_id))),"
                          " titles AS (SELECT call_no,location FROM requests WHERE title=1),"
                          " readers AS (SELECT cert_id FROM requests WHERE title=0)"
                          " SELECT kind,a,b,c,n,char_length(a)-char_length(rtrim(a,' ')) AS a_blanks,"
                          "char_length(b)-char_length(rtrim(b,' ')) AS b_blanks FROM ("
                          " SELECT 'C' AS kind,call_no AS a,location AS b,book_lend_flag AS c,0 AS n FROM item"
                          " WHERE book_stat_code='41' AND (call_no,location) IN (SELECT call_no,location FROM titles)"
                          " UNION ALL"
                          " SELECT 'L',cert_id,CAST(count(*) AS varchar),NULL,0 FROM lend_lst"
                          " WHERE cert_id IN (SELECT cert_id FROM readers) GROUP BY cert_id"
                          " UNION ALL"
                          " SELECT 'S',call_no,dis_location,shelf_no,row_number() OVER (ORDER BY call_no,dis_location,shelf_no)"
                          " FROM (SELECT DISTINCT indi_acct.call_no,indi_acct.dis_location,indi_acct.shelf_no"
                          " FROM indi_acct JOIN item ON item.prop_no=indi_acct.prop_no"
                          " WHERE indi_acct.book_stat_code='41' AND item.book_lend_flag='0'"
                          " AND (indi_acct.call_no,indi_acct.dis_location) IN (SELECT call_no,location FROM titles)) shelves"
                          ") counts ORDER BY 1,5");
}

// The counts from their select's rows, for the titles of the list.
ApplyListCounts applyListCounts(const SelectResult& list, const SelectResult& rows) {
    QSet<QString> titles;
    for (int rec = 2; rec < list.RecordCount() + 2; ++rec) titles.insert(listTitleKey(list, rec));
    ApplyListCounts counts;
    for (int rec = 2; rec < rows.RecordCount() + 2; ++rec) {
        const QString kind = rows.text(0, rec);
        const QString a = storedValue(rows.text(1, rec), rows.number(5, rec));
        if (kind == QLatin1String("L")) {
            counts.loans.insert(a, rows.text(2, rec));
            continue;
        }
        const QString key = titleKey(a, storedValue(rows.text(2, rec), rows.number(6, rec)));
        if (!titles.contains(key)) continue;  // a request the list does not show
        if (kind == QLatin1String("C")) {
            QPair<int, int>& c = counts.copies[key];
            ++c.first;
            if (rows.text(3, rec) == QLatin1String("0")) ++c.second;
        } else {
            QString& shelf = counts.shelves[key];
            if (!shelf.isNull()) shelf += QLatin1Char(',');
            shelf += rows.text(3, rec);
            if (shelf.isNull()) shelf = QLatin1String("");
        }
    }
    return counts;
}

}  // namespace

void frmFind::cmdApplySearch_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_strApplyBegin = dateText(dtpApplyBegin);
    m_strApplyEnd = dateText(dtpApplyEnd);
    // The old list goes before the new one is read: a big library's list
    // held while the next is built would double what the search needs. It
    // goes while the server works on the new one.
    const auto dropOld = [this] {
        spdApplyList->SetMaxRows(0);
        m_varApplyList = SelectResult();
    };
    QVector<SelectResult> read;
    if (LIB_DB_SelectAll({strApplyListSql(), countsSql(strApplyListConditions(false))}, read, {kApplyOwnTexts},
                         dropOld) < 0) {
        QApplication::restoreOverrideCursor();
        LIB_ShowDBError();
        return;
    }
    m_varApplyList = std::move(read[0]);
    const ApplyListCounts counts = applyListCounts(m_varApplyList, read[1]);
    read[1] = SelectResult();
    const int count = m_varApplyList.RecordCount();
    if (count == 0) {
        spdApplyList->SetMaxRows(0);
        QApplication::restoreOverrideCursor();
        showInfo(kNoRequests);
        return;
    }
    const QString none = QStringLiteral("0");
    // The list shows the select's rows as they stand, each row's list taking
    // the texts the select does not give (location names, counts) after its
    // fields. Each line depends only on its own row: long lists are built in
    // ranges side by side. The list runs in title order: the counts of a
    // title are looked up once for its rows.
    const SelectResult& list = m_varApplyList;
    QStringList* lines = m_varApplyList.TextRows().data();
    // The list's own texts start after the fields (and the spare column).
    const int at = list.FieldCount() + 1;
    ForRangesSideBySide(count, 17, [&](int from, int to) {
        LocationNames locationName;
        QString lastTitle;
        QPair<QString, QString> copies;
        QString shelves;
        // A reader's "loans/most" is one text for all the reader's rows.
        QHash<QString, QString> loansOf;
        for (int i = from; i < to; ++i) {
            const int rec = i + 2;
            const QString title = listTitleKey(list, rec);
            if (i == from || title != lastTitle) {
                lastTitle = title;
                const QPair<int, int> c = counts.copies.value(title, {0, 0});
                copies = {QString::number(c.first), QString::number(c.second)};
                shelves = counts.shelves.value(title, QLatin1String(""));
            }
            const QString reader = listReaderKey(list, rec);
            auto known = loansOf.constFind(reader);
            if (known == loansOf.constEnd())
                known = loansOf.insert(reader, counts.loans.value(reader, none) + QStringLiteral("/") + list.text(8, rec));
            lines[rec] << locationName(list.text(2, rec)) << locationName(list.text(5, rec)) << copies.first
                       << copies.second << known.value() << shelves;
        }
    });
    spdApplyList->SetRedraw(false);
    // Where each column of the list reads its row.
    spdApplyList->SetSharedTable(m_varApplyList.TextRows(),
                                 {-1, 0, 9, 10, 11, at, 3, 4, at + 1, at + 2, at + 3, 6, 7, 12, at + 4, at + 5, 13}, 2,
                                 count);
    // Call numbers, dates and phone numbers are shown whole.
    KeepCellsWhole(spdApplyList);
    spdApplyList->SetRedraw(true);
    QApplication::restoreOverrideCursor();
}

void frmFind::cmdApplyPrint_Click() {
    if (spdApplyList->MaxRows() == 0) {
        showInfo(kNoRequests);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool all = isLastEntry(cmbApplyLocation);
    QStringList captions{QStringLiteral("索书号"), QStringLiteral("题名"),     QStringLiteral("责任者"),
                         QStringLiteral("出版社"), QStringLiteral("委托馆藏地"), QStringLiteral("证件号"),
                         QStringLiteral("姓名")};
    QVector<int> cols{1, 2, 3, 4, 5, 6, 7};
    if (all) {
        captions << QStringLiteral("馆藏地");
        cols << 8;
    }
    captions << QStringLiteral("可借数量") << QStringLiteral("在馆数量") << QStringLiteral("电话")
             << QStringLiteral("移动电话") << QStringLiteral("邮箱") << QStringLiteral("已借/最大")
             << QStringLiteral("密集库排架号");
    cols << 9 << 10 << 11 << 12 << 13 << 14 << 15;
    // The record number is the select's field 1, in the lines the list shows.
    FillPrintTableFromGrid(spdApplyList, captions, cols, [this](int r) { return m_varApplyList.text(1, r + 1); }, 1);
    const QString app = QStringLiteral("委托申请清单");
    FlexPrintShowList(this, app,
                {app, QStringLiteral("申请起始日期：") + m_strApplyBegin, QStringLiteral("申请截止日期：") + m_strApplyEnd,
                 QStringLiteral("委托馆藏组：") + cmbApplyTeam->currentText(),
                 QStringLiteral("馆藏地：") + cmbApplyLocation->currentText(),
                 QStringLiteral("总计：%1册").arg(g_lngPrintRows), FlexPrintClosingLine()});
    QApplication::restoreOverrideCursor();
}

QString frmFind::strFindListSql() const {
    return QStringLiteral(" SELECT relegate_arri_lst.call_no,item.location,relegate_arri_lst.prop_no,item.marc_rec_no,") +
           QStringLiteral(" relegate_arri_lst.relegate_location,relegate_arri_lst.cert_id,reader.name,") +
           QStringLiteral(" relegate_arri_lst.relegate_arri_date,relegate_arri_lst.relegate_keep_end_date,") +
           QStringLiteral(" reader_cert.redr_cert_id,reader.tele,reader.mobile,relegate_arri_lst.relegate_keep_days,") +
           QStringLiteral(" relegate_arri_lst.rele_send_addr,") +
           // The server's date, read by the select itself (the same for every row).
           QStringLiteral(" (SELECT to_char(quorin_now(),'YYYY-MM-DD')) AS server_today ") + strFindListWhere() +
           QStringLiteral(" ORDER BY relegate_arri_lst.call_no");
}

QString frmFind::strFindListWhere() const {
    QString sql =
        QStringLiteral(" FROM relegate_arri_lst,item,reader,reader_cert ") +
        QStringLiteral(" WHERE substr(relegate_arri_lst.relegate_arri_date,1,10)>=") + LIB_SqlQuote(m_strFindBegin) +
        QStringLiteral(" AND substr(relegate_arri_lst.relegate_arri_date,1,10)<=") + LIB_SqlQuote(m_strFindEnd) +
        QStringLiteral(" AND reader_cert.cert_flag='1' ") +
        QStringLiteral(" AND relegate_arri_lst.prop_no=item.prop_no ") +
        QStringLiteral(" AND relegate_arri_lst.cert_id=reader.cert_id ") +
        QStringLiteral(" AND reader.cert_id=reader_cert.cert_id ");
    if (optType[1]->isChecked())
        sql += QStringLiteral(" AND relegate_arri_lst.relegate_end_flag=") + QStringLiteral("'2'");
    else if (optType[2]->isChecked())
        sql += QStringLiteral(" AND relegate_arri_lst.relegate_end_flag=") + QStringLiteral("'1'");
    else
        sql += QStringLiteral(" AND relegate_arri_lst.relegate_end_flag<") + QStringLiteral("'3'");
    if (!isLastEntry(cmbFindTeam))
        sql += QStringLiteral(" AND relegate_arri_lst.relegate_location IN (SELECT location FROM location_lst ") +
               QStringLiteral(" WHERE location_lst.location_property=") + LIB_SqlQuote(strGroupOf(cmbFindTeam)) +
               QStringLiteral(")");
    if (!isLastEntry(cmbFindTeamII))
        sql += QStringLiteral(" AND relegate_arri_lst.relegate_find_location IN (SELECT location FROM location_lst "
                              "WHERE location_property=") +
               LIB_SqlQuote(strGroupOf(cmbFindTeamII)) + QStringLiteral(")");
    if (chkSend->isChecked()) sql += QStringLiteral(" AND relegate_arri_lst.rele_send_addr IS NOT NULL ");
    return sql;
}

void frmFind::cmdFindSearch_Click() {
    if (LIB_GetSysPara(40).toBool() && strGroupOf(cmbFindTeam) != g_varLocalProperty.text(0, 2)) {
        LIB_ShowMsg(QStringLiteral("E本地不是该书的接收地。"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_strFindBegin = dateText(dtpFindBegin);
    m_strFindEnd = dateText(dtpFindEnd);
    // The old list goes before the new one is read (see the request list).
    const auto dropOld = [this] {
        spdFindList->SetMaxRows(0);
        m_varFindList = SelectResult();
    };
    // Through the select routine that keeps the server's plan of a list
    // searched again.
    QVector<SelectResult> read;
    if (LIB_DB_SelectAll({strFindListSql()}, read, {kFindOwnTexts}, dropOld) < 0) {
        QApplication::restoreOverrideCursor();
        LIB_ShowDBError();
        return;
    }
    m_varFindList = std::move(read[0]);
    read.clear();
    const int count = m_varFindList.RecordCount();
    if (count == 0) {
        spdFindList->SetMaxRows(0);
        QApplication::restoreOverrideCursor();
        showInfo(kNoArrivals);
        return;
    }
    const QString today = m_varFindList.text(14, 2);
    // The title comes from the bibliographic record. The records of every
    // listed copy are read together, not one per line; the shared current
    // record ends up holding the last line's, as a read per line leaves it.
    // The lines of a title mostly follow one another: a number repeated on
    // the next line is not listed again (the reading takes each once anyway).
    QStringList numbers;
    for (int i = 0; i < count; ++i) {
        const QString& no = m_varFindList.text(3, i + 2);
        if (numbers.isEmpty() || numbers.constLast() != no) numbers << no;
    }
    const QString lastNo = numbers.constLast();
    QHash<QString, QString> titles;
    MarcRecord last;
    BM_ReadMarcs(numbers, [&](const QString& marcRecNo, const MarcRecord& rec) {
        titles.insert(marcRecNo, BM_GetMarcItem(rec, 0));
        if (marcRecNo == lastNo) last = rec;
    });
    // The list shows the select's rows as they stand, each row's list taking
    // the texts the select does not give (location names, the title) after
    // its fields. Each line depends only on its own row: long lists are built
    // in ranges side by side.
    QVector<char> late(count, 0);
    char* lateAt = late.data();
    const SelectResult& list = m_varFindList;
    QStringList* lines = m_varFindList.TextRows().data();
    // The list's own texts start after the fields (and the spare column).
    const int at = list.FieldCount() + 1;
    ForRangesSideBySide(count, 16, [&](int from, int to) {
        LocationNames locationName;
        QString lastNo, lastTitle;  // the lines of a title mostly follow one another
        for (int i = from; i < to; ++i) {
            const int rec = i + 2;
            const QString marcRecNo = list.text(3, rec);
            if (i == from || marcRecNo != lastNo) {
                lastNo = marcRecNo;
                lastTitle = ownCopy(std::as_const(titles).value(marcRecNo));
            }
            lines[rec] << locationName(list.text(1, rec)) << lastTitle << locationName(list.text(4, rec));
            lateAt[i] = today > list.text(8, rec);
        }
    });
    g_udtCurMarc = last;
    spdFindList->SetRedraw(false);
    spdFindList->SetSharedTable(m_varFindList.TextRows(), {-1, 0, at, 2, at + 1, at + 2, 5, 6, 7, 8, 9, 10, 11, 3, 12, 13},
                                2, count);
    KeepCellsWhole(spdFindList);
    // The keep period has ended: the whole row in red (&H000000FF), the late
    // rows that follow one another in one go.
    for (int i = 0; i < count;) {
        if (!late[i]) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && late[end]) ++end;
        spdFindList->SetRangeForeColor(i + 1, 1, end, spdFindList->MaxCols(), QColor(Qt::red));
        i = end;
    }
    spdFindList->SetRedraw(true);
    QApplication::restoreOverrideCursor();
}

void frmFind::cmdFindPrint_Click() {
    if (spdFindList->MaxRows() == 0) {
        showInfo(kNoArrivals);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList captions{QStringLiteral("索书号"),   QStringLiteral("馆藏地"),     QStringLiteral("财产号"),
                               QStringLiteral("题名"),     QStringLiteral("委托馆藏地"), QStringLiteral("证件号"),
                               QStringLiteral("姓名"),     QStringLiteral("到书日期"),   QStringLiteral("到书保留截至日期"),
                               QStringLiteral("读者条码号"), QStringLiteral("电话"),       QStringLiteral("移动电话"),
                               QStringLiteral("送书地")};
    FillPrintTableFromGrid(spdFindList, captions, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15},
                   [this](int r) { return m_varFindList.text(3, r + 1); }, 3);
    const QString app = optType[1]->isChecked()   ? QStringLiteral("委托到书清单(已接收)")
                        : optType[2]->isChecked() ? QStringLiteral("委托到书清单(未接收)")
                                                  : QStringLiteral("委托到书清单(全部)");
    FlexPrintShowList(this, app,
                {app, QStringLiteral("到书起始日期：") + m_strFindBegin, QStringLiteral("到书截止日期：") + m_strFindEnd,
                 QStringLiteral("委托馆藏组：") + cmbFindTeam->currentText(), QString(),
                 QStringLiteral("总计：%1册").arg(g_lngPrintRows), FlexPrintClosingLine()});
    QApplication::restoreOverrideCursor();
}

int frmFind::intPrintFindBook() {
    if (spdFind->MaxRows() == 0) {
        showInfo(QStringLiteral("没有任何书刊划到数据。"));
        return 0;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QStringList captions{QStringLiteral("索书号"), QStringLiteral("馆藏地"),     QStringLiteral("财产号"),
                               QStringLiteral("题名"),   QStringLiteral("委托馆藏地"), QStringLiteral("证件号"),
                               QStringLiteral("姓名"),   QStringLiteral("到书日期"),   QStringLiteral("到书保留截至日期")};
    FillPrintTableFromGrid(spdFind, captions, {1, 2, 3, 4, 5, 6, 7, 8, 9},
                   [this](int r) { return spdFind->GetText(COL_FIND_MARC, r); });
    const QString app = QStringLiteral("书刊划到清单");
    FlexPrintShowList(this, app,
                {app, QStringLiteral("总计：%1册").arg(g_lngPrintRows),
                 QStringLiteral("制表日期：") + LIB_GetSysValue(1).toString(),
                 QStringLiteral("经手人：") + LIB_GetSysValue(4).toString(), QString(), QString(), QString()});
    QApplication::restoreOverrideCursor();
    return 0;
}
