#include <QApplication>
#include <QStringList>

#include "LibLogin.h"
#include "basMainHost.h"
#include "basVekMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    LIB_SetCommandLine(args.join(QLatin1Char(' ')));
    RegisterLoginWindows();
    Main();
    return app.exec();
}
