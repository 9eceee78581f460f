// A setting read through the shared settings module (TdtmSharedINI::GetStringValue:
// dataset open, one row, close) against a prepared SELECT of the same row through the
// sqlite3 C API, and the platform connection alone (SqlConnection::execute of the same
// statement) between the two. All on one embedded site file with synchronous=OFF, so the
// ratios measure this program's work, not the disk. The ratios are printed afterwards.
#include "bench_common.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "server/EmbeddedServerInstall.h"
#include "server/SiteAdmin.h"
#include "settings/dmSharedINI.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The raw and SqlConnection benchmarks share this text so they run identical SQL. Both read the
// value from column index 2.
const char* const kSelect = "SELECT VariableGroup, VariableId, VariableValue, UNIQUEKEY FROM SharedINI "
                            "WHERE VariableGroup = ? AND VariableId = ?";

// Built once through the static in site(). main calls site() before any benchmark runs, so
// creating the site is never timed.
struct Site
{
    QTemporaryDir dir;
    SiteAdmin::InitResult init;

    Site()
    {
        InstallEmbeddedServer();
        init = SiteAdmin::initSite(dir.path(), false);
        {
            QSqlDatabase db = SiteAdmin::openSite(init.files, QStringLiteral("bench-site"));
            // Inserts the single row that every benchmark looks up, whose value is checked against
            // "TRUE".
            QSqlQuery(db).exec(
                QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY) "
                               "VALUES ('BOOKING', 'AllowSealCases', 'TRUE', '0000000000000000000001')"));
            // Every benchmark starts from the same file: the write-ahead log emptied into it.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
        }
        // Runs after db has left scope, so no live copy of the "bench-site" connection remains.
        QSqlDatabase::removeDatabase(QStringLiteral("bench-site"));
        // Set before any benchmark constructs a connection or module, so code in this process that
        // reads KORVEL_INI finds the new site.
        qputenv("KORVEL_INI", QFile::encodeName(init.files.iniFile));
    }
};

Site& site()
{
    static Site s;
    return s;
}

void BM_RawPreparedSelect(benchmark::State& state)
{
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file fails instead of producing an empty
    // database.
    sqlite3_open_v2(site().init.files.databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once outside the loop, so each iteration times only bind, step and reset.
    sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    const QString group = QStringLiteral("BOOKING"), id = QStringLiteral("AllowSealCases");
    for (auto _ : state) {
        // The length is in bytes: "BOOKING" has 7 UTF-16 units, giving 14. SQLITE_STATIC is valid
        // here because group and id outlive the statement's use.
        sqlite3_bind_text16(st, 1, group.utf16(), int(group.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(st, 2, id.utf16(), int(id.size() * 2), SQLITE_STATIC);
        QString value;
        // Halving the byte count gives the number of UTF-16 units QString::fromUtf16 expects.
        if (sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(st, 2)),
                                       sqlite3_column_bytes16(st, 2) / 2);
        // Reset makes the statement runnable again in the next iteration.
        sqlite3_reset(st);
        if (value != QLatin1String("TRUE")) state.SkipWithError("wrong value");
        benchmark::DoNotOptimize(value);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void BM_SqlConnectionExecute(benchmark::State& state)
{
    TKvConfigInfo info;
    TKvSQLDatabase c;
    c.setKvConfigInfo(&info);
    c.setProgramName(QStringLiteral("CFG"));
    // Same synchronous setting as the raw benchmark, applied on this connection.
    c.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    const QString sql = QString::fromLatin1(kSelect);
    const QVariantList params{QStringLiteral("BOOKING"), QStringLiteral("AllowSealCases")};
    for (auto _ : state) {
        QSqlQuery q = c.execute(sql, params);
        QString value;
        if (q.next()) value = q.value(2).toString();
        if (value != QLatin1String("TRUE")) state.SkipWithError("wrong value");
        benchmark::DoNotOptimize(value);
    }
}

void BM_SharedIniGetStringValue(benchmark::State& state)
{
    TdtmSharedINI module;
    // The module's own connection gets synchronous=OFF too, so all three benchmarks run under
    // equal disk settings.
    module.dbCFG->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    for (auto _ : state) {
        const QString value =
            module.GetStringValue(QStringLiteral("BOOKING"), QStringLiteral("AllowSealCases"), QString());
        if (value != QLatin1String("TRUE")) state.SkipWithError("wrong value");
        benchmark::DoNotOptimize(value);
    }
}

} // namespace

BENCHMARK(BM_RawPreparedSelect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqlConnectionExecute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharedIniGetStringValue)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    site();
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    // Each printed ratio is time over raw time. For example, 12 µs against 3 µs prints 4.00.
    const double raw = reporter.ns["BM_RawPreparedSelect"];
    if (raw > 0) {
        QTextStream out(stdout);
        out << QStringLiteral("ratio SqlConnection::execute / raw prepared SELECT: %1\n")
                   .arg(reporter.ns["BM_SqlConnectionExecute"] / raw, 0, 'f', 2);
        out << QStringLiteral("ratio TdtmSharedINI::GetStringValue / raw prepared SELECT: %1\n")
                   .arg(reporter.ns["BM_SharedIniGetStringValue"] / raw, 0, 'f', 2);
    }
    return 0;
}
