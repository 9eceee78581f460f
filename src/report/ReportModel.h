#pragma once
// The banded report model: a page set-up, a dataset as the data pipeline, the bands and
// the items in them. All positions and sizes are millimetres; an item's position is
// measured from its band's top-left corner (the left margin for bands across the page,
// the column's left edge for the column header and detail bands).
//
//   BandedReport report;
//   report.page.pageSize = QPageSize(QPageSize::Legal);
//   report.pipeline = medications;                       // a DataSet
//   ReportBand& detail = report.band(BandKind::Detail);
//   detail.height = 5.556;
//   detail.add(ReportItem::dbText("MEDICATIONNAME", {1.323, 0, 27.781, 0}, font)).wordWrap = true;
//
// Layout and output are ReportLayout's (ReportLayout.h).
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <functional>

class DataSet;

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    bool operator==(const ReportFont&) const = default;
};

struct PageSetup
{
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 6.35}; // left, top, right, bottom
    int columns = 1;
    // Width of one column; 0 shares the printable width evenly between the columns.
    double columnWidth = 0;
    // Left edge of each column from the paper's left edge. Columns without a position
    // follow the one before at one column width (the first starts at the left margin).
    QList<double> columnPositions;
    QString printerName = QStringLiteral("Default");
    QString documentName = QStringLiteral("Report");

    // The paper as it lies (landscape swaps width and height).
    QSizeF paperSize() const;
    double printableWidth() const;
    double columnWidthOrDefault() const;
    QList<double> columnLefts() const;
};

enum class ItemKind
{
    Label,          // fixed text, or the text a callback gives (onGetText)
    DbText,         // a field's value, through the display format
    DbMemo,         // a field's text over several lines
    DbImage,        // a picture from a blob field
    Line,           // horizontal (height 0) or vertical (width 0) line
    Box,            // a rectangle
    SystemVariable, // print date, page number, page count
};

enum class LineStyle
{
    Single,
    Double,
};

enum class SystemVariableKind
{
    PrintDateTime, // the time the report was laid out, through the display format
    PageNumber,
    PageCount,
    PageSetDesc, // "Page n of m"
};

struct ReportItem
{
    ItemKind kind = ItemKind::Label;
    QString name;
    // Height 0 on a text item: one line of its font.
    QRectF rect;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;

    QString text; // a label's text
    std::function<QString()> onGetText;

    DataSet* pipeline = nullptr; // data items: nullptr = the report's pipeline
    QString fieldName;
    QString displayFormat; // numbers: "$####.##"; date-times: "ddddd t"
    bool wordWrap = false;
    bool stretch = false; // the item grows with its text, and its band with it

    double weight = 0.75; // lines and box outlines, points
    LineStyle lineStyle = LineStyle::Single;
    QColor penColor = Qt::black;
    QColor brushColor = Qt::transparent;

    bool keepAspectRatio = true; // pictures
    bool centre = true;

    SystemVariableKind variable = SystemVariableKind::PageNumber;

    static ReportItem label(const QString& text, const QRectF& rect, const ReportFont& font,
                            Qt::Alignment alignment = Qt::AlignLeft);
    static ReportItem dbText(const QString& fieldName, const QRectF& rect, const ReportFont& font);
    static ReportItem dbMemo(const QString& fieldName, const QRectF& rect, const ReportFont& font);
    static ReportItem dbImage(DataSet* pipeline, const QString& fieldName, const QRectF& rect);
    static ReportItem line(const QRectF& rect, double weight, LineStyle style = LineStyle::Single);
    static ReportItem box(const QRectF& rect, double weight, const QColor& brush = Qt::transparent);
    static ReportItem systemVariable(SystemVariableKind kind, const QRectF& rect, const ReportFont& font,
                                     Qt::Alignment alignment = Qt::AlignLeft);
};

enum class BandKind
{
    Title,        // first page only, across the page
    PageHeader,   // every page, across the page
    ColumnHeader, // the top of every column
    Detail,       // once per record, in columns
    PageFooter,   // the bottom of every page, across the page
    Summary,      // once after the last record, across the page
};
inline constexpr int kBandKindCount = 6;

struct ReportBand
{
    BandKind kind = BandKind::Detail;
    double height = 0;       // the least height; stretching items make it taller
    double bottomOffset = 0; // space left below the band's content
    QList<ReportItem> items;

    bool present() const { return height > 0 || !items.isEmpty(); }
    ReportItem& add(const ReportItem& item)
    {
        items.append(item);
        return items.last();
    }
};

// The formats of the date-time system variable's parts ("ddddd" short date, "dddddd"
// long date, "t" short time, "tt" long time), as Qt formats. Default: the locale's.
struct ReportDateFormats
{
    QString shortDate;
    QString longDate;
    QString shortTime;
    QString longTime;
    static ReportDateFormats fromLocale();
};

class BandedReport
{
public:
    BandedReport();

    QString name;
    PageSetup page;
    DataSet* pipeline = nullptr; // the records of the detail band; none: no detail band
    int maxRecords = 0;          // 0 = every record
    int maxPages = 0;            // 0 = as many pages as the records need
    ReportDateFormats dateFormats = ReportDateFormats::fromLocale();

    ReportBand& band(BandKind kind) { return m_bands[int(kind)]; }
    const ReportBand& band(BandKind kind) const { return m_bands[int(kind)]; }

private:
    ReportBand m_bands[kBandKindCount];
};
