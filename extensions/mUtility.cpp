#include "mUtility.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include "LibEnv.h"
#include "PrintRun.h"
#include "syserror.h"

// ---- path texts ---------------------------------------------------------

QString GetParentFolder(const QString& path) {
    const int at = path.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? QString() : path.left(at + 1);
}

QString FormatFolderPath(const QString& path, bool bTrailing) {
    if (path.isEmpty()) return QString();
    const bool ends = path.endsWith(QLatin1Char('/'));
    if (bTrailing) return ends ? path : path + QLatin1Char('/');
    return ends ? path.chopped(1) : path;
}

bool IsAbsolutePath(const QString& path) {
    return path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':'));
}

// ---- files and folders --------------------------------------------------

void DeleteFileQuiet(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

int CreateFolderPath(const QString& path) {
    if (path.isEmpty()) return -1;
    if (!IsAbsolutePath(path)) return CreateFolderPath(LIB_ProgramFolder() + QLatin1Char('/') + path);

    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return QDir(QStringLiteral("/")).exists() ? 0 : -1;
    // The root is the drive of a path from another system or the first folder
    // below "/": it is never created here, so a mistyped root cannot leave a
    // new tree at the top of the disk.
    QString built = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String("..") || parts[i] == QLatin1String(".")) return -1;
        built += parts[i] + QLatin1Char('/');
        const QFileInfo info(built);
        if (i == 0) {
            // A drive must be a root of this system ("C:/" on Windows; never
            // on Linux, so no "C:" folder appears in the current folder).
            const bool drive = !path.startsWith(QLatin1Char('/'));
            if (!info.isDir() || (drive && !info.isRoot())) return -1;
            continue;
        }
        if (info.isDir()) continue;
        if (info.exists() || !QDir().mkdir(built)) return -1;
    }
    return 0;
}

namespace {

// Removes the contents of a folder without following links: a link is an
// entry to remove, never a folder to walk into.
bool removeTree(const QString& folder, bool force) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        const QString p = e.absoluteFilePath();
        if (e.isSymLink()) {
            if (!QFile::remove(p)) return false;
        } else if (e.isDir()) {
            if (!removeTree(p, force) || !QDir().rmdir(p)) return false;
        } else {
            // Read-only is the owner's missing write bit (the file's own
            // attribute), not whether this process could write it.
            if (!(e.permissions() & QFileDevice::WriteOwner)) {
                if (!force) return false;
                QFile::setPermissions(p, e.permissions() | QFile::WriteOwner);
            }
            if (!QFile::remove(p)) return false;
        }
    }
    return true;
}

// True when a is b or lies above it (both absolute, cleaned, without links).
bool isSameOrAbove(const QString& a, const QString& b) {
    if (a == b || a == QLatin1String("/")) return true;
    return b.startsWith(a + QLatin1Char('/'));
}

}  // namespace

bool IsOwnEntryFolder(const QString& folder, const QString& collectionFolder) {
    if (folder.isEmpty() || collectionFolder.isEmpty()) return false;
    const QFileInfo info(QDir::cleanPath(folder));
    const QString name = info.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (info.isSymLink() || !info.isDir()) return false;
    const QString root = QFileInfo(collectionFolder).canonicalFilePath();
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !root.isEmpty() && parent == root && info.canonicalFilePath() != root;
}

bool DeleteFolder(const QString& path, bool force) {
    if (path.trimmed().isEmpty()) return false;
    const QFileInfo info(path);
    if (info.isSymLink()) return QFile::remove(info.absoluteFilePath());
    if (!info.isDir()) return false;
    const QString target = info.canonicalFilePath();
    QString program = QFileInfo(LIB_ProgramFolder()).canonicalFilePath();
    if (program.isEmpty()) program = QDir::cleanPath(QDir(LIB_ProgramFolder()).absolutePath());
    // A wrong path handed down from an add-in or theme must never take the
    // disk or the program itself with it.
    if (target.isEmpty() || isSameOrAbove(target, program)) return false;
    if (!removeTree(target, force)) return false;
    return QDir().rmdir(target);
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    QString found;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (f == name) return f;
        if (found.isEmpty() && f.compare(name, Qt::CaseInsensitive) == 0) found = f;
    }
    return found;
}

bool SetCurrentFolder(const QString& path) { return !path.isEmpty() && QDir::setCurrent(path); }

// ---- processes ----------------------------------------------------------

int ShellAndWait(const QString& command, int windowStyle, QString* errorText) {
    return ShellAndWait(command, windowStyle, errorText, QString(), {});
}

int ShellAndWait(const QString& command, int windowStyle, QString* errorText, const QString& folder,
                 const QList<QPair<QString, QString>>& environment) {
    Q_UNUSED(windowStyle);
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty()) {
        if (errorText) *errorText = PlatformErrorText(kSysErrFileNotFound);
        return -1;
    }
    const QString program = args.takeFirst();
    // A bare name is looked up on the search path as the system would (the
    // start folder first, when one is given); a name that is not there is a
    // missing file, reported in the system's words.
    QString found;
    if (program.contains(QLatin1Char('/'))) {
        found = folder.isEmpty() || QFileInfo(program).isAbsolute() ? program : QDir(folder).filePath(program);
    } else {
        if (!folder.isEmpty()) {
            const QFileInfo local(QDir(folder).filePath(program));
            if (local.isFile() && local.isExecutable()) found = local.absoluteFilePath();
        }
        if (found.isEmpty()) found = QStandardPaths::findExecutable(program);
    }
    const QFileInfo info(found);
    if (found.isEmpty() || !info.exists()) {
        if (errorText) *errorText = PlatformErrorText(kSysErrFileNotFound);
        return -1;
    }
    if (info.isDir() || !info.isExecutable()) {
        if (errorText) *errorText = PlatformErrorText(kSysErrAccessDenied);
        return -1;
    }
    QProcess process;
    process.setProgram(found);
    process.setArguments(args);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    if (!environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment) env.insert(name, value);
        process.setProcessEnvironment(env);
    }
    if (!process.startDetached()) {
        if (errorText) {
            const QString text = PlatformErrorText(PlatformErrorFromErrno(errno));
            *errorText = text.isEmpty() ? process.errorString() : text;
        }
        return -1;
    }
    return 0;
}

// ---- dialogs ------------------------------------------------------------

QString ShowOpenFileDialog(QWidget* owner, const QString& title, const QString& filter, const QString& folder) {
    // Pairs of description and pattern, each ended by a NUL, become the
    // dialog's "description (patterns)" lines.
    QStringList lines;
    const QStringList parts = filter.split(QChar(0));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that shows its patterns already ("插件文件 (*.zpz)")
        // is the line itself: the patterns are shown once.
        const QString shown = QLatin1Char('(') + patterns.simplified() + QLatin1Char(')');
        if (parts[i].simplified().remove(QLatin1Char(' ')).endsWith(QString(shown).remove(QLatin1Char(' '))))
            lines << parts[i];
        else
            lines << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    QFileDialog dialog(owner, title, folder);
    dialog.setObjectName(QStringLiteral("dlgOpenFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!lines.isEmpty()) dialog.setNameFilters(lines);
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

// ---- printing -----------------------------------------------------------

namespace {
constexpr double kPageNumberTopTwips = 360.0;
}

bool ChoosePrinterOrPdf(QPrinter& printer, QWidget* parent, const QString& pdfName) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) return true;
    return LIB_PrintDialog(printer, parent, pdfName);
}

bool PrintRichText(QTextEdit* box, int left, int top, int right, int bottom, const QString& header,
                   const QString& footer, QPrinter* printer) {
    if (!box) return false;
    std::unique_ptr<QPrinter> own;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
    }
    printer->setPageOrientation(QPageLayout::Portrait);
    // The whole sheet is the drawing area, so the margins are measured from
    // the paper's edge as the text box's owner gave them.
    printer->setFullPage(true);

    const double dotsPerTwip = printer->resolution() / 1440.0;
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF body(left * dotsPerTwip, top * dotsPerTwip, paper.width() - (left + right) * dotsPerTwip,
                      paper.height() - (top + bottom) * dotsPerTwip);

    QTextDocument doc;
    doc.setDefaultFont(box->font());
    doc.documentLayout()->setPaintDevice(printer);
    if (box->acceptRichText()) doc.setHtml(box->toHtml());
    else doc.setPlainText(box->toPlainText());
    doc.setPageSize(body.size());
    const int pages = std::max(1, doc.pageCount());

    const QFont headFont = box->font();
    // The pages and copies the print dialog asked for, one sheet at a time.
    const int printed = LIB_PrintPages(*printer, pages, [&](QPainter& painter, int number) {
        painter.setFont(headFont);
        const QFontMetricsF fm(headFont, printer);
        const QString text = QStringLiteral("- %1 -").arg(number);
        painter.drawText(
            QPointF(body.right() - fm.horizontalAdvance(text), kPageNumberTopTwips * dotsPerTwip + fm.ascent()), text);
        if (!header.isEmpty())
            painter.drawText(QPointF((paper.width() - fm.horizontalAdvance(header)) / 2,
                                     top * dotsPerTwip / 2 + fm.ascent()),
                             header);
        if (!footer.isEmpty())
            painter.drawText(QPointF((paper.width() - fm.horizontalAdvance(footer)) / 2,
                                     body.bottom() + bottom * dotsPerTwip / 2 + fm.ascent() / 2),
                             footer);

        LIB_DrawDocumentPage(painter, doc, body, number - 1);
    });
    // A cancel, or pages the document does not have (the worker was told),
    // is no failure of the printer.
    return printed >= 0;
}

// ---- the program's windows ----------------------------------------------

namespace {

// Every widget announces itself with a Create event while it is constructed;
// an application-wide filter stamps it with a running number, which gives
// the order of creation that Qt's own lists do not keep.
class CreationOrder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Create) stamps[watched] = ++next;
        return false;
    }
    quint64 stampOf(QObject* o) const {
        const auto it = stamps.find(o);
        return it == stamps.end() ? 0 : it->second;
    }
    std::unordered_map<QObject*, quint64> stamps;
    quint64 next = 0;
};

CreationOrder* g_creationOrder = nullptr;

void installCreationOrder() {
    if (g_creationOrder) return;
    g_creationOrder = new CreationOrder;
    QCoreApplication::instance()->installEventFilter(g_creationOrder);
}

quint64 stampOf(QObject* o) { return g_creationOrder ? g_creationOrder->stampOf(o) : 0; }

void sortByCreation(QList<QWidget*>& list) {
    std::stable_sort(list.begin(), list.end(), [](QWidget* a, QWidget* b) { return stampOf(a) < stampOf(b); });
}

bool isProgramWindow(QWidget* w) {
    if (qobject_cast<QMdiSubWindow*>(w)) return false;
    // The MDI area's own title-bar controls (the buttons and icon a maximised
    // child puts into the main window's menu bar) are parts, not windows.
    if (QByteArray(w->metaObject()->className()).startsWith("QMdi::")) return false;
    // The window an MDI child shows, not the child frame's own system menu
    // and title-bar controls, which are its children too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub->widget() == w;
    if (!w->isWindow()) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;  // pop-up menus, tool tips, splash screens, desktop
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installCreationOrder)

QList<QWidget*> LoadedWindows() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (isProgramWindow(w)) out << w;
    sortByCreation(out);
    return out;
}

QList<QWidget*> WindowControls(QWidget* window) {
    QList<QWidget*> out;
    if (!window) return out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        out << w;
    }
    sortByCreation(out);
    return out;
}
