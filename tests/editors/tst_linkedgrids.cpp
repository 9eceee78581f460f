// The master/detail windows on the demonstration site: issuable property with its sizes
// and the visitation booths of each facility. Each test starts from the same fixture rows
// (three items, sizes of two of them, one size issued; booths of the first facility only).
// Covered: the captions that follow the focused grid, every message and question, the
// item-and-sizes delete (refused when issued, all or nothing when the database refuses a
// part of it), booth facility switching and new-booth defaults, the refusal of a booth with
// no facility, what the windows leave behind when they close, the menu commands, and a
// record lock held by another process.
#include "editors_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/fmCFGIssueProp.h"
#include "editors/fmCfgVisitationBooths.h"
#include "platform/DataSet.h"
#include "platform/DsTable.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace {

// Arms a probe for the next modal QDialog that passes over a dialog of class TfrmLinkedGrids, as
// the skipClass option names, so the action is aimed at the record dialog a grid button opens and
// not at the window itself.
std::shared_ptr<ModalProbe> onNextRecordDialog(std::function<void(QDialog*)> action)
{
    return onNextModal<QDialog>(std::move(action), {.skipClass = "TfrmLinkedGrids"});
}

} // namespace

// Shares one EditorSite for the whole run, built in initTestCase and dropped in cleanupTestCase,
// while init rebuilds the property and booth rows before every test function and every data row,
// so no test depends on what an earlier one added or deleted.
class TestLinkedGrids : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;
    QString m_main; // facility keys, in FACILITYDESC order
    // Both keys are set once in initTestCase; the fixture booths in init belong to m_main only, so
    // m_other starts with no booths, which visitationBooths relies on when it switches facilities.
    QString m_other;

    // When no item has that description the null scalar turns into an empty QString.
    QString itemKey(const QString& description)
    {
        return m_site->scalar("SELECT UniqueKey FROM CfgIssueProp WHERE Description = ?", {description})
            .toString();
    }
    // Counts through a join on the item key, so sizes whose item is gone are not counted here;
    // deleteRules checks for such orphans with its own query.
    int sizesOf(const QString& description)
    {
        return m_site->count("SELECT COUNT(*) FROM CfgIssuePropSize s JOIN CfgIssueProp p ON p.UniqueKey = "
                             "s.CfgIssuePropFKey WHERE p.Description = ?",
                             {description});
    }
    // Counts rows rather than testing for existence, so a duplicate item would show as 2 and fail
    // a comparison with 1.
    int items(const QString& description)
    {
        return m_site->count("SELECT COUNT(*) FROM CfgIssueProp WHERE Description = ?", {description});
    }
    // Every item is stored with Defaulted 0, and each size key is the item key plus its 1-based
    // position: SOCKS under "fixture-item-socks00" gets fixture-item-socks001 for LARGE and
    // fixture-item-socks002 for REGULAR, the key sizeLockedByAnotherStation locks, and UNIFORM's M
    // gets fixture-item-uniform1, the size init marks as issued.
    void addItem(const QString& key, const QString& description, const QStringList& sizes)
    {
        m_site->exec("INSERT INTO CfgIssueProp (UniqueKey, Description, Defaulted) VALUES (?, ?, 0)",
                     {key, description});
        // Pre-incremented inside the key, so numbering starts at 1, not 0.
        int n = 0;
        for (const QString& s : sizes)
            m_site->exec(
                "INSERT INTO CfgIssuePropSize (UniqueKey, CfgIssuePropFKey, Description) VALUES (?, ?, ?)",
                {key + QString::number(++n), key, s});
    }
    // Positions the item grid on the item of that description.
    static void selectItem(TfrmLinkedGrids& w, const QString& description)
    {
        // Moves the item data set's current record; the sizes grid then follows it, which
        // issuablePropertyWindowAndCaptions checks and closingUndoesWhatTheWindowSet sees as a
        // filter on the sizes table.
        QVERIFY(w.dataSet(0)->locate(QStringLiteral("Description"), description));
    }
    static void selectSize(TfrmLinkedGrids& w, const QString& description)
    {
        // Focuses the sizes grid before locating, so the window's active level is the sizes level
        // and the Add, View/Edit and Delete buttons act on sizes afterwards.
        focusGrid(w, 1);
        QVERIFY(w.dataSet(1)->locate(QStringLiteral("Description"), description));
    }

private slots:
    // Registering into the global registry here is what menuCommandsOpenTheWindows later checks
    // with contains.
    void initTestCase()
    {
        m_site = std::make_unique<EditorSite>(true);
        RegisterLinkedGridsEditors(EditorRegistry::instance());
        // The first two facilities in FACILITYDESC order; the booths window opens on the first
        // one, which visitationBooths compares against m_main.
        const QVariant main = m_site->scalar("SELECT UNIQUEKEY FROM CFGFACI ORDER BY FACILITYDESC LIMIT 1");
        const QVariant other =
            m_site->scalar("SELECT UNIQUEKEY FROM CFGFACI ORDER BY FACILITYDESC LIMIT 1 OFFSET 1");
        // Facility switching needs a second facility, so the whole test case stops here without
        // two.
        QVERIFY2(!main.isNull() && !other.isNull(), "the demo site has two facilities");
        m_main = main.toString();
        m_other = other.toString();
    }

    // The trigger is dropped first because cascadeIsAllOrNothing creates it and drops it only at
    // its end; if that test fails earlier, the trigger would go on blocking the delete of REGULAR
    // in every later test.
    void init()
    {
        m_site->exec("DROP TRIGGER IF EXISTS FailSizeDelete");
        // Issued rows, then sizes, then items: rows that reference others are removed before the
        // rows they reference.
        m_site->exec("DELETE FROM JBIssuedProp");
        m_site->exec("DELETE FROM CfgIssuePropSize");
        m_site->exec("DELETE FROM CfgIssueProp");
        // BLANKET has no sizes, SOCKS has two and UNIFORM has two, so the tables start with 3
        // items and 4 sizes, the counts deleteRules starts from.
        addItem("fixture-item-blanket", "BLANKET", {});
        addItem("fixture-item-socks00", "SOCKS", {"LARGE", "REGULAR"});
        addItem("fixture-item-uniform", "UNIFORM", {"M", "S"});
        // Issues UNIFORM with its size M (key fixture-item-uniform1), so UNIFORM and M are the
        // only rows whose delete must be refused; SOCKS, BLANKET and S can go.
        m_site->exec(
            "INSERT INTO JBIssuedProp (UniqueKey, BOOKNO, CfgIssuePropFKey, CfgIssuePropSizeFKey) "
            "VALUES ('fixture-issued-000001', '2026-1', 'fixture-item-uniform', 'fixture-item-uniform1')");
        m_site->exec("DELETE FROM CfgBooths");
        // Both fixture booths belong to the first facility, giving a grid of BOOTH 1 and BOOTH 2
        // when the booths window opens.
        m_site->exec(
            "INSERT INTO CfgBooths (UniqueKey, CfgFaciFKey, BoothName, MaxVisitors, MultipleInmates, "
            "PassesUsed) VALUES ('fixture-booth-000001', ?, 'BOOTH 1', 2, 0, 1), "
            "('fixture-booth-000002', ?, 'BOOTH 2', 3, 1, 0)",
            {m_main, m_main});
    }

    // Destroys the site after the last test so its resources go before the application exits.
    void cleanupTestCase() { m_site.reset(); }

    // Class, object name, caption, the grids and their columns; the first grid has the
    // focus and the buttons follow the focused grid; sizes follow the current item.
    void issuablePropertyWindowAndCaptions()
    {
        auto w = openLinkedGridsWindow("TfrmCFGIssueProp");
        QVERIFY(w);
        QCOMPARE(w->metaObject()->className(), "TfrmCFGIssueProp");
        QCOMPARE(w->objectName(), QStringLiteral("frmCFGIssueProp"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Issuable Property and Sizes"));
        QCOMPARE(w->findChild<QGroupBox*>("grpProperty")->title(), QStringLiteral("Property"));
        QCOMPARE(w->findChild<QGroupBox*>("grpSizes")->title(), QStringLiteral("Sizes"));
        QCOMPARE(w->grid(0)->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Description"));
        QCOMPARE(w->grid(0)->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Auto Selected When Added"));
        QCOMPARE(w->grid(1)->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Description"));
        // Items appear in description order, and the sizes grid is empty because the first row,
        // BLANKET, is current when the window opens.
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"BLANKET", "SOCKS", "UNIFORM"}));
        QCOMPARE(gridColumn(w->grid(1)), QStringList{}); // BLANKET has no sizes

        // The item level is active at open, so the buttons carry the property captions until
        // another grid takes the focus.
        QCOMPARE(w->activeLevel(), 0);
        QCOMPARE(buttonText(w.get(), "btnAdd"), QStringLiteral("&Add New Property"));
        QCOMPARE(buttonText(w.get(), "btnViewEdit"), QStringLiteral("&View/Edit Property"));
        QCOMPARE(buttonText(w.get(), "btnDelete"), QStringLiteral("&Delete Property"));
        QCOMPARE(buttonText(w.get(), "btnClose"), QStringLiteral("&Close"));
        // Moving the focus to the sizes grid switches all three captions; moving it back restores
        // them, so the captions follow the focus and are not set once.
        focusGrid(*w, 1);
        QCOMPARE(buttonText(w.get(), "btnAdd"), QStringLiteral("&Add New Size"));
        QCOMPARE(buttonText(w.get(), "btnViewEdit"), QStringLiteral("&View/Edit Size"));
        QCOMPARE(buttonText(w.get(), "btnDelete"), QStringLiteral("&Delete Size"));
        focusGrid(*w, 0);
        QCOMPARE(buttonText(w.get(), "btnAdd"), QStringLiteral("&Add New Property"));

        // Switching the current item refilters the sizes grid: UNIFORM shows M and S, SOCKS shows
        // LARGE and REGULAR.
        selectItem(*w, "UNIFORM");
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"M", "S"}));
        selectItem(*w, "SOCKS");
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"LARGE", "REGULAR"}));
    }

    // Add item (starts unticked), add size (belongs to the current item), view/edit of
    // each level in its own record dialog.
    void issuablePropertyAddAndEdit()
    {
        auto w = openLinkedGridsWindow("TfrmCFGIssueProp");
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // The probe is armed before the click because the record dialog runs modally inside the
        // click, and the test gets control back only after it closes.
        auto added = onNextRecordDialog([](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Property Description"));
            auto* box = qobject_cast<QCheckBox*>(fieldControl(dlg, "Defaulted"));
            QVERIFY(box);
            QVERIFY(!box->isChecked());
            typeInto(fieldControl(dlg, "DESCRIPTION"), "TOWEL");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        // Checks that the dialog actually opened; the checks inside the lambda run only if it did,
        // so without this an unopened dialog would pass unnoticed.
        QVERIFY(added->reached);
        QCOMPARE(items("TOWEL"), 1);
        // Reads the stored value, showing that the unticked box was saved as 0 and not merely
        // shown unticked.
        QCOMPARE(m_site->scalar("SELECT Defaulted FROM CfgIssueProp WHERE Description = 'TOWEL'").toInt(), 0);
        QCOMPARE(w->activeLevel(), 0);

        // TOWEL is made current before the sizes grid takes the focus, so the new size is stored
        // against TOWEL's key.
        selectItem(*w, "TOWEL");
        focusGrid(*w, 1);
        auto size = onNextRecordDialog([](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Size"));
            typeInto(fieldControl(dlg, "DESCRIPTION"), "BATH");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(size->reached);
        QCOMPARE(sizesOf("TOWEL"), 1);
        QCOMPARE(gridColumn(w->grid(1)), QStringList{"BATH"});

        auto edited = onNextRecordDialog([](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Size"));
            typeInto(fieldControl(dlg, "DESCRIPTION"), "HAND");
            clickButton(dlg, "btnOK");
        });
        // View/Edit works on the current size row, BATH, the only row TOWEL has.
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(edited->reached);
        QCOMPARE(gridColumn(w->grid(1)), QStringList{"HAND"});
        // Looks the size up by TOWEL's key, showing that the row was updated in the database and
        // not only in the grid.
        QCOMPARE(m_site
                     ->scalar("SELECT Description FROM CfgIssuePropSize WHERE CfgIssuePropFKey = ?",
                              {itemKey("TOWEL")})
                     .toString(),
                 QStringLiteral("HAND"));

        // Cancel (confirmed) leaves nothing behind.
        focusGrid(*w, 0);
        // The Yes is queued before the click and is consumed by the "Cancel changes?" question
        // that btnCancel raises.
        script.answer(MsgButton::Yes);
        auto cancelled = onNextRecordDialog([](QDialog* dlg) { clickButton(dlg, "btnCancel"); });
        clickButton(w.get(), "btnAdd");
        QVERIFY(cancelled->reached);
        // Four is the three fixture items plus TOWEL; a fifth row would mean the cancelled add had
        // been saved.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgIssueProp"), 4);
        QCOMPARE(script.shownTexts(), QStringList{"Cancel changes?"});
    }

    // Every message of an empty level: (window, level, button, fixture emptied) -> box.
    void emptyLevelMessages_data()
    {
        // Each row names the window, the level to focus, the button to click, SQL that empties
        // that level first (empty for none), the expected box kind and its text.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("empty"); // SQL that empties the level
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const int info = int(MsgKind::Information);
        const QString noItems = "DELETE FROM CfgIssueProp";
        // With no item rows there is no current item, so adding a size is refused with this
        // message.
        QTest::newRow("size added with no item") << "TfrmCFGIssueProp" << 1 << "btnAdd" << noItems << info
                                                 << "A property item must be entered or selected first.";
        QTest::newRow("no item to view")
            << "TfrmCFGIssueProp" << 0 << "btnViewEdit" << noItems << info << "There are no records to view.";
        QTest::newRow("no item to delete")
            << "TfrmCFGIssueProp" << 0 << "btnDelete" << noItems << info << "There are no records to delete.";
        // No SQL is needed: BLANKET is current when the window opens and has no sizes, so the
        // sizes level is already empty.
        QTest::newRow("no size to view") << "TfrmCFGIssueProp" << 1 << "btnViewEdit"
                                         << "" << info << "There are no records to view.";
        QTest::newRow("no size to delete") << "TfrmCFGIssueProp" << 1 << "btnDelete"
                                           << "" << info << "There are no records to delete.";
        QTest::newRow("no booth to view")
            << "TfrmCfgVisitationBooths" << 1 << "btnViewEdit"
            << "DELETE FROM CfgBooths" << info << "There are no records to view.";
        // Unlike every other row, the booth delete message comes as a Warning and not as
        // Information.
        QTest::newRow("no booth to delete")
            << "TfrmCfgVisitationBooths" << 1 << "btnDelete"
            << "DELETE FROM CfgBooths" << int(MsgKind::Warning) << "There are no records to delete.";
    }
    void emptyLevelMessages()
    {
        QFETCH(QString, window);
        QFETCH(int, level);
        QFETCH(QString, button);
        QFETCH(QString, empty);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Rows with an empty string keep the fixture as it is.
        if (!empty.isEmpty()) m_site->exec(empty);
        // Sums all three tables, so an add or delete in any of them changes the total and fails
        // the final comparison.
        const QString rows = "SELECT (SELECT COUNT(*) FROM CfgIssueProp) + (SELECT COUNT(*) FROM "
                             "CfgIssuePropSize) + (SELECT COUNT(*) FROM CfgBooths)";
        const int before = m_site->count(rows);
        auto w = openLinkedGridsWindow(qPrintable(window));
        focusGrid(*w, level);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        clickButton(w.get(), qPrintable(button));
        // Exactly one box: the message itself, with no question before it and no error after it.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(int(script.shown().at(0).kind), kind);
        QCOMPARE(script.shown().at(0).text, message);
        QCOMPARE(m_site->count(rows), before); // nothing added or deleted
    }

    // Delete questions and their answers: (level, row, answer) -> shown texts and what stays.
    void deleteRules_data()
    {
        // Each row gives the level, the item to select, the size to select on level 1, the answer
        // to the delete question, the texts expected in order, and the item and size counts
        // expected afterwards.
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("itemsLeft");
        QTest::addColumn<int>("sizesLeft");
        const QString typeAssigned = "The property type has already been assigned and cannot be deleted.";
        const QString sizeAssigned = "The property size has already been assigned and cannot be deleted.";
        // UNIFORM is issued: the question comes first and the refusal only after a Yes, and the
        // counts stay at 3 and 4.
        QTest::newRow("issued item refused")
            << 0 << "UNIFORM"
            << "" << true << QStringList{"Delete property UNIFORM?", typeAssigned} << 3 << 4;
        QTest::newRow("item answered no") << 0 << "SOCKS"
                                          << "" << false << QStringList{"Delete property SOCKS?"} << 3 << 4;
        // Deleting SOCKS removes its two sizes with it, leaving 2 items and UNIFORM's 2 sizes.
        QTest::newRow("item deleted with its sizes")
            << 0 << "SOCKS"
            << "" << true << QStringList{"Delete property SOCKS?"} << 2 << 2;
        // BLANKET has no sizes, so the size count stays at 4 while the items drop to 2.
        QTest::newRow("item without sizes")
            << 0 << "BLANKET"
            << "" << true << QStringList{"Delete property BLANKET?"} << 2 << 4;
        // M is the issued size, refused after the question; S, not issued, goes and leaves 3
        // sizes.
        QTest::newRow("issued size refused")
            << 1 << "UNIFORM"
            << "M" << true << QStringList{"Delete size M?", sizeAssigned} << 3 << 4;
        QTest::newRow("size deleted") << 1 << "UNIFORM"
                                      << "S" << true << QStringList{"Delete size S?"} << 3 << 3;
        QTest::newRow("size answered no") << 1 << "SOCKS"
                                          << "LARGE" << false << QStringList{"Delete size LARGE?"} << 3 << 4;
    }
    void deleteRules()
    {
        QFETCH(int, level);
        QFETCH(QString, item);
        QFETCH(QString, size);
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        QFETCH(int, itemsLeft);
        QFETCH(int, sizesLeft);
        auto w = openLinkedGridsWindow("TfrmCFGIssueProp");
        selectItem(*w, item);
        // Only size rows select a size; selectSize also focuses the sizes grid, whereas item rows
        // rely on the item level being active when the window opens.
        if (level == 1) selectSize(*w, size);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // One answer is queued, taken by the delete question; the refusal boxes need none.
        script.answer(yes ? MsgButton::Yes : MsgButton::No);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shownTexts(), shown);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgIssueProp"), itemsLeft);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgIssuePropSize"), sizesLeft);
        // The item grid must agree with the table, so a row deleted in the database must also be
        // gone from the grid.
        QCOMPARE(w->grid(0)->model()->rowCount(), itemsLeft);
        // No size is left without its item.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgIssuePropSize WHERE CfgIssuePropFKey NOT IN "
                               "(SELECT UniqueKey FROM CfgIssueProp)"),
                 0);
    }

    // The database refuses the second size in the middle of the cascade: the item and both
    // sizes stay, and the grids show them again.
    void cascadeIsAllOrNothing()
    {
        // The trigger aborts only the delete of REGULAR, so when SOCKS is deleted LARGE can go
        // first and the cascade fails on REGULAR.
        m_site->exec(
            "CREATE TRIGGER FailSizeDelete BEFORE DELETE ON CfgIssuePropSize "
            "WHEN OLD.Description = 'REGULAR' BEGIN SELECT RAISE(ABORT, 'size kept by a rule'); END");
        auto w = openLinkedGridsWindow("TfrmCFGIssueProp");
        selectItem(*w, "SOCKS");
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        // Two boxes: the delete question, then an Error box carrying the text the trigger raised.
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(1).text.contains("size kept by a rule"),
                 qPrintable(script.shown().at(1).text));
        QCOMPARE(items("SOCKS"), 1);
        QCOMPARE(sizesOf("SOCKS"), 2);
        QCOMPARE(gridColumn(w->grid(0)), (QStringList{"BLANKET", "SOCKS", "UNIFORM"}));
        // After the rollback the item data set is back on SOCKS, not moved to a neighbouring row.
        QCOMPARE(w->dataSet(0)->fieldByName("Description")->asString(), QStringLiteral("SOCKS"));
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"LARGE", "REGULAR"}));
        // No transaction may stay open after the failure, or later edits on the same connection
        // would run inside it.
        QVERIFY(!w->dataSet(0)->connection()->inTransaction());

        // With the rule gone the same delete goes through.
        m_site->exec("DROP TRIGGER FailSizeDelete");
        // Clears the recorded boxes so the next comparison sees only this second delete, and
        // queues a fresh Yes for its question.
        script.clearShown();
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shownTexts(), QStringList{"Delete property SOCKS?"});
        QCOMPARE(items("SOCKS"), 0);
        // Checks by SOCKS's key, which also catches sizes left behind by key now that no item
        // carries the description.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgIssuePropSize WHERE CfgIssuePropFKey = ?",
                               {"fixture-item-socks00"}),
                 0);
    }

    // Closing leaves both tables closed and the sizes unfiltered.
    void closingUndoesWhatTheWindowSet()
    {
        {
            // The inner scope destroys the window when it ends, so the checks below see the tables
            // after it is gone.
            auto w = openLinkedGridsWindow("TfrmCFGIssueProp");
            selectItem(*w, "UNIFORM");
            // Selecting an item filters the sizes table; the checks after closing show that this
            // filter is removed again.
            QVERIFY(dtmVARDO->tblCfgIssuePropSize->filtered());
            clickButton(w.get(), "btnClose");
        }
        QVERIFY(!dtmVARDO->tblCfgIssueProp->active());
        QVERIFY(!dtmVARDO->tblCfgIssuePropSize->active());
        QVERIFY(!dtmVARDO->tblCfgIssuePropSize->filtered());
        QVERIFY(dtmVARDO->tblCfgIssuePropSize->filter().isEmpty());
        // Records the facility table's order before the booths window opens, because that window
        // switches it to FACILITYDESC and must restore it on close.
        const QString order = dtmVARDO->tblCFGFACI->orderFields();
        {
            auto w = openLinkedGridsWindow("TfrmCfgVisitationBooths");
            QCOMPARE(dtmVARDO->tblCFGFACI->orderFields(), QStringLiteral("FACILITYDESC"));
            clickButton(w.get(), "btnClose");
        }
        QVERIFY(!dtmVARDO->tblCFGFACI->active());
        QVERIFY(!dtmVARDO->qryCfgBooths->active());
        QCOMPARE(dtmVARDO->tblCFGFACI->orderFields(), order);
    }

    // Booths: the window, facility switching, a new booth's defaults and facility, view/edit,
    // the delete question.
    void visitationBooths()
    {
        auto w = openLinkedGridsWindow("TfrmCfgVisitationBooths");
        QCOMPARE(w->metaObject()->className(), "TfrmCfgVisitationBooths");
        QCOMPARE(w->objectName(), QStringLiteral("frmCfgVisitationBooths"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Visitation Booths"));
        QCOMPARE(buttonText(w.get(), "btnAdd"), QStringLiteral("&Add A New Booth"));
        QCOMPARE(buttonText(w.get(), "btnViewEdit"), QStringLiteral("&View/Edit Booth"));
        QCOMPARE(buttonText(w.get(), "btnDelete"), QStringLiteral("&Delete Booth"));
        QCOMPARE(buttonText(w.get(), "btnClose"), QStringLiteral("&Close"));
        const QStringList titles = {"Booth Name", "Max Visitors in Booth",
                                    "Multiple Inmates Allowed in Booth", "Issue Passes to Visitors"};
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(w->grid(1)->model()->headerData(c, Qt::Horizontal).toString(), titles.at(c));
        // The facility list of level 0 opens on m_main, the first facility in FACILITYDESC order.
        DbLookupCombo* facilities = w->lookupList(0);
        QVERIFY(facilities);
        QCOMPARE(facilities->storedValue().toString(), m_main);
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"BOOTH 1", "BOOTH 2"}));

        // The other facility: none of the first one's booths; a new booth there.
        const int otherIndex = facilities->findData(m_other);
        QVERIFY(otherIndex >= 0);
        // setCurrentIndex does not emit activated, which QComboBox sends only for user choices, so
        // the test emits it to make the window react as if a user had picked the facility.
        facilities->setCurrentIndex(otherIndex);
        emit facilities->activated(otherIndex);
        QCOMPARE(gridColumn(w->grid(1)), QStringList{});
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        auto added = onNextRecordDialog([](QDialog* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Facility Info"));
            // A new booth starts with 0 visitors, multiple inmates unticked and passes ticked, and
            // the database check below shows the same values stored.
            QCOMPARE(qobject_cast<QLineEdit*>(fieldControl(dlg, "MaxVisitors"))->text(), QStringLiteral("0"));
            QVERIFY(!qobject_cast<QCheckBox*>(fieldControl(dlg, "MultipleInmates"))->isChecked());
            QVERIFY(qobject_cast<QCheckBox*>(fieldControl(dlg, "PassesUsed"))->isChecked());
            typeInto(fieldControl(dlg, "BoothName"), "ANNEX ROOM");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnAdd");
        QVERIFY(added->reached);
        QCOMPARE(gridColumn(w->grid(1)), QStringList{"ANNEX ROOM"});
        // The new booth takes its facility from the list, m_other, and not from the facility of
        // the fixture booths.
        QCOMPARE(
            m_site->scalar("SELECT CfgFaciFKey FROM CfgBooths WHERE BoothName = 'ANNEX ROOM'").toString(),
            m_other);
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CfgBooths WHERE BoothName = 'ANNEX ROOM' AND MaxVisitors = 0 "
                          "AND MultipleInmates = 0 AND PassesUsed = 1"),
            1);

        // Back to the first facility; View/Edit stores the change and keeps the row.
        const int mainIndex = facilities->findData(m_main);
        facilities->setCurrentIndex(mainIndex);
        emit facilities->activated(mainIndex);
        // BOOTH 2 becomes current so View/Edit, and later Delete, act on it.
        QVERIFY(w->dataSet(1)->locate("BoothName", "BOOTH 2"));
        auto edited = onNextRecordDialog([](QDialog* dlg) {
            typeInto(fieldControl(dlg, "MaxVisitors"), "5");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(edited->reached);
        QCOMPARE(m_site->scalar("SELECT MaxVisitors FROM CfgBooths WHERE BoothName = 'BOOTH 2'").toInt(), 5);
        // After the save the booth data set is still on BOOTH 2, which is why the delete that
        // follows targets it.
        QCOMPARE(w->dataSet(1)->fieldByName("BoothName")->asString(), QStringLiteral("BOOTH 2"));

        // The question text follows the pattern "Delete Booth: " plus the name, and one Yes
        // deletes only BOOTH 2.
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shownTexts(), QStringList{"Delete Booth: BOOTH 2"});
        QCOMPARE(gridColumn(w->grid(1)), QStringList{"BOOTH 1"});
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgBooths WHERE CfgFaciFKey = ?", {m_main}), 1);
    }

    // With no facility chosen a booth would belong to none: Add refuses it.
    void boothWithoutFacilityIsRefused()
    {
        auto w = openLinkedGridsWindow("TfrmCfgVisitationBooths");
        // Index -1 clears the facility list, and the emitted activated lets the window empty the
        // booths grid as it would for a user change.
        w->lookupList(0)->setCurrentIndex(-1);
        emit w->lookupList(0)->activated(-1);
        QCOMPARE(gridColumn(w->grid(1)), QStringList{});
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        clickButton(w.get(), "btnAdd");
        QCOMPARE(script.shownTexts(), QStringList{"A facility must be selected first."});
        // Still the two fixture booths: nothing was inserted for the missing facility.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgBooths"), 2);
        // The booth data set is back in Browse, not left in insert state by the refused add.
        QCOMPARE(w->dataSet(1)->state(), DataSetState::Browse);
    }

    // The menu opens both windows by their commands.
    void menuCommandsOpenTheWindows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("issuable property") << EditorCommand::IssuableProperty << "TfrmCFGIssueProp";
        QTest::newRow("visitation booths") << EditorCommand::VisitationBooths << "TfrmCfgVisitationBooths";
    }
    void menuCommandsOpenTheWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, windowClass);
        // The global registry holds the command from initTestCase's registration.
        QVERIFY(EditorRegistry::instance().contains(command));
        // The menu's registry hands the window the main window's modules.
        EditorRegistry registry(publishedModules());
        RegisterLinkedGridsEditors(registry);
        QString opened;
        // No skipClass here: the probe catches the window itself, records its class and rejects it
        // so run can return.
        auto probe = onNextModal<QDialog>([&](QDialog* dlg) {
            opened = dlg->metaObject()->className();
            dlg->reject();
        });
        QVERIFY(registry.run(command));
        QVERIFY(probe->reached);
        QCOMPARE(opened, windowClass);
    }

    // Another station edits a size: this one can neither change nor delete it, nor delete
    // its item (the item and both sizes stay).
    void sizeLockedByAnotherStation()
    {
        // Holds a lock on fixture-item-socks002, which addItem gave to REGULAR, from outside this
        // window; the lock must be in place before the window opens.
        EditorLockHolder holder({m_site->iniFile(), QStringLiteral("fixture-item-socks002"),
                                 QStringLiteral("tblCfgIssuePropSize"), QStringLiteral("UniqueKey")});
        QVERIFY(holder.locked());

        auto w = openLinkedGridsWindow("TfrmCFGIssueProp");
        selectItem(*w, "SOCKS");
        selectSize(*w, "REGULAR");
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // The record dialog still opens on the locked size, and the failure shows only when OK
        // tries to store the change.
        auto found = onNextRecordDialog([](QDialog* dlg) {
            typeInto(fieldControl(dlg, "DESCRIPTION"), "X");
            clickButton(dlg, "btnOK");
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(found->reached);
        QVERIFY(!script.shown().isEmpty());
        // The first box after the failed save is an Error, and the stored description stays
        // REGULAR.
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains("alice"), qPrintable(script.shown().at(0).text));
        QCOMPARE(
            m_site
                ->scalar("SELECT Description FROM CfgIssuePropSize WHERE UniqueKey = 'fixture-item-socks002'")
                .toString(),
            QStringLiteral("REGULAR"));

        script.clearShown();
        script.answer(MsgButton::Yes);
        // Deleting the locked size shows the question, then an Error, and both SOCKS sizes stay.
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        QVERIFY(script.shown().at(1).text.contains("alice"));
        QCOMPARE(sizesOf("SOCKS"), 2);

        // Deleting SOCKS itself must also fail, because its cascade reaches the locked size; the
        // item, both sizes and the sizes grid are all unchanged.
        focusGrid(*w, 0);
        script.clearShown();
        script.answer(MsgButton::Yes);
        clickButton(w.get(), "btnDelete");
        QCOMPARE(script.shown().size(), 2);
        QVERIFY(script.shown().at(1).text.contains("alice"));
        QCOMPARE(items("SOCKS"), 1);
        QCOMPARE(sizesOf("SOCKS"), 2);
        QCOMPARE(gridColumn(w->grid(1)), (QStringList{"LARGE", "REGULAR"}));
    }

    // Both windows on the demo rows; saved where JAILCFG_SCREENSHOT_DIR says.
    void screenshots()
    {
        // Replaces the fixture booths with four rows for the pictures; every key is at most 18
        // characters, so left(22) leaves them whole.
        m_site->exec("DELETE FROM CfgBooths");
        for (const auto& [name, max, multiple, passes] :
             {std::tuple{"BOOTH 1", 2, 0, 1}, std::tuple{"BOOTH 2", 2, 0, 1},
              std::tuple{"ATTORNEY ROOM", 3, 0, 0}, std::tuple{"VIDEO VISIT 4", 1, 1, 1}})
            m_site->exec(
                "INSERT INTO CfgBooths (UniqueKey, CfgFaciFKey, BoothName, MaxVisitors, MultipleInmates, "
                "PassesUsed) VALUES (?, ?, ?, ?, ?, ?)",
                {QStringLiteral("shot-%1").arg(QLatin1String(name)).left(22), m_main,
                 QString::fromLatin1(name), max, multiple, passes});
        for (const auto& [cls, file] : {std::pair{"TfrmCFGIssueProp", "issuable-property.png"},
                                        std::pair{"TfrmCfgVisitationBooths", "visitation-booths.png"}}) {
            auto w = openLinkedGridsWindow(cls);
            // UNIFORM is made current so the sizes grid in the picture shows rows instead of
            // BLANKET's empty list.
            if (QString::fromLatin1(cls) == "TfrmCFGIssueProp") selectItem(*w, "UNIFORM");
            // Lets pending layout and paint events run before grab, so the picture matches the
            // final layout.
            QCoreApplication::processEvents();
            const QPixmap picture = w->grab();
            QVERIFY(!picture.isNull());
            // Every column shows its whole title, and no grid needs a horizontal scroll bar.
            for (int level = 0; level < w->levelCount(); ++level) {
                DbGrid* g = w->grid(level);
                // A level without a grid is skipped, both in these checks and in the dialog loop
                // below.
                if (!g) continue;
                QVERIFY(!g->horizontalScrollBar()->isVisible());
                for (int c = 0; c < g->model()->columnCount(); ++c) {
                    const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
                    // Compares each column width with the pixel width of its title in the grid's
                    // font; the title is the failure message.
                    QVERIFY2(g->columnWidth(c) >= g->fontMetrics().horizontalAdvance(title),
                             qPrintable(title));
                }
            }
            // The window must be at least as wide as its layout asks for, so nothing in the
            // picture is squeezed.
            QVERIFY(w->width() >= w->minimumSizeHint().width());
            saveScreenshot(picture, QString::fromLatin1(file));
            // The record dialog of each grid, on the current row.
            for (int level = 0; level < w->levelCount(); ++level) {
                if (!w->grid(level)) continue;
                focusGrid(*w, level);
                QPixmap dialogPicture;
                // Each grid's View/Edit dialog is grabbed on the current row, every line edit must
                // be wide enough for its text, and Cancel closes it without storing anything.
                auto shown = onNextRecordDialog([&](QDialog* dlg) {
                    QCoreApplication::processEvents();
                    dialogPicture = dlg->grab();
                    for (auto* edit : dlg->findChildren<QLineEdit*>())
                        QVERIFY2(edit->width() >= edit->fontMetrics().horizontalAdvance(edit->text()),
                                 qPrintable(edit->objectName()));
                    clickButton(dlg, "btnCancel");
                });
                clickButton(w.get(), "btnViewEdit");
                QVERIFY(shown->reached);
                QVERIFY(!dialogPicture.isNull());
                // Derives the dialog file from the window file, e.g. issuable-property.png becomes
                // issuable-property-dialog1.png for level 1.
                saveScreenshot(dialogPicture, QString::fromLatin1(file).replace(
                                                  ".png", QStringLiteral("-dialog%1.png").arg(level)));
            }
        }
    }
};

// Creates the application and runs the private slots in declaration order, calling init before
// each test function and each data row.
QTEST_MAIN(TestLinkedGrids)
#include "tst_linkedgrids.moc"
