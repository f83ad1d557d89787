// The arrival list the desk shows while it loads a reader.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "BackofficeWindows.h"
#include "CommandRegistry.h"
#include "PlatformGrid.h"
#include "frmFindList.h"
#include "testsupport.h"

class FindList : public ::testing::Test {
protected:
    // Registering the back-office windows after clearing the registry lets LoadRegisteredWindow
    // find "frmFindList" by name.
    void SetUp() override {
        ResetSharedState();
        ResetCommandRegistry();
        RegisterBackofficeWindows();
    }
    void TearDown() override {
        ResetCommandRegistry();
        // Delivering deferred deletes here destroys widgets queued with deleteLater inside this
        // test, not the next one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetSharedState();
    }
};

TEST_F(FindList, OpensByNameWithItsCaptionAndColumns) {
    // The QPointer turns null once the widget is destroyed, which the unload test relies on.
    QPointer<QWidget> w = LoadRegisteredWindow(QStringLiteral("frmFindList"), nullptr);
    ASSERT_NE(w, nullptr);
    auto* list = qobject_cast<frmFindList*>(w);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("委托到书列表"));
    EXPECT_EQ(list->spdFindList->objectName(), QStringLiteral("spdFindList"));
    EXPECT_EQ(list->spdFindList->MaxCols(), 8);
    const QStringList captions{"索书号", "财产号", "馆藏地", "到书日期", "到书保留截止日期", "题名", "责任者", "出版社"};
    // Captions sit in header row 0 with 1-based columns, so column c holds captions[c - 1];
    // streaming c names a failing column.
    for (int c = 1; c <= 8; ++c) EXPECT_EQ(list->spdFindList->GetText(c, 0), captions[c - 1]) << c;
    EXPECT_EQ(list->spdFindList->MaxRows(), 0);
    EXPECT_EQ(list->cmdOK->text(), QStringLiteral("确定(&O)"));
    EXPECT_TRUE(list->cmdOK->isDefault());
    delete w.data();
}

TEST_F(FindList, OkAndTheTitleBarBothUnloadIt) {
    // Runs twice: closing by the OK button, then by close() as the title bar does.
    for (bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "title bar");
        QPointer<QWidget> w = LoadRegisteredWindow(QStringLiteral("frmFindList"), nullptr);
        auto* list = qobject_cast<frmFindList*>(w);
        ASSERT_NE(list, nullptr);
        list->spdFindList->SetMaxRows(1);
        list->spdFindList->SetText(1, 1, QStringLiteral("I247/1"));
        // exec() blocks, so the zero-delay timer fires inside its event loop to end the dialog.
        QTimer::singleShot(0, list, [list, byOk] {
            if (byOk) list->cmdOK->click();
            else list->close();
        });
        list->exec();
        // Deletion is deferred, so posted DeferredDelete events must run before the pointer can
        // read null.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(LoadedWindow(QStringLiteral("frmFindList")), nullptr);
    }
}
