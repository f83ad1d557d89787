/*
 * Turns the stored state codes of hold tables into display words and row backgrounds. Each table
 * is a fixed array of code, word and background kind. textOf and backOf search a table in order by
 * exact text match, so a code that is not listed shows as itself with an invalid colour. The
 * public functions only pick the table, plus one window-dependent word.
 */
#include "basHoldState.h"

namespace {

// Background kind of a state: None leaves the row as it is, while Served and Cancelled pick the
// two shared colours.
enum class Back { None, Served, Cancelled };

struct State {
    // Compared with the stored flag as exact Latin-1 text, so " 1" or "01" matches no entry.
    const char* code;
    // UTF-8 source text of the displayed word, converted on each lookup.
    const char* text;
    Back back;
};

template <size_t N>
const State* find(const State (&table)[N], const QString& flag) {
    // The first match wins; the codes within each table are distinct, so order does not matter.
    for (const State& s : table)
        if (flag == QLatin1String(s.code)) return &s;
    return nullptr;
}

template <size_t N>
QString textOf(const State (&table)[N], const QString& flag) {
    const State* s = find(table, flag);
    // An unknown code falls back to the flag itself: flag "9" in kRequest shows "9".
    return s ? QString::fromUtf8(s->text) : flag;
}

template <size_t N>
QColor backOf(const State (&table)[N], const QString& flag) {
    const State* s = find(table, flag);
    // An invalid QColor tells the caller to leave the background unchanged.
    if (!s || s->back == Back::None) return QColor();
    return s->back == Back::Served ? HoldServedColour() : HoldCancelledColour();
}

const State kRequest[] = {
    {"0", "申请中", Back::None},         {"1", "已划到", Back::Served},
    {"2", "取消", Back::Cancelled},      {"3", "自助取消", Back::Cancelled},
    {"4", "未找到取消", Back::Cancelled}, {"5", "直接外借取消", Back::Cancelled},
};

// Every arrival state is Back::None, and no colour function reads this table.
const State kArrival[] = {
    {"1", "划到", Back::None}, {"2", "交接", Back::None},     {"3", "借出", Back::None},
    {"4", "还回", Back::None}, {"5", "回库", Back::None},     {"6", "还书划到", Back::None},
    {"7", "超期删除", Back::None}, {"8", "异馆直接还回", Back::None},
};

// Code "4" is absent here, so a reservation in that state shows its raw code.
const State kReservation[] = {
    {"0", "申请中", Back::None},    {"1", "已到书", Back::Served},       {"2", "取消", Back::Cancelled},
    {"3", "自助取消", Back::Cancelled}, {"5", "直接外借取消", Back::Cancelled},
};

const State kPregArrival[] = {
    {"0", "待借", Back::None},
    {"1", "已借出", Back::Served},
    {"2", "已取消", Back::Cancelled},
};

}  // namespace

QColor HoldExpiredColour() { return QColor(255, 0, 0); }
QColor HoldServedColour() { return QColor(166, 202, 240); }
QColor HoldCancelledColour() { return QColor(255, 251, 240); }

QString HoldRequestStateText(const QString& flag) { return textOf(kRequest, flag); }
QColor HoldRequestStateBack(const QString& flag) { return backOf(kRequest, flag); }

QString HoldArrivalStateText(const QString& flag, HoldWindow window) {
    // Checked before the table lookup so that only state 8 in the book window gets its own word.
    if (window == HoldWindow::Book && flag == QLatin1String("8")) return QStringLiteral("异馆直接还书");
    return textOf(kArrival, flag);
}

QString HoldReservationStateText(const QString& flag) { return textOf(kReservation, flag); }
QColor HoldReservationStateBack(const QString& flag) { return backOf(kReservation, flag); }

QString HoldPregArrivalStateText(const QString& flag) { return textOf(kPregArrival, flag); }
QColor HoldPregArrivalStateBack(const QString& flag) { return backOf(kPregArrival, flag); }

// Only the exact text "1" means in transport.
QString HoldTransportText(const QString& takeFlag) {
    return takeFlag == QLatin1String("1") ? QStringLiteral("运送中") : QStringLiteral("已到馆");
}

// Plain text comparison orders these dates correctly because both are zero-padded and year first;
// an empty end date compares less than any date.
bool HoldExpired(const QString& endDate, const QString& today) { return endDate < today; }
