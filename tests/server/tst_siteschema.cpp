// The site schema: the tables and columns the program and the product rely on, letter
// case rules, the seed rows, and what opening a site file does with older, newer, damaged
// and unwritable files.
#include "platform/KvExceptions.h"
#include "schema_fixture.h"
#include "server/SiteSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using SiteSchema::Migration;

namespace {

// Runs the block as an unprivileged user when the tests run as root (root may write
// anywhere, so a read-only folder would not be read-only to it).
class Unprivileged
{
public:
    // As root the effective user becomes 65534 for the life of this object; if the switch fails
    // the block runs as root.
    Unprivileged()
    {
        if (geteuid() == 0) m_active = seteuid(65534) == 0;
    }
    ~Unprivileged()
    {
        // A failed switch back ends the run, since every later test would otherwise run as the
        // other user.
        if (m_active && seteuid(0) != 0) qFatal("cannot return to root");
    }

private:
    // True only after a successful switch away from root, so the destructor switches back only
    // then.
    bool m_active = false;
};

// The program's steps plus test steps on top, to stage older and newer schemas.
QList<Migration> programStepsPlus(const QList<Migration>& extra)
{
    QList<Migration> steps = SiteSchema::migrations();
    steps << extra;
    return steps;
}

// A step that adds a FINE column, default 0, to CFGINCHG and creates a CFGFINES table; a statement
// that fails throws EDatabaseError, the way migrate learns of a failing step.
Migration addFineColumn(int version)
{
    return {
        version, QStringLiteral("jail fines"), [](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("ALTER TABLE CFGINCHG ADD COLUMN FINE DECIMAL(19,4) DEFAULT 0")))
                throw EDatabaseError(QStringLiteral("alter failed"));
            if (!q.exec(QStringLiteral("CREATE TABLE CFGFINES (FINE DECIMAL(19,4), UNIQUEKEY VARCHAR(22))")))
                throw EDatabaseError(QStringLiteral("create failed"));
        }};
}

// A step that always throws; its message is looked for in the error migrate reports.
Migration failingStep(int version)
{
    return {version, QStringLiteral("a step that fails"),
            [](QSqlDatabase&) { throw EDatabaseError(QStringLiteral("disk quota exceeded")); }};
}

// migrate creates the file when it is missing and applies the given steps, so the returned path is
// a site at the last step's version.
QString makeSite(const QTemporaryDir& dir, const QString& name, const QList<Migration>& steps)
{
    const QString file = dir.filePath(name);
    SiteSchema::migrate(file, steps);
    return file;
}

// Returns the message of an EDatabaseError thrown by f, or an empty string when f returns
// normally; exceptions of other types pass through.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestSiteSchema : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the shared site in it stays for every test that reads
    // it.
    QTemporaryDir m_dir;
    QString m_site; // a current site, shared by the read-only checks

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // One current site, made once, read by the tests that do not change it.
        m_site = makeSite(m_dir, QStringLiteral("site.db"), SiteSchema::migrations());
    }

    void everyTableHasARowKey_data()
    {
        // One row per table name.
        QTest::addColumn<QString>("table");
        // The tables the program and the product's other modules name...
        const QStringList named = {"ConnectLib",
                                   "SharedINI",
                                   "CFGAGNCY",
                                   "CFGLOGO",
                                   "CFGDIVISIONS",
                                   "EMPMAST",
                                   "USERS",
                                   "ACCESSv4",
                                   "UAMODULES",
                                   "CfgNextNumber",
                                   "CFGCOURT",
                                   "CFGJUDGE",
                                   "CFGVEH",
                                   "CFGCLASS",
                                   "CFGMOVE",
                                   "CFGINCHG",
                                   "CFGLOG",
                                   "CFGMEDSVC",
                                   "CFGWORKREL",
                                   "CFGRELATIONSHIP",
                                   "CFGMEDLAB",
                                   "CFGEDUCATIONLEVEL",
                                   "CFGINSCOUNTRYCODE",
                                   "CFGIncidentTypes",
                                   "cfgKeepFromTypes",
                                   "CfgSpecialRequirements",
                                   "CfgConditionAttitude",
                                   "CfgWatchType",
                                   "CFGCASST",
                                   "CFGCHRST",
                                   "CFGCHARGECODES_FBI",
                                   "CFGFACI",
                                   "CFGDORMS",
                                   "CfgCell",
                                   "CFGBED",
                                   "CfgCustodyLevels",
                                   "CFGPROPL",
                                   "CFGPROPC",
                                   "CfgIssueProp",
                                   "CfgIssuePropSize",
                                   "CfgBooths",
                                   "CFGCPR",
                                   "CFGSUICTEST",
                                   "CFGCTQ",
                                   "CfgCustAssessPoints",
                                   "CFGPOPULATIONASSIGMENT",
                                   "CFGTRUSTYSTATUS",
                                   "CfgProgramType",
                                   "CfgProgramItem",
                                   "CfgProgramSupervisor",
                                   "cfgProgramAVAILABLESkills",
                                   "CFGINMATESTATUS",
                                   "CFGDISPOcodes",
                                   "CFGMEDICATION",
                                   "CFGMEDINTERACTION",
                                   "CFGGlobalFees",
                                   "CFGVENDOR",
                                   "CFGDLL",
                                   "CFGCHECKINOUTREASONS",
                                   "CFGSCHEDULETYPE",
                                   "CFGFINGERPRINT",
                                   "CfgWebServices",
                                   "CFGGOC",
                                   "FSS_AFIS",
                                   "CFGCustomReportText",
                                   "CFGINMATEIDTEMPLATES",
                                   "CfgLabelPrinters",
                                   "AgencyBilling",
                                   "CfgSignatureReports",
                                   "CfgSignatureFields",
                                   "cfg_userdef_formtype",
                                   "cfg_userdef_formfields",
                                   "cfg_userdef_forms",
                                   "JAILBOOK",
                                   "JBPITEMS",
                                   "JBIPROP",
                                   "JBIssuedProp",
                                   "JBSCHEDULE",
                                   "CFGRACE",
                                   "CFGSTATE",
                                   "CfgChoices",
                                   "CfgServer",
                                   "CfgCourtTypes"};
        // The named list comes first; tables found in the file are added only if no name in the
        // list matches them ignoring case, so a table is not tested twice under two spellings.
        QStringList all = named;
        // ...and every other table the file holds.
        SchemaDb site(m_site);
        QSqlQuery q(site.db());
        // sqlite_master lists every table; names starting sqlite_ are SQLite's own and are left
        // out.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")));
        while (q.next())
            if (!all.contains(q.value(0).toString(), Qt::CaseInsensitive)) all << q.value(0).toString();
        for (const QString& t : all)
            QTest::newRow(qPrintable(t)) << t;
    }

    void everyTableHasARowKey()
    {
        QFETCH(QString, table);
        SchemaDb site(m_site);
        // A name from the list that the file lacks fails here.
        QVERIFY2(site.hasTable(table), "table missing");
        QVERIFY2(site.hasColumn(table, QStringLiteral("UNIQUEKEY")), "no UNIQUEKEY column");
        // Keys identify rows: a unique index over the key column alone.
        const int uniqueKeyIndexes =
            site.scalar(
                    QStringLiteral(
                        "SELECT COUNT(*) FROM pragma_index_list(?) il"
                        " WHERE il.\"unique\" = 1 AND (SELECT COUNT(*) FROM pragma_index_info(il.name)) = 1"
                        " AND (SELECT name FROM pragma_index_info(il.name)) = 'UNIQUEKEY' COLLATE NOCASE"),
                    {table})
                .toInt();
        QVERIFY2(uniqueKeyIndexes >= 1, "UNIQUEKEY is not unique");
    }

    void columnsAsDeclared_data()
    {
        // type is the declared type as written; identity marks an INTEGER primary key numbered by
        // the database.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("identity");
        QTest::newRow("court name") << "CFGCOURT"
                                    << "COURT"
                                    << "VARCHAR(20)" << false;
        QTest::newRow("class description") << "CFGCLASS"
                                           << "CLASSDESC"
                                           << "VARCHAR(40)" << false;
        QTest::newRow("institutional charge") << "CFGINCHG"
                                              << "CHARGEDESC"
                                              << "VARCHAR(60)" << false;
        QTest::newRow("setting value") << "SharedINI"
                                       << "VariableValue"
                                       << "VARCHAR(100)" << false;
        QTest::newRow("log type, fixed") << "CFGLOG"
                                         << "LogTypeUse"
                                         << "CHAR(1)" << false;
        QTest::newRow("newer key width") << "CfgWatchType"
                                         << "UniqueKey"
                                         << "VARCHAR(25)" << false;
        QTest::newRow("row key") << "CFGJUDGE"
                                 << "UNIQUEKEY"
                                 << "VARCHAR(22)" << false;
        QTest::newRow("currency") << "CFGTRUSTYSTATUS"
                                  << "DAILYRATE"
                                  << "DECIMAL(19,4)" << false;
        QTest::newRow("money") << "CFGMEDICATION"
                               << "COST"
                               << "FLOAT" << false;
        QTest::newRow("memo") << "CFGCHARGECODES_FBI"
                              << "FBI_CHARGEDESCRIPT"
                              << "TEXT" << false;
        QTest::newRow("form stream") << "cfg_userdef_forms"
                                     << "FORM_DFM"
                                     << "BLOB" << false;
        QTest::newRow("cell visiting hours") << "CfgCell"
                                             << "WED_TO"
                                             << "DATETIME" << false;
        QTest::newRow("cell key") << "CfgCell"
                                  << "CELLKEY"
                                  << "INTEGER" << true;
        QTest::newRow("bed number") << "CFGBED"
                                    << "BEDNO"
                                    << "INTEGER" << true;
        QTest::newRow("location key") << "CFGPROPL"
                                      << "LOCKEY"
                                      << "INTEGER" << true;
        QTest::newRow("container id") << "CFGPROPC"
                                      << "CONTAINERID"
                                      << "INTEGER" << true;
        QTest::newRow("suicide test id") << "CFGSUICTEST"
                                         << "SUIC_ID"
                                         << "INTEGER" << true;
        QTest::newRow("question id") << "CFGCTQ"
                                     << "QID"
                                     << "INTEGER" << true;
    }

    void columnsAsDeclared()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(bool, identity);
        SchemaDb site(m_site);
        QCOMPARE(site.scalar(QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ?"),
                             {table, column})
                     .toString(),
                 type);
        // pk is 1 for the first column of the primary key and 0 for columns outside it.
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT pk FROM pragma_table_info(?) WHERE name = ?"), {table, column})
                    .toInt() == 1,
            identity);
        // With a plain INTEGER PRIMARY KEY, deleting the row with the highest number lets the next
        // insert take that number again; AUTOINCREMENT keeps it rising. Example: first is 1, it is
        // deleted, and the next row must get 2, not 1. The rows must also be insertable with
        // DEFAULT VALUES alone.
        if (identity) {
            // The database numbers new rows, ascending, never reusing a deleted number.
            const QString t = table;
            site.exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t));
            const qint64 first =
                site.scalar(QStringLiteral("SELECT MAX(\"%1\") FROM \"%2\"").arg(column, t)).toLongLong();
            site.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(t, column), {first});
            site.exec(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t));
            const qint64 second =
                site.scalar(QStringLiteral("SELECT MAX(\"%1\") FROM \"%2\"").arg(column, t)).toLongLong();
            QVERIFY(first > 0);
            QVERIFY(second > first);
            // The second row is deleted as well, leaving the shared site's rows as they were.
            site.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(t, column), {second});
        }
    }

    void defaultsOfANewRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // An empty QVariant means the column must be NULL.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("insert"); // columns and values of the new row, when some are required
        // CFGFACI is given a FACILITYID and CFGCHECKINOUTREASONS a reason code; the other rows
        // insert defaults only.
        QTest::newRow("visiting time per visitor")
            << "CFGFACI"
            << "PERVISITOR" << QVariant(1) << "(FACILITYID) VALUES ('MAIN')";
        QTest::newRow("cell without fixed capacity") << "CfgCell"
                                                     << "ALLOWMANY" << QVariant(0) << "DEFAULT VALUES";
        QTest::newRow("bed available") << "CFGBED"
                                       << "AVAILABLE" << QVariant(1) << "DEFAULT VALUES";
        QTest::newRow("movement location") << "CFGMOVE"
                                           << "IsMovement" << QVariant(0) << "DEFAULT VALUES";
        QTest::newRow("booth passes") << "CfgBooths"
                                      << "PassesUsed" << QVariant(1) << "DEFAULT VALUES";
        QTest::newRow("id card layout")
            << "CFGINMATEIDTEMPLATES"
            << "IDLAYOUT" << QVariant(QStringLiteral("PORTRAIT")) << "DEFAULT VALUES";
        QTest::newRow("vendor not primary") << "CFGVENDOR"
                                            << "PRIMARYVENDOR" << QVariant(0) << "DEFAULT VALUES";
        QTest::newRow("reason type unchosen")
            << "CFGCHECKINOUTREASONS"
            << "ReasonIsForCheckIn" << QVariant() << "(CheckInOutReasonCode) VALUES (7)";
    }

    void defaultsOfANewRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, insert);
        // Each row gets a new site, so inserts here leave the shared one alone.
        QTemporaryDir dir;
        const QString file = makeSite(dir, QStringLiteral("defaults.db"), SiteSchema::migrations());
        SchemaDb site(file);
        // A row inserted by plain SQL text without a key still gets one of key symbols.
        site.exec(QStringLiteral("INSERT INTO \"%1\" %2").arg(table, insert));
        // last_insert_rowid() is per connection, so it names the row this connection just
        // inserted.
        const QString key =
            site.scalar(QStringLiteral("SELECT UNIQUEKEY FROM \"%1\" WHERE rowid = last_insert_rowid()")
                            .arg(table))
                .toString();
        // 22 characters drawn from digits, both letter cases, '{' and '|': 10 + 26 + 26 + 2 = 64
        // symbols.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-Za-z{|]{22}$")).match(key).hasMatch(),
                 qPrintable(key));
        const QVariant stored = site.scalar(
            QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE rowid = last_insert_rowid()").arg(column, table));
        // The comparison is by text, so an integer 1 and a stored "1" both match.
        if (!value.isValid())
            QVERIFY(stored.isNull());
        else
            QCOMPARE(stored.toString(), value.toString());
    }

    void searchIndexesByTheirProductNames_data()
    {
        // index is the name the product uses; columns lists the index's columns in order, joined
        // by ';'.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("columns");
        QTest::newRow("class by description") << "CFGCLASS"
                                              << "CLASS"
                                              << "CLASSDESC";
        QTest::newRow("class by code") << "CFGCLASS"
                                       << "LEVEL"
                                       << "CODE";
        QTest::newRow("movement") << "CFGMOVE"
                                  << "MOVEMENT"
                                  << "MOVEMENT";
        QTest::newRow("movement key") << "CFGMOVE"
                                      << "PK_CFGMOVE"
                                      << "UNIQUEKEY";
        QTest::newRow("charge code") << "CFGINCHG"
                                     << "Charge Code"
                                     << "CHARGECODE";
        QTest::newRow("charge description") << "CFGINCHG"
                                            << "Charge Description"
                                            << "CHARGEDESC";
        QTest::newRow("vendor number") << "CFGVENDOR"
                                       << "VENDORNO"
                                       << "VENDORNO";
        QTest::newRow("vendor name") << "CFGVENDOR"
                                     << "VENDORNAME"
                                     << "VENDORNAME";
        QTest::newRow("statute charge") << "FSS_AFIS"
                                        << "Charge"
                                        << "FSN";
        QTest::newRow("statute code") << "FSS_AFIS"
                                      << "Charge Code"
                                      << "FCICCODEV";
        QTest::newRow("statute description") << "FSS_AFIS"
                                             << "Charge Description"
                                             << "FSDESC";
    }

    void searchIndexesByTheirProductNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, index);
        QFETCH(QString, columns);
        SchemaDb site(m_site);
        QSqlQuery q(site.db());
        // Lists every index of the table under its stored name.
        QVERIFY(q.prepare(QStringLiteral("SELECT name FROM pragma_index_list(?)")));
        q.addBindValue(table);
        QVERIFY(q.exec());
        QString stored;
        // Each stored name is mapped through productIndexName and kept when it gives the product's
        // name; with several matches the last one found stays.
        while (q.next())
            if (SiteSchema::productIndexName(q.value(0).toString()) == index) stored = q.value(0).toString();
        QVERIFY2(!stored.isEmpty(), "no index of that name");
        // The chosen index's columns, joined by ';', must equal the row's list; "PK_CFGMOVE", for
        // one, must cover UNIQUEKEY alone.
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT group_concat(name, ';') FROM pragma_index_info(?)"), {stored})
                .toString(),
            columns);
    }

    void codesCompareWithoutLetterCase_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // stored is inserted, probe is looked for with =, and matches says whether the two must
        // compare equal.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("matches");
        // Codes, groups and ids compare ignoring letter case: "ir-101" is found by "IR-101".
        QTest::newRow("charge code") << "CFGINCHG"
                                     << "CHARGECODE"
                                     << "ir-101"
                                     << "IR-101" << true;
        QTest::newRow("setting group") << "SharedINI"
                                       << "VariableGroup"
                                       << "booking"
                                       << "Booking" << true;
        QTest::newRow("program id") << "ConnectLib"
                                    << "ProgramID"
                                    << "Cfg"
                                    << "CFG" << true;
        QTest::newRow("facility id") << "CFGFACI"
                                     << "FACILITYID"
                                     << "main"
                                     << "MAIN" << true;
        QTest::newRow("different code") << "CFGINCHG"
                                        << "CHARGECODE"
                                        << "IR-101"
                                        << "IR-102" << false;
        // Row keys and the keys that refer to them compare exactly, so keys differing only in case
        // stay distinct.
        QTest::newRow("row keys keep case") << "CFGJUDGE"
                                            << "UNIQUEKEY"
                                            << "0aBcDeFgHiJkLmNoPqRsTu"
                                            << "0ABCDEFGHIJKLMNOPQRSTU" << false;
        QTest::newRow("key references keep case") << "CfgBooths"
                                                  << "CfgFaciFKey"
                                                  << "0aBcDeFgHiJkLmNoPqRsTu"
                                                  << "0abcdefghijklmnopqrstu" << false;
    }

    void codesCompareWithoutLetterCase()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, probe);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        // A fresh site per row; only the tested column is given, the rest take their defaults.
        SchemaDb site(makeSite(dir, QStringLiteral("case.db"), SiteSchema::migrations()));
        site.exec(QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(table, column), {stored});
        // The count is 1 when the column's comparison treats stored and probe as equal, 0
        // otherwise.
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, column),
                        {probe})
                .toInt(),
            matches ? 1 : 0);
    }

    void systemRowsPresentOnce_data()
    {
        // Each row is a query, its parameters and the count it must return.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("expected");
        QTest::newRow("move to cell")
            << "SELECT COUNT(*) FROM CFGMOVE WHERE MOVEMENT = ?" << QVariantList{"MOVE TO CELL"} << 1;
        QTest::newRow("remove from cell")
            << "SELECT COUNT(*) FROM CFGMOVE WHERE MOVEMENT = ?" << QVariantList{"REMOVE FROM CELL"} << 1;
        // Codes -1 to -4 map to reasons[-code - 1]: -1 gives "Booked" and -4 gives "Out For
        // Weekend".
        const char* reasons[] = {"Booked", "Released", "In For Weekend", "Out For Weekend"};
        for (int code = -1; code >= -4; --code)
            QTest::newRow(reasons[-code - 1])
                << "SELECT COUNT(*) FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonCode = ? AND "
                   "CheckInOutReasonString = ?"
                << QVariantList{code, QString::fromLatin1(reasons[-code - 1])} << 1;
        // Of the four, only -1 and -3 are for check-in, so the count is 2.
        QTest::newRow("check-in reasons")
            << "SELECT COUNT(*) FROM CFGCHECKINOUTREASONS WHERE ReasonIsForCheckIn = 1 AND"
               " CheckInOutReasonCode IN (-1, -3)"
            << QVariantList{} << 2;
        QTest::newRow("interview form type")
            << "SELECT COUNT(*) FROM cfg_userdef_formtype WHERE form_type = 1 AND form_name = ?"
            << QVariantList{"Inmate Assessment For - Housing/Needs/Worker"} << 1;
    }

    void systemRowsPresentOnce()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(int, expected);
        // Opening a current site again leaves it alone: the rows stay single.
        SiteSchema::migrate(m_site);
        SchemaDb site(m_site);
        QCOMPARE(site.scalar(sql, params).toInt(), expected);
    }

    void newSiteIsCreatedAndCurrentOneLeftAlone()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("new.db"));
        // The file does not exist; migrate creates it.
        SiteSchema::migrate(file);
        {
            SchemaDb site(file);
            // A new site is at the program's version straight away, with its tables and the
            // vwkv_CfgGeoAreaNames object.
            QCOMPARE(SiteSchema::version(site.db()), SiteSchema::programVersion());
            QVERIFY(site.hasTable(QStringLiteral("CFGAGNCY")));
            QVERIFY(site.hasTable(QStringLiteral("USERS")));
            QCOMPARE(
                site.scalar(QStringLiteral(
                                "SELECT COUNT(*) FROM sqlite_master WHERE name = 'vwkv_CfgGeoAreaNames'"))
                    .toInt(),
                1);
        }
        // fileBytes reads the whole file, so comparing before and after catches any write.
        const QByteArray before = fileBytes(file);
        // Migrating a current site writes nothing, and no .v1.bak file appears beside it.
        SiteSchema::migrate(file);
        QCOMPARE(fileBytes(file), before);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".v1.bak")));

        // create() refuses a database that already holds tables.
        SchemaDb site(file);
        // create() is only for an empty database; on this one it must throw with that message.
        QVERIFY(
            errorOf([&] { SiteSchema::create(site.db()); }).contains(QLatin1String("already holds tables")));
    }

    void newerSiteIsRefused()
    {
        QTemporaryDir dir;
        // The file is made with one step above the program's version, so its recorded version is
        // newer than this program knows.
        const QString file = makeSite(dir, QStringLiteral("newer.db"),
                                      programStepsPlus({addFineColumn(SiteSchema::programVersion() + 1)}));
        const QByteArray before = fileBytes(file);
        // The error names both versions: with programVersion() 7 it must contain "version 8" and
        // "version 7 of this program". The file stays byte for byte the same.
        const QString error = errorOf([&] { SiteSchema::migrate(file); });
        QVERIFY2(error.contains(QStringLiteral("version %1").arg(SiteSchema::programVersion() + 1)),
                 qPrintable(error));
        QVERIFY2(
            error.contains(QStringLiteral("version %1 of this program").arg(SiteSchema::programVersion())),
            qPrintable(error));
        QCOMPARE(fileBytes(file), before);
    }

    void olderSiteMigratesWithBackupAndKeepsItsRows()
    {
        QTemporaryDir dir;
        const QString file = makeSite(dir, QStringLiteral("older.db"), SiteSchema::migrations());
        const int v = SiteSchema::programVersion();
        {
            SchemaDb site(file);
            // 50 rows, IR-0 to IR-49, to be carried through the upgrade.
            for (int i = 0; i < 50; ++i)
                site.exec(QStringLiteral("INSERT INTO CFGINCHG (CHARGECODE, CHARGEDESC) VALUES (?, ?)"),
                          {QStringLiteral("IR-%1").arg(i), QStringLiteral("charge %1").arg(i)});
        }
        // An older file readable by everybody (as files were made before): its backup
        // keeps the owner's and group's access and drops the others'.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther | QFile::ReadUser | QFile::WriteUser));
        // One extra step at v + 1 makes this site older than the steps given, so migrate upgrades
        // it and keeps a copy named after the old version, file.v<v>.bak.
        SiteSchema::migrate(file, programStepsPlus({addFineColumn(v + 1)}));
        // The backup's permissions are the file's without ReadOther.
        QCOMPARE(QFileInfo(file + QStringLiteral(".v%1.bak").arg(v)).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser |
                     QFile::WriteUser);

        SchemaDb site(file);
        QCOMPARE(SiteSchema::version(site.db()), v + 1);
        // All 50 rows got the new column's default 0.
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGINCHG WHERE FINE = 0")).toInt(), 50);
        QVERIFY(site.hasTable(QStringLiteral("CFGFINES")));
        // CFGMOVE still holds its two seed rows: the upgrade did not add them again.
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGMOVE")).toInt(), 2);

        // The copy beside it is the site as it was before.
        const QString backup = file + QStringLiteral(".v%1.bak").arg(v);
        QVERIFY(QFileInfo::exists(backup));
        // The backup opens as a site at version v, with the 50 rows and no FINE column.
        SchemaDb old(backup);
        QCOMPARE(SiteSchema::version(old.db()), v);
        QCOMPARE(old.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGINCHG")).toInt(), 50);
        QVERIFY(!old.hasColumn(QStringLiteral("CFGINCHG"), QStringLiteral("FINE")));
    }

    void failingStepLeavesTheSiteAsItWas()
    {
        QTemporaryDir dir;
        const QString file = makeSite(dir, QStringLiteral("failing.db"), SiteSchema::migrations());
        const int v = SiteSchema::programVersion();
        {
            SchemaDb site(file);
            site.exec(QStringLiteral("INSERT INTO CFGJUDGE (JUDGE) VALUES ('HON. A. TEST')"));
        }
        // Step v + 1 succeeds and step v + 2 throws; the whole upgrade must be undone.
        const QString error = errorOf([&] {
            SiteSchema::migrate(file, programStepsPlus({addFineColumn(v + 1), failingStep(v + 2)}));
        });
        // The message carries the failing step's own text and says the site was left unchanged.
        QVERIFY2(error.contains(QLatin1String("disk quota exceeded")) &&
                     error.contains(QLatin1String("left unchanged")),
                 qPrintable(error));
        SchemaDb site(file);
        // Version, schema and rows are as before: version v, no CFGFINES, the judge row still
        // there.
        QCOMPARE(SiteSchema::version(site.db()), v);
        QVERIFY(!site.hasColumn(QStringLiteral("CFGINCHG"),
                                QStringLiteral("FINE"))); // the first step was undone too
        QVERIFY(!site.hasTable(QStringLiteral("CFGFINES")));
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGJUDGE")).toInt(), 1);
    }

    void damagedFileIsRefusedAndUntouched_data()
    {
        // damage picks how the file is spoiled; expected is a phrase the error must contain.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a database") << "text"
                                        << "not a site database";
        QTest::newRow("cut inside the header") << "header"
                                               << "truncated";
        QTest::newRow("cut in half") << "half"
                                     << "truncated";
        QTest::newRow("damaged pages, older version") << "pages"
                                                      << "damaged";
    }

    void damagedFileIsRefusedAndUntouched()
    {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString file = makeSite(dir, QStringLiteral("damaged.db"), SiteSchema::migrations());
        // For pages, 64 bytes at offset 16 of each 4096-byte stretch after the first are
        // overwritten, the last stretch excepted: in a 20480-byte file the stretches at 4096, 8192
        // and 12288 are hit.
        QByteArray bytes = fileBytes(file);
        // text replaces the whole file with an ini-like text repeated 40 times; header keeps only
        // the first 60 bytes, ending inside SQLite's 100-byte file header; half cuts off the
        // second half.
        if (damage == QLatin1String("text"))
            bytes = QByteArray("[Server]\nServerKey=ABC\n").repeated(40);
        else if (damage == QLatin1String("header"))
            bytes.truncate(60);
        else if (damage == QLatin1String("half"))
            bytes.truncate(bytes.size() / 2);
        else
            for (qsizetype i = 4096; i + 4096 < bytes.size(); i += 4096)
                bytes.replace(i + 16, 64, QByteArray(64, '\xA5'));
        {
            QFile f(file);
            // The damaged bytes replace the file's content.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        // The damaged pages are found before an older site is brought up to date.
        const QList<Migration> steps =
            damage == QLatin1String("pages")
                ? programStepsPlus({addFineColumn(SiteSchema::programVersion() + 1)})
                : SiteSchema::migrations();
        const QString error = errorOf([&] { SiteSchema::migrate(file, steps); });
        // The error names the kind of damage and the file itself.
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("damaged.db")), qPrintable(error));
        // The file holds exactly the bytes written, and the folder only that one file.
        QCOMPARE(fileBytes(file), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no backup, no journal left
    }

    void readOnlySiteFolderIsRefused()
    {
        // As root, switching to 65534 is tried once and undone at once; if it fails the test
        // cannot run as another user and is skipped.
        if (geteuid() == 0) {
            if (seteuid(65534) != 0) QSKIP("running as root without the right to act as another user");
            QVERIFY(seteuid(0) == 0);
        }
        QTemporaryDir dir;
        // The temporary folder is opened to everyone for reading and entering, so user 65534 can
        // reach the site folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                      QFile::ExeGroup));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("site")));
        const QString folder = dir.filePath(QStringLiteral("site"));
        // older.db is a current site, made readable by all so the other user can open it.
        const QString older = makeSite(dir, QStringLiteral("site/older.db"), SiteSchema::migrations());
        QVERIFY(QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                                 QFile::ReadGroup));
        const QByteArray before = fileBytes(older);
        // The site folder loses its write bit for everyone: nothing can be created in it, neither
        // a new site nor any file an upgrade would make beside older.db.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
        QString upgradeError;
        QString createError;
        {
            // Both attempts run as user 65534 when the test runs as root, and as the test's own
            // user otherwise.
            Unprivileged user;
            upgradeError = errorOf([&] {
                // An upgrade that needs to write must be refused with a message naming read-only.
                SiteSchema::migrate(older,
                                    programStepsPlus({addFineColumn(SiteSchema::programVersion() + 1)}));
            });
            // So must creating a new site in the same folder.
            createError = errorOf([&] { SiteSchema::migrate(folder + QStringLiteral("/new.db")); });
        }
        // Back as root, the owner gets write access again so the temporary folder can be deleted.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(upgradeError.contains(QLatin1String("read-only")), qPrintable(upgradeError));
        QVERIFY2(createError.contains(QLatin1String("read-only")), qPrintable(createError));
        // The older site is byte for byte unchanged and the folder holds nothing beside it.
        QCOMPARE(fileBytes(older), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("older.db")});
    }
};

QTEST_GUILESS_MAIN(TestSiteSchema)
#include "tst_siteschema.moc"
