/*
 * Starts the workstation program: builds the Qt application, loads translations, takes the command
 * line, registers the login windows and each folder's named windows, then calls Main and runs the
 * event loop.
 */
#include <QApplication>
#include <QStringList>

#include "BackofficeWindows.h"
#include "BooksWindows.h"
#include "DeskWindows.h"
#include "ExtensionsWindows.h"
#include "FinesWindows.h"
#include "FulfilmentWindows.h"
#include "InfocenterWindows.h"
#include "LibLogin.h"
#include "LogsWindows.h"
#include "PrintingWindows.h"
#include "QtTranslations.h"
#include "ReadersWindows.h"
#include "basMainHost.h"
#include "basVekMain.h"

int main(int argc, char** argv) {
    // The QApplication has to exist before any widget is created, so it comes first.
    QApplication app(argc, argv);
    LoadQtTranslations();
    LIB_TakeCommandLine(argc, argv);
    RegisterLoginWindows();
    // Each folder registers the windows the main window opens by name.
    RegisterPrintingWindows();
    RegisterExtensionsWindows();
    RegisterInfocenterWindows();
    RegisterReadersWindows();
    RegisterFinesWindows();
    RegisterDeskWindows();
    RegisterFulfilmentWindows();
    RegisterBackofficeWindows();
    RegisterBooksWindows();
    RegisterLogsWindows();
    Main();
    // exec runs the event loop until the application quits and returns its exit code, which
    // becomes the program's result.
    return app.exec();
}
