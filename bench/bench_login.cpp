// kvsp_Login against its raw baseline: one Argon2id verification
// (crypto_pwhash_str_verify) at the interactive cost the program uses
// (crypto_pwhash_OPSLIMIT_INTERACTIVE = 2 passes, MEMLIMIT_INTERACTIVE = 64 MiB).
// The sign-in is dominated by the hash; the ratio shows what the bookkeeping adds.
#include "bench_common.h"
#include "platform/EmbeddedServer.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SecuritySchema.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>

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
        Routines::exec(db,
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

void BM_KvspLogin(benchmark::State& state)
{
    const EmbeddedProcedure* login = EmbeddedServer::findProcedure(QStringLiteral("kvsp_Login"));
    for (auto _ : state) {
        QList<ProcParam> p{{QStringLiteral("UserName"), QStringLiteral("BENCH"), ParamDirection::Input, 15},
                           {QStringLiteral("Password"), kPassword, ParamDirection::Input, 15},
                           {QStringLiteral("PasswordExpired"), false, ParamDirection::InputOutput, 0},
                           {QStringLiteral("ErrorMessage"), QString(), ParamDirection::InputOutput, 300},
                           {QStringLiteral("PrimaryLogin"), true, ParamDirection::Input, 0},
                           {QStringLiteral("ModuleName"), QStringLiteral("bench"), ParamDirection::Input, 128},
                           {QStringLiteral("ModuleVersion"), QStringLiteral("1"), ParamDirection::Input, 128},
                           {QStringLiteral("LoginSessionKey"), QString(), ParamDirection::InputOutput, 22}};
        if ((*login)(site().db, p) != 1) state.SkipWithError("login refused");
    }
}
}  // namespace

BENCHMARK(BM_RawVerify)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KvspLogin)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::runBenchmarks(argc, argv);
    return 0;
}
