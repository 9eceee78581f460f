/*
 * Converts between bytes and text for Windows code pages. Windows-1252 works both ways through a
 * 32-entry table for the bytes 0x80..0x9F. Other code pages are decoded one way only, through a
 * QStringDecoder found by name. decode falls back to the table when the page is 1252, has no name
 * here, or the platform has no such converter, so decoding never fails. isKnown applies the same
 * checks as decode.
 */
#include "platform/CodePage.h"

#include <QStringDecoder>

namespace {

// Windows-1252 code points for the bytes 0x80..0x9F (0 = undefined, kept as the C1 control).
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The converter's name of a code page; nullptr when it has none here.
const char* converterName(int codePage)
{
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "EUC-KR";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

} // namespace

namespace CodePage {

QString fromWindows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // Each byte gives exactly one character, so the result is exactly as long as the input.
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // A byte in 0x80..0x9F with a non-zero table entry takes that entry; every other byte
        // keeps its own value as the code point.
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            out += QChar(kCp1252High[b - 0x80]);
        else
            out += QChar(b); // Latin-1 and Windows-1252 agree everywhere else
    }
    return out;
}

std::optional<QByteArray> toWindows1252(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII and 0xA0..0xFF are the same in Windows-1252 and Unicode, so they pass straight
        // through.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        int b = -1;
        // Searches the table backwards: a character matches a slot's entry, or, for an undefined
        // slot, the C1 control of that slot's own byte. This makes the two directions inverses of
        // each other.
        for (int i = 0; i < 32 && b < 0; ++i)
            if (kCp1252High[i] == u || (kCp1252High[i] == 0 && u == 0x80 + i)) b = 0x80 + i;
        // A single character with no byte, such as one above 0xFF that is not in the table, makes
        // the whole conversion fail; no partial result is returned.
        if (b < 0) return std::nullopt;
        out += char(b);
    }
    return out;
}

bool isKnown(int codePage)
{
    if (codePage == Windows1252) return true;
    const char* name = converterName(codePage);
    // Having a name is not enough: the platform must also have a converter for it.
    return name && QStringDecoder(name).isValid();
}

QString decode(int codePage, const QByteArray& bytes)
{
    // Page 1252 deliberately skips the platform converter, so the table's handling of undefined
    // bytes applies.
    if (codePage != Windows1252)
        if (const char* name = converterName(codePage)) {
            QStringDecoder decoder(name);
            if (decoder.isValid()) return decoder.decode(bytes);
        }
    return fromWindows1252(bytes);
}

} // namespace CodePage
