// kvsp_GetNextNumber under 8 concurrent processes against a raw baseline: 8 processes
// each doing a bare BEGIN IMMEDIATE / UPDATE / COMMIT counter in SQLite. Every run
// checks that the numbers handed out are exactly 1..N (none repeated, none skipped).
#include "platform/EmbeddedServer.h"
#include "server/EmbeddedServerInstall.h"
#include "server/RoutinesCommon.h"
#include "server/RoutinesNumbers.h"
#include "server/SecuritySchema.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kProcesses = 8;
constexpr int kEach = 100;

QString makeSite(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("site.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        db.open();
        Routines::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        SecuritySchema::createTables(db);
        Routines::exec(db, QStringLiteral("CREATE TABLE Counter (N INTEGER)"));
        Routines::exec(db, QStringLiteral("INSERT INTO Counter VALUES (0)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return file;
}

// Child: kEach numbers written as binary to the pipe.
void childRoutine(const QString& file, int fd)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        db.open();
        EmbeddedServer::prepareConnection(db);
        for (int i = 0; i < kEach; ++i) {
            const long long n = Routines::nextNumber(db, QStringLiteral("BK"), QStringLiteral("ABC"), QString()).toLongLong();
            (void)!write(fd, &n, sizeof n);
        }
        db.close();
    }
    _exit(0);
}

void childRaw(const QString& file, int fd)
{
    sqlite3* h = nullptr;
    sqlite3_open(file.toUtf8().constData(), &h);
    sqlite3_busy_timeout(h, 30000);
    sqlite3_stmt* upd = nullptr;
    sqlite3_prepare_v2(h, "UPDATE Counter SET N = N + 1 RETURNING N", -1, &upd, nullptr);
    for (int i = 0; i < kEach; ++i) {
        while (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY) {}
        long long n = 0;
        if (sqlite3_step(upd) == SQLITE_ROW) n = sqlite3_column_int64(upd, 0);
        sqlite3_reset(upd);
        while (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_BUSY) {}
        (void)!write(fd, &n, sizeof n);
    }
    sqlite3_finalize(upd);
    sqlite3_close(h);
    _exit(0);
}

void runRound(benchmark::State& state, void (*child)(const QString&, int))
{
    long long total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file = makeSite(dir);
        int fds[2];
        if (pipe(fds) != 0) state.SkipWithError("pipe");
        state.ResumeTiming();
        std::vector<pid_t> pids;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                child(file, fds[1]);
            }
            pids.push_back(pid);
        }
        close(fds[1]);
        std::set<long long> seen;
        long long n = 0;
        int count = 0;
        while (read(fds[0], &n, sizeof n) == sizeof n) {
            seen.insert(n);
            ++count;
        }
        close(fds[0]);
        for (pid_t pid : pids) waitpid(pid, nullptr, 0);
        state.PauseTiming();
        const int expected = kProcesses * kEach;
        if (count != expected || static_cast<int>(seen.size()) != expected || *seen.begin() != 1 ||
            *seen.rbegin() != expected)
            state.SkipWithError("numbers repeated or skipped");
        total += expected;
        state.ResumeTiming();
    }
    state.counters["numbers_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}

void BM_RawCounter8Processes(benchmark::State& state)
{
    runRound(state, childRaw);
}

void BM_GetNextNumber8Processes(benchmark::State& state)
{
    runRound(state, childRoutine);
}
}  // namespace

BENCHMARK(BM_RawCounter8Processes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GetNextNumber8Processes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    InstallEmbeddedServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
