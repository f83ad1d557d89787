#include "QtTranslations.h"

#include "ItemTextsWhole.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QListView>
#include <QLibraryInfo>
#include <QLocale>
#include <QSplitter>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <clocale>

bool LoadQtTranslations() {
    static QTranslator* loaded = nullptr;
    if (loaded) return true;
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    loaded = qt;
    return true;
}

namespace {

// Texts of Qt's own that its Chinese translation lacks: the kinds the file
// dialog gives folders, drives and links.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        static const struct {
            const char* source;
            const char* chinese;
        } kTexts[] = {{"Folder", "文件夹"}, {"File Folder", "文件夹"}, {"Drive", "驱动器"},
                      {"Shortcut", "快捷方式"}, {"Alias", "替身"},   {"Unknown", "未知"}};
        for (const auto& t : kTexts)
            if (qstrcmp(source, t.source) == 0) return QString::fromUtf8(t.chinese);
        return QString();
    }
    bool isEmpty() const override { return false; }
};

// The environment's own locale, kept while the toolkit reads Chinese.
struct SavedLocale {
    bool saved = false;
    QByteArray all;
    bool hadAll = false;
};
SavedLocale& savedLocale() {
    static SavedLocale s;
    return s;
}

// The file dialog's side panel (its places: the file system's root, the
// home folder) is as narrow as Qt's default, which cuts a Chinese or long
// entry: shown, it widens to its widest entry. Its list of files in detail
// has columns sized for short English texts ("mp3Folder", "10/29/81
// 02:02PM"), which cut the Chinese kinds ("纯文本文档") and the dates with
// their four-digit years: its columns follow their texts, as the client's
// own lists do.
class FileDialogPlaces : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Show || e->spontaneous()) return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog) return false;
        if (auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) KeepItemTextsWhole(files);
        auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
        auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
        if (!places || !splitter || splitter->count() < 2 || splitter->indexOf(places) != 0) return false;
        const int wanted = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                           places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
        QList<int> sizes = splitter->sizes();
        if (sizes.value(0) >= wanted) return false;
        const int total = sizes.value(0) + sizes.value(1);
        // The list of files keeps at least half the width.
        const int side = std::min(wanted, total / 2);
        sizes[1] = total - side;
        sizes[0] = side;
        splitter->setSizes(sizes);
        return false;
    }
};

}  // namespace

void PrepareClientLocale() {
    SavedLocale& s = savedLocale();
    if (s.saved) return;
    s.saved = true;
    s.hadAll = qEnvironmentVariableIsSet("LC_ALL");
    s.all = qgetenv("LC_ALL");
    qputenv("LC_ALL", "zh_CN.UTF-8");
}

void UseClientLocale() {
    SavedLocale& s = savedLocale();
    if (s.saved) {
        // Qt has read it (the application object did; asked once more to be
        // sure): the C library takes the environment's own locale again (a
        // locale it has not installed would leave it at "C" in everything).
        (void)QLocale::system();
        if (s.hadAll) qputenv("LC_ALL", s.all);
        else qunsetenv("LC_ALL");
        std::setlocale(LC_ALL, "");
        s.saved = false;
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static MissingQtTexts* missing = nullptr;
    if (!missing && qApp) {
        missing = new MissingQtTexts(qApp);
        QCoreApplication::installTranslator(missing);
    }
    LoadQtTranslations();
    static FileDialogPlaces* places = nullptr;
    if (!places && qApp) {
        places = new FileDialogPlaces(qApp);
        qApp->installEventFilter(places);
    }
}
