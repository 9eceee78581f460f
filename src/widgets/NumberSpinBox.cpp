/*
 * Formats whole numbers with locale thousands separators and shows negatives in parentheses, and
 * parses typed text back into numbers. parse accepts "(n)" or a leading "-", drops group
 * separators and commas, and allows at most ten digits. The spin box's textFromValue uses format,
 * and valueFromText and validate use parse. Values outside the range are clamped when read and
 * reported as Intermediate while typing.
 */
#include "widgets/NumberSpinBox.h"

#include <QLocale>

namespace {

// The digits of a typed number and whether it is negative; false when it holds anything
// else.
bool parse(const QString& text, qint64* value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        // "( 1,500 )" is trimmed inside the parentheses to "1,500", then -1500 once the separators
        // are removed.
        t = t.mid(1, t.size() - 2).trimmed();
    } else if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    t.remove(QLocale().groupSeparator());
    t.remove(QLatin1Char(','));
    // Ten digits are at most 9,999,999,999, which fits qint64 but not int; valueFromText clamps it
    // to the range.
    if (t.isEmpty() || t.size() > 10) return false;
    for (QChar c : t)
        if (!c.isDigit()) return false;
    *value = negative ? -t.toLongLong() : t.toLongLong();
    return true;
}

} // namespace

NumberSpinBox::NumberSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString NumberSpinBox::format(int value)
{
    QLocale locale;
    // DefaultNumberOptions includes group separators, so 2500 formats as "2,500" in a locale that
    // uses commas.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    // Widened to qint64 so qAbs of the smallest int does not overflow.
    const QString digits = locale.toString(qAbs(qint64(value)));
    return value < 0 ? QStringLiteral("(%1)").arg(digits) : digits;
}

QString NumberSpinBox::textFromValue(int value) const
{
    return format(value);
}

int NumberSpinBox::valueFromText(const QString& text) const
{
    qint64 v = 0;
    // Text that cannot be parsed leaves the current value in place.
    if (!parse(text, &v)) return value();
    return int(qBound(qint64(minimum()), v, qint64(maximum())));
}

QValidator::State NumberSpinBox::validate(QString& text, int& pos) const
{
    const QString t = text.trimmed();
    // A lone sign or opening parenthesis is the start of a number, so typing may continue.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("(")) return QValidator::Intermediate;
    qint64 v = 0;
    if (!parse(t, &v)) {
        // An opening parenthesis waiting for its closing one.
        QString open = t;
        // "(12" is tried as "(12)"; if that parses, the user may still type the closing
        // parenthesis.
        if (open.startsWith(QLatin1Char('(')) && !open.endsWith(QLatin1Char(')')) &&
            parse(open + QLatin1Char(')'), &v))
            return QValidator::Intermediate;
        return QValidator::Invalid;
    }
    // Out of range is Intermediate, not Invalid: with a minimum of 10, typing "1" must be allowed
    // on the way to "15".
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}
