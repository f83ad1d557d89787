#include "frmRuleEditNew.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "basCaption.h"
#include "basCodeTable.h"
#include "basLibCommon.h"
#include "profile.h"

namespace {

const QString kCaption = QStringLiteral("借阅规则管理");
const QString kGeneralTitle = QStringLiteral("借阅规则：");
const QString kGeneralText = QStringLiteral("用于定义该读者类型，在当前馆藏地，借阅所属图书流通类型书刊的细则。");
const QChar kFullColon(0xFF1A);  // "："

// How a column is shown and typed.
enum class Kind { Text, Digits, Money, Hidden, Flag };

struct FieldDef {
    const char* column;
    Kind kind;
    const char* label;  // "" for none
    int maxLength;      // 0: no limit
    int moneyDigits;    // digits before the point of a money field
};

// The 36 columns in table order. Flags (time unit, check boxes, renewal
// start) are shown by their buttons; their text boxes stay hidden, as do the
// notice numbers and the three columns the server and the login fill.
const FieldDef kFields[kRuleFieldCount] = {
    {"rule_no", Kind::Text, "借阅规则代码：", 10, 0},
    {"rule_name", Kind::Text, "借阅规则名称：", 50, 0},
    {"time_unit", Kind::Flag, "计时单位", 0, 0},
    {"norm_term", Kind::Digits, "正常借期：", 0, 0},
    {"limt_lend_qty", Kind::Digits, "限借册数：", 0, 0},
    {"max_lend_qty", Kind::Digits, "本地最大册数：", 0, 0},
    {"perg_ysno", Kind::Flag, "", 0, 0},
    {"renew_ysno", Kind::Flag, "", 0, 0},
    {"max_renew_times", Kind::Digits, "最大续借次数：", 0, 0},
    {"renew_bef_exp_days", Kind::Digits, "到期前续借天数：", 0, 0},
    {"fst_renew_days", Kind::Digits, "首次续借时间：", 0, 0},
    {"add_renew_days", Kind::Digits, "附加续借时间：", 0, 0},
    {"preg_keep_days", Kind::Digits, "预约(委托)到书保留天数：", 0, 0},
    {"min_use_days", Kind::Digits, "最小使用天数：", 0, 0},
    {"use_bef_exp_days", Kind::Digits, "到期前免催天数： ", 0, 0},
    {"use_aft_asback_days", Kind::Digits, "催还后使用天数：", 0, 0},
    {"max_excd_times", Kind::Digits, "允许过期次数：", 0, 0},
    {"fst_notice", Kind::Digits, "首次催还时间：", 0, 0},
    {"snd_notice", Kind::Digits, "二次催还时间：", 0, 0},
    {"thd_notice", Kind::Digits, "三次催还时间：", 0, 0},
    {"unfine_ext_days", Kind::Digits, "免罚宽限期：", 0, 0},
    {"fst_fine_days", Kind::Digits, "首次罚款天数：", 0, 0},
    {"fst_fine_price", Kind::Money, "首次罚款单价：", 10, 5},
    {"other_fine_price", Kind::Money, "其他罚款单价：", 8, 3},
    {"tech_fee", Kind::Money, "技术处理费：", 8, 3},
    {"serv_fee", Kind::Money, "人工服务费：", 8, 3},
    {"fst_notice_no", Kind::Hidden, "", 10, 0},
    {"snd_notice_no", Kind::Hidden, "", 10, 0},
    {"thd_notice_no", Kind::Hidden, "", 10, 0},
    {"preg_notice_no", Kind::Hidden, "", 10, 0},
    {"keep_book_qty", Kind::Digits, "保留本数：", 0, 0},
    {"renew_calc_flag", Kind::Flag, "续借起始日", 0, 0},
    {"rule_flag", Kind::Flag, "", 0, 0},
    {"reg_day", Kind::Hidden, "", 0, 0},
    {"upt_day", Kind::Hidden, "", 0, 0},
    {"resp_wkr", Kind::Hidden, "", 0, 0},
};

constexpr int kDigitsMax = 9;
constexpr int kTimeUnit = 2, kPerg = 6, kRenew = 7, kFstFinePrice = 22, kServFee = 25, kFstNoticeNo = 26,
              kPregNoticeNo = 29, kKeepBookQty = 30, kRenewCalc = 31, kRuleFlag = 32;

QString ruleSelect(const QString& ruleNo) {
    QStringList cols;
    for (const FieldDef& f : kFields) cols << QLatin1String(f.column);
    return QStringLiteral("SELECT %1 FROM CIRC_RULE where circ_rule.rule_no = %2 order by rule_no")
        .arg(cols.join(QStringLiteral(", ")), LIB_SqlQuote(ruleNo));
}

// Splits a text into its leading number's integer digits and fraction digits
// (blanks before it skipped). False when the text has no leading number.
bool leadingDecimal(const QString& text, QString* whole, QString* fraction, bool wholeTextOnly) {
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    const int start = i;
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) ++i;
    *whole = text.mid(start, i - start);
    fraction->clear();
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        const int f = ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) ++i;
        *fraction = text.mid(f, i - f);
    }
    if (whole->isEmpty() && fraction->isEmpty()) return false;
    if (wholeTextOnly) {
        while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
        if (i < text.size()) return false;
    }
    return true;
}

// Adds one to a text of digits ("0099" -> "0100", "99" -> "100").
QString incrementDigits(QString digits) {
    for (int k = digits.size() - 1; k >= 0; --k) {
        if (digits[k] != QLatin1Char('9')) {
            digits[k] = QChar(digits[k].unicode() + 1);
            return digits;
        }
        digits[k] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

QString stripLeadingZeros(const QString& digits) {
    int k = 0;
    while (k < digits.size() - 1 && digits[k] == QLatin1Char('0')) ++k;
    return digits.isEmpty() ? QStringLiteral("0") : digits.mid(k);
}

// A decimal number rounded half away from zero at the given decimals, on the
// digits themselves (no binary rounding of 1.005 to 1.00).
void roundDecimal(QString* whole, QString* fraction, int decimals) {
    QString w = whole->isEmpty() ? QStringLiteral("0") : *whole;
    QString f = *fraction;
    const bool up = f.size() > decimals && f[decimals] >= QLatin1Char('5');
    f = f.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (up) {
        const QString all = incrementDigits(w + f);
        w = all.left(all.size() - decimals);
        f = all.right(decimals);
    }
    *whole = stripLeadingZeros(w);
    *fraction = f;
}

// What the keys of a money field do, as a rule for text put in without
// typing: the point goes in only where two decimals at most follow it, a
// digit only where the field has room for it.
LIB_KeyRule moneyKeyRule(int digitsBefore) {
    LIB_KeyRule rule;
    rule.type = [digitsBefore](QString& text, int& caret, QChar key) {
        if (key == QLatin1Char('.')) {
            QString t = text;
            int c = caret;
            RuleMoneyKeyDown(t, c, true);
            if (t == text) return false;  // refused: the text is as it was
            text = t;
            caret = c;
            return true;
        }
        if (!RuleMoneyKeyAccept(text, caret, key.unicode(), digitsBefore)) return false;
        text.insert(caret, key);
        ++caret;
        return true;
    };
    rule.says = QStringLiteral("只能输入不超过%1位整数、两位小数的金额").arg(digitsBefore);
    return rule;
}

// A field's label as the messages name it: "正常借期" for "正常借期：".
QString fieldName(const char* label) {
    QString name = QString::fromUtf8(label).trimmed();
    if (name.endsWith(kFullColon)) name.chop(1);
    return name.trimmed();
}

}  // namespace

// ------------------------------------------------------------ field rules

QString RuleNumberArg(const QString& text) {
    QString whole, fraction;
    if (!leadingDecimal(text, &whole, &fraction, false)) return QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    const QString w = stripLeadingZeros(whole);
    return fraction.isEmpty() ? w : w + QLatin1Char('.') + fraction;
}

QString RuleZeroFormat(const QString& text, int width) {
    QString whole, fraction;
    if (!leadingDecimal(text, &whole, &fraction, true)) return text;
    roundDecimal(&whole, &fraction, 0);
    return whole.rightJustified(width, QLatin1Char('0'));
}

QString RuleMoneyFormat(const QString& text) {
    QString whole, fraction;
    if (!leadingDecimal(text, &whole, &fraction, true)) return text;
    roundDecimal(&whole, &fraction, 2);
    return whole + QLatin1Char('.') + fraction;
}

bool RuleMoneyKeyDown(QString& text, int& caret, bool pointKey) {
    const int point = static_cast<int>(text.indexOf(QLatin1Char('.')));
    if (point < 0) {
        if (!pointKey) return false;  // Delete is free while there is no point
        // A point may only leave two decimals behind it.
        if (text.size() - caret <= 2) {
            text.insert(caret, QLatin1Char('.'));
            ++caret;
        }
        return true;
    }
    if (pointKey) return true;  // one point only
    // Deleting an inner point would glue the decimals onto the whole part.
    const bool inner = point != 0 && point != text.size() - 1;
    return caret == point && inner;
}

bool RuleMoneyKeyAccept(const QString& text, int caret, int keyCode, int digitsBefore) {
    const bool digit = keyCode >= '0' && keyCode <= '9';
    if (!digit && keyCode != 8) return false;
    const int point = static_cast<int>(text.indexOf(QLatin1Char('.')));
    if (point < 0) return !digit || text.size() < digitsBefore;
    if (!digit) {
        const bool inner = point != 0 && point != text.size() - 1;
        return !(caret == point + 1 && inner);
    }
    if (caret <= point) return point < digitsBefore;
    return text.size() - point - 1 < 2;
}

QStringList ReadRuleHelp(const QByteArray& bytes) {
    QStringList help;
    for (int i = 0; i < kRuleHelpCount; ++i) help << QString();
    for (const QString& line : ReadTextLines(bytes)) {
        const QString head = line.left(2).trimmed();
        bool digits = !head.isEmpty();
        for (QChar c : head) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int index = digits ? head.toInt() : -1;
        if (index < 0 || index >= kRuleHelpCount) break;
        const int colon = static_cast<int>(line.indexOf(kFullColon));
        help[index] = colon < 0 ? line : line.mid(colon + 1);
    }
    return help;
}

// ------------------------------------------------------------ the window

frmRuleEditNew::frmRuleEditNew(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmRuleEditNew"));
    setWindowTitle(kCaption);
    for (int i = 0; i < kRuleHelpCount; ++i) strHelp << QString();
    buildControls();
}

void frmRuleEditNew::buildControls() {
    auto named = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        return w;
    };
    for (int i = 0; i < kRuleFieldCount; ++i) {
        txtField[i] = new QLineEdit(this);
        named(txtField[i], QStringLiteral("txtField%1").arg(i));
        if (kFields[i].maxLength > 0) txtField[i]->setMaxLength(kFields[i].maxLength);
        // The day and count columns are whole numbers of the database's
        // integer type: nine digits always fit, a tenth may not, and a save
        // refused for it would close the editor with what was entered.
        if (kFields[i].kind == Kind::Digits) txtField[i]->setMaxLength(kDigitsMax);
        if (kFields[i].kind == Kind::Digits || kFields[i].kind == Kind::Money)
            txtField[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const bool shown = kFields[i].kind == Kind::Text || kFields[i].kind == Kind::Digits ||
                           kFields[i].kind == Kind::Money;
        txtField[i]->setVisible(shown);
        txtField[i]->installEventFilter(this);
        // Pasted, dropped or entered by an input method, a value meets the
        // keys' rule too: "12.5" days or "-3" would otherwise be saved as
        // the number read from their first digits.
        if (kFields[i].kind == Kind::Digits)
            LIB_HoldToKeyRule(txtField[i], fieldName(kFields[i].label), LIB_DigitsKeyRule());
        else if (kFields[i].kind == Kind::Money)
            LIB_HoldToKeyRule(txtField[i], fieldName(kFields[i].label), moneyKeyRule(kFields[i].moneyDigits));
        connect(txtField[i], &QLineEdit::textChanged, this, [this] { cmdOK->setEnabled(true); });
        if (shown) {
            lblField[i] = new QLabel(QString::fromUtf8(kFields[i].label), this);
            named(lblField[i], QStringLiteral("lblField%1").arg(i));
            lblField[i]->setBuddy(txtField[i]);
        }
    }

    chkEnabled = new QCheckBox(QStringLiteral("使用标志"), this);
    named(chkEnabled, QStringLiteral("chkEnabled"));
    chkRead = new QCheckBox(QStringLiteral("复印外借规则"), this);
    named(chkRead, QStringLiteral("chkRead"));

    // Top: number and name with the two boxes beside them.
    auto* top = new QGridLayout;
    top->addWidget(lblField[0], 0, 0);
    top->addWidget(txtField[0], 0, 1);
    top->addWidget(chkEnabled, 0, 2);
    top->addWidget(lblField[1], 1, 0);
    top->addWidget(txtField[1], 1, 1);
    top->addWidget(chkRead, 1, 2);
    top->setColumnStretch(1, 1);

    auto frame = [&](QGroupBox*& box, const char* title, const char* name) {
        box = new QGroupBox(QString::fromUtf8(title), this);
        named(box, QString::fromLatin1(name));
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        return grid;
    };
    auto addField = [&](QGridLayout* grid, int i) {
        const int row = grid->rowCount();
        lblField[i]->setParent(grid->parentWidget());
        txtField[i]->setParent(grid->parentWidget());
        grid->addWidget(lblField[i], row, 0);
        grid->addWidget(txtField[i], row, 1);
    };
    // An option pair in a small frame of its own, so each pair is exclusive.
    auto optionPair = [&](QGridLayout* grid, QRadioButton** opt, const char* title, const char* frameName,
                          const char* name, const char* first, const char* second) {
        auto* box = new QGroupBox(QString::fromUtf8(title), grid->parentWidget());
        named(box, QString::fromLatin1(frameName));
        auto* row = new QHBoxLayout(box);
        opt[0] = new QRadioButton(QString::fromUtf8(first), box);
        opt[1] = new QRadioButton(QString::fromUtf8(second), box);
        for (int k = 0; k < 2; ++k) {
            named(opt[k], QStringLiteral("%1%2").arg(QLatin1String(name)).arg(k));
            row->addWidget(opt[k]);
            opt[k]->installEventFilter(this);
        }
        grid->addWidget(box, grid->rowCount(), 0, 1, 2);
    };
    auto checkRow = [&](QGridLayout* grid, QCheckBox*& box, const char* text, const char* name) {
        box = new QCheckBox(QString::fromUtf8(text), grid->parentWidget());
        named(box, QString::fromLatin1(name));
        grid->addWidget(box, grid->rowCount(), 0, 1, 2);
    };

    QGridLayout* base = frame(fraBase, "基  本", "fraBase");
    optionPair(base, optTimeUnit, "计时单位", "fraTimeUnit", "optTimeUnit", "以小时计", "以天计");
    for (int i : {3, 4, 5, 13, 30}) addField(base, i);

    QGridLayout* renew = frame(fraRenew, "续  借", "fraRenew");
    checkRow(renew, chkRenew, "允许续借", "chkRenew");
    for (int i : {8, 9, 10, 11}) addField(renew, i);
    optionPair(renew, optRenewDay, "续借起始日", "fraRenewDay", "optRenewDay", "续借日起", "期满日起");

    QGridLayout* notice = frame(fraNotice, "催  还", "fraNotice");
    for (int i : {14, 15, 17, 18, 19}) addField(notice, i);

    QGridLayout* fine = frame(fraFine, "过期罚款", "fraFine");
    for (int i : {16, 20, 21, 22, 23}) addField(fine, i);

    QGridLayout* preg = frame(fraPreg, "预  约", "fraPreg");
    checkRow(preg, chkPreg, "允许预约", "chkPreg");
    addField(preg, 12);

    QGridLayout* loss = frame(fraLoss, "遗失赔偿", "fraLoss");
    for (int i : {24, 25}) addField(loss, i);

    for (QCheckBox* box : {chkEnabled, chkRead, chkPreg, chkRenew}) box->installEventFilter(this);
    connect(chkRead, &QCheckBox::clicked, this, [this] { cmdOK->setEnabled(true); });

    auto* groups = new QGridLayout;
    groups->addWidget(fraBase, 0, 0);
    groups->addWidget(fraRenew, 0, 1);
    groups->addWidget(fraNotice, 1, 0);
    groups->addWidget(fraFine, 1, 1);
    groups->addWidget(fraPreg, 2, 0);
    groups->addWidget(fraLoss, 2, 1);

    // The help panel: a picture, the title and the text of the focused field.
    fraHelp = new QGroupBox(this);
    named(fraHelp, QStringLiteral("fraHelp"));
    imgHelp = new QLabel(fraHelp);
    named(imgHelp, QStringLiteral("imgHelp"));
    imgHelp->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    for (int k = 0; k < 2; ++k) {
        lblHelp[k] = new QLabel(fraHelp);
        named(lblHelp[k], QStringLiteral("lblHelp%1").arg(k));
        lblHelp[k]->setWordWrap(true);
        lblHelp[k]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QFont bold = lblHelp[0]->font();
    bold.setBold(true);
    lblHelp[0]->setFont(bold);
    auto* helpCol = new QVBoxLayout(fraHelp);
    helpCol->addWidget(imgHelp);
    helpCol->addWidget(lblHelp[0]);
    helpCol->addWidget(lblHelp[1], 1);
    fraHelp->setFixedWidth(190);

    cmdOK = new QPushButton(QStringLiteral("确认(&O)"), this);
    named(cmdOK, QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    named(cmdCancel, QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmRuleEditNew::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRuleEditNew::cmdCancel_Click);

    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addLayout(groups);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(fraHelp);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body);
    all->addLayout(buttons);

    // Tab order: down the top, then group by group, then the buttons.
    QList<QWidget*> order{txtField[0], chkEnabled, txtField[1], chkRead, optTimeUnit[0], optTimeUnit[1]};
    for (int i : {3, 4, 5, 13, 30}) order << txtField[i];
    order << chkRenew;
    for (int i : {8, 9, 10, 11}) order << txtField[i];
    order << optRenewDay[0] << optRenewDay[1];
    for (int i : {14, 15, 17, 18, 19, 16, 20, 21, 22, 23}) order << txtField[i];
    order << chkPreg << txtField[12] << txtField[24] << txtField[25] << cmdOK << cmdCancel;
    for (int k = 1; k < order.size(); ++k) setTabOrder(order[k - 1], order[k]);

    // The defaults of a new rule.
    optTimeUnit[1]->setChecked(true);
    optRenewDay[0]->setChecked(true);
    cmdOK->setEnabled(false);
}

void frmRuleEditNew::showEvent(QShowEvent* event) {
    // The caller sets the mode and the number before it shows the editor.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void frmRuleEditNew::setFieldText(int index, const QString& text) {
    // A text box's limit holds for typing; a stored value longer than that
    // (a copy-lending number "COPY" + seven digits, a name of a longer
    // column) must not be cut, or the save would write it back shortened.
    QLineEdit* box = txtField[index];
    if (box->maxLength() < text.size()) box->setMaxLength(static_cast<int>(text.size()));
    box->setText(text);
}

void frmRuleEditNew::Form_Load() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        switch (intDealType) {
            case kRuleModify:
                setWindowTitle(kCaption + QStringLiteral("- ") + QStringLiteral("修改"));
                intLoadRule(strRuleNo, true);
                txtField[0]->setEnabled(false);
                {
                    bool failed = false;
                    m_inUse = blnRuleInUse(strRuleNo, &failed);
                    if (failed) LIB_ShowDBError();
                }
                if (m_inUse) chkEnabled->setEnabled(false);
                if (txtField[0]->text().startsWith(QLatin1String("COPY"))) chkRead->setChecked(true);
                chkRead->setEnabled(false);
                break;
            case kRuleCopy:
                setWindowTitle(kCaption + QStringLiteral("- ") + QStringLiteral("复制"));
                intLoadRule(strRuleNo, false);
                break;
            default:
                setWindowTitle(kCaption + QStringLiteral("- ") + QStringLiteral("新增"));
                chkEnabled->setChecked(true);
                break;
        }
        cmdOK->setEnabled(false);
        subReadHelp();
        (txtField[0]->isEnabled() ? txtField[0] : txtField[1])->setFocus();
    } catch (const std::exception& e) {
        LIB_SetRunError(6000, QString::fromLocal8Bit(e.what()));
        LIB_ShowDBError();
    }
    QApplication::restoreOverrideCursor();
}

int frmRuleEditNew::intLoadRule(const QString& ruleNo, bool withKey) {
    SelectResult rule;
    g_strSql = ruleSelect(ruleNo);
    g_intRet = LIB_DB_SelectData(g_strSql, rule);
    if (g_intRet < 0) {
        LIB_ShowDBError();
        return -1;
    }
    if (rule.RecordCount() < 1) return 0;
    for (int i = 0; i < kRuleFieldCount; ++i) {
        const QString value = rule.text(i, 2);
        switch (i) {
            case 0:
            case 1:
                if (withKey) setFieldText(i, value);
                break;
            case kTimeUnit:
                optTimeUnit[value == QLatin1String("H") ? 0 : 1]->setChecked(true);
                break;
            case kPerg: chkPreg->setChecked(value == QLatin1String("1")); break;
            case kRenew: chkRenew->setChecked(value == QLatin1String("1")); break;
            case kRuleFlag: chkEnabled->setChecked(value == QLatin1String("1")); break;
            case kRenewCalc:
                optRenewDay[value == QLatin1String("0") ? 0 : 1]->setChecked(true);
                break;
            case 33:
            case 34:
            case 35: break;
            default:
                setFieldText(i, i >= kFstFinePrice && i <= kServFee ? RuleMoneyFormat(value) : value);
                break;
        }
    }
    return 0;
}

bool frmRuleEditNew::blnRuleInUse(const QString& ruleNo, bool* failed) {
    *failed = false;
    const QString quoted = LIB_SqlQuote(ruleNo);
    SelectResult found;
    g_strSql = QStringLiteral("select rule_comp.rule_no from rule_comp where rule_no = %1").arg(quoted);
    if (LIB_DB_SelectData(g_strSql, found) < 0) {
        *failed = true;
        return false;
    }
    if (found.RecordCount() > 0) return true;
    g_strSql = QStringLiteral("select lend_lst.rule_no_f from lend_lst where rule_no_f = %1").arg(quoted);
    if (LIB_DB_SelectData(g_strSql, found) < 0) {
        *failed = true;
        return false;
    }
    return found.RecordCount() > 0;
}

bool frmRuleEditNew::blnRuleExists(const QString& ruleNo, bool* failed) {
    *failed = false;
    SelectResult found;
    g_strSql = QStringLiteral("select circ_rule.rule_no from circ_rule where rule_no = %1").arg(LIB_SqlQuote(ruleNo));
    if (LIB_DB_SelectData(g_strSql, found) < 0) {
        *failed = true;
        return false;
    }
    return found.RecordCount() > 0;
}

QString frmRuleEditNew::strCallText() const {
    QStringList args;
    auto quoted = [&](const QString& v) { args << LIB_SqlQuote(v); };
    auto number = [&](int i) { args << RuleNumberArg(txtField[i]->text()); };
    quoted(txtField[0]->text());
    quoted(txtField[1]->text());
    quoted(optTimeUnit[0]->isChecked() ? QStringLiteral("H") : QStringLiteral("D"));
    for (int i = 3; i <= 5; ++i) number(i);
    quoted(chkPreg->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    quoted(chkRenew->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    for (int i = 8; i <= kServFee; ++i) number(i);
    for (int i = kFstNoticeNo; i <= kPregNoticeNo; ++i) quoted(txtField[i]->text());
    number(kKeepBookQty);
    quoted(optRenewDay[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    quoted(chkEnabled->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    quoted(LIB_GetSysValue(4).toString());
    return QStringLiteral("LT_circ_rule ") + args.join(QLatin1Char(','));
}

int frmRuleEditNew::intSaveRule() {
    // Without a number there is no call to run: the shared buffer would still
    // hold the last select, which must never be run as a procedure call.
    if (LIB_Trim(txtField[0]->text()).isEmpty()) {
        LIB_ShowMsg(QStringLiteral("ELT703"));
        return -1;
    }
    LIB_DB_BeginTrans();
    g_strSql = strCallText();
    g_intRet = LIB_DB_CallProc(g_strSql, 0);
    if (g_intRet == 0) g_intRet = LIB_DB_CommitTrans();
    if (g_intRet != 0) {
        // Rolled back before the box opens, so the rule's row is not held
        // locked while the worker reads the message.
        LIB_DB_Rollback();
        g_strErrMsgCode = QStringLiteral("ECM001");
        LIB_ShowDBError();
        return -1;
    }
    // The shared rule table is read again, so the desk and the fine
    // recomputation of this workstation use the rule as it was just saved.
    if (LoadCircRuleTable() < 0) {
        g_strErrMsgCode = QStringLiteral("ECM000");
        LIB_ShowDBError();
    }
    return 0;
}

void frmRuleEditNew::cmdOK_Click() {
    if (intDealType == kRuleNew || intDealType == kRuleCopy) {
        if (LIB_Trim(txtField[0]->text()).isEmpty()) {
            LIB_ShowMsg(QStringLiteral("ELT703"));
            return;
        }
        if (chkRead->isChecked() && !txtField[0]->text().startsWith(QLatin1String("COPY")))
            setFieldText(0, QStringLiteral("COPY") + RuleZeroFormat(txtField[0]->text(), 6));
        bool failed = false;
        const bool exists = blnRuleExists(txtField[0]->text(), &failed);
        if (failed) {
            // Unknown whether the number is taken: saving could overwrite
            // another rule, so the save stops here.
            LIB_ShowDBError();
            return;
        }
        if (exists) {
            LIB_ShowMsg(QStringLiteral("ELT700"));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (intSaveRule() == 0) {
            // Only a saved rule turns the editor to modifying it: the caller
            // reads these to learn the new rule's number.
            intDealType = kRuleModify;
            strRuleNo = txtField[0]->text();
            setWindowTitle(QStringLiteral("规则新增"));
        }
    } else {
        if (LIB_Trim(txtField[0]->text()).isEmpty()) {
            LIB_ShowMsg(QStringLiteral("ELT703"));
            return;
        }
        bool failed = false;
        const bool inUse = blnRuleInUse(txtField[0]->text(), &failed);
        if (failed) {
            // Unknown whether the rule is in use: switching it off could
            // strand the loans and assignments that name it.
            LIB_ShowDBError();
            return;
        }
        if (inUse && !chkEnabled->isChecked()) {
            LIB_ShowMsg(QStringLiteral("ELT702"));
            chkEnabled->setChecked(true);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        intSaveRule();
    }
    cmdOK->setEnabled(false);
    QApplication::restoreOverrideCursor();
    frmRuleEditNew* self = this;
    LIB_UnloadForm(self);
}

void frmRuleEditNew::cmdCancel_Click() {
    frmRuleEditNew* self = this;
    LIB_UnloadForm(self);
}

// ------------------------------------------------------------ help panel

void frmRuleEditNew::subReadHelp() {
    const QString path = ResolvePathIgnoringCase(LIB_ProgramFolder() + QStringLiteral("/cfg/sys/ruleedit.txt"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        strHelp = ReadRuleHelp(QByteArray());
        return;
    }
    strHelp = ReadRuleHelp(file.readAll());
}

void frmRuleEditNew::subShowHelp(int index) {
    if (lblHelp[0]->text().isEmpty()) {
        lblHelp[0]->setText(kGeneralTitle);
        lblHelp[1]->setText(kGeneralText);
        return;
    }
    const QString entry = index < strHelp.size() ? strHelp.at(index) : QString();
    if (!entry.isEmpty()) {
        const int colon = static_cast<int>(entry.indexOf(kFullColon));
        lblHelp[0]->setText(entry.left(colon + 1));
        lblHelp[1]->setText(entry.mid(colon + 1));
        return;
    }
    const QString label = lblField[index] ? lblField[index]->text() : QString();
    lblHelp[0]->setText(label);
    lblHelp[1]->setText(label.left(label.size() - 1));
}

// ------------------------------------------------------------ keys and focus

int frmRuleEditNew::fieldIndexOf(QObject* watched) const {
    for (int i = 0; i < kRuleFieldCount; ++i)
        if (txtField[i] == watched) return i;
    return -1;
}

void frmRuleEditNew::fieldLostFocus(int index) {
    QLineEdit* box = txtField[index];
    if (index == 0) {
        const QString formatted = RuleZeroFormat(box->text(), 10);
        if (formatted != box->text()) setFieldText(0, formatted);
    } else if (kFields[index].kind == Kind::Money) {
        const QString formatted = RuleMoneyFormat(box->text());
        if (formatted != box->text()) setFieldText(index, formatted);
    }
    lblHelp[1]->clear();
}

bool frmRuleEditNew::fieldKeyPress(int index, QKeyEvent* key) {
    QLineEdit* box = txtField[index];
    const Kind kind = kFields[index].kind;
    if (kind == Kind::Money && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Delete)) {
        QString text = box->text();
        int caret = box->cursorPosition();
        if (!RuleMoneyKeyDown(text, caret, key->key() == Qt::Key_Period)) return false;
        if (text != box->text()) {
            box->setText(text);
            box->setCursorPosition(caret);
        }
        return true;
    }
    const int code = LIB_KeyCodeOf(key);
    // Keys that type nothing (Tab, arrows, Home, Delete) are the box's own,
    // and Escape stays the dialog's.
    if (code == 0 || code == 27) return false;
    if (kind == Kind::Digits) return !((code >= '0' && code <= '9') || code == 8);
    if (kind == Kind::Money)
        return !RuleMoneyKeyAccept(box->text(), box->cursorPosition(), code, kFields[index].moneyDigits);
    return false;
}

bool frmRuleEditNew::eventFilter(QObject* watched, QEvent* event) {
    const int index = fieldIndexOf(watched);
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter moves on as Tab does in the fields, the three flag boxes
            // and the option buttons (in "复印外借规则" it stays the default
            // button's key).
            if (enter && watched != chkRead) {
                focusNextChild();
                return true;
            }
            if (index >= 0) return fieldKeyPress(index, key);
            break;
        }
        case QEvent::FocusIn: {
            // The focus coming back with the window (after a message box or
            // another window) is no move within the form: the field keeps
            // its help and a check box does not count as a change.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool windowSwitch = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
            if (index >= 0) {
                if (!(windowSwitch && index == m_focusField)) subShowHelp(index);
                m_focusField = index;
            } else if (!windowSwitch) {
                cmdOK->setEnabled(true);  // a check box or an option button
            }
            break;
        }
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (index >= 0 && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                fieldLostFocus(index);
            break;
        }
        default: break;
    }
    return QDialog::eventFilter(watched, event);
}
