// The shared settings window: it lists one group's names and values, edits a value in
// the grid, writes it back when closed with OK, and ShowSharedINIConfig runs it modally
// with the caller's caption.
#include "ModalHelper.h"
#include "settings_fixture.h"

#include "desktop/fmSharedINIConfig.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

// Tests the window over rows that prepareCase writes to the shared fixture's site.
class TestSharedIniConfig : public SettingsTestCase
{
    Q_OBJECT
private slots:
    void showsOneGroup();
    void editWritesBackOnOk();
    void showSharedIniConfigRunsModally();

private:
    void prepareCase() override;
};

void TestSharedIniConfig::prepareCase()
{
    // Label2 is written before Label1, so the grid's name order cannot come from insertion order.
    // The Booking row has the same name in another group and checks the group filter.
    site->setSetting(QStringLiteral("JailUserStrings"), QStringLiteral("Label2"),
                     QStringLiteral("Shoe size"));
    site->setSetting(QStringLiteral("JailUserStrings"), QStringLiteral("Label1"), QStringLiteral("Gang"));
    site->setSetting(QStringLiteral("Booking"), QStringLiteral("Label1"), QStringLiteral("other group"));
}

void TestSharedIniConfig::showsOneGroup()
{
    TfrmSharedINIConfig form;
    form.OpenGroup(QStringLiteral("JailUserStrings"));
    DbGridModel* model = form.grdSharedINI->gridModel();
    QCOMPARE(model->columnCount(), 2);
    QCOMPARE(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Id"));
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Value"));
    // Two rows: the Booking row is left out even though its name matches.
    QCOMPARE(model->rowCount(), 2);
    // Ordered by name; only the group's rows.
    QCOMPARE(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Label1"));
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Gang"));
    QCOMPARE(model->data(model->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Label2"));
    // The name cannot be edited, the value can.
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    QCOMPARE(form.windowTitle(), QStringLiteral("Shared INI Config"));
}

void TestSharedIniConfig::editWritesBackOnOk()
{
    TfrmSharedINIConfig form;
    form.OpenGroup(QStringLiteral("JailUserStrings"));
    form.show();
    DbGridModel* model = form.grdSharedINI->gridModel();
    // The value contains a semicolon and double quotes, to show it is stored exactly as typed.
    const QString value = QStringLiteral("Tattoo; \"left\" arm");
    // Row 1 is Label2. The edit leaves the query in Edit state, pending until it is posted.
    QVERIFY(model->setData(model->index(1, 1), value, Qt::EditRole));
    QVERIFY(form.qrySharedINI->state() == DataSetState::Edit);
    form.btnOK->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The script is created after OK, so it records only messages raised by FinishEditing.
    MessageScript script;
    // Posts the pending edit and closes the query. An empty script means no error was reported on
    // the way.
    form.FinishEditing();
    QVERIFY(!form.qrySharedINI->active());
    QVERIFY(script.shown().isEmpty());
    QCOMPARE(site->settingRows(QStringLiteral("JailUserStrings"), QStringLiteral("Label2")),
             QStringLiteral("JailUserStrings|Label2|") + value);
    QCOMPARE(site->settingRows(QStringLiteral("JailUserStrings"), QStringLiteral("Label1")),
             QStringLiteral("JailUserStrings|Label1|Gang"));
    // Rows of other groups are left as they were.
    QCOMPARE(site->settingRows(QStringLiteral("Booking"), QStringLiteral("Label1")),
             QStringLiteral("Booking|Label1|other group"));
}

void TestSharedIniConfig::showSharedIniConfigRunsModally()
{
    // The edit and the caption check run from inside the window's own event loop.
    QString caption;
    int rows = -1;
    // The returned probe records whether the callback ran and whether the window was left open
    // after it.
    auto probe = onNextModal<TfrmSharedINIConfig>([&](TfrmSharedINIConfig* form) {
        caption = form->windowTitle();
        DbGridModel* model = form->grdSharedINI->gridModel();
        rows = model->rowCount();
        model->setData(model->index(0, 1), QStringLiteral("Gang affiliation"), Qt::EditRole);
        form->btnOK->click(); // the edit is still pending: closing posts it
    });
    // Blocks until the modal window closes, so every check below sees the state after OK.
    ShowSharedINIConfig(QStringLiteral("JailUserStrings"), QStringLiteral("User Defined Labels"));
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    QCOMPARE(caption, QStringLiteral("User Defined Labels"));
    QCOMPARE(rows, 2);
    QCOMPARE(site->settingRows(QStringLiteral("JailUserStrings"), QStringLiteral("Label1")),
             QStringLiteral("JailUserStrings|Label1|Gang affiliation"));
    // After ShowSharedINIConfig returns, no TfrmSharedINIConfig remains among the top-level
    // widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TfrmSharedINIConfig*>(w));
}

QTEST_MAIN(TestSharedIniConfig)
#include "tst_sharedinicfg.moc"
