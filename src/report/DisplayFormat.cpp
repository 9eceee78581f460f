/*
 * Turns numbers and date-times into report text in the layouts' notation. formatFloat picks a
 * section of the picture by the value's sign. applySection splits that section into a literal
 * prefix, a digit picture and a literal suffix, rounds the value with QString::number, then trims
 * or pads the digits as the picture asks. formatDateTime hands stretches of plain text to
 * QDateTime::toString and replaces the long-date, time and "c" codes with the given date formats.
 */
#include "report/DisplayFormat.h"

#include <QStringList>
#include <cmath>

namespace DisplayFormat {

namespace {

// Splits at ';' outside quotes.
QStringList sections(const QString& format)
{
    // Quote characters stay in the section text so applySection can still tell literals apart, and
    // a ';' between quotes is kept: "'a;b'0;-0" gives the two sections "'a;b'0" and "-0".
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// One section applied to a value that is not negative.
QString applySection(const QString& section, double value)
{
    // Prefix literals, the number's picture, suffix literals.
    QString prefix, suffix, picture;
    // The state only moves forward. A picture character after the suffix has begun is kept as
    // suffix text, and a '.' or ',' met in the prefix already starts the picture.
    int state = 0; // 0 prefix, 1 picture, 2 suffix
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (state == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote after the picture ends it, so quoted text there lands in the suffix.
            quote = c;
            if (state == 1) state = 2;
            continue;
        }
        const bool pictureChar = isPlaceholder(c) || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (pictureChar && state < 2) {
            state = 1;
            picture += c;
        } else {
            if (state == 1) state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    // With no picture characters the section is pure text, and the value does not appear at all.
    if (picture.isEmpty()) return prefix + suffix;

    const int point = picture.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? picture : picture.left(point);
    const QString decimalPart = point < 0 ? QString() : picture.mid(point + 1);
    // A ',' anywhere in the integer part switches grouping on, and its position does not matter:
    // "#,##0.00" shows 1234567.891 as "1,234,567.89".
    const bool grouping = integerPart.contains(QLatin1Char(','));
    int maxDecimals = 0, minDecimals = 0;
    for (int i = 0; i < decimalPart.size(); ++i) {
        if (!isPlaceholder(decimalPart.at(i))) continue;
        ++maxDecimals;
        // minDecimals ends at the last '0', so ".0#" always shows one decimal and shows two at
        // most.
        if (decimalPart.at(i) == QLatin1Char('0')) minDecimals = maxDecimals;
    }
    // Every placeholder from the first '0' onward counts, so "#0#" keeps at least two integer
    // digits.
    int minIntegers = 0;
    const int firstZero = integerPart.indexOf(QLatin1Char('0'));
    if (firstZero >= 0)
        for (int i = firstZero; i < integerPart.size(); ++i)
            if (isPlaceholder(integerPart.at(i))) ++minIntegers;

    // Rounding happens once, here, at the largest number of decimals; the trimming below never
    // changes the digits that are kept.
    QString digits = QString::number(value, 'f', maxDecimals);
    QString integers = digits.section(QLatin1Char('.'), 0, 0);
    QString decimals = maxDecimals > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (decimals.size() > minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    // Leading zeros only as far as the picture asks for them.
    while (!integers.isEmpty() && integers.startsWith(QLatin1Char('0')) && integers.size() > minIntegers)
        integers.remove(0, 1);
    while (integers.size() < minIntegers)
        integers.prepend(QLatin1Char('0'));
    if (grouping)
        for (int i = int(integers.size()) - 3; i > 0; i -= 3)
            integers.insert(i, QLatin1Char(','));
    QString number = integers;
    if (!decimals.isEmpty()) number += QLatin1Char('.') + decimals;
    return prefix + number + suffix;
}

} // namespace

QString formatFloat(const QString& format, double value)
{
    if (format.isEmpty()) return QString::number(value, 'g', 15);
    const QStringList parts = sections(format);
    // The zero section applies only when it is given and not empty. The negative section receives
    // the magnitude, so any sign must be written into it.
    if (value == 0 && parts.size() >= 3 && !parts.at(2).isEmpty()) return applySection(parts.at(2), 0);
    if (value < 0 && parts.size() >= 2 && !parts.at(1).isEmpty()) return applySection(parts.at(1), -value);
    // Without a usable negative section, the first section formats the magnitude and a '-' is put
    // in front of the result.
    const QString text = applySection(parts.at(0), std::fabs(value));
    if (value < 0) {
        // No sign for a value that the picture shows as nothing but zeros.
        bool allZero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
        // So -0.04 through "0.0" shows "0.0", not "-0.0".
        if (!allZero) return QLatin1Char('-') + text;
    }
    return text;
}

QString formatDateTime(const QString& format, const QDateTime& value, const ReportDateFormats& formats)
{
    QString out;
    int i = 0;
    // Counts how many characters, from position i onward, equal c in either case.
    auto runOf = [&](QChar c) {
        int n = 0;
        while (i + n < format.size() && format.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    QString rest; // a stretch of other text, formatted by Qt as a whole
    auto flush = [&]() {
        if (!rest.isEmpty()) out += value.toString(rest);
        rest.clear();
    };
    while (i < format.size()) {
        const QChar c = format.at(i).toLower();
        // Runs of 'd' shorter than five fall through to the last branch one character at a time,
        // so "dd" reaches Qt unchanged.
        if (c == QLatin1Char('d') && runOf(QLatin1Char('d')) >= 5) {
            const int n = runOf(QLatin1Char('d'));
            flush();
            out += value.toString(n >= 6 ? formats.longDate : formats.shortDate);
            i += n;
        } else if (c == QLatin1Char('t')) {
            const int n = runOf(QLatin1Char('t'));
            flush();
            out += value.toString(n >= 2 ? formats.longTime : formats.shortTime);
            i += n;
        } else if (c == QLatin1Char('c') && format.size() == 1) {
            out += value.toString(formats.shortDate) + QLatin1Char(' ') + value.toString(formats.longTime);
            ++i;
        } else if (c == QLatin1Char(' ')) {
            // A space ends the pending stretch and is copied as it is.
            flush();
            out += QLatin1Char(' ');
            ++i;
        } else {
            rest += format.at(i);
            ++i;
        }
    }
    flush();
    return out;
}

} // namespace DisplayFormat
