// Configure Web Services on the demo site: the services' rows with the names read-only and
// the addresses editable in place; no row can be added; an address edited and the window
// closed is stored with the time and the user's personnel number; an edit cancelled
// stores nothing. And the menu: every operations window is registered for its command
// and opens from it.
#include "operations_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "operations/OperationsWindows.h"
#include "operations/WebServicesConfigurationForm.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "session/dmAccess.h"
#include "widgets/DbGrid.h"

#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

class TestWebServices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void namesReadOnlyAddressesEditable();
    void noRowIsAdded();
    void editStoredOnClose_data();
    void editStoredOnClose();
    void menuCommandsOpenTheirWindows_data();
    void menuCommandsOpenTheirWindows();
    void screenshot();

private:
    // Replaced for every test by init() and cleanup(), so edits made by one test never reach the
    // next.
    std::unique_ptr<OperationsSite> m_site;
};

void TestWebServices::init()
{
    // QtTest calls init() before each test function and before each data row, so every case starts
    // from a freshly built site with its three services.
    m_site = std::make_unique<OperationsSite>();
}

void TestWebServices::cleanup()
{
    m_site.reset();
}

void TestWebServices::namesReadOnlyAddressesEditable()
{
    TfrmWebServices w(m_site->modules());
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Configure Web Services"));
    QAbstractItemModel* model = w.grdServices->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Service Name"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Service Address"));
    // Each row must keep column 0 (name) read-only and column 1 (address) editable.
    for (int row = 0; row < model->rowCount(); ++row) {
        QVERIFY(!(model->flags(model->index(row, 0)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(row, 1)) & Qt::ItemIsEditable);
    }
    // Typed into the name cell: nothing changes.
    w.grdServices->setCurrentIndex(model->index(0, 0));
    // The keystrokes go to the read-only name cell. The checks below then prove that closing the
    // window wrote no new name and stamped no row with a time after the query's cutoff.
    QTest::keyClicks(w.grdServices, "Renamed");
    QTest::keyClick(w.grdServices, Qt::Key_Return);
    w.btnClose->click();
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgWebServices WHERE ServiceName LIKE 'Renamed%'"), 0);
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgWebServices WHERE ModifiedDateTime > '2026-10-02'"), 0);
}

void TestWebServices::noRowIsAdded()
{
    TfrmWebServices w(m_site->modules());
    w.show();
    MessageScript script; // silently: no box
    w.grdServices->setFocus();
    // Puts the current cell on the last row, so Insert and the two Down presses are the keyboard
    // ways of trying to add a row.
    w.grdServices->setCurrentIndex(w.grdServices->model()->index(2, 1));
    QTest::keyClick(w.grdServices, Qt::Key_Insert);
    QTest::keyClick(w.grdServices, Qt::Key_Down);
    QTest::keyClick(w.grdServices, Qt::Key_Down);
    w.tblWebServices->last();
    try {
        // Appending directly on the dataset may be refused with EAbort, which is swallowed. Either
        // way the state must end in Browse, not Insert.
        w.tblWebServices->append();
    } catch (const EAbort&) {
    }
    QCOMPARE(w.tblWebServices->state(), DataSetState::Browse);
    QCOMPARE(w.grdServices->model()->rowCount(), 3);
    w.btnClose->click();
    // After closing, the table itself must still hold exactly three rows.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgWebServices"), 3);
    QVERIFY(script.shown().isEmpty());
}

void TestWebServices::editStoredOnClose_data()
{
    QTest::addColumn<bool>("cancelFirst");
    QTest::newRow("closed while editing") << false;
    QTest::newRow("cancelled before leaving the row") << true;
}

void TestWebServices::editStoredOnClose()
{
    QFETCH(bool, cancelFirst);
    // The personnel number of the ADMIN login is what a saved edit must write into MOdifiedBy.
    const QString perNo = dtmAccess->GetLoginPERNO("ADMIN");
    QVERIFY(!perNo.isEmpty());
    // Moving start back one second gives slack when the stored time is coarser than now. For
    // example, now is 10:00:05.700, so start is 10:00:04.700, and a stored 10:00:05 still passes
    // the >= check.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    {
        TfrmWebServices w(m_site->modules());
        w.show();
        DataSet* ds = w.tblWebServices;
        QVERIFY(ds->locate("ServiceName", "InmateLookup"));
        // recNo() counts from 1 and model rows from 0, so record 2 is grid row 1.
        const int row = ds->recNo() - 1;
        QAbstractItemModel* model = w.grdServices->model();
        w.grdServices->setFocus();
        w.grdServices->setCurrentIndex(model->index(row, 1));
        // Writing through the model must put the dataset into Edit, as checked next.
        QVERIFY(model->setData(model->index(row, 1), "https://new.acso.example/lookup.asmx", Qt::EditRole));
        QCOMPARE(ds->state(), DataSetState::Edit);
        // Escape cancels the pending edit in the cancelled row.
        if (cancelFirst) QTest::keyClick(w.grdServices, Qt::Key_Escape);
        w.btnClose->click();
        // Closing must deactivate the dataset, which is where a pending edit is posted or dropped.
        QVERIFY(!w.tblWebServices->active());
    }
    QSqlQuery q(m_site->db());
    QVERIFY(
        q.exec("SELECT ServiceAddress, ModifiedDateTime, MOdifiedBy FROM CfgWebServices WHERE ServiceName = "
               "'InmateLookup'") &&
        q.next());
    // A cancelled edit leaves the seeded address, the seeded MOdifiedBy of "ADMIN" and a
    // modification time earlier than start.
    if (cancelFirst) {
        QCOMPARE(q.value(0).toString(), QStringLiteral("https://services.acso.example/inmates/lookup.asmx"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("ADMIN"));
        QVERIFY(q.value(1).toDateTime() < start);
        return;
    }
    QCOMPARE(q.value(0).toString(), QStringLiteral("https://new.acso.example/lookup.asmx"));
    // On failure, prints the stored time so the mismatch is visible.
    QVERIFY2(q.value(1).toDateTime() >= start, qPrintable(q.value(1).toString()));
    QCOMPARE(q.value(2).toString(), perNo);
    // The other services are untouched.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgWebServices WHERE ModifiedDateTime > '2026-10-02'"), 1);
}

void TestWebServices::menuCommandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("Jail Log Options") << EditorCommand::JailLogOptions << "TfrmCfgJailLog";
    QTest::newRow("Subjects") << EditorCommand::SchedulerSubjects << "TfrmEventSubject";
    QTest::newRow("Logging Level") << EditorCommand::SchedulerLogging << "TfrmSchedulerLogging";
    QTest::newRow("AFIS") << EditorCommand::Afis << "TfrmCFGFINGERPRINT";
    QTest::newRow("Inmate Verification Scanners")
        << EditorCommand::VerificationScanners << "TfrmCfgFingerScanners";
    QTest::newRow("Web Services") << EditorCommand::WebServices << "TfrmWebServices";
}

void TestWebServices::menuCommandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, windowClass);
    // The returned record tells whether the command was registered, whether a window opened, its
    // class name and whether it is top-level.
    const auto window = m_site->openFromMenu(command);
    QVERIFY(window.registered);
    QVERIFY(window.opened);
    QCOMPARE(window.className, windowClass);
    QVERIFY(window.topLevel);
}

void TestWebServices::screenshot()
{
    TfrmWebServices w(m_site->modules());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The grid must be at least as wide as widthForAllColumns() reports.
    QVERIFY(w.grdServices->width() >= w.grdServices->widthForAllColumns());
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    // The image is saved only when JAILCFG_SCREENSHOT_DIR is set. Without it, the test only checks
    // exposure and width.
    if (!folder.isEmpty()) QVERIFY(w.grab().save(QDir(folder).filePath("web-services.png")));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWebServices)
#include "tst_webservices.moc"
