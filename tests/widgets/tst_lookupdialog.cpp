// The lookup dialog over a real SQLite table: incremental search locating records
// (also beyond the rows fetched so far), single and multiple selection returning keys,
// OK with nothing chosen, the dialog leaving the records unchanged, and columns of rich
// text shown formatted or as their plain text, never as markup.
#include "widgets/LookupDialog.h"

#include "ModalHelper.h"
#include "uiTestDb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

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
    void richTextColumns_data();
    void richTextColumns();
    void richTextIsDrawnFormatted();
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

namespace {
const char* const RedBold =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs20 \\cf1\\b WWWW\\b0\\cf0\\par\r\n}";

// Rows of CFGTEST whose NOTES hold the texts given, in code order, with a lookup over
// them showing NOTES as formatted and as plain rich text.
struct RichTextLookup
{
    UiTestDb db{0};
    QObject owner;
    DataSet* ds = nullptr;
    std::unique_ptr<LookupDialog> dlg;

    explicit RichTextLookup(const QStringList& notes)
    {
        db.addRows(1, int(notes.size()));
        for (int i = 0; i < notes.size(); ++i)
            db.exec("UPDATE CFGTEST SET NOTES = ? WHERE UNIQUEKEY = ?", {notes.at(i), key(i + 1)});
        ds = db.openDataSet("SELECT * FROM CFGTEST ORDER BY CODE", &owner);
        dlg = std::make_unique<LookupDialog>(
            db.sourceFor(ds, &owner),
            QList<DbGridColumn>{
                DbGridColumn::text("CODE", 8, "Code"),
                DbGridColumn::text("NOTES", 30, "Formatted").asRichText(),
                DbGridColumn::text("NOTES", 30, "Plain").asRichText(DbGridColumn::RichText::Plain)},
            "CODE", "UNIQUEKEY");
    }
    // How many pixels of a cell are mostly red.
    int redPixels(int row, int column)
    {
        DbGrid* grid = dlg->grid();
        const QImage cell =
            grid->viewport()->grab(grid->visualRect(grid->model()->index(row, column))).toImage();
        int red = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x) {
                const QColor c = cell.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
            }
        return red;
    }
};
} // namespace

void TestLookupDialog::richTextColumns_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rich text") << QString::fromLatin1(RedBold) << "WWWW";
    QTest::newRow("paragraphs on one line") << "{\\rtf1\\ansi First\\par Second\\tab third\\line fourth\\par}"
                                            << "First Second third fourth";
    QTest::newRow("code page and unicode") << "{\\rtf1\\ansi caf\\'e9 \\u8364?}"
                                           << "caf\u00E9 \u20AC";
    QTest::newRow("plain text as it is") << "Burglary"
                                         << "Burglary";
    QTest::newRow("damaged, what could be read") << "{\\rtf1 Robbery {\\b armed"
                                                 << "Robbery armed";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLookupDialog::richTextColumns()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    RichTextLookup lookup({stored});
    lookup.dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(lookup.dlg.get()));
    const QAbstractItemModel* model = lookup.dlg->grid()->model();
    QCOMPARE(model->columnCount(), 3);
    QCOMPARE(model->index(0, 1).data().toString(), shown);
    QCOMPARE(model->index(0, 2).data().toString(), shown);
    // Rich text is not edited in a cell, even in a grid that edits.
    lookup.dlg->grid()->setEditable(true);
    QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
}

void TestLookupDialog::richTextIsDrawnFormatted()
{
    RichTextLookup lookup(
        {QString::fromLatin1(RedBold), QStringLiteral("WWWW"), QString::fromLatin1(RedBold)});
    lookup.dlg->resize(700, 300);
    lookup.dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(lookup.dlg.get()));
    // Searching goes by the code; the choice returns the key as for any lookup.
    QTest::keyClicks(lookup.dlg->searchEdit(), "C00002");
    QCOMPARE(lookup.dlg->selectedKey().toString(), key(2));
    // The red of the colour table shows where the column is formatted, not in the plain
    // column of the same text, nor for a stored plain text. The selected row (2) shows
    // its red too.
    QVERIFY(lookup.redPixels(0, 1) > 10);
    QVERIFY(lookup.redPixels(2, 1) > 10);
    QCOMPARE(lookup.redPixels(0, 2), 0);
    QCOMPARE(lookup.redPixels(1, 1), 0);
    QCOMPARE(lookup.redPixels(1, 2), 0);
    // Changing the columns drops the formatted drawing where the column is no longer rich.
    lookup.dlg->grid()->setColumns({DbGridColumn::text("NOTES", 30, "Notes")});
    QVERIFY(lookup.dlg->grid()->itemDelegateForColumn(0) == nullptr);
    QVERIFY(lookup.dlg->grid()->model()->index(0, 0).data().toString().startsWith("{\\rtf1"));
}

QTEST_MAIN(TestLookupDialog)
#include "tst_lookupdialog.moc"
