// CreateUniqueKey against the GUID it is made from: QUuid::createUuid() alone.
// The ratio (key / bare GUID) is printed after the runs.
#include "bench_common.h"
#include "foundation/KvUniqueID.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QUuid>

namespace {

void BM_QUuidCreateUuid(benchmark::State& state)
{
    for (auto _ : state) {
        QUuid g = QUuid::createUuid();
        benchmark::DoNotOptimize(g);
    }
}

void BM_CreateUniqueKey(benchmark::State& state)
{
    for (auto _ : state) {
        QString k = CreateUniqueKey();
        benchmark::DoNotOptimize(k);
    }
}

// The specified path, through the registry text form: for comparison only.
void BM_KeyViaGuidText(benchmark::State& state)
{
    for (auto _ : state) {
        QString k = HexToKey(HexDigitsOf(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()));
        benchmark::DoNotOptimize(k);
    }
}

} // namespace

BENCHMARK(BM_QUuidCreateUuid);
BENCHMARK(BM_CreateUniqueKey);
BENCHMARK(BM_KeyViaGuidText);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    const double guid = reporter.ns["BM_QUuidCreateUuid"];
    if (guid > 0) {
        QTextStream out(stdout);
        out << QStringLiteral("ratio CreateUniqueKey / QUuid::createUuid: %1\n")
                   .arg(reporter.ns["BM_CreateUniqueKey"] / guid, 0, 'f', 2);
        out << QStringLiteral("ratio key via registry text / QUuid::createUuid: %1\n")
                   .arg(reporter.ns["BM_KeyViaGuidText"] / guid, 0, 'f', 2);
    }
    return 0;
}
