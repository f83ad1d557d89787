#include "BookTabGrid.h"

#include "LibDb.h"
#include "LibError.h"
#include "LibText.h"
#include "PlatformGrid.h"
#include "SideBySide.h"
#include "basCodeTable.h"
#include "frmBookInfo.h"

QColor BookOverdueColour() { return QColor(255, 0, 0); }
QColor BookPdaColour() { return QColor(255, 255, 223); }
QColor BookHighlightColour() { return QColor(0, 0, 255); }

QString BookDateTimeText(const QString& stored) { return LIB_DateTimeBlank(stored); }

QString BookLocationNames::operator()(const QString& code) {
    auto it = m_names.constFind(code);
    if (it != m_names.constEnd()) return *it;
    const QString name = GetLocationName(code);
    m_names.insert(code, name);
    return name;
}

QString BookTabSql(const frmBookInfo* w, const BookTabQuery& query) {
    QString sql = query.sql;
    if (!query.filterTable.isEmpty() && w) sql += w->CopyFilterSql(query.filterTable);
    return sql + query.orderBy;
}

void BookFillRows(PlatformGrid* grid, const QVector<QStringList>& rows, const QVector<BookRowColours>& colours,
                  bool append) {
    grid->SetRedraw(false);
    const int first = append ? grid->Rows() : grid->FixedRows();
    if (append) grid->AddRows(rows);
    else grid->SetTable(rows);
    const int last = grid->Cols() - 1;
    for (int k = 0; k < rows.size() && k < colours.size(); ++k) {
        const BookRowColours& c = colours[k];
        if (c.fore.isValid()) grid->SetRangeForeColor(first + k, c.foreFrom, first + k, last, c.fore);
        if (c.back.isValid()) grid->SetRangeBackColor(first + k, c.backFrom, first + k, last, c.back);
    }
    grid->SetRedraw(true);
}

int BookFillGrid(const frmBookInfo* w, PlatformGrid* grid, const BookTabQuery& query, const BookGridFill& how) {
    g_strSql = BookTabSql(w, query);
    g_intRet = LIB_DB_SelectData(g_strSql, g_varResult);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    return BookFillFromResult(grid, g_varResult, how);
}

int BookFillFromResult(PlatformGrid* grid, const SelectResult& r, const BookGridFill& how) {
    const int n = r.RecordCount();
    if (n == 0) {
        if (!how.append) grid->SetRows(grid->FixedRows());
        return 0;
    }
    const int shown = std::max(0, r.FieldCount() - how.hiddenTail);
    // The forms by field, looked up once rather than per cell.
    QVector<BookCellForm> forms(shown, BookCellForm::AsStored);
    for (auto it = how.forms.constBegin(); it != how.forms.constEnd(); ++it)
        if (it.key() >= 0 && it.key() < shown) forms[it.key()] = it.value();
    const int firstNumber = how.append ? grid->Rows() - grid->FixedRows() + 1 : 1;
    // Each row's list is made here with its number; its cells are filled in
    // ranges side by side (each row reads only its own record), the stored
    // texts shared with the result's.
    QVector<QStringList> rows(n);
    QStringList* line = rows.data();
    for (int k = 0; k < n; ++k) {
        line[k].reserve(shown + 1);
        line[k] << (how.numberRows ? QString::number(firstNumber + k) : QString());
    }
    QVector<BookRowColours> colours;
    if (how.colours) colours.resize(n);
    BookRowColours* colour = colours.data();
    ForRangesSideBySide(n, shown, [&](int from, int to) {
        BookLocationNames names;
        // A field's text turned for the row above, by the text it was turned
        // from: the select hands equal texts of a column over as one string
        // (a date or a location repeats row after row), turned once for all.
        struct Turned {
            const QChar* from = nullptr;
            qsizetype size = -1;
            QString text;
        };
        QVector<Turned> turned(shown);
        for (int k = from; k < to; ++k) {
            const int row = k + 2;
            QStringList& cells = line[k];
            for (int f = 0; f < shown; ++f) {
                const QString text = r.text(f, row);
                if (forms[f] == BookCellForm::AsStored) {
                    cells << text;
                    continue;
                }
                Turned& last = turned[f];
                if (last.from != text.constData() || last.size != text.size() || text.isEmpty()) {
                    last.text = forms[f] == BookCellForm::DateTimeBlank ? BookDateTimeText(text) : names(text);
                    last.from = text.constData();
                    last.size = text.size();
                }
                cells << last.text;
            }
            if (how.rewrite) how.rewrite(r, row, cells);
            if (how.colours) colour[k] = how.colours(r, row);
        }
    }, 20000);
    BookFillRows(grid, rows, colours, how.append);
    return n;
}
