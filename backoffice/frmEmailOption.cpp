/*
 * Edits the mail options: the server values kept in shared globals and the settings store, a list
 * of signatures kept in one template file, and the mail body kept in another. Form_Load fills the
 * controls from the globals and reads both files, which are GBK text with CR LF line breaks. The
 * signature grid and the txtName box share one edited row, m_intEditRow; its text is written back
 * into the grid before another row is shown, a row is added, or the file is built. cmdOk stores
 * the globals and settings and writes both files, closing only when both files were written;
 * cancel writes nothing.
 */
#include "frmEmailOption.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "LibGuard.h"
#include "LibMsg.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "UserSettings.h"
#include "basCaption.h"
#include "basEmailOption.h"
#include "gbk.h"
#include "settings.h"

namespace {

// Settings section under which intSave stores every server value.
const QString kSection = QStringLiteral("EmailOption");
// State text that marks the default signature in the state column; in the file the default's
// header ends with "]*" instead.
const QString kDefault = QStringLiteral("默认签名");
const QString kCrLf = QStringLiteral("\r\n");
// Length limit of each line edit on the server tab.
constexpr int kMaxText = 255;

// Edit boxes work with plain line breaks; the files and the shared values
// with CR LF.
QString toCrLf(QString text) {
    // Every break form first becomes one LF, then each LF becomes CR LF: "a\r\nb\rc" gives
    // "a\nb\rc", then "a\nb\nc", then "a\r\nb\r\nc". Without the first step a CR LF would turn
    // into two breaks.
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), kCrLf);
}
// Folds only CR LF pairs; a lone CR stays as it is.
QString fromCrLf(QString text) { return text.replace(kCrLf, QStringLiteral("\n")); }

// A template file's path; a file not there yet goes into the Lt folder,
// however that folder's name is cased on this system.
QString templatePath(const QString& name) {
    const QString path = CfgFilePath(QStringLiteral("Lt/") + name);
    if (QFile::exists(path)) return path;
    return CfgFilePath(QStringLiteral("Lt")) + QLatin1Char('/') + name;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile replaces the target only at commit, so a failed or short write leaves the old file
    // in place; the message names the path, and false makes intSave stop.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        LIB_ShowMsg(QStringLiteral("E邮件模板文件无法保存：") + path);
        return false;
    }
    return true;
}

// The base colour is set in all three colour groups, so a disabled box shows the button colour and
// an enabled one the normal base colour, whether or not the window is active.
void paintEnabled(QLineEdit* box, bool on) {
    box->setEnabled(on);
    QPalette p = box->palette();
    const QColor colour = QApplication::palette().color(on ? QPalette::Base : QPalette::Button);
    p.setColor(QPalette::Active, QPalette::Base, colour);
    p.setColor(QPalette::Inactive, QPalette::Base, colour);
    p.setColor(QPalette::Disabled, QPalette::Base, colour);
    box->setPalette(p);
}

}  // namespace

// Fixed size, with only a title bar and a close button.
frmEmailOption::frmEmailOption(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmEmailOption"));
    setWindowTitle(QStringLiteral("邮件选项"));
    setModal(false);
    // The controls must exist before Form_Load fills them.
    subBuildControls();
    Form_Load();
}

void frmEmailOption::subBuildControls() {
    auto* outer = new QVBoxLayout(this);
    stEmailOption = new QTabWidget(this);
    stEmailOption->setObjectName(QStringLiteral("stEmailOption"));
    outer->addWidget(stEmailOption);

    auto line = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMaxLength(kMaxText);
        return box;
    };
    auto check = [this](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };

    // "服务器设置"
    auto* serverTab = new QWidget;
    auto* serverFrame = new QGroupBox(QStringLiteral("服务器"), serverTab);
    auto* grid = new QGridLayout(serverFrame);
    txtSmtpAddress = line("txtSmtpAddress");
    txtEmailAddress = line("txtEmailAddress");
    chkSmtp = check("chkSmtp", QStringLiteral("SMTP服务器需要身份验证"));
    txtUser = line("txtUser");
    txtPassWord = line("txtPassWord");
    // The password is masked while it is typed.
    txtPassWord->setEchoMode(QLineEdit::Password);
    chkBak = check("chkBak", QStringLiteral("发送邮件备份"));
    grid->addWidget(new QLabel(QStringLiteral("SMTP服务器地址：")), 0, 0);
    grid->addWidget(txtSmtpAddress, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("发件人Email地址：")), 1, 0);
    grid->addWidget(txtEmailAddress, 1, 1);
    grid->addWidget(chkSmtp, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("用户名：")), 3, 0);
    grid->addWidget(txtUser, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码：")), 4, 0);
    grid->addWidget(txtPassWord, 4, 1);
    grid->addWidget(chkBak, 5, 0, 1, 2);
    (new QVBoxLayout(serverTab))->addWidget(serverFrame);
    stEmailOption->addTab(serverTab, QStringLiteral("服务器设置"));

    // "签名设置"
    auto* nameTab = new QWidget;
    auto* nameLayout = new QVBoxLayout(nameTab);
    auto* listFrame = new QGroupBox(QStringLiteral("签名"));
    auto* listLayout = new QHBoxLayout(listFrame);
    spdName = new PlatformGrid;
    spdName->setObjectName(QStringLiteral("spdName"));
    spdName->SetColumnHeads({{"名称", 12}, {"状态", 10}, {"内容", 22}});
    spdName->SetEditable(PlatformGrid::Editable::KeyboardMouse);
    // Only the name column can be typed in; the state column is set by the buttons, and the text
    // column by the edit box below the grid.
    spdName->SetColLocked(COL_STATE, true);
    spdName->SetColLocked(COL_TEXT, true);
    spdName->SetSelectionByRow(true);
    listLayout->addWidget(spdName, 1);
    auto* buttons = new QVBoxLayout;
    cmdNew = button("cmdNew", QStringLiteral("新增(N)"));
    cmdDelete = button("cmdDelete", QStringLiteral("删除(D)"));
    cmdDefault = button("cmdDefault", QStringLiteral("默认(&F)"));
    for (QPushButton* b : {cmdNew, cmdDelete, cmdDefault}) buttons->addWidget(b);
    buttons->addStretch();
    listLayout->addLayout(buttons);
    nameLayout->addWidget(listFrame);
    auto* editFrame = new QGroupBox(QStringLiteral("编辑"));
    txtName = new QTextEdit;
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setAcceptRichText(false);
    (new QVBoxLayout(editFrame))->addWidget(txtName);
    nameLayout->addWidget(editFrame);
    stEmailOption->addTab(nameTab, QStringLiteral("签名设置"));

    // "正文设置"
    auto* bodyTab = new QWidget;
    auto* bodyFrame = new QGroupBox(QStringLiteral("正文"), bodyTab);
    txtBody = new QTextEdit;
    txtBody->setObjectName(QStringLiteral("txtBody"));
    txtBody->setAcceptRichText(false);
    (new QVBoxLayout(bodyFrame))->addWidget(txtBody);
    (new QVBoxLayout(bodyTab))->addWidget(bodyFrame);
    stEmailOption->addTab(bodyTab, QStringLiteral("正文设置"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdOk = button("cmdOk", QStringLiteral("确定(&O)"));
    cmdCancel = button("cmdCancel", QStringLiteral("取消(&C)"));
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    outer->addLayout(bottom);
    // The dialog is frozen at 520 by 420.
    resize(520, 420);
    setFixedSize(size());

    connect(chkSmtp, &QCheckBox::clicked, this, &frmEmailOption::chkSmtp_Click);
    // The clicked cell is ignored; spdName_Click reads the grid's active row itself.
    connect(spdName, &PlatformGrid::CellClicked, this, [this](int, int) { spdName_Click(); });
    connect(cmdNew, &QPushButton::clicked, this, &frmEmailOption::cmdNew_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmEmailOption::cmdDelete_Click);
    connect(cmdDefault, &QPushButton::clicked, this, &frmEmailOption::cmdDefault_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmEmailOption::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEmailOption::cmdCancel_Click);
}

// Both template files go under the Lt folder through templatePath.
QString frmEmailOption::strNameFilePath() { return templatePath(QStringLiteral("Vek_Email_Name.ini")); }
QString frmEmailOption::strBodyFilePath() { return templatePath(QStringLiteral("Vek_Email_Body.ini")); }

void frmEmailOption::Form_Load() {
    // The grid and the edited row are reset before reloading, so an old row number cannot point
    // into the new list.
    spdName->SetMaxRows(0);
    m_intEditRow = 0;
    stEmailOption->setCurrentIndex(0);
    txtSmtpAddress->setText(g_strSmtpAddress);
    txtEmailAddress->setText(g_strEmailAddress);
    chkSmtp->setChecked(g_intSmtpAuth != 0);
    txtUser->setText(g_strMailUser);
    txtPassWord->setText(g_strMailPassword);
    chkBak->setChecked(g_intMailBak != 0);
    subLoadSignatures();
    const QString body = strBodyFilePath();
    QFile file(body);
    if (QFile::exists(body) && file.open(QIODevice::ReadOnly)) {
        const QString text = GbkToString(file.readAll());
        // intSave ends the body file with an extra CR LF, so the last two characters are dropped;
        // a missing or unreadable file leaves g_strMailBody as it was.
        g_strMailBody = text.left(std::max<qsizetype>(0, text.size() - 2));
    }
    txtBody->setPlainText(fromCrLf(g_strMailBody));
    // setChecked does not emit clicked, so the user and password boxes are painted here to match
    // the loaded check state.
    chkSmtp_Click();
}

void frmEmailOption::subLoadSignatures() {
    QFile file(strNameFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    // Each signature in the file is a "[name]" header ("[name]*" for the default), then its text
    // lines, then a "*" line; each row holds an empty first entry, then name, state and text.
    QVector<QStringList> rows;
    QString collected;
    for (const QString& line : ReadTextLines(file.readAll())) {
        if (line.startsWith(QLatin1Char('['))) {
            const bool isDefault = line.endsWith(QLatin1String("]*"));
            // The name lies between "[" and the closing "]" or "]*".
            const qsizetype close = isDefault ? line.size() - 2 : (line.endsWith(QLatin1Char(']')) ? line.size() - 1
                                                                                                   : line.size());
            // "[Office]*" has size 9, so close is 7 and mid(1, 6) gives "Office"; "[Office]" gives
            // close 7, and "[Office" gives close 7 too.
            rows.append(QStringList{QString(), line.mid(1, std::max<qsizetype>(0, close - 1)),
                                    isDefault ? kDefault : QString(), QString()});
            collected.clear();
        } else if (line == QLatin1String("*")) {
            // A "*" before any header closes nothing.
            if (!rows.isEmpty()) rows.last()[COL_TEXT] = collected.left(std::max<qsizetype>(0, collected.size() - 2));
            collected.clear();
        } else {
            collected += line + kCrLf;
        }
    }
    // A file with no header leaves the grid empty and the editor unbound.
    if (rows.isEmpty()) return;
    spdName->SetTable(rows);
    // The first signature becomes active and is shown in txtName; spdName_Click binds it as the
    // edited row.
    spdName->SetCurrentCell(1, COL_NAME);
    spdName_Click();
}

void frmEmailOption::chkSmtp_Click() {
    LIB_GuardedSlot(this, "chkSmtp_Click", [&] {
        const bool on = chkSmtp->isChecked();
        paintEnabled(txtUser, on);
        paintEnabled(txtPassWord, on);
    });
}

void frmEmailOption::subKeepEditText(int row) {
    // Row numbers outside the grid are ignored.
    if (row < 1 || row > spdName->MaxRows()) return;
    // Stored trimmed and in CR LF form, the form the file uses.
    spdName->SetText(COL_TEXT, row, toCrLf(LIB_Trim(txtName->toPlainText())));
}

void frmEmailOption::spdName_Click() {
    LIB_GuardedSlot(this, "spdName_Click", [&] {
        // The row bound so far keeps the editor's text before another row is shown; 0 means no row
        // is bound.
        if (m_intEditRow != 0) subKeepEditText(m_intEditRow);
        const int row = spdName->Row();
        // A row outside the grid leaves the editor and the bound row unchanged.
        if (row < 1 || row > spdName->MaxRows()) return;
        txtName->setPlainText(fromCrLf(spdName->GetText(COL_TEXT, row)));
        m_intEditRow = row;
    });
}

void frmEmailOption::cmdNew_Click() {
    LIB_GuardedSlot(this, "cmdNew_Click", [&] {
        if (spdName->MaxRows() > 0) subKeepEditText(spdName->Row());
        // The first signature added to an empty list becomes the default.
        const bool first = spdName->MaxRows() == 0;
        spdName->AddRow({QString(), QStringLiteral("新增签名"), first ? kDefault : QString(), QString()});
        const int row = spdName->MaxRows();
        spdName->SetCurrentCell(row, COL_NAME);
        spdName->setFocus();
        m_intEditRow = row;
        // The new row is bound to an empty editor.
        txtName->clear();
    });
}

void frmEmailOption::cmdDelete_Click() {
    LIB_GuardedSlot(this, "cmdDelete_Click", [&] {
        const int row = spdName->Row();
        if (spdName->MaxRows() == 0 || row < 1 || row > spdName->MaxRows()) return;
        // When the default is deleted, the default state passes to the row that takes its place.
        const bool wasDefault = spdName->GetText(COL_STATE, row) == kDefault;
        spdName->RemoveItem(row);
        const int remaining = spdName->MaxRows();
        // Cleared first so spdName_Click does not write the deleted signature's text into the row
        // that moved up: deleting row 2 of 3 would otherwise overwrite the former row 3, now row
        // 2.
        m_intEditRow = 0;
        if (remaining == 0) {
            txtName->clear();
            return;
        }
        // The row that takes the deleted one's place is active (the new last
        // row when the last one went).
        spdName->SetCurrentCell(std::min(row, remaining), COL_NAME);
        if (wasDefault) spdName->SetText(COL_STATE, spdName->Row(), kDefault);
        spdName_Click();
    });
}

void frmEmailOption::cmdDefault_Click() {
    LIB_GuardedSlot(this, "cmdDefault_Click", [&] {
        const int row = spdName->Row();
        if (spdName->MaxRows() == 0 || row < 1 || row > spdName->MaxRows()) return;
        // All states are cleared first, so at most one row is the default.
        for (int r = 1; r <= spdName->MaxRows(); ++r) spdName->SetText(COL_STATE, r, QString());
        spdName->SetText(COL_STATE, row, kDefault);
    });
}

// Writes the layout subLoadSignatures reads: for each row "[name]" or "[name]*", its text, and a
// "*" line, each ending in CR LF. A signature with empty text gives an empty line before its "*".
QByteArray frmEmailOption::SignatureFileBytes() const {
    QString text;
    for (int r = 1; r <= spdName->MaxRows(); ++r) {
        text += QStringLiteral("[") + spdName->GetText(COL_NAME, r) +
                (spdName->GetText(COL_STATE, r) == kDefault ? QStringLiteral("]*") : QStringLiteral("]")) + kCrLf;
        text += spdName->GetText(COL_TEXT, r) + kCrLf;
        text += QStringLiteral("*") + kCrLf;
    }
    // Encoded as GBK, as Form_Load and subLoadSignatures decode it.
    return GbkFromString(text);
}

int frmEmailOption::intSave() {
    // The globals are updated before anything is written, so the rest of the program sees the new
    // values even when a file cannot be written.
    g_strSmtpAddress = LIB_Trim(txtSmtpAddress->text());
    g_strEmailAddress = LIB_Trim(txtEmailAddress->text());
    g_intSmtpAuth = chkSmtp->isChecked() ? 1 : 0;
    g_strMailUser = LIB_Trim(txtUser->text());
    g_strMailPassword = LIB_Trim(txtPassWord->text());
    g_intMailBak = chkBak->isChecked() ? 1 : 0;
    SaveSetting(kProgramTitle, kSection, QStringLiteral("Vek_strSmtpAddress"), g_strSmtpAddress);
    SaveSetting(kProgramTitle, kSection, QStringLiteral("Vek_strEmailAddress"), g_strEmailAddress);
    SaveSetting(kProgramTitle, kSection, QStringLiteral("Vek_strSmtp"), QString::number(g_intSmtpAuth));
    SaveSetting(kProgramTitle, kSection, QStringLiteral("Vek_strUser"), g_strMailUser);
    // The password is never stored as typed: scrambled, as the login reads it.
    SaveSecretSetting(kProgramTitle, kSection, QStringLiteral("Vek_strPassWord"), g_strMailPassword);
    SaveSetting(kProgramTitle, kSection, QStringLiteral("Vek_strBak"), QString::number(g_intMailBak));

    // Text still in the editor goes into the grid before the file is built from the grid.
    if (spdName->MaxRows() > 0) subKeepEditText(spdName->Row());
    if (!writeFile(strNameFilePath(), SignatureFileBytes())) return -1;
    // The body is trimmed and put in CR LF form, and a final CR LF is added, which Form_Load
    // strips again on reading.
    if (!writeFile(strBodyFilePath(), GbkFromString(toCrLf(LIB_Trim(txtBody->toPlainText())) + kCrLf))) return -1;
    return 0;
}

void frmEmailOption::cmdOk_Click() {
    LIB_GuardedSlot(this, "cmdOk_Click", [&] {
        // After a failed write the dialog stays open; writeFile has already shown the message.
        if (intSave() == 0) close();
    });
}

// Nothing is stored, and the globals keep their values.
void frmEmailOption::cmdCancel_Click() { close(); }
