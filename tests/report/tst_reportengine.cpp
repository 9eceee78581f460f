// The report engine: display formats, the two-pass layout over a dataset (columns, pages,
// stretching bands, system variables), the drawing operations and the targets.
#include "platform/DataSet.h"
#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"
#include "report/DisplayFormat.h"
#include "report/ReportFonts.h"
#include "report/ReportLayout.h"
#include "report/ReportTarget.h"
#include "report/utRBStorageNone.h"

#include <QBuffer>
#include <QFontInfo>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Shared by the layout, wrap and stretch tests, so the widths and line heights they measure match
// the items the report draws.
const ReportFont kArial8{QStringLiteral("Arial"), 8};

// Rows (NAME, DESCR, COST, PICTURE) in a scratch database, read through a platform dataset.
class Rows
{
public:
    // Each Rows builds its own SQLite file in a temporary folder. Row i gets N = i, NAME "ROW "
    // plus i padded to four digits (i = 2 gives "ROW 0002"), COST i + 0.5, and DESCR "short"
    // unless i equals longRow. Only row 0 gets a PICTURE. The default longRow of -1 matches no
    // row, so every description is short.
    explicit Rows(int count, const QString& longDescriptionAt = QString(), int longRow = -1)
    {
        const QString path = m_dir.filePath(QStringLiteral("rows.db"));
        {
            // The inner block ends db and q before removeDatabase runs, because Qt warns when a
            // connection is removed while objects still use it.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows-setup"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            q.exec(
                QStringLiteral("CREATE TABLE T (N INTEGER, NAME VARCHAR(30), DESCR VARCHAR(200), COST FLOAT, "
                               "PICTURE BLOB)"));
            // One transaction around all the inserts keeps the 300-row fixtures quick to build.
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?)"));
            for (int i = 0; i < count; ++i) {
                q.addBindValue(i);
                q.addBindValue(QStringLiteral("ROW %1").arg(i, 4, 10, QLatin1Char('0')));
                q.addBindValue(i == longRow ? longDescriptionAt : QStringLiteral("short"));
                // COST is i + 0.5, so the "$####.##" picture shows "$.5" for row 0 and "$1.5" for
                // row 1, which the footer test looks for.
                q.addBindValue(i + 0.5);
                // Only row 0 carries an image; every other row binds an empty byte array.
                q.addBindValue(i == 0 ? picture() : QByteArray());
                q.exec();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rows-setup"));
        // The platform dataset reaches the same file through a connection string. ORDER BY N makes
        // a record's index equal the i it was inserted with.
        m_connection.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + path);
        m_connection.connect();
        data.setConnection(&m_connection);
        data.setSql(QStringLiteral("SELECT * FROM T ORDER BY N"));
    }

    // A picture twice as wide as high.
    static QByteArray picture()
    {
        // At 200 by 100 pixels the ratio is 2:1. Fitted into a 30 by 30 box, the picture becomes
        // 30 by 15 and is centred 7.5 below the box top.
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    DataSet data;

private:
    // QTemporaryDir holds rows.db and deletes the folder when the Rows object is destroyed.
    QTemporaryDir m_dir;
    SqlConnection m_connection;
};

// A two-column letter report: title, page header, column header, detail, page footer.
std::unique_ptr<BandedReport> twoColumns(DataSet* data)
{
    // Geometry is in millimetres. Letter paper (215.9 by 279.4) with 10 mm margins leaves 195.9
    // mm, which is the title's width. The two 90 mm columns start at page positions 10 and 110.
    auto r = std::make_unique<BandedReport>();
    r->name = QStringLiteral("rptTest");
    r->page.pageSize = QPageSize(QPageSize::Letter);
    r->page.margins = QMarginsF(10, 10, 10, 10);
    r->page.columns = 2;
    r->page.columnWidth = 90;
    r->page.columnPositions = {10, 110};
    r->pipeline = data;
    // The band heights are what the layout test adds up: title 20, page header 8, column header 6,
    // detail 5, footer 10. On the first page the column header therefore starts at 10 + 20 + 8 =
    // 38.
    ReportBand& title = r->band(BandKind::Title);
    title.height = 20;
    title.add(ReportItem::label(QStringLiteral("THE TITLE"), {0, 5, 195.9, 0}, kArial8, Qt::AlignHCenter));
    ReportBand& header = r->band(BandKind::PageHeader);
    header.height = 8;
    header.add(ReportItem::label(QStringLiteral("PAGE HEADER"), {0, 0, 195.9, 0}, kArial8));
    ReportBand& columnHeader = r->band(BandKind::ColumnHeader);
    columnHeader.height = 6;
    columnHeader.add(ReportItem::label(QStringLiteral("Name"), {1, 0, 20, 0}, kArial8));
    ReportBand& detail = r->band(BandKind::Detail);
    detail.height = 5;
    detail.add(ReportItem::dbText(QStringLiteral("NAME"), {1, 0, 25, 0}, kArial8));
    // DESCR is the 20 mm memo item; it is the one that wraps and stretches a row.
    detail.add(ReportItem::dbMemo(QStringLiteral("DESCR"), {30, 0, 20, 0}, kArial8));
    ReportItem& cost = detail.add(ReportItem::dbText(QStringLiteral("COST"), {55, 0, 20, 0}, kArial8));
    // With this picture, row 2's cost of 2.5 is drawn as "$2.5", the text the stretch test
    // searches for.
    cost.displayFormat = QStringLiteral("$####.##");
    ReportBand& footer = r->band(BandKind::PageFooter);
    footer.height = 10;
    // The page-set description draws "Page N of M", so the total page count must be known when
    // each footer is drawn.
    footer.add(ReportItem::systemVariable(SystemVariableKind::PageSetDesc, {150, 2, 40, 0}, kArial8));
    return r;
}

// Gathers the placed bands of one kind across every page, in page order and then in placedBands'
// order within each page.
QList<ReportLayout::PlacedBand> bandsOf(const ReportLayout& layout, BandKind kind)
{
    QList<ReportLayout::PlacedBand> out;
    for (int p = 0; p < layout.pageCount(); ++p)
        for (const ReportLayout::PlacedBand& b : layout.placedBands(p))
            if (b.kind == kind) out << b;
    return out;
}

// Returns the first text operation whose text matches exactly, or nullptr if none does. The
// pointer points into ops and is valid only while ops lives.
const DrawOp* textOp(const PageOps& ops, const QString& text)
{
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Kind::Text && op.text == text) return &op;
    return nullptr;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void formatFloat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dollars") << "$####.##" << 12.5 << "$12.5";
        // A '#' prints a digit only when one is significant. So 0.05 loses its leading zero, and
        // 0.0 leaves only the dollar sign.
        QTest::newRow("cents only") << "$####.##" << 0.05 << "$.05";
        QTest::newRow("zero shows no digit") << "$####.##" << 0.0 << "$";
        QTest::newRow("rounded") << "$####.##" << 1234.567 << "$1234.57";
        QTest::newRow("more digits than the picture") << "$####.##" << 123456.0 << "$123456";
        // A '0' forces a digit, which gives the ".50" here; the comma turns on thousands grouping.
        QTest::newRow("grouping and forced zeros") << "#,##0.00" << 1234567.5 << "1,234,567.50";
        QTest::newRow("negative") << "0.00" << -3.0 << "-3.00";
        // Semicolons split the format into positive, negative and zero sections. A negative
        // section takes the place of the minus sign.
        QTest::newRow("negative section") << "0.00;(0.00)" << -3.0 << "(3.00)";
        QTest::newRow("zero section") << "0.00;(0.00);nil" << 0.0 << "nil";
        QTest::newRow("quoted text") << "'USD' 0" << 7.0 << "USD 7";
        // An empty format falls back to plain number text.
        QTest::newRow("no format") << "" << 2.25 << "2.25";
    }
    void formatFloat()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(DisplayFormat::formatFloat(format, value), expected);
    }

    void formatDateTime_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // The codes ddddd, dddddd, t and tt choose among the patterns in ReportDateFormats.
        // "yyyy-MM-dd" uses none of them, so Qt formats it directly.
        QTest::newRow("short date and short time") << "ddddd t"
                                                   << "12/17/2026 9:05 PM";
        QTest::newRow("long date") << "dddddd"
                                   << "Thursday, December 17, 2026";
        QTest::newRow("long time") << "tt"
                                   << "9:05:07 PM";
        QTest::newRow("other text through Qt") << "yyyy-MM-dd"
                                               << "2026-12-17";
    }
    void formatDateTime()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        // The expected results show the order: short date, long date, short time, long time. For
        // example, "ddddd t" joins the first and third patterns.
        const ReportDateFormats formats{QStringLiteral("MM/dd/yyyy"), QStringLiteral("dddd, MMMM d, yyyy"),
                                        QStringLiteral("h:mm AP"), QStringLiteral("h:mm:ss AP")};
        const QDateTime when(QDate(2026, 12, 17), QTime(21, 5, 7));
        QCOMPARE(DisplayFormat::formatDateTime(format, when, formats), expected);
    }

    void fontsAreSubstituted()
    {
        // install runs first so that the lookups below see its substitutions. Tahoma may resolve
        // to itself when it is installed, otherwise to DejaVu Sans.
        ReportFonts::install();
        QCOMPARE(QFontInfo(ReportFonts::font({QStringLiteral("Arial"), 10})).family(),
                 QStringLiteral("Liberation Sans"));
        const QString tahoma = QFontInfo(ReportFonts::font({QStringLiteral("Tahoma"), 10})).family();
        QVERIFY2(tahoma == QLatin1String("Tahoma") || tahoma == QLatin1String("DejaVu Sans"),
                 qPrintable(tahoma));
    }

    void wrapKeepsEveryLineInsideTheWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "Used for the short-term relief of moderate pain and of fever in adults";
        QTest::newRow("one long word") << "PSEUDOEPHEDRINEHYDROCHLORIDEEXTENDEDRELEASE";
        QTest::newRow("line feeds") << "first\nsecond\r\nthird";
    }
    void wrapKeepsEveryLineInsideTheWidth()
    {
        QFETCH(QString, text);
        // 19.05 mm is narrow enough that each sample needs at least two lines at 8 points.
        const QStringList lines = ReportFonts::wrap(kArial8, text, 19.05);
        QVERIFY(lines.size() >= 2);
        for (const QString& line : lines)
            QVERIFY2(ReportFonts::textWidth(kArial8, line) <= 19.05, qPrintable(line));
        // Each line is joined back together, and blanks, line feeds and carriage returns are
        // stripped from both sides. This checks that wrapping only drops separators and never a
        // letter, even when one long word is split mid-word.
        QString joined = lines.join(QString());
        QString expected = text;
        expected.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        QCOMPARE(joined.remove(QLatin1Char(' ')), expected);
    }

    // Records fill the first column, then the second, then the next page; the title is on
    // the first page only, the column header tops every column, the footer ends every page.
    void recordsFillColumnsThenPages()
    {
        // 150 rows of 5 mm cannot fit in two columns on one page, so the layout must go on to a
        // second page.
        Rows rows(150);
        auto report = twoColumns(&rows.data);
        ReportLayout layout(*report);
        QVERIFY(layout.pageCount() >= 2);
        QCOMPARE(layout.recordCount(), 150);

        const auto details = bandsOf(layout, BandKind::Detail);
        QCOMPARE(details.size(), 150);
        int previousPage = 0, previousColumn = 0;
        double previousBottom = 0;
        for (int i = 0; i < details.size(); ++i) {
            const auto& b = details.at(i);
            QCOMPARE(b.record, i);
            const bool sameColumn = b.page == previousPage && b.column == previousColumn;
            // Records in the same column must touch: each top equals the previous record's bottom.
            if (i > 0 && sameColumn) QCOMPARE(b.rect.top(), previousBottom); // packed without gaps
            if (!sameColumn) {
                // Moving on only when the next record no longer fits.
                QVERIFY(previousBottom + b.rect.height() > 279.4 - 10 - 10 - 1e-6);
                // Only two moves are legal: to the second column on the same page, or from the
                // second column to the first column of the next page.
                QVERIFY((b.page == previousPage && b.column == previousColumn + 1) ||
                        (b.page == previousPage + 1 && b.column == 0 && previousColumn == 1));
            }
            QCOMPARE(b.rect.left(), b.column == 0 ? 10.0 : 110.0);
            QVERIFY(b.rect.bottom() <= 279.4 - 10 - 10 + 1e-6);
            previousPage = b.page;
            previousColumn = b.column;
            previousBottom = b.rect.bottom();
        }

        const auto titles = bandsOf(layout, BandKind::Title);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first().page, 0);
        QCOMPARE(bandsOf(layout, BandKind::PageHeader).size(), layout.pageCount());
        // Each page has one column header per column. The last page has one fewer when its records
        // end in the first column; after the loop, previousColumn holds the last record's column.
        QCOMPARE(bandsOf(layout, BandKind::ColumnHeader).size(),
                 2 * layout.pageCount() - (previousColumn == 0));
        for (const auto& f : bandsOf(layout, BandKind::PageFooter))
            QCOMPARE(f.rect.bottom(), 279.4 - 10);
        for (const auto& h : bandsOf(layout, BandKind::ColumnHeader)) {
            // On page 0 the column header sits below the margin, title and page header (38). On
            // later pages the title is gone, so it sits at 10 + 8 = 18.
            const double top = h.page == 0 ? 10 + 20 + 8 : 10 + 8;
            QCOMPARE(h.rect.top(), top);
        }
    }

    // The page count is known before the first page is drawn: every footer names it.
    void everyFooterNamesThePageCount()
    {
        // 300 rows are enough for at least three pages, so a footer that used a running count
        // instead of the total would show up.
        Rows rows(300);
        auto report = twoColumns(&rows.data);
        ReportLayout layout(*report);
        CaptureReportTarget capture;
        QVERIFY(layout.print(capture));
        QVERIFY(capture.ended);
        QCOMPARE(capture.pages.size(), layout.pageCount());
        const int count = layout.pageCount();
        QVERIFY(count >= 3);
        // Every footer must show the final total, so the count has to be fixed before any page
        // reaches the target.
        for (int p = 0; p < count; ++p)
            QVERIFY2(capture.texts(p).contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(count)),
                     qPrintable(capture.texts(p).join(QLatin1Char('|'))));
        QVERIFY(capture.texts(0).contains(QStringLiteral("$.5")));
        QVERIFY(capture.texts(0).contains(QStringLiteral("$1.5")));
    }

    // A long description makes its row taller; the row's other items keep their tops and
    // the next row starts below the tall one.
    void longMemoStretchesItsRowOnly()
    {
        const QString longText =
            QStringLiteral("A description long enough to need several lines in a narrow column");
        // Only row 2 gets the long description.
        Rows rows(5, longText, 2);
        auto report = twoColumns(&rows.data);
        ReportLayout layout(*report);
        const auto details = bandsOf(layout, BandKind::Detail);
        QCOMPARE(details.size(), 5);
        // A row with a short memo keeps the band's 5 mm height. The stretched row must reach at
        // least three line heights.
        QCOMPARE(details.at(1).rect.height(), 5.0);
        QVERIFY(details.at(2).rect.height() > 3 * ReportFonts::lineHeight(kArial8) - 1e-6);
        // The row after the stretched one starts exactly where it ends.
        QCOMPARE(details.at(3).rect.top(), details.at(2).rect.bottom());

        const PageOps ops = layout.pageOps(0);
        const DrawOp* name = textOp(ops, QStringLiteral("ROW 0002"));
        const DrawOp* cost = textOp(ops, QStringLiteral("$2.5"));
        QVERIFY(name && cost);
        // The name and cost stay on the stretched row's top instead of moving down or being
        // centred.
        QCOMPARE(name->rect.top(), details.at(2).rect.top());
        QCOMPARE(cost->rect.top(), details.at(2).rect.top());
        int descriptionLines = 0;
        // Description lines are the text operations at the memo's left edge (band left plus 30 mm)
        // that lie inside row 2. Their count must equal what wrap returns for 20 mm, so layout and
        // drawing break lines the same way.
        for (const DrawOp& op : ops)
            if (op.kind == DrawOp::Kind::Text && op.rect.left() == details.at(2).rect.left() + 30 &&
                op.rect.top() >= details.at(2).rect.top() &&
                op.rect.bottom() <= details.at(2).rect.bottom() + 1e-6)
                ++descriptionLines;
        QCOMPARE(descriptionLines, ReportFonts::wrap(kArial8, longText, 20).size());
    }

    void emptyDataGivesOnePageWithItsHeadersAndFooter()
    {
        // With no rows the layout still produces one page, with the title, both headers and "Page
        // 1 of 1".
        Rows rows(0);
        auto report = twoColumns(&rows.data);
        ReportLayout layout(*report);
        QCOMPARE(layout.pageCount(), 1);
        CaptureReportTarget capture;
        QVERIFY(layout.print(capture));
        const QStringList texts = capture.texts(0);
        for (const char* text : {"THE TITLE", "PAGE HEADER", "Name", "Page 1 of 1"})
            QVERIFY2(texts.contains(QLatin1String(text)), text);
    }

    void unknownFieldIsRefused()
    {
        Rows rows(1);
        auto report = twoColumns(&rows.data);
        // NOSUCH is not a column of T.
        report->band(BandKind::Detail)
            .add(ReportItem::dbText(QStringLiteral("NOSUCH"), {0, 0, 5, 0}, kArial8));
        // The unknown field is reported by the layout constructor itself, before anything is
        // printed.
        QVERIFY_THROWS_EXCEPTION(EKvException, ReportLayout{*report});
    }

    // Pictures keep their aspect ratio, centred in their box; double lines are two strokes;
    // a label can take its text from a callback at layout time.
    void picturesLinesAndCallbacks()
    {
        Rows rows(1);
        // This report has only a title band; the page settings keep their defaults, and the
        // expected rect is built from their margins.
        BandedReport report;
        report.pipeline = &rows.data;
        ReportBand& title = report.band(BandKind::Title);
        title.height = 40;
        title.add(ReportItem::dbImage(&rows.data, QStringLiteral("PICTURE"), {10, 5, 30, 30}));
        title.add(ReportItem::line({0, 0, 100, 0}, 1.5, LineStyle::Double));
        title.add(ReportItem::line({0, 38, 100, 0}, 1.0));
        ReportItem agency = ReportItem::label(QString(), {50, 5, 50, 0}, kArial8);
        int calls = 0;
        // calls is captured by reference so the test can check that the callback ran exactly once
        // across layout and pageOps.
        agency.onGetText = [&calls] {
            ++calls;
            return QStringLiteral("Called");
        };
        title.add(agency);
        ReportLayout layout(report);
        const PageOps ops = layout.pageOps(0);
        QCOMPARE(calls, 1);
        QVERIFY(textOp(ops, QStringLiteral("Called")));
        const DrawOp* image = nullptr;
        int lines = 0;
        for (const DrawOp& op : ops) {
            if (op.kind == DrawOp::Kind::Image) image = &op;
            if (op.kind == DrawOp::Kind::Line) ++lines;
        }
        QVERIFY(image);
        const double left = report.page.margins.left(), top = report.page.margins.top();
        // The 200 by 100 picture scaled into the 30 by 30 box becomes 30 by 15. Centring it adds
        // (30 - 15) / 2 = 7.5 to the box's top of 5. The title sits at the page margins.
        QCOMPARE(image->rect, QRectF(left + 10, top + 5 + 7.5, 30, 15));
        // The double line is drawn as two strokes and the plain line as one, for three in all.
        QCOMPARE(lines, 3);
    }

    // Every target gets the same pages: images of the paper's size at the resolution asked,
    // with the text drawn where the operations say.
    void imageTargetDrawsThePaper()
    {
        Rows rows(3);
        auto report = twoColumns(&rows.data);
        ReportLayout layout(*report);
        // At 72 dots per inch, one point is one pixel, so Letter (8.5 by 11 inches) becomes 612 by
        // 792.
        ImageReportTarget images(72);
        QVERIFY(layout.print(images));
        QCOMPARE(images.images().size(), layout.pageCount());
        const QImage& page = images.images().first();
        QCOMPARE(page.size(), QSize(612, 792)); // Letter at 72 dots per inch
        // Something dark where the first record's name is drawn, white in the margin.
        const PageOps ops = layout.pageOps(0);
        const DrawOp* name = textOp(ops, QStringLiteral("ROW 0000"));
        QVERIFY(name);
        // Operation rects are in millimetres; multiplying by 72 / 25.4 converts them to pixels.
        // For example, 11 mm becomes qRound(31.18) = 31.
        const QRect where(qRound(name->rect.left() * 72 / 25.4), qRound(name->rect.top() * 72 / 25.4),
                          qRound(name->rect.width() * 72 / 25.4), qRound(name->rect.height() * 72 / 25.4));
        bool dark = false;
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                if (qGray(page.pixel(x, y)) < 128) dark = true;
        QVERIFY(dark);
        // Pixel (2, 2) lies inside the 10 mm margin, which is about 28 pixels wide, so it must
        // stay white.
        QCOMPARE(page.pixel(2, 2), qRgb(255, 255, 255));
    }

    void maxPagesStopsAtTheLastPageAllowed()
    {
        Rows rows(300);
        auto report = twoColumns(&rows.data);
        // With maxPages at 1, layout stops after the first page. recordCount then counts only the
        // records actually placed, which must be more than 50 and fewer than 300.
        report->maxPages = 1;
        ReportLayout layout(*report);
        QCOMPARE(layout.pageCount(), 1);
        QCOMPARE(layout.recordCount(), bandsOf(layout, BandKind::Detail).size());
        QVERIFY(layout.recordCount() > 50 && layout.recordCount() < 300);
    }

    void printsAPageRange()
    {
        Rows rows(300);
        auto report = twoColumns(&rows.data);
        ReportLayout layout(*report);
        CaptureReportTarget capture;
        // The range is inclusive and zero-based. The target receives page index 1 only, and is
        // told to expect one page.
        QVERIFY(layout.print(capture, 1, 1));
        QCOMPARE(capture.pageIndexes, QList<int>{1});
        QCOMPARE(capture.announcedPages, 1);
    }

    void pdfTargetReportsAFileItCannotWrite()
    {
        Rows rows(1);
        auto report = twoColumns(&rows.data);
        ReportLayout layout(*report);
        // The folder does not exist, so print returns false and the error message names the file.
        PdfReportTarget pdf(QStringLiteral("/nonexistent-folder/x/report.pdf"));
        QVERIFY(!layout.print(pdf));
        QVERIFY(pdf.errorString().contains(QStringLiteral("report.pdf")));
    }

    // No report preference survives: every read answers the default it was asked with.
    void storageNoneKeepsNothing()
    {
        // With the None storage, every write is dropped and every read returns the default passed
        // in, whatever was written before.
        QCOMPARE(ReportSettings::ActiveClassDescription(), QStringLiteral("None"));
        QCOMPARE(TppCustomIniNone::DefaultStorageName(), QString());
        auto storage = ReportSettings::CreateStorage();
        const QString s = QStringLiteral("Preview"), i = QStringLiteral("Zoom");
        storage->WriteInteger(s, i, 250);
        storage->WriteString(s, i, QStringLiteral("250"));
        storage->WriteBool(s, i, true);
        storage->WriteDateTime(s, i, QDateTime::currentDateTime());
        QCOMPARE(storage->ReadInteger(s, i, 100), 100);
        QCOMPARE(storage->ReadString(s, i, QString()), QString());
        QCOMPARE(storage->ReadString(s, i, QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(storage->ReadBool(s, i, false), false);
        QCOMPARE(storage->ReadFloat(s, i, 1.5), 1.5);
        const QDateTime when(QDate(2020, 1, 2), QTime(3, 4));
        QCOMPARE(storage->ReadDateTime(s, i, when), when);
        // Erasing the section and reading through a fresh storage also gives the default back.
        storage->EraseSection(s);
        QCOMPARE(ReportSettings::CreateStorage()->ReadInteger(s, i, 75), 75);
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
