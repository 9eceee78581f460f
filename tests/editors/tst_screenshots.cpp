// Renders two code-table editors on the demonstration site, as a person sees them with
// the demo data, and checks that the grab shows the window with its rows. When the
// environment variable JAILCFG_SCREENSHOT_DIR names a folder, the pictures are saved
// there as editor-judges.png and editor-courts.png.
#include "editors_site.h"

#include "editors/CodeTableEditors.h"
#include "editors/fmCodeTableList.h"
#include "platform/DbGrid.h"

#include <QDir>
#include <QPixmap>
#include <QtTest>

Q_DECLARE_METATYPE(CodeTableMember)

class TestScreenshots : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

private slots:
    void initTestCase() { m_site = std::make_unique<EditorSite>(true); }
    void cleanupTestCase() { m_site.reset(); }

    void grab_data()
    {
        QTest::addColumn<CodeTableMember>("member");
        QTest::addColumn<QString>("file");
        QTest::newRow("judges") << CodeTableMember::Judge << "editor-judges.png";
        QTest::newRow("courts") << CodeTableMember::Court << "editor-courts.png";
    }
    void grab()
    {
        QFETCH(CodeTableMember, member);
        QFETCH(QString, file);
        std::unique_ptr<TfrmCodeTableList> w(CreateCodeTableWindow(member));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(w->grid()->model()->rowCount() > 0);  // the demo site has rows for both
        const QPixmap picture = w->grab();
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), w->size() * picture.devicePixelRatio());
        // Not one flat colour: the grid and the buttons were drawn.
        const QImage image = picture.toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 3);

        const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(picture.save(QDir(folder).filePath(file), "PNG"));
        }
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
