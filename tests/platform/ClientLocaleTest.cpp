// The client's locale as the start-up sets it (the tests start as the
// program does): Qt's calendar, file dialog and dates speak Chinese, while
// the C library keeps the environment's own locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <clocale>

#include "QtTranslations.h"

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(root) == 1; }, 5000));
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_TRUE(places);
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
    dialog.reject();
}
