// The ini reader: encodings, letter case, comments, quotes, numbers and truth values.
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Exercises the ini reader through parse, load and decode and checks what its lookups return.
// Section and key names match in any letter case, and blanks around names and values are trimmed.
// Comment lines and nameless lines are dropped, the first occurrence of a section or key is kept,
// and unreadable numbers fall back to the caller's default. File tests write raw bytes into a
// temporary directory and call load, which must work out the encoding itself and must refuse
// oversized files or lines with an error naming the path and the reason. The helper builds UTF-16
// bytes by hand: the byte order mark for the chosen order, then each code unit split into two
// bytes, so 'A' (0x0041) becomes 00 41 big-endian and 41 00 little-endian.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        if (bigEndian) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    }
    return out;
}
} // namespace

class TestConnIniFile : public QObject
{
    Q_OBJECT
private slots:
    void lettersCaseAndBlanks()
    {
        IniFile ini;
        // Mixed CRLF and LF endings, blanks around the key, around the value and inside the
        // brackets, and section names spelled in another case than the lookups use; the blanks
        // after a.db must not reach the value.
        ini.parse(QStringLiteral("[dataprovider]\r\n  CONNSTR =  Provider=SQLite;Data Source=a.db  \r\n"
                                 "[ Paths ]\nhelppath=C:\\Help\n"));
        QCOMPARE(ini.readString(QStringLiteral("DataProvider"), QStringLiteral("ConnStr")),
                 QStringLiteral("Provider=SQLite;Data Source=a.db"));
        QCOMPARE(ini.readString(QStringLiteral("PATHS"), QStringLiteral("HelpPath")),
                 QStringLiteral("C:\\Help"));
        QVERIFY(ini.sectionExists(QStringLiteral("paths")));
        QVERIFY(ini.valueExists(QStringLiteral("Paths"), QStringLiteral("HELPPATH")));
        QVERIFY(!ini.valueExists(QStringLiteral("Paths"), QStringLiteral("LogPath")));
        // A missing key yields the third argument rather than an empty string.
        QCOMPARE(ini.readString(QStringLiteral("Paths"), QStringLiteral("LogPath"), QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
    }

    void commentsQuotesAndOddLines()
    {
        IniFile ini;
        // Each odd line tests one rule: a key before any section is dropped, a ';' line is a
        // comment, lines without '=' or without a name are skipped, matched double or single
        // quotes are stripped, a lone opening quote stays, a ';' inside a value is kept, and an
        // empty value still makes a key.
        ini.parse(QStringLiteral(
            "orphan=before any section\n[A]\n; comment=1\nnoequals\n=novalue\n"
            "q1=\"quoted value\"\nq2='single'\nq3=\"half\nsemi=a;b ; not a comment\nempty=\n"));
        // keys keeps file order and lists only these five, so none of the skipped lines produced
        // an entry.
        QCOMPARE(ini.keys(QStringLiteral("A")),
                 QStringList({QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3"),
                              QStringLiteral("semi"), QStringLiteral("empty")}));
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("q1")), QStringLiteral("quoted value"));
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("q2")), QStringLiteral("single"));
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("q3")), QStringLiteral("\"half"));
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("semi")),
                 QStringLiteral("a;b ; not a comment"));
        // The default applies only when the key is absent; a key present with an empty value reads
        // as empty.
        QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("empty"), QStringLiteral("x")),
                 QString());
        QVERIFY(!ini.valueExists(QStringLiteral("A"), QStringLiteral("comment")));
    }

    void firstOccurrenceWins()
    {
        IniFile ini;
        // Two spellings of one key and of one section: since lookups ignore case, each later
        // duplicate is shadowed by the first.
        ini.parse(QStringLiteral("[S]\nk=1\nK=2\n[s]\nk=3\nother=4\n"));
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("1"));
        // Windows reads the first section of a name only.
        QVERIFY(!ini.valueExists(QStringLiteral("S"), QStringLiteral("other")));
        // sections reports the first spelling, once.
        QCOMPARE(ini.sections(), QStringList({QStringLiteral("S")}));
    }

    void integersAndBooleans()
    {
        IniFile ini;
        // Accepted forms traced: '$1F' is hexadecimal 31, '0x10' is 16, ' 7 ' is trimmed to 7;
        // 99999999999 does not fit an int, so the default 5 comes back instead of a wrapped value.
        ini.parse(QStringLiteral(
            "[B]\none=1\nzero=0\nword=True\nminus=-1\nhex=$1F\nhex2=0x10\nspace= 7 \nbig=99999999999\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("B"), QStringLiteral("hex"), 0), 31);
        QCOMPARE(ini.readInteger(QStringLiteral("B"), QStringLiteral("hex2"), 0), 16);
        QCOMPARE(ini.readInteger(QStringLiteral("B"), QStringLiteral("space"), 0), 7);
        QCOMPARE(ini.readInteger(QStringLiteral("B"), QStringLiteral("minus"), 0), -1);
        QCOMPARE(ini.readInteger(QStringLiteral("B"), QStringLiteral("big"), 5), 5);
        QCOMPARE(ini.readInteger(QStringLiteral("B"), QStringLiteral("word"), 5), 5);
        // readBool reads the value as an integer: nonzero, -1 included, is true and zero is false.
        QCOMPARE(ini.readBool(QStringLiteral("B"), QStringLiteral("one"), false), true);
        QCOMPARE(ini.readBool(QStringLiteral("B"), QStringLiteral("zero"), true), false);
        QCOMPARE(ini.readBool(QStringLiteral("B"), QStringLiteral("minus"), false), true);
        // A word is not a number: the default answers, as with the platform reader.
        QCOMPARE(ini.readBool(QStringLiteral("B"), QStringLiteral("word"), false), false);
        QCOMPARE(ini.readBool(QStringLiteral("B"), QStringLiteral("missing"), true), true);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The value holds an é and an en dash, so a wrong decoding shows up in the comparison;
        // CRLF endings throughout.
        const QString text = QStringLiteral("[Paths]\r\nHelpPath=C:\\Hilfe\\Café – Jail\r\n");
        QTest::newRow("utf8") << text.toUtf8();
        // UTF-8 with its three-byte byte order mark, which must not end up in the first section
        // name.
        QTest::newRow("utf8-bom") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QTest::newRow("utf16le") << utf16(text, false);
        QTest::newRow("utf16be") << utf16(text, true);
        // Windows-1252: é = E9, en dash = 96.
        QTest::newRow("cp1252") << QByteArray("[Paths]\r\nHelpPath=C:\\Hilfe\\Caf\xE9 \x96 Jail\r\n");
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Korvel.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        IniFile ini;
        // Every row must give the same string, so the cp1252 row passes only if load decodes bytes
        // that are not valid UTF-8 as Windows-1252.
        QVERIFY(ini.load(path));
        QCOMPARE(ini.readString(QStringLiteral("paths"), QStringLiteral("helppath")),
                 QStringLiteral("C:\\Hilfe\\Café – Jail"));
        // fileName reports the path given to load.
        QCOMPARE(ini.fileName(), path);
    }

    void missingFile()
    {
        IniFile ini;
        QString error;
        // Without the third argument a missing file fails and fills the error text; with it set to
        // true the same path loads as an empty file.
        QVERIFY(!ini.load(QStringLiteral("/nonexistent/Korvel.ini"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(ini.load(QStringLiteral("/nonexistent/Korvel.ini"), nullptr, true));
        QVERIFY(ini.sections().isEmpty());
    }

    // A runaway file or value is refused with its reason, quickly, instead of being carried
    // into every connection; the longest value allowed still reads.
    void sizeBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem"); // empty: loads
        const QByteArray head = "[DataProvider]\r\nConnStr=";
        QTest::newRow("longest value") << head + QByteArray(IniFile::kMaxLineLength - 8, 'x') + "\r\n"
                                       << QString();
        QTest::newRow("value one longer") << head + QByteArray(IniFile::kMaxLineLength - 7, 'x') + "\r\n"
                                          << QStringLiteral("line 2 is longer than");
        // 20 MB with no line ending exceeds the file limit, and the expected "larger than" shows
        // the file-size check answers rather than the line check.
        QTest::newRow("20 MB connection string")
            << head + QByteArray(20 * 1024 * 1024, 'x') << QStringLiteral("larger than");
        QTest::newRow("many short lines")
            << QByteArray(IniFile::kMaxFileBytes / 4 + 1, 'x').replace("x", "a=1\n")
            << QStringLiteral("larger than");
    }
    void sizeBounds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Korvel.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        IniFile ini;
        QString error;
        // load must return true exactly when the row expects no problem.
        QCOMPARE(ini.load(path, &error), problem.isEmpty());
        if (problem.isEmpty()) {
            QCOMPARE(ini.readString(QStringLiteral("DataProvider"), QStringLiteral("ConnStr")).size(),
                     IniFile::kMaxLineLength - 8);
            return;
        }
        QVERIFY2(error.contains(problem), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
        // A refused file leaves no sections behind, so nothing partial can be read afterwards.
        QVERIFY(ini.sections().isEmpty());
    }

    void emptyAndBinary()
    {
        IniFile ini;
        ini.parse(QString());
        QVERIFY(ini.sections().isEmpty());
        QByteArray junk;
        for (int i = 0; i < 1024; ++i)
            junk += char(i * 37);
        // decode is called directly, without a file; the test passes as long as decoding and
        // parsing return.
        ini.parse(IniFile::decode(junk)); // nothing crashes
        QVERIFY(true);
    }
};

QTEST_GUILESS_MAIN(TestConnIniFile)
#include "tst_conninifile.moc"
