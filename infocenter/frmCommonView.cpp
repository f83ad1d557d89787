#include "frmCommonView.h"

#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>

#include "LibEnv.h"
#include "LibMsg.h"
#include "gbk.h"
#include "mUtility.h"
#include "units.h"

namespace {

int tw(int twips) { return TwipsToPixels(twips); }

// The agreement prints with wide margins all round, the caption as header.
constexpr int kMarginTwips = 1400;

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
    if (!ChoosePrinterOrPdf(printer, this, QStringLiteral("最终用户许可协议.pdf"))) return;
    if (subPrint(printer)) return;
    // The worker pressed print: a print that cannot start is said, not
    // passed over.
    const QString target = printer.outputFormat() == QPrinter::PdfFormat
                               ? QStringLiteral("文件 ") + printer.outputFileName() + QStringLiteral(" 不能写入")
                               : QStringLiteral("打印机 ") + printer.printerName() + QStringLiteral(" 不能使用");
    LIB_ShowMsg(QStringLiteral("E无法打印：") + target + QStringLiteral("。"));
}

bool frmCommonView::subPrint(QPrinter& printer) {
    return PrintRichText(rtxtLicense, kMarginTwips, kMarginTwips, kMarginTwips, kMarginTwips, windowTitle(),
                         QString(), &printer);
}
