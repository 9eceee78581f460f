/*
 * Builds, reads and edits tagged form values while keeping each payload exactly as stored. A
 * FormValue holds a tag plus one payload member: m_integer for integers and currency, m_bytes for
 * text, identifiers, binary and floats, or m_set, m_list or m_items for the compound tags. The
 * factories choose the tag and fill that member, the to*() accessors decode it, and
 * withInteger()/withText() build a replacement that keeps the old tag when the new value fits it.
 * FormProperties is an ordered list of name/value pairs, searched linearly by exact name, where
 * set() replaces in place and otherwise appends.
 */
#include "formstream/FormValue.h"

#include "platform/CodePage.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Exponent bias of the 80-bit extended format: a stored exponent e means a power of 2^(e - 16383).
constexpr int kExtendedBias = 16383;

// Int64 accepts every qint64, and any non-integer tag returns false, so integer(value, type) turns
// such a tag into nullopt. For example, 200 fails Int8 (max 127) but fits Int16.
bool fitsIn(qint64 value, FormValueType type)
{
    switch (type) {
    case FormValueType::Int8:
        return value >= std::numeric_limits<qint8>::min() && value <= std::numeric_limits<qint8>::max();
    case FormValueType::Int16:
        return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    case FormValueType::Int32:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    case FormValueType::Int64:
        return true;
    default:
        return false;
    }
}

// Only rawBytes calls this, and only for the integer tags and Currency, so the default of 8 covers
// Int64 and Currency.
int integerWidth(FormValueType type)
{
    switch (type) {
    case FormValueType::Int8:
        return 1;
    case FormValueType::Int16:
        return 2;
    case FormValueType::Int32:
        return 4;
    default:
        return 8; // Int64, Currency
    }
}

// Ten bytes of an 80-bit extended float: 64-bit mantissa with its explicit integer bit,
// then sign and 15-bit exponent, little-endian.
QByteArray extendedFromDouble(double value)
{
    // Zero keeps mantissa and exponent at 0, so only the sign bit from signbit survives and -0.0
    // stays negative.
    quint64 mantissa = 0;
    quint16 signExponent = std::signbit(value) ? 0x8000 : 0;
    if (std::isnan(value)) {
        // NaN: all-ones exponent with the top two mantissa bits set, which doubleFromExtended
        // reads back as NaN because (mantissa << 1) is nonzero.
        mantissa = 0xC000000000000000ULL;
        signExponent |= 0x7FFF;
    } else if (std::isinf(value)) {
        // Infinity: only the explicit integer bit is set, so (mantissa << 1) == 0 when it is read
        // back.
        mantissa = 0x8000000000000000ULL;
        signExponent |= 0x7FFF;
    } else if (value != 0) {
        int exponent = 0;
        // frexp gives |value| = fraction * 2^exponent. Scaling the fraction by 2^64 puts its
        // leading 1 in bit 63, the integer bit, so the number becomes 1.x * 2^(exponent-1). For
        // 1.0 this gives fraction 0.5, exponent 1, mantissa 0x8000000000000000 and a stored
        // exponent of 16383.
        const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
        mantissa = quint64(std::ldexp(fraction, 64));                    // exact: 53 bits
        signExponent |= quint16(exponent - 1 + kExtendedBias);
    }
    // Eight mantissa bytes come first, then the two sign/exponent bytes, both little-endian.
    QByteArray bytes(10, Qt::Uninitialized);
    qToLittleEndian(mantissa, bytes.data());
    qToLittleEndian(signExponent, bytes.data() + 8);
    return bytes;
}

double doubleFromExtended(const QByteArray& bytes)
{
    // A payload of any other length reads as 0 rather than being read past its end.
    if (bytes.size() != 10) return 0;
    const quint64 mantissa = qFromLittleEndian<quint64>(bytes.constData());
    const quint16 signExponent = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const bool negative = signExponent & 0x8000;
    const int exponent = signExponent & 0x7FFF;
    // For a finite value the mantissa, read as an integer, is the significand times 2^63. The
    // value is therefore mantissa * 2^(exponent - 16383 - 63); for 1.0 that is 2^63 * 2^-63 = 1.
    double value;
    // An all-ones exponent is infinity when the 63 bits below the integer bit are zero, and NaN
    // otherwise.
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    else
        value = std::ldexp(double(mantissa), exponent - kExtendedBias - 63);
    // The sign is applied last, so negative zero and negative infinity keep their sign.
    return negative ? -value : value;
}

template <typename T> QByteArray littleEndian(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

template <typename T> T fromLittleEndian(const QByteArray& bytes)
{
    // A payload of the wrong length gives a value-initialized T (0) instead of a read out of
    // bounds.
    if (bytes.size() != qsizetype(sizeof(T))) return T();
    return qFromLittleEndian<T>(bytes.constData());
}

} // namespace

FormValue::FormValue() = default;
FormValue::FormValue(const FormValue& other) = default;
FormValue::FormValue(FormValue&& other) noexcept = default;
FormValue& FormValue::operator=(const FormValue& other) = default;
FormValue& FormValue::operator=(FormValue&& other) noexcept = default;
FormValue::~FormValue() = default;
// Sets only the tag; each factory then fills the one payload member that matches it.
FormValue::FormValue(FormValueType type) : m_type(type)
{
}

FormValue FormValue::nil()
{
    return FormValue(FormValueType::Nil);
}

FormValue FormValue::boolean(bool value)
{
    return FormValue(value ? FormValueType::True : FormValueType::False);
}

// Tags are tried from smallest to largest and the first that fits wins. For example, 300 fails
// Int8 and becomes Int16. Both dereferences are sound because fitsIn has already passed, and Int64
// always fits.
FormValue FormValue::integer(qint64 value)
{
    for (const FormValueType type : {FormValueType::Int8, FormValueType::Int16, FormValueType::Int32})
        if (fitsIn(value, type)) return *integer(value, type);
    return *integer(value, FormValueType::Int64);
}

std::optional<FormValue> FormValue::integer(qint64 value, FormValueType type)
{
    if (!fitsIn(value, type)) return std::nullopt;
    FormValue v(type);
    v.m_integer = value;
    return v;
}

FormValue FormValue::text(const QString& value)
{
    // When the text encodes as Windows-1252 it is stored 8-bit, short or long by byte count;
    // otherwise it is stored as UTF-16.
    if (const std::optional<QByteArray> bytes = CodePage::toWindows1252(value)) return bytesString(*bytes);
    return wideString(value);
}

FormValue FormValue::wideString(const QString& value)
{
    FormValue v(FormValueType::WString);
    // Two bytes per UTF-16 code unit, so "Ab" becomes 41 00 62 00, and a surrogate pair is stored
    // as its two units.
    v.m_bytes.resize(value.size() * 2);
    for (qsizetype i = 0; i < value.size(); ++i)
        qToLittleEndian(quint16(value.at(i).unicode()), v.m_bytes.data() + 2 * i);
    return v;
}

FormValue FormValue::utf8String(const QString& value)
{
    FormValue v(FormValueType::Utf8String);
    v.m_bytes = value.toUtf8();
    return v;
}

FormValue FormValue::bytesString(const QByteArray& value)
{
    // 255 is the most that one length byte holds, so a 256-byte text becomes LString.
    FormValue v(value.size() <= 255 ? FormValueType::String : FormValueType::LString);
    v.m_bytes = value;
    return v;
}

FormValue FormValue::identifier(const QByteArray& name)
{
    FormValue v(FormValueType::Ident);
    v.m_bytes = name;
    return v;
}

FormValue FormValue::binary(const QByteArray& bytes)
{
    FormValue v(FormValueType::Binary);
    v.m_bytes = bytes;
    return v;
}

FormValue FormValue::set(const QList<QByteArray>& names)
{
    FormValue v(FormValueType::Set);
    v.m_set = names;
    return v;
}

FormValue FormValue::list(std::vector<FormValue> items)
{
    FormValue v(FormValueType::List);
    v.m_list = std::move(items);
    return v;
}

FormValue FormValue::collection(std::vector<FormCollectionItem> items)
{
    FormValue v(FormValueType::Collection);
    v.m_items = std::move(items);
    return v;
}

FormValue FormValue::extended(double value)
{
    FormValue v(FormValueType::Extended);
    // Converted once here; from then on the ten bytes are kept and written back unchanged.
    v.m_bytes = extendedFromDouble(value);
    return v;
}

std::optional<FormValue> FormValue::extendedBytes(const QByteArray& tenBytes)
{
    // No other size is accepted, so every Extended value holds exactly ten bytes for
    // doubleFromExtended.
    if (tenBytes.size() != 10) return std::nullopt;
    FormValue v(FormValueType::Extended);
    v.m_bytes = tenBytes;
    return v;
}

FormValue FormValue::single(float value)
{
    FormValue v(FormValueType::Single);
    v.m_bytes = littleEndian(value);
    return v;
}

FormValue FormValue::doubleFloat(double value)
{
    FormValue v(FormValueType::Double);
    v.m_bytes = littleEndian(value);
    return v;
}

FormValue FormValue::date(double days)
{
    FormValue v(FormValueType::Date);
    v.m_bytes = littleEndian(days);
    return v;
}

FormValue FormValue::currency(qint64 tenThousandths)
{
    FormValue v(FormValueType::Currency);
    v.m_integer = tenThousandths;
    return v;
}

bool FormValue::isInteger() const
{
    return m_type == FormValueType::Int8 || m_type == FormValueType::Int16 ||
           m_type == FormValueType::Int32 || m_type == FormValueType::Int64;
}

bool FormValue::isText() const
{
    return m_type == FormValueType::String || m_type == FormValueType::LString ||
           m_type == FormValueType::WString || m_type == FormValueType::Utf8String;
}

bool FormValue::isFloat() const
{
    return m_type == FormValueType::Extended || m_type == FormValueType::Single ||
           m_type == FormValueType::Double || m_type == FormValueType::Date ||
           m_type == FormValueType::Currency;
}

bool FormValue::isBoolean() const
{
    return m_type == FormValueType::False || m_type == FormValueType::True;
}

qint64 FormValue::toInteger(bool* ok) const
{
    if (ok) *ok = isInteger();
    // A non-integer returns 0 even when ok is null.
    return isInteger() ? m_integer : 0;
}

bool FormValue::toBool(bool* ok) const
{
    if (ok) *ok = isBoolean();
    return m_type == FormValueType::True;
}

double FormValue::toDouble(bool* ok) const
{
    // Integer tags are handled before the switch because their payload is m_integer, not m_bytes.
    if (ok) *ok = isInteger() || isFloat();
    if (isInteger()) return double(m_integer);
    switch (m_type) {
    case FormValueType::Extended:
        return doubleFromExtended(m_bytes);
    case FormValueType::Single:
        return double(fromLittleEndian<float>(m_bytes));
    case FormValueType::Double:
    case FormValueType::Date:
        return fromLittleEndian<double>(m_bytes);
    case FormValueType::Currency:
        // Ten-thousandths to units: 12345 becomes 1.2345.
        return double(m_integer) / 10000.0;
    default:
        return 0;
    }
}

QString FormValue::toString() const
{
    switch (m_type) {
    case FormValueType::String:
    case FormValueType::LString:
    // Identifiers are decoded like 8-bit text.
    case FormValueType::Ident:
        return CodePage::fromWindows1252(m_bytes);
    case FormValueType::Utf8String:
        return QString::fromUtf8(m_bytes);
    case FormValueType::WString: {
        // Integer division ignores an odd trailing byte, so five bytes give two characters.
        QString text(m_bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(m_bytes.constData() + 2 * i));
        return text;
    }
    default:
        return QString();
    }
}

QByteArray FormValue::rawBytes() const
{
    // Integers and currency keep no m_bytes, so the bytes are rebuilt from m_integer. Truncating
    // the little-endian form keeps the low bytes: Int16 -2 becomes FE FF.
    if (isInteger() || m_type == FormValueType::Currency) {
        QByteArray bytes = littleEndian(m_integer);
        bytes.truncate(integerWidth(m_type)); // little-endian: the low bytes come first
        return bytes;
    }
    return m_bytes;
}

QStringList FormValue::setNameStrings() const
{
    QStringList names;
    for (const QByteArray& name : m_set)
        names << CodePage::fromWindows1252(name);
    return names;
}

const std::vector<FormCollectionItem>& FormValue::collectionItems() const
{
    return m_items;
}

std::vector<FormCollectionItem>& FormValue::collectionItems()
{
    return m_items;
}

// For example, an Int16 changed to 100000 no longer fits and becomes Int32 through integer(value).
// A value with a non-integer tag also goes to the smallest tag that fits.
FormValue FormValue::withInteger(qint64 value) const
{
    if (isInteger())
        if (std::optional<FormValue> same = integer(value, m_type)) return *same;
    return integer(value);
}

FormValue FormValue::withText(const QString& value) const
{
    switch (m_type) {
    case FormValueType::WString:
        return wideString(value);
    case FormValueType::Utf8String:
        return utf8String(value);
    case FormValueType::String:
    case FormValueType::LString:
        if (const std::optional<QByteArray> bytes = CodePage::toWindows1252(value)) {
            FormValue v = bytesString(*bytes);
            // bytesString picks String for 255 bytes or fewer, so an LString is tagged back to
            // LString. A String whose new text exceeds 255 bytes becomes LString by itself.
            if (m_type == FormValueType::LString) v.m_type = FormValueType::LString;
            return v;
        }
        return wideString(value);
    default:
        // Ident and every other non-text tag become whatever text() picks.
        return text(value);
    }
}

bool FormValue::operator==(const FormValue& other) const
{
    return m_type == other.m_type && m_integer == other.m_integer && m_bytes == other.m_bytes &&
           m_set == other.m_set && m_list == other.m_list && m_items == other.m_items;
}

const FormValue* FormProperties::value(QByteArrayView name) const
{
    // Only the first match is returned, so a later duplicate added by append is never seen by
    // value, set, setInteger, setText or remove.
    for (const FormProperty& p : m_list)
        if (p.name == name) return &p.value;
    return nullptr;
}

FormProperty* FormProperties::find(QByteArrayView name)
{
    for (FormProperty& p : m_list)
        if (p.name == name) return &p;
    return nullptr;
}

void FormProperties::set(const QByteArray& name, const FormValue& value)
{
    // A property that already exists keeps its position in the list; only a new name goes to the
    // end.
    if (FormProperty* p = find(name))
        p->value = value;
    else
        append(name, value);
}

void FormProperties::setInteger(const QByteArray& name, qint64 value)
{
    // The replacement is built from the old value's tag before set() overwrites it. For example,
    // an Int8 "Left" of 10 set to 500 becomes Int16.
    const FormValue* old = this->value(name);
    set(name, old ? old->withInteger(value) : FormValue::integer(value));
}

void FormProperties::setText(const QByteArray& name, const QString& value)
{
    // An absent property gets the tag that text() picks for the new text.
    const FormValue* old = this->value(name);
    set(name, old ? old->withText(value) : FormValue::text(value));
}

bool FormProperties::remove(QByteArrayView name)
{
    // Erases the first match only and returns at once, so the invalidated iterator is never
    // advanced.
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
        if (it->name == name) {
            m_list.erase(it);
            return true;
        }
    return false;
}

void FormProperties::append(const QByteArray& name, const FormValue& value)
{
    m_list.push_back(FormProperty{name, value});
}

bool FormProperties::operator==(const FormProperties& other) const
{
    // The comparison depends on order: the same properties listed in another order are unequal.
    if (m_list.size() != other.m_list.size()) return false;
    for (size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].name != other.m_list[i].name || m_list[i].value != other.m_list[i].value) return false;
    return true;
}
