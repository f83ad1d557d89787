/*
 * A modal dialog that shows the opener's m_strAttachment text on its first show and, on either
 * button, writes the answer back and unloads itself. Ask makes a new dialog for each use;
 * WA_DeleteOnClose deletes it once it closes.
 */
#include "frmAttachment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CommandRegistry.h"
#include "LibEnv.h"
#include "LibText.h"
#include "units.h"

frmAttachment::frmAttachment(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAttachment"));
    // A fixed dialog: no minimise or maximise box, no task-bar entry.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("附件判断"));

    lblTitle = new QLabel(QStringLiteral("是否包含以下附件（可以修改）："), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    txtAttachment = new QLineEdit(this);
    txtAttachment->setObjectName(QStringLiteral("txtAttachment"));
    // The accessories text is held to 20 characters.
    txtAttachment->setMaxLength(20);
    cmdYes = new QPushButton(QStringLiteral("包含(&Y)"), this);
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    // Enter presses "包含"; "不包含" never takes Enter.
    cmdYes->setDefault(true);
    cmdNO = new QPushButton(QStringLiteral("不包含(&N)"), this);
    cmdNO->setObjectName(QStringLiteral("cmdNO"));
    cmdNO->setAutoDefault(false);

    auto* column = new QVBoxLayout(this);
    column->addWidget(lblTitle);
    column->addWidget(txtAttachment);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes);
    buttons->addWidget(cmdNO);
    column->addLayout(buttons);
    setFixedSize(TwipsToPixels(5445), TwipsToPixels(1545));

    connect(cmdYes, &QPushButton::clicked, this, &frmAttachment::cmdYes_Click);
    connect(cmdNO, &QPushButton::clicked, this, &frmAttachment::cmdNO_Click);
}

void frmAttachment::Ask(QObject* opener) {
    // An opener that is not a widget leaves the dialog without a parent.
    auto* dlg = new frmAttachment(qobject_cast<QWidget*>(opener));
    // m_frmLend is set before exec, so Form_Load, run on the first show, can read the opener's
    // text.
    dlg->m_frmLend = opener;
    dlg->exec();
}

void frmAttachment::showEvent(QShowEvent* e) {
    // m_loaded makes the load run only once, even if the dialog is shown again.
    if (!m_loaded) Form_Load();
    QDialog::showEvent(e);
}

void frmAttachment::Form_Load() {
    m_loaded = true;
    LIB_CenterForm(this, 0);
    // m_frmLend is a QPointer, so an opener deleted meanwhile gives an empty box.
    txtAttachment->setText(m_frmLend ? m_frmLend->property("m_strAttachment").toString() : QString());
}

void frmAttachment::handBack(const QString& text) {
    // Only the buttons write back; the close box skips this, so the opener's text stays as it was.
    if (m_frmLend) SetWindowValue(m_frmLend, "m_strAttachment", text);
    frmAttachment* self = this;
    LIB_UnloadForm(self);
}

// The kept text is trimmed; "不包含" hands back an empty text.
void frmAttachment::cmdYes_Click() { handBack(LIB_Trim(txtAttachment->text())); }

void frmAttachment::cmdNO_Click() { handBack(QString()); }
