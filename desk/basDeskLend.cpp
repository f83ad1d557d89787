#include "basDeskLend.h"

#include <QPalette>

#include "LibDb.h"
#include "LibEnv.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "basCircRule.h"
#include "basCodeTable.h"
#include "units.h"

namespace {
constexpr unsigned int kHighlight = 0xFFFFC0;
}

QString strLendCopySql(const QString& column, const QString& value) {
    return QStringLiteral(" SELECT item.prop_no, ") + QStringLiteral("        item.marc_rec_no, ") +
           QStringLiteral("        item.location, ") + QStringLiteral("        item.call_no, ") +
           QStringLiteral("        item.bar_code, ") + QStringLiteral("        item.book_stat_code, ") +
           QStringLiteral("        item.book_lend_flag, ") + QStringLiteral("        item.attachment, ") +
           QStringLiteral("        call_no_lst.lend_grd, ") + QStringLiteral("        call_no_lst.circ_type_code, ") +
           QStringLiteral("        item.price,") + QStringLiteral("        item.in_date ") +
           QStringLiteral("   FROM item, call_no_lst") + QStringLiteral("  WHERE ") + column + QStringLiteral(" = ") +
           LIB_SqlQuote(value) + QStringLiteral("    AND call_no_lst.call_no = item.call_no");
}

bool blnLendGradeBelow(const QString& reader, const QString& title) {
    bool a = false, b = false;
    const double x = reader.trimmed().toDouble(&a);
    const double y = title.trimmed().toDouble(&b);
    if (a && b) return x < y;
    return reader < title;
}

int intCheckLendLimits(const QString& certId, const QString& readerType, const SelectResult& copy,
                       const QString& location, bool ownReservation, int& ruleIndex, QString& refusal) {
    ruleIndex = -1;
    refusal.clear();
    // Another workstation lending to the same reader waits here until this
    // lending ends, so two desks never both pass a limit with one loan left.
    if (LIB_DB_SelectData(QStringLiteral(" SELECT cert_id ") + QStringLiteral("   FROM lend_lst ") +
                              QStringLiteral("  WHERE cert_id = ") + LIB_SqlQuote(certId) + QStringLiteral(" FOR UPDATE"),
                          g_varResult, 0) < 0)
        return -1;
    SelectResult loans;
    if (LIB_DB_SelectData(QStringLiteral(" SELECT lend_lst.cert_id, ") + QStringLiteral("        item.location, ") +
                              QStringLiteral("        call_no_lst.circ_type_code,") +
                              QStringLiteral("        call_no_lst.call_no") +
                              QStringLiteral("   FROM lend_lst, item, call_no_lst") +
                              QStringLiteral("  WHERE lend_lst.cert_id = ") + LIB_SqlQuote(certId) +
                              QStringLiteral("    AND lend_lst.prop_no = item.prop_no ") +
                              QStringLiteral("    AND item.call_no = call_no_lst.call_no"),
                          loans, 0) < 0)
        return -1;
    const QString callNo = copy.text(kCopyCallNo, 2);
    if (!LIB_GetSysPara(4).toBool()) {
        for (int row = 2; row < loans.RecordCount() + 2; ++row)
            if (loans.text(3, row) == callNo) {
                refusal = QStringLiteral("ELT118");
                return 1;
            }
    }
    const QString circType = copy.text(kCopyCircType, 2);
    const int rule = FindCircRule(location, circType, readerType);
    if (rule < 0) {
        refusal = QStringLiteral("ELT119");
        return 1;
    }
    const int ruleRow = rule + 2;
    int atLocation = 0, ofType = 0;
    for (int row = 2; row < loans.RecordCount() + 2; ++row) {
        if (loans.text(1, row) != location) continue;
        ++atLocation;
        if (loans.text(2, row) == circType) ++ofType;
    }
    if (atLocation >= g_varCircRule.number(kRuleMaxLendQty, ruleRow)) {
        refusal = QStringLiteral("ELT120");
        return 1;
    }
    if (ofType >= g_varCircRule.number(kRuleLimtLendQty, ruleRow)) {
        refusal = QStringLiteral("ELT121");
        return 1;
    }
    if (!ownReservation) {
        SelectResult onShelf;
        if (LIB_DB_SelectData(QStringLiteral(" SELECT prop_no FROM item ") + QStringLiteral("  WHERE call_no = ") +
                                  LIB_SqlQuote(callNo) + QStringLiteral("    AND book_stat_code = ") +
                                  LIB_SqlQuote(QStringLiteral("41")) + QStringLiteral("    AND book_lend_flag = ") +
                                  LIB_SqlQuote(QStringLiteral("0")),
                              onShelf, 0) < 0)
            return -1;
        if (onShelf.RecordCount() <= g_varCircRule.number(kRuleKeepBookQty, ruleRow)) {
            refusal = QStringLiteral("ELT122");
            return 1;
        }
    }
    ruleIndex = rule;
    return 0;
}

void subAddTopRow(PlatformGrid* grid, const QStringList& cells) {
    grid->SetRedraw(false);
    const int cols = grid->MaxCols();
    if (grid->MaxRows() > 0) grid->SetRangeBackColor(1, 1, 1, cols, grid->palette().color(QPalette::Base));
    grid->AddRow(QStringList(), 1);
    for (int c = 0; c < cells.size() && c < cols; ++c) grid->SetText(c + 1, 1, cells.at(c));
    grid->SetRangeBackColor(1, 1, 1, cols, ColorFromBgr(kHighlight));
    grid->SetRedraw(true);
}

void subClearHighlight(PlatformGrid* grid) {
    const QColor mark = ColorFromBgr(kHighlight);
    const QColor plain = grid->palette().color(QPalette::Base);
    for (int row = 1; row <= grid->MaxRows(); ++row)
        if (grid->CellBackColor(row, 1) == mark) grid->SetRangeBackColor(row, 1, row, grid->MaxCols(), plain);
}

QString strLocationNames(const QString& codes) {
    QStringList names;
    QString rest = codes;
    while (!rest.isEmpty()) names << GetLocationName(LIB_SplitToken(rest, QStringLiteral(",")));
    return names.join(QLatin1Char(','));
}
