#include "PagePrinter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "GridCaptions.h"
#include "LibMsg.h"
#include "PrintRun.h"
#include "PrintedPdf.h"
#include "PlatformGrid.h"
#include "units.h"

namespace {

// Cell padding on paper (left and right, top and bottom), and the height of
// one text line of a font.
constexpr int kCellPad = 36;
constexpr int kCellPadV = 30;
// The least type a printed list is made smaller to, 7 pt: there texts break
// further rather than the type get smaller or a Chinese column get fewer
// than two characters a line.
constexpr int kLeastType = 7 * 20;

int lineHeight(const QFont& twipsFont) { return static_cast<int>(std::ceil(QFontMetricsF(twipsFont).height())); }

int textHeight(const QFont& twipsFont, int width, const QString& text, int flags) {
    const QFontMetricsF fm(twipsFont);
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e7), flags | Qt::TextWordWrap, text);
    return std::max(lineHeight(twipsFont), static_cast<int>(std::ceil(r.height())));
}

int alignFlags(int textAlign) {
    switch (textAlign) {
        case 1: return Qt::AlignRight;
        case 2: return Qt::AlignHCenter;
        default: return Qt::AlignLeft;
    }
}


// Texts of one paper font: widths and wrapped lines. The advance of each
// character is looked up once, so a long list is measured without laying out
// every cell; the small error of summing advances (no kerning) errs wide.
class PaperText {
public:
    explicit PaperText(const QFont& twipsFont) : m_fm(twipsFont), m_advance(0x10000, -1.0f) {
        // One line as the grid's texts take it: ideographs may come from a
        // fallback font taller than the named one.
        const QRectF sample = m_fm.boundingRect(QRectF(0, 0, 1e7, 1e7), Qt::TextSingleLine, QStringLiteral("W\u6C49"));
        m_line = static_cast<int>(std::ceil(std::max(m_fm.height(), sample.height())));
        m_ideograph = m_fm.horizontalAdvance(QChar(0x6C49));
        m_longPart = 8 * m_ideograph;
    }
    int LineHeight() const { return m_line; }

    double Width(QStringView s) const {
        double w = 0;
        for (int i = 0; i < s.size(); ++i) {
            const QChar ch = s[i];
            if (ch.isHighSurrogate() && i + 1 < s.size()) {
                w += m_fm.horizontalAdvance(s.mid(i, 2).toString());
                ++i;
                continue;
            }
            float& a = m_advance[ch.unicode()];
            if (a < 0) a = static_cast<float>(m_fm.horizontalAdvance(ch));
            w += a;
        }
        return w;
    }
    // The same, and the widest part of a run between its break signs (each
    // part with the sign that ends it; more signs in a row stay together):
    // where a free text's long run breaks first.
    double Width(QStringView run, double& widestPart) const {
        double w = 0;
        double part = 0;
        widestPart = 0;
        for (int i = 0; i < run.size(); ++i) {
            const QChar ch = run[i];
            double a;
            if (ch.isHighSurrogate() && i + 1 < run.size()) {
                a = m_fm.horizontalAdvance(run.mid(i, 2).toString());
                ++i;
            } else {
                float& known = m_advance[ch.unicode()];
                if (known < 0) known = static_cast<float>(m_fm.horizontalAdvance(ch));
                a = known;
            }
            w += a;
            part += a;
            if (i + 1 < run.size() && breakSign(run[i]) && !breakSign(run[i + 1])) {
                widestPart = std::max(widestPart, part);
                part = 0;
            }
        }
        widestPart = std::max(widestPart, part);
        return w;
    }

    // How a column's texts may be broken into lines. Words: between words
    // and Chinese characters (captions). Identifiers (numbers, codes, dates
    // with their times, workstations) are read at one glance: a run of
    // letters, digits and signs stays whole with the runs beside it that
    // only blanks part ("CIRC DESK 07" on one line), but for the places
    // where it breaks without harm: a date over its time ("2026-12-13" over
    // "09:41:07") and a list after its separators ("M-03-1," over
    // "M-03-2"). Only where nothing else gives room, at the least type, does
    // an identifier break at its own signs or blanks, and between any two
    // characters last. Free text (titles, remarks, a log's transaction
    // texts) breaks as words do, and a run longer than its column breaks
    // too: after "-", "_", "/", ".", "," or ";" where it can, else between
    // any two characters, so that a long token never makes the type small
    // nor the Chinese columns narrow.
    enum class Breaks { Words, Identifier, FreeText };

    // The pieces a line may not be broken inside: a run of letters, digits
    // and signs ("2026-12-13", "0000012345", "CIRC-DESK-07", "I247.57/107",
    // "120"; for identifiers with the runs only blanks part from it, up to
    // where it breaks without harm) or one ideograph with the closing mark
    // after it. Each piece with the blanks that stand before it. An address
    // (e-mail or web) is no identifier that must be read at one glance: as a
    // typesetter breaks it, it may break after "@", ".", "/" and "-", so it
    // is given as the parts between those places, without blanks between
    // them.
    struct Piece {
        QStringView blanks;
        QStringView text;
    };
    static QVector<Piece> Pieces(QStringView para, Breaks breaks = Breaks::Words) {
        QVector<Piece> out;
        int i = 0;
        const int n = static_cast<int>(para.size());
        bool joinable = false;  // the last piece is a run an identifier's next run joins
        while (i < n) {
            const int blankStart = i;
            while (i < n && para[i].isSpace()) ++i;
            if (i >= n) break;
            const int start = i;
            const bool latin = !wide(para[i]);
            if (!latin) {
                ++i;
                while (i < n && closing(para[i])) ++i;
            } else {
                while (i < n && !para[i].isSpace() && !wide(para[i])) ++i;
                while (i < n && closing(para[i])) ++i;
            }
            const QStringView run = para.mid(start, i - start);
            const bool isAddress = latin && address(run);
            if (latin && !isAddress && joinable && breaks == Breaks::Identifier) {
                Piece& last = out.last();
                last.text = QStringView(last.text.data(), para.data() + i);
                continue;
            }
            joinable = latin && !isAddress;
            if (!isAddress) {
                out.append({para.mid(blankStart, start - blankStart), run});
                continue;
            }
            int from = 0;
            for (int k = 0; k < run.size(); ++k) {
                // After a break sign, unless more signs follow ("//", "-.")
                // or the run ends.
                if (k + 1 >= run.size() || !breakAfter(run[k]) || breakAfter(run[k + 1])) continue;
                out.append({from == 0 ? para.mid(blankStart, start - blankStart) : QStringView(), run.mid(from, k + 1 - from)});
                from = k + 1;
            }
            out.append({from == 0 ? para.mid(blankStart, start - blankStart) : QStringView(), run.mid(from)});
        }
        if (breaks == Breaks::Identifier) {
            QVector<Piece> parts;
            parts.reserve(out.size());
            for (const Piece& p : out) SplitHarmless(p, parts);
            return parts;
        }
        return out;
    }

    // Widths that a text's column needs (lines as the text gives them by its
    // breaks), from the widest it may want to the least it can print in:
    // - readable[k - 2], the widths it reads well in with k (2 to 4) Chinese
    //   characters to a line: a short line of letters and digits whole (a
    //   date with its time, a name of several words), a longer one by its
    //   widest piece, and a line of Chinese k characters wide (or whole when
    //   shorter; a caption at most two, "可借/数量" reads well over a column
    //   of numbers); free text as a line of k Chinese characters or of
    //   letters twice as wide, its long runs broken as for its legible width;
    // - legible, the least it can be read in: its widest piece (a free
    //   text's run whole up to some fifteen letters, a call number or a code
    //   in a transaction text; a longer one by its widest part between its
    //   signs, see m_longPart) and two Chinese characters side by side, with
    //   the closing mark after the second ("结构:" of "数据结构:C语言版"), or
    //   one with a short number after it, so that no line holds one
    //   character alone: one ideograph to a line reads as a column of loose
    //   characters, not as a name or a title;
    // - tight: the legible width with a free text's long runs broken
    //   anywhere, no wider than two Chinese characters;
    // - broken: every run of letters, digits and signs broken, no wider than
    //   two Chinese characters (in a width between the two, an identifier
    //   breaks at its own signs and blanks where it can); Chinese still two
    //   to a line;
    // - least: the same with one Chinese character to a line, for a table of
    //   more columns than the paper holds at two;
    // and its widest line.
    static constexpr int kLeastChinese = 2;
    static constexpr int kReadable = 3;
    struct Needs {
        double least = 0;
        double broken = 0;
        double tight = 0;
        double legible = 0;
        double readable[kReadable] = {};
        double line = 0;
    };
    void Measure(const QString& text, double shortLine, bool caption, Breaks breaks, Needs& needs) const {
        const bool freeText = breaks == Breaks::FreeText;
        const double pairWide = kLeastChinese * m_ideograph;
        for (QStringView para : QStringView(text).split(QLatin1Char('\n'))) {
            const double line = Width(para);
            needs.line = std::max(needs.line, line);
            double piece = 0;   // the widest piece (free text: a long run by its widest part)
            double tight = 0;   // the same, a free text's long runs broken anywhere
            double broken = 0;  // every run broken anywhere
            double least = 0;   // the same, Chinese one character a line
            double pair = 0;    // the widest two Chinese characters side by side
            double before = -1;  // the Chinese piece just before, or none
            bool chinese = false;
            for (const Piece& p : Pieces(para, breaks)) {
                const bool here = wide(p.text.front());
                double part = 0;  // a free text's run: its widest part between signs
                const double w = freeText && !here ? Width(p.text, part) : Width(p.text);
                if (here) {
                    piece = std::max(piece, w);
                    least = std::max(least, w);
                } else {
                    const double anywhere = std::min(w, pairWide);
                    if (freeText && w > m_longPart) {
                        piece = std::max(piece, std::min(part, m_longPart));
                        tight = std::max(tight, anywhere);
                    } else {
                        piece = std::max(piece, w);
                        tight = std::max(tight, w);
                    }
                    broken = std::max(broken, anywhere);
                    least = std::max(least, anywhere);
                }
                // A Chinese character with the one after it; or with the
                // short run of letters or digits after it ("为10" of "由7天改
                // 为10天"), which a line takes whole or not at all (in free
                // text a longer one is broken to start beside it).
                if (before >= 0 && (here || w <= pairWide)) pair = std::max(pair, before + Width(p.blanks) + w);
                before = here ? w : -1;
                chinese = chinese || here;
            }
            tight = std::max(tight, least);
            broken = std::max(broken, least);
            needs.least = std::max(needs.least, least);
            needs.broken = std::max(needs.broken, std::max(broken, pair));
            needs.tight = std::max(needs.tight, std::max(tight, pair));
            needs.legible = std::max(needs.legible, std::max(piece, pair));
            for (int j = 0; j < kReadable; ++j) {
                const int k = j + kLeastChinese;
                const int chars = caption ? std::min(k, kLeastChinese) : k;
                const double readable =
                    freeText ? std::max({piece, pair, std::min(line, (chinese ? 1 : 2) * chars * m_ideograph)})
                    : !chinese ? (line <= shortLine ? line : piece)
                               : std::max({piece, pair, std::min(line, chars * m_ideograph)});
                needs.readable[j] = std::max(needs.readable[j], readable);
            }
        }
    }

    // The lines of a text in a width: broken between pieces only, and inside
    // a piece only when the piece alone is wider than the width: a free
    // text's run or an identifier after a sign or at a blank where it can,
    // else between any two characters.
    QStringList Wrap(const QString& text, double width, Breaks breaks = Breaks::Words) const {
        QStringList lines;
        const double room = width + 0.5;
        for (QStringView para : QStringView(text).split(QLatin1Char('\n'))) {
            if (Width(para) <= room) {
                lines << para.toString();
                continue;
            }
            QString line;
            double used = 0;
            auto endLine = [&] {
                lines << line;
                line.clear();
                used = 0;
            };
            for (const Piece& p : Pieces(para, breaks)) {
                const double blank = line.isEmpty() ? 0 : Width(p.blanks);
                const double w = Width(p.text);
                if (!line.isEmpty() && used + blank + w <= room) {
                    line += p.blanks;
                    line += p.text;
                    used += blank + w;
                    continue;
                }
                if (w <= room) {
                    if (!line.isEmpty()) endLine();
                    line = p.text.toString();
                    used = w;
                    continue;
                }
                if (breaks != Breaks::Words && !wide(p.text.front())) {
                    // A run longer than the column. Free text: it begins
                    // where the line stands when a part of it fits there. An
                    // identifier begins a line of its own.
                    const bool flowing = breaks == Breaks::FreeText;
                    if (!flowing && !line.isEmpty()) endLine();
                    QStringView rest = p.text;
                    QStringView blanks = p.blanks;
                    while (!rest.isEmpty()) {
                        const double lead = line.isEmpty() ? 0 : used + Width(blanks);
                        if (lead + Width(rest) <= room) break;
                        int cut = 0;       // after the last break sign, or at the last blank, that fits
                        int listCut = 0;   // after the last list separator that fits
                        int fitting = 0;   // the characters that fit
                        double x = lead;
                        for (int k = 0; k + 1 < rest.size(); ++k) {
                            x += Width(rest.mid(k, 1));
                            if (x > room) break;
                            fitting = k + 1;
                            if (rest[k].isSpace()) continue;
                            const bool atBlank = rest[k + 1].isSpace();
                            if (!atBlank && (!breakSign(rest[k]) || breakSign(rest[k + 1]))) continue;
                            cut = k + 1;
                            if (rest[k] == QLatin1Char(',') || rest[k] == QLatin1Char(';')) listCut = cut;
                        }
                        // A list ("M-03-1,M-03-2,...") breaks between its
                        // items rather than inside one.
                        if (listCut > 0) cut = listCut;
                        // Where no part fits beside what the line holds, the
                        // run begins a line of its own; but a Chinese
                        // character is not left alone on its line.
                        const bool lone = fitting > 0 && !line.isEmpty() && wide(line.front()) &&
                                          (line.size() == 1 || (line.size() == 2 && closing(line[1])));
                        if (cut == 0 && !line.isEmpty() && !lone) {
                            endLine();
                            continue;
                        }
                        // Anywhere else: as many characters as fit, but a
                        // sign stays with the character before it.
                        if (cut == 0) cut = fitting >= 2 && breakSign(rest[fitting]) ? fitting - 1 : std::max(1, fitting);
                        if (!line.isEmpty()) line += blanks;
                        line += rest.left(cut);
                        endLine();
                        rest = rest.mid(cut);
                        // The blanks a line ends at are not carried over.
                        while (!rest.isEmpty() && rest.front().isSpace()) rest = rest.mid(1);
                        blanks = QStringView();
                    }
                    if (!rest.isEmpty()) {
                        if (!line.isEmpty()) {
                            line += blanks;
                            used += Width(blanks);
                        }
                        line += rest;
                        used += Width(rest);
                    }
                    continue;
                }
                if (!line.isEmpty()) endLine();
                // A piece wider than the column: cut between its characters.
                for (int i = 0; i < p.text.size(); ++i) {
                    const int len = p.text[i].isHighSurrogate() && i + 1 < p.text.size() ? 2 : 1;
                    const QStringView ch = p.text.mid(i, len);
                    const double cw = Width(ch);
                    if (!line.isEmpty() && used + cw > room) endLine();
                    line += ch;
                    used += cw;
                    i += len - 1;
                }
            }
            lines << line;
        }
        return lines;
    }

private:
    static bool wide(QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
               (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
    }
    // An e-mail or web address: it has an "@" or a scheme ("https://"), or
    // begins with "www.". Call numbers, shelf codes and phone numbers have
    // none of these.
    static bool address(QStringView run) {
        return run.contains(QLatin1Char('@')) || run.contains(QLatin1String("://")) ||
               run.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
    }
    static bool breakAfter(QChar c) {
        return c == QLatin1Char('@') || c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-');
    }
    // Where a long run (a free text's, or an identifier's when nothing else
    // gives room) breaks first: after its own signs, and after a list's
    // separators.
    static bool breakSign(QChar c) {
        return c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('/') || c == QLatin1Char('.') ||
               c == QLatin1Char(',') || c == QLatin1Char(';');
    }
    // Where an identifier breaks without harm: after a list's separator
    // ("M-03-1,M-03-2,M-03-5", "A、B"; not a thousands' comma, "12,500"),
    // and between a date and its time ("2026-12-13 09:41:07", also as the
    // system keeps them, "2026-12-1309:41:07").
    static bool listSeparator(QStringView t, int k) {
        const QChar c = t[k];
        if (c == QLatin1Char(';') || c == QChar(0xFF1B) || c == QChar(0xFF0C) || c == QChar(0x3001)) return true;
        if (c != QLatin1Char(',')) return false;
        // Three digits and no more after a digit's comma: a thousands' comma.
        int digits = 0;
        while (k + 1 + digits < t.size() && t[k + 1 + digits].isDigit()) ++digits;
        return !(k > 0 && t[k - 1].isDigit() && digits == 3);
    }
    static bool dateEndsAt(QStringView t, int end) {
        // yyyy-mm-dd (or with "/" or "."), not the end of a longer number.
        if (end < 10) return false;
        const QStringView d = t.mid(end - 10, 10);
        for (int k : {0, 1, 2, 3, 5, 6, 8, 9})
            if (!d[k].isDigit()) return false;
        const QChar s = d[4];
        if (d[7] != s || (s != QLatin1Char('-') && s != QLatin1Char('/') && s != QLatin1Char('.'))) return false;
        return end == 10 || !t[end - 11].isLetterOrNumber();
    }
    static bool timeStartsAt(QStringView t, int at) {
        // hh:mm, with seconds or not.
        return at + 5 <= t.size() && t[at].isDigit() && t[at + 1].isDigit() && t[at + 2] == QLatin1Char(':') &&
               t[at + 3].isDigit() && t[at + 4].isDigit();
    }
    // An identifier's piece added to out as its parts between those places,
    // each after the blanks that stood before it.
    static void SplitHarmless(const Piece& p, QVector<Piece>& out) {
        const QStringView t = p.text;
        QStringView blanks = p.blanks;
        if (wide(t.front())) {
            out.append(p);
            return;
        }
        int from = 0;
        for (int k = 0; k < t.size(); ++k) {
            int next = -1;  // where the next part begins
            int end = -1;   // where this one ends
            if (listSeparator(t, k)) {
                end = k + 1;
                next = end;
            } else if (k >= 10 && k > from && t[k - 1].isDigit() && dateEndsAt(t, k)) {
                int at = k;
                while (at < t.size() && t[at].isSpace()) ++at;
                if (timeStartsAt(t, at)) {
                    end = k;
                    next = at;
                }
            }
            if (end <= from || next >= t.size()) continue;
            // The blanks after a separator go with the next part.
            while (next < t.size() && t[next].isSpace()) ++next;
            if (next >= t.size()) continue;
            out.append({blanks, t.mid(from, end - from)});
            blanks = t.mid(end, next - end);
            from = next;
            k = next - 1;
        }
        out.append({blanks, t.mid(from)});
    }
    // Marks that never begin a line: they stay with what they close (a
    // slash with the word before it: "已借/" over "最大").
    static bool closing(QChar c) {
        static const QString marks = QStringLiteral("，。、；：！？）」』】》〉”’…,.;:!?)]}%/");
        return marks.contains(c);
    }

    QFontMetricsF m_fm;
    int m_line = 0;
    double m_ideograph = 0;  // the width of one Chinese character
    // The longest run of free text kept whole in its legible width, and
    // the longest part of a longer run kept whole (between its signs): eight
    // Chinese characters wide, some fifteen letters, longer than most words
    // and the call numbers and codes a transaction text names. A longer one
    // (a code without signs) breaks anywhere, rather than make the type
    // smaller.
    double m_longPart = 0;
    mutable std::vector<float> m_advance;
};

// Whether a text reads as an identifier: no Chinese, and one run of letters,
// digits and signs, or several of digits and signs only (a date with its
// time, a telephone number in groups). Words of letters side by side are
// prose.
bool identifierShaped(QStringView text) {
    for (QStringView para : text.split(QLatin1Char('\n'))) {
        int runs = 0;
        bool letters = false;
        bool inRun = false;
        for (QChar c : para) {
            if (c.unicode() >= 0x2E80 || c.isSurrogate()) return false;
            if (c.isSpace()) {
                inRun = false;
                continue;
            }
            if (!inRun) ++runs;
            inRun = true;
            letters = letters || c.isLetter();
        }
        if (runs > 1 && letters) return false;
    }
    return true;
}

// How the lines of a column break when printed: as its caption names its
// texts (free text or identifiers), else as they read: a column whose every
// text is an identifier (codes, numbers, amounts, dates) keeps them whole,
// any other is free text. The same rule holds for every list printed, by
// caption and content alone.
PaperText::Breaks ColumnBreaks(const PlatformGrid* grid, int col, int captionRow, const QVector<int>& rows) {
    switch (captionRow >= 0 ? KindOfCaption(grid->TextMatrix(captionRow, col)) : CaptionKind::Unnamed) {
        case CaptionKind::FreeText: return PaperText::Breaks::FreeText;
        case CaptionKind::Identifier: return PaperText::Breaks::Identifier;
        case CaptionKind::Unnamed: break;
    }
    for (int r : rows)
        if (r >= grid->FixedRows() && !identifierShaped(grid->TextMatrix(r, col))) return PaperText::Breaks::FreeText;
    return PaperText::Breaks::Identifier;
}

// Widths from base widths towards target widths that the paper holds (the
// bases fit, the targets do not): every column as wide as its target or a
// common width, whichever is less, but no narrower than its base. The
// widest columns give way first, and alone where the others fit.
QVector<double> WidestFirst(const QVector<double>& base, const QVector<double>& target, double body) {
    const int n = static_cast<int>(base.size());
    auto sumAt = [&](double level) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += std::max(base[i], std::min(target[i], level));
        return sum;
    };
    double low = 0;
    double high = 0;
    for (int i = 0; i < n; ++i) high = std::max(high, target[i]);
    for (int step = 0; step < 60 && high - low > 0.01; ++step) {
        const double mid = (low + high) / 2;
        (sumAt(mid) <= body ? low : high) = mid;
    }
    QVector<double> widths(n);
    for (int i = 0; i < n; ++i) widths[i] = std::max(base[i], std::min(target[i], low));
    return widths;
}

// The paper fonts of a grid's cells, each measured once.
class PaperFonts {
public:
    explicit PaperFonts(double scale) : m_scale(scale) {}
    const QFont& Font(const QFont& screenFont) {
        const QString key = screenFont.key();
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f = PagePrinter::TwipsFont(screenFont);
            // Smaller type for a table that does not fit the paper otherwise;
            // rounded down so the measured widths stay within their columns.
            if (m_scale < 1.0 && f.pixelSize() > 0)
                f.setPixelSize(std::max(1, static_cast<int>(std::floor(f.pixelSize() * m_scale + 1e-6))));
            it = m_fonts.emplace(key, Entry{f, std::make_unique<PaperText>(f)}).first;
        }
        return it->second.font;
    }
    const PaperText& Text(const QFont& screenFont) {
        Font(screenFont);
        return *m_fonts.find(screenFont.key())->second.text;
    }

private:
    struct Entry {
        QFont font;
        std::unique_ptr<PaperText> text;
    };
    double m_scale;
    std::map<QString, Entry> m_fonts;
};

}  // namespace

PagePrinter::PagePrinter(QWidget* parent)
    : QWidget(parent),
      m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point) {
    // The design's body and header fonts (the owner replaces the header's).
    Font = QFont(QStringLiteral("Arial"));
    Font.setPointSizeF(11.25);
    HeaderFont = QFont(QStringLiteral("Courier New"));
    HeaderFont.setPointSizeF(14.25);
    FooterFont = HeaderFont;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
}

PagePrinter::~PagePrinter() { delete m_previewPrinter; }

QFont PagePrinter::TwipsFont(const QFont& f) {
    QFont t(f);
    if (f.pointSizeF() > 0)
        t.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSizeF() * 20))));
    else if (f.pixelSize() > 0)
        t.setPixelSize(f.pixelSize() * kTwipsPerPixel);
    return t;
}

void PagePrinter::SetPageLayout(const QPageLayout& layout) {
    m_layout.setPageSize(layout.pageSize());
    m_layout.setOrientation(layout.orientation());
}

void PagePrinter::SetOrientation(QPageLayout::Orientation o) { m_layout.setOrientation(o); }

int PagePrinter::PageWidth() const { return static_cast<int>(std::lround(m_layout.fullRect(QPageLayout::Point).width() * 20)); }
int PagePrinter::PageHeight() const {
    return static_cast<int>(std::lround(m_layout.fullRect(QPageLayout::Point).height() * 20));
}

void PagePrinter::StartDoc() {
    m_pages.clear();
    m_building = true;
    m_overlayPage = -1;
    m_pageNo = 0;
    m_stopped = false;
    m_rowsDone = 0;
    newPage();
}

void PagePrinter::newPage() {
    if (m_flow != Flow::Keep && !m_pages.isEmpty()) {
        if (!m_stopped) finishPage();
        m_pages.clear();
    }
    m_pages.append(Page());
    ++m_pageNo;
    CurrentX = m_marginLeft;
    CurrentY = m_marginTop;
}

// An overlay on a page that is not at hand (printing as laid out): dropped.
constexpr int kOverlayElsewhere = -2;

void PagePrinter::Paragraph(const QString& text) {
    if (m_overlayPage == kOverlayElsewhere) return;
    if (m_flow != Flow::Keep && m_stopped && m_overlayPage < 0) return;
    if (m_pages.isEmpty()) StartDoc();
    const QFont f = TwipsFont(Font);
    const int flags = alignFlags(TextAlign) | Qt::TextWordWrap;
    if (m_overlayPage >= 0) {
        const int h = textHeight(f, bodyWidth(), text, flags);
        m_pages[m_overlayPage].items.append({Item::Text, QRect(m_marginLeft, CurrentY, bodyWidth(), h), text, f, TextColor, flags});
        CurrentY += h;
        return;
    }
    CurrentY += SpaceBefore;
    const int h = textHeight(f, bodyWidth(), text, flags);
    if (CurrentY + h > flowBottom() && CurrentY > m_marginTop) newPage();
    m_pages.last().items.append({Item::Text, QRect(m_marginLeft, CurrentY, bodyWidth(), h), text, f, TextColor, flags});
    CurrentY += h + SpaceAfter;
}

void PagePrinter::RenderGrid(const PlatformGrid* grid) {
    if (!grid || (m_flow != Flow::Keep && m_stopped)) return;
    if (m_pages.isEmpty()) StartDoc();
    const_cast<PlatformGrid*>(grid)->RefreshMerges();
    // The shown columns (one dragged shut on the screen is not shown), and
    // the shown rows.
    QVector<int> cols;
    for (int c = 0; c < grid->Cols(); ++c)
        if (!grid->ColHidden(c) && grid->ColWidth(c) > 0) cols << c;
    if (cols.isEmpty()) return;
    QVector<int> shownRows;
    for (int r = 0; r < grid->Rows(); ++r)
        if (!grid->RowHidden(r)) shownRows << r;

    // Every text prints whole, and the columns are laid out as a typesetter
    // lays out a table. Each column has widths it needs (see
    // PaperText::Measure): a width it reads well in (short lines of letters
    // and digits whole, four Chinese characters to a line, two in a
    // caption, or the whole text), a legible width (identifiers whole, a
    // date over its time, a list's items one under the other, two Chinese
    // characters to a line), narrower ones where texts break further, and a
    // widest, its longest line. Every column gets the width it reads well
    // in, and what the paper has over is shared in proportion to how much
    // more each column needs for its longest line: a title or a publisher
    // gets room before a column of e-mail addresses, which has its whole
    // width already. Where the paper is too narrow for that, Chinese lines
    // get three characters, then two (whole characters: a column 3.9
    // characters wide shows three to a line), then the columns keep their
    // legible widths and share the rest. A table whose legible widths are
    // wider than the paper (a list of sixteen columns on upright A4) prints
    // in smaller type: the largest in which its identifiers are whole, down
    // to 7 pt, the least type still read with ease. There, before the type
    // gets smaller still or a Chinese column gets fewer than two characters
    // a line, a free text's long runs break anywhere, then identifiers, the
    // widest first, at their own signs where they can: a card number or a
    // workstation's name is no reason to print a list in type nobody
    // reads. Only a table of more columns than the paper holds at two
    // Chinese characters each (some 28 on upright A4) gets one character a
    // line, and smaller type. A row is as high as its wrapped texts need.
    // The widths on the screen play no part: the page is as wide as the
    // paper, not the window.
    constexpr int kReadable = PaperText::kReadable;
    using Breaks = PaperText::Breaks;
    const int body = bodyWidth();
    const int n = static_cast<int>(cols.size());
    const QFont gridFont = grid->font();
    // The least type read with ease, against the grid's own.
    const int gridTwips = TwipsFont(gridFont).pixelSize();
    const double floorScale = gridTwips > kLeastType ? static_cast<double>(kLeastType) / gridTwips : 1.0;
    double fontScale = 1.0;
    std::unique_ptr<PaperFonts> fonts;
    QVector<double> leastW(n);
    QVector<double> brokenW(n);
    QVector<double> legibleW(n);
    QVector<double> tightW(n);
    QVector<QVector<double>> readW(kReadable, QVector<double>(n));
    QVector<double> lineW(n);
    auto textOf = [&](int r, int c) -> const PaperText& {
        const QFont f = grid->CellFont(r, c);
        return fonts->Text(f == gridFont ? gridFont : f);
    };
    // How each column's texts break: its caption rows as words, its lines
    // as its caption names them, or as they read.
    QVector<int> captionRows;
    for (int r = 0; r < grid->FixedRows() && r < grid->Rows(); ++r)
        if (!grid->RowHidden(r)) captionRows << r;
    QVector<Breaks> columnBreaks(n);
    for (int i = 0; i < n; ++i)
        columnBreaks[i] = ColumnBreaks(grid, cols[i], captionRows.isEmpty() ? -1 : captionRows.last(), shownRows);
    auto breaksOf = [&](int r, int i) { return r < grid->FixedRows() ? Breaks::Words : columnBreaks[i]; };
    auto cellWidth = [body](double text) { return std::min<double>(std::ceil(text) + 2 * kCellPad + 1, body); };
    double sumLeast = 0;
    double sumBroken = 0;
    double sumLegible = 0;
    double sumTight = 0;
    double sumRead[kReadable] = {};
    for (int pass = 0; pass < 8; ++pass) {
        fonts = std::make_unique<PaperFonts>(fontScale);
        sumLeast = sumBroken = sumLegible = sumTight = 0;
        std::fill(std::begin(sumRead), std::end(sumRead), 0.0);
        for (int i = 0; i < n; ++i) {
            PaperText::Needs needs;
            for (int r : shownRows) {
                const QString text = grid->TextMatrix(r, cols[i]);
                if (!text.isEmpty())
                    textOf(r, cols[i]).Measure(text, body / 4.0, r < grid->FixedRows(), breaksOf(r, i), needs);
            }
            sumLeast += leastW[i] = cellWidth(needs.least);
            sumBroken += brokenW[i] = cellWidth(needs.broken);
            sumLegible += legibleW[i] = cellWidth(needs.legible);
            sumTight += tightW[i] = cellWidth(needs.tight);
            for (int k = 0; k < kReadable; ++k) sumRead[k] += readW[k][i] = cellWidth(needs.readable[k]);
            lineW[i] = cellWidth(needs.line);
        }
        // Above the least easy type the legible widths must fit. At it the
        // texts break as far as they must, identifiers last, but Chinese
        // keeps two characters a line: only a table of more columns than
        // the paper holds at two characters each gets one, and then smaller
        // type.
        const bool aboveFloor = fontScale > floorScale * (1 + 1e-9);
        const bool atFloor = !aboveFloor && fontScale > floorScale * (1 - 1e-9);
        if (aboveFloor ? sumLegible <= body : sumLeast <= body || (atFloor && sumBroken <= body)) break;
        const double need = aboveFloor ? sumLegible : sumLeast;
        // The type shrinks, the cells' padding does not.
        const double padding = n * (2.0 * kCellPad + 1);
        double next = fontScale * std::max(0.05, (body - padding) / std::max(1.0, need - padding));
        // The type is set in whole pixels: a step too small to change it is
        // made one pixel.
        if (gridTwips > 0) next = std::min(next, fontScale - 1.0 / gridTwips);
        fontScale = aboveFloor ? std::max(next, floorScale) : std::max(next, 0.01);
    }
    QVector<double> widths(n);
    // From a base width towards a target width, in proportion to what each
    // column lacks of it, with the width there is; what the targets leave
    // over is returned.
    auto share = [&](const QVector<double>& base, const QVector<double>& target, double room) {
        double want = 0;
        for (int i = 0; i < n; ++i) want += std::max(0.0, target[i] - base[i]);
        const double part = want > 0 ? std::min(1.0, room / want) : 0.0;
        for (int i = 0; i < n; ++i) widths[i] = base[i] + std::max(0.0, target[i] - base[i]) * part;
        return std::max(0.0, room - want);
    };
    int level = kReadable - 1;
    while (level >= 0 && sumRead[level] > body) --level;
    if (level >= 0) {
        const double over = share(readW[level], lineW, body - sumRead[level]);
        // Every text on one line and paper to spare: the table is as wide as
        // the page shows it, the columns widened in proportion.
        double total = 0;
        for (int i = 0; i < n; ++i) total += widths[i];
        if (over > 0 && total > 0)
            for (int i = 0; i < n; ++i) widths[i] += over * widths[i] / total;
    } else if (sumLegible <= body) {
        share(legibleW, readW[0], body - sumLegible);
    } else if (sumTight <= body) {
        // Free text's long runs break where they must, before a Chinese
        // column gets fewer than two characters a line.
        share(tightW, legibleW, body - sumTight);
    } else if (sumBroken <= body) {
        // Then identifiers, the widest first: a workstation's long name or a
        // card number of thirty letters breaks before a date, a code or a
        // record number. Each breaks at its own signs and blanks where it
        // can, and anywhere only where a part alone is wider than its column.
        widths = WidestFirst(brokenW, tightW, body);
    } else {
        share(leastW, brokenW, std::max(0.0, body - sumLeast));
        if (sumLeast > body) {
            // Not even the smallest type fits: the columns share the paper.
            for (int i = 0; i < n; ++i) widths[i] *= body / sumLeast;
        }
    }
    QVector<int> x(n + 1);
    x[0] = m_marginLeft;
    double edge = m_marginLeft;
    for (int i = 0; i < n; ++i) {
        edge += widths[i];
        x[i + 1] = static_cast<int>(std::floor(edge));
    }
    QVector<int> colIndex(grid->Cols(), -1);
    for (int i = 0; i < n; ++i) colIndex[cols[i]] = i;

    const QColor lineColor = grid->GridColor().isValid() ? grid->GridColor() : QColor(0xC0, 0xC0, 0xC0);
    QVector<int> heights(grid->Rows(), -1);
    auto rowHeight = [&](int r) {
        int& h = heights[r];
        if (h >= 0) return h;
        int need = 0;
        for (int i = 0; i < n; ++i) {
            const QString text = grid->TextMatrix(r, cols[i]);
            if (text.isEmpty()) continue;
            const PaperText& pt = textOf(r, cols[i]);
            const int lines = static_cast<int>(pt.Wrap(text, x[i + 1] - x[i] - 2 * kCellPad, breaksOf(r, i)).size());
            need = std::max(need, lines * pt.LineHeight() + 2 * kCellPadV);
        }
        // At least the grid's least row height.
        const int least = static_cast<int>(std::lround(grid->RowHeightMin() * kTwipsPerPixel * fontScale));
        h = std::max({1, need, least});
        return h;
    };
    // Vertically merged cells: the column's span still open, as (last row).
    QVector<int> spanUntil(grid->Cols(), -1);

    auto drawRow = [&](int r, int top, int h, bool continuing) {
        if (!keepsPage()) return;  // a page laid out only to be counted or passed
        Page& page = m_pages.last();
        for (int i = 0; i < n; ++i) {
            const int c = cols[i];
            if (r <= spanUntil[c] && !continuing) continue;  // covered by the merged cell above
            const int colSpan = grid->CellColSpan(r, c);
            const int rowSpan = grid->CellRowSpan(r, c);
            int last = i;
            for (int k = c + 1; k < c + colSpan && k < grid->Cols(); ++k)
                if (colIndex[k] >= 0) last = colIndex[k];
            int height = h;
            if (rowSpan > 1 && !continuing) {
                // The merged cell reaches down over the rows that still fit.
                int y = top + h;
                for (int k = r + 1; k < r + rowSpan && k < grid->Rows(); ++k) {
                    if (grid->RowHidden(k)) continue;
                    const int hk = rowHeight(k);
                    if (y + hk > flowBottom()) break;
                    y += hk;
                }
                height = y - top;
                for (int k = c; k < c + colSpan && k < grid->Cols(); ++k) spanUntil[k] = r + rowSpan - 1;
            }
            const QRect cell(x[i], top, x[last + 1] - x[i], height);
            page.items.append({Item::Fill, cell, QString(), QFont(), grid->ShownBackColor(r, c), 0});
            const QColor fore = grid->ShownForeColor(r, c);
            const bool fixed = r < grid->FixedRows();
            const int flags = static_cast<int>(fixed ? Qt::AlignCenter : grid->CellAlignment(r, c));
            const QString text = grid->TextMatrix(r, c);
            if (!text.isEmpty()) {
                const QRect textRect = cell.adjusted(kCellPad, 0, -kCellPad, 0);
                const PaperText& pt = textOf(r, c);
                const QFont font = fonts->Font(grid->CellFont(r, c));
                Item item{Item::Text, textRect, text, font, fore, flags};
                item.lines = pt.Wrap(text, textRect.width(), breaksOf(r, i));
                item.lineHeight = pt.LineHeight();
                const int style = grid->CellTextStyle(r, c);
                if (style == 1 || style == 2) {
                    // Raised or inset text: a light and a dark copy a pixel
                    // apart under the text, as the page shows it.
                    const QColor light(Qt::white);
                    const QColor dark(0x80, 0x80, 0x80);
                    Item under = item;
                    under.rect = textRect.translated(-kTwipsPerPixel, -kTwipsPerPixel);
                    under.color = style == 1 ? light : dark;
                    page.items.append(under);
                    under.rect = textRect.translated(kTwipsPerPixel, kTwipsPerPixel);
                    under.color = style == 1 ? dark : light;
                    page.items.append(under);
                }
                page.items.append(item);
            }
            if (!grid->Styled()) {
                page.items.append({Item::Frame, cell, QString(), QFont(), lineColor, 0});
            } else {
                // The cell's right and bottom lines by the line mode of its
                // kind (fixed or not), in the grid's line width.
                const int mode = grid->ShownGridLines(r, c);
                const QColor color = grid->ShownGridColor(r, c);
                const int w = std::max(1, grid->GridLineWidth()) * kTwipsPerPixel;
                if (mode == 1 || mode == 4)
                    page.items.append({Item::Fill, QRect(cell.left(), cell.bottom() - w + 1, cell.width(), w), QString(),
                                       QFont(), color, 0});
                if (mode == 1 || mode == 8)
                    page.items.append({Item::Fill, QRect(cell.right() - w + 1, cell.top(), w, cell.height()), QString(),
                                       QFont(), color, 0});
            }
            i = last;
        }
    };

    auto drawCaptions = [&] {
        for (int r : captionRows) {
            const int h = rowHeight(r);
            drawRow(r, CurrentY, h, false);
            CurrentY += h;
        }
    };
    // The border around the sheet of cells, closed on every page it covers.
    int sheetTop = -1;
    auto closeSheet = [&] {
        if (!grid->SheetBorder().isValid() || sheetTop < 0 || CurrentY <= sheetTop) return;
        m_pages.last().items.append({Item::Frame, QRect(x[0], sheetTop, x[n] - x[0], CurrentY - sheetTop),
                                     QString(), QFont(), grid->SheetBorder(), 0});
    };
    CurrentY += SpaceBefore;
    int captionHeight = 0;
    for (int r : captionRows) captionHeight += rowHeight(r);
    int firstDataHeight = 0;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        if (!grid->RowHidden(r)) {
            firstDataHeight = rowHeight(r);
            break;
        }
    if (CurrentY + captionHeight + firstDataHeight > flowBottom() && CurrentY > m_marginTop) newPage();
    sheetTop = CurrentY;
    drawCaptions();
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
        if (grid->RowHidden(r)) continue;
        if (!flowOn(shownRows.size() - captionRows.size())) break;
        const int h = rowHeight(r);
        bool continuing = false;
        if (CurrentY + h > flowBottom() && CurrentY > m_marginTop + captionHeight) {
            closeSheet();
            newPage();
            sheetTop = CurrentY;
            drawCaptions();
            continuing = true;  // a merged cell that runs on shows its text again
        }
        // Columns still covered by a merged cell from the page before start
        // a fresh part of it here.
        if (continuing)
            for (int c = 0; c < grid->Cols(); ++c)
                if (spanUntil[c] >= r) spanUntil[c] = r - 1;
        drawRow(r, CurrentY, h, false);
        CurrentY += h;
    }
    closeSheet();
    CurrentY += SpaceAfter;
}

void PagePrinter::EndDoc() {
    if (m_pages.isEmpty()) return;
    m_building = false;
    if (m_flow != Flow::Keep) {
        if (!m_stopped) finishPage();
        if (m_flow == Flow::Count) m_pageTotal = m_pageNo;
        m_pages.clear();
        return;
    }
    emit EndDocNotice();
    if (m_preview) RefreshPreview();
}

void PagePrinter::KillDoc() {
    m_pages.clear();
    m_building = false;
    m_overlayPage = -1;
    if (m_preview) RefreshPreview();
}

int PagePrinter::PageCount() const {
    switch (m_flow) {
        case Flow::Keep: return static_cast<int>(m_pages.size());
        case Flow::Count: return m_pageNo;
        case Flow::Print: return m_pageTotal;
    }
    return 0;
}

int PagePrinter::FirstOverlayPage() const { return m_flow == Flow::Keep ? 1 : m_overlayFirst; }
int PagePrinter::LastOverlayPage() const { return m_flow == Flow::Keep ? PageCount() : m_overlayLast; }

void PagePrinter::StartOverlay(int page) {
    if (page < 1 || page > PageCount()) return;
    if (m_flow != Flow::Keep) {
        // Only the page just laid out is at hand.
        m_overlayPage = page == m_pageNo && !m_pages.isEmpty() ? static_cast<int>(m_pages.size()) - 1 : kOverlayElsewhere;
        return;
    }
    m_overlayPage = page - 1;
}

void PagePrinter::EndOverlay() { m_overlayPage = -1; }

QVector<PagePrinter::TextBox> PagePrinter::PageTextBoxes(int page) const {
    QVector<TextBox> out;
    if (page < 1 || page > PageCount()) return out;
    for (const Item& it : m_pages[page - 1].items)
        if (it.kind == Item::Text) out.append({it.rect, it.text, it.font});
    return out;
}

QStringList PagePrinter::PageTexts(int page) const {
    QStringList out;
    if (page < 1 || page > PageCount()) return out;
    for (const Item& it : m_pages[page - 1].items)
        if (it.kind == Item::Text) out << it.text;
    return out;
}

void PagePrinter::paintPage(QPainter& p, int index) const {
    const Page& page = m_pages[index];
    // Header and footer: "left|centre|right" in the top and bottom margins.
    auto band = [&](const QString& spec, const QFont& font, const QColor& color, int top, int height) {
        const QStringList parts = spec.split(QLatin1Char('|'));
        const int flags[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        p.setFont(TwipsFont(font));
        p.setPen(color);
        for (int i = 0; i < parts.size() && i < 3; ++i)
            if (!parts[i].trimmed().isEmpty())
                p.drawText(QRect(m_marginLeft, top, bodyWidth(), height), flags[i] | Qt::AlignVCenter, parts[i]);
    };
    band(Header, HeaderFont, HeaderColor, m_marginTop / 4, m_marginTop / 2);
    band(Footer, FooterFont, FooterColor, bodyBottom() + m_marginBottom / 2, m_marginBottom / 3);
    for (const Item& it : page.items) {
        switch (it.kind) {
            case Item::Fill:
                p.fillRect(it.rect, it.color);
                break;
            case Item::Frame:
                p.setPen(QPen(it.color, 15));
                p.setBrush(Qt::NoBrush);
                p.drawRect(it.rect);
                break;
            case Item::Text:
                p.setFont(it.font);
                p.setPen(it.color);
                if (it.lines.isEmpty()) {
                    p.drawText(it.rect, it.flags, it.text);
                    break;
                }
                {
                    // A cell's lines as they were broken for its width, the
                    // block placed by the cell's vertical alignment.
                    const int block = static_cast<int>(it.lines.size()) * it.lineHeight;
                    int y = it.rect.top() + (it.rect.height() - block) / 2;
                    if (it.flags & Qt::AlignTop) y = it.rect.top();
                    if (it.flags & Qt::AlignBottom) y = it.rect.bottom() + 1 - block;
                    y = std::max(y, it.rect.top());
                    const int h = (it.flags & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextDontClip |
                                  Qt::TextSingleLine;
                    for (const QString& line : it.lines) {
                        p.drawText(QRect(it.rect.left(), y, it.rect.width(), it.lineHeight), h, line);
                        y += it.lineHeight;
                    }
                }
                break;
        }
    }
}

void PagePrinter::configurePrinter(QPrinter& printer) const {
    printer.setFullPage(true);
    QPageLayout l = m_layout;
    printer.setPageLayout(l);
}

int PagePrinter::PrintTo(QPrinter* printer) const {
    if (!printer || m_pages.isEmpty()) return 0;
    QPainter p;
    if (!p.begin(printer)) return 0;
    const double sx = printer->logicalDpiX() / 1440.0;
    const double sy = printer->logicalDpiY() / 1440.0;
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0) printer->newPage();
        p.save();
        p.scale(sx, sy);
        paintPage(p, i);
        p.restore();
    }
    if (!p.end()) return 0;
    // A PDF file keeps each character's own code point in its text layer.
    LIB_MendPrintedPdf(*printer, QStringLiteral("PagePrinter.PrintTo"));
    return static_cast<int>(m_pages.size());
}

bool PagePrinter::PrintToPdf(const QString& fileName) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    configurePrinter(printer);
    return PrintTo(&printer) > 0 && QFileInfo::exists(fileName);
}

bool PagePrinter::PrintDoc(QWidget* dialogParent, const std::function<void()>& build, int currentPage) {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer);
    // The dialog first: it needs no page of the document.
    if (!LIB_PrintDialog(printer, dialogParent, QStringLiteral("print.pdf"), currentPage)) return false;
    printer.setFullPage(true);
    PrintAsLaidOut(&printer, build, currentPage);
    return true;
}

int PagePrinter::PrintToPdf(const QString& fileName, const std::function<void()>& build) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    configurePrinter(printer);
    const int sheets = PrintAsLaidOut(&printer, build);
    return sheets > 0 && QFileInfo::exists(fileName) ? sheets : 0;
}

int PagePrinter::PrintAsLaidOut(QPrinter* printer, const std::function<void()>& build, int currentPage) {
    if (!printer || !build || m_flow != Flow::Keep) return 0;
    PrintRun run(*printer, currentPage);
    m_run = &run;
    m_runPrinter = printer;
    m_rowsCounted = 0;
    m_rowsToLast = -1;
    m_passesDone = 0;
    m_lastWanted = run.LastPage();
    // The pages are counted first: every page carries the count. A few pages
    // asked for (the first ones, the page on the screen) are kept as the
    // count goes by and printed once it is known, so a long list is laid out
    // once for them; more are laid out again and printed one at a time.
    m_flow = Flow::Count;
    m_gather = run.LastPage() - run.FirstPage() < kGatheredPages;
    m_gathered.clear();
    m_pageTotal = 0;
    build();
    m_rowsCounted = m_rowsDone;
    if (m_rowsToLast < 0) m_rowsToLast = m_rowsDone;
    const int pages = m_pageTotal;
    bool asked = true;
    if (!run.Cancelled() && pages > 0) {
        m_lastWanted = std::min(run.LastPage(), pages);
        asked = run.FirstPage() <= m_lastWanted;
        m_flow = Flow::Print;
        m_stopped = false;
        for (int pass = 0; asked && pass < run.Passes() && !run.Cancelled() && !run.Failed(); ++pass) {
            if (!m_gather) {
                build();
                ++m_passesDone;
                continue;
            }
            for (const Gathered& g : std::as_const(m_gathered)) {
                m_pages = {g.page};
                m_pageNo = g.number;
                outputPage();
                if (m_stopped) break;
            }
        }
    }
    m_flow = Flow::Keep;
    m_gathered.clear();
    m_pages.clear();
    m_building = false;
    m_overlayPage = -1;
    m_pageNo = 0;
    m_stopped = false;
    m_run = nullptr;
    m_runPrinter = nullptr;
    const bool printed = run.Finish();
    if (!asked) LIB_ShowMsg(PrintRun::NoPageText(pages));
    return printed ? run.Sheets() : 0;
}

void PagePrinter::finishPage() {
    if (m_flow == Flow::Count) {
        if (m_pageNo == m_lastWanted) m_rowsToLast = m_rowsDone;
        if (m_gather && m_run && m_run->Wants(m_pageNo)) m_gathered.append({m_pageNo, std::move(m_pages.last())});
        return;
    }
    if (m_flow != Flow::Print || !m_run) return;
    if (m_run->Wants(m_pageNo)) outputPage();
    if (m_pageNo >= m_lastWanted) m_stopped = true;
}

void PagePrinter::outputPage() {
    // Its overlays (the page number) while it is at hand.
    m_overlayFirst = m_overlayLast = m_pageNo;
    emit EndDocNotice();
    m_overlayFirst = 1;
    m_overlayLast = 0;
    m_overlayPage = -1;
    const double sx = m_runPrinter->logicalDpiX() / 1440.0;
    const double sy = m_runPrinter->logicalDpiY() / 1440.0;
    for (int copy = 0; copy < m_run->PageCopies(); ++copy) {
        QPainter* p = m_run->NextSheet();
        if (!p) {
            m_stopped = true;
            return;
        }
        p->save();
        p->scale(sx, sy);
        paintPage(*p, static_cast<int>(m_pages.size()) - 1);
        p->restore();
    }
}

bool PagePrinter::keepsPage() const {
    if (m_flow == Flow::Keep) return true;
    const bool printing = m_flow == Flow::Print || (m_flow == Flow::Count && m_gather);
    return printing && m_run && m_run->Wants(m_pageNo);
}

bool PagePrinter::flowOn(qint64 rows) {
    if (m_flow == Flow::Keep) return true;
    if (m_stopped) return false;
    // The rows laid out, shown now and then: the count of the pages takes
    // every row, each print of the pages asked for (when they are not kept
    // from the count) those up to the last. The worker sees the share done
    // as lines of his list.
    if ((++m_rowsDone & 63) != 0 || !m_run) return true;
    const int passes = m_gather ? 0 : m_run->Passes();
    double done = 0;
    double total = 0;
    if (m_flow == Flow::Count) {
        done = m_rowsDone;
        total = rows * (1.0 + passes);
    } else {
        done = m_rowsCounted + m_passesDone * m_rowsToLast + m_rowsDone;
        total = m_rowsCounted + passes * m_rowsToLast;
    }
    const qint64 lines = std::max<qint64>(1, rows);
    const qint64 shown = static_cast<qint64>(lines * std::min(1.0, done / std::max(1.0, total)));
    if (!m_run->Progress(shown, lines)) m_stopped = true;
    return !m_stopped;
}

int PagePrinter::PreviewPage() const { return m_preview && isVisible() ? m_preview->currentPage() : 0; }

bool PagePrinter::PrintDialog(int which, QWidget* dialogParent) {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer);
    bool ok = false;
    if (which == 0) {
        QPrintDialog dlg(&printer, dialogParent);
        ok = dlg.exec() == QDialog::Accepted;
    } else {
        printer.setFullPage(false);
        QPageLayout l = printer.pageLayout();
        l.setUnits(QPageLayout::Point);
        l.setMargins(QMarginsF(m_marginLeft / 20.0, m_marginTop / 20.0, m_marginRight / 20.0, m_marginBottom / 20.0));
        printer.setPageLayout(l);
        QPageSetupDialog dlg(&printer, dialogParent);
        ok = dlg.exec() == QDialog::Accepted;
        if (ok) {
            const QMarginsF m = printer.pageLayout().margins(QPageLayout::Point);
            m_marginLeft = static_cast<int>(std::lround(m.left() * 20));
            m_marginTop = static_cast<int>(std::lround(m.top() * 20));
            m_marginRight = static_cast<int>(std::lround(m.right() * 20));
            m_marginBottom = static_cast<int>(std::lround(m.bottom() * 20));
        }
    }
    if (ok) SetPageLayout(printer.pageLayout());
    return ok;
}

void PagePrinter::RefreshPreview() {
    if (!m_preview) {
        m_previewPrinter = new QPrinter(QPrinter::ScreenResolution);
        m_preview = new QPrintPreviewWidget(m_previewPrinter, this);
        m_preview->setObjectName(QStringLiteral("vpOrderPreview"));
        layout()->addWidget(m_preview);
        connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) { PrintTo(printer); });
    }
    configurePrinter(*m_previewPrinter);
    m_preview->updatePreview();
}

void PagePrinter::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }
