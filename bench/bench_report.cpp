// The medication list of 10,000 medications laid out and written to a PDF file by the
// report engine, against a bare QPdfWriter and QPainter drawing the same text lines (the
// lines the engine produced, taken beforehand) on as many pages, in the same run. The
// figure that matters is the ratio printed at the end.
#include "bench_common.h"
#include "platform/DataSet.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportTarget.h"
#include "reportlayouts/MedListReport.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

namespace {

constexpr int kMedications = 10000;

struct Medications : bench::ScratchDatabase
{
    DataSet data;
    Medications()
        : ScratchDatabase(
              QStringLiteral("meds.db"),
              {QStringLiteral("CREATE TABLE CFGMEDICATION (MEDICATIONNAME VARCHAR(30), MEDICATIONNO "
                              "VARCHAR(15), UNIQUEKEY VARCHAR(22), COST FLOAT, MEDICATIONDESCR "
                              "VARCHAR(50), MEDICATIONPURPOSE VARCHAR(50))"),
               QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                              "%1) INSERT INTO CFGMEDICATION SELECT printf('MEDICATION %05d %dMG', x, "
                              "x % 500), printf('%05d', x), printf('K%021d', x), (x % 700) / 100.0, "
                              "CASE WHEN x % 7 = 0 THEN 'Extended release capsule taken whole' ELSE "
                              "'Tablet' END, CASE WHEN x % 5 = 0 THEN 'Pain, fever and inflammation' "
                              "ELSE 'Allergies' END FROM c")
                   .arg(kMedications)})
    {
        data.setConnection(conn.get());
        data.setSql(QStringLiteral("SELECT * FROM CFGMEDICATION ORDER BY MEDICATIONNAME, MEDICATIONNO"));
        data.open();
        data.fetchAll();
    }
};

Medications& medications()
{
    static Medications m;
    return m;
}

std::unique_ptr<BandedReport> report()
{
    MedListReport::Sources sources;
    sources.medications = &medications().data;
    sources.agencyName = [] { return QStringLiteral("Alder County Sheriff's Office"); };
    return MedListReport::build(sources);
}

void BM_ReportEngineToPdf(benchmark::State& state)
{
    const auto r = report();
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        ReportLayout layout(*r);
        PdfReportTarget pdf(dir.filePath(QStringLiteral("medlist.pdf")));
        layout.print(pdf);
        pages = layout.pageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportEngineToPdf)->Unit(benchmark::kMillisecond);

// Pass one alone (reading the records, measuring and breaking the texts, placing the
// bands) and pass two's drawing operations, without a device: the engine's own share.
void BM_ReportEngineLayoutOnly(benchmark::State& state)
{
    const auto r = report();
    for (auto _ : state) {
        ReportLayout layout(*r);
        qsizetype ops = 0;
        for (int p = 0; p < layout.pageCount(); ++p)
            ops += layout.pageOps(p).size();
        benchmark::DoNotOptimize(ops);
    }
}
BENCHMARK(BM_ReportEngineLayoutOnly)->Unit(benchmark::kMillisecond);

// The text lines of the engine's pages, with their fonts and places.
struct Line
{
    QPointF at; // millimetres
    QFont font;
    QString text;
};
QList<QList<Line>> engineLines()
{
    const auto r = report();
    ReportLayout layout(*r);
    CaptureReportTarget capture;
    layout.print(capture);
    QList<QList<Line>> pages;
    for (const PageOps& ops : capture.pages) {
        QList<Line> lines;
        for (const DrawOp& op : ops)
            if (op.kind == DrawOp::Kind::Text)
                lines << Line{op.rect.topLeft(), ReportFonts::font(op.font), op.text};
        pages << lines;
    }
    return pages;
}

void BM_BareQPdfWriter(benchmark::State& state)
{
    const QList<QList<Line>> pages = engineLines();
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::Legal));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const double scale = 1200 / 25.4;
        for (int p = 0; p < pages.size(); ++p) {
            if (p > 0) writer.newPage();
            for (const Line& line : pages.at(p)) {
                painter.setFont(line.font);
                painter.drawText(QPointF(line.at.x() * scale, line.at.y() * scale + 100), line.text);
            }
        }
        painter.end();
    }
    state.counters["pages"] = double(pages.size());
}
BENCHMARK(BM_BareQPdfWriter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    const double engine = reporter.ns["BM_ReportEngineToPdf"], bare = reporter.ns["BM_BareQPdfWriter"];
    if (engine > 0 && bare > 0)
        QTextStream(stdout)
            << QStringLiteral("\nmedication list of %1 to PDF: engine / bare QPdfWriter = %2x (goal: 3x)\n")
                   .arg(kMedications)
                   .arg(engine / bare, 0, 'f', 2);
    return 0;
}
