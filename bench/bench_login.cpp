// kvsp_Login against its raw baseline: one Argon2id verification
// (crypto_pwhash_str_verify) at the interactive cost the program uses
// (crypto_pwhash_OPSLIMIT_INTERACTIVE = 2 passes, MEMLIMIT_INTERACTIVE = 64 MiB).
// The sign-in is dominated by the hash; the ratio shows what the bookkeeping adds.
// An unknown user's answer must take as long as a known user's (no telling who exists):
// the first unknown-user attempt of a fresh process is timed against the first
// known-user attempt, and the steady unknown-user attempt against the known one.
#include "bench_common.h"
#include "platform/EmbeddedServer.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SecuritySchema.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>

namespace {
const QString kPassword = QStringLiteral("Bench1234");

struct Site
{
    QTemporaryDir dir;
    QSqlDatabase db;
    QString hash;
    Site()
    {
        InstallEmbeddedServer();
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dir.filePath(QStringLiteral("site.db")));
        db.open();
        Routines::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        EmbeddedServer::prepareConnection(db);
        SecuritySchema::createTables(db);
        hash = Passwords::hash(kPassword);
        Routines::exec(
            db,
            QStringLiteral("INSERT INTO USERS (UserName, PerNo, EncryptedPassword, PwdLastChanged, UNIQUEKEY)"
                           " VALUES ('BENCH', 'B1', ?, ?, ?)"),
            {hash, Routines::nowText(), Routines::newUniqueKey()});
    }
};

Site& site()
{
    static Site s;
    return s;
}

void BM_RawVerify(benchmark::State& state)
{
    const QByteArray h = site().hash.toLatin1();
    const QByteArray pw = kPassword.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()));
}

QList<ProcParam> loginParams(const QString& user)
{
    return {{QStringLiteral("UserName"), user, ParamDirection::Input, 15},
            {QStringLiteral("Password"), kPassword, ParamDirection::Input, 15},
            {QStringLiteral("PasswordExpired"), false, ParamDirection::InputOutput, 0},
            {QStringLiteral("ErrorMessage"), QString(), ParamDirection::InputOutput, 300},
            {QStringLiteral("PrimaryLogin"), true, ParamDirection::Input, 0},
            {QStringLiteral("ModuleName"), QStringLiteral("bench"), ParamDirection::Input, 128},
            {QStringLiteral("ModuleVersion"), QStringLiteral("1"), ParamDirection::Input, 128},
            {QStringLiteral("LoginSessionKey"), QString(), ParamDirection::InputOutput, 22}};
}

int callLogin(const QString& user)
{
    static const EmbeddedProcedure* login = EmbeddedServer::findProcedure(QStringLiteral("kvsp_Login"));
    auto p = loginParams(user);
    return (*login)(site().db, p);
}

void BM_KvspLogin(benchmark::State& state)
{
    for (auto _ : state)
        if (callLogin(QStringLiteral("BENCH")) != 1) state.SkipWithError("login refused");
}

void BM_KvspLoginUnknownUser(benchmark::State& state)
{
    for (auto _ : state)
        if (callLogin(QStringLiteral("NOBODY")) != 0) state.SkipWithError("unknown user signed in");
}

double msOfOneCall(const QString& user)
{
    QElapsedTimer t;
    t.start();
    callLogin(user);
    return t.nsecsElapsed() / 1e6;
}
} // namespace

BENCHMARK(BM_RawVerify)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KvspLogin)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KvspLoginUnknownUser)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first attempts of this process, before any benchmark has run: the site is open
    // (as the program's connection is by the time its login dialog shows).
    site();
    const double firstUnknown = msOfOneCall(QStringLiteral("NOBODY"));
    const double firstKnown = msOfOneCall(QStringLiteral("BENCH"));

    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    std::printf("\nfirst unknown-user attempt %.1f ms / first known-user attempt %.1f ms = %.2fx\n",
                firstUnknown, firstKnown, firstUnknown / firstKnown);
    auto ratio = [&](const char* a, const char* b) {
        if (reporter.ns.count(a) && reporter.ns.count(b) && reporter.ns[b] > 0)
            std::printf("%s / %s = %.2fx\n", a, b, reporter.ns[a] / reporter.ns[b]);
    };
    ratio("BM_KvspLogin/min_time:2.000", "BM_RawVerify/min_time:2.000");
    ratio("BM_KvspLoginUnknownUser/min_time:2.000", "BM_KvspLogin/min_time:2.000");
    return 0;
}
