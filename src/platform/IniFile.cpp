/*
 * Loads an ini file into an in-memory list of sections, each holding its key/value entries in file
 * order, and answers lookups from that list. load reads a bounded number of bytes, decode picks
 * the text encoding, and parse splits the text into lines and fills m_sections. Every read method
 * goes through findSection and findEntry, which compare trimmed names without regard to case and
 * return the first match. parseInteger is the shared text-to-int rule behind readInteger and
 * readBool.
 */
#include "IniFile.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace {

QString unquote(QString value)
{
    // Strips one matching pair of quotes only: "a" in double quotes becomes a, while a value
    // opened with one kind of quote and closed with the other, or a lone quote, is kept as given.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QString IniFile::decode(const QByteArray& bytes)
{
    // A byte-order mark, when present, chooses the decoder and is cut off before decoding.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder d(QStringDecoder::Utf8);
        return d(bytes.mid(3));
    }
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    // Without a mark, a stateless UTF-8 pass decides: any invalid sequence sends the whole file
    // through the Windows-1252 conversion instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return CodePage::fromWindows1252(bytes);
}

bool IniFile::load(const QString& path, QString* error, bool allowMissing)
{
    // The name is recorded and old sections are dropped before any check, so a failed load leaves
    // no sections behind.
    m_fileName = path;
    m_sections.clear();
    QFile file(path);
    // Only a missing file is excused; one that exists but cannot be opened is an error even with
    // allowMissing.
    if (!file.exists() && allowMissing) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // Read with a bound: the size may change (or lie, for a device) after it was asked.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    // Reading one byte past the limit separates a file of exactly kMaxFileBytes, which is
    // accepted, from a larger one, which is refused.
    if (bytes.size() > kMaxFileBytes) {
        if (error)
            *error = QStringLiteral("%1 is larger than %2 KB; it is not a site configuration file")
                         .arg(path)
                         .arg(kMaxFileBytes / 1024);
        return false;
    }
    QString parseError;
    if (!parse(decode(bytes), &parseError)) {
        if (error) *error = path + QStringLiteral(": ") + parseError;
        return false;
    }
    return true;
}

bool IniFile::parse(const QString& text, QString* error)
{
    m_sections.clear();
    Section* current = nullptr;
    qsizetype pos = 0;
    int lineNumber = 0;
    const qsizetype n = text.size();
    // The loop runs while pos <= n so a last line without a line break is still read; after a
    // break at the very end it reads one empty line, which is skipped.
    while (pos <= n) {
        qsizetype end = pos;
        while (end < n && text.at(end) != QLatin1Char('\n') && text.at(end) != QLatin1Char('\r'))
            ++end;
        ++lineNumber;
        // The length is checked on the raw line before trimming, and failure clears every section,
        // so a caller never sees a partly read file.
        if (end - pos > kMaxLineLength) {
            m_sections.clear();
            if (error)
                *error = QStringLiteral("line %1 is longer than %2 characters (%3 characters)")
                             .arg(lineNumber)
                             .arg(kMaxLineLength)
                             .arg(end - pos);
            return false;
        }
        const QString line = text.mid(pos, end - pos).trimmed();
        // CR LF, LF or CR ends a line.
        pos = end + 1;
        // A CR directly followed by LF is one break, so line numbers in error messages follow the
        // file's own lines.
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n &&
            text.at(end + 1) == QLatin1Char('\n'))
            ++pos;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Example: "[ Main ] x" gives "Main", and "[Main" without a ']' also gives "Main".
            const QString name = line.mid(1, (close < 0 ? line.size() : close) - 1).trimmed();
            m_sections.append(Section{name, {}});
            // current is retaken after every append, since appending may reallocate the list and
            // move earlier sections.
            current = &m_sections.last();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 drops lines without '=' and lines whose key would be empty; key=value lines
        // before the first section are dropped too. "a==b" gives key "a" and value "=b".
        if (eq <= 0 || !current) continue;
        current->entries.append(Entry{line.left(eq).trimmed(), unquote(line.mid(eq + 1).trimmed())});
    }
    return true;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const Section& s : m_sections)
        if (s.name.compare(wanted, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    // Windows looks in the first section of that name only.
    const Section* s = findSection(section);
    if (!s) return nullptr;
    const QString wanted = key.trimmed();
    for (const Entry& e : s->entries)
        if (e.key.compare(wanted, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* e = findEntry(section, key);
    return e ? e->value : defaultValue;
}

bool IniFile::parseInteger(const QString& text, int* value)
{
    // Example: "-$1F" gives -31, "0xFFFFFFFF" gives -1 through the 32-bit wrap below, and
    // "2147483648" is refused.
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty()) return false;
    // Each character must be an ASCII digit, or an ASCII hex digit for base 16, so a second sign
    // as in "--5" or an inner blank fails.
    for (const QChar c : t)
        if (!(base == 16 ? isxdigit(c.unicode()) && c.unicode() < 128 : c.isDigit() && c.unicode() < 128))
            return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok) return false;
    const qlonglong signedValue = negative ? -v : v;
    // Decimal values are range-checked after the sign is applied, so -2147483648 is accepted; hex
    // values are checked on their magnitude against 32 bits.
    if (base == 10 && (signedValue < INT_MIN || signedValue > INT_MAX)) return false;
    if (base == 16 && v > 0xFFFFFFFFLL) return false;
    *value = base == 16 ? static_cast<int>(static_cast<quint32>(v)) * (negative ? -1 : 1)
                        : static_cast<int>(signedValue);
    return true;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Entry* e = findEntry(section, key);
    int v = 0;
    // A missing key and unreadable text both yield defaultValue.
    return e && parseInteger(e->value, &v) ? v : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default goes in as 1 or 0 so it survives the != 0 test; text such as "true" falls back
    // to it, while "2" or "$10" read as true.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Section& s : m_sections)
        if (!seen.contains(s.name.toCaseFolded())) {
            seen.insert(s.name.toCaseFolded());
            out << s.name;
        }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    QSet<QString> seen;
    // Only the first section of that name is listed, matching findEntry; keys repeated within it
    // appear once.
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!seen.contains(e.key.toCaseFolded())) {
                seen.insert(e.key.toCaseFolded());
                out << e.key;
            }
    return out;
}
