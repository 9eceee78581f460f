// Opening a 100,000-row table and showing its first screen, and scrolling through all
// of it, through the dataset against raw SQLite statements on the same file.
#include "bench_common.h"
#include "platform/DataSet.h"

#include <QCoreApplication>
#include <QSqlRecord>

namespace {

constexpr int kRows = 100000;
constexpr int kScreen = 50;

// The table of kRows rows the benchmarks read.
struct Fixture : bench::ScratchDatabase
{
    Fixture()
        : ScratchDatabase(QStringLiteral("big.db"),
                          {QStringLiteral("CREATE TABLE BIG (UNIQUEKEY VARCHAR(22) PRIMARY KEY, NAME VARCHAR(40), "
                                          "CODE INT, AMOUNT FLOAT, ACTIVE BIT)"),
                           QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                          "INSERT INTO BIG SELECT printf('K%021d', x), 'Name number ' || x, x % 977, "
                                          "x * 1.25, x % 2 FROM c")
                               .arg(kRows)})
    {
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_RawFirstScreen(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(f.raw, "SELECT * FROM BIG", -1, &st, nullptr);
        for (int r = 0; r < kScreen && sqlite3_step(st) == SQLITE_ROW; ++r) bench::readRawRow(st);
        sqlite3_finalize(st);
    }
}

void BM_DataSetFirstScreen(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        DataSet ds;
        ds.setConnection(f.conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM BIG"));
        ds.open();
        for (int r = 0; r < kScreen && r < ds.rowCount(); ++r)
            for (int c = 0; c < ds.fieldCount(); ++c) benchmark::DoNotOptimize(ds.value(r, c));
        ds.close();
    }
}

void BM_RawFullScan(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(f.raw, "SELECT * FROM BIG", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) bench::readRawRow(st);
        sqlite3_finalize(st);
    }
}

// The Qt SQL driver alone (forward-only query), for telling its share from the dataset's.
void BM_QtSqlFullScan(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QSqlQuery q(f.conn->database());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM BIG"));
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(q.value(i));
    }
}

void BM_DataSetFullScan(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        DataSet ds;
        ds.setConnection(f.conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM BIG"));
        ds.open();
        const QList<Field*> fields = ds.fields();
        for (ds.first(); !ds.eof(); ds.next())
            for (Field* fld : fields) benchmark::DoNotOptimize(fld->value());
        ds.close();
    }
}

}  // namespace

BENCHMARK(BM_RawFirstScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataSetFirstScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSqlFullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetFullScan)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
