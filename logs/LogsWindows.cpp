/*
 * Registers the three log windows under their object names. Each factory builds a new window,
 * owned by the main window it is given.
 */
#include "LogsWindows.h"

#include "CommandRegistry.h"
#include "frmLogSearch.h"
#include "frmLogStat.h"
#include "frmStatJob.h"

void RegisterLogsWindows() {
    RegisterWindow(QStringLiteral("frmLogSearch"), [](QWidget* main) -> QWidget* { return new frmLogSearch(main); });
    RegisterWindow(QStringLiteral("frmLogStat"), [](QWidget* main) -> QWidget* { return new frmLogStat(main); });
    RegisterWindow(QStringLiteral("frmStatJob"), [](QWidget* main) -> QWidget* { return new frmStatJob(main); });
}
