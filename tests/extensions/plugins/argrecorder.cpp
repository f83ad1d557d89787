// A program that records how it was started: its folder, its arguments one a
// line, and the environment, into the file QUORIN_ARGS_OUT names (written
// aside and renamed, so a reader never sees half of it).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

int main(int argc, char** argv) {
    const QString out = QString::fromLocal8Bit(qgetenv("QUORIN_ARGS_OUT"));
    if (out.isEmpty()) return 1;
    QByteArray text = "cwd=" + QDir::currentPath().toUtf8() + '\n';
    for (int i = 1; i < argc; ++i) text += "arg=" + QByteArray(argv[i]) + '\n';
    for (const QString& e : QProcessEnvironment::systemEnvironment().toStringList()) text += "env=" + e.toUtf8() + '\n';
    QFile f(out + ".part");
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(text);
    f.close();
    return QFile::rename(out + ".part", out) ? 0 : 1;
}
