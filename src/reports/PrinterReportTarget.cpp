/*
 * Sends report pages to a QPrinter through one QPainter that lives from beginDocument to
 * endDocument. addPage starts a new sheet before every page but the first and draws the page's
 * operations on it. The printer is either borrowed or owned; the owned one is declared first, so
 * it is destroyed after the painter.
 */
#include "reports/PrinterReportTarget.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

PrinterReportTarget::PrinterReportTarget(QPrinter* printer) : m_printer(printer)
{
}

PrinterReportTarget::PrinterReportTarget(std::unique_ptr<QPrinter> printer)
    : m_ownedPrinter(std::move(printer)), m_printer(m_ownedPrinter.get())
{
}

PrinterReportTarget::~PrinterReportTarget()
{
    // A painter that is still active means endDocument was never reached, so the job is aborted
    // instead of being left open.
    if (m_painter && m_painter->isActive()) m_printer->abort();
}

bool PrinterReportTarget::PrinterInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool PrinterReportTarget::beginDocument(const PageSetup& page, int)
{
    // Full-page mode with zero margins puts the report's origin at the paper's corner.
    m_printer->setFullPage(true);
    m_printer->setDocName(page.documentName);
    m_printer->setPageLayout(
        QPageLayout(page.pageSize, page.orientation, QMarginsF(), QPageLayout::Millimeter));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer)) {
        m_error = QStringLiteral("The printer \"%1\" cannot be used.").arg(m_printer->printerName());
        // Dropping the painter makes the later addPage and endDocument calls return false.
        m_painter.reset();
        return false;
    }
    m_first = true;
    return true;
}

bool PrinterReportTarget::addPage(int, const PageOps& ops)
{
    if (!m_painter) return false;
    if (!m_first && !m_printer->newPage()) {
        m_error = QStringLiteral("The printer \"%1\" refused a new page.").arg(m_printer->printerName());
        return false;
    }
    m_first = false;
    ReportPainter::drawPage(*m_painter, ops);
    return true;
}

bool PrinterReportTarget::endDocument()
{
    if (!m_painter) return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    return ok;
}
