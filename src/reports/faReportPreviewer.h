#pragma once
// The report preview frame: page navigation, zoom, printing and a redaction mode in which
// the user blacks out rectangles on the rendered pages before printing them. Hosts embed
// it (the label configuration window, the engine's preview window).
//
//   auto* previewer = new TfraReportPreviewer(window);
//   previewer->setReport(&report);      // laid out at once
//   previewer->FrameShow();              // whole page
#include "report/ReportLayout.h"

#include <QAction>
#include <QScrollArea>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolBar;
class ReportTarget;
class TKvRedactor;

// The engine's page viewer: one page at a time on a grey desk, zoomed to the whole page,
// the page width or a percentage.
class TppViewer : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomSetting
    {
        WholePage,
        PageWidth,
        Percentage,
    };
    static constexpr int DeadSpace = 30;

    explicit TppViewer(QWidget* parent = nullptr);

    void setLayout(const ReportLayout* layout);
    const ReportLayout* layout() const { return m_layout; }
    int AbsolutePageNo() const { return m_page + 1; }
    int PageCount() const { return m_layout ? m_layout->pageCount() : 0; }
    void GotoPage(int pageNo); // 1-based, clamped
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(AbsolutePageNo() - 1); }
    void NextPage() { GotoPage(AbsolutePageNo() + 1); }
    void LastPage() { GotoPage(PageCount()); }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    void setZoomPercentage(int percent);
    int CalculatedZoom() const; // percent
    QString Status() const;
    // The page as shown at the current zoom.
    QImage shownPage() const { return m_shown; }

signals:
    void PageChange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    const ReportLayout* m_layout = nullptr;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_percent = 100;
    QLabel* m_pageLabel;
    QImage m_shown;
};

class TfraReportPreviewer : public QWidget
{
    Q_OBJECT
public:
    explicit TfraReportPreviewer(QWidget* AOwner = nullptr);
    ~TfraReportPreviewer() override;

    // At least as wide as the whole tool bar.
    QSize minimumSizeHint() const override;

    TppViewer* ppViewer1() const { return ppViewer; }
    TKvRedactor* Redactor() const { return m_redactor.get(); }

    // The report shown; it is laid out when set (nullptr: none). The report must outlive
    // the frame or be replaced first.
    const BandedReport* Report() const { return m_report; }
    void setReport(const BandedReport* report);
    const ReportLayout* Layout() const { return m_layout.get(); }
    // Lays the report out again (after its data or settings changed).
    void Regenerate();

    bool ControlsEnabled() const { return FControlsEnabled; }
    void setControlsEnabled(bool on);
    bool RedactionEnabled() const { return FRedactionEnabled; }
    void setRedactionEnabled(bool on);
    bool RedactionModeAvailable() const { return actRedact->isVisible(); }
    void setRedactionModeAvailable(bool on);
    bool CloseButtonVisible() const { return actClose->isVisible(); }
    void setCloseButtonVisible(bool on);
    bool WasPrinted() const { return FWasPrinted; }

    void Reset();
    void FrameShow();
    void FrameClose();
    void SetPageNumber(int APageNumber);
    void SetZoomPercentage(int AZoomPercentage);

    // Where a print goes: the print dialog and printer unless replaced (tests print to a
    // capture or a file). Gets the page count, returns the target with the chosen range
    // (0-based, inclusive) and whether only the shown page was chosen, or nullptr when
    // the user cancelled.
    struct PrintJob
    {
        std::unique_ptr<ReportTarget> target;
        int first = 0;
        int last = -1;
        bool currentPageOnly = false;
    };
    std::function<PrintJob(int pageCount)> choosePrintJob;
    // Whether a printer is installed (the system's answer unless replaced).
    std::function<bool()> printerInstalled;

    QAction* actPrint;
    QAction* actZoomWhole;
    QAction* actZoomWidth;
    QAction* actZoom100Percent;
    QAction* actFirstPage;
    QAction* actPriorPage;
    QAction* actNextPage;
    QAction* actLastPage;
    QAction* actCancel;
    QAction* actRedact;
    QAction* actClose;
    QLineEdit* edtZoom;
    QLineEdit* edtPage;

signals:
    void CloseRequested();

private:
    void actPrintExecute();
    void UpdatePageAndZoomFields();
    void ShowRedactorPage();
    PrintJob DialogPrintJob(int pageCount);

    QToolBar* Toolbar;
    QStackedWidget* m_stack;
    TppViewer* ppViewer;
    QScrollArea* ScrollBox1;
    QWidget* pnlRedactionArea;
    QWidget* pnlProgress;
    QLabel* lblProgress;
    QProgressBar* ProgressBar;
    QLabel* pnlStatusBar;
    QMenu* PopupMenu;
    std::unique_ptr<TKvRedactor> m_redactor;
    const BandedReport* m_report = nullptr;
    std::unique_ptr<ReportLayout> m_layout;
    bool FControlsEnabled = true;
    bool FRedactionEnabled = false;
    bool FWasPrinted = false;
};
