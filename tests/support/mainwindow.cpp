/*
 * Opens and closes the main window for tests with its link timer held still, and sets the user's
 * rights for a test.
 */
#include <QApplication>
#include <QTimer>

#include "frmMain.h"
#include "LoginState.h"
#include "testsupport.h"

frmMain* OpenTestMainWindow(int width, int height) {
    auto* main = new frmMain;
    main->tmLink->setInterval(3600000);  // ticks are stepped by hand
    main->Form_Load();
    // Stopped after Form_Load so the timer is idle whatever Form_Load did with it.
    main->tmLink->stop();
    main->resize(width, height);
    main->show();
    QApplication::processEvents();
    return main;
}

void CloseTestMainWindow(QPointer<frmMain>& main) {
    if (!main) return;
    // Form_Unload is skipped if the window was already unloaded, so it runs at most once.
    if (!main->IsUnloaded()) main->Form_Unload();
    delete main.data();
}

void GiveRights(const QStringList& codes) {
    SelectResult r(static_cast<int>(codes.size()), 1);
    r.setData(0, 0, QStringLiteral("MODU_CODE"));
    r.setData(0, 1, 10);
    for (int i = 0; i < codes.size(); ++i) r.setData(0, i + 2, codes[i]);
    g_varUserAuth = r;
}
