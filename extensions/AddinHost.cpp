/*
 * Turns a registered program name Library.Class into a live object and calls that object's methods
 * by name. AddinCreateObject goes from the name to the class GUID in the key store, then to the
 * component file. It rereads that file's declaration and loads the file only when the library,
 * class and GUID all match. AddinInvoke then looks through the object's meta-object for a public
 * method whose parameters are all QVariant, and calls it directly on the calling thread.
 */
#include "AddinHost.h"

#include <QMetaMethod>
#include <QObject>
#include <QPluginLoader>

#include "AddinComponent.h"
#include "cRegistry.h"
#include "mRegisterTypeLib.h"

namespace {

// Default value of a key under HKEY_CLASSES_ROOT as text; the callers treat an empty answer as not
// registered.
QString readDefault(const QString& key) {
    cRegistry reg;
    reg.ClassKey = HKEY_CLASSES_ROOT;
    reg.SectionKey = key;
    return reg.Value().toString();
}

// Lets each failing step return in one statement: the reason is written only when the caller
// passed a place for it.
QObject* failWith(QString* why, const QString& text) {
    if (why) *why = text;
    return nullptr;
}

bool takesVariant(const QByteArray& typeName) {
    return typeName == "QVariant" || typeName == "QVariant&";
}

}  // namespace

QObject* AddinCreateObject(const QString& progId, QString* why) {
    const qsizetype dot = progId.indexOf(QLatin1Char('.'));
    // There must be text before the first dot and no backslash, because the name becomes part of
    // key paths; "Calc.Engine" gives dot 4, class "Engine" and library "Calc".
    if (dot <= 0 || progId.contains(QLatin1Char('\\'))) return failWith(why, QStringLiteral("类名无效：") + progId);
    const QString className = progId.mid(dot + 1);
    const QString clsid = readDefault(progId + QStringLiteral("\\Clsid"));
    if (clsid.isEmpty() || clsid.contains(QLatin1Char('\\'))) return failWith(why, QStringLiteral("类未注册：") + progId);
    const QString file = readDefault(QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\InprocServer32"));
    AddinLibraryInfo lib;
    QString reason;
    // The file named in the key store is read again, and when that fails ReadAddinLibraryInfo's
    // reason is passed on unchanged.
    if (!ReadAddinLibraryInfo(file, lib, &reason)) return failWith(why, reason);
    bool declared = false;
    // Letter case is ignored in all three names; the library name test is the same for every
    // class, so a library of another name matches none.
    for (const AddinClassInfo& c : lib.Classes)
        declared = declared || (c.Name.compare(className, Qt::CaseInsensitive) == 0 &&
                                c.Guid.compare(clsid, Qt::CaseInsensitive) == 0 &&
                                lib.Name.compare(progId.left(dot), Qt::CaseInsensitive) == 0);
    if (!declared) return failWith(why, QStringLiteral("组件文件未声明该类：") + progId);
    // The path loaded is lib.File from the declaration, not the key store's text.
    QPluginLoader loader(lib.File);
    auto* component = qobject_cast<IAddinComponent*>(loader.instance());
    if (!component) return failWith(why, loader.errorString());
    QObject* object = component->GetObject(className);
    if (!object) return failWith(why, QStringLiteral("组件未给出对象：") + progId);
    return object;
}

bool AddinInvoke(QObject* object, const QString& method, QVariantList& args, QVariant* result) {
    if (!object || args.size() > kAddinMaxArguments) return false;
    const QMetaObject* meta = object->metaObject();
    // Only the component's own methods: QObject's (deleteLater and the like)
    // are no part of what an add-in offers.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot) continue;
        if (m.access() != QMetaMethod::Public) continue;
        if (QString::fromLatin1(m.name()).compare(method, Qt::CaseInsensitive) != 0) continue;
        // Signals and constructors are skipped, and so are methods that are not public; the first
        // method that fits by name, count, parameter types and return type is called, so among
        // overloads the declaration order decides.
        if (m.parameterCount() != args.size()) continue;
        bool fits = true;
        for (int p = 0; p < m.parameterCount(); ++p) fits = fits && takesVariant(m.parameterTypeName(p));
        const QByteArray returns = m.typeName();
        if (!fits || (returns != "void" && returns != "QVariant")) continue;

        // Each argument is handed over as the address of the caller's own
        // element, which a QVariant& parameter then writes through.
        QGenericArgument a[kAddinMaxArguments];
        // args[p] on the non-const list gives the element's own address, so a method writing
        // through QVariant& changes the caller's list; unused slots stay empty and end the
        // argument list for invoke.
        for (int p = 0; p < args.size(); ++p) a[p] = QGenericArgument("QVariant", &args[p]);
        QVariant returned;
        bool called;
        // For a void method, returned stays an invalid QVariant, and that is what *result
        // receives.
        if (returns == "QVariant")
            called = m.invoke(object, Qt::DirectConnection, Q_RETURN_ARG(QVariant, returned), a[0], a[1], a[2], a[3], a[4]);
        else
            called = m.invoke(object, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4]);
        if (!called) return false;
        if (result) *result = returned;
        return true;
    }
    return false;
}
