// The facility list and its cell editor on the demonstration site. Every test starts from
// the same housing rows: facility MAIN with dorms A (cells 001-004, two beds each; one
// inmate in 003), B (cell 001, one bed) and C (no cells); facility ANNEX with dorm W1
// (cell 001, two beds).
// Covered: the grids, their columns and the captions that follow the focused grid, the
// keys, the three record dialogs (weekday list, bed numbers zero-filled and cut), every
// message and question of the deletes and their cascades (all or nothing when the
// database refuses one bed), renaming a facility id or dorm code that rows below name, the
// cell editor's rules (hold capacity, Allows Many, Cell No or Pod, Set All Custody Levels),
// what the window leaves behind when it closes, the menu command, and a bed held by
// another station.
#include "editors_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/fmCFGFACILITY.h"
#include "editors/fmCellEdit.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QtTest>

namespace {

// Description of facility MAIN. The cell editor copies it into its FACILITY edit and the facility
// delete warning quotes it, so seed rows and expected texts share this one value.
const QString kMain = QStringLiteral("Alder County Detention Center");
// The exact text the cell editor shows when both Cell No and Pod are blank; cellNoOrPodRequired
// compares the whole list of shown texts against it.
const QString kNoCellNoOrPod = QStringLiteral("You need to enter a Cell No or Pod first.");
// The middle part shared by the facility, dorm and cell delete warnings. It follows the words
// Deleting Facility, Deleting Dorm or Deleting Cell and comes before the closing question, and it
// is matched character for character, CR LF pairs included.
const QString kPermanent =
    QStringLiteral(" is permanent. Inmate Assigments will be lost and must be re-entered manually.\r\n\r\n");

// Opens the facility window by its class name. The returned pointer owns the window, so each
// test's window goes away when that test's scope ends.
std::unique_ptr<TfrmLinkedGrids> openWindow()
{
    return openLinkedGridsWindow("TfrmCFGFACILITY");
}

// Reads the horizontal header caption of every model column in column order. Because it asks the
// model rather than the view, a column the view hides would still be listed.
QStringList titles(DbGrid* grid)
{
    // Filled left to right, so a comparison against an expected list also checks the column order.
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Arms a handler for the next modal QDialog whose class is not the linked-grids window. The
// facility, dorm and bed record dialogs all arrive here. The returned probe's reached flag tells
// the test whether the action ran.
std::shared_ptr<ModalProbe> onNextRecordDialog(std::function<void(QDialog*)> action)
{
    return onNextModal<QDialog>(std::move(action), {.skipClass = "TfrmLinkedGrids"});
}

// The same hook, typed to the cell editor, so the action can use its control() and cells()
// accessors directly.
std::shared_ptr<ModalProbe> onNextCellEditor(std::function<void(TfrmCellEdit*)> action)
{
    return onNextModal<TfrmCellEdit>(std::move(action), {.skipClass = "TfrmLinkedGrids"});
}

// Puts the window on a facility, dorm, cell and bed (empty: leave that level as it is).
void go(TfrmLinkedGrids& w, const QString& facility, const QString& dorm = {}, const QString& cell = {},
        const QString& bed = {})
{
    // Key field names in level order 0 to 3, each paired with the wanted value; the array index is
    // also the level passed to dataSet().
    const std::pair<const char*, QString> path[] = {
        {"FACILITYID", facility}, {"DORMCODE", dorm}, {"CELLNO", cell}, {"BEDDESC", bed}};
    // Levels are located from the top down because each lower dataset shows only the children of
    // the row above; locating a cell before its dorm would search the wrong dorm's cells. A failed
    // locate marks the test failed, with the missing value as the message.
    for (int level = 0; level < 4; ++level)
        if (!path[level].second.isEmpty())
            QVERIFY2(w.dataSet(level)->locate(QString::fromLatin1(path[level].first), path[level].second),
                     qPrintable(path[level].second));
}

// Moves the focus out of an edit the way Tab does.
void leave(QWidget* from, QWidget* to)
{
    // Focus events reach widgets only in the active window, and the editors check their fields
    // when an edit loses focus, so the window is activated first.
    QApplication::setActiveWindow(from->window());
    // Focusing the source first makes the next setFocus a real move away from it, even if it did
    // not hold the focus before.
    from->setFocus(Qt::TabFocusReason);
    to->setFocus(Qt::TabFocusReason);
    // Lets the focus events, and any message box they raise, run before the caller checks the
    // outcome.
    QCoreApplication::processEvents();
}

} // namespace

// Each slot opens its own window on the rows that init() rewrites, so the slots do not depend on
// the order in which they run.
class TestFacility : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

    // CELLKEY is not among the columns addCell inserts, so it is read back by facility, dorm and
    // number. Beds point at their cell only through this value.
    QVariant cellKey(const QString& facility, const QString& dorm, const QString& cellNo)
    {
        return m_site->scalar(
            "SELECT CELLKEY FROM CfgCell WHERE FACILITYID = ? AND DORMCODE = ? AND CELLNO = ?",
            {facility, dorm, cellNo});
    }
    // Inserts one cell with hold capacity 2, Allows Many off, available, Pod equal to the dorm
    // code, inCell as ONCELL and a Sunday visiting window, then adds beds numbered 001 upward.
    void addCell(const QString& facility, const QString& desc, const QString& dorm, const QString& cellNo,
                 int beds, int inCell = 0)
    {
        // The key joins facility, dorm and number, for example fx-cell-MAIN-A-004. Each bed key
        // appends the bed number, so bed 2 of that cell is fx-cell-MAIN-A-0042.
        const QString key = QStringLiteral("fx-cell-%1-%2-%3").arg(facility, dorm, cellNo);
        m_site->exec(
            "INSERT INTO CfgCell (UNIQUEKEY, FACILITYID, DORMCODE, FACILITY, CELLNO, POD, ALLOW, ONCELL, "
            "ALLOWMANY, AVAILABLE, SUN_FROM, SUN_TO) VALUES (?, ?, ?, ?, ?, ?, 2, ?, 0, 1, "
            "'1899-12-30 13:00:00', '1899-12-30 16:30:00')",
            {key, facility, dorm, desc, cellNo, dorm, inCell});
        // The cell must already be stored before its key can be read and given to the beds.
        const QVariant k = cellKey(facility, dorm, cellNo);
        // Bed b gets the description 00 followed by b, which is three characters long only for b
        // from 1 to 9.
        for (int b = 1; b <= beds; ++b)
            m_site->exec(
                "INSERT INTO CFGBED (UNIQUEKEY, CELLKEY, BEDDESC, CELLNO, AVAILABLE) VALUES (?, ?, ?, ?, 1)",
                {key + QString::number(b), k, QStringLiteral("00%1").arg(b), cellNo});
    }
    // Counts one table's rows for a facility. Beds carry no facility id, so the CFGBED count goes
    // through the cells of that facility.
    int rows(const char* table, const QString& facility)
    {
        if (QByteArray(table) == "CFGBED")
            return m_site->count(
                "SELECT COUNT(*) FROM CFGBED WHERE CELLKEY IN (SELECT CELLKEY FROM CfgCell WHERE "
                "FACILITYID = ?)",
                {facility});
        // The table name is formatted into the SQL text; callers pass only fixed names.
        return m_site->count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE FACILITYID = ?").arg(table),
                             {facility});
    }
    // Facilities, dorms, cells and beds of the whole site, and rows left without a parent.
    QList<int> census()
    {
        // Order is facilities, dorms, cells, beds. After init() this gives {2, 4, 6, 11}: dorm A's
        // four cells plus B and W1 make six cells, and 4×2 + 1 + 2 make eleven beds.
        return {m_site->count("SELECT COUNT(*) FROM CFGFACI"), m_site->count("SELECT COUNT(*) FROM CFGDORMS"),
                m_site->count("SELECT COUNT(*) FROM CfgCell"), m_site->count("SELECT COUNT(*) FROM CFGBED")};
    }
    // Adds up dorms whose facility is gone, cells with no dorm of the same facility and code, and
    // beds whose cell key matches no cell. Every delete and rename check expects 0.
    int orphans()
    {
        return m_site->count(
            "SELECT (SELECT COUNT(*) FROM CFGDORMS WHERE FACILITYID NOT IN (SELECT FACILITYID FROM CFGFACI)) "
            "+ "
            "(SELECT COUNT(*) FROM CfgCell c WHERE NOT EXISTS (SELECT 1 FROM CFGDORMS d WHERE d.FACILITYID = "
            "c.FACILITYID AND d.DORMCODE = c.DORMCODE)) + (SELECT COUNT(*) FROM CFGBED WHERE CELLKEY NOT IN "
            "(SELECT CELLKEY FROM CfgCell))");
    }
    // Looks up a custody level's key by name. init() never writes CfgCustodyLevels, so MAXIMUM and
    // MEDIUM must already be on the site.
    QString levelKey(const char* name)
    {
        return m_site
            ->scalar("SELECT UniqueKey FROM CfgCustodyLevels WHERE LevelName = ?",
                     {QString::fromLatin1(name)})
            .toString();
    }

private slots:
    void initTestCase()
    {
        // The site is built once and kept until cleanupTestCase; init() resets its housing tables
        // before each test instead of rebuilding it.
        m_site = std::make_unique<EditorSite>(true);
        // Registers the linked-grid editors in the shared registry, which
        // menuCommandOpensTheWindow checks with contains().
        RegisterLinkedGridsEditors(EditorRegistry::instance());
    }

    void init()
    {
        // A FailBedDelete trigger left behind by a failing cascadeIsAllOrNothing run would block
        // bed deletes in every later test, so it is dropped before anything else.
        m_site->exec("DROP TRIGGER IF EXISTS FailBedDelete");
        // Tables are emptied children first (beds, cells, dorms, then facilities), so no step
        // leaves rows that name a parent already deleted.
        for (const char* table : {"CFGBED", "CfgCell", "CFGDORMS", "CFGFACI"})
            m_site->exec(QStringLiteral("DELETE FROM %1").arg(table));
        // MAIN has WEEKSTART 1 and PERVISITOR 1; ANNEX has 7 and 0. windowGridsAndColumns reads
        // these back as Monday and Sunday and as a ticked and an unticked box.
        m_site->exec(
            "INSERT INTO CFGFACI (UNIQUEKEY, FACILITYID, FACILITYDESC, ALLOWDAILY, ALLOWWEEKLY, WEEKSTART, "
            "PERVISITOR, ReserveHours) VALUES ('fx-faci-main', 'MAIN', ?, 60, 120, 1, 1, 24), "
            "('fx-faci-annex', 'ANNEX', 'Work Release Annex', 30, 90, 7, 0, 12)",
            {kMain});
        // Dorm C gets no cells, so it is the dorm the "without cells" rows of the rename and
        // delete tests use.
        m_site->exec("INSERT INTO CFGDORMS (UNIQUEKEY, DORMCODE, FACILITYID, DORMDESC) VALUES "
                     "('fx-dorm-a', 'A', 'MAIN', 'A Block'), ('fx-dorm-b', 'B', 'MAIN', 'B Block'), "
                     "('fx-dorm-c', 'C', 'MAIN', 'Court Holding'), "
                     "('fx-dorm-w1', 'W1', 'ANNEX', 'Work Release Dorm')");
        // Cells go in out of number order, so the number order the grid shows comes from its
        // sorting, not from insert order. Only cell 003 gets one inmate.
        for (const char* no : {"003", "001", "004", "002"}) // stored out of number order
            addCell("MAIN", kMain, "A", QString::fromLatin1(no), 2, QByteArray(no) == "003" ? 1 : 0);
        // Dorm B has a single cell with one bed, which gives addFacilityDormAndBed and addCell a
        // short, known list.
        addCell("MAIN", kMain, "B", "001", 1);
        // The ANNEX cell gives the second facility a full dorm, cell and bed chain for the cascade
        // counts.
        addCell("ANNEX", "Work Release Annex", "W1", "001", 2);
    }

    // Drops the site after the last test, while the application object still exists.
    void cleanupTestCase() { m_site.reset(); }

    // Class, caption, the four grids side by side with splitters, their columns, the note,
    // and the grids following the current rows (facilities by description, cells by number).
    void windowGridsAndColumns()
    {
        auto w = openWindow();
        QVERIFY(w);
        // openWindow returns the linked-grids base, yet the object's own class, object name and
        // caption must be those of the facility editor.
        QCOMPARE(w->metaObject()->className(), "TfrmCFGFACILITY");
        QCOMPARE(w->objectName(), QStringLiteral("frmCFGFACILITY"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Facility List"));
        QCOMPARE(w->levelCount(), 4);
        auto* splitter = w->findChild<QSplitter*>("splGrids");
        QVERIFY(splitter);
        QCOMPARE(splitter->count(), 4);
        QVERIFY(w->findChild<QLabel*>("lblNote")->text().startsWith("Note: Modifying a Bed, Cell, or Dorm"));
        QVERIFY(w->findChild<QLabel*>("lblNote")->text().endsWith("please contact Korvel support."));

        // Seven facility columns. The Visiting Time group title spans columns 2 to 5, Daily
        // through Week Restart Day, and the reservation column has none.
        QCOMPARE(titles(w->grid(0)),
                 (QStringList{"Facility", "Description", "Daily", "Calc Daily By Visitor", "Weekly",
                              "Week Restart Day", "Reservation Hold Time (Hours)"}));
        QCOMPARE(w->grid(0)->gridHeader()->groupTitle(2), QStringLiteral("Visiting Time (Time in Minutes)"));
        QCOMPARE(w->grid(0)->gridHeader()->groupTitle(5), QStringLiteral("Visiting Time (Time in Minutes)"));
        QCOMPARE(w->grid(0)->gridHeader()->groupTitle(6), QString());
        QCOMPARE(titles(w->grid(1)), (QStringList{"Code", "Dorm Description"}));
        // Eight fixed cell columns followed by a From and a To for each day make 22 in all. Column
        // 4 is Cell No, 7 is Custody Level, and 8 and 9 are Sun From and Sun To.
        QStringList cellTitles = {"Allow Many ?", "Max Amount", "Inmates in Cell", "Cell Type", "Cell No",
                                  "Floor",        "Pod",        "Custody Level"};
        for (const char* day : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
            cellTitles << QStringLiteral("%1 From").arg(day) << QStringLiteral("%1 To").arg(day);
        QCOMPARE(titles(w->grid(2)), cellTitles);
        QCOMPARE(titles(w->grid(3)), (QStringList{"Bed Description", "Available"}));

        // The facility grid lists MAIN before ANNEX.
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"MAIN", "ANNEX"}));
        // WEEKSTART 1 shows as Monday and 7 as Sunday, the first and last entries of the weekday
        // list.
        QCOMPARE(gridColumn(w->grid(0), 5), (QStringList{"Monday", "Sunday"}));
        // PERVISITOR is shown as a check box state, not as text.
        QCOMPARE(w->grid(0)->model()->index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(w->grid(0)->model()->index(1, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"A", "B", "C"}));
        QCOMPARE(gridColumn(w->grid(2), 4), (QStringList{"001", "002", "003", "004"}));
        // The stored Sunday times 13:00 and 16:30 appear in 12-hour form on all four cells of dorm
        // A.
        QCOMPARE(gridColumn(w->grid(2), 8), (QStringList(4, "01:00 PM")));
        QCOMPARE(gridColumn(w->grid(2), 9), (QStringList(4, "04:30 PM")));
        QCOMPARE(gridColumn(w->grid(3)), (QStringList{"001", "002"}));
        QCOMPARE(gridColumn(w->grid(3), 1), (QStringList{"Available", "Available"}));

        // Moving the dorm row filters the cell and bed grids again. Dorm C has no cells, so both
        // lower grids end up empty.
        go(*w, "MAIN", "B");
        QCOMPARE(gridColumn(w->grid(2), 4), QStringList{"001"});
        QCOMPARE(gridColumn(w->grid(3)), QStringList{"001"});
        go(*w, "MAIN", "C");
        QCOMPARE(gridColumn(w->grid(2), 4), QStringList{});
        QCOMPARE(gridColumn(w->grid(3)), QStringList{});
        // Changing the facility carries all the way down: the dorm grid shows only W1, and the
        // cell and bed grids follow its first row.
        go(*w, "ANNEX");
        QCOMPARE(gridColumn(w->grid(1)), QStringList{"W1"});
        QCOMPARE(gridColumn(w->grid(2), 4), QStringList{"001"});
        QCOMPARE(gridColumn(w->grid(3)), (QStringList{"001", "002"}));
    }

    // The buttons take the captions of the grid that last had the focus.
    void captionsFollowTheFocusedGrid_data()
    {
        // Level 0 is the starting state and is checked in the test body, so the rows cover levels
        // 1 to 3.
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("dorm") << 1 << QStringList{"&Add A New Dorm", "&View/Edit Dorm", "&Delete Dorm"};
        QTest::newRow("cell") << 2 << QStringList{"&Add A New Cell", "&View/Edit Cell", "&Delete Cell"};
        QTest::newRow("bed") << 3 << QStringList{"&Add A New Bed", "&View/Edit Bed", "&Delete Bed"};
    }
    void captionsFollowTheFocusedGrid()
    {
        QFETCH(int, level);
        QFETCH(QStringList, captions);
        auto w = openWindow();
        const QStringList facility = {"&Add A New Facility", "&View/Edit Facility", "&Delete Facility"};
        const auto shown = [&] {
            return QStringList{buttonText(w.get(), "btnAdd"), buttonText(w.get(), "btnViewEdit"),
                               buttonText(w.get(), "btnDelete")};
        };
        // A new window starts on the facility level with the facility captions.
        QCOMPARE(w->activeLevel(), 0);
        QCOMPARE(shown(), facility);
        QCOMPARE(buttonText(w.get(), "btnClose"), QStringLiteral("&Close"));
        // Focusing another grid switches all three captions at once, and focusing grid 0 switches
        // them back.
        focusGrid(*w, level);
        QCOMPARE(shown(), captions);
        focusGrid(*w, 0);
        QCOMPARE(shown(), facility);
    }

    // In every grid: "-" adds, "." deletes, Enter and a double click view/edit, for that grid.
    void keysActOnTheirGrid_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("key");      // "-", ".", "enter", "double click"
        QTest::addColumn<QString>("expected"); // the window or question reached
        // A minus sign on the facility grid opens the new-facility dialog; the Yes scripted in the
        // test body answers its Cancel changes? prompt.
        QTest::newRow("facility -") << 0 << "-"
                                    << "Facility Info";
        QTest::newRow("dorm enter") << 1 << "enter"
                                    << "Dorm Info";
        QTest::newRow("cell double click") << 2 << "double click"
                                           << "Add/Edit Cell";
        QTest::newRow("cell -") << 2 << "-"
                                << "Add/Edit Cell";
        QTest::newRow("bed -") << 3 << "-"
                               << "Bed Description";
        // A full stop on the bed and dorm grids raises the delete question instead of a dialog;
        // the dorm question is the long cascade warning.
        QTest::newRow("bed .") << 3 << "."
                               << "Are you sure you want to delete the bed?";
        QTest::newRow("dorm .") << 1 << "."
                                << "Deleting Dorm A - A Block will delete ALL cells and beds.";
    }
    void keysActOnTheirGrid()
    {
        QFETCH(int, level);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        auto w = openWindow();
        // The focus is put on grid 0 so that a row for a lower level proves the key acts on the
        // grid that receives it.
        focusGrid(*w, 0); // the key acts on the grid it is typed in, not on the focused one
        const QList<int> before = census();
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Only the delete prompts count as questions: the bed prompt ends in a question mark and
        // the dorm warning starts with Deleting.
        const bool question = expected.endsWith('?') || expected.startsWith("Deleting");
        // No to a delete question; Yes to "Cancel changes?" of a new row's dialog.
        script.answer(question ? MsgButton::No : MsgButton::Yes);
        QString reached;
        // The action records the caption and cancels. The cell editor also arrives here as a
        // QDialog, so it is cast to reach its own Cancel button.
        auto probe = onNextModal<QDialog>(
            [&](QDialog* dlg) {
                reached = dlg->windowTitle();
                if (auto* cellEdit = qobject_cast<TfrmCellEdit*>(dlg))
                    clickButton(cellEdit, "btnCancel");
                else
                    clickButton(dlg, "btnCancel");
            },
            {.skipClass = "TfrmLinkedGrids"});
        // Keys go straight to the grid widget; the double click targets the viewport at the centre
        // of row 0, column 1.
        DbGrid* g = w->grid(level);
        if (key == "enter") {
            QTest::keyClick(g, Qt::Key_Return);
        } else if (key == "double click") {
            const QRect cell = g->visualRect(g->model()->index(0, 1));
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            QTest::keyClick(g, key.at(0).toLatin1());
        }
        // A delete question must be the only box shown and must open no dialog; every other row
        // must open a dialog with the expected caption.
        if (question) {
            QCOMPARE(script.shown().size(), 1);
            QVERIFY2(script.shown().at(0).text.startsWith(expected), qPrintable(script.shown().at(0).text));
            QVERIFY(!probe->reached);
        } else {
            QVERIFY(probe->reached);
            QCOMPARE(reached, expected);
        }
        // Typing in a grid makes that grid the active level, whatever had the focus before.
        QCOMPARE(w->activeLevel(), level);
        QCOMPARE(census(), before); // cancelled, answered No
    }

    // Messages of an empty level or a level without its parent row.
    void emptyLevelMessages_data()
    {
        // Each row empties one table before the window opens. Emptying a parent table leaves the
        // level below with no parent row, which is what the add rows need.
        QTest::addColumn<QString>("empty"); // SQL run before the window opens
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int info = int(MsgKind::Information);
        const int warning = int(MsgKind::Warning);
        const QString noFacility = "DELETE FROM CFGFACI";
        const QString noDorms = "DELETE FROM CFGDORMS";
        const QString noCells = "DELETE FROM CfgCell";
        const QString noBeds = "DELETE FROM CFGBED";
        QTest::newRow("no facility to view")
            << noFacility << 0 << "btnViewEdit" << info << "There are no records to view.";
        QTest::newRow("no facility to delete")
            << noFacility << 0 << "btnDelete" << warning << "There are no records to delete.";
        QTest::newRow("no dorm to view")
            << noDorms << 1 << "btnViewEdit" << info << "There are no records to view.";
        QTest::newRow("no dorm to delete")
            << noDorms << 1 << "btnDelete" << warning << "There are no records to delete.";
        QTest::newRow("no cell to view")
            << noCells << 2 << "btnViewEdit" << info << "There are no records to view.";
        QTest::newRow("no cell to delete")
            << noCells << 2 << "btnDelete" << warning << "There are no records to delete.";
        QTest::newRow("no bed to view")
            << noBeds << 3 << "btnViewEdit" << info << "There are no records to view.";
        QTest::newRow("no bed to delete")
            << noBeds << 3 << "btnDelete" << warning << "There are no records to delete.";
        QTest::newRow("dorm without facility")
            << noFacility << 1 << "btnAdd" << info << "A facility must be entered or selected first.";
        QTest::newRow("cell without dorm")
            << noDorms << 2 << "btnAdd" << info << "A dorm must be entered or selected first.";
        QTest::newRow("bed without cell")
            << noCells << 3 << "btnAdd" << info << "A cell must be entered or selected first.";
    }
    void emptyLevelMessages()
    {
        QFETCH(QString, empty);
        QFETCH(int, level);
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Runs the row's SQL on the shared site; the next init() puts the rows back.
        m_site->exec(empty);
        const QList<int> before = census();
        auto w = openWindow();
        focusGrid(*w, level);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        clickButton(w.get(), qPrintable(button));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(int(script.shown().at(0).kind), kind);
        QCOMPARE(script.shown().at(0).text, message);
        // None of these buttons may change any count.
        QCOMPARE(census(), before);
    }

    // The facility dialog (weekday list 1..7), the dorm dialog (facility given, read-only)
    // and a new bed (cell given); all three stored and shown.
    void addFacilityDormAndBed()
    {
        auto w = openWindow();
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // The facility dialog offers seven weekdays from Monday to Sunday and starts a new
        // facility with PERVISITOR ticked.
        auto facility = onNextRecordDialog([](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Facility Info"));
            auto* days = qobject_cast<QComboBox*>(fieldControl(dlg, "WEEKSTART"));
            QVERIFY(days);
            QStringList names;
            for (int i = 0; i < days->count(); ++i)
                names << days->itemText(i);
            QCOMPARE(names, (QStringList{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                                         "Sunday"}));
            QVERIFY(qobject_cast<QCheckBox*>(fieldControl(dlg, "PERVISITOR"))->isChecked());
            typeInto(fieldControl(dlg, "FACILITYID"), "NORTH");
            typeInto(fieldControl(dlg, "FACILITYDESC"), "North Jail");
            typeInto(fieldControl(dlg, "ALLOWDAILY"), "45");
            // Index 2 is Wednesday and is stored as WEEKSTART 3, the list position plus one.
            // activated is emitted by hand because setCurrentIndex does not emit it.
            days->setCurrentIndex(2);
            emit days->activated(2);
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(facility->reached);
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CFGFACI WHERE FACILITYID = 'NORTH' AND FACILITYDESC = 'North "
                          "Jail' AND ALLOWDAILY = 45 AND WEEKSTART = 3 AND PERVISITOR = 1"),
            1);
        QVERIFY(gridColumn(w->grid(0)).contains("NORTH"));
        // After OK the facility dataset stands on the new row, so the dorm grid below shows
        // NORTH's dorms, which is none yet.
        QCOMPARE(w->dataSet(0)->fieldByName("FACILITYID")->asString(), QStringLiteral("NORTH"));

        focusGrid(*w, 1);
        // The dorm dialog receives the current facility id in a read-only edit, so a dorm can only
        // be added under the facility selected above it.
        auto dorm = onNextRecordDialog([](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Dorm Info"));
            auto* faci = qobject_cast<QLineEdit*>(fieldControl(dlg, "FACILITYID"));
            QCOMPARE(faci->text().trimmed(), QStringLiteral("NORTH"));
            QVERIFY(faci->isReadOnly());
            typeInto(fieldControl(dlg, "DORMCODE"), "N1");
            typeInto(fieldControl(dlg, "DORMDESC"), "North One");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(dorm->reached);
        QCOMPARE(rows("CFGDORMS", "NORTH"), 1);
        QCOMPARE(gridColumn(w->grid(1)), QStringList{"N1"});
        // Adding from the dorm grid leaves that grid as the active level.
        QCOMPARE(w->activeLevel(), 1);

        // Cell B 001 holds only bed 001, so the bed typed as 2 is stored as 002 and sorts after
        // it.
        go(*w, "MAIN", "B", "001");
        focusGrid(*w, 3);
        auto bed = onNextRecordDialog([](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Bed Description"));
            QCOMPARE(qobject_cast<QLineEdit*>(fieldControl(dlg, "CELLNO"))->text().trimmed(),
                     QStringLiteral("001"));
            QVERIFY(qobject_cast<QCheckBox*>(fieldControl(dlg, "AVAILABLE"))->isChecked());
            typeInto(fieldControl(dlg, "BEDDESC"), "2");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(bed->reached);
        // The new bed takes the current cell's key and number and starts out available.
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CFGBED WHERE CELLKEY = ? AND BEDDESC = '002' AND CELLNO = "
                          "'001' AND AVAILABLE = 1",
                          {cellKey("MAIN", "B", "001")}),
            1);
        QCOMPARE(gridColumn(w->grid(3)), (QStringList{"001", "002"}));
    }

    // Only digits shorter than three are padded: 7 gives 007 and 12 gives 012. Surrounding blanks
    // are trimmed first, while 1234, 5A, -1 and the empty string come back as given.
    void zeroFilled_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("one digit") << "7"
                                   << "007";
        QTest::newRow("two digits") << "12"
                                    << "012";
        QTest::newRow("blanks around") << " 5 "
                                       << "005";
        QTest::newRow("three digits") << "123"
                                      << "123";
        QTest::newRow("four digits") << "1234"
                                     << "1234";
        QTest::newRow("letter") << "5A"
                                << "5A";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("sign") << "-1"
                              << "-1";
    }
    void zeroFilled()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // ZeroFilled is the free function the dialogs and the cell editor use; here it is checked
        // without any window.
        QCOMPARE(ZeroFilled(in), out);
    }

    // A bed description typed in the dialog is stored zero-filled and cut to three.
    void bedDescriptionStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("1") << "1"
                           << "001";
        QTest::newRow("5A") << "5A"
                            << "5A";
        QTest::newRow("four characters") << "ABCD"
                                         << "ABC";
    }
    void bedDescriptionStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto w = openWindow();
        // Bed 002 of cell A 002, whose key is fx-cell-MAIN-A-0022.
        go(*w, "MAIN", "A", "002", "002");
        focusGrid(*w, 3);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto edited = onNextRecordDialog([&](QDialog* dlg) {
            typeInto(fieldControl(dlg, "BEDDESC"), typed);
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(edited->reached);
        QCOMPARE(
            m_site->scalar("SELECT BEDDESC FROM CFGBED WHERE UNIQUEKEY = 'fx-cell-MAIN-A-0022'").toString(),
            stored);
        // Editing a description never raises a box, whether it is padded, cut or kept.
        QCOMPARE(script.shown().size(), 0);
    }

    // A facility id or dorm code that rows below name by value stays as it is.
    void renamingALinkedKey_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("dorm");
        QTest::addColumn<QString>("message"); // empty: the rename is stored
        QTest::newRow("facility with dorms") << 0 << ""
                                             << "The facility id cannot be changed while dorms belong to it.";
        QTest::newRow("dorm with cells") << 1 << "A"
                                         << "The dorm code cannot be changed while cells belong to it.";
        QTest::newRow("dorm without cells") << 1 << "C"
                                            << "";
    }
    void renamingALinkedKey()
    {
        QFETCH(int, level);
        QFETCH(QString, dorm);
        QFETCH(QString, message);
        auto w = openWindow();
        // An empty dorm leaves the dorm level on its first row, which is enough for the facility
        // row.
        go(*w, "MAIN", dorm);
        focusGrid(*w, level);
        const char* field = level == 0 ? "FACILITYID" : "DORMCODE";
        const QString old = w->dataSet(level)->fieldByName(field)->asString();
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Ok closes the warning, then Yes answers the Cancel changes? question raised when the
        // still-open dialog is cancelled.
        if (!message.isEmpty()) script.answer(MsgButton::Ok).answer(MsgButton::Yes); // then "Cancel changes?"
        bool stayedOpen = false;
        auto edited = onNextRecordDialog([&](QDialog* dlg) {
            typeInto(fieldControl(dlg, field), "X9");
            clickButton(dlg, "btnOK");
            // A refused rename keeps the dialog open, so it is cancelled to end its modal loop.
            stayedOpen = dlg->isVisible();
            if (stayedOpen) clickButton(dlg, "btnCancel");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(edited->reached);
        const QString table = level == 0 ? "CFGFACI" : "CFGDORMS";
        // The table and field names are fixed strings chosen above, so formatting them into the
        // SQL is the whole query.
        const int renamed =
            m_site->count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'X9'").arg(table, field));
        if (message.isEmpty()) {
            QCOMPARE(script.shown().size(), 0);
            QVERIFY(!stayedOpen);
            QCOMPARE(renamed, 1);
        } else {
            QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
            QCOMPARE(script.shown().at(0).text, message);
            QVERIFY(stayedOpen);
            QCOMPARE(renamed, 0);
            // A refused rename also leaves the dataset's current value as it was before the dialog
            // opened.
            QCOMPARE(w->dataSet(level)->fieldByName(field)->asString(), old);
        }
        // Whether the rename is stored or refused, no row below may be left naming a parent that
        // no longer exists.
        QCOMPARE(orphans(), 0);
    }

    // The delete of each level: its question (short confirmation, or the long warning when
    // rows below go with it) and what stays after Yes or No.
    void deletes_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("path"); // facility, dorm, cell, bed
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QList<int>>("left"); // facilities, dorms, cells, beds
        const int question = int(MsgKind::Confirmation);
        const int warning = int(MsgKind::Warning);
        // These are the untouched counts {2, 4, 6, 11}, expected after every No.
        const QList<int> all = {2, 4, 6, 11};
        const QString facilityWarning = "Deleting Facility MAIN - " + kMain +
                                        " will delete ALL dorms, cells and beds.\r\n\r\nDeleting Facility" +
                                        kPermanent + "Are You Sure You Want to Delete Facility?";
        // Yes removes all of MAIN and leaves ANNEX with W1, its cell and two beds: {1, 1, 1, 2}.
        QTest::newRow("facility with dorms, yes")
            << 0 << QStringList{"MAIN"} << true << warning << facilityWarning << QList<int>{1, 1, 1, 2};
        QTest::newRow("facility with dorms, no")
            << 0 << QStringList{"MAIN"} << false << warning << facilityWarning << all;
        // ANNEX is emptied in the test body first, giving {2, 3, 5, 9}; removing the facility
        // alone gives {1, 3, 5, 9}. This short question separates its parts with single CR
        // characters.
        QTest::newRow("facility without dorms")
            << 0 << QStringList{"ANNEX"} << true << question
            << "Delete Facility Code:\r\rCode: ANNEX\r\r - Work Release Annex?\r\r" << QList<int>{1, 3, 5, 9};
        const QString dormWarning =
            "Deleting Dorm A - A Block will delete ALL cells and beds.\r\n\r\nDeleting Dorm" + kPermanent +
            "Are You Sure You Want to Delete Dorm?";
        // Dorm A takes its four cells and eight beds with it: 6 − 4 = 2 cells and 11 − 8 = 3 beds
        // remain.
        QTest::newRow("dorm with cells, yes")
            << 1 << QStringList{"MAIN", "A"} << true << warning << dormWarning << QList<int>{2, 3, 2, 3};
        QTest::newRow("dorm with cells, no")
            << 1 << QStringList{"MAIN", "A"} << false << warning << dormWarning << all;
        // Dorm C has no cells, so it gets the short question and only the dorm count drops.
        QTest::newRow("dorm without cells")
            << 1 << QStringList{"MAIN", "C"} << true << question
            << "Delete Dorm Code:\r\rCode: C\r\r - Court Holding?\r\r" << QList<int>{2, 3, 6, 11};
        const QString cellWarning = "Deleting Cell [ 003 ] will delete ALL beds.\r\n\r\nDeleting Cell" +
                                    kPermanent + "Are You Sure You Want to Delete Cell?";
        // Cell 003 goes with its two beds, giving {2, 4, 5, 9}, even though it holds an inmate.
        QTest::newRow("cell with beds, yes") << 2 << QStringList{"MAIN", "A", "003"} << true << warning
                                             << cellWarning << QList<int>{2, 4, 5, 9};
        QTest::newRow("cell with beds, no")
            << 2 << QStringList{"MAIN", "A", "003"} << false << warning << cellWarning << all;
        // One bed of cell A 002 goes, giving 10 beds.
        QTest::newRow("bed, yes") << 3 << QStringList{"MAIN", "A", "002", "002"} << true << question
                                  << "Are you sure you want to delete the bed?" << QList<int>{2, 4, 6, 10};
        QTest::newRow("bed, no") << 3 << QStringList{"MAIN", "A", "002", "002"} << false << question
                                 << "Are you sure you want to delete the bed?" << all;
    }
    void deletes()
    {
        QFETCH(int, level);
        QFETCH(QStringList, path);
        QFETCH(bool, yes);
        QFETCH(int, kind);
        QFETCH(QString, question);
        QFETCH(QList<int>, left);
        // ANNEX's bed, cell and dorm are removed child first before the window opens, so the
        // facility has no dorms.
        if (path.first() == "ANNEX") { // a facility without dorms
            m_site->exec("DELETE FROM CFGBED WHERE CELLKEY = ?", {cellKey("ANNEX", "W1", "001")});
            m_site->exec("DELETE FROM CfgCell WHERE FACILITYID = 'ANNEX'");
            m_site->exec("DELETE FROM CFGDORMS WHERE FACILITYID = 'ANNEX'");
        }
        // Checks the row's premise: all five MAIN cells belong to A and B, so C has none.
        if (path.value(1) == "C") QCOMPARE(rows("CfgCell", "MAIN"), 5); // C has none
        auto w = openWindow();
        // Pads the path to four entries so that every level go() does not move is empty.
        while (path.size() < 4)
            path << QString();
        go(*w, path[0], path[1], path[2], path[3]);
        focusGrid(*w, level);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Exactly one answer is scripted, and exactly one box must appear.
        script.answer(yes ? MsgButton::Yes : MsgButton::No);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(int(script.shown().at(0).kind), kind);
        QCOMPARE(script.shown().at(0).text, question);
        const QList<int> expected = left;
        QCOMPARE(census(), expected);
        QCOMPARE(orphans(), 0);
        // The grids show what the database holds.
        QCOMPARE(w->grid(0)->model()->rowCount(), expected[0]);
        // After Yes the grids must be reloaded: the other facility alone at level 0, the deleted
        // dorm gone at level 1, cells 001, 002 and 004 after 003 goes, and bed 001 alone after 002
        // goes.
        if (yes && level == 0)
            QCOMPARE(gridColumn(w->grid(0)), QStringList{path.first() == "MAIN" ? "ANNEX" : "MAIN"});
        if (yes && level == 1) QVERIFY(!gridColumn(w->grid(1)).contains(path[1]));
        if (yes && level == 2) QCOMPARE(gridColumn(w->grid(2), 4), (QStringList{"001", "002", "004"}));
        if (yes && level == 3) QCOMPARE(gridColumn(w->grid(3)), QStringList{"001"});
        // The bed level is linked to the cell by CELLKEY; dorms and cells are compared with the
        // row above on FACILITYID.
        for (int l = 1; l < 4; ++l) {
            // Every row a lower grid shows belongs to the row above it.
            DataSet* ds = w->dataSet(l);
            const int shown = w->grid(l)->model()->rowCount();
            if (shown == 0) continue;
            // A lower grid that shows rows must have a current parent row.
            QVERIFY(!w->dataSet(l - 1)->isEmpty());
            const char* link = l == 3 ? "CELLKEY" : "FACILITYID";
            QCOMPARE(ds->fieldByName(link)->value().toString(),
                     w->dataSet(l - 1)->fieldByName(link)->value().toString());
        }
    }

    // The database refuses one bed in the middle of a cascade: nothing of it is kept, and
    // the grids show the rows again.
    void cascadeIsAllOrNothing_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("facility") << 0 << QStringList{"MAIN", "", ""};
        QTest::newRow("dorm") << 1 << QStringList{"MAIN", "A", ""};
        // Cell 004 holds the bed the trigger refuses, so all three rows reach that bed.
        QTest::newRow("cell") << 2 << QStringList{"MAIN", "A", "004"};
    }
    void cascadeIsAllOrNothing()
    {
        QFETCH(int, level);
        QFETCH(QStringList, path);
        // The last bed of the dorm's last cell: the cascade has deleted others by then.
        m_site->exec("CREATE TRIGGER FailBedDelete BEFORE DELETE ON CFGBED WHEN OLD.UNIQUEKEY = "
                     "'fx-cell-MAIN-A-0042' BEGIN SELECT RAISE(ABORT, 'bed kept by a rule'); END");
        // The counts must come back exactly after the refused cascade, which holds only if the
        // rows deleted earlier in it are restored too.
        const QList<int> before = census();
        auto w = openWindow();
        // Empty entries leave a level where it is, so the facility row stands on dorm A, the first
        // dorm.
        go(*w, path[0], path[1], path[2]);
        // Dorm and cell lists are kept to compare with the grids after the failed delete.
        const QStringList dorms = gridColumn(w->grid(1));
        const QStringList cells = gridColumn(w->grid(2), 4);
        focusGrid(*w, level);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        // Two boxes appear: the delete question, then the database error carrying the trigger's
        // message.
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(1).text.contains("bed kept by a rule"),
                 qPrintable(script.shown().at(1).text));
        QCOMPARE(census(), before);
        // The failed delete must leave no transaction open on the connection.
        QVERIFY(!w->dataSet(0)->connection()->inTransaction());
        // The grids are reloaded and keep their rows. The dorm stays on the one chosen, or on A
        // after a facility delete, and the bed grid is filtered by the current cell.
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"MAIN", "ANNEX"}));
        QCOMPARE(w->dataSet(0)->fieldByName("FACILITYID")->asString(), QStringLiteral("MAIN"));
        QCOMPARE(gridColumn(w->grid(1)), dorms);
        if (level > 0) QCOMPARE(w->dataSet(1)->fieldByName("DORMCODE")->asString(), path[1]);
        if (level == 0) QCOMPARE(w->dataSet(1)->fieldByName("DORMCODE")->asString(), QStringLiteral("A"));
        QCOMPARE(gridColumn(w->grid(2), 4), cells);
        QVERIFY(w->grid(3)->model()->rowCount() > 0);
        QCOMPARE(w->dataSet(3)->fieldByName("CELLKEY")->value().toString(),
                 w->dataSet(2)->fieldByName("CELLKEY")->value().toString());

        // Without the rule the same delete goes through.
        m_site->exec("DROP TRIGGER FailBedDelete");
        // The window still stands on the row the first attempt aimed at, so the same click repeats
        // the same delete.
        script.clearShown();
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        // Only the question appears this time, and the counts change.
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(census() != before);
        QCOMPARE(orphans(), 0);
    }

    // Hold capacity: never 0 and never below the inmates in the cell; Allows Many sets it
    // to 0 and disables it, unticking gives it the inmates in the cell.
    void holdCapacity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("shown");   // the edit afterwards
        QTest::newRow("zero") << "0"
                              << "Hold number can't be set to [ 0 ] "
                              << "0";
        QTest::newRow("empty") << ""
                               << "Hold number can't be set to [ 0 ] "
                               << "";
        QTest::newRow("less than in cell") << "1"
                                           << "Hold amount can't be less than actual number in the cell."
                                           << "2";
        QTest::newRow("enough") << "5"
                                << ""
                                << "5";
    }
    void holdCapacity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Two inmates in cell 003: hold 1 is below that count and 2 is the smallest value allowed.
        m_site->exec("UPDATE CfgCell SET ONCELL = 2 WHERE UNIQUEKEY = 'fx-cell-MAIN-A-003'");
        auto w = openWindow();
        go(*w, "MAIN", "A", "003");
        focusGrid(*w, 2);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto probe = onNextCellEditor([&](TfrmCellEdit* e) {
            // Hold capacity is the ALLOW field, enabled while Allows Many is off.
            auto* hold = qobject_cast<QLineEdit*>(e->control("ALLOW"));
            QVERIFY(hold->isEnabled());
            hold->setFocus(Qt::TabFocusReason);
            typeInto(hold, typed);
            if (typed.isEmpty()) QTest::keyClick(hold, Qt::Key_Backspace);
            // The check runs on leaving for TOWER. On the less-than row the edit is reset to 2,
            // the inmates in the cell.
            leave(hold, e->control("TOWER"));
            QCOMPARE(script.shownTexts(), message.isEmpty() ? QStringList{} : QStringList{message});
            QCOMPARE(hold->text(), shown);
            // A refused value sends the focus back to the edit.
            if (!message.isEmpty()) QCOMPARE(QApplication::focusWidget(), hold);
            // Leaving for Allows Many asks nothing.
            script.clearShown();
            // A 0 that would be refused elsewhere passes on the way to Allows Many, since that box
            // sets the value itself.
            typeInto(hold, "0");
            leave(hold, e->control("ALLOWMANY"));
            QCOMPARE(script.shownTexts(), QStringList{});
            clickButton(e, "btnCancel");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(probe->reached);
        // Cancel leaves the stored hold at 2, whatever was typed.
        QCOMPARE(m_site->scalar("SELECT ALLOW FROM CfgCell WHERE UNIQUEKEY = 'fx-cell-MAIN-A-003'").toInt(),
                 2);
    }

    void allowsManyInmates()
    {
        auto w = openWindow();
        go(*w, "MAIN", "A", "003"); // one inmate, hold 2
        focusGrid(*w, 2);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto probe = onNextCellEditor([&](TfrmCellEdit* e) {
            auto* hold = qobject_cast<QLineEdit*>(e->control("ALLOW"));
            auto* many = qobject_cast<QCheckBox*>(e->control("ALLOWMANY"));
            QCOMPARE(many->text(), QStringLiteral("Allows Many Inmates"));
            // Ticking sets ALLOW to 0 in the record, disables the edit and puts the dataset into
            // Edit.
            many->click();
            QVERIFY(many->isChecked());
            QVERIFY(!hold->isEnabled());
            QCOMPARE(e->cells()->fieldByName("ALLOW")->asInteger(), 0);
            QCOMPARE(e->cells()->state(), DataSetState::Edit);
            // Unticking enables the edit with the inmates in the cell: 1 for cell 003.
            many->click();
            QVERIFY(hold->isEnabled());
            QCOMPARE(hold->text(), QStringLiteral("1"));
            // Ticked again before saving, so the row is stored with ALLOWMANY 1 and ALLOW 0.
            many->click();
            clickButton(e, "btnSaveAndExit");
            QVERIFY(!e->isVisible());
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(probe->reached);
        QCOMPARE(script.shownTexts(), QStringList{});
        QCOMPARE(m_site->count(
                     "SELECT COUNT(*) FROM CfgCell WHERE UNIQUEKEY = 'fx-cell-MAIN-A-003' AND ALLOWMANY = 1 "
                     "AND ALLOW = 0"),
                 1);
        // Opened on a cell that allows many, the edit starts disabled.
        auto again = onNextCellEditor([&](TfrmCellEdit* e) {
            QVERIFY(!e->control("ALLOW")->isEnabled());
            QCOMPARE(e->windowTitle(), QStringLiteral("Add/Edit Cell"));
            // The editor opens with the focus on TOWER, with hold capacity disabled for a cell
            // that allows many.
            QCOMPARE(e->focusWidget(), e->control("TOWER"));
            clickButton(e, "btnCancel");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(again->reached);
    }

    // A new cell: its dorm, facility and defaults; Cell No zero-filled when left and when
    // saved; the cell appears in number order.
    void addCell_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << "5"
                                << "005";
        QTest::newRow("number and letter") << "5a"
                                           << "5A";
    }
    void addCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto w = openWindow();
        // Dorm B has only cell 001, so the new cell's place in the grid is easy to check.
        go(*w, "MAIN", "B");
        focusGrid(*w, 2);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto probe = onNextCellEditor([&](TfrmCellEdit* e) {
            // A new cell copies the facility description and id from the current rows; ONCELL
            // starts at 0 and Allows Many unticked.
            QCOMPARE(qobject_cast<QLineEdit*>(e->control("FACILITY"))->text(), kMain);
            QCOMPARE(qobject_cast<QLineEdit*>(e->control("FACILITYID"))->text().trimmed(),
                     QStringLiteral("MAIN"));
            QCOMPARE(qobject_cast<QLineEdit*>(e->control("ONCELL"))->text(), QStringLiteral("0"));
            QVERIFY(!qobject_cast<QCheckBox*>(e->control("ALLOWMANY"))->isChecked());
            auto* cellNo = qobject_cast<QLineEdit*>(e->control("CELLNO"));
            cellNo->setFocus(Qt::TabFocusReason);
            typeInto(cellNo, typed);
            // Leaving Cell No zero-fills it: 5 gives 005, while 5a becomes 5A, upper-cased and not
            // padded.
            leave(cellNo, e->control("TOWER"));
            QCOMPARE(cellNo->text(), stored);
            // No hold capacity yet: nothing is saved.
            clickButton(e, "btnSaveSoFar");
            // A new cell has no hold capacity, so Save So Far stops with the zero message and the
            // row stays in Insert.
            QCOMPARE(script.shownTexts(), QStringList{"Hold number can't be set to [ 0 ] "});
            QCOMPARE(e->cells()->state(), DataSetState::Insert);
            script.clearShown();
            typeInto(e->control("ALLOW"), "3");
            // Save So Far posts the row and keeps the editor open.
            clickButton(e, "btnSaveSoFar");
            QVERIFY(e->isVisible());
            QCOMPARE(e->cells()->state(), DataSetState::Browse);
            clickButton(e, "btnSaveAndExit");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(probe->reached);
        QCOMPARE(script.shownTexts(), QStringList{});
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CfgCell WHERE FACILITYID = 'MAIN' AND DORMCODE = 'B' AND "
                          "CELLNO = ? AND FACILITY = ? AND ALLOW = 3 AND ALLOWMANY = 0 AND ONCELL = 0",
                          {stored, kMain}),
            1);
        // The new number sorts after 001 in both rows, since 005 and 5A both compare after it.
        QCOMPARE(gridColumn(w->grid(2), 4), (QStringList{"001", stored}));
        QCOMPARE(w->activeLevel(), 2);
    }

    // Without a Cell No or a Pod nothing is saved and only Cancel closes the editor.
    void cellNoOrPodRequired_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("closes");
        QTest::newRow("save so far") << "btnSaveSoFar" << false;
        QTest::newRow("save and exit") << "btnSaveAndExit" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("cancel") << "btnCancel" << true;
    }
    void cellNoOrPodRequired()
    {
        QFETCH(QString, way);
        QFETCH(bool, closes);
        auto w = openWindow();
        // Cell A 002 starts with Cell No 002 and Pod A.
        go(*w, "MAIN", "A", "002");
        focusGrid(*w, 2);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        bool open = false;
        auto probe = onNextCellEditor([&](TfrmCellEdit* e) {
            typeInto(e->control("CELLNO"), "");
            QTest::keyClick(e->control("CELLNO"), Qt::Key_Backspace);
            // A Pod of one blank counts as no Pod.
            typeInto(e->control("POD"), " ");
            typeInto(e->control("TOWER"), "T");
            if (way == "escape")
                QTest::keyClick(e, Qt::Key_Escape);
            else if (way == "close")
                e->close();
            else
                clickButton(e, qPrintable(way));
            // Still visible after the attempt means the editor refused to close; it is then
            // cancelled so its modal loop ends.
            open = e->isVisible();
            if (open) clickButton(e, "btnCancel");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(probe->reached);
        QCOMPARE(open, !closes);
        // Each refused way shows the one message, and Cancel shows none.
        QCOMPARE(script.shownTexts(), closes ? QStringList{} : QStringList{kNoCellNoOrPod});
        // The row is unchanged: neither the emptied fields nor the typed Tower were stored.
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CfgCell WHERE UNIQUEKEY = 'fx-cell-MAIN-A-002' AND CELLNO = "
                          "'002' AND POD = 'A' AND TOWER IS NULL"),
            1);
    }

    // From the third of four cells: the other three take the level at once, the third
    // only when it is saved. Without a level chosen, a message.
    void setAllCustodyLevels()
    {
        auto w = openWindow();
        go(*w, "MAIN", "A", "003");
        focusGrid(*w, 2);
        // Read before the editor opens, to count the cells that hold MAXIMUM.
        const QString maximum = levelKey("MAXIMUM");
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto probe = onNextCellEditor([&](TfrmCellEdit* e) {
            auto* list = qobject_cast<QComboBox*>(e->control("CfgCustodyLevelsFKey"));
            QVERIFY(list);
            // Index −1 clears the selection, so Set All has no level to give.
            list->setCurrentIndex(-1);
            clickButton(e, "btnSetAllCustodyLevels");
            QCOMPARE(script.shownTexts(), QStringList{"Please select a custody level for this cell."});
            // The message returns the focus to the custody list.
            QCOMPARE(e->focusWidget(), list);
            script.clearShown();
            const int index = list->findText("MAXIMUM");
            QVERIFY(index >= 0);
            list->setCurrentIndex(index);
            // activated is emitted by hand because setCurrentIndex alone does not emit it.
            emit list->activated(index);
            // No leaves every cell without MAXIMUM.
            script.answer(MsgButton::No);
            clickButton(e, "btnSetAllCustodyLevels");
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgCell WHERE CfgCustodyLevelsFKey = ?", {maximum}),
                     0);
            script.clearShown();
            script.answer(MsgButton::Yes);
            // Yes writes the level at once to the other three cells of dorm A; cell 003, the one
            // being edited, gets it only when saved.
            clickButton(e, "btnSetAllCustodyLevels");
            QCOMPARE(script.shownTexts(), QStringList{"Are you sure you want to set all custody levels for "
                                                      "all cells for dorm [A Block] to [MAXIMUM]?"});
            QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgCell WHERE CfgCustodyLevelsFKey = ?", {maximum}),
                     3);
            QCOMPARE(m_site->count(
                         "SELECT COUNT(*) FROM CfgCell WHERE CfgCustodyLevelsFKey = ? AND CELLNO = '003'",
                         {maximum}),
                     0);
            clickButton(e, "btnSaveAndExit");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(probe->reached);
        // After saving, all four cells of dorm A hold MAXIMUM, and the site-wide count of 4 shows
        // B and W1 untouched.
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CfgCell WHERE FACILITYID = 'MAIN' AND DORMCODE = 'A' AND "
                          "CfgCustodyLevelsFKey = ?",
                          {maximum}),
            4);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgCell WHERE CfgCustodyLevelsFKey = ?", {maximum}), 4);
        // Column 7 is Custody Level, and it shows the level's name, not its key.
        QCOMPARE(gridColumn(w->grid(2), 7), QStringList(4, "MAXIMUM"));
    }

    // Closing leaves the module's datasets closed, unfiltered and in their own order.
    void closingUndoesWhatTheWindowSet()
    {
        // Read before the window opens, because while open the window changes this dataset's SQL,
        // as checked below.
        const QString cellSql = dtmVARDO->tblCFGCELL->sql();
        {
            auto w = openWindow();
            go(*w, "MAIN", "A", "002");
            // While open, the window filters beds, opens the custody levels and uses cell SQL that
            // mentions CELLNO.
            QVERIFY(dtmVARDO->tblCFGBED->filtered());
            QVERIFY(dtmVARDO->tblCfgCustodyLevels->active());
            QVERIFY(dtmVARDO->tblCFGCELL->sql().contains("CELLNO"));
            // The window is closed through its own button before the scope ends.
            clickButton(w.get(), "btnClose");
        }
        // Each of the five datasets the window uses must be inactive and unfiltered, with no
        // filter text left.
        for (DataSet* ds :
             {static_cast<DataSet*>(dtmVARDO->tblCFGFACI), static_cast<DataSet*>(dtmVARDO->tblCFGDOORMS),
              static_cast<DataSet*>(dtmVARDO->tblCFGCELL), static_cast<DataSet*>(dtmVARDO->tblCFGBED),
              static_cast<DataSet*>(dtmVARDO->tblCfgCustodyLevels)}) {
            QVERIFY2(!ds->active(), qPrintable(ds->objectName()));
            QVERIFY2(!ds->filtered() && ds->filter().isEmpty(), qPrintable(ds->objectName()));
        }
        // The cell dataset's SQL is back to what it was before the window opened.
        QCOMPARE(dtmVARDO->tblCFGCELL->sql(), cellSql);
    }

    void menuCommandOpensTheWindow()
    {
        // The same command must already be in the shared registry that initTestCase filled.
        const QString command = QString::fromLatin1(EditorCommand::Facility);
        QVERIFY(EditorRegistry::instance().contains(command));
        // A second registry is built from publishedModules() and registered the same way; it runs
        // the command.
        EditorRegistry registry(publishedModules());
        RegisterLinkedGridsEditors(registry);
        QString opened;
        // No class is skipped here because the facility window itself is the modal expected; it is
        // rejected at once.
        auto probe = onNextModal<QDialog>([&](QDialog* dlg) {
            opened = dlg->metaObject()->className();
            dlg->reject();
        });
        QVERIFY(registry.run(command));
        QVERIFY(probe->reached);
        QCOMPARE(opened, QStringLiteral("TfrmCFGFACILITY"));
    }

    // Another station edits a bed: this one can neither change nor delete it, and no
    // cascade above it goes through (nothing of it is kept).
    void bedLockedByAnotherStation()
    {
        // The holder locks bed 002 of cell A 004 in tblCFGBED by UNIQUEKEY until it goes out of
        // scope at the end of the test.
        EditorLockHolder holder({m_site->iniFile(), QStringLiteral("fx-cell-MAIN-A-0042"),
                                 QStringLiteral("tblCFGBED"), QStringLiteral("UNIQUEKEY")});
        QVERIFY(holder.locked());
        const QList<int> before = census();
        auto w = openWindow();
        go(*w, "MAIN", "A", "004", "002");
        focusGrid(*w, 3);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto found = onNextRecordDialog([](QDialog* dlg) {
            typeInto(fieldControl(dlg, "BEDDESC"), "9");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(found->reached);
        // The lock raises an error that must name the user the holder locked the bed as.
        QVERIFY(!script.shown().isEmpty());
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains("alice"), qPrintable(script.shown().at(0).text));
        // The bed's description stays 002, so the 9 typed in the dialog was not stored.
        QCOMPARE(
            m_site->scalar("SELECT BEDDESC FROM CFGBED WHERE UNIQUEKEY = 'fx-cell-MAIN-A-0042'").toString(),
            QStringLiteral("002"));

        // The bed itself, then the cell, the dorm and the facility above it.
        for (int level = 3; level >= 0; --level) {
            // The path to the locked bed is selected again before each attempt, so the level
            // focused is always the one above that bed.
            go(*w, "MAIN", "A", "004", "002");
            focusGrid(*w, level);
            script.clearShown();
            script.answer(MsgButton::Yes);
            clickButton(w.get(), "btnDelete");
            // Two boxes appear: the delete question, then the lock error.
            QCOMPARE(script.shown().size(), 2);
            QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
            QVERIFY2(script.shown().at(1).text.contains("alice"), qPrintable(script.shown().at(1).text));
            // Every refused delete, from the bed up to the facility, leaves every count as it was.
            QCOMPARE(census(), before);
        }
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"MAIN", "ANNEX"}));
    }

    // The window and a cell editor on the demo rows; saved where JAILCFG_SCREENSHOT_DIR says.
    void screenshots()
    {
        // Every cell gets the MEDIUM level so the custody column is filled in the picture.
        m_site->exec("UPDATE CfgCell SET CfgCustodyLevelsFKey = ?", {levelKey("MEDIUM")});
        auto w = openWindow();
        go(*w, "MAIN", "A", "002");
        w->resize(1600, 640); // as on a common desktop screen
        QCoreApplication::processEvents();
        // A grid that needs less than an equal share of the width shows all its columns.
        DbGrid* beds = w->grid(3);
        QVERIFY(!beds->horizontalScrollBar()->isVisible());
        // The grab happens before the size checks, so a failing check still leaves the picture
        // taken.
        const QPixmap picture = w->grab();
        QVERIFY(!picture.isNull());
        // The buttons show their captions whole, and the note has room for all of its text.
        for (auto* b : w->findChildren<QPushButton*>())
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        auto* note = w->findChild<QLabel*>("lblNote");
        // heightForWidth gives the height the wrapped note needs at its current width.
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        saveScreenshot(picture, QStringLiteral("facility.png"));

        focusGrid(*w, 2);
        QPixmap editorPicture;
        auto shown = onNextCellEditor([&](TfrmCellEdit* e) {
            QCoreApplication::processEvents();
            editorPicture = e->grab();
            // Each line edit must be at least as wide as its current text in its own font.
            for (auto* edit : e->findChildren<QLineEdit*>())
                QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance(edit->text()),
                         qPrintable(edit->objectName()));
            for (auto* label : e->findChildren<QLabel*>())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            clickButton(e, "btnCancel");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(shown->reached);
        saveScreenshot(editorPicture, QStringLiteral("cell-edit.png"));
        // The three record dialogs.
        for (int level : {0, 1, 3}) {
            // Levels 0, 1 and 3 open record dialogs; level 2 is the cell editor, already taken
            // above.
            focusGrid(*w, level);
            QPixmap dialogPicture;
            auto dialog = onNextRecordDialog([&](QDialog* dlg) {
                QCoreApplication::processEvents();
                dialogPicture = dlg->grab();
                for (auto* label : dlg->findChildren<QLabel*>())
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
                clickButton(dlg, "btnCancel");
            });
            clickButton(w.get(), "btnViewEdit");
            QVERIFY(dialog->reached);
            // Files are named by level: facility-dialog0.png, facility-dialog1.png and
            // facility-dialog3.png.
            saveScreenshot(dialogPicture, QStringLiteral("facility-dialog%1.png").arg(level));
        }
    }
};

// Creates the application object the widget tests need and runs every private slot, calling init()
// before each one.
QTEST_MAIN(TestFacility)
#include "tst_facility.moc"
