// The sample add-in: a start-up command that notes who logged in, a Tools
// item that shows the worker and the library's name, and an option command.
// It stands for what a library's own add-in looks like; the program reaches
// it only through the component interface.
#include <QMessageBox>
#include <QWidget>

#include "AddinComponent.h"

class Connect : public QObject {
    Q_OBJECT
public:
    // Start-up: the worker of the login and the client's version.
    Q_INVOKABLE void Startup(QVariant worker, QVariant version) {
        m_startWorker = worker.toString();
        m_version = version.toString();
    }
    Q_INVOKABLE void ShowWorker(QVariant worker, QVariant library, QVariant owner) {
        show(owner, QStringLiteral("当前工作人员：%1\n图书馆：%2\n启动时登录：%3（客户端 %4）")
                        .arg(worker.toString(), library.toString(), m_startWorker, m_version));
    }
    Q_INVOKABLE void ShowOption(QVariant product, QVariant owner) {
        show(owner, QStringLiteral("示例插件 1.0\n%1").arg(product.toString()));
    }

private:
    // An add-in's own box, owned by the program's window it was handed.
    void show(const QVariant& owner, const QString& text) {
        auto* control = qobject_cast<QWidget*>(owner.value<QObject*>());
        QMessageBox box(QMessageBox::Information, QStringLiteral("示例插件"), text, QMessageBox::Ok,
                        control ? control->window() : nullptr);
        box.setObjectName(QStringLiteral("msgDemoAddin"));
        box.exec();
    }
    QString m_startWorker;
    QString m_version;
};

class QuorinDemo : public QObject, public IAddinComponent {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORIN_ADDIN_COMPONENT_IID FILE "quorindemo.json")
    Q_INTERFACES(IAddinComponent)
public:
    QObject* GetObject(const QString& className) override {
        if (className.compare(QLatin1String("Connect"), Qt::CaseInsensitive) != 0) return nullptr;
        if (!m_connect) m_connect = new Connect;
        return m_connect;
    }

private:
    Connect* m_connect = nullptr;
};

#include "quorindemo.moc"
