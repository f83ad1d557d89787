#include <QApplication>
#include <QStringList>

#include "ClientWindows.h"
#include "LibLogin.h"
#include "QtTranslations.h"
#include "basMainHost.h"
#include "basVekMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LoadQtTranslations();
    LIB_TakeCommandLine(argc, argv);
    RegisterClientWindows();
    Main();
    return app.exec();
}
