/*
 * Turns GUIDs into 22-symbol keys and checks key and GUID texts. UniqueKeyFromGuid splits the
 * GUID's 16 bytes into 32 nibbles and packs them itself. UniqueKeyFromGuidText first checks the
 * text, then lets HexToKey keep its hex digits and cut them into groups, each group written by
 * ToBase64Digits as two symbols. Both paths group 32 digits as two, then ten threes.
 */
#include "KvUniqueID.h"

#include <QRegularExpression>

// 65 bytes: 64 symbols plus the closing null, so any index from 0 to 63 lands on a symbol.
const char kUniqueKeyAlphabet[65] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|";

QString HexDigitsOf(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'))
            out += c;
        else if (u >= 'a' && u <= 'f')
            out += QChar(u - 'a' + 'A');
    }
    return out;
}

QString ToBase64Digits(int count, quint64 value)
{
    QString out;
    if (count <= 0) return out;
    out.resize(count);
    // Least significant symbol last; equivalent to dividing by 64^p from the top.
    for (int p = count - 1; p >= 0; --p) {
        out[p] = QLatin1Char(kUniqueKeyAlphabet[value % 64]);
        value /= 64;
    }
    return out;
}

QString HexToKey(const QString& hex)
{
    const QString digits = HexDigitsOf(hex);
    const qsizetype n = digits.size();
    if (n == 0) return {};
    QString out;
    out.reserve(((n + 2) / 3) * 2);
    // Example: 32 digits give first = 2, so the groups are 2 and then ten of 3, which is 22
    // symbols. The hex "ABC" gives first = 3 and value 2748 = 42 * 64 + 60, written as "gy".
    qsizetype first = n % 3; // the digits left over at the left end
    if (first == 0) first = 3;
    for (qsizetype start = 0, len = first; start < n; start += len, len = 3)
        out += ToBase64Digits(2, digits.mid(start, len).toULongLong(nullptr, 16));
    return out;
}

QString UniqueKeyFromGuid(const QUuid& guid)
{
    // The 32 digits of the registry form, in order, are the 16 bytes of the RFC 4122 form.
    const QByteArray bytes = guid.toRfc4122();
    int nibbles[32];
    for (int i = 0; i < 16; ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        nibbles[2 * i] = b >> 4;
        nibbles[2 * i + 1] = b & 0x0F;
    }
    QString key(22, Qt::Uninitialized);
    QChar* out = key.data();
    // Group 1: digits 1-2; then ten groups of three.
    int v = nibbles[0] * 16 + nibbles[1];
    *out++ = QLatin1Char(kUniqueKeyAlphabet[v / 64]);
    *out++ = QLatin1Char(kUniqueKeyAlphabet[v % 64]);
    // g runs 2, 5, ..., 29, so the last group reads nibbles 29 to 31. Each value is at most 4095
    // and splits into two symbols of 0 to 63.
    for (int g = 2; g < 32; g += 3) {
        v = nibbles[g] * 256 + nibbles[g + 1] * 16 + nibbles[g + 2];
        *out++ = QLatin1Char(kUniqueKeyAlphabet[v / 64]);
        *out++ = QLatin1Char(kUniqueKeyAlphabet[v % 64]);
    }
    return key;
}

QString CreateUniqueKey()
{
    return UniqueKeyFromGuid(QUuid::createUuid());
}

bool IsGuidText(const QString& guidText)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    const QString t = guidText.trimmed();
    // The pattern makes each brace optional on its own, so a text with one brace passes it and is
    // refused on the next line.
    if (!re.match(t).hasMatch()) return false;
    // Both braces or neither.
    return t.startsWith(QLatin1Char('{')) == t.endsWith(QLatin1Char('}'));
}

QString UniqueKeyFromGuidText(const QString& guidText)
{
    if (!IsGuidText(guidText)) return {};
    return HexToKey(HexDigitsOf(guidText));
}

bool IsUniqueKey(const QString& key)
{
    if (key.size() != 22) return false;
    const QChar first = key.at(0);
    // The first symbol holds a two-digit group of at most 255, and 255 / 64 is 3.
    if (first < QLatin1Char('0') || first > QLatin1Char('3')) return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        u == '{' || u == '|';
        if (!ok) return false;
    }
    return true;
}
