#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "ClientDisplay.h"
#include "QtTranslations.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Per-user settings of the tests stay out of the real user's store.
    static QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    // Whatever a routine writes beside it (a file named without a folder)
    // lands in a folder of the run's own, never in the checkout it was
    // started from.
    static QTemporaryDir workFolder;
    QDir::setCurrent(workFolder.path());
    PrepareClientDisplay();
    PrepareClientLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorinTest"));
    QApplication::setOrganizationName(QStringLiteral("QuorinTest"));
    // The locale and Qt's own texts as the client sets them at start-up.
    UseClientLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
