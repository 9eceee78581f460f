// The preview frame and its redaction, the printer's absence, and the medication list
// shown through the preview window of the report holder.
#include "DataModules.h"
#include "TestSite.h"
#include "app/EditorContext.h"
#include "app/dmVARDO.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "platform/SqlConnection.h"
#include "report/ReportLayout.h"
#include "report/ReportTarget.h"
#include "reports/KvRedactionLib.h"
#include "reports/faReportPreviewer.h"
#include "reports/fmVardoRpts.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"

#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One font is used for every detail text item in Pages.
const ReportFont kFont{QStringLiteral("Arial"), 10};

// Numbered rows in a scratch database, two pages of them in a one-column report.
class Pages
{
public:
    Pages()
    {
        const QString path = m_dir.filePath(QStringLiteral("rows.db"));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows-setup"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE T (TXT VARCHAR(40))"));
            for (int i = 0; i < 70; ++i)
                q.exec(QStringLiteral("INSERT INTO T VALUES ('SECRET LINE %1')")
                           .arg(i, 3, 10, QLatin1Char('0')));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rows-setup"));
        m_connection.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + path);
        m_connection.connect();
        m_data.setConnection(&m_connection);
        m_data.setSql(QStringLiteral("SELECT * FROM T"));
        // The report reads its rows through m_data, which lives as long as this object.
        report.pipeline = &m_data;
        ReportBand& detail = report.band(BandKind::Detail);
        // A detail height of 6 with 70 rows fills two pages; the tests rely on that count.
        detail.height = 6;
        detail.add(ReportItem::dbText(QStringLiteral("TXT"), {0, 0, 100, 0}, kFont));
    }
    BandedReport report;

private:
    QTemporaryDir m_dir;
    SqlConnection m_connection;
    DataSet m_data;
};

// A left-button drag on the shown page image, in its pixels.
void drag(TKvRedactor* redactor, QPoint from, QPoint to)
{
    // Events go straight to the label that shows the page, in its pixel coordinates; the global
    // position is mapped from them.
    QLabel* image = redactor->imgPreview();
    auto send = [image](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, image->mapToGlobal(at), button, buttons, {});
        QApplication::sendEvent(image, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // The moves carry no button of their own but report the left button held, as a real drag
    // would.
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QImage region(const QImage& image, const QRect& r)
{
    // Both sides of a comparison are converted to one pixel format, so only the pixels decide.
    return image.copy(r).convertToFormat(QImage::Format_RGB32);
}

// A PDF with one page whose text is read back with poppler's pdftotext.
QString pdfText(const QString& file)
{
    QProcess p;
    // With "-" as the output, pdftotext writes the text to standard output. The result is empty
    // both when the PDF holds no text and when the program can't be started.
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestReportPreviewer : public QObject
{
    Q_OBJECT

private slots:
    void frameStartsInPreviewWithCloseHidden()
    {
        Pages pages;
        TfraReportPreviewer frame;
        // Before a report is set there is nothing to redact, so the action is off.
        QVERIFY(!frame.actRedact->isEnabled()); // no report yet
        frame.setReport(&pages.report);
        QCOMPARE(frame.Layout()->pageCount(), 2);
        // The frame on its own hides its close button; the preview window shows it, as the
        // medication test checks.
        QVERIFY(!frame.CloseButtonVisible());
        QVERIFY(frame.actRedact->isEnabled());
        QVERIFY(!frame.RedactionEnabled());
        frame.actNextPage->trigger();
        // The viewer counts pages from 1, while the redactor's CurrentViewPage counts from 0.
        QCOMPARE(frame.ppViewer1()->AbsolutePageNo(), 2);
        QCOMPARE(frame.edtPage->text(), QStringLiteral("2"));
        frame.actNextPage->trigger();
        QCOMPARE(frame.ppViewer1()->AbsolutePageNo(), 2); // not past the last
        frame.edtPage->clear();
        // An empty page field followed by Return goes to page 1.
        QTest::keyClick(frame.edtPage, Qt::Key_Return);
        QCOMPARE(frame.ppViewer1()->AbsolutePageNo(), 1); // not a number: page 1
    }

    // Without any printer the frame says so and claims nothing.
    void noPrinterWarnsAndNothingIsPrinted()
    {
        Pages pages;
        TfraReportPreviewer frame;
        frame.setReport(&pages.report);
        // Both hooks replace system checks. asked records whether printing got as far as choosing
        // a job.
        frame.printerInstalled = [] { return false; };
        bool asked = false;
        frame.choosePrintJob = [&asked](int) {
            asked = true;
            return TfraReportPreviewer::PrintJob{};
        };
        MessageScript script;
        script.answer(MsgButton::Ok);
        frame.actPrint->trigger();
        QCOMPARE(script.shownTexts(),
                 QStringList{QStringLiteral("An installed printer was not detected.\n\r"
                                            "A printer must be installed to view or print reports.")});
        QVERIFY(!frame.WasPrinted());
        QVERIFY(!asked);
    }

    // A rectangle drawn on page 2 is shown only there and changes nothing on page 1.
    void redactionOnPage2HidesNothingOnPage1()
    {
        Pages pages;
        TfraReportPreviewer frame;
        frame.setReport(&pages.report);
        frame.setRedactionEnabled(true);
        TKvRedactor* redactor = frame.Redactor();
        QCOMPARE(redactor->PageCount(), 2);
        // Page 1 is captured before any rectangle exists, to compare against later.
        const QImage clean = redactor->RedactedPage(0, TKvRedactor::PageDpi);
        frame.actNextPage->trigger();
        QCOMPARE(redactor->CurrentViewPage(), 1);
        // The drag from (20,20) to (200,60) gives a 180 by 40 rectangle. Its size is the end point
        // less the start, in pixels of the shown page.
        drag(redactor, {20, 20}, {200, 60});
        QCOMPARE(redactor->RedactionShapes(1).size(), 1);
        QCOMPARE(redactor->RedactionShapes(1).first()->geometry(), QRect(20, 20, 180, 40));
        QVERIFY(redactor->RedactionShapes(1).first()->isVisibleTo(frame.Redactor()->Parent()));

        frame.actFirstPage->trigger();
        QCOMPARE(redactor->CurrentViewPage(), 0);
        QVERIFY(redactor->RedactionShapes(0).isEmpty());
        QVERIFY(!redactor->RedactionShapes(1).first()->isVisibleTo(redactor->Parent()));
        QCOMPARE(redactor->RedactedPage(0, TKvRedactor::PageDpi), clean);
        frame.actNextPage->trigger();
        QVERIFY(redactor->RedactionShapes(1).first()->isVisibleTo(redactor->Parent()));

        // Off and on again: every rectangle is gone.
        frame.setRedactionEnabled(false);
        // Switching redaction off and back on clears the rectangles of every page.
        frame.setRedactionEnabled(true);
        QVERIFY(redactor->RedactionShapes(0).isEmpty() && redactor->RedactionShapes(1).isEmpty());
    }

    void dragsThatMakeNoRectangle_data()
    {
        // A horizontal drag has no height, a vertical one no width, and a click neither. None may
        // leave a shape or a visible selection outline.
        QTest::addColumn<QPoint>("to");
        QTest::newRow("horizontal") << QPoint(200, 20);
        QTest::newRow("vertical") << QPoint(20, 200);
        QTest::newRow("click") << QPoint(20, 20);
    }
    void dragsThatMakeNoRectangle()
    {
        QFETCH(QPoint, to);
        Pages pages;
        TfraReportPreviewer frame;
        frame.setReport(&pages.report);
        frame.setRedactionEnabled(true);
        drag(frame.Redactor(), {20, 20}, to);
        QVERIFY(frame.Redactor()->RedactionShapes(0).isEmpty());
        QVERIFY(!frame.Redactor()->shpSelection()->isVisible());
    }

    void dragPastTheEdgeIsClamped()
    {
        Pages pages;
        TfraReportPreviewer frame;
        frame.setReport(&pages.report);
        frame.setRedactionEnabled(true);
        // The size is that of the first page's image in pixels.
        const QSize page = frame.Redactor()->olPages().first().size();
        // The drag starts 50 pixels before the right edge and ends 400 past it. The width is
        // clamped to the 50 that remain; the height, 90 - 30 = 60, lies inside the page and is
        // kept.
        drag(frame.Redactor(), {page.width() - 50, 30}, {page.width() + 400, 90});
        QCOMPARE(frame.Redactor()->RedactionShapes(0).first()->geometry(),
                 QRect(page.width() - 50, 30, 50, 60));
    }

    // The redacted print is a picture: under the rectangle only the rectangle's own
    // background and pattern, and in the PDF no text at all.
    void redactedPrintHoldsNoTextUnderTheRectangle()
    {
        Pages pages;
        TfraReportPreviewer frame;
        frame.setReport(&pages.report);
        frame.setRedactionEnabled(true);
        TKvRedactor* redactor = frame.Redactor();
        // Over the first lines of text (the margin is 6.35 mm, about 24 pixels).
        const QRect cover(20, 20, 300, 60);
        // QRect's bottomRight is one pixel inside, (319, 79). Ending the drag one pixel further
        // gives a 300 by 60 rectangle equal to cover.
        drag(redactor, cover.topLeft(), cover.bottomRight() + QPoint(1, 1));
        QCOMPARE(redactor->RedactionShapes(0).first()->geometry(), cover);

        const QImage plain = redactor->RedactedPage(1, TKvRedactor::PageDpi); // page 2 has no rectangle
        const QImage printed = redactor->RedactedPage(0, TKvRedactor::PageDpi);
        // The expected look under the rectangle: a white page with only the shape painted at
        // cover.
        QImage blank(printed.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        {
            QPainter p(&blank);
            redactor->RedactionShapes(0).first()->paintOnto(p, QRectF(cover));
        }
        // The area is widened by one pixel right and down to take in the rectangle's last edge.
        // Printed and expected must match there, so no text shows through.
        QCOMPARE(region(printed, cover.adjusted(0, 0, 1, 1)), region(blank, cover.adjusted(0, 0, 1, 1)));
        // Page 2 differs in the same area, so the match above isn't just two empty areas.
        QVERIFY(region(plain, cover) != region(printed, cover));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("redacted.pdf"));
        frame.printerInstalled = [] { return true; };
        // The job prints every page, 0 to pageCount - 1, into a PDF file.
        frame.choosePrintJob = [&file](int pageCount) {
            TfraReportPreviewer::PrintJob job;
            job.target = std::make_unique<PdfReportTarget>(file);
            job.last = pageCount - 1;
            return job;
        };
        frame.actPrint->trigger();
        QVERIFY(frame.WasPrinted());
        QVERIFY(QFileInfo(file).size() > 0);
        // Redacted pages are printed as pictures, so the PDF holds no text to extract.
        QCOMPARE(pdfText(file), QString());

        // The same report printed without redaction keeps its text.
        frame.setRedactionEnabled(false);
        const QString plainFile = dir.filePath(QStringLiteral("plain.pdf"));
        PdfReportTarget pdf(plainFile);
        // Printing the layout directly, with redaction off, keeps real text, so the first row can
        // be found.
        QVERIFY(frame.Layout()->print(pdf));
        QVERIFY(pdfText(plainFile).contains(QStringLiteral("SECRET LINE 000")));
    }

    void printProgressCountsThePagesOfTheRun()
    {
        Pages pages;
        TfraReportPreviewer frame;
        frame.setReport(&pages.report);
        frame.setRedactionEnabled(true);
        QList<QPair<quint32, quint32>> progress;
        // Each progress call is recorded and answered with true.
        frame.Redactor()->OnPrintProgress = [&progress](quint32 done, quint32 total) {
            progress << qMakePair(done, total);
            return true;
        };
        CaptureReportTarget capture;
        QVERIFY(frame.Redactor()->PrintCurrentPage(capture));
        // Printing one page reports a single call with both values at 100.
        QCOMPARE(progress, (QList<QPair<quint32, quint32>>{{100, 100}}));
        QCOMPARE(capture.pages.size(), 1);
        QCOMPARE(capture.pages.first().size(), 1);
        // The current page arrives at the target as one image and nothing else.
        QCOMPARE(capture.pages.first().first().kind, DrawOp::Kind::Image);
    }

    // The medication list from the program's modules, in the preview window, maximised;
    // the holder exists only while the preview is open.
    void medicationListIsPreviewedMaximised()
    {
        TestSite site({.demo = true});
        DataModules modules(dtmAccess, dtmMastCfg, dtmVARDO);
        const EditorContext context{dtmVARDO, dtmMastCfg, nullptr};
        bool shown = false;
        // The hook runs while the preview is open, so the holder and the preview can be checked
        // from inside it.
        TfrmVardoRpts::previewHook = [&](TppPrintPreview* preview) {
            shown = true;
            QVERIFY(frmVardoRpts);
            QCOMPARE(frmVardoRpts->windowTitle(), QStringLiteral("Jail Configuration Reports"));
            QVERIFY(preview->windowState() & Qt::WindowMaximized);
            QVERIFY(preview->Previewer->CloseButtonVisible());
            const ReportLayout* layout = preview->Previewer->Layout();
            QVERIFY(layout);
            // The layout has one record per medication row in the demo data.
            QCOMPARE(layout->recordCount(), site.count(QStringLiteral("SELECT COUNT(*) FROM CFGMEDICATION")));
            CaptureReportTarget capture;
            QVERIFY(layout->print(capture));
            QVERIFY(capture.texts(0).contains(QStringLiteral("Alder County Sheriff's Office")));
            // The agency name is on the printed page and is also what ppDBAgencyGetText returns.
            QCOMPARE(frmVardoRpts->ppDBAgencyGetText(), QStringLiteral("Alder County Sheriff's Office"));
            int images = 0;
            for (const DrawOp& op : capture.pages.first())
                if (op.kind == DrawOp::Kind::Image) ++images;
            QCOMPARE(images, 2); // the logo, twice
        };
        PrintMedicationList(context);
        TfrmVardoRpts::previewHook = nullptr;
        QVERIFY(shown);
        // Once the preview closes the holder is gone, and no override cursor is left set.
        QVERIFY(!frmVardoRpts);
        QVERIFY(!QApplication::overrideCursor());
    }
    // The preview window on the demo site's medication list, as a person sees it: drawn,
    // the title, the column captions and the rows in view. When JAILCFG_SCREENSHOT_DIR
    // names a folder the picture is saved there (medication-list.png, the documentation's).
    void medicationListScreenshot()
    {
        TestSite site({.demo = true});
        DataModules modules(dtmAccess, dtmMastCfg, dtmVARDO);
        const EditorContext context{dtmVARDO, dtmMastCfg, nullptr};
        QImage picture;
        TfrmVardoRpts::previewHook = [&](TppPrintPreview* preview) {
            // The window is taken out of the maximised state and given a fixed size, so the
            // picture is always 960 by 820.
            preview->setWindowState(Qt::WindowNoState);
            preview->resize(960, 820);
            preview->show();
            QVERIFY(QTest::qWaitForWindowExposed(preview));
            // After zooming to the page width, the zoom field shows the calculated zoom followed
            // by " %".
            preview->Previewer->actZoomWidth->trigger();
            QCOMPARE(preview->Previewer->edtZoom->text(),
                     QStringLiteral("%1 %").arg(preview->Previewer->ppViewer1()->CalculatedZoom()));
            picture = preview->grab().toImage();
            preview->close();
        };
        PrintMedicationList(context);
        TfrmVardoRpts::previewHook = nullptr;
        QCOMPARE(picture.size(), QSize(960, 820));
        QSet<QRgb> colours;
        // Every fifth pixel in both directions is sampled. More than 20 distinct colours shows the
        // page was drawn, not left blank.
        for (int y = 0; y < picture.height(); y += 5)
            for (int x = 0; x < picture.width(); x += 5)
                colours.insert(picture.pixel(x, y));
        QVERIFY(colours.size() > 20);
        const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("medication-list.png"))));
    }
};

QTEST_MAIN(TestReportPreviewer)
#include "tst_reportpreviewer.moc"
