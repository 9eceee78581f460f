// Opening a 100,000-row table and showing its first screen, and scrolling through all
// of it, through the dataset against raw SQLite statements on the same file. Then a
// 1,000,000-row list read whole: its time against a raw SQLite read of the same rows, and
// the memory it takes at its peak against the raw bytes of its values (text and blob
// bytes, 8 per number, as the sqlite3 C API hands them over).
#include "bench_common.h"
#include "platform/DataSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlRecord>
#include <cstdio>
#include <malloc.h>

namespace {

// Each key is printf('K%021d', x): for x = 7 that is "K" and 21 digits ending in 7, 22 characters,
// which fits UNIQUEKEY's VARCHAR(22).
constexpr int kRows = 100000;
// Rows both first-screen benchmarks read before they stop.
constexpr int kScreen = 50;

// The table of kRows rows the benchmarks read.
struct Fixture : bench::ScratchDatabase
{
    // The recursive CTE counts x from 1 to kRows, so CODE repeats every 977 rows, AMOUNT is x *
    // 1.25 (x = 4 gives 5.0) and ACTIVE alternates 1, 0.
    Fixture()
        : ScratchDatabase(
              QStringLiteral("big.db"),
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
    // Built on the first call and shared by every benchmark after it; each benchmark calls it
    // before its timed loop, so making the file is never timed.
    static Fixture f;
    return f;
}

void BM_RawFirstScreen(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // Prepared inside the loop, so that each iteration pays for the statement as the dataset
        // pays for its open.
        sqlite3_prepare_v2(f.raw, "SELECT * FROM BIG", -1, &st, nullptr);
        // r < kScreen is tested first, so that no 51st step is taken.
        for (int r = 0; r < kScreen && sqlite3_step(st) == SQLITE_ROW; ++r)
            bench::readRawRow(st);
        // Finalizing after 50 rows ends the statement; the other rows are never stepped to.
        sqlite3_finalize(st);
    }
}

void BM_DataSetFirstScreen(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // A new dataset each iteration, so that each iteration times a full open.
        DataSet ds;
        ds.setConnection(f.conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM BIG"));
        ds.open();
        // Stops at whichever comes first, the screen's 50 rows or the dataset's row count.
        for (int r = 0; r < kScreen && r < ds.rowCount(); ++r)
            for (int c = 0; c < ds.fieldCount(); ++c)
                benchmark::DoNotOptimize(ds.value(r, c));
        ds.close();
    }
}

void BM_RawFullScan(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(f.raw, "SELECT * FROM BIG", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            bench::readRawRow(st);
        sqlite3_finalize(st);
    }
}

// The Qt SQL driver alone (forward-only query), for telling its share from the dataset's.
void BM_QtSqlFullScan(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Runs on the platform connection's QSqlDatabase, so the driver reads the same file
        // through the same connection as the dataset.
        QSqlQuery q(f.conn->database());
        // A forward-only query need not keep the rows it has passed.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM BIG"));
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(q.value(i));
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
        // The field list is taken once; each row's values are then read through the same Field
        // pointers as the cursor moves.
        const QList<Field*> fields = ds.fields();
        for (ds.first(); !ds.eof(); ds.next())
            for (Field* fld : fields)
                benchmark::DoNotOptimize(fld->value());
        ds.close();
    }
}

constexpr int kBigRows = 1000000;

struct MillionFixture : bench::ScratchDatabase
{
    // NOTE is NULL when x is a multiple of 3 (x = 3, 6, 9, ...), so one row in three adds no value
    // bytes.
    MillionFixture()
        : ScratchDatabase(
              QStringLiteral("million.db"),
              {QStringLiteral("CREATE TABLE LIST (UNIQUEKEY VARCHAR(22) PRIMARY KEY, NAME VARCHAR(40), "
                              "CODE INT, AMOUNT FLOAT, ACTIVE BIT, NOTE VARCHAR(40))"),
               QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                              "INSERT INTO LIST SELECT printf('K%021d', x), 'Name number ' || x, x % 977, "
                              "x * 1.25, x % 2, CASE WHEN x % 3 = 0 THEN NULL ELSE 'note' END FROM c")
                   .arg(kBigRows)})
    {
    }
};

MillionFixture& million()
{
    static MillionFixture f;
    return f;
}

// One statement for the raw read, the dataset read and the byte count, so all three see the same
// rows in the same order.
const char* const kListSql = "SELECT * FROM LIST ORDER BY UNIQUEKEY";

void BM_RawFullRead1M(benchmark::State& state)
{
    MillionFixture& f = million();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(f.raw, kListSql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            bench::readRawRow(st);
        sqlite3_finalize(st);
    }
}

void BM_DataSetFullRead1M(benchmark::State& state)
{
    MillionFixture& f = million();
    for (auto _ : state) {
        DataSet ds;
        ds.setConnection(f.conn.get());
        ds.setSql(QString::fromLatin1(kListSql));
        ds.open();
        // Reads every row into the dataset before its row count is taken.
        ds.fetchAll();
        benchmark::DoNotOptimize(ds.rowCount());
        ds.close();
    }
}

// The raw bytes of the list's values as the sqlite3 C API gives them.
size_t rawValueBytes(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kListSql, -1, &st, nullptr);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Row 1 counts 22 (key) + 13 ("Name number 1") + 8 + 8 + 8 + 4 ("note") = 63 bytes; row 3,
        // whose NOTE is NULL, counts 59.
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                bytes += 8;
                break;
            case SQLITE_NULL:
                break;
            case SQLITE_BLOB:
                bytes += size_t(sqlite3_column_bytes(st, i));
                break;
            default:
                // The text is fetched first, so that sqlite3_column_bytes gives the byte length of
                // its UTF-8 form.
                sqlite3_column_text(st, i);
                bytes += size_t(sqlite3_column_bytes(st, i));
            }
        }
    }
    sqlite3_finalize(st);
    return bytes;
}

// A value of /proc/self/status in bytes (VmRSS, VmHWM).
size_t statusBytes(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // For "VmRSS:    12345 kB", the key and the one character after it are skipped, the rest is
    // trimmed, and the first word, 12345, is multiplied by 1024, giving 12641280 bytes; a missing
    // file or key gives 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return size_t(line.mid(qstrlen(key) + 1).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

// The list read whole: the heap it keeps, and the process's peak resident growth while
// it is read (the peak mark is reset first), each against the raw bytes of its values.
void reportMemory()
{
    MillionFixture& f = million();
    // The raw count runs, and finalizes its statement, before any mark is taken, so its own memory
    // stays out of the deltas.
    const size_t raw = rawValueBytes(f.raw);
    // Gives free heap pages back to the system, lowering the resident size the peak growth is
    // measured from.
    malloc_trim(0);
    // uordblks is glibc's count of heap bytes currently allocated.
    const size_t heapBefore = mallinfo2().uordblks;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the peak mark (VmHWM) to the current resident size; when
    // that is not possible the peak line is left out.
    const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    const size_t rssBefore = statusBytes("VmRSS:");
    DataSet ds;
    ds.setConnection(f.conn.get());
    ds.setSql(QString::fromLatin1(kListSql));
    ds.open();
    ds.fetchAll();
    // Read right after fetchAll, so the peak includes whatever the read held only while it ran.
    const size_t peak = statusBytes("VmHWM:");
    // Taken while the dataset is still open, so that the rows it keeps are counted.
    const size_t heapAfter = mallinfo2().uordblks;
    std::printf("\n1,000,000-row list read whole (%d rows)\n", ds.rowCount());
    std::printf("  raw value bytes (sqlite3 C API)        %12zu\n", raw);
    std::printf("  rows held by the dataset (rowBytes)    %12zu  ratio %.2f\n", ds.rowBytes(),
                double(ds.rowBytes()) / double(raw));
    std::printf("  heap kept after the read (malloc)      %12zu  ratio %.2f\n", heapAfter - heapBefore,
                double(heapAfter - heapBefore) / double(raw));
    if (peakReset && peak > rssBefore)
        std::printf("  peak resident growth during the read   %12zu  ratio %.2f\n", peak - rssBefore,
                    double(peak - rssBefore) / double(raw));
    ds.close();
}

} // namespace

// A fixed iteration count adds "/iterations:3" to the benchmark's name, which is the name main
// looks up.
BENCHMARK(BM_RawFullRead1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DataSetFullRead1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawFirstScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataSetFirstScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSqlFullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetFullScan)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    auto ratio = [&reporter](const char* label, const char* mine, const char* raw) {
        const auto a = reporter.ns.find(mine), b = reporter.ns.find(raw);
        // A pair is skipped when the command line filtered out either benchmark, or when the
        // baseline time is not above zero.
        if (a != reporter.ns.end() && b != reporter.ns.end() && b->second > 0)
            std::printf("%-44s ratio %.2f\n", label, a->second / b->second);
    };
    std::printf("\nAgainst the sqlite3 C API in the same run:\n");
    ratio("first screen of 100,000 rows", "BM_DataSetFirstScreen", "BM_RawFirstScreen");
    ratio("scroll through 100,000 rows", "BM_DataSetFullScan", "BM_RawFullScan");
    ratio("1,000,000-row list read whole", "BM_DataSetFullRead1M/iterations:3",
          "BM_RawFullRead1M/iterations:3");
    // Runs after the benchmarks; if neither million-row benchmark ran, million() makes the file
    // here.
    reportMemory();
    return 0;
}
