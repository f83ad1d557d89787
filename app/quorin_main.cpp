/*
 * Starts the client: display and locale preparation before QApplication exists, locale and
 * on-screen guard after it, then the command line, window registration and Main, before the event
 * loop runs.
 */
#include <QApplication>
#include <QStringList>

#include "ClientDisplay.h"
#include "ClientWindows.h"
#include "LibLogin.h"
#include "OraDatabase.h"
#include "QtTranslations.h"
#include "WindowSizeGuard.h"
#include "basMainHost.h"
#include "basVekMain.h"

int main(int argc, char** argv) {
    OraKeepFreedMemory();
    PrepareClientDisplay();
    PrepareClientLocale();
    QApplication app(argc, argv);
    UseClientLocale();
    KeepWindowsOnScreen();
    LIB_TakeCommandLine(argc, argv);
    RegisterClientWindows();
    Main();
    return app.exec();
}
