#pragma once
// The module programs of the family that share the library's database; the
// module-switch menu offers one item per row. This module is "Solvane".
#include <QList>
#include <QString>

struct FamilyModule {
    QString code;     // key suffix of the menu command "mnuJump" + code
    QString name;     // menu caption and the end of the module's main-window title
    QString program;  // program file in the program folder
};

// The ten modules in menu order.
const QList<FamilyModule>& FamilyModules();

// The title a module's main window bears: "Zelvan文献信息服务系统Quorin",
// this program's major and minor version, " - " and the module's name.
QString ModuleWindowTitle(const QString& moduleName);
