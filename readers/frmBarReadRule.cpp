/*
 * Builds and runs the dialog that edits the reader barcode read rule: an on/off check box, a
 * choice between two rule types, and a numbered list of start/length pieces. Form_Load fills the
 * controls from the loaded globals g_blnBarReadRuleType, g_intBarReadRuleUsed and
 * g_udtBarReadPair. cmdNew_Click and cmdDelete_Click change only the list, and nothing is stored
 * until cmdOK_Click. That method writes the list rows to the rule file first, then the two
 * settings and the globals, and then calls LoadBarReadRule. The list rows are the only place the
 * edited pieces are held, so later methods parse them back from RowText's fixed columns.
 */
#include "frmBarReadRule.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>

#include "LibEnv.h"
#include "LibMsg.h"
#include "LibText.h"
#include "basBarReadRule.h"
#include "basCaption.h"
#include "gbk.h"
#include "settings.h"
#include "units.h"

namespace {

// Every geometry in the dialog is given in twips, and this converts one to pixels.
int Px(double twips) { return TwipsToPixels(twips); }

// Settings section under which cmdOK_Click saves the rule's Type and Used values.
const QString kSection = QStringLiteral("BarReadRule");

// A piece's start or length: a whole number from 1 within what the rule
// reads (16 bits).
bool pieceValue(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    // The round trip through QString::number refuses text that toInt accepts but that is not the
    // plain form of its number: "05" parses to 5, but QString::number(5) is "5", so it is refused.
    // "0" and "40000" fail the range check instead.
    return ok && v >= 1 && v <= 32767 && text == QString::number(v);
}

}  // namespace

frmBarReadRule::frmBarReadRule(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBarReadRule"));
    setWindowTitle(QStringLiteral("读者条码读取规则"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(6000), Px(5400));

    fraType = new QGroupBox(QStringLiteral("读者条码读取规则"), this);
    fraType->setObjectName(QStringLiteral("fraType"));
    fraType->setGeometry(Px(120), Px(60), Px(5760), Px(1320));
    chkBarReadRule = new QCheckBox(QStringLiteral("使用读者条码读取规则"), fraType);
    chkBarReadRule->setObjectName(QStringLiteral("chkBarReadRule"));
    chkBarReadRule->setGeometry(Px(150), Px(300), Px(5000), Px(300));
    optType[0] = new QRadioButton(QStringLiteral("按起始位置及长度读取"), fraType);
    optType[0]->setObjectName(QStringLiteral("optType_0"));
    optType[0]->setGeometry(Px(150), Px(700), Px(2700), Px(300));
    optType[1] = new QRadioButton(QStringLiteral("按分隔符读取"), fraType);
    optType[1]->setObjectName(QStringLiteral("optType_1"));
    optType[1]->setGeometry(Px(3000), Px(700), Px(2500), Px(300));
    // Form_Load only ever checks optType[0], so when g_blnBarReadRuleType is false this default is
    // what stays checked.
    optType[1]->setChecked(true);

    auto* lblStart = new QLabel(QStringLiteral("起始位置："), this);
    lblStart->setGeometry(Px(120), Px(1530), Px(1000), Px(300));
    txtStart = new QLineEdit(this);
    txtStart->setObjectName(QStringLiteral("txtStart"));
    txtStart->setGeometry(Px(1140), Px(1500), Px(1000), Px(330));
    auto* lblLength = new QLabel(QStringLiteral("截取长度："), this);
    lblLength->setGeometry(Px(2280), Px(1530), Px(1000), Px(300));
    txtLength = new QLineEdit(this);
    txtLength->setObjectName(QStringLiteral("txtLength"));
    txtLength->setGeometry(Px(3300), Px(1500), Px(1000), Px(330));
    cmdNew = new QPushButton(QStringLiteral("新增(&N)"), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setGeometry(Px(4440), Px(1470), Px(1440), Px(390));
    cmdDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setGeometry(Px(4440), Px(1950), Px(1440), Px(390));

    // The blanks in this heading line up over RowText's columns, which start at characters 0, 10
    // and 24.
    lblHead = new QLabel(QStringLiteral("序号      起始位置      截取长度"), this);
    lblHead->setObjectName(QStringLiteral("lblHead"));
    lblHead->setFrameShape(QFrame::Box);
    lblHead->setGeometry(Px(120), Px(2010), Px(4200), Px(330));
    lstContent = new QListWidget(this);
    lstContent->setObjectName(QStringLiteral("lstContent"));
    lstContent->setGeometry(Px(120), Px(2340), Px(4200), Px(2340));
    // The fixed columns of the rows line up only in a fixed-pitch font.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    lstContent->setFont(fixed);
    lblHead->setFont(fixed);

    cmdOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(Px(2880), Px(4860), Px(1440), Px(390));
    cmdCancel = new QPushButton(QStringLiteral("退出(&Q)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(Px(4440), Px(4860), Px(1440), Px(390));

    connect(cmdNew, &QPushButton::clicked, this, &frmBarReadRule::cmdNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmBarReadRule::cmdDelete_Click);
    // The lambda discards the int that cmdOK_Click returns.
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmBarReadRule::cmdCancel_Click);
}

QString frmBarReadRule::RowText(int number, const QString& start, const QString& length) {
    // Example: RowText(3, "5", "8") gives "03" padded to 10 characters, then "5" padded to 14,
    // then "8". The start therefore occupies characters 10 to 23 and the length begins at 24,
    // which are the offsets cmdDelete_Click and cmdOK_Click cut with mid(10, 14) and mid(24).
    // pieceValue keeps a start to at most five digits, so it never overflows its columns.
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')).leftJustified(10) + start.leftJustified(14) +
           length;
}

// The constructor does not call this method, so until it runs the list is empty and the check box
// is unchecked.
void frmBarReadRule::Form_Load() {
    if (g_blnBarReadRuleType) optType[0]->setChecked(true);
    chkBarReadRule->setChecked(g_intBarReadRuleUsed == 1);
    lstContent->clear();
    int number = 0;
    for (const BarReadPair& p : g_udtBarReadPair) {
        // The loaded list ends with an empty entry.
        if (p.start.isEmpty() && p.length.isEmpty()) continue;
        // Empty entries are skipped without taking a number, so the numbers shown stay consecutive
        // from 01.
        lstContent->addItem(RowText(++number, p.start, p.length));
    }
}

void frmBarReadRule::cmdNew_Click() {
    const QString start = LIB_Trim(txtStart->text());
    const QString length = LIB_Trim(txtLength->text());
    // If either box is empty, nothing happens and no message is shown. The boxes are not cleared
    // after a piece is added, and duplicate pieces are not checked.
    if (start.isEmpty() || length.isEmpty()) return;
    if (!pieceValue(start) || !pieceValue(length)) {
        LIB_ShowMsg(QStringLiteral("E起始位置和截取长度必须是1至32767之间的整数。"));
        return;
    }
    // The new number is the count plus one, which continues the consecutive numbering kept by
    // Form_Load and cmdDelete_Click.
    lstContent->addItem(RowText(lstContent->count() + 1, start, length));
}

void frmBarReadRule::cmdDelete_Click() {
    const int row = lstContent->currentRow();
    // A current row that is no longer selected is not deleted; the row must be both current and
    // selected.
    if (row < 0 || !lstContent->currentItem() || !lstContent->currentItem()->isSelected()) return;
    // takeItem hands the item's ownership back to the caller, so it is deleted here.
    delete lstContent->takeItem(row);
    // Only the rows after the removed one are renumbered. For example, deleting row 02 of three
    // turns the old row 03 into 02, with its start and length parsed back from the row's fixed
    // columns.
    for (int i = row; i < lstContent->count(); ++i) {
        const QString text = lstContent->item(i)->text();
        lstContent->item(i)->setText(RowText(i + 1, LIB_Trim(text.mid(10, 14)), text.mid(24)));
    }
}

int frmBarReadRule::cmdOK_Click() {
    const bool type = optType[0]->isChecked();
    const bool used = chkBarReadRule->isChecked();
    QByteArray lines;
    // Each row becomes one "start,length" line. For example, the row for start 5 and length 8
    // writes "5,8\r\n". An empty list writes an empty file.
    for (int i = 0; i < lstContent->count(); ++i) {
        const QString text = lstContent->item(i)->text();
        lines += GbkFromString(LIB_Trim(text.mid(10, 14)) + QStringLiteral(",") + LIB_Trim(text.mid(24)) +
                               QStringLiteral("\r\n"));
    }
    // The file first: when it cannot be written (a missing folder, no
    // right), the settings and the rule in use stay as they were.
    QString path = CfgFilePath(QStringLiteral("Lt/BarReadRule.ini"));
    // A first rule goes into the configuration's Lt folder, however the
    // folder's name is cased on this system.
    if (!QFile::exists(path)) path = CfgFilePath(QStringLiteral("Lt")) + QStringLiteral("/BarReadRule.ini");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an open
    // failure, a short write or a failed commit leaves the old rule file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines) != lines.size() || !file.commit()) {
        LIB_ShowMsg(QStringLiteral("E读取规则文件无法保存：") + path);
        return -1;
    }
    // The settings and the globals change only after the file has been committed, and the rule is
    // reloaded after both are set.
    SaveSetting(kCircFamilyApp, kSection, QStringLiteral("Type"), type ? QStringLiteral("True") : QStringLiteral("False"));
    SaveSetting(kCircFamilyApp, kSection, QStringLiteral("Used"), used ? QStringLiteral("1") : QStringLiteral("0"));
    g_blnBarReadRuleType = type;
    g_intBarReadRuleUsed = used ? 1 : 0;
    LoadBarReadRule();
    close();
    return 0;
}

// Cancel discards all list edits, because nothing is written before OK.
void frmBarReadRule::cmdCancel_Click() { close(); }
