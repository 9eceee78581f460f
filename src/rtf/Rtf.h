#pragma once
// What the reading and the writing of rich text (RTF) share: how a text is recognised,
// the units, and the code pages of the font character sets. Rich text is the format the
// product's Windows stations store formatted descriptions and report texts in; here it
// becomes a QTextDocument (RtfReader.h) and back.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace Rtf {

// Whether the text is rich text: it opens with "{\rtf" (blanks before it allowed).
bool isRichText(QStringView text);
bool isRichText(const QByteArray& text);

// Lengths in rich text are twips (1/1440 inch); a document's are pixels at 96 per inch.
inline constexpr double TwipsPerPixel = 15.0;
// Font sizes are half-points (\fs24 = 12 pt), the size a text without one has.
inline constexpr int DefaultHalfPoints = 24;
// The code page of text marked only "\ansi".
inline constexpr int DefaultCodePage = 1252;

// The code page of a font character set (\fcharsetN); 0 when the set names none of its
// own (ANSI, default, symbol: the document's code page applies).
int codePageOfCharset(int charset);

} // namespace Rtf
