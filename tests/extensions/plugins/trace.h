#pragma once
// Appends the component's name to the file QUORIN_ADDIN_TRACE names, the
// moment the library is loaded.
#include <QFile>

struct LoadTrace {
    explicit LoadTrace(const char* name) {
        const QByteArray path = qgetenv("QUORIN_ADDIN_TRACE");
        if (path.isEmpty()) return;
        QFile f(QString::fromLocal8Bit(path));
        if (f.open(QIODevice::Append)) f.write(QByteArray(name) + '\n');
    }
};
