// Notices and receipts built from notice rows: every kind group's built-in
// layout against the server's library name and date, the computed values,
// the site's template files, and the notice grid the preview shows.
#include <QDir>

#include "LibError.h"
#include "NoticeFixture.h"
#include "NoticeSlips.h"

namespace {

// Every slip line ends with CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// Slips indent with plain blanks.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
// A body line: 8 blanks, label, value.
QString L(const QString& label, const QString& value = QString()) { return blanks(8) + label + value; }

// A built-in layout as the receipts print it.
QString frame(const QString& title, int emptyAfterTitle, const QStringList& body, bool emptyBeforeFooter,
              const QString& footer) {
    // The layout starts with an empty line and the title indented by 20 blanks, then
    // emptyAfterTitle empty lines and the body. The library name, the footer value and the server
    // date follow, each indented by 26 blanks, then one empty line. Every line, the last included,
    // ends with CR LF.
    QStringList lines{QString(), blanks(20) + title};
    for (int i = 0; i < emptyAfterTitle; ++i) lines << QString();
    lines << body;
    if (emptyBeforeFooter) lines << QString();
    lines << blanks(26) + kLibrary << blanks(26) + footer << blanks(26) + kServerDate << QString();
    return lines.join(kCrLf) + kCrLf;
}

// Columns 1..n holding "v1".."vn", some replaced.
QMap<int, QString> values(int n, const QMap<int, QString>& replaced = {}) {
    QMap<int, QString> v;
    for (int c = 1; c <= n; ++c) v[c] = QStringLiteral("v%1").arg(c);
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) v[it.key()] = it.value();
    return v;
}

// One row of a kind: its kind text goes in column lastCol, its cells in the columns below it, and
// expected is the whole built-in slip.
struct GroupCase {
    const char* kind;
    int lastCol;
    QMap<int, QString> row;
    QString expected;
};

QVector<GroupCase> groupCases() {
    // Recall layout: unit from column 9, name from 1, certificate from 11, card barcode from 16,
    // then the book from columns 2 to 5 and the two dates from 6 and 7.
    const QStringList recallBody = {
        L(QStringLiteral("【单    位】："), QStringLiteral("v9")), L(QStringLiteral("【姓    名】："), QStringLiteral("v1")),
        L(QStringLiteral("【证 件 号】："), QStringLiteral("v11")), L(QStringLiteral("【读者条码】："), QStringLiteral("v16")),
        QString(), L(QStringLiteral("您所借阅的书刊：")), QString(),
        L(QStringLiteral("【索 书 号】："), QStringLiteral("v2")), L(QStringLiteral("【条 码 号】："), QStringLiteral("v3")),
        L(QStringLiteral("【题    名】："), QStringLiteral("v4")), L(QStringLiteral("【责 任 者】："), QStringLiteral("v5")),
        L(QStringLiteral("【原还书日期】："), QStringLiteral("v6")), L(QStringLiteral("【要求还书日期】："), QStringLiteral("v7")),
        QString(), L(QStringLiteral("请在指定还书日期前将图书归还本馆！"))};
    // Reminder layout: like the recall layout, with unit from column 8, certificate from 10,
    // barcode from 15, and a single due date from 6.
    const QStringList remindBody = {
        L(QStringLiteral("【单    位】："), QStringLiteral("v8")), L(QStringLiteral("【姓    名】："), QStringLiteral("v1")),
        L(QStringLiteral("【证 件 号】："), QStringLiteral("v10")), L(QStringLiteral("【读者条码】："), QStringLiteral("v15")),
        QString(), L(QStringLiteral("您所借阅的书刊：")), QString(),
        L(QStringLiteral("【索 书 号】："), QStringLiteral("v2")), L(QStringLiteral("【条 码 号】："), QStringLiteral("v3")),
        L(QStringLiteral("【题    名】："), QStringLiteral("v4")), L(QStringLiteral("【责 任 者】："), QStringLiteral("v5")),
        L(QStringLiteral("【应还书日期】："), QStringLiteral("v6")), QString(), L(QStringLiteral("请尽快将图书归还本馆！"))};
    // Lend and Ret share this body and differ only in the sentence line. Unit, name and
    // certificate come from columns 1 to 3, then the book and both dates from 4 to 9.
    auto lendBody = [](const QString& sentence) {
        return QStringList{
            L(QStringLiteral("【单    位】："), QStringLiteral("v1")), L(QStringLiteral("【姓    名】："), QStringLiteral("v2")),
            L(QStringLiteral("【证 件 号】："), QStringLiteral("v3")), QString(), L(sentence), QString(),
            L(QStringLiteral("【索 书 号】："), QStringLiteral("v4")), L(QStringLiteral("【条 码 号】："), QStringLiteral("v5")),
            L(QStringLiteral("【题    名】："), QStringLiteral("v6")), L(QStringLiteral("【责 任 者】："), QStringLiteral("v7")),
            L(QStringLiteral("【借阅日期】："), QStringLiteral("v8")), L(QStringLiteral("【应还日期】："), QStringLiteral("v9"))};
    };
    // All four recall kinds use the recall layout with their footer from column 8. In Ret, "12天"
    // in column 11 prints as 12. In money, 20 minus 5.5 prints as 14.50. In print, 20元 with an
    // empty column 6 prints as 20.00. In reg, 30 prints as 30.00. For the lower-case kind, way
    // code 2 gives its way line, −118.50 prints as 118.5, and the detail line lists columns 19,
    // 16, 17 and 20 as they stand.
    return {
        {"RedrAsback", 17, values(16), frame(QStringLiteral("催还通知单"), 1, recallBody, true, QStringLiteral("v8"))},
        {"BookAsback", 17, values(16), frame(QStringLiteral("催还通知单"), 1, recallBody, true, QStringLiteral("v8"))},
        {"PregAsback", 17, values(16), frame(QStringLiteral("催还通知单"), 1, recallBody, true, QStringLiteral("v8"))},
        {"StopAsback", 17, values(16), frame(QStringLiteral("催还通知单"), 1, recallBody, true, QStringLiteral("v8"))},
        // The reminder reads the certificate number from column 10, not 11.
        {"OverAsback", 16, values(15), frame(QStringLiteral("催还通知单"), 2, remindBody, true, QStringLiteral("v7"))},
        {"RetAsback", 16, values(15), frame(QStringLiteral("到期提醒通知单"), 2, remindBody, true, QStringLiteral("v7"))},
        {"Volt", 17, values(16),
         frame(QStringLiteral("违章处理单"), 2,
               {L(QStringLiteral("【姓    名】："), QStringLiteral("v12")), L(QStringLiteral("【证 件 号】："), QStringLiteral("v13")),
                L(QStringLiteral("【读者条码】："), QStringLiteral("v16")), L(QStringLiteral("【违章类型】："), QStringLiteral("v7")),
                L(QStringLiteral("【实交款额】："), QStringLiteral("v11")), L(QStringLiteral("【票 据 号】："), QStringLiteral("v14")),
                L(QStringLiteral("【明    细】："), QStringLiteral("v10"))},
               true, QStringLiteral("v15"))},
        {"Lend", 12, values(11),
         frame(QStringLiteral("读者借阅单"), 1,
               lendBody(QStringLiteral("您所借阅的书刊：")) << L(QStringLiteral("【附    件】："), QStringLiteral("v10")), true,
               QStringLiteral("v11"))},
        {"Ret", 14, values(13, {{11, QStringLiteral("12天")}}),
         frame(QStringLiteral("读者还书单"), 1,
               lendBody(QStringLiteral("您所归还的书刊："))
                   << L(QStringLiteral("【还书日期】："), QStringLiteral("v10")) << L(QStringLiteral("【超期天数】："), QStringLiteral("12"))
                   << L(QStringLiteral("【附    件】："), QStringLiteral("v12")),
               true, QStringLiteral("v13"))},
        {"money", 13, values(12, {{5, QStringLiteral("20")}, {6, QStringLiteral("5.5")}}),
         frame(QStringLiteral("读者交款单"), 1,
               {L(QStringLiteral("【单    位】："), QStringLiteral("v3")), L(QStringLiteral("【姓    名】："), QStringLiteral("v2")),
                L(QStringLiteral("【证 件 号】："), QStringLiteral("v1")), L(QStringLiteral("【读者条码】："), QStringLiteral("v12")),
                QString(), L(QStringLiteral("【交款项目】："), QStringLiteral("v10")),
                L(QStringLiteral("【金    额】："), QStringLiteral("14.50")), L(QStringLiteral("【交款时间】："), QStringLiteral("v7")),
                L(QStringLiteral("【交款方式】："), QStringLiteral("v4")), L(QStringLiteral("【票 据 号】："), QStringLiteral("v8")),
                L(QStringLiteral("【说    明】："), QStringLiteral("v11"))},
               true, QStringLiteral("v9"))},
        {"print", 12, values(11, {{5, QStringLiteral("20元")}, {6, QString()}}),
         frame(QStringLiteral("读者交款单"), 1,
               {L(QStringLiteral("【姓    名】："), QStringLiteral("v2")), L(QStringLiteral("【证 件 号】："), QStringLiteral("v1")),
                L(QStringLiteral("【读者条码】："), QStringLiteral("v11")), QString(),
                L(QStringLiteral("【交款项目】："), QStringLiteral("v4")), L(QStringLiteral("【金    额】："), QStringLiteral("20.00")),
                L(QStringLiteral("【交款时间】："), QStringLiteral("v3")), L(QStringLiteral("【交款方式】："), QStringLiteral("v7")),
                L(QStringLiteral("【票 据 号】："), QStringLiteral("v8"))},
               true, QStringLiteral("v9"))},
        // "reg": no empty line between the last body line and the library.
        {"reg", 9, values(8, {{4, QStringLiteral("30")}}),
         frame(QStringLiteral("读者交款单"), 1,
               {L(QStringLiteral("【单    位】："), QStringLiteral("v3")), L(QStringLiteral("【姓    名】："), QStringLiteral("v2")),
                L(QStringLiteral("【证 件 号】："), QStringLiteral("v1")), L(QStringLiteral("【读者条码】："), QStringLiteral("v8")),
                QString(), L(QStringLiteral("【交款项目】："), QStringLiteral("v7")),
                L(QStringLiteral("【金    额】："), QStringLiteral("30.00")), L(QStringLiteral("【交款时间】："), QStringLiteral("v5"))},
               false, QStringLiteral("v6"))},
        // A kind that is no code (ExceedFine in lower case) gives loss
        // compensation receipts.
        {"exceedfine", 22, values(21, {{14, QStringLiteral("2")}, {18, QStringLiteral("-118.50")}}),
         frame(QStringLiteral("遗失赔偿单"), 2,
               {L(QStringLiteral("【方    式】："), QStringLiteral("赔款")), QString(),
                L(QStringLiteral("【题    名】："), QStringLiteral("v1")), L(QStringLiteral("【责 任 者】："), QStringLiteral("v2")),
                L(QStringLiteral("【出 版 社】："), QStringLiteral("v3")), L(QStringLiteral("【出 版 年】："), QStringLiteral("v4")),
                L(QStringLiteral("【馆 藏 地】："), QStringLiteral("v5")), L(QStringLiteral("【索 书 号】："), QStringLiteral("v6")),
                L(QStringLiteral("【财 产 号】："), QStringLiteral("v7")), L(QStringLiteral("【条 码 号】："), QStringLiteral("v8")),
                QString(), L(QStringLiteral("【姓    名】："), QStringLiteral("v9")),
                L(QStringLiteral("【证 件 号】："), QStringLiteral("v10")), L(QStringLiteral("【读者条码】："), QStringLiteral("v21")),
                L(QStringLiteral("【总    额】："), QStringLiteral("118.5")),
                L(QStringLiteral("【赔偿额 + 加工费1 + 加工费2 + 超期额】："), QStringLiteral("v19 + v16 + v17 + v20")),
                L(QStringLiteral("【票 据 号】："), QStringLiteral("v15")), L(QStringLiteral("【备    注】："), QStringLiteral("v13"))},
               true, QStringLiteral("v11"))},
    };
}

}  // namespace

class NoticeSlips : public NoticeSuite {
protected:
    // Fine receipts of copies P1, P2 ... with titles 书1, 书2 ...
    static PrintTable fineReceipts(int n) {
        QVector<QMap<int, QString>> lines;
        for (int i = 1; i <= n; ++i) lines << FineReceiptLine(QStringLiteral("P%1").arg(i), QStringLiteral("书%1").arg(i));
        // Column 17 holds the fine window's kind for every line.
        return noticeRows(QStringLiteral("ExceedFine"), 17, lines);
    }
};

// The fine window's receipt without LT_ExceedFine.ini, written out whole.
TEST_F(NoticeSlips, ExceedFineBuiltInByteForByte) {
    // Each value comes from the fixture's receipt line. The amount due is column 7 as written
    // (1.50), the amount paid is column 11 as written (1.5), and the footer carries column 15 and
    // the fixed server date.
    const PrintTable t = noticeRows(QStringLiteral("ExceedFine"), 17, {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("红楼梦"))});
    const QString expected = QStringLiteral(
        "\r\n"
        "                    超期违约金交款单\r\n"
        "\r\n"
        "\r\n"
        "        【题    名】：红楼梦\r\n"
        "        【财 产 号】：P1\r\n"
        "        【馆 藏 地】：中文书库\r\n"
        "        【借书日期】：2026-10-01\r\n"
        "        【应还日期】：2026-10-31\r\n"
        "        【还书日期】：2026-11-20\r\n"
        "\r\n"
        "        【姓    名】：张三\r\n"
        "        【证 件 号】：R0001\r\n"
        "        【读者条码】：C0001\r\n"
        "        【应交款额】：1.50\r\n"
        "        【实交款额】：1.5\r\n"
        "        【票 据 号】：B001\r\n"
        "        【明    细】：超期20天\r\n"
        "\r\n"
        "                          城南图书馆\r\n"
        "                          W07\r\n"
        "                          2026-12-12\r\n"
        "\r\n");
    EXPECT_EQ(MakeSlip(SlipGroup::ExceedFine, t, 1), expected);
    EXPECT_EQ(GbkFromString(MakeSlip(SlipGroup::ExceedFine, t, 1)), GbkFromString(expected));
    // Without a template file, the template function gives an empty string. MakeSlip then falls
    // back to the built-in layout above.
    EXPECT_EQ(strExceedFineSlip(t, 1), QString()) << "no template file";
}

TEST_F(NoticeSlips, EveryKindGroupHasItsBuiltInLayout) {
    for (const GroupCase& c : groupCases()) {
        SCOPED_TRACE(c.kind);
        const PrintTable t = noticeRows(QString::fromLatin1(c.kind), c.lastCol, {c.row});
        // subMakeSlips writes every slip into g_varPrintData and returns only the rows it could
        // not build. An empty result means every row was built.
        const QVector<SlipFailure> failures = subMakeSlips(t, 1);
        EXPECT_TRUE(failures.isEmpty()) << SlipFailureMessage(failures).toStdString();
        EXPECT_EQ(g_varPrintData.Text(1, 1), c.expected);
        // One column fewer than the kind reads: the row cannot be built.
        if (c.lastCol > 2) {
            PrintTable narrow = noticeRows(QString::fromLatin1(c.kind), c.lastCol - 1, {c.row});
            const QVector<SlipFailure> f = subMakeSlips(narrow, 1);
            ASSERT_EQ(f.size(), 1);
            EXPECT_EQ(f[0].row, 1);
            EXPECT_TRUE(f[0].reason.contains(QStringLiteral("第%1列").arg(c.lastCol - 1))) << f[0].reason.toStdString();
            EXPECT_TRUE(g_varPrintData.Text(1, 1).isEmpty()) << "the raw row is never shown as a notice";
        }
    }
}

// The second argument is the number of slips per grid row. Slip i goes to row (i − 1) / 2 + 1 and
// column (i − 1) % 2 + 1, so five slips fill three rows and leave the last cell empty.
TEST_F(NoticeSlips, OneOrTwoToARow) {
    QVector<QMap<int, QString>> lines;
    for (int i = 1; i <= 5; ++i) lines << FineReceiptLine(QStringLiteral("P%1").arg(i), QStringLiteral("书%1").arg(i));
    const PrintTable three = noticeRows(QStringLiteral("ExceedFine"), 17, lines.mid(0, 3));
    EXPECT_TRUE(subMakeSlips(three, 1).isEmpty());
    EXPECT_EQ(g_lngPrintRows, 3);
    EXPECT_EQ(g_lngPrintCols, 1);
    EXPECT_EQ(g_varPrintData.LastRow(), 3);
    EXPECT_EQ(g_varPrintData.LastCol(), 1);
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(g_varPrintData.Text(r, 1).contains(QStringLiteral("书%1").arg(r)));
    // Row 0 and column 0 are not used for slips.
    EXPECT_TRUE(g_varPrintData.Text(0, 1).isEmpty());
    EXPECT_TRUE(g_varPrintData.Text(1, 0).isEmpty());

    const PrintTable five = noticeRows(QStringLiteral("ExceedFine"), 17, lines);
    EXPECT_TRUE(subMakeSlips(five, 2).isEmpty());
    EXPECT_EQ(g_lngPrintRows, 3);
    EXPECT_EQ(g_lngPrintCols, 2);
    // Three rows for five slips: ceil(5 / 2) = 3. The print table is sized to exactly the grid's
    // rows and columns.
    EXPECT_EQ(g_varPrintData.LastRow(), 3) << "the table's bounds are the grid's";
    EXPECT_EQ(g_varPrintData.LastCol(), 2);
    EXPECT_TRUE(g_varPrintData.Text(1, 1).contains(QStringLiteral("书1")));
    EXPECT_TRUE(g_varPrintData.Text(1, 2).contains(QStringLiteral("书2")));
    EXPECT_TRUE(g_varPrintData.Text(2, 1).contains(QStringLiteral("书3")));
    EXPECT_TRUE(g_varPrintData.Text(2, 2).contains(QStringLiteral("书4")));
    EXPECT_TRUE(g_varPrintData.Text(3, 1).contains(QStringLiteral("书5")));
    EXPECT_TRUE(g_varPrintData.Text(3, 2).isEmpty());
    // The notice rows are read, never changed: built again they give the same.
    const QString first = g_varPrintData.Text(2, 1);
    // Built again with one slip per row, slip 3 lands at (3, 1) and must equal what sat at (2, 1)
    // when two went to a row.
    EXPECT_TRUE(subMakeSlips(five, 1).isEmpty());
    EXPECT_EQ(g_varPrintData.Text(3, 1), first);
}

// Each slip asks the clock for its date. A clock that cannot be read while
// a print is made is one message for the whole print, however many slips
// it has; the log keeps every failed read, and the slips are made without
// their date.
TEST_F(NoticeSlips, AClockDownForThePrintIsOneMessage) {
    const PrintTable three = fineReceipts(3);
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    // The guard puts the server clock back even when an assertion ends the test early.
    const ServerClockRestorer restore{dbConnInfo()};
    // Log lines are counted first, so only the lines written by this print are compared.
    const int logged = static_cast<int>(LogTexts(*home).size());
    // Every clock read from the first one on raises.
    FailServerClockFrom(dbConnInfo(), 1, ClockFailure::Raise);
    EXPECT_TRUE(subMakeSlips(three, 1).isEmpty());
    const int reads = ServerClockReads(dbConnInfo());
    RestoreServerClock(dbConnInfo());
    // At least one read per slip, yet only one message box for the whole print. The log keeps one
    // entry per failed read.
    EXPECT_GE(reads, 3);
    EXPECT_EQ(boxes->texts(), QStringList{raised});
    const QStringList log = LogTexts(*home).mid(logged);
    EXPECT_EQ(log.filter(QStringLiteral("SYS_GetServerDate")).size(), reads) << log.join('\n').toStdString();
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(g_varPrintData.Text(r, 1).contains(QStringLiteral("书%1").arg(r)));
        EXPECT_FALSE(g_varPrintData.Text(r, 1).contains(kServerDate));
    }
    // The next print, with the clock back, is dated and shows nothing.
    boxes->clear();
    EXPECT_TRUE(subMakeSlips(three, 1).isEmpty());
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(g_varPrintData.Text(1, 1).contains(kServerDate));
}

// Receipts made after their operation was committed: a clock that cannot be
// read (raising, or the session ending as it is read) is one message at the
// scope's end, saying what was done and that the receipts have no date,
// never the bare report; the scope's own step is its own again afterwards.
// Given their operation's day, the receipts carry it and ask the clock
// nothing.
TEST_F(NoticeSlips, AClockDownAfterACommitIsToldWithWhatWasDone) {
    // While a LIB_AfterCommit scope is open, no box is shown. At scope end, one message joins the
    // scope's done text with the note that the receipts have no date.
    const PrintTable three = fineReceipts(3);
    const QString raised = ClockRaisedText(dbConnInfo());
    ASSERT_FALSE(raised.isEmpty());
    const ServerClockRestorer restore{dbConnInfo()};
    const QString done = QStringLiteral("交款已完成。单据上没有日期");
    for (ClockFailure how : {ClockFailure::Raise, ClockFailure::EndSession}) {
        SCOPED_TRACE(how == ClockFailure::Raise ? "the clock raises" : "the session ends");
        boxes->clear();
        {
            // Missing() gives the scope's own step text, which shows it was not replaced by the
            // date problem.
            LIB_AfterCommit told(QStringLiteral("交款已完成"), QStringLiteral("收款单没有打印"));
            FailServerClockFrom(dbConnInfo(), 1, how);
            EXPECT_TRUE(subMakeSlips(three, 1).isEmpty());
            RestoreServerClock(dbConnInfo());
            EXPECT_EQ(boxes->count(), 0);
            EXPECT_EQ(told.Missing(), QStringLiteral("收款单没有打印"));
        }
        // A raise puts the raised text in brackets after the done text. An ended session gives the
        // reconnect question followed by the success message, both carrying the done text.
        if (how == ClockFailure::Raise)
            EXPECT_EQ(boxes->texts(), QStringList{done + QStringLiteral("（") + raised + QStringLiteral("）")});
        else
            EXPECT_EQ(boxes->texts(), (QStringList{done + QStringLiteral("。网络非正常中断，重新连接数据库？"),
                                                   QStringLiteral("数据库连接成功！") + done + QStringLiteral("。")}));
        EXPECT_FALSE(g_varPrintData.Text(1, 1).contains(kServerDate));
    }
    SetServerClock(kServerDate + QStringLiteral(" 10:20:30"));

    boxes->clear();
    FailServerClockFrom(dbConnInfo(), 1, ClockFailure::Raise);
    {
        LIB_AfterCommit told(QStringLiteral("交款已完成"), QStringLiteral("收款单没有打印"));
        // The third argument gives the slips their day, so the clock is not read even though it
        // would fail.
        EXPECT_TRUE(subMakeSlips(three, 1, QStringLiteral("2026-03-02")).isEmpty());
    }
    EXPECT_EQ(ServerClockReads(dbConnInfo()), 0);
    RestoreServerClock(dbConnInfo());
    EXPECT_EQ(boxes->count(), 0);
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(g_varPrintData.Text(r, 1).contains(QStringLiteral("2026-03-02")));
    // The day given is the build's only: the next one without it asks.
    EXPECT_TRUE(subMakeSlips(three, 1).isEmpty());
    EXPECT_TRUE(g_varPrintData.Text(1, 1).contains(kServerDate));
}

TEST_F(NoticeSlips, TheKindOfRowOneDecides) {
    PrintTable t = noticeRows(QStringLiteral("ExceedFine"), 17,
                              {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("甲")), FineReceiptLine(QStringLiteral("P2"), QStringLiteral("乙"))});
    // Row 1's kind chooses the group for all rows, so row 2, marked Lend, is still built as a fine
    // receipt.
    t.SetCell(2, 17, QStringLiteral("Lend"));
    EXPECT_TRUE(subMakeSlips(t, 1).isEmpty());
    EXPECT_TRUE(g_varPrintData.Text(2, 1).contains(QStringLiteral("超期违约金交款单")));
    EXPECT_TRUE(g_varPrintData.Text(2, 1).contains(QStringLiteral("【题    名】：乙")));
    // The fine window's lines with the kind in lower case: loss compensation
    // receipts, which read further than the 17 columns it hands over.
    t.SetCell(1, 17, QStringLiteral("exceedfine"));
    const QVector<SlipFailure> f = subMakeSlips(t, 1);
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].row, 1);
    EXPECT_EQ(f[1].row, 2);
    EXPECT_EQ(SlipFailureMessage(f),
              QStringLiteral("E以下通知单无法生成，没有显示：\n第1、2行：只有16列数据，这类通知单要用到第21列"));
}

TEST_F(NoticeSlips, ComputedValues) {
    // Overdue days: the leading number, plainly.
    EXPECT_EQ(SlipOverdueDays(QStringLiteral("12天")), QStringLiteral("12"));
    EXPECT_EQ(SlipOverdueDays(QString()), QStringLiteral("0"));
    EXPECT_EQ(SlipOverdueDays(QStringLiteral("2.50天")), QStringLiteral("2.5"));
    EXPECT_EQ(SlipOverdueDays(QStringLiteral("约3天")), QStringLiteral("0"));
    // "money": two numbers.
    EXPECT_EQ(SlipMoneyAmount(QStringLiteral("20"), QStringLiteral("5.5")), QStringLiteral("14.50"));
    EXPECT_EQ(SlipMoneyAmount(QStringLiteral("0.3"), QStringLiteral("0.1")), QStringLiteral("0.20"));
    EXPECT_EQ(SlipMoneyAmount(QStringLiteral("1.005"), QStringLiteral("0")), QStringLiteral("1.01"));
    // An empty or non-numeric amount throws SlipError instead of counting as 0.
    EXPECT_THROW(SlipMoneyAmount(QStringLiteral("20"), QString()), SlipError);
    EXPECT_THROW(SlipMoneyAmount(QStringLiteral("20元"), QStringLiteral("1")), SlipError);
    // "print": leading numbers, 0 where none.
    EXPECT_EQ(SlipPrintAmount(QStringLiteral("20元"), QString()), QStringLiteral("20.00"));
    EXPECT_EQ(SlipPrintAmount(QStringLiteral("元"), QStringLiteral("3")), QStringLiteral("-3.00"));
    // "reg": a number formatted, anything else as it stands.
    EXPECT_EQ(SlipRegAmount(QStringLiteral("30")), QStringLiteral("30.00"));
    EXPECT_EQ(SlipRegAmount(QStringLiteral("免费")), QStringLiteral("免费"));
    EXPECT_EQ(SlipRegAmount(QString()), QString());
    // Loss compensation total: the absolute value, plainly.
    EXPECT_EQ(SlipRecpTotal(QStringLiteral("-118.50")), QStringLiteral("118.5"));
    EXPECT_EQ(SlipRecpTotal(QStringLiteral("100")), QStringLiteral("100"));
    EXPECT_THROW(SlipRecpTotal(QString()), SlipError);
}

TEST_F(NoticeSlips, MoneyWithoutSecondAmountIsReportedWithItsRow) {
    // Rows 1 and 3 have both amounts. Row 2 has an empty second amount.
    const PrintTable t = noticeRows(QStringLiteral("money"), 13,
                                    {values(12, {{5, QStringLiteral("20")}, {6, QStringLiteral("5")}}),
                                     values(12, {{5, QStringLiteral("20")}, {6, QString()}}),
                                     values(12, {{5, QStringLiteral("8")}, {6, QStringLiteral("2")}})});
    const QVector<SlipFailure> f = subMakeSlips(t, 1);
    ASSERT_EQ(f.size(), 1);
    // The failure names the row and the empty column.
    EXPECT_EQ(f[0], (SlipFailure{2, QStringLiteral("第6列是空的，不是数字")}));
    EXPECT_EQ(SlipFailureMessage(f), QStringLiteral("E以下通知单无法生成，没有显示：\n第2行：第6列是空的，不是数字"));
    // The others are built; the failed one is an empty cell, never the raw row.
    EXPECT_EQ(g_lngPrintRows, 3);
    EXPECT_EQ(g_varPrintData.LastRow(), 3);
    // 20 − 5 = 15.00 and 8 − 2 = 6.00; the failed row between them stays an empty cell.
    EXPECT_TRUE(g_varPrintData.Text(1, 1).contains(QStringLiteral("【金    额】：15.00")));
    EXPECT_TRUE(g_varPrintData.Text(2, 1).isEmpty());
    EXPECT_TRUE(g_varPrintData.Text(3, 1).contains(QStringLiteral("【金    额】：6.00")));
}

TEST_F(NoticeSlips, NoRowsNoNotices) {
    PrintTable t;
    t.Redim(0, 17);
    // No rows gives one failure on row 0. The table keeps zero rows and takes the requested column
    // count.
    const QVector<SlipFailure> f = subMakeSlips(t, 2);
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].row, 0);
    EXPECT_EQ(SlipFailureMessage(f), QStringLiteral("E没有通知单数据！"));
    EXPECT_EQ(g_lngPrintRows, 0);
    EXPECT_EQ(g_varPrintData.LastRow(), 0);
    EXPECT_EQ(g_varPrintData.LastCol(), 2);
    // A default-constructed table is reported the same way.
    EXPECT_TRUE(subMakeSlips(PrintTable(), 1).size() == 1);
}

TEST_F(NoticeSlips, LossCompensationWayLines) {
    struct Case {
        const char* code;
        const char* way;  // nullptr: no way line
    } cases[] = {{"1", "赔书"}, {"2", "赔款"}, {"3", "退赔"}, {"4", "赔书预处理"}, {"5", nullptr}, {"", nullptr}, {"01", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const PrintTable t = noticeRows(QStringLiteral("Recp"), 22,
                                        {values(21, {{14, QString::fromLatin1(c.code)}, {18, QStringLiteral("5")}})});
        const QString text = BuiltInSlip(SlipGroup::Recp, t, 1);
        const QString head = kCrLf + blanks(20) + QStringLiteral("遗失赔偿单") + kCrLf + kCrLf + kCrLf;
        ASSERT_TRUE(text.startsWith(head));
        // The first two lines after the head. A way line is followed by an empty line, so the
        // result ends in CR LF; without a way line, the title and author lines follow at once.
        const QString next = text.mid(head.size()).section(kCrLf, 0, 1);
        if (c.way)
            EXPECT_EQ(next, L(QStringLiteral("【方    式】："), QString::fromUtf8(c.way)) + kCrLf);
        else
            EXPECT_EQ(next, L(QStringLiteral("【题    名】："), QStringLiteral("v1")) + kCrLf + L(QStringLiteral("【责 任 者】："), QStringLiteral("v2")));
    }
}

TEST_F(NoticeSlips, TwoViolationsEachFromItsOwnRow) {
    const PrintTable t = noticeRows(QStringLiteral("Volt"), 17,
                                    {values(16, {{12, QStringLiteral("甲")}, {7, QStringLiteral("污损")}}),
                                     values(16, {{12, QStringLiteral("乙")}, {7, QStringLiteral("逾期")}})});
    // A template for the neighbouring kinds changes nothing: "Volt" has none.
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"), QStringLiteral("[姓名]"));
    // Two slips per row put both violations side by side in row 1.
    EXPECT_TRUE(subMakeSlips(t, 2).isEmpty());
    const QString a = g_varPrintData.Text(1, 1);
    const QString b = g_varPrintData.Text(1, 2);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.contains(QStringLiteral("【姓    名】：甲")) && a.contains(QStringLiteral("【违章类型】：污损")));
    EXPECT_TRUE(b.contains(QStringLiteral("【姓    名】：乙")) && b.contains(QStringLiteral("【违章类型】：逾期")));
    EXPECT_TRUE(a.contains(QStringLiteral("违章处理单")));
}

// ---------------------------------------------------------------- templates

class NoticeTemplates : public NoticeSuite {};

// Placeholders take the row's values. Both amounts due come from column 7 (1.50) and both amounts
// paid from column 11 (1.5), as written. The library and the date come from the server, and the
// handler from column 15.
TEST_F(NoticeTemplates, FilledFromTheRowInGbk) {
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"),
                  QStringLiteral("[图书馆]收款单\r\n读者：[姓名]（[证件号]/[读者条码]）\r\n"
                                 "[题名] [财产号] [借书日期]~[还书日期]（应还[应还日期]）\r\n"
                                 "应罚[应罚款额] 应交[应交款额] 实罚[实罚款额] 实交[实交款额]\r\n"
                                 "票据[票据号] 明细[明细] 馆藏[馆藏地]\r\n经手人[经手人] [单据日期]\r\n"));
    const PrintTable t = noticeRows(QStringLiteral("ExceedFine"), 17, {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("红楼梦"))});
    const QString expected = QStringLiteral(
        "城南图书馆收款单\r\n读者：张三（R0001/C0001）\r\n红楼梦 P1 2026-10-01~2026-11-20（应还2026-10-31）\r\n"
        "应罚1.50 应交1.50 实罚1.5 实交1.5\r\n票据B001 明细超期20天 馆藏中文书库\r\n经手人W07 2026-12-12\r\n");
    EXPECT_EQ(strExceedFineSlip(t, 1), expected);
    EXPECT_EQ(MakeSlip(SlipGroup::ExceedFine, t, 1), expected);
}

TEST_F(NoticeTemplates, PlaceholdersAreFilledInOnePass) {
    // Twice the same placeholder, unknown names, a blank inside brackets,
    // loose brackets, and a value that itself holds a placeholder.
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"),
                  QStringLiteral("[姓名]/[姓名] [作者] [ 姓名] [[姓名]] [票据号 [题名]"));
    const PrintTable t = noticeRows(QStringLiteral("ExceedFine"), 17,
                                    {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("论[票据号]与[姓名]"), QStringLiteral("B9"))});
    // Each placeholder is replaced once, where it stands. A value holding a placeholder is not
    // expanded again. An unknown name, a name with a blank and a bracket left open are kept.
    // Inside double brackets, only the inner pair is replaced.
    EXPECT_EQ(strExceedFineSlip(t, 1), QStringLiteral("张三/张三 [作者] [ 姓名] [张三] [票据号 论[票据号]与[姓名]"));
    // The replacement "[y]" is not scanned again, and the open "[y" at the end stays as it is.
    EXPECT_EQ(FillSlipPlaceholders(QStringLiteral("a[x]b[y"), {{QStringLiteral("[x]"), QStringLiteral("[y]")}}),
              QStringLiteral("a[y]b[y"));
}

TEST_F(NoticeTemplates, AnEmptyTemplateGivesTheBuiltInLayout) {
    // An empty template counts as no template.
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"), QString());
    const PrintTable t = noticeRows(QStringLiteral("ExceedFine"), 17, {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("红楼梦"))});
    EXPECT_EQ(strExceedFineSlip(t, 1), QString());
    EXPECT_TRUE(MakeSlip(SlipGroup::ExceedFine, t, 1).startsWith(kCrLf + blanks(20) + QStringLiteral("超期违约金交款单")));
    // Without placeholders: the same text for every row.
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"), QStringLiteral("收据"));
    const PrintTable two = noticeRows(QStringLiteral("ExceedFine"), 17,
                                      {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("甲")), FineReceiptLine(QStringLiteral("P2"), QStringLiteral("乙"))});
    EXPECT_TRUE(subMakeSlips(two, 2).isEmpty());
    EXPECT_EQ(g_varPrintData.Text(1, 1), QStringLiteral("收据"));
    EXPECT_EQ(g_varPrintData.Text(1, 2), QStringLiteral("收据"));
}

TEST_F(NoticeTemplates, RemindersTakeTheFileOfTheirKind) {
    writeTemplate(QStringLiteral("LT_RetAsb.ini"), QStringLiteral("到期：[姓名] [证件号] [读者条码] [馆藏地]"));
    const PrintTable over = noticeRows(QStringLiteral("OverAsback"), 16, {values(15)});
    // OverAsback reads LT_ExceedAsb.ini only, so the file for RetAsback leaves it on its built-in
    // layout.
    EXPECT_EQ(strRemindSlip(over, 1), QString()) << "OverAsback never reads LT_RetAsb.ini";
    EXPECT_TRUE(MakeSlip(SlipGroup::Remind, over, 1).contains(QStringLiteral("催还通知单")));
    const PrintTable ret = noticeRows(QStringLiteral("RetAsback"), 16, {values(15)});
    // For RetAsback, the certificate comes from column 10, the barcode from 15 and the location
    // from 7.
    EXPECT_EQ(strRemindSlip(ret, 1), QStringLiteral("到期：v1 v10 v15 v7"));
    writeTemplate(QStringLiteral("LT_ExceedAsb.ini"), QStringLiteral("催还：[单位] [应还书日期] [催还日期] [图书馆]"));
    // The recall date placeholder takes the server date.
    EXPECT_EQ(strRemindSlip(over, 1), QStringLiteral("催还：v8 v6 2026-12-12 城南图书馆"));
}

// Each template function against its file: the placeholders of its list.
TEST_F(NoticeTemplates, EveryTemplateFunction) {
    struct Case {
        const char* file;
        const char* kind;
        int lastCol;
        QMap<int, QString> row;
        QString (*fn)(const PrintTable&, int);
        QString text;
        QString expected;
    };
    // Worked values: 3天 prints as 3. money is 9 − 1.25 = 7.75 and reads its barcode from column
    // 13. print is 20元 − 2元 = 18.00. Recp code 1 adds its way prefix, the total 122 prints as
    // written, and the detail puts each of columns 19, 16, 17 and 20 after its label.
    const QVector<Case> cases = {
        {"LT_ForceAsb.ini", "StopAsback", 17, values(16), &strAsbackSlip,
         QStringLiteral("[单位][姓名][证件号][读者条码][题名][责任者][索书号][条码号][原还书日期][要求还书日期][图书馆][催还日期][馆藏地]"),
         QStringLiteral("v9v1v11v16v4v5v2v3v6v7城南图书馆2026-12-12v8")},
        {"LT_PrtLend.ini", "Lend", 12, values(11), &strLendSlip,
         QStringLiteral("[单位][姓名][证件号][索书号][条码号][题名][责任者][借阅日期][应还日期][附件][图书馆][经手人][单据日期]"),
         QStringLiteral("v1v2v3v4v5v6v7v8v9v10城南图书馆v112026-12-12")},
        {"LT_PrtRet.ini", "Ret", 14, values(13, {{11, QStringLiteral("3天")}}), &strRetSlip,
         QStringLiteral("[单位][姓名][证件号][索书号][条码号][题名][责任者][借阅日期][应还日期][还书日期][超期天数][附件][图书馆][经手人][单据日期]"),
         QStringLiteral("v1v2v3v4v5v6v7v8v9v103v12城南图书馆v132026-12-12")},
        // The card barcode of a "money" template is column 13.
        {"LT_PrtMoney.ini", "money", 14, values(13, {{5, QStringLiteral("9")}, {6, QStringLiteral("1.25")}}), &strMoneySlip,
         QStringLiteral("[交款项目][单位][姓名][证件号][读者条码][交款方式][金额][交款时间][票据号][说明][图书馆][经手人][单据日期]"),
         QStringLiteral("v10v3v2v1v13v47.75v7v8v11城南图书馆v92026-12-12")},
        {"LT_PrtPrint.ini", "print", 12, values(11, {{5, QStringLiteral("20元")}, {6, QStringLiteral("2元")}}), &strPrintSlip,
         QStringLiteral("[交款项目][姓名][证件号][读者条码][交款方式][金额][交款时间][票据号][图书馆][经手人][单据日期]"),
         QStringLiteral("v4v2v1v11v718.00v3v8城南图书馆v92026-12-12")},
        {"LT_PrtReg.ini", "reg", 9, values(8), &strRegSlip,
         QStringLiteral("[交款项目][单位][姓名][证件号][读者条码][金额][交款时间][图书馆][经手人][单据日期]"),
         QStringLiteral("v7v3v2v1v8v4v5城南图书馆v62026-12-12")},
        {"LT_PrtRecp.ini", "Recp", 22,
         values(21, {{14, QStringLiteral("1")}, {18, QStringLiteral("122")}, {19, QStringLiteral("100")}, {16, QStringLiteral("5")},
                     {17, QStringLiteral("2")}, {20, QStringLiteral("0")}}),
         &strRecpSlip,
         QStringLiteral("[方式][姓名][证件号][读者条码][题名][责任者][索书号][出版社][出版年][馆藏地][财产号][条码号][总额]|[明细]|"
                        "[票据号][备注][图书馆][经手人][单据日期]"),
         QStringLiteral("方式：赔书v9v10v21v1v2v6v3v4v5v7v8122|100 + 加工费15 + 加工费22 + 超期额0|v15v13城南图书馆v112026-12-12")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PrintTable t = noticeRows(QString::fromLatin1(c.kind), c.lastCol, {c.row});
        // Before the file exists, each function gives an empty string. Afterwards, the function
        // and MakeSlip, reached through SlipGroupOf, must agree.
        EXPECT_EQ(c.fn(t, 1), QString()) << "no file yet";
        writeTemplate(QString::fromLatin1(c.file), c.text);
        EXPECT_EQ(c.fn(t, 1), c.expected);
        EXPECT_EQ(MakeSlip(SlipGroupOf(QString::fromLatin1(c.kind)), t, 1), c.expected);
    }
}

TEST_F(NoticeTemplates, TemplateColumnsAndWayText) {
    // "money" with a template reads column 13, which its built-in layout
    // does not: a table of 13 columns builds without the template only.
    const PrintTable money = noticeRows(QStringLiteral("money"), 13,
                                        {values(12, {{5, QStringLiteral("3")}, {6, QStringLiteral("1")}})});
    // The built-in money layout reads no further than column 12, so 13 columns are enough. Once
    // the template asks for the barcode, it needs column 13, which here holds the kind, and the
    // row fails.
    EXPECT_TRUE(subMakeSlips(money, 1).isEmpty());
    writeTemplate(QStringLiteral("LT_PrtMoney.ini"), QStringLiteral("[读者条码]"));
    const QVector<SlipFailure> f = subMakeSlips(money, 1);
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(f[0].reason.contains(QStringLiteral("第13列")));
    // A way code of 7 fills "[方式]" with nothing.
    writeTemplate(QStringLiteral("LT_PrtRecp.ini"), QStringLiteral("<[方式]>[经手人]"));
    const PrintTable recp = noticeRows(QStringLiteral("lost"), 22, {values(21, {{14, QStringLiteral("7")}, {18, QStringLiteral("1")}})});
    // Way code 7 is not a known code, so the way placeholder is filled with nothing. The handler
    // comes from column 11.
    EXPECT_EQ(strRecpSlip(recp, 1), QStringLiteral("<>v11"));
}

TEST_F(NoticeTemplates, EditedBetweenTwoRows) {
    const PrintTable t = noticeRows(QStringLiteral("ExceedFine"), 17,
                                    {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("甲")), FineReceiptLine(QStringLiteral("P2"), QStringLiteral("乙")),
                                     FineReceiptLine(QStringLiteral("P3"), QStringLiteral("丙"))});
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"), QStringLiteral("旧：[题名]"));
    // The template is read again for each row, so an edit between rows applies from the next row
    // on.
    EXPECT_EQ(strExceedFineSlip(t, 1), QStringLiteral("旧：甲"));
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"), QStringLiteral("新：[题名]"));
    EXPECT_EQ(strExceedFineSlip(t, 2), QStringLiteral("新：乙"));
    EXPECT_EQ(strExceedFineSlip(t, 3), QStringLiteral("新：丙"));
    // Gone again: the built-in layout from the next row on.
    QFile::remove(ltFolder + QStringLiteral("/LT_ExceedFine.ini"));
    // Once the file is removed, the built-in layout is used again from the next row.
    EXPECT_EQ(strExceedFineSlip(t, 3), QString());
}

TEST_F(NoticeTemplates, FileAndFolderFoundWhateverTheirCase) {
    // A site's folder spelt "Lt" and a file in lower case.
    const QString lt = ltFolder;
    const QString other = QFileInfo(lt).absolutePath() + QStringLiteral("/Lt");
    // The folder is renamed to a different case and the file is written in lower case. The lookup
    // must still find both.
    ASSERT_TRUE(QDir().rename(lt, other));
    QFile f(other + QStringLiteral("/lt_prtlend.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GbkFromString(QStringLiteral("借阅：[题名]")));
    f.close();
    const PrintTable t = noticeRows(QStringLiteral("Lend"), 12, {values(11)});
    EXPECT_EQ(strLendSlip(t, 1), QStringLiteral("借阅：v6"));
    ASSERT_TRUE(QDir().rename(other, lt));
}

TEST_F(NoticeTemplates, AnUnreadableTemplateIsReported) {
    // A folder where the file should be: it exists but cannot be read.
    ASSERT_TRUE(QDir(ltFolder).mkdir(QStringLiteral("LT_ExceedFine.ini")));
    const PrintTable t = noticeRows(QStringLiteral("ExceedFine"), 17, {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("甲"))});
    // A direct call throws SlipError. subMakeSlips turns that into a failure for the row, naming
    // the file, and leaves the row's cell empty.
    EXPECT_THROW(strExceedFineSlip(t, 1), SlipError);
    const QVector<SlipFailure> f = subMakeSlips(t, 1);
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].row, 1);
    EXPECT_TRUE(f[0].reason.startsWith(QStringLiteral("模板文件"))) << f[0].reason.toStdString();
    EXPECT_TRUE(f[0].reason.contains(QStringLiteral("LT_ExceedFine.ini")));
    EXPECT_TRUE(g_varPrintData.Text(1, 1).isEmpty());
}

TEST_F(NoticeTemplates, NoConfigurationFolderNoTemplates) {
    writeTemplate(QStringLiteral("LT_ExceedFine.ini"), QStringLiteral("[姓名]"));
    // After the shared state is reset, the client is connected again without the program's
    // folders.
    ResetSharedState();  // the folders of the program unknown
    ASSERT_EQ(connectClient(), 0);
    ASSERT_EQ(LIB_LoadBaseData(), 0);
    EXPECT_TRUE(LIB_GetSysValue(14).toString().isEmpty());
    // With system value 14 empty, the template is not found, even though the file was written
    // above.
    EXPECT_EQ(ReadSlipTemplate(QStringLiteral("LT_ExceedFine.ini")), QString());
}

// The demo's sample templates use only placeholders their kinds know.
TEST_F(NoticeTemplates, ShippedSamplesFillEveryPlaceholder) {
    const QString samples = TestSourceDir() + QStringLiteral("/server/notice-templates");
    const QStringList files = QDir(samples).entryList({QStringLiteral("*.ini")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        // Every sample is copied into the LT folder before any slip is made.
        ASSERT_TRUE(QFile::copy(samples + QLatin1Char('/') + name, ltFolder + QLatin1Char('/') + name));
    }
    const PrintTable fine = noticeRows(QStringLiteral("ExceedFine"), 17, {FineReceiptLine(QStringLiteral("P1"), QStringLiteral("红楼梦"))});
    const PrintTable money = noticeRows(QStringLiteral("money"), 14, {values(13, {{5, QStringLiteral("20")}, {6, QStringLiteral("0")}})});
    for (const QString& text : {strExceedFineSlip(fine, 1), strMoneySlip(money, 1)}) {
        EXPECT_FALSE(text.isEmpty());
        // No opening bracket left means every placeholder the samples use was filled.
        EXPECT_FALSE(text.contains(QLatin1Char('['))) << text.toStdString();
        EXPECT_TRUE(text.contains(kLibrary));
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n")));
    }
}
