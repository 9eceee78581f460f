// One record lock taken and released (edit and cancel of a locking query) against a
// bare INSERT and DELETE in one transaction on the same file.
#include "foundation/KvMSAccess.h"
#include "platform/SqlConnection.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    sqlite3* raw = nullptr;
    std::unique_ptr<SqlConnection> conn;
    std::unique_ptr<TKvMSQuery> query;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("lock.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30))"));
            q.exec(QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k1', 'Adams')"));
            q.exec(QStringLiteral("CREATE TABLE SCRATCH (NAME VARCHAR(300) PRIMARY KEY, A VARCHAR(30), B VARCHAR(30), "
                                  "C VARCHAR(30), D VARCHAR(30), E VARCHAR(30), F VARCHAR(30), G DATETIME)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        conn = std::make_unique<SqlConnection>();
        conn->setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + path);
        conn->connect();
        query = std::make_unique<TKvMSQuery>();
        query->setConnection(conn.get());
        query->setSql(QStringLiteral("SELECT * FROM CFGJUDGE"));
        query->open();
    }
    ~Fixture()
    {
        query.reset();
        conn.reset();
        sqlite3_close(raw);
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
    sqlite3_prepare_v2(f.raw, "INSERT INTO SCRATCH VALUES (?, 'a', 'b', 'c', 'd', 'e', 'f', '2024-01-01T00:00:00')", -1, &ins, nullptr);
    sqlite3_prepare_v2(f.raw, "DELETE FROM SCRATCH WHERE NAME = ?", -1, &del, nullptr);
    for (auto _ : state) {
        sqlite3_exec(f.raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(ins, 1, "[tempdb].[dbo].[##LOCK-lock.CFGJUDGE.k1]", -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        sqlite3_bind_text(del, 1, "[tempdb].[dbo].[##LOCK-lock.CFGJUDGE.k1]", -1, SQLITE_STATIC);
        sqlite3_step(del);
        sqlite3_reset(del);
        sqlite3_exec(f.raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(del);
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

}  // namespace

BENCHMARK(BM_RawInsertDelete)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockEditCancel)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
