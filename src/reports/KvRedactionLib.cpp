/*
 * Implements interactive redaction over a report's rendered pages. TKvRedactor prints the layout
 * into TppMemBMPDevice, which renders each page to an image at PageDpi. The current image is shown
 * in a QLabel on the parent widget, and the redactor filters that label's mouse events to drag out
 * rectangles. Each rectangle becomes a TKvRedactionShape child of the parent, kept in a per-page
 * list and removed by a left click. On printing, RedactedPage renders the page again at the
 * requested resolution and paints that page's shapes onto it, scaled from PageDpi pixels.
 * PrintRange then sends each result to the target as a single image.
 */
#include "reports/KvRedactionLib.h"

#include "report/ReportLayout.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// The rubber band of a selection in progress: a dotted outline, nothing filled.
class SelectionOutline : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // NotDestination inverts the pixels under the outline, so the dotted rectangle stays
        // visible over both light and dark page content.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // Shrinking by one pixel keeps the right and bottom edges of the 1-pixel pen inside the
        // widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

TKvRedactionShape::TKvRedactionShape(QWidget* AOwner) : QWidget(AOwner)
{
    setToolTip(QStringLiteral("Click to remove rectangle"));
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
}

void TKvRedactionShape::setBackgroundColor(const QColor& c)
{
    m_background = c;
    update();
}

void TKvRedactionShape::setForegroundColor(const QColor& c)
{
    m_foreground = c;
    update();
}

void TKvRedactionShape::setPattern(Qt::BrushStyle p)
{
    m_pattern = p;
    update();
}

// Paints in two passes. A solid fill in the background colour first covers everything under r,
// then the pattern is drawn in the foreground colour. With the defaults this gives black diagonal
// hatching on white, with no page content showing through.
void TKvRedactionShape::paintOnto(QPainter& painter, const QRectF& r) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QBrush(m_background, Qt::SolidPattern));
    painter.drawRect(r);
    painter.setBrush(QBrush(m_foreground, m_pattern));
    painter.drawRect(r);
    painter.restore();
}

void TKvRedactionShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOnto(p, QRectF(rect()).adjusted(0, 0, -1, -1));
}

void TKvRedactionShape::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseUp(this, event->button());
}

// Only the paper size is kept; each page is rendered later against it.
bool TppMemBMPDevice::beginDocument(const PageSetup& page, int)
{
    m_paper = page.paperSize();
    return true;
}

bool TppMemBMPDevice::addPage(int, const PageOps& ops)
{
    // Pages are appended, so the list keeps growing until it is cleared. LoadPages clears it
    // through UnloadPages before printing into this device.
    m_pages->append(ReportPainter::renderPage(ops, m_paper, m_dpi));
    return true;
}

TKvRedactor::TKvRedactor(const ReportLayout* AReport, QWidget* AParent, QObject* owner)
    : QObject(owner), FReport(AReport)
{
    setParent(AParent);
}

// The shapes, the outline and the label all sit on FParent, so they are deleted here rather than
// left to the parent.
TKvRedactor::~TKvRedactor()
{
    ClearShapes();
    delete m_selection;
    delete m_image;
}

// Setting the same parent while widgets exist does nothing. Otherwise every shape is deleted, and
// a new preview label and selection outline are created on the new parent.
void TKvRedactor::setParent(QWidget* AParent)
{
    if (AParent == FParent && m_image) return;
    ClearShapes();
    delete m_selection;
    delete m_image;
    FParent = AParent;
    m_image = new QLabel(AParent);
    m_image->setObjectName(QStringLiteral("imgPreview"));
    m_image->move(0, 0);
    m_image->setCursor(Qt::CrossCursor);
    m_image->installEventFilter(this);
    m_selection = new SelectionOutline(AParent);
    m_selection->setObjectName(QStringLiteral("shpSelection"));
    m_selection->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selection->hide();
    // One empty list per loaded page keeps m_shapes[page] valid for the event filter.
    m_shapes = QList<QList<TKvRedactionShape*>>(FPageCount);
}

// Unloading first means rectangles drawn over the old layout's pages never carry over to the new
// one.
void TKvRedactor::setReport(const ReportLayout* AReport)
{
    UnloadPages();
    FReport = AReport;
}

void TKvRedactor::ClearShapes()
{
    for (QList<TKvRedactionShape*>& page : m_shapes) {
        qDeleteAll(page);
        page.clear();
    }
}

// Pages are rendered once here at PageDpi, and every rectangle's coordinates are pixels of these
// images.
void TKvRedactor::LoadPages()
{
    UnloadPages();
    if (!FReport) return;
    TppMemBMPDevice device(&m_pages, PageDpi);
    FReport->print(device);
    FPageCount = int(m_pages.size());
    m_shapes = QList<QList<TKvRedactionShape*>>(FPageCount);
    if (FPageCount > 0) setCurrentViewPage(0);
}

void TKvRedactor::UnloadPages()
{
    ClearShapes();
    m_shapes.clear();
    m_pages.clear();
    FPageCount = 0;
    FCurrentViewPage = 0;
    if (m_image) {
        // A white pixmap of the label's current size, or 1×1 when it has none, replaces the old
        // page image.
        QPixmap white(m_image->size().isEmpty() ? QSize(1, 1) : m_image->size());
        white.fill(Qt::white);
        m_image->setPixmap(white);
    }
}

// An out-of-range index is ignored, including any index when no pages are loaded.
void TKvRedactor::setCurrentViewPage(int Index)
{
    if (Index < 0 || Index >= FPageCount) return;
    FCurrentViewPage = Index;
    const QImage& page = m_pages.at(Index);
    m_image->setPixmap(QPixmap::fromImage(page));
    m_image->resize(page.size());
    // The parent takes the page's size, so the label, the drag clamping in eventFilter and the
    // shapes all share one coordinate space.
    if (FParent && FParent->size() != page.size()) FParent->resize(page.size());
    // Shapes of other pages are hidden, not deleted, so they come back when their page is shown
    // again.
    for (int p = 0; p < m_shapes.size(); ++p)
        for (TKvRedactionShape* shape : m_shapes.at(p))
            shape->setVisible(p == Index);
    if (OnPageChange) OnPageChange();
}

void TKvRedactor::FirstPage()
{
    setCurrentViewPage(0);
}

void TKvRedactor::PriorPage()
{
    setCurrentViewPage(std::max(0, FCurrentViewPage - 1));
}

void TKvRedactor::NextPage()
{
    // On the last page this stays put. With no pages, min(-1, 1) is -1, which setCurrentViewPage
    // rejects.
    setCurrentViewPage(std::min(FPageCount - 1, FCurrentViewPage + 1));
}

void TKvRedactor::LastPage()
{
    setCurrentViewPage(FPageCount - 1);
}

const QList<TKvRedactionShape*>& TKvRedactor::RedactionShapes(int page) const
{
    // A static empty list makes an out-of-range page still return a valid reference.
    static const QList<TKvRedactionShape*> none;
    return page >= 0 && page < m_shapes.size() ? m_shapes.at(page) : none;
}

bool TKvRedactor::eventFilter(QObject* watched, QEvent* event)
{
    // The filter acts only on the preview label, and only while pages are loaded.
    if (watched != m_image || FPageCount == 0) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        bButtonDown = true;
        X1 = e->position().toPoint().x();
        Y1 = e->position().toPoint().y();
        m_selection->setGeometry(X1, Y1, 0, 0);
        m_selection->show();
        m_selection->raise();
        return true;
    }
    case QEvent::MouseMove: {
        if (!bButtonDown) break;
        auto* e = static_cast<QMouseEvent*>(event);
        // The drag is clamped to the parent, which matches the page image, so a rectangle never
        // reaches past the page.
        const int x = std::clamp(e->position().toPoint().x(), 0, FParent->width());
        const int y = std::clamp(e->position().toPoint().y(), 0, FParent->height());
        m_selection->setGeometry(std::min(x, X1), std::min(y, Y1), std::abs(x - X1), std::abs(y - Y1));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!bButtonDown || e->button() != Qt::LeftButton) break;
        const int x = std::clamp(e->position().toPoint().x(), 0, FParent->width());
        const int y = std::clamp(e->position().toPoint().y(), 0, FParent->height());
        // A drag with zero width or height, such as a plain click, makes no shape.
        if (x != X1 && y != Y1) {
            auto* shape = new TKvRedactionShape(FParent);
            shape->setGeometry(std::min(x, X1), std::min(y, Y1), std::abs(x - X1), std::abs(y - Y1));
            // Clicking a shape later emits mouseUp, which reaches RemoveShape.
            connect(shape, &TKvRedactionShape::mouseUp, this, &TKvRedactor::RemoveShape);
            shape->show();
            m_shapes[FCurrentViewPage].append(shape);
        }
        bButtonDown = false;
        m_selection->hide();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TKvRedactor::RemoveShape(TKvRedactionShape* shape, Qt::MouseButton button)
{
    // Only a left-button release removes a shape.
    if (button != Qt::LeftButton) return;
    shape->hide();
    if (FParent) FParent->update();
    for (QList<TKvRedactionShape*>& page : m_shapes)
        page.removeAll(shape);
    // deleteLater is used because this runs from the shape's own mouseReleaseEvent through its
    // signal. Deleting the shape at once would destroy the object whose handler is still on the
    // stack.
    shape->deleteLater();
}

QImage TKvRedactor::RedactedPage(int index, double dpi) const
{
    // The range is checked against the layout, not the loaded images. A page with no loaded shapes
    // prints unredacted.
    if (!FReport || index < 0 || index >= FReport->pageCount()) return QImage();
    QImage image = ReportPainter::renderPage(FReport->pageOps(index), FReport->paperSize(), dpi);
    QPainter painter(&image);
    // Shapes are in PageDpi pixels. At PrintDpi the scale is 200 / 96, so a shape at x = 96 lands
    // at x = 200.
    const double scale = dpi / PageDpi;
    for (const TKvRedactionShape* shape : RedactionShapes(index)) {
        const QRect g = shape->geometry();
        shape->paintOnto(painter,
                         QRectF(g.x() * scale, g.y() * scale, g.width() * scale, g.height() * scale));
    }
    return image;
}

bool TKvRedactor::Print(ReportTarget& target)
{
    // With no pages loaded, the range is 0..-1, which PrintRange rejects with false.
    return PrintRange(0, FPageCount - 1, target);
}

bool TKvRedactor::PrintCurrentPage(ReportTarget& target)
{
    return PrintRange(FCurrentViewPage, FCurrentViewPage, target);
}

bool TKvRedactor::PrintRange(int AStartPage, int AEndPage, ReportTarget& target)
{
    if (!FReport) return false;
    AStartPage = std::max(0, AStartPage);
    // The range is clamped to the layout; an empty result returns false before the target is
    // touched.
    AEndPage = std::min(FReport->pageCount() - 1, AEndPage);
    if (AEndPage < AStartPage) return false;
    FPrintPageCount = AEndPage - AStartPage + 1;
    // The page setup is a copy, so renaming the document does not change the report.
    PageSetup setup = FReport->report().page;
    setup.documentName = QStringLiteral("Report");
    if (!target.beginDocument(setup, FPrintPageCount)) return false;
    bool ok = true;
    for (int i = AStartPage; i <= AEndPage && ok; ++i) {
        FCurrentPrintPage = i;
        // The page goes out as one opaque picture of the whole paper.
        DrawOp page;
        page.kind = DrawOp::Kind::Image;
        page.rect = QRectF(QPointF(0, 0), FReport->paperSize());
        page.image = RedactedPage(i, PrintDpi);
        ok = target.addPage(i, {page});
        // Progress counts in hundreds per page. For pages 2 to 4, the first page reports 100 of
        // 300. A false answer from OnPrintProgress stops the loop.
        const quint32 done = quint32(100 * (i - AStartPage + 1));
        if (ok && OnPrintProgress && !OnPrintProgress(done, quint32(100 * FPrintPageCount))) ok = false;
    }
    // endDocument runs even after a failed page, so the target always closes the document it
    // began.
    const bool ended = target.endDocument();
    return ok && ended;
}
