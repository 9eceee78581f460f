// The data-aware navigator over a real SQLite table: which buttons are enabled in each
// state of the dataset, what each action does to the table, the delete question, the
// rule that keeps Delete off while a record is edited, a veto, and the hints.
#include "platform/MessageService.h"
#include "widgets/DbNavigator.h"

#include "uiTestDb.h"

#include <QTest>
#include <QToolButton>

namespace {
using B = DbNavigator;

// Returns the names of the enabled buttons, joined by single spaces in the order of the Button
// enum; an empty string means no button is enabled. The expected strings in the data table must
// list names in that same order.
QString enabledButtons(const DbNavigator& nav)
{
    // Index i of this table is cast to DbNavigator::Button, so the entries must follow the enum
    // order and cover ButtonCount values.
    static const char* const names[] = {"First",  "Prior", "Next", "Last",   "Insert",
                                        "Delete", "Edit",  "Post", "Cancel", "Refresh"};
    QStringList on;
    for (int i = 0; i < DbNavigator::ButtonCount; ++i)
        if (nav.button(DbNavigator::Button(i))->isEnabled()) on << QString::fromLatin1(names[i]);
    return on.join(u' ');
}
} // namespace

class TestDbNavigator : public QObject
{
    Q_OBJECT
private slots:
    void enabledStatesFollowTheDataSet_data();
    void enabledStatesFollowTheDataSet();
    void actionsReachTheTable();
    void deleteAsksAndCanBeKeptOffWhileEditing();
    void hintsAndVeto();
};

void TestDbNavigator::enabledStatesFollowTheDataSet_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("enabled");
    // A closed dataset leaves every button disabled, so the joined list is empty.
    QTest::newRow("closed") << "closed"
                            << "";
    // The fixture holds four rows (the count checked in the delete test), and the dataset opens on
    // the first one, so First and Prior are off.
    QTest::newRow("first of four") << "first"
                                   << "Next Last Insert Delete Edit Refresh";
    QTest::newRow("last of four") << "last"
                                  << "First Prior Insert Delete Edit Refresh";
    QTest::newRow("empty") << "empty"
                           << "Insert Refresh";
    // While editing, Edit and Refresh go off and Post and Cancel come on, but the cursor is still
    // on the first row, so Next and Last stay enabled.
    QTest::newRow("editing") << "edit"
                             << "Next Last Insert Delete Post Cancel";
    // Appending puts the new record at the end, so only backward navigation is enabled. Insert
    // stays on during an insert.
    QTest::newRow("inserting") << "insert"
                               << "First Prior Insert Delete Post Cancel";
    // Read-only drops Insert, Delete and Edit but keeps navigation and Refresh.
    QTest::newRow("read-only") << "readonly"
                               << "Next Last Refresh";
}

void TestDbNavigator::enabledStatesFollowTheDataSet()
{
    QFETCH(QString, state);
    QFETCH(QString, enabled);
    UiTestSource s;
    DbNavigator nav;
    nav.setDataSource(s.src);
    // Each state is reached after setDataSource, so the navigator learns of it through the
    // dataset's notifications rather than through its initial setup.
    if (state == "closed") s.ds->close();
    if (state == "last") s.ds->last();
    if (state == "empty") {
        // The rows are removed behind the dataset's back, so refresh is needed for the dataset,
        // and through it the buttons, to see an empty table.
        s.db.exec("DELETE FROM CFGTEST");
        s.ds->refresh();
    }
    if (state == "edit") s.ds->edit();
    if (state == "insert") s.ds->append();
    if (state == "readonly") {
        s.ds->setReadOnly(true);
        nav.updateButtons(); // a read-only switch carries no signal
    }
    QCOMPARE(enabledButtons(nav), enabled);
}

void TestDbNavigator::actionsReachTheTable()
{
    UiTestSource s;
    DbNavigator nav;
    nav.setDataSource(s.src);
    QVERIFY(nav.doAction(B::Last));
    // C00004 is the last code of the four fixture rows.
    QCOMPARE(s.ds->fieldByName("CODE")->asString(), QStringLiteral("C00004"));
    QVERIFY(nav.doAction(B::Insert));
    QCOMPARE(s.ds->state(), DataSetState::Insert);
    s.ds->fieldByName("UNIQUEKEY")->setValue("K-NEW");
    s.ds->fieldByName("CODE")->setValue("NEW");
    QVERIFY(nav.doAction(B::Post));
    // Post must write to the table itself, not only to the dataset.
    QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST WHERE CODE = 'NEW'").toInt(), 1);
    QVERIFY(nav.doAction(B::Edit));
    s.ds->fieldByName("CODE")->setValue("DROPPED");
    QVERIFY(nav.doAction(B::Cancel));
    // Cancel brings back the value posted before the edit started.
    QCOMPARE(s.ds->fieldByName("CODE")->asString(), QStringLiteral("NEW"));
    // The table is changed directly, so the new text only reaches the dataset after Refresh; First
    // then lands on the C00001 row.
    s.db.exec("UPDATE CFGTEST SET DESCRIPT = 'Changed elsewhere' WHERE CODE = 'C00001'");
    QVERIFY(nav.doAction(B::Refresh));
    QVERIFY(nav.doAction(B::First));
    QCOMPARE(s.ds->fieldByName("DESCRIPT")->asString(), QStringLiteral("Changed elsewhere"));
    // A refused post keeps the record in its state and reports the error.
    MessageScript script;
    // An empty handler lets the error message appear without a prepared answer; shown() still
    // records it.
    script.setUnexpectedHandler([](const MsgRecord&) {});
    QVERIFY(nav.doAction(B::Insert));
    s.ds->fieldByName("UNIQUEKEY")->setValue("K000000000000000000001"); // a key in use
    // doAction returns false when the post fails.
    QVERIFY(!nav.doAction(B::Post));
    QCOMPARE(s.ds->state(), DataSetState::Insert);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
}

void TestDbNavigator::deleteAsksAndCanBeKeptOffWhileEditing()
{
    UiTestSource s;
    DbNavigator nav;
    nav.setDataSource(s.src);
    MessageScript script;
    // Answers are used in order: the first delete gets No and leaves four rows, the second gets
    // Yes.
    script.answer(MsgButton::No).answer(MsgButton::Yes);
    QVERIFY(!nav.doAction(B::Delete));
    QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST").toInt(), 4);
    QVERIFY(nav.doAction(B::Delete));
    QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST").toInt(), 3);
    QCOMPARE(script.shownTexts(), QStringList({DbNavigator::DeleteQuestion, DbNavigator::DeleteQuestion}));

    // With this off, Delete is disabled in both Edit and Insert, and it comes back when the
    // dataset returns to Browse.
    nav.setDeleteWhileEditing(false);
    QVERIFY(nav.button(B::Delete)->isEnabled());
    s.ds->edit();
    QVERIFY(!nav.button(B::Delete)->isEnabled());
    // The rule is enforced in doAction too, not just on the button.
    QVERIFY(!nav.doAction(B::Delete));
    s.ds->cancel();
    QVERIFY(nav.button(B::Delete)->isEnabled());
    s.ds->append();
    QVERIFY(!nav.button(B::Delete)->isEnabled());
}

void TestDbNavigator::hintsAndVeto()
{
    UiTestSource s;
    DbNavigator nav;
    // Only the listed buttons are shown, so First is hidden. isVisibleTo is used because the
    // navigator itself is never shown.
    nav.setButtons({B::Insert, B::Delete, B::Edit, B::Post, B::Cancel, B::Refresh});
    nav.setDataSource(s.src);
    QCOMPARE(nav.button(B::Insert)->toolTip(), QStringLiteral("Insert new record"));
    QCOMPARE(nav.button(B::Delete)->toolTip(), QStringLiteral("Delete current record"));
    QCOMPARE(nav.button(B::Edit)->toolTip(), QStringLiteral("Edit current record"));
    QCOMPARE(nav.button(B::Post)->toolTip(), QStringLiteral("Post changes of current record"));
    QCOMPARE(nav.button(B::Cancel)->toolTip(), QStringLiteral("Cancel changes made to current record"));
    QCOMPARE(nav.button(B::Refresh)->toolTip(), QStringLiteral("Refresh the contents of the dataset"));
    QVERIFY(nav.button(B::Insert)->isVisibleTo(&nav));
    QVERIFY(!nav.button(B::First)->isVisibleTo(&nav));
    QList<DbNavigator::Button> asked;
    // Returning false vetoes the action. The hook receives the button, and the dataset stays in
    // Browse.
    nav.beforeAction = [&](DbNavigator::Button b) {
        asked << b;
        return false;
    };
    // A real click passes through the same veto hook as doAction.
    nav.button(B::Edit)->click();
    QCOMPARE(asked, QList<DbNavigator::Button>{B::Edit});
    QCOMPARE(s.ds->state(), DataSetState::Browse);
}

QTEST_MAIN(TestDbNavigator)
#include "tst_dbnavigator.moc"
