// CreateUniqueKey against the GUID it is made from: QUuid::createUuid() alone.
// The ratio (key / bare GUID) is printed after the runs.
#include "foundation/KvUniqueID.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <map>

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

// Keeps the per-iteration times so that main() can print the ratios.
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

}  // namespace

BENCHMARK(BM_QUuidCreateUuid);
BENCHMARK(BM_CreateUniqueKey);
BENCHMARK(BM_KeyViaGuidText);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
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
