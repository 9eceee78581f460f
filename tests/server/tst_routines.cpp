// The embedded server's scalar functions inside statements, and how its procedures are
// found and called.
#include "foundation/KvMSAccess.h"
#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"
#include "platform/SqliteDialect.h"
#include "routines_fixture.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SiteAdmin.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Each test slot builds its own site; slots ending in _data supply rows to their same-named test.
class TstRoutines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void functions_data();
    void functions();
    void serverClockAndKeys();
    void passwordFunctions();
    void procedureNames_data();
    void procedureNames();
    void tooFewParameters();
    void propertyItemConfigurationRows();
    void openingProceduresWithoutRows_data();
    void openingProceduresWithoutRows();
};

void TstRoutines::initTestCase()
{
    InstallEmbeddedServer();
    // Installing twice must leave the server working as after one install.
    InstallEmbeddedServer(); // a second call changes nothing
    Passwords::setMinimumHashCostForTests();
}

void TstRoutines::functions_data()
{
    // The text is in the program's own dialect and is translated to SQLite before it runs;
    // prefixes such as kvadmin.dbo., dbo. and jail.dbo. must be accepted.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("expected");
    // The GUID may come with or without braces; every key is 22 characters.
    QTest::newRow("key of zero GUID")
        << "SELECT kvadmin.dbo.fnkv_GetUniqueID('{00000000-0000-0000-0000-000000000000}')"
        << QVariant("0000000000000000000000");
    QTest::newRow("key of all-ones GUID") << "SELECT fnkv_GetUniqueID('FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF')"
                                          << QVariant("3|||||||||||||||||||||");
    QTest::newRow("key of sample GUID") << "SELECT fnkv_GetUniqueID('{12345678-9ABC-DEF0-1234-56789ABCDEF0}')"
                                        << QVariant("0ID5PuchpUy18qLdYQlDxm");
    QTest::newRow("JustTheDate") << "SELECT dbo.JustTheDate('2024-02-29 13:45:10')"
                                 << QVariant("2024-02-29 00:00:00");
    QTest::newRow("JustTheDate of ISO text")
        << "SELECT JustTheDate('2024-02-29T13:45:10.123')" << QVariant("2024-02-29 00:00:00");
    // Only the time is kept, on the date 1900-01-01.
    QTest::newRow("JustTheTime") << "SELECT JustTheTime('2024-02-29 13:45:10')"
                                 << QVariant("1900-01-01 13:45:10");
    // NULL or text that is not a date gives NULL rather than an error.
    QTest::newRow("JustTheDate of null") << "SELECT JustTheDate(NULL)" << QVariant();
    QTest::newRow("JustTheDate of rubbish") << "SELECT JustTheDate('soon')" << QVariant();
    // ISNULL(NULL, 'b') gives b and ISNULL('a', 'c') gives a, so "ba".
    QTest::newRow("ISNULL") << "SELECT ISNULL(NULL, 'b') || ISNULL('a', 'c')" << QVariant("ba");
    // 'ab  ' counts 2 and '  ab' counts 4: 2 * 10 + 4 = 24.
    QTest::newRow("LEN ignores trailing blanks") << "SELECT LEN('ab  ') * 10 + LEN('  ab')" << QVariant(24);
    QTest::newRow("offense access")
        << "SELECT Offense.dbo.fnkv_PersonHasOffenseAccess('2024-1', '77') AS HasAccess" << QVariant(1);
    // ' mm ' is trimmed and put in capitals to MM, which the setting written in functions() maps
    // to MX.
    QTest::newRow("SCAAP code mapped")
        << "SELECT jail.dbo.fnkv_GetSCAAPCodeFromFBICode(' mm ')" << QVariant("MX");
    // A code with no mapping comes back in capitals.
    QTest::newRow("SCAAP code unmapped") << "SELECT fnkv_GetSCAAPCodeFromFBICode('ca')" << QVariant("CA");
}

void TstRoutines::functions()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, expected);
    RoutinesSite site;
    // Written for every row, though only the SCAAP rows read it.
    site.setSetting(QStringLiteral("SCAAPCountryCodes"), QStringLiteral("MM"), QStringLiteral("MX"));
    const QVariant v = site.scalar(makeSqliteDialect()->translate(sql));
    // Null must match null; only non-null values are then compared as text.
    QCOMPARE(v.isNull(), expected.isNull());
    if (!expected.isNull()) QCOMPARE(v.toString(), expected.toString());
}

void TstRoutines::serverClockAndKeys()
{
    RoutinesSite site;
    const QString now = site.scalar(QStringLiteral("SELECT GETDATE()")).toString();
    // Seconds only, no fraction and no T between date and time.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                 .match(now)
                 .hasMatch(),
             qPrintable(now));
    // The server clock must be within 5 seconds of this process's local time.
    QVERIFY(qAbs(Routines::parseDateTime(now).secsTo(QDateTime::currentDateTime())) < 5);

    const QString a = site.scalar(QStringLiteral("SELECT fnkv_GetUniqueID(NEWID())")).toString();
    const QString b = site.scalar(QStringLiteral("SELECT fnkv_GetUniqueID(NEWID())")).toString();
    // 22 characters: the first from 0 to 3, the rest from digits, letters, "{" and "|".
    QVERIFY(QRegularExpression(QStringLiteral("^[0-3][0-9A-Za-z{|]{21}$")).match(a).hasMatch());
    QVERIFY(a != b);
}

// The password change the access module runs: one UPDATE with fnkv_EncryptPassword, then
// fnkv_CheckPassword as "Valid".
void TstRoutines::passwordFunctions()
{
    RoutinesSite site;
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Old12345"));
    const auto dialect = makeSqliteDialect();
    // Quotes, a semicolon and a non-ASCII letter, all of which must pass through the UPDATE
    // unchanged.
    const QString newPassword = QStringLiteral("N'e;w\"Ü1");
    Routines::exec(site.db(),
                   dialect->translate(
                       QStringLiteral("UPDATE USERS SET EncryptedPassword = dbo.fnkv_EncryptPassword(?),"
                                      " PwdLastChanged = GETDATE(), PwdChangeNow = 0 WHERE UserName = ?")),
                   {newPassword, QStringLiteral("jsmith")});
    const QString check =
        dialect->translate(QStringLiteral("SELECT dbo.fnkv_CheckPassword(:UserName, :Password) AS Valid"));
    QCOMPARE(site.scalar(check, {QStringLiteral("JSMITH"), newPassword}).toInt(), 1);
    // The login dialog sends capitals: the same password in capitals (and in small letters) matches.
    QCOMPARE(site.scalar(check, {QStringLiteral("JSMITH"), newPassword.toUpper()}).toInt(), 1);
    QCOMPARE(site.scalar(check, {QStringLiteral("JSMITH"), newPassword.toLower()}).toInt(), 1);
    // The old password no longer matches.
    QCOMPARE(site.scalar(check, {QStringLiteral("JSMITH"), QStringLiteral("Old12345")}).toInt(), 0);
    // An unknown user gives 0, not an error.
    QCOMPARE(site.scalar(check, {QStringLiteral("NOBODY"), newPassword}).toInt(), 0);
    const QString stored = site.scalar(QStringLiteral("SELECT EncryptedPassword FROM USERS")).toString();
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!stored.contains(QLatin1String("e;w")));
    // NULL in gives NULL out.
    QVERIFY(site.scalar(QStringLiteral("SELECT fnkv_EncryptPassword(NULL)")).isNull());
}

void TstRoutines::procedureNames_data()
{
    QTest::addColumn<QString>("name");
    // Covers a database prefix, a dbo. prefix, brackets, a ";1" suffix and a name in capitals.
    for (const char* n :
         {"kvsp_Login", "dbo.kvsp_Logout", "EMPMAST.dbo.kvsp_WriteLoginHistory", "KVSP_CHECKPASSWORDSTRENGTH",
          "kvsp_GetNextNumber;1", "[dbo].[kvsp_GetNextNumber]", "kvsp_GetPropertyItemUCRConfiguration;1"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TstRoutines::procedureNames()
{
    QFETCH(QString, name);
    QVERIFY(EmbeddedServer::findProcedure(name) != nullptr);
}

void TstRoutines::tooFewParameters()
{
    RoutinesSite site;
    QList<ProcParam> params{{QStringLiteral("UserName"), QStringLiteral("X"), ParamDirection::Input, 15}};
    // One parameter where kvsp_Login needs more: the call throws EDatabaseError.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, site.call(QStringLiteral("kvsp_Login"), params));
    // An unknown name is reported as nullptr, not by an exception.
    QVERIFY(EmbeddedServer::findProcedure(QStringLiteral("kvsp_NoSuchThing")) == nullptr);
}

namespace {
// A new embedded site and a program connection to its database.
struct ProcSite
{
    // Declared before conn, so conn is destroyed first, while the directory still exists.
    QTemporaryDir dir;
    SqlConnection conn;
    ProcSite()
    {
        const auto r = SiteAdmin::initSite(dir.filePath(QStringLiteral("site")), false);
        // The connection goes through the program's own connection class rather than RoutinesSite.
        conn.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + r.files.databaseFile);
        conn.connect();
    }
};
} // namespace

// The property-item UCR configuration is the procedure's result set, read through the
// stored-procedure dataset like any other rows.
void TstRoutines::propertyItemConfigurationRows()
{
    ProcSite site;
    TKvMSStoredProc sp;
    sp.setObjectName(QStringLiteral("spPropertyConfig"));
    sp.setConnection(&site.conn);
    sp.setStoredProcName(QStringLiteral("kvsp_GetPropertyItemUCRConfiguration;1"));
    sp.open(); // no property types yet: the columns without rows
    QStringList names;
    for (Field* f : sp.fields())
        names << f->fieldName();
    // The three columns, in this order, even with no rows.
    QCOMPARE(names, (QStringList{"UniqueKey", "Description", "UCRCode"}));
    QVERIFY(sp.isEmpty());
    sp.close();

    const QString insert =
        QStringLiteral("INSERT INTO CfgPropertyType (UniqueKey, Description, UCRCode) VALUES (?, ?, ?)");
    // Trailing blanks, a null code and a quote in the text test how the values come back.
    site.conn.execute(insert, {QStringLiteral("k1"), QStringLiteral("jewelry  "), QStringLiteral("JW")});
    site.conn.execute(insert, {QStringLiteral("k2"), QStringLiteral("Clothing"), QVariant()});
    site.conn.execute(insert, {QStringLiteral("k3"), QStringLiteral("Cash O'Brien"), QStringLiteral("CU ")});
    sp.open();
    QCOMPARE(sp.returnValue(), 0);
    // Field lookup ignores case, and the code column is typed as a string.
    QCOMPARE(sp.fieldByName(QStringLiteral("UCRCODE"))->dataType(), FieldType::String);
    QStringList rows;
    for (sp.first(); !sp.eof(); sp.next())
        rows << sp.fieldByName(QStringLiteral("UniqueKey"))->asString() + QLatin1Char('|') +
                    sp.fieldByName(QStringLiteral("Description"))->asString() + QLatin1Char('|') +
                    (sp.fieldByName(QStringLiteral("UCRCode"))->isNull()
                         ? QStringLiteral("<null>")
                         : sp.fieldByName(QStringLiteral("UCRCode"))->asString());
    // Trailing blanks are trimmed ("jewelry  " gives jewelry, "CU " gives CU), a null code stays
    // null, and the expected order is k3, k2, k1.
    QCOMPARE(rows, (QStringList{"k3|Cash O'Brien|CU", "k2|Clothing|<null>", "k1|jewelry|JW"}));
    // locate moves the current row to the first row whose code is JW.
    QVERIFY(sp.locate(QStringLiteral("UCRCode"), QStringLiteral("JW")));
    QCOMPARE(sp.fieldByName(QStringLiteral("UniqueKey"))->asString(), QStringLiteral("k1"));

    // executing it (without its rows) still works
    sp.close();
    // Running the procedure without opening rows also returns 0.
    sp.execProc();
    QCOMPARE(sp.returnValue(), 0);
}

void TstRoutines::openingProceduresWithoutRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A procedure that exists but returns no rows cannot be opened as a dataset either.
    QTest::newRow("returns no rows") << "kvsp_GetNextNumber;1"
                                     << "returns no rows";
    QTest::newRow("unknown") << "kvsp_NoSuchThing"
                             << "Could not find stored procedure";
}

void TstRoutines::openingProceduresWithoutRows()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    ProcSite site;
    TKvMSStoredProc sp;
    sp.setConnection(&site.conn);
    sp.setStoredProcName(name);
    // Both cases must throw EDatabaseError whose message contains the expected text.
    try {
        sp.open();
        QFAIL("opened");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // After the failed open the dataset stays inactive.
    QVERIFY(!sp.active());
}

QTEST_GUILESS_MAIN(TstRoutines)
#include "tst_routines.moc"
