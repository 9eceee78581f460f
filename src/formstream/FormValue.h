#pragma once
// One value of a stored form and the property lists that hold values.
//
// A value keeps what the stream said, not only what it means: its tag (an integer read
// as a 16-bit integer is written as one again), its payload's own bytes (8-bit text is
// kept as bytes, not decoded and encoded again; an extended float keeps its ten bytes
// and never passes through double). Reading then writing gives the stream back.
//
//   FormProperties& props = object.properties();
//   props.setText("Caption", u"Housing"_s);   // keeps the tag when the text fits it
//   qint64 left = props.value("Left") ? props.value("Left")->toInteger() : 0;
//
// Changing a value through setInteger()/setText() keeps its tag when the new value fits
// it, else takes the smallest tag that holds it; new text is 8-bit (short or long) when
// it is Windows-1252 text, else wide.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The tag byte of a value; the numbers are stored.
enum class FormValueType : quint8
{
    Null = 0,
    List = 1, // values until a zero byte
    Int8 = 2, // signed integers, little-endian
    Int16 = 3,
    Int32 = 4,
    Extended = 5, // 80-bit float: ten bytes
    String = 6,   // short 8-bit string: one length byte
    Ident = 7,    // identifier: a short string
    False = 8,
    True = 9,
    Binary = 10,  // 32-bit length and bytes
    Set = 11,     // short strings until an empty one
    LString = 12, // long 8-bit string: 32-bit length and bytes
    Nil = 13,
    Collection = 14, // items until a zero byte
    Single = 15,     // 32-bit float
    Currency = 16,   // 64-bit integer of ten-thousandths
    Date = 17,       // 64-bit float: days since 30 December 1899
    WString = 18,    // 32-bit count of UTF-16 code units and the units
    Int64 = 19,
    Utf8String = 20, // 32-bit length and UTF-8 bytes
    Double = 21,     // 64-bit float
};
inline constexpr int FormValueTypeCount = 22;

struct FormCollectionItem;

class FormValue
{
public:
    FormValue(); // null
    // Out of line: the collection items are not yet complete here.
    FormValue(const FormValue& other);
    FormValue(FormValue&& other) noexcept;
    FormValue& operator=(const FormValue& other);
    FormValue& operator=(FormValue&& other) noexcept;
    ~FormValue();

    static FormValue null() { return FormValue(); }
    static FormValue nil();
    static FormValue boolean(bool value);
    // The smallest of Int8, Int16, Int32 and Int64 that holds the value.
    static FormValue integer(qint64 value);
    // This integer tag (Int8, Int16, Int32, Int64); nullopt when the value does not fit.
    static std::optional<FormValue> integer(qint64 value, FormValueType type);
    // Short or long 8-bit string when the text is Windows-1252 text, else wide string.
    static FormValue text(const QString& value);
    static FormValue wideString(const QString& value);
    static FormValue utf8String(const QString& value);
    // 8-bit text as its bytes: a short string up to 255 bytes, else a long one.
    static FormValue bytesString(const QByteArray& value);
    static FormValue identifier(const QByteArray& name);
    static FormValue binary(const QByteArray& bytes);
    static FormValue set(const QList<QByteArray>& names);
    static FormValue list(std::vector<FormValue> items);
    static FormValue collection(std::vector<FormCollectionItem> items);
    // An extended float of this value (exact: every double is an extended float).
    static FormValue extended(double value);
    // An extended float as its ten bytes; nullopt for another length.
    static std::optional<FormValue> extendedBytes(const QByteArray& tenBytes);
    static FormValue single(float value);
    static FormValue doubleFloat(double value);
    static FormValue date(double days);
    static FormValue currency(qint64 tenThousandths);

    FormValueType type() const { return m_type; }
    bool isInteger() const; // Int8, Int16, Int32, Int64
    bool isText() const;    // String, LString, WString, Utf8String
    bool isFloat() const;   // Extended, Single, Double, Date, Currency
    bool isBoolean() const; // False, True

    // The integer of an integer value; ok false (and 0) for any other.
    qint64 toInteger(bool* ok = nullptr) const;
    // True and False; ok false for any other.
    bool toBool(bool* ok = nullptr) const;
    // Integers and floats as a double (an extended float rounded to the nearest double;
    // currency in units); ok false for any other.
    double toDouble(bool* ok = nullptr) const;
    // Text values decoded (8-bit text as Windows-1252), identifiers as their name;
    // empty for any other.
    QString toString() const;
    // The payload as stored: the bytes of 8-bit text, identifiers, binary and UTF-8 text;
    // the UTF-16LE units of a wide string; the little-endian bytes of floats; the
    // little-endian integer of its width for integers and currency. Empty for the rest.
    QByteArray rawBytes() const;

    // Set: the element names in stream order.
    const QList<QByteArray>& setNames() const { return m_set; }
    QStringList setNameStrings() const;
    // List: the items.
    const std::vector<FormValue>& listItems() const { return m_list; }
    std::vector<FormValue>& listItems() { return m_list; }
    // Collection: the items.
    const std::vector<FormCollectionItem>& collectionItems() const;
    std::vector<FormCollectionItem>& collectionItems();

    // This value changed to another integer: the same tag when it is an integer tag the
    // value fits, else the smallest integer tag that holds it.
    FormValue withInteger(qint64 value) const;
    // This value changed to another text: the same tag when the text fits it (a short
    // string up to 255 Windows-1252 bytes, a long string any Windows-1252 text, a wide or
    // UTF-8 string anything), else as text() chooses.
    FormValue withText(const QString& value) const;

    // Same tag and same stored payload.
    bool operator==(const FormValue& other) const;
    bool operator!=(const FormValue& other) const { return !(*this == other); }

private:
    friend class FormStreamReader;
    explicit FormValue(FormValueType type);

    FormValueType m_type = FormValueType::Null;
    qint64 m_integer = 0; // integers and currency
    QByteArray m_bytes;   // strings, identifiers, binary, floats (raw little-endian)
    QList<QByteArray> m_set;
    std::vector<FormValue> m_list;
    std::vector<FormCollectionItem> m_items;
};

struct FormProperty
{
    QByteArray name; // as stored, dotted for nested properties ("Font.Style")
    FormValue value;
};

// The properties of an object or of a collection item, in stream order.
class FormProperties
{
public:
    qsizetype size() const { return qsizetype(m_list.size()); }
    bool isEmpty() const { return m_list.empty(); }
    const FormProperty& at(qsizetype i) const { return m_list[size_t(i)]; }
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

    // The value of the property of this name (exact, letter case included); nullptr when
    // absent.
    const FormValue* value(QByteArrayView name) const;
    bool contains(QByteArrayView name) const { return value(name) != nullptr; }

    // Replaces the value, keeping the property's place; a new property is appended.
    void set(const QByteArray& name, const FormValue& value);
    // Keeps the tag when the value fits it (FormValue::withInteger / withText).
    void setInteger(const QByteArray& name, qint64 value);
    void setText(const QByteArray& name, const QString& value);
    void setBool(const QByteArray& name, bool value) { set(name, FormValue::boolean(value)); }
    void setIdentifier(const QByteArray& name, const QByteArray& identifier)
    {
        set(name, FormValue::identifier(identifier));
    }
    bool remove(QByteArrayView name);
    // Appends without looking for an existing one (the reader keeps repeated names).
    void append(const QByteArray& name, const FormValue& value);

    bool operator==(const FormProperties& other) const;

private:
    FormProperty* find(QByteArrayView name);
    std::vector<FormProperty> m_list;
};

// One item of a collection: an optional order value (an integer), then its properties.
struct FormCollectionItem
{
    std::optional<FormValue> order;
    FormProperties properties;

    bool operator==(const FormCollectionItem& other) const
    {
        return order == other.order && properties == other.properties;
    }
};
