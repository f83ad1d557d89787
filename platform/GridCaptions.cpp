#include "GridCaptions.h"

#include <QFontMetrics>

#include <algorithm>

#include "PlatformGrid.h"

namespace {

// The room a cell's text needs besides its own width (margins, grid line).
constexpr int kCellPadding = 12;

// Widens the shown data columns whose caption passes wanted to the width
// needed answers for it.
template <typename Needed>
void widenColumns(PlatformGrid* grid, Needed needed) {
    if (!grid || grid->FixedRows() < 1) return;
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col) {
        if (grid->ColHidden(col)) continue;
        const int width = needed(grid->TextMatrix(0, col));
        if (grid->ColWidth(col) < width) grid->SetColWidth(col, width);
    }
}

}  // namespace

void KeepCaptionsWhole(PlatformGrid* grid, const QFont& font) {
    const QFontMetrics fm(font);
    widenColumns(grid, [&fm](const QString& caption) { return fm.horizontalAdvance(caption) + kCellPadding; });
}

void KeepDateTimesWhole(PlatformGrid* grid, const QFont& font) {
    const QFontMetrics fm(font);
    const int dateTime = fm.horizontalAdvance(QStringLiteral("2026-12-12 23:59:59")) + kCellPadding;
    widenColumns(grid, [dateTime](const QString& caption) {
        const bool when = caption.contains(QStringLiteral("日期")) || caption.contains(QStringLiteral("时间"));
        return when ? dateTime : 0;
    });
}

namespace {

int widthCap(const PlatformGrid* grid, int maxChars) {
    return grid->fontMetrics().horizontalAdvance(QString(maxChars, QLatin1Char('0'))) + kCellPadding;
}

}  // namespace

namespace {

// The widest texts of the given columns, capped at `cap` pixels (0: no cap).
void widenToCells(PlatformGrid* grid, const QVector<int>& cols, int cap) {
    if (cols.isEmpty()) return;
    // The grid's measure holds 8 pixels of cell margins; under a cap, texts
    // of the cap less the padding are all the cap wants.
    const QVector<int> widths = cap > 0 ? grid->MaxTextColWidths(cols, cap - kCellPadding + 8)
                                        : grid->MaxTextColWidths(cols);
    for (int k = 0; k < cols.size(); ++k) {
        int width = widths[k] - 8 + kCellPadding;
        if (cap > 0) width = std::min(cap, width);
        if (grid->ColWidth(cols[k]) < width) grid->SetColWidth(cols[k], width);
    }
}

const char* const kShownWidth = "quorinShownColumnWidth";

// A column shown later (a column menu, a loader, a restored column) is
// widened as the columns shown when the grid was filled: without this it
// keeps the width it was given while hidden and cuts its values. `maxChars`
// is the cap of KeepCellsWhole, 0 the no-cap rule of KeepValuesWhole.
void widenColumnsShownLater(PlatformGrid* grid, int maxChars) {
    const bool watched = grid->property(kShownWidth).isValid();
    grid->setProperty(kShownWidth, maxChars);
    if (watched) return;
    QObject::connect(grid, &PlatformGrid::ColumnShown, grid, [grid](int col) {
        if (col < grid->FixedCols()) return;
        const int chars = grid->property(kShownWidth).toInt();
        if (chars > 0) widenToCells(grid, {col}, widthCap(grid, chars));
        else if (!IsFreeTextColumn(grid, col)) widenToCells(grid, {col}, 0);
    });
}

}  // namespace

void KeepCellsWhole(PlatformGrid* grid, int maxChars) {
    if (!grid) return;
    widenColumnsShownLater(grid, std::max(1, maxChars));
    const int cap = widthCap(grid, maxChars);
    QVector<int> cols;
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col)
        if (!grid->ColHidden(col)) cols << col;
    widenToCells(grid, cols, cap);
}

void KeepRowWhole(PlatformGrid* grid, int row, int maxChars) {
    if (!grid || row < 0 || row >= grid->Rows()) return;
    const int cap = widthCap(grid, maxChars);
    const QFontMetrics fm = grid->fontMetrics();
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col) {
        if (grid->ColHidden(col)) continue;
        const QString text = grid->TextMatrix(row, col);
        if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
        const int width = std::min(cap, fm.horizontalAdvance(text) + kCellPadding);
        if (grid->ColWidth(col) < width) grid->SetColWidth(col, width);
    }
}

namespace {

const char* const kFreeTextCaptions = "quorinFreeTextCaptions";

QString bareCaption(QString caption) {
    caption.remove(QLatin1Char(' '));
    caption.remove(QChar(0x3000));
    return caption;
}

}  // namespace

CaptionKind KindOfCaption(const QString& caption) {
    const QString bare = bareCaption(caption);
    if (bare.isEmpty()) return CaptionKind::Unnamed;
    // Whole captions, and parts of captions ("正题名", "事务内容二",
    // "处理备注").
    static const QStringList kFreeText = {
        QStringLiteral("题名"),     QStringLiteral("书名"),   QStringLiteral("责任者"), QStringLiteral("出版社"),
        QStringLiteral("出版信息"), QStringLiteral("地址"),   QStringLiteral("住址"),   QStringLiteral("说明"),
        QStringLiteral("备注"),     QStringLiteral("附注"),   QStringLiteral("摘要"),   QStringLiteral("内容"),
    };
    for (const QString& part : kFreeText)
        if (bare.contains(part)) return CaptionKind::FreeText;
    // Numbers, codes and days end their captions ("财产号", "MARC记录号",
    // "密码", "有效截止日"); dates, times, codes and the like may stand
    // anywhere in them ("到书日期", "登到时间", "书架代码").
    static const QStringList kEnds = {QStringLiteral("号"), QStringLiteral("码"), QStringLiteral("日")};
    static const QStringList kParts = {QStringLiteral("日期"),   QStringLiteral("时间"),  QStringLiteral("编号"),
                                       QStringLiteral("代码"),   QStringLiteral("邮编"),  QStringLiteral("电话"),
                                       QStringLiteral("计算机名"), QStringLiteral("工作站"), QStringLiteral("ISBN"),
                                       QStringLiteral("ISSN")};
    for (const QString& end : kEnds)
        if (bare.endsWith(end)) return CaptionKind::Identifier;
    for (const QString& part : kParts)
        if (bare.contains(part, Qt::CaseInsensitive)) return CaptionKind::Identifier;
    return CaptionKind::Unnamed;
}

bool IsFreeTextColumn(const PlatformGrid* grid, int col) {
    if (!grid || grid->FixedRows() < 1 || col < 0 || col >= grid->Cols()) return false;
    const QString caption = grid->TextMatrix(grid->FixedRows() - 1, col);
    return KindOfCaption(caption) == CaptionKind::FreeText ||
           grid->property(kFreeTextCaptions).toStringList().contains(bareCaption(caption));
}

void KeepValuesWhole(PlatformGrid* grid, const QStringList& freeText) {
    if (!grid) return;
    if (!freeText.isEmpty()) {
        QStringList bare;
        for (const QString& c : freeText) bare << bareCaption(c);
        grid->setProperty(kFreeTextCaptions, bare);
    }
    widenColumnsShownLater(grid, 0);
    QVector<int> cols;
    for (int col = grid->FixedCols(); col < grid->Cols(); ++col)
        if (!grid->ColHidden(col) && !IsFreeTextColumn(grid, col)) cols << col;
    widenToCells(grid, cols, 0);
}

void KeepUnbreakableWhole(PlatformGrid* grid, int firstCol) {
    if (!grid) return;
    QVector<int> cols;
    // A column is widened only for a run wider than it shows now.
    QVector<int> shown;
    for (int col = std::max(0, firstCol); col < grid->Cols(); ++col)
        if (!grid->ColHidden(col)) {
            cols << col;
            shown << grid->ColWidth(col) - kCellPadding;
        }
    const QVector<int> widest = grid->UnbreakableColWidths(cols, shown);
    for (int k = 0; k < cols.size(); ++k) {
        const int width = widest[k] > 0 ? widest[k] + kCellPadding : 0;
        if (grid->ColWidth(cols[k]) < width) grid->SetColWidth(cols[k], width);
    }
}
