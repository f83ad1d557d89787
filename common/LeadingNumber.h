#pragma once
// The leading number of a text, as the client reads numbers out of texts
// (system parameter codes and values, version texts): blanks before it are
// skipped, then an optional sign, digits, a "." fraction and an exponent;
// whatever follows is ignored; a text without a leading number reads as 0.
// "." is always the decimal point, whatever the locale.
#include <QString>

#include <charconv>
#include <cstddef>

inline double LeadingNumber(const char* p, std::size_t len) {
    std::size_t i = 0;
    while (i < len && (p[i] == ' ' || p[i] == '\t')) ++i;
    bool negative = false;
    if (i < len && (p[i] == '+' || p[i] == '-')) {
        negative = p[i] == '-';
        ++i;
    }
    // A number starts with a digit or with "." and a digit. from_chars would
    // also read "inf", "infinity" and "nan", which are words here: a
    // parameter stored as "Infinite" or a NaN on the server reads as 0.
    auto digit = [&](std::size_t k) { return k < len && p[k] >= '0' && p[k] <= '9'; };
    if (!digit(i) && !(i < len && p[i] == '.' && digit(i + 1))) return 0;
    double value = 0;
    const auto r = std::from_chars(p + i, p + len, value, std::chars_format::general);
    if (r.ec != std::errc()) return 0;
    return negative ? -value : value;
}

inline double LeadingNumber(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return LeadingNumber(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
