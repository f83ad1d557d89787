/*
 * Holds the loaded add-ins and runs their commands. LoadAddins reads the descriptor of each
 * subfolder of Path in full. ExcuteExtenShortcut parses a command "[Type(name,arg,...)]" and turns
 * each argument into a value through MacroValue. It then calls a process on a registered component
 * or starts a program. GetExtensByPath gathers, across all add-ins, the extensions that accept a
 * path.
 */
#include "cAddinsCollection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LoginState.h"
#include "mUtility.h"

// "[Interface(Start,%C001%)]" gives type "Interface", name "Start" and arguments ["%C001%"]. The
// first "[" and "]" and the first "(" and ")" are used. An empty list such as "[X()]" fails.
// Arguments are not trimmed, so "a, b" gives " b".
bool ParseExtenShortcut(const QString& sShortcut, QString& type, QString& name, QStringList& arguments) {
    const qsizetype p1 = sShortcut.indexOf(QLatin1Char('['));
    if (p1 < 0) return false;
    const qsizetype p2 = sShortcut.indexOf(QLatin1Char(']'));
    if (p2 <= p1) return false;
    const QString body = sShortcut.mid(p1 + 1, p2 - p1 - 1);
    const qsizetype q1 = body.indexOf(QLatin1Char('('));
    if (q1 < 0) return false;
    const qsizetype q2 = body.indexOf(QLatin1Char(')'));
    if (q2 <= q1) return false;
    const QString list = body.mid(q1 + 1, q2 - q1 - 1);
    if (list.isEmpty()) return false;
    type = body.left(q1);
    arguments = list.split(QLatin1Char(','));
    name = arguments.takeFirst();
    return true;
}

void cAddinsCollection::LoadAddins(const QString& strPath) {
    Clear();
    // An empty strPath keeps the previous Path, and a trailing "/" is dropped.
    if (!strPath.isEmpty()) Path = strPath.endsWith(QLatin1Char('/')) ? strPath.chopped(1) : strPath;
    const QDir dir(Path);
    // Sorted by name, so folder names decide the load order and the collection order.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        const QDir sub(dir.filePath(folder));
        const QString file = FindFileNoCase(sub.path(), ConfigFile);
        if (file.isEmpty()) continue;
        auto addin = std::make_shared<cAddin>();
        // A descriptor that cannot be read is logged and skipped, and the other add-ins still
        // load.
        if (addin->Initialize(sub.filePath(file), true) != 0) {
            AddinLog(QStringLiteral("cAddinsCollection.LoadAddins"),
                             QStringLiteral("不能调用插件定义文件") + sub.filePath(file));
            continue;
        }
        addin->Status = ADDIN_LOADED;
        m_addins.Add(addin, addin->ID);
    }
}

void cAddinsCollection::GetExtensByPath(const QString& Path, cCollection<cExtension>& cols) const {
    for (cAddin* addin : m_addins) {
        const cCollection<cExtension>& exts = addin->Extensions();
        // The collection is indexed from 1, as this loop uses it.
        for (int i = 1; i <= exts.Count(); ++i)
            if (exts.Item(i)->ValidPath(Path)) cols.Add(exts.Shared(i));
    }
}

QVariant cAddinsCollection::MacroValue(const QString& piece, bool forProgram,
                                       QList<QPair<QString, QString>>* environment) const {
    auto is = [&](const char* macro) { return piece.compare(QLatin1String(macro), Qt::CaseInsensitive) == 0; };
    // For a program, the value goes into environment under envName and the argument itself becomes
    // "". For an interface call, the value is passed directly.
    auto secret = [&](const QString& envName, const QString& value) -> QVariant {
        if (!forProgram) return value;
        if (environment) environment->append({envName, value});
        return QString();
    };
    if (is("%A001%")) return LIB_ProgramFolder() + QLatin1Char('/');
    if (is("%B001%")) return QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(g_objOraDatabase));
    if (is("%B002%")) return g_strDbName;
    if (is("%B003%")) return g_strDbUser;
    if (is("%B004%")) return secret(kAddinEnvDbPassword, g_strDbPassword);
    if (is("%C001%")) return g_strWorkerNo;
    if (is("%C002%")) return secret(kAddinEnvWorkerPassword, g_strWorkerPwd);
    if (is("%D003%")) return LIB_GetSysPara(1).toString();
    if (is("%D001%"))
        return QStringLiteral("%1.%2.%3").arg(QUORIN_VERSION_MAJOR).arg(QUORIN_VERSION_MINOR).arg(QUORIN_VERSION_REVISION);
    if (is("%D004%")) return LIB_GetSysPara(99).toString();
    if (is("%D007%")) return LIB_GetSysPara(16).toString();
    if (is("%E001%")) return QStringLiteral("QUORIN 3.5");
    if (is("%E002%")) return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // "%OBJECT%" is 8 characters, and the rest names a main-window control, matched with case
    // ignored, as in "%OBJECT%txtName". The result is null without a main form or a match.
    if (piece.startsWith(QLatin1String("%OBJECT%"))) {
        const QString control = piece.mid(8);
        if (!m_mainForm) return QVariant();
        for (QWidget* w : WindowControls(m_mainForm))
            if (w->objectName().compare(control, Qt::CaseInsensitive) == 0)
                return QVariant::fromValue<QObject*>(w);
        return QVariant();
    }
    // An unknown piece gives a null QVariant, so literal text is not passed on as an argument.
    return QVariant();
}

void cAddinsCollection::ExcuteExtenShortcut(const QString& sClass, const QString& sShortcut) {
    QString type, name;
    QStringList pieces;
    if (!ParseExtenShortcut(sShortcut, type, name, pieces)) return;
    const bool program = type.compare(QLatin1String("Program"), Qt::CaseInsensitive) == 0;
    const bool interface = type.compare(QLatin1String("Interface"), Qt::CaseInsensitive) == 0;
    if (!program && !interface) return;

    QList<QPair<QString, QString>> environment;
    // argv starts with one null value, so the first macro value sits at index 1.
    QVariantList argv{QVariant()};
    for (const QString& p : pieces) argv << MacroValue(p, program, &environment);

    if (interface) {
        // The first add-in in collection order with a component under sClass handles the call.
        // When none has one, nothing happens.
        for (cAddin* addin : m_addins) {
            if (cAssembly* component = addin->GetAssemblyByKey(sClass)) {
                component->CallProcessByName(name, argv);
                return;
            }
        }
        return;
    }
    // For Program, sClass is unused: name is the program, and environment carries the values held
    // back by MacroValue.
    cAssembly starter;
    starter.ProgName = name;
    starter.Environment = environment;
    starter.RunExecute(argv);
}
