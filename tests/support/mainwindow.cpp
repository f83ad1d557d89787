#include <QApplication>
#include <QTimer>

#include "frmMain.h"
#include "testsupport.h"

frmMain* OpenTestMainWindow() {
    auto* main = new frmMain;
    main->tmLink->setInterval(3600000);  // ticks are stepped by hand
    main->Form_Load();
    main->tmLink->stop();
    main->resize(1024, 700);
    main->show();
    QApplication::processEvents();
    return main;
}
