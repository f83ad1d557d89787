#pragma once
// Shared set-up of the notice and receipt tests: a program folder of its own
// whose LT folder holds no notice templates until a test writes one, the
// client connected to the suite's database with the library's name loaded,
// the server clock fixed, and the printing windows registered.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <memory>

#include "CommandRegistry.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "PrintTable.h"
#include "PrintingWindows.h"
#include "basCaption.h"
#include "gbk.h"
#include "testsupport.h"

// The library's name as the demo and test databases carry it (system
// parameter 1), and the server date the suite fixes.
inline const QString kLibrary = QStringLiteral("城南图书馆");
inline const QString kServerDate = QStringLiteral("2026-12-12");

// A receipt line as the fine window hands it over (cells 1..17, kind
// "ExceedFine" last), the values told by their meaning.
inline QMap<int, QString> FineReceiptLine(const QString& prop, const QString& title, const QString& bill = QStringLiteral("B001")) {
    return {{1, prop},
            {2, QStringLiteral("T") + prop},
            {3, title},
            {4, QStringLiteral("2026-10-01")},
            {5, QStringLiteral("2026-11-20")},
            {6, QStringLiteral("20天")},
            {7, QStringLiteral("1.50")},
            {8, QStringLiteral("中文书库")},
            {9, QStringLiteral("2026-10-31")},
            {10, QStringLiteral("超期20天")},
            {11, QStringLiteral("1.5")},
            {12, QStringLiteral("张三")},
            {13, QStringLiteral("R0001")},
            {14, bill},
            {15, QStringLiteral("W07")},
            {16, QStringLiteral("C0001")}};
}

class NoticeSuite : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        ASSERT_EQ(connectClient(), 0) << g_strErrDesc.toStdString();
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        SetServerClock(kServerDate + QStringLiteral(" 10:20:30"));
        ResetCommandRegistry();
        RegisterPrintingWindows();
        ltFolder = CfgFilePath(QStringLiteral("LT"));
        ASSERT_TRUE(QFileInfo(ltFolder).isDir()) << ltFolder.toStdString();
        // The site's templates a shipped configuration may carry go: every
        // test states the templates it has.
        for (const QString& f : QDir(ltFolder).entryList({QStringLiteral("LT_*.ini")}, QDir::Files)) {
            if (f.compare(QStringLiteral("LT_book.ini"), Qt::CaseInsensitive) == 0 ||
                f.compare(QStringLiteral("LT_reader.ini"), Qt::CaseInsensitive) == 0)
                continue;
            QFile::remove(ltFolder + QLatin1Char('/') + f);
        }
    }
    void TearDown() override {
        ResetCommandRegistry();
        ResetPrintTable();
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // Writes a template into the LT folder in GBK, as a site keeps it.
    void writeTemplate(const QString& name, const QString& text) {
        QFile f(ltFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        f.write(GbkFromString(text));
    }

    // Notice rows of one kind: row r (from 1) takes rows[r - 1], whose entry
    // c is column c; `lastCol` is the kind's column (K), every other column
    // empty.
    static PrintTable noticeRows(const QString& kind, int lastCol, const QVector<QMap<int, QString>>& rows) {
        PrintTable t;
        t.Redim(static_cast<int>(rows.size()), lastCol);
        for (int r = 1; r <= rows.size(); ++r) {
            for (auto it = rows[r - 1].cbegin(); it != rows[r - 1].cend(); ++it) t.SetCell(r, it.key(), it.value());
            t.SetCell(r, lastCol, kind);
        }
        return t;
    }

    std::unique_ptr<TempProgramFolder> home;
    QString ltFolder;
};
