// A component whose two classes write every call they get, with its
// arguments, to the file QUORIN_ADDIN_CALLS names: the add-in tests read
// which commands ran, in which order, with which values.
#include <QFile>

#include "AddinComponent.h"

namespace {
// Appends one line per call to the file QUORIN_ADDIN_CALLS names, in call order. If the variable
// is unset, nothing is written. If the file cannot be opened, the line is dropped without notice.
void note(const QString& line) {
    const QByteArray path = qgetenv("QUORIN_ADDIN_CALLS");
    if (path.isEmpty()) return;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::Append)) f.write(line.toUtf8() + '\n');
}
// A QObject* argument is written as "object:" plus its objectName, or "object:null" for a null
// pointer. Any other value goes through QVariant::toString, so an int 5 becomes "5".
QString text(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QObject*>()) {
        QObject* o = v.value<QObject*>();
        return QStringLiteral("object:") + (o ? o->objectName() : QStringLiteral("null"));
    }
    return v.toString();
}
}  // namespace

class First : public QObject {
    Q_OBJECT
public:
    // With no arguments the line is just "First.Note", with no trailing space.
    Q_INVOKABLE void Note() { note(QStringLiteral("First.Note")); }
    Q_INVOKABLE void Note(QVariant a) { note(QStringLiteral("First.Note ") + text(a)); }
    // Arguments are joined with "|", so Note(1, "x") writes "First.Note 1|x". There is no
    // four-argument overload.
    Q_INVOKABLE void Note(QVariant a, QVariant b) { note(QStringLiteral("First.Note ") + text(a) + "|" + text(b)); }
    Q_INVOKABLE void Note(QVariant a, QVariant b, QVariant c) {
        note(QStringLiteral("First.Note ") + text(a) + "|" + text(b) + "|" + text(c));
    }
    Q_INVOKABLE void Note(QVariant a, QVariant b, QVariant c, QVariant d, QVariant e) {
        note(QStringLiteral("First.Note ") + text(a) + "|" + text(b) + "|" + text(c) + "|" + text(d) + "|" + text(e));
    }
};

class Second : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Note(QVariant a) { note(QStringLiteral("Second.Note ") + text(a)); }
};

class CallAddin : public QObject, public IAddinComponent {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORIN_ADDIN_COMPONENT_IID FILE "calladdin.json")
    Q_INTERFACES(IAddinComponent)
public:
    // Names match case-insensitively, so "first" and "FIRST" give the same object. Each class is
    // created on its first request and reused after that. An unknown name gives nullptr.
    QObject* GetObject(const QString& className) override {
        if (className.compare(QLatin1String("First"), Qt::CaseInsensitive) == 0) {
            if (!m_first) m_first = new First;
            return m_first;
        }
        if (className.compare(QLatin1String("Second"), Qt::CaseInsensitive) == 0) {
            if (!m_second) m_second = new Second;
            return m_second;
        }
        return nullptr;
    }

private:
    First* m_first = nullptr;
    Second* m_second = nullptr;
};

#include "calladdin.moc"
