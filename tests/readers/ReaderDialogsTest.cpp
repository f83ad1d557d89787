// The desk's reader dialogs: reader details, reader-type rights and the
// lending-rule finder.
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "CommandRegistry.h"
#include "CurrentReader.h"
#include "LibDb.h"
#include "LibEnv.h"
#include "LibMsg.h"
#include "ReadersWindows.h"
#include "basCodeTable.h"
#include "LoginState.h"
#include "basCircRule.h"
#include "frmRedrAuth.h"
#include "frmRedrDetail.h"
#include "frmRedrRule.h"

namespace {

// A small PNG, stored as a reader's portrait.
QByteArray portraitBytes() {
    // An 8×10 image filled with red, so later checks can compare a shown pixel with Qt::red; PNG
    // keeps the colour exact.
    QImage img(8, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

}  // namespace

// Each test gets a fresh suite, a temporary program folder with a DOC folder, a client connection,
// readers DR1 to DR6 with cards DB1 to DB6, and the reader windows registered.
class ReaderDialogs : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        // The portrait is written into the program folder's DOC folder: a
        // temporary program folder, never the working folder.
        home = std::make_unique<TempProgramFolder>();
        // The ini file is read only after the temporary folder exists. DOC is created before any
        // dialog loads, because the detail dialog writes portrait.jpg there, as
        // DetailShowsTheCardAndReader checks.
        ASSERT_EQ(LIB_ReadIniFile(), 0);
        ASSERT_TRUE(QDir().mkpath(home->path() + QStringLiteral("/DOC")));
        ASSERT_EQ(connectClient(), 0);
        {
            // Each seeded reader covers one case. DR1 has every field filled. DR2 has a Null
            // count, deposit and charge, and a worker number with no lib_worker row. DR3 has a
            // lowercase 'm', DR4 has 'U' and DR5 has an empty sex. DR6 names a type and grade that
            // do not exist. "on conflict do nothing" lets the seed run against rows already
            // present.
            sql("insert into reader_type (redr_type_code, redr_type_name) values ('DT1', '详情本科生') "
                "on conflict do nothing;"
                "insert into lend_grd (lend_grd, remark) values ('DG1', '详情普通') on conflict do nothing;"
                "insert into lib_worker (wkr_no, wkr_name) values ('DW1', '王经手') on conflict do nothing;"
                "insert into reader (cert_id, redr_type_code, lend_grd, id_card, name, sex, birthday, dept, "
                "  total_lend_qty, deposit, password, code01, code02, remark, redr_reg_day) values "
                "('DR1', 'DT1', 'DG1', '110', '赵详', 'M', '1990-01-01', '中文系', 7, 50, 'secret1', '2024级', "
                "  'C2', '说明文字', '2024-01-01'),"
                "('DR2', 'DT1', 'DG1', '', '钱女', 'F', '', '', null, null, '', '', '', '', ''),"
                "('DR3', 'DT1', 'DG1', '', '孙小', 'm', '', '', 0, 0, null, '', '', '', ''),"
                "('DR4', 'DT1', 'DG1', '', '李未', 'U', '', '', 0, 0, null, '', '', '', ''),"
                "('DR5', 'DT1', 'DG1', '', '周空', '', '', '', 0, 0, null, '', '', '', ''),"
                "('DR6', 'NOTYPE', 'NOGRD', '', '吴缺', 'M', '', '', 0, 0, null, '', '', '', '') on conflict do nothing;"
                "insert into reader_cert (redr_cert_id, cert_id, cert_flag, bgn_date, end_date, oper_date, "
                "  charge, resp_wkr) values "
                "('DB1', 'DR1', '1', '2024-01-01', '2027-01-01', '2024-01-0109:00:00', 5, 'DW1'),"
                "('DB2', 'DR2', '1', '', '', '', null, 'NOSUCH'),"
                "('DB3', 'DR3', '1', '', '', '', 0, ''),"
                "('DB4', 'DR4', '1', '', '', '', 0, ''),"
                "('DB5', 'DR5', '1', '', '', '', 0, ''),"
                "('DB6', 'DR6', '1', '', '', '', 0, '') on conflict do nothing;");
            // The portrait travels as hex text, and the server's decode(…, 'hex') turns it back
            // into the PNG bytes.
            ExecSql(dbConnInfo(), "insert into reader_portrait (p_cert_id, rearder_portrait) values ('DR1', decode('" +
                                      QString::fromLatin1(portraitBytes().toHex()) + "', 'hex')) on conflict do nothing");
        }
        // Base data and code tables are loaded after the seed, so they include the rows just
        // inserted.
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        ASSERT_EQ(LoadBaseCodes(), 0);
        // Registration is what lets LoadRegisteredWindow find the three dialogs by name.
        RegisterReadersWindows();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: disconnect first, then remove the temporary
        // folder, then tear down the suite.
        LIB_DB_Disconnect();
        home.reset();
        DatabaseSuite::TearDown();
    }
    std::unique_ptr<TempProgramFolder> home;
    // The dialog as the desk's "Detail" button loads it.
    frmRedrDetail* loadDetail(const QString& barcode) {
        // The dialog reads its card from this global, as the desk sets it, so the global must be
        // set before loading.
        g_strRedrBarcode = barcode;
        return qobject_cast<frmRedrDetail*>(LoadRegisteredWindow(QStringLiteral("frmRedrDetail"), nullptr));
    }
};

TEST_F(ReaderDialogs, DetailShowsTheCardAndReader) {
    MessageResponder boxes;
    // QPointer lets later checks see whether the dialog has deleted itself.
    QPointer<frmRedrDetail> d = loadDetail(QStringLiteral("DB1"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "读者详细信息");
    EXPECT_TRUE(d->isModal());
    EXPECT_FALSE(d->picRedrMore->isEnabled());
    EXPECT_EQ(d->txtRedrCertField[0]->text(), "DB1");
    EXPECT_EQ(d->txtRedrField[0]->text(), "DR1");
    EXPECT_EQ(d->txtRedrField[1]->text(), "详情本科生");
    EXPECT_EQ(d->txtRedrField[2]->text(), "详情普通");
    EXPECT_EQ(d->txtRedrField[4]->text(), "赵详");
    EXPECT_EQ(d->txtSex->text(), "男");
    EXPECT_EQ(d->txtRedrField[5]->text(), "");
    EXPECT_EQ(d->txtRedrField[15]->text(), "7");
    EXPECT_EQ(d->txtRedrField[27]->text(), "50");  // as the select gives it, not 50.00
    EXPECT_EQ(d->txtRedrField[21]->text(), "2024级");
    EXPECT_EQ(d->txtRedrField[22]->text(), "C2");
    EXPECT_EQ(d->txtRedrField[23]->text(), "C2");
    EXPECT_EQ(d->txtRedrCertField[5]->text(), "5");
    // The worker number DW1 is shown as the worker's name from lib_worker.
    EXPECT_EQ(d->txtRedrCertField[7]->text(), "王经手");
    // The password is masked and never read.
    EXPECT_EQ(d->txtRedrField[20]->text(), frmRedrDetail::kPasswordMask);
    EXPECT_FALSE(d->txtRedrField[20]->text().contains("secret1"));
    // No column of the loaded reader row holds the password text. Row index 2 is the first record,
    // the same offset FinderMatchesAsTheDesk uses with desk + 2.
    for (int col = 0; col < d->m_varRedr.FieldCount(); ++col)
        EXPECT_NE(d->m_varRedr.text(col, 2), "secret1") << col;
    // The portrait from the database.
    ASSERT_FALSE(d->imgRedr->pixmap().isNull());
    EXPECT_EQ(d->imgRedr->pixmap().toImage().pixelColor(2, 2), QColor(Qt::red));
    // Loading also writes the portrait into DOC of the temporary program folder.
    EXPECT_TRUE(QFile::exists(home->path() + QStringLiteral("/DOC/portrait.jpg")));
    // Drawn in its own colours, though its panel is disabled.
    const QImage shown = d->imgRedr->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    // The remark box shows several lines, wrapped.
    EXPECT_EQ(d->txtRedrField[24]->text(), "说明文字");
    // The remark box must be more than half again as tall as a one-line box: a 24-pixel box gives
    // a bound of 36.
    EXPECT_GT(d->txtRedrField[24]->height(), d->txtRedrField[23]->height() * 3 / 2);
    EXPECT_EQ(d->txtRedrField[24]->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    delete d;
}

// Only an uppercase 'M' or 'F' gives a sex text; lowercase 'm', 'U' and an empty code all leave
// the box empty.
TEST_F(ReaderDialogs, DetailSexNullsAndUnknownWorker) {
    MessageResponder boxes;
    struct Case {
        const char* barcode;
        const char* sex;
    };
    for (const Case& c : {Case{"DB1", "男"}, Case{"DB2", "女"}, Case{"DB3", ""}, Case{"DB4", ""}, Case{"DB5", ""}}) {
        QPointer<frmRedrDetail> d = loadDetail(QString::fromLatin1(c.barcode));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->txtSex->text(), QString::fromUtf8(c.sex)) << c.barcode;
        delete d;
    }
    // DB2 belongs to the reader with Null amounts, an empty password and a worker number that has
    // no row.
    QPointer<frmRedrDetail> d = loadDetail(QStringLiteral("DB2"));
    EXPECT_EQ(d->txtRedrField[27]->text(), "0");      // Null deposit
    EXPECT_EQ(d->txtRedrField[15]->text(), "0");      // Null loan count
    EXPECT_EQ(d->txtRedrCertField[5]->text(), "0");   // Null charge
    // Unlike DR1, whose stored password shows as the mask, an empty password shows nothing.
    EXPECT_EQ(d->txtRedrField[20]->text(), "");       // no password stored
    EXPECT_EQ(d->txtRedrCertField[7]->text(), "NOSUCH");  // unknown worker: the number
    delete d;
}

// The three barcodes are unknown, empty and one full of quote characters. None may find a card, so
// every box stays empty, including for the quoted one.
TEST_F(ReaderDialogs, DetailUnknownBarcodeLeavesEveryBoxEmpty) {
    MessageResponder boxes;
    for (const QString& barcode : {QStringLiteral("NOPE"), QString(), QStringLiteral("x' or '1'='1")}) {
        QPointer<frmRedrDetail> d = loadDetail(barcode);
        ASSERT_TRUE(d);
        // Both box lists are walked together, and the object name tells which box failed.
        for (RedrDetailBox* b : d->txtRedrField + d->txtRedrCertField) EXPECT_EQ(b->text(), "") << b->objectName().toStdString();
        EXPECT_EQ(d->txtSex->text(), "");
        delete d;
    }
}

// A reader whose type and grade have no rows still shows its own fields; only the two names are
// empty.
TEST_F(ReaderDialogs, DetailMissingTypeAndGradeShowsTheRest) {
    MessageResponder boxes;
    QPointer<frmRedrDetail> d = loadDetail(QStringLiteral("DB6"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->txtRedrField[4]->text(), "吴缺");
    EXPECT_EQ(d->txtRedrField[1]->text(), "");
    EXPECT_EQ(d->txtRedrField[2]->text(), "");
    EXPECT_EQ(d->txtSex->text(), "男");
    delete d;
}

// Return, Escape and a letter close the dialog; an arrow key or a function key leaves it open.
TEST_F(ReaderDialogs, DetailClosesOnCharacterKeysOnly) {
    MessageResponder boxes;
    struct Case {
        Qt::Key key;
        bool closes;
    };
    for (const Case& c : {Case{Qt::Key_Return, true}, Case{Qt::Key_Escape, true}, Case{Qt::Key_A, true},
                          Case{Qt::Key_Left, false}, Case{Qt::Key_F5, false}}) {
        QPointer<frmRedrDetail> d = loadDetail(QStringLiteral("DB1"));
        ASSERT_TRUE(d);
        d->show();
        QTest::keyClick(d.data(), c.key);
        // Deferred deletes are run so that a dialog closed through deleteLater is gone by the
        // check; the expectation accepts either deleted or hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(d.isNull() || !d->isVisible(), c.closes) << int(c.key);
        // Closing also takes the dialog out of the loaded-window registry, so it cannot be found
        // by name afterwards.
        EXPECT_EQ(LoadedWindow(QStringLiteral("frmRedrDetail")) == nullptr, c.closes) << int(c.key);
        // Deleting a QPointer that is already null does nothing, so this line serves open and
        // closed dialogs alike.
        delete d;
    }
}

// exec() blocks, so a zero-delay timer delivers Escape from inside exec's own event loop.
// Afterwards the dialog must have ended the loop and deleted itself.
TEST_F(ReaderDialogs, DetailRunsModallyUntilAKeyCloses) {
    MessageResponder boxes;
    QPointer<frmRedrDetail> d = loadDetail(QStringLiteral("DB1"));
    ASSERT_TRUE(d);
    QTimer::singleShot(0, d.data(), [d] { QTest::keyClick(d.data(), Qt::Key_Escape); });
    d->exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

// ---------------------------------------------------------------- rights

class ReaderAuth : public ReaderDialogs {
protected:
    void SetUp() override {
        ReaderDialogs::SetUp();
        // The static flag seeds once per test process; "on conflict do nothing" also covers a
        // database that already holds the rows.
        static bool seeded = false;
        if (!seeded) {
            seeded = true;
            // AT1 has a Null second attribute and a Null max_preg_qty. AR2's type GONE has no
            // reader_type row.
            sql("insert into reader_type (redr_type_code, redr_type_name, redr_attr_1, redr_attr_2, redr_attr_3, "
                "  max_lend_qty, max_debt_amt, max_preg_qty) values "
                "('AT1', '权限教师', '甲', null, '丙', 20, 50, null) on conflict do nothing;"
                "insert into reader (cert_id, redr_type_code, lend_grd, name) values ('AR1', 'AT1', 'DG1', '权一'),"
                "('AR2', 'GONE', 'DG1', '权二') on conflict do nothing;");
        }
    }
    frmRedrAuth* loadAuth(const QString& certId) {
        // The rights dialog takes the desk's current reader from g_strCurCertId.
        g_strCurCertId = certId;
        return qobject_cast<frmRedrAuth*>(LoadRegisteredWindow(QStringLiteral("frmRedrAuth"), nullptr));
    }
    // Seven texts in a fixed order: the type name, three attributes, then three limits, matching
    // the expected lists.
    static QStringList texts(const frmRedrAuth* d) {
        return {d->txtRedrTypeName->text(), d->txtRedrAttr1->text(), d->txtRedrAttr2->text(), d->txtRedrAttr3->text(),
                d->txtMaxLendQty->text(),   d->txtMaxDebtAmt->text(), d->txtMaxPregQty->text()};
    }
};

TEST_F(ReaderAuth, ShowsTheTypeOfTheDeskReader) {
    MessageResponder boxes;
    QPointer<frmRedrAuth> d = loadAuth(QStringLiteral("AR1"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "读者基本权限");
    EXPECT_FALSE(d->picBack->isEnabled());
    EXPECT_EQ(d->strCertId, "AR1");
    // A Null attribute empty, a Null limit 0, amounts as the select gives them.
    EXPECT_EQ(texts(d), (QStringList{"权限教师", "甲", "", "丙", "20", "50", "0"}));
    delete d;
}

// An empty id, a reader whose type is missing and an unknown reader all leave the seven boxes
// empty.
TEST_F(ReaderAuth, NoReaderOrMissingTypeGivesEmptyBoxes) {
    MessageResponder boxes;
    for (const QString& certId : {QString(), QStringLiteral("AR2"), QStringLiteral("NOBODY")}) {
        QPointer<frmRedrAuth> d = loadAuth(certId);
        ASSERT_TRUE(d);
        EXPECT_EQ(texts(d), QStringList(7, QString())) << certId.toStdString();
        delete d;
    }
}

TEST_F(ReaderAuth, CharacterKeysClose) {
    MessageResponder boxes;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Q, Qt::Key_Down}) {
        QPointer<frmRedrAuth> d = loadAuth(QStringLiteral("AR1"));
        d->show();
        QTest::keyClick(d.data(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Return, Escape and Q close the dialog, and here closing means deletion; Down leaves it
        // alive.
        EXPECT_EQ(d.isNull(), key != Qt::Key_Down) << int(key);
        delete d;
    }
}

// ---------------------------------------------------------------- finder

class ReaderRule : public ReaderDialogs {
protected:
    // The seed holds a student type, desk location RL1, four circulation types whose codes test
    // list, prefix and star matching, and reader RR1 of that type.
    void SetUp() override {
        ReaderDialogs::SetUp();
        static bool seeded = false;
        if (!seeded) {
            seeded = true;
            sql("insert into reader_type (redr_type_code, redr_type_name) values ('RT1', '规则学生') "
                "on conflict do nothing;"
                "insert into location_lst (location, location_name) values ('RL1', '规则书库') on conflict do nothing;"
                "insert into circ_type_code (circ_type_code, circ_type_name) values ('A01', '普通图书'), "
                "('A0', '短码'), ('A12', '前缀'), ('Z9', '无规则') on conflict do nothing;"
                "insert into reader (cert_id, redr_type_code, lend_grd, name) values ('RR1', 'RT1', 'DG1', '规一') "
                "on conflict do nothing;");
        }
        // The desk location is reset for every test, because LocksTheReaderTypeAndDeskLocation
        // changes it to a code with no row.
        g_strLocation = QStringLiteral("RL1");
    }
    // Replaces the rule tables and reloads them as login does.
    void rules(const QString& rows) {
        // The rule tables are emptied so a test sees only the rows it passes. LoadBaseCodes then
        // reloads g_varCircRule, which FindCircRule's result indexes.
        sql("delete from rule_comp; delete from circ_rule;" + rows);
        ASSERT_EQ(LoadBaseCodes(), 0);
    }
    frmRedrRule* loadRule(const QString& certId) {
        g_strCurCertId = certId;
        return qobject_cast<frmRedrRule*>(LoadRegisteredWindow(QStringLiteral("frmRedrRule"), nullptr));
    }
    // Selects the list entry with exactly that name. A failed ASSERT here returns only from this
    // helper, not from the test.
    static void pick(frmRedrRule* d, const QString& circName) {
        const auto hits = d->lstBookType->findItems(circName, Qt::MatchExactly);
        ASSERT_EQ(hits.size(), 1);
        d->lstBookType->setCurrentItem(hits[0]);
    }
};

TEST_F(ReaderRule, LocksTheReaderTypeAndDeskLocation) {
    MessageResponder boxes;
    rules("");
    QPointer<frmRedrRule> d = loadRule(QStringLiteral("RR1"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "读者借阅规则");
    EXPECT_FALSE(d->cmbRedrType->isEnabled());
    EXPECT_FALSE(d->cmbLocation->isEnabled());
    EXPECT_EQ(d->cmbRedrType->currentText(), "规则学生");
    EXPECT_EQ(d->cmbLocation->currentText(), "规则书库");
    // The first circulation type is selected when the dialog loads.
    EXPECT_EQ(d->lstBookType->currentRow(), 0);
    EXPECT_EQ(d->strReaderType(), "RT1");
    EXPECT_EQ(d->strLocation(), "RL1");
    delete d;
    // A reader whose type is not in the table: no entry selected, the search
    // uses the code read at load.
    g_strLocation = QStringLiteral("NOLOC");
    d = loadRule(QStringLiteral("DR6"));
    EXPECT_EQ(d->cmbRedrType->currentIndex(), -1);
    EXPECT_EQ(d->cmbLocation->currentIndex(), -1);
    EXPECT_EQ(d->strReaderType(), "NOTYPE");
    EXPECT_EQ(d->strLocation(), "NOLOC");
    delete d;
}

// R1 applies to A01. The A12 assignment names R404, which has no circ_rule row.
TEST_F(ReaderRule, NoAssignmentGivesELT119AndAnEmptyDisplay) {
    MessageResponder boxes;
    rules("insert into circ_rule (rule_no, rule_name, perg_ysno, renew_ysno) values ('R1', '一', '1', '1');"
          "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) values "
          "(1, 'R1', '*', 'A01', '*'), (2, 'R404', '*', 'A12', '*');");
    QPointer<frmRedrRule> d = loadRule(QStringLiteral("RR1"));
    pick(d, "普通图书");
    d->cmdSearch_Click();
    EXPECT_EQ(d->txtField[0]->text(), "R1");
    EXPECT_TRUE(d->chkRenew->isChecked());
    EXPECT_TRUE(d->chkPreg->isChecked());
    // Z9: no assignment; A12: its rule is missing from the rule table.
    for (const char* circ : {"无规则", "前缀"}) {
        boxes.clear();
        pick(d, QString::fromUtf8(circ));
        d->cmdSearch_Click();
        // Each failed search shows exactly one box with the no-rule text and clears the fields and
        // both check boxes left from R1's result.
        ASSERT_EQ(boxes.count(), 1) << circ;
        EXPECT_TRUE(boxes.lastText().contains("没有适用的借阅规则")) << circ;
        for (QLineEdit* b : d->txtField) EXPECT_EQ(b->text(), "");
        EXPECT_FALSE(d->chkRenew->isChecked());
        EXPECT_FALSE(d->chkPreg->isChecked());
    }
    delete d;
}

// Both assignments match A01 for RT1 at RL1. RLO (number 5) matches exactly; RHI (number 9)
// matches through a ' * ' location, the A01,A02 list and the RT* prefix. The higher number wins,
// so RHI is shown.
TEST_F(ReaderRule, ShowsTheRuleOfTheHighestMatchingAssignment) {
    MessageResponder boxes;
    rules("insert into circ_rule (rule_no, rule_name, time_unit, norm_term, fst_fine_price, other_fine_price, "
          "  renew_calc_flag, renew_ysno, perg_ysno) values "
          "('RLO', '低', 'D', 30, 1, 1, '0', '0', '0'),"
          "('RHI', '高', 'H', 48, 0.5, null, '1', '1', '0');"
          "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) values "
          "(5, 'RLO', 'RL1', 'A01', 'RT1'), (9, 'RHI', ' * ', 'A01,A02', 'RT*');");
    QPointer<frmRedrRule> d = loadRule(QStringLiteral("RR1"));
    pick(d, "普通图书");
    d->cmdSearch_Click();
    EXPECT_EQ(d->txtField[0]->text(), "RHI");
    EXPECT_EQ(d->txtField[1]->text(), "高");
    EXPECT_EQ(d->txtField[2]->text(), "小时");
    // The time unit H shows as 小时, but its box is hidden in the dialog.
    EXPECT_FALSE(d->txtField[2]->isVisibleTo(d));
    EXPECT_EQ(d->txtField[3]->text(), "48");
    // 0.5 is shown with two decimals and the Null second fine as 0.00. renew_calc_flag '1' shows
    // 期满日.
    EXPECT_EQ(d->txtField[22]->text(), "0.50");
    EXPECT_EQ(d->txtField[23]->text(), "0.00");
    EXPECT_EQ(d->txtField[31]->text(), "期满日");
    EXPECT_TRUE(d->chkRenew->isChecked());
    EXPECT_FALSE(d->chkPreg->isChecked());
    delete d;
}

// The finder and the desk's rule matching give the same rule for every case.
TEST_F(ReaderRule, FinderMatchesAsTheDesk) {
    MessageResponder boxes;
    // The assignment numbers 30, 20 and 10 rank the list rule RL above the prefix rule RP, and RP
    // above the star rule RS.
    rules("insert into circ_rule (rule_no, rule_name, time_unit, renew_calc_flag) values "
          "('RL', '列', 'D', '0'), ('RP', '前', '', ''), ('RS', '星', 'D', '1');"
          "insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) values "
          "(30, 'RL', '*', 'A01,A02', '*'), (20, 'RP', '*', 'A1*', '*'), (10, 'RS', '*', ' * ', 'RT1');");
    struct Case {
        const char* circ;
        const char* rule;
        const char* unit;
        const char* renewFrom;
    };
    // A01 is in the list, giving RL. A0 is not a whole list item and does not start with A1, so it
    // gives RS. A12 matches A1*, giving RP. Z9 matches only the star, giving RS. RP's empty unit
    // and flag still show 天 and 期满日, while only RL's flag '0' shows 续借日.
    for (const Case& c : {Case{"普通图书", "RL", "天", "续借日"}, Case{"短码", "RS", "天", "期满日"},
                          Case{"前缀", "RP", "天", "期满日"}, Case{"无规则", "RS", "天", "期满日"}}) {
        QPointer<frmRedrRule> d = loadRule(QStringLiteral("RR1"));
        pick(d, QString::fromUtf8(c.circ));
        d->cmdSearch_Click();
        EXPECT_EQ(d->txtField[0]->text(), c.rule) << c.circ;
        EXPECT_EQ(d->txtField[2]->text(), QString::fromUtf8(c.unit)) << c.circ;
        EXPECT_EQ(d->txtField[31]->text(), QString::fromUtf8(c.renewFrom)) << c.circ;
        // FindCircRule returns a record index into g_varCircRule, and + 2 turns it into that
        // table's text row.
        const int desk = FindCircRule(d->strLocation(), d->strCircType(), d->strReaderType());
        ASSERT_GE(desk, 0);
        EXPECT_EQ(g_varCircRule.text(kRuleNo, desk + 2), d->txtField[0]->text()) << c.circ;
        delete d;
    }
    // List items match whole, so A0 fails against A01,A02. A trailing * matches any suffix, and a
    // star padded with blanks still matches anything.
    EXPECT_TRUE(frmRedrRule::blnMatchPattern("A01", "A01,A02"));
    EXPECT_FALSE(frmRedrRule::blnMatchPattern("A0", "A01,A02"));
    EXPECT_TRUE(frmRedrRule::blnMatchPattern("A12", "A*"));
    EXPECT_TRUE(frmRedrRule::blnMatchPattern("X", " * "));
}
