/*
 * Builds a one-page banded report that shows a label printer type. The page takes the type's paper
 * size, orientation, margins and columns, and each detail row draws one label outline with its
 * number from the numbers dataset. columnPositions and joinPositions convert between the stored
 * comma-separated text and column lefts in inches, and build reads that text back through
 * columnPositions. Inch values are multiplied by kMmPerInch wherever they go into the report
 * model.
 */
#include "reportlayouts/LabelSampleReport.h"

#include <QStringList>

namespace LabelSampleReport {

namespace {
constexpr double kMmPerInch = 25.4;
}

QList<double> columnPositions(const QString& text, int columnCount)
{
    const QStringList parts = text.split(QLatin1Char(','));
    QList<double> positions;
    for (int i = 0; i < columnCount; ++i) {
        bool ok = false;
        const double value = i < parts.size() ? parts.at(i).trimmed().toDouble(&ok) : 0;
        positions << (ok ? value : 0);
    }
    return positions;
}

QString joinPositions(const QList<double>& positions)
{
    QStringList parts;
    for (double p : positions)
        parts << QString::number(p, 'f', 2);
    return parts.join(QLatin1Char(','));
}

std::unique_ptr<BandedReport> build(const TLabelConfiguration& config, DataSet* numbers)
{
    auto report = std::make_unique<BandedReport>();
    BandedReport& r = *report;
    r.name = QStringLiteral("ppLabelConfigReport");
    r.pipeline = numbers;
    r.maxPages = 1;
    PageSetup& page = r.page;
    // Paper under half an inch in either direction is raised to 0.5, so the page size is never
    // zero or negative.
    const QSizeF paper(std::max(0.5, config.PWidth), std::max(0.5, config.PHeight));
    page.pageSize = QPageSize(paper, QPageSize::Inch, QString(), QPageSize::ExactMatch);
    page.orientation = config.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    page.margins = QMarginsF(config.MLeft * kMmPerInch, config.MTop * kMmPerInch, config.MRight * kMmPerInch,
                             config.MBottom * kMmPerInch);
    // An out-of-range ColumnCount is clamped, so 0 gives 1 and 6 gives 4. Column positions are
    // read only for two or more columns.
    page.columns = std::clamp(int(config.ColumnCount), 1, 4);
    page.columnWidth = page.paperSize().width();
    if (page.columns > 1)
        for (double left : columnPositions(config.ColumnPositions, page.columns))
            page.columnPositions << left * kMmPerInch;

    ReportBand& detail = r.band(BandKind::Detail);
    const double width = config.CfgDetailWidth * kMmPerInch, height = config.CfgDetailHeight * kMmPerInch;
    // The band is the label height plus the row spacing, with negative spacing read as none. For
    // example, a 1.0 in label with 0.125 in spacing gives 25.4 + 3.175 = 28.575 mm.
    detail.height = height + std::max(0.0, config.RowSpacing) * kMmPerInch;
    detail.add(ReportItem::box({0, 0, width, height}, 0.75)).name = QStringLiteral("ppBoxShape");
    detail.add(ReportItem::dbText(QStringLiteral("Number"), {1.27, 1.27, 0, 0},
                                  ReportFont{QStringLiteral("Tahoma"), 10}));
    return report;
}

} // namespace LabelSampleReport
