#include "frmFlexPrtNode.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "PlatformGrid.h"
#include "frmFlexPrint.h"
#include "msgbox.h"
#include "units.h"

frmFlexPrtNode::frmFlexPrtNode(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFlexPrtNode"));
    // Borderless, without a task-bar entry.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
    setFixedSize(TwipsToPixels(2100), TwipsToPixels(1080));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    frmCnt = new QFrame(this);
    frmCnt->setObjectName(QStringLiteral("frmCnt"));
    outer->addWidget(frmCnt);
    auto* grid = new QGridLayout(frmCnt);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    lbl[1] = new QLabel(QStringLiteral("在此输入Marc子字段名："), frmCnt);
    lbl[0] = new QLabel(QStringLiteral("CN_Marc："), frmCnt);
    lbl[2] = new QLabel(QStringLiteral("US_Marc："), frmCnt);
    for (int i = 0; i < 3; ++i) lbl[i]->setObjectName(QStringLiteral("lbl_%1").arg(i));
    {
        // The heading fits the small window only in a smaller type.
        QFont small = lbl[1]->font();
        small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
        lbl[1]->setFont(small);
    }
    txtCN = new QLineEdit(frmCnt);
    txtCN->setObjectName(QStringLiteral("txtCN"));
    txtUS = new QLineEdit(frmCnt);
    txtUS->setObjectName(QStringLiteral("txtUS"));
    for (QLineEdit* box : {txtCN, txtUS}) {
        box->setMaxLength(4);
        box->installEventFilter(this);
    }
    grid->addWidget(lbl[1], 0, 0, 1, 2);
    grid->addWidget(lbl[0], 1, 0);
    grid->addWidget(txtCN, 1, 1);
    grid->addWidget(lbl[2], 2, 0);
    grid->addWidget(txtUS, 2, 1);
}

int frmFlexPrtNode::CheckMarcField(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    if (t.size() < 4) return -1;
    for (int i = 0; i < 3; ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return -1;
    if (t[3] < QLatin1Char('a') || t[3] > QLatin1Char('z')) return -1;
    return 1;
}

bool frmFlexPrtNode::ShowNote(PlatformGrid* grid, int row, int col) {
    m_grid = grid;
    m_row = row;
    m_col = col;
    m_accepted = false;
    if (grid) {
        // Beside the cell: its place in the grid, the grid's place in its
        // window, the window on the screen, and a step down and right.
        QPoint cell(0, 0);
        if (col >= grid->FixedCols()) cell.setX(grid->columnViewportPosition(col - grid->FixedCols()));
        if (row >= grid->FixedRows()) cell.setY(grid->rowViewportPosition(row - grid->FixedRows()));
        const QPoint global = grid->mapToGlobal(cell);
        move(global.x() + TwipsToPixels(200), global.y() + TwipsToPixels(400));
    }
    txtCN->setFocus();
    // The pop-up deletes itself on close: keep what is needed after exec.
    const bool accepted = exec() == QDialog::Accepted;
    return accepted;
}

void frmFlexPrtNode::txt_KeyPress(QLineEdit* box, int key) {
    if (key == Qt::Key_Escape) {
        reject();
        return;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    if (CheckMarcField(txtCN->text()) + CheckMarcField(txtUS->text()) > 0 &&
        CheckMarcField(txtCN->text()) >= 0 && CheckMarcField(txtUS->text()) >= 0) {
        // The boxes' texts as they stand.
        const QString spec = txtCN->text() + QStringLiteral(";") + txtUS->text() + QStringLiteral(".");
        auto* preview = qobject_cast<frmFlexPrint*>(parentWidget());
        if (m_grid && preview && m_grid == preview->grdOrder)
            m_grid->SetTextMatrix(1, m_col, QStringLiteral("$") + spec);
        else if (m_grid)
            m_grid->SetTextMatrix(m_row, m_col, spec);
        m_accepted = true;
        accept();
        return;
    }
    // The message box must not count as another window taking the focus.
    m_inMessage = true;
    const int answer = PlatformMessageBox(MsgKind::Error, QStringLiteral("Marc子字段格式错误!"), QString(),
                                          MsgButtons::OkCancel, kMsgOk, this);
    m_inMessage = false;
    if (answer == kMsgOk) {
        box->clear();
        box->setFocus();
    } else {
        reject();
    }
}

bool frmFlexPrtNode::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == txtCN || watched == txtUS) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            txt_KeyPress(static_cast<QLineEdit*>(watched), key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmFlexPrtNode::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || isActiveWindow() || m_inMessage || !isVisible()) return;
    // Another window of the program became the active one: as with Esc.
    QTimer::singleShot(0, this, [this] {
        QWidget* active = QApplication::activeWindow();
        if (!m_inMessage && isVisible() && active && active != this) reject();
    });
}

void frmFlexPrtNode::done(int result) {
    QDialog::done(result);
    // When designators were accepted for the preview's table, the preview
    // fills the column now that the pop-up is gone.
    auto* preview = qobject_cast<frmFlexPrint*>(parentWidget());
    if (m_accepted && m_grid && preview && m_grid == preview->grdOrder) preview->subShowMarc(m_col);
}
