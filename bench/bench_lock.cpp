// One record lock taken and released against a bare INSERT and DELETE in one transaction
// on the same file. Both connections run with synchronous=OFF so that the ratio measures
// the work of the lock rather than the disk's flushes.
//   BM_LockAcquireRelease  the lock itself (RecordLocks::acquire and release: what a
//                          dataset's edit and post/cancel add)
//   BM_LockEditCancel      edit and cancel of a locking query: the lock plus the dataset's
//                          re-read of the record before edit
#include "bench_common.h"
#include "foundation/KvMSAccess.h"
#include "platform/RecordLock.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// A one-row table to lock records of, and the table the raw baseline writes to.
struct Fixture
{
    bench::ScratchDatabase db{
        QStringLiteral("lock.db"),
        {QStringLiteral("PRAGMA journal_mode=WAL"),
         QStringLiteral("CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30))"),
         QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k1', 'Adams')"),
         QStringLiteral("CREATE TABLE SCRATCH (NAME VARCHAR(300) PRIMARY KEY, A VARCHAR(30), B VARCHAR(30), "
                        "C VARCHAR(30), D VARCHAR(30), E VARCHAR(30), F VARCHAR(30), G DATETIME)")}};
    std::unique_ptr<TKvMSQuery> query;

    Fixture()
    {
        sqlite3_exec(db.raw, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        db.conn->execute(QStringLiteral("PRAGMA synchronous=OFF"));
        query = std::make_unique<TKvMSQuery>();
        query->setConnection(db.conn.get());
        query->setSql(QStringLiteral("SELECT * FROM CFGJUDGE"));
        query->open();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_RawInsertDelete(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(f.db.raw,
                       "INSERT INTO SCRATCH VALUES (?, 'a', 'b', 'c', 'd', 'e', 'f', '2024-01-01T00:00:00')",
                       -1, &ins, nullptr);
    sqlite3_prepare_v2(f.db.raw, "DELETE FROM SCRATCH WHERE NAME = ?", -1, &del, nullptr);
    for (auto _ : state) {
        sqlite3_exec(f.db.raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(ins, 1, "[tempdb].[dbo].[##LOCK-lock.CFGJUDGE.k1]", -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        sqlite3_bind_text(del, 1, "[tempdb].[dbo].[##LOCK-lock.CFGJUDGE.k1]", -1, SQLITE_STATIC);
        sqlite3_step(del);
        sqlite3_reset(del);
        sqlite3_exec(f.db.raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(del);
}

void BM_LockAcquireRelease(benchmark::State& state)
{
    Fixture& f = fixture();
    const RecordLockHolder mine{QStringLiteral("lock"),      QStringLiteral("CFGJUDGE"),
                                QStringLiteral("k1"),        QStringLiteral("station"),
                                QStringLiteral("user"),      QStringLiteral("jailcfg"),
                                QDateTime::currentDateTime()};
    const QString name = RecordLocks::lockName(mine.databaseName, mine.tableName, mine.uniqueKey);
    RecordLockHolder holder;
    bool known = false;
    QString failure;
    for (auto _ : state) {
        if (RecordLocks::acquire(*f.db.conn, name, mine, holder, known, failure) !=
            RecordLocks::Outcome::Taken) {
            state.SkipWithError("the lock was refused");
            break;
        }
        RecordLocks::release(*f.db.conn, name);
    }
}

void BM_LockEditCancel(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.query->edit();
        f.query->cancel();
    }
    if (!f.query->LockTableName().isEmpty()) state.SkipWithError("lock left behind");
}

} // namespace

BENCHMARK(BM_RawInsertDelete)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockAcquireRelease)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockEditCancel)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    const double raw = reporter.ns["BM_RawInsertDelete"];
    if (raw > 0) {
        QTextStream out(stdout);
        out << QStringLiteral("ratio lock taken and released / raw INSERT+DELETE: %1 (goal: at most 5)\n")
                   .arg(reporter.ns["BM_LockAcquireRelease"] / raw, 0, 'f', 2);
        out << QStringLiteral("ratio edit+cancel of a locking query / raw INSERT+DELETE: %1\n")
                   .arg(reporter.ns["BM_LockEditCancel"] / raw, 0, 'f', 2);
    }
    return 0;
}
