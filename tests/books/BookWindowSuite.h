#pragma once
// The suite of the book window's tests: a fresh database per suite, the
// client connected to it on a temporary program folder with the book
// configuration and the code tables loaded, the server clock at
// 2024-03-15 10:00:00, and the window registered with its tab loaders.
#include <QApplication>

#include <memory>

#include "BooksWindows.h"
#include "CommandRegistry.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "LoginState.h"
#include "basBMFunc.h"
#include "basCaption.h"
#include "basCodeTable.h"
#include "frmBookInfo.h"
#include "testsupport.h"

class BookWindowSuite : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        home = std::make_unique<TempProgramFolder>();
        LIB_ReadIniFile();
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(BM_InitMarcIndexParams(), 0);
        ASSERT_EQ(LoadBookConfig(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);  // locations and lending rules
        g_strWorkerNo = QStringLiteral("D001");
        SetServerClock(QStringLiteral("2024-03-15 10:00:00"));
        frmBookInfo::ResetBookTabLoaders();
        RegisterBooksWindows();
    }
    void TearDown() override {
        ResetCommandRegistry();
        frmBookInfo::ResetBookTabLoaders();
        ResetSharedState();
        home.reset();
        DatabaseSuite::TearDown();
    }

    // The window as the main window's command opens it.
    frmBookInfo* Open() {
        auto* w = qobject_cast<frmBookInfo*>(LoadRegisteredWindow(QStringLiteral("frmBookInfo"), nullptr));
        if (!w) return nullptr;
        w->pInitialize();
        w->show();
        QApplication::processEvents();
        return w;
    }

    std::unique_ptr<TempProgramFolder> home;
};
