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

#include <memory>
#include <vector>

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
    // Pixels the widest text added needs (0 when none); then starts afresh.
    int widest();
    // How many texts were laid out (for tests: few of many).
    int laidOut() const { return m_laidOut; }

private:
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
    // The texts added last, by where they are (a list repeats a text row
    // after row, or a few rows apart): not estimated again.
    struct Seen {
        const QChar* data = nullptr;
        qsizetype size = -1;
    };
    static constexpr int kSeenSlots = 64;
    Seen m_seen[kSeenSlots];
};
