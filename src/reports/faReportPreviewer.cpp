/*
 * Provides the report preview frame. TppViewer renders one page of a ReportLayout at a zoom into a
 * scroll area. TfraReportPreviewer wraps it with actions, page and zoom fields, a redaction mode
 * and printing. The frame owns the layout built from the BandedReport it is given, and the viewer
 * and TKvRedactor both point at it, so Regenerate detaches both before freeing it. A stacked
 * widget switches between the viewer and the redaction area. In redaction mode, navigation moves
 * both so their pages stay in step, and printing goes through the redactor so rectangles are
 * burned into page images.
 */
#include "reports/faReportPreviewer.h"

#include "platform/MessageService.h"
#include "report/ReportTarget.h"
#include "reports/KvRedactionLib.h"
#include "reports/PrinterReportTarget.h"

#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------
// TppViewer

TppViewer::TppViewer(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer"));
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    m_pageLabel = new QLabel;
    m_pageLabel->setObjectName(QStringLiteral("ppViewerPage"));
    // DeadSpace is a border around the page; CalculatedZoom subtracts it from each side before
    // fitting.
    m_pageLabel->setContentsMargins(DeadSpace, DeadSpace, DeadSpace, DeadSpace);
    setWidget(m_pageLabel);
    // The label keeps its own size, so a page larger than the viewport scrolls instead of being
    // squeezed.
    setWidgetResizable(false);
}

void TppViewer::setLayout(const ReportLayout* layout)
{
    m_layout = layout;
    m_page = 0;
    render();
    emit PageChange();
}

void TppViewer::GotoPage(int pageNo)
{
    // pageNo is 1-based and is clamped before conversion. On a 5-page layout, 0 shows page 1 and
    // 99 shows page 5. A page already rendered is not rendered again.
    const int page = std::clamp(pageNo, 1, std::max(1, PageCount())) - 1;
    if (page == m_page && !m_shown.isNull()) return;
    m_page = page;
    render();
    emit PageChange();
}

void TppViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    render();
    emit PageChange();
}

void TppViewer::setZoomPercentage(int percent)
{
    m_zoomSetting = ZoomSetting::Percentage;
    m_percent = std::clamp(percent, 10, 999);
    render();
    emit PageChange();
}

// The fitted zoom compares the page's size in screen pixels with the viewport. A 215.9 mm page at
// 96 dpi is 816 px, so with 900 usable pixels Page Width gives int(1.103 × 100) = 110. Whole Page
// takes the smaller of width and height fit. Both floor at 50 px and 10 %.
int TppViewer::CalculatedZoom() const
{
    if (!m_layout || m_zoomSetting == ZoomSetting::Percentage) return m_percent;
    const QSizeF paper = m_layout->paperSize();
    const double dpi = logicalDpiX();
    const double pageWidth = paper.width() * dpi / 25.4, pageHeight = paper.height() * dpi / 25.4;
    const double width = std::max(50, viewport()->width() - 2 * DeadSpace);
    const double height = std::max(50, viewport()->height() - 2 * DeadSpace);
    double zoom = width / pageWidth;
    if (m_zoomSetting == ZoomSetting::WholePage) zoom = std::min(zoom, height / pageHeight);
    return std::max(10, int(zoom * 100));
}

QString TppViewer::Status() const
{
    return PageCount() ? QStringLiteral("Page %1 of %2").arg(AbsolutePageNo()).arg(PageCount()) : QString();
}

void TppViewer::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Only fitted zooms depend on the viewport, so a fixed percentage is not re-rendered on
    // resize.
    if (m_zoomSetting != ZoomSetting::Percentage) render();
}

void TppViewer::render()
{
    if (!m_layout || m_layout->pageCount() == 0) {
        m_shown = QImage();
        m_pageLabel->clear();
        m_pageLabel->adjustSize();
        return;
    }
    // The render resolution is the screen's dpi scaled by the zoom. For example, 96 dpi at 150 %
    // renders at 144 dpi.
    const double dpi = logicalDpiX() * CalculatedZoom() / 100.0;
    m_shown = ReportPainter::renderPage(m_layout->pageOps(m_page), m_layout->paperSize(), dpi);
    m_pageLabel->setPixmap(QPixmap::fromImage(m_shown));
    m_pageLabel->adjustSize();
}

// ---------------------------------------------------------------------------------------
// TfraReportPreviewer

namespace {

QAction* newAction(QWidget* owner, const char* name, const QString& caption, const QString& hint,
                   const QKeySequence& shortcut = {})
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    // Shortcuts fire only while focus is inside the frame, so two previewers in one window do not
    // clash.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

// Strips "%" and reads the rest. "150 %" gives 150, while an empty or non-numeric text gives
// fallback.
int numberIn(const QString& text, int fallback)
{
    bool ok = false;
    const int n = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

} // namespace

TfraReportPreviewer::TfraReportPreviewer(QWidget* AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("fraReportPreviewer"));
    // Both hooks can be replaced. The defaults ask the system for printers and show the print
    // dialog.
    printerInstalled = [] { return PrinterReportTarget::PrinterInstalled(); };
    choosePrintJob = [this](int pageCount) { return DialogPrintJob(pageCount); };

    actPrint = newAction(this, "actPrint", QStringLiteral("Print"), QStringLiteral("Print Report"),
                         QKeySequence(Qt::CTRL | Qt::Key_P));
    actZoomWhole =
        newAction(this, "actZoomWhole", QStringLiteral("Whole Page"), QStringLiteral("Whole Page"));
    actZoomWidth =
        newAction(this, "actZoomWidth", QStringLiteral("Page Width"), QStringLiteral("Page Width"));
    actZoom100Percent = newAction(this, "actZoom100Percent", QStringLiteral("100%"), QStringLiteral("100%"));
    actFirstPage = newAction(this, "actFirstPage", QStringLiteral("First Page"), QStringLiteral("First Page"),
                             QKeySequence(Qt::CTRL | Qt::Key_Home));
    actPriorPage = newAction(this, "actPriorPage", QStringLiteral("Prior Page"), QStringLiteral("Prior Page"),
                             QKeySequence(Qt::Key_PageUp));
    actNextPage = newAction(this, "actNextPage", QStringLiteral("Next Page"), QStringLiteral("Next Page"),
                            QKeySequence(Qt::Key_PageDown));
    actLastPage = newAction(this, "actLastPage", QStringLiteral("Last Page"), QStringLiteral("Last Page"),
                            QKeySequence(Qt::CTRL | Qt::Key_End));
    actCancel = newAction(this, "actCancel", QStringLiteral("Cancel"),
                          QStringLiteral("Cancel Report Creation"), QKeySequence(Qt::CTRL | Qt::Key_C));
    actRedact = newAction(this, "actRedact", QStringLiteral("Redact"),
                          QStringLiteral("Toggle Redaction Mode"), QKeySequence(Qt::CTRL | Qt::Key_R));
    actClose = newAction(this, "actClose", QStringLiteral("Close"), QStringLiteral("Close"),
                         QKeySequence(Qt::Key_Escape));
    // The zoom presets are exclusive, so checking one unchecks the others.
    auto* zoomGroup = new QActionGroup(this);
    for (QAction* a : {actZoomWhole, actZoomWidth, actZoom100Percent}) {
        a->setCheckable(true);
        zoomGroup->addAction(a);
    }
    actRedact->setCheckable(true);
    // The engine lays a report out at once; there is nothing to cancel while it shows.
    actCancel->setEnabled(false);

    edtZoom = new QLineEdit(this);
    edtZoom->setObjectName(QStringLiteral("edtZoom"));
    edtZoom->setToolTip(QStringLiteral("Zoom Percentage"));
    // Up to three digits, optionally followed by " %". "150 %" is accepted; "1500" is not.
    edtZoom->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}( %)?")), edtZoom));
    edtZoom->setFixedWidth(edtZoom->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")) + 12);
    edtPage = new QLineEdit(this);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setToolTip(QStringLiteral("Page Number"));
    edtPage->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), edtPage));
    edtPage->setFixedWidth(edtPage->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);

    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar->addAction(actPrint);
    Toolbar->addSeparator();
    Toolbar->addActions({actZoomWhole, actZoomWidth, actZoom100Percent});
    Toolbar->addWidget(edtZoom);
    Toolbar->addSeparator();
    Toolbar->addActions({actFirstPage, actPriorPage});
    Toolbar->addWidget(edtPage);
    Toolbar->addActions({actNextPage, actLastPage});
    Toolbar->addSeparator();
    Toolbar->addAction(actCancel);
    Toolbar->addAction(actRedact);
    Toolbar->addAction(actClose);

    m_stack = new QStackedWidget(this);
    ppViewer = new TppViewer(m_stack);
    ppViewer->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollBox1 = new QScrollArea(m_stack);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    pnlRedactionArea = new QWidget;
    pnlRedactionArea->setObjectName(QStringLiteral("pnlRedactionArea"));
    ScrollBox1->setWidget(pnlRedactionArea);
    ScrollBox1->setWidgetResizable(false);
    m_stack->addWidget(ppViewer);
    m_stack->addWidget(ScrollBox1);

    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    lblProgress = new QLabel(QStringLiteral("Printing..."), pnlProgress);
    ProgressBar = new QProgressBar(pnlProgress);
    auto* progressLayout = new QHBoxLayout(pnlProgress);
    progressLayout->addWidget(lblProgress);
    progressLayout->addWidget(ProgressBar, 1);
    pnlProgress->hide();

    pnlStatusBar = new QLabel(this);
    pnlStatusBar->setObjectName(QStringLiteral("pnlStatusBar"));
    pnlStatusBar->setContentsMargins(4, 2, 4, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar);
    layout->addWidget(m_stack, 1);
    layout->addWidget(pnlProgress);
    layout->addWidget(pnlStatusBar);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addAction(QStringLiteral("Prior page"), QKeySequence(Qt::Key_PageUp), actPriorPage,
                         &QAction::trigger);
    PopupMenu->addAction(QStringLiteral("Next page"), QKeySequence(Qt::Key_PageDown), actNextPage,
                         &QAction::trigger);
    connect(ppViewer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(ppViewer->mapToGlobal(at)); });

    // The redactor starts without a report; its preview label and shapes live on pnlRedactionArea.
    m_redactor = std::make_unique<TKvRedactor>(nullptr, pnlRedactionArea);
    // Redaction images are shown unscaled, so the zoom field reads 100 % whenever the redactor
    // changes page.
    m_redactor->OnPageChange = [this] {
        edtPage->setText(QString::number(m_redactor->CurrentViewPage() + 1));
        edtZoom->setText(QStringLiteral("100 %"));
    };
    // The bar takes PrintRange's units of hundreds per page. Always answering true means printing
    // is never stopped from here.
    m_redactor->OnPrintProgress = [this](quint32 done, quint32 total) {
        ProgressBar->setMaximum(int(total));
        ProgressBar->setValue(int(done));
        return true;
    };

    connect(actPrint, &QAction::triggered, this, [this] { actPrintExecute(); });
    connect(actZoomWhole, &QAction::triggered, this,
            [this] { ppViewer->setZoomSetting(TppViewer::ZoomSetting::WholePage); });
    connect(actZoomWidth, &QAction::triggered, this,
            [this] { ppViewer->setZoomSetting(TppViewer::ZoomSetting::PageWidth); });
    connect(actZoom100Percent, &QAction::triggered, this, [this] { ppViewer->setZoomPercentage(100); });
    // In redaction mode the redactor follows the same navigation, so its image tracks the viewer's
    // page.
    connect(actFirstPage, &QAction::triggered, this, [this] {
        ppViewer->FirstPage();
        if (FRedactionEnabled) m_redactor->FirstPage();
    });
    connect(actPriorPage, &QAction::triggered, this, [this] {
        ppViewer->PriorPage();
        if (FRedactionEnabled) m_redactor->PriorPage();
    });
    connect(actNextPage, &QAction::triggered, this, [this] {
        ppViewer->NextPage();
        if (FRedactionEnabled) m_redactor->NextPage();
    });
    connect(actLastPage, &QAction::triggered, this, [this] {
        ppViewer->LastPage();
        if (FRedactionEnabled) m_redactor->LastPage();
    });
    connect(actRedact, &QAction::toggled, this, [this](bool on) { setRedactionEnabled(on); });
    connect(actClose, &QAction::triggered, this, [this] {
        emit CloseRequested();
        // The host window is closed only when the frame is embedded in one.
        if (window() != this) window()->close();
    });
    connect(edtPage, &QLineEdit::returnPressed, this,
            [this] { SetPageNumber(numberIn(edtPage->text(), 1)); });
    // Leaving the field without Enter restores it to the shown page and drops the unconfirmed
    // text.
    connect(edtPage, &QLineEdit::editingFinished, this,
            [this] { edtPage->setText(QString::number(ppViewer->AbsolutePageNo())); });
    connect(edtZoom, &QLineEdit::returnPressed, this, [this] {
        ppViewer->setZoomPercentage(numberIn(edtZoom->text(), 100));
        // Exclusion is lifted around each uncheck so that none of the three presets stays checked
        // once a typed percentage is in force.
        for (QAction* a : {actZoomWhole, actZoomWidth, actZoom100Percent}) {
            a->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
            a->setChecked(false);
            a->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        }
        UpdatePageAndZoomFields();
        edtZoom->selectAll();
    });
    connect(edtZoom, &QLineEdit::editingFinished, this, [this] { UpdatePageAndZoomFields(); });
    connect(ppViewer, &TppViewer::PageChange, this, [this] {
        // In redaction mode the page and zoom fields are left to the redactor's updates.
        if (!FRedactionEnabled) UpdatePageAndZoomFields();
        pnlStatusBar->setText(ppViewer->Status());
    });

    setCloseButtonVisible(false);
    setReport(nullptr);
}

TfraReportPreviewer::~TfraReportPreviewer()
{
    // The redactor, with the label and shapes it deletes, is destroyed before any other member.
    m_redactor.reset();
}

QSize TfraReportPreviewer::minimumSizeHint() const
{
    const QSize hint = QWidget::minimumSizeHint();
    // The width is at least the toolbar's, so every action stays reachable.
    return QSize(std::max(hint.width(), Toolbar->sizeHint().width()), hint.height());
}

void TfraReportPreviewer::setReport(const BandedReport* report)
{
    // Leaving redaction first discards rectangles drawn over the old report's pages.
    setRedactionEnabled(false);
    m_report = report;
    Regenerate();
}

void TfraReportPreviewer::Regenerate()
{
    // Redaction mode survives a rebuild, but its rectangles do not: turning it off unloads them,
    // and turning it back on renders fresh pages.
    const bool redacting = FRedactionEnabled;
    if (redacting) setRedactionEnabled(false);
    // Both users of the layout are detached before m_layout.reset() frees it.
    m_redactor->setReport(nullptr);
    ppViewer->setLayout(nullptr);
    m_layout.reset();
    if (m_report) {
        // The wait cursor is restored even when building the layout throws, and the exception is
        // then rethrown.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_layout = std::make_unique<ReportLayout>(*m_report);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    ppViewer->setLayout(m_layout.get());
    m_redactor->setReport(m_layout.get());
    actRedact->setEnabled(m_layout != nullptr);
    actPrint->setEnabled(m_layout != nullptr);
    // Redaction is re-entered only when the rebuild produced a layout.
    if (redacting && m_layout) setRedactionEnabled(true);
    UpdatePageAndZoomFields();
}

void TfraReportPreviewer::setControlsEnabled(bool on)
{
    FControlsEnabled = on;
    setEnabled(on);
    // Applies to every descendant widget, not only the direct children.
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(on);
}

void TfraReportPreviewer::setRedactionEnabled(bool on)
{
    // Redaction needs a layout; a request without one is treated as off.
    if (on && !m_layout) on = false;
    FRedactionEnabled = on;
    {
        // Blocking signals keeps the toggled handler from calling setRedactionEnabled again.
        const QSignalBlocker block(actRedact);
        actRedact->setChecked(on);
    }
    // The zoom controls are disabled while redacting because the redactor's images have a fixed
    // size.
    for (QAction* a : {actZoomWhole, actZoomWidth, actZoom100Percent})
        a->setEnabled(!on);
    edtZoom->setEnabled(!on);
    if (on) {
        m_stack->setCurrentWidget(ScrollBox1);
        edtZoom->setText(QStringLiteral("100 %"));
        // LoadPages renders every page anew, so entering the mode starts with no rectangles.
        m_redactor->LoadPages();
        ShowRedactorPage();
    } else {
        m_stack->setCurrentWidget(ppViewer);
        m_redactor->UnloadPages();
        UpdatePageAndZoomFields();
    }
}

void TfraReportPreviewer::ShowRedactorPage()
{
    if (m_redactor->PageCount() == 0) return;
    // The redactor shows the viewer's page (1-based, turned 0-based). The area takes the image's
    // size so the scroll box can scroll over it.
    m_redactor->setCurrentViewPage(ppViewer->AbsolutePageNo() - 1);
    pnlRedactionArea->resize(m_redactor->olPages().at(m_redactor->CurrentViewPage()).size());
}

void TfraReportPreviewer::setRedactionModeAvailable(bool on)
{
    actRedact->setVisible(on);
    // Hiding the action also leaves redaction mode.
    if (!on) setRedactionEnabled(false);
}

void TfraReportPreviewer::setCloseButtonVisible(bool on)
{
    actClose->setVisible(on);
}

void TfraReportPreviewer::Reset()
{
    setRedactionEnabled(false);
    setReport(nullptr);
}

void TfraReportPreviewer::FrameShow()
{
    setRedactionEnabled(false);
    actZoomWhole->setChecked(true);
    ppViewer->setZoomSetting(TppViewer::ZoomSetting::WholePage);
}

void TfraReportPreviewer::FrameClose()
{
    setRedactionEnabled(false);
}

void TfraReportPreviewer::SetPageNumber(int APageNumber)
{
    ppViewer->GotoPage(APageNumber);
    // The redactor follows the viewer's clamped page. Typing 99 on a 5-page report shows page 5
    // and sets the field to "5".
    if (FRedactionEnabled) m_redactor->setCurrentViewPage(ppViewer->AbsolutePageNo() - 1);
    edtPage->setText(QString::number(ppViewer->AbsolutePageNo()));
    edtPage->selectAll();
}

void TfraReportPreviewer::SetZoomPercentage(int AZoomPercentage)
{
    edtZoom->setText(QStringLiteral("%1 %").arg(AZoomPercentage));
    edtZoom->selectAll();
}

void TfraReportPreviewer::UpdatePageAndZoomFields()
{
    edtPage->setText(QString::number(ppViewer->AbsolutePageNo()));
    // While redacting, the zoom field keeps its 100 %.
    if (!FRedactionEnabled) edtZoom->setText(QStringLiteral("%1 %").arg(ppViewer->CalculatedZoom()));
    pnlStatusBar->setText(ppViewer->Status());
}

TfraReportPreviewer::PrintJob TfraReportPreviewer::DialogPrintJob(int pageCount)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // Selection is offered only in redaction mode, and it is handled the same as CurrentPage
    // below.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, FRedactionEnabled);
    // At least 1, so the dialog still gets a valid range for an empty report.
    dialog.setMinMax(1, std::max(1, pageCount));
    dialog.setFromTo(1, std::max(1, pageCount));
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    PrintJob job;
    if (dialog.exec() != QDialog::Accepted) return job;
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        // The dialog's pages are 1-based and the job's are 0-based, so dialog pages 2 to 3 become
        // 1 to 2.
        job.first = printer->fromPage() - 1;
        job.last = printer->toPage() - 1;
        break;
    case QAbstractPrintDialog::Selection:
    case QAbstractPrintDialog::CurrentPage:
        job.currentPageOnly = true;
        break;
    default:
        job.first = 0;
        job.last = pageCount - 1;
        break;
    }
    // The printer's ownership moves into the target. A cancelled dialog returns a job with no
    // target, which actPrintExecute treats as nothing to do.
    job.target = std::make_unique<PrinterReportTarget>(std::move(printer));
    return job;
}

void TfraReportPreviewer::actPrintExecute()
{
    if (!m_layout) return;
    // A missing hook counts as no printer installed.
    if (!printerInstalled || !printerInstalled()) {
        MessageService::instance().warning(
            QStringLiteral("An installed printer was not detected.\n\r"
                           "A printer must be installed to view or print reports."));
        FWasPrinted = false;
        return;
    }
    PrintJob job = choosePrintJob(m_layout->pageCount());
    if (!job.target) return;
    bool printed = false;
    // Without redaction the layout prints its own operations, and the current page is the
    // viewer's. With redaction, the redactor prints page images, and the current page is its view
    // page.
    if (!FRedactionEnabled) {
        const int page = ppViewer->AbsolutePageNo() - 1;
        printed = job.currentPageOnly ? m_layout->print(*job.target, page, page)
                                      : m_layout->print(*job.target, job.first, job.last);
    } else {
        ProgressBar->setValue(0);
        pnlProgress->show();
        // Repainting at once shows the progress panel before the window is disabled for the print.
        repaint();
        QWidget* host = window();
        // The whole window is disabled during the print and re-enabled, with the panel hidden, on
        // both the normal and the exception path.
        host->setEnabled(false);
        try {
            printed = job.currentPageOnly ? m_redactor->PrintCurrentPage(*job.target)
                                          : m_redactor->PrintRange(job.first, job.last, *job.target);
        } catch (...) {
            host->setEnabled(true);
            pnlProgress->hide();
            throw;
        }
        host->setEnabled(true);
        pnlProgress->hide();
    }
    if (!printed && !job.target->errorString().isEmpty())
        MessageService::instance().warning(job.target->errorString());
    // FWasPrinted stays true once any print succeeds; only a failed printer check clears it.
    FWasPrinted = FWasPrinted || printed;
}
