#pragma once
// Where a laid-out report goes. A target receives the pages one by one as drawing
// operations; ReportPainter draws them onto a paint device.
//
//   PdfReportTarget      a PDF file through QPdfWriter
//   ImageReportTarget    one image per page, at a chosen resolution
//   CaptureReportTarget  keeps the operations of every page (tests, previews)
// The printer is a target of the widget line (it needs the print dialog).
#include "report/DrawOp.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <memory>

class QPainter;
class QPaintDevice;
class QPdfWriter;

class ReportTarget
{
public:
    virtual ~ReportTarget() = default;
    // False stops the print; errorString() then says why.
    virtual bool beginDocument(const PageSetup& page, int pageCount) = 0;
    virtual bool addPage(int index, const PageOps& ops) = 0;
    virtual bool endDocument() = 0;
    QString errorString() const { return m_error; }

protected:
    QString m_error;
};

// Draws a page's operations onto a painter whose device is a page of the paper: the
// device's logical resolution maps millimetres to its pixels.
namespace ReportPainter {
void drawPage(QPainter& painter, const PageOps& ops);
// A page as an image of the paper at dpi, white background.
QImage renderPage(const PageOps& ops, const QSizeF& paperMm, double dpi);
} // namespace ReportPainter

class PdfReportTarget : public ReportTarget
{
public:
    explicit PdfReportTarget(const QString& fileName, int resolution = 1200);
    ~PdfReportTarget() override;
    bool beginDocument(const PageSetup& page, int pageCount) override;
    bool addPage(int index, const PageOps& ops) override;
    bool endDocument() override;

private:
    QString m_fileName;
    int m_resolution;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    bool m_first = true;
};

class ImageReportTarget : public ReportTarget
{
public:
    explicit ImageReportTarget(double dpi = 96) : m_dpi(dpi) {}
    bool beginDocument(const PageSetup& page, int pageCount) override;
    bool addPage(int index, const PageOps& ops) override;
    bool endDocument() override { return true; }
    const QList<QImage>& images() const { return m_images; }

private:
    double m_dpi;
    QSizeF m_paper;
    QList<QImage> m_images;
};

class CaptureReportTarget : public ReportTarget
{
public:
    bool beginDocument(const PageSetup& page, int pageCount) override;
    bool addPage(int index, const PageOps& ops) override;
    bool endDocument() override;

    PageSetup page;
    int announcedPages = 0;
    QList<int> pageIndexes;
    QList<PageOps> pages;
    bool ended = false;
    // The texts of a page in drawing order.
    QStringList texts(int page) const;
};
