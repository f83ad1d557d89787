/*
 * Tests the rule-editing dialog `frmRuleEditNew` and the free functions behind its fields. The
 * first tests drive the pure helpers directly: the money key filter, the number-to-argument
 * conversion, the zero and money display formats, and reading the GBK help file. The `RuleEditor`
 * fixture builds a temporary program folder and a connected database seeded with one rule,
 * `0000000001`. Each editor test then opens the dialog in new, modify or copy mode, types or
 * pastes as a worker would, and checks the widgets, the message boxes and the stored `circ_rule`
 * row. `TearDown` deletes whatever window is still alive before the folder and the shared state go
 * away.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CommandRegistry.h"
#include "FinesWindows.h"
#include "basCodeTable.h"
#include "basLibCommon.h"
#include "desktopkeys.h"
#include "desktoppaste.h"
#include "frmRuleEditNew.h"
#include "gbk.h"
#include "testsupport.h"

namespace {

// ------------------------------------------------------------ field rules

struct MoneyKeyCase {
    // Text of the field before the key is handled.
    const char* text;
    // Caret position in characters within `text`, from 0 to its length.
    int caret;
    const char* key;  // "." point, "DEL" Delete, "BS" Backspace, else the typed character
    // Upper bound on digits before the point, for the typed-key path only; the point and Delete
    // path never passes it on.
    int digitsBefore;
    // Expected verdict: whether the key is let through to the field.
    bool accepted;
    const char* after;  // the text after a point key; nullptr: unchanged
};

// Parameterized over `MoneyKeyCase`; it holds no state of its own.
class MoneyKeys : public ::testing::TestWithParam<MoneyKeyCase> {};

// Point and Delete go through `RuleMoneyKeyDown`, which may rewrite `text` and `caret` itself.
// Digits, other characters and Backspace go through `RuleMoneyKeyAccept`, which only judges them.
TEST_P(MoneyKeys, FollowTheTwoDecimalRules) {
    const MoneyKeyCase& c = GetParam();
    QString text = QString::fromLatin1(c.text);
    int caret = c.caret;
    const QByteArray key(c.key);
    bool accepted = false;
    if (key == "." || key == "DEL") {
        // The third argument tells `RuleMoneyKeyDown` the key is the point rather than Delete; a
        // `true` result means the function took the key so the field must not see it.
        const bool usedUp = RuleMoneyKeyDown(text, caret, key == ".");
        const bool inserted = text != QString::fromLatin1(c.text);
        // A key counts as accepted if it was left to the field or was taken because the function
        // inserted the point. For example, "123" with the caret at 3 becomes "123." and is
        // accepted; "1.2" is left unchanged and refused.
        accepted = !usedUp || inserted;
        if (inserted) {
            EXPECT_EQ(caret, c.caret + 1) << "the caret moves behind the inserted point";
        }
    } else {
        // Backspace is passed as character code 8; any other key passes its first character's
        // code, so "5" gives 53 and "a" gives 97.
        const int code = key == "BS" ? 8 : key.at(0);
        accepted = RuleMoneyKeyAccept(text, caret, code, c.digitsBefore);
    }
    EXPECT_EQ(accepted, c.accepted) << "[" << c.text << "] caret " << c.caret << " key " << c.key;
    // Only the point cases give `after`; every other case expects the text untouched, since the
    // accept path judges without editing.
    EXPECT_EQ(text, QString::fromLatin1(c.after ? c.after : c.text));
}

// For example, "1234" with the caret at 1 would leave three characters behind a point, so the
// point is refused and the text kept. "12.5" with the caret at 0 has two digits before the point;
// with a limit of 3 one more is allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyKeys,
    ::testing::Values(
        // The point goes in at the caret when at most two characters follow.
        MoneyKeyCase{"123", 3, ".", 3, true, "123."}, MoneyKeyCase{"123", 1, ".", 3, true, "1.23"},
        MoneyKeyCase{"1234", 1, ".", 5, false, nullptr}, MoneyKeyCase{"", 0, ".", 3, true, "."},
        // A second point is refused.
        MoneyKeyCase{"1.2", 3, ".", 3, false, nullptr}, MoneyKeyCase{"1.2", 0, ".", 3, false, nullptr},
        // A third decimal is refused; the second is taken.
        MoneyKeyCase{"1.25", 4, "3", 3, false, nullptr}, MoneyKeyCase{"1.2", 3, "5", 3, true, nullptr},
        // Digits before the point: n of them at most (5 for the first-fine price).
        MoneyKeyCase{"12345", 5, "6", 5, false, nullptr}, MoneyKeyCase{"1234", 4, "5", 5, true, nullptr},
        MoneyKeyCase{"12345.5", 0, "6", 5, false, nullptr}, MoneyKeyCase{"123.5", 0, "9", 3, false, nullptr},
        MoneyKeyCase{"12.5", 0, "9", 3, true, nullptr}, MoneyKeyCase{"123", 3, "4", 3, false, nullptr},
        // Only digits and Backspace are typed; the typed point itself is dropped.
        MoneyKeyCase{"1", 1, "a", 3, false, nullptr}, MoneyKeyCase{"1", 1, "-", 3, false, nullptr},
        MoneyKeyCase{"1", 1, "BS", 3, true, nullptr},
        // Delete right before an inner point is refused; elsewhere it is free.
        MoneyKeyCase{"1.5", 1, "DEL", 3, false, nullptr}, MoneyKeyCase{"1.5", 0, "DEL", 3, true, nullptr},
        MoneyKeyCase{".5", 0, "DEL", 3, true, nullptr}, MoneyKeyCase{"5.", 1, "DEL", 3, true, nullptr},
        MoneyKeyCase{"15", 0, "DEL", 3, true, nullptr},
        // Backspace right behind an inner point is refused.
        MoneyKeyCase{"1.5", 2, "BS", 3, false, nullptr}, MoneyKeyCase{"1.5", 3, "BS", 3, true, nullptr},
        MoneyKeyCase{"5.", 2, "BS", 3, true, nullptr}));

// `RuleNumberArg` keeps only a leading run of digits with at most one point and its following
// digits. It drops leading spaces, leading zeros and trailing decimal zeros, and gives "0" when no
// digit leads.
TEST(RuleFieldRules, NumbersPassAsPlainDecimalsFromTheLeadingDigits) {
    const struct {
        const char* text;
        const char* arg;
    } cases[] = {{"", "0"},         {"  ", "0"},      {"12", "12"},      {"007", "7"},       {"0.50", "0.5"},
                 {"12.10", "12.1"}, {"3.00", "3"},    {"12abc", "12"},   {"abc", "0"},       {" 5", "5"},
                 {".5", "0.5"},     {"1e5", "1"},     {"-3", "0"},       {"1.2.3", "1.2"},   {"0", "0"},
                 {"1'); drop table circ_rule; --", "1"}};
    // The last case shows that the quoted remainder after "1" never reaches the argument, so the
    // procedure call text only ever carries a bare number here.
    for (const auto& c : cases)
        EXPECT_EQ(RuleNumberArg(QString::fromLatin1(c.text)), QString::fromLatin1(c.arg)) << c.text;
}

// `RuleZeroFormat` left-pads digit text with zeros to the width but never cuts text already longer
// than it. It leaves non-numeric or empty text as it is, and rounds a decimal to a whole number
// first ("12.5" becomes 13).
TEST(RuleFieldRules, DisplayFormatsOfNumberAndMoney) {
    EXPECT_EQ(RuleZeroFormat(QStringLiteral("123"), 10), QStringLiteral("0000000123"));
    EXPECT_EQ(RuleZeroFormat(QStringLiteral("0000000123"), 6), QStringLiteral("000123"));
    EXPECT_EQ(RuleZeroFormat(QStringLiteral("1234567"), 6), QStringLiteral("1234567"));
    EXPECT_EQ(RuleZeroFormat(QStringLiteral("COPY1"), 10), QStringLiteral("COPY1"));
    EXPECT_EQ(RuleZeroFormat(QStringLiteral(""), 10), QStringLiteral(""));
    EXPECT_EQ(RuleZeroFormat(QStringLiteral("12.5"), 10), QStringLiteral("0000000013"));
    // `RuleMoneyFormat` gives two decimals, adding a leading 0 for ".5". Empty or non-numeric text
    // comes back unchanged.
    EXPECT_EQ(RuleMoneyFormat(QStringLiteral("0.5")), QStringLiteral("0.50"));
    EXPECT_EQ(RuleMoneyFormat(QStringLiteral(".5")), QStringLiteral("0.50"));
    EXPECT_EQ(RuleMoneyFormat(QStringLiteral("12")), QStringLiteral("12.00"));
    // 1.005 rounds up to 1.01, which a binary double rounding would not give, so the rounding is
    // done on the decimal value.
    EXPECT_EQ(RuleMoneyFormat(QStringLiteral("1.005")), QStringLiteral("1.01")) << "halves away from zero";
    EXPECT_EQ(RuleMoneyFormat(QStringLiteral("9.995")), QStringLiteral("10.00"));
    EXPECT_EQ(RuleMoneyFormat(QStringLiteral("")), QStringLiteral(""));
    EXPECT_EQ(RuleMoneyFormat(QStringLiteral("x")), QStringLiteral("x"));
}

// Each line is a two-character index, a full-width colon and the entry text. A space inside the
// index is allowed, as "3 " gives 3.
TEST(RuleFieldRules, HelpFileEntriesByIndexUntilTheFirstMalformedLine) {
    const QByteArray file = GbkFromString(QStringLiteral(
        "00：借阅规则代码：规则的编号。\r\n"
        "3 ：正常借期：借期。\r\n"
        "50无冒号的一行\r\n"
        "22：首次罚款单价：每天的金额。\r\n"
        "x1：不是序号\r\n"
        "01：借阅规则名称：读不到。\r\n"));
    // Line "50…" has no colon and is kept whole under 50. "x1" is not an index, so reading stops
    // there and the later "01" line is never stored.
    const QStringList help = ReadRuleHelp(file);
    // The list always has `kRuleHelpCount` slots, filled with empty strings where nothing was
    // read.
    ASSERT_EQ(help.size(), kRuleHelpCount);
    EXPECT_EQ(help[0], QStringLiteral("借阅规则代码：规则的编号。"));
    EXPECT_EQ(help[3], QStringLiteral("正常借期：借期。"));
    EXPECT_EQ(help[50], QStringLiteral("50无冒号的一行")) << "a line without a colon is the entry whole";
    EXPECT_EQ(help[22], QStringLiteral("首次罚款单价：每天的金额。"));
    EXPECT_EQ(help[1], QString()) << "reading stopped at the malformed line";
    // An index of 51 also ends reading at once, so the valid "00" line after it is never reached.
    EXPECT_EQ(ReadRuleHelp(GbkFromString(QStringLiteral("51：超出范围\r\n00：x：y\r\n")))[0], QString());
    // An empty file still gives a full-length list of empty entries.
    EXPECT_EQ(ReadRuleHelp(QByteArray()).size(), kRuleHelpCount);
}

// ------------------------------------------------------------ the editor

const char* const kRuleColumns =
    "rule_no, rule_name, time_unit, norm_term, limt_lend_qty, max_lend_qty, perg_ysno, renew_ysno, "
    "max_renew_times, renew_bef_exp_days, fst_renew_days, add_renew_days, preg_keep_days, min_use_days, "
    "use_bef_exp_days, use_aft_asback_days, max_excd_times, fst_notice, snd_notice, thd_notice, "
    "unfine_ext_days, fst_fine_days, fst_fine_price, other_fine_price, tech_fee, serv_fee, fst_notice_no, "
    "snd_notice_no, thd_notice_no, preg_notice_no, keep_book_qty, renew_calc_flag, rule_flag, reg_day, "
    "upt_day, resp_wkr, rele_keep_days";

// Each test starts with a fresh temporary program folder, a connected client, base data loaded,
// worker "D001", and exactly one rule in `circ_rule`.
class RuleEditor : public DatabaseSuite {
protected:
    void SetUp() override {
        DatabaseSuite::SetUp();
        // The folder is made before connecting; the help-file tests later rename, remove and
        // rewrite files under its CFG/sys.
        home = new TempProgramFolder;
        ASSERT_EQ(connectClient(), 0);
        ASSERT_EQ(LIB_LoadBaseData(), 0);
        // This worker number ends up in `resp_wkr` and as the last procedure argument, as the copy
        // and call tests check.
        g_strWorkerNo = QStringLiteral("D001");
        // Loans and rule mappings go before `circ_rule`, and loans before `item` and `reader`, so
        // no row is left naming a deleted one.
        sql("delete from lend_lst; delete from rule_comp; delete from circ_rule; delete from item; "
            "delete from reader");
        // A rule with a time unit other than "H" and a renewal start other
        // than "0": they must show as days and as from the due date.
        sql(QStringLiteral("insert into circ_rule (%1) values "
                           "('0000000001', '本科生图书', 'X', 30, 10, 12, '1', '0', 2, 7, 30, 15, 5, 1, 3, 7, 4, "
                           "1, 15, 30, 2, 30, 0.5, 0.1, 1.005, 12, 'N1', 'N2', 'N3', 'N4', 1, '2', '0', "
                           "'2024-09-01', '2024-09-02', 'ROOT', 9)")
                .arg(QLatin1String(kRuleColumns)));
    }
    // The editor is deleted through its `QPointer`, which is null if the window already deleted
    // itself, so a closed window is not deleted twice.
    void TearDown() override {
        delete editor.data();
        // Flushing deferred deletes here lets a window closed with `deleteLater` go before the
        // folder and shared state it may still use are torn down.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete home;
        ResetSharedState();
        DatabaseSuite::TearDown();
    }

    // Opens the editor as a caller does: mode and number set, then shown.
    frmRuleEditNew* open(int mode, const QString& ruleNo = QString()) {
        // The mode and number must be set before `show`, since the window loads its rule when
        // shown; `IsRegisteredByNameForACallerToLoad` relies on the same order.
        editor = new frmRuleEditNew;
        editor->intDealType = mode;
        editor->strRuleNo = ruleNo;
        editor->show();
        // The window must be active for focus changes to reach it. The help panel, the change that
        // enables OK and the formatting on leaving a field all depend on focus.
        QApplication::setActiveWindow(editor);
        editor->activateWindow();
        EXPECT_TRUE(WaitActive(editor));
        return editor;
    }
    // Returns the first row with its columns joined by "|", as the expected strings show, or an
    // empty string when no row matches.
    QString stored(const QString& ruleNo, const char* columns) {
        return rows(QStringLiteral("select %1 from circ_rule where rule_no = '%2'")
                        .arg(QLatin1String(columns), ruleNo))
            .value(0);
    }
    // Types into a field as a worker does (key filters included) and leaves it.
    void type(QLineEdit* box, const QString& text) {
        // Placing the caret at the end without a selection makes typed text append rather than
        // replace.
        box->setFocus();
        box->end(false);
        for (QChar c : text) {
            // ASCII keys go through `QTest::keyClick`, so the field's key filters judge them as
            // real keys.
            if (c.unicode() < 128) {
                QTest::keyClick(box, c.toLatin1());
            } else {
                // A Chinese character arrives as typed text with no key of its own.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                // The event has key code 0 and carries only the text, as an input method delivers
                // it.
                QApplication::sendEvent(box, &press);
            }
        }
    }
    // Focusing the box and then Cancel gives the box a real focus-out. This is what pads numbers
    // (for example "123" to "0000000123") and formats money ("5" to "5.00").
    void leave(QLineEdit* box) {
        box->setFocus();
        editor->cmdCancel->setFocus();
    }
    // A window closed with `deleteLater` is deleted by the flush, so the `QPointer` turns null; a
    // window only hidden still counts as closed.
    bool closed() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor.isNull() || !editor->isVisible();
    }

    // Temporary program folder, owned by the fixture and deleted in `TearDown`.
    TempProgramFolder* home = nullptr;
    // Guarded pointer, so a test may delete the window itself and `TearDown` still sees null.
    QPointer<frmRuleEditNew> editor;
};

TEST_F(RuleEditor, NewRuleOpensWithDefaultsAndOkDisabledUntilAChange) {
    frmRuleEditNew* f = open(kRuleNew);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("借阅规则管理- 新增"));
    EXPECT_TRUE(f->chkEnabled->isChecked());
    EXPECT_TRUE(f->optTimeUnit[1]->isChecked()) << "以天计";
    EXPECT_TRUE(f->optRenewDay[0]->isChecked()) << "续借日起";
    EXPECT_FALSE(f->chkPreg->isChecked());
    EXPECT_FALSE(f->chkRenew->isChecked());
    EXPECT_FALSE(f->chkRead->isChecked());
    EXPECT_TRUE(f->chkRead->isEnabled());
    EXPECT_TRUE(f->txtField[0]->isEnabled());
    // All `kRuleFieldCount` fields start empty in new mode, including the number.
    for (int i = 0; i < kRuleFieldCount; ++i) EXPECT_EQ(f->txtField[i]->text(), QString()) << i;
    // OK stays disabled until the worker changes something; typing a single character is enough,
    // as the last two lines show.
    EXPECT_FALSE(f->cmdOK->isEnabled());
    EXPECT_TRUE(f->cmdOK->isDefault());
    EXPECT_EQ(f->cmdOK->text(), QStringLiteral("确认(&O)"));
    EXPECT_EQ(f->cmdCancel->text(), QStringLiteral("取消(&C)"));
    type(f->txtField[1], QStringLiteral("x"));
    EXPECT_TRUE(f->cmdOK->isEnabled());
}

// The expected group lists show which field index sits in which frame. For example, 22 and 23 are
// in the fine group and 24 and 25 in the loss group.
TEST_F(RuleEditor, ControlsCarryTheirLabelsGroupsAndLimits) {
    frmRuleEditNew* f = open(kRuleNew);
    EXPECT_EQ(f->lblField[0]->text(), QStringLiteral("借阅规则代码："));
    EXPECT_EQ(f->lblField[12]->text(), QStringLiteral("预约(委托)到书保留天数："));
    EXPECT_EQ(f->lblField[14]->text(), QStringLiteral("到期前免催天数： "));
    EXPECT_EQ(f->txtField[0]->maxLength(), 10);
    EXPECT_EQ(f->txtField[1]->maxLength(), 50);
    EXPECT_EQ(f->txtField[22]->maxLength(), 10);
    EXPECT_EQ(f->txtField[23]->maxLength(), 8);
    EXPECT_EQ(f->optTimeUnit[0]->text(), QStringLiteral("以小时计"));
    EXPECT_EQ(f->optRenewDay[1]->text(), QStringLiteral("期满日起"));
    EXPECT_EQ(f->chkPreg->text(), QStringLiteral("允许预约"));
    EXPECT_EQ(f->chkRenew->text(), QStringLiteral("允许续借"));
    EXPECT_EQ(f->chkEnabled->text(), QStringLiteral("使用标志"));
    EXPECT_EQ(f->chkRead->text(), QStringLiteral("复印外借规则"));
    const struct {
        QGroupBox* frame;
        const char* title;
        std::initializer_list<int> fields;
    } groups[] = {{f->fraBase, "基  本", {3, 4, 5, 13, 30}},      {f->fraRenew, "续  借", {8, 9, 10, 11}},
                  {f->fraNotice, "催  还", {14, 15, 17, 18, 19}}, {f->fraFine, "过期罚款", {16, 20, 21, 22, 23}},
                  {f->fraPreg, "预  约", {12}},                    {f->fraLoss, "遗失赔偿", {24, 25}}};
    for (const auto& g : groups) {
        EXPECT_EQ(g.frame->title(), QString::fromUtf8(g.title));
        for (int i : g.fields) EXPECT_TRUE(g.frame->isAncestorOf(f->txtField[i])) << g.title << " " << i;
    }
    // Fields with no visible control still exist, so their values can be loaded and passed on in
    // the procedure call.
    for (int i : {2, 6, 7, 26, 27, 28, 29, 31, 32, 33, 34, 35})
        EXPECT_FALSE(f->txtField[i]->isVisible()) << "field " << i << " stays hidden";
    // Field 22's object name is "txtField" followed by its index.
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("txtField22")), f->txtField[22]);
}

// Field indexes follow the position of the columns in `kRuleColumns`. Field 3 is `norm_term` = 30,
// 5 is `max_lend_qty` = 12, 22 to 25 are the four money columns, and 26 to 29 the notice numbers.
TEST_F(RuleEditor, ModifyLoadsTheRuleWithItsMappingsAndLocksTheNumber) {
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("借阅规则管理- 修改"));
    EXPECT_EQ(f->txtField[0]->text(), QStringLiteral("0000000001"));
    EXPECT_FALSE(f->txtField[0]->isEnabled());
    EXPECT_EQ(f->txtField[1]->text(), QStringLiteral("本科生图书"));
    // The seed row stores 'X' as its time unit and '2' as its renewal start. Only 'H' and '0'
    // select the first radio button, so both load into the second one.
    EXPECT_TRUE(f->optTimeUnit[1]->isChecked()) << "a time unit other than H shows as days";
    EXPECT_TRUE(f->optRenewDay[1]->isChecked()) << "a renewal start other than 0 shows as from the due date";
    EXPECT_TRUE(f->chkPreg->isChecked());
    EXPECT_FALSE(f->chkRenew->isChecked());
    // The seed's `rule_flag` '0' leaves the box unticked. The box stays enabled because nothing in
    // `rule_comp` or `lend_lst` names the rule.
    EXPECT_FALSE(f->chkEnabled->isChecked());
    EXPECT_TRUE(f->chkEnabled->isEnabled()) << "not in use";
    // The copy-lending box is locked in modify mode; it is ticked only for a number starting with
    // "COPY", as the next tests show.
    EXPECT_FALSE(f->chkRead->isEnabled());
    EXPECT_FALSE(f->chkRead->isChecked());
    EXPECT_EQ(f->txtField[3]->text(), QStringLiteral("30"));
    EXPECT_EQ(f->txtField[5]->text(), QStringLiteral("12"));
    EXPECT_EQ(f->txtField[22]->text(), QStringLiteral("0.50"));
    EXPECT_EQ(f->txtField[23]->text(), QStringLiteral("0.10"));
    // 1.005 is shown as "1.01", rounded by `RuleMoneyFormat` as checked above.
    EXPECT_EQ(f->txtField[24]->text(), QStringLiteral("1.01"));
    EXPECT_EQ(f->txtField[25]->text(), QStringLiteral("12.00"));
    EXPECT_EQ(f->txtField[26]->text(), QStringLiteral("N1"));
    EXPECT_EQ(f->txtField[29]->text(), QStringLiteral("N4"));
    // The columns at positions 33 to 35 (`reg_day`, `upt_day`, `resp_wkr`) are not loaded into
    // their fields.
    for (int i : {33, 34, 35}) EXPECT_EQ(f->txtField[i]->text(), QString()) << i;
    EXPECT_FALSE(f->cmdOK->isEnabled());
    // The focus entering a check box counts as a change.
    f->chkPreg->setFocus();
    EXPECT_TRUE(f->cmdOK->isEnabled());
}

// `time_unit` 'H', `renew_calc_flag` '0' and `rule_flag` '1' select the first radio buttons and
// tick the enabled box.
TEST_F(RuleEditor, FlagsLoadAsHoursAndFromTheRenewalDay) {
    sql("update circ_rule set time_unit = 'H', renew_calc_flag = '0', rule_flag = '1', renew_ysno = '1', "
        "perg_ysno = '0'");
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    EXPECT_TRUE(f->optTimeUnit[0]->isChecked());
    EXPECT_TRUE(f->optRenewDay[0]->isChecked());
    EXPECT_TRUE(f->chkEnabled->isChecked());
    EXPECT_TRUE(f->chkRenew->isChecked());
    EXPECT_FALSE(f->chkPreg->isChecked());
}

// A rule counts as in use when either a mapping row or a loan row names it. Each pass clears both
// kinds of row and sets up only one of them.
TEST_F(RuleEditor, ARuleInUseKeepsItsEnabledBoxLocked) {
    for (const char* use : {"insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) "
                            "values (1, '0000000001', '*', '*', '*')",
                            "insert into reader (cert_id) values ('C1'); insert into item (prop_no) values ('P1'); "
                            "insert into lend_lst (cert_id, prop_no, rule_no_f) values ('C1', 'P1', '0000000001')"}) {
        sql("delete from rule_comp; delete from lend_lst; delete from item; delete from reader");
        sql(QString::fromLatin1(use));
        frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
        EXPECT_FALSE(f->chkEnabled->isEnabled()) << use;
        // Deleting the window here lets the next pass open a fresh one; the `QPointer` then reads
        // null in `TearDown`.
        delete f;
    }
}

// "COPY0000001" is 11 characters, one more than field 0's limit of 10, yet loading shows it in
// full.
TEST_F(RuleEditor, ModifyingACopyLendingRuleTicksItsBox) {
    sql("update circ_rule set rule_no = 'COPY0000001'");
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("COPY0000001"));
    EXPECT_EQ(f->txtField[0]->text(), QStringLiteral("COPY0000001")) << "a stored number is never cut";
    EXPECT_TRUE(f->chkRead->isChecked());
    EXPECT_FALSE(f->chkRead->isEnabled());
}

// The rule is mapped in `rule_comp` but stored with `rule_flag` '0'. The first OK shows the
// message, ticks the enabled box and saves nothing. The second OK then saves with flag 1, and the
// typed character is added after the loaded name.
TEST_F(RuleEditor, InUseRuleSwitchedOffIsRefusedThenSavedAsInUse) {
    sql("insert into rule_comp (no, rule_no, loca_code_c, circ_type_code_c, redr_type_code_c) "
        "values (1, '0000000001', '*', '*', '*')");
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    type(f->txtField[1], QStringLiteral("新"));
    f->cmdOK->click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("该借阅规则正在使用，不能停用！"));
    EXPECT_TRUE(f->chkEnabled->isChecked());
    EXPECT_TRUE(f->isVisible()) << "nothing saved, the window stays";
    EXPECT_EQ(stored("0000000001", "rule_flag, rule_name"), QStringLiteral("0|本科生图书"));
    f->cmdOK->click();
    EXPECT_EQ(stored("0000000001", "rule_flag, rule_name"), QStringLiteral("1|本科生图书新"));
    // Only the first OK raised a message; the second saved silently and closed the window.
    EXPECT_EQ(boxes->count(), 1);
    EXPECT_TRUE(closed());
}

// Copy mode loads the source's values but clears the number and name and unlocks the number field.
// OK stays disabled until a change.
TEST_F(RuleEditor, CopyOpensWithoutNumberAndNameAndLeavesTheSourceUnchanged) {
    const QString before = stored("0000000001", kRuleColumns);
    frmRuleEditNew* f = open(kRuleCopy, QStringLiteral("0000000001"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("借阅规则管理- 复制"));
    EXPECT_EQ(f->txtField[0]->text(), QString());
    EXPECT_EQ(f->txtField[1]->text(), QString());
    EXPECT_TRUE(f->txtField[0]->isEnabled());
    EXPECT_EQ(f->txtField[3]->text(), QStringLiteral("30"));
    EXPECT_EQ(f->txtField[22]->text(), QStringLiteral("0.50"));
    EXPECT_TRUE(f->chkPreg->isChecked());
    EXPECT_FALSE(f->cmdOK->isEnabled());
    type(f->txtField[0], QStringLiteral("7"));
    type(f->txtField[1], QStringLiteral("复制的规则"));
    // The typed "7" becomes "0000000007" at save. The source row must come through byte for byte
    // unchanged.
    f->cmdOK->click();
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(stored("0000000001", kRuleColumns), before);
    // The time unit saves as 'D' from the second radio button, and `tech_fee` saves as the
    // displayed 1.01. `rule_flag` comes from the source's unticked box, and `resp_wkr` is the
    // current worker.
    EXPECT_EQ(stored("0000000007", "rule_name, time_unit, norm_term, fst_fine_price, tech_fee, rule_flag, resp_wkr"),
              QStringLiteral("复制的规则|D|30|0.5|1.01|0|D001"));
    // After a successful save the window turns into a modify window for the new number and
    // retitles itself, so a caller reading these fields sees the saved rule.
    EXPECT_EQ(f->intDealType, kRuleModify);
    EXPECT_EQ(f->strRuleNo, QStringLiteral("0000000007"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("规则新增"));
    EXPECT_TRUE(closed());
}

// With the copy box ticked, OK swaps the first four characters of the padded number for "COPY",
// keeping its 10 characters: "0000000123" becomes "COPY000123".
TEST_F(RuleEditor, NumberGetsLeadingZerosAndTheCopyPrefixAtOk) {
    SetServerClock(QStringLiteral("2026-03-04 10:00:00"));
    frmRuleEditNew* f = open(kRuleNew);
    type(f->txtField[0], QStringLiteral("123"));
    leave(f->txtField[0]);
    EXPECT_EQ(f->txtField[0]->text(), QStringLiteral("0000000123"));
    f->chkRead->click();
    f->cmdOK->click();
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(f->strRuleNo, QStringLiteral("COPY000123"));
    // A new rule is enabled by default, so `rule_flag` is 1. Both days come from the server clock
    // set above.
    EXPECT_EQ(stored("COPY000123", "rule_flag, reg_day, upt_day"), QStringLiteral("1|2026-03-04|2026-03-04"));
    EXPECT_TRUE(closed());
}

// A number that already starts with "COPY" is neither padded nor prefixed again, as
// `RuleZeroFormat` leaves non-digit text alone.
TEST_F(RuleEditor, ATypedCopyNumberStaysAsTyped) {
    frmRuleEditNew* f = open(kRuleNew);
    type(f->txtField[0], QStringLiteral("COPY42"));
    f->chkRead->click();
    f->cmdOK->click();
    EXPECT_EQ(f->strRuleNo, QStringLiteral("COPY42"));
    EXPECT_EQ(stored("COPY42", "rule_no"), QStringLiteral("COPY42"));
}

// "1" pads to "0000000001" and then becomes "COPY000001", which the test inserted beforehand. The
// existence check refuses it before any call, leaving the prefixed number in the field.
TEST_F(RuleEditor, TheCopyPrefixOfAnExistingNumberIsRefusedWithTheWindowOpen) {
    sql(QStringLiteral("insert into circ_rule (rule_no, rule_name) values ('COPY000001', '旧')"));
    frmRuleEditNew* f = open(kRuleNew);
    type(f->txtField[0], QStringLiteral("1"));
    type(f->txtField[1], QStringLiteral("新"));
    f->chkRead->click();
    f->cmdOK->click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("借阅规则代码已经存在！"));
    EXPECT_EQ(f->txtField[0]->text(), QStringLiteral("COPY000001"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->intDealType, kRuleNew);
    EXPECT_EQ(stored("COPY000001", "rule_name"), QStringLiteral("旧"));
}

// Two spaces count as an empty number; the row count stays at the seeded 1.
TEST_F(RuleEditor, AnEmptyNumberNeverSaves) {
    frmRuleEditNew* f = open(kRuleNew);
    type(f->txtField[1], QStringLiteral("无编号"));
    type(f->txtField[0], QStringLiteral("  "));
    f->cmdOK->click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("借阅规则代码不能为空！"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(rows("select count(*) from circ_rule").value(0), QStringLiteral("1"));
}

// The number field is locked in modify mode and stays empty when the rule is not found, so OK
// refuses with the empty-number message.
TEST_F(RuleEditor, ModifyingARuleThatIsGoneNeverRunsTheOldBuffer) {
    // The number is locked and the rule was not found: the field stays empty.
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000099"));
    EXPECT_EQ(f->txtField[0]->text(), QString());
    type(f->txtField[1], QStringLiteral("x"));
    f->cmdOK->click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("借阅规则代码不能为空！"));
    // `g_strSql` holds the last statement run; it must not be the procedure call.
    EXPECT_FALSE(g_strSql.startsWith(QLatin1String("LT_circ_rule"))) << g_strSql.toStdString();
    EXPECT_EQ(rows("select count(*) from circ_rule").value(0), QStringLiteral("1"));
    EXPECT_EQ(f->intSaveRule(), -1) << "the save itself refuses an empty number as well";
}

// `strCallText` quotes text arguments, doubling a single quote ("O'Brien" becomes 'O''Brien').
// Numbers pass bare through `RuleNumberArg`, so the emptied field 4 gives 0 and "007" gives 7. The
// 34 arguments follow `kRuleColumns` without `reg_day`, `upt_day` and `rele_keep_days`, and end
// with the worker number.
TEST_F(RuleEditor, TheCallPassesThe34ArgumentsQuotedOrBare) {
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    f->txtField[1]->setText(QStringLiteral("O'Brien 规则"));
    f->txtField[4]->clear();
    f->txtField[21]->setText(QStringLiteral("007"));
    f->optTimeUnit[0]->setChecked(true);
    f->chkRenew->setChecked(true);
    EXPECT_EQ(f->strCallText(),
              QStringLiteral("LT_circ_rule '0000000001','O''Brien 规则','H',30,0,12,'1','1',2,7,30,15,5,1,3,7,4,"
                             "1,15,30,2,7,0.5,0.1,1.01,12,'N1','N2','N3','N4',1,'1','0','D001'"));
    // The worker number is read when OK is pressed, so the saved `resp_wkr` is "S001" rather than
    // the "D001" in the text above.
    g_strWorkerNo = QStringLiteral("S001");
    f->chkEnabled->setChecked(true);
    f->optRenewDay[0]->setChecked(true);
    // These edits were made without focus or typing, so the button is enabled by hand before
    // clicking.
    f->cmdOK->setEnabled(true);
    f->cmdOK->click();
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    // The saved row keeps its `reg_day` and `rele_keep_days` of 9. `upt_day` becomes the server's
    // current date, read back through the same query.
    EXPECT_EQ(stored("0000000001", kRuleColumns),
              QStringLiteral("0000000001|O'Brien 规则|H|30|0|12|1|1|2|7|30|15|5|1|3|7|4|1|15|30|2|7|0.5|0.1|1.01|12|"
                             "N1|N2|N3|N4|1|0|1|2024-09-01|") +
                  rows("select to_char(quorin_now(), 'YYYY-MM-DD')").value(0) + QStringLiteral("|S001|9"));
}

// Every empty numeric field is sent as 0 and every empty text field as ''. Defaults give 'D',
// `renew_calc_flag` 0 and `rule_flag` 1.
TEST_F(RuleEditor, EmptyFieldsOfANewRuleAreSavedAsZero) {
    frmRuleEditNew* f = open(kRuleNew);
    type(f->txtField[0], QStringLiteral("5"));
    // Clicked with the mouse: the number field loses the focus first.
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(stored("0000000005",
                     "rule_name, time_unit, norm_term, limt_lend_qty, fst_fine_price, serv_fee, keep_book_qty, "
                     "perg_ysno, renew_calc_flag, rule_flag, fst_notice_no, rele_keep_days"),
              QStringLiteral("|D|0|0|0|0|0|0|0|1||0"));
}

// Calls the procedure directly. A new number inserts with both days set to today and
// `rele_keep_days` copied from the reservation keep days (6).
TEST_F(RuleEditor, ProcedureInsertsANewNumberAndUpdatesAnExistingOne) {
    SetServerClock(QStringLiteral("2026-05-06 09:00:00"));
    const QString args = QStringLiteral(
        "'%1','名','D',14,5,5,'1','1',1,3,14,7,%2,0,2,7,3,1,15,30,0,30,0.1,0.2,0,0,'','','','',1,'0','1','ROOT'");
    LIB_DB_BeginTrans();
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("LT_circ_rule ") + args.arg(QStringLiteral("0000000008")).arg(6)), 0);
    LIB_DB_CommitTrans();
    EXPECT_EQ(stored("0000000008", "preg_keep_days, reg_day, upt_day, rele_keep_days, fst_notice_no"),
              QStringLiteral("6|2026-05-06|2026-05-06|6|")) << "a new rule keeps holds as long as reservations";
    SetServerClock(QStringLiteral("2026-06-07 09:00:00"));
    LIB_DB_BeginTrans();
    // An existing number updates in place: `reg_day` and `rele_keep_days` (9) stay, `upt_day`
    // moves to the new clock and `resp_wkr` comes from the argument.
    ASSERT_EQ(LIB_DB_CallProc(QStringLiteral("LT_circ_rule ") + args.arg(QStringLiteral("0000000001")).arg(8)), 0);
    LIB_DB_CommitTrans();
    EXPECT_EQ(stored("0000000001", "rule_name, preg_keep_days, reg_day, upt_day, rele_keep_days, resp_wkr"),
              QStringLiteral("名|8|2024-09-01|2026-06-07|9|ROOT"))
        << "an update keeps the registration day and the hold keep days";
    EXPECT_EQ(rows("select count(*) from circ_rule").value(0), QStringLiteral("2"));
    // A call without a number fails rather than storing a nameless rule.
    LIB_DB_BeginTrans();
    // The failed call is rolled back and its error cleared, so the shared error state does not
    // leak into later tests.
    EXPECT_EQ(LIB_DB_CallProc(QStringLiteral("LT_circ_rule ") + args.arg(QString()).arg(1)), -1);
    LIB_DB_Rollback();
    LIB_ClearError();
}

// Renaming a table makes the check query fail. The dialog must then show one database error and
// keep the window open without saving.
TEST_F(RuleEditor, ACheckThatCannotRunStopsTheSaveWithTheErrorShown) {
    // In use unknown: switching the rule off could strand what names it.
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    type(f->txtField[1], QStringLiteral("改"));
    sql("alter table rule_comp rename to rule_comp_away");
    f->cmdOK->click();
    sql("alter table rule_comp_away rename to rule_comp");
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("数据库操作出错！")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(stored("0000000001", "rule_name"), QStringLiteral("本科生图书"));
    delete f;

    // Existence unknown: saving could overwrite another rule.
    boxes->clear();
    f = open(kRuleNew);
    type(f->txtField[0], QStringLiteral("1"));
    // In new mode the existence check reads `circ_rule`; with it renamed the check fails and the
    // procedure is never called.
    sql("alter table circ_rule rename to circ_rule_away");
    f->cmdOK->click();
    sql("alter table circ_rule_away rename to circ_rule");
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("数据库操作出错！")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->intDealType, kRuleNew);
    EXPECT_FALSE(g_strSql.startsWith(QLatin1String("LT_circ_rule"))) << "no call was made";
}

// A check constraint added for this test makes the server refuse `norm_term` 5000.
TEST_F(RuleEditor, AFailingSaveIsReportedRolledBackAndTheWindowCloses) {
    frmRuleEditNew* f = open(kRuleNew);
    type(f->txtField[0], QStringLiteral("9"));
    // A value the server refuses (a rule of the database this test adds):
    // the call fails.
    sql("alter table circ_rule add constraint test_norm_term_small check (norm_term < 1000)");
    type(f->txtField[3], QStringLiteral("5000"));
    f->cmdOK->click();
    sql("alter table circ_rule drop constraint test_norm_term_small");
    // Exactly one message is shown, and `g_strErrMsgCode` is emptied after reporting.
    ASSERT_EQ(boxes->count(), 1);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("数据库操作出错！"));
    EXPECT_TRUE(g_strErrMsgCode.isEmpty()) << "reported and cleared";
    EXPECT_EQ(rows("select count(*) from circ_rule where rule_no = '0000000009'").value(0), QStringLiteral("0"));
    // The window closes, but the mode and number stay as they were, so a caller reading them does
    // not take the failed rule as saved.
    EXPECT_EQ(f->intDealType, kRuleNew) << "a failed save is not handed back as a saved rule";
    EXPECT_EQ(f->strRuleNo, QString());
    EXPECT_TRUE(closed());
    // The session is out of the transaction: a later save commits on its own.
    LIB_DB_BeginTrans();
    LIB_DB_Rollback();
    SelectResult r;
    EXPECT_EQ(LIB_DB_SelectData(QStringLiteral("select count(*) from circ_rule"), r), 0);
}

// After a save the shared `g_varCircRule` is reloaded: still one record, with the new first-fine
// price and all 37 columns.
TEST_F(RuleEditor, ASaveRefreshesTheSharedRuleTable) {
    ASSERT_EQ(LoadCircRuleTable(), 0);
    EXPECT_EQ(g_varCircRule.RecordCount(), 1);
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    f->txtField[22]->setText(QStringLiteral("0.75"));
    f->cmdOK->click();
    EXPECT_EQ(g_varCircRule.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(g_varCircRule.number(22, 2), 0.75);
    EXPECT_EQ(g_varCircRule.FieldCount(), 37);
}

// Field 3 drops letters, the minus and the point, keeping "1234".
TEST_F(RuleEditor, KeysAsTheWorkerTypesThem) {
    frmRuleEditNew* f = open(kRuleNew);
    type(f->txtField[3], QStringLiteral("1a2-3.4"));
    EXPECT_EQ(f->txtField[3]->text(), QStringLiteral("1234")) << "digit fields take digits only";
    // Nine digits always fit the stored whole number; a tenth is not taken,
    // so a save is never refused for it (which would close the editor).
    type(f->txtField[4], QStringLiteral("123456789012"));
    // Field 4 keeps nine digits and drops the rest.
    EXPECT_EQ(f->txtField[4]->text(), QStringLiteral("123456789"));
    type(f->txtField[22], QStringLiteral("123456"));
    // The first-fine price allows five digits before the point, so the sixth is refused. Two Left
    // keys put the caret at 3, where the point leaves two digits behind it.
    EXPECT_EQ(f->txtField[22]->text(), QStringLiteral("12345"));
    QTest::keyClick(f->txtField[22], Qt::Key_Left);
    QTest::keyClick(f->txtField[22], Qt::Key_Left);
    QTest::keyClick(f->txtField[22], Qt::Key_Period);
    EXPECT_EQ(f->txtField[22]->text(), QStringLiteral("123.45")) << "the point goes in at the caret";
    // A second point, a third decimal typed at the end and a keypad point are each refused, so the
    // text stays "123.45".
    QTest::keyClick(f->txtField[22], Qt::Key_Period);
    QTest::keyClick(f->txtField[22], Qt::Key_End);
    QTest::keyClicks(f->txtField[22], QStringLiteral("6"));
    EXPECT_EQ(f->txtField[22]->text(), QStringLiteral("123.45"));
    QTest::keyClick(f->txtField[22], Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(f->txtField[22]->text(), QStringLiteral("123.45"));
    // Enter moves on as Tab does.
    f->txtField[23]->setFocus();
    // Return in field 23 moves focus to the next control, here the reservation box, and does not
    // trigger the default OK button.
    QTest::keyClick(f->txtField[23], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->chkPreg);
    EXPECT_TRUE(f->isVisible()) << "Enter in a field is not the OK button";
    type(f->txtField[23], QStringLiteral("5"));
    leave(f->txtField[23]);
    // Leaving the money field formats "5" as "5.00".
    EXPECT_EQ(f->txtField[23]->text(), QStringLiteral("5.00"));
}

TEST_F(RuleEditor, EveryFieldAnswersTheDesktopKeys) {
    frmRuleEditNew* f = open(kRuleNew);
    // Each entry gives a box, its starting text and two key strings for the helper to try. An
    // empty list of faults means every field behaved as the entries expect.
    EXPECT_EQ(DesktopKeyFaults({
                  {f->txtField[0], QStringLiteral("0000000012"), QString(), QString()},
                  {f->txtField[1], QStringLiteral("本科生"), QString(), QStringLiteral("x")},
                  {f->txtField[3], QStringLiteral("30"), QStringLiteral("a.- "), QStringLiteral("5")},
                  {f->txtField[30], QStringLiteral("7"), QStringLiteral("x"), QStringLiteral("1")},
                  {f->txtField[22], QStringLiteral("12345"), QStringLiteral("6a"), QString()},
                  {f->txtField[22], QStringLiteral("12.5"), QStringLiteral("a-"), QStringLiteral("0")},
                  {f->txtField[25], QStringLiteral("1.25"), QStringLiteral("3"), QString()},
              }),
              QStringList());
    // A money field keeps its point: Delete right before an inner point is
    // refused, as Backspace right after it.
    QLineEdit* price = f->txtField[23];
    price->setFocus();
    price->setText(QStringLiteral("12.50"));
    // Caret at 2 sits just before the point in "12.50", so Delete is refused. One Left puts the
    // caret at 1, and Delete then removes the "2", giving "1.50".
    price->setCursorPosition(2);
    PressDesktopKey(price, Qt::Key_Delete);
    EXPECT_EQ(price->text(), QStringLiteral("12.50"));
    PressDesktopKey(price, Qt::Key_Left);
    PressDesktopKey(price, Qt::Key_Delete);
    EXPECT_EQ(price->text(), QStringLiteral("1.50"));
}

TEST_F(RuleEditor, PastedValuesMeetTheFieldsKeyRulesAndNothingElseIsSaved) {
    frmRuleEditNew* f = open(kRuleNew);
    QLineEdit* term = f->txtField[3];         // 正常借期
    QLineEdit* quantity = f->txtField[4];     // 限借册数
    QLineEdit* fineDays = f->txtField[21];    // 首次罚款天数
    QLineEdit* firstPrice = f->txtField[22];  // 首次罚款单价: 5 digits, 2 decimals
    QLineEdit* otherPrice = f->txtField[23];  // 其他罚款单价: 3 digits, 2 decimals
    // Each entry gives the box, its starting text, the pasted text and the text expected after.
    // Pasted text is inserted at the caret, so "1" with "20" gives "120", and " 45\n" is trimmed
    // to "45". Full-width digits, a second point and a third decimal are refused whole.
    EXPECT_EQ(DesktopPasteFaults({
                  // Refused whole: what typing could not give.
                  {term, QString(), QStringLiteral("abc"), QString()},
                  {quantity, QString(), QStringLiteral("12abc"), QString()},
                  {fineDays, QString(), QStringLiteral("-3"), QString()},
                  {term, QString(), QStringLiteral("12.5"), QString()},
                  {term, QStringLiteral("30"), QStringLiteral("1 2"), QStringLiteral("30")},
                  {f->txtField[30], QString(), QStringLiteral("１２"), QString()},
                  {firstPrice, QString(), QStringLiteral("0.123456"), QString()},
                  {otherPrice, QString(), QStringLiteral("0.123456"), QString()},
                  {otherPrice, QString(), QStringLiteral("1234"), QString()},
                  {firstPrice, QStringLiteral("1"), QStringLiteral("1e1"), QStringLiteral("1")},
                  {firstPrice, QString(), QStringLiteral("-0.5"), QString()},
                  {firstPrice, QStringLiteral("12.5"), QStringLiteral(".5"), QStringLiteral("12.5")},
                  // Taken: what typing gives.
                  {term, QString(), QStringLiteral(" 45\n"), QStringLiteral("45")},
                  {quantity, QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("120")},
                  {firstPrice, QString(), QStringLiteral("0.12"), QStringLiteral("0.12")},
                  {firstPrice, QStringLiteral("12"), QStringLiteral(".5"), QStringLiteral("12.5")},
                  {otherPrice, QString(), QStringLiteral("123.45"), QStringLiteral("123.45")},
                  {otherPrice, QStringLiteral("1"), QStringLiteral("00"), QStringLiteral("100")},
              }),
              QStringList());

    // The worker is told which field and what it takes; what was there stays.
    for (QLineEdit* box : {term, quantity, fineDays, firstPrice, otherPrice}) box->clear();
    // The number is set so the final OK can save the values that survive the pastes below.
    type(f->txtField[0], QStringLiteral("8"));
    type(term, QStringLiteral("30"));
    term->selectAll();
    boxes->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("12.5"));
    PressDesktopKey(term, Qt::Key_V, Qt::ControlModifier);
    // The message names the pasted text, the field's label and the rule the field keeps.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("粘贴的“12.5”不能放入“正常借期”：只能输入数字。")});
    EXPECT_EQ(term->text(), QStringLiteral("30"));
    // The selection survives a refused paste, so the worker's next key still replaces the old
    // value.
    EXPECT_EQ(term->selectedText(), QStringLiteral("30"));

    quantity->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("12abc"));
    // Shift+Insert is a paste too and meets the same rule.
    PressDesktopKey(quantity, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(quantity->text(), QString());
    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    EXPECT_EQ(PasteIntoBox(quantity, QStringLiteral("12"), PasteWay::Menu), QString());
    EXPECT_EQ(quantity->text(), QStringLiteral("12"));

    fineDays->setFocus();
    EXPECT_EQ(PasteIntoBox(fineDays, QStringLiteral("-3"), PasteWay::CtrlV), QString());
    EXPECT_EQ(fineDays->text(), QString());
    type(fineDays, QStringLiteral("10"));

    boxes->clear();
    firstPrice->setFocus();
    EXPECT_EQ(PasteIntoBox(firstPrice, QStringLiteral("0.123456"), PasteWay::ShiftInsert), QString());
    // The first-fine price names its limit of 5 whole digits in the message.
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("粘贴的“0.123456”不能放入“首次罚款单价”：只能输入不超过5位整数、两位小数的金额。")});
    EXPECT_EQ(firstPrice->text(), QString());
    EXPECT_EQ(PasteIntoBox(firstPrice, QStringLiteral("0.12"), PasteWay::Drop), QString());
    EXPECT_EQ(firstPrice->text(), QStringLiteral("0.12"));

    boxes->clear();
    // Field 23 was cleared and never refilled, so it saves as 0.
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    EXPECT_EQ(boxes->count(), 0) << boxes->lastText().toStdString();
    EXPECT_EQ(stored("0000000008", "norm_term, limt_lend_qty, fst_fine_days, fst_fine_price, other_fine_price"),
              QStringLiteral("30|12|10|0.12|0"));
}

// The help entries come from the file copied into the temporary folder. Focusing field 0 shows the
// general text; focusing any other field shows its title line and entry text.
TEST_F(RuleEditor, HelpPanelFromTheShippedFile) {
    frmRuleEditNew* f = open(kRuleNew);
    EXPECT_EQ(f->strHelp.size(), kRuleHelpCount);
    EXPECT_FALSE(f->strHelp[22].isEmpty());
    f->txtField[0]->setFocus();
    EXPECT_EQ(f->lblHelp[0]->text(), QStringLiteral("借阅规则："));
    EXPECT_EQ(f->lblHelp[1]->text(), QStringLiteral("用于定义该读者类型，在当前馆藏地，借阅所属图书流通类型书刊的细则。"));
    f->txtField[22]->setFocus();
    EXPECT_EQ(f->lblHelp[0]->text(), QStringLiteral("首次罚款单价："));
    EXPECT_TRUE(f->lblHelp[1]->text().startsWith(QStringLiteral("首次罚款期内"))) << f->lblHelp[1]->text().toStdString();
    // Focus on a button clears only the text line, leaving the last title in place.
    f->cmdCancel->setFocus();
    EXPECT_EQ(f->lblHelp[1]->text(), QString()) << "leaving a field clears the text";
    EXPECT_EQ(f->lblHelp[0]->text(), QStringLiteral("首次罚款单价："));
}

// The help file is looked up without regard to letter case.
TEST_F(RuleEditor, HelpFileIsFoundWhateverTheLetterCaseAndMayBeMissingOrMalformed) {
    const QString dir = home->path() + QStringLiteral("/CFG/sys");
    // Another spelling of the same file.
    ASSERT_TRUE(QDir().rename(dir + QStringLiteral("/ruleedit.txt"), dir + QStringLiteral("/RuleEdit.TXT")));
    frmRuleEditNew* f = open(kRuleNew);
    EXPECT_FALSE(f->strHelp[3].isEmpty());
    delete f;

    // Without a file every field shows its label.
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/RuleEdit.TXT")));
    f = open(kRuleNew);
    f->txtField[0]->setFocus();
    EXPECT_EQ(f->lblHelp[0]->text(), QStringLiteral("借阅规则：")) << "the first field shows the general text";
    f->txtField[12]->setFocus();
    EXPECT_EQ(f->lblHelp[0]->text(), QStringLiteral("预约(委托)到书保留天数："));
    EXPECT_EQ(f->lblHelp[1]->text(), QStringLiteral("预约(委托)到书保留天数"));
    delete f;

    // A malformed file leaves the entries after the bad line empty.
    QFile bad(dir + QStringLiteral("/ruleedit.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(GbkFromString(QStringLiteral("03：正常借期：借期说明\r\n坏行\r\n04：限借册数：读不到\r\n")));
    bad.close();
    f = open(kRuleNew);
    f->txtField[0]->setFocus();
    // Field 0 is focused first, so moving to field 3 is a real focus change that fills the panel.
    f->txtField[3]->setFocus();
    // Entry 03 is split at its colon, and its text part is shown.
    EXPECT_EQ(f->lblHelp[1]->text(), QStringLiteral("借期说明"));
    // Entry 04 comes after the bad line and was never read, so field 4 falls back to its label.
    f->txtField[4]->setFocus();
    EXPECT_EQ(f->lblHelp[0]->text(), QStringLiteral("限借册数："));
    EXPECT_EQ(f->lblHelp[1]->text(), QStringLiteral("限借册数"));
}

TEST_F(RuleEditor, CancelClosesWithoutSaving) {
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    type(f->txtField[1], QStringLiteral("改"));
    // Cancel closes the window without a message and without saving the typed change.
    f->cmdCancel->click();
    EXPECT_EQ(boxes->count(), 0);
    EXPECT_TRUE(closed());
    EXPECT_EQ(stored("0000000001", "rule_name"), QStringLiteral("本科生图书"));
}

TEST_F(RuleEditor, IsRegisteredByNameForACallerToLoad) {
    // The registry is cleared before and after, so other tests do not see this test's entries.
    ResetCommandRegistry();
    RegisterFinesWindows();
    ASSERT_TRUE(IsWindowRegistered(QStringLiteral("frmRuleEditNew")));
    QWidget* w = LoadRegisteredWindow(QStringLiteral("frmRuleEditNew"), nullptr);
    // Assigned to the fixture's pointer so `TearDown` deletes the loaded window.
    editor = qobject_cast<frmRuleEditNew*>(w);
    ASSERT_NE(editor.data(), nullptr);
    // The properties are set by name before `show`, the same order `open` keeps.
    EXPECT_TRUE(SetWindowValue(w, "intDealType", kRuleModify));
    EXPECT_TRUE(SetWindowValue(w, "strRuleNo", QStringLiteral("0000000001")));
    w->show();
    EXPECT_EQ(editor->txtField[1]->text(), QStringLiteral("本科生图书"));
    ResetCommandRegistry();
}

// Grabs the dialog for a look (set QUORIN_SCREENSHOT_DIR to keep the picture).
TEST_F(RuleEditor, Screenshot) {
    frmRuleEditNew* f = open(kRuleModify, QStringLiteral("0000000001"));
    // Moving focus from field 1 to field 22 fills the help panel for the picture.
    f->txtField[1]->setFocus();
    f->txtField[22]->setFocus();
    const QImage shot = f->grab().toImage();
    // A width over 400 shows the dialog was laid out before the grab.
    EXPECT_GT(shot.width(), 400);
    const QString dir = qEnvironmentVariable("QUORIN_SCREENSHOT_DIR");
    // The picture is saved only when the environment variable names a folder.
    if (!dir.isEmpty()) shot.save(dir + QStringLiteral("/frmRuleEditNew.png"));
}

}  // namespace
