// kvsp_GetNextNumber under 8 concurrent processes against a raw baseline: 8 processes
// each doing a bare BEGIN IMMEDIATE / UPDATE / COMMIT counter in SQLite, both at
// synchronous=FULL (every commit flushed). Only the numbers are timed: the processes
// start and connect first, and all begin together once every one is ready. Every run
// checks that the numbers handed out are exactly 1..N (none repeated, none skipped).
#include "platform/EmbeddedServer.h"
#include "server/EmbeddedServerInstall.h"
#include "server/RoutinesCommon.h"
#include "server/RoutinesNumbers.h"
#include "server/SecuritySchema.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_common.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// Together these fix the size of one round: 8 × 1000 = 8000 numbers. runRound expects exactly
// 1..8000, and main divides 8000 by the measured time.
constexpr int kProcesses = 8;
constexpr int kEach = 1000;

// Each round gets a fresh file, so the raw Counter row starts at 0 and its first number is 1. The
// inner scope destroys the "setup" QSqlDatabase before removeDatabase runs, so no copy of that
// connection is still alive.
QString makeSite(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("site.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        db.open();
        // WAL is a lasting property of the database file, so the children's later connections open
        // it in WAL mode without setting it again.
        Routines::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        SecuritySchema::createTables(db);
        Routines::exec(db, QStringLiteral("CREATE TABLE Counter (N INTEGER)"));
        Routines::exec(db, QStringLiteral("INSERT INTO Counter VALUES (0)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return file;
}

// The pipes between the parent and its children: each child says it is ready (one byte
// on ready), waits until go is closed, then writes its numbers as binary to numbers.
struct Pipes
{
    // Each array is a POSIX pipe: index 0 is the read end and index 1 is the write end.
    int ready[2];
    int go[2];
    int numbers[2];
};

// The child's go read blocks until every write end of go is closed. That is why each child closes
// its own go[1] right after fork; otherwise it would wait on itself.
void readyAndWait(const Pipes& p)
{
    const char byte = 1;
    (void)!write(p.ready[1], &byte, 1);
    char ignored;
    (void)!read(p.go[0], &ignored, 1); // returns at EOF, when the parent closes go
}

// Child: kEach numbers through the routine.
void childRoutine(const QString& file, const Pipes& pipes)
{
    const int fd = pipes.numbers[1];
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child"));
        db.setDatabaseName(file);
        // Eight writers contend for one lock, so a statement waits up to 30 s for it instead of
        // failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        db.open();
        // The connection is opened and prepared before the ready signal, so this setup falls
        // outside the timed span.
        EmbeddedServer::prepareConnection(db);
        readyAndWait(pipes);
        for (int i = 0; i < kEach; ++i) {
            // Each number goes into the shared pipe as 8 raw bytes. A pipe write that small is
            // atomic, so values from the eight children never interleave mid-number.
            const long long n =
                Routines::nextNumber(db, QStringLiteral("BK"), QStringLiteral("ABC"), QString()).toLongLong();
            (void)!write(fd, &n, sizeof n);
        }
        db.close();
    }
    // _exit keeps the child from returning into runRound's fork loop. It also skips static
    // destructors and atexit handlers that belong to the parent's state.
    _exit(0);
}

void childRaw(const QString& file, const Pipes& pipes)
{
    const int fd = pipes.numbers[1];
    sqlite3* h = nullptr;
    sqlite3_open(file.toUtf8().constData(), &h);
    sqlite3_busy_timeout(h, 30000);
    sqlite3_exec(h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* upd = nullptr;
    // RETURNING hands back the new counter value from the UPDATE itself, so no separate SELECT is
    // needed inside the transaction.
    sqlite3_prepare_v2(h, "UPDATE Counter SET N = N + 1 RETURNING N", -1, &upd, nullptr);
    readyAndWait(pipes);
    for (int i = 0; i < kEach; ++i) {
        // BEGIN IMMEDIATE takes the write lock up front. If it is still busy after the 30 s
        // timeout, the loop simply retries.
        while (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY) {
        }
        long long n = 0;
        // If the step yields no row, n stays 0. The check in runRound then fails, because the
        // smallest number seen is not 1.
        if (sqlite3_step(upd) == SQLITE_ROW) n = sqlite3_column_int64(upd, 0);
        sqlite3_reset(upd);
        while (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_BUSY) {
        }
        (void)!write(fd, &n, sizeof n);
    }
    sqlite3_finalize(upd);
    sqlite3_close(h);
    _exit(0);
}

// One timed round runs as follows. The parent forks kProcesses children, waits for one ready byte
// from each, starts the clock and closes go to release them together. It then reads 8-byte numbers
// until EOF and stops the clock.
void runRound(benchmark::State& state, void (*child)(const QString&, const Pipes&))
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString file = makeSite(dir);
        Pipes p;
        if (pipe(p.ready) != 0 || pipe(p.go) != 0 || pipe(p.numbers) != 0) state.SkipWithError("pipe");
        std::vector<pid_t> pids;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t pid = fork();
            // Both child functions end in _exit, so a forked child never reaches the push_back
            // below.
            if (pid == 0) {
                close(p.ready[0]);
                close(p.go[1]);
                close(p.numbers[0]);
                child(file, p);
            }
            pids.push_back(pid);
        }
        // The parent's copy of numbers[1] must be closed. The read loop below sees EOF only when
        // every write end is closed, the parent's included; left open, it would block forever
        // after the children finish.
        close(p.ready[1]);
        close(p.go[0]);
        close(p.numbers[1]);
        char byte;
        // One blocking one-byte read per child: eight reads means all eight children have
        // connected.
        for (int i = 0; i < kProcesses; ++i)
            (void)!read(p.ready[0], &byte, 1);
        close(p.ready[0]);
        // every child has connected: time the numbers only
        const auto start = std::chrono::steady_clock::now();
        // Closing the last write end of go gives every child's blocked read EOF at the same
        // moment.
        close(p.go[1]);
        std::set<long long> seen;
        long long n = 0;
        int count = 0;
        while (read(p.numbers[0], &n, sizeof n) == sizeof n) {
            seen.insert(n);
            ++count;
        }
        const auto end = std::chrono::steady_clock::now();
        close(p.numbers[0]);
        // Children are reaped after end is taken, so process teardown stays out of the measured
        // time.
        for (pid_t pid : pids)
            waitpid(pid, nullptr, 0);
        // With UseManualTime, only this start-to-end span counts. The site setup and the forking
        // are excluded.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const int expected = kProcesses * kEach;
        // count catches lost values and seen.size() catches repeats. Once the set holds 8000
        // distinct values from 1 to 8000, it is exactly 1..8000. Example: a repeated 5 leaves
        // seen.size() at 7999.
        if (count != expected || static_cast<int>(seen.size()) != expected || *seen.begin() != 1 ||
            *seen.rbegin() != expected)
            state.SkipWithError("numbers repeated or skipped");
    }
}

void BM_RawCounter8Processes(benchmark::State& state)
{
    runRound(state, childRaw);
}

void BM_GetNextNumber8Processes(benchmark::State& state)
{
    runRound(state, childRoutine);
}
} // namespace

BENCHMARK(BM_RawCounter8Processes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_GetNextNumber8Processes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InstallEmbeddedServer();
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    // The key must match the name the framework builds from the options given at registration: the
    // name, then iterations:3, then manual_time.
    const double raw = reporter.ns["BM_RawCounter8Processes/iterations:3/manual_time"];
    if (raw > 0) {
        QTextStream out(stdout);
        // Rate = 8000 / (time × 1e-3). For example, a time of 400 gives 8000 / 0.4 = 20000 numbers
        // per second.
        const double numbers = kProcesses * kEach;
        out << QStringLiteral("raw counter: %1 numbers/s; kvsp_GetNextNumber: %2 numbers/s\n")
                   .arg(numbers / (raw * 1e-3), 0, 'f', 0)
                   .arg(numbers / (reporter.ns["BM_GetNextNumber8Processes/iterations:3/manual_time"] * 1e-3),
                        0, 'f', 0);
        // Both rounds hand out the same 8000 numbers, so raw time / routine time equals routine
        // rate / raw rate. For example, 400 / 500 prints 0.80.
        out << QStringLiteral(
                   "ratio numbers per second kvsp_GetNextNumber / raw counter: %1 (goal: at least 0.9)\n")
                   .arg(raw / reporter.ns["BM_GetNextNumber8Processes/iterations:3/manual_time"], 0, 'f', 2);
    }
    return 0;
}
