#pragma once
// A Windows-style initialisation file read the way the Windows reader reads it, for the
// site configuration file and the other ini files that live beside it.
//
//   - The whole file is read into memory once; it is never written.
//   - Encoding: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one the
//     bytes are UTF-8 when they are valid UTF-8, else Windows-1252 (files written on
//     Windows stations).
//   - "[Section]" lines open a section; "key=value" lines belong to the last section
//     opened. Blanks around section names, keys and values are dropped. Lines starting
//     with ";" are comments; lines without "=" are ignored. A value enclosed in a pair of
//     double or single quotes loses them. Nothing else is interpreted (a ";" after a
//     value is part of the value).
//   - Section and key names are compared without regard to letter case. When a section
//     or key occurs twice, the first occurrence answers (as on Windows).
//   - Booleans and integers follow the platform reader: readInteger() accepts a decimal
//     number with optional sign or a hexadecimal one written "$FF" / "0xFF", anything
//     else yields the default; readBool() is readInteger() != 0, so "1" is true, "0" is
//     false and a word such as "true" yields the default.
#include <QList>
#include <QString>
#include <QStringList>

//   - Size: a file of more than kMaxFileBytes or a line longer than kMaxLineLength is
//     refused with an error naming the file and the line: site ini files are a few
//     kilobytes, and a runaway value would otherwise be carried into every connection.
class IniFile
{
public:
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    static constexpr qsizetype kMaxLineLength = 32767;

    IniFile() = default;

    // Reads and parses a file. Returns false (with a message in *error) when the file
    // cannot be read; a missing file reads as an empty one only if allowMissing.
    bool load(const QString& path, QString* error = nullptr, bool allowMissing = false);
    // Parses text already in memory. Returns false (with a message in *error, and
    // nothing read) for a line longer than kMaxLineLength.
    bool parse(const QString& text, QString* error = nullptr);
    // Decodes file bytes as described above.
    static QString decode(const QByteArray& bytes);

    QString fileName() const { return m_fileName; }

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    QStringList sections() const;                   // in file order, first occurrences
    QStringList keys(const QString& section) const; // in file order, first occurrences

    // The platform's text-to-integer rule used by readInteger.
    static bool parseInteger(const QString& text, int* value);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;

    QString m_fileName;
    QList<Section> m_sections;
};
