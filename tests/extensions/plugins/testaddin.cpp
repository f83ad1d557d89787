// A component of ours: two classes, Connect and Tools.
#include "AddinComponent.h"
#include "trace.h"

static LoadTrace g_trace("testaddin");

class Connect : public QObject {
    Q_OBJECT
public:
    // toInt gives 0 for a value that is not a number, so Add("2", 3) returns 5 and Add("x", 3)
    // returns 3.
    Q_INVOKABLE QVariant Add(QVariant a, const QVariant& b) { return a.toInt() + b.toInt(); }
    // Writes a fixed text into the caller's argument, so the caller can check that an out-argument
    // comes back.
    Q_INVOKABLE void Fill(QVariant& out) { out = QStringLiteral("已填写"); }
    // Counts per Connect object, and GetObject keeps one of them, so successive calls return 1, 2,
    // 3.
    Q_INVOKABLE QVariant Calls() { return ++m_calls; }
    // Five(1, "a", 2, "b", 3) returns "1a2b3".
    Q_INVOKABLE QVariant Five(QVariant a, QVariant b, QVariant c, QVariant d, QVariant e) {
        return a.toString() + b.toString() + c.toString() + d.toString() + e.toString();
    }

private:
    int m_calls = 0;
};

class Tools : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QVariant Name() { return QStringLiteral("Tools"); }
};

class TestAddin : public QObject, public IAddinComponent {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORIN_ADDIN_COMPONENT_IID FILE "testaddin.json")
    Q_INTERFACES(IAddinComponent)
public:
    // Names match case-insensitively and each object is created once, so Connect's call counter
    // lasts across requests.
    QObject* GetObject(const QString& className) override {
        if (className.compare(QLatin1String("Connect"), Qt::CaseInsensitive) == 0) {
            if (!m_connect) m_connect = new Connect;
            return m_connect;
        }
        if (className.compare(QLatin1String("Tools"), Qt::CaseInsensitive) == 0) {
            if (!m_tools) m_tools = new Tools;
            return m_tools;
        }
        return nullptr;
    }

private:
    Connect* m_connect = nullptr;
    Tools* m_tools = nullptr;
};

#include "testaddin.moc"
