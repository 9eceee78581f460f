/*
 * Computes page set-up geometry in millimetres, builds each kind of ReportItem through small
 * factory functions, and reads date and time formats from the default locale. The geometry chains:
 * paperSize gives the paper as it lies, printableWidth takes the left and right margins off it,
 * and the column width and column left edges follow from that. The report's constructor stamps
 * each band slot with its own kind.
 */
#include "report/ReportModel.h"

#include <QLocale>

QSizeF PageSetup::paperSize() const
{
    const QSizeF size = pageSize.size(QPageSize::Millimeter);
    // Landscape swaps the sides, so Letter at 215.9 × 279.4 mm becomes 279.4 × 215.9.
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

double PageSetup::printableWidth() const
{
    return paperSize().width() - margins.left() - margins.right();
}

double PageSetup::columnWidthOrDefault() const
{
    if (columnWidth > 0) return columnWidth;
    // std::max keeps the divisor at least 1 when columns is 0 or negative; with default Letter
    // margins, 203.2 mm over 2 columns gives 101.6 each.
    return printableWidth() / std::max(1, columns);
}

QList<double> PageSetup::columnLefts() const
{
    QList<double> lefts;
    const double width = columnWidthOrDefault();
    // At least one edge is always returned. With columns 3, positions {10} and width 60, the edges
    // come out as 10, 70 and 130.
    for (int i = 0; i < std::max(1, columns); ++i) {
        // An explicit position wins for its index, and the columns after it chain on from the
        // previous edge.
        if (i < columnPositions.size())
            lefts << columnPositions.at(i);
        else
            lefts << (i == 0 ? margins.left() : lefts.last() + width);
    }
    return lefts;
}

ReportItem ReportItem::label(const QString& text, const QRectF& rect, const ReportFont& font,
                             Qt::Alignment alignment)
{
    ReportItem item;
    item.kind = ItemKind::Label;
    item.text = text;
    item.rect = rect;
    item.font = font;
    item.alignment = alignment;
    return item;
}

ReportItem ReportItem::dbText(const QString& fieldName, const QRectF& rect, const ReportFont& font)
{
    ReportItem item;
    item.kind = ItemKind::DbText;
    // The field name doubles as the item's name.
    item.name = fieldName;
    item.fieldName = fieldName;
    item.rect = rect;
    item.font = font;
    return item;
}

ReportItem ReportItem::dbMemo(const QString& fieldName, const QRectF& rect, const ReportFont& font)
{
    // A memo is a dbText with wrapping and stretching turned on, so its name and field are set the
    // same way.
    ReportItem item = dbText(fieldName, rect, font);
    item.kind = ItemKind::DbMemo;
    item.wordWrap = true;
    item.stretch = true;
    return item;
}

ReportItem ReportItem::dbImage(DataSet* pipeline, const QString& fieldName, const QRectF& rect)
{
    ReportItem item;
    item.kind = ItemKind::DbImage;
    item.name = fieldName;
    item.pipeline = pipeline;
    item.fieldName = fieldName;
    item.rect = rect;
    return item;
}

ReportItem ReportItem::line(const QRectF& rect, double weight, LineStyle style)
{
    ReportItem item;
    item.kind = ItemKind::Line;
    item.rect = rect;
    item.weight = weight;
    item.lineStyle = style;
    return item;
}

ReportItem ReportItem::box(const QRectF& rect, double weight, const QColor& brush)
{
    ReportItem item;
    item.kind = ItemKind::Box;
    item.rect = rect;
    item.weight = weight;
    item.brushColor = brush;
    return item;
}

ReportItem ReportItem::systemVariable(SystemVariableKind kind, const QRectF& rect, const ReportFont& font,
                                      Qt::Alignment alignment)
{
    ReportItem item;
    item.kind = ItemKind::SystemVariable;
    item.variable = kind;
    item.rect = rect;
    item.font = font;
    item.alignment = alignment;
    return item;
}

ReportDateFormats ReportDateFormats::fromLocale()
{
    // A default-constructed QLocale is the application's default locale.
    const QLocale locale;
    return {locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat),
            locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat)};
}

BandedReport::BandedReport()
{
    // This gives each slot the kind matching its index, so band(k).kind == k. It relies on the
    // BandKind enumerators running 0 to 5 in order.
    for (int i = 0; i < kBandKindCount; ++i)
        m_bands[i].kind = BandKind(i);
}
