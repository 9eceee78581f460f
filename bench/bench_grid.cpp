// Opening a 100,000-row table in the data-aware grid and painting its first screen,
// against a raw prepared statement reading the rows that screen needs (one fetch page)
// and against reading the whole table. The grid should cost a small multiple of the
// first page and far less than reading everything.
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/DbGrid.h"
#include "platform/SqlConnection.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 100000;
constexpr int PageSize = 100;
const QString Select = QStringLiteral("SELECT * FROM CFGBENCH ORDER BY CODE");

struct Db
{
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("bench.db"));
    SqlConnection conn;
    Db()
    {
        { QFile f(file); f.open(QIODevice::WriteOnly); }
        conn.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + file);
        conn.connect();
        QSqlDatabase db = conn.database();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE CFGBENCH (UNIQUEKEY varchar(22) PRIMARY KEY, CODE varchar(10), "
                              "DESCRIPT varchar(50), ACTIVE bit, AMOUNT int)"));
        q.exec(QStringLiteral("CREATE INDEX IX_CFGBENCH_CODE ON CFGBENCH (CODE)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO CFGBENCH VALUES (?, ?, ?, ?, ?)"));
        for (int i = 0; i < Rows; ++i) {
            q.addBindValue(QStringLiteral("K%1").arg(i, 21, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Description of row %1").arg(i));
            q.addBindValue(i % 2);
            q.addBindValue(i);
            q.exec();
        }
        db.commit();
    }
};

Db& db()
{
    static Db instance;
    return instance;
}

int readRows(int limit)
{
    QSqlQuery q(db().conn.database());
    q.setForwardOnly(true);
    q.prepare(Select);
    q.exec();
    int n = 0;
    while ((limit < 0 || n < limit) && q.next()) {
        for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

void BM_RawFirstPage(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(readRows(PageSize));
}

void BM_RawWholeTable(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(readRows(-1));
}

// The dataset alone: open (one page read) and the values of that page.
void BM_DataSetOpenFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        DataSet ds;
        ds.setConnection(&db().conn);
        ds.setSql(Select);
        ds.setPageSize(PageSize);
        ds.open();
        for (int r = 0; r < ds.rowCount(); ++r)
            for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(ds.value(r, c));
    }
}

void BM_GridOpenFirstScreen(benchmark::State& state)
{
    QImage canvas(800, 600, QImage::Format_ARGB32);
    for (auto _ : state) {
        DataSet ds;
        ds.setConnection(&db().conn);
        ds.setSql(Select);
        ds.setPageSize(PageSize);
        ds.open();
        DataSource src;
        src.setDataSet(&ds);
        DbGrid grid;
        grid.setColumns({DbGridColumn::text(QStringLiteral("CODE"), 10, QStringLiteral("Code")),
                         DbGridColumn::text(QStringLiteral("DESCRIPT"), 40, QStringLiteral("Description")),
                         DbGridColumn::checkBox(QStringLiteral("ACTIVE"), 5, QStringLiteral("Active")),
                         DbGridColumn::text(QStringLiteral("AMOUNT"), 8, QStringLiteral("Amount"))});
        grid.setDataSource(&src);
        grid.resize(800, 600);
        grid.render(&canvas);  // paints the first screen
        benchmark::DoNotOptimize(grid.model()->rowCount());
    }
}

BENCHMARK(BM_RawFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWholeTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOpenFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridOpenFirstScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    db();  // build the table outside the measurements
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
