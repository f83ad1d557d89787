/*
 * Saves a print preview's arrangement as three files and puts it back: the table's formatting as a
 * layout JSON document, the settings grid as a settings JSON document, and the settings grid's
 * texts as a GBK text file. Saving first copies the page texts and printer settings into the
 * settings grid. It then builds all three files in memory, writes them beside their targets as
 * ".new" files and swaps them in together, restoring the old files when any step fails. Applying
 * reads and checks all three files and loads the settings grid before the preview table is
 * changed, and every failure on that path is a std::runtime_error caught in one place. The two
 * JSON formats carry a format name and kTemplateFileVersion, and the reader rejects a document
 * that differs in either.
 */
#include "PrintTemplate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QTextEdit>

#include <stdexcept>

#include "LibEnv.h"
#include "LibMsg.h"
#include "LibText.h"
#include "PagePrinter.h"
#include "PlatformGrid.h"
#include "frmFlexPrint.h"
#include "frmFlexPrtCustom.h"
#include "gbk.h"
#include "units.h"

namespace {

// Subfolders of the configuration folder; each holds one file per report name, and the settings
// folder also holds the ".txt" file.
const QString kLayoutFolder = QStringLiteral("打印配置1");
const QString kSettingsFolder = QStringLiteral("打印配置2");
// kHidden is the cell text stored for a hidden page text; kHide is the value of a text box's "Tag"
// property that marks it hidden.
const QString kHidden = QStringLiteral("隐藏");
const QString kHide = QStringLiteral("Hide");
// Written into the "format" member and required on reading, so a layout file cannot be loaded as a
// settings file or the other way round.
const char* kSettingsFormat = "quorin-print-settings";
const char* kLayoutFormat = "quorin-print-layout";

// Every check in this file fails through here, so CustomPrint's single catch handles them all.
[[noreturn]] void damaged(const char* why) { throw std::runtime_error(why); }

// JSON in ASCII: every character beyond ASCII as a \u escape, lines ended
// by CR LF. JSON keeps raw line breaks out of its strings, so the only ones
// are the layout's.
QByteArray asciiJson(const QJsonObject& o) {
    // Indented QJsonDocument output is UTF-8; it is decoded back to UTF-16 so that each character
    // can be looked at.
    const QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented));
    QByteArray out;
    out.reserve(text.size() + 64);
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\n')
            out += "\r\n";
        else if (u < 0x80)
            out += static_cast<char>(u);
        else
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0')).toLatin1();
    }
    return out;
}

QJsonObject readJson(const QByteArray& bytes, const char* format) {
    QJsonParseError err;
    // It throws on a parse error, a document whose top is not an object, a wrong format name, or a
    // version other than kTemplateFileVersion; a missing "version" reads as -1 and fails too.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) damaged("not a template file");
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(format)) damaged("not a template file");
    if (o.value(QStringLiteral("version")).toInt(-1) != kTemplateFileVersion) damaged("template file of another version");
    return o;
}

// An invalid colour is written as an empty string and an empty string is read back as an invalid
// colour, so "no colour" survives the round trip; name() keeps only #rrggbb, without alpha.
QString colorText(const QColor& c) { return c.isValid() ? c.name() : QString(); }
QColor colorFrom(const QJsonValue& v) {
    const QString s = v.toString();
    return s.isEmpty() ? QColor() : QColor(s);
}

// A box's text colour lives in the Text role of its palette, so it is read and set there.
QColor textColor(const QTextEdit* box) { return box->palette().color(QPalette::Text); }
void setTextColor(QTextEdit* box, const QColor& c) {
    QPalette p = box->palette();
    p.setColor(QPalette::Text, c);
    box->setPalette(p);
}

QByteArray readFile(const QString& path) {
    // Throws when the file cannot be opened, so a missing template file ends the apply path just
    // as a damaged one does.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) damaged("template file missing or unreadable");
    return f.readAll();
}

// Writes a file whole; the reason when it could not.
bool writeFile(const QString& path, const QByteArray& bytes, QString* why) {
    QFile f(path);
    // The write counts only when every byte was written and flushed; a failed write may leave the
    // file truncated or partial, which is why callers write to ".new" names. The reason is taken
    // from errorString before close.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        if (why) *why = QStringLiteral("不能写入文件 %1（%2）").arg(QDir::toNativeSeparators(path), f.errorString());
        f.close();
        return false;
    }
    f.close();
    return true;
}

bool ensureFolder(const QString& path, QString* why) {
    // An existing folder is accepted; a plain file of that name makes the mkdir below fail.
    if (QFileInfo(path).isDir()) return true;
    // Only that one level: CFG itself belongs to the installation.
    if (QDir().mkdir(path)) return true;
    if (why) *why = QStringLiteral("不能创建文件夹 %1").arg(QDir::toNativeSeparators(path));
    return false;
}

QString configFolder() {
    // An empty value stays empty, and the paths built from it are then relative to the working
    // directory; otherwise a trailing slash is ensured, e.g. "cfg" becomes "cfg/".
    QString c = LIB_GetSysValue(14).toString();
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

}  // namespace

bool TemplateNameUsable(const QString& app) {
    // The name becomes the last part of a file path, so a separator or a dot name would lead
    // outside the two folders; e.g. "sales" passes, while "a/b" and ".." fail.
    if (app.isEmpty() || app == QLatin1String(".") || app == QLatin1String("..")) return false;
    return !app.contains(QLatin1Char('/')) && !app.contains(QLatin1Char('\\')) && !app.contains(QChar(0));
}

// No check of app happens here; both callers run TemplateNameUsable first.
QString TemplateLayoutPath(const QString& app) { return configFolder() + kLayoutFolder + QLatin1Char('/') + app; }
QString TemplateSettingsPath(const QString& app) { return configFolder() + kSettingsFolder + QLatin1Char('/') + app; }

// ------------------------------------------------------------ page texts

void subSaveTxtStyle(frmFlexPrint* preview, SettingsGrid* grid) {
    // The page-text column of an earlier save in this window is used again,
    // so a second save writes what the first did, never a stale column.
    if (grid->Cols() <= 6) grid->SetCols(grid->Cols() + 1);
    // The page-text column is always the last one: a grid of six columns gets a seventh, and a
    // grid of seven or more reuses its last.
    const int p = grid->Cols() - 1;
    grid->SetColHidden(p, true);
    // Rows 0..6 hold the seven page texts; rows added for them are hidden.
    if (grid->Rows() < 7) {
        const int old = grid->Rows();
        grid->SetRowCount(7);
        for (int r = old; r < 7; ++r) grid->SetRowHidden(r, true);
    }
    // Page text k goes to row k, and a box whose Tag is "Hide" stores kHidden in place of its
    // text.
    for (int k = 0; k <= 6 && k < preview->lblInfo.size(); ++k) {
        QTextEdit* box = preview->lblInfo[k];
        const bool hidden = box->property("Tag").toString() == kHide;
        grid->SetTextMatrix(k, p, hidden ? kHidden : box->toPlainText());
        grid->SetCellFont(k, p, box->font());
        grid->SetCellForeColor(k, p, textColor(box));
    }
    // Row 0's row data carries m_iAddOrder with the template.
    grid->SetRowData(0, preview->m_iAddOrder);
}

void subLoadTxtStyle(frmFlexPrint* preview, SettingsGrid* grid) {
    // Reads the same last column that subSaveTxtStyle wrote, and stops at the grid's row count as
    // well as at seven boxes.
    const int p = grid->Cols() - 1;
    for (int k = 0; k <= 6 && k < preview->lblInfo.size() && k < grid->Rows(); ++k) {
        QTextEdit* box = preview->lblInfo[k];
        box->setFont(grid->CellFont(k, p));
        const QColor c = grid->CellForeColor(k, p);
        // An invalid stored colour leaves the box's current colour.
        if (c.isValid()) setTextColor(box, c);
        const bool hidden = grid->TextMatrix(k, p) == kHidden;
        // The Tag goes back to "Hide" or empty according to the cell text, but only page text 0
        // gets its text back below; the others keep their current texts.
        box->setProperty("Tag", hidden ? kHide : QString());
    }
    if (grid->Rows() > 0) preview->lblInfo[0]->setPlainText(grid->TextMatrix(0, p));
}

// ------------------------------------------------------ printer settings

void subSavePrtCustom(frmFlexPrint* preview, SettingsGrid* grid) {
    const PagePrinter* vp = preview->vpOrder;
    const QPageLayout layout = vp->PageLayout();
    // Stored as 2 for landscape and 1 for anything else, the encoding that subLoadPrtCustom reads
    // back.
    const int orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    const int paper = static_cast<int>(layout.pageSize().id());
    // e.g. a landscape page with size id 9 and margins 10, 10, 15, 15 gives "2;9;10;10;15;15".
    grid->SetCellData(0, 0, QStringLiteral("%1;%2;%3;%4;%5;%6")
                                .arg(orientation)
                                .arg(paper)
                                .arg(vp->MarginLeft())
                                .arg(vp->MarginRight())
                                .arg(vp->MarginTop())
                                .arg(vp->MarginBottom()));
}

namespace {
QVector<int> printerFields(const SettingsGrid* grid) {
    // One ";"-separated token per field is taken from the front of rest, parsed as a double and
    // rounded, e.g. "1;9;12.6;10;20;20" gives 1, 9, 13, 10, 20, 20.
    QString rest = grid->CellData(0, 0).toString();
    QVector<int> fields;
    for (int i = 0; i < 6; ++i) {
        // A text that runs out before the sixth field throws; anything after the sixth is ignored.
        if (rest.isEmpty()) damaged("printer settings of fewer than six fields");
        bool ok = false;
        const double v = LIB_SplitToken(rest, QStringLiteral(";")).trimmed().toDouble(&ok);
        if (!ok) damaged("printer setting that is not a number");
        fields << static_cast<int>(std::lround(v));
    }
    return fields;
}
}  // namespace

void subLoadPrtCustom(frmFlexPrint* preview, SettingsGrid* grid) {
    // The text is parsed before vp is touched, so a bad text leaves the printer settings as they
    // were.
    const QVector<int> f = printerFields(grid);
    PagePrinter* vp = preview->vpOrder;
    QPageLayout layout = vp->PageLayout();
    const auto id = static_cast<QPageSize::PageSizeId>(f[1]);
    // A stored id outside the QPageSize range, or Custom, keeps the current page size; any
    // orientation other than 2 means portrait.
    if (f[1] >= 0 && f[1] <= QPageSize::LastPageSize && id != QPageSize::Custom) layout.setPageSize(QPageSize(id));
    layout.setOrientation(f[0] == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    vp->SetPageLayout(layout);
    vp->SetMarginLeft(f[2]);
    vp->SetMarginRight(f[3]);
    vp->SetMarginTop(f[4]);
    vp->SetMarginBottom(f[5]);
}

// ------------------------------------------------------ settings text

QByteArray GridTextBytes(const SettingsGrid* grid) {
    QString out;
    for (int r = 0; r < grid->Rows(); ++r) {
        QString line;
        // Column 0 is not written, and every cell from column 1 on ends in "|", e.g. a row with
        // cells "Name", "Width", "Show" gives "Name|Width|Show|".
        for (int c = 1; c < grid->Cols(); ++c) {
            QString cell = grid->TextMatrix(r, c);
            // From row 1 on, column 3 is written as -1 for "1", as 0 for any other non-empty text,
            // and stays empty when it is empty.
            if (r > 0 && c == 3) cell = cell == QLatin1String("1") ? QStringLiteral("-1") : cell.isEmpty() ? cell : QStringLiteral("0");
            line += cell + QLatin1Char('|');
        }
        // A line break inside a text (a title of two lines) would split the
        // row: the text goes on one line.
        line.remove(QLatin1Char('\r'));
        line.remove(QLatin1Char('\n'));
        out += line + QStringLiteral("\r\n");
    }
    return GbkFromString(out);
}

void LoadGridTextBytes(SettingsGrid* grid, const QByteArray& bytes) {
    // The text is split on CR LF, and the empty piece after the final line break is dropped.
    QStringList lines = GbkToString(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // More lines than rows throws before anything is written; fewer lines leave the remaining rows
    // as they are.
    if (lines.size() > grid->Rows()) damaged("settings text of more lines than the grid has rows");
    for (int r = 0; r < lines.size(); ++r) {
        QString rest = lines[r];
        int c = 1;
        do {
            // Cells fill from column 1; a line with more cells than columns throws, and rows
            // filled before it stay changed.
            if (c >= grid->Cols()) damaged("settings text of more cells than the grid has columns");
            const QString token = LIB_SplitToken(rest, QStringLiteral("|"));
            // This reverses GridTextBytes: "-1" becomes "1", and anything else, an empty cell
            // included, becomes "0".
            if (r > 0 && c == 3)
                grid->SetTextMatrix(r, c, token == QLatin1String("-1") ? QStringLiteral("1") : QStringLiteral("0"));
            else
                grid->SetTextMatrix(r, c, token);
            ++c;
        } while (!rest.isEmpty());
    }
    // Column 4's data map is set again after each load, with its three sort choices.
    grid->SetColDataMap(4, QStringLiteral("#0;不排序|#1;升序|#2;降序"));
}

bool SaveGridText(const SettingsGrid* grid, const QString& path) {
    // The failure reason is dropped; only the bool reaches the caller.
    return writeFile(path + QStringLiteral(".txt"), GridTextBytes(grid), nullptr);
}

void LoadGridText(SettingsGrid* grid, const QString& path) {
    // Throws through readFile or LoadGridTextBytes.
    LoadGridTextBytes(grid, readFile(path + QStringLiteral(".txt")));
}

// ---------------------------------------------------------- grid files

QByteArray SettingsGridBytes(const SettingsGrid* grid) {
    QJsonObject o;
    o[QStringLiteral("format")] = QLatin1String(kSettingsFormat);
    o[QStringLiteral("version")] = kTemplateFileVersion;
    // rows and cols are stored so the reader can check the arrays against them.
    o[QStringLiteral("rows")] = grid->Rows();
    o[QStringLiteral("cols")] = grid->Cols();
    QJsonArray hiddenCols;
    for (int c = 0; c < grid->Cols(); ++c) hiddenCols.append(grid->ColHidden(c));
    o[QStringLiteral("colHidden")] = hiddenCols;
    QJsonArray rows;
    // p is the page-text column whenever there are more than six columns.
    const int p = grid->Cols() - 1;
    for (int r = 0; r < grid->Rows(); ++r) {
        QJsonObject row;
        row[QStringLiteral("text")] = QJsonArray::fromStringList(grid->RowTexts(r));
        row[QStringLiteral("hidden")] = grid->RowHidden(r);
        // fromVariant turns an int into a JSON number, which is a double; the reader converts
        // numbers back to int.
        row[QStringLiteral("data")] = QJsonValue::fromVariant(grid->RowData(r));
        QJsonObject cellData;
        for (int c = 0; c < grid->Cols(); ++c) {
            const QVariant v = grid->CellData(r, c);
            // Only non-null cell data is stored, keyed by the column number as a string, e.g. cell
            // (0, 0)'s printer text under "0".
            if (!v.isNull()) cellData[QString::number(c)] = QJsonValue::fromVariant(v);
        }
        row[QStringLiteral("cellData")] = cellData;
        // The page-text column keeps each page text's font and colour.
        if (grid->Cols() > 6) {
            row[QStringLiteral("font")] = grid->CellFont(r, p).toString();
            row[QStringLiteral("foreColor")] = colorText(grid->CellForeColor(r, p));
        }
        rows.append(row);
    }
    o[QStringLiteral("cells")] = rows;
    return asciiJson(o);
}

void LoadSettingsGridBytes(SettingsGrid* grid, const QByteArray& bytes) {
    const QJsonObject o = readJson(bytes, kSettingsFormat);
    const int nRows = o.value(QStringLiteral("rows")).toInt(-1);
    const int nCols = o.value(QStringLiteral("cols")).toInt(-1);
    const QJsonArray rows = o.value(QStringLiteral("cells")).toArray();
    const QJsonArray hiddenCols = o.value(QStringLiteral("colHidden")).toArray();
    // The settings grid's own six columns and its caption row at least.
    if (nRows < 1 || nCols < 6 || nRows > 100000 || nCols > 1000 || rows.size() != nRows || hiddenCols.size() != nCols)
        damaged("damaged settings file");
    // Every row is checked before the grid is touched, so a damaged file leaves the grid as it
    // was; e.g. a row holding more texts than nCols fails here.
    for (const QJsonValue& v : rows)
        if (!v.isObject() || v.toObject().value(QStringLiteral("text")).toArray().size() > nCols)
            damaged("damaged settings file");
    grid->SetRedraw(false);
    grid->SetRowCount(1);
    grid->SetCols(nCols);
    grid->SetRowCount(nRows);
    for (int c = 0; c < nCols; ++c) grid->SetColHidden(c, hiddenCols[c].toBool());
    for (int r = 0; r < nRows; ++r) {
        const QJsonObject row = rows[r].toObject();
        const QJsonArray text = row.value(QStringLiteral("text")).toArray();
        // Every cell is reset: it gets its text from the file, or empty text when its row has
        // fewer texts, no back colour and no data.
        for (int c = 0; c < nCols; ++c) {
            grid->SetTextMatrix(r, c, c < text.size() ? text[c].toString() : QString());
            grid->SetCellBackColor(r, c, QColor());
            grid->SetCellData(r, c, QVariant());
        }
        grid->SetRowHidden(r, row.value(QStringLiteral("hidden")).toBool());
        const QJsonValue data = row.value(QStringLiteral("data"));
        // JSON numbers come back as int, matching the ints written; other values come back as
        // their variant.
        grid->SetRowData(r, data.isDouble() ? QVariant(data.toInt()) : data.toVariant());
        const QJsonObject cellData = row.value(QStringLiteral("cellData")).toObject();
        for (auto it = cellData.begin(); it != cellData.end(); ++it) {
            // The column comes from the key, e.g. "0" gives column 0, where the printer text is
            // kept.
            const int c = it.key().toInt();
            grid->SetCellData(r, c, it.value().isDouble() ? QVariant(it.value().toInt()) : it.value().toVariant());
        }
        if (row.contains(QStringLiteral("font"))) {
            QFont f;
            // An unreadable font keeps the cell's current font; the colour is set either way, and
            // an empty one sets an invalid colour.
            if (f.fromString(row.value(QStringLiteral("font")).toString())) grid->SetCellFont(r, nCols - 1, f);
            grid->SetCellForeColor(r, nCols - 1, colorFrom(row.value(QStringLiteral("foreColor"))));
        }
    }
    grid->SetRedraw(true);
}

QByteArray LayoutBytes(const PlatformGrid* grid) {
    QJsonObject o;
    o[QStringLiteral("format")] = QLatin1String(kLayoutFormat);
    o[QStringLiteral("version")] = kTemplateFileVersion;
    // The font is stored in QFont::toString form and must parse again on reading.
    o[QStringLiteral("font")] = grid->font().toString();
    o[QStringLiteral("gridColor")] = colorText(grid->GridColor());
    // Sizes are stored in twips, a pixel value multiplied by kTwipsPerPixel; the reader turns them
    // back with TwipsToPixels or SetColWidthTwips.
    o[QStringLiteral("rowHeightMin")] = grid->RowHeightMin() * kTwipsPerPixel;
    QJsonArray cols;
    for (int c = 0; c < grid->Cols(); ++c) {
        QJsonObject col;
        col[QStringLiteral("width")] = grid->ColWidth(c) * kTwipsPerPixel;
        col[QStringLiteral("align")] = static_cast<int>(grid->ColAlignment(c));
        // Row 0 is the caption row; its back and fore colours are stored per column, and are empty
        // when invalid.
        col[QStringLiteral("captionBack")] = colorText(grid->CellBackColor(0, c));
        col[QStringLiteral("captionFore")] = colorText(grid->CellForeColor(0, c));
        cols.append(col);
    }
    o[QStringLiteral("columns")] = cols;
    return asciiJson(o);
}

void LoadLayoutBytes(PlatformGrid* grid, const QByteArray& bytes) {
    const QJsonObject o = readJson(bytes, kLayoutFormat);
    QFont f;
    // An unreadable font throws before anything is set; nothing after this point throws.
    if (!f.fromString(o.value(QStringLiteral("font")).toString())) damaged("damaged layout file");
    grid->setFont(f);
    const QColor lines = colorFrom(o.value(QStringLiteral("gridColor")));
    if (lines.isValid()) grid->SetGridColor(lines);
    const int minHeight = o.value(QStringLiteral("rowHeightMin")).toInt(0);
    // A zero or missing minimum keeps the current one.
    if (minHeight > 0) grid->SetRowHeightMin(TwipsToPixels(minHeight));
    // Of the column formats only the row-number column's outlast the
    // rebuild of the columns that follows.
    const QJsonArray cols = o.value(QStringLiteral("columns")).toArray();
    // Columns beyond either count are skipped, a width of zero or less keeps the current width,
    // and empty caption colours set invalid colours.
    for (int c = 0; c < cols.size() && c < grid->Cols(); ++c) {
        const QJsonObject col = cols[c].toObject();
        if (col.value(QStringLiteral("width")).toInt() > 0)
            grid->SetColWidthTwips(c, col.value(QStringLiteral("width")).toInt());
        grid->SetColAlignment(c, Qt::Alignment(col.value(QStringLiteral("align")).toInt()));
        grid->SetCellBackColor(0, c, colorFrom(col.value(QStringLiteral("captionBack"))));
        grid->SetCellForeColor(0, c, colorFrom(col.value(QStringLiteral("captionFore"))));
    }
}

// ---------------------------------------------------------------- save

namespace {

// Puts the new files in place of the old ones together: the old ones are
// moved aside first and come back when any new one cannot be put in place.
bool replaceTogether(const QStringList& targets, const QStringList& news, QString* why) {
    QStringList olds;
    // e.g. target "a" gives "a.old"; leftovers from an earlier run are removed first, because
    // QFile::rename does not overwrite an existing file.
    for (const QString& t : targets) olds << t + QStringLiteral(".old");
    for (const QString& o : olds) QFile::remove(o);
    int moved = 0;
    bool ok = true;
    for (; moved < targets.size(); ++moved) {
        // A target that does not exist yet, as on a first save, is not moved but still counts as
        // moved.
        if (QFile::exists(targets[moved]) && !QFile::rename(targets[moved], olds[moved])) {
            ok = false;
            break;
        }
    }
    int placed = 0;
    if (ok) {
        // This runs only when every existing old file has been moved aside.
        for (; placed < targets.size(); ++placed)
            if (!QFile::rename(news[placed], targets[placed])) {
                ok = false;
                break;
            }
    }
    if (!ok) {
        if (why) *why = QStringLiteral("不能替换文件 %1").arg(QDir::toNativeSeparators(targets[std::min(moved, placed)]));
        // Rollback removes the new files already placed, renames the old ones back and removes the
        // ".new" files; renaming back an old file that never existed simply fails.
        for (int i = 0; i < placed; ++i) QFile::remove(targets[i]);
        for (int i = 0; i < moved; ++i) QFile::rename(olds[i], targets[i]);
        for (const QString& n : news) QFile::remove(n);
        return false;
    }
    // Old files are deleted only once every new file is in place.
    for (const QString& o : olds) QFile::remove(o);
    return true;
}

}  // namespace

int SaveUserTemplate(frmFlexPrint* preview) {
    // The report name becomes part of each file path, so it is checked before anything else.
    const QString app = preview->m_strApp;
    if (!TemplateNameUsable(app)) {
        LIB_ShowMsg(QStringLiteral("EPR301") + app, 0);
        return -1;
    }
    frmFlexPrtCustom* dlg = frmFlexPrtCustom::Of(preview);
    // The dialog's grid first takes the table's state, then the page texts and printer settings
    // are added to it, so all three contents below see the finished grid.
    dlg->subReadGrid(preview->grdOrder);
    subSaveTxtStyle(preview, dlg->grdSetup);
    subSavePrtCustom(preview, dlg->grdSetup);

    const QStringList targets = {TemplateLayoutPath(app), TemplateSettingsPath(app),
                                 TemplateSettingsPath(app) + QStringLiteral(".txt")};
    // All three contents are built in memory before any file is touched.
    const QList<QByteArray> contents = {LayoutBytes(preview->grdOrder), SettingsGridBytes(dlg->grdSetup),
                                        GridTextBytes(dlg->grdSetup)};
    QString why;
    // Both folders are needed, and the first failure's reason is kept.
    bool ok = ensureFolder(configFolder() + kLayoutFolder, &why) && ensureFolder(configFolder() + kSettingsFolder, &why);
    QStringList news;
    // Writing stops at the first failure; news then holds only the names tried so far, the failed
    // one included, and these are removed below.
    for (int i = 0; ok && i < targets.size(); ++i) {
        news << targets[i] + QStringLiteral(".new");
        ok = writeFile(news[i], contents[i], &why);
    }
    if (ok) ok = replaceTogether(targets, news, &why);
    if (!ok) {
        for (const QString& n : news) QFile::remove(n);
        LIB_ShowMsg(QStringLiteral("EPR302") + why, 0);
        return -1;
    }
    return 0;
}

// --------------------------------------------------------------- apply

int CustomPrint(frmFlexPrint* preview) {
    // The wait cursor is restored on the success path and on the exception path alike.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString app = preview->m_strApp;
    try {
        if (!TemplateNameUsable(app)) damaged("report name that cannot be a file name");
        // Every file is read and checked before the preview is touched.
        const QByteArray layout = readFile(TemplateLayoutPath(app));
        const QByteArray settings = readFile(TemplateSettingsPath(app));
        const QByteArray text = readFile(TemplateSettingsPath(app) + QStringLiteral(".txt"));
        // The layout is only checked for format and version here; it is applied after the
        // settings.
        readJson(layout, kLayoutFormat);
        frmFlexPrtCustom* dlg = frmFlexPrtCustom::Of(preview);
        // The settings files go into the dialog's grid, not the preview, so a failure up to the
        // check below leaves the preview as it was.
        LoadSettingsGridBytes(dlg->grdSetup, settings);
        LoadGridTextBytes(dlg->grdSetup, text);
        // printerFields is called only for its checks; its result is discarded.
        printerFields(dlg->grdSetup);
        if (!dlg->SettingsFitPrintTable()) damaged("settings row beyond the print table");

        // From here on the preview changes: the layout, the column rebuild by subDrawGrid, the
        // page texts and printer settings, and then the window's layout.
        LoadLayoutBytes(preview->grdOrder, layout);
        dlg->subDrawGrid(preview->grdOrder);
        subLoadTxtStyle(preview, dlg->grdSetup);
        subLoadPrtCustom(preview, dlg->grdSetup);
        preview->subLayout();
        PlatformGrid* g = preview->grdOrder;
        g->SetAutoSizeMode(1);
        // With more than one column, AutoSize runs over columns 1 through the last.
        if (g->Cols() > 1) g->AutoSize(1, g->Cols() - 1);
    } catch (const std::exception&) {
        QApplication::restoreOverrideCursor();
        LIB_ShowMsg(QStringLiteral("E配置文件不存在或被破坏"), 0);
        return -1;
    }
    QApplication::restoreOverrideCursor();
    return 0;
}
