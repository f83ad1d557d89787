#pragma once
// The widest of many one-line texts in a font, as a column that keeps its
// texts whole needs it, without laying out every text: a list of a hundred
// thousand rows would spend seconds in the font's layout.
//
// Each text's width is first estimated from its characters: the advance of
// each (looked up in the font once per character) and, between two ASCII
// characters, the kerning of that pair (looked up once per pair). Between
// characters outside ASCII (ideographs, their punctuation, a Latin letter
// beside an ideograph) the estimate allows a pixel either way for each such
// pair instead of looking it up. Only the texts whose estimate can still
// reach the widest are laid out, widest first, until no text left can be
// wider than the widest laid out: the result is the laid-out width of the
// widest text, exactly as QFontMetrics::horizontalAdvance gives it.
//
// Texts the estimate cannot follow (line breaks, tabs and other controls,
// characters outside the basic plane, combining marks) are laid out as they
// are. The widest texts estimated are kept by where their characters are:
// the texts must stay alive and unchanged until widest() has been asked.
#include <QFont>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "SideBySide.h"

class FontAdvances;

class WidestText {
public:
    explicit WidestText(const QFont& font);
    ~WidestText();
    WidestText(const WidestText&) = delete;
    WidestText& operator=(const WidestText&) = delete;
    WidestText(WidestText&&) noexcept;

    // Texts needing this many pixels or more are all alike to the caller
    // (a column kept no wider): once one is seen, later texts are skipped
    // and widest() is at least the cap, not the exact widest. 0: no cap.
    void setCap(int pixels) { m_cap64 = static_cast<qint64>(pixels) * 64; }
    // Whether the cap has been reached: nothing added matters any more.
    bool capped() const { return m_cap64 > 0 && (m_bestLower >= m_cap64 || m_widestLaidOut * 64 >= m_cap64); }

    void add(QStringView text);
    void add(const QString& text) { add(QStringView(text)); }

    // For measuring on several threads at once (see MeasureSideBySide): a
    // measure in the same font (and cap) that shares what the font has
    // been asked, made on the thread the font was made on. addKnown() may
    // run on any thread while no thread adds with add(): it only reads what
    // the font has told so far and answers false, adding nothing, for a
    // text that needs more (to be added with add() afterwards); the same
    // text again (the same string, as a list repeats it) then answers true,
    // so that it is left for later once.
    WidestText alike() const;
    bool addKnown(QStringView text);
    // Each run of a text that a wrapped line keeps whole (split at blanks
    // and around ideographs, see BreaksLineAt) added as a text of its own;
    // addKnownRuns as addKnown (false: add the text with addRuns after).
    void addRuns(QStringView text) { takeRuns(text, true); }
    bool addKnownRuns(QStringView text) { return takeRuns(text, false); }
    // The numbers 1..last as texts (a long list's line numbers), without a
    // text made for each: the number the font makes widest is found from
    // the advances and kerning of its digits, and added (the measure keeps
    // its text). For the thread the font was made on, as add().
    void addNumbers(int last);
    // Takes what other (same font) has seen; other starts afresh.
    void merge(WidestText& other);
    // Pixels the widest text added needs (0 when none); then starts afresh.
    int widest();
    // How many texts were laid out (for tests: few of many).
    int laidOut() const { return m_laidOut; }

private:
    explicit WidestText(std::shared_ptr<FontAdvances> font);
    bool take(QStringView text, bool lookUp);
    bool takeRuns(QStringView text, bool lookUp);
    void takeEstimate(QStringView text, qint64 estimate, qint64 loose);

    struct Candidate {
        qint64 upper;  // 64ths of a pixel
        QStringView text;
    };
    std::shared_ptr<FontAdvances> m_font;
    std::vector<Candidate> m_candidates;
    qint64 m_bestLower = -1;  // the largest lower bound of a text seen
    qint64 m_bestExact = -1;  // the largest estimate of a text estimated exactly
    int m_widestLaidOut = 0;  // pixels, of texts laid out as they are
    int m_laidOut = 0;
    qint64 m_cap64 = 0;
    // Texts made by the measure itself (addNumbers), kept while it may lay
    // them out.
    std::vector<QString> m_made;
    // The texts added last, by where they are (a list repeats a text row
    // after row, or a few rows apart): not estimated again.
    struct Seen {
        const QChar* data = nullptr;
        qsizetype size = -1;
    };
    static constexpr int kSeenSlots = 64;
    Seen m_seen[kSeenSlots];
};

// The number among 1..last whose width is largest, a number's width being
// the advance of its first digit (first[d]) and the advance of each digit
// after the one before it (after[prev][next], kerning included): the
// widest of a long list's line numbers, found from its digits without the
// numbers. Empty when last < 1.
QString WidestNumberByAdvances(int last, const qint64 (&first)[10], const qint64 (&after)[10][10]);

// Whether a wrapped line may break at c: blanks and ideographs.
inline bool BreaksLineAt(char16_t u) {
    // Most cells are codes, numbers and dates: ASCII is told apart at once,
    // and the common ideographs.
    if (u < 0x80) return u == u' ' || (u >= u'\t' && u <= u'\r');
    if (u >= 0x4E00 && u <= 0x9FA5) return true;
    const QChar c(u);
    return c.isSpace() || c.script() == QChar::Script_Han || c.decompositionTag() == QChar::Wide;
}

// Measures the texts of rows [0, count) into the measures `into`, the rows
// split into ranges that run side by side on the machine's cores: a list of
// a hundred thousand rows is measured in a fraction of the time one thread
// takes. visit(row, add) calls add(k, text) for each text of the row that
// measure k takes; it runs on several threads at once, so it must only read
// (the texts must stay alive and unchanged until the widths are asked).
// The first rows are measured on the calling thread, so the font knows the
// characters the list uses; a text with anything new to the font is
// measured there afterwards. weight: the work of a row, in texts.
// With runs, each text's unbreakable runs are measured (addRuns) instead.
template <class Visit>
void MeasureSideBySide(const std::vector<WidestText*>& into, int count, qint64 weight, Visit&& visit,
                       bool runs = false) {
    constexpr int kFirstRows = 1000;
    // Texts a range measures at least: more than starting its thread costs.
    constexpr qint64 kMeasuredPerRange = 20000;
    const int first = std::min(count, kFirstRows);
    for (int row = 0; row < first; ++row)
        visit(row, [&into, runs](int k, QStringView text) {
            WidestText& w = *into[static_cast<std::size_t>(k)];
            if (runs) w.addRuns(text);
            else w.add(text);
        });
    if (first == count) return;
    struct Range {
        std::vector<WidestText> measures;
        // Texts left for the calling thread, each once (see addKnown).
        std::vector<std::pair<int, QStringView>> later;
    };
    std::mutex lock;
    std::vector<Range> ranges;
    ForRangesSideBySide(count - first, weight, [&](int from, int to) {
        Range range;
        {
            // alike() shares the font's tables: made one at a time.
            const std::lock_guard<std::mutex> hold(lock);
            range.measures.reserve(into.size());
            for (WidestText* w : into) range.measures.push_back(w->alike());
        }
        for (int row = first + from; row < first + to; ++row)
            visit(row, [&range, runs](int k, QStringView text) {
                WidestText& w = range.measures[static_cast<std::size_t>(k)];
                if (!(runs ? w.addKnownRuns(text) : w.addKnown(text))) range.later.emplace_back(k, text);
            });
        const std::lock_guard<std::mutex> hold(lock);
        ranges.push_back(std::move(range));
    }, kMeasuredPerRange);
    for (Range& range : ranges) {
        for (std::size_t k = 0; k < into.size(); ++k) into[k]->merge(range.measures[k]);
        for (const auto& [k, text] : range.later) {
            WidestText& w = *into[static_cast<std::size_t>(k)];
            if (runs) w.addRuns(text);
            else w.add(text);
        }
    }
}
