// Unique row keys.
#include "foundation/KvUniqueID.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

// Checks the key encoding on fixed GUID vectors, on its parts one by one, against random GUIDs,
// and on rejecting malformed text.
class TestKvUniqueID : public QObject
{
    Q_OBJECT
private slots:
    // The 32 hex digits split into a leading group of two and ten groups of three, each giving two
    // symbols, so 22 in all; the leading 8 bits reach at most 255 = 3*64+63, which is why the
    // all-F key starts with "3".
    void guidVectors_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("key");
        QTest::newRow("zero") << "{00000000-0000-0000-0000-000000000000}"
                              << "0000000000000000000000";
        QTest::newRow("ones") << "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"
                              << (QStringLiteral("3") + QString(21, QLatin1Char('|')));
        QTest::newRow("mixed") << "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"
                               << "0ID5PuchpUy18qLdYQlDxm";
    }
    void guidVectors()
    {
        QFETCH(QString, guid);
        QFETCH(QString, key);
        // The specified path: registry text -> hex digits -> key.
        QCOMPARE(HexToKey(HexDigitsOf(guid)), key);
        // The fast path from the GUID itself.
        QCOMPARE(UniqueKeyFromGuid(QUuid::fromString(guid)), key);
        // The text form, with and without braces, any letter case.
        QCOMPARE(UniqueKeyFromGuidText(guid), key);
        // mid(1, 36) drops both braces of the 38-character form, so the bare lower-case text must
        // give the same key.
        QCOMPARE(UniqueKeyFromGuidText(guid.mid(1, 36).toLower()), key);
        QVERIFY(IsUniqueKey(key));
    }

    void hexDigitsOf()
    {
        // Characters that are not hex digits, the letters x, y and z among them, are dropped, and
        // a-f come back upper case.
        QCOMPARE(HexDigitsOf(QStringLiteral("{ab-CD-xyz-09}")), QStringLiteral("ABCD09"));
        QCOMPARE(HexDigitsOf(QString()), QString());
        QCOMPARE(HexDigitsOf(QStringLiteral("ghij")), QString());
    }

    void toBase64Digits()
    {
        QCOMPARE(ToBase64Digits(2, 0), QStringLiteral("00"));
        QCOMPARE(ToBase64Digits(2, 63), QStringLiteral("0|"));
        QCOMPARE(ToBase64Digits(2, 64), QStringLiteral("10"));
        QCOMPARE(ToBase64Digits(2, 4095), QStringLiteral("||"));
        QCOMPARE(ToBase64Digits(1, 62), QStringLiteral("{"));
        // The value splits into the digits 1, 10 and 36, most significant first, written as '1',
        // 'A' and 'a'.
        QCOMPARE(ToBase64Digits(3, 64 * 64 + 10 * 64 + 36), QStringLiteral("1Aa"));
        // Width zero yields no symbols, whatever the value.
        QCOMPARE(ToBase64Digits(0, 5), QString());
    }

    void hexToKeyGroups()
    {
        // Groups of three from the right; the rest at the left end forms the first group.
        QCOMPARE(HexToKey(QStringLiteral("FFF")), QStringLiteral("||"));
        // "1FFF" splits as "1" and "FFF": 1 gives "01" and 4095 gives "||".
        QCOMPARE(HexToKey(QStringLiteral("1FFF")), QStringLiteral("01||"));
        QCOMPARE(HexToKey(QStringLiteral("40")), QStringLiteral("10"));
        QCOMPARE(HexToKey(QString()), QString());
    }

    void specPathMatchesFastPath()
    {
        // Compares the fast path with the hex-text path over 2000 random GUIDs.
        for (int i = 0; i < 2000; ++i) {
            const QUuid g = QUuid::createUuid();
            const QString text = g.toString(QUuid::WithBraces).toUpper();
            QCOMPARE(UniqueKeyFromGuid(g), HexToKey(HexDigitsOf(text)));
        }
    }

    void hundredThousandKeys()
    {
        QSet<QString> keys;
        keys.reserve(100000);
        bool sawBrace = false, sawBar = false;
        for (int i = 0; i < 100000; ++i) {
            const QString k = CreateUniqueKey();
            if (k.size() != 22)
                QFAIL(qPrintable(QStringLiteral("key of %1 characters: %2").arg(k.size()).arg(k)));
            if (!IsUniqueKey(k)) QFAIL(qPrintable(QStringLiteral("key outside the alphabet: ") + k));
            sawBrace = sawBrace || k.contains(QLatin1Char('{'));
            sawBar = sawBar || k.contains(QLatin1Char('|'));
            keys.insert(k);
        }
        // No two keys may be equal, and the brace and bar checks show that symbols 62 and 63
        // actually occur.
        QCOMPARE(keys.size(), 100000);
        QVERIFY(sawBrace);
        QVERIFY(sawBar);
    }

    void badGuidTexts()
    {
        // The list covers an empty text, empty braces, one digit too few or too many, one brace
        // without the other, a non-hex letter and digits without dashes; each must give an empty
        // key.
        for (const char* bad :
             {"", "{}", "not a guid", "{12345678-9ABC-DEF0-1234-56789ABCDEF}",
              "{12345678-9ABC-DEF0-1234-56789ABCDEF0", "12345678-9ABC-DEF0-1234-56789ABCDEF0}",
              "{1234567G-9ABC-DEF0-1234-56789ABCDEF0}", "{123456789ABCDEF0123456789ABCDEF0}",
              "{12345678-9ABC-DEF0-1234-56789ABCDEF01}"}) {
            QVERIFY2(!IsGuidText(QString::fromLatin1(bad)), bad);
            QCOMPARE(UniqueKeyFromGuidText(QString::fromLatin1(bad)), QString());
        }
    }

    void isUniqueKey()
    {
        QVERIFY(!IsUniqueKey(QStringLiteral("4000000000000000000000"))); // first symbol 0..3
        QVERIFY(!IsUniqueKey(QStringLiteral("000000000000000000000")));  // 21
        QVERIFY(!IsUniqueKey(QStringLiteral("00000000000000000000-0")));
    }
};

QTEST_GUILESS_MAIN(TestKvUniqueID)
#include "tst_kvuniqueid.moc"
