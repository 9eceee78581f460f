// OLE DB connection strings: parsing, providers, password masking and the translation
// of SQL Server strings into ODBC connection strings for FreeTDS.
#include "platform/KvExceptions.h"
#include "platform/OleDbConnectionString.h"

#include <QtTest>

namespace {
// Exercises the OLE DB connection-string reader and its translation for FreeTDS: parsing into
// named items with lookup in any letter case, provider classification, masking and scrubbing of
// passwords in text meant for display, and toFreeTds. toFreeTds builds an ODBC connect string plus
// a login time-out, a Kerberos flag and the database name. Translation failures are thrown as
// EDatabaseError, and the failure helper turns them into their message so tests can check the
// wording, while odbc returns only the connect string. Every translation passes this driver, which
// appears after DRIVER= at the start of each expected string.
const QString kDriver = QStringLiteral("{FreeTDS}");

QString odbc(const QString& oledb)
{
    return OleDbConnectionString(oledb).toFreeTds(kDriver).connectString;
}

// Returns the thrown message, or a marker text when toFreeTds succeeds, so a check for refusal
// wording fails instead of passing quietly.
QString failure(const QString& oledb)
{
    try {
        OleDbConnectionString(oledb).toFreeTds(kDriver);
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}
} // namespace

class TestConnOleDb : public QObject
{
    Q_OBJECT
private slots:
    void parsesItems()
    {
        // Blanks around names and values are trimmed and the empty item between ";;" is dropped,
        // leaving three items; items keeps each name as written while value matches any case.
        const OleDbConnectionString cs(
            QStringLiteral(" Provider = SQLOLEDB.1 ;Data Source=SRV01;;Initial Catalog=JAIL;"));
        QCOMPARE(cs.items().size(), 3);
        QCOMPARE(cs.items().at(0).name, QStringLiteral("Provider"));
        QCOMPARE(cs.value(u"provider"), QStringLiteral("SQLOLEDB.1"));
        QCOMPARE(cs.value(u"DATA SOURCE"), QStringLiteral("SRV01"));
        QVERIFY(cs.contains(u"initial catalog"));
        QVERIFY(!cs.contains(u"User ID"));
        // With a list of names, the value is found under an alternative spelling when the first
        // name is absent.
        QCOMPARE(cs.value({u"Database", u"Initial Catalog"}), QStringLiteral("JAIL"));
    }

    void quotedValues()
    {
        // Inside double quotes a doubled quote stands for one and a ';' is kept; inside single
        // quotes a doubled apostrophe stands for one; the item after them still parses.
        const OleDbConnectionString cs(QStringLiteral("Password=\"a;b\"\"c\";User ID='o''brien';X=1"));
        QCOMPARE(cs.value(u"Password"), QStringLiteral("a;b\"c"));
        QCOMPARE(cs.value(u"User ID"), QStringLiteral("o'brien"));
        QCOMPARE(cs.value(u"X"), QStringLiteral("1"));
    }

    void lastOccurrenceWins()
    {
        // Unlike the ini reader, a repeated name keeps the last value, and the names match in any
        // case.
        const OleDbConnectionString cs(QStringLiteral("User ID=a;user id=b"));
        QCOMPARE(cs.value(u"User ID"), QStringLiteral("b"));
    }

    void doubledAndTrailingSemicolons()
    {
        const OleDbConnectionString cs(QStringLiteral(";;Provider=SQLite;;;Data Source=x.db;;"));
        QCOMPARE(cs.items().size(), 2);
        QCOMPARE(cs.value(u"Data Source"), QStringLiteral("x.db"));
        // Separators alone, or nothing at all, give no items.
        QVERIFY(OleDbConnectionString(QStringLiteral(";;;")).isEmpty());
        QVERIFY(OleDbConnectionString(QString()).isEmpty());
    }

    void providers_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("kind");
        // Provider names match in any letter case and with or without a version suffix; other OLE
        // DB providers are Unknown.
        const int lite = int(OleDbConnectionString::Provider::Sqlite);
        const int ss = int(OleDbConnectionString::Provider::SqlServer);
        const int unknown = int(OleDbConnectionString::Provider::Unknown);
        QTest::newRow("SQLite") << "SQLite" << lite;
        QTest::newRow("sqlite") << "sqlite" << lite;
        QTest::newRow("SQLOLEDB.1") << "SQLOLEDB.1" << ss;
        QTest::newRow("SQLOLEDB") << "SQLOLEDB" << ss;
        QTest::newRow("SQLNCLI.1") << "SQLNCLI.1" << ss;
        QTest::newRow("SQLNCLI10") << "SQLNCLI10" << ss;
        QTest::newRow("SQLNCLI11.1") << "SQLNCLI11.1" << ss;
        QTest::newRow("MSOLEDBSQL") << "MSOLEDBSQL" << ss;
        QTest::newRow("MSOLEDBSQL19") << "MSOLEDBSQL19" << ss;
        // A string without a provider is classed as SqlServer.
        QTest::newRow("none") << "" << ss;
        QTest::newRow("Jet") << "Microsoft.Jet.OLEDB.4.0" << unknown;
        QTest::newRow("MSDASQL") << "MSDASQL" << unknown;
    }
    void providers()
    {
        QFETCH(QString, provider);
        QFETCH(int, kind);
        QCOMPARE(int(OleDbConnectionString::providerKindOf(provider)), kind);
    }

    void masking_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // maskPasswords rewrites only the value of each password item and leaves the rest as
        // written, blanks and the trailing ';' included.
        QTest::newRow("plain") << "Provider=SQLOLEDB.1;Password=secret;User ID=sa"
                               << "Provider=SQLOLEDB.1;Password=*****;User ID=sa";
        QTest::newRow("pwd") << "UID=sa;PWD=secret;"
                             << "UID=sa;PWD=*****;";
        QTest::newRow("case") << "password = secret ;x=1"
                              << "password = ***** ;x=1";
        // A quoted value is masked as a whole, quotes, doubled quotes and ';' with it.
        QTest::newRow("quoted") << "Password=\"se;cr\"\"et\";X=1"
                                << "Password=*****;X=1";
        // An unterminated quote runs to the end, so everything after "Password=" is replaced and
        // the following item disappears.
        QTest::newRow("unterminated") << "Password=\"secret;X=1"
                                      << "Password=*****";
        QTest::newRow("last") << "Data Source=S;Password=secret"
                              << "Data Source=S;Password=*****";
        // An empty password is masked too, so the output never shows whether one was set.
        QTest::newRow("empty") << "Password=;X=1"
                               << "Password=*****;X=1";
        QTest::newRow("none") << "Provider=SQLite;Data Source=a.db"
                              << "Provider=SQLite;Data Source=a.db";
        // A longer item name containing Password is masked as well, as both items here show.
        QTest::newRow("two") << "Password=a;Jet OLEDB:Database Password=b"
                             << "Password=*****;Jet OLEDB:Database Password=*****";
    }
    void masking()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(OleDbConnectionString::maskPasswords(in), out);
    }

    // Driver messages: password items are masked, a message repeating the password as a
    // word is withheld, and nothing is cut out of other words.
    void scrub_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // withheldMessage is the full replacement text returned when a password still appears in a
        // message after masking.
        const QString withheld = OleDbConnectionString::withheldMessage();
        // Matching is by whole word, so 'p' inside "expired" stays, while 'p' standing alone in
        // the next row withholds the message.
        QTest::newRow("one letter inside words") << "p"
                                                 << "Timeout expired"
                                                 << "Timeout expired";
        QTest::newRow("one letter as a word") << "p"
                                              << "Login failed: p" << withheld;
        QTest::newRow("echoed") << "Pa55word"
                                << "Login failed: Pa55word rejected" << withheld;
        // Quotes count as word boundaries, so the quoted password is found.
        QTest::newRow("quoted") << "Pa55word"
                                << "Password 'Pa55word' is wrong" << withheld;
        QTest::newRow("inside a longer word") << "Pa55word"
                                              << "xPa55wordy"
                                              << "xPa55wordy";
        // A password with a blank is masked where it appears as an item; no copy remains
        // afterwards, so the rest of the message is shown.
        QTest::newRow("item masked") << "se cret"
                                     << "connect: UID=sa;PWD=se cret;Server=s"
                                     << "connect: UID=sa;PWD=*****;Server=s";
        // After PWD=secret is masked, the second copy is still a whole word, so the message is
        // withheld.
        QTest::newRow("item, then echoed") << "secret"
                                           << "PWD=secret; secret" << withheld;
        // Boundaries work for passwords of symbols too: "!#x" before a full stop is found.
        QTest::newRow("symbols") << "!#x"
                                 << "bad !#x." << withheld;
        // An empty password neither withholds nor changes anything.
        QTest::newRow("no password") << ""
                                     << "Login failed for user 'sa'"
                                     << "Login failed for user 'sa'";
    }
    void scrub()
    {
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The password goes into a quoted item, so scrub has to read it back through the same
        // quote rules.
        const QString cs = QStringLiteral("User ID=sa;Password=\"%1\"").arg(password);
        const QString out = OleDbConnectionString::scrub(message, cs);
        QCOMPARE(out, shown);
        // One-letter passwords excepted, no whole-word copy of the password may remain in the
        // output.
        if (password.size() > 1) QVERIFY(!OleDbConnectionString::containsAsWord(out, password));
    }

    // Windows authentication on this platform: the Kerberos ticket of the process owner.
    void windowsAuthentication()
    {
        // Integrated Security=SSPI without a user becomes Trusted_Connection=Yes and sets the
        // Kerberos flag; Persist Security Info is not carried over, and the database is also
        // returned on its own.
        const auto t =
            OleDbConnectionString(
                QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;"
                               "Initial Catalog=JAIL;Data Source=JAILSRV"))
                .toFreeTds(kDriver);
        // Items come out in a fixed order (DRIVER, SERVER, PORT, TDS_Version, DATABASE,
        // authentication, APP, ClientCharset), not in input order.
        QCOMPARE(t.connectString,
                 QStringLiteral(
                     "DRIVER={FreeTDS};SERVER=JAILSRV;TDS_Version=7.4;DATABASE=JAIL;Trusted_Connection=Yes;"
                     "ClientCharset=UTF-8;"));
        QVERIFY(t.kerberos);
        // With no Connect Timeout given, the time-out is 15 seconds.
        QCOMPARE(t.loginTimeoutSeconds, 15);
        QCOMPARE(t.database, QStringLiteral("JAIL"));
        // Trusted_Connection=yes in the input counts as the same request and is written as Yes.
        QVERIFY(odbc(QStringLiteral("Provider=SQLNCLI11;Trusted_Connection=yes;Server=S"))
                    .contains(QLatin1String("Trusted_Connection=Yes;")));
    }

    void windowsAuthenticationWithDomainLogin()
    {
        QCOMPARE(
            odbc(QStringLiteral(
                "Provider=SQLNCLI.1;Integrated Security=SSPI;Data Source=S;User ID=COUNTY\\jdoe;"
                "Password=pw")),
            QStringLiteral(
                "DRIVER={FreeTDS};SERVER=S;TDS_Version=7.4;UID=COUNTY\\jdoe;PWD=pw;ClientCharset=UTF-8;"));
        // A user without domain cannot be a Windows login here.
        const QString m =
            failure(QStringLiteral("Provider=SQLNCLI.1;Integrated Security=SSPI;Data Source=S;User ID=jdoe;"
                                   "Password=pw"));
        QVERIFY2(m.contains(QLatin1String("Windows authentication")), qPrintable(m));
        // The refusal must not repeat the password item.
        QVERIFY(!m.contains(QLatin1String("pw;")));
    }

    void sqlAuthentication()
    {
        // SQL login: Persist Security Info and Connect Timeout do not reach the ODBC string,
        // Application Name becomes APP, and the '#' in the password needs no braces.
        const auto t = OleDbConnectionString(
                           QStringLiteral("Provider=SQLOLEDB.1;Password=Jail#2;Persist Security Info=True;"
                                          "User ID=jailuser;Initial Catalog=CFG;Data Source=10.1.2.3;"
                                          "Connect Timeout=30;Application Name=VarDO"))
                           .toFreeTds(kDriver);
        QCOMPARE(t.connectString,
                 QStringLiteral(
                     "DRIVER={FreeTDS};SERVER=10.1.2.3;TDS_Version=7.4;DATABASE=CFG;UID=jailuser;PWD=Jail#2;"
                     "APP=VarDO;ClientCharset=UTF-8;"));
        QCOMPARE(t.loginTimeoutSeconds, 30);
        QVERIFY(!t.kerberos);
        // Neither Integrated Security nor a User ID: translation is refused.
        QVERIFY2(failure(QStringLiteral("Provider=SQLOLEDB.1;Data Source=S"))
                     .contains(QLatin1String("neither a User ID")),
                 "no authentication at all");
    }

    void portInDataSource()
    {
        // A ",port" suffix is split off the host and written as PORT right after SERVER.
        QCOMPARE(
            odbc(QStringLiteral("Provider=SQLOLEDB.1;Data Source=db.county.local,1533;User ID=u;Password=p")),
            QStringLiteral("DRIVER={FreeTDS};SERVER=db.county.local;PORT=1533;TDS_Version=7.4;UID=u;PWD=p;"
                           "ClientCharset=UTF-8;"));
        // A leading "tcp:" prefix is removed.
        QCOMPARE(
            odbc(QStringLiteral("Provider=SQLOLEDB.1;Data Source=tcp:db,1433;UID=u;PWD=p")),
            QStringLiteral(
                "DRIVER={FreeTDS};SERVER=db;PORT=1433;TDS_Version=7.4;UID=u;PWD=p;ClientCharset=UTF-8;"));
        // A port given with an instance wins over the instance.
        QCOMPARE(
            odbc(QStringLiteral("Provider=SQLOLEDB.1;Data Source=db\\JAIL,1600;UID=u;PWD=p")),
            QStringLiteral(
                "DRIVER={FreeTDS};SERVER=db;PORT=1600;TDS_Version=7.4;UID=u;PWD=p;ClientCharset=UTF-8;"));
        // A port that is not a number, or 70000, which is above the largest TCP port 65535, is
        // refused with a message mentioning the port.
        QVERIFY(failure(QStringLiteral("Provider=SQLOLEDB.1;Data Source=db,http;UID=u;PWD=p"))
                    .contains(QLatin1String("port")));
        QVERIFY(failure(QStringLiteral("Provider=SQLOLEDB.1;Data Source=db,70000;UID=u;PWD=p"))
                    .contains(QLatin1String("port")));
    }

    // A protocol version is always passed (FreeTDS keeps to the login time-out only then).
    void tdsVersion()
    {
        // An explicit TDS_Version replaces the 7.4 written otherwise.
        QVERIFY(odbc(QStringLiteral("Provider=SQLOLEDB.1;Data Source=db;UID=u;PWD=p;TDS_Version=7.3"))
                    .contains(QLatin1String(";TDS_Version=7.3;")));
        QVERIFY(!odbc(QStringLiteral("Provider=SQLOLEDB.1;Data Source=db;UID=u;PWD=p;TDS_Version=7.3"))
                     .contains(QLatin1String("7.4")));
        // "TDS Version" with a blank is read as the same item, and "auto" is refused with the
        // value quoted.
        QVERIFY(failure(QStringLiteral("Provider=SQLOLEDB.1;Data Source=db;UID=u;PWD=p;TDS Version=auto"))
                    .contains(QLatin1String("TDS_Version \"auto\"")));
    }

    void namedInstance()
    {
        // A backslash instance name stays in SERVER as written, with no PORT.
        QCOMPARE(
            odbc(QStringLiteral("Provider=SQLNCLI10.1;Data Source=JAILSRV\\SQLEXPRESS;Initial Catalog=JAIL;"
                                "User ID=u;Password=p")),
            QStringLiteral("DRIVER={FreeTDS};SERVER=JAILSRV\\SQLEXPRESS;TDS_Version=7.4;DATABASE=JAIL;UID=u;"
                           "PWD=p;ClientCharset=UTF-8;"));
        // "(local)" and "." stand for this machine and become localhost, with any instance kept.
        QCOMPARE(odbc(QStringLiteral("Provider=SQLOLEDB.1;Data Source=(local)\\SQLEXPRESS;UID=u;PWD=p")),
                 QStringLiteral("DRIVER={FreeTDS};SERVER=localhost\\SQLEXPRESS;TDS_Version=7.4;UID=u;PWD=p;"
                                "ClientCharset=UTF-8;"));
        QCOMPARE(odbc(QStringLiteral("Provider=SQLOLEDB.1;Server=.;UID=u;PWD=p")),
                 QStringLiteral(
                     "DRIVER={FreeTDS};SERVER=localhost;TDS_Version=7.4;UID=u;PWD=p;ClientCharset=UTF-8;"));
    }

    void timeouts()
    {
        // Zero and a non-number both give the 15-second default; "Connection Timeout" is read like
        // "Connect Timeout". These strings have no Provider and a UID without a password, and
        // translation still succeeds.
        QCOMPARE(OleDbConnectionString(QStringLiteral("Data Source=S;UID=u;Connect Timeout=0"))
                     .toFreeTds(kDriver)
                     .loginTimeoutSeconds,
                 15);
        QCOMPARE(OleDbConnectionString(QStringLiteral("Data Source=S;UID=u;Connect Timeout=abc"))
                     .toFreeTds(kDriver)
                     .loginTimeoutSeconds,
                 15);
        QCOMPARE(OleDbConnectionString(QStringLiteral("Data Source=S;UID=u;Connection Timeout=5"))
                     .toFreeTds(kDriver)
                     .loginTimeoutSeconds,
                 5);
    }

    // No value of a registry string can add items to the ODBC string.
    void valuesCannotInject()
    {
        // A value holding ';' or braces is wrapped in braces, so the ";DRIVER=" inside the
        // password stays part of PWD instead of starting an item.
        const QString s = odbc(QStringLiteral("Provider=SQLOLEDB.1;Data Source=S;User ID=u;"
                                              "Password=\"x;DRIVER=/tmp/evil.so\";Initial Catalog=\"a{b}\""));
        QCOMPARE(
            s,
            QStringLiteral(
                "DRIVER={FreeTDS};SERVER=S;TDS_Version=7.4;DATABASE={a{b}};UID=u;PWD={x;DRIVER=/tmp/evil.so};"
                "ClientCharset=UTF-8;"));
        // odbcValue braces a value that starts with a blank or contains '=', doubles a closing
        // brace ("end}" becomes "{end}}"), and passes a plain value unchanged.
        QCOMPARE(OleDbConnectionString::odbcValue(QStringLiteral("Password"), QStringLiteral(" lead")),
                 QStringLiteral("{ lead}"));
        QCOMPARE(OleDbConnectionString::odbcValue(QStringLiteral("Password"), QStringLiteral("a=b")),
                 QStringLiteral("{a=b}"));
        QCOMPARE(OleDbConnectionString::odbcValue(QStringLiteral("Password"), QStringLiteral("end}")),
                 QStringLiteral("{end}}"));
        QCOMPARE(OleDbConnectionString::odbcValue(QStringLiteral("Password"), QStringLiteral("plain")),
                 QStringLiteral("plain"));
        // "};" cannot be expressed for FreeTDS: refused, naming the item, not the value.
        const QString m = failure(QStringLiteral("Data Source=S;User ID=u;Password=\"ab};DATABASE=x\""));
        QVERIFY2(m.contains(QLatin1String("Password")), qPrintable(m));
        // The message names the item but not its content.
        QVERIFY(!m.contains(QLatin1String("ab}")));
    }

    void refusals()
    {
        // Refused: no server item, a named-pipe data source, and an empty driver, whose message
        // mentions tdsodbc.
        QVERIFY(failure(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=JAIL;UID=u"))
                    .contains(QLatin1String("no server")));
        QVERIFY(failure(QStringLiteral("Provider=SQLOLEDB.1;Data Source=np:\\\\.\\pipe\\sql\\query;UID=u"))
                    .contains(QLatin1String("named-pipe")));
        // QFAIL is reached only if nothing is thrown.
        try {
            OleDbConnectionString(QStringLiteral("Data Source=S;UID=u")).toFreeTds(QString());
            QFAIL("no error without a driver");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.message().contains(QLatin1String("tdsodbc")));
        }
    }

    void driverDetection()
    {
        // This machine has FreeTDS registered (tdsodbc); the override variable wins.
        const QString found = OleDbConnectionString::freeTdsDriver();
        // The detected driver comes back in braces, ready to follow DRIVER=.
        QVERIFY2(found.startsWith(QLatin1Char('{')) && found.endsWith(QLatin1Char('}')), qPrintable(found));
        // The variable overrides detection, a path is braced the same way, and it is cleared
        // afterwards so later tests see detection again.
        qputenv("JAILCFG_ODBC_DRIVER", "/opt/x/libtdsodbc.so");
        QCOMPARE(OleDbConnectionString::freeTdsDriver(), QStringLiteral("{/opt/x/libtdsodbc.so}"));
        qunsetenv("JAILCFG_ODBC_DRIVER");
    }
};

QTEST_GUILESS_MAIN(TestConnOleDb)
#include "tst_connoledb.moc"
