#include "BookPrintLink.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "CommandRegistry.h"
#include "LibMsg.h"

namespace {
QVector<QVector<QString>> g_varPrintData;  // [column][row]
}  // namespace
int g_lngPrintRows = -1;
int g_lngPrintCols = -1;

void StorePrintTable(const QVector<QVector<QString>>& table) {
    g_varPrintData = table;
    g_lngPrintCols = static_cast<int>(table.size()) - 1;
    g_lngPrintRows = table.isEmpty() ? -1 : static_cast<int>(table[0].size()) - 1;
}

QString PrintTableText(int row, int col) {
    if (col < 0 || col >= g_varPrintData.size() || row < 0 || row >= g_varPrintData[col].size()) return QString();
    return g_varPrintData[col][row];
}

void ShowListPreview(QWidget* owner, const QString& app, int simplePrint, const QStringList& info) {
    QWidget* mainWindow = owner ? owner->parentWidget() : nullptr;
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmFlexPrint"), mainWindow ? mainWindow : owner);
    if (!w) {
        LIB_ShowMsg(kMsgNotAvailable);
        return;
    }
    SetWindowValue(w, "m_iSimplePrint", simplePrint);
    SetWindowValue(w, "m_strApp", app);
    for (int i = 0; i < 7; ++i)
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("lblInfo_%1").arg(i))) label->setText(info.value(i));
    if (auto* dlg = qobject_cast<QDialog*>(w)) {
        dlg->exec();
        return;
    }
    QPointer<QWidget> guard(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    while (guard && guard->isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}
