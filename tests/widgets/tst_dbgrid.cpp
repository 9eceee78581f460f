// The data-aware grid over a real SQLite table: what each column kind shows, the
// current row in step with the dataset both ways, fetching in growing batches while
// scrolling (the view staying where the user took it), keys and double clicks reported
// to the window, editing in place (posted on Enter and on leaving the row, refused posts
// keeping the row, the question asked before a window closes over a pending change), the
// indicator of the record's state, deleting with confirmation, group headings.
#include "platform/MessageService.h"
#include "widgets/DbGrid.h"

#include "uiTestDb.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {
// Ordering by CODE keeps grid row r and dataset row r on the same record in every test.
const QString Sql = QStringLiteral("SELECT * FROM CFGTEST ORDER BY CODE");
// Pairs of stored value and shown text for the mapped column.
const QList<QPair<QString, QString>> Days = {{"1", "Monday"},   {"2", "Tuesday"}, {"3", "Wednesday"},
                                             {"4", "Thursday"}, {"5", "Friday"},  {"6", "Saturday"},
                                             {"7", "Sunday"}};

// Column widths are given in characters. DAILYRATE names a field the table lacks, so it is dropped
// and seven columns remain. The colour column shows its text upper-cased, the FLAG check box
// stores "Y" and "N", and AMOUNT stays read-only even in an editable grid.
QList<DbGridColumn> standardColumns()
{
    return {DbGridColumn::text("CODE", 8, "Code"),
            DbGridColumn::text("DESCRIPT", 40),
            DbGridColumn::checkBox("ACTIVE", 5, "Active").inGroup("Visiting"),
            DbGridColumn::text("DAILYRATE", 10, "Not in the table"),
            DbGridColumn::mapped("WEEKSTART", 14, "Week Restart Day", Days).inGroup("Visiting"),
            DbGridColumn::colour("COLOR", 10, "Color").asUpperCase(),
            DbGridColumn::checkBox("FLAG", 5, "Flag", "Y", "N"),
            DbGridColumn::text("AMOUNT", 6, "Amount").asReadOnly()};
}
} // namespace

class TestDbGrid : public QObject
{
    Q_OBJECT
private slots:
    void columnsShowFields_data();
    void columnsShowFields();
    void widthsAndTitles();
    void currentRowFollowsBothWays();
    void rowsAreFetchedInPagesWhileScrolling();
    void draggingToTheBottomStaysThere();
    void keysAndDoubleClickAreReported_data();
    void keysAndDoubleClickAreReported();
    void editInPlacePostsOnEnterAndOnLeavingTheRow();
    void checkAndMappedColumnsStoreTheirValues();
    void refusedPostKeepsTheRow();
    void pendingEditBeforeClosing_data();
    void pendingEditBeforeClosing();
    void indicatorMarksTheRecordState();
    void deleteKeyAsksFirst();
    void groupHeadings();
    void closedDataSetShowsNoRows();
    void cellColoursFromTheHook();
};

void TestDbGrid::columnsShowFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("shown");
    // The columns are the field, the row, the expected display text, the check state or -1, and
    // whether a colour swatch decoration appears.
    QTest::addColumn<int>("check"); // -1: no check box
    QTest::addColumn<bool>("swatch");
    // Row r holds record r+1 (see UiTestDb).
    QTest::newRow("text") << "CODE" << 0 << "C00001" << -1 << false;
    // Check box columns show no text; their state comes only through CheckStateRole.
    QTest::newRow("boolean ticked") << "ACTIVE" << 0 << "" << int(Qt::Checked) << false;
    QTest::newRow("boolean clear") << "ACTIVE" << 1 << "" << int(Qt::Unchecked) << false;
    QTest::newRow("Y/N ticked") << "FLAG" << 2 << "" << int(Qt::Checked) << false;
    QTest::newRow("Y/N clear") << "FLAG" << 3 << "" << int(Qt::Unchecked) << false;
    QTest::newRow("mapped") << "WEEKSTART" << 2 << "Wednesday" << -1 << false;
    QTest::newRow("mapped sunday") << "WEEKSTART" << 6 << "Sunday" << -1 << false;
    QTest::newRow("named colour, upper case") << "COLOR" << 2 << "RED" << -1 << true;
    QTest::newRow("custom colour") << "COLOR" << 0 << "$000080FF" << -1 << true;
    // An empty colour value gives neither text nor swatch.
    QTest::newRow("no colour") << "COLOR" << 1 << "" << -1 << false;
}

void TestDbGrid::columnsShowFields()
{
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(QString, shown);
    QFETCH(int, check);
    QFETCH(bool, swatch);
    // The argument is the number of records created, as the row counts in later tests show.
    UiTestDb db(8);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    DbGridModel* m = grid.gridModel();
    // columnOfField maps a field name to its model column, or -1 when no column shows it.
    const int col = m->columnOfField(field);
    QVERIFY(col >= 0);
    const QModelIndex idx = m->index(row, col);
    QCOMPARE(idx.data(Qt::DisplayRole).toString(), shown);
    if (check < 0)
        QVERIFY(!idx.data(Qt::CheckStateRole).isValid());
    else
        QCOMPARE(idx.data(Qt::CheckStateRole).toInt(), check);
    QCOMPARE(idx.data(Qt::DecorationRole).isValid(), swatch);
}

void TestDbGrid::widthsAndTitles()
{
    UiTestDb db(3);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    DbGridModel* m = grid.gridModel();
    // The column naming a field the table lacks is left out.
    QCOMPARE(m->columnCount(), 7);
    QCOMPARE(m->columnOfField("DAILYRATE"), -1);
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(titles,
             QStringList({"Code", "DESCRIPT", "Active", "Week Restart Day", "Color", "Flag", "Amount"}));
    // charsToPixels turns a column's character width into pixels, so the widths follow the
    // definitions: 8 and 40 characters here.
    QCOMPARE(grid.columnWidth(0), grid.charsToPixels(8));
    QCOMPARE(grid.columnWidth(1), grid.charsToPixels(40));
    QVERIFY(grid.charsToPixels(40) > grid.charsToPixels(8));
    QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    // Rows are selected whole, and Qt's own edit triggers are off.
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    // Read-only by default: nothing is editable or checkable.
    for (int c = 0; c < m->columnCount(); ++c)
        QVERIFY(!(m->flags(m->index(0, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
}

void TestDbGrid::currentRowFollowsBothWays()
{
    UiTestDb db(10);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.resize(500, 300);
    grid.show();
    // After show, the current index starts on the dataset's current row, the first.
    QCOMPARE(grid.currentIndex().row(), 0);

    ds->setCurrentRow(4);
    QCOMPARE(grid.currentIndex().row(), 4);
    // A dataset move makes the grid current on that row and selects exactly that one row.
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().at(0).row(), 4);
    ds->next();
    QCOMPARE(grid.currentIndex().row(), 5);

    // The link runs the other way too: setting the grid's index moves the dataset, and arrow keys
    // do the same.
    grid.setCurrentIndex(grid.model()->index(2, 1));
    QCOMPARE(ds->currentRow(), 2);
    QCOMPARE(ds->fieldByName("CODE")->asString(), QStringLiteral("C00003"));
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(ds->fieldByName("CODE")->asString(), QStringLiteral("C00004"));
    // Ctrl+End reaches the last of the ten records, at index 9.
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(ds->currentRow(), 9);
}

void TestDbGrid::rowsAreFetchedInPagesWhileScrolling()
{
    UiTestDb db(0);
    db.addRows(1, 2000);
    QObject owner;
    // The third argument sets a page of 50 rows, so opening reads far fewer than 2000.
    DataSet* ds = db.openDataSet(Sql, &owner, 50);
    DbGrid grid;
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Opening read one page only.
    QVERIFY(grid.model()->rowCount() < 2000);
    QVERIFY(ds->canFetchMore());
    const int firstPage = grid.model()->rowCount();

    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    // QTRY_VERIFY waits for event processing, since a fetch may follow the scroll only once events
    // run.
    QTRY_VERIFY(grid.model()->rowCount() > firstPage);
    QVERIFY(grid.model()->rowCount() < 2000); // one page more, not everything

    // Moving the record to the end reads the rest, and the grid follows.
    ds->last();
    QCOMPARE(grid.model()->rowCount(), 2000);
    QCOMPARE(grid.currentIndex().row(), 1999);
    // With no column list, column 0 is the first table column. The last row shows the last record
    // added.
    QCOMPARE(grid.model()->index(1999, 0).data().toString(), QStringLiteral("K000000000000000002000"));
}

void TestDbGrid::draggingToTheBottomStaysThere()
{
    UiTestDb db(0);
    db.addRows(1, 5000);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner, 50);
    DbGrid grid;
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The spy counts insert notices so each batch can be checked to arrive as one notice.
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QScrollBar* bar = grid.verticalScrollBar();
    int drags = 0;
    while (ds->canFetchMore()) {
        const int loaded = grid.model()->rowCount();
        const int notices = int(inserted.size());
        // Pressing, moving and releasing the slider is a drag to the bottom; each release reads
        // the next batch.
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum());
        bar->setSliderDown(false);
        // The next batch arrived, announced once.
        QVERIFY(grid.model()->rowCount() > loaded);
        QCOMPARE(inserted.size(), notices + 1);
        // Pending events are processed so the scroll position settles before rowAt is asked.
        QCoreApplication::processEvents();
        // The view stays at the bottom the user dragged to: the last row read before the
        // batch is still in view, the record has not moved.
        const int top = grid.rowAt(0);
        const int bottom = grid.rowAt(grid.viewport()->height() - 1);
        // top > 0 means the view was not reset to the top. The bounds on top and bottom keep the
        // last row read before the batch on screen; rowAt returns -1 below the last row.
        QVERIFY2(
            top > 0 && top <= loaded - 1 && (bottom < 0 || bottom >= loaded - 1),
            qPrintable(
                QStringLiteral("rows %1..%2 in view after reading %3").arg(top).arg(bottom).arg(loaded)));
        // Reading batches never moves the dataset's record, which stays on the first row.
        QCOMPARE(ds->currentRow(), 0);
        // Batches grow with the rows read: the end comes after a few drags, not one per page.
        QVERIFY(++drags <= 8);
    }
    QCOMPARE(grid.model()->rowCount(), 5000);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(grid.model()->index(4999, 0).data().toString(), QStringLiteral("K000000000000000005000"));
}

void TestDbGrid::keysAndDoubleClickAreReported_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("signal");
    QTest::newRow("enter") << int(Qt::Key_Return) << ""
                           << "enter";
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << ""
                                  << "enter";
    QTest::newRow("insert") << int(Qt::Key_Insert) << ""
                            << "insert";
    QTest::newRow("delete") << int(Qt::Key_Delete) << ""
                            << "delete";
    // Printable keys are reported through characterTyped with the character taken from the event's
    // text.
    QTest::newRow("full stop") << int(Qt::Key_Period) << "."
                               << "char .";
    QTest::newRow("hyphen") << int(Qt::Key_Minus) << "-"
                            << "char -";
}

void TestDbGrid::keysAndDoubleClickAreReported()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, signal);
    UiTestDb db(4);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.resize(500, 300);
    grid.show();
    QStringList got;
    connect(&grid, &DbGrid::enterPressed, [&] { got << "enter"; });
    connect(&grid, &DbGrid::insertPressed, [&] { got << "insert"; });
    connect(&grid, &DbGrid::deletePressed, [&] { got << "delete"; });
    connect(&grid, &DbGrid::characterTyped, [&](QChar c) { got << QStringLiteral("char ") + c; });
    // sendEvent delivers the key straight to the grid without needing focus. The text argument is
    // what characterTyped reports.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&grid, &press);
    QCOMPARE(got, QStringList{signal});
    // A read-only grid changes nothing on any key.
    QCOMPARE(ds->state(), DataSetState::Browse);
    QCOMPARE(ds->recordCount(), 4);

    // A double click reports the row and moves the dataset's record to it.
    QSignalSpy activated(&grid, &DbGrid::rowActivated);
    const QRect cell = grid.visualRect(grid.model()->index(2, 0));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
    QCOMPARE(ds->currentRow(), 2);
}

void TestDbGrid::editInPlacePostsOnEnterAndOnLeavingTheRow()
{
    UiTestDb db(5);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    // setEditable makes the cells editable, except for columns marked read-only such as AMOUNT.
    grid.setEditable(true);
    grid.resize(600, 300);
    grid.show();
    DbGridModel* m = grid.gridModel();
    const int desc = m->columnOfField("DESCRIPT");
    QVERIFY(m->flags(m->index(1, desc)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(1, m->columnOfField("AMOUNT"))) & Qt::ItemIsEditable));
    auto stored = [&](const char* code) {
        return db.scalar("SELECT DESCRIPT FROM CFGTEST WHERE CODE = ?", {QString::fromLatin1(code)})
            .toString();
    };
    // F2 opens a QLineEdit in the viewport. Ctrl+A selects its text so the typed text replaces it.
    auto typeInCell = [&](int row, const QString& text) {
        grid.setCurrentIndex(m->index(row, desc));
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QCOMPARE(ds->state(), DataSetState::Browse); // nothing written before the editor ends
    };

    // Enter in the cell editor posts the row.
    typeInCell(1, "Changed in place");
    // Return in the editor ends it and posts the row.
    QTest::keyClick(grid.viewport()->findChild<QLineEdit*>(), Qt::Key_Return);
    QTRY_COMPARE(stored("C00002"), QStringLiteral("Changed in place")); // the view ends the editor queued
    QCOMPARE(ds->state(), DataSetState::Browse);
    QCOMPARE(ds->currentRow(), 1);
    QCOMPARE(m->index(1, desc).data().toString(), QStringLiteral("Changed in place"));

    // Leaving the row with the editor still open posts the row too.
    typeInCell(2, "Left by the arrow key");
    // Down inside the editor ends it, moves to the next row and posts the row left behind.
    QTest::keyClick(grid.viewport()->findChild<QLineEdit*>(), Qt::Key_Down);
    QCOMPARE(ds->currentRow(), 3);
    QCOMPARE(ds->state(), DataSetState::Browse);
    QCOMPARE(stored("C00003"), QStringLiteral("Left by the arrow key"));

    // A change without an editor (a value set in the cell) waits for Enter.
    QVERIFY(m->setData(m->index(3, desc), "Posted by Enter", Qt::EditRole));
    QCOMPARE(ds->state(), DataSetState::Edit);
    QCOMPARE(stored("C00004"), QStringLiteral("Description 4"));
    // Return on the grid itself posts the pending change.
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(ds->state(), DataSetState::Browse);
    QCOMPARE(stored("C00004"), QStringLiteral("Posted by Enter"));

    // Esc drops a change not yet posted.
    QVERIFY(m->setData(m->index(3, desc), "Dropped", Qt::EditRole));
    QCOMPARE(ds->state(), DataSetState::Edit);
    // Escape cancels the edit, and both the cell and the table keep the last posted text.
    QTest::keyClick(&grid, Qt::Key_Escape);
    QCOMPARE(ds->state(), DataSetState::Browse);
    QCOMPARE(m->index(3, desc).data().toString(), QStringLiteral("Posted by Enter"));
    QCOMPARE(stored("C00004"), QStringLiteral("Posted by Enter"));
}

void TestDbGrid::checkAndMappedColumnsStoreTheirValues()
{
    UiTestDb db(3);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.setEditable(true);
    DbGridModel* m = grid.gridModel();
    const int flag = m->columnOfField("FLAG");
    const int active = m->columnOfField("ACTIVE");
    const int week = m->columnOfField("WEEKSTART");
    // An editable grid makes its check box columns user-checkable.
    QVERIFY(m->flags(m->index(0, flag)) & Qt::ItemIsUserCheckable);
    QVERIFY(m->setData(m->index(0, flag), Qt::Unchecked, Qt::CheckStateRole));   // row 0 was "Y"
    QVERIFY(m->setData(m->index(0, active), Qt::Unchecked, Qt::CheckStateRole)); // was 1
    // The mapped column takes the shown text "Friday" and stores its key from Days, 5.
    QVERIFY(m->setData(m->index(0, week), "Friday", Qt::EditRole));
    // All three changes belong to the same record edit, so one post writes them together.
    ds->post();
    // A raw query reads the table directly, bypassing the dataset.
    QSqlQuery q =
        db.connection().execute("SELECT FLAG, ACTIVE, WEEKSTART FROM CFGTEST WHERE CODE = 'C00001'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("N"));
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toInt(), 5);
    QCOMPARE(m->index(0, week).data().toString(), QStringLiteral("Friday"));
}

void TestDbGrid::refusedPostKeepsTheRow()
{
    UiTestDb db(4);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    // The BeforePost hook refuses every post, so any attempt ends in this error.
    ds->setEvent(DataSetEvent::BeforePost, [](DataSet*) {
        throw EDatabaseError(QStringLiteral("Duplicate Charge Codes are not allowed!"));
    });
    DbGrid grid;
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.setEditable(true);
    grid.resize(500, 300);
    grid.show();
    DbGridModel* m = grid.gridModel();
    const int code = m->columnOfField("CODE");
    // The change puts row 1 into edit without posting.
    QVERIFY(m->setData(m->index(1, code), "C00003", Qt::EditRole));

    MessageScript script;
    script.answer(MsgButton::Ok);
    // Down tries the post. When it is refused, the error is shown and the grid's current row
    // settles back on 1, which QTRY_COMPARE waits for.
    QTest::keyClick(&grid, Qt::Key_Down);
    QTRY_COMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(script.shownTexts(), QStringList{"Duplicate Charge Codes are not allowed!"});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    // The refused row stays current and in edit, still holding the typed code.
    QCOMPARE(ds->currentRow(), 1);
    QCOMPARE(ds->state(), DataSetState::Edit);
    QCOMPARE(m->index(1, code).data().toString(), QStringLiteral("C00003")); // nothing lost

    // Leaving the row from an open cell editor tries the post once: one error, not two.
    script.clearShown();
    // A fresh answer is queued, because the first Ok was used up.
    script.answer(MsgButton::Ok);
    grid.setCurrentIndex(m->index(1, code));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "C00003X");
    QTest::keyClick(editor, Qt::Key_Down);
    QTRY_COMPARE(grid.currentIndex().row(), 1);
    // Exactly one message was recorded since clearShown, so the post was tried once.
    QCOMPARE(script.shownTexts(), QStringList{"Duplicate Charge Codes are not allowed!"});
    QCOMPARE(ds->state(), DataSetState::Edit);
    // The editor's text reached the field even though the post was refused.
    QCOMPARE(m->index(1, code).data().toString(), QStringLiteral("C00003X"));
}

// What a window closing over an editable grid does with a change not yet posted: the
// answer to the question, whether the window may close, and what the table holds.
void TestDbGrid::pendingEditBeforeClosing_data()
{
    QTest::addColumn<bool>("editorOpen"); // the change is still in the cell editor
    QTest::addColumn<bool>("refused");    // the database refuses the post
    // The answer is a MsgButton value held as an int in the data table.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("mayClose");
    QTest::addColumn<QString>("stored");
    // The messages shown after the question, joined, or empty when there are none.
    QTest::addColumn<QString>("errors");
    QTest::newRow("yes posts") << false << false << int(MsgButton::Yes) << true << "Pending"
                               << "";
    QTest::newRow("yes posts what the editor holds")
        << true << false << int(MsgButton::Yes) << true << "Pending"
        << "";
    QTest::newRow("no cancels") << true << false << int(MsgButton::No) << true << "Description 2"
                                << "";
    QTest::newRow("cancel keeps it") << true << false << int(MsgButton::Cancel) << false << "Description 2"
                                     << "";
    // Yes tries the post. The refusal is reported and the window may not close, with the change
    // kept.
    QTest::newRow("refused post keeps it") << false << true << int(MsgButton::Yes) << false << "Description 2"
                                           << "refused";
}

void TestDbGrid::pendingEditBeforeClosing()
{
    QFETCH(bool, editorOpen);
    QFETCH(bool, refused);
    QFETCH(int, answer);
    QFETCH(bool, mayClose);
    QFETCH(QString, stored);
    QFETCH(QString, errors);
    UiTestDb db(3);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    // The refusing hook is installed only for the refused row.
    if (refused)
        ds->setEvent(DataSetEvent::BeforePost,
                     [](DataSet*) { throw EDatabaseError(QStringLiteral("refused")); });
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.resize(600, 300);
    grid.show();
    DbGridModel* m = grid.gridModel();
    const int desc = m->columnOfField("DESCRIPT");
    MessageScript script;

    // Nothing pending, or a read-only grid: no question.
    QVERIFY(grid.askToSavePendingEdit());
    grid.setEditable(true);
    QVERIFY(grid.askToSavePendingEdit());
    QVERIFY(script.shown().isEmpty());

    grid.setCurrentIndex(m->index(1, desc));
    if (editorOpen) {
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "Pending");
    } else {
        QVERIFY(m->setData(m->index(1, desc), "Pending", Qt::EditRole));
    }
    // The answer is queued for the question. A refused post also shows an error box, which takes
    // the extra Ok.
    script.answer(MsgButton(answer));
    if (refused) script.answer(MsgButton::Ok);
    // askToSavePendingEdit returns whether the window may close.
    QCOMPARE(grid.askToSavePendingEdit(), mayClose);
    // The question uses the grid's fixed text and offers Yes, No and Cancel.
    QCOMPARE(script.shown().at(0).text, DbGrid::SavePendingEditQuestion);
    QCOMPARE(script.shown().at(0).buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
    // mid(1) skips the question, leaving only the errors that followed it.
    QCOMPARE(script.shownTexts().mid(1).join(QString()), errors);
    QCOMPARE(db.scalar("SELECT DESCRIPT FROM CFGTEST WHERE CODE = 'C00002'").toString(), stored);
    // A window that stays open keeps the change in the row, in edit.
    QCOMPARE(ds->state(), mayClose ? DataSetState::Browse : DataSetState::Edit);
    // When closing is allowed, the cell shows what the table holds, posted or cancelled. Otherwise
    // it still shows "Pending".
    QCOMPARE(m->index(1, desc).data().toString(), mayClose ? stored : QStringLiteral("Pending"));
}

void TestDbGrid::indicatorMarksTheRecordState()
{
    UiTestDb db(5);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.setEditable(true);
    grid.resize(600, 220);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    DbGridModel* m = grid.gridModel();
    const int desc = m->columnOfField("DESCRIPT");
    // The vertical header draws the indicator of each row's state.
    QHeaderView* indicator = grid.verticalHeader();
    // Grabs one row's indicator section as an image, so markers can be told apart by their pixels.
    auto picture = [&](int row) {
        return indicator
            ->grab(QRect(0, indicator->sectionViewportPosition(row), indicator->width(),
                         indicator->sectionSize(row)))
            .toImage();
    };
    // Screenshots are saved only when the variable is set; otherwise this does nothing.
    auto save = [&](const QString& name) {
        if (qEnvironmentVariableIsSet("JAILCFG_GRAB_DIR"))
            grid.grab().save(qEnvironmentVariable("JAILCFG_GRAB_DIR") + "/dbgrid_" + name + ".png");
    };

    ds->setCurrentRow(1);
    QCOMPARE(grid.rowMarker(0), DbGrid::RowMarker::None);
    QCOMPARE(grid.rowMarker(1), DbGrid::RowMarker::Current);
    const QImage plain = picture(0);
    const QImage browsed = picture(1);
    save("browse");
    // The current row's marker is drawn differently from a row without one.
    QVERIFY(browsed != plain);

    // Writing a cell starts the edit and changes the marker to Edit, with a third drawing.
    QVERIFY(m->setData(m->index(1, desc), "Being edited", Qt::EditRole));
    QCOMPARE(grid.rowMarker(1), DbGrid::RowMarker::Edit);
    const QImage edited = picture(1);
    QVERIFY(edited != browsed && edited != plain);
    save("edit");
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(grid.rowMarker(1), DbGrid::RowMarker::Current);
    // After the post, the marker and its drawing match the earlier browse state exactly.
    QCOMPARE(picture(1), browsed);

    ds->insert(); // a new record before the current one
    QCOMPARE(ds->currentRow(), 1);
    // The new record takes row 1 with the Insert marker. The record that held row 1 moves down to
    // row 2 without a marker.
    QCOMPARE(grid.rowMarker(1), DbGrid::RowMarker::Insert);
    QCOMPARE(grid.rowMarker(2), DbGrid::RowMarker::None);
    const QImage inserted = picture(1);
    QVERIFY(inserted != browsed && inserted != edited && inserted != plain);
    save("insert");
    // Escape cancels the insert and removes the new row.
    QTest::keyClick(&grid, Qt::Key_Escape);
    QCOMPARE(ds->state(), DataSetState::Browse);
    QCOMPARE(grid.rowMarker(1), DbGrid::RowMarker::Current);
    QCOMPARE(picture(0), plain);
}

void TestDbGrid::deleteKeyAsksFirst()
{
    UiTestDb db(3);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setDataSource(db.sourceFor(ds, &owner));
    grid.setEditable(true);
    grid.setDeleteOnDeleteKey(true);
    grid.show();
    ds->setCurrentRow(1);
    MessageScript script;
    // Answers are used in order: No for the first Delete, Yes for the second.
    script.answer(MsgButton::No).answer(MsgButton::Yes);
    QTest::keyClick(&grid, Qt::Key_Delete);
    // The first Delete, answered No, removes nothing.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CFGTEST").toInt(), 3);
    QTest::keyClick(&grid, Qt::Key_Delete);
    // The second Delete, answered Yes, removes the current record C00002. Both the table and the
    // grid drop to two rows.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CFGTEST").toInt(), 2);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM CFGTEST WHERE CODE = 'C00002'").toInt(), 0);
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(script.shownTexts(), QStringList({"Delete record?", "Delete record?"}));
    QCOMPARE(script.shown().at(0).buttons, MsgButton::Yes | MsgButton::No);
}

void TestDbGrid::groupHeadings()
{
    UiTestDb db(3);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setDataSource(db.sourceFor(ds, &owner));
    DbGridHeader* header = grid.gridHeader();
    const int plainHeight = header->sizeHint().height();
    QVERIFY(!header->hasGroups());

    // Three adjacent columns share a group title; the first and last columns have none.
    grid.setColumns({DbGridColumn::text("CODE", 10, "Facility"),
                     DbGridColumn::text("AMOUNT", 6, "Daily").inGroup("Visiting Time (Time in Minutes)"),
                     DbGridColumn::checkBox("ACTIVE", 15, "Calc Daily By Visitor")
                         .inGroup("Visiting Time (Time in Minutes)"),
                     DbGridColumn::mapped("WEEKSTART", 14, "Week Restart Day", Days)
                         .inGroup("Visiting Time (Time in Minutes)"),
                     DbGridColumn::text("DESCRIPT", 15, "Reservation Hold Time (Hours)")});
    QVERIFY(header->hasGroups());
    // Group headings add a row to the header, so it grows taller.
    QVERIFY(header->sizeHint().height() > plainHeight);
    QCOMPARE(header->groupRange(0), qMakePair(-1, -1));
    // groupRange gives the first and last column of a column's group, here 1 to 3. An ungrouped
    // column gets -1, -1.
    QCOMPARE(header->groupRange(1), qMakePair(1, 3));
    QCOMPARE(header->groupRange(3), qMakePair(1, 3));
    QCOMPARE(header->groupRange(4), qMakePair(-1, -1));
    QCOMPARE(header->groupTitle(2), QStringLiteral("Visiting Time (Time in Minutes)"));
    grid.resize(700, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The grab confirms the header with groups paints. It is saved only when the variable is set.
    const QImage shot = grid.grab().toImage();
    QVERIFY(!shot.isNull());
    if (qEnvironmentVariableIsSet("JAILCFG_GRAB_DIR"))
        shot.save(qEnvironmentVariable("JAILCFG_GRAB_DIR") + "/dbgrid_groups.png");
}

void TestDbGrid::closedDataSetShowsNoRows()
{
    UiTestDb db(3);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    QCOMPARE(grid.model()->rowCount(), 3);
    ds->close();
    // A closed dataset shows no rows at all.
    QCOMPARE(grid.model()->rowCount(), 0);
    // Two records are added to the three. Reopening shows 5 rows, current on row 0, with the
    // column list still filtered to seven.
    db.addRows(10, 2);
    ds->open();
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(grid.gridModel()->columnCount(), 7);
}

// The hook colours cells by column and value; a cell it leaves alone has no colour, and a
// changed value is painted anew.
void TestDbGrid::cellColoursFromTheHook()
{
    UiTestDb db(3);
    QObject owner;
    DataSet* ds = db.openDataSet(Sql, &owner);
    DbGrid grid;
    grid.setColumns(standardColumns());
    grid.setDataSource(db.sourceFor(ds, &owner));
    DbGridModel* m = grid.gridModel();
    const int active = m->columnOfField("ACTIVE");
    const int code = m->columnOfField("CODE");
    // Before any hook is set, no cell has a background.
    QVERIFY(!m->index(0, active).data(Qt::BackgroundRole).isValid());
    // The spy catches the repaint notice the grid sends when the hook changes.
    QSignalSpy repaint(m, &QAbstractItemModel::dataChanged);
    // The hook gets the column, the value and a row number. Returning an invalid QColor leaves the
    // cell uncoloured.
    grid.setCellColour([](const DbGridColumn& c, const QVariant& v, int) {
        return c.fieldName == QLatin1String("ACTIVE") && v.toBool() ? QColor(Qt::green) : QColor();
    });
    QVERIFY(!repaint.isEmpty()); // the shown cells take their colours at once
    // Rows 0 and 2 are active, row 1 is not.
    QCOMPARE(m->index(0, active).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    QVERIFY(!m->index(1, active).data(Qt::BackgroundRole).isValid());
    QVERIFY(!m->index(0, code).data(Qt::BackgroundRole).isValid());
    ds->setCurrentRow(1);
    ds->edit();
    // A value changed through the field and posted is passed to the hook again, and the cell turns
    // green.
    ds->fieldByName("ACTIVE")->setValue(true);
    ds->post();
    QCOMPARE(m->index(1, active).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    // An empty hook removes every colour.
    grid.setCellColour({});
    QVERIFY(!m->index(0, active).data(Qt::BackgroundRole).isValid());
}

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed for the
// Q_OBJECT class declared here.
QTEST_MAIN(TestDbGrid)
#include "tst_dbgrid.moc"
