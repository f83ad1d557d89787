#include "frmCommonView.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

#include "LibEnv.h"
#include "gbk.h"
#include "units.h"

namespace {

int tw(int twips) { return TwipsToPixels(twips); }

constexpr double kMarginTwips = 1400.0;
constexpr double kPageNumberTopTwips = 360.0;

}  // namespace

frmCommonView::frmCommonView(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCommonView"));
    // A fixed dialog without a control box: OK is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Quorin 最终用户许可协议"));
    // Client area sized to hold the controls with the same margins round them.
    setFixedSize(tw(4710), tw(5280));

    rtxtLicense = new QTextEdit(this);
    rtxtLicense->setObjectName(QStringLiteral("rtxtLicense"));
    rtxtLicense->setGeometry(tw(60), tw(75), tw(4590), tw(4755));
    rtxtLicense->setAcceptRichText(false);
    // The text is never saved: reading only.
    rtxtLicense->setReadOnly(true);
    rtxtLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    cmdPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(tw(60), tw(4905), tw(1035), tw(300));
    cmdPrint->setAutoDefault(false);

    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(tw(3615), tw(4905), tw(1035), tw(300));
    cmdOk->setDefault(true);

    connect(cmdPrint, &QPushButton::clicked, this, &frmCommonView::cmdPrint_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmCommonView::cmdOk_Click);

    // Load: the agreement text the library keeps on the server, as plain text.
    rtxtLicense->setPlainText(LIB_GetSysPara(16).toString());
}

void frmCommonView::LoadTextFile(const QString& fileName) {
    if (fileName.isEmpty()) return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    rtxtLicense->setPlainText(GbkToString(file.readAll()));
}

void frmCommonView::cmdOk_Click() { accept(); }

void frmCommonView::cmdPrint_Click() {
    QPrinter printer(QPrinter::HighResolution);
    if (!printer.isValid()) return;
    subPrint(printer);
}

void frmCommonView::subPrint(QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return;

    const double dotsPerTwip = printer.resolution() / 1440.0;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double margin = kMarginTwips * dotsPerTwip;
    const QRectF body(margin, margin, paper.width() - 2 * margin, paper.height() - 2 * margin);

    QTextDocument doc;
    doc.setDefaultFont(rtxtLicense->font());
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setPlainText(rtxtLicense->toPlainText());
    doc.setPageSize(body.size());
    const int pages = qMax(1, doc.pageCount());

    QFont headFont = rtxtLicense->font();
    for (int page = 0; page < pages; ++page) {
        if (page > 0) printer.newPage();
        painter.setFont(headFont);
        const QFontMetricsF fm(headFont, &printer);
        // Page number ends at the text's right edge, 360 twips from the top.
        const QString number = QStringLiteral("- %1 -").arg(page + 1);
        painter.drawText(QPointF(body.right() - fm.horizontalAdvance(number),
                                 kPageNumberTopTwips * dotsPerTwip + fm.ascent()),
                         number);
        // Header: centred, halfway down the top margin.
        const QString header = windowTitle();
        painter.drawText(QPointF((paper.width() - fm.horizontalAdvance(header)) / 2, margin / 2 + fm.ascent()),
                         header);

        painter.save();
        painter.translate(body.left(), body.top() - page * body.height());
        const QRectF slice(0, page * body.height(), body.width(), body.height());
        painter.setClipRect(slice);
        doc.drawContents(&painter, slice);
        painter.restore();
    }
    painter.end();
}
