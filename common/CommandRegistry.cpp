/*
 * Keeps a table from window name to a factory and the window it last created, and opens, finds or
 * forgets windows by that name. LoadRegisteredWindow calls the factory on first use, or again
 * after the window is deleted, because the instance is held by a QPointer that then reads null.
 * The property and procedure helpers reach a window's members by name through Qt's meta-object
 * system.
 */
#include "CommandRegistry.h"

#include <QHash>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "WindowSizeGuard.h"

const QString kMsgNotAvailable = QStringLiteral("I该功能暂未提供。");

namespace {

// instance reads null once its window is deleted, which makes the next load create a fresh one.
struct Entry {
    WindowFactory factory;
    QPointer<QWidget> instance;
};

// A function-local static is built on first use, so registration works whatever order the callers
// start in.
QHash<QString, Entry>& registry() {
    static QHash<QString, Entry> r;
    return r;
}

// Finds a procedure by its name whatever its parameter list, so windows may
// declare it as a slot or an invokable with its usual signature.
QMetaMethod findMethod(QObject* window, const char* name, int argc) {
    const QMetaObject* mo = window->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() == name && m.parameterCount() == argc &&
            (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method))
            return m;
    }
    return QMetaMethod();
}

}  // namespace

// operator[] creates the entry when missing. Registering again replaces the factory but keeps a
// loaded instance.
void RegisterWindow(const QString& name, WindowFactory factory) { registry()[name].factory = std::move(factory); }

// Removing the entry forgets a loaded window without deleting it.
void UnregisterWindow(const QString& name) { registry().remove(name); }

bool IsWindowRegistered(const QString& name) {
    auto it = registry().constFind(name);
    // An entry with an empty factory counts as not registered.
    return it != registry().cend() && it->factory;
}

QStringList RegisteredWindowNames() {
    QStringList names;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it)
        if (it->factory) names << it.key();
    // Sorting makes the order independent of the hash's order.
    names.sort();
    return names;
}

QWidget* LoadRegisteredWindow(const QString& name, QWidget* mainWindow) {
    auto it = registry().find(name);
    if (it == registry().end() || !it->factory) return nullptr;
    if (!it->instance) {
        QWidget* w = nullptr;
        // A factory that throws is treated like one that returned nullptr.
        try {
            w = it->factory(mainWindow);
        } catch (...) {
            w = nullptr;
        }
        // The registered name is used only when the factory left the object name blank.
        if (w && w->objectName().isEmpty()) w->setObjectName(name);
        // However its caller shows it (modeless, modal, maximised), a window
        // opened by name appears at least at its design size.
        GuardWindowSize(w);
        it->instance = w;
    }
    return it->instance;
}

QWidget* LoadedWindow(const QString& name) {
    auto it = registry().constFind(name);
    return it == registry().cend() ? nullptr : it->instance.data();
}

void ReleaseRegisteredWindow(const QString& name) {
    auto it = registry().find(name);
    if (it != registry().end()) it->instance.clear();
}

bool SetWindowValue(QObject* window, const char* name, const QVariant& value) {
    // Without this check, setProperty would add a dynamic property for an unknown name instead of
    // reporting false.
    if (!window || window->metaObject()->indexOfProperty(name) < 0) return false;
    return window->setProperty(name, value);
}

bool CallWindowProc(QObject* window, const char* name) {
    if (!window) return false;
    const QMetaMethod m = findMethod(window, name, 0);
    // A direct connection runs the procedure now, in the caller's thread, and returns after it
    // ends.
    return m.isValid() && m.invoke(window, Qt::DirectConnection);
}

bool CallWindowProc(QObject* window, const char* name, const QString& argument) {
    if (!window) return false;
    const QMetaMethod m = findMethod(window, name, 1);
    return m.isValid() && m.invoke(window, Qt::DirectConnection, Q_ARG(QString, argument));
}

bool CallWindowProc(QObject* window, const char* name, QWidget* argument) {
    if (!window) return false;
    const QMetaMethod m = findMethod(window, name, 1);
    return m.isValid() && m.invoke(window, Qt::DirectConnection, Q_ARG(QWidget*, argument));
}

int CallWindowIntProc(QObject* window, const char* name) {
    if (!window) return -1;
    const QMetaMethod m = findMethod(window, name, 0);
    int result = -1;
    // result stays -1 when the procedure is missing or the call fails.
    if (!m.isValid() || !m.invoke(window, Qt::DirectConnection, Q_RETURN_ARG(int, result))) return -1;
    return result;
}

void ResetCommandRegistry() {
    // Only windows still alive are deleted; the QPointer skips those already gone.
    for (Entry& e : registry())
        if (e.instance) delete e.instance.data();
    registry().clear();
}
