#pragma once
// Form streams written byte by byte, as the stored layout has them, so that the tests
// compare the library with the layout and not with itself.
//
//   FormStreamBytes s;
//   s.signature().object("TForm", "frmTest").name("Caption").string("Hello").end().end();
//   s.bytes   // "TPF0" 05 'TForm' 07 'frmTest' 07 'Caption' 06 05 'Hello' 00 00
#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <initializer_list>

struct FormStreamBytes
{
    QByteArray bytes;

    qsizetype size() const { return bytes.size(); }

    FormStreamBytes& raw(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes.append(char(v));
        return *this;
    }
    FormStreamBytes& raw(const QByteArray& more)
    {
        bytes.append(more);
        return *this;
    }
    template <typename T> FormStreamBytes& le(T value)
    {
        char b[sizeof(T)];
        qToLittleEndian(value, b);
        bytes.append(b, sizeof(T));
        return *this;
    }
    FormStreamBytes& shortString(const QByteArray& text)
    {
        bytes.append(char(text.size()));
        bytes.append(text);
        return *this;
    }

    FormStreamBytes& signature() { return raw(QByteArray("TPF0")); }
    // Class name and component name (the prefix byte, when any, goes before).
    FormStreamBytes& object(const QByteArray& className, const QByteArray& name)
    {
        return shortString(className).shortString(name);
    }
    // A property's name; its value follows.
    FormStreamBytes& name(const QByteArray& propertyName) { return shortString(propertyName); }
    // The zero byte that ends a property list, a child list, a list, a collection.
    FormStreamBytes& end() { return raw({0}); }

    // Values, each with its tag.
    FormStreamBytes& int8(qint8 v) { return raw({2}).le(v); }
    FormStreamBytes& int16(qint16 v) { return raw({3}).le(v); }
    FormStreamBytes& int32(qint32 v) { return raw({4}).le(v); }
    FormStreamBytes& int64(qint64 v) { return raw({19}).le(v); }
    FormStreamBytes& extended(const QByteArray& tenBytes) { return raw({5}).raw(tenBytes); }
    FormStreamBytes& string(const QByteArray& text) { return raw({6}).shortString(text); }
    FormStreamBytes& ident(const QByteArray& text) { return raw({7}).shortString(text); }
    FormStreamBytes& boolean(bool v) { return raw({v ? 9 : 8}); }
    FormStreamBytes& binary(const QByteArray& data) { return raw({10}).le(quint32(data.size())).raw(data); }
    FormStreamBytes& set(const QList<QByteArray>& names)
    {
        raw({11});
        for (const QByteArray& n : names)
            shortString(n);
        return end();
    }
    FormStreamBytes& longString(const QByteArray& text)
    {
        return raw({12}).le(quint32(text.size())).raw(text);
    }
    FormStreamBytes& single(float v) { return raw({15}).le(v); }
    FormStreamBytes& currency(qint64 tenThousandths) { return raw({16}).le(tenThousandths); }
    FormStreamBytes& date(double days) { return raw({17}).le(days); }
    FormStreamBytes& wide(const QString& text)
    {
        raw({18}).le(quint32(text.size()));
        for (QChar c : text)
            le(quint16(c.unicode()));
        return *this;
    }
    FormStreamBytes& utf8(const QString& text)
    {
        const QByteArray b = text.toUtf8();
        return raw({20}).le(quint32(b.size())).raw(b);
    }
    FormStreamBytes& doubleFloat(double v) { return raw({21}).le(v); }
};

// Ten bytes of 80-bit extended floats that a double cannot hold exactly (0.1) or can (1.5):
// mantissa with its integer bit, then sign and exponent.
inline QByteArray extendedPointOne()
{
    return QByteArray::fromHex("CDCCCCCCCCCCCCCCFB3F");
}
inline QByteArray extendedOneAndAHalf()
{
    return QByteArray::fromHex("00000000000000C0FF3F");
}
