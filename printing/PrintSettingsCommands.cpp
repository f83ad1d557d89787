/*
 * Connects the preview's output-settings, template and history-report menu actions to their
 * handlers, and opens the output-settings dialog after reading the row-number switch from the
 * table.
 */
#include "PrintSettingsCommands.h"

#include <QAction>

#include "PlatformGrid.h"
#include "PrintHistory.h"
#include "PrintTemplate.h"
#include "frmFlexPrint.h"
#include "frmFlexPrtCustom.h"

void menuChan_Click(frmFlexPrint* preview) {
    preview->EnsureLoaded();
    // Column 0 holds the line numbers: hidden gives 0 (no numbering), shown gives 1.
    preview->m_iAddOrder = preview->grdOrder->ColHidden(0) ? 0 : 1;
    frmFlexPrtCustom* dlg = frmFlexPrtCustom::Of(preview);
    dlg->subReadGrid(preview->grdOrder);
    dlg->exec();
}

void ConnectPrintSettingsCommands(frmFlexPrint* preview) {
    auto on = [preview](const char* name, auto handler) {
        // An action the preview lacks is skipped, so that command stays unconnected.
        if (QAction* a = preview->findChild<QAction*>(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, preview, [preview, handler] { handler(preview); });
    };
    on("menuChan", [](frmFlexPrint* p) { menuChan_Click(p); });
    on("menuCustom1", [](frmFlexPrint* p) { SaveUserTemplate(p); });
    on("menuCustom2", [](frmFlexPrint* p) { CustomPrint(p); });
    on("menuSave", [](frmFlexPrint* p) { subSaveHistory(p); });
}
