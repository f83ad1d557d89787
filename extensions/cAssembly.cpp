/*
 * Obtains, calls and releases one add-in's component object, and starts add-in programs.
 * LoadAssemblyLibrary must succeed before CallProcessByName does anything, because both use the
 * guarded pointer m_object, which Release empties. RunExecute needs no object: it builds its line
 * through CommandLine, which turns each argument into text with AddinArgumentText. Failures are
 * written through AddinLog and then shown, either in a message box or through the common database
 * error report.
 */
#include "cAssembly.h"

#include <QObject>

#include "AddinComponent.h"
#include "AddinHost.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibError.h"
#include "LibMsg.h"
#include "mRegisterTypeLib.h"
#include "mUtility.h"
#include "msgbox.h"

void AddinLog(const QString& source, const QString& text) {
    // Only a negative answer from the log writer counts as a failed write; zero or more leaves the
    // error state untouched.
    if (LIB_WriteLogFile(source, text) < 0) LIB_ClearError();
}

bool cAssembly::LoadAssemblyLibrary(const QString& strFile) {
    QString why;
    // why receives the reason text that goes into the log when no object comes back.
    QObject* object = AddinCreateObject(ClassName, &why);
    // A class not registered yet: register its file and ask once more, so
    // the answer True always comes with an object to call.
    if (!object && RegisterTypeLibrary(strFile, true)) object = AddinCreateObject(ClassName, &why);
    // m_object is overwritten even when both attempts fail, so a failed load drops any object held
    // before.
    m_object = object;
    if (object) return true;
    AddinLog(QStringLiteral("cAssembly.LoadAssemblyLibrary"),
                     QStringLiteral("装载") + ClassName + QStringLiteral("对象失败：") + why);
    PlatformMessageBox(MsgKind::Error, QStringLiteral("装载") + ClassName + QStringLiteral("对象失败！"),
                       QStringLiteral("错误提示"));
    return false;
}

bool cAssembly::UnRegisteLibrary() { return RegisterTypeLibrary(AssemblyFile, false); }

void cAssembly::Release() { m_object.clear(); }

void cAssembly::CallProcessByName(const QString& ProcName, const QVariantList& Argv) {
    if (!m_object) return;
    // n counts the arguments after Argv[0]. An Argv of 3 items gives n = 2. An empty Argv gives -1
    // and returns, and so does a count above kAddinMaxArguments.
    const int n = static_cast<int>(Argv.size()) - 1;
    if (n < 0 || n > kAddinMaxArguments) return;
    // mid(1) leaves out Argv[0]. args is a local list, so anything the method changes in it never
    // reaches the caller's Argv.
    QVariantList args = Argv.mid(1);
    if (!AddinInvoke(m_object.data(), ProcName, args)) {
        LIB_ShowDBError();
        AddinLog(QStringLiteral("cAssembly.CallProcessByName"),
                 QStringLiteral("插件命令执行失败：") + ClassName + QLatin1Char('.') + ProcName +
                     QStringLiteral("，参数%1个").arg(n));
    }
}

QString AddinArgumentText(const QVariant& value) {
    // Invalid and null values both give "", so an unset macro arrives on the command line as an
    // empty argument.
    if (!value.isValid() || value.isNull()) return QString();
    // A QObject* becomes its address in decimal, so an object at 0x1000 gives "4096". Every other
    // type uses QVariant's own text conversion.
    if (value.metaType() == QMetaType::fromType<QObject*>())
        return QString::number(reinterpret_cast<quintptr>(value.value<QObject*>()));
    return value.toString();
}

QString cAssembly::CommandLine(const QVariantList& Argv) const {
    if (Argv.size() <= 1) return ProgName;
    QStringList texts;
    for (int i = 1; i < Argv.size(); ++i) texts << AddinArgumentText(Argv[i]);
    // For example, ProgName "tool" with Argv {x, "a", 7} gives "tool a, 7". The texts are joined
    // without quotes.
    return ProgName + QLatin1Char(' ') + texts.join(QStringLiteral(", "));
}

int cAssembly::RunExecute(const QVariantList& Argv) {
    const QString line = CommandLine(Argv);
    QString why;
    // Only a result of 0 counts as started. The Environment pairs are passed along, which is how
    // %B004% and %C002% reach a started program.
    if (ShellAndWait(line, 1, &why, LIB_ProgramFolder(), Environment) == 0) return 0;
    AddinLog(QStringLiteral("cAssembly.RunExecute"),
                     QStringLiteral("外部调用执行失败：") + ProgName + QStringLiteral("：") + why);
    PlatformMessageBox(MsgKind::Error, QStringLiteral("外部调用执行失败！"), QStringLiteral("错误提示"));
    return -1;
}
