#pragma once
// Unit KvUniqueID: the 22-character text key of every row (UNIQUEKEY).
//
// A key is made from a GUID: its 32 hexadecimal digits are cut into groups from the right
// end (three digits each, the two left over at the left end form the first group), and
// each group is written as two symbols of the 64-symbol alphabet
//   "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|"
// so the first symbol is always 0..3. Keys compare as texts (letter case matters).
#include <QString>
#include <QUuid>

// The key alphabet, symbol i having value i.
extern const char kUniqueKeyAlphabet[65];

// A new key from a new GUID (QUuid::createUuid()).
QString CreateUniqueKey();

// The hexadecimal digits of a text, in order, upper-cased (everything else dropped).
QString HexDigitsOf(const QString& text);
// A string of hexadecimal digits as key text: groups of three digits from the right end,
// the rest at the left end as the first group, each group as two symbols.
QString HexToKey(const QString& hex);
// value written as exactly count symbols of the key alphabet, most significant first
// (value must be below 64^count; higher symbols are cut off).
QString ToBase64Digits(int count, quint64 value);

// The key of a given GUID, exactly as CreateUniqueKey builds it. The embedded server's
// fnkv_GetUniqueID(NEWID()) uses it.
QString UniqueKeyFromGuid(const QUuid& guid);
// The key of a GUID in its text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (the braces
// may be left out; letter case does not matter). Empty when the text is not a GUID.
QString UniqueKeyFromGuidText(const QString& guidText);
// Whether text is a GUID in that form.
bool IsGuidText(const QString& guidText);
// Whether text is a well-formed key: 22 symbols of the alphabet, the first 0..3.
bool IsUniqueKey(const QString& key);
