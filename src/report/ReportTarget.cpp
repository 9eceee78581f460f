/*
 * Turns a page's millimetre drawing operations into painter calls scaled by the device's logical
 * resolution, and implements the three targets. A print calls beginDocument, then addPage once per
 * page, then endDocument. The PDF target creates its writer and painter in beginDocument, starts a
 * new PDF page before every page except the first, and frees both in endDocument. The image target
 * renders each page to its own white image, and the capture target only records what it receives.
 */
#include "report/ReportTarget.h"

#include "report/ReportFonts.h"

#include <QFileInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <optional>

namespace ReportPainter {

void drawPage(QPainter& painter, const PageOps& ops)
{
    const QPaintDevice* device = painter.device();
    // Each scale factor is device dots per millimetre; at 1200 dpi, 1 mm is about 47.24 dots.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    auto px = [&](const QRectF& r) {
        return QRectF(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ReportFont currentFont;
    bool haveFont = false;
    std::optional<QFontMetricsF> metrics;
    for (const DrawOp& op : ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text: {
            // The font and metrics are rebuilt only when the font changes. The metrics are
            // measured against the device, so advance and ascent come out in device pixels.
            if (!haveFont || !(op.font == currentFont)) {
                painter.setFont(ReportFonts::font(op.font));
                metrics.emplace(painter.font(), device);
                currentFont = op.font;
                haveFont = true;
            }
            // A previous Line or Box op may have left a coloured or wide pen, so the pen is reset
            // only when it differs from a thin solid pen of this colour.
            if (painter.pen().color() != op.pen || painter.pen().style() != Qt::SolidLine ||
                painter.pen().widthF() > 1)
                painter.setPen(op.pen);
            // One line from its baseline: the line breaks were made on the reference; only
            // the horizontal alignment is measured here, on the device.
            const QRectF r = px(op.rect);
            double x = r.left();
            // The offset is room = width − advance. For a 100 px rect and 40 px of text, right
            // alignment adds 60 and centring adds 30. Text wider than the rect makes room negative
            // and shifts it left.
            if (op.alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
                const double room = r.width() - metrics->horizontalAdvance(op.text);
                x += (op.alignment & Qt::AlignRight) ? room : room / 2;
            }
            // Drawing at top plus ascent puts the glyph tops at the rect's top edge.
            painter.drawText(QPointF(x, r.top() + metrics->ascent()), op.text);
            break;
        }
        case DrawOp::Kind::Line:
            // A flat cap ends the stroke exactly at the end points instead of extending it by half
            // the pen width.
            painter.setPen(QPen(op.pen, op.penWidth * sx, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(
                QLineF(op.line.x1() * sx, op.line.y1() * sy, op.line.x2() * sx, op.line.y2() * sy));
            break;
        case DrawOp::Kind::Box:
            // A width of 0 means no outline, and a fully transparent colour means no fill.
            painter.setPen(op.penWidth > 0 ? QPen(op.pen, op.penWidth * sx) : QPen(Qt::NoPen));
            painter.setBrush(op.brush.alpha() > 0 ? QBrush(op.brush) : QBrush(Qt::NoBrush));
            painter.drawRect(px(op.rect));
            // The brush is cleared so later boxes are not filled by accident.
            painter.setBrush(Qt::NoBrush);
            break;
        case DrawOp::Kind::Image:
            painter.drawImage(px(op.rect), op.image);
            break;
        }
    }
    painter.restore();
}

QImage renderPage(const PageOps& ops, const QSizeF& paperMm, double dpi)
{
    // The image is sized in pixels from the paper; Letter at 96 dpi gives 816 × 1056.
    const QSize size(qRound(paperMm.width() * dpi / 25.4), qRound(paperMm.height() * dpi / 25.4));
    QImage image(size, QImage::Format_RGB32);
    // 96 dpi is 3780 dots per metre, so drawPage reads a logical dpi of about 96 back from the
    // image.
    const int dotsPerMetre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // The image is filled first because a new QImage's pixels are uninitialised.
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(painter, ops);
    return image;
}

} // namespace ReportPainter

PdfReportTarget::PdfReportTarget(const QString& fileName, int resolution)
    : m_fileName(fileName), m_resolution(resolution)
{
}

PdfReportTarget::~PdfReportTarget()
{
    // Ending the painter here closes the file if endDocument was never reached.
    if (m_painter && m_painter->isActive()) m_painter->end();
}

bool PdfReportTarget::beginDocument(const PageSetup& page, int)
{
    m_writer = std::make_unique<QPdfWriter>(m_fileName);
    m_writer->setResolution(m_resolution);
    m_writer->setTitle(page.documentName);
    m_writer->setCreator(QStringLiteral("Jail Configuration Module"));
    // Zero margins make the painter cover the whole paper, matching operations measured from the
    // paper's edge.
    m_writer->setPageLayout(
        QPageLayout(page.pageSize, page.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        m_error =
            QStringLiteral("Cannot write the file \"%1\".").arg(QFileInfo(m_fileName).absoluteFilePath());
        // Dropping the painter makes the later addPage and endDocument calls return false.
        m_painter.reset();
        return false;
    }
    m_first = true;
    return true;
}

bool PdfReportTarget::addPage(int, const PageOps& ops)
{
    if (!m_painter) return false;
    // The writer already holds a first page, so a new page is started only from the second page
    // on.
    if (!m_first) m_writer->newPage();
    m_first = false;
    ReportPainter::drawPage(*m_painter, ops);
    return true;
}

bool PdfReportTarget::endDocument()
{
    if (!m_painter) return false;
    const bool ok = m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (!ok) m_error = QStringLiteral("Cannot write the file \"%1\".").arg(m_fileName);
    return ok;
}

bool ImageReportTarget::beginDocument(const PageSetup& page, int)
{
    m_paper = page.paperSize();
    // Earlier images are cleared so a reused target holds only this document's pages.
    m_images.clear();
    return true;
}

bool ImageReportTarget::addPage(int, const PageOps& ops)
{
    m_images << ReportPainter::renderPage(ops, m_paper, m_dpi);
    return true;
}

bool CaptureReportTarget::beginDocument(const PageSetup& setup, int pageCount)
{
    page = setup;
    announcedPages = pageCount;
    pages.clear();
    pageIndexes.clear();
    ended = false;
    return true;
}

bool CaptureReportTarget::addPage(int index, const PageOps& ops)
{
    pageIndexes << index;
    pages << ops;
    return true;
}

bool CaptureReportTarget::endDocument()
{
    ended = true;
    return true;
}

QStringList CaptureReportTarget::texts(int index) const
{
    QStringList out;
    // An index outside the captured pages gives an empty list.
    if (index < 0 || index >= pages.size()) return out;
    for (const DrawOp& op : pages.at(index))
        if (op.kind == DrawOp::Kind::Text) out << op.text;
    return out;
}
