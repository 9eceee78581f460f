/*
 * Recognises rich text by its opening and maps font character set numbers to code pages. The
 * reader uses both when it decides how to decode text.
 */
#include "rtf/Rtf.h"

namespace Rtf {

namespace {
// A template so one check serves both QStringView and QByteArray, which index alike. Leading
// blanks (space, tab, CR, LF) are skipped, then five characters must match exactly and in this
// case. "  {\rtf1" passes; "{\rt" fails because the input ends first, and "{\RTF" fails on the
// case.
template <class Text> bool opensRichText(const Text& text, qsizetype size)
{
    qsizetype i = 0;
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    const char prefix[] = "{\\rtf";
    for (int k = 0; k < 5; ++k, ++i)
        if (i >= size || text[i] != prefix[k]) return false;
    return true;
}
} // namespace

bool isRichText(QStringView text)
{
    return opensRichText(text, text.size());
}

bool isRichText(const QByteArray& text)
{
    return opensRichText(text, text.size());
}

int codePageOfCharset(int charset)
{
    // Any set not listed, including negative numbers, gives 0.
    switch (charset) {
    case 77:
        return 10000; // Macintosh
    case 128:
        return 932; // Shift JIS
    case 129:
        return 949; // Hangul
    case 134:
        return 936; // GB2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    case 255:
        return 437; // OEM
    default:
        return 0;
    }
}

} // namespace Rtf
