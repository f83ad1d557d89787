#pragma once
// The request and arrival lists of a benchmark database: the data, the
// client logged in on it with its fulfilment window shown, and a list's page
// opened as a worker has it before a click. For the benches that time what
// the worker waits for on those lists (the search, the print).
#include <libpq-fe.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#include "BenchDb.h"
#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MarcRecord.h"
#include "PlatformGrid.h"
#include "basBMFunc.h"
#include "basCodeTable.h"
#include "frmFind.h"
#include "gbk.h"

constexpr int kBenchTitles = 1000;

// The data: 1,000 titles (fewer for a shorter list) with two copies each
// (one of them lent), readers asking for titles in turn, and as many
// arrivals of those copies as requests, each title with a catalogue record;
// every request and arrival dated 2026-03-02. False (said on stderr) when a
// statement failed.
inline bool BenchFillRequests(const QString& conninfo, int rows) {
    const int titles = std::min(kBenchTitles, rows), readers = (rows + titles - 1) / titles;
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    PQsetClientEncoding(c, "UTF8");
    bool ok = BenchExec(c, "insert into location_lst (location, location_name, location_property, rele_flag) values"
                           " ('SK01', '总馆书库', '01', '1'), ('QT01', '总馆取书处', '01', '0');"
                           "insert into location_sort (location, oper_type, sequence) values ('SK01', '3', 1),"
                           " ('QT01', '3', 2);"
                           "insert into reader_type (redr_type_code, redr_type_name, max_lend_qty, code_use_flag)"
                           " values ('01', '教师', 10, '1')");
    ok = ok && BenchExec(c, QStringLiteral("insert into marc (marc_rec_no, m_title, m_author, m_publisher) select"
                                           " 'M' || g, '书名' || g, '作者' || (g % 97), '出版社' || (g % 13)"
                                           " from generate_series(1, %1) g;"
                                           "insert into call_no_lst (call_no, marc_rec_no) select 'TP' || g, 'M' || g"
                                           " from generate_series(1, %1) g;"
                                           "insert into item (prop_no, marc_rec_no, call_no, bar_code, location, cur_loca,"
                                           " book_stat_code, book_lend_flag) select 'P' || g || '-' || k, 'M' || g,"
                                           " 'TP' || g, 'B' || g || '-' || k, 'SK01', 'SK01', '41', (k % 2)::text"
                                           " from generate_series(1, %1) g, generate_series(1, 2) k;"
                                           "insert into indi_acct (prop_no, call_no, dis_location, book_stat_code,"
                                           " shelf_no) select prop_no, call_no, location, '41', 'A-' || right(prop_no, 1)"
                                           " from item")
                                .arg(titles));
    // The catalogue records the arrival list reads its titles from.
    QString records = QStringLiteral("insert into marc_data (marc_rec_no, data_serial, marc01) values ");
    for (int g = 1; g <= titles; ++g) {
        const QString no = QStringLiteral("M%1").arg(g);
        const QString iso = GbkToString(BM_BuildIso2709(
            QStringLiteral("00000nam0 2200000   450 "),
            {{QStringLiteral("001"), no},
             {QStringLiteral("200"), QStringLiteral("1 ") + QChar(kMarcSubfieldMark) + QStringLiteral("a书名%1").arg(g) +
                                         QChar(kMarcSubfieldMark) + QStringLiteral("f作者%1").arg(g % 97)},
             {QStringLiteral("210"), QStringLiteral("  ") + QChar(kMarcSubfieldMark) + QStringLiteral("c出版社%1").arg(g % 13)}}));
        records += (g > 1 ? QStringLiteral(",") : QString()) + QStringLiteral("('%1', 1, %2)").arg(no, LIB_SqlQuote(iso));
    }
    ok = ok && BenchExec(c, records);
    ok = ok && BenchExec(c, QStringLiteral("insert into reader (cert_id, redr_type_code, name, tele, mobile, email,"
                                           " volt_flag, debt_flag, redr_flag) select 'R' || g, '01', '读者' || g,"
                                           " '600' || g, '138' || g, 'r' || g || '@lib.cn', 0, 0, '1'"
                                           " from generate_series(1, %1) g;"
                                           "insert into reader_cert (redr_cert_id, cert_id, cert_flag)"
                                           " select 'K' || cert_id, cert_id, '1' from reader;"
                                           "insert into lend_lst (cert_id, prop_no) select 'R' || (g % %1 + 1),"
                                           " 'P' || g || '-1' from generate_series(1, %2) g")
                                .arg(readers)
                                .arg(titles));
    // Reader r asks for titles r, r+1, ... (wrapping); as many arrivals.
    ok = ok && BenchExec(c, QStringLiteral("insert into relegate_lst (cert_id, call_no, location, relegate_no,"
                                           " relegate_date, relegate_keep_days, relegate_end_date, relegate_location,"
                                           " wkr_no, relegate_flag) select 'R' || (n / %2 + 1),"
                                           " 'TP' || ((n / %2 + n % %2) % %2 + 1), 'SK01', n / %2 + 1,"
                                           " '2026-03-0209:00:00', 7, '2026-12-31', 'QT01', 'W001', '0'"
                                           " from generate_series(0, %1 - 1) n;"
                                           "insert into relegate_arri_lst (cert_id, prop_no, call_no, relegate_arri_date,"
                                           " relegate_keep_end_date, relegate_keep_days, relegate_location,"
                                           " relegate_find_location, relegate_end_flag) select cert_id,"
                                           " 'P' || substr(call_no, 3) || '-2', call_no, '2026-03-0209:00:00',"
                                           " case when relegate_no % 3 = 0 then '2026-03-01' else '2026-03-09' end, 7,"
                                           " 'QT01', 'SK01', '1' from relegate_lst")
                                .arg(rows)
                                .arg(titles));
    // Read once, as a library's tables have been long before a search: the
    // first reads after a bulk load write every page again (the rows' commit
    // marks), which no click of the window pays in use.
    ok = ok && BenchExec(c, "vacuum analyze");
    PQfinish(c);
    return ok;
}

// The grid's first screen painted, as QWidget::grab paints it, into a
// picture made once per grid, when its page is opened: the window's own
// screen buffer is made when it is shown, not at a click, so a buffer made
// at a click would count memory and time of the bench's own into the search.
// False when nothing could be painted.
inline bool BenchPaintScreen(PlatformGrid* grid) {
    static QHash<PlatformGrid*, QPixmap> screens;
    QPixmap& screen = screens[grid];
    const QSize size = grid->size() * grid->devicePixelRatio();
    if (screen.size() != size) {
        screen = QPixmap(size);
        screen.setDevicePixelRatio(grid->devicePixelRatio());
    }
    if (screen.isNull()) return false;
    screen.fill(Qt::transparent);
    grid->render(&screen);
    return true;
}

// The client logged in on the bench's database and its fulfilment window
// shown; nullptr (said on stderr) when it cannot be.
inline frmFind* BenchOpenClient(const QString& conninfo) {
    if (!BenchConnectClient(conninfo) || LIB_LoadBaseData() != 0 || LoadBaseCodes() != 0 ||
        BM_InitMarcIndexParams() != 0) {
        std::fprintf(stderr, "connect or load failed: %s\n", qPrintable(g_strErrDesc));
        return nullptr;
    }
    g_strWorkerNo = QStringLiteral("W001");
    g_strLocation = QStringLiteral("QT01");
    auto* f = qobject_cast<frmFind*>(LoadRegisteredWindow(QStringLiteral("frmFind"), nullptr));
    if (!f) {
        std::fprintf(stderr, "the fulfilment window is not registered\n");
        return nullptr;
    }
    f->resize(1000, 700);
    f->show();
    return f;
}

// The page of the request list (apply) or the arrival list, every request
// or arrival of the day chosen (the bench's day unless given).
inline void BenchOpenList(frmFind* f, bool apply, const QDate& day = QDate(2026, 3, 2)) {
    if (apply) {
        f->subPressCommand(QStringLiteral("ApplyList"));
        f->dtpApplyBegin->setDate(day);
        f->dtpApplyEnd->setDate(day);
        for (QComboBox* combo : {f->cmbApplyTeam, f->cmbApplyTeamII}) combo->setCurrentIndex(combo->count() - 1);
        f->cmbApplyTeamII_Click();
    } else {
        f->subPressCommand(QStringLiteral("FindList"));
        f->dtpFindBegin->setDate(day);
        f->dtpFindEnd->setDate(day);
        for (QComboBox* combo : {f->cmbFindTeam, f->cmbFindTeamII}) combo->setCurrentIndex(combo->count() - 1);
    }
    // The page on the screen before the click, as a worker has it: the
    // window painted once (its screen buffer made) and the grid's screen
    // picture with it. Otherwise the first click would pay for both.
    QElapsedTimer shown;
    shown.start();
    while (!(f->windowHandle() && f->windowHandle()->isExposed()) && shown.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    f->repaint();
    QApplication::processEvents();
    BenchPaintScreen(apply ? f->spdApplyList : f->spdFindList);
}
