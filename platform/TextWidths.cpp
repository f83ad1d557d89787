#include "TextWidths.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdint>

// A font's advances in 64ths of a pixel (the fixed point the layout sums
// glyph advances in), by character, and the kerning of pairs; looked up on
// first use and kept for the font while the program runs.
class FontAdvances {
public:
    explicit FontAdvances(const QFont& font) : m_metrics(font), m_exact(font) { m_ideographsPlain = checkIdeographs(); }

    // A text's estimate in 64ths of a pixel and what it may be off either
    // way. Looking up what the font has not been asked yet is for the thread
    // the font was made on; the other threads only read what is known
    // (kLookUp false) and answer NotKnown where that is not enough.
    enum Estimate { Estimated, MustLayOut, NotKnown };
    template <bool kLookUp>
    Estimate estimate(QStringView text, qint64& estimate, qint64& loose);

    // What kind of character, for the estimate.
    enum Kind : quint8 {
        Unknown,
        Ascii,
        // Ideographs: of one width each, never kerned to one another nor to
        // ASCII (checked for the font, see checkIdeographs).
        Ideograph,
        // Punctuation and symbols outside ASCII, laid out in the font of the
        // text around them: where the grid's font lacks one, the fallback
        // chosen for ideographs may not be the one chosen for Latin.
        Neutral,
        Letter,  // other letters of scripts laid out letter by letter
        LayOut,  // laid out only in its text (see WidestText)
    };

    Kind kind(char16_t c) {
        if (m_kind[c] == Unknown) lookUp(c);
        return static_cast<Kind>(m_kind[c]);
    }
    // The least advance of a character (its kind known); spread() what it
    // may take beyond.
    qint32 advance(char16_t c) const { return m_advance[c]; }
    qint32 spread(char16_t c) const { return m_spread[c]; }
    bool ideographsPlain() const { return m_ideographsPlain; }

    // The kerning of a pair side by side: what the pair laid out takes
    // beyond the advances of both (kinds known).
    qint32 kerning(char16_t a, char16_t b) {
        if (a < 128 && b < 128) {
            qint32& k = m_asciiKerning[a * 128 + b];
            if (k == kUnknownKerning) k = measureKerning(a, b);
            return k;
        }
        const quint32 key = (static_cast<quint32>(a) << 16) | b;
        auto at = m_kerning.constFind(key);
        if (at == m_kerning.cend()) at = m_kerning.insert(key, measureKerning(a, b));
        return *at;
    }
    // A run of ASCII from at (from lowest to the last printable character),
    // up to end or the first character that is not: its estimate (exact:
    // ASCII pairs are kerned as looked up) and where it stops; false when
    // something was not looked up yet and mayLookUp is false.
    bool asciiRun(const char16_t*& at, const char16_t* end, char16_t lowest, qint64& sum, bool mayLookUp) {
        char16_t previous = *at;
        if (m_kind[previous] == Unknown) {
            if (!mayLookUp) return false;
            lookUp(previous);
        }
        sum = m_advance[previous];
        for (++at; at < end; ++at) {
            const char16_t next = *at;
            if (next < lowest || next >= 0x7F) break;
            qint32 after = m_asciiAfter[previous * 128 + next];
            if (after == kUnknownKerning) {
                if (!mayLookUp) return false;
                if (m_kind[next] == Unknown) lookUp(next);
                after = m_asciiAfter[previous * 128 + next] = m_advance[next] + kerning(previous, next);
            }
            sum += after;
            previous = next;
        }
        return true;
    }

    // The kerning of a pair already looked up; false when it was not.
    bool knownKerning(char16_t a, char16_t b, qint32& k) const {
        if (a < 128 && b < 128) {
            k = m_asciiKerning[a * 128 + b];
            return k != kUnknownKerning;
        }
        const auto at = m_kerning.constFind((static_cast<quint32>(a) << 16) | b);
        if (at == m_kerning.cend()) return false;
        k = *at;
        return true;
    }
    int layOut(QStringView text) const { return m_exact.horizontalAdvance(text.toString()); }

    // The number among 1..last whose estimate is widest (ASCII digits are
    // estimated exactly, see estimate()).
    QString widestNumber(int last) {
        qint64 first[10];
        qint64 after[10][10];
        for (int a = 0; a < 10; ++a) {
            kind(char16_t(u'0' + a));
            first[a] = m_advance[u'0' + a];
        }
        for (int a = 0; a < 10; ++a)
            for (int b = 0; b < 10; ++b)
                after[a][b] = m_advance[u'0' + b] + kerning(char16_t(u'0' + a), char16_t(u'0' + b));
        return WidestNumberByAdvances(last, first, after);
    }

    static std::shared_ptr<FontAdvances> of(const QFont& font) {
        static QHash<QString, std::shared_ptr<FontAdvances>> fonts;
        std::shared_ptr<FontAdvances>& f = fonts[font.key()];
        if (!f) f = std::make_shared<FontAdvances>(font);
        return f;
    }

private:
    static constexpr qint32 kUnknownKerning = INT32_MIN;
    static qint32 to64(qreal px) { return static_cast<qint32>(std::lround(px * 64)); }
    qint32 width(const QString& s) const { return to64(m_metrics.horizontalAdvance(s)); }
    // Taken against the advances the estimate adds: a text of the pair
    // alone is estimated as it is laid out.
    qint32 measureKerning(char16_t a, char16_t b) {
        kind(a);
        kind(b);
        const QChar pair[2] = {QChar(a), QChar(b)};
        return width(QString(pair, 2)) - m_advance[a] - m_advance[b];
    }

    void lookUp(char16_t c) {
        const QChar ch(c);
        quint8& kind = m_kind[c];
        if (c < 0x20 || c == 0x7F || ch.isSurrogate()) {
            kind = LayOut;
            return;
        }
        if (c < 128) {
            kind = Ascii;
            m_advance[c] = to64(m_metrics.horizontalAdvance(ch));
            return;
        }
        switch (ch.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            kind = LayOut;
            return;
        default:
            break;
        }
        switch (ch.script()) {
        case QChar::Script_Han:
            kind = m_ideographsPlain ? Ideograph : LayOut;
            m_advance[c] = to64(m_metrics.horizontalAdvance(ch));
            return;
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            kind = Letter;
            m_advance[c] = to64(m_metrics.horizontalAdvance(ch));
            return;
        case QChar::Script_Common:
        case QChar::Script_Inherited: {
            qint32 least = to64(m_metrics.horizontalAdvance(ch));
            qint32 most = least;
            for (const QChar before : {QChar(u'a'), QChar(u'\u6C49')}) {
                const QChar pair[2] = {before, ch};
                const qint32 w = width(QString(pair, 2)) - width(QString(before));
                least = std::min(least, w);
                most = std::max(most, w);
            }
            kind = Neutral;
            m_advance[c] = std::max(0, least);
            m_spread[c] = most - m_advance[c];
            return;
        }
        default:
            // Scripts shaped in context (Arabic, the Indic scripts, ...), and
            // kana and hangul, after which digits and punctuation take the
            // font of the kana.
            kind = LayOut;
            return;
        }
    }

    // Whether the font (with its fallbacks) lays out ideographs side by
    // side and beside ASCII at their own advances, as CJK fonts do (they do
    // not kern ideographs); else texts with ideographs are laid out as they
    // are.
    bool checkIdeographs() {
        m_ideographsPlain = true;
        const QString samples[] = {
            QStringLiteral("\u4E66\u540D\u4E00\u4E8C"),         QStringLiteral("\u4E66A\u540DT\u4E00V"),
            QStringLiteral("a\u4E66y\u540D1\u4E00.\u4E8C/"),     QStringLiteral("\u4E66 12.50/AV-Ta \u540D"),
            QStringLiteral("TP312.8/\u4E66\u540D(2026)\u7B2C3\u518C"),
        };
        for (const QString& sample : samples) {
            qint64 guess = 0;
            qint64 loose = 0;
            if (estimate<true>(sample, guess, loose) != Estimated || std::abs(guess - width(sample)) > loose) {
                m_ideographsPlain = false;
                std::fill(m_kind.begin(), m_kind.end(), Unknown);
                return false;
            }
        }
        return true;
    }

    QFontMetricsF m_metrics;
    QFontMetrics m_exact;
    bool m_ideographsPlain = true;
    std::vector<quint8> m_kind = std::vector<quint8>(0x10000, Unknown);
    std::vector<qint32> m_advance = std::vector<qint32>(0x10000, 0);
    std::vector<qint32> m_spread = std::vector<qint32>(0x10000, 0);
    std::vector<qint32> m_asciiKerning = std::vector<qint32>(128 * 128, kUnknownKerning);
    // An ASCII character's advance with its kerning to the one before.
    std::vector<qint32> m_asciiAfter = std::vector<qint32>(128 * 128, kUnknownKerning);
    QHash<quint32, qint32> m_kerning;
};

QString WidestNumberByAdvances(int last, const qint64 (&first)[10], const qint64 (&after)[10][10]) {
    if (last < 1) return QString();
    // Each length of number is gone over digit by digit, keeping for each
    // last digit the widest way to it; for the length of `last`, the ways
    // whose digits are those of `last` so far apart (they may not go above
    // its next digit).
    const QByteArray top = QByteArray::number(last);
    struct Way {
        qint64 width = -1;  // -1: none
        QByteArray digits;
    };
    const auto offer = [](Way& way, qint64 width, const QByteArray& digits) {
        if (way.width < 0 || width > way.width) way = {width, digits};
    };
    Way best;
    for (qsizetype length = 1; length <= top.size(); ++length) {
        const bool bounded = length == top.size();
        Way ways[10][2];  // [last digit][the digits so far those of `last`]
        for (int d = 1; d < 10; ++d) {
            if (bounded && d > top[0] - '0') continue;
            offer(ways[d][bounded && d == top[0] - '0' ? 1 : 0], first[d], QByteArray(1, char('0' + d)));
        }
        for (qsizetype at = 1; at < length; ++at) {
            Way next[10][2];
            for (int d = 0; d < 10; ++d)
                for (int tight = 0; tight < 2; ++tight) {
                    const Way& way = ways[d][tight];
                    if (way.width < 0) continue;
                    const int most = tight ? top[at] - '0' : 9;
                    for (int e = 0; e <= most; ++e)
                        offer(next[e][tight && e == most ? 1 : 0], way.width + after[d][e], way.digits + char('0' + e));
                }
            for (int d = 0; d < 10; ++d)
                for (int tight = 0; tight < 2; ++tight) ways[d][tight] = std::move(next[d][tight]);
        }
        for (const auto& byDigit : ways)
            for (const Way& way : byDigit)
                if (way.width >= 0 && (best.width < 0 || way.width > best.width)) best = way;
    }
    return QString::fromLatin1(best.digits);
}

namespace {

// The pixels a width in 64ths of a pixel is laid out as.
int pixels(qint64 w64) { return static_cast<int>((w64 + 32) >> 6); }

}  // namespace

WidestText::WidestText(const QFont& font) : m_font(FontAdvances::of(font)) {}
WidestText::~WidestText() = default;
WidestText::WidestText(WidestText&&) noexcept = default;

template <bool kLookUp>
FontAdvances::Estimate FontAdvances::estimate(QStringView text, qint64& estimate, qint64& loose) {
    estimate = 0;
    loose = 0;
    if (text.isEmpty()) return Estimated;
    // Most cells are codes, numbers and dates: ASCII alone, each character
    // taken with its kerning to the one before in one look-up.
    {
        const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* end = c + text.size();
        if (*c >= 0x20 && *c < 0x7F) {
            qint64 sum = 0;
            if (!asciiRun(c, end, u' ', sum, kLookUp)) return NotKnown;
            if (c == end) {
                estimate = sum;
                return Estimated;
            }
        }
    }
    qint64 asciiKerned = 0;  // the ASCII pairs' kerning, either way
    bool beyondAscii = false;
    Kind previousKind = Unknown;
    char16_t previous = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        Kind k;
        if (kLookUp) {
            k = kind(c);
        } else {
            k = static_cast<Kind>(m_kind[c]);
            if (k == Unknown) return NotKnown;
        }
        if (k == LayOut) return MustLayOut;
        estimate += m_advance[c];
        if (k != Ascii) {
            beyondAscii = true;
            loose += m_spread[c];
        }
        if (previousKind != Unknown) {
            const bool bothAscii = k == Ascii && previousKind == Ascii;
            const bool plainPair =
                (k == Ideograph || k == Ascii) && (previousKind == Ideograph || previousKind == Ascii);
            if (bothAscii || !plainPair) {
                qint32 kern = 0;
                if (kLookUp) kern = kerning(previous, c);
                else if (!knownKerning(previous, c, kern)) return NotKnown;
                estimate += kern;
                if (bothAscii) asciiKerned += std::abs(kern);
                // A neutral character takes the font of its neighbours,
                // which may not kern it as the pair alone was.
                else if (k == Neutral || previousKind == Neutral) loose += std::abs(kern);
            }
            // Ideographs beside each other or ASCII are not kerned (see
            // checkIdeographs).
        }
        previous = c;
        previousKind = k;
    }
    // Beside other scripts an ASCII pair may fall into two runs of the
    // layout, which are not kerned to each other.
    if (beyondAscii) loose += asciiKerned;
    return Estimated;
}

WidestText WidestText::alike() const {
    WidestText w(m_font);
    w.m_cap64 = m_cap64;
    return w;
}

WidestText::WidestText(std::shared_ptr<FontAdvances> font) : m_font(std::move(font)) {}

void WidestText::add(QStringView text) { take(text, true); }

bool WidestText::addKnown(QStringView text) { return take(text, false); }

bool WidestText::take(QStringView text, bool lookUp) {
    if (text.isEmpty() || capped()) return true;
    const auto at = reinterpret_cast<quintptr>(text.constData());
    Seen& seen = m_seen[(at >> 4 ^ at >> 10) % kSeenSlots];
    if (seen.data == text.constData() && seen.size == text.size()) return true;
    FontAdvances& font = *m_font;
    qint64 estimate = 0;
    qint64 loose = 0;
    const FontAdvances::Estimate e =
        lookUp ? font.estimate<true>(text, estimate, loose) : font.estimate<false>(text, estimate, loose);
    if (e == FontAdvances::NotKnown || (e == FontAdvances::MustLayOut && !lookUp)) {
        // Left for the caller to add (see addKnown): the same text again is
        // not left a second time.
        seen = {text.constData(), text.size()};
        return false;
    }
    if (e == FontAdvances::MustLayOut) {
        seen = {text.constData(), text.size()};
        // Laid out as it stands (a text of many lines, line by line).
        for (QStringView line : text.split(u'\n'))
            m_widestLaidOut = std::max(m_widestLaidOut, font.layOut(line));
        ++m_laidOut;
        return true;
    }
    seen = {text.constData(), text.size()};
    takeEstimate(text, estimate, loose);
    return true;
}

void WidestText::takeEstimate(QStringView text, qint64 estimate, qint64 loose) {
    const qint64 lower = estimate - loose;
    const qint64 upper = estimate + loose;
    if (upper < m_bestLower) return;  // narrower than a text already seen
    if (loose == 0) {
        // Estimated exactly: an exact text no wider than one kept adds nothing.
        if (estimate <= m_bestExact) return;
        m_bestExact = estimate;
    }
    m_bestLower = std::max(m_bestLower, lower);
    m_candidates.push_back({upper, text});
}

bool WidestText::takeRuns(QStringView text, bool lookUp) {
    if (text.isEmpty() || capped()) return true;
    const auto at = reinterpret_cast<quintptr>(text.constData());
    Seen& seen = m_seen[(at >> 4 ^ at >> 10) % kSeenSlots];
    if (seen.data == text.constData() && seen.size == text.size()) return true;
    // The text is walked once: a run of printable ASCII (codes, numbers,
    // dates) is estimated as it is passed; any other run is taken as a text
    // of its own.
    FontAdvances& font = *m_font;
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    const char16_t* p = begin;
    while (p < end) {
        if (BreaksLineAt(*p)) {
            ++p;
            // Ideographs come in runs (a title, a remark): passed over at once.
            while (p < end && *p >= 0x4E00 && *p <= 0x9FA5) ++p;
            continue;
        }
        const char16_t* start = p;
        if (*p >= 0x21 && *p < 0x7F) {
            qint64 sum = 0;
            if (!font.asciiRun(p, end, u'!', sum, lookUp)) {
                seen = {text.constData(), text.size()};  // left for the caller, once
                return false;
            }
            if (p == end || BreaksLineAt(*p)) {
                takeEstimate(QStringView(start, p - start), sum, 0);
                continue;
            }
        }
        while (p < end && !BreaksLineAt(*p)) ++p;
        if (!take(QStringView(start, p - start), lookUp)) {
            seen = {text.constData(), text.size()};  // left for the caller, once
            return false;
        }
    }
    seen = {text.constData(), text.size()};
    return true;
}

void WidestText::addNumbers(int last) {
    if (last < 1 || capped()) return;
    m_made.push_back(m_font->widestNumber(last));
    // The text's characters stay where they are while the vector grows.
    take(m_made.back(), true);
}

void WidestText::merge(WidestText& other) {
    Q_ASSERT(other.m_font == m_font);
    for (const Candidate& c : other.m_candidates)
        if (c.upper >= m_bestLower) m_candidates.push_back(c);
    m_bestLower = std::max(m_bestLower, other.m_bestLower);
    m_bestExact = std::max(m_bestExact, other.m_bestExact);
    m_widestLaidOut = std::max(m_widestLaidOut, other.m_widestLaidOut);
    m_laidOut += other.m_laidOut;
    for (QString& made : other.m_made) m_made.push_back(std::move(made));
    other.m_made.clear();
    other.m_candidates.clear();
    other.m_bestLower = other.m_bestExact = -1;
    other.m_widestLaidOut = 0;
}

int WidestText::widest() {
    int widest = m_widestLaidOut;
    if (capped()) {
        // At least the cap: a text at least this wide was seen.
        widest = std::max(widest, pixels(m_bestLower));
        m_candidates.clear();
    }
    // The candidates that can still reach the widest, widest first; laid out
    // until none left can be wider than the widest laid out.
    std::vector<Candidate> left;
    left.reserve(m_candidates.size());
    for (const Candidate& c : m_candidates)
        if (c.upper >= m_bestLower) left.push_back(c);
    std::sort(left.begin(), left.end(), [](const Candidate& a, const Candidate& b) { return a.upper > b.upper; });
    QSet<QStringView> laidOut;  // a text repeated in rows of its own is laid out once
    for (const Candidate& c : left) {
        if (pixels(c.upper) <= widest) break;
        if (left.size() > 1 && laidOut.contains(c.text)) continue;
        widest = std::max(widest, m_font->layOut(c.text));
        if (left.size() > 1) laidOut.insert(c.text);
        ++m_laidOut;
    }
    m_candidates.clear();
    m_made.clear();
    m_bestLower = m_bestExact = -1;
    m_widestLaidOut = 0;
    std::fill(std::begin(m_seen), std::end(m_seen), Seen());
    return widest;
}
