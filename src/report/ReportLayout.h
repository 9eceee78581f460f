#pragma once
// Lays a BandedReport out in two passes.
//
// Pass one (the constructor) reads every record of the pipeline once, measures every text
// on a fixed reference of 1200 dots per inch, whatever the screen or printer, breaks the
// texts into lines, sizes the stretching bands and places every band on its page and
// column; after it the page count is known. Pass two (pageOps) turns one page into
// device-independent drawing operations, with the system variables ("Page n of m", the
// print date) filled in; ReportPainter draws them onto any paint device.
//
//   ReportLayout layout(report);
//   PdfReportTarget pdf(fileName);
//   if (!layout.print(pdf)) ... pdf.errorString()
#include "report/DrawOp.h"
#include "report/ReportModel.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <memory>
#include <vector>

class ReportTarget;

class ReportLayout
{
public:
    // The print date is taken now unless given.
    explicit ReportLayout(const BandedReport& report, const QDateTime& printTime = QDateTime());
    ~ReportLayout();
    ReportLayout(const ReportLayout&) = delete;
    ReportLayout& operator=(const ReportLayout&) = delete;

    const BandedReport& report() const { return m_report; }
    int pageCount() const { return int(m_pages.size()); }
    int recordCount() const { return m_recordCount; }
    QSizeF paperSize() const { return m_paper; }
    QDateTime printTime() const { return m_printTime; }

    // Pass two: the drawing operations of page index (0-based).
    PageOps pageOps(int index) const;

    // Sends pages first..last (0-based, inclusive; -1 = the last page) to the target.
    // False when the target failed (its errorString says why) or refused to go on.
    bool print(ReportTarget& target, int first = 0, int last = -1) const;

    // Where the bands landed (tests and the previewer's hit testing).
    struct PlacedBand
    {
        BandKind kind;
        int page;
        int column;  // -1 for bands across the page
        QRectF rect; // on the paper, millimetres
        int record;  // detail bands: the record's index; -1 otherwise
    };
    QList<PlacedBand> placedBands(int page) const;

    struct Page; // pass one's result for one page

private:
    const BandedReport& m_report;
    QDateTime m_printTime;
    QSizeF m_paper;
    int m_recordCount = 0;
    std::vector<std::unique_ptr<Page>> m_pages;
};
