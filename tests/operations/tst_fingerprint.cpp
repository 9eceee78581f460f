// Fingerprinting on the demo site. The AFIS list: its rows and columns, adding and editing
// a pair in its edit window (the cursor in the value box for a pair that has an
// identifier), Cancel stores nothing, the delete question with the identifier and the
// value on their own lines, the empty list's warning. The scanner options: what is stored
// (or the defaults), OK enabled only after a change, the "1"/"0" encoding, the bounds of
// the numbers (at least one print, 0 to 100 per cent), Cancel stores nothing.
#include "operations_site.h"

#include "app/dmVARDO.h"
#include "operations/fmCFGFINGERPRINT.h"
#include "operations/fmCfgFingerScanners.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "settings/SettingsCatalogue.h"
#include "widgets/DbGrid.h"
#include "widgets/NumberSpinBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestFingerprint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listShowsPairs();
    void addAndEdit_data();
    void addAndEdit();
    void deletePair_data();
    void deletePair();
    void scannerOptions_data();
    void scannerOptions();
    void scannerBounds_data();
    void scannerBounds();
    void screenshots();

private:
    std::unique_ptr<TfrmCodeTableList> openList();
    std::unique_ptr<OperationsSite> m_site;
    CodeTableDescription m_description = FingerprintListDescription();
};

// Qt Test calls init before every test function and before every data row, so each row starts from
// a fresh OperationsSite holding the demo data, and changes made by one row never reach the next.
void TestFingerprint::init()
{
    m_site = std::make_unique<OperationsSite>();
}

void TestFingerprint::cleanup()
{
    // Dropping the site after each row means no window or data set from the previous row is still
    // tied to it when init builds the next one.
    m_site.reset();
}

// Builds the list window from m_description against the site's modules; the caller owns the window
// through the returned pointer, and it is shown so focus and sizes are real.
std::unique_ptr<TfrmCodeTableList> TestFingerprint::openList()
{
    std::unique_ptr<TfrmCodeTableList> w(m_description.createWindow(m_site->modules()));
    w->show();
    return w;
}

void TestFingerprint::listShowsPairs()
{
    auto w = openList();
    // The class name confirms that the description builds this specific form and not a plain code
    // table list.
    QCOMPARE(w->metaObject()->className(), "TfrmCFGFINGERPRINT");
    QCOMPARE(w->windowTitle(), QStringLiteral("Fingerprinting Configuration"));
    QVERIFY(w->width() >= 800);
    DbGrid* grid = w->grid();
    // The demo site holds three pairs; deletePair starts from the same count of three.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Identifier"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    // The grid stays read-only, so every change has to go through the edit window or the Delete
    // button.
    QVERIFY(!grid->editable());
}

void TestFingerprint::addAndEdit_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<bool>("ok");
    QTest::newRow("add, OK") << true << true;
    QTest::newRow("add, Cancel") << true << false;
    QTest::newRow("edit, OK") << false << true;
    QTest::newRow("edit, Cancel") << false << false;
}

void TestFingerprint::addAndEdit()
{
    QFETCH(bool, adding);
    QFETCH(bool, ok);
    auto w = openList();
    // The count is taken first so that add with OK can be checked as exactly one more row, and
    // every other case as no change.
    const int before = m_site->count("SELECT COUNT(*) FROM CFGFINGERPRINT");
    // Moving to ORI makes View/Edit open that row; when adding, the new pair is stored under its
    // own identifier, so this position does not matter.
    w->dataSet()->locate("VariableId", "ORI");
    QString focused;
    QString caption;
    // click() blocks while the modal edit window is open, so this handler does the typing and
    // closes the window; it copies what it sees into locals, and probe records whether it ran and
    // whether the window stayed open.
    auto probe = onNextModal<TfrmCFGFINGERPRINTedit>([&](TfrmCFGFINGERPRINTedit* edit) {
        caption = edit->windowTitle();
        focused = edit->focusWidget() ? edit->focusWidget()->objectName() : QString();
        if (adding) QTest::keyClicks(edit->dbeIdentifier, "Station");
        // Selecting first makes the typing replace the current value instead of appending to it.
        edit->dbeValue->selectAll();
        QTest::keyClicks(edit->dbeValue, "BOOKING-2");
        edit->findChild<QPushButton*>(ok ? "btnOK" : "btnCancel")->click();
    });
    (adding ? w->button("btnAdd") : w->button("btnViewEdit"))->click();
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    QCOMPARE(caption, QStringLiteral("Add/Edit Fingerprinting Information"));
    QCOMPARE(focused, adding ? QStringLiteral("dbeIdentifier") : QStringLiteral("dbeValue"));
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGFINGERPRINT"), before + (adding && ok ? 1 : 0));
    const QString stored = m_site
                               ->scalar("SELECT VariableValue FROM CFGFINGERPRINT WHERE VariableId = ?",
                                        {adding ? "Station" : "ORI"})
                               .toString();
    // The stored value is traced per case: with OK it is the typed text; with edit and Cancel, ORI
    // keeps its demo value; with add and Cancel, no Station row exists, so the query gives a null
    // value and toString() an empty string.
    QCOMPARE(stored, ok ? QStringLiteral("BOOKING-2") : adding ? QString() : QStringLiteral("OH0990000"));
    // The new row is expected to get a UNIQUEKEY exactly 22 characters long.
    if (adding && ok)
        QCOMPARE(m_site->scalar("SELECT LENGTH(UNIQUEKEY) FROM CFGFINGERPRINT WHERE VariableId = 'Station'")
                     .toInt(),
                 22);
}

void TestFingerprint::deletePair_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << false << true;
    QTest::newRow("no") << false << false;
    QTest::newRow("empty list") << true << false;
}

void TestFingerprint::deletePair()
{
    QFETCH(bool, empty);
    QFETCH(bool, yes);
    // Emptying the table leaves the list with no current row, so Delete takes the warning path
    // instead of asking.
    if (empty) m_site->exec("DELETE FROM CFGFINGERPRINT");
    auto w = openList();
    // The answer is queued before the click, because the click blocks inside the message box; the
    // script also records each message shown.
    MessageScript script;
    if (!empty) {
        QVERIFY(w->dataSet()->locate("VariableId", "DestinationAgency"));
        script.answer(yes ? MsgButton::Yes : MsgButton::No);
    } else {
        script.answer(MsgButton::Ok);
    }
    w->button("btnDelete")->click();
    // Exactly one message means there is no second confirmation and no error after the answer.
    QCOMPARE(script.shown().size(), 1);
    if (empty) {
        QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
        QCOMPARE(script.shown().at(0).text, QStringLiteral("There are no records to delete."));
        return;
    }
    QCOMPARE(script.shown().at(0).text,
             QStringLiteral("Delete the following Identifier and Value?:\n DestinationAgency\n STATE AFIS"));
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGFINGERPRINT WHERE VariableId = 'DestinationAgency'"),
             yes ? 0 : 1);
    // The grid refreshes after a delete: three rows become two on Yes and stay three on No.
    QCOMPARE(w->grid()->model()->rowCount(), yes ? 2 : 3);
}

void TestFingerprint::scannerOptions_data()
{
    QTest::addColumn<bool>("stored"); // the demo values, else none stored
    QTest::addColumn<bool>("ok");     // OK after the changes, else Cancel
    QTest::newRow("demo values, OK") << true << true;
    QTest::newRow("demo values, Cancel") << true << false;
    QTest::newRow("defaults, OK") << false << true;
}

void TestFingerprint::scannerOptions()
{
    QFETCH(bool, stored);
    QFETCH(bool, ok);
    // With no stored settings the window shows its defaults: No, 10 prints and 70 per cent.
    if (!stored) m_site->clearSettings();
    // The row listings of the three settings are joined into one string, so a Cancel can be
    // checked to leave every one of them untouched.
    const QString before = m_site->settingRows("JailBook", "CaptureFingerPrints") +
                           m_site->settingRows("JailBook", "CaptureFingerPrintsMinToCapture") +
                           m_site->settingRows("JailBook", "CaptureFingerPrintsMinPercentage");
    TfrmCfgFingerScanners w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Fingerprint Scanner Options"));
    QCOMPARE(w.cbCaptureFingers->currentText(), stored ? QStringLiteral("Yes") : QStringLiteral("No"));
    QCOMPARE(w.edMinPrintCapture->value(), stored ? 4 : 10);
    QCOMPARE(w.edMinMatchPercent->value(), stored ? 85 : 70);
    QVERIFY(!w.btnOK->isEnabled());
    // Each case flips the choice away from what is shown, which is what enables OK. Index 0 is
    // expected to save "0" and index 1 to save "1".
    w.cbCaptureFingers->setCurrentIndex(stored ? 0 : 1);
    QVERIFY(w.btnOK->isEnabled());
    w.edMinPrintCapture->setValue(2);
    w.edMinMatchPercent->setValue(95);
    (ok ? w.btnOK : w.btnCancel)->click();
    // OK and Cancel both close the window.
    QVERIFY(!w.isVisible());
    if (!ok) {
        QCOMPARE(m_site->settingRows("JailBook", "CaptureFingerPrints") +
                     m_site->settingRows("JailBook", "CaptureFingerPrintsMinToCapture") +
                     m_site->settingRows("JailBook", "CaptureFingerPrintsMinPercentage"),
                 before);
        return;
    }
    QCOMPARE(m_site->setting("JailBook", "CaptureFingerPrints"),
             stored ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(m_site->setting("JailBook", "CaptureFingerPrintsMinToCapture"), QStringLiteral("2"));
    QCOMPARE(m_site->setting("JailBook", "CaptureFingerPrintsMinPercentage"), QStringLiteral("95"));
}

void TestFingerprint::scannerBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept"); // what is stored after OK (the demo site holds 4 and 85)
    QTest::newRow("percentage above 100") << "CaptureFingerPrintsMinPercentage"
                                          << "150"
                                          << "15";
    QTest::newRow("percentage 100") << "CaptureFingerPrintsMinPercentage"
                                    << "100"
                                    << "100";
    QTest::newRow("percentage 0") << "CaptureFingerPrintsMinPercentage"
                                  << "0"
                                  << "0";
    QTest::newRow("no prints") << "CaptureFingerPrintsMinToCapture"
                               << "0"
                               << "4";
    QTest::newRow("negative prints") << "CaptureFingerPrintsMinToCapture"
                                     << "-3"
                                     << "4";
}

void TestFingerprint::scannerBounds()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TfrmCfgFingerScanners w;
    w.show();
    // Only the box under test is typed into, but the bounds of both boxes are checked for every
    // row.
    NumberSpinBox* box = name.endsWith("Percentage") ? w.edMinMatchPercent : w.edMinPrintCapture;
    QCOMPARE(w.edMinMatchPercent->minimum(), 0);
    QCOMPARE(w.edMinMatchPercent->maximum(), 100);
    QCOMPARE(w.edMinPrintCapture->minimum(), 1);
    // Typed as a person types: the box keeps only what it may hold.
    box->setFocus();
    box->selectAll();
    // For example, with "150" the digits 1 and 5 give 15, and the 0 is refused because 150 would
    // pass the maximum of 100, so 15 is stored. For the print rows, the test expects the demo
    // value 4 to remain.
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
    w.btnOK->click();
    QCOMPARE(m_site->setting("JailBook", name), kept);
    // The administration refuses what the window cannot hold.
    const SiteSetting* setting = SettingsCatalogue::Find("JailBook", name);
    QVERIFY(setting);
    // A non-empty refusal means the catalogue rejects the value: 101 is just above the percentage
    // maximum and 0 is below the print minimum. The kept value must pass, so the catalogue and the
    // window agree on the bounds.
    QVERIFY(!SettingsCatalogue::Refusal(*setting, name.endsWith("Percentage") ? "101" : "0").isEmpty());
    QVERIFY(SettingsCatalogue::Refusal(*setting, kept).isEmpty());
}

void TestFingerprint::screenshots()
{
    // When the variable is unset, the size checks still run and no pictures are written.
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    auto list = openList();
    TfrmCFGFINGERPRINTedit* shownEdit = nullptr;
    QPixmap editPicture;
    auto probe = onNextModal<TfrmCFGFINGERPRINTedit>([&](TfrmCFGFINGERPRINTedit* edit) {
        shownEdit = edit;
        // Each box must be wide enough for 30 'M' characters in its own font.
        for (QLineEdit* e : {edit->dbeIdentifier, edit->dbeValue})
            QVERIFY(e->width() >= e->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('M'))));
        // The picture is taken while the modal window is still open, because it is closed right
        // after.
        editPicture = edit->grab();
        edit->findChild<QPushButton*>("btnCancel")->click();
    });
    list->button("btnViewEdit")->click();
    QVERIFY(probe->reached && shownEdit);
    TfrmCfgFingerScanners scanners;
    scanners.show();
    // Waiting for exposure makes the button widths reflect the laid-out window.
    QVERIFY(QTest::qWaitForWindowExposed(&scanners));
    for (QAbstractButton* b : scanners.findChildren<QAbstractButton*>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    if (folder.isEmpty()) return;
    QVERIFY(list->grab().save(QDir(folder).filePath("fingerprint-afis.png")));
    QVERIFY(editPicture.save(QDir(folder).filePath("fingerprint-afis-edit.png")));
    QVERIFY(scanners.grab().save(QDir(folder).filePath("fingerprint-scanners.png")));
}

QTEST_MAIN(TestFingerprint)
#include "tst_fingerprint.moc"
