// The demo library as `scripts/dev-db start DIR --demo` builds it: its rows
// keep the real data's rules, and the stacks walk the README describes gives
// what the README says on a fresh demo, whatever the day it is made.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "CommandRegistry.h"
#include "FulfilmentWindows.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "MainSettings.h"
#include "OraDatabase.h"
#include "basCodeTable.h"
#include "frmFind.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintingWindows.h"
#include "frmFlexPrint.h"
#include "msgbox.h"
#include "pdfwords.h"
#include "previewcapture.h"
#include "printedcells.h"
#include "testsupport.h"

class DemoWalks : public DatabaseSuite {
protected:
    static void SetUpTestSuite() {
        DatabaseSuite::SetUpTestSuite();
        LoadDemoLibrary(dbConnInfo());
        // The key the demo script gives the stacks' lending check.
        ExecSql(dbConnInfo(), QStringLiteral("delete from lt_server_para where para_code = 'LEND_CHECK_KEY';"
                                             "insert into lt_server_para (para_code, para_value) "
                                             "values ('LEND_CHECK_KEY', 'demo7key42')"));
    }

    void TearDown() override {
        delete find.data();
        ResetCommandRegistry();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // The fulfilment window as S001 opens it at the demo's workstation.
    frmFind* openFindAsDemoStacks() {
        home = std::make_unique<TempProgramFolder>();
        QFile ini(home->path() + QStringLiteral("/quorin.ini"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
        ini.write("[LIB-DATA]\r\nDSN=x\r\nLENDKEY=demo7key42\r\n");
        ini.close();
        ResetCommandRegistry();
        RegisterFulfilmentWindows();
        RegisterPrintingWindows();  // the print preview
        if (connectClient() != 0 || LIB_LoadBaseData() != 0 || LoadBaseCodes() != 0) return nullptr;
        g_strWorkerNo = QStringLiteral("S001");
        g_strComputerName = QStringLiteral("DEMO-PC");
        g_strLocation = sql("select location from loca_comp_lst where comp_name = 'DEMO-PC'");
        if (LIB_DB_SelectData(QStringLiteral("SELECT location_property FROM location_lst WHERE location=") +
                                  LIB_SqlQuote(g_strLocation),
                              g_varLocalProperty) < 0)
            return nullptr;
        find = qobject_cast<frmFind*>(LoadRegisteredWindow(QStringLiteral("frmFind"), nullptr));
        if (find) {
            find->resize(1000, 700);
            find->show();
            QApplication::processEvents();
        }
        return find;
    }

    // Scans a barcode as the worker does: typed, then Enter.
    static void scan(QLineEdit* box, const QString& barcode) {
        box->setText(barcode);
        QTest::keyClick(box, Qt::Key_Return);
    }

    QString borrowerOf(const QString& barcode) {
        return sql(QStringLiteral("select l.cert_id from lend_lst l join item i on i.prop_no = l.prop_no "
                                  "where i.bar_code = '%1'")
                       .arg(barcode));
    }

    std::unique_ptr<TempProgramFolder> home;
    QPointer<frmFind> find;
};

// A queue number belongs to one pending request of its queue (a title at a
// location): the fulfilment serves in that order and the lists sort by it.
TEST_F(DemoWalks, NoTwoPendingRequestsOfAQueueShareANumber) {
    ASSERT_NE(sql("select count(*) from relegate_lst where relegate_flag = '0'"), QStringLiteral("0"));
    EXPECT_EQ(PendingQueueTies(dbConnInfo()), QStringList());
}

// What the README's other walks start from: the held copies whose keep
// period has ended, the queue the reader window shows 周子安 third in, the
// request-management walk's queue of four, and no request yet for the title
// of the life-of-a-hold walk (its first requester becomes number 1).
TEST_F(DemoWalks, QueuesAndHeldCopiesTheReadmeNames) {
    const QString today = QStringLiteral("to_char(current_date, 'YYYY-MM-DD')");
    EXPECT_EQ(sql("select string_agg(prop_no, ',' order by prop_no) from relegate_arri_lst "
                  "where relegate_end_flag < '3' and relegate_keep_end_date < " + today),
              QStringLiteral("T000401,T000601,T000801,T210104"));
    const auto queue = [this](const QString& callNo) {
        return sql("select string_agg(r.cert_id || ':' || r.relegate_no, ',' order by r.relegate_no) from relegate_lst r "
                   "where r.relegate_flag = '0' and r.location = 'SK01' and r.call_no = '" + callNo + "'");
    };
    EXPECT_EQ(queue(QStringLiteral("F091.33/275")), QStringLiteral("R0061:1,R0062:2,R0060:3,R0063:4"));  // 国富论
    EXPECT_EQ(queue(sql("select call_no from item where bar_code = 'T002701'")),                      // 论语译注
              QStringLiteral("R0036:1,R0033:2,R0037:3,R0038:4"));
    EXPECT_EQ(queue(QStringLiteral("I242.43/135")), QString());  // 三国演义
}

// 书刊划到: T001001 passes over 刘洋 (an open violation) and is lent on hold
// to 张晓明; T001002 then serves 王芳. 书刊接收: T001001 is received at the
// pickup desk, and a second scan says the arrival record no longer waits.
TEST_F(DemoWalks, StacksWalkOfTheReadmeServesItsReaders) {
    frmFind* f = openFindAsDemoStacks();
    ASSERT_TRUE(f) << g_strErrDesc.toStdString();
    const QString queue = QStringLiteral(
        "select r.cert_id || ':' || r.relegate_no || ':' || r.relegate_flag from relegate_lst r "
        "join item i on i.call_no = r.call_no and i.location = r.location where i.bar_code = 'T001001' order by 1");
    EXPECT_EQ(rows(queue), QStringList({"R0001:2:0", "R0003:3:0", "R0006:1:0"}));

    f->subPressCommand(QStringLiteral("Find"));
    scan(f->txtFindBook, QStringLiteral("T001001"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(borrowerOf(QStringLiteral("T001001")), QStringLiteral("R0001"));
    scan(f->txtFindBook, QStringLiteral("T001002"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(borrowerOf(QStringLiteral("T001002")), QStringLiteral("R0003"));
    EXPECT_EQ(rows(queue), QStringList({"R0001:0:1", "R0003:0:1", "R0006:1:0"}));

    f->subPressCommand(QStringLiteral("Connect"));
    scan(f->txtConnectBook, QStringLiteral("T001001"));
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(sql("select a.relegate_end_flag || a.cert_id from relegate_arri_lst a join item i on i.prop_no = a.prop_no "
                  "where i.bar_code = 'T001001'"),
              QStringLiteral("2R0001"));
    scan(f->txtConnectBook, QStringLiteral("T001001"));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("委托到书记录不存在。")});
}

// 申请清单 of the demo printed on A4, upright and turned: every column of
// Chinese text (titles, authors, publishers, names, locations) holds at
// least two characters a line, in type no smaller than 7 pt; call numbers,
// cards, phone numbers and counts stay on one line, the shelves of a title
// break, if at all, only after their commas, and an e-mail address only
// after "@", ".", "/" or "-". Read
// back from the PDF word by word (pdftotext -bbox) in the box each text was
// drawn in. With QUORIN_SHOT_DIR set the PDFs are kept there.
TEST_F(DemoWalks, RequestListPrintsChineseTwoCharactersALine) {
    frmFind* f = openFindAsDemoStacks();
    ASSERT_TRUE(f) << g_strErrDesc.toStdString();
    f->subPressCommand(QStringLiteral("ApplyList"));
    for (QComboBox* c : {f->cmbApplyTeam, f->cmbApplyTeamII}) c->setCurrentIndex(c->count() - 1);
    f->cmbApplyTeamII_Click();
    f->cmbApplyLocation->setCurrentIndex(f->cmbApplyLocation->count() - 1);  // 所有馆藏地
    f->cmbApplyLocation_Click();
    f->cmdApplySearch->click();
    ASSERT_GT(f->spdApplyList->MaxRows(), 0) << boxes->texts().join('\n').toStdString();

    // Texts that must be read at one glance, and the addresses.
    const QStringList whole = {QStringLiteral("索书号"),   QStringLiteral("证件号"),   QStringLiteral("可借数量"),
                               QStringLiteral("在馆数量"), QStringLiteral("电话"),     QStringLiteral("移动电话"),
                               QStringLiteral("已借/最大")};
    const QString mail = QStringLiteral("邮箱");
    const QString shelves = QStringLiteral("密集库排架号");

    QTemporaryDir dir;
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString name = orientation == QPageLayout::Portrait ? QStringLiteral("requests-demo-portrait")
                                                                  : QStringLiteral("requests-demo-landscape");
        SCOPED_TRACE(name.toStdString());
        QVector<PrintedCell> cells;
        QStringList captions;
        PreviewCapture preview;
        preview.onShown([&](frmFlexPrint* p) {
            p->vpOrder->SetPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()));
            p->subAfterPageSetup();
            cells = PrintTableCells(p, dir.filePath(name + QStringLiteral(".pdf")));
            for (int c = 1; c < p->grdOrder->Cols(); ++c)
                if (!p->grdOrder->ColHidden(c)) captions << p->grdOrder->TextMatrix(0, c);
        });
        f->cmdApplyPrint->click();
        ASSERT_EQ(preview.count(), 1);
        ASSERT_EQ(captions.size(), 15) << captions.join(' ').toStdString();
        ASSERT_FALSE(cells.isEmpty());

        QHash<QString, bool> chineseColumn;  // its lines hold Chinese
        for (const PrintedCell& c : cells)
            if (!c.caption && IdeographCount(c.text) > 0) chineseColumn[c.column] = true;
        for (const QString& caption : captions)
            EXPECT_TRUE(whole.contains(caption) || caption == mail || caption == shelves || chineseColumn.value(caption))
                << caption.toStdString() << " is neither read whole nor Chinese";

        for (const PrintedCell& c : cells) {
            const std::string where = "page " + std::to_string(c.page) + ": \"" + c.text.toStdString() + "\" as " +
                                      c.lines.join('|').toStdString();
            EXPECT_EQ(c.lines.join(QString()), PdfPlainText(c.text)) << where;
            EXPECT_GE(c.type, 7 * 20) << where << " in type under 7 pt";
            const bool rowNumber = !captions.contains(c.column);
            if (!c.caption && c.column == shelves) {
                EXPECT_EQ(IdentifierFault(c), QString()) << where;  // its shelves after their commas at most
            } else if (!c.caption && (rowNumber || whole.contains(c.column))) {
                EXPECT_EQ(c.lines.size(), 1) << where;
            } else if (!c.caption && c.column == mail) {
                for (int i = 0; i + 1 < c.lines.size(); ++i)
                    EXPECT_TRUE(QStringLiteral("@./-").contains(c.lines[i].back())) << where;
            }
            // No line but a text's last holds a Chinese character alone (its
            // closing mark aside), and the column holds two of them.
            if (c.caption || chineseColumn.value(c.column)) {
                EXPECT_TRUE(ReadsAsChinese(c)) << where;
            }
        }
    }
}

// The README's scan on a demo of its own: every statement is one wait for
// the server, which grows under load, so the scan that passes 刘洋 over and
// lends to 张晓明 is held to 100 of them and two readings of the clock (as
// the scan begins, and under the queue's lock where the lending is written).
class DemoScanCost : public DemoWalks {};

TEST_F(DemoScanCost, TheReadmesScanSendsAtMostAHundredStatementsAndReadsTheClockTwice) {
    frmFind* f = openFindAsDemoStacks();
    ASSERT_TRUE(f) << g_strErrDesc.toStdString();
    f->subPressCommand(QStringLiteral("Find"));
    QStringList sent;
    g_objOraDatabase->WatchStatements(&sent);
    scan(f->txtFindBook, QStringLiteral("T001001"));
    g_objOraDatabase->WatchStatements(nullptr);
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join('\n').toStdString();
    EXPECT_EQ(borrowerOf(QStringLiteral("T001001")), QStringLiteral("R0001"));
    const QString all = sent.join(QLatin1Char('\n'));
    EXPECT_LE(sent.size(), 100) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("sys_getserverdate"), Qt::CaseInsensitive), 2) << all.toStdString();
    RecordProperty("statements", static_cast<int>(sent.size()));
}
