#pragma once
// Text and date utilities of basLibCommon: blank trimming, replacing,
// splitting off tokens, the text between two delimiters, double-byte tests
// and date normalisation. Positions are 1-based character positions and every
// search is exact (case-sensitive). A blank is the space character alone.
// None of them keeps state or throws.
#include <QString>
#include <QVariant>

// The text trimmed at both ends, every run of blanks inside reduced to one,
// and every remaining blank dropped that has a double-byte character on
// either side (Chinese words are not separated by blanks: "中 国" and
// "a 中" close up, "a b" stays). "" for an empty or all-blank text.
QString LIB_TrimBlanks(const QString& text);

// Every occurrence of search from position start on replaced by replacement.
// A start of 0 counts as 1; the search goes on right after each inserted
// replacement, so a replacement that contains the search text ("''" for "'")
// is not replaced again. The text comes back unchanged when it or search is
// empty, or when start is negative. On return start holds 0.
QString LIB_Replace(const QString& text, const QString& search, const QString& replacement,
                    int& start);

// The part of text before the first separator; text keeps the part after it.
// Without the separator in text (or with an empty separator) the whole text
// comes back and text becomes "".
QString LIB_SplitToken(QString& text, const QString& separator);

// The part between the first occurrence of first and the next occurrence of
// second, searched from where first stands; text keeps the part after second.
// When first is missing the result is "" and text becomes "". When second is
// missing or does not lie wholly behind first (for instance the two
// delimiters are the same), the text is malformed: the result is ""
// and text becomes "" as well, and *ok (when given) is set false so a caller
// can tell this from an empty field. *ok is true otherwise.
QString LIB_GetBetween(QString& text, const QString& first, const QString& second,
                       bool* ok = nullptr);

// True when the (first) character takes exactly two bytes in GBK; false for
// "" and for single-byte characters (and for characters GBK lacks, which are
// written as "?").
bool LIB_IsDoubleByte(const QString& ch);

// The date of value (a QDate/QDateTime or a text such as "1998.5.1",
// "民国89年", "98", "1998年5月") normalised and written in pattern.
// Two-digit years: with a leading "民国"/"民國" mark the year of the
// Republic-of-China calendar (+1911); otherwise 50 and below are 20xx, above
// 50 are 19xx. A year alone stands for January, a year and month for the
// first day of that month. With the pattern "yyyy" the first four characters
// of the normalised text come back. Other patterns know the letters yyyy, yy,
// mm, m, dd and d (either case); every other character is copied, and the
// written text is cut to the pattern's length.
// A value whose normalised text does not read as a year-first date with a
// four-digit year and a real month and day (a three-digit year, a day-first
// text) gives back the value's own text unchanged; a null value gives "".
QString LIB_FormatDate(const QVariant& value, const QString& pattern);

// The text without the blanks at its two ends (blanks only: tabs and
// full-width spaces stay), the trimming the design's codes and inputs use.
QString LIB_Trim(const QString& text);

// A number as SQL and the server's procedures take it: plain decimal, no
// exponent, no trailing zeros ("0", "12.5", "1234567.89"), at most 15
// significant digits, as the platform always turned a double into text. An
// amount the caller computed (a fine less what was paid) carries binary noise
// in its last digits (0.1 + 0.2 is 0.30000000000000004), which the unbounded
// numeric columns would otherwise keep.
QString PlainDecimal(double value);

// A text made ready to stand in a LIKE pattern of this database so that a
// backslash the worker types is an ordinary character, as it is on the
// database the searches were written for (PostgreSQL's LIKE takes it as its
// escape character). "%" and "_" keep their pattern meaning.
QString LIB_LikeText(const QString& text);

// A stored date-time "yyyy-mm-ddhh:mm:ss" as lists show it: the first ten
// characters, one blank, then the rest ("yyyy-mm-dd hh:mm:ss"). Applied to
// whatever is stored: an empty value becomes one blank, a bare date gains a
// trailing blank.
QString LIB_DateTimeBlank(const QString& stored);
