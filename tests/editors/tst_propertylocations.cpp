// The property storage locations and containers window on the demonstration site. Each
// test starts from the same fixture rows: locations EMP (no containers), LCK (LOCKER 01 in
// use, LOCKER 02 free) and PR1 (the default; BIN 001 and BIN 002), no stored items, the
// description setting "0".
// Covered: the grids, titles and captions, the description setting, the checks before a
// save (tables of cases), a check that cannot be read, the delete rules and questions, the
// empty-list messages, what the window leaves on the datasets, the menu command, a record
// held by another station and rows another station writes while the window is open.
#include "editors_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/fmCFGPROPL.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSet.h"
#include "platform/DsTable.h"
#include "platform/MessageService.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace {

// Suffix that ends a failed check's warning. failingCheckRefuses appends the check's name to it
// and expects the database's reason to come before it.
const QString kProcedure = QStringLiteral(" / procedure: TfrmCFGPROPL.");
// Warning expected whenever a save would leave two locations flagged as default; the
// locationChecks cases for Add and for View/Edit both expect it.
const QString kSecondDefault =
    QStringLiteral("A default Property Location already exist, you can only have one default Location.");
// Warning for deleting a location that still has container rows. It is shared by deleteRules,
// locationGoesAfterItsContainers and anotherStationWritesMeanwhile.
const QString kHasContainers =
    QStringLiteral("Cannot delete a location with containers,bags or lockers assigned to it!");

// Locations in code order as "CODE:LOCATION:AVAILABLE:DEFAULT".
const char* kLocationRows =
    "SELECT group_concat(r, ',') FROM (SELECT LOCATIONCODE || ':' || LOCATION || ':' || "
    "AVAILABLE || ':' || DefaultLocation AS r FROM CFGPROPL ORDER BY LOCATIONCODE)";
// Containers by location key and name as "CODE:LOCKEY:CONTAINER:AVAILABLE".
const char* kContainerRows =
    "SELECT group_concat(r, ',') FROM (SELECT LOCATIONCODE || ':' || LOCKEY || ':' || CONTAINER || ':' || "
    "AVAILABLE AS r FROM CFGPROPC ORDER BY LOCKEY, CONTAINER)";
// The kLocationRows result for the rows init inserts. Codes come in code order, so EMP is first
// even though it has the highest LOCKEY, and PR1 is the only default.
const char* kFixtureLocations = "EMP:Overflow Room:1:0,LCK:Intake Lockers:1:0,PR1:Main Property Room:1:1";
// The kContainerRows result for the init rows. Ordering is by LOCKEY, then name, so PR1 (key 1)
// precedes LCK (key 2), and LOCKER 01 shows AVAILABLE 0.
const char* kFixtureContainers = "PR1:1:BIN 001:1,PR1:1:BIN 002:1,LCK:2:LOCKER 01:0,LCK:2:LOCKER 02:1";

// The three data modules the window and the menu-command registry are both built on, so both see
// the same datasets and settings.
EditorContext modules()
{
    return EditorContext{dtmVARDO, dtmMastCfg, dtmSharedINI};
}

// Opens the window through its registered linked-grids description, not its constructor, so the
// registration is exercised too. Returns an empty pointer if nothing is registered under the class
// name or the created window is not a TfrmCFGPROPL.
std::unique_ptr<TfrmCFGPROPL> openWindow()
{
    const LinkedGridsDescription* d = FindLinkedGridsDescription(QStringLiteral("TfrmCFGPROPL"));
    if (!d) return {};
    std::unique_ptr<TfrmCFGPROPL> w(qobject_cast<TfrmCFGPROPL*>(d->createWindow(modules())));
    if (!w) return {};
    // The window is shown and made active so that focus changes and the simulated clicks and
    // double clicks reach it.
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
}

// Waits for the next modal QDialog whose class is not the window's own, which catches the record
// dialog that Add, View/Edit or a double click opens. The action runs while that dialog is modal,
// and probe->reached tells whether it ran at all.
std::shared_ptr<ModalProbe> onNextRecordDialog(std::function<void(QDialog*)> action)
{
    return onNextModal<QDialog>(std::move(action), {.skipClass = "TfrmCFGPROPL"});
}

// Focuses the locations grid, then moves its dataset to the row with the code; a failed locate
// names the code. Because the containers follow the current location, this also decides what grid
// 1 shows.
void selectLocation(TfrmLinkedGrids& w, const QString& code)
{
    focusGrid(w, 0);
    QVERIFY2(w.dataSet(0)->locate(QStringLiteral("LOCATIONCODE"), code), qPrintable(code));
}

// The location is selected first so the containers dataset holds only its rows. The container name
// is then located within that location alone.
void selectContainer(TfrmLinkedGrids& w, const QString& code, const QString& container)
{
    selectLocation(w, code);
    focusGrid(w, 1);
    QVERIFY2(w.dataSet(1)->locate(QStringLiteral("CONTAINER"), container), qPrintable(container));
}

// An absent group box yields an empty title, so it shows up as a title mismatch rather than a null
// dereference.
QString containerTitle(QWidget* w)
{
    auto* box = w->findChild<QGroupBox*>(QStringLiteral("grpContainers"));
    return box ? box->title() : QString();
}

// A second station running one statement in its own process and committing it.
void writeFromAnotherStation(const QString& database, const QString& statement)
{
    // Runs the statement through the helper in a separate process, passing the arguments shown.
    // The helper must print BUSY, then commit when it reads "commit", then exit with code 0 and
    // print DONE.
    QProcess other;
    other.start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_lockholder"),
                {QStringLiteral("busy"), database, QStringLiteral("0"), statement});
    QVERIFY(other.waitForStarted(20000));
    // A ready-read signal may deliver only part of a line, so the loop waits until a whole line is
    // buffered. Each wait that times out after 30 seconds fails the test.
    while (!other.canReadLine())
        QVERIFY(other.waitForReadyRead(30000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("BUSY"));
    // The commit is sent only after BUSY has been read. Closing the write channel then ends the
    // helper's input.
    other.write("commit\n");
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    // DONE, searched for in the rest of the output, confirms that the other station's write went
    // through.
    QVERIFY(other.readAll().contains("DONE"));
}

} // namespace

// Tests for the property locations window. QtTest calls init before every test function and before
// every data row, so each case starts from the same rows and setting.
class TestPropertyLocations : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;
    // Keeps the shared-settings module alive for all tests; cleanupTestCase releases it before the
    // site.
    std::unique_ptr<DataModules<TdtmSharedINI>> m_shared;

    // Each helper returns a whole table as one string, which makes a stored state a single
    // comparison against kLocationRows or kContainerRows.
    QString locationRows() { return m_site->scalar(kLocationRows).toString(); }
    QString containerRows() { return m_site->scalar(kContainerRows).toString(); }
    // Inserts one stored item at a location key and container id, with RELEASE set to 1 or 0. The
    // unique key is built from both ids, so calls with different pairs never share a key.
    void storeItem(int locKey, int containerId, bool released)
    {
        m_site->exec("INSERT INTO JBPITEMS (PROPITEMNO, BOOKNO, DESCRIPTION, LOCKEY, CONTAINERID, RELEASE, "
                     "UNIQUEKEY) VALUES ('1', '2026-7', 'WALLET', ?, ?, ?, ?)",
                     {locKey, containerId, int(released),
                      QStringLiteral("fixture-item-%1-%2").arg(locKey).arg(containerId)});
    }

private slots:
    void initTestCase()
    {
        // One site serves the whole run; init resets its rows before every case.
        m_site = std::make_unique<EditorSite>(true);
        // Creating the module fills the global dtmSharedINI, which the next line checks before
        // anything depends on it.
        m_shared = std::make_unique<DataModules<TdtmSharedINI>>(dtmSharedINI);
        QVERIFY(dtmSharedINI);
        // Registering into the global registry is what lets FindLinkedGridsDescription find the
        // window and lets menuCommandOpensTheWindow find the command.
        RegisterLinkedGridsEditors(EditorRegistry::instance());
    }

    void init()
    {
        // Items, containers and locations are all emptied first, so rows that any earlier case
        // inserted, stored items included, are gone before the fixture goes back in.
        m_site->exec("DELETE FROM JBPITEMS");
        m_site->exec("DELETE FROM CFGPROPC");
        m_site->exec("DELETE FROM CFGPROPL");
        // The fixed LOCKEY values matter. The container rows and storeItem refer to them:
        // deleteRules passes 3 for EMP and 1 with container 12 for BIN 002, and the other-station
        // insert uses 3.
        m_site->exec("INSERT INTO CFGPROPL (LOCKEY, LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, "
                     "DefaultLocation, UNIQUEKEY) VALUES "
                     "(1, 'PR1', 'Main Property Room', 2, 0, 1, 1, 'fixture-location-pr1'), "
                     "(2, 'LCK', 'Intake Lockers', 2, 1, 1, 0, 'fixture-location-lck'), "
                     "(3, 'EMP', 'Overflow Room', 0, 0, 1, 0, 'fixture-location-emp')");
        // LOCKER 01 is stored with AVAILABLE 0. That alone is what deleteRules refuses as a
        // container in use.
        m_site->exec(
            "INSERT INTO CFGPROPC (CONTAINERID, LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) "
            "VALUES (11, 1, 'PR1', 'BIN 001', 1, 'fixture-container-11'), "
            "(12, 1, 'PR1', 'BIN 002', 1, 'fixture-container-12'), "
            "(21, 2, 'LCK', 'LOCKER 01', 0, 'fixture-container-21'), "
            "(22, 2, 'LCK', 'LOCKER 02', 1, 'fixture-container-22')");
        // Reset to "0" because the description tests tick and untick it and screenshots stores
        // "1".
        m_site->setSetting("Booking", "PropertyDescriptionMandatory", "0");
        // If the reset did not take, every case fails here instead of on some later, less clear
        // comparison.
        QCOMPARE(locationRows(), QString::fromLatin1(kFixtureLocations));
    }

    void cleanupTestCase()
    {
        // Released in reverse order of creation: the settings module, then the site.
        m_shared.reset();
        m_site.reset();
    }

    // Class, names, captions, titles and columns; the buttons follow the focused grid and
    // the container title and rows follow the current location; a double click opens the
    // record dialog of its own grid.
    void windowGridsAndCaptions()
    {
        auto w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->metaObject()->className(), "TfrmCFGPROPL");
        QCOMPARE(w->objectName(), QStringLiteral("frmCFGPROPL"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Add/Edit Property Location and Containers"));
        QCOMPARE(w->findChild<QGroupBox*>("grpLocations")->title(), QStringLiteral("Locations"));
        QCOMPARE(w->findChild<QGroupBox*>("grpPropertyItems")->title(), QStringLiteral("Property Items"));
        QCOMPARE(w->descriptionMandatory()->text(), QStringLiteral("Description Mandatory?"));
        const QStringList titles = {"Code", "Description", "Available ?", "Default"};
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(w->grid(0)->model()->headerData(c, Qt::Horizontal).toString(), titles.at(c));
        QCOMPARE(w->grid(1)->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Container Description"));
        // The rows come in code order, so right after opening the current location is EMP. EMP has
        // no containers, which is why its title and an empty container grid follow.
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"EMP", "LCK", "PR1"}));
        QCOMPARE(w->activeLevel(), 0);
        QCOMPARE(containerTitle(w.get()), QStringLiteral("Containers Within Location [Overflow Room]"));
        QCOMPARE(gridColumn(w->grid(1)), QStringList{});

        // Level 1 comes first, so the last pass refocuses grid 0. The locations grid is then
        // focused for the selections that follow.
        const struct
        {
            int level;
            const char* add;
            const char* view;
            const char* del;
        } captions[] = {{1, "&Add A New Container", "&View/Edit Container", "&Delete Container"},
                        {0, "&Add A New Location", "&View/Edit Location", "&Delete Location"}};
        for (const auto& c : captions) {
            focusGrid(*w, c.level);
            QCOMPARE(buttonText(w.get(), "btnAdd"), QString::fromLatin1(c.add));
            QCOMPARE(buttonText(w.get(), "btnViewEdit"), QString::fromLatin1(c.view));
            QCOMPARE(buttonText(w.get(), "btnDelete"), QString::fromLatin1(c.del));
        }
        QCOMPARE(buttonText(w.get(), "btnClose"), QStringLiteral("&Close"));

        // Moving to a location re-reads the containers and renames the box with that location's
        // description, not its code.
        selectLocation(*w, "PR1");
        QCOMPARE(containerTitle(w.get()), QStringLiteral("Containers Within Location [Main Property Room]"));
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"BIN 001", "BIN 002"}));
        selectLocation(*w, "LCK");
        QCOMPARE(containerTitle(w.get()), QStringLiteral("Containers Within Location [Intake Lockers]"));
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"LOCKER 01", "LOCKER 02"}));
        // The availability shows as a ticked box.
        QCOMPARE(w->grid(0)->model()->index(1, 2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(w->grid(0)->model()->index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // Row 1 of each grid is double-clicked: LOCKER 02 first, while LCK is still current, then
        // LCK itself. Each double click must open that grid's own dialog, kept on top, and make
        // that grid the active level.
        for (const auto& [level, caption] : {std::pair{1, "Container Type"}, std::pair{0, "Location Type"}}) {
            QString shown;
            bool onTop = false;
            // The probe rejects the dialog, so the double clicks store nothing.
            auto probe = onNextRecordDialog([&](QDialog* dlg) {
                shown = dlg->windowTitle();
                onTop = dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                dlg->reject();
            });
            DbGrid* g = w->grid(level);
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {},
                               g->visualRect(g->model()->index(1, 0)).center());
            QVERIFY(probe->reached);
            QCOMPARE(shown, QString::fromLatin1(caption));
            QVERIFY(onTop);
            QCOMPARE(w->activeLevel(), level);
        }
    }

    // The stored setting as read when the window opens: only "1" ticks the box.
    void descriptionMandatoryReads_data()
    {
        // A null string, not any stored text, selects the case where the setting row is deleted.
        QTest::addColumn<QString>("stored"); // null: no row
        QTest::addColumn<bool>("ticked");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        // "TRUE" stays unticked: only the exact text "1" ticks the box.
        QTest::newRow("TRUE") << "TRUE" << false;
        QTest::newRow("no row") << QString() << false;
    }
    void descriptionMandatoryReads()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        if (stored.isNull())
            m_site->exec("DELETE FROM SharedINI WHERE VariableGroup = 'Booking' AND "
                         "VariableId = 'PropertyDescriptionMandatory'");
        else
            m_site->setSetting("Booking", "PropertyDescriptionMandatory", stored);
        // The setting is stored before the window opens, because the window reads it on opening.
        auto w = openWindow();
        QCOMPARE(w->descriptionMandatory()->isChecked(), ticked);
    }

    // Each click writes at once; the next window shows what was written.
    void descriptionMandatoryWrites()
    {
        {
            // Starts unticked because init stored "0".
            auto w = openWindow();
            QVERIFY(!w->descriptionMandatory()->isChecked());
            w->descriptionMandatory()->click();
            // Read while the window is still open, which shows the click writes at once rather
            // than on close. A count of 1 shows the click updated the existing row instead of
            // adding a second one.
            QCOMPARE(m_site->setting("Booking", "PropertyDescriptionMandatory"), QStringLiteral("1"));
            QCOMPARE(m_site->settingCount("Booking", "PropertyDescriptionMandatory"), 1);
        }
        {
            // The first window was destroyed at the end of its block. This fresh one must read the
            // "1" and start ticked.
            auto w = openWindow();
            QVERIFY(w->descriptionMandatory()->isChecked());
            w->descriptionMandatory()->click();
            QCOMPARE(m_site->setting("Booking", "PropertyDescriptionMandatory"), QStringLiteral("0"));
        }
    }

    // Add and View/Edit of a location: what is typed, the messages, and what is stored.
    void locationChecks_data()
    {
        // Each row gives the location to open with View/Edit, or none for Add; what to type or
        // tick; the message texts expected in order; and the kLocationRows result expected
        // afterwards.
        QTest::addColumn<QString>("select"); // empty: Add
        QTest::addColumn<QString>("code");   // typed; empty: left as it is
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("toggleDefault");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("stored");
        const QString fixture = QString::fromLatin1(kFixtureLocations);
        // A code that already exists is refused on Add and the table stays as it was.
        QTest::newRow("add an existing code")
            << ""
            << "LCK"
            << "Lockers Again" << false << QStringList{"Property Location LCK already exist."} << fixture;
        // Ticking default on a new row while PR1 is default gets the second-default warning.
        QTest::newRow("add a second default") << ""
                                              << "ANX"
                                              << "Annex" << true << QStringList{kSecondDefault} << fixture;
        // Accepted: ANX sorts before EMP, so the expected string starts with it. A new row is
        // stored available and not default.
        QTest::newRow("add a new location")
            << ""
            << "ANX"
            << "Annex" << false << QStringList{} << "ANX:Annex:1:0," + fixture;
        // Editing PR1 while it keeps its flag gets no warning, so the default check must not count
        // the row being edited.
        QTest::newRow("edit the default keeping it default")
            << "PR1"
            << ""
            << "Property Room" << false << QStringList{}
            << "EMP:Overflow Room:1:0,LCK:Intake Lockers:1:0,PR1:Property Room:1:1";
        // Ticking default on LCK while PR1 holds it is refused with the same warning as on Add.
        QTest::newRow("make a second default") << "LCK"
                                               << ""
                                               << "" << true << QStringList{kSecondDefault} << fixture;
        // Renaming EMP to LCK is refused as a duplicate code.
        QTest::newRow("rename to an existing code")
            << "EMP"
            << "LCK"
            << "" << false << QStringList{"Property Location LCK already exist."} << fixture;
        // Accepted because EMP has no containers. The new code re-sorts the rows to LCK, OVF, PR1.
        QTest::newRow("rename a location without containers")
            << "EMP"
            << "OVF"
            << "" << false << QStringList{}
            << "LCK:Intake Lockers:1:0,OVF:Overflow Room:1:0,PR1:Main Property Room:1:1";
        // LCK owns LOCKER 01 and LOCKER 02, so its code may not change, and the containers stay as
        // they were.
        QTest::newRow("rename a location with containers")
            << "LCK"
            << "LK2"
            << "" << false
            << QStringList{"Cannot change the code of a location with containers,bags or lockers assigned to "
                           "it!"}
            << fixture;
    }
    void locationChecks()
    {
        QFETCH(QString, select);
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(bool, toggleDefault);
        QFETCH(QStringList, shown);
        QFETCH(QString, stored);
        auto w = openWindow();
        if (!select.isEmpty()) selectLocation(*w, select);
        // Message boxes raised from here on are recorded in script, so their texts and kinds can
        // be compared.
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        bool availableTicked = false;
        // AVAILABLE is read before anything is typed. Empty code or description values leave those
        // fields as they are, and the default box is clicked only when toggleDefault is set.
        auto probe = onNextRecordDialog([&](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Location Type"));
            availableTicked = qobject_cast<QCheckBox*>(fieldControl(dlg, "AVAILABLE"))->isChecked();
            if (!code.isEmpty()) typeInto(fieldControl(dlg, "LOCATIONCODE"), code);
            if (!description.isEmpty()) typeInto(fieldControl(dlg, "LOCATION"), description);
            if (toggleDefault) qobject_cast<QCheckBox*>(fieldControl(dlg, "DefaultLocation"))->click();
            clickButton(dlg, "btnOK");
        });
        // With no location to select, Add creates a row; otherwise View/Edit opens the current
        // one.
        clickButton(w.get(), select.isEmpty() ? "btnAdd" : "btnViewEdit");
        QVERIFY(probe->reached);
        // Every case either adds a row or edits a fixture row, and all of those are available.
        QVERIFY(availableTicked); // new rows start available; the fixture's all are
        QCOMPARE(script.shownTexts(), shown);
        for (const MsgRecord& r : script.shown())
            QCOMPARE(r.kind, MsgKind::Warning);
        QCOMPARE(locationRows(), stored);
        // Whether the save was refused or stored, the dataset must be back in Browse, never left
        // in an edit.
        QCOMPARE(w->dataSet(0)->state(), DataSetState::Browse);
        // Entries in the expected string match the grid rows: 3 for the fixture and 4 after ANX is
        // added.
        QCOMPARE(w->grid(0)->model()->rowCount(), int(stored.split(',').size()));
        // No location case may touch the containers, not even a refused rename of LCK.
        QCOMPARE(containerRows(), QString::fromLatin1(kFixtureContainers));
    }

    // Add and View/Edit of a container.
    void containerChecks_data()
    {
        // Each row gives the location, the container to edit (none for Add), the name to type, the
        // messages expected, and the kContainerRows result expected.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("select"); // empty: Add
        QTest::addColumn<QString>("name");   // typed; empty: OK without a change
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("stored");
        const QString fixture = QString::fromLatin1(kFixtureContainers);
        // A second BIN 002 within PR1 is refused.
        QTest::newRow("add a name of the same location")
            << "PR1"
            << ""
            << "BIN 002" << QStringList{"Property Container BIN 002 already exist."} << fixture;
        // The same name under another location is accepted, so the check runs per location.
        // LCK:2:BIN 002 sorts before LOCKER 01 under key 2.
        QTest::newRow("add a name of another location")
            << "LCK"
            << ""
            << "BIN 002" << QStringList{}
            << "PR1:1:BIN 001:1,PR1:1:BIN 002:1,LCK:2:BIN 002:1,LCK:2:LOCKER 01:0,LCK:2:LOCKER 02:1";
        // EMP has key 3, so its new SHELF A row comes last.
        QTest::newRow("add to a location without containers")
            << "EMP"
            << ""
            << "SHELF A" << QStringList{} << fixture + ",EMP:3:SHELF A:1";
        // Renaming BIN 001 to its sibling's name is refused.
        QTest::newRow("rename to a sibling's name")
            << "PR1"
            << "BIN 001"
            << "BIN 002" << QStringList{"Property Container BIN 002 already exist."} << fixture;
        // Accepted because only LCK has a LOCKER 02. PR1's rows re-sort to BIN 002, LOCKER 02.
        QTest::newRow("rename to another location's name")
            << "PR1"
            << "BIN 001"
            << "LOCKER 02" << QStringList{}
            << "PR1:1:BIN 002:1,PR1:1:LOCKER 02:1,LCK:2:LOCKER 01:0,LCK:2:LOCKER 02:1";
        // OK with nothing changed must not count the container itself as a duplicate.
        QTest::newRow("OK without a change") << "PR1"
                                             << "BIN 002"
                                             << "" << QStringList{} << fixture;
    }
    void containerChecks()
    {
        QFETCH(QString, location);
        QFETCH(QString, select);
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        QFETCH(QString, stored);
        auto w = openWindow();
        // For Add the location is selected and the containers grid focused, so the button adds a
        // container rather than a location.
        if (select.isEmpty()) {
            selectLocation(*w, location);
            focusGrid(*w, 1);
        } else {
            selectContainer(*w, location, select);
        }
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        QString shownLocation;
        bool locationReadOnly = false;
        auto probe = onNextRecordDialog([&](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Container Type"));
            // The dialog shows the current location's code in a read-only line edit. It is trimmed
            // because the shown text may carry padding.
            auto* code = qobject_cast<QLineEdit*>(fieldControl(dlg, "LOCATIONCODE"));
            QVERIFY(code);
            shownLocation = code->text().trimmed();
            locationReadOnly = code->isReadOnly();
            if (!name.isEmpty()) typeInto(fieldControl(dlg, "CONTAINER"), name);
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), select.isEmpty() ? "btnAdd" : "btnViewEdit");
        QVERIFY(probe->reached);
        QCOMPARE(shownLocation, location);
        QVERIFY(locationReadOnly);
        QCOMPARE(script.shownTexts(), shown);
        for (const MsgRecord& r : script.shown())
            QCOMPARE(r.kind, MsgKind::Warning);
        QCOMPARE(containerRows(), stored);
        QCOMPARE(w->dataSet(1)->state(), DataSetState::Browse);
        // The location selected before the save is still current afterwards.
        QCOMPARE(w->dataSet(0)->fieldByName("LOCATIONCODE")->asString(), location);
    }

    // Cancel of a record dialog (confirmed) stores nothing.
    void cancelStoresNothing()
    {
        auto w = openWindow();
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // The queued Yes answers the "Cancel changes?" question that the Cancel button raises.
        script.answer(MsgButton::Yes);
        auto probe = onNextRecordDialog([](QDialog* dlg) {
            typeInto(fieldControl(dlg, "LOCATIONCODE"), "ANX");
            clickButton(dlg, "btnCancel");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(probe->reached);
        // The question must be the only message, and answering Yes drops the typed ANX.
        QCOMPARE(script.shownTexts(), QStringList{"Cancel changes?"});
        QCOMPARE(locationRows(), QString::fromLatin1(kFixtureLocations));
        // The grid keeps the three stored rows, with no unsaved ANX row left in it.
        QCOMPARE(w->grid(0)->model()->rowCount(), 3);
    }

    // A save the database refuses shows the database's reason; the row is dropped and the
    // grid shows what is stored.
    void databaseRefusalShowsItsReason()
    {
        // The trigger aborts every insert into CFGPROPL with its own message. The scope guard
        // drops it even when a comparison below returns early.
        m_site->exec("CREATE TRIGGER RefuseLocation BEFORE INSERT ON CFGPROPL "
                     "BEGIN SELECT RAISE(ABORT, 'location refused by a rule'); END");
        auto dropTrigger = qScopeGuard([&] { m_site->exec("DROP TRIGGER RefuseLocation"); });
        auto w = openWindow();
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto probe = onNextRecordDialog([](QDialog* dlg) {
            typeInto(fieldControl(dlg, "LOCATIONCODE"), "ANX");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(probe->reached);
        // Exactly one box, of the error kind, and it carries the trigger's text.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains("location refused by a rule"),
                 qPrintable(script.shown().at(0).text));
        QCOMPARE(locationRows(), QString::fromLatin1(kFixtureLocations));
        QCOMPARE(w->dataSet(0)->state(), DataSetState::Browse);
        // The grid re-shows only the stored codes; the refused ANX is not kept in it.
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"EMP", "LCK", "PR1"}));
    }

    // A check that cannot be read shows why, naming the check, and the row is not saved
    // (nor deleted). The database is made to refuse the count by a renamed column or table.
    void failingCheckRefuses_data()
    {
        // breakIt renames a column or table that a check reads, and mendIt reverses the rename.
        // level and button choose which grid and action run the check.
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("mendIt");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed"); // code or container name
        QTest::addColumn<bool>("asDefault");
        QTest::addColumn<QString>("check");
        QTest::newRow("code check") << "ALTER TABLE CFGPROPL RENAME COLUMN LOCATIONCODE TO LOCCODE_GONE"
                                    << "ALTER TABLE CFGPROPL RENAME COLUMN LOCCODE_GONE TO LOCATIONCODE" << 0
                                    << "btnAdd"
                                    << "ANX" << false << "CheckIfPropertyLocationAlreadyExist";
        // The default check only runs when the default box is ticked, so this row sets asDefault.
        QTest::newRow("default check")
            << "ALTER TABLE CFGPROPL RENAME COLUMN DefaultLocation TO DEFAULT_GONE"
            << "ALTER TABLE CFGPROPL RENAME COLUMN DEFAULT_GONE TO DefaultLocation" << 0 << "btnAdd"
            << "ANX" << true << "CheckIfThereIsAlreadyDefaultLocation";
        QTest::newRow("container check")
            << "ALTER TABLE CFGPROPC RENAME COLUMN CONTAINER TO CONTAINER_GONE"
            << "ALTER TABLE CFGPROPC RENAME COLUMN CONTAINER_GONE TO CONTAINER" << 1 << "btnAdd"
            << "BIN 009" << false << "CheckIfContainerAlreadyExist";
        // Deleting a container opens no dialog, so typed stays empty and no probe is set up.
        QTest::newRow("stored items of a container")
            << "ALTER TABLE JBPITEMS RENAME TO JBPITEMS_GONE"
            << "ALTER TABLE JBPITEMS_GONE RENAME TO JBPITEMS" << 1 << "btnDelete"
            << "" << false << "CheckIfItemsAreStoredInContainer";
    }
    void failingCheckRefuses()
    {
        QFETCH(QString, breakIt);
        QFETCH(QString, mendIt);
        QFETCH(int, level);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(bool, asDefault);
        QFETCH(QString, check);
        auto w = openWindow();
        // All rows start at PR1. Container rows use BIN 002, which is available and has no items,
        // so the delete gets as far as the stored-items check.
        selectLocation(*w, "PR1");
        if (level == 1) {
            focusGrid(*w, 1);
            QVERIFY(w->dataSet(1)->locate("CONTAINER", "BIN 002"));
        }
        // The schema is broken only after the window has opened and read its rows, so only the
        // check's own query fails.
        m_site->exec(breakIt);
        // The guard restores the schema if a check below returns early.
        auto mend = qScopeGuard([&] { m_site->exec(mendIt); });
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        std::shared_ptr<ModalProbe> probe;
        if (!typed.isEmpty())
            probe = onNextRecordDialog([&](QDialog* dlg) {
                typeInto(fieldControl(dlg, level == 0 ? "LOCATIONCODE" : "CONTAINER"), typed);
                if (asDefault) qobject_cast<QCheckBox*>(fieldControl(dlg, "DefaultLocation"))->click();
                clickButton(dlg, "btnOK");
            });
        clickButton(w.get(), qPrintable(button));
        if (probe) QVERIFY(probe->reached);
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
        // The text must end with the procedure suffix and the check's name, and be longer than
        // them, so some reason comes before.
        QVERIFY2(script.shown().at(0).text.endsWith(kProcedure + check),
                 qPrintable(script.shown().at(0).text));
        QVERIFY(script.shown().at(0).text.size() >
                (kProcedure + check).size()); // the database's reason first
        // After the failed check the dataset is back in Browse, not left in an insert or delete.
        QCOMPARE(w->dataSet(level)->state(), DataSetState::Browse);
        // The guard is dismissed and the schema mended by hand before the table queries below run,
        // because those queries read the renamed columns and table.
        mend.dismiss();
        m_site->exec(mendIt);
        QCOMPARE(locationRows(), QString::fromLatin1(kFixtureLocations));
        QCOMPARE(containerRows(), QString::fromLatin1(kFixtureContainers));
    }

    // Delete: refusals come before the question; the question's answer decides.
    void deleteRules_data()
    {
        // Each row gives the location and optional container to delete, an item to store first
        // (location key and container id), the answer to queue, the messages expected, and the row
        // counts left.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("container"); // empty: the location is deleted
        QTest::addColumn<int>("itemLocation");  // a stored item there (0: none)
        QTest::addColumn<int>("itemContainer");
        // -1 means no question is expected, so the first box must be a refusal warning.
        QTest::addColumn<int>("answer"); // 1 Yes, 0 No, -1 no question
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("locationsLeft");
        QTest::addColumn<int>("containersLeft");
        // LCK has containers, so it is refused before any question is asked.
        QTest::newRow("location with containers")
            << "LCK"
            << "" << 0 << 0 << -1 << QStringList{kHasContainers} << 3 << 4;
        // The item at key 3 ties to EMP, which has no containers, so the stored-items rule is what
        // refuses it.
        QTest::newRow("location with stored items")
            << "EMP"
            << "" << 3 << 0 << -1
            << QStringList{"Cannot delete a location with inmate property items assigned to it!"} << 3 << 4;
        // The question reads "Delete Location :" followed by the code; answering No keeps all
        // rows.
        QTest::newRow("location answered no")
            << "EMP"
            << "" << 0 << 0 << 0 << QStringList{"Delete Location :EMP"} << 3 << 4;
        QTest::newRow("location deleted")
            << "EMP"
            << "" << 0 << 0 << 1 << QStringList{"Delete Location :EMP"} << 2 << 4;
        // LOCKER 01 has no stored items. Its AVAILABLE of 0 alone makes it a container in use.
        QTest::newRow("container in use")
            << "LCK"
            << "LOCKER 01" << 0 << 0 << -1
            << QStringList{"Cannot delete a container that is in use by an inmate!"} << 3 << 4;
        // The item at key 1, container 12, sits in BIN 002. It is stored as released and still
        // blocks the delete.
        QTest::newRow("container with a released item")
            << "PR1"
            << "BIN 002" << 1 << 12 << -1
            << QStringList{"Cannot delete a container with inmate property items assigned to it!"} << 3 << 4;
        QTest::newRow("container answered no")
            << "LCK"
            << "LOCKER 02" << 0 << 0 << 0 << QStringList{"Delete Container :LOCKER 02"} << 3 << 4;
        // Yes removes LOCKER 02, leaving 3 containers and all 3 locations.
        QTest::newRow("container deleted")
            << "LCK"
            << "LOCKER 02" << 0 << 0 << 1 << QStringList{"Delete Container :LOCKER 02"} << 3 << 3;
    }
    void deleteRules()
    {
        QFETCH(QString, location);
        QFETCH(QString, container);
        QFETCH(int, itemLocation);
        QFETCH(int, itemContainer);
        QFETCH(int, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, locationsLeft);
        QFETCH(int, containersLeft);
        // Every item this test stores is marked released.
        if (itemLocation) storeItem(itemLocation, itemContainer, true);
        auto w = openWindow();
        if (container.isEmpty())
            selectLocation(*w, location);
        else
            selectContainer(*w, location, container);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // An answer is queued only when a question is expected.
        if (answer >= 0) script.answer(answer ? MsgButton::Yes : MsgButton::No);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shownTexts(), shown);
        // The first box is a warning for refusals and a confirmation for the delete question.
        QCOMPARE(script.shown().at(0).kind, answer < 0 ? MsgKind::Warning : MsgKind::Confirmation);
        // No queued answer is left over, so a question was asked whenever one was queued.
        QCOMPARE(script.pendingAnswers(), 0);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGPROPL"), locationsLeft);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGPROPC"), containersLeft);
        // The locations grid shows the same number of rows as the table.
        QCOMPARE(w->grid(0)->model()->rowCount(), locationsLeft);
    }

    // Once its containers are gone a location can be deleted.
    void locationGoesAfterItsContainers()
    {
        auto w = openWindow();
        selectLocation(*w, "PR1");
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // PR1 still has BIN 001 and BIN 002, so the first delete is refused.
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shownTexts(), QStringList{kHasContainers});
        focusGrid(*w, 1);
        // Each pass queues a Yes and deletes the current container; after the first delete the
        // remaining one becomes current for the second.
        for (int i = 0; i < 2; ++i) {
            script.answer(MsgButton::Yes);
            clickButton(w.get(), "btnDelete");
        }
        QCOMPARE(gridColumn(w->grid(1)), QStringList{});
        focusGrid(*w, 0);
        // Emptying the containers did not move the current location away from PR1.
        QCOMPARE(w->dataSet(0)->fieldByName("LOCATIONCODE")->asString(), QStringLiteral("PR1"));
        // Earlier messages are cleared so the comparison below sees only the location question.
        script.clearShown();
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shownTexts(), QStringList{"Delete Location :PR1"});
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGPROPL WHERE LOCATIONCODE = 'PR1'"), 0);
        // Key 1 had only the two containers deleted above, so none remain under PR1's key.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGPROPC WHERE LOCKEY = 1"), 0);
    }

    // Empty lists: (level, emptied, button) -> the one box.
    void emptyListMessages_data()
    {
        // Each row gives the focused level, whether all locations and containers are removed
        // first, the button clicked, and the single box expected (its kind and text).
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("noLocations");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int warning = int(MsgKind::Warning);
        const int info = int(MsgKind::Information);
        QTest::newRow("no location to view")
            << 0 << true << "btnViewEdit" << warning << "There are no records to view.";
        QTest::newRow("no location to delete")
            << 0 << true << "btnDelete" << info << "There are no records available to delete.";
        // Without removal EMP is current on opening, and it has no containers, so the containers
        // grid is empty.
        QTest::newRow("no container to view")
            << 1 << false << "btnViewEdit" << warning << "There are no records to view.";
        QTest::newRow("no container to delete")
            << 1 << false << "btnDelete" << info << "There are no records available to delete.";
        // Adding a container with no location at all gets an information box, not a dialog.
        QTest::newRow("container with no location")
            << 1 << true << "btnAdd" << info << "A property location must be entered or selected first.";
    }
    void emptyListMessages()
    {
        QFETCH(int, level);
        QFETCH(bool, noLocations);
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (noLocations) {
            m_site->exec("DELETE FROM CFGPROPC");
            m_site->exec("DELETE FROM CFGPROPL");
        }
        // The combined row count before and after shows that no click added or removed a row.
        const QString rows = "SELECT (SELECT COUNT(*) FROM CFGPROPL) + (SELECT COUNT(*) FROM CFGPROPC)";
        const int before = m_site->count(rows);
        auto w = openWindow(); // EMP first: no containers
        focusGrid(*w, level);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        clickButton(w.get(), qPrintable(button));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(int(script.shown().at(0).kind), kind);
        QCOMPARE(script.shown().at(0).text, message);
        QCOMPARE(m_site->count(rows), before);
        // The containers dataset stays in Browse even after a refused Add.
        QCOMPARE(w->dataSet(1)->state(), DataSetState::Browse);
    }

    // Closed, the window leaves both datasets closed, the containers' link and order in
    // place and no filter; the next window reads the rows afresh, and the datasets open
    // alone as the data module's own users open them.
    void closingLeavesTheLinkAndNoFilter()
    {
        {
            auto w = openWindow();
            selectLocation(*w, "PR1");
            // The Close button closes the window; leaving the block destroys it.
            clickButton(w.get(), "btnClose");
        }
        // The tables belong to the data module and outlive the window, so they can be inspected
        // after it is gone.
        TKvMSTable* containers = dtmVARDO->tblCFGPROPC;
        QVERIFY(!dtmVARDO->tblCFGPROPL->active());
        QVERIFY(!containers->active());
        QVERIFY(!containers->filtered());
        QVERIFY(containers->filter().isEmpty());
        // The containers table still follows the locations data source, keyed by LOCKEY and
        // LOCATIONCODE, and stays ordered by name within a location.
        QCOMPARE(containers->masterSource(), dtmVARDO->dsCFGPROPL);
        QCOMPARE(containers->masterFields(), QStringLiteral("LOCKEY;LOCATIONCODE"));
        QCOMPARE(containers->detailFields(), QStringLiteral("LOCKEY;LOCATIONCODE"));
        QCOMPARE(containers->orderFields(), QStringLiteral("LOCKEY;LOCATIONCODE;CONTAINER"));

        // BIN 000 is inserted while no window is open. The next window lists it first, which shows
        // it read the rows afresh.
        m_site->exec(
            "INSERT INTO CFGPROPC (CONTAINERID, LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) "
            "VALUES (13, 1, 'PR1', 'BIN 000', 1, 'fixture-container-13')");
        {
            auto w = openWindow();
            selectLocation(*w, "PR1");
            QCOMPARE(gridColumn(w->grid(1)), (QStringList{"BIN 000", "BIN 001", "BIN 002"}));
        }
        // Opens the tables as other users of the module do. The guard closes both afterwards, even
        // if a check fails.
        dtmVARDO->TurnJBCFGTalesOn();
        auto closeAgain = qScopeGuard([] {
            dtmVARDO->tblCFGPROPC->close();
            dtmVARDO->tblCFGPROPL->close();
        });
        // Locating LCK in the locations table alone brings its two containers into the linked
        // table, with no window involved.
        QVERIFY(dtmVARDO->tblCFGPROPL->locate("LOCATIONCODE", "LCK"));
        QCOMPARE(containers->recordCount(), 2);
        // PropertyLocationFull answers true for key 3 (EMP, no containers) and false for key 2
        // (LCK, where LOCKER 02 is available).
        QVERIFY(dtmVARDO->PropertyLocationFull(3)); // no container at EMP
        QVERIFY(!dtmVARDO->PropertyLocationFull(2));
    }

    void menuCommandOpensTheWindow()
    {
        // The global registry holds the command because initTestCase registered the editors into
        // it.
        QVERIFY(EditorRegistry::instance().contains(EditorCommand::PropertyLocations));
        // A separate registry on the same modules is given its own registrations and runs the
        // command.
        EditorRegistry registry(modules());
        RegisterLinkedGridsEditors(registry);
        QString opened;
        // The window opens modally, so the probe catches it and rejects it, which lets run return.
        auto probe = onNextModal<QDialog>([&](QDialog* dlg) {
            opened = dlg->metaObject()->className();
            dlg->reject();
        });
        QVERIFY(registry.run(EditorCommand::PropertyLocations));
        QVERIFY(probe->reached);
        QCOMPARE(opened, QStringLiteral("TfrmCFGPROPL"));
    }

    // A location or container another station is editing can be neither changed nor
    // deleted here.
    void heldByAnotherStation_data()
    {
        // Each row gives the data module table and the UNIQUEKEY value of the row another station
        // holds, the row to select here, and the field to change in the dialog.
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("container"); // empty: the location
        QTest::addColumn<QString>("field");
        QTest::newRow("location") << "tblCFGPROPL"
                                  << "fixture-location-emp"
                                  << "EMP"
                                  << ""
                                  << "LOCATION";
        QTest::newRow("container") << "tblCFGPROPC"
                                   << "fixture-container-22"
                                   << "LCK"
                                   << "LOCKER 02"
                                   << "CONTAINER";
    }
    void heldByAnotherStation()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, key);
        QFETCH(QString, location);
        QFETCH(QString, container);
        QFETCH(QString, field);
        // The holder locks the row for another station, using the site's ini file, the key value,
        // the table and the key field. It keeps the lock while it lives, until the end of the
        // test.
        EditorLockHolder holder({m_site->iniFile(), key, dataSet, QStringLiteral("UNIQUEKEY")});
        QVERIFY(holder.locked());

        auto w = openWindow();
        if (container.isEmpty())
            selectLocation(*w, location);
        else
            selectContainer(*w, location, container);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto probe = onNextRecordDialog([&](QDialog* dlg) {
            // Typing a change and pressing OK must end in an error whose text includes the holding
            // station's user name.
            typeInto(fieldControl(dlg, field), "CHANGED");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(probe->reached);
        QVERIFY(!script.shown().isEmpty());
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains("alice"), qPrintable(script.shown().at(0).text));

        script.clearShown();
        // Yes is queued for the delete question; the boxes are then the question followed by an
        // error naming the same user.
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(1).text.contains("alice"), qPrintable(script.shown().at(1).text));
        // Neither the refused edit nor the refused delete changed any row.
        QCOMPARE(locationRows(), QString::fromLatin1(kFixtureLocations));
        QCOMPARE(containerRows(), QString::fromLatin1(kFixtureContainers));
    }

    // Rows another station writes while the window is open count in the next check.
    void anotherStationWritesMeanwhile()
    {
        // The window opens first, so it has already read the fixture before the other station
        // writes.
        auto w = openWindow();
        writeFromAnotherStation(m_site->databaseFile(),
                                "INSERT INTO CFGPROPL (LOCATIONCODE, LOCATION, AVAILABLE, DefaultLocation, "
                                "UNIQUEKEY) VALUES ('ANX', 'Annex', 1, 0, 'other-station-anx')");
        // SHELF B goes to EMP (key 3), which the window currently shows with an empty containers
        // grid.
        writeFromAnotherStation(
            m_site->databaseFile(),
            "INSERT INTO CFGPROPC (LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) "
            "VALUES (3, 'EMP', 'SHELF B', 1, 'other-station-shelf')");
        // The window does not re-read by itself, so the new rows are not in either grid yet.
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"EMP", "LCK", "PR1"})); // not re-read yet
        QCOMPARE(gridColumn(w->grid(1)), QStringList{});

        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto probe = onNextRecordDialog([](QDialog* dlg) {
            typeInto(fieldControl(dlg, "LOCATIONCODE"), "ANX");
            typeInto(fieldControl(dlg, "LOCATION"), "Second Annex");
            clickButton(dlg, "btnOK");
        });
        // The code check counts the database rows, so ANX is refused even though the grid does not
        // show it.
        clickButton(w.get(), "btnAdd");
        QVERIFY(probe->reached);
        QCOMPARE(script.shownTexts(), QStringList{"Property Location ANX already exist."});
        // The only ANX is the other station's row.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGPROPL WHERE LOCATIONCODE = 'ANX'"), 1);

        script.clearShown();
        // The other station's SHELF B now counts as a container of EMP, so the delete is refused.
        selectLocation(*w, "EMP");
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shownTexts(), QStringList{kHasContainers});
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGPROPL WHERE LOCATIONCODE = 'EMP'"), 1);
    }

    // The window on the demo rows and its two record dialogs; saved where
    // JAILCFG_SCREENSHOT_DIR says. Every title shows whole, with no horizontal scroll bar.
    void screenshots()
    {
        // BIN 003 and a long name give the containers grid enough rows and width to test column
        // sizing.
        m_site->exec(
            "INSERT INTO CFGPROPC (CONTAINERID, LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) "
            "VALUES (13, 1, 'PR1', 'BIN 003', 1, 'fixture-container-13'), "
            "(14, 1, 'PR1', 'BULK STORAGE SHELF 1', 1, 'fixture-container-14')");
        // Stored as "1" so the picture shows the box ticked.
        m_site->setSetting("Booking", "PropertyDescriptionMandatory", "1");
        auto w = openWindow();
        selectLocation(*w, "PR1");
        // Pending events are processed so the layout and grid contents settle before the grab.
        QCoreApplication::processEvents();
        const QPixmap picture = w->grab();
        QVERIFY(!picture.isNull());
        for (int level = 0; level < 2; ++level) {
            DbGrid* g = w->grid(level);
            // Neither grid may scroll sideways, and every column must be at least as wide as its
            // title's text.
            QVERIFY(!g->horizontalScrollBar()->isVisible());
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(g->columnWidth(c) >= g->fontMetrics().horizontalAdvance(title), qPrintable(title));
            }
        }
        auto* box = w->findChild<QGroupBox*>(QStringLiteral("grpContainers"));
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(box->title()));
        QVERIFY(w->width() >= w->minimumSizeHint().width());
        // Each button must fit its caption with the & mnemonic marker taken out.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text().remove('&')),
                     qPrintable(b->text()));
        saveScreenshot(picture, QStringLiteral("property-locations.png"));
        for (int level = 0; level < 2; ++level) {
            focusGrid(*w, level);
            QPixmap dialogPicture;
            // The dialog is grabbed while it is modal and then rejected, so nothing is saved. Its
            // width must be at least half of its title's width.
            auto shown = onNextRecordDialog([&](QDialog* dlg) {
                QCoreApplication::processEvents();
                dialogPicture = dlg->grab();
                QVERIFY(dlg->width() >= dlg->fontMetrics().horizontalAdvance(dlg->windowTitle()) / 2);
                dlg->reject();
            });
            clickButton(w.get(), "btnViewEdit");
            QVERIFY(shown->reached);
            // The dialog pictures are numbered by level: 0 for the location dialog, 1 for the
            // container dialog.
            saveScreenshot(dialogPicture, QStringLiteral("property-locations-dialog%1.png").arg(level));
        }
    }
};

// Creates the application object and runs the private slots as test functions.
QTEST_MAIN(TestPropertyLocations)
#include "tst_propertylocations.moc"
