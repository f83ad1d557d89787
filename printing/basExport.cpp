/*
 * Saves the rows of a PlatformGrid to a text, HTML, XML, xlsx or SQLite database file, and builds
 * the dialog parts those exports share. Text, HTML and XML are built whole in memory and handed to
 * writeWhole. The workbook is written by libxlsxwriter under a temporary name and then renamed
 * over the target. The database path runs CreateExportDatabase for a new file,
 * ExportDatabaseTables to list tables, then WriteExportTable. WriteExportTable reads its columns
 * from g_udtExpField and g_lngExpFieldCount, so those must be filled before it runs.
 * ResetExportState returns those shared tables and names to their empty start.
 */
#include "basExport.h"

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "LibText.h"
#include "PlatformGrid.h"
#include "gbk.h"

// Each vector is filled with kExpFieldMax default entries; g_lngExpFieldCount and g_lngExpSrcCount
// say how many entries from the front are in use, and WriteExportTable reads no further than the
// smaller of its count and the vector's size.
QVector<ExpField> g_udtExpField(kExpFieldMax);
int g_lngExpFieldCount = 0;
QVector<ExpSrcCol> g_udtExpSrcCol(kExpFieldMax);
int g_lngExpSrcCount = 0;
QString g_strExpFile;
QString g_strExpTable;

void ResetExportState() {
    // The vectors are refilled rather than cleared, so indexes up to kExpFieldMax - 1 stay valid
    // after a reset.
    g_udtExpField = QVector<ExpField>(kExpFieldMax);
    g_lngExpFieldCount = 0;
    g_udtExpSrcCol = QVector<ExpSrcCol>(kExpFieldMax);
    g_lngExpSrcCount = 0;
    g_strExpFile.clear();
    g_strExpTable.clear();
}

namespace {

const QByteArray kCrLf("\r\n");

// An index the list lacks gives an empty string, so fewer than seven page texts still yield every
// line, only blank.
QString pageText(const QStringList& texts, int i) { return texts.value(i); }

// The whole file written beside the target and moved over it when complete.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // A short write also counts as failure; without commit, QSaveFile discards its temporary file
    // and the target keeps its old bytes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

unsigned ReadUmask(const QString& probeFolder, const QString& statusFile) {
    QFile status(statusFile);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            // Example: the line "Umask:\t0022" leaves "0022", which reads in base 8 as 022; a
            // value that does not parse or is above 0777 is skipped and the next line is tried.
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok && mask <= 0777) return mask;
        }
    }
#ifdef Q_OS_UNIX
    // O_EXCL makes the open fail rather than reuse a file already there; a clash with a leftover
    // name moves on to the next attempt number, and any other error gives up probing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray probe = QFile::encodeName(
            QStringLiteral("%1/.umask-%2-%3").arg(probeFolder).arg(::getpid()).arg(attempt));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        struct stat made {};
        const bool known = ::fstat(fd, &made) == 0;
        ::close(fd);
        ::unlink(probe.constData());
        // The probe asked for 0666, so the bits missing from its mode are the mask: created as
        // 0644, ~0644 & 0666 gives 022. The probe is closed and unlinked first, whatever fstat
        // returned.
        if (known) return ~made.st_mode & 0666;
        break;
    }
#endif
    return 022;
}

QHBoxLayout* BuildExportButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("确定(&O)"), dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("取消(&C)"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Only cancel is connected here; OK stays unconnected so each dialog connects its own handler,
    // as frmExp2File does.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

QString ChooseSaveFile(QFileDialog*& dlg, QWidget* parent, const QString& title, const QString& filter,
                       const QString* defaultExt, const QString* initDir) {
    // The dialog is made once and kept through dlg, so later calls reuse it and the folder it last
    // showed; these options are set only at creation.
    if (!dlg) {
        dlg = new QFileDialog(parent);
        dlg->setObjectName(QStringLiteral("dlgFile"));
        dlg->setOption(QFileDialog::DontUseNativeDialog);
        // No overwrite question here: frmExp2File asks its own question before using an existing
        // text file.
        dlg->setOption(QFileDialog::DontConfirmOverwrite);
        dlg->setAcceptMode(QFileDialog::AcceptSave);
        dlg->setFileMode(QFileDialog::AnyFile);
    }
    dlg->setWindowTitle(title);
    dlg->setNameFilter(filter);
    if (defaultExt) dlg->setDefaultSuffix(*defaultExt);
    if (initDir && !initDir->isEmpty()) dlg->setDirectory(*initDir);
    // Clears a name left over from an earlier use, so each save starts with an empty name field.
    dlg->selectFile(QString());
    if (dlg->exec() != QDialog::Accepted) return QString();
    const QStringList files = dlg->selectedFiles();
    // An empty result means cancelled or nothing selected; callers test isEmpty.
    return files.isEmpty() ? QString() : files.first().trimmed();
}

QVector<int> ExportColumns(const PlatformGrid* grid, int firstCol) {
    QVector<int> cols;
    // A negative firstCol is clamped to 0. Example: with Cols() 5, firstCol 1 and column 3 hidden,
    // the result is 1, 2, 4.
    for (int c = std::max(0, firstCol); c < grid->Cols(); ++c)
        if (!grid->ColHidden(c)) cols << c;
    return cols;
}

QString ExportFieldName(const QString& caption) {
    // Each replacement gets its own start of 1. Example: "册/数 题" becomes "册_数题".
    int start = 1;
    QString name = LIB_Replace(caption, QStringLiteral("/"), QStringLiteral("_"), start);
    start = 1;
    return LIB_Replace(name, QStringLiteral(" "), QString(), start);
}

// ------------------------------------------------------------------- text

bool WriteTextExport(const QString& path, const QStringList& pageTexts, const PlatformGrid* grid, QString* error) {
    // Columns start at FixedCols(), so the fixed leading columns are left out.
    const QVector<int> cols = ExportColumns(grid, grid->FixedCols());
    const QString separator(81, QLatin1Char('='));
    QByteArray out;
    auto line = [&out](const QString& text) {
        out += GbkFromString(text);
        out += kCrLf;
    };
    // Layout: page text 0 as the title, a rule, texts 1 to 5 one per line, another rule, then the
    // grid.
    line(pageText(pageTexts, 0));
    line(separator);
    for (int i = 1; i <= 5; ++i) line(pageText(pageTexts, i));
    line(separator);
    // Row 0 is followed directly by row 2, so row 1 is never written: with Rows() 4, the lines
    // come from rows 0, 2 and 3.
    for (int r = 0; r < grid->Rows(); r = (r == 0 ? 2 : r + 1)) {
        QStringList cells;
        cells.reserve(cols.size());
        for (int c : cols) cells << grid->TextMatrix(r, c);
        line(cells.join(QLatin1Char('|')));
    }
    return writeWhole(path, out, error);
}

// ------------------------------------------------------------------- HTML

QString HtmlEscape(const QString& text) {
    // Example: a "b" & <c> becomes a &quot;b&quot; &amp; &lt;c&gt;; every other character is
    // copied unchanged.
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        switch (ch.unicode()) {
            case '&': out += QStringLiteral("&amp;"); break;
            case '<': out += QStringLiteral("&lt;"); break;
            case '>': out += QStringLiteral("&gt;"); break;
            case '"': out += QStringLiteral("&quot;"); break;
            case '\'': out += QStringLiteral("&#39;"); break;
            default: out += ch;
        }
    }
    return out;
}

QByteArray HtmlToGbk(const QString& html) {
    // Characters GBK holds go through as they are; the others as numeric
    // references, which a browser shows whatever the page's code page.
    static QHash<char32_t, bool> known;
    // The static map known remembers, for each code point, whether GBK round-trips it, so each
    // distinct character is tested once per process.
    QString safe;
    safe.reserve(html.size());
    // toUcs4 joins surrogate pairs, so a character outside the basic plane gets one reference, not
    // two halves.
    const QList<uint> points = html.toUcs4();
    for (uint u : points) {
        // ASCII passes unchanged, which keeps the markup and the ampersands of entities intact.
        if (u < 0x80) {
            safe += QChar(static_cast<char16_t>(u));
            continue;
        }
        const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&u), 1);
        auto it = known.constFind(u);
        // A character counts as held when encoding it to GBK and decoding it back returns the same
        // character.
        if (it == known.cend()) it = known.insert(u, GbkToString(GbkFromString(ch)) == ch);
        // A failing character becomes a decimal reference: code point 128512 gives "&#128512;".
        safe += it.value() ? ch : QStringLiteral("&#%1;").arg(u);
    }
    return GbkFromString(safe);
}

// Builds the whole page as one string with no line breaks; only the page texts and the cell texts
// vary, and the rest is fixed markup.
QString BuildHtmlExport(const QStringList& pageTexts, const PlatformGrid* grid) {
    const QVector<int> cols = ExportColumns(grid, grid->FixedCols());
    QString doc;
    doc += QStringLiteral("<html><head>");
    doc += QStringLiteral(" <meta http-equiv=Content-Type content='text/html; charset=gb2312'>");
    doc += QStringLiteral(" <link href='style.css' rel='stylesheet' type='text/css'><STYLE>");
    doc += QStringLiteral(" a,a:link  { font-family: 'Tahoma', 'Verdana', 'Arial'; color: gray; text-decoration: none; }");
    doc += QStringLiteral(" a:visited { font-family: 'Tahoma', 'Verdana', 'Arial'; color: gray; text-decoration: none; }");
    doc += QStringLiteral(" a:active  { font-family: 'Tahoma', 'Verdana', 'Arial'; color: black; text-decoration: none; }");
    doc += QStringLiteral(" a:hover   { font-family: 'Tahoma', 'Verdana', 'Arial'; color: black; text-decoration: none; }");
    doc += QStringLiteral(" body,td,select,input,div,form,textarea,center,option,pre,br {");
    doc += QStringLiteral(" Font -family: 'Tahoma', 'Verdana', 'Arial'; font-size: ");
    doc += QStringLiteral("9pt");
    doc += QStringLiteral("; color: black; }");
    doc += QStringLiteral(" body      { margin-top: 2px; margin-right: 2px; margin-bottom: 2px; margin-left: 2px;");
    doc += QStringLiteral(" scrollbar-face-color: white;scrollbar-shadow-color: gainsboro;");
    doc += QStringLiteral(" scrollbar-darkshadow-color: whitesmoke;scrollbar-highlight-color: gainsboro;");
    doc += QStringLiteral(" scrollbar-3dlight-color: whitesmoke;scrollbar-track-color: white;");
    doc += QStringLiteral(" scrollbar-arrow-color: gainsboro;overflow: auto; }");
    doc += QStringLiteral(" .button   { font-family: 'Tahoma', 'Verdana', 'Arial'; background-color: white; height: 20px;");
    doc += QStringLiteral(" border-width: 1px; border-style: solid; border-color: black; }");
    doc += QStringLiteral(" .input    { font-family: 'Tahoma', 'Verdana', 'Arial'; background-color: white;");
    doc += QStringLiteral(" border-width: 1px; border-style: solid; border-color: black; }  }");
    doc += QStringLiteral(" .c1 {background: #e8f0ff;}");
    doc += QStringLiteral(" .c2 {background: #e8f0ff;}");
    doc += QStringLiteral(" .c3 {background: #e8f0ff;}");
    doc += QStringLiteral(" </STYLE><title></title></head><body>");
    doc += QStringLiteral("<div align='center'><p><width='20' height='23'> <strong><font ");
    doc += QStringLiteral("size='5'>");
    // Written raw, a title or a reader's name would put markup or script into
    // a page a browser opens: every text is escaped.
    doc += HtmlEscape(pageText(pageTexts, 0));
    doc += QStringLiteral("</font></strong></p></div>");
    doc += QStringLiteral("<div align='center'><p><width='20' height='23'> <font ");
    doc += QStringLiteral("size='3.5'>");
    QStringList info;
    // Page texts 1 to 5 share one paragraph, separated by spaces.
    for (int i = 1; i <= 5; ++i) info << HtmlEscape(pageText(pageTexts, i));
    doc += info.join(QLatin1Char(' '));
    doc += QStringLiteral("</font></p></div>");
    doc += QStringLiteral("<table width='100%' border='1' cellpadding='0' cellspacing='2'>");
    // The rows come in the same order as in the text export: 0, 2, 3 and so on, with row 1 left
    // out.
    for (int r = 0; r < grid->Rows(); r = (r == 0 ? 2 : r + 1)) {
        doc += QStringLiteral(" <tr> ");
        for (int c : cols) doc += QStringLiteral("<td class='c2'>") + HtmlEscape(grid->TextMatrix(r, c)) + QStringLiteral("</td>");
        doc += QStringLiteral("</tr>");
    }
    doc += QStringLiteral("</table><br>");
    doc += QStringLiteral("</body></html>");
    return doc;
}

bool WriteHtmlExport(const QString& path, const QStringList& pageTexts, const PlatformGrid* grid, QString* error) {
    // The trailing CR LF ends the single line the page is written as.
    return writeWhole(path, HtmlToGbk(BuildHtmlExport(pageTexts, grid)) + kCrLf, error);
}

// -------------------------------------------------------------------- XML

bool WriteXmlExport(const QString& path, const PlatformGrid* grid, QString* error) {
    const QVector<int> cols = ExportColumns(grid, grid->FixedCols());
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("aa"));
    // Data starts at row 2. Row 0 only supplies each cell's caption attribute, and rows 0 and 1
    // get no element of their own.
    for (int r = 2; r < grid->Rows(); ++r) {
        xml.writeStartElement(QStringLiteral("bb"));
        // The captions are values, never element names: a caption is free
        // text ("册/数", "题 名") that no element name could carry.
        for (int c : cols) {
            xml.writeStartElement(QStringLiteral("cell"));
            xml.writeAttribute(QStringLiteral("caption"), grid->TextMatrix(0, c));
            xml.writeCharacters(grid->TextMatrix(r, c));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // A QXmlStreamWriter on a QByteArray writes UTF-8, the encoding its start document declares.
    return writeWhole(path, bytes, error);
}

// ------------------------------------------------------------------ Excel

QVector<QStringList> XlsxExportRows(const QString& title, const QString& info, const PlatformGrid* grid) {
    // Every grid column gets a cell, not only the visible ones, so sheet column c is grid column
    // c; a hidden column is left empty.
    const int cols = grid->Cols();
    // Title and information: cell 0 empty, the text in cell 1 (a blank after
    // it when column 0 shows), then one blank under each column whose left
    // neighbour shows.
    auto textRow = [&](const QString& text) {
        QStringList cells;
        cells << QString() << text + (cols > 1 && !grid->ColHidden(0) ? QStringLiteral(" ") : QString());
        for (int k = 2; k < cols; ++k) cells << (grid->ColHidden(k - 1) ? QString() : QStringLiteral(" "));
        // Example: four columns with column 1 hidden give "", "T ", "", " ". With fewer than two
        // columns the row is still two cells: the empty one and the text.
        return cells.mid(0, std::max(cols, 2));
    };
    QVector<QStringList> rows;
    rows.reserve(grid->Rows() + 1);
    rows << textRow(title) << textRow(info);
    auto gridRow = [&](int r) {
        QStringList cells;
        cells.reserve(cols);
        for (int c = 0; c < cols; ++c) cells << (grid->ColHidden(c) ? QString() : grid->TextMatrix(r, c));
        return cells;
    };
    // Row 0 comes next, then rows 2 on, so row 1 is left out. With Rows() 10 the list holds 2 + 1
    // + 8 = 11 rows, the size reserved above.
    rows << gridRow(0);
    for (int r = 2; r < grid->Rows(); ++r) rows << gridRow(r);
    return rows;
}

bool WriteXlsxExport(const QString& path, const QString& title, const QString& info, const PlatformGrid* grid,
                     QString* error) {
    // Written under a temporary name beside the target, moved over it only
    // when the workbook is complete.
    const QFileInfo target(path);
    // The temporary name lies in the target's own folder, so the final rename stays on one file
    // system, where it can replace the file in one step.
    QTemporaryFile tmp(target.absoluteDir().filePath(QStringLiteral(".quorin-xlsx-XXXXXX")));
    if (!tmp.open()) {
        if (error) *error = tmp.errorString();
        return false;
    }
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());
    // The file is closed, not removed: its name stays taken for libxlsxwriter, which writes the
    // workbook to it.
    tmp.close();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;  // rows go out as they are written: long lists stay small
    lxw_workbook* book = workbook_new_opt(tmpName.constData(), &options);
    if (!book) {
        if (error) *error = QStringLiteral("cannot create the workbook");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const QVector<QStringList> rows = XlsxExportRows(title, info, grid);
    lxw_error status = LXW_NO_ERROR;
    // In constant-memory mode libxlsxwriter takes rows only in ascending order, which this loop
    // keeps; the outer test stops the loop once a write has failed.
    for (int r = 0; r < rows.size() && status == LXW_NO_ERROR; ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString& t = rows[r][c];
            // Empty texts are not written, so hidden columns and blank cells stay empty cells.
            if (t.isEmpty()) continue;
            // Every cell as text: a number keeps its digits as the list shows them.
            status = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                            t.toUtf8().constData(), nullptr);
            if (status != LXW_NO_ERROR) break;
        }
    }
    // The workbook is closed even after a failed write, which frees it; the first error is the one
    // reported.
    const lxw_error closed = workbook_close(book);
    if (status == LXW_NO_ERROR) status = closed;
    if (status != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(status));
        // The partial workbook is removed, so nothing is left beside the target.
        QFile::remove(tmp.fileName());
        return false;
    }
    // The temporary file was made for the owner alone; the workbook gets the
    // mode any other export gets: the mode of the file it replaces, or what
    // the umask leaves of rw-rw-rw- for a new one.
#ifdef Q_OS_UNIX
    {
        struct stat existing {};
        mode_t mode = 0;
        if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &existing) == 0) {
            // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
            // bits.
            mode = existing.st_mode & 07777;
        } else {
            // Example: a mask of 022 gives 0666 & ~022 = 0644.
            mode = 0666 & ~static_cast<mode_t>(ReadUmask(target.absolutePath()));
        }
        ::chmod(tmpName.constData(), mode);
    }
#endif
    // rename(2) replaces the target in one step.
    if (std::rename(tmpName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        // On a failed rename the workbook under the temporary name is removed and the target is
        // left as it was.
        QFile::remove(tmp.fileName());
        return false;
    }
    // After the rename the temporary name no longer exists; turning auto-removal off stops tmp
    // from trying to remove that name when it is destroyed.
    tmp.setAutoRemove(false);
    return true;
}

// ----------------------------------------------------------------- Access

namespace {

QString quoteIdent(const QString& name) {
    QString n = name;
    // Double quotes inside a name are doubled, so a"b becomes "a""b" and the whole name stays one
    // identifier.
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Owns one connection and closes it when it goes out of scope, so every early return releases the
// file; closing with a transaction still open makes SQLite roll it back.
struct Db {
    sqlite3* h = nullptr;
    ~Db() {
        if (h) sqlite3_close(h);
    }
    // sqlite3_open_v2 returns a handle even when opening fails, unless it cannot allocate one, so
    // a null h is reported as out of memory.
    QString err() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory"); }
    bool exec(const char* sql, QString* error) {
        char* msg = nullptr;
        // On failure SQLite allocates msg, and it is freed below; freeing null does nothing.
        if (sqlite3_exec(h, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
        if (error) *error = msg ? QString::fromUtf8(msg) : err();
        sqlite3_free(msg);
        return false;
    }
    bool open(const QString& path, int flags, QString* error) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, flags, nullptr) != SQLITE_OK) {
            if (error) *error = err();
            return false;
        }
        // Exclusive use: no other program writes the file while we do.
        return exec("PRAGMA locking_mode=EXCLUSIVE", error);
    }
};

}  // namespace

bool CreateExportDatabase(const QString& path, QString* error) {
    // A new database never takes over a file that is there.
    if (QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("文件已经存在：") + path;
        return false;
    }
    Db db;
    if (!db.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
    // An empty database with its header written, not a file of no bytes.
    return db.exec("VACUUM", error);
}

bool ExportDatabaseTables(const QString& path, QStringList* tables, QString* error) {
    if (!QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("no such file");
        return false;
    }
    Db db;
    if (!db.open(path, SQLITE_OPEN_READWRITE, error)) return false;
    // The exclusive lock fails when another connection holds the file, so a file in use is refused
    // before any table is listed.
    if (!db.exec("BEGIN EXCLUSIVE", error)) return false;
    sqlite3_stmt* st = nullptr;
    // In the LIKE pattern the escaped "_" is a literal underscore, so only names beginning with
    // sqlite_ are skipped; unescaped, it would match any character in that place.
    if (sqlite3_prepare_v2(db.h, "select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' "
                                 "order by rowid",
                           -1, &st, nullptr) != SQLITE_OK) {
        if (error) *error = db.err();
        return false;
    }
    tables->clear();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        *tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    // Any end of stepping other than SQLITE_DONE is a read error.
    if (rc != SQLITE_DONE) {
        if (error) *error = db.err();
        return false;
    }
    // Only reading was done, so a failed COMMIT is ignored; closing the connection ends the
    // transaction anyway.
    db.exec("COMMIT", nullptr);
    return true;
}

// Every field is TEXT, and the field and table names are quoted. The statement runs without an
// explicit transaction.
bool CreateExportTable(const QString& path, const QString& table, const QStringList& fields, QString* error) {
    Db db;
    if (!db.open(path, SQLITE_OPEN_READWRITE, error)) return false;
    QStringList defs;
    for (const QString& f : fields) defs << quoteIdent(f) + QStringLiteral(" TEXT");
    const QString sql = QStringLiteral("create table %1 (%2)").arg(quoteIdent(table), defs.join(QStringLiteral(", ")));
    return db.exec(sql.toUtf8().constData(), error);
}

bool WriteExportTable(const QString& path, const QString& table, bool create, const PlatformGrid* grid, int firstRow,
                      QString* error, const std::function<void(int)>& progress) {
    QStringList fields;
    // The names come from the first g_lngExpFieldCount entries of g_udtExpField, capped at the
    // vector's size.
    for (int i = 0; i < g_lngExpFieldCount && i < g_udtExpField.size(); ++i)
        fields << ExportFieldName(g_udtExpField[i].name);
    // Two captions that come to one field name cannot both be written.
    for (int i = 0; i < fields.size(); ++i)
        for (int k = i + 1; k < fields.size(); ++k)
            if (fields[i].compare(fields[k], Qt::CaseInsensitive) == 0) {
                // Names are compared without case because SQLite treats identifiers that differ
                // only in letter case as one name: "Title" and "TITLE" would clash.
                if (error) *error = QStringLiteral("两列的字段名相同：%1").arg(fields[i]);
                return false;
            }
    Db db;
    if (!db.open(path, SQLITE_OPEN_READWRITE, error)) return false;
    // One exclusive transaction covers the optional create and every insert, so a failure anywhere
    // rolls all of it back, the new table included.
    if (!db.exec("BEGIN EXCLUSIVE", error)) return false;
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        db.exec("ROLLBACK", nullptr);
        return false;
    };
    if (create) {
        QStringList defs;
        for (const QString& f : fields) defs << quoteIdent(f) + QStringLiteral(" TEXT");
        const QString sql = QStringLiteral("create table %1 (%2)").arg(quoteIdent(table), defs.join(QStringLiteral(", ")));
        QString why;
        if (!db.exec(sql.toUtf8().constData(), &why)) return fail(why);
    }
    QHash<QString, sqlite3_stmt*> statements;  // by the set of fields a row fills
    auto finalizeAll = [&] {
        for (sqlite3_stmt* st : std::as_const(statements)) sqlite3_finalize(st);
        statements.clear();
    };
    for (int r = firstRow; r < grid->Rows(); ++r) {
        QStringList names;
        QStringList values;
        QString key;
        for (int i = 0; i < fields.size(); ++i) {
            // g_udtExpField[i].col gives the grid column for field i; it must be set for each used
            // entry.
            const QString cell = grid->TextMatrix(r, g_udtExpField[i].col);
            // An empty cell is left out of the insert, so its field gets NULL, not an empty
            // string.
            if (cell.isEmpty()) continue;
            names << quoteIdent(fields[i]);
            values << cell;
            // The key lists the filled field indexes: a row filling fields 0 and 2 gives "0,2,",
            // and rows with the same pattern reuse one prepared statement.
            key += QString::number(i) + QLatin1Char(',');
        }
        // A row with every cell empty inserts nothing but still counts for progress.
        if (!names.isEmpty()) {
            sqlite3_stmt*& st = statements[key];
            if (!st) {
                QStringList marks(names.size(), QStringLiteral("?"));
                const QString sql = QStringLiteral("insert into %1(%2) values(%3)")
                                        .arg(quoteIdent(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
                if (sqlite3_prepare_v2(db.h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
                    const QString why = db.err();
                    // Statements are finalized before the rollback and before the connection
                    // closes, because sqlite3_close does not close a connection that still has
                    // statements.
                    finalizeAll();
                    return fail(why);
                }
            }
            // The statement is reset before binding, so one already used for an earlier row can
            // run again.
            sqlite3_reset(st);
            for (int i = 0; i < values.size(); ++i) {
                const QByteArray v = values[i].toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, because v is destroyed at the end
                // of each loop pass.
                sqlite3_bind_text(st, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(st) != SQLITE_DONE) {
                const QString why = db.err();
                finalizeAll();
                return fail(why);
            }
        }
        // progress gets the number of rows handled so far, 1 after firstRow.
        if (progress) progress(r - firstRow + 1);
    }
    finalizeAll();
    QString why;
    // A failed COMMIT rolls back as well, so the file keeps none of this export.
    if (!db.exec("COMMIT", &why)) return fail(why);
    return true;
}
