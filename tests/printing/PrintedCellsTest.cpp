// Every cell of a printed list reads whole: long texts wrap inside their
// column and the row grows with them, dates, record numbers, workstation
// names and row numbers of three digits stay on one line, and a table too
// wide for the paper prints in smaller type rather than cut. Read back from
// the PDF word by word (pdftotext -bbox) and matched to the box each cell was
// drawn in.
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>

#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "PrintFixture.h"
#include "pdfwords.h"
#include "printedcells.h"

namespace {

QString longTitle(int r) {
    static const QStringList parts = {QStringLiteral("中国古代藏书楼研究"), QStringLiteral("图书馆学基础教程"),
                                      QStringLiteral("现代汉语词典（第七版）"), QStringLiteral("Library Science Review"),
                                      QStringLiteral("城市公共文化服务体系建设"), QStringLiteral("数字资源长期保存")};
    QString t;
    for (int i = 0; i <= r % 5; ++i) t += parts[(r + i) % parts.size()];
    return t + QString::number(r);
}

QString longNote(int r) {
    return QStringLiteral("Reserved for reader %1 at the reading room desk on the third floor, collect before closing")
        .arg(r)
        .left(30 + (r * 7) % 60);
}

// The request list (申请清单) as the fulfilment window prints it: its 15
// captions, and n lines from five of the demo's requests.
QStringList requestListCaptions() {
    return {QStringLiteral("索书号"),     QStringLiteral("题名"),     QStringLiteral("责任者"),
            QStringLiteral("出版社"),     QStringLiteral("委托馆藏地"), QStringLiteral("证件号"),
            QStringLiteral("姓名"),       QStringLiteral("馆藏地"),   QStringLiteral("可借数量"),
            QStringLiteral("在馆数量"),   QStringLiteral("电话"),     QStringLiteral("移动电话"),
            QStringLiteral("邮箱"),       QStringLiteral("已借/最大"), QStringLiteral("密集库排架号")};
}

QVector<QStringList> requestLines(int n) {
    struct Line {
        const char *call, *title, *author, *publisher, *place, *card, *name, *location, *email, *shelf;
    };
    const Line demo[] = {
        {"I247.57/107", "活着", "余华著", "作家出版社", "社科阅览室", "C0001", "张晓明", "社科书库",
         "zhangxm@library.example", "MJ-03-12-05"},
        {"I247.57/2", "平凡的世界", "路遥著", "北京十月文艺出版社", "总馆取书处", "C0009", "吴换卡", "总馆书库",
         "wuhk@library.example", "MJ-01-02-11"},
        {"I247.55/12", "三体", "刘慈欣著", "重庆出版社", "借阅一部", "C0012", "李四", "密集书库",
         "lisi.reader@library.example", "MJ-11-07-02"},
        {"G250/3", "图书馆学基础教程", "吴慰慈, 董焱编著", "高等教育出版社", "社科阅览室", "C0060", "欧阳明月",
         "社科书库", "oym@library.example", "MJ-05-01-08"},
        {"K203/55", "中国古代藏书楼研究", "任继愈主编", "中华书局", "古籍阅览室", "RW001", "王芳", "古籍书库",
         "wangfang2019@library.example", "GJ-02-03-01"},
    };
    QVector<QStringList> requests;
    for (int r = 0; r < n; ++r) {
        const Line& l = demo[r % 5];
        requests << QStringList{QString::fromUtf8(l.call),     QString::fromUtf8(l.title),
                                QString::fromUtf8(l.author),   QString::fromUtf8(l.publisher),
                                QString::fromUtf8(l.place),    QString::fromUtf8(l.card),
                                QString::fromUtf8(l.name),     QString::fromUtf8(l.location),
                                QString::number(r % 3),        QString::number(r % 4 + 1),
                                QStringLiteral("010-6275%1").arg(1200 + r),
                                QStringLiteral("1380013%1").arg(8000 + r),
                                QString::fromUtf8(l.email),    QStringLiteral("%1/10").arg(r % 10),
                                QString::fromUtf8(l.shelf)};
    }
    return requests;
}

}  // namespace

class PrintedCells : public PrintFixture {
protected:
    void TearDown() override {
        if (w) w->close();
        QApplication::processEvents();
        PrintFixture::TearDown();
    }
    // The preview shown as the worker sees it, so the page is laid out.
    void Show() {
        w = LoadPreview(QStringLiteral("委托申请清单"), 0);
        w->setWindowState(Qt::WindowNoState);
        w->resize(1280, 1000);
        w->show();
        QApplication::processEvents();
    }
    // Prints to a PDF and checks every text drawn: the words pdftotext finds
    // in its box read as the text, none reaches out of the box, and no word
    // of the page lies outside every box (the title in the header aside).
    // Returns the texts drawn with the number of lines each was read on.
    QHash<QString, int> PrintAndReadBack(const QString& name) {
        QHash<QString, int> drawn;
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        w->subPrintDoc();
        const int pages = w->vpOrder->PageCount();
        EXPECT_TRUE(w->vpOrder->PrintToPdf(pdf));
        QVector<QVector<PagePrinter::TextBox>> boxes;
        for (int n = 1; n <= pages; ++n) boxes << w->vpOrder->PageTextBoxes(n);
        w->vpOrder->KillDoc();
        if (const QString shots = qEnvironmentVariable("QUORIN_SHOT_DIR"); !shots.isEmpty()) {
            QFile::remove(shots + QStringLiteral("/") + name + QStringLiteral(".pdf"));
            QFile::copy(pdf, shots + QStringLiteral("/") + name + QStringLiteral(".pdf"));
        }
        const QVector<QVector<PdfWord>> words = PdfPageWords(pdf);
        EXPECT_EQ(words.size(), pages);
        const QString title = PdfPlainText(w->lblInfo[0]->toPlainText());
        for (int n = 0; n < std::min<qsizetype>(words.size(), pages); ++n) {
            QVector<bool> used(words[n].size(), false);
            for (const PagePrinter::TextBox& b : boxes[n]) {
                const QRectF box(b.rect.x() / 20.0, b.rect.y() / 20.0, b.rect.width() / 20.0, b.rect.height() / 20.0);
                QVector<PdfWord> inside;
                for (int k = 0; k < words[n].size(); ++k) {
                    if (used[k] || !box.contains(words[n][k].box.center())) continue;
                    used[k] = true;
                    inside << words[n][k];
                    // A glyph may reach a little into the cell's padding,
                    // never over it into the next cell.
                    EXPECT_TRUE(box.adjusted(-2.0, -1.0, 2.0, 1.0).contains(words[n][k].box))
                        << "page " << n + 1 << ": \"" << words[n][k].text.toStdString() << "\" sticks out of the box of \""
                        << b.text.toStdString() << "\"";
                }
                const QStringList lines = PdfLines(inside);
                EXPECT_EQ(lines.join(QString()).toStdString(), PdfPlainText(b.text).toStdString()) << "page " << n + 1;
                drawn[b.text] = std::max(drawn.value(b.text), static_cast<int>(lines.size()));
            }
            QString stray;
            for (int k = 0; k < words[n].size(); ++k)
                if (!used[k]) stray += words[n][k].text;
            EXPECT_EQ(PdfPlainText(stray).toStdString(), title.toStdString()) << "page " << n + 1 << ": words outside every box";
        }
        return drawn;
    }

    frmFlexPrint* w = nullptr;
    QTemporaryDir dir;
};

// A list of 120 lines: long titles and notes that must wrap, and the short
// texts that must not (reader numbers, workstations, dates, row numbers).
TEST_F(PrintedCells, LongListPrintsEveryCellWhole) {
    const QStringList captions = {QStringLiteral("书名"), QStringLiteral("读者证号"), QStringLiteral("工作站"),
                                  QStringLiteral("申请时间"), QStringLiteral("备注")};
    QVector<QStringList> lines;
    QStringList records;
    for (int r = 1; r <= 120; ++r) {
        lines << QStringList{longTitle(r), QStringLiteral("%1").arg(20260000 + r * 37, 10, 10, QLatin1Char('0')),
                             QStringLiteral("CIRC-DESK-%1").arg(r % 12 + 1, 2, 10, QLatin1Char('0')),
                             QStringLiteral("2026-12-%1 09:%2:07").arg(r % 28 + 1, 2, 10, QLatin1Char('0'))
                                 .arg(r % 60, 2, 10, QLatin1Char('0')),
                             longNote(r)};
        records << QString::number(5000 + r);
    }
    FillPrintTable(captions, lines, records);
    Show();
    const QHash<QString, int> drawn = PrintAndReadBack(QStringLiteral("longlist"));
    int wrapped = 0;
    for (int r = 1; r <= 120; ++r) {
        // Row numbers, reader numbers, workstations and dates on one line.
        EXPECT_EQ(drawn.value(QString::number(r)), 1) << "row number " << r;
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(drawn.value(lines[r - 1][c]), 1) << lines[r - 1][c].toStdString();
        for (const QString& cell : lines[r - 1]) EXPECT_TRUE(drawn.contains(cell)) << cell.toStdString();
        if (drawn.value(lines[r - 1][0]) > 1) ++wrapped;
    }
    EXPECT_GT(wrapped, 0) << "the longest titles wrap (else the list tests nothing)";
}

// Wide tables: too many columns for the paper at the list's type size. The
// type gets smaller, down to 7 pt, the texts whole; where even 7 pt cannot
// hold them whole (on upright A4 14 columns of dates with their times, even
// dates over times, or 24 of workstation names) the type stays at 7 pt and
// the texts break, after their signs where they can.
TEST_F(PrintedCells, TooWideTablePrintsSmallerDownTo7Pt) {
    struct Case {
        int cols;
        const char* cell;
        bool atFloor;  // whether the texts break in 7 pt
    };
    const Case cases[] = {{14, "2026-12-13 09:41:07", true}, {24, "CIRC-DESK-07", true}, {9, "0000012345", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cols);
        QStringList captions;
        for (int i = 1; i <= c.cols; ++i) captions << QStringLiteral("列%1").arg(i);
        QVector<QStringList> lines;
        for (int r = 1; r <= 105; ++r) {
            QStringList cells;
            for (int i = 1; i <= c.cols; ++i) cells << QString::fromUtf8(c.cell);
            cells[0] = QString::number(r);
            lines << cells;
        }
        FillPrintTable(captions, lines);
        Show();
        const QHash<QString, int> drawn = PrintAndReadBack(QStringLiteral("wide%1").arg(c.cols));
        for (int r = 1; r <= 105; ++r) EXPECT_EQ(drawn.value(QString::number(r)), 1) << r;
        const QVector<PrintedCell> cells = PrintTableCells(w, dir.filePath(QStringLiteral("wide%1-cells.pdf").arg(c.cols)));
        const int listType = PagePrinter::TwipsFont(w->grdOrder->font()).pixelSize();
        const QString cell = QString::fromUtf8(c.cell);
        int broken = 0;
        for (const PrintedCell& p : cells) {
            const std::string where = p.column.toStdString() + ": \"" + p.text.toStdString() + "\" as " +
                                      p.lines.join(QLatin1Char('|')).toStdString() + " in " +
                                      std::to_string(p.type / 20.0) + " pt";
            EXPECT_LT(p.type, listType) << where << ": the type is not made smaller";
            EXPECT_EQ(p.type > 7 * 20, !c.atFloor) << where;
            EXPECT_TRUE(ReadsAsChinese(p)) << where;
            if (p.caption || p.text != cell) continue;
            EXPECT_EQ(IdentifierFault(p), QString()) << where;
            broken += p.lines.size() > (cell.contains(QLatin1Char(' ')) ? 2 : 1);
        }
        EXPECT_EQ(broken > 0, c.atFloor);
        w->close();
        w = nullptr;
        QApplication::processEvents();
    }
}

// The table on screen: the first fill, made while the preview loads, gives
// the columns the widths that a later fill (after a transposition and back)
// gives them.
TEST_F(PrintedCells, FirstFillShowsTheWidthsOfARefill) {
    QVector<QStringList> lines;
    for (int r = 1; r <= 30; ++r)
        lines << QStringList{longTitle(r), QStringLiteral("CIRC-DESK-07"), QStringLiteral("2026-12-13"), longNote(r)};
    FillPrintTable({QStringLiteral("书名"), QStringLiteral("工作站"), QStringLiteral("日期"), QStringLiteral("备注")}, lines);
    Show();
    PlatformGrid* g = w->grdOrder;
    QVector<int> first;
    for (int c = 0; c < g->Cols(); ++c) first << g->ColWidth(c);
    w->menuTransPos->trigger();
    w->menuExitTransPos->trigger();
    QApplication::processEvents();
    QVector<int> refill;
    for (int c = 0; c < g->Cols(); ++c) refill << g->ColWidth(c);
    EXPECT_EQ(first, refill);
    // And the columns fill the table's width.
    int total = 0;
    for (int c = 0; c < g->Cols(); ++c) total += g->ColWidth(c);
    EXPECT_NEAR(total * 15, w->Twips(g).width(), 15 * g->Cols());
}

// The lists as the desk prints them: the request list (15 columns, titles,
// names and publishers beside call numbers, telephone numbers, e-mail
// addresses and shelf codes) on A4 upright and turned, and the operation
// log. Every cell prints whole, and no column of Chinese text is narrower
// than four characters (or its longest text) while another column has width
// to spare, that is more than its longest text needs on one line.
TEST_F(PrintedCells, ListsPrintChineseColumnsReadably) {
    const QVector<QStringList> requests = requestLines(24);
    const QStringList requestCaptions = requestListCaptions();
    QVector<QStringList> log;
    const char* operations[] = {"委托到书保留天数修改", "委托申请", "取消委托申请", "委托到书通知"};
    for (int r = 0; r < 30; ++r)
        log << QStringList{QStringLiteral("2026-12-%1").arg(r % 9 + 10), QString::fromUtf8(operations[r % 4]),
                           QStringLiteral("委托"), QStringLiteral("D001"), QStringLiteral("DEMO-PC"),
                           QStringLiteral("总馆取书处"), QStringLiteral("00000000%1").arg(r % 9 + 10),
                           QStringLiteral("T0001%1").arg(r % 90 + 10), QStringLiteral("C00%1").arg(r % 90 + 10),
                           QStringLiteral("保留天数由7天改为10天"), QString(), QStringLiteral("08:%1:12").arg(r % 50 + 10)};
    const QStringList logCaptions = {
        QStringLiteral("操作日期"), QStringLiteral("操作类型"), QStringLiteral("业务类型"), QStringLiteral("工作人员"),
        QStringLiteral("计算机名"), QStringLiteral("计算机馆藏地"), QStringLiteral("MARC记录号"), QStringLiteral("财产号"),
        QStringLiteral("读者证件号"), QStringLiteral("事务内容一"), QStringLiteral("事务内容二"),
        QStringLiteral("事务内容三")};

    struct Case {
        const char* name;
        const QStringList* captions;
        const QVector<QStringList>* lines;
        QPageLayout::Orientation orientation;
        bool centred;  // the log windows centre every cell
    };
    const Case cases[] = {{"requests-portrait", &requestCaptions, &requests, QPageLayout::Portrait, false},
                          {"requests-landscape", &requestCaptions, &requests, QPageLayout::Landscape, false},
                          {"log-portrait", &logCaptions, &log, QPageLayout::Portrait, true},
                          {"log-landscape", &logCaptions, &log, QPageLayout::Landscape, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPrintTable(*c.captions, *c.lines);
        Show();
        if (c.centred)
            for (int col = 0; col < w->grdOrder->Cols(); ++col) w->grdOrder->SetColAlignment(col, Qt::AlignCenter);
        w->vpOrder->SetOrientation(c.orientation);
        w->subAfterPageSetup();
        const QHash<QString, int> drawn = PrintAndReadBack(QString::fromLatin1(c.name));
        for (const QStringList& line : *c.lines)
            for (const QString& cell : line)
                if (!cell.isEmpty()) {
                    EXPECT_TRUE(drawn.contains(cell)) << cell.toStdString();
                }

        // The columns as printed: each text's box on the first page, by the
        // column whose caption stands above it.
        w->subPrintDoc();
        const QVector<PagePrinter::TextBox> boxes = w->vpOrder->PageTextBoxes(1);
        const QFontMetricsF fm(PagePrinter::TwipsFont(w->grdOrder->font()));
        const double ideograph = fm.horizontalAdvance(QChar(0x6C49));
        struct Column {
            int left = 0;
            int width = 0;
            double longest = 0;  // its longest text on one line
            bool chinese = false;
        };
        QVector<Column> columns;
        for (const QString& caption : *c.captions) {
            Column col;
            for (const PagePrinter::TextBox& b : boxes)
                if (b.text == caption) {
                    col.left = b.rect.left();
                    col.width = b.rect.width();
                }
            ASSERT_GT(col.width, 0) << caption.toStdString() << " not printed";
            columns << col;
        }
        for (int i = 0; i < c.captions->size(); ++i) {
            Column& col = columns[i];
            auto take = [&](const QString& text) {
                col.longest = std::max(col.longest, fm.horizontalAdvance(text));
                for (QChar ch : text) col.chinese = col.chinese || (ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FFF);
            };
            // A column of Chinese text: its lines hold Chinese (a caption
            // over numbers does not make one).
            for (const QStringList& line : *c.lines) take(line[i]);
            col.longest = std::max(col.longest, fm.horizontalAdvance(c.captions->at(i)));
        }
        QStringList spare;
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].width > columns[i].longest + ideograph) spare << c.captions->at(i);
        for (int i = 0; i < columns.size(); ++i) {
            const Column& col = columns[i];
            if (!col.chinese) continue;
            const double readable = std::min(4 * ideograph, col.longest);
            EXPECT_TRUE(col.width + 2 >= readable || spare.isEmpty())
                << c.captions->at(i).toStdString() << " prints " << col.width / ideograph
                << " characters wide while these columns have width to spare: "
                << spare.join(QLatin1Char(' ')).toStdString();
            // Turned, the paper gives every Chinese column its four characters.
            if (c.orientation == QPageLayout::Landscape) {
                EXPECT_GE(col.width + 2, readable) << c.captions->at(i).toStdString();
            }
        }
        w->vpOrder->KillDoc();
        w->close();
        w = nullptr;
        QApplication::processEvents();
    }
}

// Crowded lists on upright A4: Chinese columns beside telephone numbers. The
// type is made smaller before a Chinese column gets fewer than two
// characters a line, but not below 7 pt; there the telephone numbers break
// after their dash, and the Chinese columns keep two characters a line.
TEST_F(PrintedCells, CrowdedListPrintsSmallerTypeThenBreaksIdentifiersBeforeChinese) {
    struct Case {
        int chinese, phones;
        bool phonesWhole;  // whether 7 pt leaves the telephone numbers whole
    };
    const Case cases[] = {{10, 5, true}, {16, 5, false}};
    const QString title = QStringLiteral("图书馆学基础教程");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese);
        QStringList captions;
        for (int i = 0; i < c.chinese; ++i) captions << QStringLiteral("题名%1").arg(i + 1);
        for (int i = 0; i < c.phones; ++i) captions << QStringLiteral("电话%1").arg(i + 1);
        QVector<QStringList> lines;
        for (int r = 1; r <= 6; ++r) {
            QStringList cells;
            for (int i = 0; i < c.chinese; ++i) cells << title;
            for (int i = 0; i < c.phones; ++i) cells << QStringLiteral("010-627%1%2").arg(r).arg(i + 10, 4, 10, QLatin1Char('0'));
            lines << cells;
        }
        FillPrintTable(captions, lines);
        Show();
        w->vpOrder->SetOrientation(QPageLayout::Portrait);
        w->subAfterPageSetup();
        const QVector<PrintedCell> cells = PrintTableCells(w, dir.filePath(QStringLiteral("crowded%1.pdf").arg(c.chinese)));
        ASSERT_FALSE(cells.isEmpty());
        const int listType = PagePrinter::TwipsFont(w->grdOrder->font()).pixelSize();
        int phonesBroken = 0;
        for (const PrintedCell& p : cells) {
            const std::string where = p.column.toStdString() + ": \"" + p.text.toStdString() + "\" as " +
                                      p.lines.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(p.lines.join(QString()), PdfPlainText(p.text)) << where;
            EXPECT_LT(p.type, listType) << "the type is not made smaller";
            EXPECT_GE(p.type, 7 * 20) << where << " in type under 7 pt";
            EXPECT_TRUE(ReadsAsChinese(p)) << where;
            if (p.text == title) {
                EXPECT_LE(p.lines.size(), (title.size() + 1) / 2) << where << ": fewer than two characters a line";
            }
            if (!p.caption && p.column.startsWith(QStringLiteral("电话"))) {
                EXPECT_EQ(IdentifierFault(p), QString()) << where;
                phonesBroken += p.lines.size() > 1;
            }
        }
        if (c.phonesWhole) {
            EXPECT_EQ(phonesBroken, 0);
        } else {
            EXPECT_GT(phonesBroken, 0);
        }
        w->close();
        w = nullptr;
        QApplication::processEvents();
    }
}

// 申请清单 with a title on seventeen shelves: its 密集库排架号
// ("M-03-1,M-03-2,…", some 120 letters) is a list, not one identifier that
// must be read at one glance. Upright and turned, it breaks after its
// commas, and the list prints in the type it has without that title; every
// Chinese column keeps two characters a line, and the other identifiers
// break, if at all, only in 7 pt.
TEST_F(PrintedCells, ShelfListBreaksAfterItsCommas) {
    const QStringList captions = requestListCaptions();
    const QStringList identifiers = {QStringLiteral("序号"),     QStringLiteral("索书号"),  QStringLiteral("证件号"),
                                     QStringLiteral("可借数量"), QStringLiteral("在馆数量"), QStringLiteral("电话"),
                                     QStringLiteral("移动电话"), QStringLiteral("已借/最大"), QStringLiteral("密集库排架号")};
    QStringList shelves;
    for (int k = 1; k <= 17; ++k) shelves << QStringLiteral("M-03-%1").arg(k);
    const QString seventeen = shelves.join(QLatin1Char(','));
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const QString name = orientation == QPageLayout::Portrait ? QStringLiteral("shelves-portrait")
                                                                  : QStringLiteral("shelves-landscape");
        SCOPED_TRACE(name.toStdString());
        auto print = [&](const QVector<QStringList>& lines, const QString& file) {
            FillPrintTable(captions, lines);
            Show();
            w->vpOrder->SetOrientation(orientation);
            w->subAfterPageSetup();
            const QVector<PrintedCell> cells = PrintTableCells(w, dir.filePath(file));
            w->close();
            w = nullptr;
            QApplication::processEvents();
            return cells;
        };
        QVector<QStringList> lines = requestLines(24);
        int typeWithout = 0;
        for (const PrintedCell& p : print(lines, name + QStringLiteral("-without.pdf")))
            if (!p.caption) typeWithout = std::max(typeWithout, p.type);
        lines[6][14] = seventeen;
        const QVector<PrintedCell> cells = print(lines, name + QStringLiteral(".pdf"));
        ASSERT_FALSE(cells.isEmpty());
        bool listed = false;
        for (const PrintedCell& p : cells) {
            const std::string where = "page " + std::to_string(p.page) + ", " + p.column.toStdString() + ": \"" +
                                      p.text.toStdString() + "\" as " + p.lines.join(QLatin1Char('|')).toStdString() +
                                      " in " + std::to_string(p.type / 20.0) + " pt";
            EXPECT_EQ(p.lines.join(QString()), PdfPlainText(p.text)) << where;
            EXPECT_GE(p.type, 7 * 20) << where << " in type under 7 pt";
            EXPECT_TRUE(ReadsAsChinese(p)) << where;
            if (p.caption) continue;
            EXPECT_EQ(p.type, typeWithout) << where;
            if (identifiers.contains(p.column)) {
                EXPECT_EQ(IdentifierFault(p), QString()) << where;
            }
            if (p.text == seventeen) {
                listed = true;
                EXPECT_GT(p.lines.size(), 1) << where;
                for (int i = 0; i + 1 < p.lines.size(); ++i) EXPECT_TRUE(p.lines[i].endsWith(QLatin1Char(','))) << where;
            }
        }
        EXPECT_TRUE(listed) << "the seventeen shelves are printed";
    }
}

// A crowded list on upright A4 whose columns say what they hold by caption
// or by their texts: card numbers and (unnamed) codes and amounts stay on
// one line, a date with its time or over it; long tokens in a remark and in an unnamed column of
// sentences break after their signs, or anywhere when a part alone is too
// long, while the type stays at 7 pt or more and Chinese two characters a
// line.
TEST_F(PrintedCells, FreeTextBreaksItsLongRunsIdentifiersStayWhole) {
    const QStringList captions = {QStringLiteral("证件号"),   QStringLiteral("操作日期"), QStringLiteral("模块"),
                                  QStringLiteral("金额"),     QStringLiteral("备注"),     QStringLiteral("处理结果"),
                                  QStringLiteral("操作类型"), QStringLiteral("馆藏地"),   QStringLiteral("业务类型")};
    const QStringList whole = {QStringLiteral("证件号"), QStringLiteral("操作日期"), QStringLiteral("模块"),
                               QStringLiteral("金额")};
    QVector<QStringList> lines;
    for (int r = 1; r <= 40; ++r) {
        const QString n = QString::number(r).rightJustified(6, QLatin1Char('0'));
        lines << QStringList{QStringLiteral("110101199003070") + n.right(3),
                             QStringLiteral("2026-12-13 09:41:%1").arg(r % 60, 2, 10, QLatin1Char('0')),
                             QStringLiteral("WORKSTATION-LONGNAME-") + n.right(3),
                             QStringLiteral("%1.50").arg(r * 3),
                             QStringLiteral("UNBREAKABLE-TOKEN-") + n + QStringLiteral("-ABCDEFGHIJ"),
                             QStringLiteral("Renewed at SELF_CHECK_") + n + QStringLiteral("_NORTH_WING ") +
                                 QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
                             QStringLiteral("委托到书保留天数修改"), QStringLiteral("总馆取书处"), QStringLiteral("流通")};
    }
    FillPrintTable(captions, lines);
    Show();
    w->vpOrder->SetOrientation(QPageLayout::Portrait);
    w->subAfterPageSetup();
    const QVector<PrintedCell> cells = PrintTableCells(w, dir.filePath(QStringLiteral("freetext.pdf")));
    ASSERT_FALSE(cells.isEmpty());
    int broken = 0;
    for (const PrintedCell& c : cells) {
        const std::string where = c.column.toStdString() + ": \"" + c.text.toStdString() + "\" as " +
                                  c.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(c.lines.join(QString()), PdfPlainText(c.text)) << where;
        EXPECT_GE(c.type, 7 * 20) << where;
        EXPECT_TRUE(ReadsAsChinese(c)) << where;
        if (c.caption) continue;
        if (c.column == captions[1]) {
            EXPECT_EQ(IdentifierFault(c), QString()) << where;  // the date over its time at most
        } else if (whole.contains(c.column)) {
            EXPECT_EQ(c.lines.size(), 1) << where;
        }
        if (c.column == captions[4] || c.column == captions[5]) {
            EXPECT_TRUE(BrokenAfterSigns(c)) << where;
            broken += c.lines.size() > 1;
        }
    }
    EXPECT_GT(broken, 0) << "the tokens break (else the list tests nothing)";
}
