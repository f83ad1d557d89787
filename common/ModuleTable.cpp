/*
 * Holds the fixed table of the family's module programs, built once and returned by reference. It
 * also composes a module's main-window title from the fixed system name, this program's version
 * and the module's name.
 */
#include "ModuleTable.h"

#include "settings.h"

const QList<FamilyModule>& FamilyModules() {
    // A function-local static is built once on the first call, with thread-safe initialisation,
    // and every later call gets the same list.
    static const QList<FamilyModule> modules = {
        {QStringLiteral("Acq"), QStringLiteral("Acquaro"), QStringLiteral("acquaro")},
        {QStringLiteral("Cat"), QStringLiteral("Catelvo"), QStringLiteral("catelvo")},
        {QStringLiteral("Hld"), QStringLiteral("Holdane"), QStringLiteral("holdane")},
        {QStringLiteral("Ser"), QStringLiteral("Serivel"), QStringLiteral("serivel")},
        {QStringLiteral("Cir"), QStringLiteral("Circavo"), QStringLiteral("circavo")},
        {QStringLiteral("Vek"), kProgramTitle, QStringLiteral("quorin")},
        {QStringLiteral("Opa"), QStringLiteral("Opalune"), QStringLiteral("opalune")},
        {QStringLiteral("Ill"), QStringLiteral("Interlo"), QStringLiteral("interlo")},
        {QStringLiteral("Sta"), QStringLiteral("Statovan"), QStringLiteral("statovan")},
        {QStringLiteral("Adm"), QStringLiteral("Admivar"), QStringLiteral("admivar")},
    };
    return modules;
}

QString ModuleWindowTitle(const QString& moduleName) {
    // With version 3.2 and module name X, the title ends in "Quorin3.2 - X". The numbers come from
    // build macros, not from the module.
    return QStringLiteral("Zelvan文献信息服务系统Quorin") + QString::number(QUORIN_VERSION_MAJOR) +
           QLatin1Char('.') + QString::number(QUORIN_VERSION_MINOR) + QStringLiteral(" - ") + moduleName;
}
