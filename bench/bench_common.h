#pragma once
// What the benchmark programs share: running the registered benchmarks, keeping the
// per-iteration times for the ratios printed afterwards, and a temporary SQLite file
// made by a few statements, open both to the raw library and through the platform
// connection.
#include "platform/SqlConnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace bench {

// Keeps the per-iteration times (ns by benchmark name) so that main() can print ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks the command line selects, shown by reporter (null: the console).
inline void runBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr)
{
    benchmark::Initialize(&argc, argv);
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Reads the current row of a raw statement the way a caller of the library would: every
// column as its type, text made a QString as any display of it needs. The raw baseline of
// the benchmarks that read rows.
inline void readRawRow(sqlite3_stmt* st)
{
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(st, i));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(st, i));
            break;
        case SQLITE_TEXT: {
            const auto* t = sqlite3_column_text(st, i);
            QString s = QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, i));
            benchmark::DoNotOptimize(s);
            break;
        }
        default:
            break;
        }
    }
}

// Creates the SQLite file at path by running the statements on a connection of its own,
// closed again before returning.
inline void createDatabase(const QString& path, const QStringList& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-setup"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        for (const QString& statement : statements)
            q.exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-setup"));
}

// A temporary SQLite file made by the statements, open to the raw library (raw) and
// through the platform connection (conn).
struct ScratchDatabase
{
    QTemporaryDir dir;
    QString path;
    sqlite3* raw = nullptr;
    std::unique_ptr<SqlConnection> conn;

    ScratchDatabase(const QString& fileName, const QStringList& statements)
    {
        path = dir.filePath(fileName);
        createDatabase(path, statements);
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        conn = std::make_unique<SqlConnection>();
        conn->setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + path);
        conn->connect();
    }
    ~ScratchDatabase() { sqlite3_close(raw); }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
};

} // namespace bench
