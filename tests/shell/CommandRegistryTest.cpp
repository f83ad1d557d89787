// The registry of the windows that commands open: one instance while loaded,
// a new one after it is gone, and the names values are handed over by.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "CommandRegistry.h"

namespace {

// Test window whose declared property and slots are what the by-name calls reach; calls records
// each slot run, in order.
class Window : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString m_strLogHead MEMBER m_strLogHead)
public:
    QString m_strLogHead;
    QStringList calls;
public slots:
    void pInitialize() { calls << QStringLiteral("pInitialize"); }
    void subShowMode(const QString& mode) { calls << mode; }
    // Returns 7 so that a by-name int call can be told apart from the -1 given for a missing slot.
    int initShowForm() { return 7; }
};

class Registry : public ::testing::Test {
protected:
    // Clears the registrations after each test, so the name list in the last test holds only that
    // test's two windows.
    void TearDown() override { ResetCommandRegistry(); }
};

}  // namespace

TEST_F(Registry, OneInstanceWhileLoadedAndANewOneAfterwards) {
    // Counts factory calls: a second load while the window lives reuses it and leaves the count at
    // 1, and a load after deletion builds a new one, making 2.
    int made = 0;
    RegisterWindow(QStringLiteral("frmX"), [&](QWidget*) {
        ++made;
        return new Window;
    });
    EXPECT_TRUE(IsWindowRegistered(QStringLiteral("frmX")));
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmX")), nullptr);
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmX"), nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmX"));
    EXPECT_EQ(LoadRegisteredWindow(QStringLiteral("frmX"), nullptr), w);
    EXPECT_EQ(made, 1);
    // Deleting the window is what makes LoadedWindow forget it and lets the next load build a
    // fresh one.
    delete w;
    EXPECT_EQ(LoadedWindow(QStringLiteral("frmX")), nullptr);
    EXPECT_NE(LoadRegisteredWindow(QStringLiteral("frmX"), nullptr), nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(LoadRegisteredWindow(QStringLiteral("frmY"), nullptr), nullptr) << "not registered";
    UnregisterWindow(QStringLiteral("frmX"));
    EXPECT_FALSE(IsWindowRegistered(QStringLiteral("frmX")));
}

TEST_F(Registry, AFactoryThatFailsGivesNoWindow) {
    // The factory throws; the load swallows the exception and returns nullptr.
    RegisterWindow(QStringLiteral("frmBad"), [](QWidget*) -> QWidget* { throw 1; });
    EXPECT_EQ(LoadRegisteredWindow(QStringLiteral("frmBad"), nullptr), nullptr);
}

TEST_F(Registry, HandOverNamesReachDeclaredMembersOnly) {
    Window w;
    EXPECT_TRUE(SetWindowValue(&w, "m_strLogHead", QStringLiteral("4")));
    EXPECT_EQ(w.m_strLogHead, QStringLiteral("4"));
    // An undeclared name is refused. QObject::setProperty would otherwise add a dynamic property
    // under that name.
    EXPECT_FALSE(SetWindowValue(&w, "m_strJobHead", QStringLiteral("4%")));
    EXPECT_FALSE(w.property("m_strJobHead").isValid()) << "no dynamic property is made up";
    EXPECT_TRUE(CallWindowProc(&w, "pInitialize"));
    EXPECT_TRUE(CallWindowProc(&w, "subShowMode", QStringLiteral("关于")));
    EXPECT_FALSE(CallWindowProc(&w, "LoadThemeTree"));
    // A null window gives false.
    EXPECT_FALSE(CallWindowProc(nullptr, "pInitialize"));
    EXPECT_EQ(w.calls, (QStringList{"pInitialize", "关于"}));
    EXPECT_EQ(CallWindowIntProc(&w, "initShowForm"), 7);
    EXPECT_EQ(CallWindowIntProc(&w, "missing"), -1);
}

#include "CommandRegistryTest.moc"

// A window opened by name is never shown collapsed: a dialog whose client
// area asks for no size (as the print preview's hand-laid page) opens at
// least at its design size, and maximised at the screen's available area.
TEST_F(Registry, WindowsOpenedByNameKeepTheirDesignSizeAndFillTheScreenMaximised) {
    RegisterWindow(QStringLiteral("frmSized"), [](QWidget*) {
        auto* w = new QWidget;
        w->resize(420, 300);  // its design size
        return w;
    });
    RegisterWindow(QStringLiteral("frmBare"), [](QWidget*) { return new QWidget; });
    // Names come back sorted, not in registration order: frmSized was registered first but is
    // listed second.
    EXPECT_EQ(RegisteredWindowNames(), QStringList({QStringLiteral("frmBare"), QStringLiteral("frmSized")}));

    QWidget* sized = LoadRegisteredWindow(QStringLiteral("frmSized"), nullptr);
    EXPECT_EQ(sized->minimumSize(), QSize(420, 300));
    // The load set the minimum to the design size, so this smaller resize is pushed back to
    // 420x300 once the window is shown.
    sized->resize(100, 50);
    sized->show();
    QApplication::processEvents();
    EXPECT_EQ(sized->size(), QSize(420, 300));

    QWidget* bare = LoadRegisteredWindow(QStringLiteral("frmBare"), nullptr);
    bare->setWindowState(Qt::WindowMaximized);
    bare->show();
    QApplication::processEvents();
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    // Either rectangle may equal the available area, since platforms differ on whether the frame
    // counts.
    EXPECT_TRUE(bare->geometry() == area || bare->frameGeometry() == area);
    EXPECT_TRUE(bare->isMaximized());
    bare->hide();
    bare->setWindowState(Qt::WindowNoState);
    // Even after an explicit 0x0 resize, showing the window again must give it a non-zero size.
    bare->resize(0, 0);
    bare->show();
    QApplication::processEvents();
    EXPECT_GT(bare->width(), 0);
    EXPECT_GT(bare->height(), 0);
}
