// The connection registry reader TKvConfigInfo over a temporary SQLite site.
#include "TempSite.h"

#include "foundation/KvConfigInfo.h"
#include "platform/KvExceptions.h"

#include <QSqlDatabase>
#include <QtTest>

class TestKvConfigInfo : public QObject
{
    Q_OBJECT
private slots:
    void findsTheSiteThroughKorvelIni()
    {
        TempSite site;
        QVERIFY2(site.isValid(), qPrintable(site.error()));
        TKvConfigInfo info;
        QCOMPARE(info.KorvelIni(), site.iniPath());
        // The reader reports how it found the ini, and here expects the environment-variable rule,
        // the same variable siteMissing points elsewhere.
        QCOMPARE(info.FoundBy(), SiteIniRule::EnvironmentVariable);
        QCOMPARE(info.ConnectionString(), TempSite::baseConnectionString());
        QCOMPARE(info.KvVersion(), QStringLiteral("2.1"));
    }

    void lookupProgramValue()
    {
        TempSite site;
        QVERIFY(site.isValid());
        // With the third argument false the row's own values are returned instead of the caller's
        // default; the last two arguments fill HelpFile and LogFile, read back below.
        site.setRegistryRow(QStringLiteral("JAIL"), QStringLiteral("Provider=SQLite;Data Source=jail.db"),
                            false, QStringLiteral("/help/jail.chm"), QStringLiteral("/log/jail.log"));
        QVERIFY2(site.exec(QStringLiteral("UPDATE ConnectLib SET HelpFile = NULL WHERE ProgramID = 'CAD'")),
                 qPrintable(site.lastError()));
        // This row keeps NULL in both ConnString and UseInitial, so the lookup must treat a NULL
        // flag like false and a NULL value as empty text.
        site.setRegistryRow(QStringLiteral("NULLS"), QString(), false);
        QVERIFY(site.exec(QStringLiteral(
            "UPDATE ConnectLib SET ConnString = NULL, UseInitial = NULL WHERE ProgramID = 'NULLS'")));
        TKvConfigInfo info;
        QCOMPARE(info.LookupProgramValue(QStringLiteral("JAIL"), QStringLiteral("ConnString"),
                                         QStringLiteral("dflt")),
                 QStringLiteral("Provider=SQLite;Data Source=jail.db"));
        QCOMPARE(info.LookupProgramValue(QStringLiteral("JAIL"), QStringLiteral("HelpFile"),
                                         QStringLiteral("dflt")),
                 QStringLiteral("/help/jail.chm"));
        QCOMPARE(info.LookupProgramValue(QStringLiteral("JAIL"), QStringLiteral("LogFile"),
                                         QStringLiteral("dflt")),
                 QStringLiteral("/log/jail.log"));
        // UseInitial true: the default.
        QCOMPARE(info.LookupProgramValue(QStringLiteral("CFG"), QStringLiteral("ConnString"),
                                         QStringLiteral("dflt")),
                 QStringLiteral("dflt"));
        // No row: empty.
        QCOMPARE(info.LookupProgramValue(QStringLiteral("NOPE"), QStringLiteral("ConnString"),
                                         QStringLiteral("dflt")),
                 QString());
        // NULL values and a NULL UseInitial: empty, not the default.
        QCOMPARE(info.LookupProgramValue(QStringLiteral("NULLS"), QStringLiteral("ConnString"),
                                         QStringLiteral("dflt")),
                 QString());
        // The database's text comparison: ids compare without regard to case on the site.
        QCOMPARE(info.LookupProgramValue(QStringLiteral("jail"), QStringLiteral("ConnString"), QString()),
                 QStringLiteral("Provider=SQLite;Data Source=jail.db"));
    }

    // UseInitial may hold the text 'True' or 'False' instead of a number, and the reader must read
    // it as the matching boolean: 'True' gives the default "d", 'False' the row's own "own".
    void useInitialTextValues()
    {
        TempSite site;
        QVERIFY(site.isValid());
        site.setRegistryRow(QStringLiteral("T"), QStringLiteral("own"), false);
        QVERIFY(site.exec(QStringLiteral("UPDATE ConnectLib SET UseInitial = 'True' WHERE ProgramID = 'T'")));
        site.setRegistryRow(QStringLiteral("F"), QStringLiteral("own"), false);
        QVERIFY(
            site.exec(QStringLiteral("UPDATE ConnectLib SET UseInitial = 'False' WHERE ProgramID = 'F'")));
        TKvConfigInfo info;
        QCOMPARE(
            info.LookupProgramValue(QStringLiteral("T"), QStringLiteral("ConnString"), QStringLiteral("d")),
            QStringLiteral("d"));
        QCOMPARE(
            info.LookupProgramValue(QStringLiteral("F"), QStringLiteral("ConnString"), QStringLiteral("d")),
            QStringLiteral("own"));
    }

    // Ids are bound as data and compared whole: a quote in the id neither breaks the query nor
    // widens it.
    void programIdWithQuote()
    {
        TempSite site;
        QVERIFY(site.isValid());
        site.setRegistryRow(QStringLiteral("O'Brien"), QStringLiteral("exact"), false);
        // The row "O" matches an id cut off at its quote, so the empty results below show the
        // whole id was compared.
        site.setRegistryRow(QStringLiteral("O"), QStringLiteral("prefix"), false);
        TKvConfigInfo info;
        QCOMPARE(info.LookupProgramValue(QStringLiteral("O'Brien"), QStringLiteral("ConnString"), QString()),
                 QStringLiteral("exact"));
        QCOMPARE(
            info.LookupProgramValue(QStringLiteral("O' OR '1'='1"), QStringLiteral("ConnString"), QString()),
            QString());
        // A doubled quote is not unescaped into a single one, so "O''Brien" matches no row.
        QCOMPARE(info.LookupProgramValue(QStringLiteral("O''Brien"), QStringLiteral("ConnString"), QString()),
                 QString());
        // GetConnectString gives the same ConnString value as LookupProgramValue for this row.
        QCOMPARE(info.GetConnectString(QStringLiteral("O'Brien")), QStringLiteral("exact"));
    }

    // Unlike the id, the field name becomes part of the SQL text, so anything that is not a plain
    // identifier is rejected with EDatabaseError before a query runs.
    void fieldNameMustBeAnIdentifier()
    {
        TempSite site;
        QVERIFY(site.isValid());
        TKvConfigInfo info;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 info.LookupProgramValue(QStringLiteral("JAIL"),
                                                         QStringLiteral("ConnString FROM x --"), QString()));
    }

    void getProgramList()
    {
        TempSite site;
        QVERIFY(site.isValid());
        site.setRegistryRow(QStringLiteral("AAA"), QString(), true);
        TKvConfigInfo info;
        // The stale entry shows GetProgramList replaces the list's contents rather than appending
        // to them.
        QStringList list{QStringLiteral("stale")};
        info.GetProgramList(list);
        // Ids come back in ascending order: the new AAA row first, then the site's seven rows.
        QCOMPARE(list,
                 QStringList({QStringLiteral("AAA"), QStringLiteral("CAD"), QStringLiteral("CFG"),
                              QStringLiteral("EmpMast"), QStringLiteral("JAIL"), QStringLiteral("MCT_WEB"),
                              QStringLiteral("OFFENSE"), QStringLiteral("UserAccess")}));
        // ReadRegistry returns the same rows in the same order, with UseInitial read as a boolean.
        const QList<ConnectLibRow> rows = info.ReadRegistry();
        QCOMPARE(rows.size(), 8);
        QCOMPARE(rows.first().ProgramID, QStringLiteral("AAA"));
        QVERIFY(rows.first().UseInitial);
    }

    void helpAndLogPaths()
    {
        TempSite site;
        QVERIFY(site.isValid());
        // The ini keeps the base connection string and adds a Paths section with site-wide help
        // and log folders.
        QVERIFY(site.writeIniWithConnStr(
            TempSite::baseConnectionString(),
            QStringLiteral("[Paths]\r\nHelpPath=/site/help\r\nLogPath=/site/log\r\n")));
        site.setRegistryRow(QStringLiteral("JAIL"), QString(), false, QStringLiteral("/jail/help"),
                            QString());
        TKvConfigInfo info;
        // CFG's row uses the initial values, so it gets the site's folders from the ini.
        QCOMPARE(info.GetHelpPath(QStringLiteral("CFG")), QStringLiteral("/site/help"));
        QCOMPARE(info.GetLogPath(QStringLiteral("CFG")), QStringLiteral("/site/log"));
        QCOMPARE(info.GetHelpPath(QStringLiteral("JAIL")), QStringLiteral("/jail/help"));
        // JAIL uses its own values, so an empty LogFile stays empty and does not fall back to the
        // site's LogPath.
        QCOMPARE(info.GetLogPath(QStringLiteral("JAIL")), QString());
        // An unknown id gives empty text, not the site's folders.
        QCOMPARE(info.GetHelpPath(QStringLiteral("NOPE")), QString());
    }

    // The lookups of every component of the process that reads the same registry share one
    // kept connection (a start-up makes dozens), which still sees each change of a row and
    // closes with the last component.
    void lookupsShareOneKeptConnection()
    {
        TempSite site;
        QVERIFY(site.isValid());
        // Counting Qt's named SQL connections before the readers exist lets the test see that
        // exactly one more is open while they live.
        const qsizetype before = QSqlDatabase::connectionNames().size();
        {
            TKvConfigInfo first;
            TKvConfigInfo second;
            QCOMPARE(first.LookupProgramValue(QStringLiteral("JAIL"), QStringLiteral("ConnString"),
                                              QStringLiteral("d")),
                     QStringLiteral("d"));
            QCOMPARE(QSqlDatabase::connectionNames().size(), before + 1);
            // The row changes after the shared connection is open, so the second reader only
            // passes if lookups query again instead of caching.
            site.setRegistryRow(QStringLiteral("JAIL"),
                                QStringLiteral("Provider=SQLite;Data Source=other.db"), false);
            QCOMPARE(
                second.LookupProgramValue(QStringLiteral("JAIL"), QStringLiteral("ConnString"), QString()),
                QStringLiteral("Provider=SQLite;Data Source=other.db"));
            QStringList programs;
            second.GetProgramList(programs);
            QVERIFY(programs.contains(QStringLiteral("JAIL")));
            // GetProgramList uses the same connection, so the count is still one more.
            QCOMPARE(QSqlDatabase::connectionNames().size(), before + 1);
            site.setRegistryRow(QStringLiteral("JAIL"),
                                QStringLiteral("Provider=SQLite;Data Source=third.db"), false);
            QCOMPARE(
                first.LookupProgramValue(QStringLiteral("JAIL"), QStringLiteral("ConnString"), QString()),
                QStringLiteral("Provider=SQLite;Data Source=third.db"));
        }
        // Once both readers are destroyed, the shared connection is removed and the count returns
        // to its starting value.
        QCOMPARE(QSqlDatabase::connectionNames().size(), before);
    }

    void registryUnreachable()
    {
        TempSite site;
        QVERIFY(site.isValid());
        // The Data Source names a file that does not exist, so opening the registry must fail.
        QVERIFY(site.writeIniWithConnStr(QStringLiteral("Provider=SQLite;Data Source=missing.db")));
        TKvConfigInfo info;
        try {
            info.GetConnectString(QStringLiteral("JAIL"));
            QFAIL("no error");
        } catch (const EDatabaseError& e) {
            // The message names both the connection registry and the data source, so a user can
            // tell which file could not be opened.
            QVERIFY2(e.message().contains(QLatin1String("connection registry")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QLatin1String("missing.db")), qPrintable(e.message()));
        }
        // A failed open must not leave a new, empty database file in the config folder.
        QVERIFY(!QFile::exists(site.configFolder() + QStringLiteral("/missing.db")));
        QStringList list;
        // The failure is not remembered as success: a later call still throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, info.GetProgramList(list));
    }

    void registryTableMissing()
    {
        TempSite site;
        QVERIFY(site.isValid());
        // Without the ConnectLib table a lookup throws instead of returning empty text.
        QVERIFY(site.exec(QStringLiteral("DROP TABLE ConnectLib")));
        TKvConfigInfo info;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, info.GetConnectString(QStringLiteral("JAIL")));
    }

    void emptyConnStr()
    {
        TempSite site;
        QVERIFY(site.isValid());
        QVERIFY(site.writeIniWithConnStr(QString()));
        try {
            TKvConfigInfo info;
            QFAIL("no error");
        } catch (const EIniFileException& e) {
            // The message names the ini path and the DataProvider.ConnStr key that was empty.
            QCOMPARE(e.message(), QStringLiteral("Database connection information not found in ") +
                                      site.iniPath() + QStringLiteral(" (DataProvider.ConnStr)"));
        }
    }

    void siteMissing()
    {
        // With the variable pointing at a missing ini, constructing the reader throws
        // EIniFileException.
        qputenv("KORVEL_INI", "/nonexistent/Korvel.ini");
        QVERIFY_THROWS_EXCEPTION(EIniFileException, TKvConfigInfo info);
        qunsetenv("KORVEL_INI");
    }
};

QTEST_GUILESS_MAIN(TestKvConfigInfo)
#include "tst_kvconfiginfo.moc"
