// The medication list as jailcfg-admin writes it to a PDF: the paper, the columns, the
// page count in every footer, rows that grow with their text, the agency in the title.
// The PDF is read back with poppler's pdfinfo and pdftotext (word boxes in points).
#include "TestSite.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Converts millimetres to PDF points, which is what pdftotext reports; 1 mm is about 2.835 points.
constexpr double kPointsPerMm = 72 / 25.4;

// One word from pdftotext's bbox output: its zero-based page, the top-left corner of its box in
// points, and its text.
struct Word
{
    int page;
    double x, y;
    QString text;
};

struct Pdf
{
    int pages = 0;
    QString pageSize;
    QList<Word> words;
    QStringList pageTexts; // each page's words joined by blanks

    // Returns every word that matches exactly, in document order; the tests use the count to catch
    // duplicates.
    QList<Word> find(const QString& text) const
    {
        QList<Word> out;
        for (const Word& w : words)
            if (w.text == text) out << w;
        return out;
    }
};

// Waits up to 120 seconds and stops the whole run with qFatal if the program has not finished.
// Standard output and standard error are returned together, so error messages can be checked. The
// exit code is stored only when status is given.
QString run(const QString& program, const QStringList& args, int* status = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) qFatal("%s did not finish", qPrintable(program));
    if (status) *status = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

Pdf readPdf(const QString& file)
{
    Pdf pdf;
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // pdfinfo prints "Pages:" and "Page size:" lines; the size is captured up to and including
    // "pts".
    pdf.pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    pdf.pageSize = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]*pts)")).match(info).captured(1);
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // The pattern matches each page start as well as each word. That lets one counter assign words
    // to pages in document order.
    const QRegularExpression word(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    // The counter starts at -1 so that the first page tag makes it 0.
    int page = -1;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            pdf.pageTexts << QString();
            continue;
        }
        QString text = m.captured(3);
        // pdftotext writes XML text. Only the apostrophe and ampersand entities are turned back,
        // which is enough for agency names such as "Sheriff's".
        text.replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        pdf.words << Word{page, m.captured(1).toDouble(), m.captured(2).toDouble(), text};
        pdf.pageTexts[page] += (pdf.pageTexts[page].isEmpty() ? QString() : QStringLiteral(" ")) + text;
    }
    return pdf;
}

void addMedication(TestSite& site, int i, const QString& name, const QString& description)
{
    // Medication i gets number "N<i>", cost 1.25, purpose "Purpose", and a key of MEDKEY plus i
    // padded to 16 digits; for example, i = 2 gives MEDKEY0000000000000002.
    site.exec(
        QStringLiteral("INSERT INTO CFGMEDICATION (MEDICATIONNAME, MEDICATIONNO, COST, MEDICATIONDESCR, "
                       "MEDICATIONPURPOSE, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?)"),
        {name, QStringLiteral("N%1").arg(i), 1.25, description, QStringLiteral("Purpose"),
         QStringLiteral("MEDKEY%1").arg(i, 16, 10, QLatin1Char('0'))});
}

} // namespace

class TestMedList : public QObject
{
    Q_OBJECT

    QString m_admin;
    QTemporaryDir m_out;

    // Runs the admin program's medications report for the site. On a nonzero exit it logs the
    // combined output and returns an empty Pdf, so the checks that follow fail on zero pages.
    Pdf writeReport(TestSite& site, const QString& name)
    {
        const QString file = m_out.filePath(name);
        int status = -1;
        const QString output = run(m_admin,
                                   {QStringLiteral("report"), QStringLiteral("medications"),
                                    QStringLiteral("--pdf"), file, QStringLiteral("--site"), site.folder()},
                                   &status);
        if (status != 0) qWarning("%s", qPrintable(output));
        return status == 0 ? readPdf(file) : Pdf{};
    }

private slots:
    void initTestCase()
    {
        // The program's path comes from the environment. Without it the whole test case is
        // skipped, not failed.
        m_admin = qEnvironmentVariable("JAILCFG_ADMIN");
        if (m_admin.isEmpty()) QSKIP("JAILCFG_ADMIN is not set (run through ctest)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "poppler-utils are missing: run scripts/install-deps.sh");
    }

    // 120 medications on a site without an agency: US Legal pages; the names run down the
    // first column, then the second, then on to the next page; every footer gives the
    // same page count; the title shows "XXXX" for the missing agency name.
    void longListFillsColumnsAndPages()
    {
        TestSite site;
        for (int i = 1; i <= 120; ++i)
            addMedication(site, i, QStringLiteral("MED%1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("Tablet"));
        const Pdf pdf = writeReport(site, QStringLiteral("long.pdf"));
        // 612 by 1008 points is 8.5 by 14 inches.
        QCOMPARE(pdf.pageSize, QStringLiteral("612 x 1008 pts")); // 215.9 x 355.6 mm
        QCOMPARE(pdf.pages, 2);
        QCOMPARE(pdf.pageTexts.size(), pdf.pages);

        // The second column starts 105.41 mm from the page's left edge. Any word at or beyond that
        // point, in points, is counted as column 1.
        const double secondColumn = 105.41 * kPointsPerMm;
        int previousPage = 0, previousColumn = 0;
        double previousY = 0;
        // perColumn counts names per unbroken run of one column. It starts at {0} because the
        // first name adds to the last entry.
        QList<int> perColumn{0};
        for (int i = 1; i <= 120; ++i) {
            const QList<Word> hits = pdf.find(QStringLiteral("MED%1").arg(i, 3, 10, QLatin1Char('0')));
            QCOMPARE(hits.size(), 1);
            const Word& w = hits.first();
            const int column = w.x >= secondColumn ? 1 : 0;
            // Each name must start within 40 mm of its column's left edge.
            QVERIFY(w.x < (column == 0 ? 40 : secondColumn + 40) * kPointsPerMm);
            if (w.page == previousPage && column == previousColumn) {
                if (i > 1) QVERIFY2(w.y > previousY, qPrintable(w.text));
                ++perColumn.last();
            } else {
                const bool nextColumn = w.page == previousPage && column == previousColumn + 1;
                const bool nextPage = w.page == previousPage + 1 && column == 0 && previousColumn == 1;
                QVERIFY2(nextColumn || nextPage, qPrintable(w.text));
                perColumn << 1;
            }
            previousPage = w.page;
            previousColumn = column;
            previousY = w.y;
        }
        QCOMPARE(perColumn.size(), 3); // page 1 both columns, page 2 the first
        // Equal counts in the first two runs show that the first column filled up before the
        // second began.
        QCOMPARE(perColumn.at(0), perColumn.at(1));

        for (int p = 0; p < pdf.pages; ++p) {
            QVERIFY2(pdf.pageTexts.at(p).contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pdf.pages)),
                     qPrintable(pdf.pageTexts.at(p)));
            QVERIFY(pdf.pageTexts.at(p).contains(QStringLiteral("Printed On:")));
            QVERIFY(pdf.pageTexts.at(p).contains(QStringLiteral("Name No Cost Description Purpose")));
        }
        // The agency name is missing, so the title starts with the XXXX placeholder; the title
        // appears on the first page only.
        QVERIFY(pdf.pageTexts.at(0).startsWith(QStringLiteral("XXXX MEDICATION LIST MEDICATION LIST")));
        QVERIFY(!pdf.pageTexts.at(1).contains(QStringLiteral("XXXX")));
        // Each of the 120 costs of 1.25 must come out as "$1.25".
        QCOMPARE(pdf.find(QStringLiteral("$1.25")).size(), 120); // the cost through its display format
    }

    // A long description makes its row taller; the row's other items keep their tops and
    // the rows around it keep the usual height. The demo site's agency names the list.
    void longDescriptionGrowsItsRow()
    {
        // The demo site provides an agency name, which the title is checked for below.
        TestSite site({.demo = true});
        addMedication(site, 1, QStringLiteral("AAA FIRST"), QStringLiteral("Tablet"));
        addMedication(site, 2, QStringLiteral("AAB TALL"),
                      QStringLiteral("Extended release capsule taken whole with water"));
        addMedication(site, 3, QStringLiteral("AAC THIRD"), QStringLiteral("Tablet"));
        addMedication(site, 4, QStringLiteral("AAD FOURTH"), QStringLiteral("Tablet"));
        const Pdf pdf = writeReport(site, QStringLiteral("tall.pdf"));
        QCOMPARE(pdf.pages, 1);
        QVERIFY(
            pdf.pageTexts.at(0).startsWith(QStringLiteral("Alder County Sheriff's Office MEDICATION LIST")));

        auto top = [&](const QString& text) {
            const QList<Word> hits = pdf.find(text);
            return hits.size() == 1 ? hits.first().y : -1.0;
        };
        const double first = top(QStringLiteral("FIRST")), tall = top(QStringLiteral("TALL"));
        const double third = top(QStringLiteral("THIRD")), fourth = top(QStringLiteral("FOURTH"));
        QVERIFY(first > 0 && tall > 0 && third > 0 && fourth > 0);
        // 5.556 mm is the usual row height, in points. Rounding tenths of a point lets rows match
        // within about 0.1 point.
        const double usual = 5.556 * kPointsPerMm;
        QCOMPARE(qRound((tall - first) * 10), qRound(usual * 10));
        QCOMPARE(qRound((fourth - third) * 10), qRound(usual * 10));
        // The tall row must be more than 2.5 usual rows high.
        QVERIFY(third - tall > 2.5 * usual);
        // The tall row's number, cost, first description word and purpose start on its top.
        for (const char* item : {"N2", "Extended", "Purpose"}) {
            bool onTop = false;
            for (const Word& w : pdf.find(QString::fromLatin1(item)))
                if (qAbs(w.y - tall) < 0.5) onTop = true;
            QVERIFY2(onTop, item);
        }
        // The description's last word is further down, inside the row.
        const double last = top(QStringLiteral("water"));
        QVERIFY(last > tall + usual / 2 && last < third);
    }

    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Usage errors exit with 2; a file that cannot be written exits with 1.
        QTest::newRow("no file") << QStringList{"report", "medications"} << 2 << "--pdf FILE is required";
        QTest::newRow("unknown report")
            << QStringList{"report", "inmates", "--pdf", "x.pdf"} << 2 << "unknown report \"inmates\"";
        QTest::newRow("unwritable file")
            << QStringList{"report", "medications", "--pdf", "/nonexistent/dir/x.pdf"} << 1
            << "Cannot write the file";
    }
    void commandLineErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestSite site;
        int exitCode = -1;
        // The fetched args get "--site" and the folder appended. The output must be a single line
        // holding the message.
        const QString output = run(m_admin, args << QStringLiteral("--site") << site.folder(), &exitCode);
        QCOMPARE(exitCode, status);
        QVERIFY2(output.contains(message), qPrintable(output));
        QCOMPARE(output.count(QLatin1Char('\n')), 1);
    }
};

QTEST_GUILESS_MAIN(TestMedList)
#include "tst_medlist.moc"
