// The ICE country-code list (the site's own table, the columns and data set class of its
// list window) in the data-aware grid, in the same run as its baselines:
//  - scrolled to its end (the scroll bar dragged to the bottom again and again, each step
//    laid out and painted, until nothing is left to fetch), against a bare QTableView
//    over QSqlQueryModel scrolled the same way and against reading every row with the
//    sqlite3 C API;
//  - opened on its first screen, against the bare Qt grid opened the same way.
// The figures that matter are the ratios printed at the end.
#include "bench_common.h"
#include "editors/CodeTableDescription.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSource.h"
#include "server/SiteSchema.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTextStream>

namespace {

constexpr int kSmall = 100000;
constexpr int kLarge = 1000000;
const QSize kWindow(800, 600);
const QString kTable = QStringLiteral("CFGINSCOUNTRYCODE");
const QString kOrder = QStringLiteral("COUNTRY");
const char* const kRawSelect = "SELECT * FROM CFGINSCOUNTRYCODE ORDER BY COUNTRY";

// A site database (the whole site schema) whose country-code table holds `rows` rows,
// stored in the list's order (the raw read's best case); one country in ten has its
// consulate contact filled in.
struct CountryCodes : bench::ScratchDatabase
{
    explicit CountryCodes(int rows) : ScratchDatabase(QStringLiteral("site.db"), {})
    {
        SiteSchema::migrate(path);
        const QByteArray fill =
            QStringLiteral(
                "BEGIN; WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                "INSERT INTO CFGINSCOUNTRYCODE (COUNTRY, COUNTRYCODE, Notification, FirstName, MiddleName, "
                "LastName, Street, City, State, Zipcode, Email, PhoneNumber, FaxNumber, UNIQUEKEY) "
                "SELECT printf('Country %07d', x), printf('C%07d', x), x % 2, "
                "CASE WHEN x % 10 = 0 THEN 'Maria' END, CASE WHEN x % 10 = 0 THEN 'L' END, "
                "CASE WHEN x % 10 = 0 THEN printf('Consul%d', x) END, "
                "CASE WHEN x % 10 = 0 THEN printf('%d Embassy Row', x) END, "
                "CASE WHEN x % 10 = 0 THEN 'Washington' END, CASE WHEN x % 10 = 0 THEN 'DC' END, "
                "CASE WHEN x % 10 = 0 THEN '20008' END, "
                "CASE WHEN x % 10 = 0 THEN printf('consul%d@example.org', x) END, "
                "CASE WHEN x % 10 = 0 THEN '202-555-0100' END, CASE WHEN x % 10 = 0 THEN '202-555-0101' END, "
                "printf('K%021d', x) FROM c; COMMIT;")
                .arg(rows)
                .toUtf8();
        sqlite3_exec(raw, fill.constData(), nullptr, nullptr, nullptr);
    }
};

CountryCodes& site(int rows)
{
    static std::map<int, std::unique_ptr<CountryCodes>> sites;
    auto& s = sites[rows];
    if (!s) s = std::make_unique<CountryCodes>(rows);
    return *s;
}

// Drags the scroll bar to the bottom again and again, letting the view fetch, lay out and
// paint after each drag, until its model has nothing left to fetch. Returns the drags.
int scrollToEnd(QTableView& view, benchmark::State& state)
{
    QScrollBar* bar = view.verticalScrollBar();
    QAbstractItemModel* model = view.model();
    QCoreApplication::processEvents();
    int drags = 0;
    int idle = 0;
    while (model->canFetchMore({})) {
        const int before = model->rowCount();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        ++drags;
        idle = model->rowCount() == before ? idle + 1 : 0;
        if (idle > 3) {
            state.SkipWithError("the view stopped fetching");
            break;
        }
    }
    QCoreApplication::processEvents();
    return drags;
}

void BM_RawFullRead(benchmark::State& state)
{
    CountryCodes& s = site(int(state.range(0)));
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s.raw, kRawSelect, -1, &st, nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            bench::readRawRow(st);
            ++rows;
        }
        sqlite3_finalize(st);
        if (rows != state.range(0)) state.SkipWithError("rows missing");
    }
}

// The data set alone reading every row (the grid's share is the rest of its time).
void BM_DataSetFetchAll(benchmark::State& state)
{
    CountryCodes& s = site(int(state.range(0)));
    for (auto _ : state) {
        TKvMSTable table;
        table.setConnection(s.conn.get());
        table.setTableName(kTable);
        table.setOrderFields(kOrder);
        table.open();
        table.fetchAll();
        if (table.rowCount() != state.range(0)) state.SkipWithError("rows missing");
    }
}

// The bare Qt grid: a plain QTableView over a QSqlQueryModel of the same rows.
struct BareGrid
{
    QSqlQueryModel model;
    QTableView view;
    explicit BareGrid(CountryCodes& s)
    {
        model.setQuery(QString::fromLatin1(kRawSelect), s.conn->database());
        view.setModel(&model);
        view.resize(kWindow);
        view.show();
    }
};

// The program's grid: the list window's columns over the list's data set class.
struct Grid
{
    TKvMSTable table;
    DataSource source;
    DbGrid view;
    explicit Grid(CountryCodes& s)
    {
        table.setConnection(s.conn.get());
        table.setTableName(kTable);
        table.setOrderFields(kOrder);
        table.open();
        source.setDataSet(&table);
        view.setColumns(CodeTableDescriptionOf(CodeTableMember::CountryCodes).columns);
        view.setDataSource(&source);
        view.resize(kWindow);
        view.show();
    }
};

template <class G> void scrollBenchmark(benchmark::State& state)
{
    CountryCodes& s = site(int(state.range(0)));
    int drags = 0;
    for (auto _ : state) {
        G grid(s);
        drags = scrollToEnd(grid.view, state);
        if (grid.view.model()->rowCount() != state.range(0)) state.SkipWithError("rows missing");
    }
    state.counters["drags"] = drags;
}

void BM_BareQtGridScrollToEnd(benchmark::State& state)
{
    scrollBenchmark<BareGrid>(state);
}
void BM_GridScrollToEnd(benchmark::State& state)
{
    scrollBenchmark<Grid>(state);
}

template <class G> void firstScreenBenchmark(benchmark::State& state)
{
    CountryCodes& s = site(int(state.range(0)));
    for (auto _ : state) {
        G grid(s);
        QCoreApplication::processEvents(); // lays out and paints the first screen
        benchmark::DoNotOptimize(grid.view.model()->rowCount());
    }
}

void BM_BareQtGridFirstScreen(benchmark::State& state)
{
    firstScreenBenchmark<BareGrid>(state);
}
void BM_GridFirstScreen(benchmark::State& state)
{
    firstScreenBenchmark<Grid>(state);
}

BENCHMARK(BM_RawFullRead)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetFetchAll)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQtGridScrollToEnd)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollToEnd)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQtGridFirstScreen)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFirstScreen)->Arg(kLarge)->Unit(benchmark::kMillisecond);

void printRatio(QTextStream& out, bench::RatioReporter& r, const QString& what, const std::string& measured,
                const std::string& baseline, const QString& goal)
{
    const double base = r.ns[baseline];
    if (base <= 0 || r.ns[measured] <= 0) return;
    out << QStringLiteral("ratio %1: %2 (goal %3)\n")
               .arg(what)
               .arg(r.ns[measured] / base, 0, 'f', 2)
               .arg(goal);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    QTextStream out(stdout);
    for (int rows : {kSmall, kLarge}) {
        const std::string n = "/" + std::to_string(rows);
        const QString label = QStringLiteral("%L1 rows").arg(rows);
        printRatio(out, reporter, QStringLiteral("grid / bare Qt grid, scroll to end, ") + label,
                   "BM_GridScrollToEnd" + n, "BM_BareQtGridScrollToEnd" + n, QStringLiteral("<= 1.0"));
        printRatio(out, reporter, QStringLiteral("grid scroll to end / raw full read, ") + label,
                   "BM_GridScrollToEnd" + n, "BM_RawFullRead" + n, QStringLiteral("<= 3.0"));
        printRatio(out, reporter, QStringLiteral("data set reading every row / raw full read, ") + label,
                   "BM_DataSetFetchAll" + n, "BM_RawFullRead" + n,
                   QStringLiteral("share of the grid's time"));
        printRatio(out, reporter, QStringLiteral("bare Qt grid scroll to end / raw full read, ") + label,
                   "BM_BareQtGridScrollToEnd" + n, "BM_RawFullRead" + n, QStringLiteral("baseline"));
    }
    const std::string large = "/" + std::to_string(kLarge);
    printRatio(out, reporter, QStringLiteral("grid / bare Qt grid, first screen"),
               "BM_GridFirstScreen" + large, "BM_BareQtGridFirstScreen" + large, QStringLiteral("<= 1.0"));
    return 0;
}
