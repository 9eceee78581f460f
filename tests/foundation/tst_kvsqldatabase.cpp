// TKvSQLDatabase takes its connection string from the registry on every connect.
#include "TempSite.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"

#include <QSqlQuery>
#include <QtTest>

namespace {
// Gives the message of an EDatabaseError thrown by connect, or '(connected)' when connect returns;
// exceptions of any other type pass on to the caller.
QString connectError(TKvSQLDatabase& db)
{
    try {
        db.connect();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("(connected)");
}

// First column of the first row as an int, or -1 when the statement yields no row.
int scalarInt(SqlConnection& c, const QString& sql)
{
    QSqlQuery q = c.execute(sql);
    return q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestKvSQLDatabase : public QObject
{
    Q_OBJECT
private slots:
    // With no config component and no program id, the connect string and both paths are empty, and
    // the default lock timeout is -1.
    void defaults()
    {
        TKvSQLDatabase db;
        QCOMPARE(db.KvVersion(), QStringLiteral("2.1"));
        QCOMPARE(db.ProgramName(), QString());
        QVERIFY(!db.KvConfigInfo());
        QCOMPARE(db.connectString(), QString());
        QVERIFY(!db.loginPrompt());
        QCOMPARE(db.Options().DefaultLockTimeout(), -1);
        QVERIFY(!db.Options().KeepDesignConnected());
        QCOMPARE(db.HelpFilePath(), QString());
        QCOMPARE(db.LogFilePath(), QString());
    }

    // With the registry as TempSite makes it, JAIL resolves to the site's base string; ConnectLib
    // there holds 7 rows, and the connected database is named 'site'.
    void useInitialConnectsToTheSiteDatabase()
    {
        TempSite site;
        QVERIFY2(site.isValid(), qPrintable(site.error()));
        TKvConfigInfo info;
        TKvSQLDatabase db;
        db.setKvConfigInfo(&info);
        db.setProgramName(QStringLiteral("JAIL"));
        QCOMPARE(db.connectString(), TempSite::baseConnectionString());
        db.connect();
        QVERIFY(db.connected());
        QCOMPARE(scalarInt(db, QStringLiteral("SELECT count(*) FROM ConnectLib (readuncommitted)")), 7);
        QCOMPARE(db.databaseName(), QStringLiteral("site"));
    }

    // The overlay is appended after exactly one ';', and the string that carries it still
    // connects.
    void overlayAppliedOnce()
    {
        TempSite site;
        QVERIFY(site.isValid());
        TKvConfigInfo info;
        info.setConnectionStringOverlay(QStringLiteral("Application Name=VarDO"));
        TKvSQLDatabase db;
        db.setKvConfigInfo(&info);
        db.setProgramName(QStringLiteral("CFG"));
        QCOMPARE(db.connectString(),
                 TempSite::baseConnectionString() + QStringLiteral(";Application Name=VarDO"));
        db.connect();
        QVERIFY(db.connected());
    }

    // JAIL's own row names jail.db by a relative path; reading back 42 shows that file, not the
    // site database, was opened.
    void ownRowPointsElsewhere()
    {
        TempSite site;
        QVERIFY(site.isValid());
        site.createDatabase(QStringLiteral("jail.db"), {QStringLiteral("CREATE TABLE Marker (X INTEGER)"),
                                                        QStringLiteral("INSERT INTO Marker VALUES (42)")});
        QVERIFY2(site.lastError().isEmpty(), qPrintable(site.lastError()));
        site.setRegistryRow(QStringLiteral("JAIL"), QStringLiteral("Provider=SQLite;Data Source=jail.db"),
                            false);
        TKvConfigInfo info;
        TKvSQLDatabase db;
        db.setKvConfigInfo(&info);
        db.setProgramName(QStringLiteral("JAIL"));
        // Relative to the site configuration file's folder, whatever the current folder.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(QDir::tempPath());
        db.connect();
        // Restored before the check so the rest of the run keeps its folder.
        QDir::setCurrent(cwd);
        QCOMPARE(scalarInt(db, QStringLiteral("SELECT X FROM Marker")), 42);
    }

    // The string is looked up again on each connect: after the row moves to b.db, a disconnect and
    // connect reads 2 instead of 1.
    void reconnectReadsTheRegistryAgain()
    {
        TempSite site;
        QVERIFY(site.isValid());
        site.createDatabase(QStringLiteral("a.db"), {QStringLiteral("CREATE TABLE Marker (X INTEGER)"),
                                                     QStringLiteral("INSERT INTO Marker VALUES (1)")});
        site.createDatabase(QStringLiteral("b.db"), {QStringLiteral("CREATE TABLE Marker (X INTEGER)"),
                                                     QStringLiteral("INSERT INTO Marker VALUES (2)")});
        site.setRegistryRow(QStringLiteral("JAIL"), QStringLiteral("Provider=SQLite;Data Source=a.db"),
                            false);
        TKvConfigInfo info;
        TKvSQLDatabase db;
        db.setKvConfigInfo(&info);
        db.setProgramName(QStringLiteral("JAIL"));
        db.connect();
        QCOMPARE(scalarInt(db, QStringLiteral("SELECT X FROM Marker")), 1);
        site.setRegistryRow(QStringLiteral("JAIL"), QStringLiteral("Provider=SQLite;Data Source=b.db"),
                            false);
        db.disconnect();
        db.connect();
        QCOMPARE(scalarInt(db, QStringLiteral("SELECT X FROM Marker")), 2);
    }

    // Each step changes one input and reads connectString back at once, so the refresh happens in
    // the setters themselves, not on connect.
    void programNameSetterRules()
    {
        TempSite site;
        QVERIFY(site.isValid());
        TKvConfigInfo info;
        TKvSQLDatabase db;
        // No component: setting the id changes nothing.
        db.setConnectString(QStringLiteral("Provider=SQLite;Data Source=x"));
        db.setProgramName(QStringLiteral("JAIL"));
        QCOMPARE(db.connectString(), QStringLiteral("Provider=SQLite;Data Source=x"));
        // With a component: refreshed at once.
        db.setKvConfigInfo(&info);
        QCOMPARE(db.connectString(), TempSite::baseConnectionString());
        // Emptied after having been set: cleared.
        db.setProgramName(QString());
        QCOMPARE(db.connectString(), QString());
        // Component removed with a program id: cleared.
        db.setProgramName(QStringLiteral("CFG"));
        QCOMPARE(db.connectString(), TempSite::baseConnectionString());
        db.setKvConfigInfo(nullptr);
        QCOMPARE(db.connectString(), QString());
    }

    // The config info dies with its QObject parent at the end of the block; db must drop its
    // pointer then, and the help path falls back to empty.
    void componentGoingAwayIsForgotten()
    {
        TempSite site;
        QVERIFY(site.isValid());
        TKvSQLDatabase db;
        {
            QObject owner;
            auto* info = new TKvConfigInfo(&owner);
            db.setKvConfigInfo(info);
            QCOMPARE(db.KvConfigInfo(), info);
        }
        QVERIFY(!db.KvConfigInfo());
        QCOMPARE(db.HelpFilePath(), QString());
    }

    // The ini's [Paths] section supplies the paths for CFG, which has no row set here, while
    // JAIL's row carries its own help and log paths that take their place.
    void helpAndLogPaths()
    {
        TempSite site;
        QVERIFY(site.isValid());
        QVERIFY(site.writeIniWithConnStr(TempSite::baseConnectionString(),
                                         QStringLiteral("[Paths]\r\nHelpPath=/h\r\nLogPath=/l\r\n")));
        site.setRegistryRow(QStringLiteral("JAIL"), QString(), false, QStringLiteral("/jail.chm"),
                            QStringLiteral("/jail.log"));
        TKvConfigInfo info;
        TKvSQLDatabase db;
        db.setKvConfigInfo(&info);
        db.setProgramName(QStringLiteral("CFG"));
        QCOMPARE(db.HelpFilePath(), QStringLiteral("/h"));
        QCOMPARE(db.LogFilePath(), QStringLiteral("/l"));
        db.setProgramName(QStringLiteral("JAIL"));
        QCOMPARE(db.HelpFilePath(), QStringLiteral("/jail.chm"));
        QCOMPARE(db.LogFilePath(), QStringLiteral("/jail.log"));
    }

    // Four rows that fail in different ways: no row (CAD), an unknown provider (OFFENSE), a
    // missing file (MCT_WEB) and an unreachable server (JAIL); every message starts with the
    // program id.
    void failuresNameTheProgramId()
    {
        TempSite site;
        QVERIFY(site.isValid());
        site.removeRegistryRow(QStringLiteral("CAD"));
        site.setRegistryRow(QStringLiteral("OFFENSE"),
                            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"), false);
        site.setRegistryRow(QStringLiteral("MCT_WEB"), QStringLiteral("Provider=SQLite;Data Source=gone.db"),
                            false);
        // Port 1 and a two-second timeout keep this failure quick; the message must not carry the
        // password from the string.
        site.setRegistryRow(
            QStringLiteral("JAIL"),
            QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;User ID=sa;Password=Xyzzy42;"
                           "Connect Timeout=2"),
            false);
        TKvConfigInfo info;
        TKvSQLDatabase db;
        db.setKvConfigInfo(&info);

        db.setProgramName(QStringLiteral("CAD"));
        QString m = connectError(db);
        QVERIFY2(m.startsWith(QLatin1String("Cannot connect to program id \"CAD\"")), qPrintable(m));
        QVERIFY2(m.contains(QLatin1String("ConnectLib")), qPrintable(m));

        db.setProgramName(QStringLiteral("OFFENSE"));
        m = connectError(db);
        QVERIFY2(m.startsWith(QLatin1String("Cannot connect to program id \"OFFENSE\"")), qPrintable(m));
        QVERIFY2(m.contains(QLatin1String("unknown provider")), qPrintable(m));

        db.setProgramName(QStringLiteral("MCT_WEB"));
        m = connectError(db);
        QVERIFY2(m.startsWith(QLatin1String("Cannot connect to program id \"MCT_WEB\"")), qPrintable(m));
        QVERIFY2(m.contains(QLatin1String("gone.db")), qPrintable(m));
        // A failed connect to a missing file does not create that file.
        QVERIFY(!QFile::exists(site.configFolder() + QStringLiteral("/gone.db")));

        db.setProgramName(QStringLiteral("JAIL"));
        m = connectError(db);
        QVERIFY2(m.startsWith(QLatin1String("Cannot connect to program id \"JAIL\"")), qPrintable(m));
        QVERIFY2(!m.contains(QLatin1String("Xyzzy42")), qPrintable(m));

        // No component at all.
        TKvSQLDatabase bare;
        bare.setProgramName(QStringLiteral("CFG"));
        m = connectError(bare);
        QVERIFY2(m.contains(QLatin1String("KvConfigInfo")), qPrintable(m));
    }

    // ConnectLib is dropped after the program id is set, so the failure comes from the registry
    // lookup during connect itself.
    void registryFailureNamesTheProgramId()
    {
        TempSite site;
        QVERIFY(site.isValid());
        TKvConfigInfo info;
        TKvSQLDatabase db;
        db.setKvConfigInfo(&info);
        db.setProgramName(QStringLiteral("JAIL"));
        QVERIFY(site.exec(QStringLiteral("DROP TABLE ConnectLib")));
        const QString m = connectError(db);
        QVERIFY2(m.startsWith(QLatin1String(
                     "Cannot connect to program id \"JAIL\": the connection registry lookup failed")),
                 qPrintable(m));
    }

    // A provider given as text, 'SQLNCLI11.1', is read as the native client with version 11 and
    // stored back as that same text; one given as an identifier is stored back as the identifier.
    void providerOption()
    {
        TKvSQLDatabase db;
        db.Options().loadProvider(QStringLiteral("SQLNCLI11.1"));
        QCOMPARE(db.Options().Provider(), QStringLiteral("prNativeClient"));
        QCOMPARE(db.Options().NativeClientVersion(), QStringLiteral("11"));
        QCOMPARE(db.Options().LoadedProviderValueType(), TKvSQLDatabaseOptions::ProviderValueType::Text);
        QCOMPARE(db.Options().storedProvider(), QStringLiteral("SQLNCLI11.1"));
        db.Options().loadProvider(QStringLiteral("prSQL"));
        QCOMPARE(db.Options().LoadedProviderValueType(),
                 TKvSQLDatabaseOptions::ProviderValueType::Identifier);
        QCOMPARE(db.Options().storedProvider(), QStringLiteral("prSQL"));
        db.Options().setDefaultLockTimeout(5000);
        // The timeout set on Options is read back through the database object.
        QCOMPARE(db.defaultLockTimeout(), 5000);
        db.Options().setKeepDesignConnected(true);
        QVERIFY(db.Options().KeepDesignConnected());
    }
};

QTEST_GUILESS_MAIN(TestKvSQLDatabase)
#include "tst_kvsqldatabase.moc"
