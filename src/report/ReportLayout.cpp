/*
 * Lays out a banded report in two passes. The constructor runs PassOne, which resolves every data
 * item to its field and walks the main pipeline record by record. It places band instances on
 * pages and columns, with their texts already wrapped and their heights already stretched. pageOps
 * is pass two: it turns one page's instances into DrawOps in millimetres and fills in the system
 * variables, whose page count is known only once every page exists. print hands the ops of a range
 * of pages to a ReportTarget.
 */
#include "report/ReportLayout.h"

#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/KvExceptions.h"
#include "report/DisplayFormat.h"
#include "report/ReportFonts.h"
#include "report/ReportTarget.h"

#include <QHash>
#include <algorithm>

namespace {

// 1 pt is 25.4 / 72 ≈ 0.353 mm; line and box weights are given in points.
constexpr double kMmPerPoint = 25.4 / 72.0;

// What pass one keeps of one item of one band on the page: its text broken into lines,
// its height, its picture. System variables are filled in by pass two.
struct PreparedItem
{
    QStringList lines;
    // lineHeight and height are in millimetres. height is the item's design height, or the grown
    // height of a stretching text.
    double lineHeight = 0;
    double height = 0;
    QImage image;
};

// One placed copy of a band on a page. column is -1 for page-wide bands, and record is -1 for
// bands not tied to a detail record. items matches the band's items index for index, which pageOps
// relies on.
struct BandInstance
{
    BandKind kind;
    int column;
    QPointF origin;
    double width;
    double height;
    int record;
    std::vector<PreparedItem> items;
};

bool isText(ItemKind kind)
{
    return kind == ItemKind::Label || kind == ItemKind::DbText || kind == ItemKind::DbMemo ||
           kind == ItemKind::SystemVariable;
}

QString fieldText(const ReportItem& item, const Field* field)
{
    // Null and unresolved fields print empty. Numeric values with a display format go through
    // asFloat, so every integer type is formatted as a double. Date types use the locale's date
    // formats.
    if (!field || field->isNull()) return QString();
    switch (field->dataType()) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        if (!item.displayFormat.isEmpty())
            return DisplayFormat::formatFloat(item.displayFormat, field->asFloat());
        break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        if (!item.displayFormat.isEmpty())
            return DisplayFormat::formatDateTime(item.displayFormat, field->asDateTime(),
                                                 ReportDateFormats::fromLocale());
        break;
    default:
        break;
    }
    return field->asString();
}

} // namespace

// Bands are stored in the order they are placed: title and page header, page footer, then column
// headers, details and summary as they come.
struct ReportLayout::Page
{
    std::vector<BandInstance> bands;
};

namespace {

// Pass one's working state.
class PassOne
{
public:
    // m_bottomLimit is where the page footer starts: an A4 page's 297 mm, less a 10 mm margin and
    // a 15 mm footer, gives 272. Every item of every band is resolved here, so a missing pipeline
    // or field throws before any page is laid out.
    PassOne(const BandedReport& report, std::vector<std::unique_ptr<ReportLayout::Page>>& pages, int& records)
        : m_report(report), m_pages(pages), m_records(records)
    {
        const PageSetup& page = report.page;
        m_paper = page.paperSize();
        m_lefts = page.columnLefts();
        m_columnWidth = page.columnWidthOrDefault();
        const ReportBand& footer = report.band(BandKind::PageFooter);
        m_bottomLimit = m_paper.height() - page.margins.bottom() - (footer.present() ? footer.height : 0);
        for (int b = 0; b < kBandKindCount; ++b)
            for (const ReportItem& item : report.band(BandKind(b)).items)
                resolve(item);
    }

    ~PassOne()
    {
        // Only the datasets that this pass opened are closed again.
        for (DataSet* d : m_opened)
            d->close();
    }

    void run()
    {
        // The first page is started before any record, so the title and headers exist even when
        // there is no data or no detail band.
        newPage();
        DataSet* data = m_report.pipeline;
        if (data && m_report.band(BandKind::Detail).present()) {
            // The current position is kept by bookmark and returned to after the walk.
            data->disableControls();
            const Bookmark position = data->bookmark();
            try {
                data->first();
                // A maxRecords of zero or less means no limit. m_records is the layout's own
                // record count and ends as the number of records placed.
                while (!data->eof() && (m_report.maxRecords <= 0 || m_records < m_report.maxRecords)) {
                    if (!detail(m_records)) break;
                    ++m_records;
                    data->next();
                }
            } catch (...) {
                data->enableControls();
                throw;
            }
            if (position && data->bookmarkValid(position)) data->gotoBookmark(position);
            data->enableControls();
        }
        // The summary is attempted even when no record was placed.
        summary();
    }

private:
    void resolve(const ReportItem& item)
    {
        if (item.fieldName.isEmpty()) return;
        // An item's own pipeline overrides the report's.
        DataSet* data = item.pipeline ? item.pipeline : m_report.pipeline;
        if (!data)
            throw EKvException(
                QStringLiteral("Report %1: the item %2 has no data pipeline.").arg(m_report.name, item.name));
        if (!data->active()) {
            data->open();
            m_opened << data;
        }
        const Field* field = data->findField(item.fieldName);
        if (!field)
            throw EKvException(QStringLiteral("Report %1: the data pipeline has no field %2.")
                                   .arg(m_report.name, item.fieldName));
        // Keyed by the item's address in m_report's bands; prepare looks items up by that same
        // address.
        m_fields.insert(&item, field);
    }

    PreparedItem prepare(const ReportItem& item)
    {
        PreparedItem p;
        if (item.kind == ItemKind::DbImage) {
            const Field* field = m_fields.value(&item);
            // Pictures are decoded once per distinct byte content and shared by every record that
            // repeats them.
            if (field && !field->isNull()) {
                const QByteArray bytes = field->value().toByteArray();
                auto cached = m_images.constFind(bytes);
                if (cached == m_images.constEnd()) cached = m_images.insert(bytes, QImage::fromData(bytes));
                p.image = cached.value();
            }
            p.height = item.rect.height();
            return p;
        }
        if (!isText(item.kind)) {
            p.height = item.rect.height();
            return p;
        }
        p.lineHeight = ReportFonts::lineHeight(item.font);
        // A text item with no design height takes one line.
        const double base = item.rect.height() > 0 ? item.rect.height() : p.lineHeight;
        p.height = base;
        // System variables get no lines here; pass two fills them in once the page count is known.
        if (item.kind == ItemKind::SystemVariable) return p;
        // Values are read from the record that is current at this moment, so page headers and
        // footers show the record current when their page was started.
        QString text;
        if (item.kind == ItemKind::Label)
            text = item.onGetText ? item.onGetText() : item.text;
        else
            text = fieldText(item, m_fields.value(&item));
        if (item.wordWrap && item.rect.width() > 0) {
            p.lines = ReportFonts::wrap(item.font, text, item.rect.width());
        } else {
            // Without wrapping, line breaks become spaces and the text stays on one line.
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            p.lines << text;
        }
        if (item.stretch) {
            p.height = std::max(base, p.lines.size() * p.lineHeight);
        } else {
            // Without stretch, the lines are cut to what the design height holds, with at least
            // one kept. The 0.001 absorbs rounding: 9.9999 mm at 5 mm a line still holds two
            // lines.
            const int room = std::max(1, int((base + 0.001) / p.lineHeight));
            if (p.lines.size() > room) p.lines = p.lines.mid(0, room);
        }
        return p;
    }

    BandInstance instance(BandKind kind, int column, QPointF origin, double width, int record)
    {
        const ReportBand& band = m_report.band(kind);
        // The band starts at its design height, and a stretching item can only make it taller: an
        // item top of 2 mm, a prepared height of 15 mm and a bottomOffset of 1 mm give at least 18
        // mm.
        BandInstance b{kind, column, origin, width, band.height, record, {}};
        b.items.reserve(size_t(band.items.size()));
        for (const ReportItem& item : band.items) {
            b.items.push_back(prepare(item));
            if (item.stretch)
                b.height = std::max(b.height, item.rect.top() + b.items.back().height + band.bottomOffset);
        }
        return b;
    }

    ReportLayout::Page& page() { return *m_pages.back(); }

    void newPage()
    {
        m_pages.push_back(std::make_unique<ReportLayout::Page>());
        const PageSetup& setup = m_report.page;
        double y = setup.margins.top();
        const double left = setup.margins.left();
        const double width = setup.printableWidth();
        for (BandKind kind : {BandKind::Title, BandKind::PageHeader}) {
            // The title goes on the first page only, above the page header.
            if (!m_report.band(kind).present() || (kind == BandKind::Title && m_pages.size() > 1)) continue;
            page().bands.push_back(instance(kind, -1, QPointF(left, y), width, -1));
            y += page().bands.back().height;
        }
        const ReportBand& footer = m_report.band(BandKind::PageFooter);
        if (footer.present())
            page().bands.push_back(
                instance(BandKind::PageFooter, -1, QPointF(left, m_bottomLimit), width, -1));
        // Columns start below the title and the page header. From here, m_contentBottom tracks the
        // lowest content of the page, which the summary uses.
        m_columnTop = y;
        m_contentBottom = y;
        m_column = 0;
        startColumn();
    }

    void startColumn()
    {
        m_y = m_columnTop;
        m_columnHasDetail = false;
        if (m_report.band(BandKind::ColumnHeader).present()) {
            page().bands.push_back(instance(BandKind::ColumnHeader, m_column,
                                            QPointF(m_lefts.at(m_column), m_y), m_columnWidth, -1));
            m_y += page().bands.back().height;
        }
        m_contentBottom = std::max(m_contentBottom, m_y);
    }

    // False when the last page allowed is full.
    bool nextColumn()
    {
        // After the last column comes a new page, unless maxPages pages already exist; a maxPages
        // of zero or less means no limit.
        if (m_column + 1 >= int(m_lefts.size())) {
            if (m_report.maxPages > 0 && int(m_pages.size()) >= m_report.maxPages) return false;
            newPage();
        } else {
            ++m_column;
            startColumn();
        }
        return true;
    }

    // False when the record finds no room on the pages allowed.
    bool detail(int record)
    {
        BandInstance b =
            instance(BandKind::Detail, m_column, QPointF(m_lefts.at(m_column), m_y), m_columnWidth, record);
        // A record moves on only when its column already holds one. An overly tall record
        // therefore still starts in an empty column instead of moving on forever. The 1e-6
        // tolerates rounding.
        if (m_y + b.height > m_bottomLimit + 1e-6 && m_columnHasDetail) {
            if (!nextColumn()) return false;
            // Only its place changes; the band keeps the content that was prepared for it.
            b.column = m_column;
            b.origin = QPointF(m_lefts.at(m_column), m_y);
        }
        // A record taller than a whole column is cut at the column's foot.
        b.height = std::min(b.height, std::max(0.0, m_bottomLimit - m_y));
        m_y += b.height;
        m_columnHasDetail = true;
        m_contentBottom = std::max(m_contentBottom, m_y);
        page().bands.push_back(std::move(b));
        return true;
    }

    void summary()
    {
        const ReportBand& band = m_report.band(BandKind::Summary);
        if (!band.present()) return;
        const PageSetup& setup = m_report.page;
        // The summary spans the printable width below the lowest content of the page, across all
        // columns.
        BandInstance b = instance(BandKind::Summary, -1, QPointF(setup.margins.left(), m_contentBottom),
                                  setup.printableWidth(), -1);
        if (m_contentBottom + b.height > m_bottomLimit + 1e-6) {
            // When the page limit has been reached, the summary is dropped.
            if (m_report.maxPages > 0 && int(m_pages.size()) >= m_report.maxPages) return;
            newPage();
            // On the new page, m_contentBottom lies below the headers and the column header.
            b.origin.setY(m_contentBottom);
        }
        // The summary is cut at the footer, as a detail is.
        b.height = std::min(b.height, std::max(0.0, m_bottomLimit - b.origin.y()));
        page().bands.push_back(std::move(b));
    }

    const BandedReport& m_report;
    std::vector<std::unique_ptr<ReportLayout::Page>>& m_pages;
    int& m_records;
    QSizeF m_paper;
    QList<double> m_lefts;
    double m_columnWidth = 0;
    double m_bottomLimit = 0;
    double m_columnTop = 0;
    double m_contentBottom = 0;
    double m_y = 0;
    int m_column = 0;
    bool m_columnHasDetail = false;
    QHash<const ReportItem*, const Field*> m_fields;
    QHash<QByteArray, QImage> m_images;
    QList<DataSet*> m_opened;
};

} // namespace

// An invalid print time means the current time.
ReportLayout::ReportLayout(const BandedReport& report, const QDateTime& printTime)
    : m_report(report), m_printTime(printTime.isValid() ? printTime : QDateTime::currentDateTime()),
      m_paper(report.page.paperSize())
{
    // The substitutions must exist before pass one measures any text.
    ReportFonts::install();
    // The whole layout happens here, so the pages are complete when the constructor returns.
    PassOne(report, m_pages, m_recordCount).run();
}

ReportLayout::~ReportLayout() = default;

QList<ReportLayout::PlacedBand> ReportLayout::placedBands(int page) const
{
    QList<PlacedBand> out;
    // Out-of-range pages give an empty list. The rects are in millimetres.
    if (page < 0 || page >= pageCount()) return out;
    for (const BandInstance& b : m_pages[size_t(page)]->bands)
        out << PlacedBand{b.kind, page, b.column, QRectF(b.origin, QSizeF(b.width, b.height)), b.record};
    return out;
}

PageOps ReportLayout::pageOps(int index) const
{
    PageOps ops;
    if (index < 0 || index >= pageCount()) return ops;
    // The page count is final by now, which the page-count variables need.
    const int count = pageCount();
    for (const BandInstance& b : m_pages[size_t(index)]->bands) {
        const ReportBand& band = m_report.band(b.kind);
        const double bandBottom = b.origin.y() + b.height;
        for (int i = 0; i < band.items.size(); ++i) {
            const ReportItem& item = band.items.at(i);
            const PreparedItem& p = b.items[size_t(i)];
            // Item rects are relative to their band's origin.
            const QRectF r = item.rect.translated(b.origin);
            switch (item.kind) {
            case ItemKind::Label:
            case ItemKind::DbText:
            case ItemKind::DbMemo:
            case ItemKind::SystemVariable: {
                QStringList lines = p.lines;
                if (item.kind == ItemKind::SystemVariable) {
                    switch (item.variable) {
                    case SystemVariableKind::PrintDateTime:
                        lines = {DisplayFormat::formatDateTime(
                            item.displayFormat.isEmpty() ? QStringLiteral("c") : item.displayFormat,
                            m_printTime, m_report.dateFormats)};
                        break;
                    case SystemVariableKind::PageNumber:
                        lines = {QString::number(index + 1)};
                        break;
                    case SystemVariableKind::PageCount:
                        lines = {QString::number(count)};
                        break;
                    case SystemVariableKind::PageSetDesc:
                        lines = {QStringLiteral("Page %1 of %2").arg(index + 1).arg(count)};
                        break;
                    }
                }
                for (int l = 0; l < lines.size(); ++l) {
                    const double top = r.top() + l * p.lineHeight;
                    // Lines after the first stop where they would cross the band's bottom, which
                    // may have been cut at the column's foot. The first line is always drawn.
                    if (l > 0 && top + p.lineHeight > bandBottom + 1e-6) break;
                    DrawOp op;
                    op.kind = DrawOp::Kind::Text;
                    const double width =
                        r.width() > 0 ? r.width() : ReportFonts::textWidth(item.font, lines.at(l));
                    op.rect = QRectF(r.left(), top, width, p.lineHeight);
                    op.text = lines.at(l);
                    op.font = item.font;
                    op.alignment = item.alignment;
                    op.pen = item.font.color;
                    ops << op;
                }
                break;
            }
            case ItemKind::Line: {
                const double pen = item.weight * kMmPerPoint;
                // A rect narrower than it is tall draws a vertical rule along its left edge;
                // otherwise a horizontal rule is drawn along its top.
                const bool vertical = r.width() < r.height();
                const int strokes = item.lineStyle == LineStyle::Double ? 2 : 1;
                for (int s = 0; s < strokes; ++s) {
                    DrawOp op;
                    op.kind = DrawOp::Kind::Line;
                    op.penWidth = pen;
                    op.pen = item.penColor;
                    // Strokes are centred half a pen inside the edge, and the second stroke lies
                    // two pens further on, leaving a gap of one pen. A 1 pt line gives 0.353 mm
                    // strokes at 0.176 mm and 0.882 mm.
                    const double offset = pen / 2 + s * 2 * pen;
                    op.line = vertical ? QLineF(r.left() + offset, r.top(), r.left() + offset, r.bottom())
                                       : QLineF(r.left(), r.top() + offset, r.right(), r.top() + offset);
                    ops << op;
                }
                break;
            }
            case ItemKind::Box: {
                DrawOp op;
                op.kind = DrawOp::Kind::Box;
                op.rect = r;
                op.penWidth = item.weight * kMmPerPoint;
                op.pen = item.penColor;
                op.brush = item.brushColor;
                ops << op;
                break;
            }
            case ItemKind::DbImage: {
                // Items with no picture or an empty rect draw nothing.
                if (p.image.isNull() || r.isEmpty()) break;
                QRectF target = r;
                if (item.keepAspectRatio) {
                    // Fits the picture inside the rect: a 400 by 200 picture in a 30 by 30 mm rect
                    // becomes 30 by 15 mm. It sits at the top-left unless centre is set.
                    QSizeF size = QSizeF(p.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target = QRectF(r.topLeft(), size);
                    if (item.centre) target.moveCenter(r.center());
                }
                DrawOp op;
                op.kind = DrawOp::Kind::Image;
                op.rect = target;
                op.image = p.image;
                ops << op;
                break;
            }
            }
        }
    }
    return ops;
}

bool ReportLayout::print(ReportTarget& target, int first, int last) const
{
    // A negative or too large last means the last page, and first is clamped to 0. A range with
    // first after last sends no pages.
    if (last < 0 || last >= pageCount()) last = pageCount() - 1;
    first = std::max(0, first);
    if (!target.beginDocument(m_report.page, std::max(0, last - first + 1))) return false;
    for (int i = first; i <= last; ++i) {
        // Pages keep their absolute index. A refused page ends the document and fails the print,
        // whatever endDocument answers.
        if (!target.addPage(i, pageOps(i))) {
            target.endDocument();
            return false;
        }
    }
    return target.endDocument();
}
