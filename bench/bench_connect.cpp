// A registry lookup plus connect (TKvSQLDatabase with a ProgramName on a real embedded
// site: the whole site schema, as jailcfg-admin init-site makes it) and the platform
// connection alone, against the sqlite3 C API doing the same work in the same run: open
// the file and read its schema (SQLite parses the schema on the first statement of every
// connection, which is what dominates a real connect). The ratios are printed afterwards.
//
// As in a running program, another connection to the site file stays open throughout
// (the other data modules' connections): otherwise every close of the last connection
// to a WAL database checkpoints and removes the WAL files, which is what would be
// measured.
#include "bench_common.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "server/EmbeddedServerInstall.h"
#include "server/SiteAdmin.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Site
{
    QTemporaryDir dir;
    QString db;

    Site()
    {
        InstallEmbeddedServer();
        const SiteAdmin::InitResult init = SiteAdmin::initSite(dir.path(), false);
        db = init.files.databaseFile;
        qputenv("KORVEL_INI", QFile::encodeName(init.files.iniFile));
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
    sqlite3* handle = nullptr;
    Holder()
    {
        sqlite3_open_v2(site().db.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    ~Holder() { sqlite3_close(handle); }
};

// The C API: open, read the schema (the parse every connection pays), close.
void BM_RawOpenAndSchemaRead(benchmark::State& state)
{
    const QByteArray path = site().db.toUtf8();
    int objects = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            state.SkipWithError("open failed");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) objects = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.counters["schema objects"] = objects;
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

} // namespace

BENCHMARK(BM_RawOpenAndSchemaRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlConnectionConnect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KvSQLDatabaseConnect)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    site();
    Holder holder;
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    const double raw = reporter.ns["BM_RawOpenAndSchemaRead"];
    if (raw > 0) {
        QTextStream out(stdout);
        out << QStringLiteral("ratio SqlConnection connect / C API open and schema read: %1\n")
                   .arg(reporter.ns["BM_SqlConnectionConnect"] / raw, 0, 'f', 2);
        out << QStringLiteral(
                   "ratio registry lookup + connect (TKvSQLDatabase) / C API open and schema read: %1\n")
                   .arg(reporter.ns["BM_KvSQLDatabaseConnect"] / raw, 0, 'f', 2);
    }
    return 0;
}
