// The login window driven as a worker drives it: typing into its boxes,
// pressing its button and links, reading its status line, the boxes shown,
// the server rows and whether the main window opened or the program ended.
#include "LoginFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QCloseEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QTextEdit>
#include <QTimer>

#include "CommandRegistry.h"
#include "frmCommonView.h"
#include "frmLastUpdating.h"
#include "PlatformGrid.h"
#include "frmMain.h"
#include "desktopkeys.h"
#include "desktoppaste.h"
#include "testwait.h"

// Fixture for the login-window tests. Its set-up runs the base fixture first and then
// connectAndLoad, so every test starts from that state. Tests that change parameters call
// setParams and then reload before they build a window. Tests reach the window's widgets by member
// name and read results from boxes, ended and the global login state.
class LoginWindow : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        connectAndLoad();
    }
    // Types worker and password and clicks the login button.
    void login(frmCircLogo* w, const QString& worker, const QString& password) {
        // Both boxes are emptied before typing because keyClicks appends to what is already there.
        // Without this, a second call on the same window, as in the refused-then-accepted test,
        // would type after the previous worker and password. Typing goes through real key events,
        // so the boxes' own input rules apply.
        w->cboUser->setEditText(QString());
        QTest::keyClicks(w->cboUser, worker);
        w->txtPwd->clear();
        QTest::keyClicks(w->txtPwd, password);
        QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
    }
    // The refusal tests compare this with the idle status text to show that the window went back
    // to its ready state.
    QString status(frmCircLogo* w) { return w->lblStatus->text(); }
};

// A lower-case worker number is accepted and stored upper-cased: "d001" becomes "D001" in
// g_strWorkerNo. An accepted login raises no message box, leaves ended at zero, hides the login
// window and opens the main window with its caption.
TEST_F(LoginWindow, AcceptedLoginOpensTheMainWindowAndClosesTheLogin) {
    frmCircLogo* w = loginWindow();
    login(w, "d001", "Desk1");
    // When the count is not zero, the streamed text lists the unexpected box texts.
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("; ").toStdString();
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(mainWindowOpen());
    EXPECT_EQ(g_frmMainHost->windowTitle(), "Zelvan文献信息服务系统Quorin5.6 - Solvane");
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(g_blnOk);
    EXPECT_EQ(g_strWorkerNo, "D001");
    // The main window's load records the login.
    EXPECT_EQ(operLog(), QStringList{QStringLiteral("60042|D001|%1|Solvane||").arg(m_host)});
    // The global pointer is checked only after flushDeletes, so the test allows the login window
    // to be removed by a deferred delete rather than at once.
    flushDeletes();
    EXPECT_TRUE(g_frmCircLogo.isNull());
}

// Return in the worker box moves on to the password box, and Return there logs in as the button
// does. The worker number is typed in upper case here, so no conversion is involved.
TEST_F(LoginWindow, EnterInThePasswordBoxLogsIn) {
    frmCircLogo* w = loginWindow();
    QTest::keyClicks(w->cboUser, "D001");
    QTest::keyClick(w->cboUser, Qt::Key_Return);
    QTest::keyClicks(w->txtPwd, "Desk1");
    QTest::keyClick(w->txtPwd, Qt::Key_Return);
    EXPECT_TRUE(mainWindowOpen());
}

TEST_F(LoginWindow, RefusedLoginKeepsTheWindowReady) {
    // setParams only writes the parameter values; reload makes the program read them before the
    // window is built.
    setParams({{"70", "30"}, {"71", "3"}});
    reload();
    frmCircLogo* w = loginWindow();
    // The window removes the leading space and the lower case of " d001". The box then reads
    // "D001", and the log row and the login_log query use that form.
    login(w, " d001", "wrong");
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    EXPECT_EQ(w->cboUser->currentText(), "D001");  // upper-cased and trimmed in the box
    EXPECT_EQ(status(w), "用户登录");
    EXPECT_FALSE(w->isBusy());
    EXPECT_FALSE(g_blnOk);
    EXPECT_FALSE(mainWindowOpen());
    EXPECT_EQ(operLog(), QStringList{QStringLiteral("60042|D001|%1|Solvane|密码输入错误,登录失败|").arg(m_host)});
    // After this single refused attempt, D001's counter reads 1.
    EXPECT_EQ(sql("select error_count from login_log where wkr_no = 'D001'"), "1");
}

// The worker presses Enter in the password box, is refused and simply types
// the password again: what was typed before must not stay in front of it
// (each retry would be refused and counted towards the lock-out).
TEST_F(LoginWindow, RefusedPasswordIsReplacedByTheNextTyping) {
    setParams({{"70", "30"}, {"71", "3"}});
    reload();
    frmCircLogo* w = loginWindow();
    // The window is activated and awaited first, because a widget has keyboard focus, which
    // hasFocus reports, only inside the active window.
    w->activateWindow();
    ASSERT_TRUE(WaitActive(w));
    QTest::keyClicks(w->cboUser, "D001");
    QTest::keyClick(w->cboUser, Qt::Key_Return);
    ASSERT_TRUE(w->txtPwd->hasFocus());
    QTest::keyClicks(w->txtPwd, "wrong");
    QTest::keyClick(w->txtPwd, Qt::Key_Return);
    // ASSERT stops the test here if the refusal box is missing, since the focus and selection
    // checks would then prove nothing.
    ASSERT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    EXPECT_TRUE(w->txtPwd->hasFocus());
    // The refused password stays in the box but fully selected, so the next keyClicks replaces it.
    // Typing "Desk1" over the selected "wrong" leaves "Desk1", not "wrongDesk1".
    EXPECT_EQ(w->txtPwd->selectedText(), "wrong");

    QTest::keyClicks(w->txtPwd, "Desk1");
    QTest::keyClick(w->txtPwd, Qt::Key_Return);
    // The box list was not cleared, so a count of 1 means the earlier refusal is the only box and
    // the second attempt raised none.
    EXPECT_EQ(boxes->count(), 1) << boxes->texts().join("; ").toStdString();
    EXPECT_TRUE(mainWindowOpen());
}

TEST_F(LoginWindow, WorkerBoxTakesAtMostFourTypedCharacters) {
    frmCircLogo* w = loginWindow();
    // Trace: "d0012" stops at "d001", so the fifth key is dropped. A "." is still taken after four
    // characters, giving "d001.". Two Backspaces leave "d00" and "9" gives "d009". Letters are not
    // upper-cased while typing; that happens at login.
    QTest::keyClicks(w->cboUser, "d0012");
    EXPECT_EQ(w->cboUser->currentText(), "d001");
    QTest::keyClicks(w->cboUser, ".");
    EXPECT_EQ(w->cboUser->currentText(), "d001.");
    QTest::keyClick(w->cboUser, Qt::Key_Backspace);
    QTest::keyClick(w->cboUser, Qt::Key_Backspace);
    QTest::keyClicks(w->cboUser, "9");
    EXPECT_EQ(w->cboUser->currentText(), "d009");
    // Selected text is replaced.
    w->cboUser->lineEdit()->selectAll();
    QTest::keyClicks(w->cboUser, "n");
    EXPECT_EQ(w->cboUser->currentText(), "n");
}

TEST_F(LoginWindow, WorkerBoxAnswersTheDesktopKeys) {
    frmCircLogo* w = loginWindow();
    // ActivateForKeys must succeed first so that the desktop key sequences reach the worker box.
    // DesktopKeyFaults returns a list of faults, and an empty list means each row behaved as
    // given.
    ASSERT_TRUE(ActivateForKeys(w));
    EXPECT_EQ(DesktopKeyFaults({{w->cboUser->lineEdit(), "D001", "9x", ""}, {w->cboUser->lineEdit(), "D00", "", "9"}}),
              QStringList());
}

TEST_F(LoginWindow, WorkerBoxTakesAtMostFourPastedCharacters) {
    frmCircLogo* w = loginWindow();
    ASSERT_TRUE(ActivateForKeys(w));
    QLineEdit* worker = w->cboUser->lineEdit();
    // As with the keys, the helper returns a list of faults for the paste rows, and the test wants
    // it empty.
    EXPECT_EQ(DesktopPasteFaults({
                  {worker, "", "D0012", ""},
                  {worker, "D00", "12", "D00"},
                  {worker, "", " d001 ", "d001"},
                  {worker, "D0", "01", "D001"},
                  {worker, "D001", ".", "D001."},
              }),
              QStringList());
    // The box list and the worker box are emptied so the last check starts with no text and counts
    // only the message from its own paste.
    boxes->clear();
    worker->clear();
    // Pasting five characters with Ctrl+V into the empty box puts nothing in, so the call returns
    // "". It raises one message that quotes the pasted text and gives the four-character limit.
    ASSERT_EQ(PasteIntoBox(worker, "D0012", PasteWay::CtrlV), "");
    EXPECT_EQ(boxes->texts(), QStringList{"粘贴的“D0012”不能放入“名称”：最多输入4个字符。"});
}

TEST_F(LoginWindow, WeakPasswordSwitchesToChangeAndTheChangeLogsIn) {
    // After reload the parameter value sets the password rule; the status text checked below is
    // the rule the window shows for it.
    setParams({{"73", "11118"}});
    reload();
    frmCircLogo* w = loginWindow();
    // "abc" is accepted as W001's password but fails the rule. The click therefore switches to the
    // change-password mode instead of logging in: no box, g_blnOk stays false, no main window, the
    // new-password box is shown, the password box is hidden and the status is red.
    login(w, "W001", "abc");
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeChangePwd);
    EXPECT_EQ(status(w), "请重新设置密码，长度不少于8位,包含大小写字母、数字、符号");
    EXPECT_EQ(w->lblStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(g_blnOk);
    EXPECT_FALSE(mainWindowOpen());
    EXPECT_TRUE(w->txtNewPwd->isVisible());
    EXPECT_FALSE(w->txtPwd->isVisible());

    // A new password that breaks the rule is refused and the mode stays.
    QTest::keyClicks(w->txtNewPwd, "abcdefgh");
    QTest::keyClicks(w->txtPwdConfirm, "abcdefgh");
    QTest::mouseClick(w->cmdSave, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{"密码长度不少于8位,包含大小写字母、数字、符号"});
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeChangePwd);

    // The message boxes and both new-password fields are emptied because keyClicks appends.
    // Without this, the second password would be typed after "abcdefgh".
    boxes->clear();
    w->txtNewPwd->clear();
    w->txtPwdConfirm->clear();
    QTest::keyClicks(w->txtNewPwd, "Abcdef1!");
    QTest::keyClicks(w->txtPwdConfirm, "Abcdef1!");
    QTest::keyClick(w->txtPwdConfirm, Qt::Key_Return);  // the save button is the default now
    // After the save the window returns to login mode with the new password already in the
    // password box and the worker kept. lib_worker now holds "Abcdef1!", so the plain click that
    // follows logs in without more typing.
    EXPECT_EQ(boxes->texts(), QStringList{"成功修改登录口令！"});
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeLogin);
    EXPECT_EQ(w->txtPwd->text(), "Abcdef1!");
    EXPECT_EQ(w->cboUser->currentText(), "W001");
    EXPECT_EQ(sql("select password from lib_worker where wkr_no = 'W001'"), "Abcdef1!");

    QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
    EXPECT_TRUE(mainWindowOpen());
}

TEST_F(LoginWindow, CancelOfTheChangeReturnsToLoginWithTheOldPassword) {
    // A different parameter value gives a different rule text, which appears in the status line
    // once the change mode comes back.
    setParams({{"73", "01106"}});
    reload();
    frmCircLogo* w = loginWindow();
    login(w, "W001", "abc");
    ASSERT_EQ(w->currentMode(), frmCircLogo::kModeChangePwd);
    QTest::keyClicks(w->txtNewPwd, "half");
    // Cancel drops the half-typed new password, returns to login mode and leaves the old "abc" in
    // the password box. A further click therefore repeats the same check and lands in the change
    // mode again.
    QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeLogin);
    EXPECT_EQ(w->txtPwd->text(), "abc");
    EXPECT_EQ(w->txtNewPwd->text(), "");
    // The same password lands in the change again while the rule is unmet.
    QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeChangePwd);
    EXPECT_EQ(status(w), "请重新设置密码，长度不少于6位,包含字母、数字");
}

TEST_F(LoginWindow, UnreadableStrengthRuleEndsTheProgram) {
    // The window does not accept "1111" as a rule. The login then ends the program (ended becomes
    // 1) instead of opening the main window.
    setParams({{"73", "1111"}});
    reload();
    frmCircLogo* w = loginWindow();
    login(w, "D001", "Desk1");
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(mainWindowOpen());
}

TEST_F(LoginWindow, MissingRight4025RefusesAndAnotherWorkerMayLogIn) {
    frmCircLogo* w = loginWindow();
    // N001's password is accepted, but the worker lacks right 4025, so the refusal message names
    // that right. The window is left ready, and the same window then logs D001 in, because login()
    // empties both boxes first.
    login(w, "N001", "none");
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM504", "4025")});
    EXPECT_EQ(status(w), "用户登录");
    EXPECT_FALSE(w->isBusy());
    EXPECT_FALSE(mainWindowOpen());
    EXPECT_EQ(ended, 0);

    login(w, "D001", "Desk1");
    EXPECT_TRUE(mainWindowOpen());
}

TEST_F(LoginWindow, WorkstationWithoutTheHoldDeskEndsTheProgramUnlessRoot) {
    // This machine serves only the lending desk, which is not a location of
    // the hold-request module.
    sql(QStringLiteral("update loca_comp_lst set location = 'JY01' where comp_name = %1").arg(quoted(m_host)));
    frmCircLogo* w = loginWindow();
    login(w, "D001", "Desk1");
    EXPECT_EQ(boxes->texts(), QStringList{msg("ILT003")});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(mainWindowOpen());

    // The ended window is deleted by hand, and the box list and end counter are reset, before a
    // new window is made for ROOT.
    delete w;
    boxes->clear();
    ended = 0;
    w = loginWindow();
    login(w, "ROOT", "rootpw");
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(mainWindowOpen());
    EXPECT_EQ(g_strLocation, "99999");
}

TEST_F(LoginWindow, FailedWorkstationQueryReportsAndStaysReady) {
    // Renaming location_sort makes the workstation query fail for this one login. The name is
    // restored straight after, before any assertion can stop the test, so later steps and tests
    // still find the table.
    sql("alter table location_sort rename to location_sort_away");
    frmCircLogo* w = loginWindow();
    login(w, "D001", "Desk1");
    sql("alter table location_sort_away rename to location_sort");
    ASSERT_EQ(boxes->count(), 2);
    // Two boxes come: the database error first, then ILT003. Unlike the case of a location missing
    // from the workstation, the program does not end and the window goes back to idle.
    EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Error);  // the database error
    EXPECT_EQ(boxes->lastText(), msg("ILT003"));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(status(w), "用户登录");
    EXPECT_FALSE(mainWindowOpen());
    // Ready for another attempt.
    boxes->clear();
    // The boxes still hold D001 and Desk1 from the failed attempt, so one click logs in now that
    // the table is back.
    QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
    EXPECT_TRUE(mainWindowOpen());
}

TEST_F(LoginWindow, ReLoginOnlyChecksThePassword) {
    frmCircLogo* w = loginWindow();
    // With m_bReLogin set, N001, who lacks 4025, is accepted with no box. g_blnOk is set, the
    // worker number becomes N001, the window hides and no main window opens.
    w->m_bReLogin = true;
    // No right 4025 needed, nothing loaded, no main window: the window closes.
    login(w, "N001", "none");
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(g_blnOk);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(mainWindowOpen());
    EXPECT_EQ(g_strWorkerNo, "N001");
    // The window stays loaded: the password must not wait in it.
    EXPECT_EQ(w->txtPwd->text(), "");
}

TEST_F(LoginWindow, ExitLinkAsksThenEndsOrClosesAReLogin) {
    frmCircLogo* w = loginWindow();
    // The preset answer goes to the exit question QCM501. Cancel keeps the window shown and
    // nothing ends; OK then hides it and ends the program once.
    boxes->answer(kMsgCancel);
    QTest::mouseClick(w->lblExit, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{msg("QCM501")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ended, 0);

    boxes->answer(kMsgOk);
    QTest::mouseClick(w->lblExit, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ended, 1);

    // Deferred deletes run and the end counter is reset before a second window is made. In
    // re-login mode the same OK only hides the window, and ended stays 0.
    flushDeletes();
    ended = 0;
    w = loginWindow();
    w->m_bReLogin = true;
    boxes->answer(kMsgOk);
    QTest::mouseClick(w->lblExit, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ended, 0);
}

TEST_F(LoginWindow, ChangeLinkNeedsAWorkerOrPassword) {
    frmCircLogo* w = loginWindow();
    // F1 in the password box with both boxes empty raises one warning, with its title, asking for
    // a name and password, and the mode stays login.
    QTest::keyClick(w->txtPwd, Qt::Key_F1);
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->boxes().first().text, "请输入正确的名称以及口令！");
    EXPECT_EQ(boxes->boxes().first().title, "提示");
    EXPECT_EQ(boxes->boxes().first().kind, MsgKind::Warning);
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeLogin);

    // The link runs a full login check: a wrong password is refused...
    boxes->clear();
    w->cboUser->setEditText("D001");
    w->txtPwd->setText("wrong");
    // The change link runs the same check as a login, so the wrong password brings ECM502 and the
    // mode stays login.
    QTest::mouseClick(w->lblUpdate, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeLogin);
    // ...a right one switches to the change of password.
    w->txtPwd->setText("Desk1");
    // F1 also works from the worker box: with the right password it switches to the change mode.
    QTest::keyClick(w->cboUser, Qt::Key_F1);
    EXPECT_EQ(w->currentMode(), frmCircLogo::kModeChangePwd);
}

TEST_F(LoginWindow, AboutModeShowsTheVersionAndTheAgreement) {
    // The parameter text uses CRLF line ends; the license view shows it with plain LF, as the
    // expected text shows.
    setParams({{"16", "第一条\r\n第二条"}});
    reload();
    // The window is built directly instead of through loginWindow(), set into g_frmCircLogo, and
    // put in about mode before it is shown.
    auto* w = new frmCircLogo;
    g_frmCircLogo = w;
    w->subShowMode(frmCircLogo::kModeAbout);
    w->show();
    EXPECT_EQ(w->lblVersion->text(), "5.6.1033");
    EXPECT_EQ(w->lblModule->text(), "Solvane");
    EXPECT_EQ(w->lblLib->text(), "城南图书馆");
    EXPECT_EQ(w->lblIssue->text(), "2024-10-01");
    EXPECT_EQ(w->lblExit->text(), "关闭");
    EXPECT_FALSE(w->cboUser->isVisible());
    EXPECT_TRUE(w->lblViewLicense->isVisible());

    QString shown;
    // The single-shot fires inside the modal loop that the click starts. It takes the active modal
    // widget, reads the license text and clicks OK so the click returns. If that widget is not a
    // frmCommonView, shown stays empty and the text check fails.
    QTimer::singleShot(0, [&] {
        auto* view = qobject_cast<frmCommonView*>(QApplication::activeModalWidget());
        if (!view) return;
        shown = view->rtxtLicense->toPlainText();
        view->cmdOk->click();
    });
    QTest::mouseClick(w->lblViewLicense, Qt::LeftButton);
    EXPECT_EQ(shown, "第一条\n第二条");
    EXPECT_TRUE(w->isVisible());

    // In about mode the exit link hides the window without a question box and without ending the
    // program.
    QTest::mouseClick(w->lblExit, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(LoginWindow, CaptionAndModes) {
    // The caption is set at construction. A window given no mode is the splash: currentMode is
    // empty, the listed controls are hidden and only the status line shows.
    auto* w = new frmCircLogo;
    g_frmCircLogo = w;
    EXPECT_EQ(w->windowTitle(), "Quorin5.6登录 - Solvane");
    w->show();
    // The splash: picture and status line only.
    EXPECT_EQ(w->currentMode(), "");
    for (QWidget* c : {static_cast<QWidget*>(w->cboUser), static_cast<QWidget*>(w->txtPwd),
                       static_cast<QWidget*>(w->cmdLogin), static_cast<QWidget*>(w->lblExit),
                       static_cast<QWidget*>(w->txtNewPwd), static_cast<QWidget*>(w->lblVersion)})
        EXPECT_FALSE(c->isVisible()) << c->objectName().toStdString();
    EXPECT_TRUE(w->lblStatus->isVisible());
    // Choosing login mode shows the worker box and the change link and gives the exit link its
    // leaving caption.
    w->subShowMode(frmCircLogo::kModeLogin);
    EXPECT_TRUE(w->cboUser->isVisible());
    EXPECT_TRUE(w->lblUpdate->isVisible());
    EXPECT_EQ(w->lblExit->text(), "退出");
}

TEST_F(LoginWindow, MainWindowReLogsInThroughTheLoginWindow) {
    frmCircLogo* first = loginWindow();
    login(first, "D001", "Desk1");
    ASSERT_TRUE(mainWindowOpen());
    auto* main = qobject_cast<frmMain*>(g_frmMainHost.data());
    ASSERT_NE(main, nullptr);
    // Deferred deletes run so that the first login window is gone before the menu's re-login.
    flushDeletes();

    // The menu's re-login: another worker's password, checked only.
    QString status;
    // This runs inside subReLogin's modal loop. It reads the re-login status of the window found
    // there, enters N001 and its password and submits, so the re-login checks only the password
    // and the main window stays open.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<frmCircLogo*>(QApplication::activeModalWidget());
        if (!w) return;
        status = w->lblStatus->text();
        w->cboUser->setEditText("N001");
        w->txtPwd->setText("none");
        QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
    });
    main->subReLogin();
    EXPECT_EQ(status, "用户重新登录");
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join("; ").toStdString();
    EXPECT_TRUE(g_blnOk);
    EXPECT_EQ(g_strWorkerNo, "N001");
    EXPECT_TRUE(mainWindowOpen());
    // After the re-login the window is still loaded and only hidden, so LoadedWindow still finds
    // it.
    auto* relogin = qobject_cast<frmCircLogo*>(LoadedWindow("frmCircLogo"));
    ASSERT_NE(relogin, nullptr);
    EXPECT_FALSE(relogin->isVisible());

    // A wrong password keeps the window; its exit link then closes it
    // without ending the program.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<frmCircLogo*>(QApplication::activeModalWidget());
        if (!w) return;
        w->txtPwd->setText("wrong");
        QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
        boxes->answer(kMsgOk);
        QTest::mouseClick(w->lblExit, Qt::LeftButton);
    });
    main->subReLogin();
    EXPECT_FALSE(g_blnOk);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(mainWindowOpen());
}

// A re-login from the menu that is abandoned leaves the running main window
// with the worker who was logged in: a refused attempt under another number
// (ROOT, who holds every right) must not hand that number to the session.
TEST_F(LoginWindow, AbandonedReLoginKeepsThePreviousWorker) {
    frmCircLogo* first = loginWindow();
    login(first, "W001", "abc");
    auto* main = qobject_cast<frmMain*>(g_frmMainHost.data());
    ASSERT_NE(main, nullptr);
    flushDeletes();
    ASSERT_EQ(g_strWorkerNo, "W001");
    // W001 lacks right 4027 before the attempts; the same check after each attempt shows the
    // rights were not replaced by those of the refused worker.
    ASSERT_FALSE(LIB_HasRight("4027", 0, false));
    const QString location = g_strLocation;

    struct Attempt {
        const char* worker;
        const char* password;
    };
    // A refused password; a right password on a workstation not registered
    // for that worker (refused after the worker's row was read).
    const Attempt attempts[] = {{"ROOT", "guess"}, {"D001", "Desk1"}};
    // The row is deleted once, before the loop. It matters only for D001, since ROOT's attempt
    // already fails on its password.
    sql(QStringLiteral("delete from user_comp_lst where wkr_no = 'D001' and comp_name = %1").arg(quoted(m_host)));
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.worker);
        // Each round first runs deferred deletes and empties the box list, so its checks count
        // only its own refusal and question.
        flushDeletes();
        boxes->clear();
        // The lambda captures the loop's a by reference. This holds because the single-shot fires
        // inside subReLogin's modal loop within the same round. It sets OK before clicking exit,
        // so the exit question closes the window.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmCircLogo*>(QApplication::activeModalWidget());
            if (!w) return;
            w->cboUser->setEditText(QString::fromUtf8(a.worker));
            w->txtPwd->setText(QString::fromUtf8(a.password));
            QTest::mouseClick(w->cmdLogin, Qt::LeftButton);
            boxes->answer(kMsgOk);
            QTest::mouseClick(w->lblExit, Qt::LeftButton);
        });
        main->subReLogin();
        EXPECT_EQ(boxes->count(), 2) << boxes->texts().join("; ").toStdString();  // the refusal, QCM501
        EXPECT_FALSE(g_blnOk);
        EXPECT_TRUE(mainWindowOpen());
        EXPECT_EQ(g_strWorkerNo, "W001");
        EXPECT_EQ(g_strWorkerPwd, "abc");
        EXPECT_EQ(g_strLocation, location);
        EXPECT_FALSE(LIB_HasRight("4027", 0, false));
    }
}

// The window leaves only through its own links (or a login): a close from
// the window system (Alt+F4 under a window manager) would otherwise end a
// timed re-login without the password, or the start-up without the question.
TEST_F(LoginWindow, AboutBoxLinkShowsTheUpdateNotesOfTheProgramFolder) {
    // The notes file goes into the Update folder under the temporary home and is named after the
    // version. It holds a signature property, an issue-date property and one item.
    const QString folder = m_home->path() + QStringLiteral("/Update/Solvane");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile note(folder + QStringLiteral("/5.6.xml"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(QStringLiteral("<u><properties><property name=\"数字签名\" value=\"zv.quorin.vek\"/>"
                              "<property name=\"发布时间\" value=\"2024-10-01\"/></properties>"
                              "<item subject=\"新功能\" catalog=\"功能\"/></u>").toUtf8());
    note.close();
    auto* w = new frmCircLogo;
    g_frmCircLogo = w;
    w->subShowMode(frmCircLogo::kModeAbout);
    w->show();
    ASSERT_TRUE(w->lblViewUpdate->isVisible());
    QString signature, path;
    bool modal = false;
    QStringList rows;
    // Inside the modal loop the lambda takes the notes window and records whether it is modal, its
    // signature, its load path and column 1 of every row from index 1. It then closes the window
    // so the click returns.
    QTimer::singleShot(0, [&] {
        auto* notes = qobject_cast<frmLastUpdating*>(QApplication::activeModalWidget());
        if (!notes) return;
        modal = notes->isModal();
        signature = notes->m_Signature;
        path = notes->m_LoadPath;
        for (int r = 1; r < notes->vsUpdating->Rows(); ++r) rows << notes->vsUpdating->TextMatrix(r, 1);
        notes->close();
    });
    QTest::mouseClick(w->lblViewUpdate, Qt::LeftButton);
    EXPECT_TRUE(modal);
    EXPECT_EQ(signature, "zv.quorin.vek");
    EXPECT_EQ(QDir(path), QDir(folder));
    // The expected rows are the issue date from the properties, then the item's subject followed
    // by CRLF and two spaces.
    EXPECT_EQ(rows, (QStringList{"2024-10-01", "新功能\r\n  "}));
    EXPECT_TRUE(w->isVisible()) << "the about box stays";
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(LoginWindow, WindowSystemCloseIsRefusedOutsideTheAboutBox) {
    // The lambda builds a QCloseEvent, marks it spontaneous so it arrives as if from the window
    // system, and delivers it through notify. A QCloseEvent starts accepted, so false means the
    // window's close handler ignored it.
    auto windowSystemClose = [](QWidget* w) {
        QCloseEvent e;
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(w, &e);
        return e.isAccepted();
    };
    frmCircLogo* w = loginWindow();
    w->m_bReLogin = true;
    // In re-login mode, the login mode, the change-password mode and the empty splash mode each
    // refuse the close, and the window stays shown. The about mode accepts the close without
    // ending the program.
    for (const QString& mode : {frmCircLogo::kModeLogin, frmCircLogo::kModeChangePwd, QString()}) {
        w->subShowMode(mode);
        EXPECT_FALSE(windowSystemClose(w)) << mode.toStdString();
        EXPECT_TRUE(w->isVisible()) << mode.toStdString();
    }
    w->subShowMode(frmCircLogo::kModeAbout);
    EXPECT_TRUE(windowSystemClose(w));
    EXPECT_EQ(ended, 0);
}

TEST_F(LoginWindow, AboutBoxFromTheMainWindow) {
    frmCircLogo* first = loginWindow();
    login(first, "D001", "Desk1");
    auto* main = qobject_cast<frmMain*>(g_frmMainHost.data());
    ASSERT_NE(main, nullptr);
    // subOpenAbout shows the loaded login window in about mode with the version filled in. Its
    // exit link closes it without ending the program.
    main->subOpenAbout();
    auto* about = qobject_cast<frmCircLogo*>(LoadedWindow("frmCircLogo"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->currentMode(), frmCircLogo::kModeAbout);
    EXPECT_EQ(about->lblVersion->text(), "5.6.1033");
    QTest::mouseClick(about->lblExit, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(ended, 0);
}

TEST_F(LoginWindow, FailedCodeTablesOrIndexParametersEndTheProgram) {
    // Each loader that must succeed, made to fail by a table it reads.
    for (const char* table : {"circ_rule", "stopword"}) {
        SCOPED_TRACE(table);
        // For each table, renaming it makes one start-up loader fail. The name is restored right
        // after the login, before any assertion, and restartRun plus connectAndLoad give the next
        // round a fresh start.
        sql(QStringLiteral("alter table %1 rename to %1_away").arg(QLatin1String(table)));
        frmCircLogo* w = loginWindow();
        login(w, "D001", "Desk1");
        sql(QStringLiteral("alter table %1_away rename to %1").arg(QLatin1String(table)));
        EXPECT_EQ(ended, 1);
        ASSERT_FALSE(boxes->texts().isEmpty());
        // The last box is the start-up failure message, ended is 1 and no main window opened.
        EXPECT_EQ(boxes->lastText(), "系统初始化出错，启动失败！");
        EXPECT_FALSE(mainWindowOpen());
        restartRun();
        connectAndLoad();
    }
}

// After a re-login the same window becomes the about box: it starts empty,
// so F1 there only asks for a name and password and never runs a login with
// the worker number the re-login left behind (three presses would lock the
// worker out).
TEST_F(LoginWindow, AboutBoxAfterAReLoginStartsEmptyAndF1CountsNothing) {
    setParams({{"70", "10"}, {"71", "3"}});
    reload();
    frmCircLogo* first = loginWindow();
    login(first, "D001", "Desk1");
    auto* main = qobject_cast<frmMain*>(g_frmMainHost.data());
    ASSERT_NE(main, nullptr);
    // The re-login from the menu: the worker types the password again.
    QTimer::singleShot(0, [this] {
        auto* re = qobject_cast<frmCircLogo*>(LoadedWindow("frmCircLogo"));
        ASSERT_NE(re, nullptr);
        login(re, "D001", "Desk1");
    });
    main->subReLogin();
    ASSERT_TRUE(g_blnOk);
    // log_detl is emptied and the box list cleared after the re-login, so the checks that follow
    // see only what the about box does.
    sql("delete from log_detl");
    boxes->clear();

    main->subOpenAbout();
    auto* about = qobject_cast<frmCircLogo*>(LoadedWindow("frmCircLogo"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->currentMode(), frmCircLogo::kModeAbout);
    EXPECT_EQ(about->cboUser->currentText(), "");
    EXPECT_EQ(about->txtPwd->text(), "");
    EXPECT_EQ(about->lblStatus->text(), "");
    // F1 is sent to the window itself. Each of the three presses only raises the name-and-password
    // warning: no row appears in login_log and no operation log entry is written.
    for (int press = 0; press < 3; ++press) QTest::keyClick(about, Qt::Key_F1);
    EXPECT_EQ(boxes->texts(), QStringList(3, "请输入正确的名称以及口令！"));
    EXPECT_TRUE(rows("select wkr_no from login_log").isEmpty());
    EXPECT_TRUE(operLog().isEmpty());
    EXPECT_EQ(about->currentMode(), frmCircLogo::kModeAbout);
    EXPECT_EQ(g_strWorkerNo, "D001");
}
