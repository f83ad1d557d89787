/*
 * Finds a system parameter's value by its text code. It scans the already-loaded parameter table
 * row by row, and answers empty when either column is missing or anything throws.
 */
#include "basLTMore.h"

#include "LibEnv.h"

QString GetSysParaText(const QString& code) {
    try {
        const int codeField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_code"));
        const int valueField = g_varSysPara.fieldIndex(QStringLiteral("sys_para_value"));
        if (codeField < 0 || valueField < 0) return QString();
        // Data rows run from 2 to RecordCount()+1, so with 3 records rows 2, 3 and 4 are read.
        const int last = g_varSysPara.RecordCount() + 1;
        for (int row = 2; row <= last; ++row)
            if (g_varSysPara.text(codeField, row).trimmed() == code) return g_varSysPara.text(valueField, row);
        return QString();
    } catch (...) {
        return QString();
    }
}
