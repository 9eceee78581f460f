// The lookup dialog over a real SQLite table: incremental search locating records
// (also beyond the rows fetched so far), single and multiple selection returning keys,
// OK with nothing chosen, and the dialog leaving the records unchanged.
#include "widgets/LookupDialog.h"

#include "ModalHelper.h"
#include "uiTestDb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const QList<DbGridColumn> Columns = {DbGridColumn::text("DESCRIPT", 30, "Description"),
                                     DbGridColumn::text("CODE", 8, "Code")};
QString key(int n)
{
    return QStringLiteral("K%1").arg(n, 21, 10, QLatin1Char('0'));
}
} // namespace

class TestLookupDialog : public QObject
{
    Q_OBJECT
private slots:
    void incrementalSearch_data();
    void incrementalSearch();
    void singleSelectionReturnsTheKey();
    void multipleSelectionReturnsKeysInRowOrder();
    void nothingChosen();
};

void TestLookupDialog::incrementalSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("record"); // expected current record number (1-based in the fixture)
    QTest::newRow("first letters") << "Description 1" << true << 1;
    QTest::newRow("narrowing") << "Description 12" << true << 12;
    QTest::newRow("other case") << "DESCRIPTION 250" << true << 250;
    QTest::newRow("beyond the first page") << "Description 2999" << true << 2999;
    QTest::newRow("no match stays") << "Nothing like it" << false << 1;
}

void TestLookupDialog::incrementalSearch()
{
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QFETCH(int, record);
    UiTestDb db(0);
    db.addRows(1, 3000);
    QObject owner;
    DataSet* ds = db.openDataSet("SELECT * FROM CFGTEST ORDER BY UNIQUEKEY", &owner, 100);
    LookupDialog dlg(db.sourceFor(ds, &owner), Columns, "DESCRIPT", "UNIQUEKEY");
    dlg.show();
    QTest::keyClicks(dlg.searchEdit(), typed);
    QCOMPARE(dlg.searchFound(), found);
    QCOMPARE(dlg.selectedKey().toString(), key(record));
    QCOMPARE(dlg.grid()->currentIndex().row(), ds->currentRow());
    QCOMPARE(dlg.grid()->currentIndex().data().toString(), QStringLiteral("Description %1").arg(record));
}

void TestLookupDialog::singleSelectionReturnsTheKey()
{
    UiTestDb db(20);
    QObject owner;
    DataSet* ds = db.openDataSet("SELECT * FROM CFGTEST ORDER BY CODE", &owner);
    LookupDialog dlg(db.sourceFor(ds, &owner), Columns, "DESCRIPT", "UNIQUEKEY");
    dlg.setCaption("Select Code");
    auto probe = onNextModal<LookupDialog>([&](LookupDialog*) {
        QTest::keyClicks(dlg.searchEdit(), "description 1");
        QTest::keyClick(dlg.searchEdit(), Qt::Key_Down); // arrows move the list from the box
        QTest::keyClick(dlg.searchEdit(), Qt::Key_Down);
        dlg.findChild<QPushButton*>("btnOK")->click();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(probe->reached);
    QCOMPARE(dlg.selectedKey().toString(), key(3));
    QCOMPARE(dlg.selectedKeys(), QVariantList{key(3)});
    QCOMPARE(ds->state(), DataSetState::Browse);

    // A double click picks the row clicked.
    LookupDialog again(db.sourceFor(ds, &owner), Columns, "DESCRIPT", "UNIQUEKEY");
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    const QRect cell = again.grid()->visualRect(again.grid()->model()->index(5, 0));
    QTest::mouseDClick(again.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(again.selectedKey().toString(), key(6));
}

void TestLookupDialog::multipleSelectionReturnsKeysInRowOrder()
{
    UiTestDb db(10);
    QObject owner;
    DataSet* ds = db.openDataSet("SELECT * FROM CFGTEST ORDER BY CODE", &owner);
    LookupDialog dlg(db.sourceFor(ds, &owner), Columns, "DESCRIPT", "UNIQUEKEY");
    dlg.setMultiSelect(true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto clickRow = [&](int row) {
        const QRect cell = dlg.grid()->visualRect(dlg.grid()->model()->index(row, 1));
        QTest::mouseClick(dlg.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(7);
    clickRow(2);
    clickRow(4);
    clickRow(7); // clicked again: no longer chosen
    // Searching moves without losing what is ticked.
    QTest::keyClicks(dlg.searchEdit(), "Description 9");
    QCOMPARE(ds->currentRow(), 8);
    QCOMPARE(dlg.selectedKeys(), QVariantList({key(3), key(5)}));
    dlg.findChild<QPushButton*>("btnOK")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestLookupDialog::nothingChosen()
{
    UiTestDb db(0);
    QObject owner;
    DataSet* ds = db.openDataSet("SELECT * FROM CFGTEST", &owner);
    LookupDialog dlg(db.sourceFor(ds, &owner), Columns, "DESCRIPT", "UNIQUEKEY");
    dlg.show();
    QVERIFY(dlg.selectedKey().isNull());
    dlg.findChild<QPushButton*>("btnOK")->click(); // an empty list: OK does nothing
    QVERIFY(dlg.isVisible());
    dlg.findChild<QPushButton*>("btnCancel")->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));

    UiTestDb db2(3);
    DataSet* ds2 = db2.openDataSet("SELECT * FROM CFGTEST", &owner);
    LookupDialog multi(db2.sourceFor(ds2, &owner), Columns, "DESCRIPT", "UNIQUEKEY");
    multi.setMultiSelect(true);
    multi.show();
    QVERIFY(multi.selectedKeys().isEmpty()); // nothing ticked yet
    multi.findChild<QPushButton*>("btnOK")->click();
    QVERIFY(multi.isVisible());
}

QTEST_MAIN(TestLookupDialog)
#include "tst_lookupdialog.moc"
