#pragma once
// Text in the single- and double-byte code pages of Windows stations: ini files written
// there (Windows-1252) and rich text, whose escaped bytes are in the code page its header
// or font names.
//
//   QString s = CodePage::decode(1251, bytes);   // Cyrillic
//
// Windows-1252 is decoded by a table of our own (the bytes it leaves undefined are kept as
// the C1 control of the same value); the others through the platform's converters. A code
// page that no converter here knows is read as Windows-1252.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace CodePage {

inline constexpr int Windows1252 = 1252;

QString fromWindows1252(const QByteArray& bytes);
// The Windows-1252 bytes of a text (the inverse of fromWindows1252, C1 controls
// included); nullopt when a character has no byte there.
std::optional<QByteArray> toWindows1252(QStringView text);
// Whether decode() reads this code page as itself rather than as Windows-1252.
bool isKnown(int codePage);
QString decode(int codePage, const QByteArray& bytes);

} // namespace CodePage
