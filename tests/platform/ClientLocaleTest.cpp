// The client's locale as the start-up sets it (the tests start as the
// program does): Qt's calendar, file dialog and dates speak Chinese, while
// the C library keeps the environment's own locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QTreeView>
#include <QListView>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <clocale>

#include "QtTranslations.h"
#include "gridcells.h"
#include "testwait.h"

TEST(ClientLocale, QtSpeaksChineseAndTheCLibraryKeepsTheEnvironmentsLocale) {
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("zh_CN"));
    const QByteArray c = std::setlocale(LC_ALL, nullptr);
    EXPECT_FALSE(c.startsWith("zh_CN")) << c.constData();
    EXPECT_NE(qgetenv("LC_ALL"), QByteArray("zh_CN.UTF-8"));

    // The calendar's months and weekdays.
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    // The file dialog's kind of a folder, and its dates.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("子目录")));
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    ASSERT_TRUE(WaitFor([&] { return model.rowCount(root) == 1; }));
    const QModelIndex sub = model.index(0, 0, root);
    EXPECT_EQ(model.data(sub.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
    const QString date = model.data(sub.siblingAtColumn(3)).toString();
    EXPECT_TRUE(date.startsWith(QString::number(QDate::currentDate().year()) + QLatin1Char('/'))) << date.toStdString();
}

TEST(ClientLocale, FileDialogShowsItsPlacesWhole) {
    QFileDialog dialog(nullptr, QStringLiteral("打开"), QDir::homePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The home folder under a long name, as a worker's account may have.
    QTemporaryDir home;
    const QString longName = home.path() + QStringLiteral("/一个名字很长很长的工作人员主目录");
    ASSERT_TRUE(QDir().mkpath(longName));
    dialog.setSidebarUrls({QUrl::fromLocalFile(QStringLiteral("/")), QUrl::fromLocalFile(longName)});
    dialog.resize(800, 500);
    dialog.show();
    ASSERT_TRUE(WaitExposed(&dialog));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_TRUE(places);
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
    dialog.reject();
}

// The list of files in detail: the kinds and dates (Chinese, four-digit
// years) show whole, in a dialog as wide as a desk's screen gives and in one
// as narrow as the smallest screen gives (a scroll bar shows the rest).
TEST(ClientLocale, FileDialogShowsKindsAndDatesWhole) {
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("申请清单.txt"), QStringLiteral("导出.csv"), QStringLiteral("目录.pdf")}) {
        QFile f(dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("子目录")));
    for (const QSize size : {QSize(1000, 600), QSize(600, 420)}) {
        QFileDialog dialog(nullptr, QStringLiteral("导出"), dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.resize(size);
        dialog.show();
        ASSERT_TRUE(WaitExposed(&dialog));
        auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(files);
        ASSERT_TRUE(files->isVisible());
        QAbstractItemModel* model = files->model();
        const QModelIndex root = files->rootIndex();
        ASSERT_TRUE(WaitFor([&] { return model->rowCount(root) == 4; }));
        // The kinds and dates come in after the names.
        ASSERT_TRUE(WaitFor([&] {
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 2, root).data().toString().isEmpty()) return false;
            return true;
        }));
        EXPECT_TRUE(WaitFor([&] { return CutItems(files).isEmpty(); }))
            << size.width() << "x" << size.height() << ": " << CutItems(files).join(QStringLiteral(" | ")).toStdString();
        // The kinds measured are the Chinese ones.
        QStringList kinds;
        for (int r = 0; r < model->rowCount(root); ++r) kinds << model->index(r, 2, root).data().toString();
        EXPECT_TRUE(kinds.contains(QStringLiteral("文件夹"))) << kinds.join(QLatin1Char(' ')).toStdString();
        dialog.reject();
    }
}
