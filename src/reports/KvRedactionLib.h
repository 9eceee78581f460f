#pragma once
// Redaction of rendered report pages: the user blacks out rectangles on the page images
// before printing. Redactions live only in memory while the preview is in redaction
// mode; they never change the report.
//
// What leaves the redactor is always a picture: every page is rendered to an image, each
// rectangle is painted onto a copy of it (its background first, solid, then its
// pattern), and only that image reaches the printer or file. No text of the report
// survives under a rectangle, whatever the target.
//
//   TKvRedactor redactor(&layout, areaWidget);
//   redactor.LoadPages();                 // pages as images, page 1 shown
//   ... the user drags rectangles on the shown page ...
//   redactor.PrintRange(0, 1, target);   // pages 1 and 2, redacted
#include "report/ReportTarget.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <functional>

class QLabel;
class ReportLayout;

// One rectangle on a page: a panel painted with its background colour and then its
// pattern, removed by a click.
class TKvRedactionShape : public QWidget
{
    Q_OBJECT
public:
    explicit TKvRedactionShape(QWidget* AOwner = nullptr);

    QColor BackgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& c);
    QColor ForegroundColor() const { return m_foreground; }
    void setForegroundColor(const QColor& c);
    Qt::BrushStyle Pattern() const { return m_pattern; }
    void setPattern(Qt::BrushStyle p);

    // Paints the rectangle r (in the painter's coordinates) as this shape looks.
    void paintOnto(QPainter& painter, const QRectF& r) const;

signals:
    void mouseUp(TKvRedactionShape* shape, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_background = Qt::white;
    QColor m_foreground = Qt::black;
    Qt::BrushStyle m_pattern = Qt::BDiagPattern;
};

// The in-memory page device: collects every page it receives as an image.
class TppMemBMPDevice : public ReportTarget
{
public:
    TppMemBMPDevice(QList<QImage>* olPages, double dpi) : m_pages(olPages), m_dpi(dpi) {}
    bool beginDocument(const PageSetup& page, int pageCount) override;
    bool addPage(int index, const PageOps& ops) override;
    bool endDocument() override { return true; }

private:
    QList<QImage>* m_pages;
    double m_dpi;
    QSizeF m_paper;
};

// (UnitsDone, TotalUnits): false stops the print.
using TKvPrintProgressEvent = std::function<bool(quint32 UnitsDone, quint32 TotalUnits)>;

class TKvRedactor : public QObject
{
    Q_OBJECT
public:
    // The page images' resolution: the rectangles are in their pixels.
    static constexpr double PageDpi = 96;
    // The resolution of the redacted pages sent to a printer or file.
    static constexpr double PrintDpi = 200;

    TKvRedactor(const ReportLayout* AReport, QWidget* AParent, QObject* owner = nullptr);
    ~TKvRedactor() override;

    QWidget* Parent() const { return FParent; }
    void setParent(QWidget* AParent);
    const ReportLayout* Report() const { return FReport; }
    void setReport(const ReportLayout* AReport);
    int CurrentViewPage() const { return FCurrentViewPage; }
    void setCurrentViewPage(int Index);
    int PageCount() const { return FPageCount; }
    int CurrentPrintPage() const { return FCurrentPrintPage; }
    int PrintPageCount() const { return FPrintPageCount; }
    std::function<void()> OnPageChange;
    TKvPrintProgressEvent OnPrintProgress;

    void LoadPages();
    void UnloadPages();
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();

    // Pages with their rectangles, as pictures, to the target (0-based, inclusive).
    bool Print(ReportTarget& target);
    bool PrintCurrentPage(ReportTarget& target);
    bool PrintRange(int AStartPage, int AEndPage, ReportTarget& target);

    // A page as it prints: the page rendered at dpi with its rectangles painted on it.
    QImage RedactedPage(int index, double dpi) const;

    const QList<QImage>& olPages() const { return m_pages; }
    const QList<TKvRedactionShape*>& RedactionShapes(int page) const;
    QLabel* imgPreview() const { return m_image; }
    QWidget* shpSelection() const { return m_selection; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearShapes();
    void RemoveShape(TKvRedactionShape* shape, Qt::MouseButton button);

    bool bButtonDown = false;
    int X1 = 0;
    int Y1 = 0;
    int FPageCount = 0;
    int FCurrentViewPage = 0;
    int FCurrentPrintPage = 0;
    int FPrintPageCount = 0;
    QWidget* FParent = nullptr;
    const ReportLayout* FReport = nullptr;
    QList<QImage> m_pages;
    QList<QList<TKvRedactionShape*>> m_shapes;
    QLabel* m_image = nullptr;
    QWidget* m_selection = nullptr;
};
