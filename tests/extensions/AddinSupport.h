#pragma once
// Add-in folders for the add-in tests: a program folder of its own with an
// "addins" folder, descriptors written as given, component files copied
// from the test plugins, and the lines the call-recording component writes.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings.h"
#include "testsupport.h"
#include "cRegistry.h"

inline QString TestPluginFile(const char* name) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/testplugins/lib") + QLatin1String(name) +
           QStringLiteral(".so");
}

inline void WriteTextFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

inline QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

// A program folder (QUORIN_HOME) with an empty key store and the call and
// load traces switched on.
class AddinFolder {
public:
    AddinFolder() {
        DeleteSetting(kRegistryStore);
        addins = home.path() + QStringLiteral("/addins");
        QDir().mkpath(addins);
        calls = trace.filePath(QStringLiteral("calls.txt"));
        loads = trace.filePath(QStringLiteral("loads.txt"));
        qputenv("QUORIN_ADDIN_CALLS", calls.toLocal8Bit());
        qputenv("QUORIN_ADDIN_TRACE", loads.toLocal8Bit());
    }
    ~AddinFolder() {
        qunsetenv("QUORIN_ADDIN_CALLS");
        qunsetenv("QUORIN_ADDIN_TRACE");
        DeleteSetting(kRegistryStore);
    }
    // An add-in folder with its descriptor; plugin, when given, is copied
    // in as pluginName.
    QString add(const QString& folder, const QString& xml, const char* plugin = nullptr,
                const QString& pluginName = QStringLiteral("libcomponent.so"), const QString& xmlName = QStringLiteral("addin.xml")) {
        const QString dir = addins + QLatin1Char('/') + folder;
        QDir().mkpath(dir);
        WriteTextFile(dir + QLatin1Char('/') + xmlName, xml);
        if (plugin) QFile::copy(TestPluginFile(plugin), dir + QLatin1Char('/') + pluginName);
        return dir;
    }
    QStringList callLines() const { return ReadLines(calls); }
    QStringList loadLines() const { return ReadLines(loads); }

    TempProgramFolder home;
    QTemporaryDir trace;
    QString addins;
    QString calls;
    QString loads;
};
