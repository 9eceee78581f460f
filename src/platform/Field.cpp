/*
 * A Field holds no value of its own: value() and setValue() pass through to the owning DataSet's
 * readValue and writeValue, and every typed accessor builds on value(). coerceTo turns a QVariant
 * of any type, including typed-in text, into the Qt type that matches a FieldType. It returns null
 * for null input or blank text, and throws EDatabaseError for text it cannot read. textOf turns a
 * value into shown or editing text using the display format and the system locale, and displayText
 * and text pass that result through the optional onGetText handler. checkStateOf maps a stored
 * value to a check-box state for callers outside the class.
 */
#include "platform/Field.h"

#include "platform/DataSet.h"

#include <QLocale>
#include <cmath>

Field::Field(DataSet* dataSet, const QString& fieldName, FieldType type, int size, FieldKind kind)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_type(type), m_size(size), m_kind(kind)
{
}

int Field::displayWidth() const
{
    // A positive width set through setDisplayWidth overrides the per-type defaults below; zero,
    // the initial value, selects them.
    if (m_displayWidth > 0) return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        // Text is as wide as its declared size capped at 60, e.g. size 100 gives 60 and size 8
        // gives 8; a size of 0 or less gives 20.
        return m_size > 0 ? qMin(m_size, 60) : 20;
    case FieldType::Memo:
        return 40;
    case FieldType::Boolean:
        return 5;
    case FieldType::Date:
        return 10;
    case FieldType::Time:
        return 10;
    case FieldType::DateTime:
        return 18;
    // Numeric, binary and Unknown types all share a width of 10.
    default:
        return 10;
    }
}

void Field::setLookup(const QString& keyFields, DataSet* lookupDataSet, const QString& lookupKeyFields,
                      const QString& lookupResultField)
{
    // Only stores the four settings; nothing is resolved or checked here, so the lookup dataset
    // and field names are taken as given.
    m_keyFields = keyFields;
    m_lookupDataSet = lookupDataSet;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
}

QVariant Field::value() const
{
    // m_dataSet must be non-null: the constructor stores it unchecked and every value access
    // dereferences it.
    return m_dataSet->readValue(this);
}

void Field::setValue(const QVariant& value)
{
    m_dataSet->writeValue(this, value);
}

bool Field::isNull() const
{
    // Tests the value as the dataset returns it, so an invalid QVariant also counts as null.
    return value().isNull();
}

QVariant Field::oldValue() const
{
    // In Edit state the value comes from the dataset's m_oldValues list at this field's position,
    // when the list reaches that far. A record being inserted has no earlier value, so null is
    // returned. In any other state, or when the list is shorter, the current value stands as the
    // old value.
    if (m_dataSet->state() == DataSetState::Edit && m_index < m_dataSet->m_oldValues.size())
        return m_dataSet->m_oldValues.at(m_index);
    if (m_dataSet->state() == DataSetState::Insert) return {};
    return value();
}

namespace {

// Tries forms in order and keeps the first that parses: ISO with milliseconds, plain ISO, then
// three space-separated "yyyy-MM-dd HH:mm" patterns with seconds and milliseconds, with seconds,
// and without. A bare ISO date becomes midnight of that day, and a bare ISO time is placed on the
// fixed date 1899-12-30. Blank text, or text matching none of these, yields an invalid QDateTime.
QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) {
        const QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
        if (tm.isValid()) dt = QDateTime(QDate(1899, 12, 30), tm);
    }
    return dt;
}

// Accepts TRUE/T/Y/YES/1 and FALSE/F/N/NO/0 in any case, with blank text as false. Other text is
// read as a number, non-zero meaning true, so " 2.5 " gives true. Only text that is none of these
// clears ok, and false is then returned.
bool textToBool(const QString& text, bool& ok)
{
    const QString t = text.trimmed().toUpper();
    ok = true;
    if (t == QLatin1String("TRUE") || t == QLatin1String("T") || t == QLatin1String("Y") ||
        t == QLatin1String("YES") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("FALSE") || t == QLatin1String("F") || t == QLatin1String("N") ||
        t == QLatin1String("NO") || t == QLatin1String("0") || t.isEmpty())
        return false;
    bool isNumber = false;
    const double d = t.toDouble(&isNumber);
    if (isNumber) return d != 0;
    ok = false;
    return false;
}

// Delphi-style number formats ("0.00", "#,##0.00", "$#,##0.00", "0%"): literal text
// before and after the pattern, the decimals after '.', grouping when ',' appears.
QString formatNumber(double v, const QString& format)
{
    // The prefix runs up to the first '#', '0', '.' or ','; the pattern is the unbroken run of
    // those characters after it, and the rest is the suffix. Example: "$#,##0.00" gives prefix
    // "$", pattern "#,##0.00" and an empty suffix.
    qsizetype start = 0;
    while (start < format.size() && !QStringLiteral("#0.,").contains(format.at(start)))
        ++start;
    qsizetype end = start;
    while (end < format.size() && QStringLiteral("#0.,").contains(format.at(end)))
        ++end;
    const QString prefix = format.left(start);
    const QString suffix = format.mid(end);
    const QString pattern = format.mid(start, end - start);
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    // Decimals count the pattern characters after the dot: "#,##0.00" has 2, "0" has 0.
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    // A suffix that starts with '%' scales the value, so 0.25 with "0%" becomes 25 and prints as
    // "25%".
    if (suffix.startsWith(QLatin1Char('%'))) v *= 100;
    QLocale loc = QLocale::system();
    // Grouping uses the system locale's separator and is dropped unless the pattern holds a comma.
    if (!pattern.contains(QLatin1Char(','))) loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // The magnitude is formatted and the minus sign goes in front of the prefix, so -5 with
    // "$0.00" gives "-$5.00" rather than "$-5.00".
    QString digits = loc.toString(std::fabs(v), 'f', decimals);
    return (v < 0 ? QStringLiteral("-") : QString()) + prefix + digits + suffix;
}

} // namespace

// Null or invalid input stays null for every type. In most cases a value already of the target Qt
// type is returned unchanged, and QString input is parsed strictly, throwing EDatabaseError that
// quotes the text. Other input types are left to QVariant's own conversion, which does not throw.
QVariant Field::coerceTo(FieldType type, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return {};
    const int id = value.metaType().id();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (id == QMetaType::QString) return value;
        // Date-times become ISO text with milliseconds, which parseDateTime's first form reads
        // back.
        if (id == QMetaType::QDateTime) return value.toDateTime().toString(Qt::ISODateWithMs);
        return value.toString();
    case FieldType::Integer:
    case FieldType::SmallInt:
        if (id == QMetaType::Int) return value;
        // Blank text means null rather than 0; other text must be a whole decimal number in int
        // range, so "12.0" or "3e9" throws.
        if (id == QMetaType::QString) {
            bool ok = false;
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) return {};
            const int n = t.toInt(&ok);
            if (!ok) throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(t));
            return n;
        }
        // Non-string types go through QVariant::toInt, which yields 0 for values it cannot convert
        // instead of throwing.
        return value.toInt();
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        // Same rules as Integer, but in qint64.
        if (id == QMetaType::LongLong) return value;
        if (id == QMetaType::QString) {
            bool ok = false;
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) return {};
            const qint64 n = t.toLongLong(&ok);
            if (!ok) throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(t));
            return n;
        }
        return value.toLongLong();
    case FieldType::Boolean: {
        if (id == QMetaType::Bool) return value;
        // Text goes through textToBool, so blank text gives false here rather than null as in the
        // numeric cases.
        if (id == QMetaType::QString) {
            bool ok = false;
            const bool b = textToBool(value.toString(), ok);
            if (!ok)
                throw EDatabaseError(
                    QStringLiteral("'%1' is not a valid boolean value").arg(value.toString()));
            return b;
        }
        return value.toBool();
    }
    case FieldType::Float:
    case FieldType::Currency:
        if (id == QMetaType::Double) return value;
        if (id == QMetaType::QString) {
            bool ok = false;
            QString t = value.toString().trimmed();
            if (t.isEmpty()) return {};
            // An amount in parentheses is negative, as entry masks of money accept it.
            const bool bracketed =
                t.size() > 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'));
            // Example: "(12.50)" becomes "12.50", parses as 12.5 and is returned as -12.5; "()" is
            // too short to count as bracketed and throws.
            if (bracketed) t = t.mid(1, t.size() - 2).trimmed();
            double d = t.toDouble(&ok);
            // C-locale parsing first, then the system locale, so "1234.5" always parses and a form
            // with the system locale's separators is accepted as a second chance.
            if (!ok) d = QLocale::system().toDouble(t, &ok);
            if (ok && bracketed) d = -d;
            if (!ok)
                throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value")
                                         .arg(value.toString().trimmed()));
            return d;
        }
        return value.toDouble();
    case FieldType::DateTime:
        if (id == QMetaType::QDateTime) return value;
        // A bare date becomes midnight of that day; a bare time is placed on 1899-12-30, the same
        // date parseDateTime gives bare times.
        if (id == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        if (id == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), value.toTime());
        if (id == QMetaType::QString) {
            // Blank text is null; otherwise parseDateTime's sequence of forms decides, and text
            // matching none throws.
            if (value.toString().trimmed().isEmpty()) return {};
            const QDateTime dt = parseDateTime(value.toString());
            if (!dt.isValid())
                throw EDatabaseError(
                    QStringLiteral("'%1' is not a valid date and time").arg(value.toString()));
            return dt;
        }
        return value.toDateTime();
    case FieldType::Date:
        if (id == QMetaType::QDate) return value;
        // A date-time loses its time of day.
        if (id == QMetaType::QDateTime) return value.toDateTime().date();
        if (id == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty()) return {};
            const QDateTime dt = parseDateTime(value.toString());
            if (!dt.isValid())
                throw EDatabaseError(QStringLiteral("'%1' is not a valid date").arg(value.toString()));
            return dt.date();
        }
        return value.toDate();
    case FieldType::Time:
        if (id == QMetaType::QTime) return value;
        if (id == QMetaType::QDateTime) return value.toDateTime().time();
        if (id == QMetaType::QString) {
            if (value.toString().trimmed().isEmpty()) return {};
            // A plain ISO time is tried first; failing that, any form parseDateTime accepts
            // contributes just its time part, so a full date-and-time text is also accepted.
            QTime t = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
            if (!t.isValid()) t = parseDateTime(value.toString()).time();
            if (!t.isValid())
                throw EDatabaseError(QStringLiteral("'%1' is not a valid time").arg(value.toString()));
            return t;
        }
        return value.toTime();
    case FieldType::Blob:
        if (id == QMetaType::QByteArray) return value;
        // Other types are handed to QVariant::toByteArray.
        return value.toByteArray();
    case FieldType::Unknown:
        break;
    }
    // Unknown leaves the value as given.
    return value;
}

QVariant Field::coerce(const QVariant& value) const
{
    return coerceTo(m_type, value);
}

// Unlike text(), booleans are always "True"/"False" whatever the display format, dates go through
// textOf without the display format, doubles print with up to 15 significant digits so 0.1 stays
// "0.1", and onGetText is never applied.
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull()) return {};
    switch (m_type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time:
        return textOf(v, false);
    default:
        break;
    }
    if (v.metaType().id() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

void Field::setAsString(const QString& text)
{
    // Empty text clears every field except String and Memo, which store the empty string itself.
    if (text.isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo) {
        clear();
        return;
    }
    if (m_type == FieldType::DateTime || m_type == FieldType::Date) {
        // the client's own date format first, then the stored forms
        const QLocale loc = QLocale::system();
        // Both tries use the system locale's short form, first with a time and then date only; if
        // neither parses, the raw text falls through to setValue below.
        QDateTime dt = loc.toDateTime(text, loc.dateTimeFormat(QLocale::ShortFormat));
        if (!dt.isValid()) {
            const QDate d = loc.toDate(text, QLocale::ShortFormat);
            if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        if (dt.isValid()) {
            setValue(dt);
            return;
        }
    }
    // All other types, and date text the locale could not read, are passed on as text; this method
    // does no conversion of its own.
    setValue(text);
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull()) return 0;
    // Null reads as 0. Stored text is parsed strictly by coerceTo and may throw; other types use
    // QVariant's conversion, which gives 0 on failure.
    if (v.metaType().id() == QMetaType::QString) return coerceTo(FieldType::Integer, v).toInt();
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.isNull()) return 0;
    // Same as asInteger, with the 64-bit rule.
    if (v.metaType().id() == QMetaType::QString) return coerceTo(FieldType::LargeInt, v).toLongLong();
    return v.toLongLong();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull()) return false;
    // Text uses the same words as coerceTo's Boolean case; unknown text throws rather than reading
    // as false.
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const bool b = textToBool(v.toString(), ok);
        if (!ok) throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
        return b;
    }
    return v.toBool();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull()) return 0;
    // Text is parsed like a Float field value, so "(3.5)" reads as -3.5.
    if (v.metaType().id() == QMetaType::QString) return coerceTo(FieldType::Float, v).toDouble();
    return v.toDouble();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull()) return {};
    // Every non-null value goes through coerceTo, so a Date becomes midnight, a Time lands on
    // 1899-12-30 and unparsable text throws.
    return coerceTo(FieldType::DateTime, v).toDateTime();
}

QString Field::textOf(const QVariant& v, bool forDisplay) const
{
    if (v.isNull()) return {};
    const QLocale loc = QLocale::system();
    // Editing text ignores the display format for every type but Boolean, so the editor sees plain
    // values.
    const QString format = forDisplay ? m_displayFormat : QString();
    switch (m_type) {
    case FieldType::Boolean: {
        const bool b = coerceTo(FieldType::Boolean, v).toBool();
        // A boolean format is "text for true;text for false", e.g. "Yes;No" shows true as "Yes".
        // It reads m_displayFormat directly, so it applies to editing text as well.
        if (!m_displayFormat.isEmpty() && m_displayFormat.contains(QLatin1Char(';')))
            return b ? m_displayFormat.section(QLatin1Char(';'), 0, 0)
                     : m_displayFormat.section(QLatin1Char(';'), 1, 1);
        return b ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Float:
    case FieldType::Currency: {
        const double d = coerceTo(FieldType::Float, v).toDouble();
        // Both types convert through the Float rule. With a format, formatNumber decides; without
        // one, only a displayed Currency gets the locale's currency string, and everything else
        // uses 15 significant digits.
        if (!format.isEmpty()) return formatNumber(d, format);
        if (m_type == FieldType::Currency && forDisplay) return loc.toCurrencyString(d);
        return QString::number(d, 'g', 15);
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        // Integer types reuse formatNumber through a double, so "#,##0" shows 1234567 with the
        // locale's group separator between thousands.
        if (!format.isEmpty()) return formatNumber(coerceTo(FieldType::Float, v).toDouble(), format);
        return v.toString();
    case FieldType::Date: {
        const QDate d = coerceTo(FieldType::Date, v).toDate();
        // Without a format, dates use the locale's short date form.
        return d.toString(format.isEmpty() ? loc.dateFormat(QLocale::ShortFormat) : format);
    }
    case FieldType::Time: {
        const QTime t = coerceTo(FieldType::Time, v).toTime();
        // The locale's long time form has " t" removed, dropping the time-zone part so only the
        // clock time shows.
        return t.toString(format.isEmpty() ? loc.timeFormat(QLocale::LongFormat).remove(QLatin1String(" t"))
                                           : format);
    }
    case FieldType::DateTime: {
        const QDateTime dt = coerceTo(FieldType::DateTime, v).toDateTime();
        if (!format.isEmpty()) return dt.toString(format);
        // short date, and the time only when there is one
        QString text = dt.date().toString(loc.dateFormat(QLocale::ShortFormat));
        // Midnight counts as no time, so a value at exactly 00:00 shows the date alone.
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') +
                    dt.time().toString(loc.timeFormat(QLocale::LongFormat).remove(QLatin1String(" t")));
        return text;
    }
    case FieldType::Blob:
        // Binary data is never rendered: a marker for display, empty text for editing.
        return forDisplay ? QStringLiteral("(BLOB)") : QString();
    default:
        return v.toString();
    }
}

QString Field::displayText() const
{
    QString text = textOf(value(), true);
    // onGetText may rewrite the text; the const_cast lets it receive a non-const Field from this
    // const method.
    if (onGetText) onGetText(const_cast<Field*>(this), text, true);
    return text;
}

QString Field::text() const
{
    QString text = textOf(value(), false);
    // Same path with forDisplay false, so the handler is told the text is for editing.
    if (onGetText) onGetText(const_cast<Field*>(this), text, false);
    return text;
}

Qt::CheckState checkStateOf(const QVariant& value, const QVariant& checkedValue,
                            const QVariant& uncheckedValue)
{
    // Null or invalid is PartiallyChecked whatever the checked and unchecked values are.
    if (value.isNull() || !value.isValid()) return Qt::PartiallyChecked;
    if (checkedValue.isValid() || uncheckedValue.isValid()) {
        // With a checked or unchecked value given, trimmed text is compared without regard to
        // case, so a stored "y " matches a checked value "Y".
        const QString v = value.toString().trimmed();
        if (checkedValue.isValid() && v.compare(checkedValue.toString(), Qt::CaseInsensitive) == 0)
            return Qt::Checked;
        if (uncheckedValue.isValid() && v.compare(uncheckedValue.toString(), Qt::CaseInsensitive) == 0)
            return Qt::Unchecked;
        // Two booleans that failed the text match still compare directly, so a mismatch is
        // Unchecked even when no unchecked value was given.
        if (checkedValue.isValid() && value.typeId() == QMetaType::Bool &&
            checkedValue.typeId() == QMetaType::Bool)
            return value.toBool() == checkedValue.toBool() ? Qt::Checked : Qt::Unchecked;
        // Matching neither given value means neither state.
        return Qt::PartiallyChecked;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
        // With no given values, numbers count as checked when their integer conversion is
        // non-zero.
        return value.toLongLong() != 0 ? Qt::Checked : Qt::Unchecked;
    default:
        break;
    }
    const QString v = value.toString().trimmed().toUpper();
    // Unlike textToBool, blank text and numeric text such as "2" give PartiallyChecked here.
    if (v == u"T" || v == u"TRUE" || v == u"Y" || v == u"YES" || v == u"1") return Qt::Checked;
    if (v == u"F" || v == u"FALSE" || v == u"N" || v == u"NO" || v == u"0") return Qt::Unchecked;
    return Qt::PartiallyChecked;
}
