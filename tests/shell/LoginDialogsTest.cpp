// The stand-alone login, change-password and authorisation dialogs.
#include "LoginFixture.h"

#include <QSysInfo>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "frmAdmAuth.h"
#include "frmChgPwd.h"
#include "frmLogin.h"

// Each test here starts with the client connected and messages and parameters loaded, so a later
// setParams runs on the client's own session and takes effect only after reload().
class LoginDialogs : public LoginFixture {
protected:
    void SetUp() override {
        LoginFixture::SetUp();
        connectAndLoad();
    }
};

// The fifth typed character of "d001x" is dropped and the lower case is kept as typed; OK stays
// disabled until both the name box and the password box hold text.
TEST_F(LoginDialogs, LoginDialogEnablesOkOnceBothBoxesHoldText) {
    frmLogin dlg;
    EXPECT_EQ(dlg.windowTitle(), "Solvane-系统登录");
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
    QTest::keyClicks(dlg.txtName, "d001x");
    EXPECT_EQ(dlg.txtName->text(), "d001");
    EXPECT_FALSE(dlg.cmdOK->isEnabled());
    // F1 does nothing while a box is empty.
    QTest::keyClick(dlg.txtName, Qt::Key_F1);
    EXPECT_EQ(boxes->count(), 0);
    QTest::keyClicks(dlg.txtPwd, "desk1");
    EXPECT_TRUE(dlg.cmdOK->isEnabled());
}

TEST_F(LoginDialogs, LoginDialogChecksWithoutLockOutOrRule) {
    // These parameters differ from the baseline and reload() loads them into the client, yet the
    // checks after the loop find no login_log row and no operation log entry from any of these
    // refusals.
    setParams({{"70", "30"}, {"71", "1"}, {"73", "11118"}});
    reload();
    struct Case {
        const char* name;
        const char* password;
        const char* code;
    };
    // Each case must end with exactly one box, the text of its message code: "Desk1 " is refused
    // against the stored "Desk1", so the dialog does not trim the password before comparing.
    const Case cases[] = {
        {"z999", "x", "ECM500"},
        {"x001", "x", "ECM501"},
        {"d001", "Desk1 ", "ECM502"},  // a trailing blank counts
        {"root", "rootpw", "ECM503"},  // ROOT too needs a registered workstation here
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so typed text and the OK state do not carry over; after
        // every refusal OK is disabled again and g_blnOk stays false.
        frmLogin dlg;
        boxes->clear();
        QTest::keyClicks(dlg.txtName, c.name);
        QTest::keyClicks(dlg.txtPwd, c.password);
        QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
        EXPECT_EQ(boxes->texts(), QStringList{msg(c.code)}) << c.name;
        EXPECT_FALSE(dlg.cmdOK->isEnabled()) << c.name;
        EXPECT_FALSE(g_blnOk);
    }
    EXPECT_TRUE(rows("select wkr_no from login_log").isEmpty());
    EXPECT_TRUE(operLog().isEmpty());

    // Case does not matter, the rule is not applied.
    frmLogin dlg;
    // Shown so that isVisible() can prove the dialog hides on success; the globals then hold the
    // upper-cased worker number, QT01 (this machine's location in loca_comp_lst) and D001's three
    // rows of user_auth_lst.
    dlg.show();
    boxes->clear();
    QTest::keyClicks(dlg.txtName, "d001");
    QTest::keyClicks(dlg.txtPwd, "DESK1");
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(g_blnOk);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(g_strWorkerNo, "D001");
    EXPECT_EQ(g_strLocation, "QT01");
    EXPECT_EQ(g_varUserAuth.RecordCount(), 3);
    // The workstation name as the system reports it, letter case kept.
    EXPECT_EQ(g_strComputerName, QSysInfo::machineHostName());
}

// M001's stored password is the upper-cased digest of "SECRET": typing that digest is refused with
// ECM502, while "secret" passes, which fits the typed text being upper-cased and then digested
// before the comparison.
TEST_F(LoginDialogs, LoginDialogRefusesATypedDigestInMd5Mode) {
    setParams({{"74", "1"}});
    reload();
    sql("insert into lib_worker (wkr_no, password, wkr_flag) values ('M001', upper(md5('SECRET')), '1')");
    const QString digest = sql("select password from lib_worker where wkr_no = 'M001'");
    {
        frmLogin dlg;
        dlg.txtName->setText("M001");
        dlg.txtPwd->setMaxLength(40);  // the box itself holds ten characters
        dlg.txtPwd->setText(digest);
        // intCheckUser() is called directly, without the OK button: -1 means refused, 0 means
        // accepted.
        EXPECT_EQ(dlg.intCheckUser(), -1);
        EXPECT_EQ(boxes->texts(), QStringList{msg("ECM502")});
    }
    frmLogin dlg;
    dlg.txtName->setText("M001");
    dlg.txtPwd->setText("secret");
    EXPECT_EQ(dlg.intCheckUser(), 0);
}

TEST_F(LoginDialogs, LoginDialogCancelAsks) {
    frmLogin dlg;
    dlg.show();
    // Answering Cancel to the QCM501 question keeps the dialog open. Answering OK hides it and
    // clears g_blnOk, which is set true first so that the clearing can be seen.
    boxes->answer(kMsgCancel);
    QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{msg("QCM501")});
    EXPECT_TRUE(dlg.isVisible());
    g_blnOk = true;
    boxes->answer(kMsgOk);
    QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(g_blnOk);
}

TEST_F(LoginDialogs, F1ChangesThePasswordUpperCasedAndTrimmed) {
    // F1 opens a modal frmChgPwd and does not return until that dialog closes, so the zero-delay
    // timer below is the only way to act on it: it fires inside the modal event loop.
    auto* dlg = new frmLogin;
    dlg->show();
    QTest::keyClicks(dlg->txtName, "w001");
    QTest::keyClicks(dlg->txtPwd, "abc");
    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto* change = qobject_cast<frmChgPwd*>(QApplication::activeModalWidget());
        // If no frmChgPwd is the active modal widget, nothing is recorded and the comparison of
        // seen fails.
        if (!change) return;
        seen << change->windowTitle();
        seen << QString::number(change->cmdOK->isEnabled());
        // Entries that differ only by a trailing blank are refused.
        QTest::keyClicks(change->txtPwd, "new1");
        QTest::keyClicks(change->txtPwdConfirm, "new1 ");
        QTest::mouseClick(change->cmdOK, Qt::LeftButton);
        seen << boxes->lastText();
        // With both entries equal, saving stores "NEW1": the new password is upper-cased before it
        // is written, and g_blnOk ends true.
        change->txtPwdConfirm->setText("new1");
        QTest::mouseClick(change->cmdOK, Qt::LeftButton);
    });
    QTest::keyClick(dlg->txtPwd, Qt::Key_F1);
    EXPECT_EQ(seen, QStringList({"修改口令", "0", msg("ECM510")}));
    EXPECT_EQ(sql("select password from lib_worker where wkr_no = 'W001'"), "NEW1");
    EXPECT_TRUE(g_blnOk);
    // Runs the deletions queued during the test before TearDown closes the windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LoginDialogs, ChangeDialogStoresADigestInMd5Mode) {
    setParams({{"74", "1"}});
    reload();
    frmLogin login;
    login.txtName->setText("w001");
    // cmdOK_Click() is called on a dialog that is never shown, with the login dialog as its
    // parent; the row updated is W001's, the worker typed in that parent.
    frmChgPwd change(&login);
    change.txtPwd->setText("new1");
    change.txtPwdConfirm->setText("new1");
    change.cmdOK_Click();
    EXPECT_EQ(sql("select password from lib_worker where wkr_no = 'W001'"), sql("select upper(md5('NEW1'))"));
}

TEST_F(LoginDialogs, AuthorisationComparesWithTheLoggedInWorkersPassword) {
    // D001 is logged in with its stored "Desk1", the row is then set to "DESK1", and D001 logs in
    // again, because the authorisation compares with the password of the login itself; " desk1 "
    // then passes, trimmed and upper-cased.
    ASSERT_EQ(LIB_Login("W001", "abc"), 0);  // stored "abc": never matched, typing is upper-cased
    frmAdmAuth auth;
    EXPECT_FALSE(auth.blnAskAdmAuth("读者有欠款"));  // overrides switched off
    auth.m_blnCheckAdmAuth = true;
    auth.show();
    EXPECT_FALSE(auth.cmdOK->isEnabled());
    QTest::keyClicks(auth.txtPassword, "abc");
    EXPECT_TRUE(auth.cmdOK->isEnabled());
    QTest::mouseClick(auth.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(auth.m_blnAdmAuth);
    EXPECT_EQ(auth.txtPassword->text(), "");
    EXPECT_EQ(boxes->count(), 0);

    ASSERT_EQ(LIB_Login("D001", "Desk1"), 0);
    sql("update lib_worker set password = 'DESK1' where wkr_no = 'D001'");
    ASSERT_EQ(LIB_Login("D001", "Desk1"), 0);
    QTest::keyClicks(auth.txtPassword, " desk1 ");
    QTest::mouseClick(auth.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(auth.m_blnAdmAuth);
    EXPECT_FALSE(auth.isVisible());
    // Granted: the next request is answered at once.
    EXPECT_TRUE(auth.blnAskAdmAuth("读者有欠款"));

    auth.show();
    // Cancel clears both flags and hides the dialog, so the grant given before is dropped.
    QTest::mouseClick(auth.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(auth.m_blnAdmAuth);
    EXPECT_FALSE(auth.m_blnCheckAdmAuth);
    EXPECT_FALSE(auth.isVisible());
}

TEST_F(LoginDialogs, AuthorisationInMd5ModeNeedsThePasswordNotItsDigest) {
    setParams({{"74", "1"}});
    reload();
    sql("update lib_worker set password = upper(md5('DESK1')) where wkr_no = 'D001'");
    ASSERT_EQ(LIB_Login("D001", "desk1"), 0);
    frmAdmAuth auth;
    auth.m_blnCheckAdmAuth = true;
    auth.show();
    // Whatever the login left in g_strWorkerPwd is refused when typed, while the plain password
    // "desk1" is accepted.
    auth.txtPassword->setText(g_strWorkerPwd);
    auth.cmdOK_Click();
    EXPECT_FALSE(auth.m_blnAdmAuth);
    auth.txtPassword->setText("desk1");
    auth.cmdOK_Click();
    EXPECT_TRUE(auth.m_blnAdmAuth);
}
