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
    // way; false when the text must be laid out as it is.
    bool estimate(QStringView text, qint64& estimate, qint64& loose);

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
    int layOut(QStringView text) const { return m_exact.horizontalAdvance(text.toString()); }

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
            if (!estimate(sample, guess, loose) || std::abs(guess - width(sample)) > loose) {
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

namespace {

// The pixels a width in 64ths of a pixel is laid out as.
int pixels(qint64 w64) { return static_cast<int>((w64 + 32) >> 6); }

}  // namespace

WidestText::WidestText(const QFont& font) : m_font(FontAdvances::of(font)) {}
WidestText::~WidestText() = default;
WidestText::WidestText(WidestText&&) noexcept = default;

bool FontAdvances::estimate(QStringView text, qint64& estimate, qint64& loose) {
    estimate = 0;
    loose = 0;
    if (text.isEmpty()) return true;
    // Most cells are codes, numbers and dates: ASCII alone, each character
    // taken with its kerning to the one before in one look-up.
    {
        const char16_t* c = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* end = c + text.size();
        char16_t previous = *c;
        if (previous >= 0x20 && previous < 0x7F) {
            if (m_kind[previous] == Unknown) lookUp(previous);
            qint64 sum = m_advance[previous];
            for (++c; c < end; ++c) {
                const char16_t next = *c;
                if (next < 0x20 || next >= 0x7F) break;
                qint32& after = m_asciiAfter[previous * 128 + next];
                if (after == kUnknownKerning) {
                    if (m_kind[next] == Unknown) lookUp(next);
                    after = m_advance[next] + kerning(previous, next);
                }
                sum += after;
                previous = next;
            }
            if (c == end) {
                estimate = sum;
                return true;
            }
        }
    }
    qint64 asciiKerned = 0;  // the ASCII pairs' kerning, either way
    bool beyondAscii = false;
    Kind previousKind = Unknown;
    char16_t previous = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const Kind k = kind(c);
        if (k == LayOut) return false;
        estimate += m_advance[c];
        if (k != Ascii) {
            beyondAscii = true;
            loose += m_spread[c];
        }
        if (previousKind != Unknown) {
            if (k == Ascii && previousKind == Ascii) {
                const qint32 kern = kerning(previous, c);
                estimate += kern;
                asciiKerned += std::abs(kern);
            } else if ((k == Ideograph || k == Ascii) && (previousKind == Ideograph || previousKind == Ascii)) {
                // not kerned (see checkIdeographs)
            } else {
                const qint32 kern = kerning(previous, c);
                estimate += kern;
                // A neutral character takes the font of its neighbours,
                // which may not kern it as the pair alone was.
                if (k == Neutral || previousKind == Neutral) loose += std::abs(kern);
            }
        }
        previous = c;
        previousKind = k;
    }
    // Beside other scripts an ASCII pair may fall into two runs of the
    // layout, which are not kerned to each other.
    if (beyondAscii) loose += asciiKerned;
    return true;
}

void WidestText::add(QStringView text) {
    if (text.isEmpty() || capped()) return;
    const auto at = reinterpret_cast<quintptr>(text.constData());
    Seen& seen = m_seen[(at >> 4 ^ at >> 10) % kSeenSlots];
    if (seen.data == text.constData() && seen.size == text.size()) return;
    seen = {text.constData(), text.size()};
    FontAdvances& font = *m_font;
    qint64 estimate = 0;
    qint64 loose = 0;
    if (!font.estimate(text, estimate, loose)) {
        // Laid out as it stands (a text of many lines, line by line).
        for (QStringView line : text.split(u'\n'))
            m_widestLaidOut = std::max(m_widestLaidOut, font.layOut(line));
        ++m_laidOut;
        return;
    }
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
    m_bestLower = m_bestExact = -1;
    m_widestLaidOut = 0;
    std::fill(std::begin(m_seen), std::end(m_seen), Seen());
    return widest;
}
