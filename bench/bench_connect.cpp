// A registry lookup plus connect (TKvSQLDatabase with a ProgramName on a temporary SQLite
// site: one temporary registry connection, one single-row read, then the connection
// itself) against a bare QSqlDatabase open of the same SQLite file. The ratios are
// printed after the runs.
//
// As in a running program, another connection to the site file stays open throughout
// (the other data modules' connections): otherwise every close of the last connection
// to a WAL database checkpoints and removes the WAL files, which is what would be
// measured. A bare open does not read the file at all (SQLite opens lazily), so the
// second baseline adds the first read of the schema.
#include "bench_common.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Site
{
    QTemporaryDir dir;
    QString ini;
    QString db;

    Site()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Korvel.Cfg"));
        ini = dir.filePath(QStringLiteral("Korvel.Cfg/Korvel.ini"));
        db = dir.filePath(QStringLiteral("Korvel.Cfg/site.db"));
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write("[DataProvider]\r\nConnStr=Provider=SQLite;Data Source=site.db\r\n");
        f.close();
        QStringList statements{
            QStringLiteral("PRAGMA journal_mode = WAL"),
            QStringLiteral("CREATE TABLE ConnectLib (ProgramID VARCHAR(50) COLLATE NOCASE, ConnString "
                           "VARCHAR(1000), HelpFile VARCHAR(255), LogFile VARCHAR(255), UseInitial BOOLEAN)"),
            QStringLiteral("CREATE UNIQUE INDEX IX_ConnectLib_ProgramID ON ConnectLib (ProgramID)")};
        for (const char* id : {"CFG", "JAIL", "EmpMast", "UserAccess", "CAD", "OFFENSE", "MCT_WEB"})
            statements << QStringLiteral("INSERT INTO ConnectLib VALUES ('%1', 'Provider=SQLite;Data Source=site.db', "
                                         "NULL, NULL, 0)")
                              .arg(QLatin1String(id));
        bench::createDatabase(db, statements);
        qputenv("KORVEL_INI", QFile::encodeName(ini));
    }
};

Site& site()
{
    static Site s;
    return s;
}

// Keeps one connection to the site file open for the whole run.
struct Holder
{
    Holder()
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-holder"));
        d.setDatabaseName(site().db);
        d.open();
        QSqlQuery(d).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
};

void BM_BareQSqlDatabaseOpenAndRead(benchmark::State& state)
{
    const QString path = site().db;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-bare-read"));
        d.setDatabaseName(path);
        for (auto _ : state) {
            if (!d.open()) state.SkipWithError("open failed");
            {
                QSqlQuery q(d);
                q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
                q.next();
            }
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare-read"));
}

void BM_BareQSqlDatabaseOpen(benchmark::State& state)
{
    const QString path = site().db;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-bare"));
        d.setDatabaseName(path);
        for (auto _ : state) {
            if (!d.open()) state.SkipWithError("open failed");
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-bare"));
}

// The platform connection alone (no registry): URI open, busy time-out, foreign keys,
// schema read, embedded-server preparation.
void BM_SqlConnectionConnect(benchmark::State& state)
{
    SqlConnection c;
    c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + site().db);
    for (auto _ : state) {
        c.connect();
        c.disconnect();
    }
}

// What every data-module connection does: registry lookup, then connect.
void BM_KvSQLDatabaseConnect(benchmark::State& state)
{
    site();
    TKvConfigInfo info;
    TKvSQLDatabase db;
    db.setKvConfigInfo(&info);
    db.setProgramName(QStringLiteral("JAIL"));
    for (auto _ : state) {
        db.connect();
        db.disconnect();
    }
}

}  // namespace

BENCHMARK(BM_BareQSqlDatabaseOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareQSqlDatabaseOpenAndRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlConnectionConnect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KvSQLDatabaseConnect)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    site();
    Holder holder;
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    const double bare = reporter.ns["BM_BareQSqlDatabaseOpen"];
    if (bare > 0) {
        QTextStream out(stdout);
        out << QStringLiteral("ratio SqlConnection connect / bare QSqlDatabase open: %1\n")
                   .arg(reporter.ns["BM_SqlConnectionConnect"] / bare, 0, 'f', 2);
        out << QStringLiteral("ratio registry lookup + connect (TKvSQLDatabase) / bare QSqlDatabase open: %1\n")
                   .arg(reporter.ns["BM_KvSQLDatabaseConnect"] / bare, 0, 'f', 2);
        const double read = reporter.ns["BM_BareQSqlDatabaseOpenAndRead"];
        if (read > 0)
            out << QStringLiteral("ratio registry lookup + connect (TKvSQLDatabase) / bare open and first read: %1\n")
                       .arg(reporter.ns["BM_KvSQLDatabaseConnect"] / read, 0, 'f', 2);
    }
    return 0;
}
